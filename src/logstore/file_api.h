// The file calls the log store makes, behind a seam: the real ones go to the kernel, a test's can
// refuse, run out of space or fail with an I/O error. Each returns what the POSIX call returns and
// leaves errno set on failure.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace duv {

class FileApi {
 public:
  virtual ~FileApi() = default;
  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  // From the current position on, as a pipe is read.
  virtual ssize_t Read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset) = 0;
  virtual ssize_t WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) = 0;
  virtual off_t Size(int fd) = 0;  // -1 on failure
  virtual int Sync(int fd) = 0;
  virtual int Truncate(int fd, off_t length) = 0;
  // The log's flock, shared, without waiting: the earlier version took it exclusively.
  virtual int Lock(int fd) = 0;
  virtual int Close(int fd) = 0;
};

// The process's real file system.
FileApi& PosixFiles();

}  // namespace duv
