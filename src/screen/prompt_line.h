// Reading typed lines: the prompt, the line editor with echo, and the one-item parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace duv {

// The single text item of a line, or nothing when the line holds more than one item.
std::optional<std::string> ParseItem(std::string_view line);

// Writes the prompt (and "? " when withMark), reads one edited line, returns its item; a refused
// line is answered with "Redo from start" and asked again. Ctrl+C throws BreakRequested.
std::string PromptLine(Console& console, std::string_view prompt, bool withMark);

}  // namespace duv
