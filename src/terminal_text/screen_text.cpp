#include "terminal_text/screen_text.h"

#include <algorithm>
#include <optional>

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

// The character the terminal's line-drawing set draws `key` with, or 0 where it has none.
char LineDrawingCharacter(char key, const PlainGlyphs& glyphs) {
  if (glyphs.enter_line_drawing.empty() || glyphs.leave_line_drawing.empty()) return 0;
  const std::string& map = glyphs.line_drawing_map;
  for (std::size_t i = 0; i + 1 < map.size(); i += 2)
    if (map[i] == key) return map[i + 1];
  return 0;
}

}  // namespace

std::string ScreenText(const Grid& grid, bool utf8, const PlainGlyphs& glyphs) {
  std::string out;
  for (const auto& row : grid) {
    std::optional<Cell> last;
    bool line_drawing = false;
    auto leave_line_drawing = [&] {
      if (line_drawing) out += glyphs.leave_line_drawing;
      line_drawing = false;
    };
    for (const Cell& grid_cell : row) {
      const Cell cell = CellToDraw(grid_cell, utf8);
      const std::string& own = glyphs.locale_bytes[cell.ch];
      const TerminalGlyph glyph = GlyphForCell(cell.ch, utf8, !own.empty());
      const char drawn = glyph.kind == TerminalGlyph::Kind::LineDrawing
                             ? LineDrawingCharacter(static_cast<char>(glyph.ch), glyphs)
                             : 0;
      if (drawn == 0) leave_line_drawing();
      if (!last || last->foreground != cell.foreground || last->background != cell.background ||
          last->blink != cell.blink)
        out += Sgr(cell);
      last = cell;
      if (utf8) {
        out += Cp437ToUtf8(cell.ch);
      } else if (drawn != 0) {
        if (!line_drawing) out += glyphs.enter_line_drawing;
        line_drawing = true;
        out += drawn;
      } else if (glyph.kind == TerminalGlyph::Kind::Unicode) {
        out += own;
      } else {
        out += AsciiLookAlike(cell.ch);
      }
    }
    leave_line_drawing();
    out += "\033[0m\r\n";
  }
  return out;
}

std::vector<std::string> WrapToWidth(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const auto limit = static_cast<std::size_t>(width);
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find(' ', start), text.size());
    std::string_view word = text.substr(start, end - start);
    at = end;
    while (!word.empty()) {
      const std::size_t room = line.empty() ? limit : limit - std::min(limit, line.size() + 1);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        break;
      }
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
        continue;
      }
      lines.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace duv
