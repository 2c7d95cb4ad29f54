/*
 * Renders a grid as text with colour escapes, and separately breaks prose into lines of limited
 * width. ScreenText asks Sgr for a new escape where a cell's look differs from the one before it,
 * then adds the glyph.
 */
#include "terminal_text/screen_text.h"

#include <algorithm>

#include "core/cp437.h"
#include "terminal_text/cell_glyph.h"
#include "terminal_text/palette.h"

namespace duv {
namespace {

// The leading 0 clears a blink left by the previous cell. Foreground 14 on background 1 gives
// "0;93;44", as AnsiColour looks at the low three bits alone.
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
    // Starts empty for each row because the reset that ends a row drops the colours.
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
      // The min keeps the unsigned subtraction from wrapping when the line is already full.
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
      // Reached only with an empty line, so the word itself exceeds the limit.
      lines.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace duv
