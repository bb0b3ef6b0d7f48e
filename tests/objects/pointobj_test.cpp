// TPointObj: extent from the generator, the angle and its accessors,
// masters, turning, turned limits and outlines, hit tests and regions of
// every shape plain and turned, the rotation handle, the dragged outline,
// pixels of every shape on a raster, pictures (stretched, own size,
// transparent, unmirrored, clipped, turned metafiles), shadows, printing,
// and the record with its angle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/vxprocs.h"
#include "objects/rotation.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/emf/emf_format.h"
#include "platform/emf/enhmetafile.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/imaging/ico.h"
#include "point_fixture.h"
#include "store/file_header.h"
#include "surface/shadows.h"

namespace vx::testing {
namespace {

using vx::plat::TColor;
using vx::plat::TPoint;
using vx::plat::clBlack;
using vx::plat::clBlue;
using vx::plat::clRed;
using vx::plat::clWhite;
constexpr double Pi = std::numbers::pi;

// A one-unit rectangle at (X, Y), the shape a click takes when it is hit-tested. Line tests widen
// it by 4 on each side, so Probe(70, 66), which is (70, 66, 71, 67), is tested as x 66..75, y
// 62..71.
TLimRec Probe(std::int32_t X, std::int32_t Y) { return TLimRec{X, Y, X + 1, Y + 1}; }

// Gives the parameterised cases readable names. The shape's numeric value is the index into the
// eight names, so it is only called with those shapes.
std::string ShapeName(TShapetype Shape) {
  static const char* const names[] = {"Rectangle", "Ellipse", "Circle", "Square",
                                      "RoundRect", "RoundSquare", "Line", "Region"};
  return names[Shape];
}

// A picture of W x H red pixels whose left column and top row are blue.
std::unique_ptr<vx::plat::TPicture> FramedPicture(std::int32_t W, std::int32_t H) {
  auto picture = std::make_unique<vx::plat::TPicture>();
  vx::plat::TBitmap& b = picture->GetBitmap();
  b.SetSize(W, H);
  for (std::int32_t y = 0; y < H; ++y)
    for (std::int32_t x = 0; x < W; ++x) b.SetPixel(x, y, (x == 0 || y == 0) ? clBlue : clRed);
  return picture;
}

// A W x H metafile picture filled black.
std::unique_ptr<vx::plat::TPicture> BlackMetafile(std::int32_t W, std::int32_t H) {
  auto picture = std::make_unique<vx::plat::TPicture>();
  vx::plat::TMetafile& mf = picture->GetMetafile();
  mf.SetWidth(W);
  mf.SetHeight(H);
  {
    // The canvas lives in its own block so that it has ended before the picture is returned, with
    // the black rectangle it drew.
    vx::plat::TMetafileCanvas canvas(&mf, nullptr);
    canvas.GetBrush().SetColor(clBlack);
    canvas.GetPen().SetColor(clBlack);
    canvas.Rectangle(0, 0, W, H);
  }
  return picture;
}

// The leftmost and rightmost non-white pixel colours of device row Y.
std::pair<TColor, TColor> RowEnds(const PixelView& View, int Y) {
  // clNone means "no ink yet". A row with no ink returns clNone for both ends.
  TColor first = vx::plat::clNone, last = vx::plat::clNone;
  // Scans 200 columns, the default PixelView width; every caller uses that width.
  for (int x = 0; x < 200; ++x) {
    const TColor c = View.Pixel(x, Y);
    if (c == clWhite) continue;
    if (first == vx::plat::clNone) first = c;
    last = c;
  }
  return {first, last};
}

// ---------------------------------------------------------------------------
// Extent, master and angle

TEST_F(PointObjectTest, ExtentComesFromTheGeneratorAndTheHotSpot) {
  // A 40 x 20 object with hot spot (10, 5) placed at (100, 100) has its minimum corner at (100 -
  // 10, 100 - 5) = (90, 95) and its limits reaching (90 + 40, 95 + 20) = (130, 115).
  TPointMaker* points = MakePoints(stRectangle, 40, 20);
  points->FGenerator->FHotspotX = 10;
  points->FGenerator->FHotspotY = 5;
  TPointObj* obj = AddPoint(points, 100, 100);
  EXPECT_EQ(obj->GetMinX(), 90);
  EXPECT_EQ(obj->GetMinY(), 95);
  EXPECT_EQ(obj->GetLimits(), (TLimRec{90, 95, 130, 115}));
  // Negative sizes only choose the diagonal of a line.
  points->FGenerator->FWidth = -40;
  // The reported size is the magnitude of the generator's size, so -40 and -20 read as 40 and 20.
  points->FGenerator->FHeight = -20;
  EXPECT_EQ(obj->GetWidth(), 40);
  EXPECT_EQ(obj->GetHeight(), 20);
  // The magnitude of the smallest Int32 does not fit in an Int32; the test expects the width to
  // stop at the largest value.
  points->FGenerator->FWidth = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(obj->GetWidth(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(PointObjectTest, SetMasterHangsAtTheSlaveOffsetAndLetsGoWhereItIs) {
  TPointObj* master = AddPoint(MakePoints(stRectangle, 40, 20), 100, 100);
  TPointMaker* slaves = MakePoints(stRectangle, 8, 8);
  slaves->FGenerator->FSlaveX = 10;
  slaves->FGenerator->FSlaveY = -5;
  TPointObj* slave = AddPoint(slaves, 0, 0);
  // The slave hangs at the master's point plus the generator's slave offset: (100 + 10, 100 - 5) =
  // (110, 95). Moving the master to (0, 0) then carries it to (10, -5).
  slave->SetMaster(master);
  EXPECT_TRUE(slave->State.Contains(isSlave));
  EXPECT_EQ(slave->GetMaster(), master);
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{110, 95}));
  master->SetPos(TCoordPnt{0, 0});
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{10, -5}));

  // Letting go keeps the slave where it is now. From then on GetMaster returns the object itself,
  // and moving the old master no longer moves it.
  slave->SetMaster(nullptr);
  EXPECT_FALSE(slave->State.Contains(isSlave));
  EXPECT_EQ(slave->GetMaster(), slave);
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{10, -5}));
  master->SetPos(TCoordPnt{50, 50});
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{10, -5}));
}

TEST_F(PointObjectTest, AMasterLoopIsRefusedAndChangesNothing) {
  TPointMaker* points = MakePoints(stRectangle, 8, 8);
  TPointObj* a = AddPoint(points, 100, 100);
  TPointObj* b = AddPoint(points, 0, 0);
  b->SetMaster(a);
  // b already hangs on a, so a on b would close a loop, and a on itself is a loop of one. Both
  // throw and leave a free and unmoved.
  EXPECT_THROW(a->SetMaster(b), vx::plat::Exception);
  EXPECT_THROW(a->SetMaster(a), vx::plat::Exception);
  EXPECT_FALSE(a->State.Contains(isSlave));
  EXPECT_EQ(a->GetPos(), (TCoordPnt{100, 100}));
  // b sits on a's point because its generator offset is zero; the refused calls did not move it.
  EXPECT_EQ(b->GetPos(), (TCoordPnt{100, 100}));  // the generator's slave offset is (0, 0)
}

TEST_F(PointObjectTest, SettersStoreThousandthsOfARadianOnlyWithRotation) {
  // goRotation is what lets the angle setters store anything; the second half of the test checks a
  // creator without it.
  TPointMaker* turning = MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation});
  TPointObj* obj = AddPoint(turning, 0, 0);
  struct Case {
    std::function<void(TPointObj&)> Set;
    std::int16_t Stored;
    const char* What;
  };
  // Each setter brings the angle into 0..2pi and stores round-half-to-even thousandths. For
  // example 7 - 2pi = 0.7168 gives 717, and 7201 tenths is 720 degrees plus 0.1 degrees, 0.001745
  // rad, giving 2.
  const Case cases[] = {
      {[](TPointObj& o) { o.SetAlpha(7.0); }, 717, "7 rad is 7 - 2pi"},
      {[](TPointObj& o) { o.SetAlpha(-Pi / 2); }, 4712, "-pi/2 is 3pi/2"},
      {[](TPointObj& o) { o.SetAlpha(2 * Pi); }, 6283, "2pi is kept"},
      {[](TPointObj& o) { o.SetAlpha(4 * Pi); }, 6283, "4pi comes down to 2pi"},
      {[](TPointObj& o) { o.SetAlpha(0.0005); }, 0, "half a thousandth rounds to even"},
      {[](TPointObj& o) { o.SetAlpha(0.0015); }, 2, "one and a half thousandths round to even"},
      {[](TPointObj& o) { o.SetAlpha_DEG(450); }, 1571, "450 degrees"},
      {[](TPointObj& o) { o.SetAlpha_DEG(-90); }, 4712, "-90 degrees"},
      {[](TPointObj& o) { o.SetAlpha_DEG(360); }, 6283, "360 degrees"},
      {[](TPointObj& o) { o.SetAlpha_DEG10(-900); }, 4712, "-900 tenths"},
      {[](TPointObj& o) { o.SetAlpha_DEG10(3600); }, 6283, "3600 tenths"},
      {[](TPointObj& o) { o.SetAlpha_DEG10(7201); }, 2, "7201 tenths"},
      {[](TPointObj& o) { o.SetAlpha_DEG10(-3600); }, 0, "-3600 tenths"},
      {[](TPointObj& o) { o.SetAlpha_DEG10(std::numeric_limits<std::int32_t>::min()); }, 4803,
       "the smallest Int32 (2^31 mod 3600 = 848: 2752 tenths)"},
  };
  for (const Case& c : cases) {
    // The marker 99 is stored before each case, so a setter that stored nothing would show up as
    // 99.
    obj->SetAlphaPlain(99);
    c.Set(*obj);
    EXPECT_EQ(obj->GetAlphaPlain(), c.Stored) << c.What;
  }
  // Angles that are no number leave the angle alone; huge ones end.
  obj->SetAlphaPlain(99);
  // No-number and infinite angles leave the 99 alone. For the huge finite angle only the result's
  // range is checked.
  obj->SetAlpha(std::numeric_limits<double>::quiet_NaN());
  obj->SetAlpha(std::numeric_limits<double>::infinity());
  obj->SetAlpha_DEG(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(obj->GetAlphaPlain(), 99);
  obj->SetAlpha(1e300);
  EXPECT_GE(obj->GetAlphaPlain(), 0);
  EXPECT_LE(obj->GetAlphaPlain(), 6283);

  // Without goRotation nothing changes.
  TPointObj* fixed = AddPoint(MakePoints(stRectangle, 40, 20), 0, 0);
  // Without goRotation every setter leaves the stored 5 unchanged.
  fixed->SetAlphaPlain(5);
  fixed->SetAlpha(1.0);
  fixed->SetAlpha_DEG(10);
  fixed->SetAlpha_DEG10(100);
  EXPECT_EQ(fixed->GetAlphaPlain(), 5);
}

TEST_F(PointObjectTest, GettersReadTheStoredAngle) {
  TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 0, 0);
  // 1571 thousandths read back as 1.571 rad. That is 1.571 x 180 / pi, about 90.0117 degrees, and
  // 900 tenths after rounding.
  obj->SetAlphaPlain(Quarter);
  EXPECT_DOUBLE_EQ(obj->GetAlpha(), 1.571);
  EXPECT_NEAR(obj->GetAlpha_DEG(), 90.01167, 1e-5);
  EXPECT_EQ(obj->GetAlpha_DEG10(), 900);
  struct Case {
    std::int16_t Stored;
    std::int32_t Quadrant;
  };
  // The quadrant boundaries are at 1571 (a quarter), 3142 and 4713. Each boundary value already
  // belongs to the next quadrant, and 6283 is still the fourth.
  for (const Case& c : {Case{0, 1}, Case{1570, 1}, Case{1571, 2}, Case{3141, 2}, Case{3142, 3}, Case{4712, 3},
                        Case{4713, 4}, Case{6283, 4}}) {
    obj->SetAlphaPlain(c.Stored);
    EXPECT_EQ(obj->GetQuadrant(), c.Quadrant) << c.Stored;
  }
}

TEST_F(PointObjectTest, RotatedMeansRotationAndAtLeastATenthOfADegree) {
  TPointObj* turning = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 0, 0);
  TPointObj* fixed = AddPoint(MakePoints(stRectangle, 40, 20), 0, 0);
  turning->SetAlphaPlain(0);
  EXPECT_FALSE(turning->GetRotated());
  turning->SetAlphaPlain(1);  // 0.057 degrees: rounds to one tenth
  EXPECT_TRUE(turning->GetRotated());
  // An angle stored without goRotation counts as unturned, even a large one such as 1000.
  fixed->SetAlphaPlain(1000);
  EXPECT_FALSE(fixed->GetRotated());
}

TEST_F(PointObjectTest, SlavesWithoutSizingShareTheirMastersAngle) {
  TPointObj* master = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 0, 0);
  master->SetAlphaPlain(1234);
  TPointObj* follower = AddPoint(MakePoints(stRectangle, 8, 8, TGeneratorOptions{goRotation, goNoSizing}), 0, 0);
  TPointObj* own = AddPoint(MakePoints(stRectangle, 8, 8, TGeneratorOptions{goRotation}), 0, 0);
  follower->SetAlphaPlain(10);
  own->SetAlphaPlain(10);
  // The follower has goNoSizing and so reads its master's 1234. The other slave keeps its own 10,
  // and the follower's own 10 returns once it is free again.
  follower->SetMaster(master);
  own->SetMaster(master);
  EXPECT_DOUBLE_EQ(follower->GetAlpha(), 1.234);
  EXPECT_DOUBLE_EQ(own->GetAlpha(), 0.010);
  follower->SetMaster(nullptr);
  EXPECT_DOUBLE_EQ(follower->GetAlpha(), 0.010);
}

TEST_F(PointObjectTest, RotateTurnsThePointAndWithRotationTheAngle) {
  TPointObj* turning = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 100, 100);
  // (100, 100) turned by pi/2 about (0, 0) is (x cos - y sin, x sin + y cos) = (-100, 100). With
  // goRotation the stored angle also grows by 1571.
  turning->Rotate(TCoordPnt{0, 0}, Pi / 2);
  EXPECT_EQ(turning->GetPos(), (TCoordPnt{-100, 100}));
  EXPECT_EQ(turning->GetAlphaPlain(), Quarter);
  // About its own point only the angle changes.
  turning->Rotate(TCoordPnt{-100, 100}, Pi / 2);
  EXPECT_EQ(turning->GetPos(), (TCoordPnt{-100, 100}));
  EXPECT_EQ(turning->GetAlphaPlain(), 3142);

  TPointObj* fixed = AddPoint(MakePoints(stRectangle, 40, 20), 100, 100);
  // Without goRotation only the point moves. The offset (0, 100) from (100, 0) turned by pi
  // becomes (0, -100), so the point is (100, -100) and the angle stays 0.
  fixed->Rotate(TCoordPnt{100, 0}, Pi);
  EXPECT_EQ(fixed->GetPos(), (TCoordPnt{100, -100}));
  EXPECT_EQ(fixed->GetAlphaPlain(), 0);

  // The store repaints where the object was and where it is now.
  Store->RestoreRect() = TLimRec{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  TPointObj* moved = AddPoint(MakePoints(stRectangle, 10, 10), 0, 0);
  Store->RestoreRect() = TLimRec{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  // A 10 x 10 object at (0, 0) turned by pi about (100, 0) lands at (200, 0). Covering both the
  // old and the new place means x from 0 to 210.
  moved->Rotate(TCoordPnt{100, 0}, Pi);
  const TLimRec r = Store->RestoreRect();
  EXPECT_LE(r.Xmin, 0);
  EXPECT_GE(r.Xmax, 210);
}

TEST_F(PointObjectTest, RotateByAnAngleThatIsNoNumberChangesNothing) {
  TPointObj* turning = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 100, 100);
  turning->SetAlphaPlain(10);
  // NaN and both infinities must leave the point at (100, 100) and the stored 10.
  for (double angle : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    turning->Rotate(TCoordPnt{0, 0}, angle);
    EXPECT_EQ(turning->GetPos(), (TCoordPnt{100, 100})) << angle;
    EXPECT_EQ(turning->GetAlphaPlain(), 10) << angle;
  }
}

// ---------------------------------------------------------------------------
// Turned limits and outlines

TEST_F(PointObjectTest, TurnedLimitsAreTheBoxOfTheTurnedOutline) {
  struct Case {
    TShapetype Shape;
    std::int32_t W, H;
    std::int16_t Alpha;
    TLimRec Expected;
  };
  // A 40 x 20 object turned a quarter about its hot spot at (100, 100). Its corners (0, 0), (40,
  // 0), (40, 20), (0, 20) become (0, 0), (0, 40), (-20, 40), (-20, 0), so the box is x 80..100, y
  // 100..140.
  const Case cases[] = {
      {stRectangle, 40, 20, Quarter, {80, 100, 100, 140}},
      {stEllipse, 40, 20, Quarter, {80, 100, 100, 140}},
      {stRegion, 40, 20, Quarter, {80, 100, 100, 140}},
      {stRoundRect, 40, 20, Quarter, {80, 100, 100, 140}},
      // Turned squares and circles take their side from the width alone.
      {stSquare, 50, 30, 1, {100, 100, 150, 150}},
      {stCircle, 50, 30, 1, {100, 100, 150, 150}},
      {stRoundSquare, 50, 30, 1, {100, 100, 150, 150}},
      {stSquare, 50, 30, 0, {100, 100, 150, 130}},  // unturned: the base limits
      // A turned line has no outline.
      {stLine, 40, 20, Quarter, {0, 0, 0, 0}},
  };
  // An angle of 1 already counts as turned, so the equal-sided shapes become 50 x 50 from the
  // width and span 100..150 both ways. At angle 0 the base 50 x 30 limits apply.
  for (const Case& c : cases) {
    TPointObj* obj = AddPoint(MakePoints(c.Shape, c.W, c.H, TGeneratorOptions{goRotation}), 100, 100);
    obj->SetAlphaPlain(c.Alpha);
    EXPECT_EQ(obj->GetLimits(), c.Expected) << "shape " << int(c.Shape) << " angle " << c.Alpha;
  }
}

TEST_F(PointObjectTest, PolygonOutlinesHaveFourSixteenOrTwoNPoints) {
  struct Case {
    TShapetype Shape;
    std::int32_t Count;
  };
  for (const Case& c : {Case{stRectangle, 4}, Case{stSquare, 4}, Case{stRegion, 4}, Case{stRoundRect, 16},
                        Case{stRoundSquare, 16}, Case{stEllipse, 32}, Case{stCircle, 32}, Case{stLine, 0}}) {
    TPointObj* obj = AddPoint(MakePoints(c.Shape, 40, 20, TGeneratorOptions{goRotation}), 0, 0);
    obj->SetAlphaPlain(Quarter);
    // A non-null starting value, so the test can see the call write nullptr when it returns no
    // points.
    pPointArray pts = reinterpret_cast<pPointArray>(1);
    const std::int32_t n = obj->CreatePolyPntsEx(pts);
    EXPECT_EQ(n, c.Count) << int(c.Shape);
    if (n == 0) {
      EXPECT_EQ(pts, nullptr);
    }
    // The points are local to the hot spot. (40, 0) turned a quarter is (0, 40), and (40, 20) is
    // (-20, 40).
    if (c.Shape == stRectangle) {
      ASSERT_EQ(n, 4);
      EXPECT_EQ(pts[1], (TCoordPnt{0, 40}));
      EXPECT_EQ(pts[2], (TCoordPnt{-20, 40}));
    }
    // Frees the outline with its point count, once per case.
    DeletePoly(pts, n);
  }
}

// ---------------------------------------------------------------------------
// Hit tests and regions

struct HitCase {
  TShapetype Shape;
  bool Turned;  // a quarter turn about the hot spot (0, 0)
  // Points to probe, each with whether Found must report a hit there.
  std::vector<std::pair<TCoordPnt, bool>> Probes;
};

// Runs FoundInsideNotOutside once per HitCase below.
class PointHitTest : public PointObjectTest, public ::testing::WithParamInterface<HitCase> {};

// Every object is 40 x 20 at (50, 50): unturned it covers x 50..90, y
// 50..70; turned a quarter, x 30..50 and y 50..90.
TEST_P(PointHitTest, FoundInsideNotOutside) {
  const HitCase& c = GetParam();
  // goRotation is set for every case, so the turned cases can store their quarter.
  TPointObj* obj = AddPoint(MakePoints(c.Shape, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  obj->SetAlphaPlain(c.Turned ? Quarter : 0);
  for (const auto& [p, expected] : c.Probes)
    EXPECT_EQ(obj->Found(Probe(p.x, p.y)), expected) << "at " << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PointHitTest,
    ::testing::Values(
        HitCase{stRectangle, false, {{{60, 60}, true}, {{89, 69}, true}, {{91, 60}, false}, {{70, 71}, false}}},
        HitCase{stRectangle, true, {{{40, 70}, true}, {{31, 89}, true}, {{60, 60}, false}, {{52, 70}, false}}},
        HitCase{stEllipse, false, {{{70, 60}, true}, {{85, 60}, true}, {{52, 51}, false}, {{88, 68}, false}}},
        HitCase{stEllipse, true, {{{40, 70}, true}, {{31, 52}, false}, {{48, 88}, false}, {{60, 60}, false}}},
        // Equal-sided shapes are drawn 20 x 20: beside them, inside the 40 x 20
        // extent, nothing is hit.
        HitCase{stCircle, false, {{{60, 60}, true}, {{52, 52}, false}, {{95, 60}, false}, {{80, 60}, false}}},
        HitCase{stCircle, true, {{{30, 70}, true}, {{15, 70}, true}, {{47, 53}, false}, {{60, 60}, false}}},
        HitCase{stSquare, false, {{{65, 65}, true}, {{68, 68}, true}, {{95, 60}, false}, {{80, 60}, false}}},
        HitCase{stSquare, true, {{{20, 80}, true}, {{12, 88}, true}, {{60, 60}, false}}},
        HitCase{stRoundRect, false, {{{70, 60}, true}, {{50, 50}, false}, {{89, 69}, false}}},
        HitCase{stRoundRect, true, {{{40, 70}, true}, {{49, 51}, false}, {{30, 89}, false}, {{60, 60}, false}}},
        HitCase{stRoundSquare, false, {{{60, 60}, true}, {{50, 50}, false}, {{80, 60}, false}}},
        HitCase{stRoundSquare, true, {{{30, 70}, true}, {{11, 89}, false}, {{60, 60}, false}}},
        HitCase{stRegion, false, {{{70, 60}, true}, {{95, 60}, false}}},
        HitCase{stRegion, true, {{{40, 70}, true}, {{60, 60}, false}}},
        // The diagonal (50, 50)-(90, 70); a click probe is widened by 4.
        HitCase{stLine, false, {{{70, 60}, true}, {{70, 66}, true}, {{70, 67}, false}, {{70, 53}, false}}}),
    [](const ::testing::TestParamInfo<HitCase>& info) {
      // Names such as RectanglePlain or CircleTurned.
      return ShapeName(info.param.Shape) + (info.param.Turned ? "Turned" : "Plain");
    });

TEST_F(PointObjectTest, AThinTurnedBarIsHitOnlyAlongItsDiagonal) {
  // 60 x 2 with its hot spot in the middle of its left end, turned 45 degrees.
  TPointMaker* bars = MakePoints(stRectangle, 60, 2, TGeneratorOptions{goRotation});
  // A hot spot at y 1 puts the point in the middle of the bar's 2-unit height.
  bars->FGenerator->FHotspotY = 1;
  TPointObj* bar = AddPoint(bars, 50, 50);
  // 785 thousandths is just under pi/4, 45 degrees.
  bar->SetAlphaPlain(785);
  const TLimRec L = bar->GetLimits();
  // The turned corners reach from about 49.3 to 93.1 on both axes, which gives limits of 49..93.
  EXPECT_EQ(L, (TLimRec{49, 49, 93, 93}));
  // These points lie on the diagonal y = x that the bar follows.
  for (TCoordPnt p : {TCoordPnt{60, 60}, TCoordPnt{70, 70}, TCoordPnt{85, 85}})
    EXPECT_TRUE(bar->Found(Probe(p.x, p.y))) << p.x << "," << p.y;
  // Inside the limits, beside the bar.
  for (TCoordPnt p : {TCoordPnt{80, 70}, TCoordPnt{70, 80}, TCoordPnt{55, 88}, TCoordPnt{88, 55}})
    EXPECT_FALSE(bar->Found(Probe(p.x, p.y))) << p.x << "," << p.y;
}

TEST_F(PointObjectTest, AReversedLineRunsFromBottomLeftToTopRight) {
  // Width -40: the diagonal runs from local (0, 20) to (40, 0).
  TPointObj* line = AddPoint(MakePoints(stLine, -40, 20), 100, 100);
  // Local (1, 1) is far from the line y = 20 - x/2, which at x 1 runs at y 19.5.
  EXPECT_FALSE(line->Found(Probe(101, 101)));  // near local (0, 0)
  EXPECT_TRUE(line->Found(Probe(101, 119)));   // near local (0, 20)
  EXPECT_TRUE(line->Found(Probe(139, 101)));
  // The probe (x, y, x + 1, y + 1) is widened to (x - 4, y - 4, x + 5, y + 5).
  // At x 16 .. 25 the line runs from y 12 down to 7.5.
  EXPECT_TRUE(line->CheckLineShape(TLimRec{20, 14, 21, 15}));   // widened to y 10 .. 19
  EXPECT_FALSE(line->CheckLineShape(TLimRec{20, 16, 21, 17}));  // widened to y 12 .. 21: only touched
  // A larger rectangle is not widened.
  EXPECT_FALSE(line->CheckLineShape(TLimRec{20, 12, 22, 14}));
  // At x 18..22 the line runs from y 11 down to 9, inside y 8..12. The 2 x 2 rectangle at y 12..14
  // above is missed, because there the line lies at y 10..9.
  EXPECT_TRUE(line->CheckLineShape(TLimRec{18, 8, 22, 12}));
}

TEST_F(PointObjectTest, TurnedDeviceRegionsCoverTheTurnedPlace) {
  PixelView view;
  // ActScaleSet is global and the shape code draws through it, so it has to point at the view
  // before any drawing or region call.
  ActScaleSet = &view.Scale;
  TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  obj->SetAlphaPlain(Quarter);
  // Setting the window origin to minus the minimum corner puts local coordinates on their absolute
  // device pixels: local (0, 0) lands on device (50, 50).
  vx::plat::SetWindowOrgEx(view.DC, -obj->GetMinX(), -obj->GetMinY(), nullptr);
  vx::plat::HRGN rgn = obj->CreateShapeRgn(rmDev);
  ASSERT_NE(rgn, nullptr);
  vx::plat::RECT box{};
  vx::plat::GetRgnBox(rgn, &box);
  // The device region covers the turned place x 30..50, y 50..90.
  EXPECT_EQ(box, (vx::plat::RECT{30, 50, 50, 90}));
  EXPECT_TRUE(vx::plat::PtInRegion(rgn, 40, 70));
  EXPECT_FALSE(vx::plat::PtInRegion(rgn, 60, 60));
  vx::plat::DeleteObject(rgn);
  // The logical region is local: relative to the object's minimum corner.
  rgn = obj->CreateShapeRgn(rmLog);
  // (-10, 20) from the corner (50, 50) is the absolute (40, 70), inside the turned place. (10,
  // 10), that is (60, 60), lies only in the unturned place.
  EXPECT_TRUE(vx::plat::PtInRegion(rgn, -10, 20));
  EXPECT_FALSE(vx::plat::PtInRegion(rgn, 10, 10));
  vx::plat::DeleteObject(rgn);
  // A turned line has none.
  TPointObj* line = AddPoint(MakePoints(stLine, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  line->SetAlphaPlain(Quarter);
  EXPECT_EQ(line->CreateShapeRgn(rmLog), nullptr);
}

TEST_F(PointObjectTest, CheckShapeHandlerGetsTheAbsoluteRectangleAndDecides) {
  TPointMaker* points = MakePoints(stRectangle, 40, 20);
  TPointObj* obj = AddPoint(points, 50, 50);
  std::vector<TCoordRect> seen;
  bool answer = false;
  // The handler gets the absolute probe rectangle with found already preset to true. Whatever it
  // leaves in found decides the hit.
  points->OnObjectCheckShape = [&](TvxObject* o, const TCoordRect& R, bool& found) {
    EXPECT_EQ(o, obj);
    EXPECT_TRUE(found);  // preset
    seen.push_back(R);
    found = answer;
  };
  // Here the probe lies inside the rectangle, yet the handler's false wins.
  EXPECT_FALSE(obj->Found(Probe(60, 60)));
  answer = true;
  EXPECT_TRUE(obj->Found(Probe(91, 71)));  // outside the shape, inside the outer limits
  EXPECT_EQ(seen, (std::vector<TCoordRect>{{60, 60, 61, 61}, {91, 71, 92, 72}}));
}

TEST_F(PointObjectTest, FindCursorShowsTheCreatorsCursorOnAHit) {
  TPointMaker* points = MakePoints(stRectangle, 40, 20, TGeneratorOptions{goFndCursor});
  points->SetCursor(vx::plat::crHandPoint);
  TPointObj* obj = AddPoint(points, 50, 50);
  Box->SetCursor(vx::plat::crDefault);
  // (92, 60) lies just right of x 50..90, so there is no hit and the cursor stays as it was.
  EXPECT_FALSE(obj->Found(Probe(92, 60)));
  EXPECT_EQ(Box->Cursor(), vx::plat::crDefault);
  EXPECT_TRUE(obj->Found(Probe(60, 60)));
  // Only a hit with goFndCursor sets the box to the creator's cursor.
  EXPECT_EQ(Box->Cursor(), vx::plat::crHandPoint);
}

// ---------------------------------------------------------------------------
// The rotation handle

TEST_F(PointObjectTest, RotationHandleSitsAtTheCornerOrTheRightEnd) {
  struct Case {
    TShapetype Shape;
    TCoordPnt Expected;
  };
  // 40 x 20; round corners of 10: k = round(5 (1 - cos 45)) = 1.
  for (const Case& c : {Case{stRectangle, {40, 20}}, Case{stSquare, {40, 20}}, Case{stLine, {40, 20}},
                        Case{stEllipse, {40, 10}}, Case{stCircle, {40, 10}}, Case{stRoundRect, {39, 19}},
                        Case{stRoundSquare, {39, 19}}}) {
    TPointObj* obj = AddPoint(MakePoints(c.Shape, 40, 20, TGeneratorOptions{goRotation}), 0, 0);
    EXPECT_EQ(obj->RotateHandlePos(), c.Expected) << int(c.Shape);
  }
}

TEST_F(PointObjectTest, ClickOnTheHandleTurnsTheFollowingDragIntoARotation) {
  PixelView view;
  ActScaleSet = &view.Scale;
  // The temporary frame of three pixels is the catch distance around the handle.
  ASSERT_EQ(view.Scale.GetTempFrame(), 3);
  TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  obj->SetSizing(true);
  SizingHandle = szNone;
  // SizingHandle and the box cursor are shared state, so they are reset before the first probe.
  Box->SetCursor(vx::plat::crDefault);
  // The handle at (90, 70), three pixels around: outside the rectangle.
  EXPECT_TRUE(obj->Found(Probe(93, 73)));
  EXPECT_EQ(SizingHandle, szRotate);
  EXPECT_EQ(Box->Cursor(), 12);

  // The handle moves from (40, 0) to (40, 40) relative to the hot spot. That direction is 45
  // degrees, stored as 785, and the point itself stays put.
  obj->MovePos(TCoordPnt{0, 40});  // the handle 40 to the right of the hot spot, moved 40 down
  EXPECT_EQ(obj->GetAlphaPlain(), 785);
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{50, 50}));

  // A click elsewhere ends the handle and shows the arrow.
  EXPECT_TRUE(obj->Found(Probe(50, 60)));
  EXPECT_EQ(SizingHandle, szNone);
  EXPECT_EQ(Box->Cursor(), vx::plat::crArrow);
  // With the handle released, a drag moves the object and leaves its angle alone.
  obj->MovePos(TCoordPnt{5, 0});
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{55, 50}));
  EXPECT_EQ(obj->GetAlphaPlain(), 785);
}

TEST_F(PointObjectTest, TheTurnedHandleIsFoundWhereItWasTurnedTo) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  obj->SetAlphaPlain(Quarter);
  obj->SetSizing(true);
  SizingHandle = szNone;
  // Local (40, 20) turned a quarter about (0, 0) is (-20, 40): absolute (30, 90).
  EXPECT_TRUE(obj->Found(Probe(28, 92)));
  EXPECT_EQ(SizingHandle, szRotate);
  // SizingHandle is global, so it is reset after each probe to let the next probe and later tests
  // start from szNone.
  SizingHandle = szNone;
  EXPECT_FALSE(obj->Found(Probe(95, 75)));  // where the unturned handle was
  SizingHandle = szNone;
}

TEST_F(PointObjectTest, DragsSetTheAngleTowardsTheHandle) {
  struct Case {
    TCoordPnt Delta;
    std::int16_t Stored;
  };
  // Handle 40 right of the hot spot at angle 0.
  for (const Case& c : {Case{{0, 40}, 785}, Case{{-80, 0}, 3142}, Case{{-40, 10}, Quarter}, Case{{-40, -10}, 4712},
                        Case{{-40, 0}, 4712}, Case{{0, -40}, 5498}}) {
    TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 0, 0);
    obj->MoveRotate(c.Delta);
    EXPECT_EQ(obj->GetAlphaPlain(), c.Stored) << c.Delta.x << "," << c.Delta.y;
  }
}

TEST_F(PointObjectTest, DrawingTheHandlesDoesNotEndARotationDrag) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointObj* turning = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  TPointObj* fixed = AddPoint(MakePoints(stRectangle, 40, 20), 50, 100);
  // Set as it would be in the middle of a rotation drag.
  SizingHandle = szRotate;
  // In smShape mode drawing the handles neither reports a hit nor clears the rotation, for either
  // object.
  EXPECT_FALSE(turning->SizingHandles(TCoordPnt{}, smShape));
  EXPECT_FALSE(fixed->SizingHandles(TCoordPnt{}, smShape));
  EXPECT_EQ(SizingHandle, szRotate);
  EXPECT_GT(view.InkPixels(), 0);  // the handle of the turning object was drawn
  // A test without rotation ends it.
  EXPECT_FALSE(fixed->SizingHandles(TCoordPnt{}, smCheck));
  EXPECT_EQ(SizingHandle, szNone);
}

// ---------------------------------------------------------------------------
// Pixels

struct PixelCase {
  TShapetype Shape;
  bool Turned;
  std::vector<std::pair<TPoint, TColor>> Expected;
};

class PointPixelTest : public PointObjectTest, public ::testing::WithParamInterface<PixelCase> {};

// 40 x 20 at (50, 50), black pen, red brush; turned a quarter it covers
// x 30..50 and y 50..90.
TEST_P(PointPixelTest, ShapesFillTheirPlace) {
  const PixelCase& c = GetParam();
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointObj* obj = AddPoint(MakePoints(c.Shape, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  obj->SetAlphaPlain(c.Turned ? Quarter : 0);
  // Show draws through ActScaleSet, that is onto the view's raster.
  obj->Show();
  for (const auto& [p, colour] : c.Expected)
    EXPECT_EQ(view.Pixel(p.x, p.y), colour) << "at " << p.x << "," << p.y;
  // Drawing must not change the stored angle.
  EXPECT_EQ(obj->GetAlphaPlain(), c.Turned ? Quarter : 0);
  TPoint origin{};
  // Drawing moves the window origin to the object; it must be set back to (0, 0) afterwards.
  vx::plat::GetWindowOrgEx(view.DC, &origin);
  EXPECT_EQ(origin, (TPoint{0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PointPixelTest,
    ::testing::Values(
        PixelCase{stRectangle, false, {{{60, 60}, clRed}, {{50, 50}, clBlack}, {{95, 60}, clWhite}}},
        PixelCase{stRectangle, true, {{{40, 70}, clRed}, {{70, 60}, clWhite}, {{25, 70}, clWhite}}},
        PixelCase{stEllipse, false, {{{70, 60}, clRed}, {{51, 51}, clWhite}}},
        PixelCase{stEllipse, true, {{{40, 70}, clRed}, {{31, 52}, clWhite}, {{70, 60}, clWhite}}},
        PixelCase{stCircle, false, {{{60, 60}, clRed}, {{80, 60}, clWhite}, {{51, 51}, clWhite}}},
        PixelCase{stCircle, true, {{{30, 70}, clRed}, {{15, 70}, clRed}, {{60, 60}, clWhite}}},
        PixelCase{stSquare, false, {{{65, 65}, clRed}, {{80, 60}, clWhite}}},
        PixelCase{stSquare, true, {{{20, 80}, clRed}, {{60, 60}, clWhite}}},
        PixelCase{stRoundRect, false, {{{70, 60}, clRed}, {{50, 50}, clWhite}}},
        PixelCase{stRoundRect, true, {{{40, 70}, clRed}, {{49, 51}, clWhite}, {{70, 60}, clWhite}}},
        PixelCase{stRoundSquare, false, {{{60, 60}, clRed}, {{50, 50}, clWhite}}},
        PixelCase{stRoundSquare, true, {{{30, 70}, clRed}, {{60, 60}, clWhite}}},
        // A region is framed three pixels wide in the pen's colour, not filled.
        PixelCase{stRegion, false, {{{51, 51}, clBlack}, {{52, 60}, clBlack}, {{54, 60}, clWhite}, {{70, 60}, clWhite}}},
        PixelCase{stRegion, true, {{{49, 70}, clBlack}, {{40, 70}, clWhite}, {{70, 60}, clWhite}}},
        PixelCase{stLine, false, {{{70, 60}, clBlack}, {{70, 55}, clWhite}, {{60, 60}, clWhite}}},
        // A turned line draws nothing.
        PixelCase{stLine, true, {{{70, 60}, clWhite}, {{50, 50}, clWhite}, {{40, 70}, clWhite}}}),
    [](const ::testing::TestParamInfo<PixelCase>& info) {
      return ShapeName(info.param.Shape) + (info.param.Turned ? "Turned" : "Plain");
    });

TEST_F(PointObjectTest, TurnedOutlinesRecordOnePolygonAndNothingElse) {
  // Drawn into a metafile (as the clipboard and metafile export do), a
  // turned rectangle is one polygon in the object's pen and brush.
  vx::plat::HDC dc = vx::plat::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  vx::plat::TCanvas canvas;
  canvas.SetHandle(dc);
  TScaleSetting scale(&canvas);
  scale.SetPixPerM(3750);
  scale.SetMinUnit(vx::Pixel);
  scale.SetScale(1.0);
  scale.SetMap(dc);
  ActScaleSet = &scale;
  TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  obj->SetAlphaPlain(Quarter);
  obj->Show();
  // The global must not be left pointing at this local scale once the test ends.
  ActScaleSet = Box->ScaleSetting();
  // The canvas is detached before the metafile is closed.
  canvas.SetHandle(nullptr);
  vx::plat::HENHMETAFILE mf = vx::plat::CloseEnhMetaFile(dc);
  ASSERT_NE(mf, nullptr);
  std::vector<std::vector<std::uint8_t>> figures;
  vx::plat::COLORREF brushColour = 0;
  vx::plat::emf::EnumEnhMetaFile(
      nullptr, mf,
      [&](vx::plat::HDC, vx::plat::HANDLETABLE*, const vx::plat::ENHMETARECORD* r, int) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(r);
        // In EMR_CREATEBRUSHINDIRECT the brush colour follows type, size, handle index and brush
        // style, at byte 16.
        if (r->iType == vx::plat::EMR_CREATEBRUSHINDIRECT) std::memcpy(&brushColour, b + 16, 4);
        // The poly records from EMR_POLYBEZIER to EMR_POLYPOLYGON, plus line and rectangle
        // records, are every figure that could have drawn the shape.
        if ((r->iType >= vx::plat::EMR_POLYBEZIER && r->iType <= vx::plat::EMR_POLYPOLYGON) ||
            r->iType == vx::plat::EMR_LINETO || r->iType == vx::plat::EMR_RECTANGLE)
          figures.emplace_back(b, b + r->nSize);
        return 1;
      },
      nullptr);
  vx::plat::DeleteEnhMetaFile(mf);
  // Exactly one figure: no second frame and no separate fill.
  ASSERT_EQ(figures.size(), 1u);
  std::uint32_t type = 0, count = 0;
  std::memcpy(&type, figures[0].data(), 4);
  // In EMR_POLYGON the point count follows type, size and the 16-byte bounds, at byte 24.
  std::memcpy(&count, figures[0].data() + 24, 4);
  EXPECT_EQ(type, vx::plat::EMR_POLYGON);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(brushColour, vx::plat::ColorToRGB(clRed));
}

TEST_F(PointObjectTest, SquaresAreSquaresOfTheSmallerSideUnturnedAndOfTheWidthTurned) {
  PixelView view;
  ActScaleSet = &view.Scale;
  // Unturned, a 50 x 30 square is 30 x 30, from (50, 50) to (80, 80).
  TPointObj* obj = AddPoint(MakePoints(stSquare, 50, 30, TGeneratorOptions{goRotation}), 50, 50);
  obj->Show();
  EXPECT_EQ(view.Pixel(75, 75), clRed);
  EXPECT_EQ(view.Pixel(75, 85), clWhite);  // 30 x 30
  EXPECT_EQ(view.Pixel(85, 60), clWhite);
  // The raster is whitened again so that the turned drawing is checked on its own.
  view.Clear();
  obj->SetAlphaPlain(1);  // turned by a thousandth: 50 x 50
  obj->Show();
  EXPECT_EQ(view.Pixel(75, 95), clRed);
  EXPECT_EQ(view.Pixel(95, 60), clRed);
}

TEST_F(PointObjectTest, DraggedRectanglesDrawEveryCornerPixelOnceAndErase) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20), 50, 50);
  // An inverting pen: a pixel drawn twice turns white again. The test therefore checks that each
  // corner is drawn once, and that a second drawing erases.
  view.Canvas.GetPen().SetMode(vx::plat::pmNot);
  view.Canvas.GetBrush().SetStyle(vx::plat::bsClear);
  obj->DrawShadow();
  for (TPoint p : {TPoint{50, 50}, TPoint{90, 50}, TPoint{90, 70}, TPoint{50, 70}, TPoint{70, 50}, TPoint{50, 60}})
    EXPECT_EQ(view.Pixel(p.x, p.y), clBlack) << p.x << "," << p.y;
  // Each edge leaves out its last unit (the platform line also its end point).
  EXPECT_EQ(view.InkPixels(), 2 * 40 + 2 * 20 - 4);
  for (TPoint p : {TPoint{89, 50}, TPoint{90, 69}, TPoint{51, 70}, TPoint{50, 51}})
    EXPECT_EQ(view.Pixel(p.x, p.y), clWhite) << p.x << "," << p.y;
  // HideShadow draws the same outline again with the inverting pen, which brings every pixel back
  // to white.
  obj->HideShadow();
  EXPECT_EQ(view.InkPixels(), 0);
  TPoint origin{};
  vx::plat::GetWindowOrgEx(view.DC, &origin);
  EXPECT_EQ(origin, (TPoint{0, 0}));
}

TEST_F(PointObjectTest, ARotationDragAddsACrossAtTheTurnedHotSpot) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation}), 50, 50);
  // 785 thousandths, just under 45 degrees.
  obj->SetAlphaPlain(785);
  view.Canvas.GetPen().SetMode(vx::plat::pmNot);
  view.Canvas.GetBrush().SetStyle(vx::plat::bsClear);
  // During a rotation drag the dragged outline also carries a cross at the hot spot.
  SizingHandle = szRotate;
  obj->DrawShadow();
  // The arms (0, -10) and (-10, 0) turned 45 degrees: a diagonal cross.
  EXPECT_EQ(view.Pixel(53, 47), clBlack);
  // The arm (0, -10) turned 45 degrees is about (7, -7), so it ends near (57, 43). The arm (-10,
  // 0) ends near (43, 43).
  EXPECT_EQ(view.Pixel(47, 47), clBlack);
  // (50, 44) lies on the unturned upward arm, which must not be drawn.
  EXPECT_EQ(view.Pixel(50, 44), clWhite);
  obj->HideShadow();
  EXPECT_EQ(view.InkPixels(), 0);
  // The global is reset so later tests do not start in a rotation drag.
  SizingHandle = szNone;
}

// ---------------------------------------------------------------------------
// Pictures

class PointPictureTest : public PointObjectTest {
protected:
  // A creator of 10 x 10 framed pictures without a pen frame.
  TPointMaker* PictureMaker(TGeneratorOptions Options = {}) {
    // Width and height 0 make the generator take the picture's own size; the test below reads
    // FWidth as 10.
    TPointMaker* maker = MakePoints(stRectangle, 0, 0, Options);
    maker->FGenerator->SetPicture(*FramedPicture(10, 10));
    // A clear pen, so that no frame covers the picture's pixels.
    maker->FGenerator->GetPen()->SetStyle(vx::plat::psClear);
    return maker;
  }
};

TEST_F(PointPictureTest, APictureTakesItsOwnSizeOrIsStretched) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointMaker* own = PictureMaker();
  EXPECT_EQ(own->FGenerator->FWidth, 10);
  TPointObj* a = AddPoint(own, 50, 50);
  // The size is changed after the object exists. Without goStretchPicture the picture still draws
  // at 10 x 10.
  own->FGenerator->FWidth = 20;
  own->FGenerator->FHeight = 20;
  a->Show();
  EXPECT_EQ(view.Pixel(50, 50), clBlue);
  EXPECT_EQ(view.Pixel(55, 55), clRed);
  EXPECT_EQ(view.Pixel(65, 65), clWhite);  // own size: 10 x 10

  // Stretched from 10 to 20, each picture pixel covers 2 x 2 device pixels. The blue top-left
  // pixel therefore spans 100..101, 50..51.
  TPointMaker* stretched = PictureMaker(TGeneratorOptions{goStretchPicture});
  stretched->FGenerator->FWidth = 20;
  stretched->FGenerator->FHeight = 20;
  TPointObj* b = AddPoint(stretched, 100, 50);
  b->Show();
  EXPECT_EQ(view.Pixel(101, 51), clBlue);  // the top-left pixel, doubled
  EXPECT_EQ(view.Pixel(115, 65), clRed);
  EXPECT_EQ(view.Pixel(121, 60), clWhite);
}

TEST_F(PointPictureTest, AClearBrushMakesTheCornerColourTransparent) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointMaker* maker = PictureMaker();
  // A clear brush makes the colour of the picture's pixel (0, 0), here blue, transparent.
  maker->FGenerator->GetBrush()->SetStyle(vx::plat::bsClear);
  // A yellow background, so that transparent pixels can be told from untouched white ones.
  view.Canvas.GetBrush().SetColor(vx::plat::clYellow);
  view.Canvas.FillRect(vx::plat::TRect{0, 0, 200, 200});
  AddPoint(maker, 50, 50)->Show();
  EXPECT_EQ(view.Pixel(50, 50), vx::plat::clYellow);  // blue was the colour of pixel (0, 0)
  EXPECT_EQ(view.Pixel(50, 55), vx::plat::clYellow);
  EXPECT_EQ(view.Pixel(55, 55), clRed);
}

TEST_F(PointPictureTest, PicturesStayUnmirroredUnderRightAndBottomOrigins) {
  struct Case {
    TOrigin Origin;
    TPoint Home;
    int Row;  // a device row through the picture, below its top row
  };
  for (const Case& c : {Case{LeftTop, {0, 0}, 55}, Case{RightTop, {150, 0}, 55}, Case{LeftBottom, {0, 150}, 95},
                        Case{RightBottom, {150, 150}, 95}}) {
    // Home puts the view's origin at the corner named by Origin, so each case draws the picture
    // somewhere else on the same 200 x 200 raster.
    PixelView view(c.Origin, c.Home);
    ActScaleSet = &view.Scale;
    TPointObj* obj = AddPoint(PictureMaker(), 50, 50);
    obj->Show();
    // The blue column lies on the screen's left, the blue row on top.
    const auto [left, right] = RowEnds(view, c.Row);
    EXPECT_EQ(left, clBlue) << "origin " << int(c.Origin);
    EXPECT_EQ(right, clRed) << "origin " << int(c.Origin);
    // The first inked row from the top must be the picture's blue row whatever the axes.
    int top = -1;
    for (int y = 0; y < 200 && top < 0; ++y)
      for (int x = 0; x < 200; ++x)
        if (view.Pixel(x, y) != clWhite) {
          top = y;
          break;
        }
    ASSERT_GE(top, 0);
    int blue = 0;
    for (int x = 0; x < 200; ++x) blue += view.Pixel(x, top) == clBlue;
    // At least 9 of the picture's 10 top-row pixels must be blue.
    EXPECT_GE(blue, 9) << "origin " << int(c.Origin);
  }
}

TEST_F(PointPictureTest, PicturesAreClippedToTheShapeWithinTheClipAlreadyThere) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointMaker* maker = MakePoints(stRectangle, 0, 0, TGeneratorOptions{goStretchPicture});
  maker->FGenerator->SetPicture(*FramedPicture(40, 40));
  maker->FGenerator->GetPen()->SetStyle(vx::plat::psClear);
  maker->FGenerator->FWidth = 40;
  maker->FGenerator->FHeight = 40;
  // The shape is set to an ellipse after the picture, so the picture is cut to the 40 x 40 ellipse
  // over 50..90.
  maker->FGenerator->FShape = stEllipse;
  TPointObj* obj = AddPoint(maker, 50, 50);
  // The area being painted: x below 75 only.
  vx::plat::IntersectClipRect(view.DC, 0, 0, 75, 200);
  obj->Show();
  EXPECT_EQ(view.Pixel(52, 52), clWhite);  // outside the ellipse
  EXPECT_EQ(view.Pixel(70, 70), clRed);
  EXPECT_EQ(view.Pixel(80, 70), clWhite);  // outside the painted area
  // The clip is as it was.
  vx::plat::RECT clip{};
  vx::plat::GetClipBox(view.DC, &clip);
  // Drawing must leave the clip it found unchanged.
  EXPECT_EQ(clip, (vx::plat::RECT{0, 0, 75, 200}));
}

TEST_F(PointPictureTest, APenDrawsTheFrameOverThePicture) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointMaker* maker = PictureMaker();
  maker->FGenerator->GetPen()->SetStyle(vx::plat::psSolid);
  maker->FGenerator->GetPen()->SetColor(vx::plat::clLime);
  AddPoint(maker, 50, 50)->Show();
  // The lime frame lies over the picture's outer columns, at x 50 and 59.
  EXPECT_EQ(view.Pixel(50, 55), vx::plat::clLime);
  EXPECT_EQ(view.Pixel(59, 55), vx::plat::clLime);
  EXPECT_EQ(view.Pixel(55, 55), clRed);  // the frame is not filled
}

TEST_F(PointPictureTest, IconsAndJpegImagesAreDrawnToo) {
  PixelView view;
  ActScaleSet = &view.Scale;
  vx::plat::imaging::IconFile file;
  vx::plat::imaging::IconImage image;
  // A 4 x 4 red image. A mask value of 1 marks a transparent pixel.
  image.Color = vx::plat::imaging::Image(4, 4, vx::plat::imaging::MakePixel(255, 0, 0));
  image.Mask.assign(16, 0);
  for (int y = 0; y < 4; ++y) image.Mask[std::size_t(y) * 4] = 1;  // the left column is transparent
  image.BitDepth = 24;
  file.Images.push_back(image);
  vx::plat::TPicture iconPicture;
  iconPicture.GetIcon().SetIconFile(file);
  TPointMaker* icons = MakePoints(stRectangle, 0, 0);
  icons->FGenerator->SetPicture(iconPicture);
  icons->FGenerator->GetPen()->SetStyle(vx::plat::psClear);
  AddPoint(icons, 50, 50)->Show();
  // The masked left column shows the white raster; the next column is red.
  EXPECT_EQ(view.Pixel(50, 51), clWhite);
  EXPECT_EQ(view.Pixel(52, 51), clRed);

  vx::plat::TPicture jpegPicture;
  vx::plat::TBitmap pixels(16, 16);
  pixels.GetCanvas().GetBrush().SetColor(clBlack);
  pixels.GetCanvas().FillRect(vx::plat::TRect{0, 0, 16, 16});
  vx::plat::TJPEGImage jpeg;
  // A JPEG made from a black 16 x 16 bitmap.
  jpeg.Assign(&pixels);
  jpegPicture.SetGraphic(&jpeg);
  TPointMaker* jpegs = MakePoints(stRectangle, 0, 0);
  jpegs->FGenerator->SetPicture(jpegPicture);
  jpegs->FGenerator->GetPen()->SetStyle(vx::plat::psClear);
  AddPoint(jpegs, 100, 100)->Show();
  // Compression is lossy, so only a dark value is required, not exact black.
  EXPECT_LT(view.Pixel(108, 108) & 0xFFFFFF, 0x303030);  // near black
}

TEST_F(PointPictureTest, MetafilesAreTurnedAboutTheHotSpot) {
  struct Case {
    TOrigin Origin;
    TPoint Home;
    bool Turned;
    TPoint Ink;
    TPoint Empty;
  };
  // A 20 x 10 black metafile at (100, 50), hot spot (0, 0). Turned a quarter
  // it covers x 90..100, y 50..70 on a y-down screen; with one mirrored
  // axis the angle is negated, so that it turns the same way on screen.
  for (const Case& c : {Case{LeftTop, {0, 0}, false, {110, 55}, {95, 60}},
                        Case{LeftTop, {0, 0}, true, {95, 60}, {110, 55}},
                        Case{LeftBottom, {0, 200}, false, {110, 145}, {95, 140}},
                        Case{LeftBottom, {0, 200}, true, {95, 140}, {110, 145}}}) {
    PixelView view(c.Origin, c.Home);
    ActScaleSet = &view.Scale;
    TPointMaker* maker = MakePoints(stRectangle, 0, 0, TGeneratorOptions{goRotation});
    maker->FGenerator->SetPicture(*BlackMetafile(20, 10));
    maker->FGenerator->GetPen()->SetStyle(vx::plat::psClear);
    TPointObj* obj = AddPoint(maker, 100, 50);
    // In the mirrored LeftBottom view the test expects the turned metafile to appear on the same
    // side of its point as on the y-down screen.
    obj->SetAlphaPlain(c.Turned ? Quarter : 0);
    obj->Show();
    EXPECT_EQ(view.Pixel(c.Ink.x, c.Ink.y), clBlack) << "origin " << int(c.Origin) << " turned " << c.Turned;
    EXPECT_EQ(view.Pixel(c.Empty.x, c.Empty.y), clWhite) << "origin " << int(c.Origin) << " turned " << c.Turned;
    // Drawing the metafile must not leave the view's canvas locked.
    EXPECT_EQ(view.Canvas.GetLockCount(), 0);
  }
}

TEST_F(PointPictureTest, TurnedBitmapsDrawOnlyTheirTurnedFrame) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TPointMaker* maker = PictureMaker(TGeneratorOptions{goRotation});
  maker->FGenerator->GetPen()->SetStyle(vx::plat::psSolid);
  TPointObj* obj = AddPoint(maker, 50, 50);
  obj->SetAlphaPlain(Quarter);
  obj->Show();
  EXPECT_EQ(view.Pixel(55, 55), clWhite);  // no unturned pixels
  EXPECT_EQ(view.Pixel(45, 55), clWhite);  // and no turned ones: the outline only
  // (40, 50) is a corner of the turned 10 x 10 place, x 40..50, y 50..60, where the pen frame
  // runs.
  EXPECT_EQ(view.Pixel(40, 50), clBlack);
}

TEST_F(PointObjectTest, ShadowsAreTheOutlineDisplacedInTheShadowColour) {
  PixelView view;
  ActScaleSet = &view.Scale;
  // With an offset of (4, 6) the shadow of x 50..90, y 50..70 spans x 54..94, y 56..76.
  Box->Shadows()->FdX = 4;
  Box->Shadows()->FdY = 6;
  const TColor grey = Box->Shadows()->FBrush->GetColor();
  TPointObj* obj = AddPoint(MakePoints(stRectangle, 40, 20, TGeneratorOptions{goShadows}), 50, 50);
  obj->Show();
  EXPECT_EQ(view.Pixel(60, 60), clRed);
  // Both points lie in the shadow but outside the object, so they show the shadow brush's colour.
  EXPECT_EQ(view.Pixel(92, 74), grey);
  EXPECT_EQ(view.Pixel(56, 74), grey);
  // x 95 lies past the shadow's right edge at 94.
  EXPECT_EQ(view.Pixel(95, 60), clWhite);
}

TEST_F(PointPictureTest, PrintingSendsAJpegImageAsABitmapAndFramesIt) {
  PixelView view;
  ActScaleSet = &view.Scale;
  vx::plat::TBitmap pixels(16, 16);
  pixels.GetCanvas().GetBrush().SetColor(clBlack);
  pixels.GetCanvas().FillRect(vx::plat::TRect{0, 0, 16, 16});
  vx::plat::TJPEGImage jpeg;
  jpeg.Assign(&pixels);
  vx::plat::TPicture picture;
  picture.SetGraphic(&jpeg);
  TPointMaker* maker = MakePoints(stRectangle, 0, 0);
  maker->FGenerator->SetPicture(picture);
  maker->FGenerator->GetPen()->SetColor(vx::plat::clLime);
  TPointObj* obj = AddPoint(maker, 50, 50);
  // Print draws through ActScaleSet as well, here onto the view.
  obj->Print();
  EXPECT_LT(view.Pixel(58, 58) & 0xFFFFFF, 0x303030);
  EXPECT_EQ(view.Pixel(50, 58), vx::plat::clLime);
  // Printing must not replace the generator's picture: it still holds a JPEG.
  EXPECT_TRUE(maker->FGenerator->GetPicture()->GetGraphic()->Is<vx::plat::TJPEGImage>());
  // Invisible objects print nothing.
  view.Clear();
  // An invisible object prints nothing.
  obj->SetVisible(false);
  obj->Print();
  EXPECT_EQ(view.InkPixels(), 0);
}

// ---------------------------------------------------------------------------
// Persistence

class PointPersistTest : public PointObjectTest {
protected:
  void SetUp() override {
    PointObjectTest::SetUp();
    // FileHeader is global, so it is reset before and after each test. A test that changes it
    // leaves nothing behind for the next.
    SetFileHeader();
  }
  void TearDown() override {
    SetFileHeader();
    PointObjectTest::TearDown();
  }
  // The bytes one Persist call writes in Mode, which is a save unless another mode is asked for.
  std::vector<std::uint8_t> Saved(TvxObject& Obj, TPstMode Mode = pstSave) {
    vx::plat::TMemoryStream s;
    Obj.Persist(&s, Mode);
    return s.Bytes();
  }
};

TEST_F(PointPersistTest, TheAngleFollowsTheBaseRecordAndRoundTrips) {
  TPointMaker* maker = MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation});
  TPointObj* obj = AddPoint(maker, 300, -20);
  obj->SetAlphaPlain(1234);
  const auto bytes = Saved(*obj);
  // 24 bytes: the base record, then the two-byte angle.
  ASSERT_EQ(bytes.size(), 24u);
  // The last two bytes hold 1234 = 0x04D2, low byte first.
  EXPECT_EQ(bytes[22], 0xD2);
  EXPECT_EQ(bytes[23], 0x04);
  // A copy writes the same bytes as a save.
  EXPECT_EQ(Saved(*obj, pstCopy), bytes);

  vx::plat::TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s.SetPosition(2);  // the store reads the creator number
  std::unique_ptr<TvxObject> loaded(maker->CreateObject());
  loaded->Persist(&s, pstLoad);
  auto* point = dynamic_cast<TPointObj*>(loaded.get());
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetAlphaPlain(), 1234);
  EXPECT_EQ(point->GetPos(), (TCoordPnt{300, -20}));
  // The loaded object keeps the saved object number.
  EXPECT_EQ(point->GetObjID(), obj->GetObjID());
  EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(PointPersistTest, PastedObjectsKeepTheirAngle) {
  TPointMaker* maker = MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation});
  TPointObj* obj = AddPoint(maker, 10, 10);
  obj->SetAlphaPlain(4712);
  const auto bytes = Saved(*obj, pstCopy);
  TRecordList table(6);
  // The global paste table is set only while the object reads itself, then cleared.
  PasteTable = &table;
  vx::plat::TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s.SetPosition(2);
  std::unique_ptr<TvxObject> pasted(maker->CreateObject());
  pasted->Persist(&s, pstPaste);
  PasteTable = nullptr;
  EXPECT_EQ(static_cast<TPointObj*>(pasted.get())->GetAlphaPlain(), 4712);
  // Pasting one object leaves one entry in the table.
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(PointPersistTest, FilesBeforeFormat2004HoldNoAngle) {
  TPointMaker* maker = MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation});
  FileHeader.Vexalith = -0x2003;  // 32-bit object numbers, no angle
  std::vector<std::uint8_t> record = {7, 0, 0, 0,                                   // object number
                                      1, 0,                                         // visible
                                      50, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // position
                                      0x34, 0x12};                                  // the next record
  vx::plat::TMemoryStream s;
  s.WriteBuffer(record.data(), static_cast<std::int64_t>(record.size()));
  s.SetPosition(0);
  // With the old header the record ends after the position, so two bytes remain unread.
  std::unique_ptr<TvxObject> loaded(maker->CreateObject());
  loaded->Persist(&s, pstLoad);
  EXPECT_EQ(static_cast<TPointObj*>(loaded.get())->GetAlphaPlain(), 0);
  EXPECT_EQ(loaded->GetPos(), (TCoordPnt{50, 60}));
  EXPECT_EQ(s.Remaining(), 2);  // the angle was not read
}

TEST_F(PointPersistTest, ATruncatedRecordRaisesAndChangesNothing) {
  TPointMaker* maker = MakePoints(stRectangle, 40, 20, TGeneratorOptions{goRotation});
  TPointObj* source = AddPoint(maker, 300, -20);
  source->SetAlphaPlain(1234);
  auto bytes = Saved(*source);

  TPointObj* target = AddPoint(maker, 5, 6);
  target->SetAlphaPlain(77);
  target->State.Include(isUserMark);
  const std::uint16_t id = target->GetObjID();
  const TIndividualState state = target->State;
  // Every cut: the base record cut short, and the angle cut short.
  for (std::size_t keep : {std::size_t{2}, std::size_t{10}, std::size_t{22}, std::size_t{23}}) {
    vx::plat::TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(keep));
    s.SetPosition(2);
    // Each cut raises EReadError. The checks below require the angle, point, number and state to
    // be as they were before.
    EXPECT_THROW(target->Persist(&s, pstLoad), vx::plat::EReadError) << keep;
    EXPECT_EQ(target->GetAlphaPlain(), 77) << keep;
    EXPECT_EQ(target->GetPos(), (TCoordPnt{5, 6})) << keep;
    EXPECT_EQ(target->GetObjID(), id) << keep;
    EXPECT_EQ(target->State, state) << keep;
    // The stream is set back to where reading began.
    EXPECT_EQ(s.GetPosition(), 2) << keep;
  }
}

// ---------------------------------------------------------------------------
// Creators

TEST_F(PointObjectTest, CreatorsMakePointObjectsByDefault) {
  // The form owns the creator and frees it with itself.
  auto* creator = new TvxCreator(Form.get());
  EXPECT_EQ(creator->DefaultClass(), &TPointObj::StaticClass());
  // The object is never added to the store, so the test frees it itself.
  std::unique_ptr<TvxObject> obj(creator->CreateObject());
  EXPECT_NE(dynamic_cast<TPointObj*>(obj.get()), nullptr);
}

}  // namespace
}  // namespace vx::testing
