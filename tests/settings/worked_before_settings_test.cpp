// The worked-before keys as the settings file gives them.
#include "settings/worked_before_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace duv {
namespace {

// Values must match exactly, capitals and quotes included. A key that is absent or commented out
// leaves its setting off, or exact for the calls, and the two keys are independent: base is kept
// even while worked-before is off.
TEST(WorkedBeforeSettings, TakesTheAllowedValuesAndRefusesEveryOther) {
  // The error is empty unless a row gives one, so rows for good files end after the two values.
  const struct {
    const char* text;
    bool on, base;
    const char* error = "";
  } cases[] = {
      {"", false, false},
      {"rig-model = 2\n", false, false},
      {"worked-before = on\n", true, false},
      {"worked-before = off\nworked-before-calls = base\n", false, true},
      {"worked-before=on   # a comment\nworked-before-calls=exact", true, false},
      {"# worked-before = maybe\n", false, false},
      {"worked-before = ON\n", false, false,
       "line 1: worked-before \"ON\" is not allowed (the values are off and on)"},
      {"worked-before = yes", false, false,
       "line 1: worked-before \"yes\" is not allowed (the values are off and on)"},
      {"\nworked-before-calls = base-call", false, false,
       "line 2: worked-before-calls \"base-call\" is not allowed (the values are exact and base)"},
      {"worked-before =", false, false, "line 1: worked-before has no value (the values are off and on)"},
      {"worked-before = on\nworked-before = on", true, false,
       "line 2: worked-before is given again (first on line 1)"},
      {"worked-before = \"on\"", false, false,
       "line 1: worked-before \"\"on\"\" is not allowed (the values are off and on)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ReadWorkedBefore read = ParseWorkedBefore(c.text);
    // Line number and reason are joined into one string, and no error becomes an empty one, so a
    // single comparison covers both outcomes.
    const std::string error =
        read.error ? "line " + std::to_string(read.error->line) + ": " + read.error->what : std::string();
    EXPECT_EQ(error, c.error);
    // The settings are compared only for text read without an error; in the other rows the two
    // values are not looked at.
    if (!read.error) {
      EXPECT_EQ(read.settings.on, c.on);
      EXPECT_EQ(read.settings.base_calls, c.base);
    }
  }
}

}  // namespace
}  // namespace duv
