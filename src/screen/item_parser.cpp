/*
 * Takes one text item, quoted or bare, from a typed line and refuses the line if anything but
 * separators follows it. An empty line gives an empty item, not a refusal.
 */
#include "screen/item_parser.h"

namespace duv {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<std::string> ParseItem(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && IsSeparator(line[at])) ++at;

  std::string item;
  if (at < line.size() && line[at] == '"') {
    std::size_t close = line.find('"', at + 1);
    // An unclosed quote takes the rest of the line.
    if (close == std::string_view::npos) close = line.size();
    item = line.substr(at + 1, close - at - 1);
    at = close < line.size() ? close + 1 : close;
  } else {
    std::size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) comma = line.size();
    item = line.substr(at, comma - at);
    // Only blanks are trimmed here: a trailing tab stays part of the item.
    while (!item.empty() && item.back() == ' ') item.pop_back();
    at = comma;
  }

  while (at < line.size() && IsSeparator(line[at])) ++at;
  // A bare A,B stops at its comma and is refused, while "A,B" in quotes passes whole.
  if (at != line.size()) return std::nullopt;
  return item;
}

}  // namespace duv
