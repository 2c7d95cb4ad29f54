// The radio's modes, by their hamlib names, as the log's mode field writes them.
#pragma once

#include <span>
#include <string_view>

namespace duv {

struct RadioMode {
  std::string_view radio;  // hamlib's name for it
  std::string_view log;    // at most four characters
};

// Every radio mode with a log mode of its own. The packet and data modes are not here: the radio
// cannot know which digital mode runs over them.
std::span<const RadioMode> RadioModes();

// The log mode for a radio mode; the empty text when it has none.
std::string_view LogModeFor(std::string_view radio_mode);

}  // namespace duv
