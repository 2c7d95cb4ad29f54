// A radio's frequency as the MHz line of the new-contact form offers it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

// The frequency in MHz with as many decimals as fit `width` characters (at most six, one hertz),
// rounded half up to the last digit kept, trailing zeros and a trailing point dropped:
// 14074000 Hz is "14.074", 7074500 Hz "7.0745", 10368100000 Hz "10368.1". The empty text when
// there is no frequency to offer: not a positive number, below half a unit of the last decimal
// that fits, or too many whole MHz for the width.
std::string FrequencyText(double hz, std::size_t width = 7);

// A frequency as ADIF writes a number of MHz: digits with at most one decimal point, above zero.
std::optional<double> FrequencyMhz(std::string_view text);

// A number of MHz as the log's field of `width` keeps it: a text too long loses the zeros that end
// its fraction (and then its point) before anything is cut.
std::string FrequencyToFit(std::string_view text, std::size_t width);

}  // namespace duv
