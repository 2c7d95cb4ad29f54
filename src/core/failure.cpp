#include "core/failure.h"

#include <ostream>

namespace duv {

std::string_view FailureText(Failure failure) {
  switch (failure) {
    case Failure::IllegalFunctionCall:
      return "Illegal function call";
    case Failure::BadRecordNumber:
      return "Bad record number";
    case Failure::DiskFull:
      return "Disk full";
    case Failure::PathNotFound:
      return "Path not found";
    case Failure::PermissionDenied:
    case Failure::LogInUse:
    case Failure::LogInUseByEarlierImport:
    case Failure::LogNotShareable:
    case Failure::LogHeldTooLong:
      return "Permission denied";
    case Failure::TooManyFiles:
      return "Too many files";
    case Failure::PathFileAccessError:
      return "Path/File access error";
    case Failure::DeviceIoError:
      return "Device I/O error";
    case Failure::DeviceUnavailable:
      return "Device unavailable";
    case Failure::DeviceTimeout:
      return "Device timeout";
    case Failure::DeviceFault:
      return "Device fault";
    case Failure::OutOfPaper:
      return "Out of paper";
  }
  return "Internal error";
}

std::ostream& operator<<(std::ostream& out, Failure failure) { return out << FailureText(failure); }

}  // namespace duv
