#include "settings/log_sharing_setting.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

TEST(LogOnFuseSetting, TheKeyReadAsTheLogbookAndTheToolReadIt) {
  struct Case {
    const char* text;
    bool allowed;
    const char* error;  // nullptr: none
  };
  const Case cases[] = {
      {"", false, nullptr},
      {"zone = utc\n", false, nullptr},
      {"log-on-fuse = allow\n", true, nullptr},
      {"  log-on-fuse=refuse  # another machine mounts it too\n", false, nullptr},
      {"# log-on-fuse = allow\n", false, nullptr},
      {"log-on-fuse = yes\n", false, "log-on-fuse \"yes\" is neither allow nor refuse"},
      {"log-on-fuse = allow\nlog-on-fuse = allow\n", true, "log-on-fuse is given again (first on line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReadLogOnFuse read = ParseLogOnFuse(c.text);
    EXPECT_EQ(read.error.has_value(), c.error != nullptr);
    if (c.error) {
      EXPECT_EQ(*read.error, c.error);
    } else {
      EXPECT_EQ(read.allowed, c.allowed);
    }
  }
}

TEST(LogOnFuseSetting, FoundWhereTheLogbookFindsItsSettings) {
  testing::TempDir home;
  const std::string folder = (home / ".config").string();
  EXPECT_FALSE(std::get<bool>(StationAllowsLogOnFuse(folder.c_str(), nullptr)));  // no file
  std::filesystem::create_directories(home / ".config" / "duvlog");
  const auto file = home / ".config" / "duvlog" / "duvlog.conf";
  testing::WriteFileBytes(file, "rig-model = 2\nlog-on-fuse = allow\n");
  EXPECT_TRUE(std::get<bool>(StationAllowsLogOnFuse(folder.c_str(), nullptr)));
  EXPECT_TRUE(LoadSettings(file, [](int) { return true; }).log_on_fuse);
  testing::WriteFileBytes(file, "log-on-fuse = sometimes\n");
  EXPECT_EQ(LoadSettings(file, [](int) { return true; }).error,
            file.string() + ", line 1: log-on-fuse \"sometimes\" is neither allow nor refuse");
}

}  // namespace
}  // namespace duv
