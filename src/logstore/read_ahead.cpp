/*
 * Refills the block from the page boundary at or below the wanted offset: 5000 reads from 4096.
 */
#include "logstore/read_ahead.h"

#include <limits>

#include "logstore/owned_fd.h"

namespace duv {

void ReadAhead::Fill(FileApi& files, int fd, off_t offset) {
  // Stays 0 on the early return, so Serve then refuses.
  held_ = 0;
  if (offset < 0 || offset > std::numeric_limits<off_t>::max() - static_cast<off_t>(2 * kBlockBytes)) return;
  if (block_.empty()) block_.resize(kBlockBytes);
  start_ = offset - offset % kAlignment;
  held_ = ReadFullyAt(files, fd, block_.data(), kBlockBytes, start_).bytes;
}

}  // namespace duv
