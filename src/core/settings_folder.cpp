/*
 * Chooses the folder from values passed in, leaving the environment to the form without arguments.
 */
#include "core/settings_folder.h"

#include <cstdlib>

namespace duv {

std::optional<std::filesystem::path> SettingsFolderFrom(const char* xdg_config_home, const char* home) {
  // An empty path is not absolute, so an empty variable falls through to home.
  if (xdg_config_home != nullptr && std::filesystem::path(xdg_config_home).is_absolute())
    return std::filesystem::path(xdg_config_home) / "duvlog";
  if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / "duvlog";
  return std::nullopt;
}

std::optional<std::filesystem::path> SettingsFolder() {
  return SettingsFolderFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace duv
