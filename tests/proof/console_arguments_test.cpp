// Arguments far outside every range, or not numbers at all, end a console service the way any
// other wrong argument does: with Failure::IllegalFunctionCall, and without an undefined conversion
// (the sanitizer build stops on one).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "support/failure_of.h"
#include "support/test_station.h"

namespace duv::testing {
namespace {

TEST(ConsoleArguments, BeyondAnyWholeNumberAreIllegalFunctionCalls) {
  TestStation st;
  Console& con = st.console;
  for (double far :
       {1e10, -1e10, 4294967297.0, 2147483648.0, -2147483649.0, 1e300, HUGE_VAL, -HUGE_VAL, double{NAN}}) {
    SCOPED_TRACE(far);
    EXPECT_EQ(FailureOf([&] { con.Locate(far, 1); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.Locate(1, far); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.LocateColumn(far); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.SetColor(far); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.SetColor(7, far); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.Tone(far, 1); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.Tone(440, far); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.DrawPanel(far, 10, 12, 40, 4, 7); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.DrawPanel(3, 10, 12, far, 4, 7); }), Failure::IllegalFunctionCall);
    EXPECT_EQ(FailureOf([&] { con.CenterText(far, "x"); }), Failure::IllegalFunctionCall);
  }
  // The screen was not touched by any of them, and the legal edges still work.
  EXPECT_EQ(st.Row(1), std::string(80, ' ')) << st.Screen();
  EXPECT_EQ(FailureOf([&] { con.Locate(25, 80); }), std::nullopt);
  EXPECT_EQ(FailureOf([&] { con.Locate(24.5, 79.5); }), std::nullopt);
  EXPECT_EQ(con.CursorRow(), 24);
  EXPECT_EQ(con.CursorColumn(), 80);
}

TEST(ConsoleArguments, RoundingHoldsFarValuesAtABound) {
  EXPECT_EQ(RoundHalfEven(38.5), 38);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(1 << 30), 1 << 30);
  EXPECT_EQ(RoundHalfEven(2147483647.6), 1 << 30);
  EXPECT_EQ(RoundHalfEven(-1e300), -(1 << 30));
  EXPECT_EQ(RoundHalfEven(NAN), -(1 << 30));
}

}  // namespace
}  // namespace duv::testing
