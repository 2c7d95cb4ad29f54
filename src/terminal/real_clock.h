// The machine's clocks: the wall-clock time the screens show, in the log's zone (local time, or UTC
// for a log kept in UTC), and the monotonic clock for waits.
#pragma once

#include "core/devices.h"
#include "core/log_zone.h"

namespace duv {

class RealClock : public Clock {
 public:
  explicit RealClock(Zone zone = Zone::Local) : zone_(zone) {}
  CalendarTime Now() override;
  Monotonic MonotonicNow() override { return std::chrono::steady_clock::now(); }
  // Sleeps in slices of at most 10 ms so that a termination signal is noticed promptly; throws
  // TerminationRequested then.
  void SleepUntil(Monotonic until) override;

 private:
  Zone zone_;
};

}  // namespace duv
