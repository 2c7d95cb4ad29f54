// A file descriptor with one owner, closed when the owner goes, and the one retry of interrupted
// calls. A descriptor of the log is opened, read and closed through a FileApi, so the faults a test
// injects there reach every reader of the log alike.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

#include "logstore/file_api.h"

namespace duv {

// The call made again for as long as a signal interrupts it.
template <typename Call>
auto RetryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// What a whole transfer moved, and the errno of the call that stopped it (0: it reached its size or
// the end of the file).
struct Transfer {
  std::size_t bytes = 0;
  int error = 0;
};

// `size` bytes from `offset` on, or fewer where the file ends or a read fails.
Transfer ReadFullyAt(FileApi& files, int fd, void* buffer, std::size_t size, off_t offset);

// `size` bytes at `at`, a short write carried on from where it stopped when `carry_on`; 0 or errno
// (ENOSPC for a write that put nothing, or a short one not carried on).
int WriteAllAt(FileApi& files, int fd, const char* bytes, std::size_t size, off_t at, bool carry_on);

class OwnedFd {
 public:
  OwnedFd() = default;
  // Takes `fd` (-1: none), to be closed through `files`.
  OwnedFd(FileApi& files, int fd) : files_(&files), fd_(fd) {}
  ~OwnedFd() { Close(); }
  OwnedFd(OwnedFd&& other) noexcept : files_(other.files_), fd_(other.fd_) { other.fd_ = -1; }
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  // Opens `path` through `files`; not open (errno set) when the call fails.
  static OwnedFd Open(FileApi& files, const char* path, int flags, mode_t mode = 0);

  bool IsOpen() const { return fd_ >= 0; }
  int get() const { return fd_; }
  FileApi& files() const { return *files_; }

  // Closes now; closing again does nothing. errno is left as it was.
  void Close();

  Transfer ReadFullyAt(void* buffer, std::size_t size, off_t offset) const {
    return duv::ReadFullyAt(*files_, fd_, buffer, size, offset);
  }
  // Everything from the current position to the end, read in order (FileApi::Read), so a pipe
  // serves as well as a file; nothing, with errno set, when a read fails.
  std::optional<std::string> ReadToEnd() const;

 private:
  FileApi* files_ = &PosixFiles();
  int fd_ = -1;
};

}  // namespace duv
