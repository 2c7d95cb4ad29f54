#include "platform/key_decoder.h"

#include <curses.h>

#include <cstdlib>
#include <string_view>

#include "core/cp437.h"

namespace duv {
namespace {

constexpr char kEscape = 27;
constexpr std::size_t kLongestSequence = 16;

std::string Extended(int scan_code) { return ExtendedKey(scan_code); }

// The xterm modifier parameter m carries Shift, Alt and Ctrl in bits 0, 1 and 2 of m - 1.
bool HasModifier(int modifier, int bit) { return modifier > 1 && ((modifier - 1) & bit) != 0; }
bool HasCtrl(int modifier) { return HasModifier(modifier, 4); }

// A cursor-pad key by its final letter, with the modifiers of an xterm parameter. 0: not such a key.
int CursorKey(char final, int modifier) {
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

// ESC [ n ~ keys, with the modifiers of an xterm parameter.
int TildeKey(int n, int modifier) {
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
    default:
      return 0;
  }
}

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

// curses numbers F13 to F63 as twelve function keys each with Shift, Ctrl, Ctrl+Shift, Alt and
// Alt+Shift; the xterm parameter of each group.
int FunctionKeyCodeScan(int code) {
  const int index = code - KEY_F(1);
  if (index < 0 || index >= 63) return 0;
  static constexpr int kGroupModifier[] = {1, 2, 5, 6, 3, 4};
  return FunctionKeyScan(index % 12 + 1, kGroupModifier[index / 12]);
}

std::string KeyCodeText(int code, const TerminalKeyCodes& codes) {
  if (code == 0) return {};
  if (auto named = codes.named.find(code); named != codes.named.end()) return named->second;
  if (int f = FunctionKeyCodeScan(code)) return Extended(f);
  switch (code) {
    case KEY_ENTER:
      return "\r";
    case KEY_BACKSPACE:
      return "\b";
    // The keypad's corners and centre, as application keypad mode sends them.
    case KEY_A1:
      return "7";
    case KEY_A3:
      return "9";
    case KEY_B2:
      return "5";
    case KEY_C1:
      return "1";
    case KEY_C3:
      return "3";
    case KEY_BEG:
      return Extended(scan::kKeypadCentre);
    case KEY_UP:
    case KEY_SR:
      return Extended(scan::kUp);
    case KEY_DOWN:
    case KEY_SF:
      return Extended(scan::kDown);
    case KEY_LEFT:
    case KEY_SLEFT:
      return Extended(scan::kLeft);
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return Extended(scan::kRight);
    case KEY_HOME:
    case KEY_SHOME:
      return Extended(scan::kHome);
    case KEY_END:
    case KEY_SEND:
    case KEY_LL:
      return Extended(scan::kEnd);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
      return Extended(scan::kPageUp);
    case KEY_NPAGE:
    case KEY_SNEXT:
      return Extended(scan::kPageDown);
    case KEY_IC:
    case KEY_SIC:
      return Extended(scan::kInsert);
    case KEY_DC:
    case KEY_SDC:
      return Extended(scan::kDelete);
    case KEY_BTAB:
      return Extended(scan::kShiftTab);
    // Not key presses.
    case KEY_RESIZE:
    case KEY_MOUSE:
      return {};
    default:
      return Extended(scan::kForeign);
  }
}

// The cursor-pad keys the terminal description names with a modifier digit (kLFT5 is Ctrl+Left),
// by their final letter or ~ number as xterm sends them.
struct ModifiedBase {
  const char* name;
  char final;  // 0: an ESC [ n ~ key
  int tilde;
};
constexpr ModifiedBase kModifiedBases[] = {
    {"kUP", 'A', 0},  {"kDN", 'B', 0}, {"kRIT", 'C', 0}, {"kLFT", 'D', 0}, {"kHOM", 'H', 0},
    {"kEND", 'F', 0}, {"kIC", 0, 2},   {"kDC", 0, 3},    {"kPRV", 0, 5},   {"kNXT", 0, 6},
};

std::vector<NamedKey> BuildNamedKeys() {
  std::vector<NamedKey> keys;
  for (const ModifiedBase& base : kModifiedBases) {
    // The bare name is the key with Shift; digits 3 to 8 are the xterm parameters.
    for (int modifier = 2; modifier <= 8; ++modifier) {
      std::string name = base.name;
      if (modifier > 2) name += std::to_string(modifier);
      int scan_code = base.final != 0 ? CursorKey(base.final, modifier) : TildeKey(base.tilde, modifier);
      keys.push_back({name, Extended(scan_code)});
    }
  }
  const std::pair<const char*, const char*> keypad[] = {
      {"kpZRO", "0"}, {"kc2", "2"},   {"kb1", "4"},   {"kb3", "6"},   {"ka2", "8"},   {"kpADD", "+"},
      {"kpSUB", "-"}, {"kpMUL", "*"}, {"kpDIV", "/"}, {"kpDOT", "."}, {"kpCMA", ","},
  };
  for (const auto& [name, text] : keypad) keys.push_back({name, text});
  keys.push_back({"kp5", Extended(scan::kKeypadCentre)});
  return keys;
}

}  // namespace

std::string ExtendedKey(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

int FunctionKeyScan(int n, int modifier) {
  const int group = HasModifier(modifier, 2) ? 3 : HasCtrl(modifier) ? 2 : HasModifier(modifier, 1) ? 1 : 0;
  if (n >= 1 && n <= 10) {
    static constexpr int kFirst[] = {scan::kF1, scan::kShiftF1, scan::kCtrlF1, scan::kAltF1};
    return kFirst[group] + (n - 1);
  }
  if (n == 11 || n == 12) {
    static constexpr int kEleventh[] = {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
    return kEleventh[group] + (n - 11);
  }
  return 0;
}

std::string AltKey(int ch) {
  // Scan codes of the letter rows, and the keys Alt gives the digit row its own codes for.
  static constexpr std::string_view kLetters[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kLetterRowStart[] = {16, 30, 44};
  static constexpr std::string_view kDigitRow = "1234567890-=", kShiftedDigitRow = "!@#$%^&*()_+";
  static constexpr std::pair<std::string_view, int> kPunctuation[] = {{"[{", 26},  {"]}", 27}, {";:", 39},
                                                                      {"'\"", 40}, {"`~", 41}, {"\\|", 43},
                                                                      {",<", 51},  {".>", 52}, {"/?", 53}};

  switch (ch) {
    case ' ':
      return " ";  // Alt+Space is the space bar
    case 8:
    case 127:
      return Extended(scan::kAltBackspace);
    case 9:
      return Extended(scan::kAltTab);
    case 10:
    case 13:
      return Extended(scan::kAltEnter);
    default:
      break;
  }
  if (ch >= 1 && ch <= 26) ch += 'a' - 1;  // Ctrl+Alt+letter
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  if (ch > 0 && ch < 127) {
    const char c = static_cast<char>(ch);
    for (int row = 0; row < 3; ++row)
      if (auto at = kLetters[row].find(c); at != std::string_view::npos)
        return Extended(kLetterRowStart[row] + static_cast<int>(at));
    if (auto at = kDigitRow.find(c); at != std::string_view::npos)
      return Extended(120 + static_cast<int>(at));
    if (auto at = kShiftedDigitRow.find(c); at != std::string_view::npos)
      return Extended(120 + static_cast<int>(at));
    for (const auto& [keys, scan_code] : kPunctuation)
      if (keys.find(c) != std::string_view::npos) return Extended(scan_code);
  }
  return Extended(scan::kForeign);
}

const std::vector<NamedKey>& NamedKeys() {
  static const std::vector<NamedKey> keys = BuildNamedKeys();
  return keys;
}

TerminalKeyCodes KeyCodesOf(const std::function<int(const std::string& capability)>& code_of) {
  TerminalKeyCodes codes;
  for (const NamedKey& key : NamedKeys())
    if (int code = code_of(key.capability); code > 0) codes.named.emplace(code, key.key);
  return codes;
}

std::string DecodeKey(InputEvent event, const TerminalKeyCodes& codes) {
  if (event.key_code) return KeyCodeText(event.value, codes);
  int ch = event.value;
  if (ch == '\n' || ch == '\r') return "\r";
  if (ch == 127 || ch == 8) return "\b";
  // A zero byte would read as the start of an extended key.
  if (ch <= 0) return {};
  if (ch < 127) return std::string(1, static_cast<char>(ch));
  // Above ASCII only bytes 128 to 255 can be typed: the glyphs of the control bytes must not become
  // Enter or Escape.
  auto byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (!byte || *byte < 128) return Extended(scan::kForeign);
  return std::string(1, static_cast<char>(*byte));
}

std::vector<std::string> KeyDecoder::Feed(InputEvent event) {
  std::vector<std::string> out;
  auto emit = [&](std::string key) {
    if (!key.empty()) out.push_back(std::move(key));
  };
  const bool is_char = !event.key_code;
  if (sequence_.empty()) {
    if (is_char && event.value == kEscape)
      sequence_ = std::string(1, kEscape);
    else
      emit(DecodeKey(event, codes_));
    return out;
  }

  auto part_of_sequence = [&](int lo, int hi) { return is_char && event.value >= lo && event.value <= hi; };
  if (sequence_.size() == 1) {
    if (part_of_sequence('[', '[') || part_of_sequence('O', 'O')) {
      sequence_ += static_cast<char>(event.value);
      return out;
    }
    // Escape twice: the first is the Escape key, the second may begin a sequence.
    if (part_of_sequence(kEscape, kEscape)) {
      emit(std::string(1, kEscape));
      return out;
    }
    sequence_.clear();
    // Escape and a character in one burst: what a terminal sends for Alt with that character.
    if (is_char) {
      emit(AltKey(event.value));
      return out;
    }
    // Escape before a key curses decoded itself: the Escape key, then that key.
    emit(std::string(1, kEscape));
    emit(DecodeKey(event, codes_));
    return out;
  }

  bool csi = sequence_[1] == '[';
  if (csi && part_of_sequence(0x20, 0x3F)) {  // parameters and intermediates
    // No key's sequence is this long: keep reading it to its end, then drop it.
    if (sequence_.size() < kLongestSequence)
      sequence_ += static_cast<char>(event.value);
    else
      overlong_ = true;
    return out;
  }
  if (part_of_sequence(0x40, 0x7E)) {
    sequence_ += static_cast<char>(event.value);
    return FinishSequence();
  }
  // Something that cannot end a sequence: drop the broken sequence, keep the key.
  Reset();
  return Feed(event);
}

std::vector<std::string> KeyDecoder::FinishSequence() {
  const std::string seq = sequence_;
  bool overlong = overlong_;
  sequence_.clear();
  overlong_ = false;
  if (overlong) return {};
  char final = seq.back();
  int scan_code = 0;
  if (seq[1] == 'O') {
    if (char shown = KeypadCharacter(final)) return {std::string(1, shown)};
    if (final == 'd')
      scan_code = scan::kCtrlLeft;  // rxvt
    else if (final == 'c')
      scan_code = scan::kCtrlRight;
    else
      scan_code = CursorKey(final, 1);
  } else {
    std::string params = seq.substr(2, seq.size() - 3);
    int first = params.empty() ? 1 : std::atoi(params.c_str());
    auto semicolon = params.find(';');
    int modifier = semicolon == std::string::npos ? 1 : std::atoi(params.c_str() + semicolon + 1);
    if (final == '~')
      scan_code = TildeKey(first, modifier);
    else if (final == 'Z')
      scan_code = scan::kShiftTab;
    else
      scan_code = CursorKey(final, modifier);
  }
  if (scan_code == 0) return {};
  return {Extended(scan_code)};
}

std::vector<std::string> KeyDecoder::Flush() {
  std::vector<std::string> out;
  // Escape alone is the Escape key. Escape and [ or O with nothing after them is what a terminal
  // sends for Alt+[ or Alt+O. A longer unfinished sequence is dropped rather than typed into a field.
  if (!overlong_ && sequence_.size() == 1) out.emplace_back(1, kEscape);
  if (!overlong_ && sequence_.size() == 2) out.push_back(AltKey(static_cast<unsigned char>(sequence_[1])));
  Reset();
  return out;
}

}  // namespace duv
