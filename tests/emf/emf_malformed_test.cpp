// Corrupt and truncated metafiles: every malformed fixture is rejected with a
// message naming its fault, truncation at every length either loads or is
// refused, and damaged bytes that still load play without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/emf/wmf_convert.h"
#include "platform/graphics/metafile.h"
#include "tests/emf/emf_test_util.h"

namespace vx::plat {
namespace {

namespace fs = std::filesystem;

// An unreadable path yields an empty vector.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What each fixture shows, as the words its error must contain.
const std::map<std::string, std::string>& ExpectedFaults() {
  // Keys are fixture file names; each value is a fragment the error message must contain.
  static const std::map<std::string, std::string> faults = {
      {"emf_wrong_signature.emf", "wrong signature"},
      {"emf_first_record_not_header.emf", "first record is not a header"},
      {"emf_truncated_header.emf", "too short for a header"},
      {"emf_header_size_too_small.emf", "header record size 40"},
      {"emf_record_size_not_multiple_of_4.emf", "not a multiple of 4"},
      {"emf_record_size_below_8.emf", "not a multiple of 4 of at least 8"},
      {"emf_record_size_zero.emf", "has size 0"},
      {"emf_record_runs_past_end.emf", "runs past the end"},
      {"emf_bytes_field_too_large.emf", "byte count"},
      {"emf_bytes_field_too_small.emf", "byte count"},
      {"emf_no_eof.emf", "no end-of-file record"},
      {"emf_data_after_eof.emf", "follow the end-of-file record"},
      {"emf_second_header.emf", "second header"},
      {"emf_polygon_count_beyond_record.emf", "fewer points than its count"},
      {"emf_polygon16_count_beyond_record.emf", "fewer points than its count"},
      {"emf_polypolygon_counts_disagree.emf", "disagree with its point count"},
      {"emf_polypolygon_count_overflow.emf", "fewer points than its counts"},
      {"emf_object_index_out_of_range.emf", "outside the object table"},
      {"emf_create_object_index_zero.emf", "outside the object table"},
      {"emf_delete_object_index_out_of_range.emf", "outside the object table"},
      {"emf_text_string_outside_record.emf", "string outside the record"},
      {"emf_text_count_beyond_record.emf", "string outside the record"},
      {"emf_text_dx_outside_record.emf", "advances outside the record"},
      {"emf_region_count_beyond_data.emf", "malformed region data"},
      {"emf_region_size_beyond_record.emf", "region data running past its end"},
      {"emf_clip_region_wrong_type.emf", "malformed region data"},
      {"emf_bitmap_outside_record.emf", "bitmap that does not fit"},
      {"emf_bitmap_header_larger_than_bits.emf", "bitmap that does not fit"},
      {"emf_bitmap_unknown_depth.emf", "bitmap that does not fit"},
      {"emf_extcreatepen_entries_beyond_record.emf", "fewer dash entries"},
      {"emf_eof_palette_outside_record.emf", "palette entries outside"},
      {"emf_comment_longer_than_record.emf", "comment data running past"},
      {"emf_description_outside_header.emf", "description lies outside"},
      {"emf_nested_savedc_without_bound.emf", "nested SaveDC"},
      {"emf_rectangle_record_too_short.emf", "shorter than its fixed fields"},
      {"wmf_record_size_zero.wmf", "less than a record"},
      {"wmf_record_runs_past_end.wmf", "runs past the end"},
      {"wmf_header_size_beyond_data.wmf", "runs past the data"},
      {"wmf_bad_header_size.wmf", "not an old-style metafile header"},
      {"wmf_polygon_count_beyond_record.wmf", "fewer points than its count"},
      {"wmf_polypolygon_counts_beyond_record.wmf", "fewer points than its counts"},
      {"wmf_select_object_out_of_range.wmf", "outside the object table"},
      {"wmf_no_eof.wmf", "no end-of-file record"},
      {"wmf_text_longer_than_record.wmf", "shorter than its parameters"},
      {"wmf_negative_string_length.wmf", "negative string length"},
      {"wmf_empty_bounding_box.wmf", "bounding box is empty"},
      {"wmf_truncated_placeable_header.wmf", "too short for the placeable header"},
      {"wmf_rectangle_record_too_short.wmf", "shorter than its parameters"},
  };
  return faults;
}

// Fixtures that look wrong but hold an intact picture: they load and play.
// A header's record count is only a hint (writers get it wrong by one).
const std::map<std::string, std::string>& ToleratedFaults() {
  static const std::map<std::string, std::string> faults = {
      {"emf_record_count_mismatch.emf", "the header's record count disagrees with the records"},
  };
  return faults;
}

std::vector<fs::path> MetafileFixtures() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(VX_FIXTURES_DIR) / "malformed")) {
    const std::string name = entry.path().filename().string();
    // Tolerated fixtures must load, so they are kept out of the rejection cases.
    if (ToleratedFaults().contains(name)) continue;
    // Only emf_ and wmf_ names are taken; the prefix picks the checker used below.
    if (name.rfind("emf_", 0) == 0 || name.rfind("wmf_", 0) == 0) files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the instances in a stable order.
  std::sort(files.begin(), files.end());
  return files;
}

class MalformedMetafile : public ::testing::TestWithParam<fs::path> {};

TEST_P(MalformedMetafile, IsRejectedNamingItsFault) {
  const fs::path& path = GetParam();
  const std::string name = path.filename().string();
  const auto expected = ExpectedFaults().find(name);
  // A fixture without an entry fails here instead of passing on an empty fragment.
  ASSERT_NE(expected, ExpectedFaults().end()) << name << " has no entry in the table of faults";
  const std::vector<std::uint8_t> data = ReadFile(path);
  const bool enhanced = name.rfind("emf_", 0) == 0;
  std::string message;
  try {
    // EMF bytes go to the validator and WMF bytes to the converter; if neither throws, message
    // stays empty and both finds fail.
    if (enhanced)
      emf::ValidateEnhMetaFile(data);
    else
      emf::WmfToEmf(data);
  } catch (const EInvalidGraphic& e) {
    message = e.Message();
  }
  EXPECT_NE(message.find(enhanced ? "Invalid EMF: " : "Invalid WMF: "), std::string::npos) << name << ": " << message;
  EXPECT_NE(message.find(expected->second), std::string::npos) << name << ": " << message;
  if (enhanced) {
    // The library's own loader must refuse the same EMF bytes.
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(data.size()), data.data()), nullptr);
  }

  // A metafile asked to load it keeps what it had, and the stream its position.
  TMetafile picture;
  // A width of 33 marks the picture's state before the failed load, checked again afterwards.
  picture.SetWidth(33);
  TMemoryStream stream;
  stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  stream.SetPosition(0);
  EXPECT_THROW(picture.LoadFromStream(stream), EInvalidGraphic) << name;
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_TRUE(picture.GetEmpty());
  EXPECT_EQ(picture.GetWidth(), 33);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MalformedMetafile, ::testing::ValuesIn(MetafileFixtures()),
                         [](const auto& info) {
                           // Instance names may hold only letters, digits and underscores, so
                           // every other character of the file stem becomes an underscore.
                           std::string name = info.param.stem().string();
                           std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

TEST(MalformedMetafile, EveryFaultInTheTableHasItsFixture) {
  // The reverse check: a fixture removed or renamed leaves its entry failing here.
  for (const auto& [name, fault] : ExpectedFaults())
    EXPECT_TRUE(fs::exists(fs::path(VX_FIXTURES_DIR) / "malformed" / name)) << name;
}

TEST(MalformedMetafile, ToleratedFaultsLoadAndPlayLikeTheirCorrectedForm) {
  for (const auto& [name, fault] : ToleratedFaults()) {
    SCOPED_TRACE(name + ": " + fault);
    std::vector<std::uint8_t> data = ReadFile(fs::path(VX_FIXTURES_DIR) / "malformed" / name);
    // At least a full header, so the nRecords field exists to overwrite.
    ASSERT_GE(data.size(), sizeof(ENHMETAHEADER));
    emftest::Metafile asFound(SetEnhMetaFileBits(static_cast<UINT>(data.size()), data.data()));
    ASSERT_TRUE(asFound);
    // The same bytes with the count the records give.
    const std::uint32_t records = static_cast<std::uint32_t>(emftest::ReadRecords(asFound.get()).size());
    std::memcpy(data.data() + offsetof(ENHMETAHEADER, nRecords), &records, 4);
    emftest::Metafile corrected(SetEnhMetaFileBits(static_cast<UINT>(data.size()), data.data()));
    ASSERT_TRUE(corrected);
    const RECT dest{0, 0, 120, 120};
    emftest::DcHandle a = emftest::RasterDc(120, 120), b = emftest::RasterDc(120, 120);
    EXPECT_TRUE(PlayEnhMetaFile(a.get(), asFound.get(), &dest));
    EXPECT_TRUE(PlayEnhMetaFile(b.get(), corrected.get(), &dest));
    // The tolerated file must draw something and draw it exactly as its corrected copy does.
    EXPECT_GT(emftest::InkPixels(a.get()), 0u);
    EXPECT_EQ(emftest::DifferentPixels(a.get(), b.get()), 0u);
  }
}

// ---------------------------------------------------------------------------
// Truncation and damage
// ---------------------------------------------------------------------------

std::vector<std::uint8_t> SmallValidEmf() {
  // Records objects, a saved and restored clip, a polygon, an ellipse, text and a region fill, so
  // cuts and damage fall on many record kinds.
  emftest::Metafile mf = emftest::RecordMetafile([](HDC dc) {
    HPEN pen = CreatePen(PS_DASH, 1, 0x0000FF);
    HBRUSH brush = CreateHatchBrush(HS_CROSS, 0x00FF00);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SelectObject(dc, font);
    SaveDC(dc);
    IntersectClipRect(dc, 0, 0, 60, 60);
    const POINT tri[] = {{5, 5}, {50, 10}, {20, 40}};
    Polygon(dc, tri, 3);
    RestoreDC(dc, -1);
    Ellipse(dc, 10, 10, 70, 50);
    TextOutW(dc, 5, 50, u"ab", 2);
    HRGN region = CreateEllipticRgn(0, 0, 30, 30);
    FillRgn(dc, region, brush);
    DeleteObject(region);
    // Stock objects are selected back first so the created objects are not in use when deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
  });
  return emftest::BytesOf(mf.get());
}

// Loading through TMetafile either succeeds (and the picture plays) or raises
// EInvalidGraphic; nothing else may happen.
void LoadAndPlay(const std::vector<std::uint8_t>& data, HDC target, int& loaded, int& refused) {
  TMemoryStream stream;
  // An empty input skips the write and leaves an empty stream to load.
  if (!data.empty()) stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  stream.SetPosition(0);
  TMetafile picture;
  try {
    picture.LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
    ++refused;
    return;
  }
  ++loaded;
  const RECT dest{0, 0, 80, 80};
  // Play's result is not checked; it only has to return without harm.
  PlayEnhMetaFile(target, picture.GetHandle(), &dest);
}

TEST(TruncatedMetafile, EveryLengthOfASmallEmfLoadsOrIsRefused) {
  const std::vector<std::uint8_t> full = SmallValidEmf();
  emftest::DcHandle target = emftest::RasterDc(80, 80);
  int loaded = 0, refused = 0;
  // n runs from 0 to the full size inclusive, size + 1 attempts, the last being the whole file.
  for (std::size_t n = 0; n <= full.size(); ++n)
    LoadAndPlay(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)), target.get(),
                loaded, refused);
  EXPECT_EQ(loaded, 1);  // only the whole file: every cut disagrees with the header's byte count
  EXPECT_EQ(refused, static_cast<int>(full.size()));
}

TEST(TruncatedMetafile, EveryLengthOfASmallWmfLoadsOrIsRefused) {
  const std::vector<std::uint8_t> full = emf::EmfToWmf(SmallValidEmf());
  emftest::DcHandle target = emftest::RasterDc(80, 80);
  int loaded = 0, refused = 0;
  for (std::size_t n = 0; n <= full.size(); ++n)
    LoadAndPlay(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)), target.get(),
                loaded, refused);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(refused, static_cast<int>(full.size()));
}

// Damaged files (bytes changed in place, the length kept) that pass the
// checks play without reading outside their records.
TEST(DamagedMetafile, ChangedBytesAreRefusedOrPlaySafely) {
  const std::vector<std::uint8_t> full = SmallValidEmf();
  emftest::DcHandle target = emftest::RasterDc(80, 80);
  std::uint32_t seed = 12345;
  auto next = [&] {
    // A linear congruential step from a fixed seed, so every run damages the same bytes; the low 8
    // bits, which repeat soonest, are dropped.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int loaded = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> damaged = full;
    const int changes = 1 + static_cast<int>(next() % 4);
    for (int i = 0; i < changes; ++i) {
      // Header and end-of-file counts are left alone so that damage reaches the records.
      const std::size_t at = 108 + next() % (damaged.size() - 128);
      // Five fixed edge values and one random byte to choose from.
      const std::uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, static_cast<std::uint8_t>(next())};
      damaged[at] = values[next() % 6];
    }
    LoadAndPlay(damaged, target.get(), loaded, refused);
  }
  // Across 3000 rounds both outcomes must occur, so damage reached both the refusal path and
  // playing.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace vx::plat
