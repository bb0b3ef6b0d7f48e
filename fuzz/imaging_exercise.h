// The picture decoders' exercise: every decoder (buffer and stream entry
// points) gets the same bytes and may only succeed or raise EInvalidGraphic;
// a decoded picture must keep its promises and re-encode.
#pragma once

#include <span>

#include "fuzz/exercise_common.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/imaging/bmp.h"
#include "platform/imaging/ico.h"
#include "platform/imaging/image.h"
#include "platform/imaging/jpeg.h"
#include "platform/imaging/png.h"

namespace vx::fuzz {

namespace imaging_detail {

using namespace vx::plat;
using namespace vx::plat::imaging;

// 4 megapixels: enough for every path of every decoder, small enough that a
// run never waits for a huge picture the default budget would allow.
inline constexpr std::int64_t kImagingBudget = std::int64_t{4} << 20;

template <class Decode>
void Try(Decode decode) {
  try {
    decode();
  } catch (const EInvalidGraphic&) {
    // the expected answer to bad data
  }
}

// An opaque picture has every alpha byte 255, and written as a 32-bit bitmap
// it reads back with the same colours.
inline void CheckReEncodes(const Image& image) {
  Expect(image.Pixels.size() == static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height),
         "a decoded picture holds Width * Height pixels");
  if (image.Alpha == TAlphaMode::amIgnored)
    for (std::uint32_t p : image.Pixels) Expect(PixelAlpha(p) == 255, "an opaque picture has alpha 255");
  const std::int64_t pixels = static_cast<std::int64_t>(image.Width) * image.Height;
  if (pixels > 1 << 20) return;  // keep runs fast
  Image back = ReadBmp(WriteBmp(image, TBmpDepth::bd32));
  Expect(back.Pixels.size() == image.Pixels.size(), "a 32-bit bitmap reads back at its size");
  for (std::size_t i = 0; i < back.Pixels.size(); ++i)
    Expect(((back.Pixels[i] ^ image.Pixels[i]) & 0x00FFFFFFu) == 0, "a 32-bit bitmap reads back its colours");
  if (pixels > 1 << 16) return;
  // PNG is lossless, alpha included: every pixel reads back as it was.
  Image png = ReadPng(WritePng(image));
  Expect(png.Width == image.Width && png.Height == image.Height, "a PNG reads back at its size");
  for (std::size_t i = 0; i < png.Pixels.size(); ++i) {
    const bool opaque = image.Alpha == TAlphaMode::amIgnored || PixelAlpha(image.Pixels[i]) == 255;
    const std::uint32_t mask = opaque ? 0x00FFFFFFu : 0xFFFFFFFFu;
    Expect(((png.Pixels[i] ^ image.Pixels[i]) & mask) == 0, "a PNG reads back its pixels");
  }
}

inline void FromStream(std::span<const std::uint8_t> data, void (*decode)(TStream&)) {
  TMemoryStream stream;
  FillStream(stream, data);
  Try([&] { decode(stream); });
  // Success leaves the position inside the data; failure restores it.
  Expect(stream.GetPosition() <= static_cast<std::int64_t>(data.size()), "the stream stays inside the data");
}

}  // namespace imaging_detail

inline void ExerciseImaging(std::span<const std::uint8_t> data) {
  using namespace imaging_detail;
  TPixelBudget budget(kImagingBudget);
  DetectFormat(data);

  Try([&] { CheckReEncodes(ReadBmp(data)); });
  Try([&] { CheckReEncodes(ReadDib(data)); });
  Try([&] {
    for (const IconImage& icon : ReadIco(data).Images) {
      Expect(icon.Mask.size() == icon.Color.Pixels.size(), "an icon's mask covers its picture");
      CheckReEncodes(icon.Color);
    }
  });
  Try([&] { CheckReEncodes(ReadPng(data)); });
  Try([&] { CheckReEncodes(ReadJpeg(data)); });

  FromStream(data, [](TStream& s) { ReadBmp(s); });
  FromStream(data, [](TStream& s) { ReadIco(s); });
  FromStream(data, [](TStream& s) { ReadPng(s); });
  FromStream(data, [](TStream& s) { ReadJpeg(s); });
}

}  // namespace vx::fuzz
