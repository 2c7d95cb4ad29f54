#include "logstore/page_aligned.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace duv {
namespace {

class Heap final : public RawMemory {
 public:
  void* Take(std::size_t bytes) override { return ::operator new(bytes); }
  void Give(void* memory, std::size_t) noexcept override { ::operator delete(memory); }
};

// A block is taken a page and a pointer larger than asked: the block starts on the first page
// boundary at least a pointer past the raw memory's start, and the pointer just before it keeps that
// start, to be given back.
constexpr std::size_t kSlack = kPageBytes + sizeof(void*);

}  // namespace

RawMemory& HeapMemory() {
  static Heap heap;
  return heap;
}

void* TakePageAligned(RawMemory& memory, std::size_t bytes) {
  if (bytes > std::numeric_limits<std::size_t>::max() - kSlack) throw std::bad_alloc();
  char* raw = static_cast<char*>(memory.Take(bytes + kSlack));
  const auto at = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  char* block = raw + (at + kPageBytes - 1) / kPageBytes * kPageBytes - reinterpret_cast<std::uintptr_t>(raw);
  std::memcpy(block - sizeof(void*), &raw, sizeof raw);
  return block;
}

void GivePageAligned(RawMemory& memory, void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  char* raw = nullptr;
  std::memcpy(&raw, static_cast<char*>(block) - sizeof(void*), sizeof raw);
  memory.Give(raw, bytes + kSlack);
}

}  // namespace duv
