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

std::string_view Trim(std::string_view text, std::string_view unwanted) {
  const std::size_t first = text.find_first_not_of(unwanted);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(unwanted) - first + 1);
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) { return Trim(text, " "); }

std::string_view TrimWhitespace(std::string_view text) { return Trim(text, " \t\r\n"); }

std::string FitText(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, std::min(text.size(), width)));
  field.resize(width, ' ');
  return field;
}

std::string Shown(std::string_view value, std::size_t longest) {
  std::string text;
  const bool shortened = value.size() > longest;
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
