// Recording: which records a drawing call becomes, the object table, the
// header, and save/load round trips that keep every record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/unicode.h"
#include "tests/emf/emf_call_cases.h"
#include "tests/emf/emf_test_util.h"

namespace vx::plat {
namespace {

using emftest::BodyRecords;
using emftest::CallCase;
using emftest::CallCases;
using emftest::kTriangle;
using emftest::HeaderOf;
using emftest::Record;
using emftest::RecordMetafile;
using emftest::Types;

// ---------------------------------------------------------------------------
// A table of drawing calls and the records they become
// ---------------------------------------------------------------------------


class RecordedCall : public ::testing::TestWithParam<CallCase> {};

// Records the case's drawing into a fresh metafile and compares the types of the body records with
// the case's expected list. The body holds neither the header nor the end-of-file record. The
// case's optional field check runs only after the types match, so it can index the records without
// checking their count.
TEST_P(RecordedCall, BecomesTheStandardRecords) {
  const CallCase& c = GetParam();
  auto mf = RecordMetafile(c.Draw);
  ASSERT_TRUE(mf);
  const std::vector<Record> body = BodyRecords(mf.get());
  ASSERT_EQ(Types(body), c.Expected);
  if (c.CheckFields) c.CheckFields(body);
}

// Each case's Name becomes the test name suffix, so names must be unique and hold only letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Calls, RecordedCall, ::testing::ValuesIn(CallCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

TEST(EmfRecording, ObjectsAreCreatedOnFirstSelectionAndIndicesAreReusedAfterDelete) {
  // The handles are captured by reference so the lambda can create them. The expected list shows
  // the create-pen record only at the first selection of each pen, not at CreatePen.
  HPEN red = nullptr, blue = nullptr;
  auto mf = RecordMetafile([&](HDC dc) {
    red = CreatePen(PS_DASH, 3, 0x0000FF);
    blue = CreatePen(PS_SOLID, 1, 0xFF0000);
    HGDIOBJ old = SelectObject(dc, red);
    SelectObject(dc, red);                    // already in the table: only selected
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);                        // frees index 1
    SelectObject(dc, blue);                   // takes index 1 again
    SelectObject(dc, old);
    DeleteObject(blue);
  });
  // Expected trace: create red (index 1), select red, select red again with no second create,
  // select the stock pen, delete red, create blue in the freed index 1, select blue, select the
  // old pen back, delete blue.
  const std::vector<Record> r = BodyRecords(mf.get());
  const std::vector<DWORD> expected = {EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_SELECTOBJECT, EMR_SELECTOBJECT,
                                       EMR_DELETEOBJECT, EMR_CREATEPEN, EMR_SELECTOBJECT, EMR_SELECTOBJECT,
                                       EMR_DELETEOBJECT};
  ASSERT_EQ(Types(r), expected);
  // Create-pen layout: type at 0, size at 4, object index at 8, pen style at 12, width as a POINT
  // whose x is at 16, and colour at 24.
  EXPECT_EQ(r[0].U32(8), 1u);  // index of the red pen
  EXPECT_EQ(r[0].U32(12), static_cast<DWORD>(PS_DASH));
  EXPECT_EQ(r[0].I32(16), 3);  // width
  EXPECT_EQ(r[0].U32(24), 0x0000FFu);
  // Stock objects get no table entry; the record names them by the stock flag ORed with the stock
  // index.
  EXPECT_EQ(r[3].U32(8), ENHMETA_STOCK_OBJECT | BLACK_PEN);
  EXPECT_EQ(r[4].U32(8), 1u);
  EXPECT_EQ(r[5].U32(8), 1u);  // the blue pen reuses index 1
  EXPECT_EQ(r[5].U32(24), 0xFF0000u);
  // No object got index 0 here, and because blue reuses index 1, the header's table size stays at
  // two.
  EXPECT_EQ(HeaderOf(mf.get()).nHandles, 2);
}

// The record is a 12-byte prefix (type, size, object index) followed by a 320-byte EXTLOGFONTW, so
// the LOGFONTW fields start at offset 12.
TEST(EmfRecording, FontBecomesThe332ByteWideFontRecord) {
  auto mf = RecordMetafile([](HDC dc) {
    HFONT font = CreateFontW(-20, 0, 450, 0, FW_BOLD, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, u"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SelectObject(dc, old);
    DeleteObject(font);
  });
  const std::vector<Record> r = BodyRecords(mf.get());
  ASSERT_GE(r.size(), 1u);
  ASSERT_EQ(r[0].Type, EMR_EXTCREATEFONTINDIRECTW);
  ASSERT_EQ(r[0].Bytes.size(), 332u);
  // Inside the LOGFONTW, height is at 12, escapement at 20, weight at 28, the italic byte at 32,
  // pitch and family at 39 and the face name at 40.
  EXPECT_EQ(r[0].I32(12), -20);   // height
  EXPECT_EQ(r[0].I32(20), 450);   // escapement
  EXPECT_EQ(r[0].I32(28), FW_BOLD);
  EXPECT_EQ(r[0].Bytes[32], 1);   // italic
  EXPECT_EQ(r[0].Bytes[39], VARIABLE_PITCH);
  // The face name is five UTF-16 units, so 10 bytes are copied; the terminator after them is not
  // compared.
  std::u16string face(5, u'\0');
  std::memcpy(face.data(), r[0].Bytes.data() + 40, 10);
  EXPECT_EQ(face, u"Arial");
}

// The embedded EMRTEXT starts at 36 with the reference point, then the character count at 44, the
// string offset at 48 and the advance-array offset at 72. Both offsets count from the start of the
// record.
TEST(EmfRecording, TextOutBecomesWideTextOutWithAdvances) {
  auto mf = RecordMetafile([](HDC dc) { TextOutW(dc, 12, 34, u"Hello", 5); });
  const std::vector<Record> r = BodyRecords(mf.get());
  ASSERT_EQ(Types(r), std::vector<DWORD>{EMR_EXTTEXTOUTW});
  const Record& t = r[0];
  EXPECT_EQ(t.At<POINT>(36), (POINT{12, 34}));  // reference point
  EXPECT_EQ(t.U32(44), 5u);                     // characters
  const std::uint32_t offString = t.U32(48);
  std::u16string text(5, u'\0');
  std::memcpy(text.data(), t.Bytes.data() + offString, 10);
  EXPECT_EQ(text, u"Hello");
  const std::uint32_t offDx = t.U32(72);
  // A zero advance offset would mean no per-character widths were stored.
  ASSERT_NE(offDx, 0u);
  // The five recorded advances must add up to the width of the same text measured on a separate
  // recording DC with its default font.
  int total = 0;
  for (int i = 0; i < 5; ++i) total += t.I32(offDx + 4 * i);
  SIZE extent{};
  HDC measure = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  GetTextExtentPoint32W(measure, u"Hello", 5, &extent);
  // The measuring metafile is closed and deleted at once; only the extent is kept.
  DeleteEnhMetaFile(CloseEnhMetaFile(measure));
  EXPECT_EQ(total, extent.cx);
}

TEST(EmfRecording, BitBltStoresTheSourcePixels) {
  // src is an owning DC wrapper that must outlive the recording, because the lambda reads from it.
  auto src = emftest::RasterDc(4, 3);
  // A COLORREF keeps red in its low byte.
  SetPixel(src.get(), 1, 1, 0x0000FF);  // red
  auto mf = RecordMetafile([&](HDC dc) { BitBlt(dc, 10, 20, 4, 3, src.get(), 0, 0, SRCCOPY); });
  const std::vector<Record> r = BodyRecords(mf.get());
  ASSERT_EQ(Types(r), std::vector<DWORD>{EMR_BITBLT});
  const auto b = r[0].At<EMRBITBLT>(0);
  EXPECT_EQ(b.xDest, 10);
  EXPECT_EQ(b.cyDest, 3);
  // At least a 40-byte BITMAPINFOHEADER must come before the bits.
  ASSERT_GE(b.cbBmiSrc, 40u);
  const auto info = r[0].At<BITMAPINFOHEADER>(b.offBmiSrc);
  EXPECT_EQ(info.biWidth, 4);
  EXPECT_EQ(info.biHeight, 3);
  // At 24 bits per pixel and width 4, each row is 4 * 3 = 12 bytes, already a multiple of 4, so
  // rows carry no padding.
  EXPECT_EQ(info.biBitCount, 24);
  // Bottom-up rows of 12 bytes: pixel (1, 1) is in the middle row.
  const std::size_t at = b.offBitsSrc + 12 * 1 + 3 * 1;
  // Pixels are stored blue, green, red, so byte at+2 holds the red channel and byte at holds the
  // blue one.
  EXPECT_EQ(r[0].Bytes[at + 2], 255);  // red
  EXPECT_EQ(r[0].Bytes[at], 0);        // blue
}

// ---------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------

TEST(EmfHeader, BoundsAreTheInclusiveDeviceBoxAndTheFrameFollowsThem) {
  // With the stock null pen no outline is drawn, so the bounds come from the filled area alone.
  auto mf = RecordMetafile([](HDC dc) {
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 10, 20, 110, 70);  // covers columns 10..109, rows 20..69
  });
  const ENHMETAHEADER h = HeaderOf(mf.get());
  EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
  EXPECT_EQ(h.nVersion, ENHMETA_VERSION);
  // Bounds are inclusive, so the exclusive edges 110 and 70 become 109 and 69. The frame uses the
  // exclusive edges: 10, 20, 110 and 70 pixels times 2540 / 96 give 264.6, 529.2, 2910.4 and
  // 1851.9, rounded to 265, 529, 2910 and 1852.
  EXPECT_EQ(h.rclBounds, (RECT{10, 20, 109, 69}));
  // 0.01 mm per pixel at 96 dpi: 2540 / 96; the frame runs edge to edge.
  EXPECT_EQ(h.rclFrame, (RECT{265, 529, 2910, 1852}));
  // The recording device is 1920 by 1080 pixels; at 96 dpi that is 1920 * 25400 / 96 = 508000 and
  // 1080 * 25400 / 96 = 285750 micrometres.
  EXPECT_EQ(h.szlDevice, (SIZE{1920, 1080}));
  EXPECT_EQ(h.szlMicrometers, (SIZE{508000, 285750}));
  // nRecords counts the header and end-of-file records as well, and nBytes must equal the full
  // serialized size.
  EXPECT_EQ(h.nRecords, 4u);  // header, select, rectangle, end of file
  EXPECT_EQ(h.nBytes, emftest::BytesOf(mf.get()).size());
}

// Mapping trace: window extent 10 against viewport extent 20 doubles each coordinate and the
// viewport origin adds 5. Logical 0..10 therefore becomes device 5..25, which is 5..24 inclusive.
TEST(EmfHeader, BoundsFollowTheMappingAndAGivenFrameIsKept) {
  const RECT frame{0, 0, 5000, 3000};
  auto mf = RecordMetafile(
      [](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 10, 10, nullptr);
        SetViewportExtEx(dc, 20, 20, nullptr);
        SetViewportOrgEx(dc, 5, 5, nullptr);
        SelectObject(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, 0, 0, 10, 10);  // device 5..25
      },
      &frame);
  const ENHMETAHEADER h = HeaderOf(mf.get());
  EXPECT_EQ(h.rclBounds, (RECT{5, 5, 24, 24}));
  // A frame passed in is stored as given, not computed from the bounds.
  EXPECT_EQ(h.rclFrame, frame);
}

TEST(EmfHeader, EmptyRecordingHasEmptyBoundsAndTheReferenceDeviceSize) {
  HDC reference = CreateRasterDC(640, 480);
  auto mf = RecordMetafile([](HDC) {}, nullptr, reference);
  // The reference DC is deleted before the header is read, so its sizes must already be copied
  // into the metafile.
  DeleteDC(reference);
  const ENHMETAHEADER h = HeaderOf(mf.get());
  // An empty recording gets the empty rectangle 0, 0, -1, -1 as its bounds.
  EXPECT_EQ(h.rclBounds, (RECT{0, 0, -1, -1}));
  EXPECT_EQ(h.szlDevice, (SIZE{640, 480}));
  // At 96 dpi, 640 * 25.4 / 96 = 169.3 becomes 169 and 480 * 25.4 / 96 = 127.
  EXPECT_EQ(h.szlMillimeters, (SIZE{169, 127}));
  // Only the header and the end-of-file record.
  EXPECT_EQ(h.nRecords, 2u);
}

TEST(EmfHeader, RecordingDcAnswersTheReferenceDevice) {
  DeviceDesc printer;
  printer.Width = 4960;
  printer.Height = 7016;
  printer.DpiX = printer.DpiY = 600;
  printer.WidthMM = 210;
  printer.HeightMM = 297;
  printer.Technology = DT_RASPRINTER;
  HDC reference = CreateDeviceDC(printer);
  HDC dc = CreateEnhMetaFileW(reference, nullptr, nullptr, nullptr);
  // Capability queries on the recording DC must answer with the reference printer's values.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4960);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
  EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
  emftest::Metafile mf(CloseEnhMetaFile(dc));
  DeleteDC(reference);
  // The header's millimetre size comes from the reference device's WidthMM and HeightMM.
  EXPECT_EQ(HeaderOf(mf.get()).szlMillimeters, (SIZE{210, 297}));
}

TEST(EmfHeader, DescriptionIsStoredWithItsTerminators) {
  // The array holds the two written terminators plus the implicit one of the string literal.
  const char16_t description[] = u"Vexalith\0Plan\0";
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, description);
  emftest::Metafile mf(CloseEnhMetaFile(dc));
  // Passing 0 and null asks only for the length. The 15 units are 8 + 1 + 4 + 1 for the two
  // strings and their terminators, plus the final terminator.
  const UINT n = GetEnhMetaFileDescriptionW(mf.get(), 0, nullptr);
  ASSERT_EQ(n, 15u);  // "Vexalith\0Plan\0\0"
  std::u16string text(n, u'\0');
  GetEnhMetaFileDescriptionW(mf.get(), n, text.data());
  EXPECT_EQ(text, std::u16string(u"Vexalith\0Plan\0\0", 15));
}

// ---------------------------------------------------------------------------
// Round trips
// ---------------------------------------------------------------------------

void DrawEverything(HDC dc) {
  // Uses a pen, a hatch brush and a rotated font, a halving anisotropic mapping, shapes and text.
  // It then selects stock objects back before deleting its own, so none is still selected when
  // deleted.
  HPEN pen = CreatePen(PS_SOLID, 2, 0x336699);
  HBRUSH brush = CreateHatchBrush(HS_CROSS, 0x00AA00);
  HFONT font = CreateFontW(-14, 0, 900, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  SelectObject(dc, font);
  SetMapMode(dc, MM_ANISOTROPIC);
  // A window extent of 2 over a viewport extent of 1 halves every logical coordinate on the
  // device.
  SetWindowExtEx(dc, 2, 2, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  Rectangle(dc, 0, 0, 100, 60);
  Ellipse(dc, 20, 20, 180, 120);
  Polygon(dc, kTriangle, 3);
  TextOutW(dc, 40, 150, u"Turn", 4);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(font);
}

TEST(EmfRoundTrip, BitsLoadedBackEnumerateTheSameRecords) {
  auto mf = RecordMetafile(DrawEverything);
  const std::vector<std::uint8_t> bytes = emftest::BytesOf(mf.get());
  // The serialized bytes, loaded back through SetEnhMetaFileBits, must enumerate record for record
  // with equal types and byte contents. The streamed index points at the first mismatch.
  emftest::Metafile loaded(SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
  ASSERT_TRUE(loaded);
  const auto a = emftest::ReadRecords(mf.get());
  const auto b = emftest::ReadRecords(loaded.get());
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Type, b[i].Type) << i;
    EXPECT_EQ(a[i].Bytes, b[i].Bytes) << i;
  }
}

TEST(EmfRoundTrip, FileWrittenAtCloseAndCopiesLoadTheSameBytes) {
  // A per-process folder in the temp directory keeps concurrent test runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("vx_emf_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::u16string recorded = Utf8ToString((dir / "recorded.emf").string());
  const std::u16string copied = Utf8ToString((dir / "copied.emf").string());
  // Given a file name, the recording is written to that file when CloseEnhMetaFile runs.
  HDC dc = CreateEnhMetaFileW(nullptr, recorded.c_str(), nullptr, nullptr);
  DrawEverything(dc);
  emftest::Metafile mf(CloseEnhMetaFile(dc));
  ASSERT_TRUE(mf);
  // CopyEnhMetaFileW writes a second file; both files, loaded back, must hold exactly the bytes of
  // the in-memory metafile.
  emftest::Metafile copy(CopyEnhMetaFileW(mf.get(), copied.c_str()));
  ASSERT_TRUE(copy);
  emftest::Metafile fromRecorded(GetEnhMetaFileW(recorded.c_str()));
  emftest::Metafile fromCopy(GetEnhMetaFileW(copied.c_str()));
  ASSERT_TRUE(fromRecorded);
  ASSERT_TRUE(fromCopy);
  EXPECT_EQ(emftest::BytesOf(fromRecorded.get()), emftest::BytesOf(mf.get()));
  EXPECT_EQ(emftest::BytesOf(fromCopy.get()), emftest::BytesOf(mf.get()));
  std::filesystem::remove_all(dir);
}

TEST(EmfHandles, StaleHandlesAreRefusedAndNothingLeaks) {
  // The handle and GDI object counts are taken first, so any leak from recording or playback shows
  // as a difference.
  const std::size_t handlesBefore = EnhMetaFileCount();
  const std::size_t objectsBefore = GdiObjectCount();
  HENHMETAFILE mf = nullptr;
  {
    // The wrapper deletes the metafile when the scope ends; mf keeps the raw value, which is then
    // stale.
    auto recorded = RecordMetafile(DrawEverything);
    mf = recorded.get();
    auto target = emftest::RasterDc(200, 200);
    const RECT dest{0, 0, 200, 200};
    EXPECT_TRUE(PlayEnhMetaFile(target.get(), mf, &dest));
  }
  // Every handle and object made while recording and playing must be freed by the end of the
  // scope.
  EXPECT_EQ(EnhMetaFileCount(), handlesBefore);
  EXPECT_EQ(GdiObjectCount(), objectsBefore);
  // Each call refuses the stale handle: deletion fails, the bits query returns 0 and playback
  // fails.
  EXPECT_FALSE(DeleteEnhMetaFile(mf));
  EXPECT_EQ(GetEnhMetaFileBits(mf, 0, nullptr), 0u);
  auto target = emftest::RasterDc(10, 10);
  const RECT dest{0, 0, 10, 10};
  EXPECT_FALSE(PlayEnhMetaFile(target.get(), mf, &dest));
  EXPECT_EQ(CloseEnhMetaFile(target.get()), nullptr);  // not a recording DC
}

}  // namespace
}  // namespace vx::plat
