// The one-item parser of a typed line: pure, it knows no console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duv {

// The single text item of a line, or nothing when the line holds more than one item.
std::optional<std::string> ParseItem(std::string_view line);

}  // namespace duv
