// A key of the settings file that takes one of two words, `zone = local | utc` and
// `log-on-fuse = allow | refuse`: read alike, refused alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

struct SettingChoice {
  std::string_view key;
  std::string_view first, second;  // in the order the refusal names them: "is neither first nor second"
  std::string_view absent;         // the word a file without the key means
};

struct ReadChoice {
  std::string_view word;             // one of the choice's words
  int line = 0;                      // where the key stands, 0 without it
  std::optional<std::string> error;  // what is wrong with that line (or, from a file, the file)
};

// The key's line of the settings file's text; the file's other keys are left to their readers.
ReadChoice ParseChoice(std::string_view settings_text, const SettingChoice& choice);

// The same from the settings file at `file` (none: the absent word); the error names the file and
// the line, or says why the file cannot be read.
ReadChoice ReadChoiceFrom(const std::optional<std::filesystem::path>& file, const SettingChoice& choice);

}  // namespace duv
