// One page of the station's progress: a world map in the Maidenhead grid, its fields lined and
// labelled, each grid square worked shaded and each confirmed darker (on every band, or one); the
// shorelines when there are any; the DXCC and grid-square tables and the contacts per band below
// it; the log's name and the date. A4 across, in points; PNG, PDF or SVG through cairo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "award_map/coastlines.h"
#include "awards/award_tables.h"
#include "awards/award_tally.h"

namespace duv {

struct AwardPage {
  std::string log_name;
  std::string date;                 // the day the page is made, "2026-12-25"
  std::optional<std::size_t> band;  // a band slot, or every band
  const AwardTally* tally = nullptr;
  const Coastlines* coast = nullptr;  // none: the grid alone
};

enum class PictureFormat { Png, Pdf, Svg };

inline constexpr double kPageWidth = 842, kPageHeight = 595;

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kSeaColour{236, 244, 251};
inline constexpr Rgb kWorkedColour{246, 178, 107};
inline constexpr Rgb kConfirmedColour{190, 30, 45};

// Where a longitude and latitude fall on the page, in points from its top-left corner.
struct PagePoint {
  double x, y;
};
PagePoint MapPoint(double lon, double lat);

// A PNG has `png_scale` pixels to the point. Throws FatalError naming the file when it
// cannot be written.
void WriteAwardPicture(const AwardPage& page, PictureFormat format, const std::filesystem::path& file,
                       double png_scale = 2);

// The page as a PDF document, for the print service.
std::string AwardPagePdf(const AwardPage& page);

}  // namespace duv
