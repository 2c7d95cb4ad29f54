/*
 * Parses and writes contact dates and times, and moves them between local time and UTC. The
 * parsers eat their text from the front with TakeNumber and TakeSeparator, then pass the numbers
 * to Checked, so a value comes back only if the calendar or the clock has it. Conversions run
 * through std::tm and time_t. LocalInstants does the hard direction, local to UTC, by trying zone
 * offsets and converting each result back, and LocalToUtc takes the first of its answers.
 */
#include "station/contact_time.h"

#include <ctime>
#include <utility>

#include "core/text.h"

namespace duv {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, since it indexes kDays; Checked tests it before calling.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<CalendarDate> Checked(const CalendarDate& date) {
  if (date.year < kFirstAdifYear || date.year > 9999) return std::nullopt;
  if (date.month < 1 || date.month > 12) return std::nullopt;
  if (date.day < 1 || date.day > DaysInMonth(date.year, date.month)) return std::nullopt;
  return date;
}

std::optional<TimeOfDay> Checked(const TimeOfDay& time) {
  // Negative numbers need no test here: TakeNumber takes no sign.
  if (time.hour > 23 || time.minute > 59 || time.second > 59) return std::nullopt;
  return time;
}

// Reads `min` to `max` digits from the front of `text` into `value`.
bool TakeNumber(std::string_view& text, std::size_t min, std::size_t max, int& value) {
  std::size_t n = 0;
  value = 0;
  // Stops after max digits and leaves the rest in the text. From the year 19945 it takes 1994, and
  // the 5 left over then fails the caller's test for empty text.
  while (n < text.size() && n < max && text[n] >= '0' && text[n] <= '9')
    value = value * 10 + (text[n++] - '0');
  text.remove_prefix(n);
  return n >= min;
}

bool TakeSeparator(std::string_view& text, std::string_view allowed) {
  if (text.empty() || allowed.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

// std::tm counts years from 1900 and months from 0; FromTm undoes both shifts.
std::tm AsTm(const Moment& m) {
  std::tm tm{};
  tm.tm_year = m.date.year - 1900;
  tm.tm_mon = m.date.month - 1;
  tm.tm_mday = m.date.day;
  tm.tm_hour = m.time.hour;
  tm.tm_min = m.time.minute;
  tm.tm_sec = m.time.second;
  return tm;
}

Moment FromTm(const std::tm& tm) {
  return {{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}, {tm.tm_hour, tm.tm_min, tm.tm_sec}};
}

// Three numbers of fixed widths with a separator between them (none when `separator` is 0): no
// format string to interpret, since an import writes two of these for every record.
std::string Joined(int a, int a_width, int b, int c, int c_width, char separator) {
  std::string text;
  auto put = [&](int value, int width) {
    char digits[8];
    // Filled from the last digit back, which gives leading zeros: 5 in width 2 becomes "05".
    // Digits beyond the width are dropped, and the width must not exceed the 8 bytes of the
    // buffer.
    for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    text.append(digits, static_cast<std::size_t>(width));
  };
  put(a, a_width);
  if (separator) text += separator;
  put(b, 2);
  if (separator) text += separator;
  put(c, c_width);
  return text;
}

}  // namespace

bool operator==(const CalendarDate& a, const CalendarDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}
bool operator==(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

std::optional<CalendarDate> ParseLogDate(std::string_view text) {
  text = TrimBlanks(text);
  CalendarDate date;
  if (!TakeNumber(text, 1, 2, date.month) || !TakeSeparator(text, "-/")) return std::nullopt;
  if (!TakeNumber(text, 1, 2, date.day) || !TakeSeparator(text, "-/")) return std::nullopt;
  if (!TakeNumber(text, 4, 4, date.year) || !text.empty()) return std::nullopt;
  return Checked(date);
}

std::optional<TimeOfDay> ParseLogTime(std::string_view text) {
  text = TrimBlanks(text);
  TimeOfDay time;
  if (!TakeNumber(text, 1, 2, time.hour) || !TakeSeparator(text, ":")) return std::nullopt;
  // Minutes need both digits: "9:05" is read, with the seconds left at 0, but "9:5" is refused.
  if (!TakeNumber(text, 2, 2, time.minute)) return std::nullopt;
  if (!text.empty() && (!TakeSeparator(text, ":") || !TakeNumber(text, 2, 2, time.second)))
    return std::nullopt;
  if (!text.empty()) return std::nullopt;
  return Checked(time);
}

std::optional<CalendarDate> ParseAdifDate(std::string_view text) {
  CalendarDate date;
  // The exact length stands in for a test of leftover text after the last number.
  if (text.size() != 8) return std::nullopt;
  if (!TakeNumber(text, 4, 4, date.year) || !TakeNumber(text, 2, 2, date.month) ||
      !TakeNumber(text, 2, 2, date.day)) {
    return std::nullopt;
  }
  return Checked(date);
}

std::optional<TimeOfDay> ParseAdifTime(std::string_view text) {
  TimeOfDay time;
  if (text.size() != 4 && text.size() != 6) return std::nullopt;
  if (!TakeNumber(text, 2, 2, time.hour) || !TakeNumber(text, 2, 2, time.minute)) return std::nullopt;
  if (!text.empty() && !TakeNumber(text, 2, 2, time.second)) return std::nullopt;
  return Checked(time);
}

std::string LogDateText(const CalendarDate& d) { return Joined(d.month, 2, d.day, d.year, 4, '-'); }
std::string LogTimeText(const TimeOfDay& t) { return Joined(t.hour, 2, t.minute, t.second, 2, ':'); }
std::string AdifDateText(const CalendarDate& d) { return Joined(d.year, 4, d.month, d.day, 2, 0); }
std::string AdifTimeText(const TimeOfDay& t) { return Joined(t.hour, 2, t.minute, t.second, 2, 0); }

std::vector<std::time_t> LocalInstants(const Moment& local) {
  std::tm fields = AsTm(local);
  // The local fields read as if they were UTC; subtracting the zone's offset from this number
  // gives the instant.
  const std::time_t as_if_utc = timegm(&fields);
  // The zone's offset a day before and a day after: the instant is the local time less one of them.
  // The candidates that show again as the same local time are real.
  std::vector<std::time_t> instants;
  std::time_t before_change = 0;
  for (std::time_t near : {as_if_utc - 86400, as_if_utc + 86400}) {
    std::tm there{};
    localtime_r(&near, &there);
    const std::time_t at = as_if_utc - there.tm_gmtoff;
    // Kept for a skipped time. In New York, 02:30 on 10 March 2024 yields 07:30 UTC, which shows
    // as 03:30, and 06:30 UTC, which shows as 01:30. Neither is real, so 07:30 UTC, from the
    // earlier offset, is the answer.
    if (near < as_if_utc) before_change = at;
    std::tm shown{};
    localtime_r(&at, &shown);
    const Moment back = FromTm(shown);
    const bool real = back.date == local.date && back.time == local.time;
    // Away from a clock change both offsets agree, and the second, equal instant is dropped. In
    // New York, 01:30 on 3 November 2024 gives 05:30 UTC at -4 hours and 06:30 UTC at -5; both
    // show as 01:30, so both stay.
    if (real && (instants.empty() || instants.front() != at)) instants.push_back(at);
  }
  // A time the clocks skipped is read with the offset in force before they moved.
  if (instants.empty()) instants.push_back(before_change);
  if (instants.size() == 2 && instants[1] < instants[0]) std::swap(instants[0], instants[1]);
  return instants;
}

Moment LocalToUtc(const Moment& local) {
  // The list always holds at least one instant, so front() is valid, and it is the earliest.
  const std::time_t at = LocalInstants(local).front();
  std::tm utc{};
  gmtime_r(&at, &utc);
  return FromTm(utc);
}

std::time_t UtcInstant(const Moment& utc) {
  // timegm may rewrite the fields it is given, hence the local copy.
  std::tm tm = AsTm(utc);
  return timegm(&tm);
}

Moment LocalMoment(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  return FromTm(local);
}

Moment UtcToLocal(const Moment& utc) { return LocalMoment(UtcInstant(utc)); }

}  // namespace duv
