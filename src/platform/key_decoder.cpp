#include "platform/key_decoder.h"

#include <curses.h>

#include <cstdlib>

#include "platform/cp437.h"

namespace duv {
namespace {

constexpr char kEscape = 27;
constexpr std::size_t kLongestSequence = 16;

DecodedKey Extended(int scan_code) { return {ExtendedKey(scan_code), false}; }

// The xterm modifier parameter (2 shift, 3 alt, 5 ctrl, ...) carries Ctrl in bit 2 of value - 1.
bool HasCtrl(int modifier) { return modifier > 1 && ((modifier - 1) & 4) != 0; }

// A cursor-pad key by its final letter, with or without Ctrl. 0: not such a key.
int CursorKey(char final, bool ctrl) {
  switch (final) {
    case 'A': return ctrl ? scan::kCtrlUp : scan::kUp;
    case 'B': return ctrl ? scan::kCtrlDown : scan::kDown;
    case 'C': return ctrl ? scan::kCtrlRight : scan::kRight;
    case 'D': return ctrl ? scan::kCtrlLeft : scan::kLeft;
    case 'H': return ctrl ? scan::kCtrlHome : scan::kHome;
    case 'F': return ctrl ? scan::kCtrlEnd : scan::kEnd;
    case 'P': return scan::kF1;
    case 'Q': return scan::kF1 + 1;
    case 'R': return scan::kF1 + 2;
    case 'S': return scan::kF1 + 3;
    default: return 0;
  }
}

// ESC [ n ~ keys, with or without Ctrl.
int TildeKey(int n, bool ctrl) {
  switch (n) {
    case 1: case 7: return ctrl ? scan::kCtrlHome : scan::kHome;
    case 4: case 8: return ctrl ? scan::kCtrlEnd : scan::kEnd;
    case 2: return scan::kInsert;
    case 3: return scan::kDelete;
    case 5: return ctrl ? scan::kCtrlPageUp : scan::kPageUp;
    case 6: return ctrl ? scan::kCtrlPageDown : scan::kPageDown;
    case 11: case 12: case 13: case 14: case 15: return scan::kF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return scan::kF1 + 5 + (n - 17);
    case 23: return scan::kF11;
    case 24: return scan::kF12;
    default: return 0;
  }
}

int KeyCodeScan(int code, const TerminalKeyCodes& codes) {
  if (code == 0) return 0;
  if (code == codes.ctrl_left) return scan::kCtrlLeft;
  if (code == codes.ctrl_right) return scan::kCtrlRight;
  if (code == codes.ctrl_home) return scan::kCtrlHome;
  if (code == codes.ctrl_end) return scan::kCtrlEnd;
  if (code == codes.ctrl_up) return scan::kCtrlUp;
  if (code == codes.ctrl_down) return scan::kCtrlDown;
  if (code >= KEY_F(1) && code <= KEY_F(10)) return scan::kF1 + (code - KEY_F(1));
  if (code == KEY_F(11)) return scan::kF11;
  if (code == KEY_F(12)) return scan::kF12;
  switch (code) {
    case KEY_UP: return scan::kUp;
    case KEY_DOWN: return scan::kDown;
    case KEY_LEFT: case KEY_SLEFT: return scan::kLeft;
    case KEY_RIGHT: case KEY_SRIGHT: return scan::kRight;
    case KEY_HOME: case KEY_SHOME: case KEY_A1: return scan::kHome;
    case KEY_END: case KEY_SEND: case KEY_C1: case KEY_LL: return scan::kEnd;
    case KEY_PPAGE: case KEY_A3: return scan::kPageUp;
    case KEY_NPAGE: case KEY_C3: return scan::kPageDown;
    case KEY_IC: return scan::kInsert;
    case KEY_DC: return scan::kDelete;
    case KEY_BTAB: return scan::kShiftTab;
    default: return 0;
  }
}

}  // namespace

std::string ExtendedKey(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

DecodedKey DecodeKey(InputEvent event, const TerminalKeyCodes& codes) {
  if (event.key_code) {
    if (event.value == KEY_ENTER) return {"\r", false};
    if (event.value == KEY_BACKSPACE) return {"\b", false};
    int scan_code = KeyCodeScan(event.value, codes);
    if (scan_code == 0) return {};
    return Extended(scan_code);
  }
  int ch = event.value;
  if (ch == '\n' || ch == '\r') return {"\r", false};
  if (ch == 127 || ch == 8) return {"\b", false};
  // A zero byte would read as the start of an extended key.
  if (ch <= 0) return {};
  if (ch < 127) return {std::string(1, static_cast<char>(ch)), false};
  // Above ASCII only bytes 128 to 255 can be typed: the glyphs of the control bytes must not become
  // Enter or Escape.
  auto byte = UnicodeToCp437(static_cast<char32_t>(ch));
  if (!byte || *byte < 128) return {"", true};
  return {std::string(1, static_cast<char>(*byte)), false};
}

std::vector<DecodedKey> KeyDecoder::Feed(InputEvent event) {
  std::vector<DecodedKey> out;
  if (sequence_.empty()) {
    if (!event.key_code && event.value == kEscape) {
      sequence_ = std::string(1, kEscape);
      return out;
    }
    out.push_back(DecodeKey(event, codes_));
    return out;
  }

  auto part_of_sequence = [&](int lo, int hi) { return !event.key_code && event.value >= lo && event.value <= hi; };
  if (sequence_.size() == 1) {
    if (part_of_sequence('[', '[') || part_of_sequence('O', 'O')) {
      sequence_ += static_cast<char>(event.value);
      return out;
    }
    // Escape followed by another key: the Escape key, then that key.
    sequence_.clear();
    out.push_back({std::string(1, kEscape), false});
    auto rest = Feed(event);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }

  bool csi = sequence_[1] == '[';
  if (csi && part_of_sequence(0x20, 0x3F)) {  // parameters and intermediates
    // No key's sequence is this long: keep reading it to its end, then drop it.
    if (sequence_.size() < kLongestSequence) sequence_ += static_cast<char>(event.value);
    else overlong_ = true;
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

std::vector<DecodedKey> KeyDecoder::FinishSequence() {
  const std::string seq = sequence_;
  bool overlong = overlong_;
  sequence_.clear();
  overlong_ = false;
  if (overlong) return {};
  char final = seq.back();
  int scan_code = 0;
  if (seq[1] == 'O') {
    if (final == 'M') return {DecodedKey{"\r", false}};
    if (final == 'd') scan_code = scan::kCtrlLeft;  // rxvt
    else if (final == 'c') scan_code = scan::kCtrlRight;
    else scan_code = CursorKey(final, false);
  } else {
    std::string params = seq.substr(2, seq.size() - 3);
    int first = params.empty() ? 1 : std::atoi(params.c_str());
    auto semicolon = params.find(';');
    int modifier = semicolon == std::string::npos ? 1 : std::atoi(params.c_str() + semicolon + 1);
    if (final == '~') scan_code = TildeKey(first, HasCtrl(modifier));
    else if (final == 'Z') scan_code = scan::kShiftTab;
    else scan_code = CursorKey(final, HasCtrl(modifier));
  }
  if (scan_code == 0) return {};
  return {Extended(scan_code)};
}

std::vector<DecodedKey> KeyDecoder::Flush() {
  std::vector<DecodedKey> out;
  // Escape alone, or Escape and one bracket typed quickly: the keys as typed. A longer unfinished
  // sequence is dropped rather than typed into a field.
  if (!overlong_ && (sequence_.size() == 1 || sequence_.size() == 2)) {
    for (char c : sequence_) out.push_back({std::string(1, c), false});
  }
  Reset();
  return out;
}

}  // namespace duv
