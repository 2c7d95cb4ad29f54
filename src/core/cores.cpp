/*
 * Counts the processors in the calling thread's affinity mask, or the hardware's if that fails,
 * and returns at least 1.
 */
#include "core/cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace duv {

std::size_t CoresToRunOn() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace duv
