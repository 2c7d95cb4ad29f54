#include "screen/item_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace duv {
namespace {

TEST(ParseItem, TakesOneItemOrRefusesTheLine) {
  struct Case {
    std::string line;
    std::optional<std::string> item;  // nothing: refused
  };
  const Case cases[] = {
      {"  abc  ", "abc"},
      {"\"a, b\"", "a, b"},
      {"a,b", std::nullopt},
      {"", ""},
      {"\"ab", "ab"},
      {"\"ab\" d", std::nullopt},
      // Leading blanks, tabs and line feeds are skipped, before a plain or a quoted item.
      {" \t\n x", "x"},
      {"\t\"  a \" ", "  a "},
      {"   ", ""},
      // Only blanks are trimmed from the end of a plain item; a tab inside or at its end stays.
      {"a b  ", "a b"},
      {"a\t", "a\t"},
      {"a \t ", "a \t"},
      // After a quoted item only blanks, tabs and line feeds may follow.
      {"\"ab\" \t\n", "ab"},
      {"\"\"", ""},
      {"\"ab\"c", std::nullopt},
      {"\"a\",b", std::nullopt},
      {"\"a\"\"b\"", std::nullopt},
      // Any comma outside quotes means a second item, even an empty one.
      {",", std::nullopt},
      {"a,", std::nullopt},
      {" ,a", std::nullopt},
      // A double quote inside a plain item is an ordinary character.
      {"ab\"c", "ab\"c"},
      {"ab\"c,d\"", std::nullopt},
      // Code page 437 letters are bytes like any other.
      {"caf\x82", "caf\x82"},
      {"K1ABC/P", "K1ABC/P"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseItem(c.line), c.item) << "line [" << c.line << "]";
}

}  // namespace
}  // namespace duv
