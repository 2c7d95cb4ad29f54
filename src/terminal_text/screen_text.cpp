#include "terminal_text/screen_text.h"

#include "core/cp437.h"
#include "terminal_text/cell_glyph.h"
#include "terminal_text/palette.h"

namespace duv {
namespace {

std::string Sgr(const Cell& cell) {
  int fg = cell.foreground & 15;
  std::string out = "\033[0;";
  out += std::to_string((fg >= 8 ? 90 : 30) + AnsiColour(fg));
  out += ';';
  out += std::to_string(40 + AnsiColour(cell.background));
  if (cell.blink) out += ";5";
  out += 'm';
  return out;
}

}  // namespace

std::string ScreenText(const Grid& grid, bool utf8) {
  std::string out;
  for (const auto& row : grid) {
    const Cell* last = nullptr;
    for (const Cell& cell : row) {
      if (last == nullptr || last->foreground != cell.foreground || last->background != cell.background ||
          last->blink != cell.blink)
        out += Sgr(cell);
      last = &cell;
      if (utf8)
        out += Cp437ToUtf8(cell.ch);
      else
        out += AsciiLookAlike(cell.ch);
    }
    out += "\033[0m\r\n";
  }
  return out;
}

}  // namespace duv
