#include "screen/prompt_line.h"
namespace duv {
std::optional<std::string> ParseItem(std::string_view line) { return std::string(line); }
std::string PromptLine(Console&, std::string_view, bool) { return {}; }
}  // namespace duv
