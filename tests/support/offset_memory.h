// Raw memory handed out a chosen number of bytes into a page, as the heap may hand it out: for the
// checks and the benchmark that the blocks the log is read into start on a page all the same.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "logstore/page_aligned.h"

namespace duv::testing {

class OffsetMemory final : public RawMemory {
 public:
  // `offset` a multiple of 16, as malloc's blocks are aligned.
  explicit OffsetMemory(std::size_t offset) : offset_(offset) {}

  void* Take(std::size_t bytes) override {
    char* page = static_cast<char*>(::operator new (bytes + offset_, std::align_val_t{kPageBytes}));
    taken.emplace_back(page + offset_, bytes);
    return page + offset_;
  }
  void Give(void* memory, std::size_t bytes) noexcept override {
    given.emplace_back(memory, bytes);
    ::operator delete (static_cast<char*>(memory) - offset_, std::align_val_t{kPageBytes});
  }

  // Each block taken and given back, with its size.
  std::vector<std::pair<void*, std::size_t>> taken, given;

 private:
  std::size_t offset_;
};

}  // namespace duv::testing
