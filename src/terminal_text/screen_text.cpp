/*
 * Turns a grid of PC text cells into one string of characters and SGR sequences, and breaks plain
 * text into lines of bounded width. ScreenText first works out a table of how the 256 cell bytes
 * are drawn, then walks the rows, writing colours where they change and switching the line-drawing
 * set on and off as the table asks. A row sets its colours at its first cell and resets them at
 * its end, so no state passes from one row to the next.
 */
#include "terminal_text/screen_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "core/cp437.h"
#include "terminal_text/cell_glyph.h"
#include "terminal_text/palette.h"

namespace duv {
namespace {

// The leading 0 clears a blink left by the cell before. Bright foregrounds use 90 to 97:
// foreground 12 on background 1 gives "0;91;44".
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
  // Without both switches the set could not be entered and left again, so the map is not
  // consulted.
  if (glyphs.enter_line_drawing.empty() || glyphs.leave_line_drawing.empty()) return 0;
  const std::string& map = glyphs.line_drawing_map;
  // Stopping at i + 1 keeps a last key without a partner from being read past the end.
  for (std::size_t i = 0; i + 1 < map.size(); i += 2)
    if (map[i] == key) return map[i + 1];
  return 0;
}

// How one cell byte is drawn: its bytes, and whether in the line-drawing set.
struct DrawnByte {
  std::string text;
  bool line_drawing = false;
};
using DrawnBytes = std::array<DrawnByte, 256>;

DrawnBytes DrawnBytesFor(bool utf8, const PlainGlyphs& glyphs) {
  DrawnBytes drawn_bytes;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const std::string& own = glyphs.locale_bytes[byte];
    const TerminalGlyph glyph = GlyphForCell(byte, utf8, !own.empty());
    const char drawn = glyph.kind == TerminalGlyph::Kind::LineDrawing
                           ? LineDrawingCharacter(static_cast<char>(glyph.ch), glyphs)
                           : 0;
    DrawnByte& to = drawn_bytes[byte];
    if (utf8) {
      to.text = Cp437ToUtf8(byte);
    } else if (drawn != 0) {
      to.text = std::string(1, drawn);
      to.line_drawing = true;
    } else if (glyph.kind == TerminalGlyph::Kind::Unicode) {
      to.text = own;
    } else {
      // Also reached by a line-drawing glyph for which the terminal's map has no character.
      to.text = std::string(1, AsciiLookAlike(byte));
    }
  }
  return drawn_bytes;
}

}  // namespace

std::string ScreenText(const Grid& grid, bool utf8, const PlainGlyphs& glyphs) {
  // Each of the 256 bytes worked out once, not each of the two thousand cells.
  const DrawnBytes drawn_bytes = DrawnBytesFor(utf8, glyphs);
  std::string out;
  out.reserve(std::size_t{kRows} * (kColumns * (utf8 ? 3 : 1) + 16));
  for (const auto& row : grid) {
    bool line_drawing = false;
    std::uint32_t colours = 0;  // of the cell before, as a word with its character left out
    for (std::size_t column = 0; column < row.size(); ++column) {
      const Cell cell = CellToDraw(row[column], utf8);
      const DrawnByte& drawn = drawn_bytes[cell.ch];
      // Left before the ordinary character goes out, or the set would draw an 'x' as a vertical
      // line.
      if (line_drawing && !drawn.line_drawing) {
        out += glyphs.leave_line_drawing;
        line_drawing = false;
      }
      // With the character zeroed, cells that differ only in it compare equal. The bit_cast
      // compiles only while Cell is exactly four bytes.
      Cell uncharactered = cell;
      uncharactered.ch = 0;
      const auto cell_colours = std::bit_cast<std::uint32_t>(uncharactered);
      // The first column must write its colours whatever the comparison says: the row before ended
      // in a reset, and the starting value 0 could equal a real cell's colours.
      if (column == 0 || cell_colours != colours) out += Sgr(cell);
      colours = cell_colours;
      if (drawn.line_drawing && !line_drawing) {
        out += glyphs.enter_line_drawing;
        line_drawing = true;
      }
      out += drawn.text;
    }
    if (line_drawing) out += glyphs.leave_line_drawing;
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
      // Text already on the line costs one more column for the space: width 10 after "hello"
      // leaves 4. The min keeps the unsigned subtraction from wrapping when the line is full.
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
      // Reached only with an empty line and a word longer than it: "abcdefg" at width 3 gives
      // "abc" and "def", and "g" starts a line that later words may join.
      lines.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace duv
