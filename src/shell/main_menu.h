#pragma once
#include "context.h"
namespace duv {
// The welcome and main-menu screen with its clock; returns the choice 1 to 5.
int MainMenu(Context& ctx);
// The ENTER/EDIT screen; returns 1 or 2.
int EntryEditChoice(Context& ctx);
// Closes all files and shows the closing notice for six seconds; the caller then ends with 0.
void ClosingNotice(Context& ctx);
// The main loop, from the first main menu to the closing notice; returns the exit status.
int RunLogbook(Context& ctx);
}  // namespace duv
