#include "screen/console.h"

#include <bit>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include "core/cp437.h"

namespace duv {
namespace {

// A tone's length is given in ticks of the timer, which ticks this many times a second.
constexpr double kTicksPerSecond = 18.2;

// Callers check before they store anything, so a refused call leaves the colours and cursor as
// they were.
void Require(bool legal, const CallPlace& where) {
  if (!legal) throw FatalError(Failure::IllegalFunctionCall, where);
}

// The bytes a test's dump of the screen shows as their characters besides printable ASCII: the
// double box lines of the panels and the full block.
bool DrawnInDump(unsigned char ch) {
  switch (ch) {
    case cp437::kDoubleVertical:
    case cp437::kDoubleHorizontal:
    case cp437::kDoubleDownAndRight:
    case cp437::kDoubleDownAndLeft:
    case cp437::kDoubleUpAndRight:
    case cp437::kDoubleUpAndLeft:
    case cp437::kFullBlock:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Here column counts from 0, and a width of 0 means a line without end. A column already on a zone
// boundary gets a whole zone of blanks. The next zone must fit completely in the width; otherwise
// the result is empty and PrintText starts a new row instead.
std::optional<int> BlanksToNextZone(int column, int width) {
  const int blanks = kPrintZoneWidth - column % kPrintZoneWidth;
  if (width == 0 || width - column >= blanks + kPrintZoneWidth) return blanks;
  return std::nullopt;
}

int RoundHalfEven(double value) {
  // Far outside every range, or not a number: a value no service accepts, held small enough that
  // neither the conversion nor the services' own arithmetic on it can overflow.
  constexpr int kFar = 1 << 30;
  if (value >= -kFar && value <= kFar) {  // a whole number needs no rounding
    const int whole = static_cast<int>(value);
    if (whole == value) return whole;
  }
  // In the default rounding mode nearbyint takes a tie to the even neighbour: 2.5 gives 2 and 3.5
  // gives 4.
  const double rounded = std::nearbyint(value);
  // The negated comparison also catches NaN, for which a plain value <= -kFar would be false.
  if (!(rounded > -kFar)) return -kFar;
  if (rounded > kFar) return kFar;
  return static_cast<int>(rounded);
}

Console::Console(const Devices& devices) : devices_(devices) {
  for (auto& row : grid_)
    for (auto& cell : row) cell = Cell{' ', 7, false, 0};
}

// Splits the colour numbers into the cell's fields: foreground 20 becomes colour 4 with the flag
// set. Backgrounds 8 to 15 pass SetColor but keep their low three bits here, so 12 is stored as 4.
Cell Console::CellOf(unsigned char ch) const {
  return Cell{ch, static_cast<std::uint8_t>(foreground_ & 15), foreground_ >= 16,
              static_cast<std::uint8_t>(background_ & 7)};
}

void Console::Put(int row, int column, unsigned char ch) {
  const Cell cell = CellOf(ch);
  Cell& target = grid_[row - 1][column - 1];
  if (!(target == cell)) {
    target = cell;
    dirty_ = true;
  }
}

// WriteChar for each byte, a row's stretch at a time: the same cells, the same wraps.
void Console::WriteRun(std::string_view text) {
  Cell cell = CellOf(' ');
  while (!text.empty()) {
    // The wrap comes before the target address is taken, because NewRow moves the cursor and may
    // scroll. It also guarantees room for at least one byte, so each round shortens the text and
    // the loop ends.
    if (column_ > kColumns) NewRow();
    const std::size_t room = static_cast<std::size_t>(kColumns + 1 - column_);
    const std::size_t count = text.size() < room ? text.size() : room;
    Cell* target = &grid_[row_ - 1][column_ - 1];
    bool changed = false;
    for (std::size_t i = 0; i < count; ++i) {
      cell.ch = static_cast<unsigned char>(text[i]);
      changed |= !(target[i] == cell);
      target[i] = cell;
    }
    dirty_ |= changed;
    column_ += static_cast<int>(count);
    text.remove_prefix(count);
  }
}

void Console::PutKeepingColours(int row, int column, unsigned char ch) {
  Cell& target = grid_[row - 1][column - 1];
  if (target.ch != ch) {
    target.ch = ch;
    dirty_ = true;
  }
}

void Console::ClearScreen() {
  // Cells compared and filled as whole words: every screen starts here, every listing page too.
  static_assert(sizeof(Cell) == sizeof(std::uint32_t) && std::is_trivially_copyable_v<Cell>);
  const Cell blank = CellOf(' ');
  const auto blank_word = std::bit_cast<std::uint32_t>(blank);
  // One pointer runs through every row, which relies on grid_ holding its rows one after another
  // without gaps.
  Cell* cells = grid_.front().data();
  std::uint32_t differs = 0;
  for (int i = 0; i < kRows * kColumns; ++i) {
    differs |= std::bit_cast<std::uint32_t>(cells[i]) ^ blank_word;
    cells[i] = blank;
  }
  if (differs != 0) dirty_ = true;
  row_ = 1;
  column_ = 1;
}

void Console::SetColor(double foreground, CallPlace where) {
  int f = RoundHalfEven(foreground);
  Require(f >= 0 && f <= 31, where);
  foreground_ = f;
}

void Console::SetColor(double foreground, double background, CallPlace where) {
  int f = RoundHalfEven(foreground);
  int b = RoundHalfEven(background);
  Require(f >= 0 && f <= 31 && b >= 0 && b <= 15, where);
  foreground_ = f;
  background_ = b;
}

// Ending a pending wrap is a side effect: after a full row, column_ is back within the row and the
// next character goes exactly where it was told.
void Console::Locate(double row, double column, CallPlace where) {
  int r = RoundHalfEven(row);
  int c = RoundHalfEven(column);
  Require(r >= 1 && r <= kRows && c >= 1 && c <= kColumns, where);
  row_ = r;
  column_ = c;
}

void Console::LocateColumn(double column, CallPlace where) {
  int c = RoundHalfEven(column);
  Require(c >= 1 && c <= kColumns, where);
  column_ = c;
}

void Console::ScrollViewport() {
  // Rows below kLastScrollingRow stay put. The copies bypass Put, so dirty_ is set by hand below,
  // and the freed row is blanked in the current colours.
  for (int r = 1; r < kLastScrollingRow; ++r) grid_[r - 1] = grid_[r];
  for (int c = 1; c <= kColumns; ++c) Put(kLastScrollingRow, c, ' ');
  dirty_ = true;
}

void Console::LineFeed() {
  if (row_ == kLastScrollingRow) {
    ScrollViewport();
  } else if (row_ == kRows) {
    // From the bottom row the cursor goes back into the scrolling part, so output never pushes the
    // bottom row's own contents up.
    row_ = kLastScrollingRow;
    ScrollViewport();
  } else {
    ++row_;
  }
}

void Console::NewRow() {
  LineFeed();
  column_ = 1;
}

void Console::WriteChar(unsigned char ch) {
  if (column_ > kColumns) NewRow();
  Put(row_, column_, ch);
  ++column_;
}

void Console::WritePlain(std::string_view text) {
  for (unsigned char ch : text) {
    if (ch == '\r') {
      column_ = 1;
    } else if (ch == '\n') {
      // A line feed alone keeps the column; only a carriage return sets it to 1.
      LineFeed();
    } else {
      if (column_ > kColumns) NewRow();
      PutKeepingColours(row_, column_, ch);
      ++column_;
    }
  }
}

void Console::PrintText(std::string_view text, Ending ending) {
  int left = kColumns + 1 - column_;
  // Text that does not fit in the rest of the row moves whole to the next one, unless it already
  // starts in column 1. Text longer than a row is then broken by WriteRun. After a full row left
  // is 0, so further text always starts a new row.
  if (!text.empty() && static_cast<int>(text.size()) > left && column_ != 1) NewRow();
  WriteRun(text);
  switch (ending) {
    case Ending::NewLine:
      NewRow();
      break;
    case Ending::None:
      break;
    case Ending::NextZone:
      if (const auto blanks = BlanksToNextZone(column_ - 1, kColumns)) {
        for (int i = 0; i < *blanks; ++i) WriteChar(' ');
      } else if (column_ != 1) {
        NewRow();
      }
      break;
  }
}

void Console::PrintNumber(long long number) {
  // The sign position is always filled and a blank always follows: 7 prints as " 7 " and -7 as "-7
  // ".
  std::string text = number < 0 ? "-" : " ";
  text += std::to_string(number < 0 ? -number : number);
  text += ' ';
  PrintText(text, Ending::None);
}

void Console::Present() {
  // A pending wrap would put the cursor outside the grid, so it is shown on the last column. Moves
  // of a hidden cursor do not count as a change.
  CursorState cursor{row_, column_ > kColumns ? kColumns : column_, cursor_visible_, cursor_large_};
  bool cursor_changed =
      cursor.visible != shown_cursor_.visible || cursor.large != shown_cursor_.large ||
      (cursor.visible && (cursor.row != shown_cursor_.row || cursor.column != shown_cursor_.column));
  if (!dirty_ && !cursor_changed) return;
  devices_.display.Render(grid_, cursor);
  shown_cursor_ = cursor;
  dirty_ = false;
}

std::string Console::PollKey() { return PollKey(std::chrono::milliseconds(10)); }

std::string Console::PollKey(std::chrono::milliseconds wait) {
  std::string key = TypedKey(wait);
  // A screen that reads single keys has no use for Ctrl+C: it ends the program, as the signal would.
  if (key == kCtrlCKey) throw TerminationRequested(SIGINT);
  return key;
}

std::string Console::TypedKey(std::chrono::milliseconds wait) {
  Present();
  return devices_.keyboard.NextKey(wait);
}

std::chrono::milliseconds Console::UntilTheClockTurns() {
  // TimeText rounds to the nearest second, so its text turns half way through each second.
  const int into = devices_.clock.Now().hundredths % 100;
  // At 30 hundredths into the second 20 remain, giving 200 ms; at 70, 80 remain, giving 800 ms.
  // The result is never zero.
  const int left = into < 50 ? 50 - into : 150 - into;
  return std::chrono::milliseconds(left * 10);
}

std::string Console::WaitKey() {
  for (;;) {
    std::string key = PollKey();
    if (!key.empty()) return key;
  }
}

std::string Console::WaitTypedKey() {
  for (;;) {
    std::string key = TypedKey(std::chrono::milliseconds(10));
    if (!key.empty()) return key;
  }
}

void Console::DiscardPendingKeys() { devices_.keyboard.DiscardPending(); }

void Console::Bell() {
  Present();
  devices_.display.Bell();
}

void Console::SetCursorShape(bool visible, bool large) {
  cursor_visible_ = visible;
  cursor_large_ = large;
}

// Frequency 0 is a silent rest: nothing is played, but tone_ends_ still moves on. Tone does not
// wait for its own end; the next call does, which keeps a series of tones in time. A length of
// 18.2 ticks is one second.
void Console::Tone(double frequency, double ticks, CallPlace where) {
  int f = RoundHalfEven(frequency);
  Require(f == 0 || (f >= 37 && f <= 32767), where);
  Require(ticks >= 0 && ticks < 65536, where);
  // What the operator hears must never lead what they see: the screen as drawn so far goes out
  // before the tone starts or is waited for.
  Present();
  Clock& clock = devices_.clock;
  Clock::Monotonic now = clock.MonotonicNow();
  if (now < tone_ends_) {
    clock.SleepUntil(tone_ends_);
    now = clock.MonotonicNow();
  }
  auto length =
      std::chrono::microseconds(static_cast<long long>(std::llround(ticks * 1e6 / kTicksPerSecond)));
  // Zero ticks therefore only waits for the tone before it to finish.
  if (length.count() == 0) return;
  if (f != 0) devices_.speaker.Play(f, length);
  tone_ends_ = now + length;
}

void Console::Pause(double seconds) {
  Present();
  Clock& clock = devices_.clock;
  auto length = std::chrono::microseconds(static_cast<long long>(std::llround(seconds * 1e6)));
  clock.SleepUntil(clock.MonotonicNow() + length);
}

std::string Console::DateText() {
  CalendarTime now = devices_.clock.Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100, now.day % 100, now.year % 10000);
  return text;
}

std::string Console::TimeText() {
  CalendarTime now = devices_.clock.Now();
  int seconds = (now.hundredths + 50) / 100;
  // The last half second before midnight stays at 23:59:59 rather than showing an hour 24.
  if (seconds > 86399) seconds = 86399;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

int PanelFillStart(int left, int right, int pass) {
  return RoundHalfEven((right - left) / 2.0 - pass / 2.0 + left);
}

void Console::DrawPanel(double top, double left, double bottom, double right, double background,
                        double foreground, CallPlace where) {
  const int t = RoundHalfEven(top), l = RoundHalfEven(left);
  const int b = RoundHalfEven(bottom), r = RoundHalfEven(right);
  if (t < 1 || l < 1 || b > kLastPanelRow || r > kLastPanelColumn)
    throw FatalError(Failure::IllegalFunctionCall, where);
  SetColor(foreground, background, where);

  // The fill opens from a vertical line in the middle outwards, one column per pass. Each pass
  // covers the one before it and no frame is shown between them, so each row is written once, as
  // the last pass leaves it: a wide panel no longer costs thousands of cells a row.
  const int w = r - l;
  if (w > 0) {
    const std::string run(static_cast<std::size_t>(w), ' ');
    for (int row = t; row <= b; ++row) {
      Locate(row, PanelFillStart(l, r, w));
      PrintText(run, Ending::None);
    }
  }

  const std::string side(1, static_cast<char>(cp437::kDoubleVertical)),
      across(1, static_cast<char>(cp437::kDoubleHorizontal));
  const std::string block(1, static_cast<char>(cp437::kFullBlock));
  for (int row = t; row <= b; ++row) {
    Locate(row, l);
    PrintText(side, Ending::None);
    Locate(row, r);
    PrintText(side, Ending::None);
    SetColor(colour::kBlack);
    Locate(row + 1, r + 1);
    PrintText(block, Ending::None);
    SetColor(foreground, background);
  }
  for (int column = l; column <= r; ++column) {
    Locate(t, column);
    PrintText(across, Ending::None);
    Locate(b, column);
    PrintText(across, Ending::None);
    SetColor(colour::kBlack);
    Locate(b + 1, column + 1);
    PrintText(block, Ending::None);
    SetColor(foreground, background);
  }
  Locate(t, l);
  PrintText(std::string(1, static_cast<char>(cp437::kDoubleDownAndRight)), Ending::None);
  Locate(t, r);
  PrintText(std::string(1, static_cast<char>(cp437::kDoubleDownAndLeft)), Ending::None);
  Locate(b, l);
  PrintText(std::string(1, static_cast<char>(cp437::kDoubleUpAndRight)), Ending::None);
  Locate(b, r);
  PrintText(std::string(1, static_cast<char>(cp437::kDoubleUpAndLeft)), Ending::None);
}

void Console::CenterText(double row, std::string_view text, CallPlace where) {
  // The limit keeps the column legal: on an 80-column row, 78 characters start at column 1, while
  // 79 would give 0.
  Require(text.size() < 79, where);
  const int column = (kColumns - static_cast<int>(text.size())) / 2;  // the fraction dropped
  Locate(row, column, where);
  PrintText(text, Ending::None);
}

std::string Console::RowText(int row) const {
  std::string text;
  for (const Cell& cell : grid_[row - 1]) text += static_cast<char>(cell.ch);
  return text;
}

// Reads the grid itself, so it includes changes not yet presented, but says nothing of colours.
// Each row comes out as its number, a bar, its cells and a closing bar; bytes that cannot be shown
// become dots.
std::string Console::Dump() const {
  std::string out;
  char label[8];
  for (int r = 1; r <= kRows; ++r) {
    std::snprintf(label, sizeof label, "%2d|", r);
    out += label;
    for (const Cell& cell : grid_[r - 1]) {
      if (DrawnInDump(cell.ch))
        out += Cp437ToUtf8(cell.ch);
      else if (cell.ch >= 32 && cell.ch < 127)
        out += static_cast<char>(cell.ch);
      else
        out += '.';
    }
    out += "|\n";
  }
  return out;
}

}  // namespace duv
