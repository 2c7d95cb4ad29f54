// A radio's frequency as the MHz line of the new-contact form offers it.
#pragma once

#include <cstddef>
#include <string>

namespace duv {

// The frequency in MHz with as many decimals as fit `width` characters (at most six, one hertz),
// rounded half up to the last digit kept, trailing zeros and a trailing point dropped:
// 14074000 Hz is "14.074", 7074500 Hz "7.0745", 10368100000 Hz "10368.1". The empty text when
// there is no frequency to offer: not a positive number, below half a unit of the last decimal
// that fits, or too many whole MHz for the width.
std::string FrequencyText(double hz, std::size_t width = 7);

}  // namespace duv
