#include "settings/zone_setting.h"

#include "core/text.h"
#include "settings/settings_file.h"
#include "settings/settings_lines.h"

namespace duv {

ReadZone ParseZone(std::string_view text) {
  ReadZone read;
  ForEachSettingsLine(text, [&](int number, std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || TrimWhitespace(line.substr(0, equals)) != kZoneKey) return true;
    const std::string_view value = TrimWhitespace(line.substr(equals + 1));
    if (read.line != 0) {
      read.error = "zone is given again (first on line " + std::to_string(read.line) + ")";
    } else if (value == "local") {
      read.zone = Zone::Local;
    } else if (value == "utc") {
      read.zone = Zone::Utc;
    } else {
      read.error = "zone \"" + Shown(value, 60) + "\" is neither local nor utc";
    }
    read.line = number;
    return !read.error;
  });
  return read;
}

namespace {

std::variant<Zone, std::string> ZoneOfFile(const std::optional<std::filesystem::path>& file) {
  if (!file) return Zone::Local;
  const auto text = ReadSettingsText(*file);
  if (const auto* error = std::get_if<std::string>(&text)) return *error;
  const auto& content = std::get<std::optional<std::string>>(text);
  if (!content) return Zone::Local;
  const ReadZone read = ParseZone(*content);
  if (read.error) return file->string() + ", line " + std::to_string(read.line) + ": " + *read.error;
  return read.zone;
}

}  // namespace

std::variant<Zone, std::string> StationZone(const char* xdg_config_home, const char* home) {
  return ZoneOfFile(SettingsPath(xdg_config_home, home));
}

std::variant<Zone, std::string> StationZone() { return ZoneOfFile(SettingsPath()); }

}  // namespace duv
