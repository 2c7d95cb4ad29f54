// Headless stand-ins for the machine, used by tests and benchmarks: a display that counts frames
// and bells, a keyboard fed from a script, a clock the test moves, a speaker and a printer that
// record what they were given, and a radio the test tunes.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/devices.h"
#include "core/failure.h"

namespace duv {

class HeadlessDisplay : public Display {
 public:
  void Render(const Grid& grid, const CursorState& cursor) override;
  void Bell() override { ++bells; }

  int frames = 0;
  int bells = 0;
  Grid last_grid{};
  CursorState last_cursor{};
};

// The script ran out while the program still waited for a key: the test's scenario is over.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class ManualClock;

class ScriptedKeyboard : public Keyboard {
 public:
  // With a clock, an empty poll lets `wait` pass on it, as a real keyboard would.
  explicit ScriptedKeyboard(ManualClock* clock = nullptr) : clock_(clock) {}

  // Plain text: each byte is one key. Use Key() and the constants below for special keys.
  void Type(std::string_view text);
  void Press(std::string key) { keys_.push_back(std::move(key)); }
  static std::string Extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

  std::string NextKey(std::chrono::milliseconds wait) override;
  void DiscardPending() override {
    keys_.clear();
    ++discards;
  }
  std::size_t pending() const { return keys_.size(); }

  // Empty polls allowed after the script has run out before ScriptExhausted is thrown.
  int idle_polls_allowed = 1000;
  int discards = 0;

 private:
  ManualClock* clock_;
  std::deque<std::string> keys_;
  int idle_polls_ = 0;
};

class ManualClock : public Clock {
 public:
  ManualClock();
  // Sets the wall clock; the monotonic clock is not moved.
  void SetCalendar(int year, int month, int day, int hour, int minute, double second);
  void Advance(std::chrono::microseconds by);

  CalendarTime Now() override;
  Monotonic MonotonicNow() override { return monotonic_; }
  void SleepUntil(Monotonic until) override;

  std::vector<std::chrono::microseconds> sleeps;

 private:
  CalendarTime calendar_{};
  long long micros_of_day_ = 0;
  Monotonic monotonic_;
};

class RecordingSpeaker : public Speaker {
 public:
  struct Played {
    int frequency;
    std::chrono::microseconds length;
    Clock::Monotonic at;
  };
  explicit RecordingSpeaker(Clock* clock = nullptr) : clock_(clock) {}
  void Play(int frequency_hz, std::chrono::microseconds length) override;
  std::vector<Played> tones;
  std::vector<int> Frequencies() const;

 private:
  Clock* clock_;
};

class CapturedPrinter : public PrinterDevice {
 public:
  void Open() override;
  void Write(std::string_view bytes) override;
  void Close() override {
    open = false;
    ++closes;
  }

  std::string bytes;
  bool open = false;
  int opens = 0;
  int closes = 0;
  // When set, the next Open or Write throws FatalError with this failure.
  std::optional<Failure> fail_with;
  // Fail only after this many bytes have been accepted.
  std::size_t fail_after = 0;
};

// A radio whose frequency and mode the test sets. A question it does not answer (`answers` false,
// or no value set) lets `within` pass on the clock, as a real radio's silence would.
class ScriptedRadio : public Radio {
 public:
  explicit ScriptedRadio(ManualClock* clock = nullptr) : clock_(clock) {}
  std::optional<double> FrequencyHz(std::chrono::milliseconds within) override;
  std::optional<std::string> Mode(std::chrono::milliseconds within) override;

  std::optional<double> frequency_hz;
  std::optional<std::string> mode;
  bool answers = true;
  // Every question asked, in order: "frequency" or "mode", with the time it was allowed.
  struct Question {
    std::string what;
    std::chrono::milliseconds within;
  };
  std::vector<Question> questions;

 private:
  template <typename T>
  std::optional<T> Answer(const char* what, const std::optional<T>& value, std::chrono::milliseconds within);
  ManualClock* clock_;
};

}  // namespace duv
