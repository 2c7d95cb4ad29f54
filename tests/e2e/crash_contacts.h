// What the crash and signal tests of the logbook share: a contact as typed and as stored, the main
// menu's record count, the program started in a folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "core/text.h"
#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {

inline std::string Fit(std::string text, std::size_t width) {
  for (char& c : text) c = UpperByte(c);
  text.resize(width, ' ');
  return text;
}

// One contact as the operator types it, and the 45 bytes it must become in the log.
struct Contact {
  std::vector<std::string> answers;  // callsign, grid, date, time, MHz, mode, mark
  std::string record;
};

inline Contact MakeContact(std::string callsign, std::string grid, std::string date, std::string time,
                           std::string mhz, std::string mode, std::string mark) {
  Contact c{{callsign, grid, date, time, mhz, mode, mark}, ""};
  c.record = Fit(callsign, 10) + Fit(grid, 5) + Fit(date, 10) + Fit(time, 8) + Fit(mhz, 7) + Fit(mode, 4) +
             Fit(mark, 1);
  return c;
}

// The record count of the main menu on the screen, or -1 when the menu is not there.
inline int MenuCount(const std::string& screen) {
  static const std::regex kCount(R"( (\d+)  RECORD'S)");
  std::smatch m;
  if (screen.find("CHOOSE YOUR OPTIONS") == std::string::npos || !std::regex_search(screen, m, kCount))
    return -1;
  return std::stoi(m[1]);
}

inline bool MenuShows(TmuxSession& tm, int count, std::chrono::milliseconds timeout = kDefaultWait) {
  return tm.WaitUntil([&](const std::string& screen) { return MenuCount(screen) == count; }, timeout);
}

inline std::unique_ptr<TmuxSession> Start(const std::filesystem::path& dir) {
  return std::make_unique<TmuxSession>(std::vector<std::string>{DUVLOG_BINARY}, dir);
}

}  // namespace duv::e2e
