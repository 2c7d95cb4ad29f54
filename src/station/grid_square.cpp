#include "station/grid_square.h"

#include "core/text.h"

namespace duv {
namespace {

int Letter(char c, char last) {
  c = UpperByte(c);
  return c >= 'A' && c <= last ? c - 'A' : -1;
}
int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// How many characters from the start read as a locator's: the field's letters A-R, the square's
// digits, the subsquare's letters A-X, the extended square's digits.
std::size_t LocatorLength(std::string_view text) {
  std::size_t length = 0;
  for (; length < text.size() && length < 8; ++length) {
    const char c = text[length];
    if ((length % 4 >= 2 ? Digit(c) : Letter(c, length < 2 ? 'R' : 'X')) < 0) break;
  }
  return length;
}

}  // namespace

std::string GridSquare::Name() const {
  const std::size_t field = index / 100, square = index % 100;
  return {static_cast<char>('A' + field / 18), static_cast<char>('A' + field % 18),
          static_cast<char>('0' + square / 10), static_cast<char>('0' + square % 10)};
}

double GridSquare::West() const {
  const std::size_t field_column = index / 100 / 18, square_column = index % 100 / 10;
  return -180.0 + 20.0 * static_cast<double>(field_column) + 2.0 * static_cast<double>(square_column);
}
double GridSquare::South() const {
  const std::size_t field_row = index / 100 % 18, square_row = index % 10;
  return -90.0 + 10.0 * static_cast<double>(field_row) + static_cast<double>(square_row);
}

StoredGrid ReadStoredGrid(std::string_view field) {
  // Trimmed by hand: this runs once a contact, and the library's search for a byte that is not a
  // blank calls memchr once a byte.
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  const std::string_view grid = field;
  StoredGrid out;
  if (grid.empty()) return out;
  out.kind = StoredGrid::Kind::NotALocator;
  const int lon_field = grid.size() >= 2 ? Letter(grid[0], 'R') : -1;
  const int lat_field = grid.size() >= 2 ? Letter(grid[1], 'R') : -1;
  if (lon_field < 0 || lat_field < 0) return out;
  if (grid.size() == 2) {
    out.kind = StoredGrid::Kind::FieldOnly;
    return out;
  }
  if (grid.size() < 4) return out;
  const int lon_square = Digit(grid[2]), lat_square = Digit(grid[3]);
  if (lon_square < 0 || lat_square < 0) return out;
  // Five characters are what the field keeps of a six-character locator.
  if (grid.size() == 5 && Letter(grid[4], 'X') < 0) return out;
  if (grid.size() != 4 && grid.size() != 5) return out;
  out.kind = StoredGrid::Kind::Square;
  const auto n = [](int value) { return static_cast<std::size_t>(value); };
  out.square.index = ((n(lon_field) * 18 + n(lat_field)) * 10 + n(lon_square)) * 10 + n(lat_square);
  return out;
}

bool IsGridLocator(std::string_view text) {
  const std::size_t size = text.size();
  return (size == 2 || size == 4 || size == 6 || size == 8) && LocatorLength(text) == size;
}

std::optional<std::string> ExportedGrid(std::string_view stored) {
  const std::size_t first = stored.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string grid = UpperCase(stored.substr(first, stored.find_last_not_of(' ') - first + 1));
  // Five characters are what the field keeps of a six-character locator.
  if (grid.size() == 5 && LocatorLength(grid) == 5) return grid.substr(0, 4);
  if (IsGridLocator(grid)) return grid;
  return std::nullopt;
}

}  // namespace duv
