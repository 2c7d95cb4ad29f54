/*
 * Turns a failure code into one sentence for the operator, in two stages. The first switch answers
 * what concerns the log, the screen or open files and returns at once, while the printer's
 * failures break out of it. Those are told in the device's own words when it gave some, and
 * otherwise in the general wording of the second switch.
 */
#include "duvlog/failure_words.h"

namespace duv {

std::string FailureInWords(Failure failure, std::string_view device_account) {
  switch (failure) {
    case Failure::IllegalFunctionCall:
      return "a screen was asked for what is out of its range (the logbook's fault)";
    case Failure::BadRecordNumber:
      return "a record outside record.dat was asked for (the logbook's own fault)";
    case Failure::DiskFull:
      return "record.dat cannot grow: the disk is full or its size limit is reached";
    case Failure::PathNotFound:
      return "record.dat cannot be found or made in this folder";
    case Failure::PermissionDenied:
      return "record.dat may not be read or written here (permission denied)";
    case Failure::LogInUse:
      return "record.dat is in use by a logbook of an earlier version, which keeps the log to itself; "
             "leave that logbook first";
    case Failure::LogInUseByEarlierImport:
      return "record.dat is in use by an import of an earlier version; try again when it has ended";
    case Failure::LogNotShareable:
      return "record.dat lies on a FUSE file system (sshfs and the like), whose locks do not reach the "
             "other machines that may write it: run the logbook on the machine that holds the log "
             "(ssh -t host duvlog), or, when no other machine uses this folder, set log-on-fuse = allow "
             "in the settings file";
    // Names no holder, since only the code is known here; RunReport words this failure itself,
    // with the holder's name taken from the log.
    case Failure::LogHeldTooLong:
      return "another program held the end of record.dat too long; the contact was not saved";
    case Failure::TooManyFiles:
      return "too many files are open";
    case Failure::PathFileAccessError:
      return "record.dat cannot be used: the file or its folder is not fit for it";
    // The printer's codes leave the switch instead of returning, so that the account gets its turn
    // first. DiskFull with a non-empty account still speaks of record.dat, which lets RunReport
    // pass the account along with whatever failure it has.
    case Failure::DeviceIoError:
    case Failure::DeviceUnavailable:
    case Failure::DeviceTimeout:
    case Failure::DeviceFault:
    case Failure::OutOfPaper:
      break;
  }
  if (!device_account.empty()) return std::string(device_account);
  switch (failure) {
    case Failure::DeviceUnavailable:
      return "no print service, no default print queue, or the queue refuses jobs";
    case Failure::DeviceTimeout:
      return "the printer is off-line, paused or does not answer";
    case Failure::DeviceFault:
      return "the printer reports a fault: a jam, a cover open, no ink, a bad format";
    case Failure::OutOfPaper:
      return "the printer is out of paper";
    // DeviceIoError has no case of its own here and gets this wording, as would a code that
    // neither switch names.
    default:
      return "the printer failed the listing";
  }
}

}  // namespace duv
