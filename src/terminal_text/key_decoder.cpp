#include "terminal_text/key_decoder.h"

#include <cstdlib>
#include <string_view>

#include "core/cp437.h"

namespace duv {
namespace {

constexpr char kEscape = 27;
constexpr std::size_t kLongestSequence = 16;

std::string Extended(int scan_code) { return ExtendedKey(scan_code); }

bool HasCtrl(int modifier) { return HasModifier(modifier, kCtrlBit); }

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
// Alt+Shift; the xterm parameter of each group. 0: no such function key.
int FunctionKeyCodeScan(int n) {
  const int index = n - 1;
  if (index < 0 || index >= 63) return 0;
  static constexpr int kGroupModifier[] = {1, 2, 5, 6, 3, 4};
  return FunctionKeyScan(index % 12 + 1, kGroupModifier[index / 12]);
}

std::string KeyCodeText(InputEvent event, const TerminalKeyCodes& codes) {
  switch (event.key) {
    case CursesKey::kOther:
      if (event.value == 0) return {};
      if (auto named = codes.named.find(event.value); named != codes.named.end()) return named->second;
      return Extended(scan::kForeign);
    case CursesKey::kFunction:
      if (int f = FunctionKeyCodeScan(event.value)) return Extended(f);
      return Extended(scan::kForeign);
    case CursesKey::kEnter:
      return "\r";
    case CursesKey::kBackspace:
      return "\b";
    case CursesKey::kKeypad7:
      return "7";
    case CursesKey::kKeypad9:
      return "9";
    case CursesKey::kKeypad5:
      return "5";
    case CursesKey::kKeypad1:
      return "1";
    case CursesKey::kKeypad3:
      return "3";
    case CursesKey::kKeypadCentre:
      return Extended(scan::kKeypadCentre);
    case CursesKey::kUp:
      return Extended(scan::kUp);
    case CursesKey::kDown:
      return Extended(scan::kDown);
    case CursesKey::kLeft:
      return Extended(scan::kLeft);
    case CursesKey::kRight:
      return Extended(scan::kRight);
    case CursesKey::kHome:
      return Extended(scan::kHome);
    case CursesKey::kEnd:
      return Extended(scan::kEnd);
    case CursesKey::kPageUp:
      return Extended(scan::kPageUp);
    case CursesKey::kPageDown:
      return Extended(scan::kPageDown);
    case CursesKey::kInsert:
      return Extended(scan::kInsert);
    case CursesKey::kDelete:
      return Extended(scan::kDelete);
    case CursesKey::kBackTab:
      return Extended(scan::kShiftTab);
    case CursesKey::kNotAKey:
      return {};
  }
  return Extended(scan::kForeign);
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
  if (event.key_code) return KeyCodeText(event, codes);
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
