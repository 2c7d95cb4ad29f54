/*
 * Drives the opening menu, the add-or-edit question, the closing notice and the whole program loop
 * against a simulated station. Keys are queued before a call; afterwards the test reads the
 * returned choice, the screen cells, the tones and the log. A screen that waits for a key it never
 * gets is ended by an exception once the allowed idle polls are used up, and what it drew can
 * still be examined.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include "shell/closing_notice.h"
#include "shell/entry_edit_choice.h"
#include "shell/main_loop.h"
#include "support/test_station.h"

namespace duv {
namespace {

using testing::RecordBytes;
using testing::TestStation;

// The contents of a log of n records with the names Q0, Q1 and so on; 0 gives an empty log.
std::string Records(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += RecordBytes("Q" + std::to_string(i));
  return bytes;
}

TEST(MainMenu, DrawsItsPanelsAndTexts) {
  TestStation st(Records(12));
  // The key is queued beforehand, so the menu draws itself, takes the 1 and returns with its
  // screen still in place.
  st.keyboard.Type("1");
  ASSERT_EQ(MainMenu(st.ctx), 1);
  // Row, column and text, counted from 1. Blanks at the ends of a text are compared too, as they
  // are part of what is drawn.
  const std::tuple<int, int, std::string> texts[] = {
      {3, 24, " ****** W E L C O M E  ******"},
      {4, 35, "to the"},
      {5, 32, "-  D. U. V. -"},
      {6, 30, "* L O G B O O K * "},
      {11, 18, " AMATEUR RADIO STATION (YOUR CALL SIGN)...."},
      {16, 28, "CHOOSE YOUR OPTIONS... "},
      {18, 28, "(1) ENTER/EDIT Log"},
      {19, 28, "(2) FIND Callsign"},
      {20, 28, "(3) FIND Grid square"},
      {21, 28, "(4) View ENTIRE Log"},
      {22, 28, "(5) QUIT THIS PROGRAM"},
      {20, 8, " 12  RECORD'S"},
      {20, 61, "09:05:07"},
  };
  for (const auto& [row, column, text] : texts)
    EXPECT_EQ(st.TextAt(row, column, static_cast<int>(text.size())), text) << st.Screen();

  const Cell welcome{' ', 7, false, 5};  // background 13 shows as 5
  EXPECT_EQ(st.console.CellAt(3, 20), welcome);
  EXPECT_EQ(st.console.CellAt(2, 16).ch, 201);
  EXPECT_EQ(st.console.CellAt(7, 62).ch, 188);
  EXPECT_EQ(st.console.CellAt(8, 63), (Cell{219, 0, false, 5}));
  EXPECT_EQ(st.console.CellAt(11, 18).background, 1);
  EXPECT_EQ(st.console.CellAt(17, 30), (Cell{' ', 7, false, 4}));
  EXPECT_EQ(st.console.CellAt(24, 52), (Cell{219, 0, false, 4}));  // options panel's corner shadow
  EXPECT_EQ(st.console.CellAt(19, 56).ch, 201);                    // clock panel
  EXPECT_EQ(st.console.CellAt(20, 61), (Cell{'0', 7, false, 4}));
  // The colours the menu leaves set are what the next screen starts with.
  EXPECT_EQ(st.console.Foreground(), 7);
  EXPECT_EQ(st.console.Background(), 1);
}

// Longer counts start further left so that the text ends by column 20. " 1234  RECORD'S" is 15
// characters and fills columns 6 to 20; " 123  RECORD'S" is 14 and fills 7 to 20. Up to two digits
// start in column 8.
TEST(MainMenu, RecordCountStaysInsideItsPanel) {
  const std::tuple<int, int, std::string> cases[] = {{0, 8, " 0  RECORD'S"},
                                                     {7, 8, " 7  RECORD'S"},
                                                     {123, 7, " 123  RECORD'S"},
                                                     {1234, 6, " 1234  RECORD'S"}};
  for (const auto& [count, column, text] : cases) {
    TestStation st(Records(count));
    st.keyboard.Type("4");
    MainMenu(st.ctx);
    EXPECT_EQ(st.TextAt(20, column, static_cast<int>(text.size())), text) << st.Screen();
    // Column 21 is the panel's right edge, the first cell a text one character too long would
    // overwrite.
    EXPECT_EQ(st.console.CellAt(20, 21).ch, 186) << "the frame stays whole";
  }
}

TEST(MainMenu, WrongKeysSoundOneShortToneAndChangeNothing) {
  TestStation st;
  st.keyboard.Type("x");
  st.keyboard.Type("0");
  st.keyboard.Type("6");
  st.keyboard.Press(ScriptedKeyboard::Extended(72));
  st.keyboard.Type("3");
  EXPECT_EQ(MainMenu(st.ctx), 3);
  // One tone for each of the four wrong keys and none for the 3 that ends the menu.
  ASSERT_EQ(st.speaker.tones.size(), 4u);
  for (const auto& tone : st.speaker.tones) {
    EXPECT_EQ(tone.frequency, 500);
    // 1e6 / 18.2 is about 54,945; the margin of 1 allows for rounding to a whole count.
    EXPECT_NEAR(tone.length.count(), 1e6 / 18.2, 1);
  }
}

// Idle, the menu waits for a key until the clock it shows turns (TimeText rounds, so half way through
// each second), and no longer: each empty poll is one second of the clock, shown on time.
TEST(MainMenu, TheClockRunsWhileNoKeyIsPressedAndNothingSounds) {
  struct Case {
    int polls;
    const char* shown;  // from 09:05:07.00
  };
  for (const Case c : {Case{1, "09:05:08"}, Case{3, "09:05:10"}}) {
    SCOPED_TRACE(c.polls);
    TestStation st;
    st.keyboard.idle_polls_allowed = c.polls;
    // With no key queued the menu would wait for ever; the exception after the allowed polls is
    // the only way out.
    EXPECT_THROW(MainMenu(st.ctx), ScriptExhausted);
    EXPECT_EQ(st.TextAt(20, 61, 8), c.shown) << st.Screen();
    EXPECT_TRUE(st.speaker.tones.empty());
    // The display's grid counts from 0, so [19][67] is row 20, column 68: the last digit of a
    // clock that starts in column 61.
    EXPECT_EQ(st.display.last_grid[19][67].ch, c.shown[7]) << "the clock reaches the display";
  }
}

// The first frame, handed to the display before the first wait for a key, already shows the time,
// and the count of the log as it is now: another program added to it while the menu was away.
TEST(MainMenu, TheFirstFrameShowsTheClockAndTheCountOfTheLogAsItIsNow) {
  TestStation st(Records(2));
  // The file is replaced after the station was set up with 2 records, so a count remembered from
  // then would be wrong.
  testing::WriteFileBytes(st.log_path, Records(5));
  // Not one idle poll is allowed, so only what was shown before the first wait can be on the
  // display.
  st.keyboard.idle_polls_allowed = 0;
  EXPECT_THROW(MainMenu(st.ctx), ScriptExhausted);
  // Reads the display rather than the console: text drawn but not yet handed over must not pass.
  // One is taken off row and column because the grid counts from 0.
  const auto shown = [&](int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c)
      text += static_cast<char>(st.display.last_grid[row - 1][c - 1].ch);
    return text;
  };
  EXPECT_EQ(shown(20, 61, 8), "09:05:07") << st.Screen();
  EXPECT_EQ(shown(20, 8, 12), " 5  RECORD'S") << st.Screen();
  EXPECT_EQ(st.log.RecordCount(), 5);
}

TEST(EntryEditChoice, IgnoresEveryKeyButOneAndTwo) {
  for (std::string choice : {"1", "2"}) {
    TestStation st;
    // Escape, 3 and x come before the valid key and must be passed over without a tone, unlike
    // wrong keys at the main menu.
    st.keyboard.Press("\x1b");
    st.keyboard.Type("3x");
    st.keyboard.Type(choice);
    st.console.SetColor(7, 1);
    EXPECT_EQ(EntryEditChoice(st.ctx), choice[0] - '0');
    EXPECT_TRUE(st.speaker.tones.empty());
    EXPECT_EQ(st.Row(3), std::string(80, ' ')) << "the screen is cleared on the way out";
    // The clearing uses the colours set before the call, background 1, and not the panel's
    // background 4.
    EXPECT_EQ(st.console.CellAt(3, 15).background, 1);
  }
}

TEST(EntryEditChoice, ShowsItsTwoChoices) {
  TestStation st;
  st.console.SetColor(7, 1);
  // No key is typed, so the panel is still up when the exception ends the call; a choice would
  // have cleared it.
  st.keyboard.idle_polls_allowed = 3;
  EXPECT_THROW(EntryEditChoice(st.ctx), ScriptExhausted);
  EXPECT_EQ(st.TextAt(3, 15, 16), "(1) Add New Data") << st.Screen();
  EXPECT_EQ(st.TextAt(4, 15, 22), "(2) Edit Existing Data");
  EXPECT_EQ(st.console.CellAt(2, 13).ch, 201);
  EXPECT_EQ(st.console.CellAt(5, 39).ch, 188);
  EXPECT_EQ(st.console.CellAt(3, 15).background, 4);
}

TEST(ClosingNotice, ClosesTheLogShowsTheNoticeForSixSeconds) {
  TestStation st(Records(3));
  auto start = st.clock.MonotonicNow();
  ClosingNotice(st.ctx);
  EXPECT_FALSE(st.log.IsOpen());
  EXPECT_EQ(st.printer_device.opens, 0);
  EXPECT_TRUE(st.printer_device.bytes.empty());
  // Compared exactly, so this relies on the station's simulated clock; the test does not sit
  // through six real seconds.
  EXPECT_EQ(st.clock.MonotonicNow() - start, std::chrono::seconds(6));
  // Closing must leave the log's bytes as they were.
  EXPECT_EQ(st.LogBytes(), Records(3));

  const std::tuple<int, int, std::string> texts[] = {
      {6, 17, "You've read all this stuff before, but it does "},
      {7, 17, "take time to write one of these things.... "},
      {12, 31, " -D.U.V.- LOG"},
      {20, 17, " with Your CALL on the opening page, and also "},
      {21, 17, "  any new information/upgrades with DIDEDI ! "},
  };
  for (const auto& [row, column, text] : texts)
    EXPECT_EQ(st.TextAt(row, column, static_cast<int>(text.size())), text) << st.Screen();
  EXPECT_EQ(st.TextAt(13, 30, 1), " ");
  // For the street and town lines only the position is checked: something is drawn in these
  // columns, with a blank before and after the street line.
  EXPECT_NE(st.TextAt(13, 31, 13), std::string(13, ' ')) << "the street line";
  EXPECT_EQ(st.console.CellAt(13, 47).ch, ' ') << "the street line ends in column 46";
  EXPECT_NE(st.TextAt(14, 29, 19), std::string(19, ' ')) << "the town line";
  EXPECT_EQ(st.console.CellAt(4, 15).ch, 201);
  EXPECT_EQ(st.console.CellAt(11, 25).ch, 201);
  EXPECT_EQ(st.console.CellAt(22, 64).ch, 188);
  EXPECT_EQ(st.console.CursorRow(), 22);
  EXPECT_EQ(st.console.CursorColumn(), 1);
  EXPECT_EQ(st.console.Foreground(), 7);
  EXPECT_EQ(st.console.Background(), 5);
}

// The 5 has to travel from the menu through the main loop, which closes the log before it returns.
TEST(RunLogbook, ChoiceFiveEndsWithStatusZero) {
  TestStation st;
  st.keyboard.Type("5");
  EXPECT_EQ(RunLogbook(st.ctx), 0);
  EXPECT_FALSE(st.log.IsOpen());
  EXPECT_TRUE(st.speaker.tones.empty()) << "5 leaves without a tone";
}

}  // namespace
}  // namespace duv
