// The decoded-pixel budget: one limit, settable by the host, that every
// decoder and the metafile-to-bitmap playback surface check before they
// allocate, refusing with a message that names the size. The fixtures in
// tests/fixtures/pixel_budget/ declare pictures far beyond the default in a
// few bytes (made by make_pixel_budget_fixtures.py there).
#include "platform/imaging/pixel_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/imaging/bmp.h"
#include "platform/imaging/ico.h"
#include "platform/imaging/image.h"
#include "platform/imaging/jpeg.h"
#include "platform/imaging/png.h"

using namespace vx::plat;
using namespace vx::plat::imaging;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFixture(const std::string& name) {
  TMemoryStream stream;
  stream.LoadFromFile((fs::path(VX_FIXTURES_DIR) / "pixel_budget" / name).string());
  return stream.Bytes();
}

// A metafile's bytes turned into a bitmap at the picture's own size, as a
// host does to rasterise a loaded metafile.
void PlayIntoBitmap(const Bytes& data) {
  TMemoryStream stream;
  stream.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  stream.SetPosition(0);
  TMetafile picture;
  picture.LoadFromStream(stream);
  TBitmap bitmap;
  bitmap.Assign(&picture);
}

std::string MessageOf(const std::function<void()>& decode) {
  try {
    decode();
  } catch (const EInvalidGraphic& e) {
    return e.Message();
  }
  return "(no error)";
}

// Every test starts from the default budget and leaves it for the next.
class PixelBudget : public ::testing::Test {
protected:
  void SetUp() override { SetDecodedPixelLimit(kDefaultDecodedPixelLimit); }
  void TearDown() override { SetDecodedPixelLimit(kDefaultDecodedPixelLimit); }
};

struct HugeCase {
  const char* file;
  std::function<void(const Bytes&)> decode;
  const char* message;
};

TEST_F(PixelBudget, TinyFilesDeclaringHugePicturesAreRefusedWithTheirSize) {
  EXPECT_EQ(GetDecodedPixelLimit(), 64 * 1024 * 1024);
  const HugeCase cases[] = {
      {"jpeg_16384x16384.jpg", [](const Bytes& d) { ReadJpeg(d); },
       "JPEG image 16384 x 16384 is larger than the decoded-pixel limit of 64 megapixels"},
      {"bmp_rle8_16384x16384.bmp", [](const Bytes& d) { ReadBmp(d); },
       "BMP image 16384 x 16384 is larger than the decoded-pixel limit of 64 megapixels"},
      {"png_16384x16384.png", [](const Bytes& d) { ReadPng(d); },
       "PNG image 16384 x 16384 is larger than the decoded-pixel limit of 64 megapixels"},
      {"ico_bmp_16384x16384.ico", [](const Bytes& d) { ReadIco(d); },
       "Invalid ICO: image 1: ICO image 16384 x 16384 is larger than the decoded-pixel limit of 64 megapixels"},
      {"emf_frame_12000x12000.emf", PlayIntoBitmap,
       "EMF image 12000 x 12000 is larger than the decoded-pixel limit of 64 megapixels"},
  };
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes data = ReadFixture(c.file);
    EXPECT_LT(data.size(), 1100u);
    EXPECT_EQ(MessageOf([&] { c.decode(data); }), c.message);
  }
}

// The same small picture in every format, and a metafile of that size.
struct SmallCase {
  const char* format;
  std::function<Bytes()> make;
  std::function<void(const Bytes&)> decode;
};

Image Picture40x30() { return Image(40, 30, 0xFF336699u); }

Bytes Metafile40x30() {
  TMetafile picture;
  picture.SetWidth(40);
  picture.SetHeight(30);
  {
    TMetafileCanvas canvas(&picture, nullptr);
    canvas.Rectangle(0, 0, 40, 30);
  }
  picture.SetWidth(40);
  picture.SetHeight(30);
  TMemoryStream out;
  picture.SaveToStream(out);
  return out.Bytes();
}

const SmallCase kSmallCases[] = {
    {"BMP", [] { return WriteBmp(Picture40x30(), TBmpDepth::bd24); }, [](const Bytes& d) { ReadBmp(d); }},
    {"PNG", [] { return WritePng(Picture40x30()); }, [](const Bytes& d) { ReadPng(d); }},
    {"JPEG", [] { return WriteJpeg(Picture40x30()); }, [](const Bytes& d) { ReadJpeg(d); }},
    {"ICO",
     [] {
       IconFile file;
       IconImage icon;
       icon.Color = Picture40x30();
       icon.Mask.assign(40 * 30, 0);
       file.Images.push_back(icon);
       return WriteIco(file);
     },
     [](const Bytes& d) { ReadIco(d); }},
    {"EMF", Metafile40x30, PlayIntoBitmap},
};

TEST_F(PixelBudget, TheHostLowersAndRaisesItForEveryFormat) {
  for (const SmallCase& c : kSmallCases) {
    SCOPED_TRACE(c.format);
    const Bytes data = c.make();
    SetDecodedPixelLimit(40 * 30 - 1);
    EXPECT_EQ(GetDecodedPixelLimit(), 1199);
    const std::string refused = MessageOf([&] { c.decode(data); });
    EXPECT_NE(refused.find(std::string(c.format) + " image 40 x 30 is larger than the decoded-pixel limit of 1199 pixels"),
              std::string::npos)
        << refused;
    SetDecodedPixelLimit(40 * 30);
    EXPECT_EQ(MessageOf([&] { c.decode(data); }), "(no error)");
  }
}

TEST_F(PixelBudget, RaisingItLetsTheDecoderGoOnToItsOwnChecks) {
  // 9000 x 8000 is beyond the default; the few bytes behind it are then
  // refused for what they are, still before the pixels are allocated.
  const Bytes png = ReadFixture("png_9000x8000_short_data.png");
  EXPECT_EQ(MessageOf([&] { ReadPng(png); }),
            "PNG image 9000 x 8000 is larger than the decoded-pixel limit of 64 megapixels");
  SetDecodedPixelLimit(std::int64_t{9000} * 8000);
  EXPECT_EQ(MessageOf([&] { ReadPng(png); }), "Invalid PNG: the file is too small for an image of 9000 x 8000 pixels");
}

TEST_F(PixelBudget, PicturesMadeInCodeAndOddLimitsAreTheHostsOwn) {
  SetDecodedPixelLimit(10);
  EXPECT_EQ(Image(5, 5).Pixels.size(), 25u);  // the budget is for decoded pictures only
  SetDecodedPixelLimit(0);
  EXPECT_EQ(GetDecodedPixelLimit(), 1);
  SetDecodedPixelLimit(std::int64_t{3} << 20);
  EXPECT_EQ(DecodedPixelLimitText(), "3 megapixels");
  EXPECT_THROW(CheckDecodedPixels("BMP", 2048, 1537), EInvalidGraphic);
  EXPECT_NO_THROW(CheckDecodedPixels("BMP", 2048, 1536));
  EXPECT_NO_THROW(CheckDecodedPixels("BMP", std::int64_t{1} << 40, 0));
}

}  // namespace
