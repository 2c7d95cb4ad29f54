// The settings file's zone key in the real logbook: its clock and a new contact's date and time
// are UTC for a log kept in UTC and the machine's time for one kept in local time. The machine's
// zone here is nine hours from UTC, so the two never show the same hour.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

int HourOf(const std::string& clock) { return std::stoi(clock.substr(0, 2)); }

TEST(LogZone, TheLogbooksClockAndANewContactsTimeFollowTheKey) {
  struct Case {
    const char* settings;
    bool utc;
  };
  const Case cases[] = {{"zone = utc\n", true}, {"zone = local\n", false}, {"# no zone\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    LogFolder folder;
    TempDir config;
    std::filesystem::create_directories(config.path() / "duvlog");
    WriteFileBytes(config.path() / "duvlog" / "duvlog.conf", c.settings);
    TmuxSession tm({DUVLOG_BINARY}, folder.dir.path(),
                   {{"XDG_CONFIG_HOME", config.path().string()}, {"TZ", "JST-9"}});
    ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int expected = c.utc ? utc.tm_hour : (utc.tm_hour + 9) % 24;
    // A turn of the hour between the two readings moves the clock on by one.
    const int shown = HourOf(tm.TextAt(20, 61, 8));
    EXPECT_TRUE(shown == expected || shown == (expected + 1) % 24) << tm.Screen();

    EnterContact(tm, {"k1abc", "", "", "", "14.074", "ft8", ""});
    ASSERT_TRUE(tm.WaitUntil([](const std::string& s) {
      return s.find(" 1  RECORD'S") != std::string::npos;
    })) << tm.Screen();
    const std::string record = folder.LogBytes();
    ASSERT_EQ(record.size(), kRecordBytes);
    const int stored = HourOf(record.substr(25, 8));
    EXPECT_TRUE(stored == expected || stored == (expected + 1) % 24) << record;
    char date[16];
    std::tm day{};
    const std::time_t at = now + (c.utc ? 0 : 9 * 3600);
    gmtime_r(&at, &day);
    std::strftime(date, sizeof date, "%m-%d-%Y", &day);
    if (shown == expected) {
      EXPECT_EQ(record.substr(15, 10), date) << record;
    }
  }
}

}  // namespace
}  // namespace duv::e2e
