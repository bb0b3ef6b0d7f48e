/*
 * Tests the BMP and DIB codec by writing pictures at each depth and row order and reading them
 * back, by decoding hand-built files that cover header variants, bit-field masks and run-length
 * data, and by feeding it truncated or damaged input. Source pictures come from the picture
 * builders (PatternImage, GradientImage, BuildBmp), and each table-driven test runs its cases
 * under SCOPED_TRACE so that a failure names its case. The stream tests check that ReadBmp leaves
 * the stream at the end of the picture it read, or where it started when it throws.
 */
#include "platform/imaging/bmp.h"

#include <gtest/gtest.h>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "tests/imaging/picture_builders.h"

using namespace vx::plat;
using namespace vx::plat::imaging;
using namespace vx::plat::imaging::testing;

namespace {

// Pixels compare as 32-bit values with alpha in the top byte and red, green and blue below it, so
// each of these constants is fully opaque.
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

// Scales a 5-bit channel value 0..31 to 0..255 with rounding: 31 gives 7920/31 = 255 and 16 gives
// 4095/31 = 132, the value the 5-6-5 crafted case expects.
std::uint8_t Expand5(std::uint32_t v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); }

// Colours a 5-bit-per-channel bitmap can hold exactly.
std::vector<std::uint32_t> FiveBitColours() {
  // Stepping each channel by a different multiplier (7, 11, 3 modulo 32) spreads the 40 colours
  // over the range; entries 32..39 repeat entries 0..7.
  std::vector<std::uint32_t> colours;
  for (std::uint32_t i = 0; i < 40; ++i)
    colours.push_back(MakePixel(Expand5(i * 7 % 32), Expand5(i * 11 % 32), Expand5(i * 3 % 32)) & 0x00FFFFFFu);
  return colours;
}

// One round-trip case: a picture and the depth it is written at.
struct RoundTripCase {
  const char* name;
  TBmpDepth depth;
  Image source;
};

// Widths of 13, 17 and 7 give rows whose byte length is not a multiple of four, so row padding is
// exercised. Each colour set fits its depth: 2 colours at 1 bit, 11 at 4 bits, 200 at 8 bits, and
// colours 5 bits can hold at 16 bits.
std::vector<RoundTripCase> RoundTripCases() {
  return {
      {"1 bit", TBmpDepth::bd1, PatternImage(13, 5, {0x123456, 0xABCDEF})},
      {"4 bits", TBmpDepth::bd4, PatternImage(13, 5, DistinctColours(11))},
      {"8 bits", TBmpDepth::bd8, PatternImage(17, 13, DistinctColours(200))},
      {"16 bits", TBmpDepth::bd16, PatternImage(7, 6, FiveBitColours())},
      {"24 bits", TBmpDepth::bd24, GradientImage(13, 5, TAlphaMode::amIgnored)},
      {"32 bits opaque", TBmpDepth::bd32, GradientImage(13, 5, TAlphaMode::amIgnored)},
      {"32 bits with alpha", TBmpDepth::bd32, GradientImage(13, 5, TAlphaMode::amStraight)},
  };
}

// Compares size, alpha mode and pixels only; the palette and source depth are checked by the
// callers where they matter.
void ExpectSamePicture(const Image& expected, const Image& actual) {
  EXPECT_EQ(actual.Width, expected.Width);
  EXPECT_EQ(actual.Height, expected.Height);
  EXPECT_EQ(actual.Alpha, expected.Alpha);
  EXPECT_EQ(actual.Pixels, expected.Pixels);
}

}  // namespace

// Each case is written in both row orders and read back three ways: as a BMP file, as a packed
// DIB, and as the same DIB split into header and pixel spans.
TEST(BmpCodec, RoundTripKeepsPixelsAtEveryDepthOrderAndForm) {
  for (const RoundTripCase& c : RoundTripCases())
    for (TRowOrder order : {TRowOrder::roBottomUp, TRowOrder::roTopDown}) {
      SCOPED_TRACE(std::string(c.name) + (order == TRowOrder::roTopDown ? ", top-down" : ", bottom-up"));
      Image fromFile = ReadBmp(WriteBmp(c.source, c.depth, order));
      ExpectSamePicture(c.source, fromFile);
      // The reader records the depth it found in the file, which must be the depth that was
      // written.
      EXPECT_EQ(fromFile.SourceBitDepth, static_cast<int>(c.depth));
      // A palette comes back only for depths of 8 bits or fewer; this relies on TBmpDepth values
      // rising with bit count.
      EXPECT_EQ(fromFile.Palette.empty(), c.depth > TBmpDepth::bd8);

      std::vector<std::uint8_t> packed = WriteDib(c.source, c.depth, order);
      ExpectSamePicture(c.source, ReadDib(packed));
      // The same DIB handed over as header and bits apart.
      std::size_t split = DibBitsOffset(packed);
      // DibBitsOffset gives the index where the pixel bits start, so the first span holds the
      // header and table and the second holds only the bits.
      Image parts = ReadDib(std::span(packed).first(split), std::span(packed).subspan(split));
      EXPECT_EQ(parts.Pixels, c.source.Pixels);
    }
}

// Stored pixels are blue, green, red bytes; each row is 3 x 3 = 9 bytes padded to 12. A positive
// height stores the bottom row first and a negative height the top row first, and both must decode
// to the same top-first pixels.
TEST(BmpCodec, BottomUpAndTopDownFilesGiveTheSamePicture) {
  // 3 x 2 pixels, 24 bits: top row red, green, blue; bottom row white, black, grey.
  Bytes top = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
  // The grey pixel 128,128,128 decodes to 0xFF808080.
  Bytes bottom = {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0};
  // Each buffer starts with the row stored first and then takes the other row appended.
  Bytes bottomUpBits = bottom, topDownBits = top;
  bottomUpBits.insert(bottomUpBits.end(), top.begin(), top.end());
  topDownBits.insert(topDownBits.end(), bottom.begin(), bottom.end());

  const std::vector<std::uint32_t> expected = {kRed, kGreen, kBlue, kWhite, kBlack, 0xFF808080u};
  Image bottomUp = ReadBmp(BuildBmp({.width = 3, .height = 2, .bits = bottomUpBits}));
  Image topDown = ReadBmp(BuildBmp({.width = 3, .height = -2, .bits = topDownBits}));
  EXPECT_EQ(bottomUp.Pixels, expected);
  EXPECT_EQ(topDown.Pixels, expected);
}

namespace {

// Fields for BuildBmp, the pixels expected top row first, and the alpha mode expected, which
// defaults to ignored.
struct CraftedCase {
  const char* name;
  BmpFields fields;
  std::vector<std::uint32_t> expected;
  TAlphaMode alpha = TAlphaMode::amIgnored;
};

std::vector<CraftedCase> CraftedCases() {
  std::vector<CraftedCase> cases;
  // With a 12-byte header, table entries are 3 bytes. At 1 bit the most significant bit is the
  // leftmost pixel: 0x80 gives index 1 (0xFF0000, red), and then index 0 (0x0000FF, blue).
  cases.push_back({"old OS/2 core header with 3-byte colour table",
                   {.headerSize = 12,
                    .width = 2,
                    .height = 1,
                    .bitCount = 1,
                    .palette = {0x0000FF, 0xFF0000},
                    .bits = {0x80, 0, 0, 0}},
                   {kRed, kBlue}});
  // At 8 bits a full table would have 256 entries, but the file holds two; indices 1 and 0 must
  // still resolve to red and blue.
  cases.push_back({"old OS/2 core header with a table shorter than the depth allows",
                   {.headerSize = 12,
                    .width = 2,
                    .height = 1,
                    .bitCount = 8,
                    .palette = {0x0000FF, 0xFF0000},
                    .bits = {1, 0, 0, 0}},
                   {kRed, kBlue}});
  // A 24-bit pixel stored as 255, 0, 0 is blue, because the bytes run blue, green, red.
  cases.push_back({"OS/2 2.x 16-byte header",
                   {.headerSize = 16, .width = 1, .height = 1, .bitCount = 24, .bits = {255, 0, 0, 0}},
                   {kBlue}});
  // Little-endian words 0xF800, 0x07E0 and 0x001F fill one channel each. 0x8410 has red 16 of 31
  // (132), green 32 of 63 (130) and blue 16 of 31 (132).
  cases.push_back({"16 bits 5-6-5 bit fields after a 40-byte header",
                   {.width = 4,
                    .height = 1,
                    .bitCount = 16,
                    .compression = 3,
                    .masks = {0xF800, 0x07E0, 0x001F},
                    .bits = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}},
                   {kRed, kGreen, kBlue, MakePixel(132, 130, 132)}});
  // The words 0x7C00 and 0x03E0 are red and green only under a 5-5-5 layout.
  cases.push_back({"16 bits without compression are 5-5-5",
                   {.width = 2, .height = 1, .bitCount = 16, .bits = {0x00, 0x7C, 0xE0, 0x03}},
                   {kRed, kGreen}});
  // Bytes run blue, green, red, unused: 0,0,255 is red and 255,0,0 is blue. A zero fourth byte
  // must not make them transparent.
  cases.push_back({"32 bits with an unused fourth byte are opaque",
                   {.width = 2, .height = 1, .bitCount = 32, .bits = {0, 0, 255, 0, 255, 0, 0, 0}},
                   {kRed, kBlue}});
  // Screenshot writers leave junk in the fourth byte; without a mask it is not alpha.
  cases.push_back({"32 bits without a mask: a varying fourth byte is not alpha",
                   {.width = 3, .height = 1, .bitCount = 32, .bits = {0, 0, 255, 128, 255, 0, 0, 255, 0, 255, 0, 7}},
                   {kRed, kBlue, kGreen}});
  // The compression stays 0, so the header's masks are not applied and the fourth byte of 1 is
  // ignored.
  cases.push_back({"32 bits without a mask in a version-5 header without an alpha mask",
                   {.headerSize = 124,
                    .width = 2,
                    .height = 1,
                    .bitCount = 32,
                    .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0},
                    .bits = {0, 0, 255, 1, 255, 0, 0, 0}},
                   {kRed, kBlue}});
  // With a nonzero alpha mask in the header, the fourth byte becomes alpha even without bit-field
  // compression: 128 gives 0x80FF0000, and 255 leaves blue opaque.
  cases.push_back({"32 bits without bit fields in a version-5 header that fills in its alpha mask",
                   {.headerSize = 124,
                    .width = 2,
                    .height = 1,
                    .bitCount = 32,
                    .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                    .bits = {0, 0, 255, 128, 255, 0, 0, 255}},
                   {0x80FF0000u, kBlue},
                   TAlphaMode::amStraight});
  // Reading bytes 0x40,0xFF,0,0 little-endian gives 0x0000FF40. The low byte is the alpha mask's
  // 0x40 and the next is red's 0xFF, so the pixel is 0x40FF0000. The bytes 0xFF,0,0,0xFF give
  // 0xFF0000FF, which is opaque blue.
  cases.push_back({"version-5 header with an alpha mask",
                   {.headerSize = 124,
                    .width = 2,
                    .height = 1,
                    .bitCount = 32,
                    .compression = 3,
                    .masks = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF},
                    .bits = {0x40, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF}},
                   {0x40FF0000u, kBlue},
                   TAlphaMode::amStraight});
  // Byte 0x15 holds the left pixel in its high nibble: index 1 is green, and index 5 lies past the
  // two-entry table and comes out black.
  cases.push_back({"indices beyond a short colour table are black",
                   {.width = 2,
                    .height = 1,
                    .bitCount = 4,
                    .colorsUsed = 2,
                    .palette = {0xFF0000, 0x00FF00},
                    .bits = {0x15, 0, 0, 0}},
                   {kGreen, kBlack}});
  // The negative height makes the first stored row, padded to four bytes, the top one: index 0 is
  // red, then index 1 is blue.
  cases.push_back({"top-down 8 bits",
                   {.width = 1,
                    .height = -2,
                    .bitCount = 8,
                    .colorsUsed = 2,
                    .palette = {0xFF0000, 0x0000FF},
                    .bits = {0, 0, 0, 0, 1, 0, 0, 0}},
                   {kRed, kBlue}});
  // A zero width with three rows must decode to no pixels rather than fail.
  cases.push_back({"no columns but three rows", {.width = 0, .height = 3, .bitCount = 32}, {}});
  // An offset of 0 must be read as the end of the colour table, where the single index byte sits.
  cases.push_back({"a zero pixel offset means right after the colour table",
                   {.width = 1,
                    .height = 1,
                    .bitCount = 8,
                    .colorsUsed = 1,
                    .palette = {0x00FF00},
                    .bits = {0, 0, 0, 0},
                    .offBits = 0},
                   {kGreen}});
  // Bottom row first: run of 3, end of line; literal 2 1 2 then a run of 1,
  // end of line; move right by 2, run of 2, end of picture.
  cases.push_back({"run-length 8 bits with literal runs, a move and skipped pixels",
                   {.width = 4,
                    .height = 3,
                    .bitCount = 8,
                    .compression = 1,
                    .colorsUsed = 3,
                    .palette = {0x000000, 0xFF0000, 0x00FF00},
                    .bits = {3, 1, 0, 0, 0, 3, 2, 1, 2, 0, 1, 1, 0, 0, 0, 2, 2, 0, 2, 2, 0, 1}},
                   {kBlack, kBlack, kGreen, kGreen, kGreen, kRed, kGreen, kRed, kRed, kRed, kRed, kBlack}});
  // Rows read from the bottom: run 5 of 0x12 gives 1,2,1,2,1, and then comes the end of the line.
  // Literal 3, 4, 5 fills two bytes, then run 2 of 0x66 gives 6,6, and then comes the end of the
  // picture. Top first, that is blue, white, grey, cyan, cyan, then red, green, red, green, red.
  cases.push_back({"run-length 4 bits alternate the two nibbles of a run",
                   {.width = 5,
                    .height = 2,
                    .bitCount = 4,
                    .compression = 2,
                    .colorsUsed = 7,
                    .palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x00FFFF},
                    .bits = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1}},
                   {kBlue, kWhite, 0xFF808080u, 0xFF00FFFFu, 0xFF00FFFFu, kRed, kGreen, kRed, kGreen, kRed}});
  return cases;
}

}  // namespace

// Every crafted case must match its expected pixels and alpha mode.
TEST(BmpCodec, DecodesHeaderVersionsBitFieldsAndRunLengthData) {
  for (const CraftedCase& c : CraftedCases()) {
    SCOPED_TRACE(c.name);
    Image image = ReadBmp(BuildBmp(c.fields));
    EXPECT_EQ(image.Pixels, c.expected);
    EXPECT_EQ(image.Alpha, c.alpha);
  }
}

// Without a file header the DIB starts at the 40-byte info header, and the three 4-byte masks
// follow it, so the bits begin at 40 + 12 = 52. Bytes 0,255,0,0 give 0x0000FF00 under the green
// mask.
TEST(BmpCodec, PackedDibWithBitFieldsHasItsBitsAfterTheMasks) {
  BmpFields f{.width = 1,
              .height = 1,
              .bitCount = 32,
              .compression = 3,
              .masks = {0x00FF0000, 0x0000FF00, 0x000000FF},
              .bits = {0, 255, 0, 0},
              .fileHeader = false};
  Bytes packed = BuildBmp(f);
  EXPECT_EQ(DibBitsOffset(packed), 52u);
  EXPECT_EQ(ReadDib(packed).Pixels, std::vector<std::uint32_t>{kGreen});
}

// A picture carrying its own table and source depth must be written with that exact table order
// and those indices, not with a table rebuilt from the pixels.
TEST(BmpCodec, ReSaveKeepsTheColourTableAndIndices) {
  // A table in no particular order with entries the pixels never use.
  std::vector<std::uint32_t> table = {0x445566, 0x00FF00, 0x123456, 0xFEDCBA, 0x000000, 0x999999};
  Image source = PatternImage(6, 3, {0xFEDCBA, 0x445566, 0x999999});
  source.Palette = table;
  source.SourceBitDepth = 4;

  // With no depth given, the picture's SourceBitDepth of 4 is used.
  Bytes file = WriteBmp(source);  // the source depth
  Image back = ReadBmp(file);
  EXPECT_EQ(back.SourceBitDepth, 4);
  EXPECT_EQ(back.Palette, table);
  EXPECT_EQ(back.Pixels, source.Pixels);
  // The first stored byte (bottom row) holds the indices of 0xFEDCBA and 0x445566.
  std::size_t bits = 14 + 40 + 4 * table.size();
  // 0xFEDCBA is entry 3 and 0x445566 is entry 0; the left pixel takes the high nibble, which gives
  // 0x30.
  EXPECT_EQ(file[bits], 0x30);
}

// Four colours written at 1 bit must fall back to the nearest of the two entries: the dark greys
// read back black and the light ones white.
TEST(BmpCodec, MoreColoursThanTheTableHoldsMapToTheNearestEntry) {
  Image source = PatternImage(4, 1, {0x101010, 0xF0F0F0, 0x202020, 0xE0E0E0});
  Image back = ReadBmp(WriteBmp(source, TBmpDepth::bd1));
  EXPECT_EQ(back.Pixels, (std::vector<std::uint32_t>{kBlack, kWhite, kBlack, kWhite}));
}

// For bdSource the picture's own depth is kept when BMP can store it (8, 1, 32), while 2 and 0
// fall back to 24. An explicit depth overrides the source depth.
TEST(BmpCodec, SourceDepthResolvesToTheFileDepthOr24) {
  struct Case {
    std::uint16_t source;
    TBmpDepth requested;
    std::uint16_t written;
  };
  const Case cases[] = {{8, TBmpDepth::bdSource, 8},   {1, TBmpDepth::bdSource, 1},  {2, TBmpDepth::bdSource, 24},
                        {32, TBmpDepth::bdSource, 32}, {0, TBmpDepth::bdSource, 24}, {8, TBmpDepth::bd24, 24},
                        {24, TBmpDepth::bd4, 4}};
  for (const Case& c : cases) {
    Image image(1, 1);
    image.SourceBitDepth = c.source;
    EXPECT_EQ(ResolveBmpDepth(image, c.requested), c.written) << "source " << c.source;
  }
}

// Bytes per row rounded up to a multiple of four. 33 pixels at 1 bit take 5 bytes and round to 8;
// 3 at 24 bits take 9 and round to 12; 5 at 4 bits take 20 bits, that is 3 bytes, and round to 4.
TEST(BmpCodec, DibStrideIsPaddedToFourBytes) {
  EXPECT_EQ(DibStride(1, 1), 4);
  EXPECT_EQ(DibStride(33, 1), 8);
  EXPECT_EQ(DibStride(3, 24), 12);
  EXPECT_EQ(DibStride(5, 4), 4);
  EXPECT_EQ(DibStride(32768, 32), 131072);
}

// Two pictures are written back to back, followed by a marker word; each ReadBmp must consume
// exactly one picture and leave the marker unread.
TEST(BmpCodec, StreamReadStopsAtTheEndOfEachPicture) {
  Image first = PatternImage(5, 3, DistinctColours(4));
  Image second = GradientImage(3, 2, TAlphaMode::amIgnored);
  TMemoryStream stream;
  WriteBmp(stream, first, TBmpDepth::bd8);
  std::int64_t firstEnd = stream.GetPosition();
  WriteBmp(stream, second, TBmpDepth::bd24);
  stream.WriteValue<std::uint32_t>(0xC0FFEE);
  stream.SetPosition(0);

  EXPECT_EQ(ReadBmp(stream).Pixels, first.Pixels);
  EXPECT_EQ(stream.GetPosition(), firstEnd);
  EXPECT_EQ(ReadBmp(stream).Pixels, second.Pixels);
  EXPECT_EQ(stream.ReadValue<std::uint32_t>(), 0xC0FFEEu);
}

// The 24-bit row of one pixel takes 4 bytes, so 6 of the 10 given bytes are extra and lie inside
// the file size.
TEST(BmpCodec, StreamReadHonoursALargerFileSizeAndRestoresThePositionOnFailure) {
  // A file whose size field covers 6 trailing bytes (e.g. a colour profile).
  Bytes file = BuildBmp({.width = 1, .height = 1, .bitCount = 24, .bits = {1, 2, 3, 0, 9, 9, 9, 9, 9, 9}});
  TMemoryStream stream;
  stream.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
  // The extra byte after the file must stay unread.
  stream.WriteValue<std::uint8_t>(0x77);
  stream.SetPosition(0);
  ReadBmp(stream);
  // The reader advances to the end given by the file size, past the trailing bytes, and not just
  // to the end of the pixels.
  EXPECT_EQ(stream.GetPosition(), static_cast<std::int64_t>(file.size()));

  TMemoryStream broken;
  // Thirty bytes end inside the info header, which reaches to byte 54.
  broken.WriteBuffer(file.data(), 30);
  broken.SetPosition(0);
  EXPECT_THROW(ReadBmp(broken), EInvalidGraphic);
  // After the throw the stream is back where reading began.
  EXPECT_EQ(broken.GetPosition(), 0);
}

// Every prefix from 0 bytes up to one byte short must be refused, through both the buffer and the
// stream entry points.
TEST(BmpCodec, EveryTruncationOfAValidFileIsRefused) {
  Bytes file = WriteBmp(PatternImage(5, 3, DistinctColours(6)), TBmpDepth::bd8);
  ASSERT_NO_THROW(ReadBmp(file));
  for (std::size_t length = 0; length < file.size(); ++length) {
    std::span<const std::uint8_t> prefix(file.data(), length);
    EXPECT_THROW(ReadBmp(prefix), EInvalidGraphic) << "prefix of " << length << " bytes";
    TMemoryStream stream;
    stream.WriteBuffer(prefix.data(), static_cast<std::int64_t>(length));
    stream.SetPosition(0);
    EXPECT_THROW(ReadBmp(stream), EInvalidGraphic) << "stream of " << length << " bytes";
  }
}

// Each of the first 80 bytes, which covers the headers and the table, is set in turn to 0x00, 0x7F
// and 0xFF. Decoding must then either throw EInvalidGraphic or return a consistent picture, and
// any other exception escapes and fails the test.
TEST(BmpCodec, DamagedHeaderBytesDecodeOrRaiseInvalidGraphic) {
  Bytes files[] = {WriteBmp(PatternImage(5, 3, DistinctColours(6)), TBmpDepth::bd4),
                   BuildBmp({.width = 4,
                             .height = 3,
                             .bitCount = 8,
                             .compression = 1,
                             .colorsUsed = 2,
                             .palette = {0, 0xFFFFFF},
                             .bits = {3, 1, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1}})};
  for (const Bytes& file : files)
    for (std::size_t i = 0; i < std::min<std::size_t>(file.size(), 80); ++i)
      for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}}) {
        Bytes damaged = file;
        damaged[i] = value;
        try {
          Image image = ReadBmp(damaged);
          // The product is taken in size_t, so large dimensions do not overflow before the
          // comparison.
          EXPECT_EQ(image.Pixels.size(),
                    static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
        } catch (const EInvalidGraphic&) {
        }
      }
}

// A 4 x 4 picture left with 15 pixels.
TEST(BmpCodec, WritingRefusesAPictureWhosePixelsDoNotMatchItsSize) {
  Image image(4, 4);
  image.Pixels.pop_back();
  EXPECT_THROW(WriteBmp(image), EInvalidGraphic);
}

// A default Image is 0 x 0 and must survive a write and a read.
TEST(BmpCodec, AnEmptyPictureRoundTrips) {
  Image empty;
  Image back = ReadBmp(WriteBmp(empty, TBmpDepth::bd24));
  EXPECT_EQ(back.Width, 0);
  EXPECT_EQ(back.Height, 0);
  EXPECT_TRUE(back.Pixels.empty());
}
