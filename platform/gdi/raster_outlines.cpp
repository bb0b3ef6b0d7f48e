/*
 * Rasterises the outlines of rectangles, ellipses, round rectangles, arcs, chords and pies into
 * row spans inside a clip, optionally listing the pattern's skipped pixels as gaps. Solid closed
 * figures take their outline straight from the figure's rows, comparing each row with the rows
 * above and below. Patterned curved outlines and every arc figure instead gather the outline
 * pixels, sort them counter-clockwise by angle from the box centre, and step one DashState through
 * them; chord and pie sides are then drawn by ThinLineSpans with that same DashState, so the
 * pattern runs on from the arc into the straight sides. Patterned rectangles are drawn as a closed
 * thin polyline through their corner pixels.
 */
#include "platform/gdi/raster_outlines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/raster_private.h"
#include "platform/gdi/raster_spans.h"

namespace vx::plat::gdi {
namespace {

using detail::ArcSector;
using detail::EllipseRows;
using detail::RowFigure;

// A clip with no area makes every figure empty.
bool ClipUsable(const TRect& clip) { return clip.Left < clip.Right && clip.Top < clip.Bottom; }

// Calls visit(x0, x1, y) for the outline runs of the figure inside clip,
// walking down the rows with a window of three row intervals.
template <typename Visit>
void ForEachBoundaryRun(const RowFigure& fig, const TRect& clip, Visit visit) {
  if (fig.Empty() || !ClipUsable(clip)) return;
  const std::int64_t y0 = std::max<std::int64_t>(fig.top, clip.Top);
  const std::int64_t y1 = std::min<std::int64_t>(fig.bottom, clip.Bottom);
  // Rows outside the figure read as the empty interval 0..0, so its top and bottom rows count
  // entirely as outline.
  const auto rowOf = [&](std::int64_t y, std::int64_t& a, std::int64_t& b) {
    a = b = 0;
    if (y >= fig.top && y < fig.bottom) fig.Row(y, a, b);
  };
  std::int64_t up0 = 0, up1 = 0, cur0 = 0, cur1 = 0, down0 = 0, down1 = 0;
  // The window is seeded with the real row above the first clipped row, so a clip edge does not
  // make inner rows look like outline.
  if (y0 < y1) {
    rowOf(y0 - 1, up0, up1);
    rowOf(y0, cur0, cur1);
  }
  for (std::int64_t y = y0; y < y1; ++y) {
    rowOf(y + 1, down0, down1);
    // BoundaryFromRows yields up to two runs, [b0, b1) and [b2, b3); empty ones fail the a < e
    // test after clipping.
    std::int64_t b[4];
    detail::BoundaryFromRows(cur0, cur1, up0, up1, down0, down1, b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; i += 2) {
      const std::int64_t a = std::max<std::int64_t>(b[i], clip.Left);
      const std::int64_t e = std::min<std::int64_t>(b[i + 1], clip.Right);
      if (a < e) visit(a, e, y);
    }
    // Slide the window down so each row is fetched once.
    up0 = cur0;
    up1 = cur1;
    cur0 = down0;
    cur1 = down1;
  }
}

// Adds a run to a list whose rows arrive in order with at most two runs each:
// the runs of a row are kept sorted and merged where they overlap or touch,
// so the list is valid without sorting it afterwards.
void AddBoundaryRun(SpanList& out, const Span& run) {
  // A change of row starts a new entry, which relies on rows arriving in increasing y as
  // ForEachBoundaryRun gives them.
  if (out.empty() || out.back().y != run.y) {
    out.push_back(run);
    return;
  }
  Span& last = out.back();
  // Touching runs merge too: [2, 5) and [5, 8) become [2, 8).
  if (run.x0 <= last.x1 && last.x0 <= run.x1) {
    last.x0 = std::min(last.x0, run.x0);
    last.x1 = std::max(last.x1, run.x1);
  } else if (run.x0 > last.x1) {
    out.push_back(run);
  } else {
    // A run left of the existing one goes before it; with at most two runs per row no further
    // merge is needed.
    out.insert(out.end() - 1, run);
  }
}

SpanList BoundarySpans(const RowFigure& fig, const TRect& clip) {
  SpanList out;
  if (fig.Empty() || !ClipUsable(clip)) return out;
  const std::int64_t rows = std::min<std::int64_t>(fig.bottom, clip.Bottom) - std::max<std::int64_t>(fig.top, clip.Top);
  // Two runs per row are reserved, capped at 4096 rows so a huge figure does not allocate far
  // beyond the clip.
  if (rows > 0) out.reserve(static_cast<std::size_t>(2 * std::min<std::int64_t>(rows, 4096)));
  ForEachBoundaryRun(fig, clip, [&](std::int64_t a, std::int64_t e, std::int64_t y) {
    AddBoundaryRun(out, Span{static_cast<std::int32_t>(y), static_cast<std::int32_t>(a), static_cast<std::int32_t>(e)});
  });
  return out;
}

// An outline pixel together with its direction from the box centre, kept for sorting by angle.
struct OutlinePixel {
  std::int32_t x, y;
  std::int64_t cx, cy;  // doubled, centred on the box, y up
};

// Outline pixels of the figure inside clip whose direction from the box
// centre lies in the sector, in counter-clockwise order from its start.
std::vector<OutlinePixel> OrderedOutline(const RowFigure& fig, const TRect& box, const ArcSector& sector,
                                         const TRect& clip) {
  const TRect n = NormalisedRect(box);
  const std::int64_t sumX = std::int64_t{n.Left} + n.Right;
  const std::int64_t sumY = std::int64_t{n.Top} + n.Bottom;
  std::vector<OutlinePixel> pixels;
  ForEachBoundaryRun(fig, clip, [&](std::int64_t a, std::int64_t e, std::int64_t y) {
    // Doubling keeps half-pixel centres integral: for a box 0..10, sumX is 10 and pixel 0 gets cx
    // = 1 - 10 = -9, that is -4.5 pixels. Negating y makes angles run counter-clockwise on screen.
    const std::int64_t cy = -(2 * y + 1 - sumY);
    for (std::int64_t x = a; x < e; ++x) {
      const std::int64_t cx = 2 * x + 1 - sumX;
      if (sector.Contains(cx, cy)) {
        pixels.push_back(OutlinePixel{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), cx, cy});
      }
    }
  });
  // Order by angle measured from the sector's start direction.
  std::sort(pixels.begin(), pixels.end(), [&](const OutlinePixel& p, const OutlinePixel& q) {
    return sector.AngleLess(p.cx, p.cy, q.cx, q.cy);
  });
  return pixels;
}

// Pixels in order, split into drawn and gap spans by the dash pattern.
void ApplyPattern(const std::vector<OutlinePixel>& pixels, DashState& dash, SpanList& on, SpanList* gaps) {
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Each pixel becomes a one-pixel span; Finish merges them later.
    const Span s{pixels[i].y, pixels[i].x, pixels[i].x + 1};
    if (dash.IsOnAt(i)) on.push_back(s);
    else if (gaps != nullptr) gaps->push_back(s);
  }
  // Advancing by the pixel count lets closing lines continue the pattern where the arc stopped.
  dash.Advance(pixels.size());
}

void Finish(SpanList& on, SpanList* gaps) {
  NormaliseSpans(on);
  if (gaps != nullptr) {
    NormaliseSpans(*gaps);
    *gaps = SubtractSpans(*gaps, on);
  }
}

// Closed curved outline (ellipse, round rectangle), patterned from angle zero.
SpanList CurvedOutline(const RowFigure& fig, const TRect& box, PenPattern pattern, const TRect& clip,
                       SpanList* gaps) {
  if (gaps != nullptr) gaps->clear();
  // The solid path collects no gaps, so the cleared gap list stays empty.
  if (pattern == PenPattern::Solid) return BoundarySpans(fig, clip);
  SpanList on;
  DashState dash(pattern);
  // The whole turn keeps every outline pixel, ordered from angle zero.
  ApplyPattern(OrderedOutline(fig, box, ArcSector::WholeTurn(), clip), dash, on, gaps);
  Finish(on, gaps);
  return on;
}

// Angle in [0, 2 pi) from the sector's start to the direction (X, Yup).
long double AngleFromStart(const ArcSector& sector, long double X, long double Yup) {
  const long double sx = static_cast<long double>(sector.sx), sy = static_cast<long double>(sector.sy);
  // atan2 of the cross and dot products of the start direction with (X, Yup) gives the signed
  // counter-clockwise angle; start (1, 0) and direction (0, 1) give pi / 2.
  long double a = std::atan2(sx * Yup - sy * X, sx * X + sy * Yup);
  if (a < 0) a += 2 * std::numbers::pi_v<long double>;
  return a;
}

long double Sweep(const ArcSector& sector) {
  if (sector.full) return 2 * std::numbers::pi_v<long double>;
  const long double a = AngleFromStart(sector, static_cast<long double>(sector.ex), static_cast<long double>(sector.ey));
  // An end direction equal to the start yields 0, which is taken as a full turn.
  return a > 0 ? a : 2 * std::numbers::pi_v<long double>;
}

// The pixel the radials of a pie meet at: the centre pixel, or for even box
// sizes the one of the two or four middle pixels that lies deepest in the
// sector, so the radials stay inside the filled pie.
TPoint PieCentrePixel(const EllipseRows& ellipse, const ArcSector& sector) {
  const std::int64_t sumX = ellipse.left + ellipse.right, sumY = ellipse.top + ellipse.bottom;
  // An odd sum gives the one centre pixel twice, e.g. box 0..11 gives 5 and 5; an even sum gives
  // the two middle ones, e.g. 0..10 gives 4 and 5.
  const std::int64_t xs[2] = {detail::FloorDiv(sumX - 1, 2), detail::FloorDiv(sumX, 2)};
  const std::int64_t ys[2] = {detail::FloorDiv(sumY - 1, 2), detail::FloorDiv(sumY, 2)};
  const long double middle = Sweep(sector) / 2;
  // This start value is always replaced, since every miss is below 1e30.
  TPoint best{static_cast<std::int32_t>(xs[1]), static_cast<std::int32_t>(ys[1])};
  long double bestMiss = 1e30L;
  for (const std::int64_t y : ys) {
    for (const std::int64_t x : xs) {
      const std::int64_t cx = ellipse.CentredX(x), cy = -ellipse.CentredY(y);
      const long double miss =
          cx == 0 && cy == 0 ? 0 : std::abs(AngleFromStart(sector, static_cast<long double>(cx), static_cast<long double>(cy)) - middle);
      if (miss < bestMiss) {
        bestMiss = miss;
        best = TPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      }
    }
  }
  return best;
}

// The outline pixel whose direction from the centre is closest to the
// radial (dx, dyUp); with `inside`, pixels in that sector win ties and near-ties.
TPoint NearestOutlinePixel(const EllipseRows& ellipse, std::int64_t dx, std::int64_t dyUp, const ArcSector* inside) {
  long double px = 0, py = 0;
  detail::RadialOnEllipse(ellipse, dx, dyUp, px, py);
  // Back from doubled centred coordinates to pixel coordinates.
  const long double u = (px + static_cast<long double>(ellipse.left + ellipse.right)) / 2;
  const long double v = (-py + static_cast<long double>(ellipse.top + ellipse.bottom)) / 2;
  const long double len = std::hypot(static_cast<long double>(dx), static_cast<long double>(dyUp));
  const std::int64_t fu = detail::FloorLD(u), fv = detail::FloorLD(v);
  // This clamped point is returned only if no searched row has an outline pixel.
  TPoint best{static_cast<std::int32_t>(std::clamp(fu, ellipse.left, ellipse.right - 1)),
              static_cast<std::int32_t>(std::clamp(fv, ellipse.top, ellipse.bottom - 1))};
  long double bestScore = -1e30L;
  const auto consider = [&](std::int64_t x, std::int64_t y) {
    const std::int64_t cx = ellipse.CentredX(x), cy = -ellipse.CentredY(y);
    const long double plen = std::hypot(static_cast<long double>(cx), static_cast<long double>(cy));
    // The score is the cosine of the angle between the pixel's direction and the radial, so 1
    // means the same direction; the centre pixel itself scores 1.
    long double score = plen > 0 ? (static_cast<long double>(cx) * dx + static_cast<long double>(cy) * dyUp) / (plen * len) : 1;
    // The bonus is far below any real angle difference, so it only settles ties and near-ties.
    if (inside != nullptr && inside->Contains(cx, cy)) score += 1e-9L;
    if (score > bestScore) {
      bestScore = score;
      best = TPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    }
  };
  // Search the five rows around the ideal point, within the ellipse.
  const std::int64_t y0 = std::max(fv - 2, ellipse.top), y1 = std::min(fv + 2, ellipse.bottom - 1);
  for (std::int64_t y = y0; y <= y1; ++y) {
    std::int64_t b[4];
    detail::BoundaryWalls(ellipse, y, b[0], b[1], b[2], b[3]);
    for (int i = 0; i < 4; i += 2) {
      if (b[i] >= b[i + 1]) continue;
      consider(b[i], y);
      // A run's two end pixels are always tried, besides the columns within 3 of fu, so flat runs
      // near the top and bottom are still reached at their ends.
      consider(b[i + 1] - 1, y);
      const std::int64_t x0 = std::max(fu - 3, b[i]), x1 = std::min(fu + 3, b[i + 1] - 1);
      for (std::int64_t x = x0; x <= x1; ++x) consider(x, y);
    }
  }
  return best;
}

enum class ArcClosure { None, Chord, Pie };

SpanList ArcFigure(const TRect& box, TPoint start, TPoint end, ArcClosure closure, PenPattern pattern,
                   const TRect& clip, SpanList* gaps) {
  if (gaps != nullptr) gaps->clear();
  const EllipseRows ellipse(box);
  if (ellipse.Empty() || !ClipUsable(clip)) return {};
  const ArcSector sector(ellipse, start, end);
  SpanList on;
  DashState dash(pattern);
  // Arc pixels use the dash first, counting from the sector's start.
  ApplyPattern(OrderedOutline(ellipse, box, sector, clip), dash, on, gaps);
  // The arc's end pixels, preferring ones inside the sector, where the closing lines begin and
  // end.
  const TPoint first = NearestOutlinePixel(ellipse, sector.sx, sector.sy, &sector);
  const TPoint last = NearestOutlinePixel(ellipse, sector.ex, sector.ey, &sector);
  SpanList lineGaps;
  // ThinLineSpans clears the list it is given, so lineGaps holds only the latest line's gaps and
  // can be reused for both pie sides.
  SpanList* lineGapsOut = gaps != nullptr ? &lineGaps : nullptr;
  // The closing line ends on the arc's first pixel, which may lie a hair
  // outside the sector, so it is drawn with its end point.
  const auto addLine = [&](TPoint a, TPoint b, LineEnd lineEnd) {
    const SpanList line = ThinLineSpans(a, b, lineEnd, dash, clip, lineGapsOut);
    on.insert(on.end(), line.begin(), line.end());
    if (gaps != nullptr) gaps->insert(gaps->end(), lineGaps.begin(), lineGaps.end());
  };
  if (closure == ArcClosure::Chord) {
    // The chord runs from the arc's end back to its start, continuing the pattern in drawing
    // order.
    addLine(last, first, LineEnd::IncludeLast);
  } else if (closure == ArcClosure::Pie) {
    const TPoint centre = PieCentrePixel(ellipse, sector);
    // The first side stops short of the centre and the second starts on it, so the centre pixel is
    // drawn and counted in the pattern once.
    addLine(last, centre, LineEnd::ExcludeLast);
    addLine(centre, first, LineEnd::IncludeLast);
  }
  Finish(on, gaps);
  return on;
}

}  // namespace

SpanList RectOutlineSpans(const TRect& box, PenPattern pattern, const TRect& clip, SpanList* gaps) {
  if (gaps != nullptr) gaps->clear();
  const detail::RectRows rect(box);
  if (rect.Empty()) return {};
  if (pattern == PenPattern::Solid) return BoundarySpans(rect, clip);
  // Corners are inclusive pixels, one in from the right and bottom edges.
  const auto l = static_cast<std::int32_t>(rect.left), r = static_cast<std::int32_t>(rect.right - 1);
  const auto t = static_cast<std::int32_t>(rect.top), b = static_cast<std::int32_t>(rect.bottom - 1);
  // Corners go clockwise on screen from the top-left, where the pattern starts.
  const TPoint corners[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
  // Closed with segments that exclude their end, each corner pixel is drawn once.
  return ThinPolylineSpans(corners, 4, PathClosure::Closed, pattern, clip, gaps);
}

SpanList EllipseOutlineSpans(const TRect& box, PenPattern pattern, const TRect& clip, SpanList* gaps) {
  return CurvedOutline(EllipseRows(box), box, pattern, clip, gaps);
}

SpanList RoundRectOutlineSpans(const TRect& box, int ellipseWidth, int ellipseHeight, PenPattern pattern,
                               const TRect& clip, SpanList* gaps) {
  return CurvedOutline(detail::RoundRectRows(box, ellipseWidth, ellipseHeight), box, pattern, clip, gaps);
}

SpanList ArcOutlineSpans(const TRect& box, TPoint start, TPoint end, PenPattern pattern, const TRect& clip,
                         SpanList* gaps) {
  return ArcFigure(box, start, end, ArcClosure::None, pattern, clip, gaps);
}

SpanList ChordOutlineSpans(const TRect& box, TPoint start, TPoint end, PenPattern pattern, const TRect& clip,
                           SpanList* gaps) {
  return ArcFigure(box, start, end, ArcClosure::Chord, pattern, clip, gaps);
}

SpanList PieOutlineSpans(const TRect& box, TPoint start, TPoint end, PenPattern pattern, const TRect& clip,
                         SpanList* gaps) {
  return ArcFigure(box, start, end, ArcClosure::Pie, pattern, clip, gaps);
}

TPoint ArcEndPixel(const TRect& box, TPoint radial) {
  const EllipseRows ellipse(box);
  // A box with no ellipse rows reports its normalised top-left corner.
  if (ellipse.Empty()) {
    const TRect n = NormalisedRect(box);
    return TPoint{n.Left, n.Top};
  }
  // The radial point in doubled centred coordinates, y up: for a box 0..10 and radial.x = 10, dx =
  // 20 - 10 = 10.
  std::int64_t dx = 2 * std::int64_t{radial.x} - (ellipse.left + ellipse.right);
  const std::int64_t dy = -(2 * std::int64_t{radial.y} - (ellipse.top + ellipse.bottom));
  // A radial on the exact centre has no direction, so it is taken as pointing right.
  if (dx == 0 && dy == 0) dx = 1;
  return NearestOutlinePixel(ellipse, dx, dy, nullptr);
}

ArcEnds ArcEndPixels(const TRect& box, TPoint start, TPoint end) {
  const EllipseRows ellipse(box);
  if (ellipse.Empty()) {
    const TRect n = NormalisedRect(box);
    return ArcEnds{TPoint{n.Left, n.Top}, TPoint{n.Left, n.Top}};
  }
  const ArcSector sector(ellipse, start, end);
  // These are the same calls ArcFigure makes, so callers get the very pixels where the arc ends
  // and the chord or pie sides meet it.
  return ArcEnds{NearestOutlinePixel(ellipse, sector.sx, sector.sy, &sector),
                 NearestOutlinePixel(ellipse, sector.ex, sector.ey, &sector)};
}

}  // namespace vx::plat::gdi
