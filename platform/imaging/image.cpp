/*
 * Checks picture sizes, allocates pixel buffers, recognises formats from their first bytes and
 * gives the codecs shared helpers for errors and reading or writing whole data. A picture made in
 * code passes only the codec ceilings (CheckImageSize) before Allocate. Decoded pictures go
 * through MakeImage, which applies the decoded-pixel budget and then the same ceilings.
 * Stream-based detection peeks at up to 44 bytes and restores the stream position, so a codec can
 * then read from the start.
 */
#include "platform/imaging/image.h"

#include <algorithm>
#include <array>
#include <new>

#include "platform/core/byte_order.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/imaging/imaging_private.h"
#include "platform/imaging/pixel_limit.h"

namespace vx::plat::imaging {

void CheckImageSize(const char* format, std::int64_t width, std::int64_t height) {
  // Negative sides are refused first, so the limit tests below only ever compare non-negative
  // values.
  if (width < 0 || height < 0)
    detail::Fail(format,
                 "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels has a negative size");
  // Both factors are at most 2^31 here, so the product fits in 64 bits.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
    detail::Fail(format,
                 "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels exceeds the limit");
}

namespace {

Image Allocate(std::int64_t width, std::int64_t height, std::uint32_t fill) {
  Image image;
  try {
    // Callers have already checked the sides, so width * height here is non-negative and within
    // the pixel limit.
    image.Pixels.assign(static_cast<std::size_t>(width * height), fill);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  // These narrowing casts rely on the earlier checks having bounded each side.
  image.Width = static_cast<std::int32_t>(width);
  image.Height = static_cast<std::int32_t>(height);
  return image;
}

}  // namespace

// A picture made in code is the host's own choice: only the codecs' ceilings
// apply, not the decoded-pixel budget.
Image::Image(std::int32_t width, std::int32_t height, std::uint32_t fill) {
  // The size check runs before anything is allocated, so an over-limit request throws
  // EInvalidGraphic instead of trying a huge buffer.
  CheckImageSize("picture", width, height);
  *this = Allocate(width, height, fill);
}

namespace {

bool StartsWith(std::span<const std::uint8_t> data, std::initializer_list<std::uint8_t> prefix) {
  // Data shorter than the prefix never matches; for example, a single 0xFF byte is not JPEG.
  if (data.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), data.begin());
}

// There is no bounds check here, so the caller must ensure offset + 4 <= data.size().
std::uint32_t LeU32(std::span<const std::uint8_t> data, std::size_t offset) { return LoadLE<std::uint32_t>(data.data() + offset); }

// A standard (non-placeable) metafile starts with its type (1 memory, 2 disk),
// a header size of 9 words and version 0x0100 or 0x0300.
bool IsStandardWmf(std::span<const std::uint8_t> data) {
  // A full standard header is 18 bytes (9 words), but only its first six bytes are tested.
  if (data.size() < 18) return false;
  bool type = (data[0] == 1 || data[0] == 2) && data[1] == 0;
  bool headerSize = data[2] == 9 && data[3] == 0;
  bool version = data[4] == 0 && (data[5] == 1 || data[5] == 3);
  return type && headerSize && version;
}

}  // namespace

TImageFormat DetectFormat(std::span<const std::uint8_t> data) {
  if (StartsWith(data, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return TImageFormat::ifPng;
  if (StartsWith(data, {0xFF, 0xD8, 0xFF})) return TImageFormat::ifJpeg;
  if (StartsWith(data, {'B', 'M'})) return TImageFormat::ifBmp;
  if (StartsWith(data, {0x00, 0x00, 0x01, 0x00})) return TImageFormat::ifIco;
  if (StartsWith(data, {0x00, 0x00, 0x02, 0x00})) return TImageFormat::ifCur;
  if (StartsWith(data, {0xD7, 0xCD, 0xC6, 0x9A})) return TImageFormat::ifWmf;
  // The 44-byte minimum keeps both reads, at offsets 0 and 40, inside the data.
  if (data.size() >= 44 && LeU32(data, 0) == 1 && LeU32(data, 40) == 0x464D4520u) return TImageFormat::ifEmf;
  if (IsStandardWmf(data)) return TImageFormat::ifWmf;
  return TImageFormat::ifUnknown;
}

TImageFormat DetectFormat(TStream& stream) {
  std::int64_t start = stream.GetPosition();
  std::array<std::uint8_t, 44> head{};
  std::int32_t got = stream.Read(head.data(), static_cast<std::int32_t>(head.size()));
  // Read may return fewer than 44 bytes, or a negative count, which is clamped to 0 and gives an
  // empty span, so the result is ifUnknown.
  stream.SetPosition(start);
  return DetectFormat(std::span<const std::uint8_t>(head.data(), static_cast<std::size_t>(std::max(got, 0))));
}

const char* FormatName(TImageFormat format) {
  switch (format) {
    case TImageFormat::ifBmp: return "BMP";
    case TImageFormat::ifIco: return "ICO";
    case TImageFormat::ifCur: return "CUR";
    case TImageFormat::ifJpeg: return "JPEG";
    case TImageFormat::ifPng: return "PNG";
    case TImageFormat::ifEmf: return "EMF";
    case TImageFormat::ifWmf: return "WMF";
    case TImageFormat::ifUnknown: break;
  }
  // ifUnknown, and any value outside the listed enumerators, ends up here.
  return "unknown";
}

namespace detail {

void Fail(const char* format, const std::string& what) {
  throw EInvalidGraphic(std::string("Invalid ") + format + ": " + what);
}

// For example, with outer "BMP": "Invalid PNG: bad CRC" gives "PNG data: bad CRC", "Invalid BMP:
// x" gives "x", and text that does not start with "Invalid " or has no ": " is returned unchanged.
std::string NestedMessage(const char* outerFormat, const std::string& inner) {
  const std::string prefix = "Invalid ";
  std::size_t colon = inner.find(": ");
  if (inner.rfind(prefix, 0) != 0 || colon == std::string::npos) return inner;
  std::string format = inner.substr(prefix.size(), colon - prefix.size());
  std::string rest = inner.substr(colon + 2);
  return format == outerFormat ? rest : format + " data: " + rest;
}

Image MakeImage(const char* format, std::int64_t width, std::int64_t height, std::uint32_t fill) {
  CheckDecodedSize(format, width, height);
  return Allocate(width, height, fill);
}

void CheckDecodedSize(const char* format, std::int64_t width, std::int64_t height) {
  CheckDecodedSize(format, width, height, height);
}

// The budget is consulted only for sides within the ceilings. Negative or oversized sides get
// CheckImageSize's message instead. For example, a declared height of 64 with decodedHeight 32
// charges the budget for 32 rows, while the ceilings still see 64.
void CheckDecodedSize(const char* format, std::int64_t width, std::int64_t height, std::int64_t decodedHeight) {
  // The budget speaks first: it is the limit a host sets and can act on.
  if (width >= 0 && height >= 0 && width <= kMaxImageSide && height <= kMaxImageSide)
    CheckDecodedPixels(format, width, decodedHeight);
  CheckImageSize(format, width, height);
}

void CheckImageConsistent(const char* format, const Image& image) {
  CheckImageSize(format, image.Width, image.Height);
  // Both sides are non-negative after CheckImageSize, so the conversions do not wrap and the
  // product is exact.
  std::uint64_t expected = static_cast<std::uint64_t>(image.Width) * static_cast<std::uint64_t>(image.Height);
  if (image.Pixels.size() != expected)
    throw EInvalidGraphic(std::string("Cannot write ") + format + ": the picture holds " +
                          std::to_string(image.Pixels.size()) + " pixels instead of " + std::to_string(expected));
}

std::vector<std::uint8_t> ReadExactly(TStream& stream, const char* format, std::int64_t count) {
  // The count is compared with what the stream holds before allocating, so a length larger than
  // the stream fails without allocating memory.
  if (count < 0 || count > stream.Remaining()) Fail(format, "the data end before the picture does");
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  stream.ReadBuffer(bytes.data(), count);
  return bytes;
}

std::vector<std::uint8_t> ReadRemaining(TStream& stream, const char* format, std::int64_t limit) {
  std::int64_t count = stream.Remaining();
  // The limit is tested before anything is read; count is then at most Remaining(), so
  // ReadExactly's bound check passes.
  if (count > limit) Fail(format, "the data exceed the limit of " + std::to_string(limit) + " bytes");
  return ReadExactly(stream, format, count);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName, const char* format) {
  TFileStream file(fileName, fmOpenRead);
  return ReadRemaining(file, format, kMaxEncodedBytes);
}

void WriteWholeFile(const std::string& fileName, std::span<const std::uint8_t> bytes) {
  TSafeFileStream file(fileName);
  file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  // Commit is reached only after the whole buffer has been written; an exception from WriteBuffer
  // skips it.
  file.Commit();
}

}  // namespace detail

}  // namespace vx::plat::imaging
