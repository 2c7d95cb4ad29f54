#include "terminal_text/key_decoder.h"

#include <gtest/gtest.h>

#include "support/input_events.h"

namespace duv {
namespace {

using testing::Char;
using testing::Chars;
using testing::Code;
using testing::FunctionKey;
using testing::kFirstNamedCode;
using testing::OtherCode;

std::string Show(const std::string& key) {
  std::string out;
  for (unsigned char c : key) out += std::to_string(c) + " ";
  return out;
}

const std::string kForeign = ExtendedKey(scan::kForeign);

// The capabilities of a terminal description that names every key NamedKeys() knows, each given
// its own code above curses' constants, as curses does.
int FakeCode(const std::string& capability) {
  const auto& keys = NamedKeys();
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].capability == capability) return kFirstNamedCode + 1 + static_cast<int>(i);
  return 0;
}
const TerminalKeyCodes kNamingEverything = KeyCodesOf(FakeCode);
InputEvent Named(const std::string& capability) { return OtherCode(FakeCode(capability)); }

TEST(DecodeKey, OrdinaryKeysAreOneByte) {
  const std::pair<InputEvent, std::string> cases[] = {
      {Char('a'), "a"},
      {Char('Z'), "Z"},
      {Char('5'), "5"},
      {Char(' '), " "},
      {Char('\r'), "\r"},
      {Char('\n'), "\r"},
      {Code(CursesKey::kEnter), "\r"},
      {Char(27), "\x1b"},
      {Char(8), "\b"},
      {Char(127), "\b"},
      {Code(CursesKey::kBackspace), "\b"},
      {Char('\t'), "\t"},
      {Char(3), "\x03"},
      {Char('~'), "~"},
      {Char(0x00E9), "\x82"},  // é
      {Char(0x00C7), "\x80"},  // Ç
      {Char(0x00A3), "\x9C"},  // £
      {Char(0x00A0), "\xFF"},  // no-break space
  };
  for (const auto& [event, key] : cases)
    EXPECT_EQ(Show(DecodeKey(event)), Show(key)) << "event " << event.value;
}

TEST(DecodeKey, KeyCodesAreTheKeysTheyName) {
  const std::pair<InputEvent, std::string> cases[] = {
      {Code(CursesKey::kUp), ExtendedKey(72)},
      {Code(CursesKey::kDown), ExtendedKey(80)},
      {Code(CursesKey::kLeft), ExtendedKey(75)},
      {Code(CursesKey::kRight), ExtendedKey(77)},
      {Code(CursesKey::kHome), ExtendedKey(71)},
      {Code(CursesKey::kEnd), ExtendedKey(79)},
      {Code(CursesKey::kPageUp), ExtendedKey(73)},
      {Code(CursesKey::kPageDown), ExtendedKey(81)},
      {Code(CursesKey::kInsert), ExtendedKey(82)},
      {Code(CursesKey::kDelete), ExtendedKey(83)},
      {Code(CursesKey::kBackTab), ExtendedKey(15)},
      // Function keys: F1 to F12, then curses' twelve with Shift, with Ctrl, with Ctrl+Shift (as
      // Ctrl), with Alt and with Alt+Shift (as Alt).
      {FunctionKey(1), ExtendedKey(59)},
      {FunctionKey(10), ExtendedKey(68)},
      {FunctionKey(11), ExtendedKey(133)},
      {FunctionKey(12), ExtendedKey(134)},
      {FunctionKey(13), ExtendedKey(84)},
      {FunctionKey(22), ExtendedKey(93)},
      {FunctionKey(23), ExtendedKey(135)},
      {FunctionKey(24), ExtendedKey(136)},
      {FunctionKey(25), ExtendedKey(94)},
      {FunctionKey(27), ExtendedKey(96)},
      {FunctionKey(34), ExtendedKey(103)},
      {FunctionKey(35), ExtendedKey(137)},
      {FunctionKey(36), ExtendedKey(138)},
      {FunctionKey(37), ExtendedKey(94)},
      {FunctionKey(48), ExtendedKey(138)},
      {FunctionKey(49), ExtendedKey(104)},
      {FunctionKey(58), ExtendedKey(113)},
      {FunctionKey(59), ExtendedKey(139)},
      {FunctionKey(60), ExtendedKey(140)},
      {FunctionKey(61), ExtendedKey(104)},
      {FunctionKey(63), ExtendedKey(106)},
      // The keypad's corners and centre in application mode are its digits.
      {Code(CursesKey::kKeypad7), "7"},
      {Code(CursesKey::kKeypad9), "9"},
      {Code(CursesKey::kKeypad1), "1"},
      {Code(CursesKey::kKeypad3), "3"},
      {Code(CursesKey::kKeypadCentre), ExtendedKey(76)},
  };
  for (const auto& [event, key] : cases)
    EXPECT_EQ(Show(DecodeKey(event)), Show(key)) << "code " << event.value;
}

TEST(DecodeKey, KeysTheTerminalDescriptionNames) {
  const std::pair<const char*, std::string> cases[] = {
      {"kLFT5", ExtendedKey(115)},
      {"kRIT5", ExtendedKey(116)},
      {"kHOM5", ExtendedKey(119)},
      {"kEND5", ExtendedKey(117)},
      {"kUP5", ExtendedKey(141)},
      {"kDN5", ExtendedKey(145)},
      {"kPRV5", ExtendedKey(132)},
      {"kNXT5", ExtendedKey(118)},
      {"kLFT6", ExtendedKey(115)},
      {"kLFT3", ExtendedKey(75)},
      {"kUP", ExtendedKey(72)},
      {"kDN", ExtendedKey(80)},
      {"kDC5", ExtendedKey(83)},
      {"kIC3", ExtendedKey(82)},
      {"kpZRO", "0"},
      {"kc2", "2"},
      {"kb1", "4"},
      {"kb3", "6"},
      {"ka2", "8"},
      {"kpADD", "+"},
      {"kpSUB", "-"},
      {"kpMUL", "*"},
      {"kpDIV", "/"},
      {"kpDOT", "."},
      {"kpCMA", ","},
      {"kp5", ExtendedKey(76)},
  };
  for (const auto& [capability, key] : cases)
    EXPECT_EQ(Show(DecodeKey(Named(capability), kNamingEverything)), Show(key)) << capability;
  // A description without them: their codes are foreign keys, never nothing.
  EXPECT_EQ(Show(DecodeKey(Named("kpADD"))), Show(kForeign));
}

// The terminal adapter binds each key curses decodes to the sequence the description gives it: the
// sequence, read as this decoder reads it, says which key it is.
TEST(DecodeKey, AKeyIsWhatTheDescriptionsSequenceForItSays) {
  const int eos = kFirstNamedCode + 500;  // curses' code for st's ked, Ctrl+End
  const std::pair<BoundKey, std::string> cases[] = {
      {{FunctionKey(13), "\x1b[1;2P"}, ExtendedKey(84)},  // xterm: Shift+F1
      {{FunctionKey(13), "\x1b[25~"}, ExtendedKey(86)},   // rxvt and the console: Shift+F3
      {{FunctionKey(13), "\x1bO2P"}, ExtendedKey(84)},    // konsole
      {{Code(CursesKey::kKeypadCentre), "\x1bOu"}, "5"},  // kb2 sent as the digit
      {{Code(CursesKey::kKeypadCentre), "\x1b[G"}, ExtendedKey(76)},
      {{Code(CursesKey::kKeypad7), "\x1b[1~"}, ExtendedKey(71)},  // st's ka1 is Home
      {{OtherCode(eos), "\x1b[1;5F"}, ExtendedKey(117)},
      {{OtherCode(kFirstNamedCode + 501), "\x1a"}, "\x1a"},  // the console's suspend key, Ctrl+Z
      // Named and bound: the sequence wins over the name.
      {{Named("kUP5"), "\x1bOa"}, ExtendedKey(141)},
  };
  for (const auto& [bound, key] : cases) {
    const TerminalKeyCodes codes = KeyCodesOf(FakeCode, {bound});
    EXPECT_EQ(Show(DecodeKey(bound.event, codes)), Show(key)) << Show(bound.sequence);
  }
  // A sequence that is no key leaves the key to its name: the mouse's report stays no key.
  const TerminalKeyCodes mouse = KeyCodesOf(FakeCode, {{Code(CursesKey::kNotAKey), "\x1b[M"}});
  EXPECT_TRUE(DecodeKey(Code(CursesKey::kNotAKey), mouse).empty());
  EXPECT_EQ(Show(DecodeKey(FunctionKey(13), mouse)), Show(ExtendedKey(84)));
}

TEST(NumericKeypadAfter, DeckpnmWhereTheKeypadModeHoldsDeckpam) {
  EXPECT_EQ(NumericKeypadAfter("\x1b[?1h\x1b="), "\x1b>");  // xterm, st, vte, screen
  EXPECT_EQ(NumericKeypadAfter("\x1b="), "\x1b>");          // rxvt
  EXPECT_EQ(NumericKeypadAfter("\x1b[?1h"), "");            // no keypad half
  EXPECT_EQ(NumericKeypadAfter(""), "");
}

TEST(DecodeKey, WhatIsNotAKeyGivesNothing) {
  for (InputEvent event : {Code(CursesKey::kNotAKey), Char(0), OtherCode(0)})
    EXPECT_TRUE(DecodeKey(event).empty()) << event.value;
}

TEST(DecodeKey, KeysThePcHasNoCodeForAreForeignKeys) {
  // Among them the glyphs of the control bytes: typing a note sign must not press Enter.
  for (int ch : {0x20AC, 0x00E3, 0x1F600, 0x266A, 0x263A, 0x2302, 0x0085})
    EXPECT_EQ(Show(DecodeKey(Char(ch))), Show(kForeign)) << ch;
  for (InputEvent event : {FunctionKey(0), FunctionKey(64), OtherCode(1), OtherCode(kFirstNamedCode + 500)})
    EXPECT_EQ(Show(DecodeKey(event, kNamingEverything)), Show(kForeign)) << event.value;
}

TEST(FunctionKeyScan, PcCodesWithModifiersAltBeforeCtrlBeforeShift) {
  // n, xterm modifier parameter, scan code.
  const std::tuple<int, int, int> cases[] = {
      {1, 1, 59},   {10, 1, 68},  {11, 1, 133}, {12, 1, 134}, {1, 2, 84},   {10, 2, 93}, {11, 2, 135},
      {12, 2, 136}, {1, 5, 94},   {10, 5, 103}, {11, 5, 137}, {12, 5, 138}, {1, 3, 104}, {10, 3, 113},
      {11, 3, 139}, {12, 3, 140}, {1, 6, 94},   {3, 7, 106},  {4, 4, 107},  {5, 8, 108}, {13, 1, 0},
  };
  for (auto [n, modifier, scan_code] : cases)
    EXPECT_EQ(FunctionKeyScan(n, modifier), scan_code) << n << ";" << modifier;
}

TEST(AltKey, TheScanCodeOfTheKeyUnderTheCharacter) {
  const std::pair<int, int> cases[] = {
      {'a', 30},  {'A', 30},  {'b', 48},  {'q', 16},  {'p', 25},     {'l', 38},  {'z', 44},
      {'m', 50},  {'x', 45},  {1, 30},    {26, 44},   {'1', 120},    {'9', 128}, {'0', 129},
      {'-', 130}, {'=', 131}, {'!', 120}, {')', 129}, {'+', 131},    {'[', 26},  {'}', 27},
      {';', 39},  {'"', 40},  {'`', 41},  {'\\', 43}, {'<', 51},     {'.', 52},  {'?', 53},
      {127, 14},  {8, 14},    {9, 165},   {13, 28},   {0x00E9, 255},
  };
  for (auto [ch, scan_code] : cases) EXPECT_EQ(Show(AltKey(ch)), Show(ExtendedKey(scan_code))) << ch;
  EXPECT_EQ(AltKey(' '), " ");
}

std::vector<std::string> FeedAll(KeyDecoder& decoder, const std::vector<InputEvent>& events, bool flush) {
  std::vector<std::string> keys;
  for (InputEvent e : events)
    for (const auto& k : decoder.Feed(e)) keys.push_back(Show(k));
  if (flush)
    for (const auto& k : decoder.Flush()) keys.push_back(Show(k));
  return keys;
}

// What a terminal sends for one key press, as curses hands it over, and the one key text it gives.
// Curses decodes what the terminal description names (the first column's code events); whatever it
// does not know arrives as characters and is decoded here.
struct KeyCase {
  const char* key;  // the key, by tmux's name where tmux has one
  std::vector<InputEvent> events;
  std::string expected;
};

std::vector<KeyCase> KeyPresses() {
  return {
      // The numeric keypad, application mode raw, application mode through curses, numeric mode.
      {"KP0 application", Chars("\x1bOp"), "0"},
      {"KP1 application", Chars("\x1bOq"), "1"},
      {"KP2 application", Chars("\x1bOr"), "2"},
      {"KP5 application", Chars("\x1bOu"), "5"},
      {"KP9 application", Chars("\x1bOy"), "9"},
      {"KP* application", Chars("\x1bOj"), "*"},
      {"KP+ application", Chars("\x1bOk"), "+"},
      {"KP, application", Chars("\x1bOl"), ","},
      {"KP- application", Chars("\x1bOm"), "-"},
      {"KP. application", Chars("\x1bOn"), "."},
      {"KP/ application", Chars("\x1bOo"), "/"},
      {"KPEnter application", Chars("\x1bOM"), "\r"},
      {"KP= application", Chars("\x1bOX"), "="},
      {"KP1 through curses", {Code(CursesKey::kKeypad1)}, "1"},
      {"KP7 through curses", {Code(CursesKey::kKeypad7)}, "7"},
      {"KP0 through curses", {Named("kpZRO")}, "0"},
      {"KP8 through curses", {Named("ka2")}, "8"},
      {"KP+ through curses", {Named("kpADD")}, "+"},
      {"KPEnter through curses", {Code(CursesKey::kEnter)}, "\r"},
      {"KP1 numeric", Chars("1"), "1"},
      {"KPEnter numeric", Chars("\n"), "\r"},
      {"KP- numeric", Chars("-"), "-"},
      {"KP5 without NumLock", Chars("\x1bOE"), ExtendedKey(76)},
      // Function keys with Shift, Ctrl and Alt, raw and through curses.
      {"S-F1", Chars("\x1b[1;2P"), ExtendedKey(84)},
      {"S-F5", Chars("\x1b[15;2~"), ExtendedKey(88)},
      {"S-F10", Chars("\x1b[21;2~"), ExtendedKey(93)},
      {"S-F11", Chars("\x1b[23;2~"), ExtendedKey(135)},
      {"S-F12", Chars("\x1b[24;2~"), ExtendedKey(136)},
      {"C-F1", Chars("\x1b[1;5P"), ExtendedKey(94)},
      {"C-F3", Chars("\x1b[1;5R"), ExtendedKey(96)},
      {"C-F10", Chars("\x1b[21;5~"), ExtendedKey(103)},
      {"C-F11", Chars("\x1b[23;5~"), ExtendedKey(137)},
      {"C-F12", Chars("\x1b[24;5~"), ExtendedKey(138)},
      {"M-F1", Chars("\x1b[1;3P"), ExtendedKey(104)},
      {"M-F10", Chars("\x1b[21;3~"), ExtendedKey(113)},
      {"M-F11", Chars("\x1b[23;3~"), ExtendedKey(139)},
      {"M-F12", Chars("\x1b[24;3~"), ExtendedKey(140)},
      {"C-S-F1", Chars("\x1b[1;6P"), ExtendedKey(94)},
      {"S-F1 through curses", {FunctionKey(13)}, ExtendedKey(84)},
      {"C-F3 through curses", {FunctionKey(27)}, ExtendedKey(96)},
      {"M-F1 through curses", {FunctionKey(49)}, ExtendedKey(104)},
      // Alt with a character: Escape and the character in one burst.
      {"M-a",
       Chars("\x1b"
             "a"),
       ExtendedKey(30)},
      {"M-b",
       Chars("\x1b"
             "b"),
       ExtendedKey(48)},
      {"M-A",
       Chars("\x1b"
             "A"),
       ExtendedKey(30)},
      {"M-z",
       Chars("\x1b"
             "z"),
       ExtendedKey(44)},
      {"M-1",
       Chars("\x1b"
             "1"),
       ExtendedKey(120)},
      {"M-/", Chars("\x1b/"), ExtendedKey(53)},
      {"M-C-a", Chars("\x1b\x01"), ExtendedKey(30)},
      {"M-BSpace", Chars("\x1b\x7f"), ExtendedKey(14)},
      {"M-Enter", Chars("\x1b\r"), ExtendedKey(28)},
      {"M-Space", Chars("\x1b "), " "},
      // A character the code page lacks.
      {"\u20AC", Chars("\u20AC"), kForeign},
      {"\u266A", Chars("\u266A"), kForeign},
      // The keys decoded before, as they were.
      {"C-Left", Chars("\x1b[1;5D"), ExtendedKey(115)},
      {"C-Right", Chars("\x1b[1;5C"), ExtendedKey(116)},
      {"C-End", Chars("\x1b[1;5F"), ExtendedKey(117)},
      {"C-Home", Chars("\x1b[1;5H"), ExtendedKey(119)},
      {"C-Up", Chars("\x1b[1;5A"), ExtendedKey(141)},
      {"C-Down", Chars("\x1b[1;5B"), ExtendedKey(145)},
      {"Up", Chars("\x1b[A"), ExtendedKey(72)},
      {"Left", Chars("\x1b[D"), ExtendedKey(75)},
      {"S-Left", Chars("\x1b[1;2D"), ExtendedKey(75)},
      {"M-Right", Chars("\x1b[1;3C"), ExtendedKey(77)},
      {"Home", Chars("\x1b[H"), ExtendedKey(71)},
      {"End", Chars("\x1b[F"), ExtendedKey(79)},
      {"Up SS3", Chars("\x1bOA"), ExtendedKey(72)},
      {"Home SS3", Chars("\x1bOH"), ExtendedKey(71)},
      {"F1", Chars("\x1bOP"), ExtendedKey(59)},
      {"F4", Chars("\x1bOS"), ExtendedKey(62)},
      {"C-Left rxvt", Chars("\x1bOd"), ExtendedKey(115)},
      {"IC", Chars("\x1b[2~"), ExtendedKey(82)},
      {"DC", Chars("\x1b[3~"), ExtendedKey(83)},
      {"PPage", Chars("\x1b[5~"), ExtendedKey(73)},
      {"NPage", Chars("\x1b[6~"), ExtendedKey(81)},
      {"Home ~", Chars("\x1b[1~"), ExtendedKey(71)},
      {"End ~", Chars("\x1b[4~"), ExtendedKey(79)},
      {"Home 7~", Chars("\x1b[7~"), ExtendedKey(71)},
      {"End 8~", Chars("\x1b[8~"), ExtendedKey(79)},
      {"C-Home ~", Chars("\x1b[1;5~"), ExtendedKey(119)},
      {"C-End ~", Chars("\x1b[4;5~"), ExtendedKey(117)},
      {"C-PPage", Chars("\x1b[5;5~"), ExtendedKey(132)},
      {"F1 ~", Chars("\x1b[11~"), ExtendedKey(59)},
      {"F5", Chars("\x1b[15~"), ExtendedKey(63)},
      {"F6", Chars("\x1b[17~"), ExtendedKey(64)},
      {"F10", Chars("\x1b[21~"), ExtendedKey(68)},
      {"F11", Chars("\x1b[23~"), ExtendedKey(133)},
      {"F12", Chars("\x1b[24~"), ExtendedKey(134)},
      {"BTab", Chars("\x1b[Z"), ExtendedKey(15)},
      // The keypad without NumLock in numeric mode: the cursor pad's keys, the centre its own.
      {"KP5 without NumLock, xterm and vte", Chars("\x1b[E"), ExtendedKey(76)},
      {"KP5 without NumLock, console", Chars("\x1b[G"), ExtendedKey(76)},
      {"KP1 without NumLock, rxvt", Chars("\x1b[8~"), ExtendedKey(79)},
      {"KP7 without NumLock, rxvt", Chars("\x1b[7~"), ExtendedKey(71)},
      {"KP4 without NumLock", Chars("\x1b[D"), ExtendedKey(75)},
      // rxvt marks Shift, Ctrl and Ctrl+Shift by the final byte, and counts Shift+F3 on from F12.
      {"C-F1 rxvt", Chars("\x1b[11^"), ExtendedKey(94)},
      {"C-F10 rxvt", Chars("\x1b[21^"), ExtendedKey(103)},
      {"C-F12 rxvt", Chars("\x1b[24^"), ExtendedKey(138)},
      {"S-F11 rxvt", Chars("\x1b[23$"), ExtendedKey(135)},
      {"S-F12 rxvt", Chars("\x1b[24$"), ExtendedKey(136)},
      {"C-S-F1 rxvt", Chars("\x1b[11@"), ExtendedKey(94)},
      {"S-F3 rxvt", Chars("\x1b[25~"), ExtendedKey(86)},
      {"S-F10 rxvt", Chars("\x1b[34~"), ExtendedKey(93)},
      {"C-S-F3 rxvt", Chars("\x1b[25^"), ExtendedKey(96)},
      {"C-End rxvt", Chars("\x1b[8^"), ExtendedKey(117)},
      {"C-Home rxvt", Chars("\x1b[7^"), ExtendedKey(119)},
      {"S-IC rxvt", Chars("\x1b[2$"), ExtendedKey(82)},
      {"S-Left rxvt", Chars("\x1b[d"), ExtendedKey(75)},
      {"S-Up rxvt", Chars("\x1b[a"), ExtendedKey(72)},
      {"C-Up rxvt", Chars("\x1bOa"), ExtendedKey(141)},
      {"C-Down rxvt", Chars("\x1bOb"), ExtendedKey(145)},
      // rxvt's Alt: Escape before the key's own sequence.
      {"M-F1 rxvt", Chars("\x1b\x1b[11~"), ExtendedKey(104)},
      {"M-F12 rxvt", Chars("\x1b\x1b[24~"), ExtendedKey(140)},
      {"C-M-F1 rxvt", Chars("\x1b\x1b[11^"), ExtendedKey(104)},
      {"M-Left rxvt", Chars("\x1b\x1b[D"), ExtendedKey(75)},
      {"M-Up rxvt", Chars("\x1b\x1bOA"), ExtendedKey(72)},
      {"M-F1 rxvt through curses", {Char(27), FunctionKey(1)}, ExtendedKey(104)},
      {"M-Left rxvt through curses", {Char(27), Code(CursesKey::kLeft)}, ExtendedKey(75)},
      // SS3 with a modifier, as konsole and xterm-xfree86 send their modified F1 to F4.
      {"S-F1 SS3", Chars("\x1bO2P"), ExtendedKey(84)},
      {"C-F1 SS3", Chars("\x1bO5P"), ExtendedKey(94)},
      {"M-F4 SS3", Chars("\x1bO3S"), ExtendedKey(107)},
      {"C-S-F2 SS3", Chars("\x1bO6Q"), ExtendedKey(95)},
      // The Linux console's F1 to F5.
      {"F1 console", Chars("\x1b[[A"), ExtendedKey(59)},
      {"F5 console", Chars("\x1b[[E"), ExtendedKey(63)},
      // st's editing keys with the keypad in numeric mode; F1 with a modifier keeps its own.
      {"DC st numeric", Chars("\x1b[P"), ExtendedKey(83)},
      {"S-DC st numeric", Chars("\x1b[2K"), ExtendedKey(83)},
      {"IC st numeric", Chars("\x1b[4h"), ExtendedKey(82)},
      {"S-IC st numeric", Chars("\x1b[4l"), ExtendedKey(82)},
      {"C-IC st numeric", Chars("\x1b[L"), ExtendedKey(82)},
      {"C-End st numeric", Chars("\x1b[J"), ExtendedKey(117)},
      {"S-End st numeric", Chars("\x1b[K"), ExtendedKey(79)},
      {"S-Home st numeric", Chars("\x1b[2J"), ExtendedKey(71)},
      {"S-F1 older xterm", Chars("\x1b[2P"), ExtendedKey(84)},
      {"F1 with its parameter", Chars("\x1b[1P"), ExtendedKey(59)},
  };
}

TEST(KeyDecoder, EachKeyPressIsOneKeyText) {
  for (const KeyCase& c : KeyPresses()) {
    KeyDecoder decoder(kNamingEverything);
    auto keys = FeedAll(decoder, c.events, false);
    EXPECT_FALSE(decoder.pending()) << c.key;
    EXPECT_EQ(keys, std::vector<std::string>{Show(c.expected)}) << c.key;
  }
}

// An event and how long the terminal took to send it after the one before.
struct Timed {
  InputEvent event;
  int waited_ms = 0;
};

TEST(KeyDecoder, EscapeAndWhatFollowsWithinOneBurstAreAltWithIt) {
  struct Case {
    const char* what;
    std::vector<Timed> events;  // then nothing more: flushed
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"Escape alone", {{Char(27)}}, {"\x1b"}},
      {"Escape, then a letter later", {{Char(27)}, {Char('x'), 50}}, {"\x1b", "x"}},
      {"Escape and a letter at once", {{Char(27)}, {Char('x'), 0}}, {ExtendedKey(45)}},
      {"Escape twice", {{Char(27)}, {Char(27), 0}}, {"\x1b", "\x1b"}},
      {"Escape twice, apart", {{Char(27)}, {Char(27), 50}}, {"\x1b", "\x1b"}},
      {"Escape three times", {{Char(27)}, {Char(27)}, {Char(27)}}, {"\x1b", "\x1b", "\x1b"}},
      // Before a key curses decoded itself: Alt with it; Alt leaves the arrows as they are.
      {"Escape and F1 at once", {{Char(27)}, {FunctionKey(1), 0}}, {ExtendedKey(104)}},
      {"Escape and Shift+F12 at once", {{Char(27)}, {FunctionKey(24), 1}}, {ExtendedKey(140)}},
      {"Escape, then F1 later", {{Char(27)}, {FunctionKey(1), 50}}, {"\x1b", ExtendedKey(59)}},
      {"Escape and Up at once", {{Char(27)}, {Code(CursesKey::kUp), 0}}, {ExtendedKey(72)}},
      {"Escape, then Up later", {{Char(27)}, {Code(CursesKey::kUp), 50}}, {"\x1b", ExtendedKey(72)}},
      // Escape and [ or O, then nothing more: Alt+[ and Alt+O; then a letter later is a letter.
      {"Alt+[", {{Char(27)}, {Char('[')}}, {ExtendedKey(26)}},
      {"Alt+O", {{Char(27)}, {Char('O')}}, {ExtendedKey(24)}},
      {"Alt+[, then A later", {{Char(27)}, {Char('[')}, {Char('A'), 50}}, {ExtendedKey(26), "A"}},
      {"Escape, Escape and [", {{Char(27)}, {Char(27)}, {Char('[')}}, {"\x1b", ExtendedKey(26)}},
      // A sequence cut by a pause is not put together across it.
      {"ESC [ 1 ; 5, then D later",
       {{Char(27)}, {Char('[')}, {Char('1')}, {Char(';')}, {Char('5')}, {Char('D'), 50}},
       {"D"}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    for (const Timed& t : c.events)
      for (const auto& k : decoder.Feed(t.event, std::chrono::milliseconds(t.waited_ms)))
        keys.push_back(Show(k));
    for (const auto& k : decoder.Flush()) keys.push_back(Show(k));
    std::vector<std::string> expected;
    for (const std::string& k : c.keys) expected.push_back(Show(k));
    EXPECT_EQ(keys, expected) << c.what;
    EXPECT_FALSE(decoder.pending()) << c.what;
  }
}

TEST(KeyDecoder, BrokenOrUnknownSequencesTypeNothing) {
  KeyDecoder decoder;
  // Unknown final byte.
  EXPECT_TRUE(FeedAll(decoder, Chars("\x1b[99~"), false).empty());
  EXPECT_TRUE(FeedAll(decoder, Chars("\x1b[1;5X"), false).empty());
  // Unfinished and flushed.
  EXPECT_TRUE(FeedAll(decoder, Chars("\x1b[1;5"), true).empty());
  // Interrupted by a key curses decoded: the sequence is dropped, the key kept.
  EXPECT_EQ(FeedAll(decoder, {Char(27), Char('['), Char('1'), Code(CursesKey::kDelete)}, false),
            std::vector<std::string>{Show(ExtendedKey(83))});
  // Numbers no key has, however long: nothing, and the decoder is ready for what follows.
  for (const char* seq : {"\x1b[99999999999~", "\x1b[1;99999999999D", "\x1bO99999999999P", "\x1b[1;2;5D",
                          "\x1b[?1;2c", "\x1b[[Z"}) {
    EXPECT_TRUE(FeedAll(decoder, Chars(seq), false).empty()) << Show(seq);
    EXPECT_FALSE(decoder.pending()) << Show(seq);
  }
  EXPECT_EQ(FeedAll(decoder, Chars("a"), false), std::vector<std::string>{Show("a")});
  // An endless parameter run is dropped and decoding carries on.
  auto events = Chars("\x1b[" + std::string(40, '1'));
  events.push_back(Char('a'));
  EXPECT_TRUE(FeedAll(decoder, events, false).empty());
  decoder.Reset();
  EXPECT_FALSE(decoder.pending());
  // Plain text after it all decodes as typed.
  EXPECT_EQ(FeedAll(decoder, Chars("ok"), false), (std::vector<std::string>{Show("o"), Show("k")}));
}

}  // namespace
}  // namespace duv
