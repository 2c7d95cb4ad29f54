/*
 * Opens one regular file, turns away UTF-16 text after a look at its first bytes, then hands out
 * its bytes in order through Read, from the start again after Rewind. The descriptor is held from
 * the constructor to the destructor, and failures are thrown as FatalError.
 */
#include "duvlog_adif/import_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/fatal_error.h"
#include "core/regular_file.h"

namespace duv {

ImportFile::ImportFile(const std::string& path) : path_(path) {
  RegularFile file = RegularFile::Open(path, O_RDONLY);
  if (!file.IsOpen() && file.error() != 0) throw FatalError(Failure::InputUnreadable, path, file.why());
  if (!file.IsOpen()) throw FatalError(Failure::InputNotRegular, path, file.why());
  size_ = static_cast<std::size_t>(file.size());
  fd_ = file.Release();
  // Read as bytes, UTF-16 text would only be called a bad tag "<\x00": it is named for what it is.
  unsigned char head[4] = {};
  // pread leaves the file position at 0, so the first Read still begins with the first byte.
  const ssize_t got = ::pread(fd_, head, sizeof head, 0);
  const bool bom = got >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
  // Without a byte-order mark, "<A" in UTF-16 is 3C 00 41 00 or 00 3C 00 41.
  const bool interleaved = got == 4 && ((head[0] != 0 && head[1] == 0 && head[2] != 0 && head[3] == 0) ||
                                        (head[0] == 0 && head[1] != 0 && head[2] == 0 && head[3] != 0));
  if (bom || interleaved) {
    ::close(fd_);
    throw FatalError(Failure::InputIsUtf16, path, "");
  }
}

ImportFile::~ImportFile() { ::close(fd_); }

// Returns 0 at the end of the file; a read broken off by a signal is tried again.
std::size_t ImportFile::Read(char* to, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, to, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw FatalError(Failure::InputUnreadable, path_, std::strerror(errno));
  }
}

void ImportFile::Rewind() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) throw FatalError(Failure::InputUnreadable, path_, std::strerror(errno));
}

}  // namespace duv
