/*
 * Finds the settings file from the environment's folders and turns its text into startup settings.
 * A missing file leaves both radio and error unset, and the program runs without a radio. A file
 * that cannot be read, or a line ParseSettings rejects, sets only the error, on which main stops
 * before the log is opened.
 */
#include "shell/settings_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "logstore/owned_fd.h"

namespace duv {

std::optional<std::filesystem::path> SettingsPath(const char* xdg_config_home, const char* home) {
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME counts as unset: "conf" with the home "/home/op" gives
  // /home/op/.config/duvlog/duvlog.conf.
  if (xdg_config_home != nullptr && std::filesystem::path(xdg_config_home).is_absolute()) {
    base = xdg_config_home;
  } else if (home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / "duvlog" / "duvlog.conf";
}

namespace {

// The whole file; nothing with errno set when it cannot be read.
std::optional<std::string> FileText(const std::filesystem::path& file) {
  const OwnedFd fd = OwnedFd::Open(PosixFiles(), file.c_str(), O_RDONLY);
  if (!fd.IsOpen()) return std::nullopt;
  return fd.ReadToEnd();
}

}  // namespace

StartupSettings LoadSettings(const std::filesystem::path& file, const std::function<bool(int)>& model_known) {
  StartupSettings settings;
  const std::optional<std::string> text = FileText(file);
  if (!text) {
    // No file, or no folder for it: no radio.
    if (errno != ENOENT && errno != ENOTDIR)
      settings.error = file.string() + ": cannot be read: " + std::strerror(errno);
    return settings;
  }
  const ReadSettings read = ParseSettings(*text, model_known);
  if (read.error) {
    settings.error = file.string() + ", line " + std::to_string(read.error->line) + ": " + read.error->what;
    return settings;
  }
  settings.radio = read.radio;
  return settings;
}

}  // namespace duv
