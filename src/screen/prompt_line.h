// Reading typed lines: the prompt and the line editor with echo, each line taken as one item.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/item_parser.h"

namespace duv {

// Writes the prompt (and "? " when withMark), reads one edited line, returns its item; a refused
// line is answered with "Redo from start" and asked again. Ctrl+C throws BreakRequested. With
// `typed`, each line starts out holding that text as if the operator had typed it: shown in the
// line's cells, the cursor after it, every editing key working on it.
std::string PromptLine(Console& console, std::string_view prompt, bool withMark, std::string_view typed = {});

}  // namespace duv
