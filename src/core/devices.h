// The machine as the logbook sees it: a display for the cell grid, a keyboard, a clock, a speaker,
// a printer device and the station's radio. The terminal adapters and the headless ones used by
// tests implement these.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// One character cell of the 80x25 text screen: a code page 437 byte and its colours.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t foreground = 7;  // 0 to 15
  bool blink = false;
  std::uint8_t background = 0;  // 0 to 7
  bool operator==(const Cell&) const = default;
};

using Grid = std::array<std::array<Cell, kColumns>, kRows>;  // [row - 1][column - 1]

struct CursorState {
  int row = 1;     // 1 to 25
  int column = 1;  // 1 to 80 (a deferred wrap at 81 shows in 80)
  bool visible = false;
  bool large = false;  // insert mode while a line is typed
};

class Display {
 public:
  virtual ~Display() = default;
  // Shows the grid; called only when the program is about to wait.
  virtual void Render(const Grid& grid, const CursorState& cursor) = 0;
  virtual void Bell() = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The oldest pending key as a key text (one byte, or a zero byte and a scan code), or the empty
  // text when none arrives within `wait`.
  virtual std::string NextKey(std::chrono::milliseconds wait) = 0;
  virtual void DiscardPending() = 0;
};

// Local calendar time, as the operator's wall clock shows it.
struct CalendarTime {
  int year = 1980;
  int month = 1;       // 1 to 12
  int day = 1;         // 1 to 31
  int hundredths = 0;  // of a second since midnight, 0 to 8,639,999
};

class Clock {
 public:
  using Monotonic = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual CalendarTime Now() = 0;
  virtual Monotonic MonotonicNow() = 0;
  // Sleeps (never spins) until the monotonic clock reaches `until`.
  virtual void SleepUntil(Monotonic until) = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Starts a square-wave tone and returns at once; the console keeps the queue's timing.
  virtual void Play(int frequency_hz, std::chrono::microseconds length) = 0;
};

class PrinterDevice {
 public:
  virtual ~PrinterDevice() = default;
  // Each throws FatalError with the printer's message on failure.
  virtual void Open() = 0;
  virtual void Write(std::string_view bytes) = 0;
  // The end of one listing: a spooler submits what it was given since the last EndJob as one job.
  virtual void EndJob() {}
  virtual void Close() = 0;
  // In words, with the printer's own particulars (the print service's address, the queue, the job),
  // what last went wrong or what a finished job left unsettled; empty when there is nothing to tell.
  // Read once the program's run is over, for a line on standard error.
  virtual std::string Account() const { return {}; }
};

// The transceiver, when the operator has set one up. Each question is answered within `within` or
// not at all: a radio that is off, gone or slow gives nothing, and never an error.
class Radio {
 public:
  virtual ~Radio() = default;
  // The frequency the radio is tuned to, in hertz.
  virtual std::optional<double> FrequencyHz(std::chrono::milliseconds within) = 0;
  // The radio's mode by its hamlib name: "USB", "CWR", "PKTUSB", ...
  virtual std::optional<std::string> Mode(std::chrono::milliseconds within) = 0;
  // When the radio was asked during the run and never answered: why, in words, as far as is known;
  // else empty.
  virtual std::string Account() const { return {}; }
};

}  // namespace duv
