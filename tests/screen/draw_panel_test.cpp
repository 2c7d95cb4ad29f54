/*
 * Checks how Console::DrawPanel paints a panel: which columns the fill passes cover, then the
 * frame, the shadow, and the cursor and colours left behind. PanelFillStart gives the first column
 * of a pass, and the last test replays those passes to predict each inner cell of a row. Every
 * drawing test first clears the screen to colours 7 on 1, so a cell the panel did not touch can be
 * told from one it did.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/test_station.h"

namespace duv {
namespace {

// Pass a is a columns wide. The starts match 38 - a/2 rounded half to even, 38 being midway
// between 25 and 51: a = 3 gives 36.5 and a = 5 gives 35.5, both 36.
TEST(DrawPanel, FillOpensFromTheMiddleOutwards) {
  // For frame columns 25 and 51 the passes start at these columns (a = 1, 2, ...).
  const int expected[] = {38, 37, 36, 36, 36, 35, 34};
  for (int a = 1; a <= 7; ++a) EXPECT_EQ(PanelFillStart(25, 51, a), expected[a - 1]) << a;
  // The widest pass is 51 - 25 = 26: it covers columns 25 to 50, so it begins on the left frame
  // column.
  EXPECT_EQ(PanelFillStart(25, 51, 25), 26);
  EXPECT_EQ(PanelFillStart(25, 51, 26), 25);
}

TEST(DrawPanel, FrameShadowCursorAndColours) {
  testing::TestStation st;
  Console& con = st.console;
  con.SetColor(7, 1);
  con.ClearScreen();
  con.DrawPanel(11, 25, 15, 51, 5, 7);

  const Cell panel{' ', 7, false, 5};
  for (int r = 12; r <= 14; ++r)
    for (int c = 26; c <= 50; ++c) ASSERT_EQ(con.CellAt(r, c), panel) << st.Screen();
  for (int r = 12; r <= 14; ++r) {
    EXPECT_EQ(con.CellAt(r, 25), (Cell{186, 7, false, 5}));
    EXPECT_EQ(con.CellAt(r, 51), (Cell{186, 7, false, 5}));
  }
  for (int c = 26; c <= 50; ++c) {
    EXPECT_EQ(con.CellAt(11, c), (Cell{205, 7, false, 5}));
    EXPECT_EQ(con.CellAt(15, c), (Cell{205, 7, false, 5}));
  }
  EXPECT_EQ(con.CellAt(11, 25).ch, 201);
  EXPECT_EQ(con.CellAt(11, 51).ch, 187);
  EXPECT_EQ(con.CellAt(15, 25).ch, 200);
  EXPECT_EQ(con.CellAt(15, 51).ch, 188);

  // The shadow is the panel moved one row down and one column right, which puts its visible edge
  // in column 52 and row 16.
  const Cell shadow{219, 0, false, 5};
  for (int r = 12; r <= 16; ++r) EXPECT_EQ(con.CellAt(r, 52), shadow) << r;
  for (int c = 26; c <= 52; ++c) EXPECT_EQ(con.CellAt(16, c), shadow) << c;
  EXPECT_EQ(con.CellAt(11, 52), (Cell{' ', 7, false, 1})) << "no shadow beside the top row";
  EXPECT_EQ(con.CellAt(16, 25), (Cell{' ', 7, false, 1})) << "no shadow below the left column";

  // The cursor rests just past the bottom right corner at column 51.
  EXPECT_EQ(con.CursorRow(), 15);
  EXPECT_EQ(con.CursorColumn(), 52);
  EXPECT_EQ(con.Foreground(), 7);
  EXPECT_EQ(con.Background(), 5);
}

TEST(DrawPanel, NarrowPanelsAndTextAfterThePanelUseItsColours) {
  testing::TestStation st;
  Console& con = st.console;
  con.SetColor(7, 1);
  con.ClearScreen();
  con.DrawPanel(3, 3, 3, 3, 4, 7);  // one cell: no fill pass, the corners win
  EXPECT_EQ(con.CellAt(3, 3).ch, 188);
  // Background 13 ends up as 5 in the cell, which is 13 - 8.
  con.DrawPanel(5, 10, 7, 20, 13, 7);
  con.Locate(6, 11);
  con.PrintText("hi", Ending::None);
  EXPECT_EQ(con.CellAt(6, 11), (Cell{'h', 7, false, 5}));
}

// Every width a panel can have, at every column: inside the frame a row holds blanks in the panel's
// colours wherever any pass of the fill reached, and the screen's own cells elsewhere.
TEST(DrawPanel, EveryRowIsLeftAsAllThePassesOfTheFillLeaveIt) {
  testing::TestStation st;
  Console& con = st.console;
  const Cell screen{' ', 7, false, 1}, fill{' ', 7, false, 5}, side{186, 7, false, 5};
  for (int left = 1; left <= kLastPanelColumn; ++left) {
    for (int right = left; right <= kLastPanelColumn; ++right) {
      // DrawPanel leaves its own colours set, so they are reset before each clear.
      con.SetColor(7, 1);
      con.ClearScreen();
      con.DrawPanel(2, left, 5, right, 5, 7);
      // Indexed by screen column, which counts from 1.
      std::vector<bool> reached(kColumns + 2, false);
      for (int pass = 1; pass <= right - left; ++pass)
        for (int c = PanelFillStart(left, right, pass); c < PanelFillStart(left, right, pass) + pass; ++c)
          reached[c] = true;
      for (int column = 1; column < left; ++column)
        ASSERT_EQ(con.CellAt(3, column), screen) << left << "-" << right << " column " << column;
      for (int column = left + 1; column < right; ++column)
        ASSERT_EQ(con.CellAt(3, column), reached[column] ? fill : screen)
            << left << "-" << right << " column " << column << "\n"
            << st.Screen();
      if (right > left) {
        ASSERT_EQ(con.CellAt(3, left), side) << left << "-" << right;
        ASSERT_EQ(con.CellAt(3, right), side) << left << "-" << right;
      }
    }
  }
}

}  // namespace
}  // namespace duv
