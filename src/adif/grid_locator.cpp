/*
 * Checks locators character by character in upper case, and reduces a stored grid to one that
 * passes the same check or to nothing.
 */
#include "adif/grid_locator.h"

#include "core/text.h"

namespace duv {
namespace {

bool InRange(char c, char low, char high) { return c >= low && c <= high; }

}  // namespace

bool IsGridLocator(std::string_view text) {
  const std::string grid = UpperCase(text);
  if (grid.size() != 2 && grid.size() != 4 && grid.size() != 6 && grid.size() != 8) return false;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const char c = grid[i];
    // Indexes 6 and 7 are digits again, like 2 and 3: FN31PR20 passes, while FS31 fails at index
    // 1.
    const bool ok = i < 2             ? InRange(c, 'A', 'R')
                    : i < 4 || i >= 6 ? InRange(c, '0', '9')
                                      : InRange(c, 'A', 'X');
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> ExportedGrid(std::string_view stored) {
  const std::size_t first = stored.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string grid = UpperCase(stored.substr(first, stored.find_last_not_of(' ') - first + 1));
  if (grid.size() == 5) {
    // The fifth character must still be a subsquare letter: FN31P gives FN31, FN31Z gives nothing.
    if (IsGridLocator(grid.substr(0, 4)) && InRange(grid[4], 'A', 'X')) return grid.substr(0, 4);
    return std::nullopt;
  }
  if (IsGridLocator(grid)) return grid;
  return std::nullopt;
}

}  // namespace duv
