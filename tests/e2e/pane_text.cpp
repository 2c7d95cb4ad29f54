/*
 * Turns the text of tmux's capture-pane into screen cells, one cell per UTF-8 code point. PaneRows
 * and TextIn find rows by their newlines and hand each row to SplitUtf8, so columns count
 * characters and not bytes. ParseStyles walks the bytes itself, since escapes must be consumed
 * without taking a cell, but it measures characters by the same lead-byte rule.
 */
#include "pane_text.h"

#include <cstdlib>

namespace duv::e2e {

std::vector<std::string> PaneRows(std::string_view text, int columns, int rows) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (static_cast<int>(out.size()) < rows) {
    std::size_t end = text.find('\n', start);
    std::string_view line =
        start < text.size() ? text.substr(start, end == std::string_view::npos ? end : end - start) : "";
    auto cells = SplitUtf8(line);
    std::string row;
    for (int c = 0; c < columns; ++c) row += c < static_cast<int>(cells.size()) ? cells[c] : " ";
    out.push_back(row);
    // Once the text is used up, start stays at text.size() and each further pass adds a blank row,
    // so the row count alone ends the loop.
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  return out;
}

std::string TextIn(const std::string& screen, int row, int column, int length) {
  std::size_t start = 0;
  // Each pass steps over one newline, so row 3 takes two passes; npos stops the walk and means the
  // text has too few rows.
  for (int r = 1; r < row && start != std::string::npos; ++r) {
    start = screen.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  // After a final newline start equals screen.size(), which counts as no row. A column below 1
  // would index before the first cell.
  if (row < 1 || column < 1 || start == std::string::npos || start >= screen.size()) return {};
  std::size_t end = screen.find('\n', start);
  auto cells =
      SplitUtf8(std::string_view(screen).substr(start, end == std::string::npos ? end : end - start));
  std::string out;
  for (int c = column; c < column + length && c <= static_cast<int>(cells.size()); ++c) out += cells[c - 1];
  return out;
}

std::vector<std::vector<CellStyle>> ParseStyles(std::string_view captured, int columns, int rows) {
  std::vector<std::vector<CellStyle>> out;
  // The pen: escapes change it, each character copies it, and a newline leaves it as it is.
  CellStyle style;
  std::vector<CellStyle> row;
  // The resize both pads a short row with default cells and cuts a long one, so characters need no
  // width check as they are added.
  auto end_row = [&] {
    row.resize(static_cast<std::size_t>(columns), CellStyle{});
    out.push_back(std::move(row));
    row.clear();
  };
  std::size_t i = 0;
  while (i < captured.size() && static_cast<int>(out.size()) < rows) {
    unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      end_row();
      ++i;
      continue;
    }
    // Shift Out and Shift In switch the line-drawing set on and off: no cell of their own.
    if (c == 0x0E || c == 0x0F) {
      ++i;
      continue;
    }
    if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t end = captured.find_first_not_of("0123456789;:", i + 2);
      // An escape cut off by the text's end stops the parse; the cells gathered so far are still
      // closed as a row by the filling loop at the end.
      if (end == std::string_view::npos) break;
      std::vector<int> params;
      std::string_view body = captured.substr(i + 2, end - i - 2);
      std::size_t start = 0;
      for (;;) {
        std::size_t semi = body.find_first_of(";:", start);
        std::string_view p = body.substr(start, semi == std::string_view::npos ? semi : semi - start);
        // An empty parameter counts as 0, so "\x1b[m" gives the single parameter 0, a reset.
        params.push_back(p.empty() ? 0 : std::atoi(std::string(p).c_str()));
        if (semi == std::string_view::npos) break;
        start = semi + 1;
      }
      // Sequences with another final byte, such as the K of "\x1b[2K", are skipped whole and leave
      // the pen alone.
      if (captured[end] == 'm') {
        for (std::size_t k = 0; k < params.size(); ++k) {
          int p = params[k];
          if (p == 0)
            style = CellStyle{};
          else if (p == 1)
            style.bold = true;
          else if (p == 5)
            style.blink = true;
          else if (p == 22)
            style.bold = false;
          else if (p == 25)
            style.blink = false;
          else if (p >= 30 && p <= 37)
            style.foreground = p - 30;
          else if (p == 39)
            style.foreground = -1;
          else if (p >= 40 && p <= 47)
            style.background = p - 40;
          else if (p == 49)
            style.background = -1;
          else if (p >= 90 && p <= 97)
            style.foreground = p - 90 + 8;
          else if (p >= 100 && p <= 107)
            style.background = p - 100 + 8;
          else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            (p == 38 ? style.foreground : style.background) = params[k + 2];
            // Steps over the 5 and the colour number: in "38;5;196" the 5 would otherwise be read
            // as blink.
            k += 2;
          }
        }
      }
      i = end + 1;
      continue;
    }
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    row.push_back(style);
    i += length;
  }
  while (static_cast<int>(out.size()) < rows) end_row();
  return out;
}

std::vector<std::string> SplitUtf8(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // For "a\xe2\x95" the lead byte at 1 asks for three bytes but two remain, so the last piece
    // has two.
    if (i + length > text.size()) length = text.size() - i;
    out.emplace_back(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace duv::e2e
