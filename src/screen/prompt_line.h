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
// line is answered with "Redo from start" and asked again. Ctrl+C throws BreakRequested. With
// `typed`, each line starts out holding that text as if the operator had typed it: shown in the
// line's cells, the cursor after it, every editing key working on it.
std::string PromptLine(Console& console, std::string_view prompt, bool withMark, std::string_view typed = {});

}  // namespace duv
