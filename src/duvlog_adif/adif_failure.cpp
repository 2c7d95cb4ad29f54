/*
 * Holds the operator's wording for each AdifFailure and builds the finished message from it.
 * AdifFailureText gives a template in which $1 and $2 mark the places for a name and a reason, and
 * AdifError's constructor fills them in one pass and keeps the result. The message is thus
 * complete when the error is thrown, and what() only hands it out.
 */
#include "duvlog_adif/adif_failure.h"

#include <cstddef>
#include <limits>
#include <ostream>

#include "core/text.h"

namespace duv {
namespace {

// The limits handed to Shown, one for what replaces $1 and one for what replaces $2.
constexpr std::size_t kShownName = kShownNameLength;
constexpr std::size_t kShownReason = kShownWhole;

}  // namespace

// The view returned points at a string literal, so it stays valid for the whole run. A template
// need not use both places: text given for a place it lacks is dropped without notice, as a reason
// given with FileRefused would be. Whoever adds or rewords an entry must check what the throwing
// code passes for $1 and $2.
std::string_view AdifFailureText(AdifFailure failure) {
  switch (failure) {
    // Only $2 is used, so the file given with this failure does not appear.
    case AdifFailure::BadArguments:
      return "$2\nTry 'duvlog-adif --help'.";
    case AdifFailure::InputUnreadable:
      return "cannot read $1: $2";
    case AdifFailure::InputNotRegular:
      return "$1 is not a regular file ($2); nothing was read";
    case AdifFailure::InputIsUtf16:
      return "$1 is UTF-16 text, which is not read; save it as UTF-8 (or plain ASCII) and use that. Nothing "
             "was written.";
    case AdifFailure::InputIsXml:
      return "$1 is in ADIF's XML form (.adx), which is not read; save the contacts as an .adi file and "
             "import that. Nothing was written.";
    case AdifFailure::FileRefused:
      return "nothing was written to $1";
    case AdifFailure::LogUnreadable:
      return "cannot read the log $1: $2";
    case AdifFailure::LogUnopenable:
      return "cannot open the log $1: $2. Nothing was written.";
    case AdifFailure::LogHeldByLogbook:
      return "$1 is in use by a logbook of an earlier version, which keeps the log to itself; leave that "
             "logbook first. Nothing was written.";
    case AdifFailure::LogHeldByImport:
      return "an import of an earlier version is adding contacts to $1; try again when it has ended. Nothing "
             "was written.";
    case AdifFailure::LogNotShareable:
      return "$1 lies on a FUSE file system (sshfs and the like), whose locks do not reach the other "
             "machines "
             "that may write it: run duvlog-adif on the machine that holds the log, or, when no other "
             "machine "
             "uses this folder, set log-on-fuse = allow in the settings file. Nothing was written.";
    case AdifFailure::LogHeldTooLong:
      return "$1: $2 held the end of the log too long; nothing was written, try again.";
    case AdifFailure::LogWriteFailed:
      return "$1: $2; nothing was added, the log is as it was before the import.";
    case AdifFailure::Interrupted:
      return "$1: interrupted by $2; nothing was added, the log is as it was before the import.";
    // Unlike the entries around it, this one says nothing about the state of the log; the reason
    // passed in has to tell it.
    case AdifFailure::CutBackFailed:
      return "$1: $2";
    case AdifFailure::ExportOverTheLog:
      return "$1 is the log itself; the export was not written";
    case AdifFailure::NotALog:
      return "$1 cannot be the log: $2. Nothing was written.";
    case AdifFailure::OutputIsTheLog:
      return "$1 is the log itself; nothing was written";
    case AdifFailure::OverWhatIsRead:
      return "$1 is $2, which this run reads; nothing was written";
    case AdifFailure::ExportUnwritable:
      return "the export could not be written to $1";
    case AdifFailure::SettingsUnreadable:
      return "$2";
    // $1 appears twice, the second time inside a command the operator can copy; both places get
    // the same text.
    case AdifFailure::ReportToImport:
      return "$1 is $2, confirmations rather than contacts to add; apply it with 'duvlog-adif confirm $1'. "
             "Nothing was written.";
    case AdifFailure::ReportCutShort:
      return "$1 is a LoTW report without its closing <APP_LoTW_EOF>: the download was cut short. "
             "Download it again; nothing was written.";
    case AdifFailure::NoAdifRecords:
      return "$1 holds no ADIF header and no record: it is no file of confirmations. Nothing was written.";
    case AdifFailure::UnmatchedOverInput:
      return "$1 is the log or the file read; nothing was written";
    case AdifFailure::UnmatchedUnwritable:
      return "the unmatched confirmations were not written: $2. Nothing was written to the log; the file "
             "there before is as it was.";
    // Does not say that nothing was written, since marks set before the stop may remain; the
    // reason has to say how far the run got.
    case AdifFailure::MarksStopped:
      return "$1: $2; run confirm again to set the rest.";
    // Here $1 is the port and $2 the address, not a file and a reason.
    case AdifFailure::PortInUse:
      return "UDP port $1 ($2) is in use by another program, and on this machine a port reaches only one "
             "listening program. Stop that program, or have WSJT-X send to a multicast group (Settings, "
             "Reporting, UDP Server: 239.255.0.1, say), which several programs can join: "
             "duvlog-adif listen --multicast 239.255.0.1";
    case AdifFailure::ListenFailed:
      return "cannot listen on $1: $2";
  }
  // Reached only by a value that no case names, such as a new enumerator without its text.
  return "internal error";
}

// Writes the bare template, with $1 and $2 still in it; the filled-in report comes from
// AdifError::message().
std::ostream& operator<<(std::ostream& out, AdifFailure failure) { return out << AdifFailureText(failure); }

// Both views are read only during construction, so the caller's strings may go away afterwards.
// Building the text here also leaves what(), which may not throw, nothing to allocate.
AdifError::AdifError(AdifFailure failure, std::string_view file, std::string_view reason)
    : failure_(failure) {
  const std::string_view text = AdifFailureText(failure);
  // Inserted text is not scanned again, so a file named "$2.adi" keeps its name in the message.
  // For "cannot read $1: $2" with a.adi and "permission denied" the result is "cannot read a.adi:
  // permission denied".
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound is tested before text[i + 1] is read, so a $ at the very end is copied as it
    // stands, like a $ before other characters. On a match ++i steps onto the digit and the loop's
    // own step passes it: in "cannot read $1: $2" the $ is at 12, the digit at 13, and copying
    // resumes at 14.
    if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      // Names and reasons may come from the files read or the command line: never a control byte raw.
      message_ += text[++i] == '1' ? Shown(file, kShownName) : Shown(reason, kShownReason);
    } else {
      message_ += text[i];
    }
  }
}

}  // namespace duv
