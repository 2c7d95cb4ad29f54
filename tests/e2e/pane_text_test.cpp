// The pane's text and colours read from capture-pane's output, without tmux: the cells a test
// compares and the colours it checks come out of these functions alone.
#include "pane_text.h"

#include <gtest/gtest.h>

namespace duv::e2e {

// For a failing assertion's message.
std::ostream& operator<<(std::ostream& out, const CellStyle& s) {
  // GoogleTest finds this operator through CellStyle's namespace, so it must stay in duv::e2e,
  // outside the unnamed namespace below.
  return out << "{fg " << s.foreground << ", bg " << s.background << (s.bold ? ", bold" : "")
             << (s.blink ? ", blink" : "") << "}";
}

namespace {

constexpr CellStyle kDefault{};

// The mixed text has characters of one, two, three and four bytes, which takes SplitUtf8 through
// each of its lengths.
TEST(PaneText, SplitUtf8KeepsEachCodePointWhole) {
  EXPECT_EQ(SplitUtf8(""), std::vector<std::string>{});
  EXPECT_EQ(SplitUtf8("ab"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitUtf8("a\u00e9\u2554\U0001F4E1"),
            (std::vector<std::string>{"a", "\u00e9", "\u2554", "\U0001F4E1"}));
  // A sequence cut short by the text's end stays one piece.
  EXPECT_EQ(SplitUtf8("a\xe2\x95"), (std::vector<std::string>{"a", "\xe2\x95"}));
}

TEST(PaneText, PaneRowsAreExactlyTheGridWhateverTheCapture) {
  struct Case {
    const char* what;
    std::string captured;
    std::vector<std::string> rows;  // 3 rows of 4 cells
  };
  const Case cases[] = {
      {"nothing captured", "", {"    ", "    ", "    "}},
      {"short lines padded", "ab\nc\n", {"ab  ", "c   ", "    "}},
      {"long lines cut", "abcdef\n", {"abcd", "    ", "    "}},
      {"rows past the grid dropped", "1\n2\n3\n4\n5\n", {"1   ", "2   ", "3   "}},
      {"no final newline", "x\ny", {"x   ", "y   ", "    "}},
      {"cells, not bytes", "\u2554\u2550\n", {"\u2554\u2550  ", "    ", "    "}},
  };
  // Every case shares the 4 by 3 grid, so a new case needs three expected rows of four cells; the
  // label tells which case failed.
  for (const Case& c : cases) EXPECT_EQ(PaneRows(c.captured, 4, 3), c.rows) << c.what;
}

TEST(PaneText, TextInCountsRowsAndColumnsFromOneInCells) {
  const std::string screen = "abcd\n\u2554\u2550xy\nlast\n";
  struct Case {
    int row, column, length;
    std::string text;
  };
  // Row 2 opens with two three-byte characters, so its column 2 is byte 3 of the row and counting
  // bytes would fail. Row 4 begins right after the final newline, where no text is left; row 0 and
  // column 0 lie outside the counting from one.
  const Case cases[] = {
      {1, 1, 4, "abcd"},     {1, 2, 2, "bc"}, {2, 1, 2, "\u2554\u2550"},
      {2, 2, 3, "\u2550xy"}, {3, 4, 1, "t"},  {3, 3, 9, "st"},  // past the row's end: what there is
      {4, 1, 4, ""},         {0, 1, 1, ""},   {1, 0, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextIn(screen, c.row, c.column, c.length), c.text)
        << "row " << c.row << " column " << c.column << " length " << c.length;
}

TEST(PaneText, ParseStylesFollowsTheColourEscapes) {
  struct Case {
    const char* what;
    std::string captured;
    std::vector<CellStyle> first_row;  // the first cells of row 1; the rest are checked below
  };
  // Styles are written as foreground, background, bold, blink. Bright codes land at 8 and up: 91
  // gives 91 - 90 + 8 = 9, and 102 gives 102 - 100 + 8 = 10, with the foreground 9 still in force
  // for Y.
  const Case cases[] = {
      {"plain text", "ab", {kDefault, kDefault}},
      {"a foreground, then a reset", "\x1b[31mA\x1b[0mB", {{1, -1, false, false}, kDefault}},
      {"several in one escape", "\x1b[1;5;44mX", {{-1, 4, true, true}}},
      {"bright colours", "\x1b[91mX\x1b[102mY", {{9, -1, false, false}, {9, 10, false, false}}},
      {"256 colours", "\x1b[38;5;196mX\x1b[48;5;21mY", {{196, -1, false, false}, {196, 21, false, false}}},
      {"bold and blink switched off",
       "\x1b[1;5mA\x1b[22mB\x1b[25mC",
       {{-1, -1, true, true}, {-1, -1, false, true}, kDefault}},
      {"default colours again",
       "\x1b[32;43mA\x1b[39mB\x1b[49mC",
       {{2, 3, false, false}, {-1, 3, false, false}, kDefault}},
      {"an empty escape resets", "\x1b[36mA\x1b[mB", {{6, -1, false, false}, kDefault}},
      {"a wide character is one cell", "\u2554\x1b[33mx", {kDefault, {3, -1, false, false}}},
      {"escapes other than colours take no cell", "\x1b[2KA\x1b[35mB", {kDefault, {5, -1, false, false}}},
      {"the line-drawing set's shifts take no cell", "\x0eq\x0f\x1b[34mB", {kDefault, {4, -1, false, false}}},
  };
  for (const Case& c : cases) {
    const auto styles = ParseStyles(c.captured, 4, 2);
    // The sizes are asserted, not just expected, because the loops below index four cells of row 1
    // and would read past a shorter result.
    ASSERT_EQ(styles.size(), 2u) << c.what;
    ASSERT_EQ(styles[0].size(), 4u) << c.what;
    for (std::size_t i = 0; i < c.first_row.size(); ++i)
      EXPECT_EQ(styles[0][i], c.first_row[i]) << c.what << ", cell " << i + 1;
    // Some cases end with the pen still coloured, such as "\x1b[1;5;44mX", so this shows that
    // cells 2 to 4 come from the padding and not from the pen. A case may list at most four cells.
    for (std::size_t i = c.first_row.size(); i < 4; ++i)
      EXPECT_EQ(styles[0][i], kDefault) << c.what << ", cell " << i + 1;
    // No case holds a newline, so row 2 is made by the filling loop alone and must be default
    // throughout.
    for (const CellStyle& cell : styles[1]) EXPECT_EQ(cell, kDefault) << c.what << ", row 2";
  }
}

TEST(PaneText, ParseStylesCarriesTheStyleOntoTheNextRowAndStopsAtTheGrid) {
  // The only escape stands before A, so B and C are green only if the pen outlives the newline.
  // The grid has three rows for four lines, so D must be dropped.
  const auto styles = ParseStyles("\x1b[32mA\nB\nC\nD\n", 2, 3);
  ASSERT_EQ(styles.size(), 3u);
  // Code 32 is stored as 32 - 30 = 2.
  const CellStyle green{2, -1, false, false};
  EXPECT_EQ(styles[0][0], green);
  EXPECT_EQ(styles[1][0], green);
  EXPECT_EQ(styles[2][0], green);
  // Past a row's text the cell is the terminal's default, not the pen's colour.
  EXPECT_EQ(styles[0][1], kDefault);
}

}  // namespace
}  // namespace duv::e2e
