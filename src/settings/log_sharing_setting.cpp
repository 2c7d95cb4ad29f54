/*
 * Maps the two-word choice onto a bool: the parsing is left to ParseChoice or ReadChoiceFrom, and
 * "allow" alone gives true.
 */
#include "settings/log_sharing_setting.h"

#include "settings/choice_setting.h"
#include "settings/settings_file.h"

namespace duv {
namespace {

constexpr SettingChoice kLogOnFuseChoice{kLogOnFuseKey, "allow", "refuse", "refuse"};

std::variant<bool, std::string> AllowedIn(const std::optional<std::filesystem::path>& file) {
  const ReadChoice read = ReadChoiceFrom(file, kLogOnFuseChoice);
  if (read.error) return *read.error;
  return read.word == "allow";
}

}  // namespace

ReadLogOnFuse ParseLogOnFuse(std::string_view text) {
  const ReadChoice read = ParseChoice(text, kLogOnFuseChoice);
  // The error must be checked before `allowed`: with "allow" on one line and the key repeated
  // later, `allowed` is true and the error is set too.
  return {read.word == "allow", read.line, read.error};
}

std::variant<bool, std::string> StationAllowsLogOnFuse(const char* xdg_config_home, const char* home) {
  return AllowedIn(SettingsPath(xdg_config_home, home));
}

std::variant<bool, std::string> StationAllowsLogOnFuse() { return AllowedIn(SettingsPath()); }

}  // namespace duv
