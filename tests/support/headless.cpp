/*
 * Runs scenarios without real waiting: an empty key poll, a sleep and an unanswered radio question
 * move a manual clock instead. Devices built without a clock let no time pass. The display,
 * speaker and printer keep what they are given for the test to compare afterwards, and the printer
 * can be set to fail.
 */
#include "support/headless.h"

#include <cmath>

#include "core/fatal_error.h"

namespace duv {

void HeadlessDisplay::Render(const Grid& grid, const CursorState& cursor) {
  ++frames;
  last_grid = grid;
  last_cursor = cursor;
}

void ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) keys_.push_back(std::string(1, c));
}

std::string ScriptedKeyboard::NextKey(std::chrono::milliseconds wait) {
  if (!keys_.empty()) {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    idle_polls_ = 0;
    return key;
  }
  // A delivered key resets the count, so the limit is on empty polls in a row: with 1000 allowed,
  // the 1001st throws.
  if (++idle_polls_ > idle_polls_allowed) throw ScriptExhausted();
  if (clock_ != nullptr) clock_->Advance(wait);
  return {};
}

ManualClock::ManualClock() : monotonic_(std::chrono::hours(1000)) { SetCalendar(1994, 3, 5, 9, 5, 7.0); }

void ManualClock::SetCalendar(int year, int month, int day, int hour, int minute, double second) {
  calendar_.year = year;
  calendar_.month = month;
  calendar_.day = day;
  // Time of day is kept as microseconds since midnight: 9:05:07 is 32,707,000,000, which needs the
  // 64-bit arithmetic.
  micros_of_day_ = (hour * 3600LL + minute * 60LL) * 1'000'000LL + std::llround(second * 1e6);
}

void ManualClock::Advance(std::chrono::microseconds by) {
  monotonic_ += by;
  micros_of_day_ += by.count();
  constexpr long long kDay = 86'400'000'000LL;
  // A loop, since one step may cross several midnights.
  while (micros_of_day_ >= kDay) {
    micros_of_day_ -= kDay;
    // Good enough for tests: days roll within a 28-day month.
    if (++calendar_.day > 28) {
      calendar_.day = 1;
      if (++calendar_.month > 12) {
        calendar_.month = 1;
        ++calendar_.year;
      }
    }
  }
}

CalendarTime ManualClock::Now() {
  CalendarTime now = calendar_;
  // Counted from midnight, not within the second: 9:05:07 gives 3,270,700.
  now.hundredths = static_cast<int>(micros_of_day_ / 10'000);
  return now;
}

void ManualClock::SleepUntil(Monotonic until) {
  // A deadline already reached is not recorded as a sleep.
  if (until <= monotonic_) return;
  auto by = std::chrono::duration_cast<std::chrono::microseconds>(until - monotonic_);
  sleeps.push_back(by);
  Advance(by);
}

void RecordingSpeaker::Play(int frequency_hz, std::chrono::microseconds length) {
  tones.push_back({frequency_hz, length, clock_ ? clock_->MonotonicNow() : Clock::Monotonic{}});
}

std::vector<int> RecordingSpeaker::Frequencies() const {
  std::vector<int> out;
  for (const auto& t : tones) out.push_back(t.frequency);
  return out;
}

void CapturedPrinter::Open() {
  if (fail_with && fail_after == 0) throw FatalError(*fail_with);
  open = true;
  ++opens;
}

void CapturedPrinter::Write(std::string_view data) {
  // A write that would pass the limit is refused whole: with fail_after 10 and 8 bytes held, 2
  // more are taken but 3 throw and leave the 8 as they were.
  if (fail_with && bytes.size() + data.size() > fail_after) throw FatalError(*fail_with);
  bytes.append(data);
}

template <typename T>
std::optional<T> ScriptedRadio::Answer(const char* what, const std::optional<T>& value,
                                       std::chrono::milliseconds within) {
  questions.push_back({what, within});
  if (answers && value) return value;
  // Only silence costs time, and then the full allowance; an answer comes at once.
  if (clock_ != nullptr) clock_->Advance(within);
  return std::nullopt;
}

std::optional<double> ScriptedRadio::FrequencyHz(std::chrono::milliseconds within) {
  return Answer("frequency", frequency_hz, within);
}

std::optional<std::string> ScriptedRadio::Mode(std::chrono::milliseconds within) {
  return Answer("mode", mode, within);
}

}  // namespace duv
