// Every way the program can fail, and the one table of what the operator reads for each.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace duv {

enum class Failure {
  IllegalFunctionCall,  // a screen service given an argument outside its range
  BadRecordNumber,
  DiskFull,
  PathNotFound,
  PermissionDenied,
  // The log's locks, each read as PermissionDenied:
  LogInUse,                 // a logbook of the earlier version holds the log alone
  LogInUseByEarlierImport,  // an import of the earlier version holds it
  LogNotShareable,          // on FUSE, whose locks do not reach the other machines
  LogHeldTooLong,           // another writer held the log's end past the wait's deadline
  TooManyFiles,
  PathFileAccessError,
  DeviceIoError,
  DeviceUnavailable,
  DeviceTimeout,
  DeviceFault,
  OutOfPaper,
};

// "Illegal function call", "Disk full", ...: the words of the fatal report.
std::string_view FailureText(Failure failure);

// What the failure means, in words for the line on standard error once the terminal is the shell's
// again ("record.dat is in use by ..."); the screen keeps the report's own short text.
// `device_account` is the printer's own account of what went wrong (see PrinterDevice::Account),
// used for the printer's failures when it has one.
std::string FailureInWords(Failure failure, std::string_view device_account = {});

// The failure's text, so that a test's message names it.
std::ostream& operator<<(std::ostream& out, Failure failure);

}  // namespace duv
