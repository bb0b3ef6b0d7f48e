/*
 * Reads and writes BMP file images and bare DIBs, leaving the header parsing, colour tables and
 * pixel coding to the shared DIB helpers in detail. This code adds the 14-byte file header, whose
 * size field sits at offset 2 and pixel offset at offset 10, and works out where the pixel bits
 * start. Reading from a stream first reads only the headers and computes the file's extent from
 * them. It then rewinds, reads exactly that many bytes and decodes them from memory. Writing asks
 * EncodeDib for header and bits, and the file form puts a file header in front.
 */
#include "platform/imaging/bmp.h"

#include <algorithm>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/imaging/dib_private.h"

namespace vx::plat::imaging {

namespace {

using detail::ByteReader;
using detail::DibHeader;
using detail::Fail;

// Format name that ByteReader and Fail use to open their error messages.
constexpr const char* kBmp = "BMP";
// 'B','M', a 32-bit file size, 4 reserved bytes and the 32-bit pixel offset.
constexpr std::uint64_t kFileHeaderSize = 14;

void CheckSignature(std::span<const std::uint8_t> data) {
  if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') Fail(kBmp, "the \"BM\" signature is missing");
}

// Where the pixel bits start: bfOffBits, unless it points into the headers
// (some writers leave it 0), in which case right after the colour table.
std::uint64_t PixelOffset(const ByteReader& r, const DibHeader& h) {
  // With a 40-byte info header, any offset below 54 points into the headers, so the pixels are
  // taken to start right after the colour table. An offset equal to the data size is accepted and
  // leaves no pixel bytes.
  std::uint64_t offBits = r.U32(10, "file header");
  if (offBits < kFileHeaderSize + h.headerSize) offBits = h.tableEnd;
  if (offBits > r.Size()) Fail(kBmp, "pixel data lie outside the file");
  return offBits;
}

// Old OS/2 files may store fewer colours than the depth allows; their pixel
// offset then ends the table.
void TrimCoreTable(const ByteReader& r, DibHeader& h) {
  std::uint64_t offBits = r.U32(10, "file header");
  // Only 3-byte core tables are trimmed, and only when the pixel offset falls inside [tableOffset,
  // tableEnd).
  if (!h.coreTable || offBits < h.tableOffset || offBits >= h.tableEnd) return;
  // Example: table at 26 and offset 74 give (74 - 26) / 3 = 16 entries ending at 74; a remainder
  // that is not a whole entry is dropped.
  h.tableEntries = (offBits - h.tableOffset) / 3;
  h.tableEnd = h.tableOffset + h.tableEntries * 3;
}

// How many bytes the pixel bits take, as the headers say; 0 when unknown
// (compressed bits without a size).
std::uint64_t DeclaredPixelBytes(const DibHeader& h) {
  // For uncompressed and bit-field data the size follows from width, height and depth; for
  // run-length or embedded data only biSizeImage can give it, and it may be 0.
  if (h.compression == detail::kBiRgb || h.compression == detail::kBiBitfields ||
      h.compression == detail::kBiAlphaBitfields)
    return detail::DibPixelBytes(h);
  return h.sizeImage;
}

// The number of bytes a bitmap file image occupies, from its headers: its
// size field when that covers everything the headers need, else what they need.
std::uint64_t FileExtent(const ByteReader& r, const DibHeader& h, std::uint64_t available) {
  // Like PixelOffset, a pixel offset inside the headers is replaced by the end of the colour
  // table.
  std::uint64_t bfSize = r.U32(2, "file header");
  std::uint64_t offBits = r.U32(10, "file header");
  if (offBits < kFileHeaderSize + h.headerSize) offBits = h.tableEnd;
  std::uint64_t pixelBytes = DeclaredPixelBytes(h);
  // An empty picture skips this branch, so a zero pixel size is not an error for it.
  if (pixelBytes == 0 && h.width > 0 && h.height > 0) {
    // Compressed bits of unknown size: only the file's size field can tell.
    if (bfSize <= offBits || bfSize > available) Fail(kBmp, "the compressed pixel data have no size");
    return bfSize;
  }
  // Example: offset 54 and 800 pixel bytes need 854; with bfSize 1000 and 2000 bytes available the
  // extent is 1000, but with bfSize 3000 or 500 it is 854.
  std::uint64_t needed = std::max(offBits + pixelBytes, h.tableEnd);
  return (bfSize >= needed && bfSize <= available) ? bfSize : needed;
}

// Every depth except bdSource has a value equal to its bit count.
std::uint16_t BitCountOf(TBmpDepth depth) { return static_cast<std::uint16_t>(depth); }

}  // namespace

// The DIB header starts after the 14-byte file header; the table is trimmed before the palette is
// read so that ReadDibPalette sees the corrected entry count.
Image ReadBmp(std::span<const std::uint8_t> data) {
  CheckSignature(data);
  ByteReader r(data, kBmp);
  r.Require(0, kFileHeaderSize, "file header");
  DibHeader h = detail::ParseDibHeader(r, kFileHeaderSize);
  TrimCoreTable(r, h);
  std::vector<std::uint32_t> palette = detail::ReadDibPalette(r, h);
  std::uint64_t offset = PixelOffset(r, h);
  return detail::DecodeDibPixels(kBmp, h, palette, data.subspan(static_cast<std::size_t>(offset)));
}

Image ReadBmp(TStream& stream) {
  // Kept so that every failure, including one thrown by the reads, puts the stream back where it
  // was.
  std::int64_t start = stream.GetPosition();
  try {
    std::int64_t available = stream.Remaining();
    // The headers (with room for masks after a 40-byte header) tell the extent.
    std::int64_t headBytes = std::min<std::int64_t>(available, kFileHeaderSize + detail::kV5HeaderSize + 16);
    std::vector<std::uint8_t> head = detail::ReadExactly(stream, kBmp, headBytes);
    CheckSignature(head);
    ByteReader r(head, kBmp);
    r.Require(0, kFileHeaderSize, "file header");
    DibHeader h = detail::ParseDibHeader(r, kFileHeaderSize);
    TrimCoreTable(r, h);
    // Checked before the second read, so a short stream fails without reading the rest.
    std::uint64_t extent = FileExtent(r, h, static_cast<std::uint64_t>(available));
    if (extent > static_cast<std::uint64_t>(available)) Fail(kBmp, "the data end before the picture does");
    // The head bytes were already consumed; rewinding lets the whole image be read in one piece,
    // which also leaves the stream just past it.
    stream.SetPosition(start);
    std::vector<std::uint8_t> bytes = detail::ReadExactly(stream, kBmp, static_cast<std::int64_t>(extent));
    return ReadBmp(bytes);
  } catch (...) {
    stream.SetPosition(start);
    throw;
  }
}

Image ReadBmpFile(const std::string& fileName) { return ReadBmp(detail::ReadWholeFile(fileName, kBmp)); }

// A packed DIB has no file header, so the header is parsed at 0 and the pixel bits start where the
// colour table ends.
Image ReadDib(std::span<const std::uint8_t> packed) {
  ByteReader r(packed, kBmp);
  DibHeader h = detail::ParseDibHeader(r, 0);
  std::vector<std::uint32_t> palette = detail::ReadDibPalette(r, h);
  return detail::DecodeDibPixels(kBmp, h, palette, packed.subspan(static_cast<std::size_t>(h.tableEnd)));
}

// The bits arrive in their own buffer, so the end of the table only matters for parsing the
// header.
Image ReadDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits) {
  ByteReader r(info, kBmp);
  DibHeader h = detail::ParseDibHeader(r, 0);
  std::vector<std::uint32_t> palette = detail::ReadDibPalette(r, h);
  return detail::DecodeDibPixels(kBmp, h, palette, bits);
}

std::size_t DibBitsOffset(std::span<const std::uint8_t> packed) {
  ByteReader r(packed, kBmp);
  DibHeader h = detail::ParseDibHeader(r, 0);
  // The offset is returned only when it lies within the packed data.
  if (h.tableEnd > packed.size()) Fail(kBmp, "colour table larger than the file");
  return static_cast<std::size_t>(h.tableEnd);
}

std::int64_t DibStride(std::int32_t width, std::int32_t bitsPerPixel) {
  // Non-positive widths and depths give 0 without being converted to unsigned.
  if (width <= 0 || bitsPerPixel <= 0) return 0;
  return static_cast<std::int64_t>(
      detail::DibRowBytes(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(bitsPerPixel)));
}

std::uint16_t ResolveBmpDepth(const Image& image, TBmpDepth depth) {
  // An explicit depth wins; bdSource only keeps a depth that the writer supports, so a source
  // depth of 2 or 48 becomes 24.
  if (depth != TBmpDepth::bdSource) return BitCountOf(depth);
  switch (image.SourceBitDepth) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return image.SourceBitDepth;
    default: return 24;
  }
}

// The last argument is true for top-down rows, which EncodeDib writes with a negative height.
std::vector<std::uint8_t> WriteDib(const Image& image, TBmpDepth depth, TRowOrder order) {
  detail::EncodedDib dib = detail::EncodeDib(kBmp, image, ResolveBmpDepth(image, depth), order == TRowOrder::roTopDown);
  std::vector<std::uint8_t> out;
  out.reserve(dib.header.size() + dib.bits.size());
  out.insert(out.end(), dib.header.begin(), dib.header.end());
  out.insert(out.end(), dib.bits.begin(), dib.bits.end());
  return out;
}

std::vector<std::uint8_t> WriteBmp(const Image& image, TBmpDepth depth, TRowOrder order) {
  detail::EncodedDib dib = detail::EncodeDib(kBmp, image, ResolveBmpDepth(image, depth), order == TRowOrder::roTopDown);
  // The bits start right after the file header and the header bytes that EncodeDib returned.
  std::uint64_t offBits = kFileHeaderSize + dib.header.size();
  std::uint64_t fileSize = offBits + dib.bits.size();
  // bfSize is a 32-bit field, so any larger image is refused before the buffer is reserved.
  if (fileSize > 0xFFFFFFFFu) throw EInvalidGraphic("Cannot write BMP: the picture is too large for a bitmap file");
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(fileSize));
  // The fields are written little-endian in the layout that ReadBmp parses: signature, size,
  // reserved, offset.
  AppendLE<std::uint8_t>(out, 'B');
  AppendLE<std::uint8_t>(out, 'M');
  AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(fileSize));
  AppendLE<std::uint32_t>(out, 0);  // reserved
  AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(offBits));
  out.insert(out.end(), dib.header.begin(), dib.header.end());
  out.insert(out.end(), dib.bits.begin(), dib.bits.end());
  return out;
}

void WriteBmp(TStream& stream, const Image& image, TBmpDepth depth, TRowOrder order) {
  // The whole image is encoded in memory first, so nothing reaches the stream if encoding throws.
  std::vector<std::uint8_t> bytes = WriteBmp(image, depth, order);
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void WriteBmpFile(const std::string& fileName, const Image& image, TBmpDepth depth, TRowOrder order) {
  detail::WriteWholeFile(fileName, WriteBmp(image, depth, order));
}

}  // namespace vx::plat::imaging
