// The grid squares of the Maidenhead system: a field of two letters A-R and a square of two digits,
// 32,400 in all, each known by its index.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

inline constexpr std::size_t kGridSquares = std::size_t{18} * 18 * 10 * 10;

struct GridSquare {
  std::size_t index = 0;
  std::string Name() const;  // "FN31"
  // The south-west corner, in degrees east and north.
  double West() const;
  double South() const;
};

// What a grid as the log holds it names.
struct StoredGrid {
  enum class Kind { Empty, Square, FieldOnly, NotALocator } kind = Kind::Empty;
  GridSquare square;  // for Square
};

// The five bytes of the grid field, blank-filled: empty, a locator (two, four, or a cut six
// characters, in either case) or not one.
StoredGrid ReadStoredGrid(std::string_view field);

// True for a locator of 2, 4, 6 or 8 characters, letters in either case: the field and the square,
// then a subsquare of two letters A-X and an extended square of two digits, each pair optional after
// the first.
bool IsGridLocator(std::string_view text);

// The GRIDSQUARE value for a grid as the log holds it (blanks around it dropped), in upper case.
// The field holds five characters, so a six-character locator was cut to five: its first four are
// what is left of it. Nothing when the grid is no locator.
std::optional<std::string> ExportedGrid(std::string_view stored);

}  // namespace duv
