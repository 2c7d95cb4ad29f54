// A station whose keyboard keeps a picture of the screen each time the program takes a key, so a
// test can tell afterwards which cards were shown and in which order: every card waits for a key.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/test_station.h"

namespace duv::testing {

class KeyWatcher : public Keyboard {
 public:
  KeyWatcher(ScriptedKeyboard& keys, HeadlessDisplay& display) : keys_(keys), display_(display) {}

  // The console hands its grid to the display before every poll, so the display holds the screen
  // the operator saw when pressing the key.
  std::string NextKey(std::chrono::milliseconds wait) override {
    std::string key = keys_.NextKey(wait);
    if (!key.empty()) screens.push_back(display_.last_grid);
    return key;
  }
  void DiscardPending() override { keys_.DiscardPending(); }

  std::vector<Grid> screens;

 private:
  ScriptedKeyboard& keys_;
  HeadlessDisplay& display_;
};

inline std::string TextOf(const Grid& grid, int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(grid[row - 1][c - 1].ch);
  return text;
}

struct WatchedStation {
  explicit WatchedStation(const std::string& log_bytes = "") : st(log_bytes) {}

  // What a card showed at (row, column) for each screen on which the program took a key while
  // `prompt` stood at (prompt_row, prompt_column): one entry per card acknowledged.
  std::vector<std::string> Seen(int prompt_row, int prompt_column, const std::string& prompt, int row,
                                int column, int length) const {
    std::vector<std::string> seen;
    for (const Grid& grid : keys.screens)
      if (TextOf(grid, prompt_row, prompt_column, static_cast<int>(prompt.size())) == prompt)
        seen.push_back(TextOf(grid, row, column, length));
    return seen;
  }

  std::string Screen() const { return console.Dump(); }
  std::string TextAt(int row, int column, int length) const {
    return console.RowText(row).substr(column - 1, length);
  }
  std::string LogBytes() const { return st.LogBytes(); }

  TestStation st;
  KeyWatcher keys{st.keyboard, st.display};
  Console console{Devices{st.display, keys, st.clock, st.speaker}};
  Context ctx{console, st.log, st.printer};
};

// A screen's dump for a failing assertion's message.
inline std::string Dump(const Grid& grid) {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    for (const Cell& cell : grid[r - 1])
      out += cell.ch >= 32 && cell.ch < 127 ? static_cast<char>(cell.ch) : '#';
    out += '\n';
  }
  return out;
}

}  // namespace duv::testing
