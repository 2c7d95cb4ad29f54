/*
 * Looks for one key among the settings lines, starting from the word its absence means and
 * replacing that when a valid value turns up. ReadChoiceFrom wraps ParseChoice: it returns early
 * on a missing or unreadable file, and otherwise prefixes a parse error with its place.
 */
#include "settings/choice_setting.h"

#include "core/text.h"
#include "settings/settings_file.h"
#include "settings/settings_lines.h"

namespace duv {

ReadChoice ParseChoice(std::string_view text, const SettingChoice& choice) {
  ReadChoice read;
  read.word = choice.absent;
  ForEachSettingsLine(text, [&](int number, std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || TrimWhitespace(line.substr(0, equals)) != choice.key) return true;
    const std::string_view value = TrimWhitespace(line.substr(equals + 1));
    if (read.line != 0) {
      read.error =
          std::string(choice.key) + " is given again (first on line " + std::to_string(read.line) + ")";
    } else if (value == choice.first || value == choice.second) {
      // Stores the choice's own word, not `value`: ReadChoiceFrom's text is gone once it returns,
      // and a view into it would dangle.
      read.word = value == choice.first ? choice.first : choice.second;
    } else {
      read.error = std::string(choice.key) + " \"" + Shown(value, 60) + "\" is neither " +
                   std::string(choice.first) + " nor " + std::string(choice.second);
    }
    read.line = number;
    return !read.error;
  });
  return read;
}

ReadChoice ReadChoiceFrom(const std::optional<std::filesystem::path>& file, const SettingChoice& choice) {
  ReadChoice read;
  read.word = choice.absent;
  if (!file) return read;
  const auto text = ReadSettingsText(*file);
  if (const auto* error = std::get_if<std::string>(&text)) {
    read.error = *error;
    return read;
  }
  const auto& content = std::get<std::optional<std::string>>(text);
  if (!content) return read;
  read = ParseChoice(*content, choice);
  if (read.error) read.error = file->string() + ", line " + std::to_string(read.line) + ": " + *read.error;
  return read;
}

}  // namespace duv
