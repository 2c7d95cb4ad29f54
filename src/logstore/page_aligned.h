// Memory for the blocks the log is read into, starting on a page boundary whatever address the heap
// hands out. The kernel copies a read into a block that starts a few bytes into a page at a third of
// the speed of one into a block that starts on the page, and where the heap puts a large block
// depends on the environment and the allocations before it (a fresh 512 KiB block lands 16 bytes
// into its page), so the start is fixed here rather than left to chance.
#pragma once

#include <cstddef>
#include <vector>

namespace duv {

inline constexpr std::size_t kPageBytes = 4096;

// Where raw memory comes from: the heap, or a test's or benchmark's own, which may hand it out at
// any offset in a page.
class RawMemory {
 public:
  virtual ~RawMemory() = default;
  // `bytes` of memory, aligned as malloc's is at least; throws std::bad_alloc when there is none.
  virtual void* Take(std::size_t bytes) = 0;
  virtual void Give(void* memory, std::size_t bytes) noexcept = 0;
};

// The process's heap, operator new and delete.
RawMemory& HeapMemory();

// `bytes` from a page boundary on, taken from `memory`; given back with GivePageAligned.
void* TakePageAligned(RawMemory& memory, std::size_t bytes);
void GivePageAligned(RawMemory& memory, void* block, std::size_t bytes) noexcept;

// An allocator whose blocks start on a page boundary, for the vectors a scan reads the log into.
template <typename T>
class PageAligned {
 public:
  using value_type = T;
  PageAligned() noexcept : memory_(&HeapMemory()) {}
  explicit PageAligned(RawMemory& memory) noexcept : memory_(&memory) {}
  template <typename U>
  PageAligned(const PageAligned<U>& other) noexcept
      : memory_(&other.memory()) {}  // NOLINT: as std::allocator

  T* allocate(std::size_t n) { return static_cast<T*>(TakePageAligned(*memory_, n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { GivePageAligned(*memory_, block, n * sizeof(T)); }
  RawMemory& memory() const noexcept { return *memory_; }

  template <typename U>
  bool operator==(const PageAligned<U>& other) const noexcept {
    return memory_ == &other.memory();
  }

 private:
  RawMemory* memory_;
};

template <typename T>
using PageVector = std::vector<T, PageAligned<T>>;

}  // namespace duv
