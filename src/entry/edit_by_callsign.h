#pragma once
#include "context.h"
namespace duv {
// Main menu "1", then "2": contacts found by the start of their callsign, corrected item by item.
void EditByCallsign(Context& ctx);
}  // namespace duv
