// Whether the new-contact form tells, once the callsign is typed, what the log knows of the station:
// `worked-before = off | on` (absent is off), and `worked-before-calls = exact | base`, whether
// K1ABC/P, W2/K1ABC and K1ABC are one station (base) or three (exact, absent).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

struct WorkedBeforeSettings {
  bool on = false;
  bool base_calls = false;  // worked-before-calls = base
};

inline constexpr std::array<std::string_view, 2> kWorkedBeforeKeys = {"worked-before", "worked-before-calls"};

struct WorkedBeforeError {
  int line = 0;  // counted from 1
  std::string what;
};

struct ReadWorkedBefore {
  WorkedBeforeSettings settings;
  std::optional<WorkedBeforeError> error;  // the first of its lines that cannot be read
};

// The two keys' lines of the settings file's text; the file's other keys are their own readers'.
// A value other than the ones allowed, or a key given twice, is refused with the values allowed.
ReadWorkedBefore ParseWorkedBefore(std::string_view settings_text);

}  // namespace duv
