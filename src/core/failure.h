// Every way the program can fail, and the one table of what the operator reads for each.
#pragma once

#include <iosfwd>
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

// The failure's text, so that a test's message names it.
std::ostream& operator<<(std::ostream& out, Failure failure);

}  // namespace duv
