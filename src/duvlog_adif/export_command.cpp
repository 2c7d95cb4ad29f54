// duvlog-adif export: the log, read without its lock a block at a time, written out as ADI text as
// it is read.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "adif/log_export.h"
#include "core/fatal_error.h"
#include "core/text.h"
#include "country/country_files.h"
#include "duvlog_adif/adif_command.h"
#include "duvlog_adif/progress_line.h"
#include "duvlog_adif/run_files.h"
#include "logstore/log_append.h"
#include "logstore/owned_fd.h"
#include "logstore/record_fields.h"
#include "station/award_confirmation.h"
#include "version.h"

namespace duv {
namespace {

// Standard output, or the file -o names, opened only once the log could be opened.
class ExportOutput {
 public:
  ExportOutput(const CommandLine& command, std::ostream& out) : name_(command.output), out_(&out) {
    if (name_.empty() || name_ == "-") {
      name_ = "standard output";
      return;
    }
    file_.open(name_, std::ios::binary | std::ios::trunc);
    if (!file_) throw FatalError(Failure::ExportUnwritable, name_, "");
    out_ = &file_;
  }
  void Write(std::string_view text) {
    out_->write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!*out_) throw FatalError(Failure::ExportUnwritable, name_, "");
  }
  void Finish() {
    out_->flush();
    if (file_.is_open()) file_.close();
    if (!*out_) throw FatalError(Failure::ExportUnwritable, name_, "");
  }

 private:
  std::string name_;
  std::ofstream file_;
  std::ostream* out_;
};

// The contact's UTC date is `since` or later; a contact whose date cannot be read is not.
bool OnOrAfter(const ContactRecord& record, Zone zone, const CalendarDate& since) {
  const auto date = ParseLogDate(FieldBytes(record, kDateField));
  if (!date) return false;
  Moment moment{*date, ParseLogTime(FieldBytes(record, kTimeField)).value_or(TimeOfDay{})};
  if (zone == Zone::Local) moment = LocalToUtc(moment);
  const CalendarDate& d = moment.date;
  return std::tie(d.year, d.month, d.day) >= std::tie(since.year, since.month, since.day);
}

}  // namespace

int ExportCommand(const CommandLine& command, std::time_t now, std::ostream& out, std::ostream& err) {
  // -o naming the log (by any path) would empty it before a byte of the export is written.
  if (!command.output.empty() && command.output != "-") RefuseOutputOverWhatIsRead(command, command.output);
  const MarkLetters letters = SettingsMarkLetters();
  FileApi& files = PosixFiles();
  const OwnedFd log = OwnedFd::Open(files, command.log.c_str(), O_RDONLY);
  if (!log.IsOpen()) throw FatalError(Failure::LogUnreadable, command.log, std::strerror(errno));
  // Between two appends: the log before an import or after it, never records it may take back.
  const off_t size = SizeBetweenAppends(files, log.get());
  if (size < 0) throw FatalError(Failure::LogUnreadable, command.log, std::strerror(errno));
  const long long count = static_cast<long long>(size / static_cast<off_t>(kRecordSize));
  const off_t stray_bytes = size % static_cast<off_t>(kRecordSize);

  // Without the country file the contacts are still exported, without their country fields.
  std::optional<CountryTable> countries;
  std::string country_problem;
  try {
    countries = LoadCountryTable(command.country_folders);
  } catch (const FatalError& e) {
    country_problem = e.what();
  }
  ExportOutput output(command, out);
  LogExporter exporter(
      command.zone, {kVersion, now}, [&](std::string_view text) { output.Write(text); }, letters,
      countries ? &*countries : nullptr);
  {
    ProgressLine progress(err, command.progress);
    const int error = ForEachRecord(files, log.get(), count, [&](const ContactRecord& record, long long n) {
      const bool wanted =
          !command.unconfirmed || (WaitsForConfirmation(record.confirmed[0], letters) &&
                                   (!command.since || OnOrAfter(record, command.zone, *command.since)));
      exporter.Add(record, wanted);
      progress.Update(n, count);
    });
    if (error != 0) throw FatalError(Failure::LogUnreadable, command.log, std::strerror(error));
  }
  const LogExport& exported = exporter.Finish();
  output.Finish();

  if (!country_problem.empty())
    err << "duvlog-adif: " << country_problem
        << "\nduvlog-adif: DXCC, COUNTRY, CQZ, ITUZ and CONT were left out of every record\n";
  const bool complete = exported.left_out_count == 0 && stray_bytes == 0 && country_problem.empty();
  if (exported.left_out_count > 0) {
    err << "duvlog-adif: left out of the export, the rest of each record written:\n"
        << LeftOutReport(exported);
  }
  // A cut is told, as the import tells its cuts, but the field is written: the export is complete.
  if (exported.cut_count > 0)
    err << "duvlog-adif: written shorter than the log holds them:\n" << CutReport(exported);
  if (stray_bytes > 0) {
    err << "duvlog-adif: the last " << stray_bytes << " bytes of " << Shown(command.log, kShownNameLength)
        << " are less than a whole record and were not exported\n";
  }
  if (exported.repeated_hour_earlier > 0) {
    err << "duvlog-adif: " << exported.repeated_hour_earlier
        << (exported.repeated_hour_earlier == 1 ? " contact" : " contacts")
        << " in the hour the clocks went back could be at either reading and "
        << (exported.repeated_hour_earlier == 1 ? "was" : "were")
        << " written at the earlier; a log kept in UTC (zone = utc) has no such hour\n";
  }
  err << "duvlog-adif: exported " << exported.contacts << (exported.contacts == 1 ? " contact" : " contacts");
  if (command.unconfirmed) {
    err << " waiting for a confirmation";
    if (command.since) {
      const std::string date = AdifDateText(*command.since);
      err << " from " << date.substr(0, 4) << '-' << date.substr(4, 2) << '-' << date.substr(6) << " on";
    }
    err << " (of " << count << " in the log)";
  }
  if (exported.left_out_count > 0)
    err << ", " << exported.left_out_count << (exported.left_out_count == 1 ? " field" : " fields")
        << " left out";
  if (exported.records_left_out > 0)
    err << ", " << exported.records_left_out << (exported.records_left_out == 1 ? " record" : " records")
        << " left out whole";
  if (exported.cut_count > 0)
    err << ", " << exported.cut_count << (exported.cut_count == 1 ? " field" : " fields") << " cut";
  err << "\n";
  return complete ? exit_status::kDone : exit_status::kDoneInPart;
}

}  // namespace duv
