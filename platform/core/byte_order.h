// Little-endian values in byte buffers: the one reader and writer of the
// whole code base for the fixed records of drawing files, pictures and
// metafiles. Every file format we read or write stores its numbers
// little-endian; these helpers give the same bytes on any host and read from
// unaligned memory.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace vx::plat {

namespace byte_order_detail {

template <class T>
constexpr T ByteSwapped(T v) {
  using U = std::make_unsigned_t<T>;
  auto u = static_cast<U>(v);
  U r = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) {
    r = static_cast<U>((r << 8) | (u & 0xFFu));
    u = static_cast<U>(u >> 8);
  }
  return static_cast<T>(r);
}

}  // namespace byte_order_detail

// The integer of type T stored little-endian at p (any alignment).
template <class T>
T LoadLE(const void* p) {
  static_assert(std::is_integral_v<T>, "little-endian loads are for integers");
  T v;
  std::memcpy(&v, p, sizeof(T));
  if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) v = byte_order_detail::ByteSwapped(v);
  return v;
}

// Stores v little-endian at p (any alignment).
template <class T>
void StoreLE(void* p, T v) {
  static_assert(std::is_integral_v<T>, "little-endian stores are for integers");
  if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) v = byte_order_detail::ByteSwapped(v);
  std::memcpy(p, &v, sizeof(T));
}

// Appends v little-endian to a growing buffer.
template <class T>
void AppendLE(std::vector<std::uint8_t>& Out, T v) {
  const std::size_t at = Out.size();
  Out.resize(at + sizeof(T));
  StoreLE(Out.data() + at, v);
}

}  // namespace vx::plat
