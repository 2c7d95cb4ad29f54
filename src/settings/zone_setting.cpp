/*
 * Turns the zone key's word into a Zone, for settings text already in hand or for the file at the
 * station's settings path.
 */
#include "settings/zone_setting.h"

#include "settings/choice_setting.h"
#include "settings/settings_file.h"

namespace duv {
namespace {

constexpr SettingChoice kZoneChoice{kZoneKey, "local", "utc", "local"};

// Safe to call on a failed read as well, since `word` then still holds one of the choice's words;
// ZoneOfFile returns the error before it gets here.
Zone ZoneOf(const ReadChoice& read) { return read.word == "utc" ? Zone::Utc : Zone::Local; }

std::variant<Zone, std::string> ZoneOfFile(const std::optional<std::filesystem::path>& file) {
  const ReadChoice read = ReadChoiceFrom(file, kZoneChoice);
  if (read.error) return *read.error;
  return ZoneOf(read);
}

}  // namespace

ReadZone ParseZone(std::string_view text) {
  const ReadChoice read = ParseChoice(text, kZoneChoice);
  return {ZoneOf(read), read.line, read.error};
}

std::variant<Zone, std::string> StationZone(const char* xdg_config_home, const char* home) {
  return ZoneOfFile(SettingsPath(xdg_config_home, home));
}

std::variant<Zone, std::string> StationZone() { return ZoneOfFile(SettingsPath()); }

}  // namespace duv
