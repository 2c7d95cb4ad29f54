// The confirmation mark letters as the settings file may set them.
#include "settings/mark_letters.h"

#include <gtest/gtest.h>

#include <string>

namespace duv {
namespace {

// Clashes between letters are judged on the final set, not line by line: mark-eqsl = Y followed by
// mark-card = C gives CLY, although Y is the card's default letter. Without the second line the
// same setting is refused. Letters are raised to upper case first, so n is refused as N.
TEST(MarkLetters, TheSettingsFileMayChangeEachLetter) {
  struct Case {
    const char* text;
    const char* letters;  // card, LoTW, eQSL
    const char* error = "";
  };
  const Case cases[] = {
      {"", "YLE"},
      {"rig-model = 2\n# mark-card = X\nmark-lotw = w   # a comment\n", "YWE"},
      {"mark-card = L\nmark-lotw = W\nmark-eqsl=Q\n", "LWQ"},
      {"mark-card = L\n", "YLE", "line 1: mark-card L is already the letter of mark-lotw"},
      {"mark-eqsl = Y\nmark-card = C\n", "CLY"},
      {"mark-eqsl = Y\n", "YLE", "line 1: mark-eqsl Y is already the letter of mark-card"},
      {"mark-eqsl = n", "YLE", "line 1: mark-eqsl cannot be N, which marks a contact not confirmed"},
      {"\nmark-card = YY", "YLE", "line 2: mark-card \"YY\" is not one letter"},
      {"mark-card = 1", "YLE", "line 1: mark-card \"1\" is not one letter"},
      {"mark-card =", "YLE", "line 1: mark-card \"\" is not one letter"},
      {"mark-card = Y\nmark-card = C", "YLE", "line 2: mark-card is given again (first on line 1)"},
      {"\xEF\xBB\xBFmark-card = C\n", "CLE"},  // a byte-order mark before the first key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ReadMarkLetters read = ParseMarkLetters(c.text);
    const std::string error =
        read.error ? "line " + std::to_string(read.error->line) + ": " + read.error->what : std::string();
    EXPECT_EQ(error, c.error);
    // Rows with an error still list YLE, but that column is compared only when the reading has no
    // error.
    if (!read.error) {
      EXPECT_EQ(std::string({read.letters.card, read.letters.lotw, read.letters.eqsl}), c.letters);
    }
  }
}

}  // namespace
}  // namespace duv
