/*
 * Cuts the settings text into numbered lines for the readers of radio and marks, so that both
 * count and strip them alike.
 */
#include "settings/settings_lines.h"

#include "core/text.h"

namespace duv {

void ForEachSettingsLine(std::string_view text, const std::function<bool(int, std::string_view)>& take) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a final newline, end is npos and substr takes the rest, so the last line is not
    // lost.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank and comment lines are dropped, so the number matches the line an editor
    // shows.
    ++number;
    line = TrimWhitespace(line.substr(0, line.find('#')));
    if (!line.empty() && !take(number, line)) return;
  }
}

}  // namespace duv
