// The keyboard and the cues through the real program, with tmux's own key names and with the raw
// sequences other terminals send: the keypad with and without NumLock, the function keys with
// Shift, Ctrl and Alt in xterm's, rxvt's, konsole's, st's and the console's forms, Alt with a
// letter, a character the code page lacks; what the operator sees before a tone sounds, the typing cursor's
// shapes, the close-down after Ctrl+C, and a change another program makes to the log between screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "logbook_steps.h"
#include "tmux_session.h"

namespace duv::e2e {
namespace {

constexpr char kBel = '\x07';
using Env = std::map<std::string, std::string>;

struct Logbook : LogFolder {
  explicit Logbook(std::map<std::string, std::string> env = {}, const std::string& log = "")
      : LogFolder(log) {
    tm = std::make_unique<TmuxSession>(std::vector<std::string>{DUVLOG_BINARY}, dir.path(), std::move(env));
  }

  // What the program has written to the terminal since Watch().
  void Watch() { tm->PipeOutputTo(output); }
  std::string Output() const { return ReadFileBytes(output); }
  int BelsWritten() const {
    const std::string out = Output();
    return static_cast<int>(std::count(out.begin(), out.end(), kBel));
  }
  // Waits until the output holds `count` bells, then a little longer for any that follow.
  int BelsAfterSettling(int count) {
    const auto deadline = std::chrono::steady_clock::now() + kDefaultWait;
    while (BelsWritten() < count && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return BelsWritten();
  }

  std::filesystem::path output = dir.path() / "terminal-output";
  std::unique_ptr<TmuxSession> tm;
};

// Two kinds of terminal description: one whose keypad mode (smkx) asks for the application keypad,
// which the program takes back at once, and one whose keypad mode never asks for it. The keypad is
// in numeric mode under both.
struct KeypadMode {
  const char* name;
  bool application;
};
constexpr KeypadMode kKeypadModes[] = {{"keypad mode with the application keypad", true},
                                       {"keypad mode without it", false}};

std::map<std::string, std::string> EnvFor(const KeypadMode& mode, const TempDir& dir) {
  if (mode.application) return {};
  return NumericKeypadTerminal(dir);
}

TEST(Keys, KeypadOneAtTheMainMenuOpensEnterEditWithoutATone) {
  for (const KeypadMode& mode : kKeypadModes) {
    SCOPED_TRACE(mode.name);
    TempDir terminal_dir;
    Logbook book(EnvFor(mode, terminal_dir));
    ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
    EXPECT_EQ(book.tm->Format("#{keypad_flag}"), "0");
    book.Watch();
    book.tm->SendKey("KP1");
    EXPECT_TRUE(book.tm->WaitForText("(1) Add New Data")) << book.tm->Screen();
    book.tm->SendKey("KP2");
    EXPECT_TRUE(book.tm->WaitForText("WHAT CALLSIGN? ")) << book.tm->Screen();
    EXPECT_EQ(book.BelsAfterSettling(0), 0);
  }
}

TEST(Keys, EveryOtherKeyAtTheMainMenuSoundsOneTone) {
  const char* const keys[] = {"S-F1",   "S-F10", "S-F12", "C-F3", "C-F12", "M-F1", "M-F12",
                              "C-S-F1", "M-a",   "M-z",   "KP0",  "KP9",   "KP*",  "KP/"};
  Logbook book;
  ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
  book.Watch();
  int bels = 0;
  for (const char* key : keys) {
    book.tm->SendKey(key);
    EXPECT_EQ(book.BelsAfterSettling(bels + 1), bels + 1) << key;
    bels = book.BelsWritten();
  }
  // A character the code page cannot hold: the menu's own tone, once.
  book.tm->SendKeys("\u20AC");
  EXPECT_EQ(book.BelsAfterSettling(bels + 1), bels + 1) << "\u20AC";
  EXPECT_TRUE(MenuShown(book.tm->Screen())) << "no key chose anything\n" << book.tm->Screen();
}

TEST(Keys, AFrequencyTypedOnTheKeypadIsStored) {
  for (const KeypadMode& mode : kKeypadModes) {
    SCOPED_TRACE(mode.name);
    TempDir terminal_dir;
    Logbook book(EnvFor(mode, terminal_dir));
    OpenNewContactForm(*book.tm);
    AnswerForm(*book.tm, {"k1abc", "fn42", "", ""});
    ASSERT_TRUE(book.tm->WaitForText(kFormPrompts[4])) << book.tm->Screen();
    for (const char* key : {"KP1", "KP4", "KP.", "KP0", "KP7", "KP5"}) book.tm->SendKey(key);
    ASSERT_TRUE(book.tm->WaitForText("Enter Mhz ? 14.075")) << book.tm->Screen();
    book.tm->SendKey("KPEnter");
    AnswerForm(*book.tm, {"ft8", "y"}, 5);
    ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
    ASSERT_EQ(book.LogBytes().size(), 45u);
    EXPECT_EQ(book.LogBytes().substr(33, 7), "14.075 ");
  }
}

TEST(Keys, ExtendedKeysInATypedLineAreRefusedWithTheBellAndTypeNothing) {
  Logbook book;
  OpenNewContactForm(*book.tm);
  book.tm->SendKeys("k1");
  ASSERT_TRUE(book.tm->WaitForText("? k1")) << book.tm->Screen();
  book.Watch();
  int bels = 0;
  for (const char* key : {"M-a", "S-F1", "C-F3"}) {
    book.tm->SendKey(key);
    EXPECT_EQ(book.BelsAfterSettling(bels + 1), bels + 1) << key;
    bels = book.BelsWritten();
  }
  book.tm->SendKeys("\u20AC");
  EXPECT_EQ(book.BelsAfterSettling(bels + 1), bels + 1);
  book.tm->SendKeys("x");
  EXPECT_TRUE(book.tm->WaitForText("Enter Call Sign ? k1x ")) << book.tm->Screen();
}

// Raw key sequences as a terminal of one type sends them, with TERM set to that type, so that curses
// decodes what the terminal's own description names and the program the rest.
struct RawKey {
  const char* name;
  const char* bytes;
};

// Each key at the main menu: one tone, nothing chosen.
void ExpectOneToneEach(Logbook& book, const std::vector<RawKey>& keys) {
  ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
  book.Watch();
  int bels = 0;
  for (const RawKey& key : keys) {
    book.tm->SendBytes(key.bytes);
    EXPECT_EQ(book.BelsAfterSettling(bels + 1), bels + 1) << key.name;
    bels = book.BelsWritten();
  }
  EXPECT_TRUE(MenuShown(book.tm->Screen())) << "no key chose anything\n" << book.tm->Screen();
  EXPECT_FALSE(book.tm->ExitStatus());
}

// The keypad's keys without NumLock, as each terminal sends them with the keypad in numeric mode.
struct NumLockOffKeypad {
  const char* term;
  const char *home, *end, *left, *down, *centre;
};
constexpr NumLockOffKeypad kNumLockOff[] = {
    {"xterm-256color", "\x1bOH", "\x1bOF", "\x1bOD", "\x1bOB", "\x1bOE"},
    {"rxvt-unicode", "\x1b[7~", "\x1b[8~", "\x1b[D", "\x1b[B", "\x1b[E"},
    {"st-256color", "\x1b[H", "\x1b[4~", "\x1bOD", "\x1bOB", "\x1b[E"},
    {"linux", "\x1b[1~", "\x1b[4~", "\x1b[D", "\x1b[B", "\x1b[G"},
};

TEST(Keys, TheKeypadWithoutNumLockIsTheCursorPadAtTheMenuAndInALine) {
  for (const NumLockOffKeypad& pad : kNumLockOff) {
    SCOPED_TRACE(pad.term);
    Logbook book(Env{{"TERM", pad.term}});
    // Keypad 5, 1, 2 and 4 must neither quit nor choose.
    ExpectOneToneEach(
        book,
        {{"KP5", pad.centre}, {"KP1", pad.end}, {"KP2", pad.down}, {"KP4", pad.left}, {"KP7", pad.home}});
    if (HasFailure()) return;
    EXPECT_EQ(book.tm->Format("#{keypad_flag}"), "0");
    OpenNewContactForm(*book.tm);
    book.tm->SendKeys("k1abc");
    ASSERT_TRUE(book.tm->WaitForText("? k1abc")) << book.tm->Screen();
    book.tm->SendBytes(pad.left);
    book.tm->SendBytes(pad.left);
    book.tm->SendKeys("X");
    ASSERT_TRUE(book.tm->WaitForText("? k1aXc ")) << book.tm->Screen();
    book.tm->SendBytes(pad.home);
    book.tm->SendKeys("Y");
    ASSERT_TRUE(book.tm->WaitForText("? Y1aXc ")) << book.tm->Screen();
    book.tm->SendBytes(pad.end);
    book.tm->SendKeys("Z");
    ASSERT_TRUE(book.tm->WaitForText("? Y1aXcZ ")) << book.tm->Screen();
    // The centre key types nothing; the application keypad's digit, sent anyway, types its digit.
    const int bels = book.BelsWritten();
    book.tm->SendBytes(pad.centre);
    EXPECT_EQ(book.BelsAfterSettling(bels + 1), bels + 1);
    book.tm->SendBytes("\x1bOw");
    EXPECT_TRUE(book.tm->WaitForText("Enter Call Sign ? Y1aXcZ7 ")) << book.tm->Screen();
  }
}

TEST(Keys, RxvtsModifiedKeysAreOneKeyEach) {
  Logbook book(Env{{"TERM", "rxvt-unicode"}});
  ExpectOneToneEach(book, {{"C-F1", "\x1b[11^"},
                           {"C-F12", "\x1b[24^"},
                           {"S-F11", "\x1b[23$"},
                           {"C-S-F2", "\x1b[12@"},
                           {"S-F3", "\x1b[25~"},
                           {"M-F1", "\x1b\x1b[11~"},
                           {"M-F12", "\x1b\x1b[24~"},
                           {"M-Left", "\x1b\x1b[D"},
                           {"M-Up", "\x1b\x1b[A"},
                           {"C-End", "\x1b[8^"},
                           {"M-a",
                            "\x1b"
                            "a"}});
  if (HasFailure()) return;
  OpenNewContactForm(*book.tm);
  book.tm->SendKeys("k1abc");
  ASSERT_TRUE(book.tm->WaitForText("? k1abc")) << book.tm->Screen();
  // Alt with a key is that one key: the Escape in front of it erases nothing.
  const int bels = book.BelsWritten();
  book.tm->SendBytes("\x1b[11^");
  EXPECT_EQ(book.BelsAfterSettling(bels + 1), bels + 1) << "C-F1";
  book.tm->SendBytes("\x1b\x1b[11~");
  EXPECT_EQ(book.BelsAfterSettling(bels + 2), bels + 2) << "M-F1";
  book.tm->SendBytes("\x1b\x1b[D");
  book.tm->SendKeys("X");
  EXPECT_TRUE(book.tm->WaitForText("Enter Call Sign ? k1abX ")) << book.tm->Screen();
  // rxvt's Ctrl+End erases to the end of the line.
  book.tm->SendBytes("\x1b[D");
  book.tm->SendBytes("\x1b[D");
  book.tm->SendBytes("\x1b[8^");
  EXPECT_TRUE(book.tm->WaitUntil([](const std::string& screen) {
    return screen.find("Enter Call Sign ? k1a ") != std::string::npos &&
           screen.find("Enter Call Sign ? k1ab") == std::string::npos;
  })) << book.tm->Screen();
}

TEST(Keys, KonsolesAndStsModifiedKeys) {
  {
    SCOPED_TRACE("konsole: SS3 with a modifier");
    Logbook book(Env{{"TERM", "konsole"}});
    ExpectOneToneEach(book, {{"S-F1", "\x1bO2P"}, {"C-F1", "\x1bO5P"}, {"M-F4", "\x1bO3S"}});
  }
  {
    SCOPED_TRACE("st: Ctrl+End is its ked");
    Logbook book(Env{{"TERM", "st-256color"}});
    OpenNewContactForm(*book.tm);
    book.tm->SendKeys("k1abc");
    ASSERT_TRUE(book.tm->WaitForText("? k1abc")) << book.tm->Screen();
    book.Watch();
    book.tm->SendBytes("\x1b[1~");  // Home
    book.tm->SendBytes("\x1b[C");
    book.tm->SendBytes("\x1b[C");
    book.tm->SendBytes("\x1b[1;5F");
    book.tm->SendKeys("Z");
    EXPECT_TRUE(book.tm->WaitForText("Enter Call Sign ? k1Z ")) << book.tm->Screen();
    EXPECT_EQ(book.BelsAfterSettling(0), 0);
  }
}

// Delete, Insert and Ctrl+End as xterm sends them and as st does with the keypad in numeric mode
// (its editing functions' own sequences, which its terminfo entry does not list): the same edits.
struct EditingKeys {
  const char* term;
  const char *home, *del, *ins, *ctrl_end;
};
constexpr EditingKeys kEditingKeys[] = {
    {"xterm-256color", "\x1bOH", "\x1b[3~", "\x1b[2~", "\x1b[1;5F"},
    {"st-256color", "\x1b[1~", "\x1b[P", "\x1b[4h", "\x1b[J"},
};

TEST(Keys, DeleteInsertAndCtrlEndEditALineAlikeInXtermAndInStsNumericKeypadForms) {
  for (const EditingKeys& keys : kEditingKeys) {
    SCOPED_TRACE(keys.term);
    Logbook book(Env{{"TERM", keys.term}});
    // Insert at the main menu is a key of its own: the menu's tone.
    ExpectOneToneEach(book, {{"IC", keys.ins}});
    if (HasFailure()) return;
    OpenNewContactForm(*book.tm);
    book.tm->SendKeys("W1ABC");
    ASSERT_TRUE(book.tm->WaitForText("? W1ABC")) << book.tm->Screen();
    const int bels = book.BelsWritten();
    book.tm->SendBytes(keys.home);
    book.tm->SendBytes(keys.del);
    ASSERT_TRUE(book.tm->WaitForText("Enter Call Sign ? 1ABC ")) << book.tm->Screen();
    book.tm->SendBytes(keys.ins);
    book.tm->SendKeys("K");
    ASSERT_TRUE(book.tm->WaitForText("Enter Call Sign ? K1ABC ")) << book.tm->Screen();
    book.tm->SendKey("Right");
    book.tm->SendKey("Right");
    book.tm->SendBytes(keys.ctrl_end);
    book.tm->SendKeys("Z");
    EXPECT_TRUE(book.tm->WaitForText("Enter Call Sign ? K1AZ ")) << book.tm->Screen();
    EXPECT_EQ(book.BelsAfterSettling(bels), bels) << "no key was refused";
  }
}

// The grid check draws its second panel and then sounds two tones: the panel reaches the terminal
// before the first bell.
TEST(Cues, WhatATonesScreenShowsReachesTheTerminalBeforeTheTone) {
  Logbook book({}, FixtureRecord("W1AW", "FN31", "CW"));
  ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
  book.tm->SendKeys("3");
  ASSERT_TRUE(book.tm->WaitForText("ENTER GRID SQUARE WORKED? ")) << book.tm->Screen();
  book.tm->SendKeys("fn31");
  ASSERT_TRUE(book.tm->WaitForText("WORKED? fn31")) << book.tm->Screen();
  book.Watch();
  book.tm->SendKey("Enter");
  ASSERT_TRUE(book.tm->WaitForText("Find more Grids (Y/N)?")) << book.tm->Screen();
  ASSERT_EQ(book.BelsAfterSettling(2), 2);
  const std::string out = book.Output();
  const std::size_t panel = out.find("\u2554");  // the second panel's corner: the first is drawn already
  const std::size_t bel = out.find(kBel);
  ASSERT_NE(panel, std::string::npos);
  EXPECT_LT(panel, bel) << "the bell went out " << static_cast<long>(panel) - static_cast<long>(bel)
                        << " bytes ahead of the panel";
}

// DECSCUSR shapes in the terminal output, in order: 1 a block, 3 an underline, 2 a steady block.
std::vector<std::string> CursorShapesIn(const std::string& out) {
  std::vector<std::string> shapes;
  for (std::size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1))
    if (at + 5 <= out.size() && out[at + 3] == ' ' && out[at + 4] == 'q')
      shapes.push_back(out.substr(at + 2, 1));
  return shapes;
}

TEST(Cues, InsertModeShowsABlockOverwriteAnUnderlineAndTheShapeIsGivenBack) {
  Logbook book;
  ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
  book.Watch();
  OpenNewContactForm(*book.tm);
  book.tm->SendKeys("ab");
  ASSERT_TRUE(book.tm->WaitForText("? ab")) << book.tm->Screen();
  book.tm->SendKey("IC");
  book.tm->SendKeys("c");
  ASSERT_TRUE(book.tm->WaitForText("? abc")) << book.tm->Screen();
  book.tm->SendKey("Left");  // leaves insert mode
  book.tm->SendKeys("x");
  ASSERT_TRUE(book.tm->WaitForText("? abx")) << book.tm->Screen();
  book.tm->SendKey("C-c");
  ASSERT_TRUE(book.tm->WaitForText("Hit any key")) << book.tm->Screen();
  EXPECT_EQ(PressUntilExit(*book.tm, "Enter"), 1);
  // tmux answers no request for the cursor's style: the description's reset (xterm's Se, a steady
  // block) gives it back.
  EXPECT_EQ(CursorShapesIn(book.Output()), (std::vector<std::string>{"3", "1", "3", "2"})) << book.Output();
  ExpectTerminalRestored(*book.tm);
}

TEST(Cues, ATerminalThatCannotBeToldShapesGetsTheLargerCursorForInsertMode) {
  TempDir terminal_dir;
  Logbook book(ShapelessCursorTerminal(terminal_dir));
  ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
  OpenNewContactForm(*book.tm);
  book.Watch();
  book.tm->SendKey("IC");
  book.tm->SendKeys("a");
  ASSERT_TRUE(book.tm->WaitForText("? a")) << book.tm->Screen();
  book.tm->SendKey("C-c");
  ASSERT_TRUE(book.tm->WaitForText("Hit any key")) << book.tm->Screen();
  EXPECT_EQ(PressUntilExit(*book.tm, "Enter"), 1);
  const std::string out = book.Output();
  EXPECT_TRUE(CursorShapesIn(out).empty()) << out;
  EXPECT_NE(out.find("\x1b[?12;25h"), std::string::npos) << "xterm's very visible cursor for insert mode";
}

// GNU screen passes no cursor shapes on, whatever its description says: its own very visible
// cursor serves for insert mode there.
TEST(Cues, UnderGnuScreenInsertModeGetsScreensLargerCursorAndNoShapes) {
  LogFolder folder;
  TmuxSession tm({"/bin/sh", "-c", "unset TMUX; exec " DUVLOG_BINARY}, folder.dir.path(),
                 {{"STY", "4242.pts-0.station"}, {"TERM", "screen.xterm-256color"}});
  const std::filesystem::path output = folder.dir.path() / "terminal-output";
  ASSERT_TRUE(tm.WaitUntil(MenuShown)) << tm.Screen();
  OpenNewContactForm(tm);
  tm.PipeOutputTo(output);
  tm.SendKey("IC");
  tm.SendKeys("a");
  ASSERT_TRUE(tm.WaitForText("? a")) << tm.Screen();
  tm.SendKey("C-c");
  ASSERT_TRUE(tm.WaitForText("Hit any key")) << tm.Screen();
  EXPECT_EQ(PressUntilExit(tm, "Enter"), 1);
  const std::string out = ReadFileBytes(output);
  EXPECT_TRUE(CursorShapesIn(out).empty()) << out;
  EXPECT_NE(out.find("\x1b[?12;25h"), std::string::npos) << "the description's very visible cursor";
}

TEST(Cues, AfterCtrlCHitAnyKeyStandsOnTheRowRightAfterBreak) {
  Logbook book;
  OpenNewContactForm(*book.tm);
  book.tm->SendKeys("k1abc");
  ASSERT_TRUE(book.tm->WaitForText("? k1abc")) << book.tm->Screen();
  book.tm->SendKey("C-c");
  ASSERT_TRUE(book.tm->WaitForText("Hit any key to return to system")) << book.tm->Screen();
  const std::vector<std::string> rows = book.tm->Rows();
  int break_row = 0, hit_row = 0;
  for (int r = 1; r <= 25; ++r) {
    if (rows[r - 1].find("? k1abc*Break*") != std::string::npos) break_row = r;
    if (rows[r - 1].rfind("Hit any key to return to system", 0) == 0) hit_row = r;
  }
  ASSERT_NE(break_row, 0) << book.tm->Screen();
  EXPECT_EQ(hit_row, break_row + 1) << book.tm->Screen();
  EXPECT_EQ(PressUntilExit(*book.tm, "x"), 1);
}

// Outside UTF-8 the panels' shadows are blanks on black, not the '#' a line-drawing set without a
// block shows.
TEST(Locale, WithoutUtf8TheShadowsAreBlanksOnBlack) {
  Logbook book(Env{{"LANG", "C"}, {"LC_ALL", "C"}});
  ASSERT_TRUE(book.tm->WaitForText("RECORD'S")) << book.tm->Screen();
  book.Watch();
  book.tm->SendKeys("0");  // a tone: the menu is drawn again from the start
  ASSERT_EQ(book.BelsAfterSettling(1), 1);
  // The options panel's shadow: column 52 from row 16, row 24 from column 27. (curses erases the
  // run along row 24, and tmux keeps no colour for erased cells, so only its text is read there.)
  const auto styles = book.tm->Styles();
  for (int row = 16; row <= 24; ++row) {
    EXPECT_EQ(book.tm->CharAt(row, 52), " ") << row;
    if (row < 24) {
      EXPECT_EQ(styles[row - 1][51].background, 0) << row;
    }
  }
  EXPECT_EQ(book.tm->TextAt(24, 27, 26), std::string(26, ' '));
  EXPECT_EQ(book.tm->Screen().find('#'), std::string::npos) << book.tm->Screen();
}

// ISO-8859-1 compiled for a test into `locales`: the environment that selects it.
Env Latin1Locale(const TempDir& locales) {
  const std::string made =
      ShellOutput("localedef -i en_US -f ISO-8859-1 '" + (locales.path() / "en_US.ISO-8859-1").string() +
                  "' 2>&1; echo status=$?");
  EXPECT_NE(made.find("status=0"), std::string::npos) << made;
  return {{"LOCPATH", locales.path().string()}, {"LANG", "en_US.ISO-8859-1"}, {"LC_ALL", "en_US.ISO-8859-1"}};
}

// The copy of the last screen that stays in the terminal after the program looks as the screen did:
// the shadows blanks on black, the frames in the terminal's line drawing, no '#' anywhere.
TEST(Locale, WithoutUtf8TheScreenLeftBehindShowsShadowsAsBlanksOnBlack) {
  TempDir locales;
  const std::pair<const char*, Env> locale_cases[] = {{"C", Env{{"LANG", "C"}, {"LC_ALL", "C"}}},
                                                      {"ISO-8859-1", Latin1Locale(locales)}};
  for (const auto& [name, env] : locale_cases) {
    SCOPED_TRACE(name);
    Logbook book(env);
    OpenNewContactForm(*book.tm);
    book.tm->SendKeys("k1abc");
    ASSERT_TRUE(book.tm->WaitForText("? k1abc")) << book.tm->Screen();
    book.tm->SendKey("C-c");
    ASSERT_TRUE(book.tm->WaitForText("Hit any key")) << book.tm->Screen();
    ASSERT_EQ(PressUntilExit(*book.tm, "Enter"), 1);
    const std::string screen = book.tm->Screen();
    EXPECT_EQ(screen.find('#'), std::string::npos) << screen;
    // The callsign's panel: its prompt on one row, its shadow two rows below from column 6 (the lines
    // that follow the copy may have scrolled it up).
    const std::vector<std::string> rows = book.tm->Rows();
    const auto prompt = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
      return row.find("Enter Call Sign ? k1abc") != std::string::npos;
    });
    ASSERT_NE(prompt, rows.end()) << screen;
    const int shadow_row = static_cast<int>(prompt - rows.begin()) + 3;
    const auto styles = book.tm->Styles();
    for (int column = 6; column <= 30; ++column) {
      EXPECT_EQ(book.tm->CharAt(shadow_row, column), " ") << column;
      EXPECT_EQ(
          styles[static_cast<std::size_t>(shadow_row - 1)][static_cast<std::size_t>(column - 1)].background,
          0)
          << column;
    }
    EXPECT_NE(book.tm->CharAt(shadow_row - 3, 5), "+") << "the frame's corner\n" << screen;
    if (HasFailure()) return;
  }
}

// In a locale whose character set has the letter (ISO-8859-1, compiled for the test), a typed é
// echoes as that set's own byte, not as a question mark.
TEST(Locale, ALetterTheLocalesCharacterSetHasEchoesAsItself) {
  TempDir locales;
  Logbook book(Latin1Locale(locales));
  if (HasFailure()) return;
  OpenNewContactForm(*book.tm);
  book.Watch();
  book.tm->SendBytes("k\xe9");  // what the terminal sends for k and é in ISO-8859-1
  ASSERT_TRUE(book.tm->WaitForText("? k")) << book.tm->Screen();
  const auto deadline = std::chrono::steady_clock::now() + kDefaultWait;
  while (book.Output().find('\xe9') == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::string out = book.Output();
  EXPECT_NE(out.find('\xe9'), std::string::npos) << out;
  EXPECT_EQ(out.find("k?"), std::string::npos) << out;
  book.tm->SendKey("Enter");
  AnswerForm(*book.tm, {"", "", "", "", "", ""}, 1);
  ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
  EXPECT_EQ(book.LogBytes().substr(0, 3), "K\x82 ") << "code page 437's \u00E9";
}

// dd conv=notrunc on record 2 while the program runs, between two screens.
TEST(OutsideChange, AContactWrittenByAnotherProgramBetweenScreensIsFound) {
  Logbook book({}, FixtureRecord("W1AW", "FN31", "CW") + FixtureRecord("K2XYZ", "FN20", "CW"));
  ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
  book.tm->SendKeys("3");
  Answer(*book.tm, "ENTER GRID SQUARE WORKED? ", "zz");
  Answer(*book.tm, "Find more Grids (Y/N)?", "n");
  ASSERT_TRUE(book.tm->WaitUntil(MenuShown)) << book.tm->Screen();
  {
    std::fstream file(book.LogPath(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(45);
    const std::string changed = FixtureRecord("K9OUT", "EM77", "FT8");
    file.write(changed.data(), static_cast<std::streamsize>(changed.size()));
  }
  book.tm->SendKeys("2");
  Answer(*book.tm, "ENTER CALLSIGN TO BE FOUND? ", "k9out");
  ASSERT_TRUE(book.tm->WaitForText("Press any key to continue...")) << book.tm->Screen();
  EXPECT_EQ(book.tm->TextAt(10, 28, 20), "CALLSIGN: K9OUT     ") << book.tm->Screen();
}

}  // namespace
}  // namespace duv::e2e
