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

// A fixed record of a file format (a metafile record, a bitmap header) read
// from possibly unaligned memory. Records are copied as they lie in memory,
// which is the files' byte order on the little-endian hosts we build for.
template <class T>
T LoadRecord(const void* p) {
  static_assert(std::is_trivially_copyable_v<T>, "records are plain data");
  static_assert(std::endian::native == std::endian::little, "file records are read as they lie in memory");
  if constexpr (std::is_integral_v<T>) {
    return LoadLE<T>(p);
  } else {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
  }
}

// Appends little-endian values and records to a growing byte buffer.
class TByteWriter {
public:
  explicit TByteWriter(std::vector<std::uint8_t>& Out) : FOut(Out) {}
  std::size_t Size() const { return FOut.size(); }
  template <class T>
  void Put(const T& Value) {
    if constexpr (std::is_integral_v<T>) {
      AppendLE(FOut, Value);
    } else {
      static_assert(std::endian::native == std::endian::little, "file records are written as they lie in memory");
      PutBytes(&Value, sizeof(T));
    }
  }
  void PutBytes(const void* Data, std::size_t Count) {
    const auto* p = static_cast<const std::uint8_t*>(Data);
    FOut.insert(FOut.end(), p, p + Count);
  }
  void PutZeros(std::size_t Count) { FOut.insert(FOut.end(), Count, 0); }
  // Pads with zeros to a multiple of Unit bytes counted from Start.
  void PadFrom(std::size_t Start, std::size_t Unit) {
    while ((FOut.size() - Start) % Unit != 0) FOut.push_back(0);
  }
  // Overwrites a value written earlier at Offset.
  template <class T>
  void PatchAt(std::size_t Offset, const T& Value) {
    if constexpr (std::is_integral_v<T>) {
      StoreLE(FOut.data() + Offset, Value);
    } else {
      std::memcpy(FOut.data() + Offset, &Value, sizeof(T));
    }
  }

private:
  std::vector<std::uint8_t>& FOut;
};

}  // namespace vx::plat
