// duvlog-adif confirm: the file read and matched against the log in full first; then, under the
// log's lock, the one mark byte of each matched record written in place. Every write is one byte, so
// a record is whole whenever the run ends; a second run finds the marks set and changes nothing.
#include <fcntl.h>
#include <signal.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <variant>

#include "adif/adi_parser.h"
#include "adif/adi_writer.h"
#include "adif/import_plan.h"
#include "confirmations/confirm_plan.h"
#include "confirmations/confirmation_file.h"
#include "core/fatal_error.h"
#include "core/file_identity.h"
#include "core/termination.h"
#include "core/text.h"
#include "duvlog_adif/adif_command.h"
#include "duvlog_adif/adif_failure.h"
#include "duvlog_adif/import_file.h"
#include "logstore/log_snapshot.h"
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

// The confirmations that changed nothing, as they stand in the file, to look at or send on.
void WriteUnmatched(const CommandLine& command, const AdiDocument& doc, const ConfirmationFile& file,
                    const ConfirmPlan& plan) {
  std::string text = HeaderText({kVersion, std::time(nullptr)});
  for (const auto* misses : {&plan.unmatched, &plan.ambiguous}) {
    for (const ConfirmationMiss& miss : *misses) {
      const long record = file.confirmations[miss.confirmation].file_record;
      text += RecordText(doc.records[static_cast<std::size_t>(record - 1)].fields);
    }
  }
  std::ofstream out(command.unmatched, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (out) out.close();
  if (!out) throw AdifError(AdifFailure::UnmatchedUnwritable, command.unmatched);
}

std::string Report(const CommandLine& command, const AdiDocument& doc, const ConfirmationFile& file,
                   const ConfirmPlan& plan) {
  std::string text = Shown(command.input, kShownNameLength) + ", " + std::string(KindName(file.kind)) + ": " +
                     Counted(file.confirmations.size(), "confirmation", "confirmations");
  if (file.not_confirming > 0)
    text += ", and " + Counted(static_cast<std::size_t>(file.not_confirming), "record", "records") +
            " confirming nothing";
  text += ".\n";
  text += std::string(command.dry_run ? "Marks that would be set: " : "Marks set: ") +
          std::to_string(plan.set) + ", already set: " + std::to_string(plan.already) +
          ", upgraded: " + std::to_string(plan.upgraded) +
          "; unmatched: " + std::to_string(plan.unmatched.size()) +
          ", ambiguous: " + std::to_string(plan.ambiguous.size()) + ".\n";
  if (!plan.unmatched.empty())
    text += "Unmatched, no contact of the log fits:\n" + MissList(file, plan.unmatched);
  if (!plan.ambiguous.empty())
    text += "Ambiguous, more than one contact fits, none changed:\n" + MissList(file, plan.ambiguous);
  if (!plan.without_mhz.empty())
    text += "Matched to a contact whose MHz gives no band, the one candidate:\n" +
            MissList(file, plan.without_mhz);
  text += MarkersPassedOver(doc.markers);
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
    throw AdifError(AdifFailure::LogUnopenable, command.log, std::strerror(ENOENT));
  try {
    log.OpenLog(command.log, command.log_on_fuse);
  } catch (const FatalError& e) {
    if (e.failure() == Failure::LogInUse) throw AdifError(AdifFailure::LogHeldByLogbook, command.log);
    if (e.failure() == Failure::LogInUseByEarlierImport)
      throw AdifError(AdifFailure::LogHeldByImport, command.log);
    if (e.failure() == Failure::LogNotShareable) throw AdifError(AdifFailure::LogNotShareable, command.log);
    throw AdifError(AdifFailure::LogUnopenable, command.log, e.message());
  }
}

// Each mark in place, the log synced once at the end; how many were written, and why it stopped early.
struct Applied {
  std::size_t written = 0;
  std::size_t changed_meanwhile = 0;  // marks another writer changed since the log was read: left alone
  std::string stopped;                // empty when every mark was written
};

Applied ApplyMarks(LogStore& log, const std::vector<MarkWrite>& writes,
                   std::span<const ContactRecord> records, const CaughtSignals& signals) {
  Applied applied;
  try {
    for (const MarkWrite& write : writes) {
      if (const int signal = signals.caught()) {
        applied.stopped = "stopped by " + CaughtSignals::Name(signal);
        break;
      }
      // Set only over the mark the plan saw: an edit or another confirm since then wins.
      const char seen = records[static_cast<std::size_t>(write.record - 1)].confirmed[0];
      if (log.SetMarkIf(write.record, seen, write.mark))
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
    throw AdifError(AdifFailure::UnmatchedOverInput, command.unmatched);
  const MarkLetters letters = SettingsMarkLetters();
  ImportFile input(command.input);
  const AdiDocument doc = ReadAdiDocument(input);
  const ConfirmationFile file = ReadConfirmations(doc);
  if (file.cut_short) throw AdifError(AdifFailure::ReportCutShort, command.input);
  if (!file.problems.empty()) {
    for (const AdiProblem& problem : file.problems)
      err << "duvlog-adif: " << Shown(command.input, kShownNameLength) << ": " << ProblemText(problem)
          << "\n";
    throw AdifError(AdifFailure::FileRefused, command.log);
  }

  LogStore log(files, LogWriter::kConfirm);
  if (!command.dry_run) OpenTheLog(log, command);
  // With the lock held nothing the logbook writes can come between this reading and the writes.
  const PageVector<ContactRecord> records = ReadLogSnapshot(command.log, false, files).records;
  const ConfirmPlan plan = PlanConfirmations(file, records, command.zone, letters);
  if (!command.unmatched.empty()) WriteUnmatched(command, doc, file, plan);
  const Applied applied = command.dry_run ? Applied{} : ApplyMarks(log, plan.writes, records, signals);
  log.CloseLog();
  if (!applied.stopped.empty()) {
    throw AdifError(AdifFailure::MarksStopped, command.log,
                    applied.stopped + " after setting " + std::to_string(applied.written) + " of " +
                        Counted(plan.writes.size(), "mark", "marks"));
  }
  if (const int signal = signals.caught())
    throw AdifError(AdifFailure::MarksStopped, command.log,
                    "stopped by " + CaughtSignals::Name(signal) + " after setting " +
                        std::to_string(applied.written) + " of " +
                        Counted(plan.writes.size(), "mark", "marks"));
  out << Report(command, doc, file, plan);
  if (applied.changed_meanwhile > 0)
    out << "Changed meanwhile, left as another program set them: "
        << Counted(applied.changed_meanwhile, "mark", "marks") << ".\n";
  return adif_exit::kDone;
}

}  // namespace duv
