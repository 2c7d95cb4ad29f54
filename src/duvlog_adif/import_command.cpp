// duvlog-adif import: the file read once, record by record, each converted (a batch at a time, on a
// thread of its own where there are two cores: adif/converted_records.h) and checked in order;
// the new contacts gathered (logstore/log_append.h) and, once the whole file has been read, appended
// under the log's lock in large writes. Anything that goes wrong before the end (a malformed record,
// a full disk, a signal) leaves the log as it was before the import: all of the file's contacts or
// none.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string_view>

#include "adif/adi_parser.h"
#include "adif/converted_records.h"
#include "adif/import_plan.h"
#include "confirmations/confirmation_file.h"
#include "core/fatal_error.h"
#include "core/termination.h"
#include "core/text.h"
#include "duvlog_adif/adif_command.h"
#include "duvlog_adif/import_file.h"
#include "duvlog_adif/progress_line.h"
#include "logstore/log_append.h"
#include "logstore/owned_fd.h"

namespace duv {
namespace {

// ADIF's XML form opens with the XML declaration or its root element, perhaps after a byte-order mark
// and blank lines; read as ADI text, its first tag would only be called bad. The file is read again
// from its start afterwards.
bool IsXmlForm(ByteSource& input) {
  char head[64];
  std::size_t got = 0;
  while (got < sizeof head) {
    const std::size_t n = input.Read(head + got, sizeof head - got);
    if (n == 0) break;
    got += n;
  }
  input.Rewind();
  std::string_view bytes(head, got);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  const std::string start = UpperCase(bytes.substr(first, 5));
  return start == "<?XML" || start.starts_with("<ADX");
}

std::string Contacts(long long n) { return std::to_string(n) + (n == 1 ? " contact" : " contacts"); }
std::string Records(long long n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// The problems of a refused file: the first kReportLines, then a count; the one that stopped the
// reading always, since it says why nothing after it was read.
class ProblemReport {
 public:
  void Add(const AdiProblem& problem) {
    if (shown_.size() < kReportLines) shown_.push_back(problem);
    ++count_;
  }
  bool empty() const { return count_ == 0; }
  void Write(const std::string& name, const std::optional<AdiProblem>& stop, std::ostream& err) const {
    const std::string input = Shown(name, kShownNameLength);
    for (const AdiProblem& problem : shown_)
      err << "duvlog-adif: " << input << ": " << ProblemText(problem) << "\n";
    if (count_ > static_cast<long long>(shown_.size()))
      err << "duvlog-adif: " << input << ": and " << count_ - static_cast<long long>(shown_.size())
          << " more records that cannot be taken\n";
    if (stop) err << "duvlog-adif: " << input << ": " << ProblemText(*stop) << "\n";
  }

 private:
  std::vector<AdiProblem> shown_;
  long long count_ = 0;
};

// The log's records read for the dry run's index: without the lock, never created.
long long IndexLogForDryRun(const std::string& path, FileApi& files, ImportPlanner& planner) {
  const OwnedFd fd = OwnedFd::Open(files, path.c_str(), O_RDONLY);
  if (!fd.IsOpen()) {
    if (errno == ENOENT) return 0;
    throw FatalError(Failure::LogUnreadable, path, std::strerror(errno));
  }
  const off_t size = SizeBetweenAppends(files, fd.get());
  if (size < 0) throw FatalError(Failure::LogUnreadable, path, std::strerror(errno));
  const long long count = static_cast<long long>(size / static_cast<off_t>(kRecordSize));
  const int error = ForEachRecord(files, fd.get(), count, [&](const ContactRecord& record, long long number) {
    planner.AddLogRecord(record, number);
  });
  if (error != 0) throw FatalError(Failure::LogUnreadable, path, std::strerror(error));
  return count;
}

void OpenForImport(LogAppend& log, const std::string& path, bool log_on_fuse) {
  switch (log.Open(path, log_on_fuse)) {
    case LogAppend::Opened::kOpen:
      return;
    case LogAppend::Opened::kHeldByLogbook:
      throw FatalError(Failure::LogHeldByLogbook, path, "");
    case LogAppend::Opened::kHeldByImport:
      throw FatalError(Failure::LogHeldByImport, path, "");
    case LogAppend::Opened::kNotShared:
      throw FatalError(Failure::AdifLogNotShareable, path, "");
    case LogAppend::Opened::kFailed:
      break;
  }
  throw FatalError(Failure::LogUnopenable, path, std::strerror(log.error()));
}

// The log cut back after `failure`, or, when even that fails, what the log now holds.
[[noreturn]] void CutBackAndFail(LogAppend& log, const std::string& path, Failure failure,
                                 const std::string& reason) {
  const long long added = log.added();
  if (log.CutBack() != 0) {
    throw FatalError(Failure::CutBackFailed, path,
                     reason + ", and the log could not be cut back to its " + Records(log.records_before()) +
                         " (" + std::strerror(log.error()) + "): up to " + Contacts(added) +
                         " of this import may be at its end");
  }
  throw FatalError(failure, path, reason);
}

[[noreturn]] void Interrupted(std::optional<LogAppend>& log, const std::string& path, int signal) {
  if (log) CutBackAndFail(*log, path, Failure::Interrupted, CaughtSignals::Name(signal));
  throw FatalError(Failure::Interrupted, path, CaughtSignals::Name(signal));
}

}  // namespace

int ImportCommand(const CommandLine& command, std::ostream& out, std::ostream& err, FileApi& files) {
  // Caught from the start, so that no signal ends the import between the log's opening and its end.
  const CaughtSignals signals;
  const MarkLetters letters = SettingsMarkLetters();
  ImportFile input(command.input);
  if (IsXmlForm(input)) throw FatalError(Failure::InputIsXml, command.input, "");
  AdiStream stream(input);
  // A QSL service's report is known by its header before a record is read.
  if (IsConfirmationReport(stream.header(), stream.markers()))
    throw FatalError(Failure::ReportToImport, command.input,
                     KindName(KindOf(stream.header(), stream.markers())));
  ImportPlanner planner(command.keep_duplicates);

  std::optional<LogAppend> log;
  long long before = 0;
  if (command.dry_run) {
    before = IndexLogForDryRun(command.log, files, planner);
  } else {
    log.emplace(files);
    OpenForImport(*log, command.log, command.log_on_fuse);
    before = log->records_before();
    if (log->ForEachRecordBefore([&](const ContactRecord& r, long long n) { planner.AddLogRecord(r, n); }) !=
        0)
      CutBackAndFail(*log, command.log, Failure::LogWriteFailed, std::strerror(log->error()));
  }

  ProblemReport problems;
  long long records = 0;
  {
    ProgressLine progress(err, command.progress);
    ConvertedRecords converted(stream, command.zone, letters, ConvertedRecords::TwoCoresOrMore());
    ConvertedRecord next;
    while (converted.Next(next)) {
      ++records;
      const ImportedContact& contact = *next.contact;
      for (const AdiProblem& problem : contact.problems) problems.Add(problem);
      // Once the file is refused nothing more is written; the reading goes on to name the rest.
      if (contact.problems.empty() && problems.empty() && planner.Take(contact) && log &&
          log->Add(contact.record) != 0) {
        CutBackAndFail(*log, command.log, Failure::LogWriteFailed, std::strerror(log->error()));
      }
      if (signals.caught() != 0) Interrupted(log, command.log, signals.caught());
      const double part = stream.size() > 0 ? static_cast<double>(next.position) / stream.size() : 1;
      progress.Update(records, -1, part);
    }
  }

  // A report whose header was taken away still ends with its marker.
  if (IsConfirmationReport(stream.header(), stream.markers())) {
    const std::string kind(KindName(KindOf(stream.header(), stream.markers())));
    if (log && log->CutBack() != 0)
      CutBackAndFail(*log, command.log, Failure::LogWriteFailed, std::strerror(log->error()));
    throw FatalError(Failure::ReportToImport, command.input, kind);
  }
  if (!problems.empty() || stream.stop()) {
    problems.Write(command.input, stream.stop(), err);
    if (log && log->CutBack() != 0)
      CutBackAndFail(*log, command.log, Failure::FileRefused, std::strerror(log->error()));
    throw FatalError(Failure::FileRefused, command.log, "");
  }
  if (records == 0) {
    if (log && log->CutBack() != 0)
      CutBackAndFail(*log, command.log, Failure::LogWriteFailed, std::strerror(log->error()));
    out << command.input << " holds no contacts; the log is unchanged.\n";
    return exit_status::kDone;
  }
  const ImportPlan& plan = planner.plan();
  if (command.dry_run) {
    out << "Dry run: " << Contacts(plan.taken) << " would be added; the log would then hold "
        << Records(before + plan.taken) << ". Nothing was written.\n"
        << PlanSummary(plan) << MarkersPassedOver(stream.markers());
    return exit_status::kDone;
  }
  if (signals.caught() != 0) Interrupted(log, command.log, signals.caught());
  // What other writers added while the file was read is looked at under the lock, before the write.
  LogAppend::Recheck recheck;
  recheck.meanwhile = [&](const ContactRecord& r, long long n) { planner.AddMeanwhile(r, n); };
  recheck.keep = [&](const ContactRecord& r) { return planner.StillNew(r); };
  recheck.stop = [&] { return signals.caught() != 0; };
  if (log->Commit(recheck) != 0) {
    if (log->cut_back_error() != 0) {
      throw FatalError(Failure::CutBackFailed, command.log,
                       std::string(std::strerror(log->error())) +
                           ", and the log could not be cut back to its " + Records(log->records_before()) +
                           " (" + std::strerror(log->cut_back_error()) + "): up to " +
                           Contacts(log->may_remain()) + " of this import may be at its end");
    }
    if (log->error() == EINTR && signals.caught() != 0) Interrupted(log, command.log, signals.caught());
    if (log->error() == ETIMEDOUT)
      throw FatalError(Failure::AdifLogHeldTooLong, command.log, HolderName(log->holder()));
    CutBackAndFail(*log, command.log, Failure::LogWriteFailed, std::strerror(log->error()));
  }
  out << "Added " << Contacts(plan.taken) << "; the log now holds " << Records(log->records_after()) << ".\n"
      << PlanSummary(plan) << MarkersPassedOver(stream.markers());
  return exit_status::kDone;
}

}  // namespace duv
