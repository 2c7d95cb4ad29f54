#include "logstore/read_ahead.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace duv {

bool ReadAhead::Serve(off_t offset, void* out, std::size_t size) const {
  if (held_ == 0 || offset < start_) return false;
  const off_t from = offset - start_;
  if (from > static_cast<off_t>(held_) || held_ - static_cast<std::size_t>(from) < size) return false;
  std::memcpy(out, block_.get() + from, size);
  return true;
}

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
