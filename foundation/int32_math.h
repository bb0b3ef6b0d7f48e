// Int32 arithmetic as drawing coordinates need it. Stored coordinates are
// 32-bit fields that wrap (files written elsewhere rely on the wrapped
// values), while pixel positions and extents computed in 64 bits stop at
// the type's ends so that far-out values stay ordered. Neither is ever
// undefined behaviour.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vx {

// V clamped to the Int32 range.
constexpr std::int32_t SaturateToInt32(std::int64_t V) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(V, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// -V clamped to the Int32 range: INT32_MIN, the one value without a
// negative, gives INT32_MAX.
constexpr std::int32_t NegateSaturated32(std::int32_t V) { return SaturateToInt32(-static_cast<std::int64_t>(V)); }

// A + B and A - B as a 32-bit field holds them: wrapping.
constexpr std::int32_t WrapAdd32(std::int32_t A, std::int64_t B) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}
constexpr std::int32_t WrapSub32(std::int32_t A, std::int64_t B) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

}  // namespace vx
