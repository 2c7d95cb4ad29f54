// The shoreline file the gmt-gshhg-low package installs, read into lines of longitude and latitude.
#include "award_map/coastlines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/fatal_error.h"
#include "support/scratch_dir.h"

namespace duv {
namespace {

// Near a place within the distance, in degrees.
bool PassesNear(const Coastlines& coast, double lon, double lat, double within) {
  for (const auto& line : coast.lines)
    for (const LonLat& p : line)
      if (std::abs(p.lon - lon) < within && std::abs(p.lat - lat) < within) return true;
  return false;
}

TEST(Coastlines, ThePackagedShorelinesLieWhereTheWorldHasThem) {
  const Coastlines coast = ReadCoastlines(kPackagedCoastlines);
  ASSERT_GT(coast.lines.size(), 1000u);
  for (const auto& line : coast.lines) {
    for (const LonLat& p : line) {
      ASSERT_GE(p.lon, -180);
      ASSERT_LE(p.lon, 180);
      ASSERT_GE(p.lat, -90);
      ASSERT_LE(p.lat, 90);
    }
  }
  EXPECT_TRUE(PassesNear(coast, 18.4, -33.9, 0.3));   // the Cape of Good Hope
  EXPECT_TRUE(PassesNear(coast, -70.0, 41.7, 0.3));   // Cape Cod
  EXPECT_TRUE(PassesNear(coast, 151.2, -33.9, 0.3));  // Sydney
  EXPECT_FALSE(PassesNear(coast, -130, -40, 3));      // the open South Pacific
  EXPECT_FALSE(PassesNear(coast, -30, -45, 3));       // the South Atlantic
}

TEST(Coastlines, AFileThatIsNotOneIsNamed) {
  const testing::TempDir dir;
  testing::WriteFileBytes(dir / "coast.nc", "not netCDF");
  for (const std::filesystem::path& file : {dir / "coast.nc", dir / "missing.nc"}) {
    try {
      ReadCoastlines(file);
      ADD_FAILURE() << "read";
    } catch (const FatalError& e) {
      EXPECT_NE(std::string(e.what()).find("the coastline file " + file.string() + " cannot be read"),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace duv
