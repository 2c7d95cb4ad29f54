// The settings file's text, line by line, as every reader of it takes it.
#pragma once

#include <functional>
#include <string_view>

namespace duv {

// A UTF-8 byte-order mark at the start is skipped, "#" starts a comment, the blanks around what is
// left are trimmed and empty lines passed over. `take` gets each other line with its number (counted
// from 1) and returns false to stop there.
void ForEachSettingsLine(std::string_view text, const std::function<bool(int, std::string_view)>& take);

}  // namespace duv
