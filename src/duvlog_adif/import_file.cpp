#include "duvlog_adif/import_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/regular_file.h"
#include "duvlog_adif/adif_failure.h"

namespace duv {

ImportFile::ImportFile(const std::string& path) : path_(path) {
  RegularFile file = RegularFile::Open(path, O_RDONLY);
  if (!file.IsOpen() && file.error() != 0) throw AdifError(AdifFailure::InputUnreadable, path, file.why());
  if (!file.IsOpen()) throw AdifError(AdifFailure::InputNotRegular, path, file.why());
  size_ = static_cast<std::size_t>(file.size());
  fd_ = file.Release();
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
