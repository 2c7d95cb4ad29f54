// The grid as plain text for a terminal that curses has let go of: 25 lines with SGR colours, so the
// last screen stays above the shell's prompt as it was drawn. In UTF-8 every cell is its character;
// outside it the copy shows what the screen showed: a full block as a blank on the block's colour,
// the characters the locale's own set has in that set, frames in the terminal's line-drawing set,
// and ASCII look-alikes where the terminal has no such set.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/devices.h"

namespace duv {

// How a terminal outside UTF-8 shows what ASCII has not.
struct PlainGlyphs {
  // The locale's own bytes for each cell byte whose character its set has; empty for the others.
  std::array<std::string, 256> locale_bytes{};
  // The terminal's switch into and out of its line-drawing set (smacs, rmacs), and acsc: pairs of a
  // key of the set ('x' a vertical line, 'q' a horizontal one ...) and the character that draws it.
  std::string enter_line_drawing;
  std::string leave_line_drawing;
  std::string line_drawing_map;
};

std::string ScreenText(const Grid& grid, bool utf8, const PlainGlyphs& glyphs = {});

// A text in lines of at most `width` characters, broken between words where it can be and inside a
// word longer than a line.
std::vector<std::string> WrapToWidth(std::string_view text, int width);

}  // namespace duv
