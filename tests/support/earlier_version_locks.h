// The log held as the earlier version's programs held it: the logbook with an exclusive flock for
// its whole run, the import with that flock and an exclusive lock on the tail byte beside it. A
// holder is an open descriptor of its own, released when it goes, so a test holds the log against
// another process or against another descriptor of its own.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace duv::testing {

class EarlierVersionHold {
 public:
  enum class As { kLogbook, kImport };

  // Tries to take the log as the earlier program did: held() says whether it could.
  EarlierVersionHold(const std::string& path, As as) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    if (fd_ < 0) return;
    if (as == As::kImport) {
      struct flock mark {};
      mark.l_type = F_WRLCK;
      mark.l_whence = SEEK_SET;
      mark.l_start = off_t{1} << 62;
      mark.l_len = 1;
      if (::fcntl(fd_, F_OFD_SETLK, &mark) != 0) return;
    }
    held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~EarlierVersionHold() {
    if (fd_ >= 0) ::close(fd_);
  }
  EarlierVersionHold(const EarlierVersionHold&) = delete;
  EarlierVersionHold& operator=(const EarlierVersionHold&) = delete;

  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

}  // namespace duv::testing
