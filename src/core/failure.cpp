#include "core/failure.h"

#include <ostream>

namespace duv {
namespace {

// Each failure's short text on the fatal report, and its words on standard error once the terminal is
// the shell's again; a printer's failure gives the printer's own account instead when it has one.
struct FailureTexts {
  std::string_view report;
  std::string_view words;
  bool device = false;
};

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
    case Failure::LogInUse:
      return {"Permission denied",
              "record.dat is in use by a logbook of an earlier version, which keeps the log to itself; "
              "leave that logbook first"};
    case Failure::LogInUseByEarlierImport:
      return {"Permission denied",
              "record.dat is in use by an import of an earlier version; try again when it has ended"};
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
  }
  return {"Internal error", "the logbook failed in a way it does not know (its own fault)"};
}

}  // namespace

std::string_view FailureText(Failure failure) { return TextsOf(failure).report; }

std::string FailureInWords(Failure failure, std::string_view device_account) {
  const FailureTexts texts = TextsOf(failure);
  if (texts.device && !device_account.empty()) return std::string(device_account);
  return std::string(texts.words);
}

std::ostream& operator<<(std::ostream& out, Failure failure) { return out << FailureText(failure); }

}  // namespace duv
