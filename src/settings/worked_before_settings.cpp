/*
 * Reads the two worked-before keys in one pass over the settings lines. ParseWorkedBefore picks
 * out the keys and catches repeats, TakeValue checks the word and sets the matching flag, and the
 * first refusal stops the pass.
 */
#include "settings/worked_before_settings.h"

#include <algorithm>

#include "core/text.h"
#include "settings/settings_lines.h"

namespace duv {
namespace {

// Takes one of the keys' lines; the reason it cannot, or nothing.
std::optional<std::string> TakeValue(WorkedBeforeSettings& settings, std::string_view key,
                                     std::string_view value) {
  // The key's place in kWorkedBeforeKeys decides its words and its flag, so reordering that array
  // would swap the two settings.
  const bool first_key = key == kWorkedBeforeKeys[0];
  const std::string_view yes = first_key ? "on" : "base";
  const std::string_view no = first_key ? "off" : "exact";
  if (value == yes || value == no) {
    (first_key ? settings.on : settings.base_calls) = value == yes;
    return std::nullopt;
  }
  std::string why(key);
  why.append(value.empty() ? std::string(" has no value") : " \"" + Shown(value, 60) + "\" is not allowed");
  return why.append(" (the values are ").append(no).append(" and ").append(yes).append(")");
}

}  // namespace

ReadWorkedBefore ParseWorkedBefore(std::string_view text) {
  ReadWorkedBefore read;
  // Lines count from 1, so 0 can stand for a key not yet given.
  std::array<int, kWorkedBeforeKeys.size()> given{};  // the line each key was first given on
  ForEachSettingsLine(text, [&](int number, std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return true;
    const std::string_view key = TrimWhitespace(line.substr(0, equals));
    const auto at = std::find(kWorkedBeforeKeys.begin(), kWorkedBeforeKeys.end(), key);
    if (at == kWorkedBeforeKeys.end()) return true;
    int& first = given[static_cast<std::size_t>(at - kWorkedBeforeKeys.begin())];
    std::optional<std::string> why;
    if (first != 0)
      why = std::string(key) + " is given again (first on line " + std::to_string(first) + ")";
    else
      why = TakeValue(read.settings, key, TrimWhitespace(line.substr(equals + 1)));
    // `first` is a reference into `given`, so this must follow the repeat check, which needs the
    // old number. Flags set before a refused line stay set, so the error has to be checked first.
    first = number;
    if (why) read.error = WorkedBeforeError{number, *why};
    return !why;
  });
  return read;
}

}  // namespace duv
