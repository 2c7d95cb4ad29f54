/*
 * Moves whole buffers through calls that may transfer less than asked, each loop advancing by what
 * the last call moved, and closes an owned descriptor once.
 */
#include "logstore/owned_fd.h"

#include <cerrno>
#include <utility>

namespace duv {

Transfer ReadFullyAt(FileApi& files, int fd, void* buffer, std::size_t size, off_t offset) {
  char* const bytes = static_cast<char*>(buffer);
  Transfer done;
  while (done.bytes < size) {
    const ssize_t part = RetryInterrupted([&] {
      return files.ReadAt(fd, bytes + done.bytes, size - done.bytes, offset + static_cast<off_t>(done.bytes));
    });
    // Bytes read before the failure stay counted, so callers check error before trusting a short
    // count.
    if (part < 0) {
      done.error = errno;
      break;
    }
    if (part == 0) break;
    done.bytes += static_cast<std::size_t>(part);
  }
  return done;
}

int WriteAllAt(FileApi& files, int fd, const char* bytes, std::size_t size, off_t at, bool carry_on) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = RetryInterrupted(
        [&] { return files.WriteAt(fd, bytes + done, size - done, at + static_cast<off_t>(done)); });
    if (put < 0) return errno;
    // With 45 bytes asked and 20 put, carry_on writes the other 25 at at + 20; without it the 20
    // stay in the file. A put of 0 would otherwise loop forever.
    if (put == 0 || (!carry_on && static_cast<std::size_t>(put) < size - done)) return ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    // Must come before files_ changes: the old descriptor closes through its own FileApi.
    Close();
    files_ = other.files_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

OwnedFd OwnedFd::Open(FileApi& files, const char* path, int flags, mode_t mode) {
  return OwnedFd(files, files.Open(path, flags, mode));
}

void OwnedFd::Close() {
  if (fd_ < 0) return;
  // Destructors run this during error returns, where the caller may still need errno.
  const int saved = errno;
  files_->Close(fd_);
  fd_ = -1;
  errno = saved;
}

std::optional<std::string> OwnedFd::ReadToEnd() const {
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t got = RetryInterrupted([&] { return files_->Read(fd_, block, sizeof block); });
    // Text gathered so far is dropped, never returned as if complete.
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(block, static_cast<std::size_t>(got));
  }
}

}  // namespace duv
