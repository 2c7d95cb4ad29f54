// Text helpers every layer shares: case and fixed widths, byte by byte (code page 437 text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duv {

// Each byte a to z becomes A to Z; every other byte, accented letters included, stays.
std::string UpperCase(std::string_view text);
// The same for one byte.
constexpr char UpperByte(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Without the blanks at either end (the fill of a fixed-width field).
std::string_view TrimBlanks(std::string_view text);
// Without blanks, tabs and line ends at either end.
std::string_view TrimWhitespace(std::string_view text);

// A value shown in a message: printable ASCII as it is, anything else as \xNN, long ones shortened
// to their first `longest` bytes and "...".
std::string Shown(std::string_view value, std::size_t longest = 24);
// The length past which a file name or a whole message from outside is shortened when shown.
inline constexpr std::size_t kShownNameLength = 256;
inline constexpr std::size_t kShownWhole = static_cast<std::size_t>(-1);

// Cut after width characters, or filled with blanks on the right; nothing trimmed, no case changed.
std::string FitText(std::string_view text, std::size_t width);

}  // namespace duv
