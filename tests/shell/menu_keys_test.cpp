// Key presses as terminals send them, through the keyboard's decoding, at the main menu and in a
// typed line: each press is one choice or one wrong-key tone at the menu, and one character or one
// refusal in a line.
#include <gtest/gtest.h>

#include "screen/prompt_line.h"
#include "shell/main_menu.h"
#include "support/input_events.h"
#include "support/test_station.h"
#include "terminal_text/key_decoder.h"

namespace duv {
namespace {

using testing::Char;
using testing::Chars;
using testing::Code;
using testing::FunctionKey;
using testing::kFirstNamedCode;
using testing::OtherCode;
using testing::TestStation;

// The keypad keys an xterm description names beyond curses' constants, at the codes curses would
// give them.
int XtermCode(const std::string& capability) {
  const char* names[] = {"kpZRO", "kc2", "kb1", "kb3", "ka2", "kpADD", "kpSUB", "kpMUL", "kpDIV", "kpDOT"};
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
    if (capability == names[i]) return kFirstNamedCode + 1 + i;
  return 0;
}

std::vector<std::string> Decode(const std::vector<InputEvent>& events) {
  KeyDecoder decoder(KeyCodesOf(XtermCode));
  std::vector<std::string> keys;
  for (InputEvent e : events)
    for (std::string& k : decoder.Feed(e)) keys.push_back(std::move(k));
  for (std::string& k : decoder.Flush()) keys.push_back(std::move(k));
  return keys;
}

struct KeyPress {
  const char* name;
  std::vector<InputEvent> events;
  int choice;         // at the menu; 0: a wrong key
  const char* typed;  // what a line typed as this key alone holds; nullptr: refused
};

std::vector<KeyPress> Presses() {
  return {
      {"KP1 application", Chars("\x1bOq"), 1, "1"},
      {"KP1 through curses", {Code(CursesKey::kKeypad1)}, 1, "1"},
      {"KP1 numeric", Chars("1"), 1, "1"},
      {"KP3 through curses", {Code(CursesKey::kKeypad3)}, 3, "3"},
      {"KP2 through curses", {OtherCode(kFirstNamedCode + 2)}, 2, "2"},
      {"KP4 application", Chars("\x1bOt"), 4, "4"},
      {"KP5 application", Chars("\x1bOu"), 5, "5"},
      {"KP0 application", Chars("\x1bOp"), 0, "0"},
      {"KP0 through curses", {OtherCode(kFirstNamedCode + 1)}, 0, "0"},
      {"KP7 through curses", {Code(CursesKey::kKeypad7)}, 0, "7"},
      {"KP9 application", Chars("\x1bOy"), 0, "9"},
      {"KP. application", Chars("\x1bOn"), 0, "."},
      {"KP+ through curses", {OtherCode(kFirstNamedCode + 6)}, 0, "+"},
      {"KP- application", Chars("\x1bOm"), 0, "-"},
      {"KP* application", Chars("\x1bOj"), 0, "*"},
      {"KP/ application", Chars("\x1bOo"), 0, "/"},
      {"S-F1", Chars("\x1b[1;2P"), 0, nullptr},
      {"S-F1 through curses", {FunctionKey(13)}, 0, nullptr},
      {"S-F12 through curses", {FunctionKey(24)}, 0, nullptr},
      {"C-F3", Chars("\x1b[1;5R"), 0, nullptr},
      {"C-F3 through curses", {FunctionKey(27)}, 0, nullptr},
      {"C-F12 through curses", {FunctionKey(36)}, 0, nullptr},
      {"M-F1 through curses", {FunctionKey(49)}, 0, nullptr},
      {"C-S-F1 through curses", {FunctionKey(37)}, 0, nullptr},
      {"M-a",
       Chars("\x1b"
             "a"),
       0, nullptr},
      {"M-5",
       Chars("\x1b"
             "5"),
       0, nullptr},
      {"M-[ alone", Chars("\x1b["), 0, nullptr},
      {"\u20AC", Chars("\u20AC"), 0, nullptr},
      {"a key only the terminal names", {OtherCode(kFirstNamedCode + 100)}, 0, nullptr},
      {"F1", Chars("\x1bOP"), 0, nullptr},
      {"Up", Chars("\x1b[A"), 0, nullptr},
      {"x", Chars("x"), 0, "x"},
  };
}

TEST(KeysAtTheMainMenu, EachPressIsOneChoiceOrOneShortTone) {
  for (const KeyPress& press : Presses()) {
    SCOPED_TRACE(press.name);
    const std::vector<std::string> keys = Decode(press.events);
    ASSERT_EQ(keys.size(), 1u);
    TestStation st;
    st.keyboard.Press(keys[0]);
    st.keyboard.Type("5");
    EXPECT_EQ(MainMenu(st.ctx), press.choice == 0 ? 5 : press.choice);
    ASSERT_EQ(st.speaker.tones.size(), press.choice == 0 ? 1u : 0u);
    for (const auto& tone : st.speaker.tones) {
      EXPECT_EQ(tone.frequency, 500);
      EXPECT_NEAR(tone.length.count(), 1e6 / 18.2, 1);
    }
    EXPECT_EQ(st.display.bells, 0) << "the menu answers with its tone, not the bell";
  }
}

TEST(KeysInATypedLine, EachPressIsOneCharacterOrOneRefusal) {
  for (const KeyPress& press : Presses()) {
    SCOPED_TRACE(press.name);
    TestStation st;
    st.console.SetColor(7, 1);
    st.console.ClearScreen();
    st.console.Locate(10, 1);
    for (const std::string& key : Decode(press.events)) st.keyboard.Press(key);
    st.keyboard.Type("\r");
    const std::string line = PromptLine(st.console, "Enter Mhz", true);
    EXPECT_EQ(line, press.typed ? press.typed : "");
    EXPECT_EQ(st.display.bells, press.typed ? 0 : 1);
    EXPECT_TRUE(st.speaker.tones.empty());
  }
  // A frequency typed on the keypad in application mode, ended with the keypad's Enter.
  TestStation st;
  for (std::string_view bytes : {"\x1bOq", "\x1bOt", "\x1bOn", "\x1bOp", "\x1bOw", "\x1bOu", "\x1bOM"})
    for (const std::string& key : Decode(Chars(bytes))) st.keyboard.Press(key);
  EXPECT_EQ(PromptLine(st.console, "Enter Mhz", true), "14.075");
}

}  // namespace
}  // namespace duv
