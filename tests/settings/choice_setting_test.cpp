// The settings file's two-word keys, zone and log-on-fuse: one reader, so one table of cases.
#include "settings/choice_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "settings/log_sharing_setting.h"
#include "settings/zone_setting.h"

namespace duv {
namespace {

// Both keys' results brought to one shape: the zone and the permission become the word the
// settings file uses for them, so one loop can check either key.
struct Read {
  std::string word;
  std::optional<std::string> error;
};

// A zone other than Utc comes back as "local", which is also what a missing or refused value must
// give.
Read ZoneRead(std::string_view text) {
  const ReadZone read = ParseZone(text);
  return {read.zone == Zone::Utc ? "utc" : "local", read.error};
}

Read LogOnFuseRead(std::string_view text) {
  const ReadLogOnFuse read = ParseLogOnFuse(text);
  return {read.allowed ? "allow" : "refuse", read.error};
}

// The keys differ only in their words and in what they fall back to: zone to local, log-on-fuse to
// refuse.
TEST(ChoiceSetting, EachKeyReadAsEveryProgramReadsIt) {
  const struct {
    // The row picks its reader through this pointer, so a further key needs only a function that
    // returns a Read.
    Read (*parse)(std::string_view);
    const char* text;
    const char* word;
    const char* error;  // nullptr: none
  } cases[] = {
      {ZoneRead, "", "local", nullptr},
      {ZoneRead, "rig-model = 2\n", "local", nullptr},
      {ZoneRead, "zone = utc\n", "utc", nullptr},
      {ZoneRead, "  zone=local  # the machine's\n", "local", nullptr},
      {ZoneRead, "#zone = utc\n", "local", nullptr},
      {ZoneRead, "zone = UTC\n", "local", "zone \"UTC\" is neither local nor utc"},
      {ZoneRead, "zone =\n", "local", "zone \"\" is neither local nor utc"},
      {ZoneRead, "zone = utc\nzone = local\n", "utc", "zone is given again (first on line 1)"},
      {LogOnFuseRead, "", "refuse", nullptr},
      {LogOnFuseRead, "zone = utc\n", "refuse", nullptr},
      {LogOnFuseRead, "log-on-fuse = allow\n", "allow", nullptr},
      {LogOnFuseRead, "  log-on-fuse=refuse  # another machine mounts it too\n", "refuse", nullptr},
      {LogOnFuseRead, "# log-on-fuse = allow\n", "refuse", nullptr},
      {LogOnFuseRead, "log-on-fuse = yes\n", "refuse", "log-on-fuse \"yes\" is neither allow nor refuse"},
      {LogOnFuseRead, "log-on-fuse = allow\nlog-on-fuse = allow\n", "allow",
       "log-on-fuse is given again (first on line 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Read read = c.parse(c.text);
    // A null error becomes nullopt, not an empty string, so a row without an error fails on any
    // message at all.
    EXPECT_EQ(read.error, c.error ? std::optional<std::string>(c.error) : std::nullopt);
    // The word is compared after an error too: "UTC" leaves local, and a key given twice keeps its
    // first value.
    EXPECT_EQ(read.word, c.word);
  }
}

// A key given twice is refused on the second line; another key's line between is passed over.
TEST(ChoiceSetting, TheRefusalNamesTheLineOfTheSecondKey) {
  // This key is not among the settings file's own, so the reader has only the choice it is handed
  // to go by.
  const SettingChoice choice{"beep", "on", "off", "off"};
  const ReadChoice read = ParseChoice("# x\nbeep = on\nzone = utc\n\nbeep = off\n", choice);
  EXPECT_EQ(read.word, "on");
  EXPECT_EQ(read.line, 5);
  EXPECT_EQ(read.error, "beep is given again (first on line 2)");
  EXPECT_EQ(ParseChoice("beep = on\n", choice).line, 1);
  EXPECT_EQ(ParseChoice("other = 1\n", choice).line, 0);
}

}  // namespace
}  // namespace duv
