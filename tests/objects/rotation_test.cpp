// Turned primitives: the point list, the turned outlines (positions, counts,
// rounding), drawing them on recording and raster device contexts, turned
// text with its logical font, turned metafiles record by record, and turned
// bitmaps about one centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "../emf/emf_test_util.h"
#include "foundation/vxprocs.h"
#include "objects/rotation.h"
#include "platform/core/exceptions.h"
#include "platform/gdi/font_resolver.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"

namespace vx {
namespace {

using vx::plat::HDC;
using vx::plat::emftest::BodyRecords;
using vx::plat::emftest::DcHandle;
using vx::plat::emftest::Metafile;
using vx::plat::emftest::Record;
using Points = std::vector<TCoordPnt>;

// Angles in these tests are radians. About the origin a positive angle carries (10, 0) to (0, 10),
// so Pi / 2 maps (x, y) to (-y, x), which is a clockwise quarter turn on a y-down screen.
constexpr double Pi = std::numbers::pi;

// Reads index by index through GetPoints so that a list can be compared with EXPECT_EQ against a
// plain vector; an empty list gives an empty vector.
Points ToVector(const TPointList& List) {
  Points out;
  for (std::int32_t i = 0; i < List.Count(); ++i) out.push_back(List.GetPoints(i));
  return out;
}

// Sets Rot_OutlineDiv for one test and puts the old value back.
class OutlineDivGuard {
public:
  // The old value is taken in the initialiser list before the body overwrites the global. The
  // destructor can then restore it even when an ASSERT ends the test early, which matters because
  // every test in the process shares that global.
  explicit OutlineDivGuard(std::uint16_t Value) : FOld(Rot_OutlineDiv) { Rot_OutlineDiv = Value; }
  ~OutlineDivGuard() { Rot_OutlineDiv = FOld; }

private:
  std::uint16_t FOld;
};

// Records what Draw does on a recording DC and returns the body records.
std::vector<Record> RecordedBy(const std::function<void(HDC)>& Draw) {
  // Draw runs once on the recording DC, and the body records are read from mf before it is
  // released at return.
  Metafile mf = vx::plat::emftest::RecordMetafile(Draw);
  return BodyRecords(mf.get());
}

// Keeps the recorded order, so index 0 is the first matching record drawn. An empty result means
// no record of that type was recorded.
std::vector<Record> OfType(const std::vector<Record>& Records, vx::plat::DWORD Type) {
  std::vector<Record> out;
  for (const Record& r : Records)
    if (r.Type == Type) out.push_back(r);
  return out;
}

// The points of a recorded polygon or polyline record.
Points RecordPoints(const Record& R) {
  Points out;
  // Offsets follow the EMF polygon and polyline layout: an 8-byte type and size, the bounds
  // rectangle from 8 to 24, the point count at 24, then 8 bytes per point from 28. For a
  // three-point record the last y sits at 32 + 16 = 48.
  const std::uint32_t n = R.U32(24);
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(TCoordPnt{R.I32(28 + 8 * i), R.I32(32 + 8 * i)});
  return out;
}

// This is the rectangle right after the 8-byte header: the box of an ellipse record, or the bounds
// of other records. Here it is only used on ellipse records.
TCoordRect RecordBox(const Record& R) { return TCoordRect{R.I32(8), R.I32(12), R.I32(16), R.I32(20)}; }

std::u16string FaceOf(const Record& FontRecord) {
  std::u16string face;
  for (std::size_t i = 0; i < 32; ++i) {
    // The logical font starts at offset 12, after the header and the 4-byte object index. The face
    // name is at most 32 UTF-16 units and ends at the first zero.
    const auto c = FontRecord.At<char16_t>(12 + offsetof(vx::plat::LOGFONTW, lfFaceName) + 2 * i);
    if (!c) break;
    face.push_back(c);
  }
  return face;
}

// ---------------------------------------------------------------------------
// TPointList

TEST(PointList, GrowsLikeARecordListOfEightByteRecords) {
  TPointList list;
  EXPECT_EQ(list.RecSize(), 8);
  EXPECT_EQ(list.Capacity(), 0);
  std::vector<std::int32_t> capacities;
  for (int i = 0; i < 13; ++i) {
    list.Add(TCoordPnt{i, -i});
    capacities.push_back(list.Capacity());
  }
  // The expected steps are 4 while the capacity is at most 8, and 16 once it is 12: from 0 to 4 on
  // the first add, to 8 on the fifth, to 12 on the ninth and to 28 on the thirteenth.
  EXPECT_EQ(capacities, (std::vector<std::int32_t>{4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 28}));
  // Contiguous: the data pointer walks the points in order.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(list.Data()[i], (TCoordPnt{i, -i}));
  // A constructor argument reserves that capacity up front.
  EXPECT_EQ(TPointList(16).Capacity(), 16);
}

TEST(PointList, MissingIndicesReadZeroAndWritesGrowTheList) {
  TPointList list;
  list.Add(TCoordPnt{7, 8});
  // Reading past either end yields ZeroPoint instead of throwing.
  EXPECT_EQ(list.GetPoints(1), ZeroPoint);
  EXPECT_EQ(list.GetPoints(-1), ZeroPoint);
  EXPECT_EQ(list.GetPointX(5), 0);
  EXPECT_EQ(list.GetPointY(0), 8);

  // Writing at index 3 of a one-point list pads indices 1 and 2 with (0, 0).
  list.SetPoints(3, TCoordPnt{1, 2});
  EXPECT_EQ(ToVector(list), (Points{{7, 8}, {0, 0}, {0, 0}, {1, 2}}));
  // The single-coordinate setters also grow the list. The other coordinate of a new point stays 0,
  // so index 5 becomes (9, 0).
  list.SetPointX(5, 9);
  list.SetPointY(1, -4);
  EXPECT_EQ(ToVector(list), (Points{{7, 8}, {0, -4}, {0, 0}, {1, 2}, {0, 0}, {9, 0}}));
  EXPECT_EQ(list.First(), (TCoordPnt{7, 8}));
  EXPECT_EQ(list.Last(), (TCoordPnt{9, 0}));

  // A negative write index throws and leaves the list as it was: the count is still 6.
  EXPECT_THROW(list.SetPoints(-1, TCoordPnt{1, 1}), vx::plat::EListError);
  EXPECT_EQ(list.Count(), 6);
  // First on an empty list throws, unlike GetPoints, which returns ZeroPoint.
  EXPECT_THROW(TPointList().First(), vx::plat::EListError);
}

TEST(PointList, IndexOfFindsTheFirstEqualPointAndInsertPutsBefore) {
  TPointList list;
  for (TCoordPnt p : Points{{1, 0}, {0, 1}, {1, 0}}) list.Add(p);
  // The point is stored at both 0 and 2; IndexOf reports the lower index.
  EXPECT_EQ(list.IndexOf(TCoordPnt{1, 0}), 0);
  EXPECT_EQ(list.IndexOf(TCoordPnt{0, 1}), 1);
  EXPECT_EQ(list.IndexOf(TCoordPnt{0, 0}), -1);
  // A point that shares one coordinate is not equal.
  EXPECT_EQ(list.IndexOf(TCoordPnt{1, 1}), -1);

  // Insert shifts the point at the index, and every point after it, one place up.
  list.Insert(1, TCoordPnt{5, 5});
  list.Insert(list.Count(), TCoordPnt{6, 6});  // appends
  list.Insert(0, TCoordPnt{4, 4});
  EXPECT_EQ(ToVector(list), (Points{{4, 4}, {1, 0}, {5, 5}, {0, 1}, {1, 0}, {6, 6}}));
  // Only 0 to Count are valid insert positions. Both sides outside that range throw without
  // changing Count.
  EXPECT_THROW(list.Insert(list.Count() + 1, TCoordPnt{}), vx::plat::EListError);
  EXPECT_THROW(list.Insert(-1, TCoordPnt{}), vx::plat::EListError);
  EXPECT_EQ(list.Count(), 6);
}

// ---------------------------------------------------------------------------
// Point lists

TEST(RotatedPoints, RectangleCornersTurnAboutTheCentre) {
  // Each case holds a rectangle, the centre of the turn, the angle, and the four corners expected
  // after turning and rounding, in the order left-top, right-top, right-bottom, left-bottom.
  struct Case {
    TCoordRect R;
    TCoordPnt C;
    double a;
    Points Expected;
  };
  // In the third case, turning about (5, 10) by Pi maps each corner to (10 - x, 20 - y), so (0, 0)
  // goes to (10, 20). In the fourth, -Pi / 2 about (10, 10) maps (x, y) to (y, 20 - x), so (20,
  // 10) becomes (10, 0).
  const Case cases[] = {
      {{0, 0, 10, 20}, {0, 0}, Pi / 2, {{0, 0}, {0, 10}, {-20, 10}, {-20, 0}}},
      {{0, 0, 10, 20}, {0, 0}, 0.0, {{0, 0}, {10, 0}, {10, 20}, {0, 20}}},
      {{0, 0, 10, 20}, {5, 10}, Pi, {{10, 20}, {0, 20}, {0, 0}, {10, 0}}},
      {{10, 10, 20, 12}, {10, 10}, -Pi / 2, {{10, 10}, {10, 0}, {12, 0}, {12, 10}}},
      // 45 degrees: (10, 0) turns to (7.07, 7.07).
      {{0, 0, 10, 10}, {0, 0}, Pi / 4, {{0, 0}, {7, 7}, {0, 14}, {-7, 7}}},
  };
  for (const Case& c : cases) {
    auto list = RotatedPnts_Rectangle(c.R, c.C, c.a);
    EXPECT_EQ(ToVector(*list), c.Expected) << "angle " << c.a;
    // Room for exactly the four corners is reserved, and no more.
    EXPECT_EQ(list->Capacity(), 4);
  }
}

TEST(RotatedPoints, RoundRectHasSixteenPointsWithCornerArcPointsAt30And60Degrees) {
  // Each corner gives four points: its two arc ends and the points at 30 and 60 degrees along a
  // quarter arc of radius 4 about the corner's centre. For the left top corner about (4, 4), 4 - 4
  // cos 30 = 0.54 rounds to 1 and 4 - 4 sin 30 = 2, giving (1, 2). The outline goes from the left
  // edge over the top, which is clockwise on screen.
  const Points plain = ToVector(*RotatedPnts_RoundRect(TCoordRect{0, 0, 40, 20}, 8, 8, TCoordPnt{0, 0}, 0.0));
  EXPECT_EQ(plain, (Points{{0, 4}, {1, 2}, {2, 1}, {4, 0}, {36, 0}, {38, 1}, {39, 2}, {40, 4},
                           {40, 16}, {39, 18}, {38, 19}, {36, 20}, {4, 20}, {2, 19}, {1, 18}, {0, 16}}));
  // Turned by a quarter: (x, y) -> (-y, x).
  const Points turned = ToVector(*RotatedPnts_RoundRect(TCoordRect{0, 0, 40, 20}, 8, 8, TCoordPnt{0, 0}, Pi / 2));
  ASSERT_EQ(turned.size(), 16u);
  // A quarter turn about the origin gives integer results, so every turned point must equal the
  // plain one mapped to (-y, x), index by index.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(turned[i], (TCoordPnt{-plain[i].y, plain[i].x})) << i;
}

TEST(RotatedPoints, HalvesRoundToTheEvenOffsetFromTheCentre) {
  // A corner width of 5 puts points at x = 2.5 and 17.5 from the left.
  const Points at0 = ToVector(*RotatedPnts_RoundRect(TCoordRect{0, 0, 20, 10}, 5, 0, TCoordPnt{0, 0}, 0.0));
  // Halves go to the even integer, so 17.5 rounds up while 2.5 rounds down; rounding away from
  // zero would give 3 for the first.
  EXPECT_EQ(at0[3], (TCoordPnt{2, 0}));   // 2.5 -> 2
  EXPECT_EQ(at0[4], (TCoordPnt{18, 0}));  // 17.5 -> 18
  // The same outline one unit to the right, turned about its own left top:
  // the offsets 2.5 and 17.5 round as before, and the centre is added after.
  const Points at1 = ToVector(*RotatedPnts_RoundRect(TCoordRect{1, 1, 21, 11}, 5, 0, TCoordPnt{1, 1}, 0.0));
  EXPECT_EQ(at1[3], (TCoordPnt{3, 1}));
  EXPECT_EQ(at1[4], (TCoordPnt{19, 1}));
}

TEST(RotatedPoints, EllipseHasTwoPointsPerSegmentFromItsRightEnd) {
  // The count is twice Rot_OutlineDiv, as the guarded call at the end shows (8 gives 16), so this
  // outline has 32 points.
  auto list = RotatedPnts_Ellipse(TCoordRect{0, 0, 40, 20}, TCoordPnt{0, 0}, 0.0);
  ASSERT_EQ(list->Count(), 32);
  EXPECT_EQ(list->Capacity(), 32);
  EXPECT_EQ(list->GetPoints(0), (TCoordPnt{40, 10}));
  // Index 8 is a quarter of the 32 points on. The angle grows toward +y, so the outline runs from
  // the right end down to the bottom.
  EXPECT_EQ(list->GetPoints(8), (TCoordPnt{20, 20}));  // a quarter on: downwards
  EXPECT_EQ(list->GetPoints(16), (TCoordPnt{0, 10}));
  EXPECT_EQ(list->GetPoints(24), (TCoordPnt{20, 0}));
  // Every point lies on the ellipse.
  for (const TCoordPnt& p : ToVector(*list)) {
    // Each point is normalised to the unit circle. The slack of 0.12 absorbs the rounding to
    // integer pixels.
    const double u = (p.x - 20) / 20.0, v = (p.y - 10) / 10.0;
    EXPECT_NEAR(u * u + v * v, 1.0, 0.12) << p.x << "," << p.y;
  }
  // Half a turn about its centre brings the right end to the left.
  auto turned = RotatedPnts_Ellipse(TCoordRect{0, 0, 40, 20}, TCoordPnt{20, 10}, Pi);
  // About (20, 10) by Pi each point goes to (40 - x, 20 - y): (40, 10) becomes (0, 10) and (20,
  // 20) becomes (20, 0).
  EXPECT_EQ(turned->GetPoints(0), (TCoordPnt{0, 10}));
  EXPECT_EQ(turned->GetPoints(8), (TCoordPnt{20, 0}));

  OutlineDivGuard eight(8);
  // The guard lasts to the end of the test. Halving the division halves the points, and the angle
  // of 1.0 shows that the count does not depend on the turn.
  EXPECT_EQ(RotatedPnts_Ellipse(TCoordRect{0, 0, 40, 20}, TCoordPnt{0, 0}, 1.0)->Count(), 16);
}

TEST(RotatedPoints, AnOutlineDivisionOfZeroCountsAsOne) {
  OutlineDivGuard zero(0);
  // Two points means one segment, the same as a division of one.
  EXPECT_EQ(RotatedPnts_Ellipse(TCoordRect{0, 0, 40, 20}, TCoordPnt{0, 0}, 0.0)->Count(), 2);
  // An arc finishes instead of looping for ever.
  EXPECT_GE(RotatedPnts_Arc(TCoordRect{0, 0, 40, 40}, TCoordPnt{40, 21}, TCoordPnt{20, 0}, TCoordPnt{}, 0.0)->Count(),
            1);
}

TEST(RotatedPoints, ArcRunsFromTheSecondRayToTheFirstInIncreasingAngle) {
  // Circle of radius 20 about (20, 20); P1 just below the right end, P2 at
  // the top: on a y-down screen the arc from P1 counter-clockwise to P2.
  const TCoordRect R{0, 0, 40, 40};
  // Angles are measured from the centre (20, 20): P2 at (0, -20) lies at -pi/2 and P1 at (20, 1)
  // at about 0.05. The arc starts at P2's angle and steps by a 32nd of a turn, pi/16, while it
  // stays below P1's angle. That span holds 8.25 steps, so angles -pi/2 to 0 give 9 points, and
  // the point where P1's ray meets the circle ends the arc.
  const TCoordPnt P1{40, 21}, P2{20, 0};
  const Points arc = ToVector(*RotatedPnts_Arc(R, P1, P2, TCoordPnt{0, 0}, 0.0));
  ASSERT_EQ(arc.size(), 10u);  // 9 segment points from -pi/2 to 0, then the end
  EXPECT_EQ(arc.front(), (TCoordPnt{20, 0}));
  // At -pi/4 the point is (20 + 14.14, 20 - 14.14) = (34.14, 5.86), which rounds to (34, 6).
  EXPECT_EQ(arc[4], (TCoordPnt{34, 6}));  // -pi/4
  EXPECT_EQ(arc[8], (TCoordPnt{40, 20}));
  EXPECT_EQ(arc.back(), (TCoordPnt{40, 21}));
  EXPECT_EQ(RotatedPnts_Arc(R, P1, P2, TCoordPnt{}, 0.0)->Capacity(), 16);

  // The chord has the same points; the pie adds the centre.
  EXPECT_EQ(ToVector(*RotatedPnts_Chord(R, P1, P2, TCoordPnt{0, 0}, 0.0)), arc);
  Points pie = arc;
  // The pie's extra point is the ellipse centre (20, 20), appended after the arc's end point.
  pie.push_back(TCoordPnt{20, 20});
  EXPECT_EQ(ToVector(*RotatedPnts_Pie(R, P1, P2, TCoordPnt{0, 0}, 0.0)), pie);
  EXPECT_EQ(RotatedPnts_Pie(R, P1, P2, TCoordPnt{}, 0.0)->Capacity(), 18);

  // Swapping the rays takes the long way round: the other 3/4 of the circle.
  const Points longWay = ToVector(*RotatedPnts_Arc(R, P2, P1, TCoordPnt{0, 0}, 0.0));
  EXPECT_EQ(longWay.size(), 25u);
  EXPECT_EQ(longWay.front(), (TCoordPnt{40, 21}));
  EXPECT_EQ(longWay.back(), (TCoordPnt{20, 0}));
  // Step 8 lies at 0.05 + pi/2, giving (20 - 20 sin 0.05, 20 + 20 cos 0.05) = (19, 40). This shows
  // the steps count from P1's own angle, not from 0.
  EXPECT_EQ(longWay[8], (TCoordPnt{19, 40}));  // a quarter on: through the bottom
  EXPECT_EQ(longWay[16], (TCoordPnt{0, 19}));  // half a turn on: the left end
}

TEST(RotatedPoints, ArcWithBothPointsOnOneRayIsItsEndPointAlone) {
  const TCoordRect R{0, 0, 40, 40};
  // Equal angles give an empty sweep, so only the end point remains. The ray at angle 0 from (20,
  // 20) meets the circle at (40, 20).
  EXPECT_EQ(ToVector(*RotatedPnts_Arc(R, TCoordPnt{40, 20}, TCoordPnt{40, 20}, TCoordPnt{}, 0.0)),
            (Points{{40, 20}}));
  // The points need not lie on the ellipse: only their rays count.
  EXPECT_EQ(ToVector(*RotatedPnts_Arc(R, TCoordPnt{30, 20}, TCoordPnt{90, 20}, TCoordPnt{}, 0.0)),
            (Points{{40, 20}}));
  // Turned about the centre by a quarter.
  EXPECT_EQ(ToVector(*RotatedPnts_Arc(R, TCoordPnt{30, 20}, TCoordPnt{90, 20}, TCoordPnt{20, 20}, Pi / 2)),
            (Points{{20, 40}}));
}

TEST(RotatedPoints, ArcOfAnEllipseFollowsTheRaysNotTheParameter) {
  // A flat ellipse 80 x 20 about (40, 10): the ray at 45 degrees meets it at
  // parameter atan(4) instead of 45 degrees; the end point lies on that ray.
  const TCoordRect R{0, 0, 80, 20};
  // P2 at (80, 10) lies at angle 0 from (40, 10), and P1 at (50, 20) at 45 degrees. On that ray 10
  // sin t = 40 cos t, so tan t = 4 and t is about 76 degrees. Then cos t = 0.243 and sin t = 0.970
  // give (49.7, 19.7), which rounds to (50, 20).
  const Points arc = ToVector(*RotatedPnts_Arc(R, TCoordPnt{50, 20}, TCoordPnt{80, 10}, TCoordPnt{}, 0.0));
  const TCoordPnt end = arc.back();
  EXPECT_EQ(arc.front(), (TCoordPnt{80, 10}));
  EXPECT_NEAR(end.x - 40, end.y - 10, 1);  // on the 45-degree ray
  EXPECT_EQ(end, (TCoordPnt{50, 20}));     // 40 + 40 cos(atan 4), 10 + 10 sin(atan 4)
}

// ---------------------------------------------------------------------------
// Drawing

TEST(RotatedDrawing, OutlinesBecomeOnePolygonOrPolylineEach) {
  const TCoordRect R{0, 0, 40, 20};
  const TCoordPnt C{5, 5};
  // A turn of 0.3 about (5, 5) gives no round coordinates, so the checks compare against the point
  // functions or against counts rather than literal points.
  const auto records = RecordedBy([&](HDC dc) {
    Rotated_Rectangle(dc, R, C, 0.3);
    Rotated_RoundRect(dc, R, 8, 6, C, 0.3);
    Rotated_Ellipse(dc, R, C, 0.3);
    Rotated_Arc(dc, TCoordRect{0, 0, 40, 40}, TCoordPnt{40, 21}, TCoordPnt{20, 0}, C, 0.3);
    Rotated_Chord(dc, TCoordRect{0, 0, 40, 40}, TCoordPnt{40, 21}, TCoordPnt{20, 0}, C, 0.3);
    Rotated_Pie(dc, TCoordRect{0, 0, 40, 40}, TCoordPnt{40, 21}, TCoordPnt{20, 0}, C, 0.3);
  });
  const auto polygons = OfType(records, vx::plat::EMR_POLYGON);
  const auto polylines = OfType(records, vx::plat::EMR_POLYLINE);
  // The rectangle, round rectangle, 40 x 20 ellipse, chord and pie are closed shapes and are
  // recorded as polygons. Only the arc is open, so it is recorded as a polyline.
  ASSERT_EQ(polygons.size(), 5u);
  ASSERT_EQ(polylines.size(), 1u);
  // Equality with the point functions shows that drawing passes their lists on unchanged.
  EXPECT_EQ(RecordPoints(polygons[0]), ToVector(*RotatedPnts_Rectangle(R, C, 0.3)));
  EXPECT_EQ(RecordPoints(polygons[1]), ToVector(*RotatedPnts_RoundRect(R, 8, 6, C, 0.3)));
  EXPECT_EQ(RecordPoints(polygons[2]).size(), 32u);
  EXPECT_EQ(RecordPoints(polylines[0]).size(), 10u);
  EXPECT_EQ(RecordPoints(polygons[3]).size(), 10u);
  // The pie has the chord's 10 points plus its centre.
  EXPECT_EQ(RecordPoints(polygons[4]).size(), 11u);
}

TEST(RotatedDrawing, ASquareEllipseIsAPlatformCircleAtTheTurnedCentre) {
  struct Case {
    TCoordRect R;
    TCoordPnt C;
    double a;
    TCoordRect Expected;
  };
  // Each case holds a rectangle, the centre of the turn, the angle, and the expected box of the
  // recorded ellipse record.
  const Case cases[] = {
      // Centre (5, 5) turned about (20, 0) by a quarter lands on (15, -15).
      {{0, 0, 10, 10}, {20, 0}, Pi / 2, {10, -20, 20, -10}},
      {{0, 0, 10, 10}, {20, 0}, 1.234, {0, 0, 0, 0}},  // filled below
      {{0, 0, 10, 10}, {5, 5}, 2.0, {0, 0, 10, 10}},   // about its own centre: unchanged
      // An odd diameter: D div 2 on the left and top, the rest on the right and bottom.
      {{0, 0, 5, 5}, {2, 2}, 0.0, {0, 0, 5, 5}},
  };
  for (const Case& c : cases) {
    TCoordRect expected = c.Expected;
    // An all-zero box marks a case whose box is worked out here. RotatePnt turns the ellipse
    // centre (5, 5) in place, and the box spans 5 to each side of the result.
    if (expected == TCoordRect{0, 0, 0, 0}) {
      TCoordPnt m{5, 5};
      RotatePnt(m, c.C, c.a);
      expected = TCoordRect{m.x - 5, m.y - 5, m.x + 5, m.y + 5};
    }
    const auto records = RecordedBy([&](HDC dc) { Rotated_Ellipse(dc, c.R, c.C, c.a); });
    const auto ellipses = OfType(records, vx::plat::EMR_ELLIPSE);
    ASSERT_EQ(ellipses.size(), 1u) << "angle " << c.a;
    // A square box takes the circle path only; no polygon is recorded alongside it.
    EXPECT_TRUE(OfType(records, vx::plat::EMR_POLYGON).empty());
    EXPECT_EQ(RecordBox(ellipses[0]), expected) << "angle " << c.a;
  }
  // Rotated_Circle itself: M (0, 0), D 5 about the origin.
  const auto records = RecordedBy([](HDC dc) { Rotated_Circle(dc, TCoordPnt{0, 0}, 5, TCoordPnt{0, 0}, 1.0); });
  // With M at (0, 0) and D of 5, D div 2 = 2 goes to the left and top and 3 to the right and
  // bottom. The turn is about M's own position, so M stays at the origin.
  EXPECT_EQ(RecordBox(OfType(records, vx::plat::EMR_ELLIPSE).at(0)), (TCoordRect{-2, -2, 3, 3}));
}

TEST(RotatedDrawing, ATurnedRectangleFillsItsTurnedPlaceOnARaster) {
  DcHandle dc = vx::plat::emftest::RasterDc(120, 120);
  // The black brush makes filled pixels read 0, while untouched pixels of this raster read
  // 0xFFFFFF in the checks below.
  vx::plat::SelectObject(dc.get(), vx::plat::GetStockObject(vx::plat::BLACK_BRUSH));
  // (50, 50, 90, 60) turned a quarter about (50, 50): x 40..50, y 50..90.
  Rotated_Rectangle(dc.get(), TCoordRect{50, 50, 90, 60}, TCoordPnt{50, 50}, Pi / 2);
  // Turning (x, y) about (50, 50) by a quarter gives (100 - y, x), so the far corner (90, 60)
  // lands at (40, 90). Pixels inside the turned place are black; pixels outside it, including the
  // unturned place, stay white.
  EXPECT_EQ(vx::plat::emftest::PixelAt(dc.get(), 45, 70), 0u);
  EXPECT_EQ(vx::plat::emftest::PixelAt(dc.get(), 45, 88), 0u);
  EXPECT_EQ(vx::plat::emftest::PixelAt(dc.get(), 70, 55), 0xFFFFFFu);  // where it lay unturned
  EXPECT_EQ(vx::plat::emftest::PixelAt(dc.get(), 45, 95), 0xFFFFFFu);
  EXPECT_EQ(vx::plat::emftest::PixelAt(dc.get(), 35, 70), 0xFFFFFFu);
}

// ---------------------------------------------------------------------------
// Text

TEST(RotatedText, TheLogicalFontCarriesTheOppositeEscapement) {
  vx::plat::TFont font;
  font.SetName(u"Arial");
  font.SetHeight(-20);
  font.SetStyle(vx::plat::TFontStyles{vx::plat::fsBold, vx::plat::fsUnderline});
  font.SetPitch(vx::plat::fpVariable);
  font.SetCharset(0);
  // Pi / 2 is 90 degrees. Escapement counts tenths of a degree, so the result is 900 with the
  // opposite sign.
  const vx::plat::LOGFONTW lf = RotatedLogFont(font, Pi / 2);
  EXPECT_EQ(lf.lfEscapement, -900);
  EXPECT_EQ(lf.lfOrientation, 0);
  EXPECT_EQ(lf.lfHeight, -20);
  EXPECT_EQ(lf.lfWidth, 0);
  // Bold maps to weight 700, and its absence to 400, as the second font below shows.
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 0);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfCharSet, 0);
  EXPECT_EQ(lf.lfPitchAndFamily, vx::plat::VARIABLE_PITCH);
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");

  font.SetPitch(vx::plat::fpFixed);
  font.SetStyle(vx::plat::TFontStyles{vx::plat::fsItalic});
  // The mixed case shows the name is matched without regard to case and replaced by the platform's
  // default face.
  font.SetName(u"dEfAuLt");
  const vx::plat::LOGFONTW lf2 = RotatedLogFont(font, -Pi / 4);
  // -Pi / 4 is -45 degrees, which gives the opposite, 450.
  EXPECT_EQ(lf2.lfEscapement, 450);
  EXPECT_EQ(lf2.lfWeight, 400);
  EXPECT_EQ(lf2.lfItalic, 1);
  EXPECT_EQ(lf2.lfPitchAndFamily, vx::plat::FIXED_PITCH);
  EXPECT_EQ(std::u16string(lf2.lfFaceName), vx::plat::gdi::PlatformDefaultFaceName());

  // A face name longer than the field keeps 31 characters and the zero.
  font.SetName(std::u16string(40, u'x'));
  EXPECT_EQ(std::u16string(RotatedLogFont(font, 0.0).lfFaceName), std::u16string(31, u'x'));
}

TEST(RotatedText, TextOutSelectsTheTurnedFontAtTheTurnedPointAndPutsTheOldFontBack) {
  vx::plat::TFont font;
  font.SetName(u"Arial");
  font.SetHeight(-12);
  font.SetColor(vx::plat::clRed);
  // Counting GDI objects before and after shows that the turned font does not outlive the call.
  const std::size_t objectsBefore = vx::plat::GdiObjectCount();
  vx::plat::HGDIOBJ fontBefore = nullptr, fontAfter = nullptr;
  const auto records = RecordedBy([&](HDC dc) {
    fontBefore = vx::plat::GetCurrentObject(dc, vx::plat::OBJ_FONT);
    Rotated_TextOut(dc, u"Hello", font, TCoordPnt{10, 0}, TCoordPnt{0, 0}, Pi / 2);
    fontAfter = vx::plat::GetCurrentObject(dc, vx::plat::OBJ_FONT);
  });
  EXPECT_EQ(fontAfter, fontBefore);
  EXPECT_EQ(vx::plat::GdiObjectCount(), objectsBefore);

  const auto fonts = OfType(records, vx::plat::EMR_EXTCREATEFONTINDIRECTW);
  ASSERT_EQ(fonts.size(), 1u);
  // lfEscapement is read inside the logical font, which starts 12 bytes into the create-font
  // record.
  EXPECT_EQ(fonts[0].I32(12 + offsetof(vx::plat::LOGFONTW, lfEscapement)), -900);
  EXPECT_EQ(FaceOf(fonts[0]), u"Arial");
  const auto colours = OfType(records, vx::plat::EMR_SETTEXTCOLOR);
  ASSERT_FALSE(colours.empty());
  // Only the last text-colour record is checked; it must hold the font's red as a COLORREF at
  // offset 8.
  EXPECT_EQ(colours.back().U32(8), vx::plat::ColorToRGB(vx::plat::clRed));
  const auto texts = OfType(records, vx::plat::EMR_EXTTEXTOUTW);
  ASSERT_EQ(texts.size(), 1u);
  // The text record's reference point sits at 36 and 40 and its character count at 44. They follow
  // the 8-byte header, the 16-byte bounds, the graphics mode and two scale values. Turning (10, 0)
  // a quarter about the origin gives (0, 10).
  EXPECT_EQ(texts[0].I32(36), 0);   // reference point (10, 0) turned a quarter
  EXPECT_EQ(texts[0].I32(40), 10);
  EXPECT_EQ(texts[0].U32(44), 5u);  // all characters
}

TEST(RotatedText, TurnedTextOnARasterRunsDownwards) {
  DcHandle dc = vx::plat::emftest::RasterDc(200, 200);
  vx::plat::TFont font;
  font.SetName(u"Arial");
  font.SetHeight(-16);
  font.SetColor(vx::plat::clBlack);
  // A transparent background means only glyph ink differs from white, so the bounding box below
  // covers the text alone.
  vx::plat::SetBkMode(dc.get(), vx::plat::TRANSPARENT);
  Rotated_TextOut(dc.get(), u"WWWWWW", font, TCoordPnt{100, 20}, TCoordPnt{100, 20}, Pi / 2);
  int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
  // Scans all 40000 pixels and keeps the bounding box of every pixel that is not white.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (vx::plat::emftest::PixelAt(dc.get(), x, y) != 0xFFFFFFu) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  ASSERT_GE(maxX, 0) << "no text drawn";
  // Turned clockwise on screen: the line runs down from the point, its
  // ascent lies to the right of it.
  EXPECT_GT(maxY - minY, 3 * (maxX - minX));
  EXPECT_GE(minY, 18);
  EXPECT_LE(maxX, 101);
}

// ---------------------------------------------------------------------------
// Metafiles

// A 200 x 100 picture recorded with Draw.
std::unique_ptr<vx::plat::TMetafile> RecordPicture(const std::function<void(HDC)>& Draw) {
  auto mf = std::make_unique<vx::plat::TMetafile>();
  mf->SetWidth(200);
  mf->SetHeight(100);
  {
    // The inner scope ends the canvas's life before mf is returned, so the picture is only read
    // after the canvas is gone.
    vx::plat::TMetafileCanvas canvas(mf.get(), nullptr);
    Draw(canvas.GetHandle());
  }
  return mf;
}

TEST(RotatedMetafile, FiguresAreTurnedRecordByRecord) {
  auto picture = RecordPicture([](HDC dc) {
    vx::plat::Rectangle(dc, 10, 20, 50, 40);
    vx::plat::MoveToEx(dc, 10, 10, nullptr);
    vx::plat::LineTo(dc, 60, 10);
    vx::plat::Ellipse(dc, 0, 0, 20, 20);
    vx::plat::Ellipse(dc, 0, 0, 40, 20);
    const vx::plat::POINT tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    vx::plat::Polygon(dc, tri, 3);
    vx::plat::Polyline(dc, tri, 3);
    const vx::plat::DWORD counts[2] = {2, 3};
    const vx::plat::POINT poly[5] = {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {30, 10}};
    vx::plat::PolyPolyline(dc, poly, counts, 2);
    vx::plat::RoundRect(dc, 0, 0, 40, 20, 8, 8);
    vx::plat::Arc(dc, 0, 0, 40, 40, 40, 21, 20, 0);
    vx::plat::Pie(dc, 0, 0, 40, 40, 40, 21, 20, 0);
  });
  const TCoordPnt C{100, 50};
  // By a quarter about (100, 50), (x, y) goes to (100 - (y - 50), 50 + (x - 100)); the lambda turn
  // applies that map to literal points.
  const double a = Pi / 2;  // (x, y) -> (150 - y, x - 50)
  auto turn = [](TCoordPnt p) { return TCoordPnt{150 - p.y, p.x - 50}; };
  const auto records = RecordedBy([&](HDC dc) { Rotated_Metafile(dc, *picture, C, a); });

  const auto polygons = OfType(records, vx::plat::EMR_POLYGON);
  // The 20 x 20 ellipse is square, so it is not among these polygons; the 40 x 20 one is.
  ASSERT_EQ(polygons.size(), 5u);  // rectangle, flat ellipse, triangle, round rectangle, pie
  EXPECT_EQ(RecordPoints(polygons[0]), (Points{turn({10, 20}), turn({50, 20}), turn({50, 40}), turn({10, 40})}));
  // Curved figures are compared with the point functions called with the same centre and angle, so
  // turning a metafile gives the same points as drawing the figure directly.
  EXPECT_EQ(RecordPoints(polygons[1]), ToVector(*RotatedPnts_Ellipse(TCoordRect{0, 0, 40, 20}, C, a)));
  EXPECT_EQ(RecordPoints(polygons[2]), (Points{turn({0, 0}), turn({10, 0}), turn({0, 10})}));
  EXPECT_EQ(RecordPoints(polygons[3]), ToVector(*RotatedPnts_RoundRect(TCoordRect{0, 0, 40, 20}, 8, 8, C, a)));
  EXPECT_EQ(RecordPoints(polygons[4]),
            ToVector(*RotatedPnts_Pie(TCoordRect{0, 0, 40, 40}, TCoordPnt{40, 21}, TCoordPnt{20, 0}, C, a)));

  const auto moves = OfType(records, vx::plat::EMR_MOVETOEX);
  const auto lines = OfType(records, vx::plat::EMR_LINETO);
  ASSERT_FALSE(moves.empty());
  ASSERT_EQ(lines.size(), 1u);
  // The picture's only move is the last one recorded; back() skips any moves recorded before it.
  EXPECT_EQ((TCoordPnt{moves.back().I32(8), moves.back().I32(12)}), turn({10, 10}));
  EXPECT_EQ((TCoordPnt{lines[0].I32(8), lines[0].I32(12)}), turn({60, 10}));

  // The square ellipse stays a platform ellipse, about its turned centre.
  const auto ellipses = OfType(records, vx::plat::EMR_ELLIPSE);
  ASSERT_EQ(ellipses.size(), 1u);
  const TCoordPnt m = turn({10, 10});
  // The square ellipse's centre (10, 10) turns to (140, -40), and its radius of 10 is kept.
  EXPECT_EQ(RecordBox(ellipses[0]), (TCoordRect{m.x - 10, m.y - 10, m.x + 10, m.y + 10}));

  const auto polylines = OfType(records, vx::plat::EMR_POLYLINE);
  ASSERT_EQ(polylines.size(), 2u);  // the triangle's polyline and the arc
  EXPECT_EQ(RecordPoints(polylines[0]), (Points{turn({0, 0}), turn({10, 0}), turn({0, 10})}));
  EXPECT_EQ(RecordPoints(polylines[1]),
            ToVector(*RotatedPnts_Arc(TCoordRect{0, 0, 40, 40}, TCoordPnt{40, 21}, TCoordPnt{20, 0}, C, a)));

  const auto polypolys = OfType(records, vx::plat::EMR_POLYPOLYLINE);
  ASSERT_EQ(polypolys.size(), 1u);
  // In the poly-polyline layout the part count is at 24 and the total point count at 28. The
  // per-part counts start at 32, so with two parts the points begin at 40.
  EXPECT_EQ(polypolys[0].U32(24), 2u);
  EXPECT_EQ(polypolys[0].U32(32), 2u);
  EXPECT_EQ(polypolys[0].U32(36), 3u);
  Points pp;
  for (int i = 0; i < 5; ++i) pp.push_back(TCoordPnt{polypolys[0].I32(40 + 8 * i), polypolys[0].I32(44 + 8 * i)});
  EXPECT_EQ(pp, (Points{turn({0, 0}), turn({10, 0}), turn({20, 0}), turn({20, 10}), turn({30, 10})}));

  // Nothing was played unturned on top.
  EXPECT_TRUE(OfType(records, vx::plat::EMR_RECTANGLE).empty());
  EXPECT_TRUE(OfType(records, vx::plat::EMR_ROUNDRECT).empty());
  EXPECT_TRUE(OfType(records, vx::plat::EMR_ARC).empty());
  EXPECT_TRUE(OfType(records, vx::plat::EMR_PIE).empty());
}

TEST(RotatedMetafile, TextTurnsItsFontAndReferencePointAndLeavesNoHandlesBehind) {
  auto picture = RecordPicture([](HDC dc) {
    // This font carries its own escapement of 100 tenths, which the turn must add to rather than
    // replace.
    vx::plat::HFONT font = vx::plat::CreateFontW(-12, 0, 100, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"ms sans serif");
    vx::plat::HGDIOBJ old = vx::plat::SelectObject(dc, font);
    vx::plat::TextOutW(dc, 30, 40, u"Turn", 4);
    vx::plat::SelectObject(dc, old);
    vx::plat::DeleteObject(font);
    vx::plat::HFONT other = vx::plat::CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Times New Roman");
    old = vx::plat::SelectObject(dc, other);
    vx::plat::TextOutW(dc, 30, 60, u"x", 1);
    vx::plat::SelectObject(dc, old);
    vx::plat::DeleteObject(other);
  });
  // Both handle counts are taken around the call; they must match afterwards, so the turned
  // playback leaves no extra GDI objects or enhanced metafiles.
  const std::size_t objectsBefore = vx::plat::GdiObjectCount();
  const std::size_t metafilesBefore = vx::plat::EnhMetaFileCount();
  const auto records = RecordedBy([&](HDC dc) { Rotated_Metafile(dc, *picture, TCoordPnt{100, 50}, Pi / 2); });
  EXPECT_EQ(vx::plat::GdiObjectCount(), objectsBefore);
  EXPECT_EQ(vx::plat::EnhMetaFileCount(), metafilesBefore);

  std::vector<Record> fonts;
  for (const Record& r : OfType(records, vx::plat::EMR_EXTCREATEFONTINDIRECTW))
    if (r.I32(12) == -12) fonts.push_back(r);  // the picture's fonts, not the player's defaults
  ASSERT_EQ(fonts.size(), 2u);
  // The picture's 100 plus the turn's -900 gives -800. The face name given in the picture is
  // expected to come back as ARIAL.
  EXPECT_EQ(fonts[0].I32(12 + offsetof(vx::plat::LOGFONTW, lfEscapement)), 100 - 900);
  EXPECT_EQ(FaceOf(fonts[0]), u"ARIAL");
  EXPECT_EQ(fonts[1].I32(12 + offsetof(vx::plat::LOGFONTW, lfEscapement)), -900);
  EXPECT_EQ(FaceOf(fonts[1]), u"Times New Roman");

  const auto texts = OfType(records, vx::plat::EMR_EXTTEXTOUTW);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ((TCoordPnt{texts[0].I32(36), texts[0].I32(40)}), (TCoordPnt{110, -20}));  // (150 - 40, 30 - 50)
  // (30, 60) turns to (150 - 60, 30 - 50) = (90, -20).
  EXPECT_EQ((TCoordPnt{texts[1].I32(36), texts[1].I32(40)}), (TCoordPnt{90, -20}));
}

TEST(RotatedMetafile, RecordsOutsideTheTablePlayUnturned) {
  // A hand-made picture with a 16-bit polygon record.
  vx::plat::emftest::EmfBuilder builder;
  // EMRPOLYLINE16 holds one POINTS in apts; the two extra fields lay out the rest of the three
  // points the count gives. rec{} zeroes every field that is not set below.
  struct Polygon16 {
    vx::plat::EMRPOLYLINE16 head;
    vx::plat::POINTS more[2];
  } rec{};
  rec.head.emr.iType = vx::plat::EMR_POLYGON16;
  rec.head.rclBounds = vx::plat::RECT{10, 10, 40, 30};
  rec.head.cpts = 3;
  rec.head.apts[0] = vx::plat::POINTS{10, 10};
  rec.more[0] = vx::plat::POINTS{40, 10};
  rec.more[1] = vx::plat::POINTS{10, 30};
  builder.Add(rec);
  const auto bytes = builder.Build();
  vx::plat::TMetafile picture;
  picture.SetHandle(vx::plat::emf::CreateEnhMetaFileFromBytes(bytes));
  // GetEmpty returning false shows that the bytes were accepted as a picture.
  ASSERT_FALSE(picture.GetEmpty());

  const vx::plat::RECT frame{0, 0, picture.GetWidth(), picture.GetHeight()};
  // Plain playback into the picture's own frame is the reference. The turned call must give the
  // same polygon points, so this record type was played as it stands.
  const auto plain = RecordedBy([&](HDC dc) { vx::plat::PlayEnhMetaFile(dc, picture.GetHandle(), &frame); });
  const auto turned = RecordedBy([&](HDC dc) { Rotated_Metafile(dc, picture, TCoordPnt{0, 0}, Pi / 2); });
  const auto plainPolygons = OfType(plain, vx::plat::EMR_POLYGON);
  const auto turnedPolygons = OfType(turned, vx::plat::EMR_POLYGON);
  ASSERT_EQ(plainPolygons.size(), 1u);
  ASSERT_EQ(turnedPolygons.size(), 1u);
  EXPECT_EQ(RecordPoints(turnedPolygons[0]), RecordPoints(plainPolygons[0]));
}

TEST(RotatedMetafile, AnEmptyMetafileDrawsNothing) {
  vx::plat::TMetafile empty;
  const auto records = RecordedBy([&](HDC dc) { Rotated_Metafile(dc, empty, TCoordPnt{0, 0}, 1.0); });
  // No body records at all are expected, not even ones that only set state.
  EXPECT_TRUE(records.empty());
}

TEST(RotatedMetafile, ATurnedPictureFillsItsTurnedPlaceOnARaster) {
  auto picture = RecordPicture([](HDC dc) {
    vx::plat::SelectObject(dc, vx::plat::GetStockObject(vx::plat::BLACK_BRUSH));
    vx::plat::Rectangle(dc, 100, 50, 180, 60);
  });
  DcHandle dc = vx::plat::emftest::RasterDc(200, 200);
  // About (100, 50) by a quarter: x 90..100, y 50..130.
  Rotated_Metafile(dc.get(), *picture, TCoordPnt{100, 50}, Pi / 2);
  // (100, 50, 180, 60) under (150 - y, x - 50) spans x 90..100 and y 50..130. So (95, 90) lies
  // inside and is black, while (140, 55), where the bar lay unturned, stays white.
  EXPECT_EQ(vx::plat::emftest::PixelAt(dc.get(), 95, 90), 0u);
  EXPECT_EQ(vx::plat::emftest::PixelAt(dc.get(), 140, 55), 0xFFFFFFu);
}

// ---------------------------------------------------------------------------
// Bitmaps

// A W x H bitmap whose pixel (x, y) has the colour RGB(x, y, 7).
std::unique_ptr<vx::plat::TBitmap> CoordinateBitmap(std::int32_t W, std::int32_t H) {
  // Red and green carry x and y, so each source pixel can be told apart by its colour for
  // coordinates up to 255.
  auto b = std::make_unique<vx::plat::TBitmap>(W, H);
  for (std::int32_t y = 0; y < H; ++y)
    for (std::int32_t x = 0; x < W; ++x) b->SetPixel(x, y, vx::plat::RGB(x, y, 7));
  return b;
}

TEST(RotatedBitmap, QuarterAndHalfTurnsMovePixelsAboutOneCentre) {
  const auto sourceBitmap = CoordinateBitmap(4, 2);
  const vx::plat::TBitmap& source = *sourceBitmap;
  struct Case {
    TCoordPnt C;
    double a;
    TCoordPnt Offset;
    std::int32_t W, H;
    // Source pixel shown at result pixel (tx, ty).
    std::function<TCoordPnt(int, int)> From;
  };
  // Each case holds the centre, the angle, the expected offset of the result's left top in source
  // coordinates, the result's size, and the source pixel each result pixel shows. Take the quarter
  // turn about (0, 0): (x, y) goes to (-y, x), which moves the 4 x 2 source to x -2..0 and y 0..4,
  // so the offset is (-2, 0). Result pixel (tx, ty) has its centre at (tx - 1.5, ty + 0.5), which
  // turns back to (ty + 0.5, 1.5 - tx), that is, source pixel (ty, 1 - tx).
  const Case cases[] = {
      {{0, 0}, 0.0, {0, 0}, 4, 2, [](int tx, int ty) { return TCoordPnt{tx, ty}; }},
      {{0, 0}, Pi / 2, {-2, 0}, 2, 4, [](int tx, int ty) { return TCoordPnt{ty, 1 - tx}; }},
      {{1, 1}, Pi, {-2, 0}, 4, 2, [](int tx, int ty) { return TCoordPnt{3 - tx, 1 - ty}; }},
      {{2, 1}, -Pi / 2, {1, -1}, 2, 4, [](int tx, int ty) { return TCoordPnt{3 - ty, tx}; }},
  };
  for (const Case& c : cases) {
    // The offset is seeded with (99, 99), so a case only passes if the call writes it.
    TCoordPnt offset{99, 99};
    auto result = CreateRotatedBitmap(source, c.C, c.a, offset);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(offset, c.Offset) << "angle " << c.a;
    ASSERT_EQ(result->GetWidth(), c.W);
    ASSERT_EQ(result->GetHeight(), c.H);
    for (int ty = 0; ty < c.H; ++ty)
      for (int tx = 0; tx < c.W; ++tx) {
        const TCoordPnt s = c.From(tx, ty);
        EXPECT_EQ(result->GetPixel(tx, ty), source.GetPixel(s.x, s.y)) << "angle " << c.a << " at " << tx << "," << ty;
      }
  }
}

TEST(RotatedBitmap, TheCentreIsOnePointOfSourceAndResult) {
  // C is a pixel corner of the source; in the result it lies at C - Offset,
  // so the result pixel there shows one of the four source pixels that meet
  // at C, whatever the angle.
  const auto sourceBitmap = CoordinateBitmap(30, 20);
  const vx::plat::TBitmap& source = *sourceBitmap;
  const TCoordPnt C{12, 7};
  for (double a : {0.3, 1.0, 2.5, -0.7, 4.0}) {
    TCoordPnt offset;
    auto result = CreateRotatedBitmap(source, C, a, offset);
    ASSERT_NE(result, nullptr);
    // C in source coordinates lies at C - offset in the result, because the offset is the result's
    // left top in the source's frame.
    const vx::plat::TColor at = result->GetPixel(C.x - offset.x, C.y - offset.y);
    const vx::plat::TColor around[4] = {source.GetPixel(11, 6), source.GetPixel(12, 6), source.GetPixel(11, 7),
                                        source.GetPixel(12, 7)};
    EXPECT_NE(std::find(std::begin(around), std::end(around), at), std::end(around)) << a;
  }
  // A small turn keeps the pixel right below and right of C there.
  TCoordPnt offset;
  auto result = CreateRotatedBitmap(source, C, 0.3, offset);
  // At 0.3 radians the pixel just right of and below C barely moves, so it still shows source (12,
  // 7).
  EXPECT_EQ(result->GetPixel(C.x - offset.x, C.y - offset.y), source.GetPixel(12, 7));
}

TEST(RotatedBitmap, CornersOutsideTheSourceTakeWhiteOrTheTransparentColour) {
  vx::plat::TBitmap source(20, 20);
  source.GetCanvas().GetBrush().SetColor(vx::plat::clRed);
  source.GetCanvas().FillRect(vx::plat::TRect{0, 0, 20, 20});
  TCoordPnt offset;
  // A 20 x 20 square turned 45 degrees about its centre spans 20 times sqrt 2 = 28.3, cut to 28.
  // Its left top then lies 14 from the centre (10, 10), which gives the offset (-4, -4).
  auto opaque = CreateRotatedBitmap(source, TCoordPnt{10, 10}, Pi / 4, offset);
  ASSERT_NE(opaque, nullptr);
  EXPECT_EQ(opaque->GetWidth(), 28);
  EXPECT_EQ(offset, (TCoordPnt{-4, -4}));
  // The result's corner falls outside the turned square and is white, while its middle (14, 14)
  // maps back inside the red source.
  EXPECT_EQ(opaque->GetPixel(0, 0), vx::plat::clWhite);
  EXPECT_EQ(opaque->GetPixel(14, 14), vx::plat::clRed);
  EXPECT_FALSE(opaque->GetTransparent());

  // With transparency on, the uncovered corners take the transparent colour instead of white, and
  // the result keeps both the flag and the colour.
  source.SetTransparentColor(vx::plat::clBlue);
  source.SetTransparent(true);
  auto transparent = CreateRotatedBitmap(source, TCoordPnt{10, 10}, Pi / 4, offset);
  ASSERT_NE(transparent, nullptr);
  EXPECT_EQ(transparent->GetPixel(0, 0), vx::plat::clBlue);
  EXPECT_TRUE(transparent->GetTransparent());
  EXPECT_EQ(transparent->GetTransparentColor(), vx::plat::clBlue);
}

TEST(RotatedBitmap, JpegImagesAreTurnedAndOtherGraphicsAreRefused) {
  vx::plat::TBitmap pixels(16, 8);
  vx::plat::TJPEGImage jpeg;
  jpeg.Assign(&pixels);
  TCoordPnt offset{5, 5};
  // A JPEG image is accepted. Its 16 x 8 pixels turned a quarter about the origin span x -8..0 and
  // y 0..16, which gives 8 x 16 with offset (-8, 0).
  auto fromJpeg = CreateRotatedBitmap(jpeg, TCoordPnt{0, 0}, Pi / 2, offset);
  ASSERT_NE(fromJpeg, nullptr);
  EXPECT_EQ(fromJpeg->GetWidth(), 8);
  EXPECT_EQ(fromJpeg->GetHeight(), 16);
  EXPECT_EQ(offset, (TCoordPnt{-8, 0}));

  auto picture = RecordPicture([](HDC dc) { vx::plat::Rectangle(dc, 0, 0, 10, 10); });
  offset = TCoordPnt{5, 5};
  // A metafile and an empty bitmap both give nullptr and leave the offset at its seeded (5, 5).
  EXPECT_EQ(CreateRotatedBitmap(*picture, TCoordPnt{0, 0}, 1.0, offset), nullptr);
  EXPECT_EQ(CreateRotatedBitmap(vx::plat::TBitmap(), TCoordPnt{0, 0}, 1.0, offset), nullptr);
  EXPECT_EQ(offset, (TCoordPnt{5, 5}));
}

}  // namespace
}  // namespace vx
