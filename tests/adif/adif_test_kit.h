// Shared by the ADIF tests: a time zone set for one test, the fixture files, records as text.
#pragma once

#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

#include "adif/adi_parser.h"
#include "logstore/contact_record.h"
#include "support/scoped_env.h"
#include "support/test_station.h"

namespace duv::testing {

// Sets TZ for the test process while it lives; POSIX rule strings need no zone files.
class ZoneForTest : public ScopedEnv {
 public:
  explicit ZoneForTest(const char* tz) : ScopedEnv("TZ", tz) {}
};

// New York's rule: EST, and EDT from the second Sunday of March to the first Sunday of November.
inline constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
inline constexpr const char* kTokyo = "JST-9";

inline std::string Fixture(const std::string& name) {
  return ReadFileBytes(std::string(ADIF_FIXTURES) + "/" + name);
}

inline ContactRecord AsRecord(const std::string& bytes) {
  ContactRecord record{};
  bytes.copy(reinterpret_cast<char*>(&record), kRecordSize);
  return record;
}

inline std::string AsBytes(const ContactRecord& record) {
  return std::string(reinterpret_cast<const char*>(&record), kRecordSize);
}

inline std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return timegm(&tm);
}

}  // namespace duv::testing
