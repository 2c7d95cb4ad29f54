// Terminal input -> key texts as the screens read them: an ordinary key as one byte (Enter 13,
// Escape 27, Backspace 8, Tab 9, Ctrl+C 3, other characters as their code page 437 byte), an
// extended key as a zero byte and the PC scan code. Pure: fed with what curses reads, it knows no
// terminal, so it is tested with tables.
//
// The numeric keypad gives the characters on its keys in either keypad mode: the application
// mode's ESC O p ... ESC O y and ESC O j ... ESC O o, or what curses makes of them, read as the
// digits and signs. A function key with Shift, Ctrl or Alt and an Alt+letter (Escape and the letter
// in one burst) give their PC scan codes; any other key the terminal names gives an extended key
// of its own, so that every key press is one key.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace duv {

// What one read of curses gave: a key code (KEY_UP, KEY_F(1)...) or a wide character.
struct InputEvent {
  bool key_code = false;
  int value = 0;
};

// Key texts for the key codes curses gave those keys of this terminal's description that have no
// curses constant (kLFT5, kpADD ...).
struct TerminalKeyCodes {
  std::map<int, std::string> named;
};

namespace scan {
inline constexpr int kF1 = 59, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr int kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
inline constexpr int kShiftF11 = 135, kCtrlF11 = 137, kAltF11 = 139;
inline constexpr int kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kKeypadCentre = 76, kRight = 77,
                     kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83, kShiftTab = 15;
inline constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPageDown = 118, kCtrlHome = 119,
                     kCtrlPageUp = 132, kCtrlUp = 141, kCtrlDown = 145;
inline constexpr int kAltBackspace = 14, kAltEnter = 28, kAltTab = 165;
// A key the PC keyboard has no code for: a character code page 437 lacks, or a key only this
// terminal names. Every screen treats it as one more key it does not take.
inline constexpr int kForeign = 255;
}  // namespace scan

std::string ExtendedKey(int scan_code);

// The PC scan code of F1 to F12 (n) with the modifiers of an xterm modifier parameter (1 none,
// 2 Shift, 3 Alt, 5 Ctrl, ...). Alt outranks Ctrl, which outranks Shift, as on the PC.
int FunctionKeyScan(int n, int modifier);

// The key text of Alt with a character typed on a US keyboard (Alt+A is 0 30, Alt+1 is 0 120),
// Shift or Ctrl with it or not.
std::string AltKey(int ch);

// The keys a terminal description may name beyond curses' constants, each with its key text.
struct NamedKey {
  std::string capability;
  std::string key;
};
const std::vector<NamedKey>& NamedKeys();
// The key codes of those keys in one terminal description; `code_of` gives the code curses assigned
// a capability, 0 when the description has none.
TerminalKeyCodes KeyCodesOf(const std::function<int(const std::string& capability)>& code_of);

// One event on its own; empty when it is no key (a resize, a mouse report, a zero byte).
std::string DecodeKey(InputEvent event, const TerminalKeyCodes& codes = {});

// Escape sequences the terminal description does not know (ESC [ 1 ; 5 D and the like), and
// Escape before a character (Alt with it), arrive as their characters one by one; this puts them
// back together.
class KeyDecoder {
 public:
  explicit KeyDecoder(TerminalKeyCodes codes = {}) : codes_(std::move(codes)) {}
  std::vector<std::string> Feed(InputEvent event);
  // Nothing more arrived: a lone Escape is the Escape key.
  std::vector<std::string> Flush();
  // Part of a sequence is held: read on briefly before deciding.
  bool pending() const { return !sequence_.empty(); }
  void Reset() {
    sequence_.clear();
    overlong_ = false;
  }

 private:
  std::vector<std::string> FinishSequence();

  TerminalKeyCodes codes_;
  std::string sequence_;  // from the ESC on
  bool overlong_ = false;
};

}  // namespace duv
