/*
 * Keeps one process-wide pixel budget in an atomic, readable and settable from any thread, and
 * refuses a declared width and height above it with EInvalidGraphic quoting the budget in words.
 */
#include "platform/imaging/pixel_limit.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/core/exceptions.h"

namespace vx::plat {

namespace {

std::atomic<std::int64_t> gDecodedPixelLimit{kDefaultDecodedPixelLimit};

}  // namespace

void SetDecodedPixelLimit(std::int64_t pixels) { gDecodedPixelLimit.store(std::max<std::int64_t>(pixels, 1)); }

std::int64_t GetDecodedPixelLimit() { return gDecodedPixelLimit.load(); }

std::string DecodedPixelLimitText() {
  const std::int64_t pixels = GetDecodedPixelLimit();
  constexpr std::int64_t kMega = std::int64_t{1} << 20;
  if (pixels % kMega == 0) {
    const std::int64_t mega = pixels / kMega;
    return std::to_string(mega) + (mega == 1 ? " megapixel" : " megapixels");
  }
  return std::to_string(pixels) + (pixels == 1 ? " pixel" : " pixels");
}

void CheckDecodedPixels(std::string_view what, std::int64_t width, std::int64_t height) {
  // Non-positive sizes pass unchecked; this also keeps height above 0 for the division below.
  if (width <= 0 || height <= 0) return;
  // Example: limit 64 << 20 and height 8192 give a quotient of 8192, so width 8192 passes and 8193
  // throws.
  const std::int64_t limit = GetDecodedPixelLimit();
  // Division instead of a product: both sides may be near 2^31 or beyond.
  if (width <= limit / height) return;
  throw EInvalidGraphic(std::string(what) + " image " + std::to_string(width) + " x " + std::to_string(height) +
                        " is larger than the decoded-pixel limit of " + DecodedPixelLimitText());
}

}  // namespace vx::plat
