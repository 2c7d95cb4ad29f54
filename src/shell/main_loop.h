// The logbook itself: the main menu and the screens it leads to, over and over.
#pragma once

#include "context/context.h"

namespace duv {

// The main loop, from the first main menu to the closing notice; returns the exit status.
int RunLogbook(Context& ctx);

}  // namespace duv
