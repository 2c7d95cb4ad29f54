// One block of the log read ahead of a scan, so that reading records 1, 2, 3 ... costs one read
// per block rather than one per record, and a scan can compare the block's records where they lie. It only
// ever hands out whole records it holds; anything else (the end of the file, a failing read) is left to the
// plain read of the one record, so the caller's zero fill, end flag and error messages stay exactly those of
// the unbuffered read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#include "logstore/file_api.h"
#include "logstore/page_aligned.h"

namespace duv {

class ReadAhead {
 public:
  // Large enough that the system call's own cost vanishes beside the copy (a scan then reads the
  // file about as fast as the kernel hands it out), small enough to stay in the core's own cache
  // while the scan compares it.
  static constexpr std::size_t kBlockBytes = std::size_t{512} * 1024;

  // The block's memory comes from `memory` (a benchmark's may hand it out anywhere in a page); the
  // block itself always starts on a page.
  explicit ReadAhead(RawMemory& memory = HeapMemory()) : block_(PageAligned<char>(memory)) {}

  // Copies the `size` bytes at `offset` into `out` when the block holds all of them. Inline: a scan
  // calls it once per record.
  bool Serve(off_t offset, void* out, std::size_t size) const {
    if (held_ == 0 || offset < start_) return false;
    const off_t from = offset - start_;
    if (from > static_cast<off_t>(held_) || held_ - static_cast<std::size_t>(from) < size) return false;
    std::memcpy(out, block_.data() + from, size);
    return true;
  }
  // The bytes held from `offset` to the block's end, in place; empty when the block does not hold
  // `offset`.
  std::string_view HeldFrom(off_t offset) const {
    if (held_ == 0 || offset < start_ || offset - start_ >= static_cast<off_t>(held_)) return {};
    const auto from = static_cast<std::size_t>(offset - start_);
    return {block_.data() + from, held_ - from};
  }
  // Reads the block that holds `offset` afresh. A failing or short read just leaves a shorter
  // block; the plain read reports the failure.
  void Fill(FileApi& files, int fd, off_t offset);
  // After a write, or when the file changes hands: nothing held is served again.
  void Forget() { held_ = 0; }
  // Where the block starts: on a page, once the first fill has made it.
  const char* BlockStart() const { return block_.data(); }

 private:
  // Blocks start on page boundaries; a record starting anywhere in the first page still fits.
  static constexpr off_t kAlignment = 4096;

  PageVector<char> block_;  // made on the first fill, the same size for every log
  off_t start_ = 0;
  std::size_t held_ = 0;
};

}  // namespace duv
