/*
 * Reads the wall clock in the zone chosen at construction, and waits against the steady clock, so
 * setting the system time neither shortens nor stretches a wait.
 */
#include "terminal/real_clock.h"

#include <time.h>

#include <algorithm>
#include <thread>

#include "core/termination.h"

namespace duv {

CalendarTime RealClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (zone_ == Zone::Utc)
    gmtime_r(&now.tv_sec, &local);
  else
    localtime_r(&now.tv_sec, &local);
  CalendarTime out;
  out.year = local.tm_year + 1900;
  out.month = local.tm_mon + 1;
  out.day = local.tm_mday;
  // A leap second shows as the last second of the minute.
  int second = std::min(local.tm_sec, 59);
  // Counted from midnight: 01:02:03.45 gives (62 * 60 + 3) * 100 + 45 = 372345.
  out.hundredths =
      ((local.tm_hour * 60 + local.tm_min) * 60 + second) * 100 + static_cast<int>(now.tv_nsec / 10'000'000);
  return out;
}

void RealClock::SleepUntil(Monotonic until) {
  constexpr auto kSlice = std::chrono::milliseconds(10);
  for (;;) {
    // Checked before the deadline, so a pending termination throws even when `until` has already
    // passed.
    ThrowIfTerminationRequested();
    auto now = std::chrono::steady_clock::now();
    if (now >= until) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, kSlice));
  }
}

}  // namespace duv
