#include <gtest/gtest.h>

#include "screen/fatal_report.h"
#include "support/test_station.h"

namespace duv {
namespace {

FatalError FailHere() { return FatalError("Disk full"); }

TEST(FatalReport, BeginsANewLineAndNamesMessageModuleAndPlace) {
  testing::TestStation st;
  st.console.SetColor(7, 4);
  st.console.ClearScreen();
  st.console.Locate(5, 10);
  st.console.PrintText("typed", Ending::None);
  FatalError error = FailHere();
  WriteFatalReport(st.console, error);

  std::string line = "Disk full in module DUVLOG   at address " + error.place();
  EXPECT_EQ(st.TextAt(6, 1, static_cast<int>(line.size())), line) << st.Screen();
  EXPECT_EQ(st.console.CellAt(6, 1).background, 4) << "the cells keep their colours";
  EXPECT_EQ(st.console.CursorRow(), 7);
  EXPECT_EQ(st.console.CursorColumn(), 1);
}

TEST(FatalReport, ThePlaceIsStableAndTellsOperationsApart) {
  FatalError a = FailHere(), b = FailHere(), c("Disk full");
  EXPECT_EQ(a.place(), b.place());
  EXPECT_NE(a.place(), c.place());
  ASSERT_EQ(a.place().size(), 9u);
  EXPECT_EQ(a.place()[4], ':');
  EXPECT_EQ(a.place().find_first_not_of("0123456789ABCDEF:"), std::string::npos);
}

TEST(FatalReport, ReturnToSystemDiscardsPendingKeysThenWaitsForOne) {
  testing::TestStation st;
  st.keyboard.Type("abc");
  st.keyboard.idle_polls_allowed = 2;
  EXPECT_THROW(AwaitReturnToSystem(st.console), ScriptExhausted);
  EXPECT_EQ(st.keyboard.discards, 1);
  EXPECT_EQ(st.TextAt(2, 1, 31), "Hit any key to return to system") << st.Screen();
}

}  // namespace
}  // namespace duv
