// The trimming every field reader shares: blanks, or blanks, tabs and line ends, off either end,
// nothing from between.
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace duv {
namespace {

TEST(Text, TrimmingTakesOnlyWhatStandsAtEitherEnd) {
  struct Case {
    std::string text;
    std::string blanks_off;
    std::string whitespace_off;
  };
  const Case cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"W1AW", "W1AW", "W1AW"},
      {"  W1AW  ", "W1AW", "W1AW"},
      {"W1AW   ", "W1AW", "W1AW"},
      {" 14 074 ", "14 074", "14 074"},
      {"\t W1AW\r\n", "\t W1AW\r\n", "W1AW"},
      {" \n ", "\n", ""},
      {std::string("\0 A", 3), std::string("\0 A", 3), std::string("\0 A", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + Shown(c.text) + "\"");
    EXPECT_EQ(TrimBlanks(c.text), c.blanks_off);
    EXPECT_EQ(TrimWhitespace(c.text), c.whitespace_off);
  }
}

}  // namespace
}  // namespace duv
