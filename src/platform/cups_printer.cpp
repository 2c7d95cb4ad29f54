/*
 * Sends each listing to the default CUPS queue as one raw job. Write checks the queue before a
 * job's first bytes and then only gathers them in memory; EndJob or Close hands them to Submit,
 * which opens a connection of its own, creates the job, sends the document and finishes it.
 * CheckQueue stores the queue's name for Submit and sets the flag that Submit clears, so the next
 * job is checked anew. Failures leave as FatalError with a short device message, except from
 * Close, which swallows them.
 */
#include "platform/cups_printer.h"

#include <cups/cups.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "screen/fatal_error.h"

namespace duv {
namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr double kAnswerTimeoutSeconds = 30;
constexpr int kStateStopped = 5;

struct HttpCloser {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpCloser>;

struct DestFreer {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestFreer>;

// The service must never stop to ask for a password on the logbook's terminal.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

Connection Connect() {
  cupsSetPasswordCB2(NoPassword, nullptr);
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              kConnectTimeoutMs, nullptr);
  if (http == nullptr) throw FatalError("Device unavailable");
  // A service that stops answering fails the request instead of holding the program.
  httpSetTimeout(http, kAnswerTimeoutSeconds, nullptr, nullptr);
  return Connection(http);
}

// Refusals (no such queue, not accepting, not allowed, no service) against other failures.
const char* RefusalMessage(ipp_status_t status) {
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
      return "Device unavailable";
    default:
      return "Device I/O error";
  }
}

bool HasSuffix(std::string_view word, std::string_view suffix) {
  return word.size() >= suffix.size() && word.substr(word.size() - suffix.size()) == suffix;
}

// Makes "media-empty-warning" and "media-empty-error" both count as "media-empty"; a word without
// a severity comes back whole. The result points into the caller's text and must not outlive it.
std::string_view WithoutSeverity(std::string_view word) {
  for (std::string_view suffix : {"-error", "-warning", "-report"})
    if (HasSuffix(word, suffix)) return word.substr(0, word.size() - suffix.size());
  return word;
}

// Printer conditions that stop the paper, reported without a severity.
bool IsBareFault(std::string_view word) {
  for (std::string_view fault : {"media-jam", "door-open", "cover-open", "interlock-open", "toner-empty",
                                 "marker-supply-empty", "output-area-full", "input-tray-missing",
                                 "output-tray-missing", "fuser-over-temp", "fuser-under-temp"})
    if (word == fault) return true;
  return false;
}

}  // namespace

// The order of the final tests is the priority: missing paper hides a stopped queue, which hides a
// fault, which hides a queue that refuses jobs. State 5 with "media-empty-error,door-open" gives
// "Out of paper"; state 3 with "toner-low-warning" gives the empty text if jobs are accepted.
std::string QueueFault(const QueueReport& report) {
  bool no_paper = false, offline = false, fault = false;
  std::stringstream reasons(report.reasons);
  std::string word;
  while (std::getline(reasons, word, ',')) {
    std::string_view base = WithoutSeverity(word);
    // Paper and offline conditions count at any severity, but other words are faults only with
    // "-error" or as a bare listed word, so "media-jam-warning" does not stop a listing.
    if (base == "media-empty" || base == "media-needed") no_paper = true;
    else if (base == "offline" || base == "paused" || base == "timed-out" || base == "shutdown") offline = true;
    else if (HasSuffix(word, "-error") || IsBareFault(word)) fault = true;
  }
  if (no_paper) return "Out of paper";
  if (offline || report.state == kStateStopped) return "Device timeout";
  if (fault) return "Device fault";
  if (!report.accepting_jobs) return "Device unavailable";
  return "";
}

CupsPrinter::CupsPrinter() = default;

CupsPrinter::~CupsPrinter() { Close(); }

void CupsPrinter::Open() { CheckQueue(); }

void CupsPrinter::CheckQueue() {
  Connection http = Connect();
  Destination dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
  if (!dest) throw FatalError(RefusalMessage(cupsLastError()));
  // An option the queue does not carry falls back to a value that lets printing go on: idle, no
  // reasons, accepting jobs.
  auto option = [&](const char* name, const char* fallback) {
    const char* value = cupsGetOption(name, dest->num_options, dest->options);
    return std::string(value ? value : fallback);
  };
  QueueReport report;
  report.state = std::atoi(option("printer-state", "3").c_str());
  report.reasons = option("printer-state-reasons", "none");
  report.accepting_jobs = option("printer-is-accepting-jobs", "true") != "false";
  std::string fault = QueueFault(report);
  if (!fault.empty()) throw FatalError(fault);
  queue_ = dest->name;
  checked_ = true;
}

void CupsPrinter::Write(std::string_view bytes) {
  if (!checked_) CheckQueue();
  pending_.append(bytes);
}

void CupsPrinter::EndJob() { Submit(); }

void CupsPrinter::Close() {
  try {
    Submit();
  } catch (const FatalError&) {
    // Nothing is left to report a failure to while the program ends.
  }
}

// The whole job goes in one exchange, so that a listing may wait at its questions as long as the
// operator likes without a half-sent job timing out on the service.
void CupsPrinter::Submit() {
  // The bytes leave pending_ before anything can throw, so a refused job is dropped and Close does
  // not send it again.
  std::string bytes = std::move(pending_);
  pending_.clear();
  checked_ = false;
  if (bytes.empty()) return;
  Connection http = Connect();
  int job = cupsCreateJob(http.get(), queue_.c_str(), "Log listing", 0, nullptr);
  if (job == 0) throw FatalError(RefusalMessage(cupsLastError()));
  if (cupsStartDocument(http.get(), queue_.c_str(), job, "listing", CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    // The service already has the job by now; cancelling keeps it from waiting for data that will
    // not come.
    cupsCancelJob2(http.get(), queue_.c_str(), job, 0);
    throw FatalError("Device I/O error");
  }
  ipp_status_t finished = cupsFinishDocument(http.get(), queue_.c_str());
  // Success statuses number no higher than this one, so a job taken with some attributes ignored
  // still counts as submitted.
  if (finished > IPP_STATUS_OK_EVENTS_COMPLETE) throw FatalError(RefusalMessage(finished));
}

}  // namespace duv
