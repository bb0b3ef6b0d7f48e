// The raster surface: pixel stores, the binary and ternary raster operations,
// brush paints (solid, hatch, pattern) and span arithmetic for clipping.
#include <algorithm>

#include "platform/core/exceptions.h"
#include "platform/gdi/dc_private.h"

namespace vx::plat::gdi {

// Checks the size before allocating and throws EOutOfMemory for a negative side, a side above
// 65536 or more than 2^28 pixels. For example, 20000 x 20000 is 400,000,000 pixels and throws. The
// product is taken in 64 bits so it cannot overflow. A monochrome surface stores the fill reduced
// to black or white.
std::shared_ptr<Surface> Surface::Make(std::int32_t width, std::int32_t height, int bitsPerPixel,
                                       std::uint32_t pixel, bool bottomUp) {
  auto s = std::make_shared<Surface>();
  if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      std::int64_t{width} * height > kMaxBitmapPixels)
    throw EOutOfMemory();
  s->Width = width;
  s->Height = height;
  s->BitsPerPixel = bitsPerPixel == 1 ? 1 : 32;
  if (s->IsMono()) pixel = PixelToMono(pixel);
  s->Store.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), pixel & 0x00FFFFFFu);
  // With height 0, Top stays at data() because there is no last row to point at. Bottom-up makes
  // Row(0) the last row in memory, and the negative Stride walks toward the front.
  if (bottomUp && height > 0) {
    s->Top = s->Store.data() + static_cast<std::ptrdiff_t>(height - 1) * width;
    s->Stride = -static_cast<std::ptrdiff_t>(width);
  } else {
    s->Top = s->Store.data();
    s->Stride = width;
  }
  return s;
}

// Copies row by row through Row(), so a bottom-up source yields a top-down copy with the same
// depth. The zero fill from Make is overwritten.
std::shared_ptr<Surface> Surface::Clone() const {
  auto copy = Make(Width, Height, BitsPerPixel, 0);
  for (std::int32_t y = 0; y < Height; ++y) std::copy_n(Row(y), Width, copy->Row(y));
  return copy;
}

// Works on all 24 bits at once, because each bit of pen and destination picks its own table entry.
// For example, R2_COPYPEN (13) gives table 12 = 8|4, so the result is pen. R2_XORPEN (7) gives
// table 6 = 4|2, so the result is pen ^ dest. The final mask drops the top byte that ~ sets.
std::uint32_t ApplyRop2(int rop2, std::uint32_t pen, std::uint32_t dest) {
  // The code minus one is the truth table: bit ((P << 1) | D) gives the result.
  const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
  std::uint32_t out = 0;
  if (table & 8) out |= pen & dest;
  if (table & 4) out |= pen & ~dest;
  if (table & 2) out |= ~pen & dest;
  if (table & 1) out |= ~pen & ~dest;
  return out & 0x00FFFFFFu;
}

// The high nibble is the S/D table used where P is 1, the low nibble where P is 0. For example,
// 0x5A gives withP = table 5 = ~dest and withoutP = table 0xA = dest, so the result is pat ^ dest.
std::uint32_t ApplyRop3(std::uint8_t code, std::uint32_t pat, std::uint32_t src, std::uint32_t dest) {
  switch (code) {  // the frequent codes without the general loop
    case 0xCC: return src & 0x00FFFFFFu;
    case 0x88: return src & dest & 0x00FFFFFFu;
    case 0xEE: return (src | dest) & 0x00FFFFFFu;
    case 0x66: return (src ^ dest) & 0x00FFFFFFu;
    case 0xF0: return pat & 0x00FFFFFFu;
    case 0x55: return ~dest & 0x00FFFFFFu;
    case 0x00: return 0;
    case 0xFF: return 0x00FFFFFFu;
    default: break;
  }
  // Bit index (P << 2) | (S << 1) | D of the code is the result for that
  // input: split on P, then each half is a two-input table of S and D.
  auto two = [](unsigned table, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    if (table & 8) r |= s & d;
    if (table & 4) r |= s & ~d;
    if (table & 2) r |= ~s & d;
    if (table & 1) r |= ~s & ~d;
    return r;
  };
  const std::uint32_t withP = two((code >> 4) & 0xF, src, dest);
  const std::uint32_t withoutP = two(code & 0xF, src, dest);
  return ((pat & withP) | (~pat & withoutP)) & 0x00FFFFFFu;
}

// The cell is 8x8, and BDIAGONAL is the anti-diagonal. An unknown hatch has no ink, so At paints
// it as all gaps.
bool HatchBit(int hatch, int x, int y) {
  switch (hatch) {
    case HS_HORIZONTAL: return y == 0;
    case HS_VERTICAL: return x == 0;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 0 || y == 0;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
  }
}

namespace {
// Floor modulo for m > 0, so Mod(-3, 8) is 5 and cells tile without a seam at negative
// coordinates. The 64-bit argument keeps x - Origin.x exact.
std::int32_t Mod(std::int64_t v, std::int32_t m) {
  const std::int64_t r = v % m;
  return static_cast<std::int32_t>(r < 0 ? r + m : r);
}
}  // namespace

// Cells are counted from Origin. In a monochrome pattern, any nonzero (white) pixel takes Back and
// black takes Fore. An empty or missing pattern leaves every pixel alone.
bool Paint::At(std::int32_t x, std::int32_t y, std::uint32_t& out) const {
  switch (Kind) {
    case Kind::None: return false;
    case Kind::Solid: out = Color; return true;
    case Kind::Hatch:
      if (HatchBit(Hatch, Mod(std::int64_t{x} - Origin.x, 8), Mod(std::int64_t{y} - Origin.y, 8))) {
        out = Color;
        return true;
      }
      if (!OpaqueGaps) return false;
      out = Back;
      return true;
    case Kind::Pattern: {
      if (!Pattern || Pattern->Width <= 0 || Pattern->Height <= 0) return false;
      const std::uint32_t p = Pattern->Row(Mod(std::int64_t{y} - Origin.y, Pattern->Height))
                                  [Mod(std::int64_t{x} - Origin.x, Pattern->Width)];
      out = Pattern->IsMono() ? (p ? Back : Fore) : p;
      return true;
    }
  }
  return false;
}

Paint SolidPaint(std::uint32_t pixel) {
  Paint p;
  p.Kind = Paint::Kind::Solid;
  p.Color = pixel & 0x00FFFFFFu;
  return p;
}

// Colours, background mode and origin come from the DC state at call time, not from the brush.
// Pattern points into the brush's surface, so the paint is valid only while the brush lives. Other
// styles, such as BS_NULL, give Kind::None, which the fill functions skip.
Paint BrushPaint(const DcState& s, const BrushObj& brush) {
  Paint p;
  p.Origin = s.BrushOrg;
  p.Back = ColorToPixel(s.BkColor);
  p.Fore = ColorToPixel(s.TextColor);
  p.OpaqueGaps = s.BkMode == OPAQUE;
  switch (brush.Style) {
    case BS_SOLID:
      p.Kind = Paint::Kind::Solid;
      p.Color = ColorToPixel(brush.Color);
      break;
    case BS_HATCHED:
      p.Kind = Paint::Kind::Hatch;
      p.Color = ColorToPixel(brush.Color);
      p.Hatch = brush.Hatch;
      break;
    case BS_PATTERN:
      p.Kind = Paint::Kind::Pattern;
      p.Pattern = brush.Pattern.get();
      break;
    default: p.Kind = Paint::Kind::None; break;
  }
  return p;
}

namespace {

// Paints runs of one row with a paint and a binary raster operation; the
// common solid copy is a plain fill.
class SpanPainter {
 public:
  // The four fast codes give a result that does not depend on the destination, so evaluating with
  // dest 0 is exact. For example, R2_NOTCOPYPEN (4) gives table 3, which is ~pen. The painter
  // keeps references, so it must not outlive t and paint.
  SpanPainter(const Target& t, const Paint& paint, int rop2) : t_(t), paint_(paint), rop2_(rop2) {
    mono_ = t.Surf->IsMono();
    fastCopy_ = paint.Kind == Paint::Kind::Solid &&
                (rop2 == R2_COPYPEN || rop2 == R2_BLACK || rop2 == R2_WHITE || rop2 == R2_NOTCOPYPEN);
    if (fastCopy_) {
      fastValue_ = ApplyRop2(rop2, paint.Color, 0);
      if (mono_) fastValue_ = PixelToMono(fastValue_);
    }
  }
  // x and y are device pixels, and Origin moves them onto the surface. Pixels where At declines
  // stay unchanged. Reducing to mono before the raster operation keeps monochrome pixels at 0 or
  // white.
  void operator()(std::int32_t y, std::int32_t x0, std::int32_t x1) const {
    if (x1 <= x0) return;
    std::uint32_t* row = t_.Surf->Row(y + t_.Origin.y) + t_.Origin.x;
    if (fastCopy_) {
      std::fill(row + x0, row + x1, fastValue_);
      return;
    }
    for (std::int32_t x = x0; x < x1; ++x) {
      std::uint32_t c;
      if (!paint_.At(x, y, c)) continue;
      if (mono_) c = PixelToMono(c);
      row[x] = ApplyRop2(rop2_, c, row[x]);
    }
  }

 private:
  const Target& t_;
  const Paint& paint_;
  int rop2_;
  bool mono_ = false;
  bool fastCopy_ = false;
  std::uint32_t fastValue_ = 0;
};

// Moves `i` past the holes that lie before span s (earlier rows, or ending
// at or left of its start).
void SkipHolesBefore(const SpanList& holes, std::size_t& i, const Span& s) {
  while (i < holes.size() && (holes[i].y < s.y || (holes[i].y == s.y && holes[i].x1 <= s.x0))) ++i;
}

// The hole of row y that starts first among the next ones of a and b and
// starts before x1, or nullptr; advances the index of the list it came from.
const Span* NextHole(const SpanList& a, std::size_t& ia, const SpanList& b, std::size_t& ib, std::int32_t y,
                     std::int32_t x1) {
  // Ties between the two lists go to a. Holes starting at or after x1 are left for later spans.
  const Span* ha = ia < a.size() && a[ia].y == y && a[ia].x0 < x1 ? &a[ia] : nullptr;
  const Span* hb = ib < b.size() && b[ib].y == y && b[ib].x0 < x1 ? &b[ib] : nullptr;
  if (ha && (!hb || ha->x0 <= hb->x0)) {
    ++ia;
    return ha;
  }
  if (hb) ++ib;
  return hb;
}

}  // namespace

// Spans must already be cut by ClipToTarget. A None paint or R2_NOP writes nothing.
void FillSpans(const Target& t, const SpanList& spans, const Paint& paint, int rop2) {
  if (!t.Surf || paint.Kind == Paint::Kind::None || rop2 == R2_NOP) return;
  const SpanPainter paintRun(t, paint, rop2);
  for (const Span& sp : spans) paintRun(sp.y, sp.x0, sp.x1);
}

// All lists must be sorted by row and then x. For example, span y=5 [0,10) with hole A [2,4) and
// hole B [3,7) paints [0,2), moves x to 4 and then to 7, and finally paints [7,10).
void FillSpansExcept(const Target& t, const SpanList& spans, const SpanList& holesA, const SpanList& holesB,
                     const Paint& paint, int rop2) {
  if (!t.Surf || paint.Kind == Paint::Kind::None || rop2 == R2_NOP) return;
  const SpanPainter paintRun(t, paint, rop2);
  std::size_t ia = 0, ib = 0;
  for (const Span& s : spans) {
    SkipHolesBefore(holesA, ia, s);
    SkipHolesBefore(holesB, ib, s);
    // Holes may reach into the next span of the row: walk them with copies.
    std::size_t ja = ia, jb = ib;
    std::int32_t x = s.x0;
    while (x < s.x1) {
      const Span* hole = NextHole(holesA, ja, holesB, jb, s.y, s.x1);
      if (!hole) break;
      if (hole->x0 > x) paintRun(s.y, x, hole->x0);
      // max keeps x from moving back when holes overlap or one lies inside another.
      x = std::max(x, hole->x1);
    }
    if (x < s.x1) paintRun(s.y, x, s.x1);
  }
}

// Pixels the pattern leaves alone, such as transparent hatch gaps or a None paint, enter the
// operation as 0. The source is always 0.
void PatSpans(const Target& t, const SpanList& spans, const Paint& pattern, std::uint8_t rop3) {
  if (!t.Surf) return;
  const bool mono = t.Surf->IsMono();
  for (const Span& sp : spans) {
    std::uint32_t* row = t.Surf->Row(sp.y + t.Origin.y) + t.Origin.x;
    for (std::int32_t x = sp.x0; x < sp.x1; ++x) {
      std::uint32_t p = 0;
      if (!pattern.At(x, sp.y, p)) p = 0;
      if (mono) p = PixelToMono(p);
      row[x] = ApplyRop3(rop3, p, 0, row[x]);
    }
  }
}

// Compacts in place, reusing the buffer. The cheap rectangle cut runs first, so KeepCovered only
// sees spans inside Bounds.
SpanList ClipToTarget(const Target& t, SpanList spans) {
  if (!t.Visible()) return {};
  std::size_t n = 0;
  for (const Span& s : spans) {
    if (s.y < t.Bounds.Top || s.y >= t.Bounds.Bottom) continue;
    const std::int32_t x0 = std::max(s.x0, t.Bounds.Left);
    const std::int32_t x1 = std::min(s.x1, t.Bounds.Right);
    if (x0 < x1) spans[n++] = Span{s.y, x0, x1};
  }
  spans.resize(n);
  if (t.Clipped()) t.Clip->KeepCovered(spans);
  return spans;
}

}  // namespace vx::plat::gdi
