// The grid field as the log holds it, read as a square.
#include "station/grid_square.h"

#include <gtest/gtest.h>

namespace duv {
namespace {

// The rows are five characters wide, padded with blanks. Blanks at either end are ignored, but one
// inside ("F N31") spoils the locator. An empty field and a bare field such as "FN" get kinds of
// their own, apart from text that is wrong.
TEST(GridSquare, ReadsTheStoredGrid) {
  using Kind = StoredGrid::Kind;
  const struct {
    const char* field;
    Kind kind;
    const char* square;
  } cases[] = {
      {"FN31 ", Kind::Square, "FN31"},  {"fn31p", Kind::Square, "FN31"},  {" FN31", Kind::Square, "FN31"},
      {"AA00 ", Kind::Square, "AA00"},  {"RR99X", Kind::Square, "RR99"},  {"     ", Kind::Empty, ""},
      {"FN   ", Kind::FieldOnly, ""},   {"SN31 ", Kind::NotALocator, ""}, {"FN3  ", Kind::NotALocator, ""},
      {"FN31Y", Kind::NotALocator, ""}, {"FNAB ", Kind::NotALocator, ""}, {"F N31", Kind::NotALocator, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const StoredGrid grid = ReadStoredGrid(c.field);
    EXPECT_EQ(grid.kind, c.kind);
    if (c.kind == Kind::Square) {
      EXPECT_EQ(grid.square.Name(), c.square);
    }
  }
}

// Letters step 20 degrees east and 10 north from -180, -90, and digits 2 and 1. FN31 is -180 +
// 5*20 + 3*2 = -74 west and -90 + 13*10 + 1 = 41 south.
TEST(GridSquare, CornersAreTheSquaresSouthWest) {
  const struct {
    const char* grid;
    double west, south;
  } cases[] = {
      {"AA00", -180, -90}, {"FN31", -74, 41}, {"JO62", 12, 52}, {"RR99", 178, 89}, {"PM95", 138, 35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    const StoredGrid grid = ReadStoredGrid(c.grid);
    EXPECT_DOUBLE_EQ(grid.square.West(), c.west);
    EXPECT_DOUBLE_EQ(grid.square.South(), c.south);
  }
}

}  // namespace
}  // namespace duv
