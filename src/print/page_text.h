// The listing as a queue that makes pages takes it. The print service's text filter reads plain
// text as UTF-8: the listing's code page 437 bytes (é as 82, ± as F1) would print as boxes, swallow
// the characters after them or end the document. Such a queue gets the listing in UTF-8 instead,
// each byte as the character it shows on the screen, under a format that names the charset, with
// the job options that fit its 80 columns on an A4 page with 6.35 mm margins. A raw queue gets the
// bytes unchanged.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace duv {

// What the print service calls a raw queue's make and model: it passes jobs on unfiltered.
inline constexpr std::string_view kRawQueueModel = "Local Raw Printer";

inline constexpr const char* kPageTextFormat = "text/plain;charset=utf-8";

// Each byte as its code page 437 character in UTF-8; line ends, form feeds and tabs stay as they are.
std::string PageText(std::string_view listing);

// The job options of a listing on a queue that makes pages: 12 characters per inch (80 columns take
// 6.67 in of A4's 7.77 in between the margins) and margins of 18 pt (6.35 mm) on every side.
std::vector<std::pair<std::string, std::string>> PageTextOptions();

}  // namespace duv
