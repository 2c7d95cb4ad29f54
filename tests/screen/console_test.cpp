/*
 * Checks the console one behaviour at a time: a test makes calls on it, then reads back the cells,
 * the cursor, the frames sent to the display or the tones played. Time comes from a clock that the
 * tests set and advance themselves, and keys come from a script, so pauses and tones can be
 * measured exactly. Drawing changes the console's own grid first; the display receives it when the
 * program waits or a tone starts, so the frame tests force a wait before they count.
 */
#include <gtest/gtest.h>

#include "support/failure_of.h"
#include "support/test_station.h"

namespace duv {
namespace {

using testing::FailureOf;
using testing::TestStation;

// GoogleTest builds a new fixture for each test, so no screen, clock or key carries over. The
// reference con is bound to a member of st, so st has to stay declared before it.
struct ConsoleTest : ::testing::Test {
  TestStation st;
  Console& con = st.console;

  void ExpectIllegal(const std::function<void()>& call) {
    EXPECT_EQ(FailureOf(call), Failure::IllegalFunctionCall);
  }
};

TEST_F(ConsoleTest, ClearScreenBlanksEveryCellInTheCurrentColours) {
  con.SetColor(7, 1);
  con.Locate(10, 10);
  con.PrintText("junk");
  con.ClearScreen();
  // Row 25 is checked too: scrolling leaves that row alone, but a clear covers it.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(con.CellAt(r, c), (Cell{' ', 7, false, 1})) << r << "," << c;
  EXPECT_EQ(con.CursorRow(), 1);
  EXPECT_EQ(con.CursorColumn(), 1);
}

TEST_F(ConsoleTest, ColoursBlinkAndHighBackgrounds) {
  struct Case {
    int fg, bg;
    Cell cell;
  };
  // A background keeps its low three bits, so 13 becomes 5 and 8 becomes 0. A foreground of 20 is
  // colour 4 plus 16 for blink.
  const Case cases[] = {
      {7, 13, {'x', 7, false, 5}},  // 13 shows as magenta
      {20, 1, {'x', 4, true, 1}},   // 16 to 31 blink
      {15, 8, {'x', 15, false, 0}},
      {0, 7, {'x', 0, false, 7}},
  };
  for (const auto& c : cases) {
    con.SetColor(c.fg, c.bg);
    con.Locate(1, 1);
    con.PrintText("x", Ending::None);
    EXPECT_EQ(con.CellAt(1, 1), c.cell) << c.fg << "/" << c.bg;
  }
  // The background of 7 expected below is left over from the last case above.
  con.SetColor(2);  // foreground only
  EXPECT_EQ(con.Foreground(), 2);
  EXPECT_EQ(con.Background(), 7);
}

TEST_F(ConsoleTest, IllegalArgumentsEndWithIllegalFunctionCall) {
  // Most of the refused values lie one step past a limit: row 25 is accepted and 26 refused, and
  // likewise column 81, foreground 32, background 16 and tone length 65536.
  con.Locate(25, 1);  // legal
  ExpectIllegal([&] { con.Locate(26, 1); });
  ExpectIllegal([&] { con.Locate(0, 1); });
  ExpectIllegal([&] { con.Locate(1, 81); });
  ExpectIllegal([&] { con.LocateColumn(0); });
  ExpectIllegal([&] { con.SetColor(32); });
  ExpectIllegal([&] { con.SetColor(-1, 1); });
  ExpectIllegal([&] { con.SetColor(7, 16); });
  ExpectIllegal([&] { con.Tone(36, 1); });
  ExpectIllegal([&] { con.Tone(-5, 1); });
  ExpectIllegal([&] { con.Tone(700, -1); });
  ExpectIllegal([&] { con.Tone(700, 65536); });
  // Centring 79 characters would start at 40 - 39.5 = 0.5, which rounds to column 0 and is
  // refused; 78 characters start at column 1 and pass.
  ExpectIllegal([&] { con.CenterText(1, std::string(79, 'x')); });
  // The shadow takes one more row below the panel and one more column to its right, so a bottom of
  // 25 or a right edge of 80 leaves no room for it.
  ExpectIllegal([&] { con.DrawPanel(2, 2, 25, 10, 4, 7); });
  ExpectIllegal([&] { con.DrawPanel(2, 2, 10, 80, 4, 7); });
  ExpectIllegal([&] { con.DrawPanel(0, 2, 10, 10, 4, 7); });
  ExpectIllegal([&] { con.DrawPanel(2, 0, 10, 10, 4, 7); });
}

TEST_F(ConsoleTest, WholeNumberArgumentsRoundHalfToEven) {
  // A tie goes to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
  const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4}, {38.5, 38}, {37.4, 37}, {37.6, 38}, {-0.5, 0}};
  for (auto [in, out] : cases) EXPECT_EQ(RoundHalfEven(in), out) << in;
  // Rounding comes before the range check: 80.4 is accepted as column 80, and 24.5 becomes row 24,
  // not 25.
  con.Locate(24.5, 80.4);
  EXPECT_EQ(con.CursorRow(), 24);
  EXPECT_EQ(con.CursorColumn(), 80);
}

TEST_F(ConsoleTest, TextThatDoesNotFitStartsOnANewRow) {
  // Six columns are left from column 75, too few for ten characters, so the whole text moves down
  // and row 5 stays blank.
  con.Locate(5, 75);
  con.PrintText("0123456789", Ending::None);
  EXPECT_EQ(st.TextAt(6, 1, 10), "0123456789") << st.Screen();
  EXPECT_EQ(st.TextAt(5, 75, 6), "      ");

  con.Locate(5, 75);
  con.PrintText("abcdef", Ending::None);  // fits exactly: last character in column 80
  EXPECT_EQ(st.TextAt(5, 75, 6), "abcdef");
  // Column 81 means that the row is full and the move to the next one is still owed. The next
  // character printed makes that move.
  EXPECT_EQ(con.CursorColumn(), 81);
  con.PrintText("g", Ending::None);  // deferred wrap
  EXPECT_EQ(st.TextAt(6, 1, 1), "g");

  con.Locate(5, 75);
  con.PrintText("abcdef");  // an end of line at column 81 starts one new row only
  EXPECT_EQ(con.CursorRow(), 6);
  EXPECT_EQ(con.CursorColumn(), 1);
}

TEST_F(ConsoleTest, LongTextContinuesOnFollowingRows) {
  con.Locate(3, 1);
  // At 82 characters the text is longer than any row, so it is split: 80 fill row 3 and two go on
  // to row 4.
  con.PrintText(std::string(80, 'a') + "bc", Ending::None);
  EXPECT_EQ(st.Row(3), std::string(80, 'a'));
  EXPECT_EQ(st.TextAt(4, 1, 2), "bc");
  EXPECT_EQ(con.CursorColumn(), 3);
}

TEST_F(ConsoleTest, EndOfLineOnRows24And25ScrollsRowsOneTo24Only) {
  con.SetColor(7, 1);
  con.ClearScreen();
  // Ending::None keeps the labels from scrolling the screen while they are being written, even on
  // rows 24 and 25.
  for (int r = 1; r <= 25; ++r) {
    con.Locate(r, 1);
    con.PrintText("row" + std::to_string(r), Ending::None);
  }
  // A background other than the one used for the labels shows that the row brought in by the
  // scroll takes the current colours.
  con.SetColor(7, 4);
  con.Locate(24, 10);
  con.PrintText("X");
  EXPECT_EQ(st.TextAt(1, 1, 4), "row2") << st.Screen();
  EXPECT_EQ(st.TextAt(23, 1, 5), "row24");
  EXPECT_EQ(st.TextAt(23, 10, 1), "X");
  EXPECT_EQ(st.Row(24), std::string(80, ' '));
  EXPECT_EQ(con.CellAt(24, 1).background, 4);  // blank in the current colours
  EXPECT_EQ(st.TextAt(25, 1, 5), "row25");
  EXPECT_EQ(con.CursorRow(), 24);
  EXPECT_EQ(con.CursorColumn(), 1);

  // An end of line on row 25 scrolls rows 1 to 24 a second time, so row3 reaches the top, and the
  // cursor comes back to row 24.
  con.Locate(25, 1);
  con.PrintText("Y");
  EXPECT_EQ(st.TextAt(25, 1, 5), "Yow25") << "row 25 is written but never scrolled";
  EXPECT_EQ(st.TextAt(1, 1, 4), "row3");
  EXPECT_EQ(con.CursorRow(), 24);
}

TEST_F(ConsoleTest, NextPrintZoneMovesTo14ColumnZones) {
  struct Case {
    int text_end;
    int next_row_offset;
    int next_column;
  };
  // Zones start at columns 1, 15, 29, 43 and 57. Text ending at 14 leaves the cursor on 15,
  // already a zone start, so it goes on to 29. Text ending at 56 leaves it on 57, and with no full
  // zone after that one it drops to the next row.
  const Case cases[] = {{12, 0, 15}, {14, 0, 29}, {55, 0, 57}, {56, 1, 1}, {70, 1, 1}, {80, 1, 1}};
  for (const auto& c : cases) {
    con.Locate(10, 1);
    con.PrintText(std::string(c.text_end, 'z'), Ending::NextZone);
    EXPECT_EQ(con.CursorRow(), 10 + c.next_row_offset) << c.text_end;
    EXPECT_EQ(con.CursorColumn(), c.next_column) << c.text_end;
  }
  con.Locate(10, 1);
  con.PrintText("", Ending::NextZone);  // from column 1 a whole zone of blanks
  EXPECT_EQ(con.CursorColumn(), 15);
}

TEST_F(ConsoleTest, PrintNumberHasASignBlankAndATrailingBlank) {
  // The width is the number of digits plus two whatever the sign: 12 takes four columns and -3
  // takes three.
  const std::pair<long long, std::string> cases[] = {
      {12, " 12 "}, {0, " 0 "}, {-3, "-3 "}, {99999, " 99999 "}};
  for (const auto& [n, text] : cases) {
    con.Locate(2, 8);
    con.PrintNumber(n);
    EXPECT_EQ(st.TextAt(2, 8, static_cast<int>(text.size())), text);
    EXPECT_EQ(con.CursorColumn(), 8 + static_cast<int>(text.size()));
  }
}

TEST_F(ConsoleTest, CenterTextColumns) {
  // The start is 40 less half the length: 28 gives 26, and 27 gives 26.5, which also lands on 26.
  // The loop works back to the start from the cursor, which stands just after the text.
  const std::pair<int, int> cases[] = {{28, 26}, {27, 26}, {16, 32}, {0, 40}, {78, 1}};
  for (auto [length, column] : cases) {
    con.CenterText(21, std::string(length, 'c'));
    EXPECT_EQ(con.CursorColumn(), column + length) << length;
  }
  // Clears the rows of c left by the loop, which would otherwise surround the text read back here.
  con.ClearScreen();
  con.CenterText(21, "Press any key to continue...");
  EXPECT_EQ(st.TextAt(21, 26, 28), "Press any key to continue...");
}

TEST_F(ConsoleTest, UpperCaseAndByteOrder) {
  EXPECT_EQ(UpperCase("ab1"), "AB1");
  // Only a to z change: the byte 0x82 and the brace, which directly follows z, come back as they
  // were.
  EXPECT_EQ(UpperCase("\x82z{"), "\x82Z{");
  EXPECT_LT(std::string("AB"), std::string("ABC"));
  EXPECT_LT(std::string("Z"), std::string("a"));
}

TEST_F(ConsoleTest, DateAndTimeTexts) {
  // Seconds round to the nearest, with a half going up: 7.49 reads 07 and 7.50 reads 08.
  st.clock.SetCalendar(1994, 3, 5, 9, 5, 7.49);
  EXPECT_EQ(con.DateText(), "03-05-1994");
  EXPECT_EQ(con.TimeText(), "09:05:07");
  st.clock.SetCalendar(1994, 3, 5, 9, 5, 7.50);
  EXPECT_EQ(con.TimeText(), "09:05:08");
  // Rounding stops at 59, so 59.7 gives neither a second of 60 nor the next day's midnight.
  st.clock.SetCalendar(1994, 12, 31, 23, 59, 59.7);
  EXPECT_EQ(con.TimeText(), "23:59:59");
  st.clock.SetCalendar(2026, 1, 2, 0, 0, 0);
  EXPECT_EQ(con.DateText(), "01-02-2026");
  EXPECT_EQ(con.TimeText(), "00:00:00");
}

// A screen that shows the clock waits until its text turns, and not a hundredth less.
TEST_F(ConsoleTest, UntilTheClockTurnsEndsWhenTimeTextChanges) {
  // The text turns on the half second because of the rounding in TimeText. From 7.0 the wait is
  // 500 ms, to 7.5; from 7.5 it is a full second, to 8.5; from 7.99 it is 510 ms.
  for (double second : {7.0, 7.01, 7.49, 7.5, 7.99}) {
    SCOPED_TRACE(second);
    st.clock.SetCalendar(1994, 3, 5, 9, 5, second);
    const std::string before = con.TimeText();
    const auto wait = con.UntilTheClockTurns();
    st.clock.Advance(wait - std::chrono::milliseconds(10));
    EXPECT_EQ(con.TimeText(), before);
    st.clock.Advance(std::chrono::milliseconds(10));
    EXPECT_NE(con.TimeText(), before);
  }
}

TEST_F(ConsoleTest, ASecondToneWaitsForTheFirstAndTheCallerRunsOnDuringIt) {
  auto start = st.clock.MonotonicNow();
  con.Tone(700, 1);
  EXPECT_EQ(st.clock.MonotonicNow(), start) << "the first tone returns at once";
  con.Tone(500, 1);
  auto waited = std::chrono::duration_cast<std::chrono::microseconds>(st.clock.MonotonicNow() - start);
  // A length of 1 is one tick of 1/18.2 second, about 54,945 microseconds. The second call waits
  // that long for the first tone to end, then starts its own with no gap.
  EXPECT_NEAR(waited.count(), 1e6 / 18.2, 1.0);
  ASSERT_EQ(st.speaker.Frequencies(), (std::vector<int>{700, 500}));
  EXPECT_NEAR(st.speaker.tones[1].length.count(), 1e6 / 18.2, 1.0);
  EXPECT_EQ(st.speaker.tones[1].at - st.speaker.tones[0].at, st.speaker.tones[0].length);
}

// A speaker that notes, as each tone starts, what the display is showing on row 1.
class WitnessSpeaker : public Speaker {
 public:
  explicit WitnessSpeaker(const HeadlessDisplay& display) : display_(display) {}
  // Reads the grid last sent to the display, not the console's own, so text that has been drawn
  // but not sent would be missed here.
  void Play(int, std::chrono::microseconds) override {
    std::string row;
    for (const Cell& cell : display_.last_grid[0]) row += static_cast<char>(cell.ch);
    shown.push_back(row.substr(0, 8));
  }
  std::vector<std::string> shown;

 private:
  const HeadlessDisplay& display_;
};

TEST(ConsoleTone, WhatIsDrawnBeforeATonesCallIsOnTheDisplayWhenItSounds) {
  // Texts drawn on row 1 before each tone (none: the tone alone), whether a second passes before
  // it (silence, or the tone before still sounding), and what the display shows as it starts.
  struct Step {
    std::string text;
    bool after_silence;
    std::string shown;
  };
  const Step steps[] = {{"first", false, "first   "}, {"second", false, "second  "},
                        {"", false, "second  "},      {"third", true, "third   "},
                        {"", true, "third   "},       {"fourth", false, "fourth  "}};
  ManualClock clock;
  HeadlessDisplay display;
  ScriptedKeyboard keyboard(&clock);
  WitnessSpeaker speaker(display);
  Console con({display, keyboard, clock, speaker});
  con.ClearScreen();
  for (const auto& [text, after_silence, shown] : steps) {
    if (after_silence) clock.Advance(std::chrono::seconds(1));
    if (!text.empty()) {
      con.Locate(1, 1);
      // Padding to eight characters wipes the word before: without it, third over second would
      // leave a d behind.
      con.PrintText(text + std::string(8 - text.size(), ' '), Ending::None);
    }
    con.Tone(700, 1);
  }
  std::vector<std::string> expected;
  for (const Step& step : steps) expected.push_back(step.shown);
  EXPECT_EQ(speaker.shown, expected);
  // Four of the six steps draw something. The blanks of ClearScreen travel with the first text,
  // since nothing waits between the two.
  EXPECT_EQ(display.frames, 4) << "one frame per change, none for a tone with nothing new";
}

TEST_F(ConsoleTest, PauseSleepsItsSecondsAcrossMidnightAndLeavesKeysPending) {
  st.clock.SetCalendar(1994, 3, 5, 23, 59, 58);
  // A key is already waiting when the pause begins, which shows that a key neither shortens the
  // pause nor is used up by it.
  st.keyboard.Type("k");
  auto start = st.clock.MonotonicNow();
  con.Pause(6);
  EXPECT_EQ(st.clock.MonotonicNow() - start, std::chrono::seconds(6));
  EXPECT_EQ(con.TimeText(), "00:00:04");
  EXPECT_EQ(st.keyboard.pending(), 1u);
  EXPECT_EQ(con.PollKey(), "k");
}

TEST_F(ConsoleTest, TheGridReachesTheDisplayOnlyWhenSomethingChangedBeforeAWait) {
  con.ClearScreen();
  st.keyboard.Type("ab");
  // This first poll sends the cleared screen, so the count taken next starts with nothing left to
  // send.
  con.PollKey();
  int frames = st.display.frames;
  con.Locate(1, 1);
  con.PrintText(" ", Ending::None);  // the same cell again: nothing changed
  con.PollKey();
  EXPECT_EQ(st.display.frames, frames);
  // The blank printed above moved the cursor to column 2, hence index 1 in the last check.
  con.PrintText("x", Ending::None);
  EXPECT_EQ(st.display.frames, frames) << "nothing is sent until the program waits";
  con.Pause(1);
  EXPECT_EQ(st.display.frames, frames + 1);
  EXPECT_EQ(st.display.last_grid[0][1].ch, 'x');
}

TEST_F(ConsoleTest, ClearingSendsAFrameOnlyWhenACellChanges) {
  struct Case {
    int foreground, background;
    bool changes;
  };
  // After a clear in 7 on 1: the same colours change nothing; blink, a new foreground or a new
  // background changes every cell.
  const Case cases[] = {{7, 1, false}, {23, 1, true}, {3, 1, true}, {7, 2, true}, {7, 9, false}};
  // Each case starts from the same cleared screen in 7 on 1. Pause(0) sends what is due without
  // moving the clock. A background of 9 shows as 1, so that clear changes nothing.
  for (const Case& c : cases) {
    con.SetColor(7, 1);
    con.ClearScreen();
    con.Pause(0);
    const int frames = st.display.frames;
    con.SetColor(c.foreground, c.background);
    con.ClearScreen();
    con.Pause(0);
    EXPECT_EQ(st.display.frames, frames + (c.changes ? 1 : 0)) << c.foreground << " on " << c.background;
    EXPECT_EQ(st.display.last_grid[24][79],
              (Cell{' ', static_cast<std::uint8_t>(c.foreground & 15), c.foreground >= 16,
                    static_cast<std::uint8_t>(c.background & 7)}));
  }
}

TEST_F(ConsoleTest, WritePlainKeepsTheCellsColours) {
  con.SetColor(7, 4);
  con.ClearScreen();
  // These colours differ from the cells' own, so a write that used the current colours would show
  // background 7 instead of 4.
  con.SetColor(0, 7);
  con.Locate(9, 5);
  con.WritePlain("\r\nabc\r\n");
  EXPECT_EQ(st.TextAt(10, 1, 3), "abc") << st.Screen();
  EXPECT_EQ(con.CellAt(10, 1).background, 4);
  EXPECT_EQ(con.CursorRow(), 11);
  EXPECT_EQ(con.CursorColumn(), 1);
}

}  // namespace
}  // namespace duv
