/*
 * Drives PromptLine with scripted keys and checks the item it returns, the cells on the screen,
 * the cursor and the bells. The keys have to be queued before the call, because the call keeps
 * reading until Enter, a break or the end of the script. Running out of keys throws
 * ScriptExhausted, which several tests use on purpose to stop in the middle of editing and look at
 * the display. The line is returned as a parsed item, so outer blanks and quotes may be missing
 * from the result, and a line that does not parse is asked for again. The last group of tests
 * starts the line with a text already in it and compares that with typing the same text.
 */
#include "screen/prompt_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/fatal_report.h"
#include "support/test_station.h"

namespace duv {
namespace {

using testing::TestStation;

const std::string kEnter = "\r";
const std::string kBackspace = "\b";
const std::string kTab = "\t";
const std::string kEscape = "\x1b";
const std::string kCtrlC = "\x03";
// An extended key is two bytes, a zero and then its code. Script relies on this form to tell it
// from plain text.
const std::string kUp = ScriptedKeyboard::Extended(72);
const std::string kDown = ScriptedKeyboard::Extended(80);
const std::string kLeft = ScriptedKeyboard::Extended(75);
const std::string kRight = ScriptedKeyboard::Extended(77);
const std::string kHome = ScriptedKeyboard::Extended(71);
const std::string kEnd = ScriptedKeyboard::Extended(79);
const std::string kInsert = ScriptedKeyboard::Extended(82);
const std::string kDelete = ScriptedKeyboard::Extended(83);
const std::string kCtrlLeft = ScriptedKeyboard::Extended(115);
const std::string kCtrlRight = ScriptedKeyboard::Extended(116);
const std::string kCtrlEnd = ScriptedKeyboard::Extended(117);
const std::string kCtrlHome = ScriptedKeyboard::Extended(119);
const std::string kF1 = ScriptedKeyboard::Extended(59);
const std::string kCtrlBreak = ScriptedKeyboard::Extended(0);

// Each entry is either one special key or plain text typed key by key.
void Script(TestStation& st, const std::vector<std::string>& keys) {
  // An extended key has to go in as one press; typed as text, its two bytes would arrive as two
  // separate keys.
  for (const std::string& key : keys) {
    if (key.size() == 2 && key[0] == '\0')
      st.keyboard.Press(key);
    else
      st.keyboard.Type(key);
  }
}

struct PromptLineTest : ::testing::Test {
  TestStation st;
  // Refers into st, so st has to be declared first.
  Console& con = st.console;

  void SetUp() override {
    // The colour is set before clearing so that the blank cells take it. Tests that look for
    // untouched cells expect colour 7 on 1.
    con.SetColor(7, 1);
    con.ClearScreen();
  }

  // Queues the keys and runs one prompt. The keys need a final Enter, or the call throws instead
  // of returning. With mark set, "? " follows the prompt, so typing starts two columns further
  // right.
  std::string Read(const std::vector<std::string>& keys, std::string_view prompt = "", bool mark = true) {
    Script(st, keys);
    return PromptLine(con, prompt, mark);
  }
};

TEST_F(PromptLineTest, EditingKeysShapeTheLine) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string line;
  };
  // The expected lines are parsed items, which is why the case "Tab from the start" goes back and
  // types y: leading blanks would be dropped from the item. Overwriting with Tab from position 1
  // writes seven blanks up to position 8, so "abcdefghij" keeps a, i and j; in insert mode the
  // same seven blanks push b along instead. After Left the cursor stands on the last letter, so an
  // X typed there replaces it unless insert mode is on.
  const Case cases[] = {
      {"plain typing", {"k1abc"}, "k1abc"},
      {"overwrite in the middle", {"abc", kLeft, kLeft, "X"}, "aXc"},
      {"insert in the middle", {"abc", kLeft, kLeft, kInsert, "XY"}, "aXYbc"},
      {"insert toggled back off", {"abc", kHome, kInsert, kInsert, "X"}, "Xbc"},
      {"Left ends insert mode", {"abc", kInsert, kLeft, "X"}, "abX"},
      {"Home ends insert mode", {"abc", kInsert, kHome, "X"}, "Xbc"},
      {"Backspace deletes left of the cursor", {"abc", kLeft, kBackspace}, "ac"},
      {"Backspace at the end", {"abc", kBackspace, kBackspace}, "a"},
      {"Backspace at the start deletes the character under the cursor", {"abc", kHome, kBackspace}, "bc"},
      {"Backspace on an empty line", {kBackspace, "a"}, "a"},
      {"Backspace keeps insert mode", {"abc", kLeft, kInsert, kBackspace, "XY"}, "aXYc"},
      {"Delete under the cursor", {"abc", kHome, kDelete}, "bc"},
      {"Delete at the end does nothing", {"abc", kDelete}, "abc"},
      {"Right at the end adds a blank", {"ab", kRight, kRight, "c"}, "ab  c"},
      {"Right inside moves", {"abc", kHome, kRight, "X"}, "aXc"},
      {"Left at the start stays", {"ab", kHome, kLeft, "X"}, "Xb"},
      {"End", {"abc", kHome, kEnd, "d"}, "abcd"},
      {"Ctrl+Left to the previous word", {"ab cd", kCtrlLeft, "X"}, "ab Xd"},
      {"Ctrl+Left twice", {"ab  cd", kCtrlLeft, kCtrlLeft, "X"}, "Xb  cd"},
      {"Ctrl+Left from inside a word", {"ab cdef", kLeft, kCtrlLeft, "X"}, "ab Xdef"},
      {"Ctrl+Right to the next word", {"ab  cd", kHome, kCtrlRight, "X"}, "ab  Xd"},
      {"Ctrl+Right past the last word", {"ab cd", kHome, kCtrlRight, kCtrlRight, "X"}, "ab cdX"},
      {"Ctrl+End erases to the end", {"abcdef", kHome, kRight, kRight, kCtrlEnd}, "ab"},
      {"Ctrl+End then typing", {"abcdef", kHome, kCtrlEnd, "xy"}, "xy"},
      {"Escape erases the whole line", {"abc", kLeft, kEscape, "d"}, "d"},
      {"Tab from the start", {kTab, "x", kHome, "y"}, "y       x"},
      {"Tab to the next multiple of 8", {"abc", kTab, "x"}, "abc     x"},
      {"Tab on a stop goes to the next", {"abcdefgh", kTab, "x"}, "abcdefgh        x"},
      {"Tab overwrites", {"abcdefghij", kHome, kRight, kTab}, "a       ij"},
      {"Tab inserts in insert mode", {"ab", kHome, kRight, kInsert, kTab}, "a       b"},
      {"code page 437 letters are taken", {"caf\x82"}, "caf\x82"},
      {"refused keys change nothing",
       {"ab", kUp, kDown, kCtrlHome, kF1, "\x01", "\n", "\x7f", "\x1a", "c"},
       "abc"},
      {"Enter at once", {}, ""},
  };
  for (const Case& c : cases) {
    // A new station for each case, so no text, cursor position or insert mode is left from the one
    // before.
    TestStation fresh;
    Script(fresh, c.keys);
    fresh.keyboard.Type(kEnter);
    // With no prompt and no question mark, typing starts at row 1, column 1, so the screen check
    // below can use fixed coordinates.
    EXPECT_EQ(PromptLine(fresh.console, "", false), c.line) << c.what << "\n" << fresh.Screen();
    // The screen shows the line as it ended, from where typing began, and nothing behind it.
    EXPECT_EQ(fresh.TextAt(1, 1, static_cast<int>(c.line.size()) + 3), c.line + "   ") << c.what;
  }
}

TEST_F(PromptLineTest, RefusedKeysRingTheBell) {
  EXPECT_EQ(Read({"ab", kUp, kDown, kCtrlHome, kF1, "\x01", "\n", "\x7f", kEnter}), "ab");
  // One bell for each of the seven keys between "ab" and Enter.
  EXPECT_EQ(st.display.bells, 7);
}

TEST_F(PromptLineTest, EchoesBehindThePromptInTheCurrentColours) {
  con.SetColor(14, 4);
  con.Locate(5, 10);
  EXPECT_EQ(Read({"hello", kEnter}, "Name"), "hello");
  EXPECT_EQ(st.TextAt(5, 10, 12), "Name? hello ") << st.Screen();
  // "Name? hello" is 11 characters long and fills columns 10 to 20. Column 21 still has the
  // colours of the cleared screen, so the prompt colours nothing beyond its own text. Row gives a
  // string that counts from 0, hence column - 1.
  for (int column = 10; column < 21; ++column)
    EXPECT_EQ(con.CellAt(5, column), (Cell{static_cast<std::uint8_t>(st.Row(5)[column - 1]), 14, false, 4}));
  EXPECT_EQ(con.CellAt(5, 21), (Cell{' ', 7, false, 1}));  // untouched
  EXPECT_EQ(con.CursorRow(), 6);
  EXPECT_EQ(con.CursorColumn(), 1);
}

TEST_F(PromptLineTest, DeletingBlanksTheFreedCells) {
  con.SetColor(0, 7);
  con.Locate(4, 1);
  // The two Deletes leave "cdef" and the Backspace at the end leaves "cde". Columns 4 to 6 held
  // text before, and they have to be blank in the current colours 0 on 7, not in those of the
  // cleared screen.
  EXPECT_EQ(Read({"abcdef", kHome, kDelete, kDelete, kEnd, kBackspace, kEnter}, "", false), "cde");
  EXPECT_EQ(st.TextAt(4, 1, 7), "cde    ");
  for (int column = 4; column <= 6; ++column) EXPECT_EQ(con.CellAt(4, column), (Cell{' ', 0, false, 7}));
}

TEST_F(PromptLineTest, PromptWrapsPastColumn80WithoutANewRowFirst) {
  con.Locate(3, 75);
  // "Enter " takes the six columns 75 to 80 and the rest runs on in row 4. The prompt is not moved
  // to a new row as a whole, although it does not fit.
  EXPECT_EQ(Read({"x", kEnter}, "Enter value"), "x");
  EXPECT_EQ(st.TextAt(3, 75, 6), "Enter ") << st.Screen();
  EXPECT_EQ(st.TextAt(4, 1, 8), "value? x");
  EXPECT_EQ(con.CursorRow(), 5);
}

TEST_F(PromptLineTest, CursorShowsAtTheTypingPositionLargerInInsertMode) {
  con.Locate(7, 20);
  Script(st, {"abc", kLeft});
  // The script has no Enter, so the call ends at its next wait for a key and last_cursor holds
  // what the operator would be looking at.
  EXPECT_THROW(PromptLine(con, "", true), ScriptExhausted);
  const CursorState& shown = st.display.last_cursor;
  EXPECT_TRUE(shown.visible);
  EXPECT_FALSE(shown.large);
  EXPECT_EQ(shown.row, 7);
  EXPECT_EQ(shown.column, 24);  // "? ab" then the cursor on c

  TestStation insert;
  Script(insert, {"abc", kInsert});
  EXPECT_THROW(PromptLine(insert.console, "", false), ScriptExhausted);
  EXPECT_TRUE(insert.display.last_cursor.large);

  Read({"abc", kInsert, kEnter});
  // Brings the state after Enter to the display; without it last_cursor could still be the one
  // shown while editing.
  con.Present();
  EXPECT_FALSE(st.display.last_cursor.visible);
}

// Each case turns insert mode on with the cursor on c, presses one key and lets the script run
// out, so the cursor size last shown tells whether that key ended the mode. Starting inside the
// text gives the movement keys room to move both ways. Up is refused, and a refused key leaves the
// mode on.
TEST_F(PromptLineTest, MovementAndEraseKeysEndInsertModeOthersKeepIt) {
  struct Case {
    std::string key;
    bool large_after;
  };
  const Case cases[] = {
      {kLeft, false},      {kRight, false},   {kHome, false},   {kEnd, false},      {kCtrlLeft, false},
      {kCtrlRight, false}, {kCtrlEnd, false}, {kEscape, false}, {kBackspace, true}, {kDelete, true},
      {kTab, true},        {"x", true},       {kUp, true},
  };
  for (const Case& c : cases) {
    TestStation fresh;
    Script(fresh, {"abcd", kLeft, kLeft, kInsert, c.key});
    EXPECT_THROW(PromptLine(fresh.console, "", false), ScriptExhausted);
    // The last byte names the key for plain and extended keys alike, since the first byte of an
    // extended one is zero.
    EXPECT_EQ(fresh.display.last_cursor.large, c.large_after) << "key " << static_cast<int>(c.key.back());
  }
}

TEST_F(PromptLineTest, A256thCharacterRingsTheBellAndIsNotTaken) {
  const std::string full(255, 'a');
  EXPECT_EQ(Read({full, "b", kEnter}), full);
  EXPECT_EQ(st.display.bells, 1);

  // Nothing may lengthen a full line; overwriting inside it is still allowed.
  struct Case {
    std::vector<std::string> keys;
    std::string line;
    int bells;
  };
  // One quote and 249 letters make 250 characters. The closing quote may be missing: the item then
  // runs to the end of the line with its blanks.
  const std::string quoted = "\"" + std::string(249, 'a');  // the quote keeps trailing blanks in the item
  // A Tab is measured by the length the line would have afterwards. From 250 or 248 the next stop
  // is 256, one more than the 255 allowed, so it is refused with one bell; from 247 the stop is
  // 248 and one blank is added. In the line of 252 letters four Lefts put the cursor on 248, and
  // the eight blanks would again reach 256. On the full quoted line a Tab from 1 just overwrites
  // positions 1 to 7, and the second one 8 to 15, so b lands on 16.
  const Case cases[] = {
      {{full, kHome, kInsert, "b"}, full, 1},
      {{full, kRight}, full, 1},
      {{full, kTab}, full, 1},
      {{full, kHome, "b"}, "b" + full.substr(1), 0},
      // A Tab whose blanks would not all fit is refused whole; blanks over the text lengthen nothing.
      {{quoted, kTab}, std::string(249, 'a'), 1},
      {{"\"" + std::string(247, 'a'), kTab}, std::string(247, 'a'), 1},
      {{"\"" + std::string(246, 'a'), kTab}, std::string(246, 'a') + " ", 0},
      {{std::string(252, 'a'), kLeft, kLeft, kLeft, kLeft, kTab}, std::string(252, 'a'), 1},
      {{std::string(250, 'a'), kHome, kInsert, kTab}, std::string(250, 'a'), 1},
      {{"\"" + full.substr(1), kHome, kRight, kTab}, std::string(7, ' ') + full.substr(8), 0},
      {{"\"" + full.substr(1), kHome, kRight, kTab, kTab, "b"},
       std::string(15, ' ') + "b" + full.substr(17),
       0},
  };
  for (const Case& c : cases) {
    TestStation fresh;
    Script(fresh, c.keys);
    fresh.keyboard.Type(kEnter);
    EXPECT_EQ(PromptLine(fresh.console, "", false), c.line)
        << c.keys[0].size() << " then " << c.keys.size() - 1 << " keys";
    EXPECT_EQ(fresh.display.bells, c.bells) << c.keys[0].size() << " then " << c.keys.size() - 1 << " keys";
  }
}

// The question mark and its blank leave 78 columns on row 2, then two rows take 80 each. That is
// 238 characters, so 17 remain for row 5, and the blank checked behind them shows that nothing
// follows.
TEST_F(PromptLineTest, ALongLineContinuesOnTheFollowingRows) {
  con.Locate(2, 1);
  std::string line;
  for (int i = 0; i < 255; ++i) line += static_cast<char>('A' + i % 26);
  EXPECT_EQ(Read({line, kEnter}), line);
  EXPECT_EQ(st.Row(2), "? " + line.substr(0, 78)) << st.Screen();
  EXPECT_EQ(st.Row(3), line.substr(78, 80));
  EXPECT_EQ(st.Row(4), line.substr(158, 80));
  EXPECT_EQ(st.TextAt(5, 1, 18), line.substr(238) + " ");
  EXPECT_EQ(con.CursorRow(), 6);
}

// "? " and 78 letters fill row 5 exactly. Enter has to lead to row 6, not to a row 7 reached by
// wrapping first and then ending the line.
TEST_F(PromptLineTest, ALineEndingInColumn80LeavesNoEmptyRow) {
  con.Locate(5, 1);
  EXPECT_EQ(Read({std::string(78, 'x'), kEnter}), std::string(78, 'x'));
  EXPECT_EQ(con.CursorRow(), 6);
  EXPECT_EQ(con.CursorColumn(), 1);
}

// The break is written by the caller, at the cursor. PromptLine therefore moves the cursor from
// inside the text to its end before it throws; otherwise *Break* would overwrite the letters the
// cursor stood on.
TEST_F(PromptLineTest, CtrlCEndsTheLineWithTheCursorBehindTheText) {
  for (const std::string& stop : {kCtrlC, kCtrlBreak}) {
    TestStation fresh;
    fresh.console.Locate(5, 1);
    Script(fresh, {"abc", kLeft, kLeft, stop, "more"});
    EXPECT_THROW(PromptLine(fresh.console, "", true), BreakRequested);
    EXPECT_EQ(fresh.console.CursorRow(), 5);
    EXPECT_EQ(fresh.console.CursorColumn(), 6);
    WriteBreak(fresh.console);
    EXPECT_EQ(fresh.TextAt(5, 1, 12), "? abc*Break*");
    // "more" was queued behind the stop key and is thrown away, so it cannot answer a later
    // question.
    EXPECT_EQ(fresh.keyboard.pending(), 0u);
  }
  // Behind a text that ends in column 80 the break goes to the next row.
  con.Locate(9, 1);
  Script(st, {std::string(78, 'x'), kHome, kCtrlC});
  EXPECT_THROW(PromptLine(con, "", true), BreakRequested);
  WriteBreak(con);
  EXPECT_EQ(st.TextAt(9, 79, 2), "xx");
  EXPECT_EQ(st.TextAt(10, 1, 7), "*Break*") << st.Screen();
}

TEST_F(PromptLineTest, ARefusedLineIsAskedAgainBelowRedoFromStart) {
  con.Locate(11, 1);
  // Puts text on the row below the prompt, to show that asking again leaves that row alone. Enter
  // goes to row 11, the message stands on row 12 and the new prompt on row 13.
  con.PrintText("row eleven");
  con.Locate(10, 1);
  EXPECT_EQ(Read({"a,b", kEnter, "ok", kEnter}, "Name"), "ok");
  EXPECT_EQ(st.TextAt(10, 1, 10), "Name? a,b ") << st.Screen();
  EXPECT_EQ(st.TextAt(11, 1, 11), "row eleven ");
  EXPECT_EQ(st.TextAt(12, 1, 16), "Redo from start ");
  EXPECT_EQ(st.TextAt(13, 1, 9), "Name? ok ");
  EXPECT_EQ(con.CursorRow(), 14);
  EXPECT_EQ(con.CursorColumn(), 1);
}

TEST_F(PromptLineTest, RefusalsRepeatAsOftenAsNeeded) {
  con.Locate(3, 1);
  // Each refusal moves the prompt down three rows, from 3 to 6 to 9: the row after the line is
  // skipped, and the message takes the next one. The first line is refused for the text after its
  // closing quote, the second for its comma; the comma inside quotes is accepted.
  EXPECT_EQ(Read({"\"a\" b", kEnter, "x,", kEnter, "\"a, b\"", kEnter}), "a, b");
  EXPECT_EQ(st.TextAt(5, 1, 15), "Redo from start");
  EXPECT_EQ(st.TextAt(6, 1, 4), "? x,");
  EXPECT_EQ(st.TextAt(8, 1, 15), "Redo from start");
  EXPECT_EQ(st.TextAt(9, 1, 8), "? \"a, b\"") << st.Screen();
}

TEST_F(PromptLineTest, EnterOnRows24And25ScrollsRows1To24) {
  for (int row : {24, 25}) {
    TestStation fresh;
    Console& c = fresh.console;
    c.Locate(1, 1);
    c.PrintText("top");
    c.PrintText("second");
    c.Locate(25, 60);
    // Printed without a line end, because one on row 25 would already scroll the screen before the
    // test begins.
    c.PrintText("bottom", Ending::None);
    c.Locate(row, 1);
    Script(fresh, {"x", kEnter});
    EXPECT_EQ(PromptLine(c, "", true), "x");
    EXPECT_EQ(fresh.TextAt(1, 1, 6), "second") << fresh.Screen();
    EXPECT_EQ(fresh.TextAt(25, 60, 6), "bottom");
    EXPECT_EQ(fresh.TextAt(24, 1, 3), "   ");
    // A line entered on row 24 moves up to 23 with the scrolling, while one on row 25 stays where
    // it is, since that row does not scroll. The cursor ends on row 24 in both cases.
    EXPECT_EQ(fresh.TextAt(row == 24 ? 23 : 25, 1, 3), "? x");
    EXPECT_EQ(c.CursorRow(), 24);
    EXPECT_EQ(c.CursorColumn(), 1);
  }
}

// The line starts on row 24, the ninth character scrolls it to row 23, and Enter on the bottom row
// scrolls it to row 22. Home and the X typed after the first scroll have to find the moved start;
// with the old row number X would land on row 24.
TEST_F(PromptLineTest, ALongLineOnRow24ScrollsAndKeepsItsStart) {
  con.Locate(1, 1);
  con.PrintText("top");
  con.Locate(24, 71);
  // 8 characters fit on row 24; the ninth scrolls the screen and continues on row 24.
  EXPECT_EQ(Read({"abcdefghijkl", kHome, "X", kEnd, kBackspace, kEnter}), "Xbcdefghijk");
  EXPECT_EQ(st.TextAt(22, 71, 10), "? Xbcdefgh") << st.Screen();
  EXPECT_EQ(st.TextAt(23, 1, 4), "ijk ");
  EXPECT_EQ(st.TextAt(24, 1, 4), "    ");
  EXPECT_NE(st.Row(1).substr(0, 3), "top");
  EXPECT_EQ(con.CursorRow(), 24);

  // Erasing the whole line blanks both of its rows, wherever they now are.
  TestStation fresh;
  fresh.console.Locate(24, 71);
  Script(fresh, {"abcdefghijkl", kEscape, kEnter});
  EXPECT_EQ(PromptLine(fresh.console, "", true), "");
  // Escape brings the cursor back to the first row of the line, now 23, so Enter moves down to 24
  // without a second scroll. That is why the start is on row 23 here and not 22.
  EXPECT_EQ(fresh.TextAt(23, 71, 10), "?         ") << fresh.Screen();
  EXPECT_EQ(fresh.TextAt(24, 1, 4), "    ");
  EXPECT_EQ(fresh.console.CursorRow(), 24);
}

}  // namespace
}  // namespace duv

namespace duv {
namespace {

// A line that starts out holding a text is the line the operator would have by typing that text
// first: the same result, the same cells and colours, the same cursor, key for key.
TEST(PromptLineStartingWithText, EveryKeyWorksAsIfTheTextHadBeenTyped) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> keys;
    std::string line;
  };
  // The Tab case shows that stops count from the start of the line and not from the screen's edge:
  // typing begins in screen column 29, yet "abc" gets five blanks to reach position 8.
  const Case cases[] = {
      {"Enter takes it", "14.074", {}, "14.074"},
      {"typing goes on after it", "14.07", {"4"}, "14.074"},
      {"Backspace takes its last character", "14.074", {kBackspace, "5"}, "14.075"},
      {"Escape empties it", "USB", {kEscape, "ft8"}, "ft8"},
      {"Home and overwrite", "144.3", {kHome, "2"}, "244.3"},
      {"Home, insert", "7.0745", {kHome, kInsert, "1"}, "17.0745"},
      {"Left and Delete", "CW", {kLeft, kDelete}, "C"},
      {"Ctrl+Left to its word", "14 074", {kCtrlLeft, kCtrlEnd, "x"}, "14 x"},
      {"Right past its end adds a blank", "AM", {kRight, "x"}, "AM x"},
      {"Tab counts from the line's start", "abc", {kTab, "x"}, "abc     x"},
      {"an empty text is an empty line", "", {"k1abc"}, "k1abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both stations get the same screen and the same editing keys. One receives the text as an
    // argument and the other through the keyboard, so any difference comes from how the text
    // entered the line.
    TestStation offered;
    TestStation typed;
    for (TestStation* st : {&offered, &typed}) {
      st->console.SetColor(14, 4);
      st->console.ClearScreen();
      st->console.Locate(18, 17);
      st->console.PrintText("Enter Mhz ", Ending::None);
    }
    Script(offered, c.keys);
    offered.keyboard.Type(kEnter);
    typed.keyboard.Type(c.typed);
    Script(typed, c.keys);
    typed.keyboard.Type(kEnter);
    EXPECT_EQ(PromptLine(offered.console, "", true, c.typed), c.line) << offered.Screen();
    EXPECT_EQ(PromptLine(typed.console, "", true), c.line);
    // Compares the whole grid, so a stray character or colour outside the line counts as a
    // difference too.
    EXPECT_EQ(offered.console.grid(), typed.console.grid()) << offered.Screen() << typed.Screen();
    EXPECT_EQ(offered.console.CursorRow(), typed.console.CursorRow());
    EXPECT_EQ(offered.console.CursorColumn(), typed.console.CursorColumn());
  }
}

TEST(PromptLineStartingWithText, TheTextShowsBeforeTheFirstKeyWithTheCursorAfterIt) {
  TestStation st;
  st.console.SetColor(7, 4);
  st.console.ClearScreen();
  st.console.Locate(18, 47);
  st.console.PrintText("Enter Mode ", Ending::None);
  st.keyboard.idle_polls_allowed = 0;
  // The first wait for a key shows the screen, then the empty script ends the scenario.
  EXPECT_THROW(PromptLine(st.console, "", true, "USB"), ScriptExhausted);
  // Read from the grid the display was last given, which proves that the text was shown and not
  // just held in the console. The index 17 is row 18.
  std::string row;
  for (const Cell& cell : st.display.last_grid[17]) row += static_cast<char>(cell.ch);
  EXPECT_EQ(row.substr(46, 20), "Enter Mode ? USB    ");
  EXPECT_EQ(st.display.last_cursor.row, 18);
  // "Enter Mode " fills columns 47 to 57, "? " 58 and 59, and USB 60 to 62.
  EXPECT_EQ(st.display.last_cursor.column, 63);
  EXPECT_TRUE(st.display.last_cursor.visible);
  EXPECT_FALSE(st.display.last_cursor.large);
}

// Control characters in the starting text are dropped without ending or clearing the line, unlike
// the same keys typed. The literal is split because a hex escape takes in every hex digit after
// it, so a d or e directly behind would become part of the escape.
TEST(PromptLineStartingWithText, ControlCharactersAreLeftOutAndTheLengthHeldAt255) {
  TestStation st;
  st.keyboard.Type(kEnter);
  EXPECT_EQ(PromptLine(st.console, "", false,
                       "a\tb\rc\x1b"
                       "d\x7f"
                       "e"),
            "abcde");
  TestStation full;
  full.keyboard.Type("x");
  full.keyboard.Type(kEnter);
  EXPECT_EQ(PromptLine(full.console, "", false, std::string(300, 'q')), std::string(255, 'q'));
  EXPECT_EQ(full.display.bells, 1);  // the typed x would lengthen a full line
}

}  // namespace
}  // namespace duv
