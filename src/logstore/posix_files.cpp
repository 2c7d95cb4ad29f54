/*
 * Makes each file operation a single system call, never retried, with errno left as the call set
 * it, so interrupted calls and short transfers are the caller's to handle.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logstore/file_api.h"

namespace duv {
namespace {

class Posix final : public FileApi {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    // Close-on-exec keeps the descriptor, and with it the flock, from living on in a program
    // started by exec.
    return ::open(path, flags | O_CLOEXEC, mode);
  }
  ssize_t Read(int fd, void* buffer, std::size_t size) override { return ::read(fd, buffer, size); }
  ssize_t ReadAt(int fd, void* buffer, std::size_t size, off_t offset) override {
    return ::pread(fd, buffer, size, offset);
  }
  ssize_t WriteAt(int fd, const void* buffer, std::size_t size, off_t offset) override {
    return ::pwrite(fd, buffer, size, offset);
  }
  off_t Size(int fd) override {
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_size : -1;
  }
  int Sync(int fd) override { return ::fdatasync(fd); }
  int Truncate(int fd, off_t length) override { return ::ftruncate(fd, length); }
  // Never waits: an exclusive lock held elsewhere fails with EWOULDBLOCK, which JoinSharing
  // reports as kHeld.
  int Lock(int fd) override { return ::flock(fd, LOCK_SH | LOCK_NB); }
  int Close(int fd) override { return ::close(fd); }
};

}  // namespace

FileApi& PosixFiles() {
  static Posix files;
  return files;
}

}  // namespace duv
