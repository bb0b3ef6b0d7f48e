// Internals shared by the codecs of this folder: error raising, bounds-checked
// little-endian reading of a byte buffer, pixel allocation and byte output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/core/byte_order.h"
#include "platform/imaging/image.h"

namespace vx::plat {
class TStream;
}

namespace vx::plat::imaging::detail {

// Raises EInvalidGraphic "Invalid <format>: <what>".
[[noreturn]] void Fail(const char* format, const std::string& what);

// The message of a picture nested in another, for the outer one's error:
// "Invalid PNG: x" inside a BMP reads "PNG data: x"; a message of the outer
// format loses its "Invalid <format>: " start.
std::string NestedMessage(const char* outerFormat, const std::string& inner);

// Reads little-endian values at absolute offsets of a buffer; any read that
// would leave the buffer raises "Invalid <format>: <what> lies outside the file".
class ByteReader {
public:
  ByteReader(std::span<const std::uint8_t> data, const char* format) : FData(data), FFormat(format) {}

  std::size_t Size() const { return FData.size(); }
  const std::uint8_t* Data() const { return FData.data(); }
  const char* Format() const { return FFormat; }
  // True when [offset, offset + count) lies inside the buffer (64-bit safe).
  bool Holds(std::uint64_t offset, std::uint64_t count) const {
    return offset <= FData.size() && count <= FData.size() - offset;
  }
  // Raises unless [offset, offset + count) lies inside the buffer.
  void Require(std::uint64_t offset, std::uint64_t count, const char* what) const {
    if (!Holds(offset, count)) Fail(FFormat, std::string(what) + " lies outside the file");
  }
  std::uint8_t U8(std::uint64_t offset, const char* what) const {
    Require(offset, 1, what);
    return FData[offset];
  }
  std::uint16_t U16(std::uint64_t offset, const char* what) const {
    Require(offset, 2, what);
    return LoadLE<std::uint16_t>(FData.data() + offset);
  }
  std::uint32_t U32(std::uint64_t offset, const char* what) const {
    Require(offset, 4, what);
    return LoadLE<std::uint32_t>(FData.data() + offset);
  }
  std::int32_t I32(std::uint64_t offset, const char* what) const {
    return static_cast<std::int32_t>(U32(offset, what));
  }
  std::span<const std::uint8_t> Sub(std::uint64_t offset, std::uint64_t count, const char* what) const {
    Require(offset, count, what);
    return FData.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  }

private:
  std::span<const std::uint8_t> FData;
  const char* FFormat;
};

// A decoded picture of the given size with every pixel set to fill, after
// CheckDecodedSize; allocation failure raises EOutOfMemory.
Image MakeImage(const char* format, std::int64_t width, std::int64_t height, std::uint32_t fill = 0xFF000000u);
// The checks of a size a file declares: the decoded-pixel budget
// (pixel_limit.h) for sides the codecs accept, then their ceilings
// (CheckImageSize). decodedHeight is the height of the picture the file
// decodes into, when the declared height counts more rows (an icon's mask).
void CheckDecodedSize(const char* format, std::int64_t width, std::int64_t height);
void CheckDecodedSize(const char* format, std::int64_t width, std::int64_t height, std::int64_t decodedHeight);

// Raises EInvalidGraphic unless image.Pixels holds exactly Width * Height pixels.
void CheckImageConsistent(const char* format, const Image& image);

// Reads everything from the stream's position to its end (at most limit bytes,
// else "Invalid <format>: the data exceed the limit of N bytes").
std::vector<std::uint8_t> ReadRemaining(TStream& stream, const char* format, std::int64_t limit);
// Reads exactly count bytes after checking them against what the stream holds.
std::vector<std::uint8_t> ReadExactly(TStream& stream, const char* format, std::int64_t count);
// Reads a whole file into memory.
std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName, const char* format);
// Writes bytes to a file through a safe (temporary-then-rename) stream.
void WriteWholeFile(const std::string& fileName, std::span<const std::uint8_t> bytes);

// The biggest encoded picture a stream reader accepts (2 GiB - 1: the size
// fields of the formats are 32-bit).
inline constexpr std::int64_t kMaxEncodedBytes = 0x7FFFFFFF;

}  // namespace vx::plat::imaging::detail
