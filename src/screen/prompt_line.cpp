#include "screen/prompt_line.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "screen/line_editor.h"

namespace duv {
namespace {

// Where a typed line stands on the screen. The line begins at the cursor as it was when typing
// began and runs on through the following rows; each row it reaches is opened with the console's
// own new-row rule, so a long line low on the screen scrolls rows 1 to 24 and the rows already
// shown move up with them.
class LineOnScreen {
 public:
  explicit LineOnScreen(Console& console)
      : console_(console), start_column_(console.CursorColumn()), rows_{console.CursorRow()} {}

  // Shows `text` from the line's start, blanks the cells it no longer covers, and puts the cursor
  // at `position`. The characters the line shows already (those before the first one that
  // differs) stay as they are: nothing else writes on the line's cells while it is typed, and a
  // scroll moves them with the rows, so a key typed at the end of a long line writes one cell, not
  // the whole line again.
  void Show(const std::string& text, std::size_t position) {
    const std::size_t cells = text.size() > on_screen_.size() ? text.size() : on_screen_.size();
    std::size_t same = std::min(text.size(), on_screen_.size());
    // Most keys leave the text as it is or add at its end: one comparison tells so.
    if (std::string_view(text).substr(0, same) != std::string_view(on_screen_).substr(0, same)) {
      same = 0;
      while (text[same] == on_screen_[same]) ++same;
    }
    for (std::size_t i = same; i < cells; ++i) {
      Place place = PlaceOf(i);
      if (place.row < 1) continue;  // scrolled off the top
      // Along a row each write leaves the cursor on the next cell; each row is begun anew, as the
      // cursor stands past column 80 after the row before.
      if (i == same || place.column == 1) console_.Locate(place.row, place.column);
      console_.WriteChar(i < text.size() ? static_cast<unsigned char>(text[i]) : ' ');
    }
    on_screen_ = text;
    CursorTo(position);
  }

  // The cursor at `position`; at the end of a text whose last character is in column 80 it stands
  // past that column, as after any write there, so the next write or new row starts the next row.
  void CursorTo(std::size_t position) {
    std::size_t offset = Offset(position);
    std::size_t segment = offset / kColumns;
    int column = static_cast<int>(offset % kColumns) + 1;
    if (column == 1 && segment > 0 && position == on_screen_.size()) {
      StandPastEnd(rows_[segment - 1]);
      return;
    }
    OpenRows(segment);
    int row = rows_[segment];
    if (row >= 1) console_.Locate(row, column);
  }

 private:
  struct Place {
    int row;
    int column;
  };

  std::size_t Offset(std::size_t index) const { return static_cast<std::size_t>(start_column_ - 1) + index; }

  Place PlaceOf(std::size_t index) {
    std::size_t offset = Offset(index);
    OpenRows(offset / kColumns);
    return {rows_[offset / kColumns], static_cast<int>(offset % kColumns) + 1};
  }

  void OpenRows(std::size_t segment) {
    while (rows_.size() <= segment) {
      int last = rows_.back();
      console_.Locate(last < 1 ? 1 : last, 1);
      console_.NewRow();
      if (last >= kLastScrollingRow)
        for (int& row : rows_)
          if (row <= kLastScrollingRow) --row;
      rows_.push_back(console_.CursorRow());
    }
  }

  // Writes the cell in column 80 again with its own colours, which leaves the console's cursor
  // past the end of the row.
  void StandPastEnd(int row) {
    if (row < 1) return;
    const Cell cell = console_.CellAt(row, kColumns);
    int foreground = console_.Foreground();
    int background = console_.Background();
    console_.SetColor(cell.foreground + (cell.blink ? 16 : 0), cell.background);
    console_.Locate(row, kColumns);
    console_.WriteChar(cell.ch);
    console_.SetColor(foreground, background);
  }

  Console& console_;
  int start_column_;       // 1 to 81: a start past column 80 puts the first character on the next row
  std::vector<int> rows_;  // the screen row of each stretch of 80 cells the line has reached
  std::string on_screen_;  // the characters of the line on the screen now
};

// Reads one edited line with echo; the cursor is left behind the typed text.
std::string ReadLine(Console& console, std::string_view typed) {
  LineEditor editor(typed);
  LineOnScreen screen(console);
  if (!editor.text().empty()) screen.Show(editor.text(), editor.position());
  for (;;) {
    console.SetCursorShape(true, editor.insert_mode());
    std::string key = console.WaitTypedKey();
    LineEditor::Outcome outcome = editor.Apply(key);
    switch (outcome) {
      case LineEditor::Outcome::Entered:
      case LineEditor::Outcome::Break:
        screen.CursorTo(editor.text().size());
        console.SetCursorShape(false);
        if (outcome == LineEditor::Outcome::Break) throw BreakRequested();
        return editor.text();
      case LineEditor::Outcome::Taken:
      case LineEditor::Outcome::Refused:
        screen.Show(editor.text(), editor.position());
        if (outcome == LineEditor::Outcome::Refused) console.Bell();
        break;
    }
  }
}

}  // namespace

std::string PromptLine(Console& console, std::string_view prompt, bool withMark, std::string_view typed) {
  for (;;) {
    for (unsigned char ch : prompt) console.WriteChar(ch);
    if (withMark) {
      console.WriteChar('?');
      console.WriteChar(' ');
    }
    std::string line = ReadLine(console, typed);
    console.NewRow();
    if (std::optional<std::string> item = ParseItem(line)) return *item;
    console.NewRow();
    console.PrintText("Redo from start", Ending::NewLine);
  }
}

}  // namespace duv
