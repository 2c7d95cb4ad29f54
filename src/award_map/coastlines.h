// The world's shorelines as lines of longitude and latitude, from the binned low-resolution
// shoreline file of the GSHHG data set (netCDF). The file divides the world into bins of a fixed
// size in minutes, numbered row by row from the north-west, longitudes from 0 east; each bin holds
// the segments of shoreline inside it, each point as a fraction 0-65535 of the bin's size from its
// south-west corner, and each segment's point count in the upper bits of its packed word.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace duv {

// The file the gmt-gshhg-low package installs.
inline constexpr const char* kPackagedCoastlines = "/usr/share/gmt-gshhg/binned_GSHHS_l.nc";

struct LonLat {
  float lon = 0;  // degrees east, -180 to 180
  float lat = 0;  // degrees north
};

struct Coastlines {
  std::vector<std::vector<LonLat>> lines;
};

// Throws FatalError naming the file and what is wrong with it.
Coastlines ReadCoastlines(const std::filesystem::path& file);

}  // namespace duv
