// The settings file, read once at start-up: where it is, and what it says about the radio and the
// confirmation marks.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "settings/mark_letters.h"
#include "settings/radio_settings.h"
#include "settings/worked_before_settings.h"
#include "settings/zone_setting.h"

namespace duv {

// $XDG_CONFIG_HOME/duvlog/duvlog.conf, or ~/.config/duvlog/duvlog.conf when XDG_CONFIG_HOME is
// unset, empty or not an absolute path; nothing when neither gives a place. Either may be null.
std::optional<std::filesystem::path> SettingsPath(const char* xdg_config_home, const char* home);
// The same, in the settings folder this process's environment gives (core/settings_folder.h).
std::optional<std::filesystem::path> SettingsPath();

struct StartupSettings {
  std::optional<RadioSettings> radio;
  WorkedBeforeSettings worked_before;
  MarkLetters marks;
  Zone zone = Zone::Local;   // the zone key
  bool log_on_fuse = false;  // the log-on-fuse key
  std::string error;         // the whole message when the file cannot be read, else empty
};

// No file is no radio. A file that cannot be opened, is no regular file or is larger than 64 KiB,
// or a line that cannot be read (a mark line too), gives the message naming the file (and the line); so does
// a rig-device that is the operator's own terminal (/dev/tty, or the one on standard input).
StartupSettings LoadSettings(const std::filesystem::path& file, const std::function<bool(int)>& model_known);

// The file's text (nothing without a file), or the message naming it when it cannot be read: only a
// regular file of at most 64 KiB is read.
std::variant<std::optional<std::string>, std::string> ReadSettingsText(const std::filesystem::path& file);

// The file's mark letters, the defaults where it gives none or there is no file; the message naming
// the file (and the line) when it cannot be read.
std::variant<MarkLetters, std::string> LoadMarkLetters(const std::filesystem::path& file);

// The mark letters of the settings file the logbook reads, found as SettingsPath finds it: the
// defaults without a place for one; otherwise as LoadMarkLetters gives them.
std::variant<MarkLetters, std::string> StationMarkLetters();

}  // namespace duv
