/*
 * Opens first and examines the descriptor afterwards, so the file judged is the very file opened,
 * even if the path changes meanwhile.
 */
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace duv {
namespace {

std::string KindOf(mode_t mode) {
  const char* kind = S_ISDIR(mode)    ? "a folder"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISFIFO(mode) ? "a pipe"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a file of data";
  return kind;
}

}  // namespace

RegularFile RegularFile::Open(const std::string& path, int flags) {
  RegularFile file;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // Opening a folder for writing fails with EISDIR; the read-only retry lets the check below call
  // it "a folder" instead of giving the system's words.
  if (fd < 0 && errno == EISDIR) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    file.error_ = errno;
    file.why_ = std::strerror(file.error_);
    return file;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    file.error_ = errno;
    file.why_ = std::strerror(file.error_);
    ::close(fd);
    return file;
  }
  if (!S_ISREG(st.st_mode)) {
    // error_ stays 0 here, which tells this refusal from a failed open.
    file.why_ = KindOf(st.st_mode);
    ::close(fd);
    return file;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Set only once every check has passed, so a refused file holds no descriptor.
  file.fd_ = fd;
  file.size_ = st.st_size;
  return file;
}

// The source is left with -1, so just one of the two objects closes the descriptor.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      why_(std::move(other.why_)),
      size_(other.size_) {}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RegularFile::Release() { return std::exchange(fd_, -1); }

}  // namespace duv
