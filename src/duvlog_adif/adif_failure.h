// Every way duvlog-adif can fail, and the one table of what the operator reads for each: thrown
// where the failure happens as an AdifError, reported once by RunAdifCommand.
#pragma once

#include <exception>
#include <iosfwd>
#include <string>
#include <string_view>

namespace duv {

enum class AdifFailure {
  BadArguments,         // the command line: what is wrong with it
  InputUnreadable,      // the .adi file could not be opened or read
  InputNotRegular,      // a device, a pipe, a folder: no file of contacts
  InputIsUtf16,         // UTF-16 text, which is not read
  InputIsXml,           // ADIF's XML form, which is not read
  FileRefused,          // malformed records, each named before
  LogUnreadable,        // the log could not be read (an export, a dry run)
  LogUnopenable,        // the log could not be opened for the import
  LogHeldByLogbook,     // a logbook of the earlier version holds the log alone
  LogHeldByImport,      // an import of the earlier version holds the log
  LogNotShareable,      // the log lies on FUSE, whose locks stop at this machine
  LogHeldTooLong,       // another writer held the log's end past the wait
  LogWriteFailed,       // full disk, a file too large, an I/O error: the log cut back
  Interrupted,          // a termination signal: the log cut back
  CutBackFailed,        // the log could not be cut back: what it holds now
  ExportOverTheLog,     // -o names the log itself
  NotALog,              // --log names a pipe, a device, an ADIF file, a picture, a cut log
  OutputIsTheLog,       // standard output or an output is the log, by whatever path
  OverWhatIsRead,       // standard output or an output names the log or another file read
  ExportUnwritable,     // the export's output could not be written
  SettingsUnreadable,   // the settings file's mark letters: the file, the line and why
  ReportToImport,       // a QSL service's report of confirmations given to import
  ReportCutShort,       // a LoTW report without its end marker
  NoAdifRecords,        // confirm: a file with neither a header nor a record
  UnmatchedOverInput,   // --unmatched names the log or the file read
  UnmatchedUnwritable,  // the unmatched confirmations could not be written
  MarksStopped,         // a signal or a failed write stopped confirm: how far it got
  PortInUse,            // listen: another program has the UDP port ($1 the port, $2 the address)
  ListenFailed,         // listen: the socket could not be made, bound or read
};

// The words of the report, with $1 for the file and $2 for the reason.
std::string_view AdifFailureText(AdifFailure failure);

std::ostream& operator<<(std::ostream& out, AdifFailure failure);

class AdifError : public std::exception {
 public:
  AdifError(AdifFailure failure, std::string_view file, std::string_view reason = {});

  AdifFailure failure() const { return failure_; }
  // The report's line (or lines), without the program's name.
  const std::string& message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  AdifFailure failure_;
  std::string message_;
};

}  // namespace duv
