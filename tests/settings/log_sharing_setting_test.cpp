/*
 * Checks that log-on-fuse gives the same answer through its own lookup, which starts from the
 * configuration folder, and through the logbook's loading of all settings from the file's path.
 */
#include "settings/log_sharing_setting.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

TEST(LogOnFuseSetting, FoundWhereTheLogbookFindsItsSettings) {
  testing::TempDir home;
  const std::string folder = (home / ".config").string();
  // Without a file the answer is a plain no, not an error.
  EXPECT_FALSE(std::get<bool>(StationAllowsLogOnFuse(folder.c_str(), nullptr)));  // no file
  std::filesystem::create_directories(home / ".config" / "duvlog");
  const auto file = home / ".config" / "duvlog" / "duvlog.conf";
  testing::WriteFileBytes(file, "rig-model = 2\nlog-on-fuse = allow\n");
  EXPECT_TRUE(std::get<bool>(StationAllowsLogOnFuse(folder.c_str(), nullptr)));
  // Each model number is accepted here, so rig-model cannot spoil the reading.
  EXPECT_TRUE(LoadSettings(file, [](int) { return true; }).log_on_fuse);
  testing::WriteFileBytes(file, "log-on-fuse = sometimes\n");
  EXPECT_EQ(LoadSettings(file, [](int) { return true; }).error,
            file.string() + ", line 1: log-on-fuse \"sometimes\" is neither allow nor refuse");
}

}  // namespace
}  // namespace duv
