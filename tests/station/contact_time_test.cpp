// Log and ADIF dates and times, and the move between the machine's zone and UTC.
#include "station/contact_time.h"

#include <gtest/gtest.h>

#include "adif/adif_test_kit.h"

namespace duv {
namespace {

using testing::kNewYork;
using testing::kTokyo;
using testing::ZoneForTest;

// These overloads turn a result into the log's own text, with "none" for a refused one, so a
// single table column can hold both accepted and refused input.
std::string Text(const std::optional<CalendarDate>& d) { return d ? LogDateText(*d) : "none"; }
std::string Text(const std::optional<TimeOfDay>& t) { return t ? LogTimeText(*t) : "none"; }
std::string Text(const Moment& m) { return LogDateText(m.date) + " " + LogTimeText(m.time); }

// Dates are read month first and come back padded to two digits. The whole text must match, so a
// trailing "x" or a two-digit year is refused. Years start at 1930, and 02-29-2100 fails because a
// century year is a leap year only when 400 divides it.
TEST(ContactTime, LogDatesAndTimesAsTheFormStoresThemOrAsTyped) {
  const std::pair<const char*, const char*> dates[] = {
      {"03-05-1994", "03-05-1994"}, {"3/5/1994", "03-05-1994"},
      {"02-29-2024", "02-29-2024"}, {"02-29-2100", "none"},
      {"02-29-2023", "none"},       {"13-01-2020", "none"},
      {"12-32-2020", "none"},       {"00-10-2020", "none"},
      {"04-31-2020", "none"},       {"01-01-1929", "none"},
      {"01-01-1930", "01-01-1930"}, {"1994-03-05", "none"},
      {"03-05-94", "none"},         {"", "none"},
      {"03-05-1994x", "none"},
  };
  for (const auto& [text, expected] : dates) EXPECT_EQ(Text(ParseLogDate(text)), expected) << text;
  // The hour may be a single digit but the minutes may not: "9:05:07" passes and "09:5" does not.
  // Seconds left out become 00, and neither hour 24 nor second 60 is accepted.
  const std::pair<const char*, const char*> times[] = {
      {"09:05:07", "09:05:07"}, {"9:05:07", "09:05:07"}, {"09:05", "09:05:00"}, {"23:59:59", "23:59:59"},
      {"24:00:00", "none"},     {"23:60:00", "none"},    {"23:59:60", "none"},  {"0905", "none"},
      {"09:05:07x", "none"},    {"09:5", "none"},        {"", "none"},
  };
  for (const auto& [text, expected] : times) EXPECT_EQ(Text(ParseLogTime(text)), expected) << text;
}

// ADIF text has no separators and a fixed number of digits: eight for a date, four or six for a
// time. The calendar and the 1930 limit are those of the log's dates. Writing gives the six-digit
// time, with 9:05:07 as 090507.
TEST(ContactTime, AdifDatesAndTimes) {
  EXPECT_EQ(Text(ParseAdifDate("19940305")), "03-05-1994");
  EXPECT_EQ(Text(ParseAdifDate("20240229")), "02-29-2024");
  for (const char* bad : {"1994035", "19940230", "19291231", "1994-03-05", "199403051", ""}) {
    EXPECT_FALSE(ParseAdifDate(bad).has_value()) << bad;
  }
  EXPECT_EQ(Text(ParseAdifTime("0930")), "09:30:00");
  EXPECT_EQ(Text(ParseAdifTime("235959")), "23:59:59");
  for (const char* bad : {"930", "2400", "12345", "12:30", "126000", "0960", ""}) {
    EXPECT_FALSE(ParseAdifTime(bad).has_value()) << bad;
  }
  EXPECT_EQ(AdifDateText({1994, 3, 5}), "19940305");
  EXPECT_EQ(AdifTimeText({9, 5, 7}), "090507");
}

TEST(ContactTime, LocalToUtcAcrossMidnightTheYearAndTheClockChanges) {
  struct Case {
    const char* zone;
    Moment local;
    const char* utc;
  };
  const Case cases[] = {
      {kNewYork, {{1994, 3, 5}, {23, 30, 7}}, "03-06-1994 04:30:07"},   // EST, the next day in UTC
      {kNewYork, {{1999, 12, 31}, {22, 0, 0}}, "01-01-2000 03:00:00"},  // and the next year
      {kNewYork, {{2021, 7, 4}, {20, 15, 0}}, "07-05-2021 00:15:00"},   // EDT
      {kNewYork, {{2021, 3, 14}, {2, 30, 0}}, "03-14-2021 07:30:00"},   // skipped: read as EST
      {kNewYork, {{2021, 11, 7}, {1, 30, 0}}, "11-07-2021 05:30:00"},   // passed twice: the first, EDT
      {kTokyo, {{2000, 1, 1}, {8, 0, 0}}, "12-31-1999 23:00:00"},       // the day before in UTC
      {kTokyo, {{2024, 3, 1}, {5, 0, 0}}, "02-29-2024 20:00:00"},
      {"UTC0", {{2024, 3, 1}, {5, 0, 0}}, "03-01-2024 05:00:00"},
  };
  for (const Case& c : cases) {
    // The conversions take no zone argument, so the row's zone has to be in force before either is
    // called.
    ZoneForTest zone(c.zone);
    SCOPED_TRACE(std::string(c.zone) + " " + Text(c.local));
    const Moment utc = LocalToUtc(c.local);
    EXPECT_EQ(Text(utc), c.utc);
    // The skipped 02:30 is read as EST, five hours behind, giving 07:30 UTC. By then New York is
    // on EDT, four hours behind, so the way back gives 03:30.
    if (Text(c.local) != "03-14-2021 02:30:00") {  // that one comes back as the summer time it stands for
      EXPECT_EQ(Text(UtcToLocal(utc)), Text(c.local)) << "and back";
    }
  }
}

// Two UTC times can share one local time: 05:30 and 06:30 on 11-07-2021 are both 01:30 in New
// York. LocalToUtc picks the earlier, so 06:30 would not survive a trip to local time and back.
TEST(ContactTime, UtcToLocal) {
  ZoneForTest zone(kNewYork);
  EXPECT_EQ(Text(UtcToLocal({{2023, 1, 3}, {0, 0, 1}})), "01-02-2023 19:00:01");
  EXPECT_EQ(Text(UtcToLocal({{2021, 3, 14}, {7, 30, 0}})), "03-14-2021 03:30:00");
  EXPECT_EQ(Text(UtcToLocal({{2021, 11, 7}, {6, 30, 0}})), "11-07-2021 01:30:00") << "the second 01:30, EST";
}

}  // namespace
}  // namespace duv
