#include "country/country_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/settings_folder.h"
#include "core/text.h"

namespace duv {
namespace {

// A country file is a few hundred kilobytes; anything past this is not one.
constexpr std::uintmax_t kLargestCountryFile = 16u << 20;

std::string ReadCountryFile(const std::filesystem::path& path) {
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  const std::string hint =
      " (the hamradio-files package installs it; a newer copy may go in ~/.config/duvlog/)";
  if (!regular) {
    const std::string why = error                           ? error.message()
                            : std::filesystem::exists(path) ? "not a regular file"
                                                            : "No such file or directory";
    throw std::runtime_error("cannot read the country file " + Shown(path.string(), kShownNameLength) + ": " +
                             why + hint);
  }
  if (std::filesystem::file_size(path, error) > kLargestCountryFile)
    throw std::runtime_error("the country file " + Shown(path.string(), kShownNameLength) +
                             " is too large to be one");
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read the country file " + Shown(path.string(), kShownNameLength) + ": " +
                             std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad())
    throw std::runtime_error("cannot read the country file " + Shown(path.string(), kShownNameLength) + ": " +
                             std::strerror(errno));
  return text.str();
}

}  // namespace

CountryFolders CountryFoldersFrom(const char* xdg_config_home, const char* home) {
  CountryFolders folders;
  folders.settings = SettingsFolderFrom(xdg_config_home, home);
  return folders;
}

CountryFolders StationCountryFolders() {
  CountryFolders folders;
  folders.settings = SettingsFolder();
  return folders;
}

std::filesystem::path CountryFilePath(const CountryFolders& folders, const std::string& name) {
  if (folders.settings) {
    std::error_code ignored;
    std::filesystem::path own = *folders.settings / name;
    // Whatever stands there is the operator's file, read or refused as it is: a broken symlink or a
    // loop is told, never passed over for the packaged copy.
    if (std::filesystem::symlink_status(own, ignored).type() != std::filesystem::file_type::not_found &&
        !ignored)
      return own;
  }
  return folders.packaged / name;
}

CountryTable LoadCountryTable(const CountryFolders& folders) {
  const std::filesystem::path dat = CountryFilePath(folders, "cty.dat");
  const std::filesystem::path csv = CountryFilePath(folders, "cty.csv");
  const std::string dat_text = ReadCountryFile(dat);
  const std::string csv_text = ReadCountryFile(csv);
  try {
    return CountryTable::Parse(dat_text, csv_text);
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    const std::filesystem::path& file = what.starts_with("cty.csv") ? csv : dat;
    throw std::runtime_error("the country file " + Shown(file.string(), kShownNameLength) +
                             " cannot be read: " + what);
  }
}

}  // namespace duv
