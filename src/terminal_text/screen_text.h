// The grid as plain text for a terminal that curses has let go of: 25 lines of UTF-8 (or ASCII
// look-alikes) with SGR colours, so the last screen stays readable above the shell's prompt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/devices.h"

namespace duv {

std::string ScreenText(const Grid& grid, bool utf8);

// A text in lines of at most `width` characters, broken between words where it can be and inside a
// word longer than a line.
std::vector<std::string> WrapToWidth(std::string_view text, int width);

}  // namespace duv
