// The example settings file as an operator takes it up: its settings are the lines "#key = value",
// whose "#" is taken off; its explanations have a blank after their "#" and stay comments.
#pragma once

#include <sstream>
#include <string>

namespace duv::testing {

struct TakenUpSettings {
  std::string text;
  int settings = 0;  // the lines taken up
};

inline TakenUpSettings TakeUpSettings(const std::string& example) {
  TakenUpSettings taken;
  std::istringstream lines(example);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 1 && line[0] == '#' && line[1] >= 'a' && line[1] <= 'z') {
      line.erase(0, 1);
      ++taken.settings;
    }
    taken.text += line + "\n";
  }
  return taken;
}

}  // namespace duv::testing
