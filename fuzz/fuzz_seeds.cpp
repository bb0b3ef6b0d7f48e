// Writes the seed corpora of the harnesses into OUTDIR/<harness>/: small
// sound inputs that reach deep into each reader, made with the platform's own
// encoders and recorder, plus enhanced metafiles assembled record by record
// for what the recorder never writes (paths, world transforms). The files
// are kept under tests/fixtures/fuzz-seeds/; run this again only to remake
// them:  build-fuzz/bin/fuzz_seeds tests/fixtures/fuzz-seeds
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/reclist.h"
#include "foundation/vxprocs.h"
#include "platform/core/stream.h"
#include "platform/emf/emf_format.h"
#include "platform/emf/enhmetafile.h"
#include "platform/emf/wmf_convert.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/bmp.h"
#include "platform/imaging/ico.h"
#include "platform/imaging/image.h"
#include "platform/imaging/jpeg.h"
#include "platform/imaging/png.h"

namespace {

using namespace vx::plat;
using namespace vx::plat::imaging;
namespace fs = std::filesystem;

// Root directory of the corpora. main sets it from its one argument before any seed is written,
// and every Save writes below it.
fs::path gOut;

// Creates OUTDIR/harness on every call (a no-op once it exists), then writes the bytes as a binary
// file, replacing any earlier file of that name.
void Save(const std::string& harness, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(gOut / harness);
  std::ofstream(gOut / harness / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A small picture with a gradient and an opaque or graded alpha.
Image Sample(int w, int h, bool alpha) {
  // Channel values wrap as uint8: in the 9×7 JPEG sample, x = 8 gives red 320, stored as 64, and
  // the graded alpha at x = 3 is 180.
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.SetPixel(x, y, MakePixel(static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50),
                                     static_cast<std::uint8_t>((x + y) * 20),
                                     alpha ? static_cast<std::uint8_t>(x * 60) : 255));
  // Only the graded-alpha picture is marked straight alpha; an opaque one keeps the Image default.
  if (alpha) image.Alpha = TAlphaMode::amStraight;
  return image;
}

void ImagingSeeds() {
  const Image opaque = Sample(5, 3, false);
  const Image clear = Sample(4, 4, true);
  // One BMP per depth, each named by the depth enumerator's integer value.
  for (TBmpDepth d : {TBmpDepth::bd1, TBmpDepth::bd4, TBmpDepth::bd8, TBmpDepth::bd24, TBmpDepth::bd32})
    Save("imaging", "bmp_" + std::to_string(static_cast<int>(d)) + "bit.bmp", WriteBmp(opaque, d));
  Save("imaging", "png_rgb.png", WritePng(opaque));
  Save("imaging", "png_rgba.png", WritePng(clear));
  Save("imaging", "jpeg_small.jpg", WriteJpeg(Sample(9, 7, false)));
  IconFile icon;
  IconImage a;
  a.Color = Sample(4, 4, false);
  // One mask entry per pixel of the 4×4 colour image, all zero but one, so the first icon image
  // has a single masked pixel.
  a.Mask.assign(16, 0);
  a.Mask[3] = 1;
  icon.Images.push_back(a);
  IconImage b;
  // The second image carries the graded alpha over an all-zero mask.
  b.Color = clear;
  b.Mask.assign(16, 0);
  icon.Images.push_back(b);
  Save("imaging", "ico_two_images.ico", WriteIco(icon));
}

// --- metafiles recorded through the platform's own recorder ------------------

std::vector<std::uint8_t> Bits(HENHMETAFILE mf) {
  // Two calls: with size 0 GetEnhMetaFileBits gives the byte count, and the second call fills the
  // buffer. The handle is then deleted, so a metafile passed in cannot be used again.
  std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(mf, 0, nullptr));
  GetEnhMetaFileBits(mf, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(mf);
  return bytes;
}

std::vector<std::uint8_t> RecordShapes() {
  // GDI takes the frame in hundredths of a millimetre.
  const RECT frame{0, 0, 1000, 800};
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  Rectangle(dc, 1, 1, 20, 15);
  Ellipse(dc, 5, 5, 30, 25);
  RoundRect(dc, 2, 3, 28, 20, 6, 6);
  Pie(dc, 0, 0, 30, 30, 30, 15, 15, 0);
  Chord(dc, 3, 3, 27, 27, 0, 15, 27, 15);
  Arc(dc, 1, 1, 29, 29, 29, 1, 1, 29);
  // Five points serve every call below: PolyPolygon's counts 3 + 2 use all five, and PolyBezier's
  // 4 points are a start and one cubic segment.
  const POINT poly[] = {{1, 1}, {25, 4}, {12, 22}, {4, 18}, {20, 2}};
  Polygon(dc, poly, 5);
  const int counts[] = {3, 2};
  PolyPolygon(dc, poly, counts, 2);
  PolyBezier(dc, poly, 4);
  // Sets the current position that ArcTo draws from; PolyBezierTo then continues from where the
  // arc ends, its 3 points making one segment.
  MoveToEx(dc, 0, 0, nullptr);
  ArcTo(dc, 2, 2, 20, 20, 20, 10, 10, 2);
  PolyBezierTo(dc, poly + 1, 3);
  SetPixel(dc, 7, 7, RGB(1, 2, 3));
  // The old pen and brush go back in before the new ones are deleted, since GDI does not delete an
  // object still selected into a DC.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(hatch);
  return Bits(CloseEnhMetaFile(dc));
}

std::vector<std::uint8_t> RecordMappingClipText() {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  // Pairs with RestoreDC(dc, -1) at the end, so the mapping and clip records are undone within the
  // recording.
  SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  // Anisotropic mapping: 100 window units span 50 viewport units across and −40 down, so x is
  // halved, y is scaled by 0.4 and y is flipped.
  SetViewportExtEx(dc, 50, -40, nullptr);
  HRGN region = CreateEllipticRgn(0, 0, 40, 30);
  SelectClipRgn(dc, region);
  // The clip becomes the ellipse intersected with this rectangle.
  IntersectClipRect(dc, 2, 2, 38, 28);
  HRGN fill = CreateRoundRectRgn(0, 0, 30, 30, 8, 8);
  HBRUSH brush = CreateSolidBrush(RGB(10, 200, 10));
  FillRgn(dc, fill, brush);
  LOGFONTW lf{};
  lf.lfHeight = -12;
  // Escapement is in tenths of a degree, so 450 is 45°; TurnAndPlay subtracts 900 from this field
  // when it plays the font record.
  lf.lfEscapement = 450;
  // "Arial" is five 16-bit characters plus a terminator, 12 bytes; the rest of the face name stays
  // zero from lf{}.
  std::memcpy(lf.lfFaceName, u"Arial", 12);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 3, 20, u"Ab\u00e9", 3);
  const RECT box{0, 0, 30, 10};
  const int dx[] = {6, 7, 8};
  // One advance per character: 6 + 7 + 8 = 21 units, inside the 30-wide opaque, clipped box.
  ExtTextOutW(dc, 1, 1, ETO_OPAQUE | ETO_CLIPPED, &box, u"xyz", 3, dx);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteObject(brush);
  DeleteObject(fill);
  DeleteObject(region);
  RestoreDC(dc, -1);
  return Bits(CloseEnhMetaFile(dc));
}

std::vector<std::uint8_t> RecordBitmaps() {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  const std::vector<std::uint8_t> dib = WriteDib(Sample(3, 2, false), TBmpDepth::bd24);
  const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
  // The pixel bits are taken directly after the header, so this relies on the 24-bit DIB carrying
  // no colour table.
  const std::uint8_t* bits = dib.data() + info->bmiHeader.biSize;
  // The 3×2 source is stretched four times each way, to 12×8.
  StretchDIBits(dc, 0, 0, 12, 8, 0, 0, 3, 2, bits, info, DIB_RGB_COLORS, SRCCOPY);
  PatBlt(dc, 2, 2, 5, 5, PATINVERT);
  HDC mem = CreateRasterDC(4, 4);
  SetPixel(mem, 1, 1, RGB(255, 0, 0));
  // Copying from a raster DC with one red pixel makes the recorder store a source bitmap.
  BitBlt(dc, 10, 10, 4, 4, mem, 0, 0, SRCCOPY);
  DeleteDC(mem);
  return Bits(CloseEnhMetaFile(dc));
}

// --- metafiles assembled record by record -----------------------------------

class EmfBuilder {
public:
  // Record layout: type, byte size, then the words. For example, MOVETOEX with two words is 8 + 8
  // = 16 bytes. Each record is counted for the header.
  EmfBuilder& Add(DWORD type, std::initializer_list<std::int32_t> words) {
    Put(type);
    Put(static_cast<std::uint32_t>(8 + 4 * words.size()));
    for (std::int32_t w : words) Put(static_cast<std::uint32_t>(w));
    ++FRecords;
    return *this;
  }
  // A record of 16-bit points after a bounds rectangle and a count.
  EmfBuilder& Add16(DWORD type, std::initializer_list<std::int16_t> xy) {
    Put(type);
    // The count is of whole points; a trailing lone value is not counted.
    const std::size_t n = xy.size() / 2;
    // 28 = type + size + 16 bytes of zero bounds + count. An odd number of values is padded to a
    // 4-byte multiple: 3 values give 28 + 6 + 2 = 36 with a count of 1.
    Put(static_cast<std::uint32_t>(28 + 2 * xy.size() + (xy.size() % 2 ? 2 : 0)));
    for (int i = 0; i < 4; ++i) Put(0);
    Put(static_cast<std::uint32_t>(n));
    for (std::int16_t v : xy) {
      FBody.push_back(static_cast<std::uint8_t>(v));
      FBody.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    if (xy.size() % 2) Put16(0);
    ++FRecords;
    return *this;
  }
  // A world-transform record: six floats, then the mode (modify only).
  EmfBuilder& World(DWORD type, float m11, float m12, float m21, float m22, float dx, float dy, DWORD mode = 0) {
    Put(type);
    // Six floats after type and size make 32 bytes; the modify record's trailing mode makes 36.
    Put(type == EMR_MODIFYWORLDTRANSFORM ? 36 : 32);
    for (float f : {m11, m12, m21, m22, dx, dy}) {
      std::uint32_t u;
      // The float's bits are stored unchanged as a little-endian word.
      std::memcpy(&u, &f, 4);
      Put(u);
    }
    if (type == EMR_MODIFYWORLDTRANSFORM) Put(mode);
    ++FRecords;
    return *this;
  }
  std::vector<std::uint8_t> Finish(WORD handles = 1) {
    // The EOF record's three words give it 20 bytes, which is the nSizeLast it states.
    Add(EMR_EOF, {0, 16, 20});  // no palette entries, their offset, nSizeLast
    ENHMETAHEADER h;
    h.nSize = sizeof h;
    // The frame is the 32-pixel bounds at 508 mm over 1920 pixels: 32 × 50800 / 1920 ≈ 846
    // hundredths of a millimetre.
    h.rclBounds = RECTL{0, 0, 31, 31};
    h.rclFrame = RECTL{0, 0, 846, 846};
    // FRecords already counts the EOF added above, and the header is one more record.
    h.nRecords = FRecords + 1;
    h.nHandles = handles;
    // The total size covers the header and every record, EOF included.
    h.nBytes = static_cast<DWORD>(sizeof h + FBody.size());
    h.szlDevice = SIZEL{1920, 1080};
    h.szlMillimeters = SIZEL{508, 286};
    h.szlMicrometers = SIZEL{508000, 285750};
    std::vector<std::uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    out.insert(out.end(), FBody.begin(), FBody.end());
    return out;
  }

private:
  void Put(std::uint32_t v) {
    // Little-endian whatever the host's byte order.
    for (int i = 0; i < 4; ++i) FBody.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Put16(std::uint16_t v) {
    FBody.push_back(static_cast<std::uint8_t>(v));
    FBody.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  std::vector<std::uint8_t> FBody;
  DWORD FRecords = 0;
};

void EmfSeeds() {
  Save("emf", "recorded_shapes.emf", RecordShapes());
  Save("emf", "recorded_mapping_clip_text.emf", RecordMappingClipText());
  Save("emf", "recorded_bitmaps.emf", RecordBitmaps());

  // A closed figure of lines, Béziers and an arc, filled.
  Save("emf", "path_fill.emf",
       EmfBuilder()
           .Add(EMR_BEGINPATH, {})
           .Add(EMR_MOVETOEX, {2, 2})
           .Add(EMR_LINETO, {28, 3})
           .Add16(EMR_POLYBEZIERTO16, {30, 10, 20, 30, 10, 28})
           .Add(EMR_ARCTO, {0, 10, 20, 30, 10, 30, 0, 20})
           .Add(EMR_CLOSEFIGURE, {})
           .Add(EMR_ENDPATH, {})
           .Add(EMR_FILLPATH, {0, 0, 31, 31})
           .Finish());
  // Stroked and filled figures, the second open, under a turning transform.
  Save("emf", "path_stroke_world.emf",
       EmfBuilder()
           .World(EMR_SETWORLDTRANSFORM, 0.8f, 0.6f, -0.6f, 0.8f, 10, 0)
           .Add(EMR_BEGINPATH, {})
           .Add(EMR_MOVETOEX, {0, 0})
           .Add(EMR_POLYBEZIERTO, {0, 0, 0, 0, 3, 10, 0, 20, 20, 20, 10})
           .Add(EMR_LINETO, {4, 25})
           .Add(EMR_MOVETOEX, {12, 12})
           .Add(EMR_LINETO, {18, 2})
           .Add(EMR_ENDPATH, {})
           .Add(EMR_STROKEANDFILLPATH, {0, 0, 31, 31})
           .World(EMR_MODIFYWORLDTRANSFORM, 2, 0, 0, 2, 0, 0, MWT_LEFTMULTIPLY)
           .Add(EMR_BEGINPATH, {})
           .Add(EMR_RECTANGLE, {1, 1, 8, 6})
           .Add(EMR_ELLIPSE, {2, 2, 9, 9})
           .Add(EMR_ENDPATH, {})
           .Add(EMR_STROKEPATH, {0, 0, 31, 31})
           .World(EMR_MODIFYWORLDTRANSFORM, 1, 0, 0, 1, 0, 0, MWT_IDENTITY)
           .Finish());
  // A path made the clip, then drawing through it; an aborted path.
  Save("emf", "path_clip.emf",
       EmfBuilder()
           .Add(EMR_BEGINPATH, {})
           .Add(EMR_ROUNDRECT, {2, 2, 26, 26, 8, 8})
           .Add(EMR_PIE, {4, 4, 20, 20, 20, 12, 12, 4})
           .Add(EMR_ENDPATH, {})
           .Add(EMR_SELECTCLIPPATH, {RGN_AND})
           .World(EMR_MODIFYWORLDTRANSFORM, 1, 0.5f, 0, 1, 0, 0, MWT_RIGHTMULTIPLY)
           .Add(EMR_RECTANGLE, {0, 0, 31, 31})
           .Add(EMR_BEGINPATH, {})
           .Add(EMR_LINETO, {5, 5})
           .Add(EMR_ABORTPATH, {})
           .Finish());
}

void WmfSeeds() {
  // "recorded_" is nine characters, so name[9] is the letter that picks the recorder: s, m or b.
  for (const char* name : {"recorded_shapes", "recorded_mapping_clip_text", "recorded_bitmaps"}) {
    const std::vector<std::uint8_t> emf = name[9] == 's'   ? RecordShapes()
                                          : name[9] == 'm' ? RecordMappingClipText()
                                                           : RecordBitmaps();
    // Each EMF is recorded afresh, because Bits deletes the handle it reads.
    Save("wmf", std::string(name) + ".wmf", vx::plat::emf::EmfToWmf(emf));
  }
}

void RecordListSeeds() {
  // Three record sizes, each list holding five records filled with 'a' through 'e'.
  for (std::uint16_t recSize : {1, 8, 12}) {
    vx::TRecordList list(recSize);
    std::vector<std::uint8_t> rec(recSize);
    for (int i = 0; i < 5; ++i) {
      std::memset(rec.data(), 'a' + i, recSize);
      list.Add(rec.data());
    }
    TMemoryStream s;
    list.Persist(&s, vx::pstSave);
    vx::TRecordList empty(recSize);
    empty.Persist(&s, vx::pstSave);  // a second image: the exercise reads it too
    // These bytes follow both list images in the same file.
    const std::uint8_t commands[] = {0, 1, 0, 0, 0, 13, 2, 0, 3, 0, 4, 4, 0, 0, 0, 45, 10, 0, 0, 0, 7, 0, 0, 0, 0};
    s.WriteBuffer(commands, sizeof commands);
    Save("reclist", "list_of_" + std::to_string(recSize) + "_byte_records.bin", s.Bytes());
  }
}

void StringSeeds() {
  TMemoryStream s;
  // A tag byte of 0 to 3 precedes each kind of string.
  s.WriteValue<std::uint8_t>(0);
  vx::SaveString(s, u"Plan \u00e9 \U0001F600");
  s.WriteValue<std::uint8_t>(1);
  s.WriteValue<std::int32_t>(5);
  // A length of 5, then five raw bytes.
  s.WriteBuffer("caf\xe9\x80", 5);
  // The kind sits in the low two bits with the length above them: 2 + (4 << 2) is 18.
  s.WriteValue<std::uint8_t>(2 + (4 << 2));  // a zero-terminated string of 4
  s.WriteBuffer("abc\0", 4);
  s.WriteBuffer("\0", 1);
  s.WriteValue<std::uint8_t>(3 + (3 << 2));
  s.WriteBuffer("xyz\0", 4);
  Save("strings", "every_kind.bin", s.Bytes());
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is taken; any other count prints the usage and returns 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  gOut = argv[1];
  ImagingSeeds();
  EmfSeeds();
  WmfSeeds();
  RecordListSeeds();
  StringSeeds();
  return 0;
}
