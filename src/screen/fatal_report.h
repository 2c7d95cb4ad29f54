// The fatal-error report and the "*Break*" ending, written on the console.
#pragma once

#include "screen/console.h"

namespace duv {

// "<CR><LF>message in module DUVLOG   at address ssss:oooo<CR><LF>", as plain text.
void WriteFatalReport(Console& console, const FatalError& error);

// Ctrl+C while a line is typed: "*Break*" behind the typed text.
void WriteBreak(Console& console);

// When keyboard and screen are a terminal: "Hit any key to return to system", then one key.
void AwaitReturnToSystem(Console& console);

}  // namespace duv
