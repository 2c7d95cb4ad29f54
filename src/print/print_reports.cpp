#include "print/print_reports.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace duv {
namespace {

constexpr int kStateStopped = 5;
constexpr int kJobStopped = 6;

bool HasSuffix(std::string_view word, std::string_view suffix) {
  return word.size() >= suffix.size() && word.substr(word.size() - suffix.size()) == suffix;
}

std::string_view WithoutSeverity(std::string_view word) {
  for (std::string_view suffix : {"-error", "-warning", "-report"})
    if (HasSuffix(word, suffix)) return word.substr(0, word.size() - suffix.size());
  return word;
}

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> set) {
  for (std::string_view entry : set)
    if (word == entry) return true;
  return false;
}

// What a set of state reasons says about the printer, the strongest first.
struct Causes {
  bool no_paper = false;
  bool fault = false;
  bool offline = false;
};

// Printer reasons: any severity of paper and off-line reasons counts. A condition that halts a
// printer counts as an error or a warning while the job goes on: the service passes on what a
// printer reports as a warning, whatever the printer called it, and a jammed printer does not
// print on. Other conditions count only as errors while the printer goes on (one that merely warns
// of low toner still prints), and any of them at any severity once it has ended a job (then it is
// the printer's report of why).
void AddPrinterReasons(std::string_view reasons, Causes& causes, bool job_ended = false) {
  for (std::size_t at = 0; at <= reasons.size();) {
    std::size_t end = std::min(reasons.find(',', at), reasons.size());
    std::string_view word = reasons.substr(at, end - at);
    at = end + 1;
    std::string_view base = WithoutSeverity(word);
    const bool halts = IsOneOf(base, {"media-jam", "door-open", "cover-open", "interlock-open"});
    if (IsOneOf(base, {"media-empty", "media-needed"}))
      causes.no_paper = true;
    else if (IsOneOf(base, {"offline", "paused", "timed-out", "shutdown"}))
      causes.offline = true;
    else if (HasSuffix(word, "-error") || (halts && (job_ended || !HasSuffix(word, "-report"))) ||
             IsOneOf(job_ended ? base : word,
                     {"toner-empty", "marker-supply-empty", "output-area-full", "input-tray-missing",
                      "output-tray-missing", "fuser-over-temp", "fuser-under-temp"}))
      causes.fault = true;
  }
}

// Job reasons that tell why a job ended unprinted; the rest (cancelled by a user, aborted by the
// system, ...) leave the cause open.
void AddJobReasons(std::string_view reasons, Causes& causes) {
  for (std::size_t at = 0; at <= reasons.size();) {
    std::size_t end = std::min(reasons.find(',', at), reasons.size());
    std::string_view word = reasons.substr(at, end - at);
    at = end + 1;
    if (IsOneOf(word, {"document-format-error", "document-unprintable-error", "unsupported-document-format",
                       "unsupported-compression", "compression-error"}))
      causes.fault = true;
    else if (IsOneOf(word, {"printer-stopped", "printer-stopped-partly"}))
      causes.offline = true;
  }
}

}  // namespace

Failure RefusalFailure(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_PKI:
    case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
      return Failure::DeviceUnavailable;
    default:
      return Failure::DeviceIoError;
  }
}

std::optional<Failure> QueueFault(const QueueReport& report) {
  Causes causes;
  AddPrinterReasons(report.reasons, causes);
  if (causes.no_paper) return Failure::OutOfPaper;
  if (causes.fault) return Failure::DeviceFault;
  if (causes.offline || report.state == kStateStopped) return Failure::DeviceTimeout;
  if (!report.accepting_jobs) return Failure::DeviceUnavailable;
  return std::nullopt;
}

std::optional<Failure> JobFault(const JobReport& job, const QueueReport& queue) {
  if (job.state == kJobCompleted) return std::nullopt;
  // Still to be printed: it will be unless the queue cannot print.
  if (job.state < kJobStopped) return QueueFault(queue);
  Causes causes;
  AddPrinterReasons(queue.reasons, causes, /*job_ended=*/true);
  AddJobReasons(job.reasons, causes);
  if (causes.no_paper) return Failure::OutOfPaper;
  if (causes.fault) return Failure::DeviceFault;
  if (causes.offline || queue.state == kStateStopped) return Failure::DeviceTimeout;
  return Failure::DeviceIoError;
}

}  // namespace duv
