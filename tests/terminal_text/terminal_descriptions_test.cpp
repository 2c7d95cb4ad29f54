// The keys of real terminals, as their own terminfo entries on this machine bind them (read with
// infocmp when the test runs), through the decoding the terminal adapter gives curses' key codes:
// every key an entry names is one key, and the keys the PC has are the PC's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/input_events.h"
#include "support/subprocess.h"
#include "terminal_text/key_decoder.h"

namespace duv {
namespace {

using testing::OtherCode;

std::string Show(const std::string& key) {
  std::string out;
  for (unsigned char c : key) out += std::to_string(c) + " ";
  return out;
}

std::string Unescape(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '^' && i + 1 < value.size()) {
      char next = value[++i];
      out += next == '?' ? '\x7f' : static_cast<char>(next & 0x1f);
    } else if (c == '\\' && i + 1 < value.size()) {
      char next = value[++i];
      static const std::map<char, char> kEscapes = {{'E', 27},   {'e', 27},   {'n', '\n'}, {'r', '\r'},
                                                    {'t', '\t'}, {'b', '\b'}, {'f', '\f'}, {'s', ' '}};
      if (auto known = kEscapes.find(next); known != kEscapes.end()) {
        out += known->second;
      } else if (next >= '0' && next <= '7') {
        int octal = next - '0';
        for (int k = 0; k < 2 && i + 1 < value.size() && value[i + 1] >= '0' && value[i + 1] <= '7'; ++k)
          octal = octal * 8 + (value[++i] - '0');
        out += static_cast<char>(octal == 0 ? 0x80 : octal);
      } else {
        out += next;  // \\ \, \^ \:
      }
    } else {
      out += c;
    }
  }
  return out;
}

// The key capabilities (k...) of one terminfo entry, extended ones included, with their sequences.
std::map<std::string, std::string> KeysOf(const std::string& term) {
  testing::Finished ran = testing::Run({"infocmp", "-x", "-1", term});
  EXPECT_EQ(ran.status, 0) << "infocmp " << term << ": " << ran.err;
  std::map<std::string, std::string> keys;
  std::size_t at = 0;
  while (at < ran.out.size()) {
    std::size_t end = ran.out.find('\n', at);
    if (end == std::string::npos) end = ran.out.size();
    std::string line = ran.out.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] != '\t' || line.size() < 3 || line[1] != 'k') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos || line.back() != ',') continue;
    keys.emplace(line.substr(1, equals - 1), Unescape(line.substr(equals + 1, line.size() - equals - 2)));
  }
  return keys;
}

// The key texts of an entry's keys, as the keyboard decodes the codes curses gives them: each key
// bound to a code of its own.
std::map<std::string, std::string> DecodedKeysOf(const std::string& term) {
  const std::map<std::string, std::string> keys = KeysOf(term);
  std::vector<BoundKey> bound;
  std::map<std::string, int> code_of;
  for (const auto& [capability, sequence] : keys) {
    const int code = testing::kFirstNamedCode + static_cast<int>(code_of.size());
    code_of[capability] = code;
    bound.push_back({OtherCode(code), sequence});
  }
  const TerminalKeyCodes codes = KeyCodesOf([](const std::string&) { return 0; }, bound);
  std::map<std::string, std::string> decoded;
  for (const auto& [capability, code] : code_of) decoded[capability] = DecodeKey(OtherCode(code), codes);
  return decoded;
}

std::string X(int scan_code) { return ExtendedKey(scan_code); }

struct Entry {
  const char* term;
  std::vector<std::pair<const char*, std::string>> keys;  // capability, the key it is
};

// What each entry's keys are on the PC: its function keys by its own numbering (xterm's twelve a
// modifier, rxvt's and the console's Shift+F3 at kf13), its keypad by what it sends.
std::vector<Entry> Entries() {
  const std::pair<const char*, std::string> cursor_pad[] = {
      {"kcuu1", X(72)}, {"kcud1", X(80)}, {"kcub1", X(75)}, {"kcuf1", X(77)}, {"khome", X(71)},
      {"kend", X(79)},  {"kpp", X(73)},   {"knp", X(81)},   {"kich1", X(82)}, {"kdch1", X(83)},
      {"kf1", X(59)},   {"kf4", X(62)},   {"kf5", X(63)},   {"kf10", X(68)},  {"kf11", X(133)},
      {"kf12", X(134)}, {"kbs", "\b"},
  };
  auto with_cursor_pad = [&](std::vector<std::pair<const char*, std::string>> keys) {
    keys.insert(keys.begin(), std::begin(cursor_pad), std::end(cursor_pad));
    return keys;
  };
  // xterm's numbering of F13 to F63: twelve with Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift.
  const std::vector<std::pair<const char*, std::string>> xterm_function_keys = {
      {"kf13", X(84)}, {"kf22", X(93)},  {"kf23", X(135)}, {"kf24", X(136)},
      {"kf25", X(94)}, {"kf36", X(138)}, {"kf37", X(94)},  {"kf48", X(138)},
  };
  auto with_xterm_function_keys = [&](std::vector<std::pair<const char*, std::string>> keys) {
    keys.insert(keys.end(), xterm_function_keys.begin(), xterm_function_keys.end());
    return with_cursor_pad(keys);
  };
  return {
      {"xterm-256color",
       with_xterm_function_keys({
           {"kf49", X(104)},  {"kf60", X(140)},  {"kf61", X(104)}, {"kf63", X(106)},  {"kcbt", X(15)},
           {"kent", "\r"},    {"ka1", "7"},      {"kb2", "5"},     {"kc3", "3"},      {"kbeg", X(76)},
           {"kp5", X(76)},    {"kpZRO", "0"},    {"kpADD", "+"},   {"kLFT5", X(115)}, {"kRIT5", X(116)},
           {"kEND5", X(117)}, {"kHOM5", X(119)}, {"kUP5", X(141)}, {"kDN5", X(145)},  {"kPRV5", X(132)},
           {"kNXT5", X(118)}, {"kLFT3", X(75)},  {"kDC5", X(83)},
       })},
      // SS3 with a modifier: ESC O 2 P.
      {"xterm-xfree86", with_xterm_function_keys({{"kb2", X(76)}, {"kf16", X(87)}, {"ka2", "8"}})},
      {"konsole",
       with_xterm_function_keys(
           {{"kf49", X(104)}, {"kf52", X(107)}, {"kf61", X(104)}, {"kEND5", X(117)}, {"kUP7", X(141)}})},
      {"rxvt-unicode",
       with_cursor_pad({
           {"kf13", X(86)},   {"kf20", X(93)},   {"kfnd", X(71)},   {"kslt", X(79)},   {"kDC", X(83)},
           {"kEND", X(79)},   {"kHOM", X(71)},   {"kIC", X(82)},    {"kLFT", X(75)},   {"kRIT", X(77)},
           {"kUP", X(72)},    {"kDN", X(80)},    {"kNXT", X(81)},   {"kPRV", X(73)},   {"kel", X(117)},
           {"kEND5", X(117)}, {"kHOM5", X(119)}, {"kLFT5", X(115)}, {"kRIT5", X(116)}, {"kUP5", X(141)},
           {"kDN5", X(145)},  {"kNXT5", X(118)}, {"kPRV5", X(132)}, {"kEND6", X(117)}, {"kFND5", X(119)},
           {"ka1", "7"},      {"kb2", "5"},      {"kent", "\r"},
       })},
      // st's keypad corners send the cursor pad's keys; its Ctrl+End is its ked.
      {"st-256color", with_xterm_function_keys({
                          {"kf49", X(104)},
                          {"kf61", X(104)},
                          {"ka1", X(71)},
                          {"ka3", X(73)},
                          {"kc1", X(79)},
                          {"kc3", X(81)},
                          {"kb2", "5"},
                          {"ked", X(117)},
                          {"kel", X(79)},
                          {"kclr", X(83)},
                          {"kil1", X(82)},
                          {"kind", X(80)},
                          {"kri", X(72)},
                          {"kLFT5", X(115)},
                      })},
      {"vte-256color", with_xterm_function_keys({{"kb2", X(76)}, {"kfnd", X(71)}, {"kslt", X(79)}})},
      {"tmux-256color", with_xterm_function_keys({{"kLFT5", X(115)}, {"kEND5", X(117)}})},
      {"screen-256color", with_cursor_pad({{"kcbt", X(15)}})},
      // The console: ESC [ [ A for F1, ESC [ G for the keypad's 5 without NumLock, Ctrl+Z its own.
      {"linux", with_cursor_pad({{"kf13", X(86)}, {"kf20", X(93)}, {"kb2", X(76)}, {"kspd", "\x1a"}})},
  };
}

TEST(TerminalDescriptions, EachEntrysKeysAreThePcsKeys) {
  for (const Entry& entry : Entries()) {
    SCOPED_TRACE(entry.term);
    const std::map<std::string, std::string> decoded = DecodedKeysOf(entry.term);
    for (const auto& [capability, key] : entry.keys) {
      auto found = decoded.find(capability);
      if (found == decoded.end()) {
        ADD_FAILURE() << capability << " is not in the entry";
        continue;
      }
      EXPECT_EQ(Show(found->second), Show(key)) << capability;
    }
  }
}

// Every key an entry binds to a sequence is decoded from that sequence: none is a key of its own
// the screens would refuse. Only the mouse's report and the console's back-tab (Escape and Tab,
// which curses names) are read by their names instead.
TEST(TerminalDescriptions, EveryKeyAnEntryBindsIsDecodedFromItsSequence) {
  const std::string foreign = ExtendedKey(scan::kForeign);
  for (const Entry& entry : Entries()) {
    SCOPED_TRACE(entry.term);
    for (const auto& [capability, key] : DecodedKeysOf(entry.term)) {
      if (capability == "kmous" || (std::string(entry.term) == "linux" && capability == "kcbt")) continue;
      EXPECT_NE(Show(key), Show(foreign)) << capability;
    }
  }
}

// What the keyboard makes of the bytes one key press sends in a terminal of this entry: curses
// gives the code of a sequence the entry binds, and the decoder reads anything else character by
// character.
std::string ReadAsTheKeyboardDoes(const std::map<std::string, std::string>& sequences,
                                  const std::map<std::string, std::string>& decoded,
                                  const std::string& bytes) {
  for (const auto& [capability, sequence] : sequences)
    if (sequence == bytes) return decoded.at(capability);
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (unsigned char c : bytes)
    for (std::string& key : decoder.Feed({false, c})) keys.push_back(std::move(key));
  for (std::string& key : decoder.Flush()) keys.push_back(std::move(key));
  if (keys.size() != 1) return std::to_string(keys.size()) + " keys";
  return keys[0];
}

// A key whose bytes depend on the keypad's mode: what the terminal sends with the application
// keypad (the form a terminfo entry lists) and with the numeric keypad, which the program asks for
// and whose forms an entry may not know, and the key each is.
struct ModalKey {
  const char* key;
  std::string application;
  std::string application_key;
  std::string numeric;
  std::string numeric_key;
};

struct ModalEntry {
  const char* term;
  std::vector<ModalKey> keys;
};

// From each terminal's own key tables: xterm's control sequences (the keypad, and without NumLock
// the cursor pad, the cursor keys in application mode as the keypad mode leaves them), rxvt(7)
// (without NumLock its application keypad sends the digits' forms), st's config.def.h (its editing
// keys change with the keypad's mode too), and the Linux console's keyboard driver (in application
// mode the keypad sends ESC O p ... whatever NumLock says).
std::vector<ModalEntry> ModalEntries() {
  const std::vector<ModalKey> digits_and_enter = {
      {"KP1", "\x1bOq", "1", "1", "1"},        {"KP5", "\x1bOu", "5", "5", "5"},
      {"KP0", "\x1bOp", "0", "0", "0"},        {"KP9", "\x1bOy", "9", "9", "9"},
      {"KPEnter", "\x1bOM", "\r", "\r", "\r"},
  };
  auto with_digits = [&](std::vector<ModalKey> keys) {
    keys.insert(keys.begin(), digits_and_enter.begin(), digits_and_enter.end());
    return keys;
  };
  const std::vector<ModalKey> operators = {
      {"KP.", "\x1bOn", ".", ".", "."}, {"KP+", "\x1bOk", "+", "+", "+"}, {"KP-", "\x1bOm", "-", "-", "-"},
      {"KP*", "\x1bOj", "*", "*", "*"}, {"KP/", "\x1bOo", "/", "/", "/"},
  };
  std::vector<ModalKey> xterm = with_digits(operators);
  const std::vector<ModalKey> xterm_pad = {
      {"KP7 without NumLock", "\x1bOH", X(71), "\x1bOH", X(71)},
      {"KP5 without NumLock", "\x1bOE", X(76), "\x1bOE", X(76)},
      {"KP0 without NumLock", "\x1b[2~", X(82), "\x1b[2~", X(82)},
      {"KP. without NumLock", "\x1b[3~", X(83), "\x1b[3~", X(83)},
  };
  xterm.insert(xterm.end(), xterm_pad.begin(), xterm_pad.end());
  return {
      {"xterm-256color", xterm},
      {"rxvt-unicode", with_digits({
                           {"KP7 without NumLock", "\x1bOw", "7", "\x1b[7~", X(71)},
                           {"KP1 without NumLock", "\x1bOq", "1", "\x1b[8~", X(79)},
                           {"KP4 without NumLock", "\x1bOt", "4", "\x1b[D", X(75)},
                           {"KP+", "\x1bOk", "+", "+", "+"},
                       })},
      {"st-256color", with_digits({
                          {"Delete", "\x1b[3~", X(83), "\x1b[P", X(83)},
                          {"S-Delete", "\x1b[3;2~", X(83), "\x1b[2K", X(83)},
                          {"Insert", "\x1b[2~", X(82), "\x1b[4h", X(82)},
                          {"S-Insert", "\x1b[2;2~", X(82), "\x1b[4l", X(82)},
                          {"C-Insert", "\x1b[2;5~", X(82), "\x1b[L", X(82)},
                          {"C-End", "\x1b[1;5F", X(117), "\x1b[J", X(117)},
                          {"S-End", "\x1b[1;2F", X(79), "\x1b[K", X(79)},
                          {"KP*", "\x1bOj", "*", "*", "*"},
                          {"KP5 without NumLock", "\x1b[E", X(76), "\x1b[E", X(76)},
                      })},
      {"linux", with_digits({
                    {"KP7 without NumLock", "\x1bOw", "7", "\x1b[1~", X(71)},
                    {"KP1 without NumLock", "\x1bOq", "1", "\x1b[4~", X(79)},
                    {"KP5 without NumLock", "\x1bOu", "5", "\x1b[G", X(76)},
                    {"KP0 without NumLock", "\x1bOp", "0", "\x1b[2~", X(82)},
                    {"KP. without NumLock", "\x1bOn", ".", "\x1b[3~", X(83)},
                })},
  };
}

TEST(TerminalDescriptions, KeysInBothKeypadModesAreThePcsKeys) {
  for (const ModalEntry& entry : ModalEntries()) {
    SCOPED_TRACE(entry.term);
    const std::map<std::string, std::string> sequences = KeysOf(entry.term);
    const std::map<std::string, std::string> decoded = DecodedKeysOf(entry.term);
    for (const ModalKey& key : entry.keys) {
      EXPECT_EQ(Show(ReadAsTheKeyboardDoes(sequences, decoded, key.application)), Show(key.application_key))
          << key.key << ", application keypad";
      EXPECT_EQ(Show(ReadAsTheKeyboardDoes(sequences, decoded, key.numeric)), Show(key.numeric_key))
          << key.key << ", numeric keypad";
    }
  }
}

}  // namespace
}  // namespace duv
