/*
 * Reads and writes the device-independent bitmap form shared by the bitmap and icon codecs.
 * ParseDibHeader reads any supported header version, checks the picture size and compression,
 * reads bit-field masks and locates the colour table. ReadDibPalette then reads that table, and
 * DecodeDibPixels turns the pixel bits into an Image through the run-length, embedded JPEG/PNG or
 * uncompressed row decoders. The DibHeader is the shared state: tableOffset is set by the parser
 * and moved past separate masks before the table is located, so these steps must run in that
 * order. EncodeDib goes the other way: it chooses a colour table, writes a 40-byte or version-5
 * header, and packs rows bottom-up unless asked for top-down.
 */
#include <algorithm>
#include <bit>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/exceptions.h"
#include "platform/imaging/dib_private.h"
#include "platform/imaging/jpeg.h"
#include "platform/imaging/png.h"

namespace vx::plat::imaging::detail {

namespace {

// Only these depths have row decoders. ValidateCompression rejects any other depth unless the
// pixels are an embedded JPEG or PNG.
bool IsSupportedBitCount(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// A mask with a gap ("0x0F0F") cannot be read as one number.
bool IsContiguous(std::uint32_t mask) {
  if (mask == 0) return true;
  // Shifts the lowest set bit down to bit 0; a single run of ones plus one is then a power of two
  // with no bits in common with it. For example, 0x03E0 gives 0x1F, and 0x1F & 0x20 = 0, so it
  // passes; 0x0F0F gives 0x0F0F & 0x0F10 = 0x0F00, so it fails. A zero mask (no channel) counts as
  // contiguous.
  std::uint32_t shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;
}

// These are the masks used when the file gives none: 5-5-5 at 16 bits and 8-8-8 at 32 bits, with
// no alpha mask. Other depths keep the header's zero masks.
void DefaultMasks(DibHeader& h) {
  if (h.bitCount == 16)
    h.masks = {0x7C00u, 0x03E0u, 0x001Fu, 0};
  else if (h.bitCount == 32)
    h.masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0};
}

// The 12-byte header holds unsigned 16-bit width and height, so neither can be negative and rows
// are always bottom-up. Compression stays kBiRgb, and coreTable makes colour-table entries three
// bytes.
void ParseCoreHeader(const ByteReader& r, std::uint64_t offset, DibHeader& h) {
  r.Require(offset, kCoreHeaderSize, "info header");
  h.width = r.U16(offset + 4, "info header");
  h.height = r.U16(offset + 6, "info header");
  h.bitCount = r.U16(offset + 10, "info header");
  h.coreTable = true;
}

// Headers of 16 bytes and more share the layout of the 40-byte header for the
// fields they hold; shorter OS/2 2.x headers leave the rest zero.
void ParseInfoHeader(const ByteReader& r, std::uint64_t offset, DibHeader& h) {
  // The whole declared header size is required, not just the fields read, so a truncated V4 or V5
  // header fails here.
  r.Require(offset, h.headerSize, "info header");
  std::int32_t width = r.I32(offset + 4, "info header");
  std::int32_t height = r.I32(offset + 8, "info header");
  if (width < 0) Fail(r.Format(), "the image width " + std::to_string(width) + " is negative");
  h.width = width;
  // A negative height marks rows stored top-down. The magnitude is taken in 64 bits, so even -2^31
  // gives a positive height.
  h.topDown = height < 0;
  h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
  h.bitCount = r.U16(offset + 14, "info header");
  if (h.headerSize >= kInfoHeaderSize) {
    h.compression = r.U32(offset + 16, "info header");
    h.sizeImage = r.U32(offset + 20, "info header");
    h.colorsUsed = r.U32(offset + 32, "info header");
  }
}

// The 16- and 64-byte sizes are treated as OS/2 2.x headers: they get no masks inside the header,
// no alpha field, and only compression codes up to RLE4.
bool IsOs2Header(std::uint32_t size) { return size == 16 || size == 64; }

// A header of 56 bytes or more has a field for the alpha mask even without
// bit-field compression; a writer that fills it in means the fourth byte.
bool DeclaresAlpha(const ByteReader& r, std::uint64_t offset, const DibHeader& h) {
  // The alpha mask field lies at offset 52. It is read only for plain 32-bit RGB, since under
  // bit-field compression ReadMasks reads it instead.
  if (h.bitCount != 32 || h.compression != kBiRgb || IsOs2Header(h.headerSize) || h.headerSize < 56) return false;
  return r.U32(offset + 52, "info header") != 0;
}

void ValidateCompression(const ByteReader& r, DibHeader& h) {
  const char* format = r.Format();
  if (IsOs2Header(h.headerSize) && h.compression > kBiRle4)
    Fail(format, "OS/2 compression " + std::to_string(h.compression) + " is not supported");
  // Because the check below is skipped here, embedded data pass with any bit count, 0 included.
  if (h.compression == kBiJpeg || h.compression == kBiPng) return;  // the embedded file says its depth
  if (!IsSupportedBitCount(h.bitCount)) Fail(format, std::to_string(h.bitCount) + " bits per pixel are not supported");
  switch (h.compression) {
    case kBiRgb: return;
    case kBiRle8:
      if (h.bitCount != 8) Fail(format, "RLE8 compression needs 8 bits per pixel");
      return;
    case kBiRle4:
      if (h.bitCount != 4) Fail(format, "RLE4 compression needs 4 bits per pixel");
      return;
    case kBiBitfields:
    case kBiAlphaBitfields:
      if (h.bitCount != 16 && h.bitCount != 32) Fail(format, "bit-field compression needs 16 or 32 bits per pixel");
      return;
    default: Fail(format, "compression " + std::to_string(h.compression) + " is not supported");
  }
}

// Bit-field masks sit in the header from 52 bytes on, else right after a
// 40-byte header (three, or four with alpha bit fields).
void ReadMasks(const ByteReader& r, std::uint64_t offset, DibHeader& h) {
  // Defaults are set first, so that uncompressed 16-bit pixels decode through Channel with the
  // 5-5-5 layout even when the file has no masks.
  DefaultMasks(h);
  if (h.compression != kBiBitfields && h.compression != kBiAlphaBitfields) return;
  // A 40-byte or OS/2 header stores the masks after itself, ahead of the colour table. From 52
  // bytes on, the masks are header fields at offset 40.
  bool inHeader = h.headerSize >= 52 && !IsOs2Header(h.headerSize);
  std::uint64_t at = inHeader ? offset + 40 : offset + h.headerSize;
  // Four masks are read when an alpha mask exists: always for kBiAlphaBitfields, and for in-header
  // masks when the header reaches offset 56. Example: a 40-byte header with kBiBitfields reads 3
  // masks at offset+40 and moves the table 12 bytes on. A 108-byte header reads 4 masks inside
  // itself and leaves the table where it is.
  int count = (h.compression == kBiAlphaBitfields || (inHeader && h.headerSize >= 56)) ? 4 : 3;
  r.Require(at, 4u * static_cast<unsigned>(count), "colour mask");
  for (int i = 0; i < count; ++i)
    h.masks[static_cast<std::size_t>(i)] = r.U32(at + 4u * static_cast<unsigned>(i), "colour mask");
  if (count == 3) h.masks[3] = 0;
  if (!inHeader) h.tableOffset += 4u * static_cast<unsigned>(count);
  // Every mask, alpha included, must be one run of bits so that Channel can shift it down and
  // scale it.
  for (std::uint32_t m : h.masks)
    if (!IsContiguous(m)) Fail(r.Format(), "a colour mask is not contiguous");
  h.hasMasks = true;
}

void LocateColourTable(DibHeader& h) {
  std::uint64_t entrySize = h.coreTable ? 3 : 4;
  // Indexed depths have a table of colorsUsed entries, or 2^bitCount entries when colorsUsed is 0.
  // For example, 8 bits with colorsUsed 0 gives 256 four-byte entries, so tableEnd = tableOffset +
  // 1024. The count is not capped here; ReadDibPalette caps what it reads but checks that the
  // whole declared table fits.
  if (h.bitCount >= 1 && h.bitCount <= 8 && h.compression != kBiJpeg && h.compression != kBiPng)
    h.tableEntries = h.colorsUsed != 0 ? h.colorsUsed : (std::uint64_t{1} << h.bitCount);
  else
    h.tableEntries = h.colorsUsed;  // an optional table for display on palette devices
  h.tableEnd = h.tableOffset + h.tableEntries * entrySize;
}

}  // namespace

DibHeader ParseDibHeader(const ByteReader& r, std::uint64_t offset, TDibRows rows) {
  DibHeader h;
  h.headerSize = r.U32(offset, "info header");
  switch (h.headerSize) {
    case kCoreHeaderSize: ParseCoreHeader(r, offset, h); break;
    case 16:
    case kInfoHeaderSize:
    case 52:
    case 56:
    case 64:
    case kV4HeaderSize:
    case kV5HeaderSize: ParseInfoHeader(r, offset, h); break;
    default: Fail(r.Format(), "info header size " + std::to_string(h.headerSize) + " is not supported");
  }
  // In icons the header height counts colour and mask rows together, so only half of it is checked
  // as the picture's height.
  CheckDecodedSize(r.Format(), h.width, h.height, rows == TDibRows::drIconWithMask ? h.height / 2 : h.height);
  ValidateCompression(r, h);
  // This must be set before ReadMasks, which moves it past masks stored after a 40-byte header,
  // and before LocateColourTable, which measures the table from it.
  h.tableOffset = offset + h.headerSize;
  ReadMasks(r, offset, h);
  LocateColourTable(h);
  // In icon images the fourth byte is always treated as alpha. In bitmaps it is alpha only when
  // the header declares an alpha mask.
  h.fourthByteIsAlpha = rows == TDibRows::drIconWithMask || DeclaresAlpha(r, offset, h);
  return h;
}

std::vector<std::uint32_t> ReadDibPalette(const ByteReader& r, const DibHeader& h) {
  // The whole declared table must fit in the data, even an optional one for a non-indexed picture,
  // although only indexed pictures return entries.
  if (!r.Holds(h.tableOffset, h.tableEnd - h.tableOffset)) Fail(r.Format(), "colour table larger than the file");
  std::vector<std::uint32_t> palette;
  if (h.bitCount < 1 || h.bitCount > 8 || h.compression == kBiJpeg || h.compression == kBiPng) return palette;
  std::uint64_t entrySize = h.coreTable ? 3 : 4;
  // A colorsUsed above 2^bitCount is allowed, but only indices the depth can address are read: 300
  // entries at 8 bits gives 256.
  std::uint64_t count = std::min<std::uint64_t>(h.tableEntries, std::uint64_t{1} << h.bitCount);
  palette.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t at = h.tableOffset + i * entrySize;
    // Entries are stored B, G, R (4-byte entries add a reserved byte). Alpha is cleared, so every
    // entry is 0x00RRGGBB.
    palette.push_back(MakePixel(r.U8(at + 2, "colour table"), r.U8(at + 1, "colour table"), r.U8(at, "colour table")) &
                      0x00FFFFFFu);
  }
  return palette;
}

// Each row is padded to 4 bytes; for example, 5 pixels at 24 bits take 16 bytes a row.
std::uint64_t DibPixelBytes(const DibHeader& h) {
  return DibRowBytes(static_cast<std::uint64_t>(h.width), h.bitCount) * static_cast<std::uint64_t>(h.height);
}

namespace {

// Index -> pixel lookup with every index a file can hold; entries missing
// from a short colour table are black.
std::array<std::uint32_t, 256> MakeLookup(const std::vector<std::uint32_t>& palette) {
  // Every byte value has an entry, so DecodeIndexedRow and RleDecoder can index with any stored
  // value without a bounds check. Palette colours are made opaque.
  std::array<std::uint32_t, 256> lut;
  lut.fill(0xFF000000u);
  for (std::size_t i = 0; i < palette.size() && i < lut.size(); ++i) lut[i] = palette[i] | 0xFF000000u;
  return lut;
}

// One channel of a bit-field pixel, scaled to 8 bits with rounding.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;

  // Stores the mask's shift and the field's largest value; for example, 0x7C00 gives shift 10 and
  // max 31. A zero mask leaves max at 0, and Get then returns 0.
  explicit Channel(std::uint32_t m) : mask(m) {
    if (m != 0) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  std::uint8_t Get(std::uint32_t pixel) const {
    if (max == 0) return 0;
    std::uint64_t v = (pixel & mask) >> shift;
    // Scales the field to 0..255 with rounding: value 16 of max 31 gives (16*255 + 15) / 31 = 132,
    // and 31 gives 255.
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

// Files store rows bottom-up unless topDown is set. In a 10-row picture, file row 0 becomes image
// row 9.
std::int64_t DestRow(const DibHeader& h, std::int64_t fileRow) { return h.topDown ? fileRow : h.height - 1 - fileRow; }

void DecodeIndexedRow(const std::uint8_t* src, std::uint32_t* dst, std::int64_t width, std::uint16_t bits,
                      const std::array<std::uint32_t, 256>& lut) {
  // Pixels are packed from the high bits. At 4 bits there are two per byte, and pixel 3 is byte 1
  // shifted by 8 - 4*2 = 0, the low nibble; at 1 bit, pixel 0 is bit 7.
  int perByte = 8 / bits;
  std::uint32_t mask = (1u << bits) - 1;
  for (std::int64_t x = 0; x < width; ++x) {
    int slot = static_cast<int>(x % perByte);
    std::uint32_t index = (src[x / perByte] >> (8 - bits * (slot + 1))) & mask;
    dst[x] = lut[index];
  }
}

void DecodeBitfieldRow(const std::uint8_t* src, std::uint32_t* dst, std::int64_t width, std::uint16_t bits,
                       const std::array<Channel, 4>& channels) {
  for (std::int64_t x = 0; x < width; ++x) {
    std::uint32_t p;
    if (bits == 16) {
      // 16-bit pixels are assembled little-endian; 32-bit ones are copied in host byte order.
      p = static_cast<std::uint32_t>(src[2 * x] | (src[2 * x + 1] << 8));
    } else {
      std::memcpy(&p, src + 4 * x, 4);
    }
    // Without an alpha mask the pixel is opaque.
    std::uint8_t a = channels[3].max ? channels[3].Get(p) : 255;
    dst[x] = MakePixel(channels[0].Get(p), channels[1].Get(p), channels[2].Get(p), a);
  }
}

void Decode24Row(const std::uint8_t* src, std::uint32_t* dst, std::int64_t width) {
  // Pixels are stored as B, G, R.
  for (std::int64_t x = 0; x < width; ++x) dst[x] = MakePixel(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
}

// Pixels whose fourth byte may or may not be alpha: all zero means the file
// did not use it (classic 32-bit icons), all 255 means opaque.
void SettleAlpha(Image& image) {
  bool anyNonZero = false;
  bool anyBelowFull = false;
  for (std::uint32_t p : image.Pixels) {
    std::uint8_t a = PixelAlpha(p);
    anyNonZero |= a != 0;
    anyBelowFull |= a != 255;
  }
  // Alpha counts as meaningful unless every pixel has alpha 0 or every pixel has alpha 255. An
  // image with no pixels also ends up ignored.
  if (anyNonZero && anyBelowFull) {
    image.Alpha = TAlphaMode::amStraight;
    return;
  }
  image.Alpha = TAlphaMode::amIgnored;
  // Forcing 255 keeps an all-zero fourth byte from decoding as a fully transparent picture.
  for (auto& p : image.Pixels) p |= 0xFF000000u;
}

// The caller has checked that `bits` holds every row.
void DecodeUncompressed(const DibHeader& h, const std::vector<std::uint32_t>& palette,
                        std::span<const std::uint8_t> bits, Image& image) {
  if (image.Empty()) return;  // a picture 0 pixels wide still has rows of nothing
  // Rows start stride bytes apart, the padded row size. The caller's check of DibPixelBytes covers
  // every row read here.
  std::uint64_t stride = DibRowBytes(static_cast<std::uint64_t>(h.width), h.bitCount);
  auto lut = MakeLookup(palette);
  std::array<Channel, 4> channels{Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2]), Channel(h.masks[3])};
  // Without masks the pixel is B, G, R and a fourth byte; in a bitmap that
  // declares no alpha the fourth byte is whatever the writer left there.
  bool rawAlpha = h.bitCount == 32 && !h.hasMasks;
  // A 32-bit bitmap that declares no alpha gets opaque pixels. Icon images keep the byte and go
  // through SettleAlpha.
  bool opaqueFourthByte = rawAlpha && !h.fourthByteIsAlpha;
  for (std::int64_t row = 0; row < h.height; ++row) {
    const std::uint8_t* src = bits.data() + static_cast<std::uint64_t>(row) * stride;
    std::uint32_t* dst = image.Row(static_cast<std::int32_t>(DestRow(h, row)));
    if (h.bitCount <= 8)
      DecodeIndexedRow(src, dst, h.width, h.bitCount, lut);
    else if (h.bitCount == 24)
      Decode24Row(src, dst, h.width);
    else if (rawAlpha)
      std::memcpy(dst, src, static_cast<std::size_t>(h.width) * 4);
    else
      DecodeBitfieldRow(src, dst, h.width, h.bitCount, channels);
  }
  if (opaqueFourthByte) {
    for (auto& p : image.Pixels) p |= 0xFF000000u;
    image.Alpha = TAlphaMode::amIgnored;
  } else if (rawAlpha || h.masks[3] != 0) {
    SettleAlpha(image);
  }
}

// Run-length data: pairs (count, value) repeat a value; (0, 0) ends a row,
// (0, 1) ends the picture, (0, 2, dx, dy) moves, (0, n >= 3) copies n pixels
// stored literally, padded to an even number of bytes. Pixels beyond the right
// edge are dropped. Without an image the data are only checked, so that a few
// bytes cannot make us allocate a large picture before they turn out bad.
class RleDecoder {
public:
  // FHeader and FLut are held by reference and must outlive the decoder. FImage is null for the
  // checking pass.
  RleDecoder(const char* format, const DibHeader& h, std::span<const std::uint8_t> data, Image* image,
             const std::array<std::uint32_t, 256>& lut)
      : FFormat(format), FHeader(h), FData(data), FImage(image), FLut(lut), FFourBit(h.compression == kBiRle4) {}

  void Run() {
    // Decoding ends at (0, 1) or once the row counter passes the last row, whether through
    // end-of-row codes or a delta.
    while (FRow < FHeader.height) {
      // Running out of data before either end is an error, so a truncated stream already fails in
      // the checking pass.
      if (FPos + 2 > FData.size()) Fail(FFormat, "compressed pixel data end before the picture does");
      std::uint8_t count = FData[FPos];
      std::uint8_t value = FData[FPos + 1];
      FPos += 2;
      if (count > 0) {
        Repeat(count, value);
      } else if (value == 0) {
        FX = 0;
        ++FRow;
      } else if (value == 1) {
        return;
      } else if (value == 2) {
        if (FPos + 2 > FData.size()) Fail(FFormat, "compressed pixel data end before the picture does");
        // A delta moves right by dx and onward by dy stored rows. Both are unsigned bytes, so it
        // can never move back.
        FX += FData[FPos];
        FRow += FData[FPos + 1];
        FPos += 2;
      } else {
        Literal(value);
      }
    }
  }

private:
  void Put(std::uint32_t index) {
    // Pixels outside the picture are counted but not stored, which keeps FX accurate after a run
    // crosses the right edge.
    if (FImage && FX < FHeader.width && FRow < FHeader.height)
      FImage->SetPixel(static_cast<std::int32_t>(FX), static_cast<std::int32_t>(DestRow(FHeader, FRow)), FLut[index]);
    ++FX;
  }
  void Repeat(std::uint8_t count, std::uint8_t value) {
    // Once past the right edge a run only advances FX, so long runs there cost no per-pixel work.
    if (FX >= FHeader.width) {
      FX += count;
      return;
    }
    // In RLE4 a run alternates the value's high and low nibble: count 5 with value 0x12 puts 1, 2,
    // 1, 2, 1.
    for (int i = 0; i < count; ++i) Put(FFourBit ? ((i & 1) ? value & 0x0F : value >> 4) : value);
  }
  void Literal(std::uint8_t count) {
    // In RLE4 two pixels share a byte, so a literal of 5 pixels takes 3 bytes.
    std::size_t bytes = FFourBit ? (count + 1u) / 2u : count;
    if (bytes > FData.size() - FPos) Fail(FFormat, "compressed pixel data end before the picture does");
    for (int i = 0; i < count; ++i) {
      std::uint8_t b = FData[FPos + (FFourBit ? static_cast<std::size_t>(i / 2) : static_cast<std::size_t>(i))];
      Put(FFourBit ? ((i & 1) ? b & 0x0F : b >> 4) : b);
    }
    // Literal data are padded to an even byte count, so 3 bytes advance 4. Clamping to the data
    // end keeps FPos from passing the size when the final padding byte is absent.
    FPos += std::min(bytes + (bytes & 1u), FData.size() - FPos);
  }

  const char* FFormat;
  const DibHeader& FHeader;
  std::span<const std::uint8_t> FData;
  Image* FImage;
  const std::array<std::uint32_t, 256>& FLut;
  bool FFourBit;
  std::size_t FPos = 0;
  std::int64_t FX = 0;
  std::int64_t FRow = 0;  // counted from the first row stored
};

Image DecodeEmbedded(const char* format, const DibHeader& h, std::span<const std::uint8_t> bits) {
  // A sizeImage of 0 lets the embedded file run to the end of the available data. Any other value
  // must fit, and it trims trailing bytes.
  if (h.sizeImage != 0) {
    if (h.sizeImage > bits.size()) Fail(format, "embedded picture larger than the file");
    bits = bits.first(h.sizeImage);
  }
  Image image;
  try {
    image = h.compression == kBiJpeg ? ReadJpeg(bits) : ReadPng(bits);
  } catch (const EInvalidGraphic& error) {
    // Errors from the embedded decoder are rethrown under this format's name.
    Fail(format, NestedMessage(format, error.Message()));
  }
  // The embedded picture must match the header's dimensions, so callers can rely on them.
  if (image.Width != h.width || image.Height != h.height)
    Fail(format, "the embedded picture's size differs from the header's");
  return image;
}

}  // namespace

Image DecodeDibPixels(const char* format, const DibHeader& h, const std::vector<std::uint32_t>& palette,
                      std::span<const std::uint8_t> bits) {
  if (h.compression == kBiJpeg || h.compression == kBiPng) return DecodeEmbedded(format, h, bits);
  auto lut = MakeLookup(palette);
  bool runLength = h.compression == kBiRle8 || h.compression == kBiRle4;
  if (runLength) {
    // For run-length data sizeImage only trims. A larger value is not an error, because the
    // decoder checks each read itself.
    if (h.sizeImage != 0 && h.sizeImage < bits.size()) bits = bits.first(h.sizeImage);
    // This checking pass runs before MakeImage, so bad data fail before a picture of the header's
    // size is allocated.
    RleDecoder(format, h, bits, nullptr, lut).Run();
  } else if (DibPixelBytes(h) > bits.size()) {
    Fail(format, "pixel data larger than the file");
  }
  // Pixels that a run-length stream never sets (skipped by deltas or an early end) keep the colour
  // of index 0, or opaque black when there is no palette.
  Image image = MakeImage(format, h.width, h.height, lut[0]);
  if (runLength)
    RleDecoder(format, h, bits, &image, lut).Run();
  else
    DecodeUncompressed(h, palette, bits, image);
  image.SourceBitDepth = h.bitCount;
  // Only indexed pictures keep their colour table; ChoosePalette reuses it when the picture is
  // written again.
  if (h.bitCount <= 8) image.Palette = palette;
  return image;
}

// --- encoding --------------------------------------------------------------

namespace {

std::uint32_t Rgb(std::uint32_t pixel) { return pixel & 0x00FFFFFFu; }

// Used when a picture has more colours than the depth can hold. Any depth other than 1 or 4 gets a
// 6x6x6 cube at steps of 51 (0, 51, ..., 255) plus 40 greys from 255/41 = 6 to 40*255/41 = 248,
// making 256 entries in all.
std::vector<std::uint32_t> FixedPalette(std::uint16_t bitCount) {
  if (bitCount == 1) return {0x000000u, 0xFFFFFFu};
  if (bitCount == 4)  // the 16 colours of the classic display palette
    return {0x000000u, 0x800000u, 0x008000u, 0x808000u, 0x000080u, 0x800080u, 0x008080u, 0xC0C0C0u,
            0x808080u, 0xFF0000u, 0x00FF00u, 0xFFFF00u, 0x0000FFu, 0xFF00FFu, 0x00FFFFu, 0xFFFFFFu};
  std::vector<std::uint32_t> table;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        table.push_back(MakePixel(static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                                  static_cast<std::uint8_t>(b * 51)) &
                        0x00FFFFFFu);
  for (int i = 0; i < 40; ++i) {  // greys between the cube's steps
    auto v = static_cast<std::uint8_t>((i + 1) * 255 / 41);
    table.push_back(MakePixel(v, v, v) & 0x00FFFFFFu);
  }
  return table;
}

// Maps colours to the index of the nearest colour table entry (exact matches
// first; results are remembered, as pictures repeat their colours).
class PaletteMapper {
public:
  explicit PaletteMapper(const std::vector<std::uint32_t>& palette) : FPalette(palette) {
    // The table is filled from the last entry down, so a colour listed twice maps to its lowest
    // index.
    for (std::size_t i = FPalette.size(); i-- > 0;) FCache[Rgb(FPalette[i])] = static_cast<std::uint8_t>(i);
  }
  std::uint8_t Index(std::uint32_t pixel) {
    std::uint32_t rgb = Rgb(pixel);
    auto it = FCache.find(rgb);
    if (it != FCache.end()) return it->second;
    // A colour not in the table maps to the entry nearest by squared RGB distance. Ties keep the
    // lower index, since only a strictly smaller distance replaces the best.
    std::uint8_t best = Nearest(rgb);
    FCache.emplace(rgb, best);
    return best;
  }

private:
  std::uint8_t Nearest(std::uint32_t rgb) const {
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    std::uint8_t best = 0;
    for (std::size_t i = 0; i < FPalette.size(); ++i) {
      std::int64_t dr = PixelRed(rgb) - PixelRed(FPalette[i]);
      std::int64_t dg = PixelGreen(rgb) - PixelGreen(FPalette[i]);
      std::int64_t db = PixelBlue(rgb) - PixelBlue(FPalette[i]);
      std::int64_t d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<std::uint8_t>(i);
      }
    }
    return best;
  }
  const std::vector<std::uint32_t>& FPalette;
  std::unordered_map<std::uint32_t, std::uint8_t> FCache;
};

void EncodeIndexedRow(const std::uint32_t* src, std::uint8_t* dst, std::int32_t width, std::uint16_t bits,
                      PaletteMapper& mapper) {
  int perByte = 8 / bits;
  for (std::int32_t x = 0; x < width; ++x) {
    int slot = x % perByte;
    // Bits are ORed into place, so the row buffer must start zeroed, as EncodeDib's assign
    // ensures.
    dst[x / perByte] |= static_cast<std::uint8_t>(mapper.Index(src[x]) << (8 - bits * (slot + 1)));
  }
}

// Rounds 8 bits down to 5: 255 gives (7905 + 127) / 255 = 31, and 128 gives 16.
std::uint32_t To5Bits(std::uint8_t v) { return (v * 31u + 127u) / 255u; }

void EncodeDirectRow(const std::uint32_t* src, std::uint8_t* dst, std::int32_t width, std::uint16_t bits,
                     bool keepAlpha) {
  for (std::int32_t x = 0; x < width; ++x) {
    std::uint32_t p = src[x];
    if (bits == 16) {
      // Packed as 5-5-5 with red in the high bits, the same layout as the default 16-bit masks,
      // and stored little-endian.
      auto v = static_cast<std::uint16_t>((To5Bits(PixelRed(p)) << 10) | (To5Bits(PixelGreen(p)) << 5) |
                                          To5Bits(PixelBlue(p)));
      dst[2 * x] = static_cast<std::uint8_t>(v);
      dst[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
    } else if (bits == 24) {
      dst[3 * x] = PixelBlue(p);
      dst[3 * x + 1] = PixelGreen(p);
      dst[3 * x + 2] = PixelRed(p);
    } else {
      // The fourth byte of a bitmap without alpha stays 0, as classic readers expect.
      std::uint32_t v = keepAlpha ? p : (p & 0x00FFFFFFu);
      std::memcpy(dst + 4 * x, &v, 4);
    }
  }
}

// Resolution written into headers: the screen's 96 pixels per inch.
constexpr std::uint32_t kPixelsPerMetre = 3780;

void PutInfoHeader(std::vector<std::uint8_t>& out, const Image& image, std::uint16_t bitCount, bool topDown,
                   bool withAlpha, std::uint32_t sizeImage, std::uint32_t colours) {
  // The 124-byte version-5 header is written only when alpha must be declared through its masks;
  // otherwise the 40-byte header has no masks.
  AppendLE<std::uint32_t>(out, withAlpha ? kV5HeaderSize : kInfoHeaderSize);
  AppendLE<std::int32_t>(out, image.Width);
  AppendLE<std::int32_t>(out, topDown ? -image.Height : image.Height);
  AppendLE<std::uint16_t>(out, 1);
  AppendLE<std::uint16_t>(out, bitCount);
  AppendLE<std::uint32_t>(out, withAlpha ? kBiBitfields : kBiRgb);
  AppendLE<std::uint32_t>(out, sizeImage);
  AppendLE<std::uint32_t>(out, kPixelsPerMetre);
  AppendLE<std::uint32_t>(out, kPixelsPerMetre);
  // colorsUsed is the palette size, which may be less than 2^bitCount; the important-colours field
  // is 0.
  AppendLE<std::uint32_t>(out, colours);
  AppendLE<std::uint32_t>(out, 0);
  if (!withAlpha) return;
  // The masks select the B, G, R and A bytes. 40 header bytes, 16 mask bytes, 4, 48 and 16 more
  // make up the 124 bytes of the version-5 header.
  AppendLE<std::uint32_t>(out, 0x00FF0000u);
  AppendLE<std::uint32_t>(out, 0x0000FF00u);
  AppendLE<std::uint32_t>(out, 0x000000FFu);
  AppendLE<std::uint32_t>(out, 0xFF000000u);
  AppendLE<std::uint32_t>(out, 0x73524742u);           // colour space "sRGB"
  out.insert(out.end(), 36 + 12, 0);  // end points and gamma (unused for sRGB)
  AppendLE<std::uint32_t>(out, 4);                     // rendering intent: pictures
  AppendLE<std::uint32_t>(out, 0);                     // no profile data
  AppendLE<std::uint32_t>(out, 0);
  AppendLE<std::uint32_t>(out, 0);
}

}  // namespace

std::vector<std::uint32_t> ChoosePalette(const Image& image, std::uint16_t bitCount) {
  // For example, at 8 bits the capacity is 256, and a picture's own palette of up to 256 entries
  // is used with alpha removed.
  std::size_t capacity = std::size_t{1} << bitCount;
  if (!image.Palette.empty() && image.Palette.size() <= capacity) {
    std::vector<std::uint32_t> own;
    for (std::uint32_t c : image.Palette) own.push_back(Rgb(c));
    return own;
  }
  std::vector<std::uint32_t> colours;
  std::unordered_set<std::uint32_t> seen;
  for (std::uint32_t p : image.Pixels) {
    // Colours are compared without alpha, so pixels that differ only in alpha share one entry. At
    // 8 bits, the 257th distinct colour switches to the fixed table.
    if (!seen.insert(Rgb(p)).second) continue;
    if (seen.size() > capacity) return FixedPalette(bitCount);
    colours.push_back(Rgb(p));
  }
  // An empty table would read as "full table" (0 colours used): keep one entry.
  if (colours.empty()) colours.push_back(0);
  return colours;
}

EncodedDib EncodeDib(const char* format, const Image& image, std::uint16_t bitCount, bool topDown,
                     DibAlphaLayout alphaLayout) {
  CheckImageConsistent(format, image);
  if (!IsSupportedBitCount(bitCount))
    throw EInvalidGraphic(std::string("Cannot write ") + format + " at " + std::to_string(bitCount) +
                          " bits per pixel");
  // Alpha is written only at 32 bits, and only when the picture's alpha is meaningful; otherwise
  // the fourth byte is written as 0.
  bool withAlpha = bitCount == 32 && image.Alpha == TAlphaMode::amStraight;
  std::vector<std::uint32_t> palette;
  if (bitCount <= 8) palette = ChoosePalette(image, bitCount);

  std::uint64_t stride = DibRowBytes(static_cast<std::uint64_t>(image.Width), bitCount);
  std::uint64_t sizeImage = stride * static_cast<std::uint64_t>(image.Height);  // at most about 2^30
  EncodedDib dib;
  // With the FourthByte layout the header stays 40 bytes and uncompressed, yet EncodeDirectRow
  // still keeps alpha in the pixels because it receives withAlpha.
  PutInfoHeader(dib.header, image, bitCount, topDown, withAlpha && alphaLayout == DibAlphaLayout::V5Header,
                static_cast<std::uint32_t>(sizeImage), static_cast<std::uint32_t>(palette.size()));
  for (std::uint32_t c : palette) AppendLE<std::uint32_t>(dib.header, c);  // B, G, R, 0

  try {
    // The zero fill is needed by EncodeIndexedRow, which ORs bits in, and it also leaves the row
    // padding zero. A failed allocation surfaces as EOutOfMemory.
    dib.bits.assign(static_cast<std::size_t>(sizeImage), 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  // The mapper refers to palette. It is unused at direct depths, where the palette is empty.
  PaletteMapper mapper(palette);
  for (std::int32_t y = 0; y < image.Height; ++y) {
    // Rows go bottom-up by default: image row 0 goes to the last file row.
    std::int32_t fileRow = topDown ? y : image.Height - 1 - y;
    std::uint8_t* dst = dib.bits.data() + static_cast<std::uint64_t>(fileRow) * stride;
    if (bitCount <= 8)
      EncodeIndexedRow(image.Row(y), dst, image.Width, bitCount, mapper);
    else
      EncodeDirectRow(image.Row(y), dst, image.Width, bitCount, withAlpha);
  }
  return dib;
}

}  // namespace vx::plat::imaging::detail
