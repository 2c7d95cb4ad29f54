#include "terminal_text/palette.h"

#include <gtest/gtest.h>

#include <set>

namespace duv {
namespace {

Cell Colours(int fg, int bg, bool blink = false) {
  Cell cell;
  cell.foreground = static_cast<std::uint8_t>(fg);
  cell.background = static_cast<std::uint8_t>(bg);
  cell.blink = blink;
  return cell;
}

TEST(Palette, PcColoursOnAnsiColours) {
  // PC: black blue green cyan red magenta brown white; ANSI: black red green yellow blue magenta cyan white.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 8; ++pc) {
    EXPECT_EQ(AnsiColour(pc), expected[pc]) << pc;
    EXPECT_EQ(AnsiColour(pc + 8), expected[pc]) << pc + 8;
  }
}

TEST(Palette, PlanFollowsWhatTheTerminalHas) {
  EXPECT_FALSE(PlanColours(false, 256, 65536).colour);
  EXPECT_FALSE(PlanColours(true, 8, 32).colour);
  ColourPlan eight = PlanColours(true, 8, 64);
  EXPECT_TRUE(eight.colour);
  EXPECT_FALSE(eight.sixteen);
  EXPECT_FALSE(PlanColours(true, 16, 64).sixteen);  // too few pairs for 16 foregrounds
  EXPECT_TRUE(PlanColours(true, 16, 128).sixteen);
  EXPECT_TRUE(PlanColours(true, 256, 65536).sixteen);
}

TEST(Palette, BrightForegroundsAreColoursOrBold) {
  ColourPlan sixteen = PlanColours(true, 256, 65536);
  ColourPlan eight = PlanColours(true, 8, 64);
  // Light blue on red.
  CellLook look = LookOf(Colours(9, 4), sixteen);
  EXPECT_EQ(look.foreground, 4 + 8);
  EXPECT_EQ(look.background, 1);
  EXPECT_FALSE(look.bold);
  look = LookOf(Colours(9, 4), eight);
  EXPECT_EQ(look.foreground, 4);
  EXPECT_EQ(look.background, 1);
  EXPECT_TRUE(look.bold);
  // Brown on cyan, blinking.
  look = LookOf(Colours(6, 3, true), sixteen);
  EXPECT_EQ(look.foreground, 3);
  EXPECT_EQ(look.background, 6);
  EXPECT_TRUE(look.blink);
  // No colours at all: only bold and blink remain.
  look = LookOf(Colours(14, 1, true), PlanColours(false, 0, 0));
  EXPECT_EQ(look.pair, 0);
  EXPECT_TRUE(look.bold);
  EXPECT_TRUE(look.blink);
}

TEST(Palette, EveryCombinationHasItsOwnPairWithinTheTerminalsPairs) {
  for (ColourPlan plan : {PlanColours(true, 256, 65536), PlanColours(true, 16, 128), PlanColours(true, 8, 64),
                          PlanColours(true, 8, 256)}) {
    std::set<int> pairs;
    int foregrounds = plan.sixteen ? 16 : 8;
    for (int fg = 0; fg < foregrounds; ++fg)
      for (int bg = 0; bg < 8; ++bg) {
        CellLook look = LookOf(Colours(fg, bg), plan);
        EXPECT_TRUE(pairs.insert(look.pair).second) << fg << " on " << bg;
        EXPECT_GE(look.pair, 0);
        EXPECT_LT(look.pair, PairCount(plan));
        if (look.pair != 0) {
          CellLook set_up = PairColours(look.pair, plan);
          EXPECT_EQ(set_up.foreground, look.foreground) << fg << " on " << bg;
          EXPECT_EQ(set_up.background, look.background) << fg << " on " << bg;
        }
      }
    if (plan.spare_pair) {
      // Pair 0, the terminal's default colours, is left alone.
      EXPECT_EQ(pairs.count(0), 0u);
      EXPECT_EQ(PairCount(plan), foregrounds * 8 + 1);
    } else {
      // Just enough pairs: white on black is the terminal's default pair 0.
      EXPECT_EQ(LookOf(Colours(7, 0), plan).pair, 0);
      EXPECT_EQ(PairCount(plan), foregrounds * 8);
    }
  }
}

}  // namespace
}  // namespace duv
