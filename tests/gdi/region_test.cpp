/*
 * Checks Region against the span rasterisers and against its own pixel queries. Shape constructors
 * must give exactly the pixels the matching span functions fill. Combine is compared pixel by
 * pixel with a boolean truth table over every pair of sample operands and every operation. Later
 * tests cover complexity, bounds, hit tests, offsets that saturate at the int32 limits, inner
 * frames checked against a brute-force search, regions spanning the whole coordinate range,
 * clipping, KeepCovered and BoundsWithin. Most comparisons use SpanList equality, so results must
 * come back in the normalised form that NormaliseSpans produces.
 */
#include "platform/gdi/region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/gdi/raster_shapes.h"
#include "platform/gdi/raster_spans.h"
#include "tests/gdi/raster_test_util.h"

namespace vx::plat::gdi {
namespace {

using test::IsValidSpanList;
using test::ToPixels;

// The int32 limits, used to test saturation in Offset and regions that cover the whole coordinate
// range.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// A window large enough to hold every test shape, so Spans over it returns the whole region.
const TRect kWide{-1000, -1000, 1000, 1000};
// A 27 by 27 window covering x and y from -3 to 23. Every operand lies inside it with a margin, so
// the brute-force loops also check pixels just outside each shape.
const TRect kGrid{-3, -3, 24, 24};

// A five-pointed star drawn as one self-crossing outline. Under Alternate the middle pentagon is
// crossed an even number of times and stays unfilled, while Winding fills it, so the two fill
// modes give different regions.
const TPoint kStar[5] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};

struct NamedRegion {
  const char* name;
  Region region;
};

// The sample operands for the combine and frame tests: curved edges, both fill modes of a
// self-crossing polygon, a region with a hole, and the empty region.
std::vector<NamedRegion> Operands() {
  // An outer 14 by 14 square followed by an inner square from 4 to 10. With Alternate fill the
  // inner square becomes a hole.
  const TPoint ring[8] = {{0, 0}, {14, 0}, {14, 14}, {0, 14}, {4, 4}, {10, 4}, {10, 10}, {4, 10}};
  // Two sub-polygons of four points each, read from ring in order.
  const int counts[2] = {4, 4};
  return {
      {"rect", Region::FromRect(TRect{2, 2, 12, 9})},
      {"ellipse", Region::FromEllipse(TRect{6, 4, 19, 15})},
      {"starWinding", Region::FromPolygon(kStar, 5, FillMode::Winding)},
      {"starAlternate", Region::FromPolygon(kStar, 5, FillMode::Alternate)},
      {"roundRect", Region::FromRoundRect(TRect{-2, 8, 15, 21}, 9, 7)},
      {"ringWithHole", Region::FromPolyPolygon(ring, counts, 2, FillMode::Alternate)},
      {"empty", Region()},
  };
}

// The expected membership of one pixel under op, given its membership in a and in b.
bool Apply(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::And: return a && b;
    case RegionOp::Or: return a || b;
    case RegionOp::Xor: return a != b;
    case RegionOp::Diff: return a && !b;
    case RegionOp::Copy: return a;
  }
  // Reached only for values outside the five named operations.
  return false;
}

// ---- construction

TEST(Region, ShapeRegionsHoldExactlyTheFilledPixels) {
  // A box that reaches negative x, so the shape rasterisers are tested across the origin.
  const TRect box{-4, 3, 27, 19};
  EXPECT_EQ(Region::FromRect(box).Spans(kWide), RectSpans(box, kWide));
  EXPECT_EQ(Region::FromEllipse(box).Spans(kWide), EllipseSpans(box, kWide));
  EXPECT_EQ(Region::FromRoundRect(box, 12, 9).Spans(kWide), RoundRectSpans(box, 12, 9, kWide));
  for (const FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
    EXPECT_EQ(Region::FromPolygon(kStar, 5, mode).Spans(kWide), PolygonSpans(kStar, 5, mode, kWide));
  }
  // Building a region from spans and building it from the shape must give equal regions, so
  // equality depends on the pixels and not on how the region was built.
  EXPECT_EQ(Region::FromSpans(EllipseSpans(box, kWide)), Region::FromEllipse(box));
  // Zero width, so the region is empty whatever the height.
  EXPECT_TRUE(Region::FromRect(TRect{5, 5, 5, 50}).IsEmpty());
  // Reversed corners are normalised to the same rectangle.
  EXPECT_EQ(Region::FromRect(TRect{12, 9, 2, 2}), Region::FromRect(TRect{2, 2, 12, 9}));
  // Two points enclose no area.
  EXPECT_TRUE(Region::FromPolygon(kStar, 2, FillMode::Winding).IsEmpty());
}

TEST(Region, FromRectsIsTheUnionOfTheRectangles) {
  // The list includes an empty rectangle (3,3,3,9) and one with reversed corners (14,8,1,6), so
  // FromRects must skip the first and normalise the second, as Or of FromRect does.
  const std::vector<TRect> rects{{0, 0, 10, 4}, {5, 2, 15, 8}, {20, 0, 22, 30}, {3, 3, 3, 9}, {14, 8, 1, 6}};
  Region expected;
  // The expected region is built by folding Or over each rectangle, starting from the empty
  // region.
  for (const TRect& r : rects) expected = Region::Combine(expected, Region::FromRect(r), RegionOp::Or);
  EXPECT_EQ(Region::FromRects(rects.data(), rects.size()), expected);
  // And the rectangles a region reports rebuild it.
  const Region ellipse = Region::FromEllipse(TRect{0, 0, 31, 17});
  const std::vector<TRect> parts = ellipse.Rects();
  EXPECT_EQ(parts.size(), ellipse.RectCount());
  EXPECT_EQ(Region::FromRects(parts.data(), parts.size()), ellipse);
  std::int64_t area = 0;
  // Widened to 64 bits before multiplying so that a large rectangle cannot overflow int.
  for (const TRect& r : parts) area += std::int64_t{r.Width()} * r.Height();
  // The rectangles rebuild the ellipse, and their areas add up to its pixel count. Together these
  // show that the reported rectangles do not overlap.
  EXPECT_EQ(area, SpanPixelCount(EllipseSpans(TRect{0, 0, 31, 17}, kWide)));
}

// ---- combining

TEST(Region, CombineFollowsTheTruthTableOnEveryPixel) {
  // 7 operands times 7 operands times 5 operations gives 245 combinations, each checked on all 729
  // pixels of kGrid.
  const std::vector<NamedRegion> ops = Operands();
  for (const NamedRegion& a : ops) {
    for (const NamedRegion& b : ops) {
      for (const RegionOp op : {RegionOp::And, RegionOp::Or, RegionOp::Xor, RegionOp::Diff, RegionOp::Copy}) {
        const Region r = Region::Combine(a.region, b.region, op);
        SpanList expected;
        for (int y = kGrid.Top; y < kGrid.Bottom; ++y) {
          for (int x = kGrid.Left; x < kGrid.Right; ++x) {
            const bool want = Apply(op, a.region.Contains(x, y), b.region.Contains(x, y));
            // ASSERT stops at the first wrong pixel, so one bad combination does not flood the log
            // with hundreds of failures.
            ASSERT_EQ(r.Contains(x, y), want) << a.name << " op" << static_cast<int>(op) << " " << b.name << " at "
                                              << x << "," << y;
            // Each expected pixel is added as a one-pixel span. NormaliseSpans then brings the
            // list into the form Spans returns, so the two can be compared with ==.
            if (want) expected.push_back(Span{y, x, x + 1});
          }
        }
        NormaliseSpans(expected);
        const SpanList spans = r.Spans(kGrid);
        EXPECT_TRUE(IsValidSpanList(spans));
        EXPECT_EQ(spans, expected);
        // Canonical form: the same pixels always make the same region.
        EXPECT_EQ(r, Region::FromSpans(expected));
      }
    }
  }
}

// Null means no pixels, Simple means one rectangle, and Complex means more than one.
TEST(Region, ComplexityIsReportedAsThePlatformDoes) {
  const Region a = Region::FromRect(TRect{0, 0, 5, 5});
  const Region right = Region::FromRect(TRect{5, 0, 10, 5});
  const Region below = Region::FromRect(TRect{0, 5, 5, 10});
  const Region far = Region::FromRect(TRect{50, 50, 60, 60});
  struct Case {
    Region r;
    RegionComplexity expected;
  };
  // Two touching rectangles side by side or stacked merge into one rectangle and so stay Simple.
  // Disjoint rectangles make two and are Complex. And of disjoint regions, and Xor of a region
  // with itself, are Null. A 2 by 2 ellipse fills its whole box and stays Simple.
  const Case cases[] = {
      {Region(), RegionComplexity::Null},
      {a, RegionComplexity::Simple},
      {Region::Combine(a, right, RegionOp::Or), RegionComplexity::Simple},  // side by side: one rectangle
      {Region::Combine(a, below, RegionOp::Or), RegionComplexity::Simple},  // stacked: one rectangle
      {Region::Combine(a, far, RegionOp::Or), RegionComplexity::Complex},
      {Region::Combine(a, far, RegionOp::And), RegionComplexity::Null},
      {Region::Combine(a, a, RegionOp::Xor), RegionComplexity::Null},
      {Region::FromEllipse(TRect{0, 0, 9, 9}), RegionComplexity::Complex},
      {Region::FromEllipse(TRect{0, 0, 2, 2}), RegionComplexity::Simple},
  };
  for (const Case& c : cases) EXPECT_EQ(c.r.Complexity(), c.expected);
  // The merged union equals the single rectangle, not just in complexity but as a region.
  EXPECT_EQ(Region::Combine(a, right, RegionOp::Or), Region::FromRect(TRect{0, 0, 10, 5}));
  // An operation the platform does not know leaves the first region as it was.
  EXPECT_EQ(Region::Combine(a, far, static_cast<RegionOp>(9)), a);
}

// ---- queries

TEST(Region, BoundsContainsAndRectangleTests) {
  const Region ellipse = Region::FromEllipse(TRect{0, 0, 10, 10});
  // The ellipse touches all four sides of its box, so its bounds are the box.
  EXPECT_EQ(ellipse.Bounds(), (TRect{0, 0, 10, 10}));
  EXPECT_EQ(Region().Bounds(), TRect{});
  // Bounds of the union: left -2 and top 1 come from the second rectangle, right 4 and bottom 9
  // from the first.
  EXPECT_EQ(Region::Combine(Region::FromRect(TRect{3, 8, 4, 9}), Region::FromRect(TRect{-2, 1, 0, 2}), RegionOp::Or)
                .Bounds(),
            (TRect{-2, 1, 4, 9}));
  struct Probe {
    TRect r;
    bool hit;
  };
  // Probe {9,9,0,0} normalises to (0,0)-(9,9), which covers most of the circle. The wide one-row
  // probe at y=5 crosses the circle's middle.
  const Probe probes[] = {
      {{0, 0, 1, 1}, false},     // the corner pixel lies outside the circle
      {{0, 4, 1, 5}, true},      // the middle of its left side does not
      {{10, 0, 20, 10}, false},  // right edge excluded
      {{1, 1, -5, -5}, false},   // reversed corners are normalised
      {{3, 3, 3, 7}, false},     // empty rectangle
      {{9, 9, 0, 0}, true},
      {{-100, 5, 100, 6}, true},
  };
  for (const Probe& p : probes) EXPECT_EQ(ellipse.IntersectsRect(p.r), p.hit);
  // The top edge's middle pixel is inside, the box corner is outside, and the box's right edge is
  // exclusive.
  EXPECT_TRUE(ellipse.Contains(5, 0));
  EXPECT_FALSE(ellipse.Contains(0, 0));
  EXPECT_FALSE(ellipse.Contains(10, 5));
  EXPECT_FALSE(Region().Contains(0, 0));
}

TEST(Region, OffsetMovesEveryPixelAndSaturatesAtTheInt32Limits) {
  Region r = Region::FromPolygon(kStar, 5, FillMode::Alternate);
  const SpanList before = r.Spans(kWide);
  r.Offset(-7, 13);
  // The expected result moves each span by the same offset: x by -7 and y by +13.
  SpanList moved = before;
  for (Span& s : moved) s = Span{s.y + 13, s.x0 - 7, s.x1 - 7};
  EXPECT_EQ(r.Spans(kWide), moved);

  // A rectangle 20 columns wide ending 10 columns short of kMax. Moving it by 15 would take it to
  // kMax+5, so it is clipped at kMax and its right five columns are lost.
  Region edge = Region::FromRect(TRect{kMax - 30, 0, kMax - 10, 5});
  edge.Offset(15, 0);  // the last five columns are pushed past the limit
  EXPECT_EQ(edge, Region::FromRect(TRect{kMax - 15, 0, kMax, 5}));
  // Every pixel now goes past the limit, so nothing remains.
  edge.Offset(kMax, kMax);
  EXPECT_TRUE(edge.IsEmpty());
  Region low = Region::FromEllipse(TRect{kMin, kMin, kMin + 20, kMin + 20});
  // The same at the negative end: moving a region near kMin by kMin more leaves nothing.
  low.Offset(kMin, 0);
  EXPECT_TRUE(low.IsEmpty());
}

// ---- frames

// Pixels of r within w columns or h rows of a pixel outside r.
SpanList BruteFrame(const Region& r, int w, int h, const TRect& window) {
  // Brute-force frame: every pixel of r that has a missing neighbour within w columns or within h
  // rows. Neighbours are probed with Contains even outside the window.
  SpanList out;
  for (int y = window.Top; y < window.Bottom; ++y) {
    for (int x = window.Left; x < window.Right; ++x) {
      if (!r.Contains(x, y)) continue;
      bool edge = false;
      for (int d = 1; d <= w && !edge; ++d) edge = !r.Contains(x - d, y) || !r.Contains(x + d, y);
      for (int d = 1; d <= h && !edge; ++d) edge = !r.Contains(x, y - d) || !r.Contains(x, y + d);
      if (edge) out.push_back(Span{y, x, x + 1});
    }
  }
  NormaliseSpans(out);
  return out;
}

TEST(Region, FrameIsTheInnerBorderOfTheGivenWidthAndHeight) {
  const std::vector<NamedRegion> ops = Operands();
  // The last size, {0,-2}, is checked against a 1 by 1 brute-force frame (see the max calls
  // below), so FrameSpans must treat sizes below 1 as 1.
  const std::pair<int, int> sizes[] = {{1, 1}, {2, 1}, {3, 2}, {1, 4}, {6, 6}, {0, -2}};
  for (const NamedRegion& r : ops) {
    for (const auto& [w, h] : sizes) {
      const SpanList frame = r.region.FrameSpans(w, h, kGrid);
      EXPECT_EQ(frame, BruteFrame(r.region, std::max(w, 1), std::max(h, 1), kGrid)) << r.name << " " << w << "x" << h;
    }
  }
  // A frame as FrameRect draws it: w columns at the sides, h rows at top and bottom.
  EXPECT_EQ(Region::FromRect(TRect{0, 0, 8, 6}).FrameSpans(2, 1, kWide),
            SubtractSpans(RectSpans(TRect{0, 0, 8, 6}, kWide), RectSpans(TRect{2, 1, 6, 5}, kWide)));
}

// ---- far coordinates

TEST(Region, HugeRegionsStayCheapAndCorrect) {
  const TRect everything{kMin, kMin, kMax, kMax};
  const Region all = Region::FromRect(everything);
  // A rectangle spanning the whole int32 range is still one rectangle.
  EXPECT_EQ(all.Complexity(), RegionComplexity::Simple);
  // Right is exclusive, so kMax-1 is the last column inside.
  EXPECT_TRUE(all.Contains(kMax - 1, kMin));
  EXPECT_EQ(all.Spans(TRect{-2, -1, 2, 1}), RectSpans(TRect{-2, -1, 2, 1}, kWide));
  const TRect cornerBox{kMin, kMin, kMin + 5, kMin + 5};
  // Pixels beyond the int32 range count as outside the region. In the corner box, the first 3
  // columns and 2 rows therefore form the frame, and the rest of the box stays out of it.
  EXPECT_EQ(all.FrameSpans(3, 2, cornerBox), SubtractSpans(RectSpans(cornerBox, cornerBox),
                                                            RectSpans(TRect{kMin + 3, kMin + 2, kMin + 5, kMin + 5}, cornerBox)));

  // A huge ellipse keeps a bounded number of bands yet answers sensibly.
  const Region ellipse = Region::FromEllipse(everything);
  // The limit is 2^19 = 524288 rectangles, so the huge ellipse must be stored with a bounded
  // number of bands.
  EXPECT_LE(ellipse.RectCount(), std::size_t{1} << 19);
  EXPECT_TRUE(ellipse.Contains(0, 0));
  // The leftmost column at the middle row is inside, while a point 1000 pixels in from the corner
  // is not.
  EXPECT_TRUE(ellipse.Contains(kMin, -1));
  EXPECT_FALSE(ellipse.Contains(kMin + 1000, kMin + 1000));
  // Near its centre the huge ellipse covers the whole 10 by 10 rectangle, so And returns the
  // rectangle unchanged.
  EXPECT_EQ(Region::Combine(ellipse, Region::FromRect(TRect{-5, -5, 5, 5}), RegionOp::And),
            Region::FromRect(TRect{-5, -5, 5, 5}));
  // Rectilinear polygons stay exact whatever their size.
  const TPoint ell[6] = {{kMin, kMin}, {0, kMin}, {0, 0}, {kMax, 0}, {kMax, kMax}, {kMin, kMax}};
  // An L shape: x below 0 for rows above 0, and the full width from row 0 down. Its straight edges
  // give exactly two bands.
  const Region polygon = Region::FromPolygon(ell, 6, FillMode::Alternate);
  EXPECT_EQ(polygon.RectCount(), 2u);
  EXPECT_TRUE(polygon.Contains(-1, -1));
  // Column 0 is the exclusive right edge of the upper band.
  EXPECT_FALSE(polygon.Contains(0, -1));
  EXPECT_TRUE(polygon.Contains(kMax - 1, 0));
}

TEST(Region, ClipKeepsThePixelsInsideTheRectangle) {
  Region r = Region::FromEllipse(TRect{0, 0, 20, 20});
  r.Clip(TRect{10, -5, 30, 10});
  // The expected result is the ellipse cut to (10,0)-(20,10): the clip trimmed to the ellipse's
  // box gives the same pixels.
  EXPECT_EQ(r.Spans(kWide), IntersectSpans(EllipseSpans(TRect{0, 0, 20, 20}, kWide), RectSpans(TRect{10, 0, 20, 10}, kWide)));
  // An empty clip rectangle removes every pixel.
  r.Clip(TRect{});
  EXPECT_TRUE(r.IsEmpty());
}

TEST(Region, KeepCoveredAndBoundsWithinMatchTheRowByRowAnswer) {
  // Every operand against figures that straddle its gaps and edges, with
  // clip rectangles that cut the region on every side.
  const SpanList figures[] = {
      EllipseSpans(TRect{-4, -2, 18, 23}, kWide),
      RectSpans(TRect{3, 5, 22, 9}, kWide),
      PolygonSpans(kStar, 5, FillMode::Alternate, kWide),
      SpanList{{4, -10, 30}, {7, 0, 1}, {7, 5, 6}, {7, 9, 40}, {30, 0, 10}},
  };
  // A clip rectangle that cuts the region inside, a one-row strip, and a rectangle beyond every
  // operand, where BoundsWithin must match SpanBounds of an empty list.
  const TRect clips[] = {kWide, TRect{5, 3, 11, 12}, TRect{-1, 8, 30, 9}, TRect{40, 40, 50, 50}};
  for (const NamedRegion& op : Operands()) {
    for (const SpanList& figure : figures) {
      SpanList kept = figure;
      // KeepCovered trims the list in place to the pixels the region covers. The result must equal
      // the intersection and still be a valid span list.
      op.region.KeepCovered(kept);
      EXPECT_EQ(kept, IntersectSpans(figure, op.region.Spans(kWide))) << op.name;
      EXPECT_TRUE(IsValidSpanList(kept)) << op.name;
    }
    for (const TRect& clip : clips) {
      const SpanList rows = op.region.Spans(clip);
      EXPECT_EQ(op.region.BoundsWithin(clip), SpanBounds(rows)) << op.name;
    }
  }
}

}  // namespace
}  // namespace vx::plat::gdi
