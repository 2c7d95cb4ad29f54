/*
 * Draws frames through curses by comparing the grid last rendered with the one curses holds.
 * Render stores the frame first, then either puts up the request to enlarge the window or draws
 * cells, places the cursor, refreshes and sends the cursor's shape. A resize marks curses' grid as
 * stale and replays the stored frame through the same path.
 */
#include "terminal/terminal_display.h"

#include <curses.h>

#include "terminal_text/cell_glyph.h"
#include "terminal_text/palette.h"
#include "terminal_text/screen_text.h"

namespace duv {

bool TerminalDisplay::TooSmall() const { return LINES < kRows || COLS < kColumns; }

void TerminalDisplay::Render(const Grid& grid, const CursorState& cursor) {
  if (!terminal_.active()) return;
  // Stored before the size check, so that Resized can show this frame once the window is large
  // enough.
  grid_ = grid;
  cursor_ = cursor;
  have_frame_ = true;
  if (TooSmall()) {
    if (!showing_request_) DrawEnlargeRequest();
    return;
  }
  // After the request or a resize on_screen_ no longer tells what curses holds, so comparing with
  // it would leave stale cells behind.
  if (showing_request_ || !on_screen_valid_) {
    erase();
    showing_request_ = false;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) DrawCell(r, c, grid_[r][c]);
  } else {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c)
        if (!(grid_[r][c] == on_screen_[r][c])) DrawCell(r, c, grid_[r][c]);
  }
  on_screen_ = grid_;
  on_screen_valid_ = true;
  PlaceCursor();
  refresh();
  // The shape bypasses curses, so it follows the refresh. PlaceCursor must have run by then, as it
  // may set shape_ to Unknown and so cause a resend.
  ShapeCursor();
}

void TerminalDisplay::DrawCell(int row, int column, const Cell& grid_cell) {
  const Cell cell = CellToDraw(grid_cell, terminal_.utf8());
  CellLook look = LookOf(cell, terminal_.colours());
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.blink) attrs |= A_BLINK;
  TerminalGlyph glyph = GlyphForCell(cell.ch, terminal_.utf8(), terminal_.LocaleShows(cell.ch));
  if (glyph.kind == TerminalGlyph::Kind::Unicode) {
    // setcchar reads a null-terminated wide string, hence the second element.
    wchar_t text[2] = {static_cast<wchar_t>(glyph.ch), L'\0'};
    cchar_t wide;
    setcchar(&wide, text, attrs, look.pair, nullptr);
    mvadd_wchnstr(row, column, &wide, 1);
    return;
  }
  chtype ch = glyph.kind == TerminalGlyph::Kind::LineDrawing ? NCURSES_ACS(static_cast<char>(glyph.ch))
                                                             : static_cast<chtype>(glyph.ch);
  ch |= attrs | COLOR_PAIR(look.pair);
  mvaddchnstr(row, column, &ch, 1);
}

void TerminalDisplay::DrawEnlargeRequest() {
  erase();
  attrset(A_NORMAL);
  const std::vector<std::string> lines = WrapToWidth(kEnlargeRequest, COLS);
  for (int row = 0; row < LINES && row < static_cast<int>(lines.size()); ++row)
    mvaddnstr(row, 0, lines[static_cast<std::size_t>(row)].c_str(), COLS);
  showing_request_ = true;
  // The request has overwritten the cells, so the next full-size frame must be drawn whole.
  on_screen_valid_ = false;
  if (cursor_mode_ != 0) {
    curs_set(0);
    cursor_mode_ = 0;
  }
  leaveok(stdscr, TRUE);
  refresh();
}

void TerminalDisplay::PlaceCursor() {
  // Where the terminal takes shapes, insert mode shows as a block and overwrite as an underline;
  // elsewhere curs_set's "very visible" stands for the larger cursor.
  const bool shaped = terminal_.has_cursor_shapes();
  // A large visible cursor gives 1 where shapes are available and 2 elsewhere; a hidden one gives
  // 0.
  int mode = cursor_.visible ? (cursor_.large && !shaped ? 2 : 1) : 0;
  if (cursor_.visible) {
    leaveok(stdscr, FALSE);
    // The cursor's position counts from 1 and curses' from 0: row 1, column 1 becomes 0, 0. With
    // leaveok off, refresh leaves the cursor there.
    move(cursor_.row - 1, cursor_.column - 1);
  } else {
    leaveok(stdscr, TRUE);
  }
  if (mode != cursor_mode_) {
    curs_set(mode);
    cursor_mode_ = mode;
    shape_ = Shape::Unknown;  // showing the cursor may have reset its blinking
  }
}

void TerminalDisplay::ShapeCursor() {
  if (!cursor_.visible || !terminal_.has_cursor_shapes()) return;
  const Shape wanted = cursor_.large ? Shape::Block : Shape::Underline;
  if (wanted == shape_) return;
  terminal_.ShowCursorShape(wanted == Shape::Block);
  shape_ = wanted;
}

void TerminalDisplay::Bell() {
  if (terminal_.active()) beep();
}

void TerminalDisplay::Resized() {
  if (!terminal_.active()) return;
  on_screen_valid_ = false;
  if (!have_frame_) return;
  if (TooSmall()) {
    // Drawn again even if already showing, because its wrapping depends on the new width.
    DrawEnlargeRequest();
    return;
  }
  // Makes the next refresh repaint the whole terminal instead of only what curses believes has
  // changed.
  clearok(curscr, TRUE);
  Render(grid_, cursor_);
}

}  // namespace duv
