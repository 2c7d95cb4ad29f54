// The machine's default print queue, reached through the local print service (libcups). One
// listing goes to the queue as one plain-text job: a raw queue gets its bytes unchanged and passes
// them to the printer as they are; any other queue gets it in UTF-8 (page_text.h) and turns it into
// pages with the service's own filters. Each job is followed until the service reports it printed,
// for a bounded time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/devices.h"
#include "core/failure.h"
#include "print/print_reports.h"

namespace duv {

// How long a job is followed after it is handed over, at most.
inline constexpr std::chrono::milliseconds kJobFollowLimit{5000};
// How long one exchange with the print service may take in all: the check of the queue, or the
// hand-over of a listing (connecting, creating the job, sending it, finishing it).
inline constexpr std::chrono::milliseconds kExchangeLimit{5000};

// A document that is pages already (a PDF): sent as it is, under its own name and in its own
// format, without the listing's text options.
struct PrintDocument {
  std::string title;
  std::string format;  // "application/pdf"
};

class CupsPrinter final : public PrinterDevice {
 public:
  explicit CupsPrinter(std::chrono::milliseconds follow_limit = kJobFollowLimit,
                       std::chrono::milliseconds exchange_limit = kExchangeLimit,
                       std::optional<PrintDocument> document = std::nullopt);
  // Submits what was sent and not yet submitted.
  ~CupsPrinter() override;

  // Finds the default queue and checks that it can print. Throws FatalError.
  void Open() override;
  // Collects the bytes of the current job; the first bytes after EndJob check the queue again.
  void Write(std::string_view bytes) override;
  // Submits the collected bytes as one job and follows it until it is printed or the follow limit
  // has passed. Throws FatalError when the service refuses the job or reports that it will not
  // print it; such a job is cancelled first, so that it never prints later unannounced.
  void EndJob() override;
  // Submits what is left without following it; never throws, as it runs while the program ends.
  void Close() override;
  // The service, the queue and the job the last failure concerned and why, or a job handed over
  // that was still not printed at the end of its follow, with what its queue said about it (a
  // printer that is off or cannot be reached keeps the job "processing" without a failure). Such a
  // job is asked after again, so that the account is what holds now: one that has printed since is
  // no longer named, one that ended unprinted is named for how it ended.
  std::string Account() const override;

 private:
  void CheckQueue();
  void Submit(bool follow);
  // Throw FatalError, the account of it kept.
  [[noreturn]] void Fail(Failure failure, std::string account);
  [[noreturn]] void FailRequest(std::chrono::steady_clock::time_point deadline, const std::string& refused);
  // The same for a job the service has taken (`named` "print queue office, job 9"), cancelled first so
  // that it never prints later unannounced; the account says it was. A job the service would not
  // cancel then is cancelled when the account is asked for, at the program's end.
  [[noreturn]] void FailAndCancel(Failure failure, std::string account, int job, const std::string& named);
  [[noreturn]] void FailRequestAndCancel(std::chrono::steady_clock::time_point deadline,
                                         const std::string& refused, int job, const std::string& named);

  std::chrono::milliseconds follow_limit_;
  std::chrono::milliseconds exchange_limit_;
  std::optional<PrintDocument> document_;  // none: the listing, as text
  // Both settle when the account is asked for: a job cancelled then is told so.
  mutable std::string account_;
  int unprinted_job_ = 0;          // the job the account names as not printed yet, or 0
  std::string unprinted_name_;     // "print queue office, job 9"
  mutable int abandoned_job_ = 0;  // a job that failed on its way and was not cancelled yet, or 0
  std::string abandoned_name_;     // the job as the account names it: "it", or its queue and number
  std::string queue_of_abandoned_;
  std::string queue_;        // the default queue found by the last check
  std::string pending_;      // the current job's bytes
  bool makes_pages_ = true;  // the queue found by the last check makes pages (is not raw)
  bool checked_ = false;     // the queue was checked for the current job
};

}  // namespace duv
