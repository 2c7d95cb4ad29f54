// The first parallel printer, reached the way this machine reaches its printer.
#pragma once

#include <memory>

#include "core/devices.h"

namespace duv {

std::unique_ptr<PrinterDevice> MakePrinterDevice();

}  // namespace duv
