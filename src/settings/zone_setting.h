// The settings file's `zone = local | utc`: the zone the log keeps its dates and times in, read by
// the logbook (its clock and the new contact's date and time), duvlog-adif and duvlog-awards alike.
// Without the key the log is in local time; a --zone option overrides it for one run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/log_zone.h"

namespace duv {

inline constexpr std::string_view kZoneKey = "zone";

struct ReadZone {
  Zone zone = Zone::Local;
  int line = 0;                      // where the key stands, 0 without it
  std::optional<std::string> error;  // what is wrong with that line
};

// The zone line of the settings file's text; the file's other keys are left to their readers.
ReadZone ParseZone(std::string_view settings_text);

// The zone of the settings file found as SettingsPath finds it (local without one), or the message
// naming the file and the line that cannot be read. Either may be null.
std::variant<Zone, std::string> StationZone(const char* xdg_config_home, const char* home);
// The same, in the settings folder this process's environment gives (core/settings_folder.h).
std::variant<Zone, std::string> StationZone();

}  // namespace duv
