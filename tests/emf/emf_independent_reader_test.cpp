// Metafiles we record are read by another program: emf2svg-conv (Debian
// package emf2svg), whose record parser checks each record against the public
// layouts and stops at the first one it finds corrupt. Every record the
// recorder writes, alone and in the gallery scene, must be walked to the end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "examples/vxgallery/gallery_scene.h"
#include "tests/emf/emf_call_cases.h"
#include "tests/emf/emf_test_util.h"

namespace vx::plat {
namespace {

namespace fs = std::filesystem;
using emftest::CallCase;
using emftest::Metafile;
using emftest::ReadRecords;
using emftest::Record;
using emftest::RecordMetafile;

// The reader's path, or empty where the package is not installed.
std::string ReaderPath() {
  // With PATH unset, /usr/bin and /bin are searched.
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The loop runs once past the last colon so the final entry is tried; an empty entry gives a
  // bare name, which access resolves against the working directory.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / "emf2svg-conv";
    // The first executable match wins, in PATH order.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// What the reader made of one file.
struct Reading {
  // Stays -1 when the reader could not be started or did not exit normally.
  int ExitCode = -1;
  std::string Log;                 // its verbose listing and messages
  std::vector<DWORD> RecordTypes;  // the records it walked, in order
  std::string Svg;
};

class IndependentReader : public ::testing::Test {
protected:
  void SetUp() override {
    FReader = ReaderPath();
    // Skips the whole test where the reader is missing; the directory carries the process id so
    // simultaneous runs keep apart.
    if (FReader.empty()) GTEST_SKIP() << "emf2svg-conv not found: install the Debian package emf2svg to run this test";
    FDir = fs::temp_directory_path() / ("vx_emf_reader_" + std::to_string(::getpid()));
    fs::create_directories(FDir);
  }
  void TearDown() override {
    // FDir is still empty when SetUp skipped before setting it.
    if (!FDir.empty()) fs::remove_all(FDir);
  }

  Reading Read(HENHMETAFILE metafile, const std::string& name) {
    const fs::path in = FDir / (name + ".emf");
    const fs::path out = FDir / (name + ".svg");
    {
      // The inner scope closes the stream so the file is complete before the reader opens it.
      const std::vector<std::uint8_t> bytes = emftest::BytesOf(metafile);
      std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    }
    // -v asks for the per-record listing parsed below, and 2>&1 folds the reader's error messages
    // into the same log.
    const std::string command = "'" + FReader + "' -v -i '" + in.string() + "' -o '" + out.string() + "' 2>&1";
    Reading r;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.Log.append(buffer, n);
      const int status = ::pclose(pipe);
      // The exit status is read only for a normal exit; a signal leaves -1.
      r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // One listing line a record: "U_EMR_NAME   record: 3 type:24 offset: ...".
    static const std::regex kRecordLine(R"(U_EMR_\w+\s+record:\s*\d+\s+type:(\d+))");
    // Each match's first group is a record type, collected in the order the reader walked them.
    for (std::sregex_iterator it(r.Log.begin(), r.Log.end(), kRecordLine), end; it != end; ++it)
      r.RecordTypes.push_back(static_cast<DWORD>(std::stoul((*it)[1].str())));
    std::ifstream svg(out, std::ios::binary);
    // If the reader wrote no output file, Svg stays empty and the closing-tag check fails.
    r.Svg.assign(std::istreambuf_iterator<char>(svg), {});
    return r;
  }

  // The reader accepted the file and walked every record we wrote.
  static void ExpectReadWhole(const Reading& r, HENHMETAFILE metafile, const std::string& what) {
    std::vector<DWORD> written;
    // The types we wrote are read back from the metafile itself, so the comparison needs no list
    // kept by the drawing code.
    for (const Record& record : ReadRecords(metafile)) written.push_back(record.Type);
    EXPECT_EQ(r.ExitCode, 0) << what;
    // Only the log's last 2000 characters are shown, to keep a failure message short.
    EXPECT_EQ(r.Log.find("corrupt"), std::string::npos) << what << ":\n" << r.Log.substr(r.Log.size() > 2000 ? r.Log.size() - 2000 : 0);
    EXPECT_EQ(r.RecordTypes, written) << what << ": the reader stopped early or saw other records";
    EXPECT_NE(r.Svg.find("</svg>"), std::string::npos) << what << ": no complete picture written";
  }

  std::string FReader;
  fs::path FDir;
};

TEST_F(IndependentReader, ReadsEveryRecordOfEachDrawingCall) {
  for (const CallCase& c : emftest::CallCases()) {
    // Each drawing call is recorded alone and written under its own name.
    Metafile mf = RecordMetafile(c.Draw);
    ASSERT_TRUE(mf) << c.Name;
    ExpectReadWhole(Read(mf.get(), c.Name), mf.get(), c.Name);
  }
}

// Objects and bitmaps: pens of both kinds, every brush kind, a turned font,
// text, the bitmap transfers and the region calls.
void DrawObjectsAndBitmaps(HDC dc) {
  // A user dash pattern of four entries, passed with its count to the geometric pen below.
  const DWORD dashes[] = {6, 2, 1, 2};
  LOGBRUSH penBrush{BS_SOLID, 0x2080C0, 0};
  HPEN cosmetic = CreatePen(PS_DASH, 1, 0x0000FF);
  HPEN geometric = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 5, &penBrush, 4, dashes);
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, 0x008000);
  // Each 8-pixel row takes 2 bytes because monochrome bitmap rows are padded to 16 bits; the rows
  // alternate between two patterns.
  const std::uint8_t mono[8 * 2] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP monoBits = CreateBitmap(8, 8, 1, 1, mono);
  HBRUSH pattern = CreatePatternBrush(monoBits);
  // Escapement 300 is in tenths of a degree, turning the text 30 degrees.
  HFONT font = CreateFontW(-16, 0, 300, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");

  HGDIOBJ oldPen = SelectObject(dc, cosmetic);
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  HGDIOBJ oldFont = SelectObject(dc, font);
  Rectangle(dc, 10, 10, 80, 60);
  // Selecting the geometric pen and pattern brush over the first pair puts every object kind into
  // the recording.
  SelectObject(dc, geometric);
  SelectObject(dc, pattern);
  Ellipse(dc, 90, 10, 170, 60);
  TextOutW(dc, 20, 120, u"Turned", 6);
  const RECT box{10, 130, 160, 160};
  ExtTextOutW(dc, 12, 135, ETO_OPAQUE | ETO_CLIPPED, &box, u"Boxed", 5, nullptr);

  HDC source = CreateRasterDC(16, 16);
  HBRUSH red = CreateSolidBrush(0x0000FF);
  const RECT all{0, 0, 16, 16};
  FillRect(source, &all, red);
  // Copies from a memory device so the transfers carry source pixels into bitmap records.
  BitBlt(dc, 180, 10, 16, 16, source, 0, 0, SRCCOPY);
  StretchBlt(dc, 200, 10, 32, 24, source, 0, 0, 16, 16, SRCCOPY);
  DeleteDC(source);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 4;
  info.bmiHeader.biHeight = 4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(16, 0x00336699);
  // The same 4 by 4 32-bit pixels go through both DIB calls.
  StretchDIBits(dc, 240, 10, 20, 20, 0, 0, 4, 4, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  SetDIBitsToDevice(dc, 270, 10, 4, 4, 0, 0, 0, 4, pixels.data(), &info, DIB_RGB_COLORS);

  HRGN region = CreateEllipticRgn(180, 60, 260, 110);
  FillRgn(dc, region, red);
  FrameRgn(dc, region, hatch, 2, 3);
  InvertRgn(dc, region);
  PaintRgn(dc, region);
  // Selecting the region as clip and then null writes clip-region records around the rectangle.
  SelectClipRgn(dc, region);
  Rectangle(dc, 170, 50, 280, 120);
  SelectClipRgn(dc, nullptr);
  DeleteObject(region);

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{cosmetic, geometric, hatch, pattern, monoBits, font, red})
    DeleteObject(o);
}

TEST_F(IndependentReader, ReadsObjectsBitmapsAndRegions) {
  Metafile mf = RecordMetafile(DrawObjectsAndBitmaps);
  ASSERT_TRUE(mf);
  const Reading r = Read(mf.get(), "objects");
  ExpectReadWhole(r, mf.get(), "objects and bitmaps");
  // Besides reading the file whole, the reader's walk must contain each of these record types.
  for (DWORD type : {EMR_EXTCREATEPEN, EMR_CREATEPEN, EMR_EXTCREATEFONTINDIRECTW, EMR_EXTTEXTOUTW, EMR_BITBLT,
                     EMR_STRETCHBLT, EMR_STRETCHDIBITS, EMR_SETDIBITSTODEVICE, EMR_FILLRGN, EMR_FRAMERGN,
                     EMR_INVERTRGN, EMR_PAINTRGN, EMR_EXTSELECTCLIPRGN})
    EXPECT_NE(std::find(r.RecordTypes.begin(), r.RecordTypes.end(), type), r.RecordTypes.end())
        << "record type " << type << " was not written or not read";
}

TEST_F(IndependentReader, DrawsTheWholeGalleryScene) {
  // The frame is in hundredths of a millimetre at 96 pixels an inch: pixels × 2540 / 96, with 48
  // added to round to nearest, so 960 pixels give 25400.
  const RECT frame{0, 0, (vx::gallery::kSceneWidth * 2540 + 48) / 96, (vx::gallery::kSceneHeight * 2540 + 48) / 96};
  Metafile mf = RecordMetafile(vx::gallery::DrawGdiScene, &frame);
  ASSERT_TRUE(mf);
  const Reading r = Read(mf.get(), "gallery");
  ExpectReadWhole(r, mf.get(), "gallery scene");
  // Every panel draws several shapes; a reader that gave up half-way would
  // leave most of them out.
  std::size_t shapes = 0;
  // Counts every occurrence of each opening tag as one shape.
  for (const char* element : {"<path", "<rect", "<ellipse", "<polygon", "<polyline", "<line", "<text", "<image"})
    for (std::size_t at = r.Svg.find(element); at != std::string::npos; at = r.Svg.find(element, at + 1)) ++shapes;
  EXPECT_GE(shapes, 100u);
}

}  // namespace
}  // namespace vx::plat
