/*
 * Sorts an ADIF mode into its award group and its QSL group. One lookup, Grouped, serves both, and
 * a mode it does not find gets the defaults, Digital and DATA, from the functions that call it.
 */
#include "station/mode_group.h"

namespace duv {
namespace {

// The modes outside the award's digital group or the QSL services' DATA; every other mode is in both.
struct GroupedMode {
  std::string_view mode;
  ModeGroup award;
  std::string_view qsl;
};

// FAX is listed for IMAGE alone; its award group equals the default.
constexpr GroupedMode kGroupedModes[] = {
    {"CW", ModeGroup::Cw, "CW"},
    {"SSB", ModeGroup::Phone, "PHONE"},
    {"AM", ModeGroup::Phone, "PHONE"},
    {"FM", ModeGroup::Phone, "PHONE"},
    {"DIGITALVOICE", ModeGroup::Phone, "PHONE"},
    {"SSTV", ModeGroup::Phone, "IMAGE"},
    {"ATV", ModeGroup::Phone, "IMAGE"},
    {"FAX", ModeGroup::Digital, "IMAGE"},
};

const GroupedMode* Grouped(std::string_view adif_mode) {
  for (const GroupedMode& grouped : kGroupedModes) {
    // The match is byte for byte, so pass the mode in upper case and not a submode: USB is absent
    // and would count as Digital.
    if (grouped.mode == adif_mode) return &grouped;
  }
  return nullptr;
}

}  // namespace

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
  const GroupedMode* grouped = Grouped(adif_mode);
  return grouped ? grouped->award : ModeGroup::Digital;
}

std::string_view QslModeGroup(std::string_view adif_mode) {
  const GroupedMode* grouped = Grouped(adif_mode);
  return grouped ? grouped->qsl : std::string_view("DATA");
}

}  // namespace duv
