#include "terminal_text/key_decoder.h"

#include "core/cp437.h"
#include "terminal_text/key_sequence.h"

namespace duv {
namespace {

constexpr char kEscape = 27;
constexpr std::size_t kLongestSequence = 16;

std::string Extended(int scan_code) { return ExtendedKey(scan_code); }

// curses numbers F13 to F63 as twelve function keys each with Shift, Ctrl, Ctrl+Shift, Alt and
// Alt+Shift; the xterm parameter of each group. 0: no such function key.
int FunctionKeyCodeScan(int n) {
  const int index = n - 1;
  if (index < 0 || index >= 63) return 0;
  static constexpr int kGroupModifier[] = {1, 2, 5, 6, 3, 4};
  return FunctionKeyScan(index % 12 + 1, kGroupModifier[index / 12]);
}

std::string KeyCodeText(InputEvent event, const TerminalKeyCodes& codes) {
  if (auto bound = codes.bound.find({event.key, event.value}); bound != codes.bound.end())
    return bound->second;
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

// A key pressed with Alt, as Escape before it says: the function keys take Alt's codes, a character
// becomes Alt with it; the cursor keys stay themselves, as they do in xterm's ESC [ 1 ; 3 D.
std::string WithAlt(const std::string& key) {
  if (key.size() == 1) return AltKey(static_cast<unsigned char>(key[0]));
  if (key.size() != 2 || key[0] != '\0') return key;
  const int code = static_cast<unsigned char>(key[1]);
  for (int n = 1; n <= 12; ++n)
    for (int modifier : {1, 2, 5})
      if (FunctionKeyScan(n, modifier) == code) return Extended(FunctionKeyScan(n, 3));
  return key;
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
      int scan_code =
          base.final != 0 ? CursorKeyScan(base.final, modifier) : TildeKeyScan(base.tilde, modifier);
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

TerminalKeyCodes KeyCodesOf(const std::function<int(const std::string& capability)>& code_of,
                            const std::vector<BoundKey>& bound) {
  TerminalKeyCodes codes;
  for (const NamedKey& key : NamedKeys())
    if (int code = code_of(key.capability); code > 0) codes.named.emplace(code, key.key);
  // What the description's own sequence says outranks the name curses gives the key; a key bound to
  // one character (the Linux console's suspend key, Ctrl+Z) is that character.
  for (const BoundKey& key : bound) {
    const std::string& seq = key.sequence;
    std::string text = seq.size() == 1 && seq[0] != kEscape
                           ? DecodeKey({false, static_cast<unsigned char>(seq[0])})
                           : DecodeSequence(seq);
    if (!text.empty()) codes.bound.emplace(std::pair{key.event.key, key.event.value}, std::move(text));
  }
  return codes;
}

std::string_view NumericKeypadAfter(std::string_view smkx) {
  return smkx.find("\x1b=") != std::string_view::npos ? "\x1b>" : "";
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

std::vector<std::string> KeyDecoder::Feed(InputEvent event, std::chrono::milliseconds waited) {
  std::vector<std::string> out;
  // What is held came long enough before this event to be a key press of its own.
  if (pending() && waited > kBurstGap) out = Flush();
  auto emit = [&](std::string key) {
    if (!key.empty()) out.push_back(std::move(key));
  };
  const bool is_char = !event.key_code;
  auto is = [&](int lo, int hi) { return is_char && event.value >= lo && event.value <= hi; };
  if (sequence_.empty()) {
    if (is(kEscape, kEscape))
      sequence_ = std::string(1, kEscape);
    else
      emit(DecodeKey(event, codes_));
    return out;
  }

  if (sequence_.size() == 1) {
    if (is('[', '[') || is('O', 'O')) {
      sequence_ += static_cast<char>(event.value);
      return out;
    }
    if (is(kEscape, kEscape)) {
      // Escape, then a sequence: Alt with its key (rxvt's Alt+F1 is ESC ESC [ 11 ~). A third
      // Escape makes the first one a key of its own.
      if (alt_) emit(std::string(1, kEscape));
      alt_ = true;
      return out;
    }
    const bool alt_before = alt_;
    Reset();
    if (alt_before) emit(std::string(1, kEscape));
    // Escape and a character in one burst: what a terminal sends for Alt with that character;
    // Escape and a key curses decoded itself: Alt with that key.
    emit(is_char ? AltKey(event.value) : WithAlt(DecodeKey(event, codes_)));
    return out;
  }

  const bool linux_function_key = sequence_ == "\x1b[[";
  if (sequence_ == "\x1b[" && is('[', '[')) {  // the Linux console's ESC [ [ A
    sequence_ += '[';
    return out;
  }
  if (is_char && EndsSequence(sequence_, event.value)) {
    sequence_ += static_cast<char>(event.value);
    for (std::string& key : FinishSequence()) emit(std::move(key));
    return out;
  }
  if (!linux_function_key && is(0x20, 0x3F)) {  // parameters and intermediates
    // No key's sequence is this long: keep reading it to its end, then drop it.
    if (sequence_.size() < kLongestSequence)
      sequence_ += static_cast<char>(event.value);
    else
      overlong_ = true;
    return out;
  }
  // Something that cannot end a sequence: drop the broken sequence, keep the key.
  Reset();
  for (std::string& key : Feed(event)) emit(std::move(key));
  return out;
}

std::vector<std::string> KeyDecoder::FinishSequence() {
  const std::string seq = sequence_;
  const bool overlong = overlong_, alt = alt_;
  Reset();
  if (overlong) return {};
  std::string key = DecodeSequence(seq);
  if (key.empty()) return {};
  return {alt ? WithAlt(key) : key};
}

std::vector<std::string> KeyDecoder::Flush() {
  std::vector<std::string> out;
  // Escape alone is the Escape key. Escape and [ or O with nothing after them is what a terminal
  // sends for Alt+[ or Alt+O. A longer unfinished sequence is dropped rather than typed into a field.
  if (!overlong_) {
    if (alt_) out.emplace_back(1, kEscape);
    if (sequence_.size() == 1) out.emplace_back(1, kEscape);
    if (sequence_.size() == 2) out.push_back(AltKey(static_cast<unsigned char>(sequence_[1])));
  }
  Reset();
  return out;
}

}  // namespace duv
