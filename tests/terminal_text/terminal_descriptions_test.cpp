// The keys of real terminals, as their own terminfo entries on this machine bind them (read with
// infocmp when the test runs), through the decoding the terminal adapter gives curses' key codes:
// every key an entry names is one key, and the keys the PC has are the PC's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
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
  std::string key;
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

ModalKey Both(const std::string& key, const std::string& bytes, const std::string& pc_key) {
  return {key, bytes, pc_key, bytes, pc_key};
}

std::vector<ModalKey> Joined(std::vector<ModalKey> keys, const std::vector<ModalKey>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// The terminals themselves, run here (the console and tmux as said below). Each X terminal started
// on a private X server with a program that puts the keypad in one mode or the other (ESC [ ? 1 h
// ESC =, then ESC > for numeric) and records what arrives, the keys pressed with xdotool by X's key
// names (KP_Home is the keypad's 7 without NumLock, KP_7 with it): Debian 12's xterm 379, sakura
// 3.8.6 on vte 0.70, konsole 22.12, rxvt-unicode 9.30 and st 0.9. A key a terminal keeps for itself
// (Shift+Insert pastes, Shift+PgUp scrolls, konsole's Shift+arrows) sent nothing and has no row.
// scripts/key-forms.sh records them all again.
std::vector<ModalEntry> ModalEntriesRunHere() {
  // What xterm, vte and konsole all sent, and alike in both modes.
  const std::vector<ModalKey> x_common = {
      Both("Insert", "\x1b[2~", X(82)),
      Both("Delete", "\x1b[3~", X(83)),
      Both("Home", "\x1bOH", X(71)),
      Both("End", "\x1bOF", X(79)),
      Both("Prior", "\x1b[5~", X(73)),
      Both("Next", "\x1b[6~", X(81)),
      Both("Up", "\x1bOA", X(72)),
      Both("Down", "\x1bOB", X(80)),
      Both("Left", "\x1bOD", X(75)),
      Both("Right", "\x1bOC", X(77)),
      Both("shift+Delete", "\x1b[3;2~", X(83)),
      Both("ctrl+Delete", "\x1b[3;5~", X(83)),
      Both("ctrl+Home", "\x1b[1;5H", X(119)),
      Both("ctrl+End", "\x1b[1;5F", X(117)),
      Both("ctrl+Prior", "\x1b[5;5~", X(132)),
      Both("ctrl+Next", "\x1b[6;5~", X(118)),
      Both("ctrl+Up", "\x1b[1;5A", X(141)),
      Both("ctrl+Down", "\x1b[1;5B", X(145)),
      Both("ctrl+Left", "\x1b[1;5D", X(115)),
      Both("ctrl+Right", "\x1b[1;5C", X(116)),
      Both("KP_Insert", "\x1b[2~", X(82)),
      Both("KP_Delete", "\x1b[3~", X(83)),
      Both("KP_Home", "\x1bOH", X(71)),
      Both("KP_End", "\x1bOF", X(79)),
      Both("KP_Prior", "\x1b[5~", X(73)),
      Both("KP_Next", "\x1b[6~", X(81)),
      Both("KP_Up", "\x1bOA", X(72)),
      Both("KP_Down", "\x1bOB", X(80)),
      Both("KP_Left", "\x1bOD", X(75)),
      Both("KP_Right", "\x1bOC", X(77)),
      Both("shift+KP_Delete", "\x1b[3;2~", X(83)),
      Both("ctrl+KP_End", "\x1b[1;5F", X(117)),
      // With NumLock the digits, in application mode too.
      Both("KP_0", "0", "0"),
      Both("KP_1", "1", "1"),
      Both("KP_5", "5", "5"),
      Both("KP_7", "7", "7"),
      Both("KP_9", "9", "9"),
      Both("KP_Decimal", ".", "."),
  };
  // xterm's and vte's application keypad: SS3 for Enter and the signs, its centre ESC O E.
  const std::vector<ModalKey> ss3_signs = {
      {"KP_Enter", "\x1bOM", "\r", "\r", "\r"}, {"KP_Add", "\x1bOk", "+", "+", "+"},
      {"KP_Subtract", "\x1bOm", "-", "-", "-"}, {"KP_Multiply", "\x1bOj", "*", "*", "*"},
      {"KP_Divide", "\x1bOo", "/", "/", "/"},   Both("KP_Begin", "\x1bOE", X(76)),
  };
  const std::vector<ModalKey> shift_arrows = {
      Both("shift+Up", "\x1b[1;2A", X(72)),
      Both("shift+Down", "\x1b[1;2B", X(80)),
      Both("shift+Left", "\x1b[1;2D", X(75)),
      Both("shift+Right", "\x1b[1;2C", X(77)),
  };
  const std::vector<ModalKey> xterm = Joined(Joined(Joined(x_common, ss3_signs), shift_arrows),
                                             {
                                                 Both("shift+Home", "\x1b[1;2H", X(71)),
                                                 Both("shift+End", "\x1b[1;2F", X(79)),
                                                 Both("ctrl+Insert", "\x1b[2;5~", X(82)),
                                                 Both("shift+KP_Insert", "\x1b[2;2~", X(82)),
                                             });
  // konsole: Enter and the signs as on the main keyboard in both modes, its centre ESC [ E.
  const std::vector<ModalKey> konsole = Joined(x_common, {
                                                             Both("ctrl+Insert", "\x1b[2;5~", X(82)),
                                                             Both("KP_Begin", "\x1b[E", X(76)),
                                                             Both("KP_Enter", "\r", "\r"),
                                                             Both("KP_Add", "+", "+"),
                                                             Both("KP_Subtract", "-", "-"),
                                                             Both("KP_Multiply", "*", "*"),
                                                             Both("KP_Divide", "/", "/"),
                                                         });
  // rxvt-unicode: its own Home and End, Shift and Ctrl in the final byte; its application keypad
  // without NumLock sends the digits' forms, read as the digits (numeric mode, which the program
  // asks for, sends the cursor pad's). Its keypad centre without NumLock sends nothing in numeric mode.
  const std::vector<ModalKey> rxvt = {
      Both("Insert", "\x1b[2~", X(82)),
      Both("Delete", "\x1b[3~", X(83)),
      Both("Home", "\x1b[7~", X(71)),
      Both("End", "\x1b[8~", X(79)),
      Both("Prior", "\x1b[5~", X(73)),
      Both("Next", "\x1b[6~", X(81)),
      Both("Up", "\x1bOA", X(72)),
      Both("Left", "\x1bOD", X(75)),
      Both("shift+Delete", "\x1b[3$", X(83)),
      Both("shift+Home", "\x1b[7$", X(71)),
      Both("shift+End", "\x1b[8$", X(79)),
      Both("shift+Up", "\x1b[a", X(72)),
      Both("shift+Down", "\x1b[b", X(80)),
      Both("shift+Left", "\x1b[d", X(75)),
      Both("shift+Right", "\x1b[c", X(77)),
      Both("ctrl+Insert", "\x1b[2^", X(82)),
      Both("ctrl+Delete", "\x1b[3^", X(83)),
      Both("ctrl+Home", "\x1b[7^", X(119)),
      Both("ctrl+End", "\x1b[8^", X(117)),
      Both("ctrl+Prior", "\x1b[5^", X(132)),
      Both("ctrl+Next", "\x1b[6^", X(118)),
      Both("ctrl+Up", "\x1bOa", X(141)),
      Both("ctrl+Down", "\x1bOb", X(145)),
      Both("ctrl+Left", "\x1bOd", X(115)),
      Both("ctrl+Right", "\x1bOc", X(116)),
      {"KP_Insert", "\x1bOp", "0", "\x1b[2~", X(82)},
      {"KP_Delete", "\x1bOn", ".", "\x1b[3~", X(83)},
      {"KP_Home", "\x1bOw", "7", "\x1b[7~", X(71)},
      {"KP_End", "\x1bOq", "1", "\x1b[8~", X(79)},
      {"KP_Prior", "\x1bOy", "9", "\x1b[5~", X(73)},
      {"KP_Next", "\x1bOs", "3", "\x1b[6~", X(81)},
      {"KP_Up", "\x1bOx", "8", "\x1bOA", X(72)},
      {"KP_Down", "\x1bOr", "2", "\x1bOB", X(80)},
      {"KP_Left", "\x1bOt", "4", "\x1bOD", X(75)},
      {"KP_Right", "\x1bOv", "6", "\x1bOC", X(77)},
      {"KP_Enter", "\x1bOM", "\r", "\r", "\r"},
      {"KP_Add", "\x1bOk", "+", "+", "+"},
      {"KP_Divide", "\x1bOo", "/", "/", "/"},
      // Shift reverses NumLock in numeric mode, as on the PC; Ctrl+KP_End with the application
      // keypad is its 1.
      {"shift+KP_Delete", "\x1b[3$", X(83), "\x1bOn", "."},
      {"shift+KP_Insert", "\x1b[2$", X(82), "\x1bOp", "0"},
      {"ctrl+KP_End", "\x1bOq", "1", "\x1b[8^", X(117)},
      Both("KP_0", "0", "0"),
      Both("KP_7", "7", "7"),
      Both("KP_Decimal", ".", "."),
  };
  // st: its editing keys change with the keypad's mode; it has no Ctrl+Home of its own (Home's form).
  // Its numeric-mode Ctrl+Delete, ESC [ M, is the start of a mouse report and has no row.
  const std::vector<ModalKey> st =
      Joined(shift_arrows, {
                               {"Insert", "\x1b[2~", X(82), "\x1b[4h", X(82)},
                               {"Delete", "\x1b[3~", X(83), "\x1b[P", X(83)},
                               Both("Home", "\x1b[1~", X(71)),
                               Both("End", "\x1b[4~", X(79)),
                               Both("Prior", "\x1b[5~", X(73)),
                               Both("Up", "\x1bOA", X(72)),
                               {"shift+Delete", "\x1b[3;2~", X(83), "\x1b[2K", X(83)},
                               Both("shift+Home", "\x1b[1;2H", X(71)),
                               {"shift+End", "\x1b[1;2F", X(79), "\x1b[K", X(79)},
                               Both("shift+Prior", "\x1b[5;2~", X(73)),
                               Both("shift+Next", "\x1b[6;2~", X(81)),
                               {"ctrl+Insert", "\x1b[2;5~", X(82), "\x1b[L", X(82)},
                               Both("ctrl+Home", "\x1b[1~", X(71)),
                               {"ctrl+End", "\x1b[1;5F", X(117), "\x1b[J", X(117)},
                               Both("ctrl+Prior", "\x1b[5;5~", X(132)),
                               Both("ctrl+Left", "\x1b[1;5D", X(115)),
                               {"KP_Insert", "\x1b[2~", X(82), "\x1b[4h", X(82)},
                               {"KP_Delete", "\x1b[3~", X(83), "\x1b[P", X(83)},
                               Both("KP_Home", "\x1b[1~", X(71)),
                               Both("KP_End", "\x1b[4~", X(79)),
                               {"KP_Up", "\x1bOx", "8", "\x1bOA", X(72)},
                               {"KP_Left", "\x1bOt", "4", "\x1bOD", X(75)},
                               Both("KP_Begin", "\x1b[E", X(76)),
                               Both("KP_Enter", "\r", "\r"),
                               Both("KP_Add", "+", "+"),
                               Both("KP_Divide", "/", "/"),
                               {"shift+KP_Delete", "\x1b[3;2~", X(83), "\x1b[2K", X(83)},
                               {"shift+KP_Insert", "\x1b[2;2~", X(82), "\x1b[4l", X(82)},
                               {"ctrl+KP_End", "\x1b[1;5F", X(117), "\x1b[J", X(117)},
                               Both("KP_0", "0", "0"),
                               Both("KP_7", "7", "7"),
                           });
  // tmux 3.3a with a private server, the keys by tmux's names through send-keys into its pane, so
  // tmux's own forms; and screen 4.9 run in such a pane, passing tmux's on. In numeric mode tmux
  // sends the keypad's digits (and Enter as a line feed), screen its application forms still.
  std::vector<ModalKey> multiplexer = {
      Both("IC", "\x1b[2~", X(82)),         Both("DC", "\x1b[3~", X(83)),
      Both("Home", "\x1b[1~", X(71)),       Both("End", "\x1b[4~", X(79)),
      Both("PPage", "\x1b[5~", X(73)),      Both("NPage", "\x1b[6~", X(81)),
      Both("Up", "\x1bOA", X(72)),          Both("Down", "\x1bOB", X(80)),
      Both("Left", "\x1bOD", X(75)),        Both("Right", "\x1bOC", X(77)),
      Both("S-IC", "\x1b[2;2~", X(82)),     Both("S-DC", "\x1b[3;2~", X(83)),
      Both("S-Home", "\x1b[1;2H", X(71)),   Both("S-End", "\x1b[1;2F", X(79)),
      Both("S-PPage", "\x1b[5;2~", X(73)),  Both("S-NPage", "\x1b[6;2~", X(81)),
      Both("S-Up", "\x1b[1;2A", X(72)),     Both("S-Down", "\x1b[1;2B", X(80)),
      Both("S-Left", "\x1b[1;2D", X(75)),   Both("S-Right", "\x1b[1;2C", X(77)),
      Both("C-IC", "\x1b[2;5~", X(82)),     Both("C-DC", "\x1b[3;5~", X(83)),
      Both("C-Home", "\x1b[1;5H", X(119)),  Both("C-End", "\x1b[1;5F", X(117)),
      Both("C-PPage", "\x1b[5;5~", X(132)), Both("C-NPage", "\x1b[6;5~", X(118)),
      Both("C-Up", "\x1b[1;5A", X(141)),    Both("C-Down", "\x1b[1;5B", X(145)),
      Both("C-Left", "\x1b[1;5D", X(115)),  Both("C-Right", "\x1b[1;5C", X(116)),
      Both("BTab", "\x1b[Z", X(15)),
  };
  std::vector<ModalKey> tmux = multiplexer;
  std::vector<ModalKey> screen = multiplexer;
  const std::pair<const char*, char> keypad[] = {
      {"KP0", 'p'}, {"KP1", 'q'}, {"KP2", 'r'}, {"KP3", 's'}, {"KP4", 't'},
      {"KP5", 'u'}, {"KP6", 'v'}, {"KP7", 'w'}, {"KP8", 'x'}, {"KP9", 'y'},
      {"KP.", 'n'}, {"KP+", 'k'}, {"KP-", 'm'}, {"KP*", 'j'}, {"KP/", 'o'},
  };
  for (const auto& [name, final_byte] : keypad) {
    const std::string sent = std::string("\x1bO") + final_byte;
    const std::string key(1, name[2]);
    tmux.push_back({name, sent, key, key, key});
    screen.push_back(Both(name, sent, key));
  }
  tmux.push_back({"KPEnter", "\x1bOM", "\r", "\n", "\r"});
  screen.push_back(Both("KPEnter", "\x1bOM", "\r"));
  // The Linux console: Debian 12's kernel (6.1) on an emulated PC, VGA text and a PS/2 keyboard, its
  // built-in keymap, the keys sent by QEMU's names. Shift and Ctrl give the editing and cursor keys
  // nothing of their own (Shift+PgUp scrolls back). With the application keypad its keys are a
  // VT100's: digits, and the signs' row PF2 to PF4 (F2 to F4) with its comma for +.
  std::vector<ModalKey> console;
  const std::tuple<const char*, std::string, std::string> plain[] = {
      {"insert", "\x1b[2~", X(82)}, {"delete", "\x1b[3~", X(83)}, {"home", "\x1b[1~", X(71)},
      {"end", "\x1b[4~", X(79)},    {"pgup", "\x1b[5~", X(73)},   {"pgdn", "\x1b[6~", X(81)},
      {"up", "\x1bOA", X(72)},      {"down", "\x1bOB", X(80)},    {"left", "\x1bOD", X(75)},
      {"right", "\x1bOC", X(77)},
  };
  for (const auto& [name, sent, key] : plain) {
    console.push_back(Both(name, sent, key));
    console.push_back(Both(std::string("ctrl-") + name, sent, key));
    if (std::string(name) != "pgup" && std::string(name) != "pgdn")
      console.push_back(Both(std::string("shift-") + name, sent, key));
  }
  const std::vector<ModalKey> console_keypad = {
      {"kp_0", "\x1bOp", "0", "\x1b[2~", X(82)},
      {"kp_decimal", "\x1bOn", ".", "\x1b[3~", X(83)},
      {"kp_7", "\x1bOw", "7", "\x1b[1~", X(71)},
      {"kp_1", "\x1bOq", "1", "\x1b[4~", X(79)},
      {"kp_9", "\x1bOy", "9", "\x1b[5~", X(73)},
      {"kp_3", "\x1bOs", "3", "\x1b[6~", X(81)},
      {"kp_8", "\x1bOx", "8", "\x1bOA", X(72)},
      {"kp_4", "\x1bOt", "4", "\x1bOD", X(75)},
      {"kp_5", "\x1bOu", "5", "\x1b[G", X(76)},
      {"kp_enter", "\x1bOM", "\r", "\r", "\r"},
      {"kp_add", "\x1bOl", ",", "+", "+"},
      {"kp_subtract", "\x1bOS", X(62), "-", "-"},
      {"kp_multiply", "\x1bOR", X(61), "*", "*"},
      {"kp_divide", "\x1bOQ", X(60), "/", "/"},
      Both("shift-kp_decimal", "\x1b[3~", X(83)),
      {"ctrl-kp_1", "\x1bOq", "1", "\x1b[4~", X(79)},
      // With NumLock.
      {"kp_0", "\x1bOp", "0", "0", "0"},
      {"kp_5", "\x1bOu", "5", "5", "5"},
      {"kp_decimal", "\x1bOn", ".", ".", "."},
  };
  console.insert(console.end(), console_keypad.begin(), console_keypad.end());
  return {
      {"linux", console},          {"xterm-256color", xterm},
      {"xterm-xfree86", xterm},    {"vte-256color", Joined(Joined(x_common, ss3_signs), shift_arrows)},
      {"konsole", konsole},        {"rxvt-unicode", rxvt},
      {"st-256color", st},         {"tmux-256color", tmux},
      {"screen-256color", screen},
  };
}

TEST(TerminalDescriptions, KeysInBothKeypadModesAreThePcsKeys) {
  std::vector<ModalEntry> entries = ModalEntries();
  for (ModalEntry& entry : ModalEntriesRunHere()) entries.push_back(std::move(entry));
  for (const ModalEntry& entry : entries) {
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
