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
std::string EncodeUtf8(char32_t code_point);

}  // namespace duv
