#pragma once
#include "context.h"
namespace duv {
// Main menu "2": every contact whose callsign contains the typed text.
void FindByCallsign(Context& ctx);
}  // namespace duv
