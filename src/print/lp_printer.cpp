/*
 * Writes bytes straight to a parallel port device and turns port status and errno values into
 * failures. Open must come before Write: it gets the descriptor and waits until the printer is
 * ready. Write then sends piece by piece, sleeping between refused attempts, and consults the port
 * status again when it has to give up, so that a specific fault replaces a general one.
 */
#include "print/lp_printer.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <thread>

#include "core/fatal_error.h"

namespace duv {
namespace {

using Steady = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPollStep{20};

}  // namespace

std::optional<Failure> ParallelStatusFault(int status) {
  // Paper is tested first, so an empty printer that has also dropped its select or error line is
  // still reported as out of paper.
  if (status & LP_POUTPA) return Failure::OutOfPaper;
  if (!(status & LP_PSELECD)) return Failure::DeviceTimeout;
  if (!(status & LP_PERRORP)) return Failure::DeviceFault;
  return std::nullopt;
}

// The busy bit reads inverted: 0x98 (not busy, selected, no error) is ready, 0x18 is busy.
bool ParallelStatusBusy(int status) { return !(status & LP_PBUSY); }

LpPrinter::LpPrinter(std::string path, std::chrono::milliseconds patience)
    : path_(std::move(path)), patience_(patience) {}

LpPrinter::~LpPrinter() { Close(); }

void LpPrinter::Open() {
  if (fd_ >= 0) return;
  // Non-blocking, so that neither the open nor a write can hang on a printer that never answers:
  // every wait is ours and bounded.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) throw FatalError(Failure::DeviceUnavailable);
  AwaitReady();
}

int LpPrinter::Status() const {
  int status = 0;
  if (::ioctl(fd_, LPGETSTATUS, &status) != 0) return -1;
  return status & 0xff;
}

void LpPrinter::AwaitReady() {
  const auto deadline = Steady::now() + patience_;
  for (;;) {
    int status = Status();
    // A device without port status cannot be waited on, so writing goes ahead and its errors
    // decide.
    if (status < 0) return;
    if (std::optional<Failure> fault = ParallelStatusFault(status)) throw FatalError(*fault);
    if (!ParallelStatusBusy(status)) return;
    if (Steady::now() >= deadline) throw FatalError(Failure::DeviceTimeout);
    std::this_thread::sleep_for(kPollStep);
  }
}

void LpPrinter::FailFromStatus(Failure otherwise) const {
  int status = Status();
  std::optional<Failure> fault = status < 0 ? std::nullopt : ParallelStatusFault(status);
  throw FatalError(fault.value_or(otherwise));
}

void LpPrinter::Write(std::string_view bytes) {
  if (fd_ < 0) throw FatalError(Failure::DeviceUnavailable);
  auto deadline = Steady::now() + patience_;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      deadline = Steady::now() + patience_;  // the printer is taking bytes: patience starts again
      continue;
    }
    // Interrupted by a signal before any byte was taken: retry at once, with the deadline
    // unchanged.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      switch (errno) {
        case ENOSPC:
          throw FatalError(Failure::OutOfPaper);
        case EIO:
          // This call never returns, so control cannot run on into the next case.
          FailFromStatus(Failure::DeviceFault);
        case EBADF:
        case EACCES:
        case EPERM:
        case ENXIO:
        case ENODEV:
          throw FatalError(Failure::DeviceUnavailable);
        default:
          FailFromStatus(Failure::DeviceIoError);
      }
    }
    if (Steady::now() >= deadline) FailFromStatus(Failure::DeviceTimeout);
    // The port driver offers no readiness to wait on: look again after a short sleep.
    std::this_thread::sleep_for(kPollStep);
  }
}

void LpPrinter::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  // Marks the device closed, so the destructor's Close does nothing after an explicit one and Open
  // can open it again.
  fd_ = -1;
}

}  // namespace duv
