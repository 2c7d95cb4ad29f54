// The bands and mode groups the awards count by, for the worked-before line's tests.
#pragma once

#include "adif/band_table.h"
#include "adif/contact_export.h"
#include "adif/mode_table.h"
#include "awards/mode_group.h"
#include "entry/worked_before.h"

namespace duv::testing {

inline StationTerms AwardTerms() {
  StationTerms terms;
  // The slot is an index into AdifBands(). Both edges belong to the band, and text that is no
  // frequency or lies between bands has no slot.
  terms.band_slot = [](std::string_view text) -> std::optional<std::size_t> {
    const auto mhz = FrequencyMhz(text);
    if (!mhz) return std::nullopt;
    const auto bands = AdifBands();
    for (std::size_t i = 0; i < bands.size(); ++i)
      if (*mhz >= bands[i].lowest_mhz && *mhz <= bands[i].highest_mhz) return i;
    return std::nullopt;
  };
  // Takes only slots that band_slot returned; the index is not checked.
  terms.band_name = [](std::size_t slot) { return AdifBands()[slot].name; };
  // may_be_cut tells the lookup that the text may be the start of a longer mode name.
  terms.mode_group = [](std::string_view text, bool may_be_cut) -> std::optional<int> {
    const auto mode = ModeFor(text, may_be_cut);
    if (!mode) return std::nullopt;
    return static_cast<int>(GroupOfAdifMode(mode->mode));
  };
  return terms;
}

}  // namespace duv::testing
