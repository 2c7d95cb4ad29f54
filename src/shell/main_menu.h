// The welcome and main-menu screen with its clock.
#pragma once

#include "context/context.h"

namespace duv {

// Returns the choice 1 to 5.
int MainMenu(Context& ctx);

}  // namespace duv
