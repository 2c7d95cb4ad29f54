// The line editor under random key sequences, on its own and through PromptLine on the headless
// console. At every key the program waits for: the line holds at most 255 characters, the typing
// position is inside it, the console's cursor stands where that position is on the screen (and on
// the screen), and the cells from the line's start show the line. The sequence always ends with
// Enter and an empty line, so PromptLine must return (or, after Ctrl+C, break).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/line_editor.h"
#include "screen/prompt_line.h"
#include "support/fuzz_reader.h"
#include "support/headless.h"

namespace {

// The checks' own code is not what is explored: its branches and comparisons are not fed to the
// fuzzer (which would count a new path through a check as new ground), and it costs the run little.
#define NOT_EXPLORED __attribute__((no_sanitize("coverage")))
// The same, and the check's own reads of the screen left unchecked: it reads every cell of the line
// at every key, in bounds it has checked itself.
#define NOT_EXPLORED_NOR_CHECKED __attribute__((no_sanitize("coverage", "address")))

NOT_EXPLORED void Check(bool ok) {
  if (!ok) std::abort();
}

using Reader = duv::testing::FuzzReader;

// The editing keys by their scan codes, and a few the editor does not know.
constexpr std::uint8_t kScanCodes[] = {0,   71,  72,  75, 77, 79, 80,  82, 83,
                                       115, 116, 117, 59, 73, 81, 119, 132};

// Enough keys to fill a line many times over; an input of any length is cut there, so that each
// runs in well under a millisecond and the fuzzer tries thousands a second.
constexpr std::size_t kMostKeys = 2048;

std::vector<std::string> KeysFrom(Reader& in) {
  std::vector<std::string> keys;
  while (in.size > 0 && keys.size() < kMostKeys) {
    const std::uint8_t b = in.Byte();
    switch (b >> 6) {
      case 0:  // printable characters, mostly
        keys.emplace_back(1, static_cast<char>(32 + b % 64));
        break;
      case 1:  // any byte at all, control characters and code page 437 letters included
        keys.emplace_back(1, static_cast<char>(in.Byte()));
        break;
      case 2:  // an extended key
        keys.push_back(duv::ScriptedKeyboard::Extended(kScanCodes[in.Byte() % sizeof kScanCodes]));
        break;
      default:  // a run of one character: four of them reach the 255-character limit
        keys.insert(keys.end(), 1 + in.Byte() % 64, std::string(1, static_cast<char>('A' + b % 26)));
        if (b & 1) keys.emplace_back(1, static_cast<char>(b & 2 ? 9 : 8));  // Tab or Backspace
        break;
    }
  }
  keys.emplace_back("\r");
  keys.emplace_back("\x1b");
  keys.emplace_back("\r");
  return keys;
}

bool Ends(duv::LineEditor::Outcome outcome) {
  return outcome == duv::LineEditor::Outcome::Entered || outcome == duv::LineEditor::Outcome::Break;
}

// Feeds the keys to PromptLine and, before each one, holds the console against a line editor that
// has been given the same keys.
class CheckingKeyboard : public duv::Keyboard {
 public:
  CheckingKeyboard(std::vector<std::string> keys, duv::Console*& console, duv::HeadlessDisplay& display)
      : keys_(std::move(keys)), console_(console), display_(display) {}

  NOT_EXPLORED std::string NextKey(std::chrono::milliseconds) override {
    if (next_ == keys_.size()) std::abort();  // the closing empty line was not taken
    CheckScreen();
    const std::string& key = keys_[next_++];
    if (Ends(mirror_.Apply(key))) {
      mirror_ = duv::LineEditor();
      line_started_ = false;
    }
    return key;
  }
  void DiscardPending() override { next_ = keys_.size(); }

 private:
  NOT_EXPLORED void CheckScreen() {
    duv::Console& con = *console_;
    const int row = con.CursorRow();
    const int column = con.CursorColumn();
    Check(row >= 1 && row <= duv::kRows && column >= 1 && column <= duv::kColumns + 1);
    const duv::CursorState& shown = display_.last_cursor;
    Check(shown.visible && shown.row >= 1 && shown.row <= duv::kRows && shown.column >= 1 &&
          shown.column <= duv::kColumns);
    Check(shown.large == mirror_.insert_mode());

    const std::string& text = mirror_.text();
    const std::size_t position = mirror_.position();
    Check(text.size() <= duv::LineEditor::kMaxLength && position <= text.size());
    if (!line_started_) {  // the first wait of a line: it begins at the cursor
      line_started_ = true;
      start_row_ = row;
      start_column_ = column;
    }
    // A line that starts on row 25 continues on the scrolled rows above it; only the bounds hold there.
    if (start_row_ == duv::kRows) return;
    const std::size_t offset = static_cast<std::size_t>(start_column_ - 1) + position;
    std::size_t segment = offset / duv::kColumns;
    int expected_column = static_cast<int>(offset % duv::kColumns) + 1;
    if (expected_column == 1 && segment > 0 && position == text.size()) {
      --segment;  // at the end of a text that fills column 80, past that column
      expected_column = duv::kColumns + 1;
    }
    Check(column == expected_column);
    const int first_row = row - static_cast<int>(segment);  // rows 1 to 24 may have scrolled
    // The rows the line reaches are on the screen.
    if (!text.empty())
      Check(first_row + static_cast<int>((static_cast<std::size_t>(start_column_ - 1) + text.size() - 1) /
                                         duv::kColumns) <=
            duv::kRows);
    Check(LineShown(&con.grid()[0][0], text.data(), text.size(), start_column_, first_row));
  }

  // Whether the cells from the line's start, row by row as the screen reads, hold the text; rows
  // scrolled off the top are passed over. Plain loads only, no call: it runs at every key.
  NOT_EXPLORED_NOR_CHECKED static bool LineShown(const duv::Cell* cells, const char* text, std::size_t size,
                                                 int start_column, int first_row) {
    std::size_t at = static_cast<std::size_t>(start_column - 1);  // from the first row's first cell
    for (std::size_t i = 0; i < size;) {
      const int r = first_row + static_cast<int>(at / duv::kColumns);
      const std::size_t column = at % duv::kColumns;
      const std::size_t run = std::min(size - i, duv::kColumns - column);  // to the row's end
      if (r >= 1) {
        const duv::Cell* row = cells + static_cast<std::size_t>(r - 1) * duv::kColumns + column;
        bool same = true;
        for (std::size_t k = 0; k < run; ++k) same &= row[k].ch == static_cast<unsigned char>(text[i + k]);
        if (!same) return false;
      }
      i += run;
      at += run;
    }
    return true;
  }

  std::vector<std::string> keys_;
  std::size_t next_ = 0;
  duv::Console*& console_;
  duv::HeadlessDisplay& display_;
  duv::LineEditor mirror_;
  bool line_started_ = false;
  int start_row_ = 1;
  int start_column_ = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const int row = 1 + in.Byte() % duv::kRows;
  const int column = 1 + in.Byte() % duv::kColumns;
  const std::uint8_t shape = in.Byte();
  std::string prompt(shape % 90, static_cast<char>('a' + shape % 26));
  std::vector<std::string> keys = KeysFrom(in);

  // The editor on its own: the line stays within its bounds after every key.
  duv::LineEditor editor;
  for (const std::string& key : keys) {
    const duv::LineEditor::Outcome outcome = editor.Apply(key);
    Check(editor.text().size() <= duv::LineEditor::kMaxLength && editor.position() <= editor.text().size());
    if (Ends(outcome)) editor = duv::LineEditor();
  }

  duv::HeadlessDisplay display;
  duv::ManualClock clock;
  duv::Console* console = nullptr;
  CheckingKeyboard keyboard(keys, console, display);
  duv::RecordingSpeaker speaker(&clock);
  duv::Console con({display, keyboard, clock, speaker});
  console = &con;
  con.Locate(row, column);
  try {
    const std::string item = duv::PromptLine(con, prompt, shape & 1);
    Check(item.size() <= duv::LineEditor::kMaxLength);
  } catch (const duv::BreakRequested&) {
  }
  Check(con.CursorRow() >= 1 && con.CursorRow() <= duv::kRows);
  Check(con.CursorColumn() >= 1 && con.CursorColumn() <= duv::kColumns + 1);
  for (const auto& cells : con.grid())
    for (const auto& cell : cells) Check(cell.foreground <= 15 && cell.background <= 7);
  return 0;
}
