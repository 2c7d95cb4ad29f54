// What a fatal failure means, in words for the line on standard error once the terminal is the
// shell's again; the screen keeps the report's own short text.
#pragma once

#include <string>
#include <string_view>

#include "core/failure.h"

namespace duv {

// "record.dat is in use by another copy of the logbook", ... `device_account` is the printer's own
// account of what went wrong (see PrinterDevice::Account), used for the printer's failures when
// it has one.
std::string FailureInWords(Failure failure, std::string_view device_account = {});

}  // namespace duv
