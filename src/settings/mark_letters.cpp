/*
 * Reads the confirmation letters out of the settings text and refuses a set in which two marks
 * could not be told apart. ParseMarkLetters passes over lines without a mark key and gives the
 * others to TakeMark, which checks the value and stores it through LetterOf. The letters start
 * from their defaults, so the comparison in SameLetterTwice has to wait until the last line is
 * read. On an error the letters may be partly changed, and callers look at the error first.
 */
#include "settings/mark_letters.h"

#include <algorithm>

#include "core/text.h"
#include "settings/settings_lines.h"

namespace duv {
namespace {

// Any key but the first two gives the eQSL letter, so callers pass nothing but entries of
// kMarkKeys.
char& LetterOf(MarkLetters& letters, std::string_view key) {
  if (key == kMarkKeys[0]) return letters.card;
  if (key == kMarkKeys[1]) return letters.lotw;
  return letters.eqsl;
}

// Takes one mark line; the reason it cannot, or nothing.
std::optional<std::string> TakeMark(MarkLetters& letters, std::string_view key, std::string_view value) {
  std::string shown(1, '"');
  shown.append(Shown(value)).push_back('"');
  // The size is tested first, so an empty value never reaches value[0]. "y" passes and is stored
  // as Y; "Yes" and "7" are refused.
  if (value.size() != 1 || !((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z')))
    return std::string(key) + " " + shown + " is not one letter";
  const char letter = UpperCase(value)[0];
  if (letter == 'N') return std::string(key) + " cannot be N, which marks a contact not confirmed";
  LetterOf(letters, key) = letter;
  return std::nullopt;
}

// Two marks of one letter, once every line is read: blamed on the line given last.
std::optional<MarkLettersError> SameLetterTwice(MarkLetters& letters, const std::array<int, 3>& given) {
  for (std::size_t a = 0; a < kMarkKeys.size(); ++a) {
    for (std::size_t b = a + 1; b < kMarkKeys.size(); ++b) {
      const char letter = LetterOf(letters, kMarkKeys[a]);
      if (letter != LetterOf(letters, kMarkKeys[b])) continue;
      const std::size_t later = given[a] > given[b] ? a : b, earlier = later == a ? b : a;
      return MarkLettersError{given[later], std::string(kMarkKeys[later]) + " " + std::string(1, letter) +
                                                " is already the letter of " +
                                                std::string(kMarkKeys[earlier])};
    }
  }
  return std::nullopt;
}

}  // namespace

ReadMarkLetters ParseMarkLetters(std::string_view text) {
  ReadMarkLetters read;
  std::array<int, kMarkKeys.size()> given{};  // the line each key was given on
  ForEachSettingsLine(text, [&](int number, std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return true;
    const std::string_view key = TrimWhitespace(line.substr(0, equals));
    const auto at = std::find(kMarkKeys.begin(), kMarkKeys.end(), key);
    if (at == kMarkKeys.end()) return true;
    // A reference into given: 0 means the key is not yet seen, and the assignment below records
    // the line for the repeat check and for SameLetterTwice.
    int& first = given[static_cast<std::size_t>(at - kMarkKeys.begin())];
    std::optional<std::string> why;
    if (first != 0)
      why = std::string(key) + " is given again (first on line " + std::to_string(first) + ")";
    else
      why = TakeMark(read.letters, key, TrimWhitespace(line.substr(equals + 1)));
    first = number;
    if (why) read.error = MarkLettersError{number, *why};
    return !why;
  });
  if (read.error) return read;
  read.error = SameLetterTwice(read.letters, given);
  return read;
}

}  // namespace duv
