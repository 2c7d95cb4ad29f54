#include "core/text.h"

#include <algorithm>
#include <cstdio>

namespace duv {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperByte(c);
  return out;
}

namespace {

// A byte at a time: the fields trimmed are short, and find_first_not_of looks each byte up in the
// set with a call of its own.
template <typename Unwanted>
std::string_view Trim(std::string_view text, Unwanted unwanted) {
  std::size_t first = 0, end = text.size();
  while (first < end && unwanted(text[first])) ++first;
  while (end > first && unwanted(text[end - 1])) --end;
  return text.substr(first, end - first);
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  return Trim(text, [](char c) { return c == ' '; });
}

std::string_view TrimWhitespace(std::string_view text) {
  return Trim(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::string FitText(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
  return field;
}

std::string Shown(std::string_view value, std::size_t longest) {
  std::string text;
  const bool shortened = value.size() > longest;
  // Unsigned, so that byte 0xE9 prints as \xE9 and is not sign-extended. `longest` counts input
  // bytes; escapes make the output longer.
  for (unsigned char c : value.substr(0, longest)) {
    if (c >= ' ' && c < 127) {
      text += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      text += hex;
    }
  }
  if (shortened) text += "...";
  return text;
}

}  // namespace duv
