/*
 * Converts listing bytes to UTF-8 and supplies the matching job options.
 */
#include "print/page_text.h"

#include <cstdint>

#include "core/cp437.h"

namespace duv {

std::string PageText(std::string_view listing) {
  std::string text;
  text.reserve(listing.size() * 2);
  for (const char c : listing) {
    // Code page 437 also has pictures for these control codes; they are copied unchanged to keep
    // the listing's layout.
    if (c == '\r' || c == '\n' || c == '\f' || c == '\t')
      text.push_back(c);
    else
      text += Cp437ToUtf8(static_cast<std::uint8_t>(c));
  }
  return text;
}

std::vector<std::pair<std::string, std::string>> PageTextOptions() {
  return {
      {"cpi", "12"}, {"page-left", "18"}, {"page-right", "18"}, {"page-top", "18"}, {"page-bottom", "18"}};
}

}  // namespace duv
