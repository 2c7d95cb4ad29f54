// Code page 437, the character set of the cell grid and of the log file, in both directions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace duv {

// The character a cell byte shows as: never a control character (byte 0 shows as a blank).
char32_t Cp437ToUnicode(std::uint8_t byte);
// The byte that shows as this character, if code page 437 has it (a few look-alikes included).
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

std::string Cp437ToUtf8(std::uint8_t byte);

// The bytes the panels are drawn with, by the code page's names for them.
namespace cp437 {
inline constexpr std::uint8_t kDoubleVertical = 186, kDoubleHorizontal = 205;
inline constexpr std::uint8_t kDoubleDownAndRight = 201, kDoubleDownAndLeft = 187;
inline constexpr std::uint8_t kDoubleUpAndRight = 200, kDoubleUpAndLeft = 188;
inline constexpr std::uint8_t kFullBlock = 219;
}  // namespace cp437
std::string EncodeUtf8(char32_t code_point);

}  // namespace duv
