// The per-thread blocks behind span lists: sizes are rounded up to powers of
// two, and a few freed blocks of each size wait for the next list.
#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <vector>

#include "platform/gdi/spans.h"

namespace vx::plat::gdi::span_pool {

namespace {

constexpr std::size_t kSmallestBlock = 64;           // bytes
constexpr std::size_t kLargestBlock = 1 << 20;       // larger lists go to the heap directly
constexpr std::size_t kClasses = 15;                 // 64 B .. 1 MiB
constexpr std::size_t kKeptPerClass = 16;

static_assert(kSmallestBlock << (kClasses - 1) == kLargestBlock);

std::size_t ClassOf(std::size_t bytes) {
  const std::size_t block = std::bit_ceil(std::max(bytes, kSmallestBlock));
  return static_cast<std::size_t>(std::countr_zero(block) - std::countr_zero(kSmallestBlock));
}

// Set once the thread's blocks are gone: lists freed later (by objects
// destroyed after them at exit) go straight to the heap.
thread_local bool tBlocksGone = false;

// Freed blocks of this thread by class; handed back to the heap when the
// thread ends.
struct FreeBlocks {
  std::array<std::vector<void*>, kClasses> Kept;
  ~FreeBlocks() {
    for (std::vector<void*>& blocks : Kept)
      for (void* block : blocks) ::operator delete(block);
    tBlocksGone = true;
  }
};

FreeBlocks* ThreadBlocks() {
  if (tBlocksGone) return nullptr;
  thread_local FreeBlocks blocks;
  return &blocks;
}

}  // namespace

void* Take(std::size_t bytes) {
  if (bytes > kLargestBlock) return ::operator new(bytes);
  const std::size_t cls = ClassOf(bytes);
  FreeBlocks* blocks = ThreadBlocks();
  if (!blocks) return ::operator new(kSmallestBlock << cls);
  std::vector<void*>& kept = blocks->Kept[cls];
  if (!kept.empty()) {
    void* block = kept.back();
    kept.pop_back();
    return block;
  }
  return ::operator new(kSmallestBlock << cls);
}

void Give(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kLargestBlock) {
    ::operator delete(block);
    return;
  }
  FreeBlocks* blocks = ThreadBlocks();
  if (!blocks) {
    ::operator delete(block);
    return;
  }
  std::vector<void*>& kept = blocks->Kept[ClassOf(bytes)];
  if (kept.size() < kKeptPerClass) {
    try {
      if (kept.capacity() == 0) kept.reserve(kKeptPerClass);
      kept.push_back(block);
      return;
    } catch (...) {
      // No room to remember it: the heap takes it back.
    }
  }
  ::operator delete(block);
}

}  // namespace vx::plat::gdi::span_pool
