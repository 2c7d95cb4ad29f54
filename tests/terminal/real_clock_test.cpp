#include "terminal/real_clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "support/scoped_env.h"

namespace duv {
namespace {

// The hour of the day a clock shows, beside the hour gmtime and localtime give for the same moment.
int HourOf(const CalendarTime& t) { return t.hundredths / 360000; }

TEST(RealClock, ShowsTheLogsZone) {
  std::optional<testing::ScopedEnv> zone;
  zone.emplace("TZ", "JST-9");  // nine hours from UTC: never the same hour
  RealClock utc(Zone::Utc), local(Zone::Local);
  const time_t now = time(nullptr);
  tm u{}, l{};
  gmtime_r(&now, &u);
  localtime_r(&now, &l);
  const int utc_hour = HourOf(utc.Now()), local_hour = HourOf(local.Now());
  zone.reset();
  // A turn of the hour between the readings moves both by one.
  EXPECT_TRUE(utc_hour == u.tm_hour || utc_hour == (u.tm_hour + 1) % 24) << utc_hour;
  EXPECT_TRUE(local_hour == l.tm_hour || local_hour == (l.tm_hour + 1) % 24) << local_hour;
  EXPECT_EQ((local_hour - utc_hour + 24) % 24, 9);
}

}  // namespace
}  // namespace duv
