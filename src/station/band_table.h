// The ADIF band table: each band's name and its edges in MHz, both edges inside the band.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace duv {

struct AdifBand {
  std::string_view name;
  double lowest_mhz;
  double highest_mhz;
};

std::span<const AdifBand> AdifBands();

// The band that holds the frequency, if any does.
std::optional<std::string_view> BandFor(double mhz);

}  // namespace duv
