// `duvlog --check-radio`: the radio the settings file sets up, asked once, outside the screen.
#pragma once

#include <iosfwd>

namespace duv {

// Reads the settings file and asks the radio for its frequency and mode: what it answered on `out`
// and status 0, or what went wrong on `err` (a missing or bad settings file, no radio set up, why
// the radio gave no answer) and status 1.
int CheckRadio(std::ostream& out, std::ostream& err);

}  // namespace duv
