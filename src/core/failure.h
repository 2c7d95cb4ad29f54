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
  LogInUse,  // another copy of the program holds the log's lock; reads as PermissionDenied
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
