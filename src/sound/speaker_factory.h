// The speaker the logbook plays its tones on: the machine's sound system where it can be used,
// otherwise the terminal's bell, once per tone.
#pragma once

#include <memory>

#include "core/devices.h"

namespace duv {

std::unique_ptr<Speaker> MakeSpeaker(Display& bell);

}  // namespace duv
