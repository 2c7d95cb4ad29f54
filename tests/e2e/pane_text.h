// What a tmux pane shows, read from capture-pane's text: pure functions, no tmux needed.
//
//   PaneRows("ab\n", 80, 25)        25 rows of exactly 80 cells each, blanks added
//   TextIn(screen, 20, 8, 12)        cells 8 to 19 of row 20, as UTF-8
//   ParseStyles(captured_e, 80, 25)  each cell's colours from a capture-pane -e text
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace duv::e2e {

// A cell's colours as the terminal shows them: -1 for the terminal's default, 0 to 7 the ANSI
// colours (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white), 8 to 15 bright.
struct CellStyle {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool operator==(const CellStyle&) const = default;
};

// The code points of a UTF-8 text, each kept as its own UTF-8 piece.
std::vector<std::string> SplitUtf8(std::string_view text);

// The cells of a Screen() text from (row, column) on, like TmuxSession::TextAt, for predicates.
std::string TextIn(const std::string& screen, int row, int column, int length);

// The rows of a capture-pane -e text as cells with their colours; rows and cells past the text are
// the terminal's default.
std::vector<std::vector<CellStyle>> ParseStyles(std::string_view captured, int columns, int rows);

// The rows of a capture-pane text, `rows` of them, each cut or padded with blanks to `columns` cells.
std::vector<std::string> PaneRows(std::string_view captured, int columns, int rows);

}  // namespace duv::e2e
