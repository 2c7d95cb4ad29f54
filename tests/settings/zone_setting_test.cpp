/*
 * Follows the zone from a settings file on disk through two routes that must agree: the lookup
 * that starts from the configuration folder, and the loading of all settings when the logbook
 * starts.
 */
#include "settings/zone_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "settings/settings_file.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

TEST(ZoneSetting, FoundWhereTheLogbookFindsItsSettingsAndTheLogbookStartsWithIt) {
  testing::TempDir home;
  const std::string folder = (home / ".config").string();
  // The result holds a zone or a message; a missing file gives the default zone.
  EXPECT_EQ(std::get<Zone>(StationZone(folder.c_str(), nullptr)), Zone::Local);  // no file
  std::filesystem::create_directories(home / ".config" / "duvlog");
  const auto file = home / ".config" / "duvlog" / "duvlog.conf";
  testing::WriteFileBytes(file, "# kept in UTC\nzone = utc\n");
  EXPECT_EQ(std::get<Zone>(StationZone(folder.c_str(), nullptr)), Zone::Utc);
  EXPECT_EQ(LoadSettings(file, [](int) { return true; }).zone, Zone::Utc);

  testing::WriteFileBytes(file, "zone = gmt\n");
  // A bad value is reported, not replaced by local time, and both routes use the same words.
  EXPECT_EQ(std::get<std::string>(StationZone(folder.c_str(), nullptr)),
            file.string() + ", line 1: zone \"gmt\" is neither local nor utc");
  EXPECT_EQ(LoadSettings(file, [](int) { return true; }).error,
            file.string() + ", line 1: zone \"gmt\" is neither local nor utc");
}

}  // namespace
}  // namespace duv
