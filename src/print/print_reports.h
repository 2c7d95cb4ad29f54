// What the print service reports about a queue and a job, read as the printer's failures. Pure:
// the calls to the service are in cups_printer.cpp.
#pragma once

#include <cups/ipp.h>

#include <optional>
#include <string>

#include "core/failure.h"

namespace duv {

// What the print service reports about a queue.
struct QueueReport {
  int state = 3;               // printer-state: 3 idle, 4 processing, 5 stopped
  std::string reasons;         // printer-state-reasons, comma-separated keywords
  bool accepting_jobs = true;  // printer-is-accepting-jobs
};

// What the print service reports about one job.
struct JobReport {
  // job-state: 3 pending, 4 held, 5 processing, 6 stopped, 7 canceled, 8 aborted, 9 completed
  int state = 3;
  std::string reasons;  // job-state-reasons, comma-separated keywords
};

inline constexpr int kJobCompleted = 9;

// The failure of a request the service refused with this status: refusals (no such queue, not
// accepting, not allowed, no service) against other failures.
Failure RefusalFailure(ipp_status_t status);

// The failure of a queue that cannot print now, or nothing when it can.
std::optional<Failure> QueueFault(const QueueReport& report);
// The failure of a job that will not be printed as things stand, or nothing while it is
// printed or still on its way.
std::optional<Failure> JobFault(const JobReport& job, const QueueReport& queue);

}  // namespace duv
