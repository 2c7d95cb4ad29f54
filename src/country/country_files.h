// Where the country file is read from: cty.dat and cty.csv each from the settings folder
// ($XDG_CONFIG_HOME/duvlog/, or ~/.config/duvlog/), where the operator puts a newer one, or else from
// the copy the hamradio-files package installs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "country/country_table.h"

namespace duv {

inline constexpr const char* kPackagedCountryFolder = "/usr/share/hamradio-files";

struct CountryFolders {
  std::optional<std::filesystem::path> settings;  // the operator's own folder, when there is one
  std::filesystem::path packaged = kPackagedCountryFolder;
};

// The folders as the environment gives them: XDG_CONFIG_HOME when it is an absolute path, else HOME.
CountryFolders CountryFoldersFrom(const char* xdg_config_home, const char* home);
// The same, as this process's environment gives them.
CountryFolders StationCountryFolders();

// The file of that name the lookup reads: the settings folder's when it holds one.
std::filesystem::path CountryFilePath(const CountryFolders& folders, const std::string& name);

// Reads and parses both files. Throws FatalError with the whole message: which file could
// not be read, and why, or which line of it is not in the file's format.
CountryTable LoadCountryTable(const CountryFolders& folders);

}  // namespace duv
