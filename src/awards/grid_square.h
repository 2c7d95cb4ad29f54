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

}  // namespace duv
