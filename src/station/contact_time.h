// The date and time of a contact: as the log holds them (mm-dd-yyyy, hh:mm:ss, in the zone the
// logbook's clock keeps) and as ADIF writes them (YYYYMMDD, HHMMSS or HHMM, always UTC), and the
// move between the machine's local zone (TZ honoured) and UTC.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log_zone.h"

namespace duv {

struct CalendarDate {
  int year = 0, month = 0, day = 0;
};

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0;
};

struct Moment {
  CalendarDate date;
  TimeOfDay time;
};

bool operator==(const CalendarDate&, const CalendarDate&);
bool operator==(const TimeOfDay&, const TimeOfDay&);

// ADIF dates begin in 1930.
inline constexpr int kFirstAdifYear = 1930;

// "03-05-1994"; one-digit months and days and '/' between the parts are taken too.
std::optional<CalendarDate> ParseLogDate(std::string_view text);
// "09:05:07"; a one-digit hour, and no seconds, are taken too.
std::optional<TimeOfDay> ParseLogTime(std::string_view text);
std::optional<CalendarDate> ParseAdifDate(std::string_view text);  // YYYYMMDD
std::optional<TimeOfDay> ParseAdifTime(std::string_view text);     // HHMMSS or HHMM

std::string LogDateText(const CalendarDate& date);  // mm-dd-yyyy
std::string LogTimeText(const TimeOfDay& time);     // hh:mm:ss
std::string AdifDateText(const CalendarDate& date);
std::string AdifTimeText(const TimeOfDay& time);

// In the zone the process took from TZ (or the system's setting) at its last tzset(). A local time
// the clocks skipped is read with the offset in force before they moved; one they passed twice is
// taken at its first passing.
Moment LocalToUtc(const Moment& local);
Moment UtcToLocal(const Moment& utc);

// Every instant a local time can stand for, earliest first: two for a time in the hour the clocks
// pass twice, else one (a skipped time read as LocalToUtc reads it).
std::vector<std::time_t> LocalInstants(const Moment& local);
std::time_t UtcInstant(const Moment& utc);
// The local date and time the clock shows at `at`.
Moment LocalMoment(std::time_t at);

}  // namespace duv
