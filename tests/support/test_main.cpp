// The main of every test program: each test process runs in a world of its own, so that no test
// reads the settings of whoever runs it. Home and XDG folders are fresh and empty, times are UTC,
// the locale is C.UTF-8, and no printer is named as a default. A test that wants other values sets
// them itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/scratch_dir.h"

int main(int argc, char** argv) {
  // A child made by fork that ends through _exit leaves this folder to the parent that owns it.
  const duv::testing::TempDir world("duvlog-home");
  const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                         {"XDG_CONFIG_HOME", "home/.config"},
                                                         {"XDG_DATA_HOME", "home/.local/share"},
                                                         {"XDG_STATE_HOME", "home/.local/state"},
                                                         {"XDG_CACHE_HOME", "home/.cache"}};
  for (const auto& [name, folder] : folders) {
    const std::filesystem::path path = world.path() / folder;
    std::filesystem::create_directories(path);
    setenv(name, path.c_str(), 1);
  }
  setenv("TZ", "UTC", 1);
  setenv("LANG", "C.UTF-8", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  for (const char* name : {"PRINTER", "LPDEST", "CUPS_SERVER", "LANGUAGE"}) unsetenv(name);

  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
