// The one pixel budget of the platform: how many pixels a decoded picture
// (BMP, ICO, JPEG, PNG, and bitmaps inside metafiles) and a surface a metafile
// is played onto to become a bitmap may have. A few hundred bytes of a file
// can declare gigabytes of pixels; the budget refuses them before anything is
// allocated, with EInvalidGraphic naming the size ("JPEG image 16384 x 16384
// is larger than the decoded-pixel limit of 64 megapixels").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::plat {

// 64 megapixels (a megapixel here is 1024 x 1024 pixels): an 8192 x 8192
// picture, 256 MiB of 32-bit pixels.
inline constexpr std::int64_t kDefaultDecodedPixelLimit = std::int64_t{64} << 20;

// Sets the budget for the whole process (every thread); pictures decoded
// afterwards are checked against it. Values below 1 are taken as 1. The
// codecs' own ceilings (imaging::kMaxImageSide, imaging::kMaxImagePixels)
// still apply above it.
void SetDecodedPixelLimit(std::int64_t pixels);
// The budget in force: kDefaultDecodedPixelLimit until a host sets another.
std::int64_t GetDecodedPixelLimit();

// The budget in words, as the errors give it: "64 megapixels", "1000 pixels".
std::string DecodedPixelLimitText();

// Raises EInvalidGraphic "<what> image W x H is larger than the decoded-pixel
// limit of N megapixels" (or "... of N pixels" for a budget that is not a
// whole number of megapixels) when width * height exceeds the budget.
// Negative sizes are the caller's to refuse; they pass here.
void CheckDecodedPixels(std::string_view what, std::int64_t width, std::int64_t height);

}  // namespace vx::plat
