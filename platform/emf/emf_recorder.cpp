// Recording: DC calls -> enhanced-metafile records.
#include "platform/emf/emf_recorder_private.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/emf/emf_records_private.h"

namespace vx::plat::emf {
namespace {

// Limits for Clamp32: 64-bit intermediate sums (a coordinate plus a size, bounds plus pen
// widening) are pinned into the 32-bit fields of the records instead of wrapping.
constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Example: 2147483647 + 10, summed in 64 bits, comes back as 2147483647; values already in range
// pass through unchanged.
LONG Clamp32(std::int64_t v) { return static_cast<LONG>(std::clamp(v, kMin32, kMax32)); }

// Rounds to the nearest integer, halves away from zero.
std::int64_t RoundAway(long double v) {
  // Negatives are mirrored through floor to keep the rounding symmetric: 2.5 gives 3, -2.5 gives
  // -3, -2.4 gives -2, where a plain floor(v + 0.5) would give -2 for -2.5.
  return static_cast<std::int64_t>(v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L));
}

// Right before Left marks "nothing drawn". IsEmptyBounds recognises it, and Finish writes it into
// the header when no drawing added bounds.
RECT EmptyBounds() { return RECT{0, 0, -1, -1}; }

// Bounds here are inclusive, so a one-pixel box has Right == Left and still counts as non-empty.
bool IsEmptyBounds(const RECT& r) { return r.Right < r.Left || r.Bottom < r.Top; }

// Whether a ternary raster operation reads its source.
bool RopUsesSource(DWORD rop) {
  // The operation's index byte sits in bits 16 to 23 of the value.
  const std::uint32_t code = (rop >> 16) & 0xFF;
  // Bit i of the code is the result for one combination of pattern, source and destination, with
  // the source at weight 2. The source matters when some bit differs from the bit two places above
  // it; positions 0, 1, 4 and 5 are checked (mask 0x33). Example: 0xCC gives (0x33 ^ 0xCC) & 0x33
  // = 0x33, so it reads the source; 0xF0 gives (0x3C ^ 0xF0) & 0x33 = 0, so it does not.
  return (((code >> 2) ^ code) & 0x33) != 0;
}

// A 24-bit bottom-up DIB (info header + bits) of `width` x `height` pixels
// read from 0x00RRGGBB rows.
struct Dib {
  BITMAPINFOHEADER Header;
  // Rows are stored bottom-up, each padded to a multiple of 4 bytes, biSizeImage bytes in all.
  std::vector<std::uint8_t> Bits;
};

// `stride` counts uint32 elements between source rows, not bytes, since it is added to a uint32
// pointer.
Dib MakeDib24(const std::uint32_t* top, std::ptrdiff_t stride, int width, int height) {
  Dib dib;
  dib.Header.biWidth = width;
  dib.Header.biHeight = height;
  dib.Header.biBitCount = 24;
  // Rows pad to 4 bytes: width 5 needs 15 bytes and takes 16.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  dib.Header.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<std::size_t>(height));
  dib.Bits.assign(rowBytes * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* src = top + static_cast<std::ptrdiff_t>(y) * stride;
    // Source row 0 (the top) lands in the last stored row, as a positive biHeight means bottom-up.
    std::uint8_t* dst = dib.Bits.data() + static_cast<std::size_t>(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = src[x];
      // Bytes are stored in blue, green, red order: from 0x00RRGGBB the low byte (blue) goes first
      // and the top byte is dropped.
      dst[3 * x] = static_cast<std::uint8_t>(p);
      dst[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
      dst[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
    }
  }
  return dib;
}

// A 1-bit DIB with a black/white colour table from monochrome pixels
// (0 = black, anything else = white).
std::vector<std::uint8_t> MakeMonoDibPacked(const std::uint32_t* top, std::ptrdiff_t stride, int width, int height) {
  // The buffer holds the header, a two-entry colour table (8 bytes), then the bits; EmitCreate
  // appends it whole as the brush record's tail.
  BITMAPINFOHEADER h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = 1;
  h.biClrUsed = 2;
  // Rows pad to whole 32-bit words: width 10 needs 2 bytes and takes 4, width 33 takes 8.
  const std::size_t rowBytes = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  h.biSizeImage = static_cast<DWORD>(rowBytes * static_cast<std::size_t>(height));
  // The zero fill leaves colour entry 0 black and every pixel bit 0.
  std::vector<std::uint8_t> out(sizeof(h) + 8 + h.biSizeImage, 0);
  std::memcpy(out.data(), &h, sizeof(h));
  const std::uint8_t white[4] = {255, 255, 255, 0};
  // Entry 1, the second 4-byte slot, is white, so a set bit draws white.
  std::memcpy(out.data() + sizeof(h) + 4, white, 4);
  std::uint8_t* bits = out.data() + sizeof(h) + 8;
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* src = top + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* dst = bits + static_cast<std::size_t>(height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x)
      if ((src[x] & 0x00FFFFFFu) != 0) dst[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
  }
  return out;
}

}  // namespace

// Slot 0 is marked used, so AllocateIndex hands out indices from 1 and leaves 0 free to mean "no
// object" in IndexFor and its callers.
EmfRecorder::EmfRecorder(RecordingSetup setup) : FSetup(std::move(setup)) { FUsed.assign(1, true); }

// ---------------------------------------------------------------------------
// Writing records
// ---------------------------------------------------------------------------

void EmfRecorder::Append(const void* record, std::size_t size) {
  // FRecordCount goes to AssembleEnhMetaFile in Finish, so every record must pass through here to
  // be counted.
  AppendRecord(FRecords, record, size);
  ++FRecordCount;
}

void EmfRecorder::AppendWithTail(const void* fixed, std::size_t fixedSize, const void* tail, std::size_t tailSize) {
  // Joins the fixed part and its variable tail into one buffer so they go out as a single record;
  // an empty tail adds nothing.
  std::vector<std::uint8_t> record(fixedSize + tailSize);
  std::memcpy(record.data(), fixed, fixedSize);
  if (tailSize) std::memcpy(record.data() + fixedSize, tail, tailSize);
  Append(record.data(), record.size());
}

void EmfRecorder::EmitDword(DWORD type, DWORD value) {
  EMRDWORDPARAM r{{type, sizeof(EMRDWORDPARAM)}, value};
  Append(&r, sizeof r);
}

// A record that carries a bitmap: the fixed part, the bitmap's info block
// padded to 4 bytes, then its bits (the offsets in the fixed part say so).
template <class Record>
void EmfRecorder::AppendWithDib(const Record& r, const void* info, std::size_t infoSize, const void* bits,
                                std::size_t bitsSize) {
  // PadFrom(0, 4) pads counting from the record's start. The bits therefore start at
  // sizeof(Record) plus the info size rounded up to 4, which is the offset EmitDib and
  // SetDIBitsToDevice write into offBitsSrc beforehand.
  std::vector<std::uint8_t> rec;
  TByteWriter w(rec);
  w.Put(r);
  w.PutBytes(info, infoSize);
  w.PadFrom(0, 4);
  w.PutBytes(bits, bitsSize);
  Append(rec.data(), rec.size());
  // The bounds come from the record's own rclBounds, which is already in device units.
  AddDeviceRect(r.rclBounds);
}

void EmfRecorder::EmitPoint(DWORD type, LONG x, LONG y) {
  EMRPOINTPARAM r{{type, sizeof(EMRPOINTPARAM)}, POINT{x, y}};
  Append(&r, sizeof r);
}

void EmfRecorder::EmitBox(DWORD type, LONG left, LONG top, LONG right, LONG bottom) {
  EMRBOX r{{type, sizeof(EMRBOX)}, RECT{left, top, right, bottom}};
  Append(&r, sizeof r);
}

void EmfRecorder::EmitPoints(DWORD type, const POINT* points, std::size_t count, const RECT& bounds) {
  std::vector<std::uint8_t> rec;
  TByteWriter w(rec);
  // Layout: header, device bounds, point count, then the points. The header's size field is
  // written as 0 here and the record goes to Append whole.
  w.Put(EMR{type, 0});
  w.Put(bounds);
  w.Put(static_cast<DWORD>(count));
  w.PutBytes(points, count * sizeof(POINT));
  Append(rec.data(), rec.size());
}

void EmfRecorder::EmitPolyPoints(DWORD type, const POINT* points, const DWORD* counts, std::size_t polys,
                                 const RECT& bounds) {
  // The point total is the sum of all per-poly counts, taken in 64 bits. It is both the stored
  // total and the number of points copied after the counts array.
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < polys; ++i) total += counts[i];
  std::vector<std::uint8_t> rec;
  TByteWriter w(rec);
  w.Put(EMR{type, 0});
  w.Put(bounds);
  w.Put(static_cast<DWORD>(polys));
  w.Put(static_cast<DWORD>(total));
  // The counts array comes before the points, as the poly-poly records lay them out.
  w.PutBytes(counts, polys * sizeof(DWORD));
  w.PutBytes(points, static_cast<std::size_t>(total) * sizeof(POINT));
  Append(rec.data(), rec.size());
}

void EmfRecorder::EmitArc(DWORD type, const RECT& box, POINT start, POINT end) {
  EMRARC r{{type, sizeof(EMRARC)}, box, start, end};
  Append(&r, sizeof r);
  // The bounds use the whole bounding box widened by the pen, not only the arc's path.
  AddBounds(FigureBounds(box.Left, box.Top, box.Right, box.Bottom));
}

// Region records hold logical rectangles (the DC maps them as it fills);
// their bounds are the device box of the rectangles.
void EmfRecorder::EmitRegion(DWORD type, const std::vector<RECT>& rects, std::uint32_t brush, SIZE stroke) {
  // The region data header's rcBound is the logical box of all the rectangles; it is mapped to
  // device units for the record's bounds.
  const std::vector<std::uint8_t> data = MakeRegionData(rects);
  const auto header = LoadRecord<RGNDATAHEADER>(data.data());
  // With no rectangles the bounds stay empty, and such a record adds nothing to the picture's
  // bounds.
  RECT bounds = EmptyBounds();
  if (!rects.empty()) {
    const RECT& b = header.rcBound;
    bounds = DeviceRect(b.Left, b.Top, b.Right, b.Bottom);
  }
  std::vector<std::uint8_t> rec;
  TByteWriter w(rec);
  w.Put(EMR{type, 0});
  w.Put(bounds);
  w.Put(static_cast<DWORD>(data.size()));
  // Only fill and frame carry a brush index, and only frame carries the stroke size after it;
  // paint and invert have neither.
  if (type == EMR_FILLRGN || type == EMR_FRAMERGN) w.Put(static_cast<DWORD>(brush));
  if (type == EMR_FRAMERGN) w.Put(stroke);
  w.PutBytes(data.data(), data.size());
  Append(rec.data(), rec.size());
  if (!IsEmptyBounds(bounds)) AddDeviceRect(bounds);
}

void EmfRecorder::EmitDib(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                          int srcHeight, const BITMAPINFO* info, std::size_t infoSize, const void* bits,
                          std::size_t bitsSize, UINT usage, DWORD rop) {
  EMRSTRETCHDIBITS r{};
  r.emr.iType = EMR_STRETCHDIBITS;
  // The destination's far corner is summed in 64 bits and clamped, so a huge width cannot wrap the
  // far edge.
  r.rclBounds = DeviceRect(xDest, yDest, Clamp32(std::int64_t{xDest} + destWidth), Clamp32(std::int64_t{yDest} + destHeight));
  r.xDest = xDest;
  r.yDest = yDest;
  r.xSrc = xSrc;
  r.ySrc = ySrc;
  r.cxSrc = srcWidth;
  r.cySrc = srcHeight;
  r.offBmiSrc = sizeof(EMRSTRETCHDIBITS);
  r.cbBmiSrc = static_cast<DWORD>(infoSize);
  // The bits follow the info block rounded up to 4 bytes, matching AppendWithDib's padding: an
  // infoSize of 40 stays 40, 42 becomes 44.
  r.offBitsSrc = static_cast<DWORD>(sizeof(EMRSTRETCHDIBITS) + ((infoSize + 3) & ~std::size_t{3}));
  r.cbBitsSrc = static_cast<DWORD>(bitsSize);
  r.iUsageSrc = usage;
  r.dwRop = rop;
  r.cxDest = destWidth;
  r.cyDest = destHeight;
  AppendWithDib(r, info, infoSize, bits, bitsSize);
}

std::vector<std::uint8_t> EmfRecorder::Finish() const {
  // The header describes the reference device from the setup, not the DC that was drawn on.
  const DeviceDesc& d = FSetup.Device;
  ENHMETAHEADER h;
  // FBounds.Any stays false until some drawing adds bounds; until then the header gets
  // EmptyBounds.
  h.rclBounds = FBounds.Any ? RECT{Clamp32(FBounds.Left), Clamp32(FBounds.Top), Clamp32(FBounds.Right),
                                   Clamp32(FBounds.Bottom)}
                            : EmptyBounds();
  h.szlDevice = SIZE{d.Width, d.Height};
  h.szlMillimeters = SIZE{d.WidthMM, d.HeightMM};
  // Micrometres from the resolution are exact at 96 dpi (1 px = 264.583 um),
  // unlike the whole millimetres, so frames convert back to the same pixels.
  const int dpiX = d.DpiX > 0 ? d.DpiX : 96;
  const int dpiY = d.DpiY > 0 ? d.DpiY : 96;
  // Example: 1920 px at 96 dpi gives 1920 * 25400 / 96 = 508000 um. A missing or zero dpi counts
  // as 96.
  h.szlMicrometers = SIZE{Clamp32(RoundAway(d.Width * 25400.0L / dpiX)), Clamp32(RoundAway(d.Height * 25400.0L / dpiY))};
  if (FSetup.Frame) {
    // A frame given in the setup wins over the drawn bounds.
    h.rclFrame = *FSetup.Frame;
  } else if (FBounds.Any) {
    // The frame covers the drawn pixels edge to edge (0.01 mm per pixel = 2540 / dpi).
    const long double fx = 2540.0L / dpiX, fy = 2540.0L / dpiY;
    // Inclusive bounds reach through Right, so Right + 1 closes the last pixel. Example: Left 0
    // and Right 99 at 96 dpi give 0 and 100 * 26.458 = 2646 (in 0.01 mm).
    h.rclFrame = RECT{Clamp32(RoundAway(FBounds.Left * fx)), Clamp32(RoundAway(FBounds.Top * fy)),
                      Clamp32(RoundAway((FBounds.Right + 1) * fx)), Clamp32(RoundAway((FBounds.Bottom + 1) * fy))};
  }
  // FHandles is one past the highest index ever handed out; it is capped to fit the 16-bit header
  // field.
  h.nHandles = static_cast<WORD>(std::min<std::uint32_t>(FHandles, 0xFFFF));
  return AssembleEnhMetaFile(h, FSetup.Description, FRecords, FRecordCount);
}

// ---------------------------------------------------------------------------
// Bounds
// ---------------------------------------------------------------------------

POINT EmfRecorder::ToDevice(POINT p) const {
  // Maps through the recorder's DC as it stands at the call, so bounds follow the mapping in force
  // when the drawing was recorded.
  vx::plat::LPtoDP(FDc, &p, 1);
  return p;
}

RECT EmfRecorder::DeviceRect(int left, int top, int right, int bottom) const {
  POINT pts[2] = {{left, top}, {right, bottom}};
  vx::plat::LPtoDP(FDc, pts, 2);
  // Both corners are mapped and then ordered, so mirrored mappings still give Left <= Right.
  // Example: logical (0,0)-(10,10) under identity maps to 0..10 and is stored as 0..9; a
  // zero-width box keeps Right == Left.
  RECT r{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
         std::max(pts[0].y, pts[1].y)};
  // Filled boxes cover [l, r) x [t, b): inclusive bounds end one pixel before.
  if (r.Right > r.Left) --r.Right;
  if (r.Bottom > r.Top) --r.Bottom;
  return r;
}

void EmfRecorder::AddDevicePoint(std::int64_t x, std::int64_t y, std::int64_t inflate) {
  // The point grows into a square of half-size `inflate` before joining; an inflate of 0 adds just
  // the pixel.
  const std::int64_t l = x - inflate, t = y - inflate, r = x + inflate, b = y + inflate;
  if (!FBounds.Any) {
    // The first point sets all four edges instead of growing some default box.
    FBounds = Bounds{true, l, t, r, b};
    return;
  }
  FBounds.Left = std::min(FBounds.Left, l);
  FBounds.Top = std::min(FBounds.Top, t);
  FBounds.Right = std::max(FBounds.Right, r);
  FBounds.Bottom = std::max(FBounds.Bottom, b);
}

void EmfRecorder::AddDeviceRect(const RECT& r) {
  // Empty boxes, such as those from region records with no rectangles, leave the bounds alone.
  if (IsEmptyBounds(r)) return;
  AddDevicePoint(r.Left, r.Top, 0);
  AddDevicePoint(r.Right, r.Bottom, 0);
}

std::int64_t EmfRecorder::PenInflation() const {
  // Reads the pen selected in the DC now, so the widening reflects the pen in force at the drawing
  // call.
  HGDIOBJ pen = GetCurrentObject(FDc, OBJ_PEN);
  UINT style = PS_SOLID;
  std::int64_t width = 0;
  // Extended pens report their width in EXTLOGPEN; for plain pens only the x part of lopnWidth is
  // used.
  if (GetObjectType(pen) == OBJ_EXTPEN) {
    EXTLOGPEN e;
    if (GetObject(pen, sizeof e, &e) <= 0) return 0;
    style = e.elpPenStyle;
    width = e.elpWidth;
  } else {
    LOGPEN p;
    if (GetObject(pen, sizeof p, &p) <= 0) return 0;
    style = p.lopnStyle;
    width = p.lopnWidth.x;
  }
  // A null pen draws no outline, so there is nothing to widen.
  if ((style & PS_STYLE_MASK) == PS_NULL) return 0;
  const POINT o = ToDevice(POINT{0, 0});
  const POINT w = ToDevice(POINT{Clamp32(width), 0});
  // The width is measured as the device length of a logical x-distance, so only the mapping's x
  // scale counts.
  const std::int64_t deviceWidth = std::abs(std::int64_t{w.x} - o.x);
  // The result is half the device width plus one pixel: width 5 gives 3, width 2 gives 2, and
  // widths of 0 or 1 pixel add nothing.
  return deviceWidth <= 1 ? 0 : deviceWidth / 2 + 1;
}

RECT EmfRecorder::LogicalPointsBounds(const POINT* points, std::size_t count, bool withCurrentPosition) {
  // The points are copied because mapping rewrites them in place, and the caller's logical points
  // are what go into the record.
  std::vector<POINT> device(points, points + count);
  if (withCurrentPosition) {
    POINT cp{};
    // The current position comes in logical units and joins the points before mapping; it is where
    // a figure of the ...To kind starts.
    GetCurrentPositionEx(FDc, &cp);
    device.push_back(cp);
  }
  // With no points and no current position the result is empty bounds.
  if (device.empty()) return EmptyBounds();
  vx::plat::LPtoDP(FDc, device.data(), static_cast<int>(device.size()));
  const std::int64_t inflate = PenInflation();
  std::int64_t l = device[0].x, t = device[0].y, r = l, b = t;
  for (const POINT& p : device) {
    l = std::min<std::int64_t>(l, p.x);
    t = std::min<std::int64_t>(t, p.y);
    r = std::max<std::int64_t>(r, p.x);
    b = std::max<std::int64_t>(b, p.y);
  }
  // The widening is applied in 64 bits and then clamped.
  return RECT{Clamp32(l - inflate), Clamp32(t - inflate), Clamp32(r + inflate), Clamp32(b + inflate)};
}

RECT EmfRecorder::FigureBounds(int left, int top, int right, int bottom) {
  // Bounding-box figures (rectangle, ellipse, round rect, arcs) take the inclusive device box
  // widened by the pen on all sides.
  RECT r = DeviceRect(left, top, right, bottom);
  const std::int64_t inflate = PenInflation();
  return RECT{Clamp32(r.Left - inflate), Clamp32(r.Top - inflate), Clamp32(std::int64_t{r.Right} + inflate),
              Clamp32(std::int64_t{r.Bottom} + inflate)};
}

RECT EmfRecorder::TextBounds(int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                             const int* dx) {
  // With TA_UPDATECP the text starts at the DC's current position, not at (x, y).
  POINT ref{x, y};
  const UINT align = GetTextAlign(FDc);
  if (align & TA_UPDATECP) GetCurrentPositionEx(FDc, &ref);
  std::int64_t advance = 0;
  // Supplied dx advances are summed and may be negative, hence the fabs below; without them, the
  // string's measured extent gives the width.
  for (UINT i = 0; i < count; ++i) advance += dx ? dx[i] : 0;
  if (!dx && count) {
    SIZE extent{};
    GetTextExtentPoint32W(FDc, text, static_cast<int>(count), &extent);
    advance = extent.cx;
  }
  TEXTMETRICW tm;
  GetTextMetricsW(FDc, &tm);
  // Device lengths per logical unit on each axis.
  const POINT o = ToDevice(POINT{0, 0});
  // Mapping a 65536-unit step keeps the fraction of the scale. At 1 device pixel per 3 logical
  // units the step maps to about 21845, which gives 0.3333 where a one-unit step would give 0.
  const POINT ux = ToDevice(POINT{1 << 16, 0});
  const POINT uy = ToDevice(POINT{0, 1 << 16});
  const long double sx = std::fabs(static_cast<long double>(ux.x - o.x)) / (1 << 16);
  const long double sy = std::fabs(static_cast<long double>(uy.y - o.y)) / (1 << 16);
  const long double width = std::fabs(static_cast<long double>(advance)) * sx;
  // Font metrics are in logical units; the y scale turns them into device heights.
  const long double ascent = tm.tmAscent * sy, descent = tm.tmDescent * sy;
  long double x0 = 0, x1 = width;
  // The box runs from the reference point along the baseline: left alignment gives [0, w], centre
  // [-w/2, w/2], right [-w, 0]. Centre is tested first with all its bits, so a value sharing bits
  // with TA_RIGHT is not taken for right.
  if ((align & TA_CENTER) == TA_CENTER) {
    x0 = -width / 2;
    x1 = width / 2;
  } else if (align & TA_RIGHT) {
    x0 = -width;
    x1 = 0;
  }
  // By default (top) the whole cell lies below the reference point; baseline gives [-ascent,
  // descent], and bottom puts the cell above it.
  long double y0 = 0, y1 = ascent + descent;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    y0 = -ascent;
    y1 = descent;
  } else if (align & TA_BOTTOM) {
    y0 = -(ascent + descent);
    y1 = 0;
  }
  LOGFONTW font;
  long double angle = 0;
  // Escapement is in tenths of a degree: 900 becomes 90 degrees, pi/2 radians.
  if (GetObject(GetCurrentObject(FDc, OBJ_FONT), sizeof font, &font) > 0)
    angle = font.lfEscapement / 10.0L * 3.14159265358979323846L / 180.0L;
  // Escapement turns counter-clockwise as seen on the y-down device, and
  // clockwise under a mapping that mirrors one axis (as the device layer draws it).
  SIZE we{1, 1}, ve{1, 1};
  GetWindowExtEx(FDc, &we);
  GetViewportExtEx(FDc, &ve);
  // The sense flips when exactly one axis is mirrored; mirroring both axes cancels out.
  if (((we.cx < 0) != (ve.cx < 0)) != ((we.cy < 0) != (ve.cy < 0))) angle = -angle;
  const long double c = std::cos(angle), s = std::sin(angle);
  const POINT origin = ToDevice(ref);
  long double l = 0, t = 0, r = 0, b = 0;
  bool first = true;
  // All four corners of the text box are turned about the reference point, and the bounds take
  // their extremes. Example at 90 degrees (c = 0, s = 1): a box [0,100] x [0,20] spans device x
  // from origin to origin+20, and y from origin-100 to origin.
  for (long double cx : {x0, x1})
    for (long double cy : {y0, y1}) {
      const long double px = origin.x + cx * c + cy * s;
      const long double py = origin.y - cx * s + cy * c;
      if (first) {
        l = r = px;
        t = b = py;
        first = false;
      }
      l = std::min(l, px);
      r = std::max(r, px);
      t = std::min(t, py);
      b = std::max(b, py);
    }
  // Floor and ceil reach whole pixels outward, and one more pixel is added on each side.
  RECT bounds{Clamp32(static_cast<std::int64_t>(std::floor(l)) - 1), Clamp32(static_cast<std::int64_t>(std::floor(t)) - 1),
              Clamp32(static_cast<std::int64_t>(std::ceil(r)) + 1), Clamp32(static_cast<std::int64_t>(std::ceil(b)) + 1)};
  // An opaque rectangle is painted as well, so its device box joins the text box; a rectangle used
  // only for clipping does not widen the bounds.
  if (rect && (options & ETO_OPAQUE)) {
    const RECT opaque = DeviceRect(rect->Left, rect->Top, rect->Right, rect->Bottom);
    bounds.Left = std::min(bounds.Left, opaque.Left);
    bounds.Top = std::min(bounds.Top, opaque.Top);
    bounds.Right = std::max(bounds.Right, opaque.Right);
    bounds.Bottom = std::max(bounds.Bottom, opaque.Bottom);
  }
  return bounds;
}

// ---------------------------------------------------------------------------
// Object table
// ---------------------------------------------------------------------------

std::vector<std::uint8_t> EmfRecorder::Describe(HGDIOBJ object) {
  // A description is the object type followed by its GetObject bytes. IndexFor compares
  // descriptions to tell whether a cached handle still means the same object.
  std::vector<std::uint8_t> out;
  const UINT type = GetObjectType(object);
  if (type == 0) return out;
  const int size = GetObject(object, 0, nullptr);
  // Objects that report no size, or more than 4096 bytes, get no description, and IndexFor then
  // records nothing for them.
  if (size <= 0 || size > 4096) return out;
  out.assign(static_cast<std::size_t>(size) + sizeof(UINT), 0);
  std::memcpy(out.data(), &type, sizeof type);
  // A failed second read drops everything, which again means "not recordable".
  if (GetObject(object, size, out.data() + sizeof(UINT)) <= 0) out.clear();
  return out;
}

std::uint32_t EmfRecorder::AllocateIndex() {
  // The lowest freed slot is reused first, so indices stay small after objects are deleted.
  for (std::uint32_t i = 1; i < FUsed.size(); ++i)
    if (!FUsed[i]) {
      FUsed[i] = true;
      return i;
    }
  // At 0xFFFF entries no new index is made and 0 is returned.
  if (FUsed.size() >= 0xFFFF) return 0;  // the header counts handles in 16 bits
  FUsed.push_back(true);
  const auto index = static_cast<std::uint32_t>(FUsed.size() - 1);
  // Reused slots lie below FHandles and leave it unchanged; only a new top index raises it.
  FHandles = std::max(FHandles, index + 1);
  return index;
}

void EmfRecorder::ReleaseIndex(std::uint32_t index) {
  // Indices beyond the table are ignored.
  if (index < FUsed.size()) FUsed[index] = false;
}

bool EmfRecorder::EmitCreate(HGDIOBJ object, std::uint32_t index, const std::vector<std::uint8_t>& description) {
  // `description` starts with the object type (see Describe); its body may be shorter than the
  // structures read below, so min() copies only the bytes it has.
  UINT type = 0;
  std::memcpy(&type, description.data(), sizeof type);
  const std::uint8_t* body = description.data() + sizeof(UINT);
  const std::size_t bodySize = description.size() - sizeof(UINT);
  switch (type) {
    case OBJ_PEN: {
      LOGPEN p;
      std::memcpy(&p, body, std::min(bodySize, sizeof p));
      EMRCREATEPEN r{{EMR_CREATEPEN, sizeof(EMRCREATEPEN)}, index, {p.lopnStyle, p.lopnWidth, p.lopnColor}};
      Append(&r, sizeof r);
      return true;
    }
    case OBJ_EXTPEN: {
      EXTLOGPEN e;
      std::memcpy(&e, body, std::min(bodySize, sizeof e));
      EMREXTCREATEPEN r{};
      r.emr.iType = EMR_EXTCREATEPEN;
      r.ihPen = index;
      r.elpPenStyle = e.elpPenStyle;
      r.elpWidth = e.elpWidth;
      // A pen with a pattern brush is recorded with a solid brush style and its colour; the
      // pattern bitmap is not carried over.
      r.elpBrushStyle = e.elpBrushStyle == BS_PATTERN ? BS_SOLID : e.elpBrushStyle;
      r.elpColor = e.elpColor;
      r.elpHatch = static_cast<DWORD>(e.elpHatch);
      // Writers and readers alike size the record with room for one style
      // entry even when there is none; a 52-byte record is refused as cut off.
      const DWORD noStyleEntry = 0;
      AppendWithTail(&r, sizeof r, &noStyleEntry, sizeof noStyleEntry);
      return true;
    }
    case OBJ_BRUSH: {
      LOGBRUSH b;
      std::memcpy(&b, body, std::min(bodySize, sizeof b));
      if (b.lbStyle == BS_PATTERN) {
        int w = 0, h = 0, stride = 0;
        // For a pattern brush lbHatch holds the bitmap; its pixels are read so the pattern can
        // travel in the record.
        const std::uint32_t* pixels = BitmapPixels(reinterpret_cast<HBITMAP>(b.lbHatch), &w, &h, &stride);
        if (pixels && w > 0 && h > 0) {
          // One-bit bitmaps stay two-colour as a monochrome brush; every other depth becomes a
          // 24-bit DIB.
          const bool mono = BitmapBitsPerPixel(reinterpret_cast<HBITMAP>(b.lbHatch)) == 1;
          std::vector<std::uint8_t> packed;
          if (mono) {
            packed = MakeMonoDibPacked(pixels, stride, w, h);
          } else {
            const Dib dib = MakeDib24(pixels, stride, w, h);
            packed.resize(sizeof(dib.Header) + dib.Bits.size());
            std::memcpy(packed.data(), &dib.Header, sizeof dib.Header);
            std::memcpy(packed.data() + sizeof dib.Header, dib.Bits.data(), dib.Bits.size());
          }
          const auto header = LoadRecord<BITMAPINFOHEADER>(packed.data());
          // infoSize covers the header plus any colour table, so the bits start right after it.
          const std::size_t infoSize = DibInfoSize(header);
          EMRCREATEDIBPATTERNBRUSHPT r{};
          r.emr.iType = mono ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT;
          r.ihBrush = index;
          r.iUsage = DIB_RGB_COLORS;
          // The info block follows the fixed part with no padding, hence offBits = sizeof r +
          // infoSize.
          r.offBmi = sizeof r;
          r.cbBmi = static_cast<DWORD>(infoSize);
          r.offBits = static_cast<DWORD>(sizeof r + infoSize);
          r.cbBits = static_cast<DWORD>(packed.size() - infoSize);
          AppendWithTail(&r, sizeof r, packed.data(), packed.size());
          return true;
        }
        b.lbStyle = BS_SOLID;  // the pattern's bitmap is gone: its colour is the best we have
      }
      EMRCREATEBRUSHINDIRECT r{{EMR_CREATEBRUSHINDIRECT, sizeof(EMRCREATEBRUSHINDIRECT)},
                               index,
                               {b.lbStyle, b.lbColor, static_cast<DWORD>(b.lbHatch)}};
      Append(&r, sizeof r);
      return true;
    }
    case OBJ_FONT: {
      EMREXTCREATEFONTINDIRECTW r{};
      r.emr.iType = EMR_EXTCREATEFONTINDIRECTW;
      r.emr.nSize = sizeof r;
      r.ihFont = index;
      // Only as much of the font description as the record holds is copied. The last face-name
      // character is forced to 0, so the name is always terminated.
      std::memcpy(&r.elfw, body, std::min(bodySize, sizeof r.elfw));
      r.elfw.lfFaceName[LF_FACESIZE - 1] = 0;
      Append(&r, sizeof r);
      return true;
    }
    // Other object kinds have no create record; IndexFor then gives the index back.
    default: return false;
  }
}

std::uint32_t EmfRecorder::IndexFor(HGDIOBJ object) {
  // Stock objects need no create record: they are named by the stock flag ORed with their stock
  // number.
  if (const int stock = StockIndexOfHandle(object); stock >= 0) return ENHMETA_STOCK_OBJECT | DWORD(stock);
  std::vector<std::uint8_t> description = Describe(object);
  if (description.empty()) return 0;
  auto it = FObjects.find(object);
  if (it != FObjects.end()) {
    // The same handle with the same description reuses the object recorded earlier.
    if (it->second.Description == description) return it->second.Index;
    // The handle value was freed and reused without our hearing of it.
    EMROBJECTPARAM del{{EMR_DELETEOBJECT, sizeof(EMROBJECTPARAM)}, it->second.Index};
    // The stale object is deleted in the records and its slot freed first. AllocateIndex may hand
    // the same index straight back for the new create record.
    Append(&del, sizeof del);
    ReleaseIndex(it->second.Index);
    FObjects.erase(it);
  }
  const std::uint32_t index = AllocateIndex();
  // A full table or an object that cannot be described gives 0, and callers then record nothing.
  if (index == 0) return 0;
  if (!EmitCreate(object, index, description)) {
    ReleaseIndex(index);
    return 0;
  }
  // The description is kept beside the index for the comparison above.
  FObjects[object] = TableEntry{index, std::move(description)};
  return index;
}

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

void EmfRecorder::SaveDC() {
  // Save is a bare header record with no parameters.
  EMR r{EMR_SAVEDC, sizeof(EMR)};
  Append(&r, sizeof r);
}
// The relative level is stored as its DWORD bit pattern: -1 becomes 0xFFFFFFFF.
void EmfRecorder::RestoreDC(int relative) { EmitDword(EMR_RESTOREDC, static_cast<DWORD>(relative)); }
void EmfRecorder::SetMapMode(int mode) { EmitDword(EMR_SETMAPMODE, static_cast<DWORD>(mode)); }
void EmfRecorder::SetWindowOrgEx(int x, int y) { EmitPoint(EMR_SETWINDOWORGEX, x, y); }
void EmfRecorder::SetWindowExtEx(int cx, int cy) { EmitPoint(EMR_SETWINDOWEXTEX, cx, cy); }
void EmfRecorder::SetViewportOrgEx(int x, int y) { EmitPoint(EMR_SETVIEWPORTORGEX, x, y); }
void EmfRecorder::SetViewportExtEx(int cx, int cy) { EmitPoint(EMR_SETVIEWPORTEXTEX, cx, cy); }

// The format has no offset records for origins: the new origin is recorded.
void EmfRecorder::OffsetWindowOrgEx(int dx, int dy) {
  POINT org{};
  // Reads the origin the DC holds now, so this must be recorded before the DC applies the offset,
  // or the offset counts twice. Example: origin (10, 20) offset by (5, -5) records (15, 15).
  GetWindowOrgEx(FDc, &org);
  EmitPoint(EMR_SETWINDOWORGEX, Clamp32(std::int64_t{org.x} + dx), Clamp32(std::int64_t{org.y} + dy));
}
void EmfRecorder::OffsetViewportOrgEx(int dx, int dy) {
  POINT org{};
  GetViewportOrgEx(FDc, &org);
  EmitPoint(EMR_SETVIEWPORTORGEX, Clamp32(std::int64_t{org.x} + dx), Clamp32(std::int64_t{org.y} + dy));
}

void EmfRecorder::ScaleViewportExtEx(int xNum, int xDenom, int yNum, int yDenom) {
  // Numerators and denominators are recorded as given; no division happens here.
  EMRSCALEEXTEX r{{EMR_SCALEVIEWPORTEXTEX, sizeof(EMRSCALEEXTEX)}, xNum, xDenom, yNum, yDenom};
  Append(&r, sizeof r);
}
void EmfRecorder::ScaleWindowExtEx(int xNum, int xDenom, int yNum, int yDenom) {
  EMRSCALEEXTEX r{{EMR_SCALEWINDOWEXTEX, sizeof(EMRSCALEEXTEX)}, xNum, xDenom, yNum, yDenom};
  Append(&r, sizeof r);
}
void EmfRecorder::SetROP2(int rop2) { EmitDword(EMR_SETROP2, static_cast<DWORD>(rop2)); }
void EmfRecorder::SetBkMode(int mode) { EmitDword(EMR_SETBKMODE, static_cast<DWORD>(mode)); }
void EmfRecorder::SetBkColor(COLORREF color) { EmitDword(EMR_SETBKCOLOR, color); }
void EmfRecorder::SetTextColor(COLORREF color) { EmitDword(EMR_SETTEXTCOLOR, color); }
void EmfRecorder::SetTextAlign(UINT align) { EmitDword(EMR_SETTEXTALIGN, align); }
void EmfRecorder::SetPolyFillMode(int mode) { EmitDword(EMR_SETPOLYFILLMODE, static_cast<DWORD>(mode)); }
void EmfRecorder::SetStretchBltMode(int mode) { EmitDword(EMR_SETSTRETCHBLTMODE, static_cast<DWORD>(mode)); }
void EmfRecorder::SetBrushOrgEx(int x, int y) { EmitPoint(EMR_SETBRUSHORGEX, x, y); }
void EmfRecorder::MoveToEx(int x, int y) { EmitPoint(EMR_MOVETOEX, x, y); }

void EmfRecorder::SelectObject(HGDIOBJ object) {
  const UINT type = GetObjectType(object);
  // Only pens, brushes and fonts have create records; bitmaps and other object kinds are not
  // recorded.
  if (type != OBJ_PEN && type != OBJ_EXTPEN && type != OBJ_BRUSH && type != OBJ_FONT) return;  // bitmaps
  const std::uint32_t index = IndexFor(object);
  // An object that cannot be recorded gets no select record.
  if (index == 0) return;
  EMROBJECTPARAM r{{EMR_SELECTOBJECT, sizeof(EMROBJECTPARAM)}, index};
  Append(&r, sizeof r);
}

void EmfRecorder::DeleteObject(HGDIOBJ object) {
  // Handles that were never recorded, stock objects included, produce no delete record.
  auto it = FObjects.find(object);
  if (it == FObjects.end()) return;
  EMROBJECTPARAM r{{EMR_DELETEOBJECT, sizeof(EMROBJECTPARAM)}, it->second.Index};
  Append(&r, sizeof r);
  // The freed index may be handed out again by the next IndexFor.
  ReleaseIndex(it->second.Index);
  FObjects.erase(it);
}

// ---------------------------------------------------------------------------
// Lines and figures (always the 32-bit point forms, so that recorded
// pictures can be turned point by point when they are played)
// ---------------------------------------------------------------------------

void EmfRecorder::LineTo(int x, int y) {
  // The line starts at the current position, so the bounds take that position as well as the end
  // point.
  EmitPoint(EMR_LINETO, x, y);
  const POINT p{x, y};
  AddBounds(LogicalPointsBounds(&p, 1, true));
}

void EmfRecorder::Polyline(const POINT* points, int count) {
  // Bounds are computed before the record so they can be written into it, and are then joined to
  // the picture's bounds.
  const RECT b = LogicalPointsBounds(points, static_cast<std::size_t>(count), false);
  EmitPoints(EMR_POLYLINE, points, static_cast<std::size_t>(count), b);
  AddBounds(b);
}

void EmfRecorder::PolylineTo(const POINT* points, DWORD count) {
  const RECT b = LogicalPointsBounds(points, count, true);
  EmitPoints(EMR_POLYLINETO, points, count, b);
  AddBounds(b);
}

void EmfRecorder::PolyPolyline(const POINT* points, const DWORD* counts, DWORD polylines) {
  std::uint64_t total = 0;
  // The counts are summed in 64 bits to find how many points all the polylines use.
  for (DWORD i = 0; i < polylines; ++i) total += counts[i];
  const RECT b = LogicalPointsBounds(points, static_cast<std::size_t>(total), false);
  EmitPolyPoints(EMR_POLYPOLYLINE, points, counts, polylines, b);
  AddBounds(b);
}

void EmfRecorder::Polygon(const POINT* points, int count) {
  const RECT b = LogicalPointsBounds(points, static_cast<std::size_t>(count), false);
  EmitPoints(EMR_POLYGON, points, static_cast<std::size_t>(count), b);
  AddBounds(b);
}

void EmfRecorder::PolyPolygon(const POINT* points, const int* counts, int polygons) {
  // The int counts are copied into DWORDs, the width the poly-polygon record stores.
  std::vector<DWORD> dcounts(counts, counts + polygons);
  std::uint64_t total = 0;
  for (DWORD c : dcounts) total += c;
  const RECT b = LogicalPointsBounds(points, static_cast<std::size_t>(total), false);
  EmitPolyPoints(EMR_POLYPOLYGON, points, dcounts.data(), dcounts.size(), b);
  AddBounds(b);
}

void EmfRecorder::PolyBezier(const POINT* points, DWORD count) {
  const RECT b = LogicalPointsBounds(points, count, false);
  EmitPoints(EMR_POLYBEZIER, points, count, b);
  AddBounds(b);
}

void EmfRecorder::PolyBezierTo(const POINT* points, DWORD count) {
  // Bézier bounds come from the control points, which enclose the curve; the ...To form adds the
  // current position as the first point.
  const RECT b = LogicalPointsBounds(points, count, true);
  EmitPoints(EMR_POLYBEZIERTO, points, count, b);
  AddBounds(b);
}

void EmfRecorder::Rectangle(int left, int top, int right, int bottom) {
  EmitBox(EMR_RECTANGLE, left, top, right, bottom);
  AddBounds(FigureBounds(left, top, right, bottom));
}

void EmfRecorder::Ellipse(int left, int top, int right, int bottom) {
  EmitBox(EMR_ELLIPSE, left, top, right, bottom);
  AddBounds(FigureBounds(left, top, right, bottom));
}

void EmfRecorder::RoundRect(int left, int top, int right, int bottom, int width, int height) {
  EMRROUNDRECT r{{EMR_ROUNDRECT, sizeof(EMRROUNDRECT)}, RECT{left, top, right, bottom}, SIZE{width, height}};
  Append(&r, sizeof r);
  // Rounding the corners only trims the figure, so the box bounds still enclose it.
  AddBounds(FigureBounds(left, top, right, bottom));
}

void EmfRecorder::Arc(const RECT& box, POINT start, POINT end) { EmitArc(EMR_ARC, box, start, end); }
void EmfRecorder::Chord(const RECT& box, POINT start, POINT end) { EmitArc(EMR_CHORD, box, start, end); }
void EmfRecorder::Pie(const RECT& box, POINT start, POINT end) { EmitArc(EMR_PIE, box, start, end); }
void EmfRecorder::ArcTo(const RECT& box, POINT start, POINT end) {
  EmitArc(EMR_ARCTO, box, start, end);
  // ArcTo also draws a line from the current position, so that position joins the bounds.
  AddBounds(LogicalPointsBounds(nullptr, 0, true));
}

// FillRect, FrameRect and InvertRect have no records of their own: they
// become region records of their (logical) rectangle.
namespace {
RECT Normalised(const RECT& r) {
  // Swapped corners are put in order, so IsEmpty judges the real size and the region data gets a
  // proper rectangle.
  return RECT{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}
}  // namespace

void EmfRecorder::FillRect(const RECT& rect, HBRUSH brush) {
  const std::uint32_t index = IndexFor(brush);
  const RECT r = Normalised(rect);
  // A brush with no record, or an empty rectangle, records nothing.
  if (index != 0 && !r.IsEmpty()) EmitRegion(EMR_FILLRGN, {r}, index, SIZE{});
}

// The frame is one device pixel wide: its logical width is what one pixel
// spans (at least one unit, so at magnifying mappings it grows with them).
void EmfRecorder::FrameRect(const RECT& rect, HBRUSH brush) {
  const std::uint32_t index = IndexFor(brush);
  const RECT r = Normalised(rect);
  if (index == 0 || r.IsEmpty()) return;
  POINT pixel[2] = {{0, 0}, {1, 1}};
  // DPtoLP turns a one-pixel step into logical units: at 10 units per pixel w is 10, and at 4
  // pixels per unit the step is 0, which max() raises to 1.
  DPtoLP(FDc, pixel, 2);
  const LONG w = std::max<LONG>(1, std::abs(pixel[1].x - pixel[0].x));
  const LONG h = std::max<LONG>(1, std::abs(pixel[1].y - pixel[0].y));
  EmitRegion(EMR_FRAMERGN, {r}, index, SIZE{w, h});
}

void EmfRecorder::InvertRect(const RECT& rect) {
  const RECT r = Normalised(rect);
  // Inverting needs no brush; the 0 passed as the brush is not written for this record type.
  if (!r.IsEmpty()) EmitRegion(EMR_INVERTRGN, {r}, 0, SIZE{});
}

void EmfRecorder::SetPixel(int x, int y, COLORREF color) {
  EMRSETPIXELV r{{EMR_SETPIXELV, sizeof(EMRSETPIXELV)}, POINT{x, y}, color};
  Append(&r, sizeof r);
  // A single pixel adds itself to the bounds, with no pen widening.
  const POINT d = ToDevice(POINT{x, y});
  AddDevicePoint(d.x, d.y, 0);
}

// ---------------------------------------------------------------------------
// Regions and clipping
// ---------------------------------------------------------------------------

void EmfRecorder::FillRgn(HRGN region, HBRUSH brush) {
  const std::uint32_t index = IndexFor(brush);
  // RegionRects reads the region's rectangles at this call, so the record holds a copy that does
  // not follow later changes to the handle.
  if (index != 0) EmitRegion(EMR_FILLRGN, RegionRects(region), index, SIZE{});
}

void EmfRecorder::FrameRgn(HRGN region, HBRUSH brush, int width, int height) {
  const std::uint32_t index = IndexFor(brush);
  if (index != 0) EmitRegion(EMR_FRAMERGN, RegionRects(region), index, SIZE{width, height});
}

// Paint uses the DC's current brush at play time, so no brush index is written.
void EmfRecorder::PaintRgn(HRGN region) { EmitRegion(EMR_PAINTRGN, RegionRects(region), 0, SIZE{}); }
void EmfRecorder::InvertRgn(HRGN region) { EmitRegion(EMR_INVERTRGN, RegionRects(region), 0, SIZE{}); }

void EmfRecorder::ExtSelectClipRgn(HRGN region, int mode) {
  std::vector<std::uint8_t> data;
  // A null region leaves `data` empty, giving a record of only the fixed part: the byte count 0
  // and the mode.
  if (region) data = MakeRegionData(RegionRects(region));
  EMREXTSELECTCLIPRGN r{{EMR_EXTSELECTCLIPRGN, 0}, static_cast<DWORD>(data.size()), static_cast<DWORD>(mode)};
  AppendWithTail(&r, sizeof r, data.data(), data.size());
}

void EmfRecorder::IntersectClipRect(int left, int top, int right, int bottom) {
  // Clip rectangles are recorded in logical units as given.
  EmitBox(EMR_INTERSECTCLIPRECT, left, top, right, bottom);
}
void EmfRecorder::ExcludeClipRect(int left, int top, int right, int bottom) {
  EmitBox(EMR_EXCLUDECLIPRECT, left, top, right, bottom);
}
void EmfRecorder::OffsetClipRgn(int dx, int dy) { EmitPoint(EMR_OFFSETCLIPRGN, dx, dy); }

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

void EmfRecorder::ExtTextOutW(int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                              const int* dx) {
  EMREXTTEXTOUTW r{};
  r.emr.iType = EMR_EXTTEXTOUTW;
  // The bounds come from the DC's current font, alignment and mapping.
  r.rclBounds = TextBounds(x, y, options, rect, text, count, dx);
  r.iGraphicsMode = GM_COMPATIBLE;
  // 0.01 mm per logical unit, informative for other readers.
  const POINT o = ToDevice(POINT{0, 0});
  // The same 65536-unit step as in TextBounds. Device pixels per unit times 0.01 mm per pixel
  // gives 0.01 mm per logical unit.
  const POINT u = ToDevice(POINT{1 << 16, 1 << 16});
  const DeviceDesc& d = FSetup.Device;
  const long double mmPerPxX = d.DpiX > 0 ? 2540.0L / d.DpiX : 2540.0L / 96;
  const long double mmPerPxY = d.DpiY > 0 ? 2540.0L / d.DpiY : 2540.0L / 96;
  r.exScale = static_cast<float>(std::fabs(static_cast<long double>(u.x - o.x)) / (1 << 16) * mmPerPxX);
  r.eyScale = static_cast<float>(std::fabs(static_cast<long double>(u.y - o.y)) / (1 << 16) * mmPerPxY);
  r.emrtext.ptlReference = POINT{x, y};
  r.emrtext.nChars = count;
  // Only the opaque, clipped and glyph-index flags are kept; other options are dropped.
  r.emrtext.fOptions = options & (ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX);
  // The rectangle is stored only when a kept flag uses it; otherwise rcl stays zero from r{}.
  if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) r.emrtext.rcl = *rect;
  // UTF-16 text takes 2 bytes per character, rounded up to 4: 3 characters take 8 bytes.
  const std::size_t stringBytes = ((std::size_t{count} * 2 + 3) & ~std::size_t{3});
  // With no characters both offsets are 0, and the record is only the fixed part.
  r.emrtext.offString = count ? static_cast<DWORD>(sizeof r) : 0;
  r.emrtext.offDx = count ? static_cast<DWORD>(sizeof r + stringBytes) : 0;
  std::vector<std::uint8_t> rec;
  TByteWriter w(rec);
  w.Put(r);
  w.PutBytes(text, std::size_t{count} * 2);
  w.PadFrom(0, 4);
  if (count) {
    if (dx) {
      w.PutBytes(dx, std::size_t{count} * 4);
    } else {
      std::vector<int> advances(count, 0);
      GetTextExtentExPointW(FDc, text, static_cast<int>(count), 0, nullptr, advances.data(), nullptr);
      // The DC gives cumulative extents; walking back turns them into per-character advances, each
      // subtraction still seeing the cumulative value before it. Example: 7, 15, 22 become 7, 8,
      // 7.
      for (UINT i = count; i-- > 1;) advances[i] -= advances[i - 1];
      w.PutBytes(advances.data(), std::size_t{count} * 4);
    }
  }
  Append(rec.data(), rec.size());
  AddBounds(r.rclBounds);
}

// ---------------------------------------------------------------------------
// Transfers
// ---------------------------------------------------------------------------

namespace {

// The pixels of a source rectangle (logical units of `src`) at the source's
// device resolution, read through a stretching copy so that mapping, device
// views and monochrome sources are handled by the device layer itself.
// `text` and `back` colour a monochrome source as the destination would.
bool CaptureSource(HDC src, int xSrc, int ySrc, int widthSrc, int heightSrc, COLORREF text, COLORREF back, Dib& out,
                   int& deviceWidth, int& deviceHeight) {
  // The corners are mapped to the source's device units to learn the pixel size of the source
  // area.
  POINT corners[2] = {{xSrc, ySrc}, {xSrc + widthSrc, ySrc + heightSrc}};
  if (!LPtoDP(src, corners, 2)) return false;
  const std::int64_t w = std::abs(std::int64_t{corners[1].x} - corners[0].x);
  const std::int64_t h = std::abs(std::int64_t{corners[1].y} - corners[0].y);
  // Empty or oversized sources are not captured: at most 32768 pixels a side and 2^26 pixels in
  // all.
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768 || w * h > (std::int64_t{1} << 26)) return false;
  HDC mem = CreateRasterDC(static_cast<int>(w), static_cast<int>(h));
  if (!mem) return false;
  // For a monochrome source, the copy colours 0 and 1 bits with the memory DC's text and
  // background colours, which are set here to the destination's.
  vx::plat::SetTextColor(mem, text);
  vx::plat::SetBkColor(mem, back);
  // Copying at the source's own device size keeps its resolution; the stretch only undoes the
  // source's mapping.
  const BOOL copied = vx::plat::StretchBlt(mem, 0, 0, static_cast<int>(w), static_cast<int>(h), src, xSrc, ySrc,
                                           widthSrc, heightSrc, SRCCOPY);
  int pw = 0, ph = 0, stride = 0;
  const std::uint32_t* pixels = copied ? RasterPixels(mem, &pw, &ph, &stride) : nullptr;
  // The DIB is built only when the read-back size matches the requested one.
  if (pixels && pw == w && ph == h) out = MakeDib24(pixels, stride, pw, ph);
  DeleteDC(mem);
  deviceWidth = static_cast<int>(w);
  deviceHeight = static_cast<int>(h);
  return pixels != nullptr;
}

}  // namespace

void EmfRecorder::BitBlt(int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop) {
  // Both sides have the same size; StretchBlt records the plain kind when the captured pixel size
  // matches.
  StretchBlt(x, y, width, height, src, xSrc, ySrc, width, height, rop);
}

void EmfRecorder::StretchBlt(int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int widthSrc,
                             int heightSrc, DWORD rop) {
  EMRSTRETCHBLT r{};
  EMRBITBLT& b = r.blt;
  // The bounds come from the destination rectangle alone.
  b.rclBounds = DeviceRect(x, y, Clamp32(std::int64_t{x} + width), Clamp32(std::int64_t{y} + height));
  b.xDest = x;
  b.yDest = y;
  b.cxDest = width;
  b.cyDest = height;
  b.dwRop = rop;
  b.xformSrc = XFORM32{};
  // With no source DC, or a rop that ignores the source, only the plain fixed part goes out, with
  // no bitmap. EMRSTRETCHBLT starts with EMRBITBLT, so writing sizeof(EMRBITBLT) bytes from r
  // gives a plain record.
  if (!src || !RopUsesSource(rop)) {
    b.emr.iType = EMR_BITBLT;
    Append(&r, sizeof(EMRBITBLT));
    AddDeviceRect(b.rclBounds);
    return;
  }
  Dib dib;
  int sw = 0, sh = 0;
  // If the source cannot be captured, nothing is recorded.
  if (!CaptureSource(src, xSrc, ySrc, widthSrc, heightSrc, GetTextColor(FDc), GetBkColor(FDc), dib, sw, sh)) return;
  // The bitmap holds exactly the source rectangle at the source's pixel size;
  // a record of the plain kind when that equals the destination's logical size.
  const bool stretch = sw != width || sh != height;
  // Example: a 50x50 logical destination from a source at 2 pixels per unit captures 100x100,
  // which needs the stretch kind; an identity source mapping gives 50x50 and the plain kind.
  const std::size_t fixed = stretch ? sizeof(EMRSTRETCHBLT) : sizeof(EMRBITBLT);
  b.emr.iType = stretch ? EMR_STRETCHBLT : EMR_BITBLT;
  b.crBkColorSrc = GetBkColor(src);
  b.iUsageSrc = DIB_RGB_COLORS;
  b.offBmiSrc = static_cast<DWORD>(fixed);
  // The info block is only the 24-bit header, with no colour table, so the bits follow it at once.
  b.cbBmiSrc = sizeof(BITMAPINFOHEADER);
  b.offBitsSrc = static_cast<DWORD>(fixed + sizeof(BITMAPINFOHEADER));
  b.cbBitsSrc = static_cast<DWORD>(dib.Bits.size());
  // cxSrc and cySrc live in the stretch part only and are cut off when `fixed` is the plain size.
  r.cxSrc = sw;
  r.cySrc = sh;
  std::vector<std::uint8_t> rec;
  TByteWriter w(rec);
  w.PutBytes(&r, fixed);
  w.Put(dib.Header);
  w.PutBytes(dib.Bits.data(), dib.Bits.size());
  Append(rec.data(), rec.size());
  AddDeviceRect(b.rclBounds);
}

void EmfRecorder::PatBlt(int x, int y, int width, int height, DWORD rop) {
  EMRBITBLT b{};
  b.emr.iType = EMR_BITBLT;
  // A pattern transfer has no source, so no source fields are set.
  b.rclBounds = DeviceRect(x, y, Clamp32(std::int64_t{x} + width), Clamp32(std::int64_t{y} + height));
  b.xDest = x;
  b.yDest = y;
  b.cxDest = width;
  b.cyDest = height;
  b.dwRop = rop;
  Append(&b, sizeof b);
  AddDeviceRect(b.rclBounds);
}

void EmfRecorder::StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                                int srcWidth, int srcHeight, const void* bits, std::size_t bitsSize,
                                const BITMAPINFO* info, UINT usage, DWORD rop) {
  const std::size_t infoSize = DibInfoSize(info->bmiHeader);
  // Nothing is recorded when DibInfoSize rejects the header (size 0) or when the bits exceed what
  // the record's 32-bit count can hold.
  if (infoSize == 0 || bitsSize > kMax32) return;
  EmitDib(xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, info, infoSize, bits, bitsSize, usage,
          rop);
}

void EmfRecorder::SetDIBitsToDevice(int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                                    UINT startScan, UINT scanLines, const void* bits, std::size_t bitsSize,
                                    const BITMAPINFO* info, UINT usage) {
  const std::size_t infoSize = DibInfoSize(info->bmiHeader);
  if (infoSize == 0 || bitsSize > kMax32) return;
  EMRSETDIBITSTODEVICE r{};
  r.emr.iType = EMR_SETDIBITSTODEVICE;
  r.rclBounds = DeviceRect(xDest, yDest, Clamp32(std::int64_t{xDest} + width), Clamp32(std::int64_t{yDest} + height));
  r.xDest = xDest;
  r.yDest = yDest;
  r.xSrc = xSrc;
  r.ySrc = ySrc;
  // Unsigned sizes above the signed range are pinned to its top.
  r.cxSrc = Clamp32(width);
  r.cySrc = Clamp32(height);
  r.offBmiSrc = sizeof r;
  r.cbBmiSrc = static_cast<DWORD>(infoSize);
  // The same layout as EmitDib: the bits follow the info block rounded up to 4.
  r.offBitsSrc = static_cast<DWORD>(sizeof r + ((infoSize + 3) & ~std::size_t{3}));
  r.cbBitsSrc = static_cast<DWORD>(bitsSize);
  r.iUsageSrc = usage;
  r.iStartScan = startScan;
  r.cScans = scanLines;
  AppendWithDib(r, info, infoSize, bits, bitsSize);
}

// ---------------------------------------------------------------------------
// Region rectangles
// ---------------------------------------------------------------------------

namespace {

bool AnyIn(HRGN region, LONG left, LONG top, LONG right, LONG bottom) {
  const RECT probe{left, top, right, bottom};
  // True when any pixel of [left, right) x [top, bottom) lies in the region.
  return RectInRegion(region, &probe) != FALSE;
}

// The smallest x in [from, to) whose pixel of row y lies in `region`
// (the caller knows one does).
LONG FirstIn(HRGN region, LONG y, LONG from, LONG to) {
  // Invariant: the wanted x lies in [lo, hi]. Each probe asks whether any pixel of [from, mid] is
  // in the region, which holds exactly when the first one is at or before mid.
  LONG lo = from, hi = to - 1;
  while (lo < hi) {
    const LONG mid = lo + (hi - lo) / 2;
    // Example with region pixels starting at x = 5 in [0, 8): mid 3 finds none, so lo is 4; mid 5
    // finds one, so hi is 5; mid 4 finds none, so lo is 5, which is returned.
    if (AnyIn(region, from, y, mid + 1, y + 1))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

// The device layer offers no way to read a region's rectangles, so they are
// found by probing rows with rectangle-in-region tests: each span costs a few
// binary searches, rows with equal spans merge into one band.
std::vector<RECT> RegionRects(HRGN region) {
  std::vector<RECT> result;
  RECT box{};
  const int kind = GetRgnBox(region, &box);
  // Error, null and empty regions give no rectangles.
  if (kind == ERROR || kind == NULLREGION || box.IsEmpty()) return result;
  // A simple region is one rectangle, its box.
  if (kind == SIMPLEREGION) {
    result.push_back(box);
    return result;
  }
  HRGN outside = CreateRectRgn(box.Left, box.Top, box.Right, box.Bottom);
  if (!outside) return result;
  // `outside` is the box minus the region, so the first outside pixel after a span's start marks
  // the span's end.
  CombineRgn(outside, outside, region, RGN_DIFF);
  std::vector<std::pair<LONG, LONG>> previous, spans;
  std::size_t bandStart = 0;  // index in `result` of the previous row's first rectangle
  for (LONG y = box.Top; y < box.Bottom; ++y) {
    spans.clear();
    LONG x = box.Left;
    // Scans one pixel row from x while any region pixel remains to its right.
    while (x < box.Right && AnyIn(region, x, y, box.Right, y + 1)) {
      const LONG start = FirstIn(region, y, x, box.Right);
      // With no outside pixel after the start, the span runs to the box's right edge.
      const LONG end = AnyIn(outside, start, y, box.Right, y + 1) ? FirstIn(outside, y, start, box.Right) : box.Right;
      spans.emplace_back(start, end);
      // The next search starts at the span's end, which is outside the region, so each span is
      // found once.
      x = end;
    }
    // A row whose spans match the row above extends that band's rectangles down one row instead of
    // adding new ones. Example: an L with rows 0-4 spanning [0,10) and rows 5-9 spanning [0,3)
    // gives two rectangles, (0,0,10,5) and (0,5,3,10).
    if (!spans.empty() && spans == previous && y > box.Top) {
      for (std::size_t i = bandStart; i < result.size(); ++i) result[i].Bottom = y + 1;
      continue;
    }
    // A changed row starts a new band. An empty row starts an empty one, so spans never merge
    // across a gap.
    bandStart = result.size();
    for (const auto& [l, r] : spans) result.push_back(RECT{l, y, r, y + 1});
    previous = spans;
  }
  // Only the temporary region is freed; the caller's region is left as it was.
  DeleteObject(outside);
  return result;
}

}  // namespace vx::plat::emf
