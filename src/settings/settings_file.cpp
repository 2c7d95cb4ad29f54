#include "settings/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace duv {

std::optional<std::filesystem::path> SettingsPath(const char* xdg_config_home, const char* home) {
  std::filesystem::path base;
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
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      if (n == 0) return text;
      errno = error;
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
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
