/*
 * Gives each Failure its wording. One switch, TextsOf, holds everything known about a failure, and
 * the public functions each pick their part of its answer, so a new failure needs its texts in one
 * place only. The words may hold the marks $1 and $2, which pass through here unfilled; whoever
 * shows them has to put in the values. An empty report text means that the failure has no fatal
 * report, and the stream operator then falls back on the words.
 */
#include "core/failure.h"

#include <ostream>

#include "core/text.h"

namespace duv {
namespace {

// Each failure's short text on the fatal report, and its words on standard error once the terminal is
// the shell's again; a printer's failure gives the printer's own account instead when it has one. A
// command-line tool's failure has no report, only its words.
struct FailureTexts {
  // Both texts view string literals, so they stay valid after the struct is gone and FailureText
  // can return one from a temporary.
  std::string_view report;
  std::string_view words;
  // True lets FailureInWords give the printer's account in place of the words. The report text
  // stays the same either way.
  bool device = false;
  // Comes last, so an entry that sets it must write out `device` as well.
  std::size_t shown_name = kShownNameLength;
};

// The switch has no default label, so a compiler that checks enum switches can point out a Failure
// without a case.
FailureTexts TextsOf(Failure failure) {
  switch (failure) {
    case Failure::IllegalFunctionCall:
      return {"Illegal function call",
              "a screen was asked for what is out of its range (the logbook's fault)"};
    case Failure::BadRecordNumber:
      return {"Bad record number", "a record outside record.dat was asked for (the logbook's own fault)"};
    case Failure::DiskFull:
      return {"Disk full", "record.dat cannot grow: the disk is full or its size limit is reached"};
    case Failure::PathNotFound:
      return {"Path not found", "record.dat cannot be found or made in this folder"};
    case Failure::PermissionDenied:
      return {"Permission denied", "record.dat may not be read or written here (permission denied)"};
    // This case and the next three share the report of PermissionDenied. The report alone
    // therefore cannot tell them apart; only the words can.
    case Failure::LogInUse:
      return {"Permission denied",
              "record.dat is in use by a logbook of an earlier version, which keeps the log to itself; "
              "leave that logbook first"};
    case Failure::LogInUseByEarlierImport:
      return {"Permission denied",
              "record.dat is in use by an import of an earlier version; try again when it has ended"};
    // AdifLogNotShareable below gives the same advice for the command-line tool; a change to the
    // setting's name or values has to reach both.
    case Failure::LogNotShareable:
      return {"Permission denied",
              "record.dat lies on a FUSE file system (sshfs and the like), whose locks do not reach the "
              "other machines that may write it: run the logbook on the machine that holds the log "
              "(ssh -t host duvlog), or, when no other machine uses this folder, set log-on-fuse = allow "
              "in the settings file"};
    case Failure::LogHeldTooLong:
      return {"Permission denied",
              "another program held the end of record.dat too long; the contact was not saved"};
    case Failure::TooManyFiles:
      return {"Too many files", "too many files are open"};
    case Failure::PathFileAccessError:
      return {"Path/File access error",
              "record.dat cannot be used: the file or its folder is not fit for it"};
    // From here to OutOfPaper the third value marks a printer failure. With an account at hand,
    // OutOfPaper still reports "Out of paper", but its words become the account.
    case Failure::DeviceIoError:
      return {"Device I/O error", "the printer failed the listing", true};
    case Failure::DeviceUnavailable:
      return {"Device unavailable", "no print service, no default print queue, or the queue refuses jobs",
              true};
    case Failure::DeviceTimeout:
      return {"Device timeout", "the printer is off-line, paused or does not answer", true};
    case Failure::DeviceFault:
      return {"Device fault", "the printer reports a fault: a jam, a cover open, no ink, a bad format", true};
    case Failure::OutOfPaper:
      return {"Out of paper", "the printer is out of paper", true};
    // duvlog-adif's: no report, the words alone, with $1 for a file and $2 for the reason.
    case Failure::BadArguments:
      // Uses $2 alone, and the line break puts the hint on a line of its own.
      return {"", "$2\nTry 'duvlog-adif --help'."};
    case Failure::InputUnreadable:
      // With log.adi for $1 and "permission denied" for $2 this reads "cannot read log.adi:
      // permission denied".
      return {"", "cannot read $1: $2"};
    case Failure::InputNotRegular:
      return {"", "$1 is not a regular file ($2); nothing was read"};
    case Failure::InputIsUtf16:
      return {"",
              "$1 is UTF-16 text, which is not read; save it as UTF-8 (or plain ASCII) and use that. Nothing "
              "was written."};
    case Failure::InputIsXml:
      return {"",
              "$1 is in ADIF's XML form (.adx), which is not read; save the contacts as an .adi file and "
              "import that. Nothing was written."};
    case Failure::FileRefused:
      return {"", "nothing was written to $1"};
    case Failure::LogUnreadable:
      return {"", "cannot read the log $1: $2"};
    case Failure::LogUnopenable:
      return {"", "cannot open the log $1: $2. Nothing was written."};
    // The tool's counterpart of LogInUse: it names the log through $1, where the logbook's texts
    // say record.dat.
    case Failure::LogHeldByLogbook:
      return {"",
              "$1 is in use by a logbook of an earlier version, which keeps the log to itself; leave that "
              "logbook first. Nothing was written."};
    case Failure::LogHeldByImport:
      return {
          "",
          "an import of an earlier version is adding contacts to $1; try again when it has ended. Nothing "
          "was written."};
    case Failure::AdifLogNotShareable:
      return {"",
              "$1 lies on a FUSE file system (sshfs and the like), whose locks do not reach the other "
              "machines "
              "that may write it: run duvlog-adif on the machine that holds the log, or, when no other "
              "machine "
              "uses this folder, set log-on-fuse = allow in the settings file. Nothing was written."};
    // Here $2 is who held the log, not a reason, and has to read as the subject of "held".
    case Failure::AdifLogHeldTooLong:
      return {"", "$1: $2 held the end of the log too long; nothing was written, try again."};
    // This text and the next promise an unchanged log, so they fit only once nothing of the import
    // is left in it.
    case Failure::LogWriteFailed:
      return {"", "$1: $2; nothing was added, the log is as it was before the import."};
    case Failure::Interrupted:
      return {"", "$1: interrupted by $2; nothing was added, the log is as it was before the import."};
    // Promises nothing about the state of the log, unlike the two before it; $2 has to tell that.
    case Failure::CutBackFailed:
      return {"", "$1: $2"};
    case Failure::ExportOverTheLog:
      return {"", "$1 is the log itself; the export was not written"};
    case Failure::NotALog:
      return {"", "$1 cannot be the log: $2. Nothing was written."};
    case Failure::OutputIsTheLog:
      return {"", "$1 is the log itself; nothing was written"};
    // $2 is a noun phrase saying what the file is to this run, since it follows "is".
    case Failure::OverWhatIsRead:
      return {"", "$1 is $2, which this run reads; nothing was written"};
    case Failure::ExportUnwritable:
      return {"", "the export could not be written to $1"};
    case Failure::SettingsUnreadable:
      // The whole message comes from $2, so it must make sense alone and name the file itself if
      // that is wanted.
      return {"", "$2"};
    // $1 stands twice, so filling in only the first would leave a bare mark in the suggested
    // command.
    case Failure::ReportToImport:
      return {"",
              "$1 is $2, confirmations rather than contacts to add; apply it with 'duvlog-adif confirm $1'. "
              "Nothing was written."};
    case Failure::ReportCutShort:
      return {"",
              "$1 is a LoTW report without its closing <APP_LoTW_EOF>: the download was cut short. "
              "Download it again; nothing was written."};
    case Failure::NoAdifRecords:
      return {"",
              "$1 holds no ADIF header and no record: it is no file of confirmations. Nothing was written."};
    case Failure::UnmatchedOverInput:
      return {"", "$1 is the log or the file read; nothing was written"};
    case Failure::UnmatchedUnwritable:
      return {"",
              "the unmatched confirmations were not written: $2. Nothing was written to the log; the file "
              "there before is as it was."};
    // Unlike the import's failures, this one does not say the log is unchanged: marks set before
    // the stop may remain, and another run sets the others.
    case Failure::MarksStopped:
      return {"", "$1: $2; run confirm again to set the rest."};
    // $1 is a port number here, not a file, and $2 goes in brackets after it.
    case Failure::PortInUse:
      return {"",
              "UDP port $1 ($2) is in use by another program, and on this machine a port reaches only one "
              "listening program. Stop that program, or have WSJT-X send to a multicast group (Settings, "
              "Reporting, UDP Server: 239.255.0.1, say), which several programs can join: "
              "duvlog-adif listen --multicast 239.255.0.1"};
    case Failure::ListenFailed:
      return {"", "cannot listen on $1: $2"};
    // duvlog-awards' and its files':
    case Failure::CountryFileMissing:
      return {
          "",
          "cannot read the country file $1: $2 (the hamradio-files package installs it; a newer copy may go "
          "in ~/.config/duvlog/)"};
    case Failure::CountryFileUnreadable:
      return {"", "cannot read the country file $1: $2"};
    case Failure::CountryFileTooLarge:
      return {"", "the country file $1 is too large to be one"};
    case Failure::CountryFileBad:
      return {"", "the country file $1 cannot be read: $2"};
    // $2 follows the word "line", so it has to begin with the line's number.
    case Failure::CountryFileLine:
      return {"", "$1 line $2"};
    case Failure::CountryFileEmpty:
      return {"", "$1 holds no entity"};
    case Failure::CoastlinesUnreadable:
      return {"", "the coastline file $1 cannot be read: $2"};
    // Same words as PictureUnwritable, but with 200 as the shown name's length instead of
    // kShownNameLength. The false only fills the place of `device`.
    case Failure::FileUnwritable:
      return {"", "cannot write $1: $2", false, 200};
    case Failure::PictureUnwritable:
      return {"", "cannot write $1: $2"};
    case Failure::PageNotDrawn:
      return {"", "the page could not be drawn: $2"};
    case Failure::PageNotMade:
      return {"", "cannot make the page: $2"};
    case Failure::PageNotPrinted:
      return {"", "the page is not printed: $2"};
    case Failure::PageNotSent:
      return {"", "the page was not printed: $2"};
    // Leaves out the closing "Nothing was written" that NotALog has.
    case Failure::AwardsNotALog:
      return {"", "$1 cannot be the log: $2"};
    // Standard output has no file name to show, so $1 is not used.
    case Failure::TablesOverWhatIsRead:
      return {"", "standard output is $2; the tables were not written"};
    case Failure::PageOverWhatIsRead:
      return {"", "$1 is $2; the page was not written"};
    case Failure::CannotPrint:
      return {"", "this program cannot print"};
  }
  // Reached by a value without a case above, such as a newly added Failure or a number cast to
  // one. It has a report text, so it is shown like the logbook's own failures.
  return {"Internal error", "the logbook failed in a way it does not know (its own fault)"};
}

}  // namespace

// Empty for the failures that have words alone; a caller that needs some text has to allow for
// that.
std::string_view FailureText(Failure failure) { return TextsOf(failure).report; }

// An account given with a failure that is not the printer's is ignored: DiskFull keeps its own
// words whatever is passed. The result is a copy, so the account need not outlive the call.
std::string FailureInWords(Failure failure, std::string_view device_account) {
  const FailureTexts texts = TextsOf(failure);
  if (texts.device && !device_account.empty()) return std::string(device_account);
  return std::string(texts.words);
}

std::size_t FailureShownName(Failure failure) { return TextsOf(failure).shown_name; }

// Writes the short report when there is one, else the words with $1 and $2 still in them: DiskFull
// prints "Disk full", InputUnreadable prints "cannot read $1: $2".
std::ostream& operator<<(std::ostream& out, Failure failure) {
  const FailureTexts texts = TextsOf(failure);
  return out << (texts.report.empty() ? texts.words : texts.report);
}

}  // namespace duv
