// duvlog-adif import: the whole file read and converted first; only then, under the log's lock, the
// new contacts appended one by one, each on disk before the next.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "adif/adi_parser.h"
#include "adif/adif_command.h"
#include "adif/import_plan.h"
#include "core/fatal_error.h"
#include "logstore/log_snapshot.h"
#include "logstore/log_store.h"
#include "logstore/owned_fd.h"

namespace duv {
namespace {

// An empty file gives an empty string; only a file that cannot be opened or read throws, and
// ImportCommand lets that pass to its caller.
std::string ReadWholeFile(const std::string& path) {
  const OwnedFd fd = OwnedFd::Open(PosixFiles(), path.c_str(), O_RDONLY);
  std::optional<std::string> bytes;
  if (fd.IsOpen()) bytes = fd.ReadToEnd();
  if (!bytes) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  return *std::move(bytes);
}

// Record n lands at index n - 1, which PlanImport counts on when it numbers the log's records.
// Each read goes through log.currentRecord and overwrites what was there.
std::vector<ContactRecord> AllRecords(LogStore& log) {
  std::vector<ContactRecord> records;
  records.reserve(static_cast<std::size_t>(log.recordCount()));
  for (long long n = 1; n <= log.recordCount(); ++n) {
    log.ReadContact(n);
    records.push_back(log.currentRecord);
  }
  return records;
}

std::string Contacts(std::size_t n) { return std::to_string(n) + (n == 1 ? " contact" : " contacts"); }
std::string Records(long long n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// Uses the same PlanImport as the real import but on a snapshot, without opening a LogStore, so
// the result holds for the log as it was at that moment.
int DryRun(const CommandLine& command, const ConvertedFile& file, std::ostream& out) {
  const LogSnapshot log = ReadLogSnapshot(command.log, true);
  const ImportPlan plan = PlanImport(file, log.records, command.keep_duplicates);
  out << "Dry run: " << Contacts(plan.contacts.size()) << " would be added; the log would then hold "
      << Records(static_cast<long long>(log.records.size()) + static_cast<long long>(plan.contacts.size()))
      << ". Nothing was written.\n"
      << PlanSummary(plan);
  return adif_exit::kDone;
}

}  // namespace

int ImportCommand(const CommandLine& command, std::ostream& out, std::ostream& err) {
  const std::string bytes = ReadWholeFile(command.input);
  const ConvertedFile file = ConvertFile(ParseAdi(bytes), command.zone);
  // One problem anywhere refuses the whole file, and this is settled before the log is opened, so
  // a bad record late in the file cannot leave the earlier ones added.
  if (!file.problems.empty()) {
    for (const AdiProblem& problem : file.problems) {
      err << "duvlog-adif: " << command.input << ": " << ProblemText(problem) << "\n";
    }
    err << "duvlog-adif: nothing was written to " << command.log << "\n";
    return adif_exit::kFailed;
  }
  if (file.contacts.empty()) {
    out << command.input << " holds no contacts; the log is unchanged.\n";
    return adif_exit::kDone;
  }
  if (command.dry_run) return DryRun(command, file, out);

  LogStore log;
  try {
    log.OpenLog(command.log);
  } catch (const FatalError& e) {
    if (e.failure() == Failure::LogInUse) {
      err << "duvlog-adif: " << command.log << " is in use by a running logbook; leave the logbook first. "
          << "Nothing was written.\n";
    } else {
      err << "duvlog-adif: cannot open the log " << command.log << ": " << e.message()
          << ". Nothing was written.\n";
    }
    return adif_exit::kFailed;
  }

  // Kept for the failure message: the record count is raised before the contact is written, so
  // after a failed write it may include one that is not there. From 100 records, a failure on the
  // third contact reports 102.
  const long long before = log.recordCount();
  std::size_t added = 0;
  try {
    // The plan is complete before the first append, so contacts added here are not taken for
    // records the log already had.
    const ImportPlan plan = PlanImport(file, AllRecords(log), command.keep_duplicates);
    for (const ContactRecord& contact : plan.contacts) {
      // WriteContact is given only a number; the contact itself goes by way of currentRecord,
      // which must be set first.
      log.currentRecord = contact;
      log.RaiseRecordCount();
      log.WriteContact(log.recordCount());
      // Counted only once the write has returned.
      ++added;
    }
    // Closed before success is reported, so that a FatalError from closing goes to the handler
    // below and not after an "Added" line.
    log.CloseLog();
    out << "Added " << Contacts(added) << "; the log now holds " << Records(log.recordCount()) << ".\n"
        << PlanSummary(plan);
    // Skipped duplicates and refused contacts do not make the import a failure; the summary names
    // them.
    return adif_exit::kDone;
  } catch (const FatalError& e) {
    log.CloseLog();
    err << "duvlog-adif: " << command.log << ": " << e.message();
    if (added == 0) {
      err << ". Nothing was written.\n";
    } else {
      err << " after adding " << Contacts(added) << "; the log holds "
          << Records(before + static_cast<long long>(added)) << ".\n";
    }
    return adif_exit::kFailed;
  }
}

}  // namespace duv
