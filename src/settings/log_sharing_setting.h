// The settings file's `log-on-fuse = allow | refuse` (absent is refuse): whether a log in a FUSE
// folder (sshfs and the like) is used at all. Locks there stop at this machine, so two machines
// writing the folder would overwrite each other's contacts; an operator who knows that no other
// machine writes it says allow. Read by the logbook and by duvlog-adif alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace duv {

inline constexpr std::string_view kLogOnFuseKey = "log-on-fuse";

struct ReadLogOnFuse {
  bool allowed = false;
  int line = 0;                      // where the key stands, 0 without it
  std::optional<std::string> error;  // what is wrong with that line
};

// The log-on-fuse line of the settings file's text; the file's other keys are left to their readers.
ReadLogOnFuse ParseLogOnFuse(std::string_view settings_text);

// Whether the settings file found as SettingsPath finds it allows a log on FUSE (no file: refuse),
// or the message naming the file and the line that cannot be read.
std::variant<bool, std::string> StationAllowsLogOnFuse(const char* xdg_config_home, const char* home);
// The same, in the settings folder this process's environment gives (core/settings_folder.h).
std::variant<bool, std::string> StationAllowsLogOnFuse();

}  // namespace duv
