/*
 * Reads and writes icon and cursor files: a 6-byte header, a directory of 16-byte entries, and
 * images stored either as PNG files or as DIBs followed by a 1-bit AND mask. Reading validates the
 * directory and totals each image's claimed pixel count against the decoded-pixel limit before
 * decoding it. Each image is then decoded through the shared DIB or PNG code, and any error is
 * tagged with the image's number. Writing checks and encodes every image first, so that sizes are
 * known, then writes the directory with running offsets, followed by the image data in the same
 * order.
 */
#include "platform/imaging/ico.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/imaging/dib_private.h"
#include "platform/imaging/pixel_limit.h"
#include "platform/imaging/png.h"

namespace vx::plat::imaging {

namespace {

using detail::ByteReader;
using detail::DibHeader;
using detail::Fail;

constexpr const char* kIco = "ICO";
constexpr std::uint64_t kDirHeaderSize = 6;
constexpr std::uint64_t kDirEntrySize = 16;
constexpr std::int32_t kMaxIconSide = 256;

struct DirEntry {
  // For cursors these two fields hold the hot spot; for icons they hold planes and bit count,
  // which reading ignores.
  std::uint16_t planesOrHotX;
  std::uint16_t bitCountOrHotY;
  std::uint32_t bytes;
  std::uint32_t offset;
};

struct Directory {
  TIconKind kind;
  std::vector<DirEntry> entries;
  std::uint64_t extent;  // end of the last byte any image uses
};

std::string ImageName(std::size_t index) { return "image " + std::to_string(index + 1); }

// Reads the directory; every image must lie inside `available` bytes.
Directory ReadDirectory(const ByteReader& r, std::uint64_t available) {
  r.Require(0, kDirHeaderSize, "directory");
  std::uint16_t type = r.U16(2, "directory");
  // The first word must be 0, and the type must be 1 (icon) or 2 (cursor).
  if (r.U16(0, "directory") != 0 || (type != 1 && type != 2)) Fail(kIco, "not an icon or cursor file");
  std::uint16_t count = r.U16(4, "directory");
  if (count == 0) Fail(kIco, "the file holds no images");
  // count is at most 65535, so count * 16 cannot overflow.
  if (!r.Holds(kDirHeaderSize, count * kDirEntrySize)) Fail(kIco, "directory larger than the file");
  // extent starts at the directory's end, so the stream reader always reads the whole directory.
  Directory dir{type == 2 ? TIconKind::ikCursor : TIconKind::ikIcon, {}, kDirHeaderSize + count * kDirEntrySize};
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t at = kDirHeaderSize + i * kDirEntrySize;
    // Only the two 16-bit fields, the size and the offset are read; the entry's width, height and
    // colour-count bytes are not used.
    DirEntry e{r.U16(at + 4, "directory"), r.U16(at + 6, "directory"), r.U32(at + 8, "directory"),
               r.U32(at + 12, "directory")};
    // The end is summed in 64 bits, so an offset near 2^32 plus a size cannot wrap around and pass
    // the bounds check.
    std::uint64_t end = std::uint64_t{e.offset} + e.bytes;
    if (e.bytes == 0) Fail(kIco, ImageName(i) + " is empty");
    if (end > available) Fail(kIco, ImageName(i) + " lies outside the file");
    dir.extent = std::max(dir.extent, end);
    dir.entries.push_back(e);
  }
  return dir;
}

bool IsPngData(std::span<const std::uint8_t> data) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return data.size() >= 8 && std::equal(kSignature, kSignature + 8, data.begin());
}

std::uint32_t BigEndian32(std::span<const std::uint8_t> d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}

// The pixel count an image will need, known before decoding it, so that a
// file of many large images cannot exhaust memory.
std::uint64_t ClaimedPixels(std::span<const std::uint8_t> data) {
  // For PNG, the width and height are the big-endian words at 16 and 20 in the header chunk, after
  // the 8-byte signature and the chunk's length and type. Data too short to hold them claim 0
  // pixels and are left to the PNG decoder.
  if (IsPngData(data)) return data.size() >= 24 ? std::uint64_t{BigEndian32(data, 16)} * BigEndian32(data, 20) : 0;
  ByteReader r(data, kIco);
  // A DIB header's height counts colour and mask rows, so the picture has half that many rows.
  DibHeader h = detail::ParseDibHeader(r, 0, detail::TDibRows::drIconWithMask);
  return static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height / 2);
}

std::vector<std::uint8_t> MaskFromAlpha(const Image& color) {
  std::vector<std::uint8_t> mask(color.Pixels.size(), 0);
  // A 1 marks a transparent pixel, and only alpha 0 counts as transparent. Without meaningful
  // alpha, every pixel is opaque.
  if (color.Alpha == TAlphaMode::amStraight)
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = PixelAlpha(color.Pixels[i]) == 0 ? 1 : 0;
  return mask;
}

IconImage DecodePngImage(std::span<const std::uint8_t> data) {
  IconImage icon;
  icon.Color = ReadPng(data);
  icon.Mask = MaskFromAlpha(icon.Color);
  // PNG images are reported as 32-bit, whatever depth the PNG itself has.
  icon.BitDepth = 32;
  icon.Encoding = TIconEncoding::iePng;
  return icon;
}

// A bitmap image: info header with twice the height (colour rows, then mask
// rows), colour table, colour bits, then the 1-bit AND mask, all bottom-up
// unless the height is negative.
IconImage DecodeBitmapImage(std::span<const std::uint8_t> data) {
  ByteReader r(data, kIco);
  DibHeader h = detail::ParseDibHeader(r, 0, detail::TDibRows::drIconWithMask);
  // Icon bitmaps may be plain or bit-field; run-length and embedded data are rejected.
  if (h.compression != detail::kBiRgb && h.compression != detail::kBiBitfields)
    Fail(kIco, "compression " + std::to_string(h.compression) + " is not used in icons");
  // From here on, height counts the colour rows only, so the decoder and the mask read both use
  // the picture's true height.
  h.height /= 2;
  if (h.width == 0 || h.height == 0) Fail(kIco, "an icon image has no pixels");
  std::vector<std::uint32_t> palette = detail::ReadDibPalette(r, h);
  std::uint64_t colourBytes = detail::DibPixelBytes(h);
  // The colour bits are checked against this image's own bytes before decoding.
  if (!r.Holds(h.tableEnd, colourBytes)) Fail(kIco, "pixel data larger than the file");

  IconImage icon;
  icon.Color = detail::DecodeDibPixels(kIco, h, palette, data.subspan(static_cast<std::size_t>(h.tableEnd)));
  icon.BitDepth = h.bitCount;
  std::uint64_t maskOffset = h.tableEnd + colourBytes;
  // Mask rows hold 1 bit a pixel, padded to 4 bytes: 20 pixels take 4 bytes a row.
  std::uint64_t maskStride = detail::DibRowBytes(static_cast<std::uint64_t>(h.width), 1);
  if (!r.Holds(maskOffset, maskStride * static_cast<std::uint64_t>(h.height))) {
    // Some writers leave out the mask of alpha images; the alpha tells it.
    if (h.bitCount != 32) Fail(kIco, "the mask lies outside the file");
    icon.Mask = MaskFromAlpha(icon.Color);
    return icon;
  }
  icon.Mask.assign(icon.Color.Pixels.size(), 0);
  for (std::int64_t row = 0; row < h.height; ++row) {
    const std::uint8_t* src = data.data() + maskOffset + static_cast<std::uint64_t>(row) * maskStride;
    // Mask rows follow the same order as the colour rows.
    std::int64_t y = h.topDown ? row : h.height - 1 - row;
    for (std::int64_t x = 0; x < h.width; ++x)
      icon.Mask[static_cast<std::size_t>(y * h.width + x)] = (src[x / 8] >> (7 - x % 8)) & 1;
  }
  return icon;
}

// "Invalid ICO: image 2: colour table larger than the file".
[[noreturn]] void FailInImage(std::size_t index, const std::string& inner) {
  Fail(kIco, ImageName(index) + ": " + detail::NestedMessage(kIco, inner));
}

IconFile DecodeIco(std::span<const std::uint8_t> data) {
  ByteReader r(data, kIco);
  Directory dir = ReadDirectory(r, data.size());
  IconFile file;
  file.Kind = dir.kind;
  std::uint64_t totalPixels = 0;
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    const DirEntry& e = dir.entries[i];
    std::span<const std::uint8_t> bytes = data.subspan(e.offset, e.bytes);
    try {
      // Each image's claimed pixels are added before it is decoded, so the limit stops a file
      // before the images are built. Failures inside the try, the limit included, are rethrown
      // with the image number by FailInImage.
      totalPixels += ClaimedPixels(bytes);
      if (totalPixels > static_cast<std::uint64_t>(GetDecodedPixelLimit()))
        Fail(kIco, "the images together hold " + std::to_string(totalPixels) +
                       " pixels, more than the decoded-pixel limit of " + DecodedPixelLimitText());
      IconImage icon = IsPngData(bytes) ? DecodePngImage(bytes) : DecodeBitmapImage(bytes);
      // A cursor's hot spot comes from its directory entry, not from the image data.
      if (file.Kind == TIconKind::ikCursor) icon.HotSpot = TPoint{e.planesOrHotX, e.bitCountOrHotY};
      file.Images.push_back(std::move(icon));
    } catch (const EInvalidGraphic& error) {
      FailInImage(i, error.Message());
    }
  }
  return file;
}

// --- writing ---------------------------------------------------------------

void CheckIconImage(const IconImage& icon, std::size_t index) {
  detail::CheckImageConsistent(kIco, icon.Color);
  const Image& c = icon.Color;
  // Each side must be 1 to 256, since the directory stores each side in one byte, writing 256 as
  // 0.
  if (c.Empty() || c.Width > kMaxIconSide || c.Height > kMaxIconSide)
    throw EInvalidGraphic("Cannot write ICO: " + ImageName(index) + " is " + std::to_string(c.Width) + " x " +
                          std::to_string(c.Height) + " pixels; icon images have 1 to 256 pixels a side");
  if (!icon.Mask.empty() && icon.Mask.size() != c.Pixels.size())
    throw EInvalidGraphic("Cannot write ICO: the mask of " + ImageName(index) + " does not match its size");
  std::uint16_t d = icon.BitDepth;
  // 16 bits is not accepted for bitmap images. PNG images skip this check, since they are always
  // written as RGBA.
  if (icon.Encoding == TIconEncoding::ieBitmap && d != 1 && d != 4 && d != 8 && d != 24 && d != 32)
    throw EInvalidGraphic("Cannot write ICO: " + ImageName(index) + " has " + std::to_string(d) +
                          " bits per pixel; icons hold 1, 4, 8, 24 or 32");
}

// The colour image as written: alpha follows the mask where the picture has
// none (so that readers which trust alpha agree with the mask), and
// transparent pixels are black below 32 bits (AND-then-XOR leaves the screen).
Image PrepareColour(const IconImage& icon, const std::vector<std::uint8_t>& mask) {
  Image c = icon.Color;
  // 32-bit and PNG images keep alpha; at other depths only the mask shows transparency.
  bool keepsAlpha = icon.BitDepth == 32 || icon.Encoding == TIconEncoding::iePng;
  bool ownAlpha = c.Alpha == TAlphaMode::amStraight;
  for (std::size_t i = 0; i < c.Pixels.size(); ++i) {
    bool transparent = mask[i] != 0;
    std::uint32_t& p = c.Pixels[i];
    if (keepsAlpha) {
      // A picture without its own alpha takes it from the mask: 0 where transparent, 255
      // elsewhere.
      if (!ownAlpha) p = (p & 0x00FFFFFFu) | (transparent ? 0u : 0xFF000000u);
      // PNG has no separate mask, so a transparent pixel must have alpha 0 even when the picture's
      // own alpha says otherwise.
      if (transparent && icon.Encoding == TIconEncoding::iePng) p &= 0x00FFFFFFu;
    } else if (transparent) {
      p = 0xFF000000u;
    }
  }
  c.Alpha = keepsAlpha ? TAlphaMode::amStraight : TAlphaMode::amIgnored;
  return c;
}

std::vector<std::uint8_t> EncodeMask(const std::vector<std::uint8_t>& mask, std::int32_t width, std::int32_t height) {
  std::uint64_t stride = detail::DibRowBytes(static_cast<std::uint64_t>(width), 1);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride * static_cast<std::uint64_t>(height)), 0);
  for (std::int32_t y = 0; y < height; ++y) {
    // Mask rows are written bottom-up to match the colour rows EncodeDib writes with topDown
    // false. Bits run from 0x80 for pixel 0.
    std::uint8_t* dst = bits.data() + static_cast<std::uint64_t>(height - 1 - y) * stride;
    for (std::int32_t x = 0; x < width; ++x)
      if (mask[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)])
        dst[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
  }
  return bits;
}

std::vector<std::uint8_t> EncodeImage(const IconImage& icon) {
  // Without an explicit mask, the mask comes from alpha, so pixels with alpha 0 become
  // transparent.
  std::vector<std::uint8_t> mask = icon.Mask.empty() ? MaskFromAlpha(icon.Color) : icon.Mask;
  Image colour = PrepareColour(icon, mask);
  if (icon.Encoding == TIconEncoding::iePng) return WritePng(colour, TPngChannels::pcRgba);

  // The FourthByte layout keeps the header at 40 bytes, which the fixed offsets below rely on.
  detail::EncodedDib dib = detail::EncodeDib(kIco, colour, icon.BitDepth, false, detail::DibAlphaLayout::FourthByte);
  std::vector<std::uint8_t> maskBits = EncodeMask(mask, colour.Width, colour.Height);
  // The header counts colour and mask rows together.
  StoreLE<std::uint32_t>(dib.header.data() + 8, static_cast<std::uint32_t>(colour.Height) * 2u);
  // Offset 8 is the header's height field and offset 20 its image size, which now counts the mask
  // bytes too.
  StoreLE<std::uint32_t>(dib.header.data() + 20, static_cast<std::uint32_t>(dib.bits.size() + maskBits.size()));
  std::vector<std::uint8_t> out = std::move(dib.header);
  out.insert(out.end(), dib.bits.begin(), dib.bits.end());
  out.insert(out.end(), maskBits.begin(), maskBits.end());
  return out;
}

// Colours a bitmap image's table holds, as the directory states them (0 = 256 or more).
std::uint8_t DirectoryColourCount(const IconImage& icon, std::span<const std::uint8_t> encoded) {
  if (icon.Encoding == TIconEncoding::iePng || icon.BitDepth > 8) return 0;
  std::uint32_t used;
  // Offset 32 of the 40-byte header is the colours-used field that EncodeDib set to the table
  // size. A full 256-entry table does not fit a byte and is written as 0.
  std::memcpy(&used, encoded.data() + 32, 4);
  return used >= 256 ? 0 : static_cast<std::uint8_t>(used);
}

}  // namespace

IconFile ReadIco(std::span<const std::uint8_t> data) { return DecodeIco(data); }

IconFile ReadIco(TStream& stream) {
  std::int64_t start = stream.GetPosition();
  try {
    std::int64_t available = stream.Remaining();
    // The count is read first, so only the directory is read before ReadDirectory checks every
    // entry against the bytes remaining.
    std::vector<std::uint8_t> head = detail::ReadExactly(stream, kIco, std::min<std::int64_t>(available, 6));
    ByteReader headReader(head, kIco);
    std::uint64_t count = headReader.U16(4, "directory");
    stream.SetPosition(start);
    std::vector<std::uint8_t> dirBytes = detail::ReadExactly(
        stream, kIco, std::min<std::int64_t>(available, static_cast<std::int64_t>(6 + count * kDirEntrySize)));
    Directory dir = ReadDirectory(ByteReader(dirBytes, kIco), static_cast<std::uint64_t>(available));
    stream.SetPosition(start);
    // Only bytes up to the last one any image uses are read, which leaves the stream just after
    // them on success.
    std::vector<std::uint8_t> bytes = detail::ReadExactly(stream, kIco, static_cast<std::int64_t>(dir.extent));
    return DecodeIco(bytes);
  } catch (...) {
    // On any failure the stream goes back to where it started before the exception continues.
    stream.SetPosition(start);
    throw;
  }
}

IconFile ReadIcoFile(const std::string& fileName) { return ReadIco(detail::ReadWholeFile(fileName, kIco)); }

std::size_t PickIconImage(const IconFile& file, std::int32_t size, std::uint16_t bitDepth) {
  if (file.Images.empty()) throw EInvalidGraphic("The icon holds no images");
  // Scores compare as tuples, lowest first: first the distance from the wanted size, then the
  // larger picture on a tie, then the depth rank. The rank is 0 for an exact depth, 1 plus the gap
  // for a lower one and 1000 plus the depth for a higher one; so when 8 bits are wanted, a 4-bit
  // image (rank 5) beats a 24-bit one (rank 1024).
  auto score = [&](const IconImage& icon) {
    std::int64_t w = icon.Color.Width, h = icon.Color.Height;
    std::int64_t distance = std::abs(w - size) + std::abs(h - size);
    std::int64_t depth = icon.BitDepth;
    std::int64_t depthRank = depth == bitDepth ? 0 : depth < bitDepth ? 1 + (bitDepth - depth) : 1000 + depth;
    return std::make_tuple(distance, -(w + h), depthRank);
  };
  std::size_t best = 0;
  // The strict comparison keeps the earliest image when scores are equal.
  for (std::size_t i = 1; i < file.Images.size(); ++i)
    if (score(file.Images[i]) < score(file.Images[best])) best = i;
  return best;
}

IconImage MakeIconImage(const Image& color) {
  IconImage icon;
  icon.Color = color;
  icon.Mask = MaskFromAlpha(color);
  icon.BitDepth = 32;
  return icon;
}

std::vector<std::uint8_t> WriteIco(const IconFile& file) {
  if (file.Images.empty() || file.Images.size() > 0xFFFF)
    throw EInvalidGraphic("Cannot write ICO: a file holds 1 to 65535 images");
  std::vector<std::vector<std::uint8_t>> encoded;
  for (std::size_t i = 0; i < file.Images.size(); ++i) {
    // Every image is checked and encoded before the directory is written, because each entry needs
    // its image's encoded size.
    CheckIconImage(file.Images[i], i);
    encoded.push_back(EncodeImage(file.Images[i]));
  }
  std::vector<std::uint8_t> out;
  AppendLE<std::uint16_t>(out, 0);
  AppendLE<std::uint16_t>(out, static_cast<std::uint16_t>(file.Kind));
  AppendLE<std::uint16_t>(out, static_cast<std::uint16_t>(file.Images.size()));
  // Image data start right after the directory.
  std::uint64_t offset = kDirHeaderSize + kDirEntrySize * file.Images.size();
  for (std::size_t i = 0; i < file.Images.size(); ++i) {
    const IconImage& icon = file.Images[i];
    bool cursor = file.Kind == TIconKind::ikCursor;
    AppendLE<std::uint8_t>(out, static_cast<std::uint8_t>(icon.Color.Width & 0xFF));  // 256 is written as 0
    AppendLE<std::uint8_t>(out, static_cast<std::uint8_t>(icon.Color.Height & 0xFF));
    AppendLE<std::uint8_t>(out, DirectoryColourCount(icon, encoded[i]));
    AppendLE<std::uint8_t>(out, 0);
    // Icons write planes 1 and the bit count, with 32 for PNG images; cursors write the hot spot
    // in these fields instead.
    AppendLE<std::uint16_t>(out, cursor ? static_cast<std::uint16_t>(icon.HotSpot.x) : 1);
    AppendLE<std::uint16_t>(out, cursor ? static_cast<std::uint16_t>(icon.HotSpot.y)
                               : (icon.Encoding == TIconEncoding::iePng ? 32 : icon.BitDepth));
    AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(encoded[i].size()));
    AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(offset));
    offset += encoded[i].size();
  }
  // offset now equals the file size; if it fits in 32 bits, every offset and size written above
  // fits too.
  if (offset > 0xFFFFFFFFu) throw EInvalidGraphic("Cannot write ICO: the images are too large for one file");
  for (const auto& bytes : encoded) out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

void WriteIco(TStream& stream, const IconFile& file) {
  std::vector<std::uint8_t> bytes = WriteIco(file);
  stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void WriteIcoFile(const std::string& fileName, const IconFile& file) {
  detail::WriteWholeFile(fileName, WriteIco(file));
}

}  // namespace vx::plat::imaging
