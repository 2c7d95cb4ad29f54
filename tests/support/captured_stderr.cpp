/*
 * Redirects descriptor 2 itself, so output that bypasses the stderr stream is caught too.
 */
#include "support/captured_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "support/scratch_dir.h"

namespace duv::testing {

CapturedStandardError::CapturedStandardError(const std::filesystem::path& file) : file_(file) {
  std::fflush(stderr);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string());
  saved_ = ::dup(2);
  ::dup2(fd, 2);
  ::close(fd);
}

std::string CapturedStandardError::Text() {
  Restore();
  return ReadFileBytes(file_);
}

void CapturedStandardError::Restore() {
  if (saved_ < 0) return;
  // Text still buffered belongs to the file, so it is flushed before descriptor 2 is switched
  // back.
  std::fflush(stderr);
  ::dup2(saved_, 2);
  ::close(saved_);
  saved_ = -1;
}

}  // namespace duv::testing
