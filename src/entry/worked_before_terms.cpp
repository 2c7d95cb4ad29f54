#include "entry/worked_before_terms.h"

#include "station/band_table.h"
#include "station/frequency_text.h"
#include "station/mode_group.h"
#include "station/mode_table.h"

namespace duv {
namespace {

// The band slot as the award tally finds it: the band table's index of the band holding the MHz.
std::optional<std::size_t> BandSlot(std::string_view text) {
  const auto mhz = FrequencyMhz(text);
  if (!mhz) return std::nullopt;
  const auto bands = AdifBands();
  for (std::size_t i = 0; i < bands.size(); ++i)
    if (*mhz >= bands[i].lowest_mhz && *mhz <= bands[i].highest_mhz) return i;
  return std::nullopt;
}

std::string_view BandName(std::size_t slot) { return AdifBands()[slot].name; }

std::optional<int> GroupOf(std::string_view text, bool may_be_cut) {
  const auto mode = ModeFor(text, may_be_cut);
  if (!mode) return std::nullopt;
  return static_cast<int>(GroupOfAdifMode(mode->mode));
}

}  // namespace

StationTerms AwardTerms() { return {BandSlot, BandName, GroupOf}; }

}  // namespace duv
