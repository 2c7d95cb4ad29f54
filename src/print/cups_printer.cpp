#include "print/cups_printer.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/fatal_error.h"

namespace duv {
namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr double kAnswerTimeoutSeconds = 30;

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
  if (http == nullptr) throw FatalError(Failure::DeviceUnavailable);
  // A service that stops answering fails the request instead of holding the program.
  httpSetTimeout(http, kAnswerTimeoutSeconds, nullptr, nullptr);
  return Connection(http);
}

constexpr std::chrono::milliseconds kFollowStep{100};
constexpr double kFollowAnswerCheckSeconds = 0.25;

std::string Keywords(ipp_t* response, const char* name) {
  std::string words;
  ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_KEYWORD);
  for (int i = 0; i < ippGetCount(attr); ++i) {
    if (i > 0) words += ',';
    const char* word = ippGetString(attr, i, nullptr);
    words += word ? word : "";
  }
  return words;
}

struct ResponseFreer {
  void operator()(ipp_t* response) const { ippDelete(response); }
};
using Response = std::unique_ptr<ipp_t, ResponseFreer>;

// One request to the service and its answer; nothing when the request failed.
Response Ask(http_t* http, ipp_op_t operation, const char* uri_name, const char* path_format,
             const std::string& path_item, std::initializer_list<const char*> wanted) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), path_format,
                   path_item.c_str());
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uri_name, nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  std::vector<const char*> names(wanted);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(names.size()), nullptr, names.data());
  Response response(cupsDoRequest(http, request, "/"));
  if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) return nullptr;
  return response;
}

// Follows a job the service has taken until it is printed, it will not be, or `limit` has passed.
// Returns the failure of a job that will not be printed, else nothing.
using Steady = std::chrono::steady_clock;

// A service slow to answer keeps the program no longer than the follow limit.
int BeforeDeadline(http_t*, void* deadline) {
  return Steady::now() < *static_cast<Steady::time_point*>(deadline);
}

std::optional<Failure> FollowUntil(http_t* http, const std::string& queue, int job,
                                   Steady::time_point deadline) {
  for (;;) {
    Response job_answer = Ask(http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/%s", std::to_string(job),
                              {"job-state", "job-state-reasons"});
    // Not answered in time: nothing is known against the job.
    if (!job_answer && Steady::now() >= deadline) return std::nullopt;
    // A service that keeps no history forgets a job as soon as it is done with it.
    if (!job_answer)
      return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND ? std::nullopt
                                                           : std::optional(Failure::DeviceIoError);
    JobReport report;
    report.state = ippGetInteger(ippFindAttribute(job_answer.get(), "job-state", IPP_TAG_ENUM), 0);
    report.reasons = Keywords(job_answer.get(), "job-state-reasons");
    if (report.state == kJobCompleted) return std::nullopt;
    Response queue_answer = Ask(http, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "/printers/%s", queue,
                                {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"});
    if (!queue_answer)
      return Steady::now() >= deadline ? std::nullopt : std::optional(Failure::DeviceIoError);
    QueueReport printer;
    printer.state = ippGetInteger(ippFindAttribute(queue_answer.get(), "printer-state", IPP_TAG_ENUM), 0);
    printer.reasons = Keywords(queue_answer.get(), "printer-state-reasons");
    ipp_attribute_t* accepting =
        ippFindAttribute(queue_answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    printer.accepting_jobs = accepting == nullptr || ippGetBoolean(accepting, 0);
    if (std::optional<Failure> fault = JobFault(report, printer)) return fault;
    // Still waiting its turn, or still printing, at the end: it will come out in time.
    if (Steady::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kFollowStep);
  }
}

// Follows a job the service has taken until it is printed, it will not be, or `limit` has passed.
// Returns the failure of a job that will not be printed, else nothing.
std::optional<Failure> FollowJob(http_t* http, const std::string& queue, int job,
                                 std::chrono::milliseconds limit) {
  Steady::time_point deadline = Steady::now() + limit;
  httpSetTimeout(http, kFollowAnswerCheckSeconds, BeforeDeadline, &deadline);
  std::optional<Failure> fault = FollowUntil(http, queue, job, deadline);
  httpSetTimeout(http, kAnswerTimeoutSeconds, nullptr, nullptr);
  return fault;
}

}  // namespace

CupsPrinter::CupsPrinter(std::chrono::milliseconds follow_limit) : follow_limit_(follow_limit) {}

CupsPrinter::~CupsPrinter() { Close(); }

void CupsPrinter::Open() { CheckQueue(); }

void CupsPrinter::CheckQueue() {
  Connection http = Connect();
  Destination dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
  if (!dest) throw FatalError(RefusalFailure(cupsLastError()));
  auto option = [&](const char* name, const char* fallback) {
    const char* value = cupsGetOption(name, dest->num_options, dest->options);
    return std::string(value ? value : fallback);
  };
  QueueReport report;
  report.state = std::atoi(option("printer-state", "3").c_str());
  report.reasons = option("printer-state-reasons", "none");
  report.accepting_jobs = option("printer-is-accepting-jobs", "true") != "false";
  if (std::optional<Failure> fault = QueueFault(report)) throw FatalError(*fault);
  queue_ = dest->name;
  checked_ = true;
}

void CupsPrinter::Write(std::string_view bytes) {
  if (!checked_) CheckQueue();
  pending_.append(bytes);
}

void CupsPrinter::EndJob() { Submit(/*follow=*/true); }

void CupsPrinter::Close() {
  try {
    Submit(/*follow=*/false);
  } catch (const FatalError&) {
    // Nothing is left to report a failure to while the program ends.
  }
}

// The whole job goes in one exchange, so that a listing may wait at its questions as long as the
// operator likes without a half-sent job timing out on the service. It goes as plain text: the
// service passes plain text through to a raw queue byte for byte and turns it into pages for any
// other, where a raw job would be refused by a printer that takes only page descriptions.
void CupsPrinter::Submit(bool follow) {
  std::string bytes = std::move(pending_);
  pending_.clear();
  checked_ = false;
  if (bytes.empty()) return;
  Connection http = Connect();
  int job = cupsCreateJob(http.get(), queue_.c_str(), "Log listing", 0, nullptr);
  if (job == 0) throw FatalError(RefusalFailure(cupsLastError()));
  if (cupsStartDocument(http.get(), queue_.c_str(), job, "listing", CUPS_FORMAT_TEXT, 1) !=
          HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http.get(), queue_.c_str(), job, 0);
    throw FatalError(Failure::DeviceIoError);
  }
  ipp_status_t finished = cupsFinishDocument(http.get(), queue_.c_str());
  if (finished > IPP_STATUS_OK_EVENTS_COMPLETE) throw FatalError(RefusalFailure(finished));
  if (!follow) return;
  std::optional<Failure> fault = FollowJob(http.get(), queue_, job, follow_limit_);
  if (!fault) return;
  cupsCancelJob2(http.get(), queue_.c_str(), job, 0);
  throw FatalError(*fault);
}

}  // namespace duv
