// Metafiles as other writers make them: header layouts where the extension
// fields give way to the description or pixel format, record counts that are
// off, bitmaps whose colour table is shorter than announced, and plays that
// cannot place the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/gdi/font_engine.h"
#include "tests/emf/emf_test_util.h"

namespace vx::plat {
namespace {

using emftest::DcHandle;
using emftest::EmfBuilder;
using emftest::Metafile;
using emftest::RasterDc;

// Wraps the bytes given to SetEnhMetaFileBits in the test's Metafile owner; the tests read a
// Metafile that tests false as a refused file.
Metafile FromBytes(const std::vector<std::uint8_t>& bytes) {
  return Metafile(SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
}

template <class T>
void Poke(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
  // Copies the in-memory bytes of value over sizeof(T) bytes at offset, with no bounds check, so
  // offset plus sizeof(T) must lie inside bytes.
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A black square on white, recorded by hand with a full 108-byte header.
EmfBuilder SquarePicture() {
  EmfBuilder b;
  // Selects the stock black brush by index with the stock-object flag, so the picture needs no
  // create-object record and the rectangle is filled black.
  b.Add(EMROBJECTPARAM{{EMR_SELECTOBJECT, 12}, ENHMETA_STOCK_OBJECT | BLACK_BRUSH});
  b.Add(EMRBOX{{EMR_RECTANGLE, 0}, RECT{20, 20, 80, 80}});
  return b;
}

// Where a writer put the description and pixel format in its header record,
// and how many bytes of header fields it wrote before them.
struct HeaderLayout {
  // Printed in failure messages and used as the instance name, so it must hold only letters,
  // digits and underscores.
  const char* name;
  std::uint32_t fieldsEnd;       // 88, 100 or 108
  std::uint32_t descriptionAt;   // 0: none
  std::uint32_t pixelFormatAt;   // 0: none
  bool micrometresRead;          // the size in micrometres is a field
};

// The square's file with its header laid out as `layout` says; bytes after
// the fields that are no field hold text or pixel format bytes, which read as
// fields would give a nonsense device size.
std::vector<std::uint8_t> WithHeaderLayout(const HeaderLayout& layout) {
  const std::vector<std::uint8_t> full = SquarePicture().Build();
  const std::u16string description = u"Clip art gallery picture";
  // The description is counted in UTF-16 units with two terminating zeros: 24 characters give 26
  // units, 52 bytes, the same 26 written into nDescription below.
  const std::size_t descriptionBytes = (description.size() + 2) * 2;
  const std::size_t pixelFormatBytes = 40;
  std::size_t headerSize = layout.fieldsEnd;
  if (layout.descriptionAt) headerSize = std::max(headerSize, layout.descriptionAt + descriptionBytes);
  if (layout.pixelFormatAt) headerSize = std::max(headerSize, layout.pixelFormatAt + pixelFormatBytes);
  // Rounds up to a multiple of 4, as record sizes must be: with fields to 108, pixel format at 108
  // (40 bytes) and description at 148, the header ends at 148 + 52 = 200, already aligned; with
  // the description at 88 it ends at 140.
  headerSize = (headerSize + 3) & ~std::size_t{3};

  // Every byte not written below keeps this filler value, so a field read past fieldsEnd sees
  // filler, text or pixel format bytes, never zero.
  std::vector<std::uint8_t> header(headerSize, 0x7A);
  // Only the first fieldsEnd bytes of the builder's header are kept, so bounds, frame, device
  // sizes and counts come from the reference picture.
  std::memcpy(header.data(), full.data(), layout.fieldsEnd);
  // nSize tells a reader where the records start, so the records appended below are found after
  // the description and pixel format.
  Poke<DWORD>(header, offsetof(ENHMETAHEADER, nSize), static_cast<DWORD>(headerSize));
  Poke<DWORD>(header, offsetof(ENHMETAHEADER, nDescription),
              layout.descriptionAt ? static_cast<DWORD>(description.size() + 2) : 0);
  Poke<DWORD>(header, offsetof(ENHMETAHEADER, offDescription), layout.descriptionAt);
  // The pixel format size, offset and OpenGL flag sit at offsets 88 to 99 and exist only in
  // headers of at least 100 bytes; shorter layouts leave those bytes as filler or description.
  if (layout.fieldsEnd >= 100) {
    Poke<DWORD>(header, offsetof(ENHMETAHEADER, cbPixelFormat), layout.pixelFormatAt ? pixelFormatBytes : 0);
    Poke<DWORD>(header, offsetof(ENHMETAHEADER, offPixelFormat), layout.pixelFormatAt);
    Poke<DWORD>(header, offsetof(ENHMETAHEADER, bOpenGL), 0);
  }
  if (layout.descriptionAt) {
    std::vector<std::uint8_t> text(descriptionBytes, 0);
    std::memcpy(text.data(), description.data(), description.size() * 2);
    std::memcpy(header.data() + layout.descriptionAt, text.data(), text.size());
  }
  // The pixel format bytes all hold one value; the cases test where they sit, not what they say.
  if (layout.pixelFormatAt) std::memset(header.data() + layout.pixelFormatAt, 0x41, pixelFormatBytes);

  std::vector<std::uint8_t> out = header;
  // The builder's header is exactly sizeof(ENHMETAHEADER), 108 bytes, so everything after it is
  // its records, appended unchanged after the new header.
  out.insert(out.end(), full.begin() + sizeof(ENHMETAHEADER), full.end());
  // nBytes must equal the new total length, which differs from the builder's whenever headerSize
  // is not 108.
  Poke<DWORD>(out, offsetof(ENHMETAHEADER, nBytes), static_cast<DWORD>(out.size()));
  return out;
}

// Lets gtest print the parameter by its name instead of dumping its bytes.
void PrintTo(const HeaderLayout& layout, std::ostream* os) { *os << layout.name; }

class EmfHeaderLayout : public ::testing::TestWithParam<HeaderLayout> {};

TEST_P(EmfHeaderLayout, ExtensionFieldsEndWhereTheDescriptionOrPixelFormatBegins) {
  const HeaderLayout& layout = GetParam();
  Metafile reference = FromBytes(SquarePicture().Build());
  Metafile foreign = FromBytes(WithHeaderLayout(layout));
  ASSERT_TRUE(reference);
  ASSERT_TRUE(foreign);

  const ENHMETAHEADER h = emftest::HeaderOf(foreign.get());
  // The device sizes come from fields copied from the reference, so they are expected unchanged in
  // every layout.
  EXPECT_EQ(h.szlDevice.cx, 1920);
  EXPECT_EQ(h.szlMillimeters.cx, 508);
  // When the layout has no micrometre field, offsets 100 to 107 hold filler, text or pixel format
  // bytes, and the size is expected to be reported as zero rather than read from them.
  if (layout.micrometresRead) {
    EXPECT_EQ(h.szlMicrometers.cx, 508000);
    EXPECT_EQ(h.szlMicrometers.cy, 285750);
  } else {
    EXPECT_EQ(h.szlMicrometers.cx, 0);
    EXPECT_EQ(h.szlMicrometers.cy, 0);
  }
  // Below 100 bytes the pixel format fields are filler or description, and the expected report is
  // no pixel format at all.
  if (layout.fieldsEnd < 100) {
    EXPECT_EQ(h.cbPixelFormat, 0u);
    EXPECT_EQ(h.offPixelFormat, 0u);
  }
  if (layout.descriptionAt) {
    // A buffer of 8 units takes the first 8 characters of the description, and the call is
    // expected to return the 8 it copied.
    WCHAR text[8] = {};
    EXPECT_EQ(GetEnhMetaFileDescriptionW(foreign.get(), 8, text), 8u);
    EXPECT_EQ(std::u16string(text, 8), u"Clip art");
  }

  // Both pictures play into equal 100 by 100 devices; the foreign file must ink more than 3000
  // pixels and match the reference pixel for pixel, so the header layout changes nothing drawn.
  const RECT dest{0, 0, 100, 100};
  DcHandle a = RasterDc(100, 100), b = RasterDc(100, 100);
  EXPECT_TRUE(PlayEnhMetaFile(a.get(), reference.get(), &dest));
  EXPECT_TRUE(PlayEnhMetaFile(b.get(), foreign.get(), &dest));
  EXPECT_GT(emftest::InkPixels(b.get()), 3000u);
  EXPECT_EQ(emftest::DifferentPixels(a.get(), b.get()), 0u);
}

// For example PixelFormatBeforeTheMicrometres has 100 bytes of fields, pixel format at 100 and no
// description, so offsets 100 to 107 hold pixel format bytes and no micrometre size.
INSTANTIATE_TEST_SUITE_P(
    Writers, EmfHeaderLayout,
    ::testing::Values(HeaderLayout{"DescriptionRightAfterTheBase", 88, 88, 0, false},
                      HeaderLayout{"DescriptionAfterThePixelFormatFields", 100, 100, 0, false},
                      HeaderLayout{"DescriptionAfterEveryField", 108, 108, 0, true},
                      HeaderLayout{"PixelFormatBeforeTheMicrometres", 100, 0, 100, false},
                      HeaderLayout{"PixelFormatAndDescriptionAfterEveryField", 108, 148, 108, true},
                      HeaderLayout{"BaseOnly", 88, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmfRecordCount, IsAHintThePictureStillPlays) {
  const std::vector<std::uint8_t> exact = SquarePicture().Build();
  Metafile reference = FromBytes(exact);
  ASSERT_TRUE(reference);
  const RECT dest{0, 0, 100, 100};
  DcHandle expected = RasterDc(100, 100);
  ASSERT_TRUE(PlayEnhMetaFile(expected.get(), reference.get(), &dest));
  // The count in a header the builder wrote is taken as the true number of records.
  const DWORD count = emftest::HeaderOf(reference.get()).nRecords;
  // One too few, one too many and zero are each written into a copy of the exact bytes; each copy
  // must load, draw the same pixels and still walk the true count of records.
  for (DWORD claimed : {count - 1, count + 1, DWORD{0}}) {
    SCOPED_TRACE("claimed " + std::to_string(claimed) + " of " + std::to_string(count));
    std::vector<std::uint8_t> bytes = exact;
    Poke<DWORD>(bytes, offsetof(ENHMETAHEADER, nRecords), claimed);
    Metafile mf = FromBytes(bytes);
    ASSERT_TRUE(mf);
    DcHandle played = RasterDc(100, 100);
    EXPECT_TRUE(PlayEnhMetaFile(played.get(), mf.get(), &dest));
    EXPECT_EQ(emftest::DifferentPixels(played.get(), expected.get()), 0u);
    EXPECT_EQ(emftest::ReadRecords(mf.get()).size(), count);
  }
}

// An 8-bit stretch-DIB record whose header announces a full table of 256
// colours but which carries only `carried` entries, then a rectangle.
std::vector<std::uint8_t> ShortPaletteDib(std::uint32_t carried) {
  constexpr int kWidth = 4;
  BITMAPINFOHEADER bmi;
  bmi.biWidth = kWidth;
  bmi.biHeight = 1;
  bmi.biBitCount = 8;
  bmi.biClrUsed = 0;  // the full table
  // Holds the info header, carried colour entries of 4 bytes each, then the 4 index bytes of the
  // single row, which at 8 bits a pixel fill exactly one 4-byte row.
  std::vector<std::uint8_t> tail(sizeof bmi + carried * 4 + 4, 0);
  std::memcpy(tail.data(), &bmi, sizeof bmi);
  auto entry = [&](std::uint32_t i, std::uint32_t bgr) { std::memcpy(tail.data() + sizeof bmi + 4 * i, &bgr, 4); };
  // Every carried entry starts grey and only entries 1 and carried - 1 are overwritten, so only
  // those two indices give another colour.
  for (std::uint32_t i = 0; i < carried; ++i) entry(i, 0x00808080);
  entry(1, 0x00FF0000);            // red (0x00RRGGBB: B, G, R, 0 in memory)
  entry(carried - 1, 0x000000FF);  // blue
  // The four pixels index entry 1, the last carried entry, the first entry not carried and the top
  // of the announced table: with carried 100 they are 1, 99, 100 and 255.
  const std::uint8_t indices[kWidth] = {1, static_cast<std::uint8_t>(carried - 1), static_cast<std::uint8_t>(carried), 255};
  std::memcpy(tail.data() + sizeof bmi + carried * 4, indices, kWidth);

  EMRSTRETCHDIBITS s{};
  s.emr.iType = EMR_STRETCHDIBITS;
  s.rclBounds = RECTL{0, 0, 79, 19};
  s.xDest = 0, s.yDest = 0, s.cxDest = 80, s.cyDest = 20;
  s.xSrc = 0, s.ySrc = 0, s.cxSrc = kWidth, s.cySrc = 1;
  // The bitmap info starts right after the fixed record and its size counts only the carried
  // entries; the bits follow it, 4 bytes for the one row.
  s.offBmiSrc = sizeof s;
  s.cbBmiSrc = static_cast<DWORD>(sizeof bmi + carried * 4);
  s.offBitsSrc = s.offBmiSrc + s.cbBmiSrc;
  s.cbBitsSrc = 4;
  s.iUsageSrc = DIB_RGB_COLORS;
  s.dwRop = SRCCOPY;
  EmfBuilder b;
  // The tail becomes the record's data after the fixed struct, which is why offBmiSrc is sizeof s.
  b.Add(s, tail.data(), tail.size());
  // A rectangle after the bitmap shows whether playing goes on past the short table.
  b.Add(EMROBJECTPARAM{{EMR_SELECTOBJECT, 12}, ENHMETA_STOCK_OBJECT | BLACK_BRUSH});
  b.Add(EMRBOX{{EMR_RECTANGLE, 0}, RECT{40, 60, 80, 90}});
  return b.Build();
}

TEST(EmfShortColourTable, BitmapPlaysWithTheEntriesItCarriesAndTheRestOfThePictureIsDrawn) {
  Metafile mf = FromBytes(ShortPaletteDib(100));
  ASSERT_TRUE(mf);
  const RECT dest{0, 0, 100, 100};
  DcHandle dc = RasterDc(100, 100);
  EXPECT_TRUE(PlayEnhMetaFile(dc.get(), mf.get(), &dest));
  // The four source pixels are stretched over 80 units, 20 each, so x 10, 30, 50 and 70 fall on
  // indices 1, 99, 100 and 255; the last two lie beyond the carried entries and are expected
  // black.
  EXPECT_EQ(emftest::PixelAt(dc.get(), 10, 10), 0xFF0000u);  // index 1
  EXPECT_EQ(emftest::PixelAt(dc.get(), 30, 10), 0x0000FFu);  // the last entry carried
  EXPECT_EQ(emftest::PixelAt(dc.get(), 50, 10), 0x000000u);  // beyond the entries carried
  EXPECT_EQ(emftest::PixelAt(dc.get(), 70, 10), 0x000000u);
  // The rectangle spans 40 to 80 by 60 to 90, so (60, 75) lies inside it and (20, 75) outside on
  // the white background.
  EXPECT_EQ(emftest::PixelAt(dc.get(), 60, 75), 0x000000u);  // the rectangle after it
  EXPECT_EQ(emftest::PixelAt(dc.get(), 20, 75), 0xFFFFFFu);
}

TEST(EmfShortColourTable, ABitmapWhoseHeaderDoesNotFitIsStillRefused) {
  std::vector<std::uint8_t> bytes = ShortPaletteDib(100);
  // cbBmiSrc of the first record (right after the 108-byte header) below the info header.
  Poke<DWORD>(bytes, sizeof(ENHMETAHEADER) + offsetof(EMRSTRETCHDIBITS, cbBmiSrc), 36);
  // Both the loader and the validator must refuse it; records are numbered from the header as 1,
  // so the stretch-DIB is record 2.
  EXPECT_FALSE(FromBytes(bytes));
  try {
    emf::ValidateEnhMetaFile(bytes);
    // Reached only when validation returns without throwing.
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find("record 2 (stretch-DIB) has a bitmap that does not fit"), std::string::npos)
        << e.Message();
  }
}

// Damage that a count of records can no longer reveal is found in the
// records themselves, and the refusal names the broken one.
struct DamageCase {
  const char* name;
  // Appends to or rewrites the square's records before Build, which places them after the select
  // and rectangle, making the first added record number 4.
  std::function<void(EmfBuilder&)> damage;
  // A fragment the refusal message must contain, not the whole message.
  const char* message;
};

TEST(EmfDamagedRecords, AreRefusedNamingTheRecord) {
  const std::vector<DamageCase> cases = {
      {"a record type the format does not have",
       [](EmfBuilder& b) { b.Add(EMR{250, 0}); },
       "record 4 (type 250) is of no known record type"},
      {"a create-font record without a logical font",
       [](EmfBuilder& b) { b.Add(EMROBJECTPARAM{{EMR_EXTCREATEFONTINDIRECTW, 0}, 2}); },
       "record 4 (create-wide-font) is too short for a logical font"},
      {"a move-to whose size swallows the records after it",
       [](EmfBuilder& b) {
         // The move-to's size takes in the two records that follow it.
         b.Add(EMRPOINTPARAM{{EMR_MOVETOEX, 0}, POINT{1, 2}});
         b.Add(EMRBOX{{EMR_RECTANGLE, 0}, RECT{1, 1, 5, 5}});
         b.Add(EMRBOX{{EMR_ELLIPSE, 0}, RECT{1, 1, 5, 5}});
         // The move-to is 16 bytes and the rectangle and ellipse 24 each, so the move-to starts 64
         // bytes before the end of Body and its size field 4 bytes further in; writing 64 there
         // makes it span both, leaving 5 records to walk against a count of 7.
         const DWORD swallowing = 16 + 2 * 24;
         std::memcpy(b.Body.data() + b.Body.size() - swallowing + 4, &swallowing, 4);
       },
       "record 4 (move-to) is 64 bytes long where its kind has 16, and the header counts 7 records where 5 are found"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder b = SquarePicture();
    c.damage(b);
    const std::vector<std::uint8_t> bytes = b.Build();
    // Each damaged file must be refused by the loader; if the validator does not throw, message
    // stays empty and the find below fails.
    EXPECT_FALSE(FromBytes(bytes));
    std::string message;
    try {
      emf::ValidateEnhMetaFile(bytes);
    } catch (const EInvalidGraphic& e) {
      message = e.Message();
    }
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(EmfDamagedRecords, ALongRecordOfFixedLayoutIsPaddingWhenTheCountAgrees) {
  EmfBuilder b = SquarePicture();
  // A move-to followed by 4 extra bytes, added as one record longer than its kind's 16 bytes; the
  // header's count still matches the records, and the file is expected to load.
  struct {
    EMRPOINTPARAM move;
    DWORD padding;
  } padded{{{EMR_MOVETOEX, 0}, POINT{1, 2}}, 0};
  b.Add(padded);
  EXPECT_TRUE(FromBytes(b.Build()));
}

// Text written as glyph numbers (as text shapers write it) plays in the font
// the records select.
TEST(EmfGlyphIndexText, PlaysLikeTheSameTextWrittenAsCharacters) {
  const std::u16string text = u"Shaped text";
  // The glyph numbers come from the platform font engine for the face and height the recorded font
  // asks for, so they name the glyphs the characters map to.
  const std::vector<std::uint16_t> glyphs =
      gdi::AcquireFont(gdi::FontSpec{.FaceName = u"DejaVu Sans", .Height = -20})->GlyphIndices(text);
  // Each glyph number becomes one UTF-16 unit, the form ExtTextOutW takes with ETO_GLYPH_INDEX.
  const std::u16string numbers(glyphs.begin(), glyphs.end());
  // Both recordings select the same font, draw at (5, 5) with a transparent background and restore
  // and delete the font, so only the string and the option differ.
  auto record = [](std::u16string_view s, UINT options) {
    return emftest::RecordMetafile([&](HDC dc) {
      HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      ExtTextOutW(dc, 5, 5, options, nullptr, s.data(), static_cast<UINT>(s.size()), nullptr);
      SelectObject(dc, old);
      DeleteObject(font);
    });
  };
  Metafile asCharacters = record(text, 0);
  Metafile asGlyphs = record(numbers, ETO_GLYPH_INDEX);
  ASSERT_TRUE(asCharacters);
  ASSERT_TRUE(asGlyphs);
  const RECT dest{0, 0, 160, 40};
  DcHandle a = RasterDc(160, 40), b = RasterDc(160, 40);
  EXPECT_TRUE(PlayEnhMetaFile(a.get(), asCharacters.get(), &dest));
  EXPECT_TRUE(PlayEnhMetaFile(b.get(), asGlyphs.get(), &dest));
  // More than 150 inked pixels shows the glyph form drew text, and no differing pixel that it drew
  // the same text.
  EXPECT_GT(emftest::InkPixels(b.get()), 150u);
  EXPECT_EQ(emftest::DifferentPixels(a.get(), b.get()), 0u);
}

// Plays that have no place for the picture say so.
struct UnplaceableCase {
  const char* name;
  RECTL frame;
  RECTL bounds;
  RECT dest;
};

void PrintTo(const UnplaceableCase& c, std::ostream* os) { *os << c.name; }

class EmfUnplaceable : public ::testing::TestWithParam<UnplaceableCase> {};

TEST_P(EmfUnplaceable, PlayReportsFailureAndDrawsNothing) {
  const UnplaceableCase& c = GetParam();
  EmfBuilder b = SquarePicture();
  // The picture's frame and bounds are overwritten in the builder's header before Build.
  b.Header.rclFrame = c.frame;
  b.Header.rclBounds = c.bounds;
  Metafile mf = FromBytes(b.Build());
  ASSERT_TRUE(mf);
  DcHandle dc = RasterDc(100, 100);
  // Play must return false and leave the device without ink.
  EXPECT_FALSE(PlayEnhMetaFile(dc.get(), mf.get(), &c.dest));
  EXPECT_EQ(emftest::InkPixels(dc.get()), 0u);
}

// NoFrameAndNoBounds has a zero frame and bounds whose right and bottom lie below left and top;
// EmptyDestination has a destination 0 wide, left and right both 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmfUnplaceable,
    ::testing::Values(UnplaceableCase{"NoFrameAndNoBounds", {0, 0, 0, 0}, {0, 0, -1, -1}, {0, 0, 100, 100}},
                      UnplaceableCase{"EmptyDestination", {0, 0, 2646, 2646}, {0, 0, 99, 99}, {10, 10, 10, 90}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx::plat
