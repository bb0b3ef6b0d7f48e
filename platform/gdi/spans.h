// Horizontal pixel runs: the common currency between shape rasterisation,
// regions and the raster device. All coordinates are device pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/types.h"

namespace vx::plat::gdi {

// Pixels x0 <= x < x1 of row y.
struct Span {
  std::int32_t y;
  std::int32_t x0;
  std::int32_t x1;
  bool operator==(const Span&) const = default;
};

// Blocks for span lists, kept per thread for reuse: every figure drawn
// builds and drops a few short lists, which would otherwise each cost a
// trip through the heap.
namespace span_pool {
void* Take(std::size_t bytes);
void Give(void* block, std::size_t bytes) noexcept;
}  // namespace span_pool

template <class T>
struct SpanAllocator {
  using value_type = T;
  SpanAllocator() = default;
  template <class U>
  SpanAllocator(const SpanAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(span_pool::Take(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { span_pool::Give(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const SpanAllocator<U>&) const noexcept { return true; }
};

// Sorted by y, then x0; spans of one row never overlap or touch.
using SpanList = std::vector<Span, SpanAllocator<Span>>;

}  // namespace vx::plat::gdi
