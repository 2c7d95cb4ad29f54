// The one-letter confirmation marks the tools set and read: a paper card, a LoTW match, an eQSL.
// Each may be changed in the settings file (mark-card, mark-lotw, mark-eqsl, one letter each).
// N keeps its meaning, "not confirmed", and a blank mark is no word either way.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

struct MarkLetters {
  char card = 'Y';
  char lotw = 'L';
  char eqsl = 'E';
};

inline constexpr std::array<std::string_view, 3> kMarkKeys = {"mark-card", "mark-lotw", "mark-eqsl"};

struct MarkLettersError {
  int line = 0;  // counted from 1
  std::string what;
};

struct ReadMarkLetters {
  MarkLetters letters;
  std::optional<MarkLettersError> error;  // the first mark line that cannot be read
};

// The mark-* lines of the settings file's text (`key = value`, `#` starting a comment); the
// file's other keys are left to their own readers. Each value is one letter, taken in upper case;
// N, and a letter another mark already has, are refused.
ReadMarkLetters ParseMarkLetters(std::string_view settings_text);

}  // namespace duv
