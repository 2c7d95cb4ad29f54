// The station's settings folder, where duvlog.conf and the operator's own country files are: the one
// place it is found, for every program.
#pragma once

#include <filesystem>
#include <optional>

namespace duv {

// $XDG_CONFIG_HOME/duvlog, or ~/.config/duvlog when XDG_CONFIG_HOME is unset, empty or not an
// absolute path; nothing when neither gives a place. Either may be null.
std::optional<std::filesystem::path> SettingsFolderFrom(const char* xdg_config_home, const char* home);

// The same, as this process's environment gives them.
std::optional<std::filesystem::path> SettingsFolder();

}  // namespace duv
