#include "print/cups_printer.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/fatal_error.h"
#include "core/text.h"
#include "print/page_text.h"

namespace duv {
namespace {

using Steady = std::chrono::steady_clock;

// How often a wait on the service looks at its deadline.
constexpr double kDeadlineCheckSeconds = 0.25;
// A job that failed on its way is cancelled within this time, or left.
constexpr std::chrono::milliseconds kCancelLimit{2000};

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

// A wait on the service gives up once the deadline has passed.
int BeforeDeadline(http_t*, void* deadline) {
  return Steady::now() < *static_cast<Steady::time_point*>(deadline);
}

// A connection to the service, made and answered by `*deadline` (which outlives it) or nothing: a
// service that stops answering fails the request instead of holding the program.
Connection Connect(Steady::time_point* deadline) {
  cupsSetPasswordCB2(NoPassword, nullptr);
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Steady::now());
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              static_cast<int>(std::max<long long>(left.count(), 1)), nullptr);
  if (http == nullptr) return nullptr;
  httpSetTimeout(http, kDeadlineCheckSeconds, BeforeDeadline, deadline);
  return Connection(http);
}

// Where the service is reached: its socket, or its host and port.
std::string ServiceAddress() {
  std::string server = cupsServer();
  if (server.empty() || server[0] == '/' || server.find(':') != std::string::npos) return server;
  return server + ":" + std::to_string(ippPort());
}

std::string Service() { return "the print service at " + ServiceAddress(); }

std::string Seconds(std::chrono::milliseconds limit) {
  return std::to_string((limit.count() + 999) / 1000) + " s";
}

constexpr std::chrono::milliseconds kFollowStep{100};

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

// What became of a job asked to be cancelled.
enum class Cancelled {
  Now,             // the service took the cancel, or had cancelled the job already
  EndedUnprinted,  // the job had ended unprinted otherwise (aborted)
  Printed,         // too late: it had printed
  Not,             // the service did not answer, or refused (`why` says which)
};

// Cancels a job that failed on its way, on a connection of its own (the one the job went on may be
// in the middle of a request the service never answered).
Cancelled CancelJob(const std::string& queue, int job, std::string* why = nullptr) {
  Steady::time_point deadline = Steady::now() + kCancelLimit;
  Connection http = Connect(&deadline);
  // The library's own return value has meant success one way and then the other across its
  // versions; its last status says which.
  if (http) {
    cupsCancelJob2(http.get(), queue.c_str(), job, 0);
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return Cancelled::Now;
  }
  if (!http || Steady::now() >= deadline) {
    if (why != nullptr) *why = "the service did not answer within " + Seconds(kCancelLimit);
    return Cancelled::Not;
  }
  if (why != nullptr) *why = cupsLastErrorString();
  // A job that has ended cannot be cancelled: how it ended tells the rest.
  Response answer =
      Ask(http.get(), IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/%s", std::to_string(job), {"job-state"});
  const int state = answer ? ippGetInteger(ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM), 0) : 0;
  if (state == IPP_JSTATE_CANCELED) return Cancelled::Now;
  if (state == IPP_JSTATE_ABORTED) return Cancelled::EndedUnprinted;
  if (state == kJobCompleted) return Cancelled::Printed;
  return Cancelled::Not;
}

// A new job on the queue, asked for on this connection alone (cupsCreateJob would look the queue up
// again on a connection of its own, outside the deadline); its id, or 0 when it was refused.
int CreateJob(http_t* http, const std::string& queue, bool makes_pages, const std::string& title) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  if (makes_pages) {
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [name, value] : PageTextOptions())
      count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
    cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    cupsFreeOptions(count, options);
  }
  Response response(cupsDoRequest(http, request, "/printers/"));
  if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) return 0;
  return ippGetInteger(ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER), 0);
}

// Follows a job the service has taken until it is printed, it will not be, or `deadline` has passed.
// Returns the failure of a job that will not be printed, the job's and the queue's reasons for it in
// `why`, else nothing; a job still unprinted at the deadline leaves the queue's message about it, if
// any, in `unreached`.
std::optional<Failure> FollowUntil(http_t* http, const std::string& queue, int job,
                                   Steady::time_point deadline, std::string& unreached, std::string& why) {
  for (;;) {
    Response job_answer = Ask(http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/%s", std::to_string(job),
                              {"job-state", "job-state-reasons"});
    // Not answered in time: nothing is known against the job.
    if (!job_answer && Steady::now() >= deadline) return std::nullopt;
    // A service that keeps no history forgets a job as soon as it is done with it.
    if (!job_answer && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return std::nullopt;
    if (!job_answer) {
      why = std::string("the service gave no account of it: ") + cupsLastErrorString();
      return Failure::DeviceIoError;
    }
    JobReport report;
    report.state = ippGetInteger(ippFindAttribute(job_answer.get(), "job-state", IPP_TAG_ENUM), 0);
    report.reasons = Keywords(job_answer.get(), "job-state-reasons");
    if (report.state == kJobCompleted) return std::nullopt;
    Response queue_answer =
        Ask(http, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "/printers/%s", queue,
            {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs", "printer-state-message"});
    if (!queue_answer && Steady::now() >= deadline) return std::nullopt;
    if (!queue_answer) {
      why = std::string("the service gave no account of its queue: ") + cupsLastErrorString();
      return Failure::DeviceIoError;
    }
    QueueReport printer;
    printer.state = ippGetInteger(ippFindAttribute(queue_answer.get(), "printer-state", IPP_TAG_ENUM), 0);
    printer.reasons = Keywords(queue_answer.get(), "printer-state-reasons");
    ipp_attribute_t* accepting =
        ippFindAttribute(queue_answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    printer.accepting_jobs = accepting == nullptr || ippGetBoolean(accepting, 0);
    if (std::optional<Failure> fault = JobFault(report, printer)) {
      why = "job: " + report.reasons + "; queue: " + printer.reasons +
            (printer.accepting_jobs ? "" : ", refusing jobs");
      return fault;
    }
    // Still waiting its turn, or still printing, at the end: it will come out in time. What the
    // queue says meanwhile ("The printer may not exist or is unavailable at this time." while it
    // cannot reach its printer) is kept for the operator.
    if (Steady::now() >= deadline) {
      ipp_attribute_t* message = ippFindAttribute(queue_answer.get(), "printer-state-message", IPP_TAG_TEXT);
      const char* text = message != nullptr ? ippGetString(message, 0, nullptr) : nullptr;
      if (text != nullptr) unreached = text;
      return std::nullopt;
    }
    std::this_thread::sleep_for(kFollowStep);
  }
}

}  // namespace

CupsPrinter::CupsPrinter(std::chrono::milliseconds follow_limit, std::chrono::milliseconds exchange_limit,
                         std::optional<PrintDocument> document)
    : follow_limit_(follow_limit), exchange_limit_(exchange_limit), document_(std::move(document)) {}

std::string CupsPrinter::Account() const {
  if (abandoned_job_ != 0) {
    // The service did not take the cancel when the job failed: it is asked again, so that a job
    // left half handed over is not left in its queue for as long as the service keeps one.
    std::string why;
    switch (CancelJob(queue_of_abandoned_, abandoned_job_, &why)) {
      case Cancelled::Now:
        account_ += "; " + abandoned_name_ + " was cancelled";
        break;
      case Cancelled::EndedUnprinted:
        account_ += "; " + abandoned_name_ + " ended unprinted";
        break;
      case Cancelled::Printed:
        account_ += "; " + abandoned_name_ + " was printed after all";
        break;
      case Cancelled::Not:
        return account_ + "; " + abandoned_name_ + " could not be cancelled (" + Shown(why, 160) +
               ") and may still print";
    }
    abandoned_job_ = 0;
  }
  if (unprinted_job_ == 0) return account_;
  Steady::time_point deadline = Steady::now() + kCancelLimit;
  Connection http = Connect(&deadline);
  Response answer;
  if (http)
    answer = Ask(http.get(), IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/%s", std::to_string(unprinted_job_),
                 {"job-state", "job-state-reasons"});
  // Unasked, the account of the job's follow is all that is known.
  if (!answer) return account_;
  const int state = ippGetInteger(ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM), 0);
  if (state == kJobCompleted) return {};
  if (state == IPP_JSTATE_CANCELED) return unprinted_name_ + " was cancelled unprinted";
  if (state == IPP_JSTATE_ABORTED)
    return unprinted_name_ + " was aborted unprinted (" +
           Shown(Keywords(answer.get(), "job-state-reasons"), 160) + ")";
  return account_;
}

void CupsPrinter::Fail(Failure failure, std::string account) {
  unprinted_job_ = 0;
  account_ = std::move(account);
  throw FatalError(failure);
}

void CupsPrinter::FailAndCancel(Failure failure, std::string account, int job, const std::string& named) {
  // The job is named once: "job 9 will not be printed (...); it was cancelled".
  const std::string subject = account.starts_with(named) ? "it" : named;
  abandoned_job_ = 0;
  switch (CancelJob(queue_, job)) {
    case Cancelled::Now:
      account += "; " + subject + " was cancelled";
      break;
    case Cancelled::EndedUnprinted:
      account += "; " + subject + " ended unprinted";
      break;
    case Cancelled::Printed:
      account += "; " + subject + " was printed after all";
      break;
    case Cancelled::Not:
      abandoned_job_ = job;
      abandoned_name_ = subject;
      queue_of_abandoned_ = queue_;
      break;
  }
  Fail(failure, std::move(account));
}

void CupsPrinter::FailRequestAndCancel(Steady::time_point deadline, const std::string& refused, int job,
                                       const std::string& named) {
  if (Steady::now() >= deadline)
    FailAndCancel(Failure::DeviceTimeout, Service() + " did not answer within " + Seconds(exchange_limit_),
                  job, named);
  const ipp_status_t status = cupsLastError();
  FailAndCancel(RefusalFailure(status), refused + ": " + cupsLastErrorString(), job, named);
}

// A request that failed: past the deadline the service did not answer in time; otherwise it refused.
void CupsPrinter::FailRequest(Steady::time_point deadline, const std::string& refused) {
  if (Steady::now() >= deadline)
    Fail(Failure::DeviceTimeout, Service() + " did not answer within " + Seconds(exchange_limit_));
  const ipp_status_t status = cupsLastError();
  Fail(RefusalFailure(status), refused + ": " + cupsLastErrorString());
}

CupsPrinter::~CupsPrinter() { Close(); }

void CupsPrinter::Open() { CheckQueue(); }

void CupsPrinter::CheckQueue() {
  Steady::time_point deadline = Steady::now() + exchange_limit_;
  Connection http = Connect(&deadline);
  if (!http) Fail(Failure::DeviceUnavailable, "no print service answers at " + ServiceAddress());
  Destination dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
  if (!dest) FailRequest(deadline, Service() + " gives no default print queue");
  auto option = [&](const char* name, const char* fallback) {
    const char* value = cupsGetOption(name, dest->num_options, dest->options);
    return std::string(value ? value : fallback);
  };
  QueueReport report;
  report.state = std::atoi(option("printer-state", "3").c_str());
  report.reasons = option("printer-state-reasons", "none");
  report.accepting_jobs = option("printer-is-accepting-jobs", "true") != "false";
  if (std::optional<Failure> fault = QueueFault(report))
    Fail(*fault, std::string("print queue ") + dest->name + " cannot print now (" + report.reasons +
                     (report.accepting_jobs ? "" : ", refusing jobs") + ")");
  queue_ = dest->name;
  makes_pages_ = option("printer-make-and-model", "") != kRawQueueModel;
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
// other (in UTF-8, see page_text.h), where a raw job would be refused by a printer that takes only
// page descriptions. One
// deadline covers the whole hand-over, and then another the follow; a job that fails on its way is
// cancelled, so that it never prints later unannounced.
void CupsPrinter::Submit(bool follow) {
  std::string bytes = std::move(pending_);
  pending_.clear();
  checked_ = false;
  if (bytes.empty()) return;
  Steady::time_point deadline = Steady::now() + exchange_limit_;
  Connection http = Connect(&deadline);
  if (!http) Fail(Failure::DeviceUnavailable, "no print service answers at " + ServiceAddress());
  const std::string queue = "print queue " + queue_;
  // The listing's text is made into pages on a queue that makes them; a document that is pages
  // already goes as it is.
  const bool text_pages = makes_pages_ && !document_;
  const int job = CreateJob(http.get(), queue_, text_pages, document_ ? document_->title : "Log listing");
  if (job == 0) FailRequest(deadline, queue + " refused the listing");
  const std::string named = queue + ", job " + std::to_string(job);
  if (text_pages) bytes = PageText(bytes);
  const char* format = document_    ? document_->format.c_str()
                       : text_pages ? kPageTextFormat
                                    : CUPS_FORMAT_TEXT;
  if (cupsStartDocument(http.get(), queue_.c_str(), job, document_ ? document_->title.c_str() : "listing",
                        format, 1) != HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    if (Steady::now() >= deadline)
      FailAndCancel(Failure::DeviceTimeout, Service() + " did not answer within " + Seconds(exchange_limit_),
                    job, named);
    FailAndCancel(Failure::DeviceIoError, named + ": the listing could not be sent: " + cupsLastErrorString(),
                  job, named);
  }
  // A service that stops answering here leaves the library without an answer and without an error
  // to say so: past the deadline the job was not taken, whatever the status says.
  if (cupsFinishDocument(http.get(), queue_.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE ||
      Steady::now() >= deadline)
    FailRequestAndCancel(deadline, named + " was refused", job, named);
  if (!follow) return;
  deadline = Steady::now() + follow_limit_;
  std::string unreached;
  std::string why;
  std::optional<Failure> fault = FollowUntil(http.get(), queue_, job, deadline, unreached, why);
  if (!unreached.empty()) {
    account_ = named + ", is not printed yet: " + Shown(unreached, 160);
    unprinted_job_ = job;
    unprinted_name_ = named;
  }
  if (!fault) return;
  FailAndCancel(*fault, named + " will not be printed" + (why.empty() ? "" : " (" + Shown(why, 160) + ")"),
                job, named);
}

}  // namespace duv
