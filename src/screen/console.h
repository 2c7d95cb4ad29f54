// The console: a model of the 80x25 colour text screen with its cursor and current colours, and
// every rule of the console services applied to that grid. It knows no terminal: it hands the grid
// to a Display whenever the program is about to wait.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/devices.h"
#include "core/fatal_error.h"
#include "core/text.h"
#include "core/text_colours.h"

namespace duv {

// Rows 1 to 24 scroll; row 25 stays where it is.
inline constexpr int kLastScrollingRow = kRows - 1;
// A panel's shadow falls one row below it and one column to its right, so a panel ends by row 24
// and column 79.
inline constexpr int kLastPanelRow = kRows - 1, kLastPanelColumn = kColumns - 1;

enum class Ending { NewLine, None, NextZone };

// Ending::NextZone moves on to the next of the print zones, each this many columns wide.
inline constexpr int kPrintZoneWidth = 14;
// The blanks NextZone writes after `column` columns of a line `width` columns wide (0: no limit):
// those up to the next zone, or nothing when no whole zone would be left after them, and the line
// ends instead (unless it is empty).
std::optional<int> BlanksToNextZone(int column, int width);

// The machine behind the console.
struct Devices {
  Display& display;
  Keyboard& keyboard;
  Clock& clock;
  Speaker& speaker;
};

// Whole-number arguments arrive as numbers; a fraction rounds to the nearest whole number, an
// exact half to the even neighbour (38.5 gives 38). Beyond plus or minus 2^30 the value is held at
// that bound, and not a number gives minus 2^30: every service refuses both.
int RoundHalfEven(double value);

// The column where pass a (1 to right - left) of a panel's fill starts its run of a blanks.
int PanelFillStart(int left, int right, int pass);

// The services that can refuse their arguments take the place they are called from (CallPlace,
// by default the calling line), so that the fatal report of a refusal names that place: each
// calling line has an address of its own.

class Console {
 public:
  explicit Console(const Devices& devices);

  void ClearScreen();
  void SetColor(double foreground, CallPlace where = CallPlace());
  void SetColor(double foreground, double background, CallPlace where = CallPlace());
  void Locate(double row, double column, CallPlace where = CallPlace());
  void LocateColumn(double column, CallPlace where = CallPlace());
  void PrintText(std::string_view text, Ending ending = Ending::NewLine);
  // " 12 ", " 0 ", "-3 ", written with ending none.
  void PrintNumber(long long number);
  // Single keys, for the screens that read them: Ctrl+C there ends the program as SIGINT does
  // (TerminationRequested).
  std::string PollKey();
  // PollKey, waiting up to `wait` for a key.
  std::string PollKey(std::chrono::milliseconds wait);
  // How long until TimeText shows the next second: a screen that shows the clock need not wake
  // before then.
  std::chrono::milliseconds UntilTheClockTurns();
  // PollKey until it returns a key.
  std::string WaitKey();
  // The next key as typed, Ctrl+C too: for a line being edited, where Ctrl+C is *Break*, and for
  // "Hit any key", which any key answers.
  std::string WaitTypedKey();
  void Tone(double frequency, double ticks, CallPlace where = CallPlace());
  // True while a tone queued earlier still sounds, so that a Tone now would first wait for its end:
  // work can go on meanwhile and queue the next tone on time.
  bool ToneSounding() const { return devices_.clock.MonotonicNow() < tone_ends_; }
  void Pause(double seconds);
  std::string DateText();
  std::string TimeText();
  void DrawPanel(double top, double left, double bottom, double right, double background, double foreground,
                 CallPlace where = CallPlace());
  void CenterText(double row, std::string_view text, CallPlace where = CallPlace());

  // Pieces the line editor and the fatal-error report build on.
  void Bell();
  void WriteChar(unsigned char ch);  // at the cursor, with the deferred wrap
  // Teletype output that leaves the cells' colours as they are: carriage return and line feed act,
  // every other byte is written as a character.
  void WritePlain(std::string_view text);
  void NewRow();
  void SetCursorShape(bool visible, bool large = false);
  void DiscardPendingKeys();
  // Hands the grid to the display if anything changed since the last time.
  void Present();

  // Reading the model back.
  const Grid& grid() const { return grid_; }
  const Cell& CellAt(int row, int column) const { return grid_[row - 1][column - 1]; }
  std::string RowText(int row) const;  // the 80 character bytes of a row
  std::string Dump() const;            // all rows, for a failing test's message
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

 private:
  static constexpr std::string_view kCtrlCKey = "\x03";
  std::string TypedKey(std::chrono::milliseconds wait);
  Cell CellOf(unsigned char ch) const;  // in the current colours
  void Put(int row, int column, unsigned char ch);
  void WriteRun(std::string_view text);
  void PutKeepingColours(int row, int column, unsigned char ch);
  void LineFeed();
  void ScrollViewport();

  Devices devices_;
  Grid grid_{};
  int row_ = 1;
  int column_ = 1;  // 81 means past the end of the row (deferred wrap)
  int foreground_ = 7;
  int background_ = 0;
  CursorState shown_cursor_{};
  bool cursor_visible_ = false;
  bool cursor_large_ = false;
  bool dirty_ = true;
  Clock::Monotonic tone_ends_{};
};

}  // namespace duv
