/*
 * Checks what the screen shows when the program ends, by a fatal error or by a break: the report's
 * text and row, the address naming the place of the failure, and the prompt that follows. An error
 * takes its place from the source line that raised it, so the tests compare errors made on the
 * same line and on different ones. The prompt's tests script no key to answer it and end the wait
 * through the keyboard's exception.
 */
#include "screen/fatal_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "support/test_station.h"

namespace duv {
namespace {

// Raises the error from one fixed line, so that separate calls yield the same place.
FatalError FailHere() { return FatalError(Failure::DiskFull); }

TEST(FatalReport, BeginsANewLineAndNamesMessageModuleAndPlace) {
  testing::TestStation st;
  st.console.SetColor(7, 4);
  st.console.ClearScreen();
  st.console.Locate(5, 10);
  st.console.PrintText("typed", Ending::None);
  FatalError error = FailHere();
  WriteFatalReport(st.console, error);

  // The address is taken from the error itself, because it follows the source line and would
  // change whenever this file is edited.
  std::string line = "Disk full in module DUVLOG   at address " + error.place();
  EXPECT_EQ(st.TextAt(6, 1, static_cast<int>(line.size())), line) << st.Screen();
  EXPECT_EQ(st.console.CellAt(6, 1).background, 4) << "the cells keep their colours";
  EXPECT_EQ(st.console.CursorRow(), 7);
  EXPECT_EQ(st.console.CursorColumn(), 1);
}

TEST(FatalReport, ThePlaceIsStableAndTellsOperationsApart) {
  // a and b both come from the line inside FailHere, while c is made on this one, so its address
  // has to differ.
  FatalError a = FailHere(), b = FailHere(), c(Failure::DiskFull);
  EXPECT_EQ(a.place(), b.place());
  EXPECT_NE(a.place(), c.place());
  ASSERT_EQ(a.place().size(), 9u);
  EXPECT_EQ(a.place()[4], ':');
  EXPECT_EQ(a.place().find_first_not_of("0123456789ABCDEF:"), std::string::npos);
}

// Where "Hit any key to return to system" lands: one carriage return and line feed after what the
// ending wrote, so right below "*Break*", and below the blank row a fatal report's own line feed
// leaves.
TEST(FatalReport, HitAnyKeyFollowsTheEndingWithOneNewLine) {
  struct Case {
    const char* what;
    int row, column;  // where the typed text ends
    bool is_break;
    int message_row, message_column, hit_row;
  };
  // A break typed at column 10 follows five characters, so it starts at 15. On row 24 the prompt's
  // new line scrolls the screen, which lifts the message to 23. A break that fills column 80 still
  // moves down one row, not two. The report typed at row 22 is written on 23 and leaves the cursor
  // on 24, so the prompt's new line lifts it back to 22.
  const Case cases[] = {
      {"*Break* behind typed text", 5, 10, true, 5, 15, 6},
      {"*Break* on the last scrolling row", 24, 1, true, 23, 6, 24},
      {"*Break* ending in column 80", 9, 69, true, 9, 74, 10},
      {"fatal report", 5, 10, false, 6, 1, 8},
      {"fatal report low on the screen", 22, 1, false, 22, 1, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestStation st;
    st.console.SetColor(7, 1);
    st.console.ClearScreen();
    st.console.Locate(c.row, c.column);
    st.console.PrintText("typed", Ending::None);
    const std::string message = c.is_break ? "*Break*" : "Disk full in module DUVLOG   at address ";
    if (c.is_break)
      WriteBreak(st.console);
    else
      WriteFatalReport(st.console, FailHere());
    st.keyboard.idle_polls_allowed = 2;
    // No key is scripted, so the wait for one ends when the keyboard gives up after its allowed
    // idle polls.
    EXPECT_THROW(AwaitReturnToSystem(st.console), ScriptExhausted);
    EXPECT_EQ(st.TextAt(c.message_row, c.message_column, static_cast<int>(message.size())), message)
        << st.Screen();
    EXPECT_EQ(st.TextAt(c.hit_row, 1, 31), "Hit any key to return to system") << st.Screen();
    EXPECT_EQ(st.Row(c.hit_row - 1).find("Hit any key"), std::string::npos) << st.Screen();
  }
}

// Each refused console service reports the line it was called from, so no two calling places share
// an address, and the same place reads the same every time.
TEST(FatalReport, ARefusedServiceNamesTheLineThatCalledIt) {
  testing::TestStation st;
  Console& con = st.console;
  struct Call {
    const char* service;
    std::function<void()> call;
    unsigned line;
  };
  // __LINE__ has to stand on the same source line as the call beside it: an entry broken over two
  // lines would expect the wrong address, and two entries on one line would share a place and fail
  // the count at the end.
  const Call calls[] = {
      {"Locate", [&] { con.Locate(26, 1); }, __LINE__},
      {"Locate, column", [&] { con.Locate(1, 81); }, __LINE__},
      {"LocateColumn", [&] { con.LocateColumn(0); }, __LINE__},
      {"SetColor", [&] { con.SetColor(32); }, __LINE__},
      {"SetColor, two colours", [&] { con.SetColor(7, 16); }, __LINE__},
      {"Tone", [&] { con.Tone(36, 1); }, __LINE__},
      {"Tone, length", [&] { con.Tone(700, 65536); }, __LINE__},
      {"CenterText", [&] { con.CenterText(1, std::string(79, 'x')); }, __LINE__},
      {"CenterText, row", [&] { con.CenterText(26, "x"); }, __LINE__},
      {"DrawPanel", [&] { con.DrawPanel(20, 10, 25, 40, 4, 7); }, __LINE__},
      {"DrawPanel, colours", [&] { con.DrawPanel(2, 10, 5, 40, 16, 7); }, __LINE__},
      {"SetPrinterWidth", [&] { st.printer.SetPrinterWidth(0); }, __LINE__},
      {"SetPrinterWidth, rounded up", [&] { st.printer.SetPrinterWidth(255.5); }, __LINE__},
  };
  std::set<std::string> places;
  for (const Call& c : calls) {
    SCOPED_TRACE(c.service);
    // The second round has to give the same address again, so two rounds of calls still leave one
    // place per entry in the set.
    for (int time = 0; time < 2; ++time) {
      try {
        c.call();
        ADD_FAILURE() << "no fatal error";
      } catch (const FatalError& error) {
        EXPECT_EQ(error.failure(), Failure::IllegalFunctionCall);
        // The expected address is built from this file's name and the recorded line, so it holds
        // when lines move.
        EXPECT_EQ(error.place(),
                  FatalError(Failure::IllegalFunctionCall, CallPlace(__FILE__, c.line)).place())
            << "line " << c.line;
        places.insert(error.place());
      }
    }
  }
  EXPECT_EQ(places.size(), std::size(calls));
}

TEST(FatalReport, ReturnToSystemDiscardsPendingKeysThenWaitsForOne) {
  testing::TestStation st;
  // If these keys were not discarded, the first would answer the prompt at once and no exception
  // would come.
  st.keyboard.Type("abc");
  st.keyboard.idle_polls_allowed = 2;
  EXPECT_THROW(AwaitReturnToSystem(st.console), ScriptExhausted);
  EXPECT_EQ(st.keyboard.discards, 1);
  EXPECT_EQ(st.TextAt(2, 1, 31), "Hit any key to return to system") << st.Screen();
}

}  // namespace
}  // namespace duv
