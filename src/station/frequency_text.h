// Frequencies as text: the one formatter that lays a number of MHz into a field, used by the
// new-contact form (from the radio's hertz), the import (from an ADIF FREQ) and the check of a radio.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace duv {

// How a number of MHz too long for its field is made to fit.
enum class FrequencyFit {
  // As many decimals as fit `width` (at most six, one hertz), rounded half up to the last digit
  // kept, trailing zeros and a trailing point dropped; the empty text when the result is zero or its
  // whole MHz do not fit. Decimals past the sixth are not read.
  kRound,
  // The text as given when it fits; a longer one loses the zeros that end its fraction (and then its
  // point), and what is still too long is left for the field to cut.
  kCut,
};

// `mhz` (digits with at most one point) laid into a field of `width` characters as `fit` says.
std::string FitFrequency(std::string_view mhz, std::size_t width, FrequencyFit fit);

// The frequency in MHz with as many decimals as fit `width` characters (at most six, one hertz),
// rounded half up to the last digit kept, trailing zeros and a trailing point dropped:
// 14074000 Hz is "14.074", 7074500 Hz "7.0745", 10368100000 Hz "10368.1". The empty text when
// there is no frequency to offer: not a positive number, below half a unit of the last decimal
// that fits, or too many whole MHz for the width.
// FitFrequency of the exact MHz with FrequencyFit::kRound.
std::string FrequencyText(double hz, std::size_t width = 7);

// A frequency as ADIF writes a number of MHz: digits with at most one decimal point, above zero.
std::optional<double> FrequencyMhz(std::string_view text);

}  // namespace duv
