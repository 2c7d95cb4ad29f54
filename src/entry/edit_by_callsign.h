// Main menu "1", then "2": contacts found by the start of their callsign, corrected item by item.
#pragma once

#include "context/context.h"

namespace duv {

void EditByCallsign(Context& ctx);

}  // namespace duv
