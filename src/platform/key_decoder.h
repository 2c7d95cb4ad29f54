// Terminal input -> key texts as the screens read them: an ordinary key as one byte (Enter 13,
// Escape 27, Backspace 8, Tab 9, Ctrl+C 3, other characters as their code page 437 byte), an
// extended key as a zero byte and the PC scan code. Pure: fed with what curses reads, it knows no
// terminal, so it is tested with tables.
#pragma once

#include <string>
#include <vector>

namespace duv {

// What one read of curses gave: a key code (KEY_UP, KEY_F(1)...) or a wide character.
struct InputEvent {
  bool key_code = false;
  int value = 0;
};

// Key codes this terminal's description assigns to keys curses has no constant for (0: none).
struct TerminalKeyCodes {
  int ctrl_left = 0;
  int ctrl_right = 0;
  int ctrl_home = 0;
  int ctrl_end = 0;
  int ctrl_up = 0;
  int ctrl_down = 0;
};

struct DecodedKey {
  std::string key;       // empty: nothing for the program
  bool refused = false;  // a character code page 437 lacks: dropped, with the bell
  bool operator==(const DecodedKey&) const = default;
};

namespace scan {
inline constexpr int kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr int kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                     kPageDown = 81, kInsert = 82, kDelete = 83, kShiftTab = 15;
inline constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPageDown = 118, kCtrlHome = 119,
                     kCtrlPageUp = 132, kCtrlUp = 141, kCtrlDown = 145;
}  // namespace scan

std::string ExtendedKey(int scan_code);

// One event on its own.
DecodedKey DecodeKey(InputEvent event, const TerminalKeyCodes& codes = {});

// Escape sequences the terminal description does not know (ESC [ 1 ; 5 D and the like) arrive as
// their characters one by one; this puts them back together.
class KeyDecoder {
 public:
  explicit KeyDecoder(const TerminalKeyCodes& codes = {}) : codes_(codes) {}
  std::vector<DecodedKey> Feed(InputEvent event);
  // Nothing more arrived: a lone Escape is the Escape key.
  std::vector<DecodedKey> Flush();
  // Part of a sequence is held: read on briefly before deciding.
  bool pending() const { return !sequence_.empty(); }
  void Reset() {
    sequence_.clear();
    overlong_ = false;
  }

 private:
  std::vector<DecodedKey> FinishSequence();

  TerminalKeyCodes codes_;
  std::string sequence_;  // from the ESC on
  bool overlong_ = false;
};

}  // namespace duv
