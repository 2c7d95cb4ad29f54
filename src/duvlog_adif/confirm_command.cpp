// duvlog-adif confirm: the file read as a stream and matched against the log, read record by record,
// first; then, under the log's lock, the one mark byte of each matched record written in place. Every
// write is one byte, so a record is whole whenever the run ends; a second run finds the marks set and
// changes nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "adif/adi_parser.h"
#include "adif/adi_writer.h"
#include "adif/import_plan.h"
#include "confirmations/confirm_plan.h"
#include "confirmations/confirmation_file.h"
#include "core/fatal_error.h"
#include "core/file_beside.h"
#include "core/file_identity.h"
#include "core/termination.h"
#include "core/text.h"
#include "duvlog_adif/adif_command.h"
#include "duvlog_adif/import_file.h"
#include "logstore/log_append.h"
#include "logstore/log_store.h"
#include "logstore/owned_fd.h"
#include "logstore/record_fields.h"
#include "settings/mark_letters.h"
#include "version.h"

namespace duv {
namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The left-over file, written beside the one it replaces and put in its place only when whole:
// whatever stops the writing, the file of the run before stands as it was.
class LeftOverFile {
 public:
  explicit LeftOverFile(const std::string& target) : target_(target), beside_(Beside(target)) {
    fd_ = ::open(beside_->path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
  }
  ~LeftOverFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LeftOverFile(const LeftOverFile&) = delete;
  LeftOverFile& operator=(const LeftOverFile&) = delete;

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) Fail(put < 0 ? errno : ENOSPC);
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }
  void PutInPlace() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    try {
      beside_->PutInPlace();
    } catch (const FatalError& e) {
      throw FatalError(Failure::UnmatchedUnwritable, target_, e.what());
    }
  }

 private:
  static std::unique_ptr<FileBeside> Beside(const std::string& target) {
    try {
      return std::make_unique<FileBeside>(target);
    } catch (const FatalError& e) {
      throw FatalError(Failure::UnmatchedUnwritable, target, e.what());
    }
  }
  [[noreturn]] void Fail(int error) const {
    throw FatalError(Failure::UnmatchedUnwritable, target_,
                     "cannot write " + target_ + ": " + std::strerror(error));
  }

  std::string target_;
  std::unique_ptr<FileBeside> beside_;
  int fd_ = -1;
};

// The records that changed nothing, where they stand in the file, in file order.
std::vector<FileStretch> LeftOverStretches(const ConfirmationFile& file, const ConfirmPlan& plan) {
  std::vector<FileStretch> stretches;
  for (const auto* misses : {&plan.unmatched, &plan.ambiguous, &plan.no_band}) {
    for (const ConfirmationMiss& miss : *misses)
      stretches.push_back(file.confirmations[miss.confirmation].bytes);
  }
  for (const UnreadableRecord& record : file.unreadable) stretches.push_back(record.bytes);
  std::sort(stretches.begin(), stretches.end(),
            [](const FileStretch& a, const FileStretch& b) { return a.begins < b.begins; });
  return stretches;
}

// The left-over file is the same service's file as the one read: its header fields (the count of
// records made right), each left-over record as the file holds it, and a LoTW report's closing marker.
// Confirmed again, it sets the same service's marks; import refuses it as it refuses the report.
void WriteLeftOvers(const CommandLine& command, ByteSource& input, const ConfirmationFile& file,
                    const ConfirmPlan& plan) {
  const std::vector<FileStretch> stretches = LeftOverStretches(file, plan);
  std::string text =
      std::string("Confirmations that changed nothing, left over by duvlog-adif ") + kVersion + " confirm\n";
  for (const AdiField& field : file.header) {
    const bool count = field.name == "APP_LOTW_NUMREC";
    text += DataSpecifier(field.name, count ? std::to_string(stretches.size()) : field.value) + "\n";
  }
  text += "<EOH>\n";
  LeftOverFile out(command.unmatched);
  out.Write(text);
  input.Rewind();
  std::string block(std::size_t{256} * 1024, '\0');
  std::size_t read = 0, held = 0;  // bytes of the file read so far; of them, at the block's start
  std::size_t block_start = 0;
  for (const FileStretch& stretch : stretches) {
    for (std::size_t at = stretch.begins; at < stretch.ends;) {
      if (at >= block_start + held) {  // read on to the block that holds `at`
        block_start = read;
        held = input.Read(block.data(), block.size());
        read += held;
        if (held == 0) break;
        continue;
      }
      const std::size_t from = at - block_start;
      const std::size_t n = std::min(stretch.ends - at, held - from);
      out.Write(std::string_view(block).substr(from, n));
      at += n;
    }
    out.Write("\n");
  }
  if (file.kind == ConfirmationKind::LotwReport) out.Write("<APP_LoTW_EOF>\n");
  out.PutInPlace();
}

std::string Report(const CommandLine& command, const ConfirmationFile& file, const ConfirmPlan& plan,
                   const std::vector<AdiMarker>& markers) {
  std::string text = Shown(command.input, kShownNameLength) + ", " + std::string(KindName(file.kind)) + ": " +
                     Counted(file.confirmations.size(), "confirmation", "confirmations");
  if (file.not_confirming > 0)
    text += ", and " + Counted(static_cast<std::size_t>(file.not_confirming), "record", "records") +
            " confirming nothing";
  if (!file.unreadable.empty())
    text += ", and " + Counted(file.unreadable.size(), "record", "records") + " that cannot be read";
  text += ".\n";
  text += std::string(command.dry_run ? "Marks that would be set: " : "Marks set: ") +
          std::to_string(plan.set) + ", already set: " + std::to_string(plan.already) +
          ", upgraded: " + std::to_string(plan.upgraded) +
          "; unmatched: " + std::to_string(plan.unmatched.size()) +
          ", ambiguous: " + std::to_string(plan.ambiguous.size());
  if (!plan.no_band.empty()) text += ", without a band: " + std::to_string(plan.no_band.size());
  text += ".\n";
  if (!plan.unmatched.empty())
    text += "Unmatched, no contact of the log fits:\n" + MissList(file, plan.unmatched, kReportLines);
  if (!plan.ambiguous.empty())
    text += "Ambiguous, more than one contact fits, none changed:\n" +
            MissList(file, plan.ambiguous, kReportLines);
  if (!plan.no_band.empty())
    text += "Without a band, neither BAND nor FREQ names one, matched to nothing:\n" +
            MissList(file, plan.no_band, kReportLines);
  if (!plan.without_mhz.empty())
    text += "Matched to a contact whose MHz gives no band, the one candidate:\n" +
            MissList(file, plan.without_mhz, kReportLines);
  if (plan.by_exact_time > 0)
    text += "Matched among several contacts by the time the log holds exactly: " +
            std::to_string(plan.by_exact_time) + ".\n";
  if (plan.by_cut_call > 0)
    text += "Matched to a callsign the log holds cut to its first 10 characters: " +
            std::to_string(plan.by_cut_call) + ".\n";
  if (!file.unreadable.empty()) {
    text += "Passed over, records that cannot be read:\n";
    for (std::size_t i = 0; i < file.unreadable.size() && i < kReportLines; ++i)
      text += "  " + ProblemText(file.unreadable[i].problem) + "\n";
    if (file.unreadable.size() > kReportLines)
      text += "  and " + std::to_string(file.unreadable.size() - kReportLines) + " more\n";
  }
  text += MarkersPassedOver(markers);
  if (!command.unmatched.empty() && !command.dry_run)
    text += "What changed nothing was written to " + Shown(command.unmatched, kShownNameLength) + ".\n";
  if (command.dry_run)
    text += "Dry run: nothing was written.\n";
  else if (plan.writes.empty())
    text += "The log is unchanged.\n";
  return text;
}

// The log, locked as the logbook locks it; a missing log is not created.
void OpenTheLog(LogStore& log, const CommandLine& command) {
  std::error_code error;
  if (!std::filesystem::exists(command.log, error))
    throw FatalError(Failure::LogUnopenable, command.log, std::strerror(ENOENT));
  try {
    log.OpenLog(command.log, command.log_on_fuse);
  } catch (const FatalError& e) {
    if (e.failure() == Failure::LogInUse) throw FatalError(Failure::LogHeldByLogbook, command.log, "");
    if (e.failure() == Failure::LogInUseByEarlierImport)
      throw FatalError(Failure::LogHeldByImport, command.log, "");
    if (e.failure() == Failure::LogNotShareable)
      throw FatalError(Failure::AdifLogNotShareable, command.log, "");
    throw FatalError(Failure::LogUnopenable, command.log, e.message());
  }
}

// Every record of the log handed to the planner, a block at a time.
void ReadTheLog(const CommandLine& command, FileApi& files, ConfirmPlanner& planner) {
  const OwnedFd fd = OwnedFd::Open(files, command.log.c_str(), O_RDONLY);
  if (!fd.IsOpen()) throw FatalError(Failure::LogUnreadable, command.log, std::strerror(errno));
  const off_t size = files.Size(fd.get());
  if (size < 0) throw FatalError(Failure::LogUnreadable, command.log, std::strerror(errno));
  const long long count = static_cast<long long>(size / static_cast<off_t>(kRecordSize));
  const int error = ForEachRecord(files, fd.get(), count, [&](const ContactRecord& record, long long number) {
    planner.AddLogRecord(record, number);
  });
  if (error != 0) throw FatalError(Failure::LogUnreadable, command.log, std::strerror(error));
}

// Each mark in place, the log synced once at the end; how many were written, and why it stopped early.
struct Applied {
  std::size_t written = 0;
  std::size_t changed_meanwhile = 0;  // marks another writer changed since the log was read: left alone
  std::string stopped;                // empty when every mark was written
};

Applied ApplyMarks(LogStore& log, const std::vector<MarkWrite>& writes, const CaughtSignals& signals) {
  Applied applied;
  try {
    for (const MarkWrite& write : writes) {
      if (const int signal = signals.caught()) {
        applied.stopped = "stopped by " + CaughtSignals::Name(signal);
        break;
      }
      // Set only over the mark the plan saw: an edit or another confirm since then wins.
      if (log.SetMarkIf(write.record, write.seen, write.mark))
        ++applied.written;
      else
        ++applied.changed_meanwhile;
    }
    log.SyncLog();
  } catch (const FatalError& e) {
    applied.stopped = e.message();
  }
  return applied;
}

}  // namespace

int ConfirmCommand(const CommandLine& command, std::ostream& out, std::ostream& err, FileApi& files) {
  // Caught from the start, so that a run stopped at any step says how far it got.
  const CaughtSignals signals;
  // --unmatched naming the log or the file read (by any path) would write over it.
  if (!command.unmatched.empty() && ReadFileAt(command.unmatched, {command.log, command.input}))
    throw FatalError(Failure::UnmatchedOverInput, command.unmatched, "");
  const MarkLetters letters = SettingsMarkLetters();
  ImportFile input(command.input);
  AdiStream stream(input);
  const ConfirmationFile file = ReadConfirmations(stream);
  if (file.stop) {
    err << "duvlog-adif: " << Shown(command.input, kShownNameLength) << ": " << ProblemText(*file.stop)
        << "\n";
    throw FatalError(Failure::FileRefused, command.log, "");
  }
  if (file.cut_short) throw FatalError(Failure::ReportCutShort, command.input, "");
  if (!file.has_header && file.confirmations.empty() && file.unreadable.empty() && file.not_confirming == 0)
    throw FatalError(Failure::NoAdifRecords, command.input, "");

  LogStore log(files, LogWriter::kConfirm);
  if (!command.dry_run) OpenTheLog(log, command);
  // With the lock held nothing the logbook writes can come between this reading and the writes.
  ConfirmPlanner planner(file, command.zone);
  ReadTheLog(command, files, planner);
  const ConfirmPlan plan = planner.Finish(letters);
  if (!command.unmatched.empty() && !command.dry_run) WriteLeftOvers(command, input, file, plan);
  const Applied applied = command.dry_run ? Applied{} : ApplyMarks(log, plan.writes, signals);
  log.CloseLog();
  if (!applied.stopped.empty()) {
    throw FatalError(Failure::MarksStopped, command.log,
                     applied.stopped + " after setting " + std::to_string(applied.written) + " of " +
                         Counted(plan.writes.size(), "mark", "marks"));
  }
  if (const int signal = signals.caught())
    throw FatalError(Failure::MarksStopped, command.log,
                     "stopped by " + CaughtSignals::Name(signal) + " after setting " +
                         std::to_string(applied.written) + " of " +
                         Counted(plan.writes.size(), "mark", "marks"));
  out << Report(command, file, plan, stream.markers());
  if (applied.changed_meanwhile > 0)
    out << "Changed meanwhile, left as another program set them: "
        << Counted(applied.changed_meanwhile, "mark", "marks") << ".\n";
  return exit_status::kDone;
}

}  // namespace duv
