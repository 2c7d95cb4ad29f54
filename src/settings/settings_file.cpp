#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/settings_folder.h"
#include "core/text.h"
#include "settings/log_sharing_setting.h"

namespace duv {

std::optional<std::filesystem::path> SettingsPath(const char* xdg_config_home, const char* home) {
  const auto folder = SettingsFolderFrom(xdg_config_home, home);
  if (!folder) return std::nullopt;
  return *folder / "duvlog.conf";
}

std::optional<std::filesystem::path> SettingsPath() {
  const auto folder = SettingsFolder();
  if (!folder) return std::nullopt;
  return *folder / "duvlog.conf";
}

namespace {

// A settings file is a few lines: anything larger is not one.
constexpr std::size_t kLargestFile = std::size_t{64} * 1024;

// What the file holds, or why it is not read: nothing with no problem when there is no file.
struct FileRead {
  std::optional<std::string> text;
  std::string problem;
};

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// Only a regular file of at most kLargestFile bytes is read. It is opened without waiting, so that
// a FIFO with no writer cannot hold the program, and read no further than the limit, so that a
// link to an endless device cannot fill the memory. A signal stops the reading.
FileRead ReadFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    // No file is no settings; but a symlink to nothing, or a file where a folder of the path should
    // be, is a settings file meant and not there: said, never read as no settings.
    struct stat link {};
    if (error == ENOENT && ::lstat(file.c_str(), &link) == 0)
      return {std::nullopt, "it is a symlink to nothing (" + std::string(std::strerror(error)) + ")"};
    if (error == ENOENT) return {};
    if (error == ENOTDIR)
      return {std::nullopt, "a part of its folder's path is a file, not a folder (" +
                                std::string(std::strerror(error)) + ")"};
    return {std::nullopt, std::strerror(error)};
  }
  FileRead read;
  struct stat about {};
  if (::fstat(fd, &about) != 0) {
    read.problem = std::strerror(errno);
  } else if (S_ISDIR(about.st_mode)) {
    read.problem = std::strerror(EISDIR);
  } else if (!S_ISREG(about.st_mode)) {
    read.problem = "it is " + KindOf(about.st_mode) + ", not a regular file";
  } else {
    std::string text(kLargestFile + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0) {
        read.problem = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (read.problem.empty() && got > kLargestFile) read.problem = "it is larger than 64 KiB";
    text.resize(got);
    if (read.problem.empty()) read.text = std::move(text);
  }
  ::close(fd);
  return read;
}

// The device number of the process's controlling terminal, from the kernel's own account of the
// process (the seventh field of /proc/self/stat, in the encoding stat gives st_rdev); 0 for none.
dev_t ControllingTerminal() {
  std::ifstream stat_file("/proc/self/stat");
  std::string line;
  if (!std::getline(stat_file, line)) return 0;
  // The program's name, in parentheses, may hold blanks: the fields are counted after it.
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return 0;
  std::istringstream fields(line.substr(name_end + 1));
  std::string state;
  long long parent = 0, group = 0, session = 0, tty = 0;
  if (!(fields >> state >> parent >> group >> session >> tty)) return 0;
  return static_cast<dev_t>(tty);
}

// Whether the device is one of the operator's own terminals: the one on standard input, output or
// error, or the process's controlling terminal, whichever of them are redirected.
bool IsOperatorsTerminal(const std::string& device) {
  struct stat about {};
  if (::stat(device.c_str(), &about) != 0 || !S_ISCHR(about.st_mode)) return false;
  struct stat own {};
  // /dev/tty itself, which is whatever the controlling terminal is.
  if (::stat("/dev/tty", &own) == 0 && own.st_rdev == about.st_rdev) return true;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (isatty(fd) && ::fstat(fd, &own) == 0 && own.st_rdev == about.st_rdev) return true;
  }
  const dev_t controlling = ControllingTerminal();
  return controlling != 0 && controlling == about.st_rdev;
}

}  // namespace

StartupSettings LoadSettings(const std::filesystem::path& file, const std::function<bool(int)>& model_known) {
  StartupSettings settings;
  const FileRead file_read = ReadFile(file);
  if (!file_read.problem.empty()) {
    settings.error = Shown(file.string(), kShownNameLength) + ": cannot be read: " + file_read.problem;
    return settings;
  }
  // No file, or no folder for it: no radio.
  if (!file_read.text) return settings;
  const ReadSettings read = ParseSettings(*file_read.text, model_known);
  if (read.error) {
    settings.error = Shown(file.string(), kShownNameLength) + ", line " + std::to_string(read.error->line) +
                     ": " + read.error->what;
    return settings;
  }
  if (const ReadZone zone = ParseZone(*file_read.text); zone.error) {
    settings.error =
        Shown(file.string(), kShownNameLength) + ", line " + std::to_string(zone.line) + ": " + *zone.error;
    return settings;
  } else {
    settings.zone = zone.zone;
  }
  if (const ReadLogOnFuse fuse = ParseLogOnFuse(*file_read.text); fuse.error) {
    settings.error = file.string() + ", line " + std::to_string(fuse.line) + ": " + *fuse.error;
    return settings;
  } else {
    settings.log_on_fuse = fuse.allowed;
  }
  const ReadMarkLetters marks = ParseMarkLetters(*file_read.text);
  if (marks.error) {
    settings.error = Shown(file.string(), kShownNameLength) + ", line " + std::to_string(marks.error->line) +
                     ": " + marks.error->what;
    return settings;
  }
  settings.marks = marks.letters;
  const ReadWorkedBefore worked_before = ParseWorkedBefore(*file_read.text);
  if (worked_before.error) {
    settings.error = Shown(file.string(), kShownNameLength) + ", line " +
                     std::to_string(worked_before.error->line) + ": " + worked_before.error->what;
    return settings;
  }
  settings.worked_before = worked_before.settings;
  // Hamlib would take the terminal over as the radio's line: its speed set, the keys swallowed.
  if (read.radio && IsOperatorsTerminal(read.radio->device)) {
    settings.error = Shown(file.string(), kShownNameLength) + ", line " + std::to_string(read.device_line) +
                     ": rig-device " + Shown(read.radio->device, 60) + " is the terminal the logbook runs in";
    return settings;
  }
  settings.radio = read.radio;
  return settings;
}

std::variant<std::optional<std::string>, std::string> ReadSettingsText(const std::filesystem::path& file) {
  FileRead file_read = ReadFile(file);
  if (!file_read.problem.empty())
    return Shown(file.string(), kShownNameLength) + ": cannot be read: " + file_read.problem;
  return std::move(file_read.text);
}

std::variant<MarkLetters, std::string> LoadMarkLetters(const std::filesystem::path& file) {
  const FileRead file_read = ReadFile(file);
  if (!file_read.problem.empty())
    return Shown(file.string(), kShownNameLength) + ": cannot be read: " + file_read.problem;
  if (!file_read.text) return MarkLetters{};
  const ReadMarkLetters read = ParseMarkLetters(*file_read.text);
  if (read.error)
    return Shown(file.string(), kShownNameLength) + ", line " + std::to_string(read.error->line) + ": " +
           read.error->what;
  return read.letters;
}

std::variant<MarkLetters, std::string> StationMarkLetters() {
  const auto file = SettingsPath();
  if (!file) return MarkLetters{};
  return LoadMarkLetters(*file);
}

}  // namespace duv
