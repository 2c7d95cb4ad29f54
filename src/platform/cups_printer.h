// The machine's default print queue, reached through the local print service (libcups). The
// bytes of one listing go to the queue unchanged, as one raw job.
#pragma once

#include <string>
#include <string_view>

#include "platform/devices.h"

namespace duv {

// What the print service reports about a queue.
struct QueueReport {
  int state = 3;               // printer-state: 3 idle, 4 processing, 5 stopped
  std::string reasons;         // printer-state-reasons, comma-separated keywords
  bool accepting_jobs = true;  // printer-is-accepting-jobs
};

// The message for a queue that cannot print now, or the empty text when it can.
std::string QueueFault(const QueueReport& report);

class CupsPrinter final : public PrinterDevice {
 public:
  CupsPrinter();
  // Submits what was sent and not yet submitted.
  ~CupsPrinter() override;

  // Finds the default queue and checks that it can print. Throws FatalError.
  void Open() override;
  // Collects the bytes of the current job; the first bytes after EndJob check the queue again.
  void Write(std::string_view bytes) override;
  // Submits the collected bytes as one raw job. Throws FatalError when the service refuses it.
  void EndJob() override;
  // Submits what is left; never throws, as it runs while the program ends.
  void Close() override;

 private:
  void CheckQueue();
  void Submit();

  std::string queue_;     // the default queue found by the last check
  std::string pending_;   // the current job's bytes
  bool checked_ = false;  // the queue was checked for the current job
};

}  // namespace duv
