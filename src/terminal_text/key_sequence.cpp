#include "terminal_text/key_sequence.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "terminal_text/pc_scan_codes.h"

namespace duv {
namespace {

constexpr char kEscape = 27;

bool HasCtrl(int modifier) { return HasModifier(modifier, kCtrlBit); }

// The xterm parameter of the same modifiers and Shift.
int WithShift(int modifier) { return ((modifier > 1 ? modifier - 1 : 0) | kShiftBit) + 1; }

// The application keypad's SS3 finals and the characters on their keys.
char KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
  switch (final) {
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    case 'M':
      return '\r';
    default:
      return 0;
  }
}

// The numbers of a parameter run: up to two, separated by ';', an empty one standing for 1.
// False when it holds anything else (a private marker, an intermediate) or a number out of range.
struct Parameters {
  std::array<int, 2> value{1, 1};
  int count = 0;
};
bool ParseParameters(std::string_view text, Parameters& out) {
  if (text.empty()) return true;
  std::size_t start = 0;
  while (true) {
    if (out.count == 2) return false;
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view field = text.substr(start, end - start);
    int number = 1;
    if (!field.empty()) {
      const auto [past, error] = std::from_chars(field.data(), field.data() + field.size(), number);
      if (error != std::errc{} || past != field.data() + field.size()) return false;
    }
    out.value[static_cast<std::size_t>(out.count++)] = number;
    if (end == text.size()) return true;
    start = end + 1;
  }
}

// rxvt marks the modifiers of its ESC [ n ~ keys by the final byte instead of a parameter.
int RxvtFinalModifier(char final) {
  switch (final) {
    case '$':
      return 2;  // Shift
    case '^':
      return 5;  // Ctrl
    case '@':
      return 6;  // Ctrl+Shift
    default:
      return 1;
  }
}

std::string Extended(int scan_code) { return scan_code == 0 ? std::string() : ExtendedKey(scan_code); }

std::string Ss3Key(char final, const Parameters& p) {
  if (p.count == 0)
    if (char shown = KeypadCharacter(final)) return std::string(1, shown);
  // SS3's one number is the modifier (ESC O 5 P is Ctrl+F1).
  const int modifier = p.count == 0 ? 1 : p.value[static_cast<std::size_t>(p.count - 1)];
  // rxvt: ESC O a ... ESC O d are the arrows with Ctrl.
  if (final >= 'a' && final <= 'd') return Extended(CursorKeyScan(static_cast<char>(final - 'a' + 'A'), 5));
  return Extended(CursorKeyScan(final, modifier));
}

// st with the keypad in numeric mode sends its editing keys as the editing functions' own
// sequences: ESC [ P Delete, ESC [ 4 h Insert, ESC [ J Ctrl+End; with Shift ESC [ 2 K, ESC [ 4 l,
// ESC [ K, ESC [ 2 J (Delete, Insert, End, Home); with Ctrl ESC [ L (Insert). Its Ctrl+Delete,
// ESC [ M, is left out: that is how a mouse report begins. 0 for any other sequence.
int EditingFunctionKey(char final, const Parameters& p) {
  if (p.count == 0) {
    switch (final) {
      case 'P':
        return scan::kDelete;
      case 'L':
        return scan::kInsert;
      case 'J':
        return scan::kCtrlEnd;
      case 'K':
        return scan::kEnd;
      default:
        return 0;
    }
  }
  if (p.count != 1) return 0;
  if (p.value[0] == 4 && (final == 'h' || final == 'l')) return scan::kInsert;
  if (p.value[0] == 2 && final == 'K') return scan::kDelete;
  if (p.value[0] == 2 && final == 'J') return scan::kHome;
  return 0;
}

int CsiKey(char final, const Parameters& p) {
  if (int key = EditingFunctionKey(final, p)) return key;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    const int modifier = p.count == 2 ? p.value[1] : RxvtFinalModifier(final);
    return TildeKeyScan(p.value[0], modifier);
  }
  if (final == 'Z') return scan::kShiftTab;
  if (final == 'G') return scan::kKeypadCentre;  // the Linux console's keypad 5 without NumLock
  // rxvt: ESC [ a ... ESC [ d are the arrows with Shift.
  if (final >= 'a' && final <= 'd') return CursorKeyScan(static_cast<char>(final - 'a' + 'A'), 2);
  // ESC [ 1 ; 5 D, and the older ESC [ 5 D with the modifier alone.
  const int modifier = p.count == 0 ? 1 : p.value[static_cast<std::size_t>(p.count - 1)];
  return CursorKeyScan(final, modifier);
}

}  // namespace

bool EndsSequence(std::string_view start, int ch) {
  if (ch >= 0x40 && ch <= 0x7E) return true;
  return start.size() >= 2 && start[1] == '[' && ch == '$';
}

int CursorKeyScan(char final, int modifier) {
  const bool ctrl = HasCtrl(modifier);
  switch (final) {
    case 'A':
      return ctrl ? scan::kCtrlUp : scan::kUp;
    case 'B':
      return ctrl ? scan::kCtrlDown : scan::kDown;
    case 'C':
      return ctrl ? scan::kCtrlRight : scan::kRight;
    case 'D':
      return ctrl ? scan::kCtrlLeft : scan::kLeft;
    case 'H':
      return ctrl ? scan::kCtrlHome : scan::kHome;
    case 'F':
      return ctrl ? scan::kCtrlEnd : scan::kEnd;
    case 'E':
      return scan::kKeypadCentre;
    case 'P':
      return FunctionKeyScan(1, modifier);
    case 'Q':
      return FunctionKeyScan(2, modifier);
    case 'R':
      return FunctionKeyScan(3, modifier);
    case 'S':
      return FunctionKeyScan(4, modifier);
    default:
      return 0;
  }
}

int TildeKeyScan(int n, int modifier) {
  const bool ctrl = HasCtrl(modifier);
  switch (n) {
    case 1:
    case 7:
      return ctrl ? scan::kCtrlHome : scan::kHome;
    case 4:
    case 8:
      return ctrl ? scan::kCtrlEnd : scan::kEnd;
    case 2:
      return scan::kInsert;
    case 3:
      return scan::kDelete;
    case 5:
      return ctrl ? scan::kCtrlPageUp : scan::kPageUp;
    case 6:
      return ctrl ? scan::kCtrlPageDown : scan::kPageDown;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return FunctionKeyScan(1 + (n - 11), modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return FunctionKeyScan(6 + (n - 17), modifier);
    case 23:
      return FunctionKeyScan(11, modifier);
    case 24:
      return FunctionKeyScan(12, modifier);
    // rxvt and the Linux console number F3 to F10 with Shift on from F11 and F12 (which are Shift+F1
    // and Shift+F2 there as well): 25, 26, then 28, 29, then 31 to 34.
    case 25:
    case 26:
      return FunctionKeyScan(3 + (n - 25), WithShift(modifier));
    case 28:
    case 29:
      return FunctionKeyScan(5 + (n - 28), WithShift(modifier));
    case 31:
    case 32:
    case 33:
    case 34:
      return FunctionKeyScan(7 + (n - 31), WithShift(modifier));
    default:
      return 0;
  }
}

std::string DecodeSequence(std::string_view seq) {
  if (seq.size() < 3 || seq[0] != kEscape || (seq[1] != '[' && seq[1] != 'O')) return {};
  const char final = seq.back();
  if (!EndsSequence(seq.substr(0, 2), static_cast<unsigned char>(final))) return {};
  const std::string_view body = seq.substr(2, seq.size() - 3);
  if (seq[1] == '[' && body == "[") {  // the Linux console's F1 to F5
    if (final >= 'A' && final <= 'E') return ExtendedKey(FunctionKeyScan(final - 'A' + 1, 1));
    return {};
  }
  Parameters p;
  if (!ParseParameters(body, p)) return {};
  return seq[1] == 'O' ? Ss3Key(final, p) : Extended(CsiKey(final, p));
}

}  // namespace duv
