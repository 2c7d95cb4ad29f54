#include "logstore/read_ahead.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace duv {

void ReadAhead::Fill(FileApi& files, int fd, off_t offset) {
  held_ = 0;
  if (offset < 0 || offset > std::numeric_limits<off_t>::max() - static_cast<off_t>(2 * kBlockBytes)) return;
  if (!block_) block_ = std::make_unique<char[]>(kBlockBytes);
  start_ = offset - offset % kAlignment;
  while (held_ < kBlockBytes) {
    ssize_t got =
        files.ReadAt(fd, block_.get() + held_, kBlockBytes - held_, start_ + static_cast<off_t>(held_));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    held_ += static_cast<std::size_t>(got);
  }
}

}  // namespace duv
