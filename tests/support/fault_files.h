// A file layer over the real one that writes down every call and fails the ones a test picks:
// with a chosen errno, or by moving fewer bytes than asked.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logstore/file_api.h"

namespace duv::testing {

class FaultFiles final : public FileApi {
 public:
  enum class Call { kOpen, kReadAt, kWriteAt, kSize, kSync, kTruncate, kLock, kClose, kRead };

  struct Fault {
    Call call;
    int error = 0;            // fail with this errno, or
    long long transfer = -1;  // for Read, ReadAt and WriteAt: move at most this many bytes
    int open_flags = -1;      // for Open: only when flags & (O_ACCMODE | O_CREAT) equal this
    int skip = 0;             // let this many matching calls through first
    int times = -1;           // then fail this many of them; -1: all
  };

  void Inject(Fault fault) { faults_.push_back(fault); }

  // One line per call: "Open O_RDWR", "Open O_RDWR|O_CREAT 0666", "Read 65536", "ReadAt 0 65536",
  // "WriteAt 90 45", "Size", "Sync", "Truncate 90", "Lock", "Close".
  std::vector<std::string> calls;
  // Lines of `calls` that begin with `prefix`.
  std::vector<std::string> CallsOf(std::string_view prefix) const;
  // Descriptors opened through this layer and not yet closed.
  int open_files = 0;
  // Runs inside every call, before the real one, so a test can look at the process meanwhile.
  std::function<void(Call)> during;

  int Open(const char* path, int flags, mode_t mode) override;
  ssize_t Read(int fd, void* buffer, std::size_t size) override;
  ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset) override;
  ssize_t WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) override;
  off_t Size(int fd) override;
  int Sync(int fd) override;
  int Truncate(int fd, off_t length) override;
  int Lock(int fd) override;
  int Close(int fd) override;

 private:
  // The fault that takes this call, if any.
  const Fault* Take(Call call, int open_flags = -1);

  std::vector<Fault> faults_;
};

}  // namespace duv::testing
