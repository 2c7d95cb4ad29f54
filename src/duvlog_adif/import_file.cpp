#include "duvlog_adif/import_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "duvlog_adif/adif_failure.h"

namespace duv {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file of data";
}

}  // namespace

ImportFile::ImportFile(const std::string& path) : path_(path) {
  // Without waiting: opening a pipe would otherwise wait for a writer.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw AdifError(AdifFailure::InputUnreadable, path, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    ::close(fd_);
    throw AdifError(AdifFailure::InputUnreadable, path, std::strerror(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw AdifError(AdifFailure::InputNotRegular, path, KindOf(st.st_mode));
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<std::size_t>(st.st_size);
}

ImportFile::~ImportFile() { ::close(fd_); }

std::size_t ImportFile::Read(char* to, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, to, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw AdifError(AdifFailure::InputUnreadable, path_, std::strerror(errno));
  }
}

void ImportFile::Rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0)
    throw AdifError(AdifFailure::InputUnreadable, path_, std::strerror(errno));
}

}  // namespace duv
