/*
 * Sorts ADIF modes into the three award groups and names the groups for the tables.
 */
#include "awards/mode_group.h"

#include <algorithm>

namespace duv {

std::string_view ModeGroupName(ModeGroup group) {
  switch (group) {
    case ModeGroup::Cw:
      return "CW";
    case ModeGroup::Phone:
      return "PHONE";
    case ModeGroup::Digital:
      break;
  }
  return "DIGITAL";
}

ModeGroup GroupOfAdifMode(std::string_view adif_mode) {
  // Compared exactly, in capitals. A mode that is neither CW nor listed here falls to digital, so
  // a new phone mode must be added.
  static constexpr std::string_view kPhone[] = {"SSB", "AM", "FM", "DIGITALVOICE", "SSTV", "ATV"};
  if (adif_mode == "CW") return ModeGroup::Cw;
  if (std::find(std::begin(kPhone), std::end(kPhone), adif_mode) != std::end(kPhone)) return ModeGroup::Phone;
  return ModeGroup::Digital;
}

}  // namespace duv
