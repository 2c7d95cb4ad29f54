#include "settings/log_sharing_setting.h"

#include "core/text.h"
#include "settings/settings_file.h"
#include "settings/settings_lines.h"

namespace duv {

ReadLogOnFuse ParseLogOnFuse(std::string_view text) {
  ReadLogOnFuse read;
  ForEachSettingsLine(text, [&](int number, std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || TrimWhitespace(line.substr(0, equals)) != kLogOnFuseKey)
      return true;
    const std::string_view value = TrimWhitespace(line.substr(equals + 1));
    if (read.line != 0) {
      read.error = "log-on-fuse is given again (first on line " + std::to_string(read.line) + ")";
    } else if (value == "allow" || value == "refuse") {
      read.allowed = value == "allow";
    } else {
      read.error = "log-on-fuse \"" + Shown(value, 60) + "\" is neither allow nor refuse";
    }
    read.line = number;
    return !read.error;
  });
  return read;
}

namespace {

std::variant<bool, std::string> AllowedIn(const std::optional<std::filesystem::path>& file) {
  if (!file) return false;
  const auto text = ReadSettingsText(*file);
  if (const auto* error = std::get_if<std::string>(&text)) return *error;
  const auto& content = std::get<std::optional<std::string>>(text);
  if (!content) return false;
  const ReadLogOnFuse read = ParseLogOnFuse(*content);
  if (read.error) return file->string() + ", line " + std::to_string(read.line) + ": " + *read.error;
  return read.allowed;
}

}  // namespace

std::variant<bool, std::string> StationAllowsLogOnFuse(const char* xdg_config_home, const char* home) {
  return AllowedIn(SettingsPath(xdg_config_home, home));
}

std::variant<bool, std::string> StationAllowsLogOnFuse() { return AllowedIn(SettingsPath()); }

}  // namespace duv
