// Maidenhead locators: a field of two letters A-R, a square of two digits, a subsquare of two
// letters A-X, each pair optional after the first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duv {

// True for a locator of 2, 4, 6 or 8 characters, letters in either case.
bool IsGridLocator(std::string_view text);

// The GRIDSQUARE value for a grid as the log holds it (blanks around it dropped), in upper case.
// The field holds five characters, so a six-character locator was cut to five: its first four are
// what is left of it. Nothing when the grid is no locator.
std::optional<std::string> ExportedGrid(std::string_view stored);

}  // namespace duv
