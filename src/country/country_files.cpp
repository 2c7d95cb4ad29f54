#include "country/country_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "core/fatal_error.h"
#include "core/settings_folder.h"

namespace duv {
namespace {

// A country file is a few hundred kilobytes; anything past this is not one.
constexpr std::uintmax_t kLargestCountryFile = 16u << 20;

std::string ReadCountryFile(const std::filesystem::path& path) {
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  if (!regular) {
    const std::string why = error                           ? error.message()
                            : std::filesystem::exists(path) ? "not a regular file"
                                                            : "No such file or directory";
    throw FatalError(Failure::CountryFileMissing, path.string(), why);
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (size > kLargestCountryFile) throw FatalError(Failure::CountryFileTooLarge, path.string(), "");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FatalError(Failure::CountryFileUnreadable, path.string(), std::strerror(errno));
  // Read in one go into room for the whole file, as its size was a moment ago; whatever it holds
  // past that (it grew meanwhile), a block at a time after it.
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  char block[1 << 12];
  while (in && text.size() <= kLargestCountryFile) {
    in.read(block, sizeof block);
    text.append(block, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw FatalError(Failure::CountryFileUnreadable, path.string(), std::strerror(errno));
  if (text.size() > kLargestCountryFile) throw FatalError(Failure::CountryFileTooLarge, path.string(), "");
  return text;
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
  } catch (const FatalError& e) {
    const std::string what = e.what();
    const std::filesystem::path& file = what.starts_with("cty.csv") ? csv : dat;
    throw FatalError(Failure::CountryFileBad, file.string(), what);
  }
}

}  // namespace duv
