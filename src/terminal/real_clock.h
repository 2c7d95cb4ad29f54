// The machine's clocks: local wall-clock time for the screens, the monotonic clock for waits.
#pragma once

#include "core/devices.h"

namespace duv {

class RealClock : public Clock {
 public:
  CalendarTime Now() override;
  Monotonic MonotonicNow() override { return std::chrono::steady_clock::now(); }
  // Sleeps in slices of at most 10 ms so that a termination signal is noticed promptly; throws
  // TerminationRequested then.
  void SleepUntil(Monotonic until) override;
};

}  // namespace duv
