// The ENTER/EDIT screen between the main menu and the form or the editor.
#pragma once

#include "context/context.h"

namespace duv {

// Returns 1 or 2.
int EntryEditChoice(Context& ctx);

}  // namespace duv
