// How many processors this process may run on.
#pragma once

#include <cstddef>

namespace duv {

// The cores this process may run on (taskset and cgroups narrow them), not the machine's: work
// split one part a core would otherwise take turns with itself.
std::size_t CoresToRunOn();

}  // namespace duv
