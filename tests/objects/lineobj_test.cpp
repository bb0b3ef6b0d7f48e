// TLineObj: the widened extent, the line's angle, equal-sided second points,
// masters at both ends (following, letting go, loops), moves, deletes and
// copies of connectors, hit tests plain, thin and on a master, the sizing
// handles with their cursors and the reshaping drags, turning, drawing, and
// the record of the second point with its links.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/reclist.h"
#include "platform/controls/cursors.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "point_fixture.h"
#include "store/file_header.h"

namespace vx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vx::plat::TMemoryStream;
using vx::plat::clBlack;
using vx::plat::clWhite;
// Expected angles below are fractions of a turn built from this constant and compared within
// 1e-12, so the float rounding of Pi itself never decides a case.
constexpr double Pi = std::numbers::pi;

// A one-unit probe whose upper borders are X + 1 and Y + 1, so a "click" at (X, Y) covers just
// that unit square; a hit needs the line to pass through it.
TLimRec Probe(std::int32_t X, std::int32_t Y) { return TLimRec{X, Y, X + 1, Y + 1}; }

// Little-endian, low byte first, matching the stream's record layout: Le16(1234) gives the bytes
// 0xD2 then 0x04.
Bytes Le16(std::uint16_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
// Negative coordinates are passed cast to uint32, so Le32(uint32_t(-5)) yields the four
// two's-complement bytes a signed 32-bit field holds.
Bytes Le32(std::uint32_t v) {
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
// Joins the pieces in the order given, so a record can be written field by field as the reader
// will take it.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Replaces the stream's whole contents with b and rewinds to byte 0; an empty b skips the write
// and leaves an empty stream.
void Fill(TMemoryStream& s, const Bytes& b) {
  s.Clear();
  if (!b.empty()) s.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
  s.SetPosition(0);
}

// Formats a point as "(x, y)" for the failure messages of the table-driven cases.
std::string Name(TCoordPnt P) { return "(" + std::to_string(P.x) + ", " + std::to_string(P.y) + ")"; }

// Adds line helpers to the point fixture; each helper makes a fresh creator, so lines of different
// shapes never share a generator.
class LineObjectTest : public PointObjectTest {
protected:
  // SizingHandle is a shared global that several cases set in mid-drag; resetting it here keeps a
  // held handle from reshaping lines in the next test.
  void TearDown() override {
    SizingHandle = szNone;
    PointObjectTest::TearDown();
  }
  // A stored line whose first end hangs on A and second end on B.
  TLineObj* Connector(TvxObject* A, TvxObject* B) {
    // The start points do not matter: once both masters are set the ends read the masters'
    // positions.
    TLineObj* line = AddLine(MakeLines(stLine), {0, 0}, {0, 0});
    line->SetMaster(A);
    line->SetMaster2(B);
    return line;
  }
  // A line of shape Shape from P1 to P2 with sizing handles on.
  TLineObj* SizingLine(TShapetype Shape, TCoordPnt P1, TCoordPnt P2) {
    // With sizing on, MovePos follows the held SizingHandle instead of moving the whole line.
    TLineObj* line = AddLine(MakeLines(Shape), P1, P2);
    line->SetSizing(true);
    return line;
  }
  // Both points of a line.
  static std::pair<TCoordPnt, TCoordPnt> Ends(TLineObj* Line) { return {Line->GetPos(), Line->GetPos2()}; }
};

// ---------------------------------------------------------------------------
// Extent and angle

TEST_F(LineObjectTest, NearlyAxisParallelLinesAreWidenedAroundTheirFirstPoint) {
  // Limits is the expected extent, Width and Height the true differences between the two points.
  struct Case {
    TCoordPnt P1, P2;
    TLimRec Limits;
    std::int32_t Width, Height;
  };
  // Traced: (0, 0)-(5, 100) differs by 5 in x, which is at most 8, so x is widened by 8 on both
  // sides of the first point (-8..8) while y stays 0..100; the point (30, 40) is widened on both
  // axes to 22..38 and 32..48.
  for (const Case& c : {
           Case{{0, 0}, {5, 100}, LimRec(-8, 0, 8, 100), 5, 100},
           Case{{0, 0}, {-20, 3}, LimRec(-20, -8, 0, 8), 20, 3},
           Case{{0, 0}, {8, 20}, LimRec(-8, 0, 8, 20), 8, 20},     // a difference of Lin_prec still widens
           Case{{0, 0}, {9, -20}, LimRec(0, -20, 9, 0), 9, 20},    // one more does not
           Case{{0, 0}, {-8, -9}, LimRec(-8, -9, 8, 0), 8, 9},
           Case{{30, 40}, {30, 40}, LimRec(22, 32, 38, 48), 0, 0},  // a point
           Case{{100, 50}, {10, 55}, LimRec(10, 42, 100, 58), 90, 5},
       }) {
    // A fresh creator per case, so no earlier line takes part in the extent.
    TLineObj* line = AddLine(MakeLines(stLine), c.P1, c.P2);
    const std::string where = Name(c.P1) + "-" + Name(c.P2);
    // The limits record and the four Min/Max getters must agree, while width and height keep
    // reporting the unwidened differences, 5 and 100 in the first case.
    EXPECT_EQ(line->GetLimits(), c.Limits) << where;
    EXPECT_EQ((TLimRec{line->GetMinX(), line->GetMinY(), line->GetMaxX(), line->GetMaxY()}), c.Limits) << where;
    EXPECT_EQ(line->GetWidth(), c.Width) << where;
    EXPECT_EQ(line->GetHeight(), c.Height) << where;
  }
}

TEST_F(LineObjectTest, OutlinesBetweenTwoPointsKeepTheirTrueCorner) {
  // A narrow rectangle is drawn from its minimum corner: widening it would
  // draw it Lin_prec away from its points.
  TLineObj* bar = AddLine(MakeLines(stRectangle), {24, 60}, {20, 20});
  // Width 4 would widen a line, but a rectangle's limits are exactly its two points put in order,
  // whichever point comes first.
  EXPECT_EQ(bar->GetLimits(), LimRec(20, 20, 24, 60));

  PixelView view;
  // Show draws through ActScaleSet, so pointing it at the view's scale routes the ink into the
  // inspectable bitmap.
  ActScaleSet = &view.Scale;
  bar->Show();
  EXPECT_EQ(view.Pixel(20, 40), clBlack);  // left edge at its place
  // The right edge lands at x = 23, one short of the stored x = 24.
  EXPECT_EQ(view.Pixel(23, 40), clBlack);  // right edge (the pen stops one short)
  // x = 12 is 20 - 8, where the left edge would sit had the rectangle been widened like a line.
  EXPECT_EQ(view.Pixel(12, 40), clWhite);  // nothing where a widened corner would be
}

TEST_F(LineObjectTest, TheLineAngleIsItsDirectionInOneTurn) {
  struct Case {
    TCoordPnt P2;
    double Alpha;
  };
  TLineMaker* lines = MakeLines(stLine);
  // Vertical lines answer Pi / 2 whichever way they point, as does the zero-length line; every
  // other direction lies in [0, 2 Pi), so (10, -10) gives 7 Pi / 4 and not -Pi / 4.
  for (const Case& c : {Case{{-10, 0}, Pi}, Case{{0, 10}, Pi / 2}, Case{{0, -10}, Pi / 2}, Case{{10, -10}, 7 * Pi / 4},
                        Case{{10, 10}, Pi / 4}, Case{{-10, -10}, 5 * Pi / 4}, Case{{-10, 10}, 3 * Pi / 4},
                        Case{{10, 0}, 0}, Case{{0, 0}, Pi / 2}}) {
    TLineObj* line = AddLine(lines, {0, 0}, c.P2);
    EXPECT_NEAR(line->GetLineAlpha(), c.Alpha, 1e-12) << Name(c.P2);
    // For a plain line the general angle is the line's own direction.
    EXPECT_NEAR(line->GetAlpha(), c.Alpha, 1e-12) << Name(c.P2);
  }
  // Other shapes answer their stored angle.
  TLineObj* box = AddLine(MakeLines(stRectangle, TGeneratorOptions{goRotation}), {0, 0}, {-10, 0});
  // The plain angle is an integer, and 1000 reads back as 1.0 through GetAlpha, while GetLineAlpha
  // still reports the direction from (0, 0) to (-10, 0), which is Pi.
  box->SetAlphaPlain(1000);
  EXPECT_NEAR(box->GetAlpha(), 1.0, 1e-12);
  EXPECT_NEAR(box->GetLineAlpha(), Pi, 1e-12);
}

TEST_F(LineObjectTest, ALineWithRotationKeepsItsLimitsAndIsDrawn) {
  // Its direction makes it "rotated"; it must not lose its extent or ink.
  TLineObj* line = AddLine(MakeLines(stLine, TGeneratorOptions{goRotation}), {10, 10}, {50, 30});
  // The line is neither horizontal nor vertical, so it counts as rotated under goRotation;
  // differences of 40 and 20 exceed 8, so no widening is expected.
  ASSERT_TRUE(line->GetRotated());
  EXPECT_EQ(line->GetLimits(), LimRec(10, 10, 50, 30));
  // (30, 20) is the midpoint of the two ends, so the hit test must still follow the line itself.
  EXPECT_TRUE(line->Found(Probe(30, 20)));

  PixelView view;
  ActScaleSet = &view.Scale;
  line->Show();
  EXPECT_EQ(view.Pixel(10, 10), clBlack);
  EXPECT_EQ(view.Pixel(30, 20), clBlack);
}

TEST_F(LineObjectTest, TheLineIsDrawnBetweenItsPointsWhateverItsExtent) {
  PixelView view;
  ActScaleSet = &view.Scale;
  TLineMaker* lines = MakeLines(stLine);
  // dx = 4 widens this line's extent to x 32..48, yet its ink must run from (40, 10) to (44, 90)
  // through (42, 50).
  TLineObj* thin = AddLine(lines, {40, 10}, {44, 90});  // widened in x
  // Drawn towards smaller x and larger y, so the ink runs along the extent's other diagonal,
  // through (125, 125) and not through the extent's corner (100, 100).
  TLineObj* back = AddLine(lines, {150, 100}, {100, 150});
  thin->Show();
  back->Show();
  EXPECT_EQ(view.Pixel(40, 10), clBlack);
  EXPECT_EQ(view.Pixel(42, 50), clBlack);
  EXPECT_EQ(view.Pixel(32, 10), clWhite);  // the widened corner holds no ink
  EXPECT_EQ(view.Pixel(150, 100), clBlack);
  EXPECT_EQ(view.Pixel(125, 125), clBlack);
  EXPECT_EQ(view.Pixel(100, 100), clWhite);
}

// ---------------------------------------------------------------------------
// The second point

TEST_F(LineObjectTest, EqualSidedShapesPutTheSecondPointOnADiagonal) {
  struct Case {
    TShapetype Shape;
    TCoordPnt P, Stored;
  };
  // Equal-sided shapes take the larger absolute difference for both axes, each keeping its own
  // sign: (-10, 4) has 10 as its larger magnitude and becomes (-10, 10); rectangles, ellipses and
  // lines keep the point as given.
  for (const Case& c : {Case{stSquare, {10, 3}, {10, 10}}, Case{stSquare, {-2, -9}, {-9, -9}},
                        Case{stSquare, {3, 10}, {10, 10}}, Case{stSquare, {-10, 4}, {-10, 10}},
                        Case{stSquare, {5, -5}, {5, -5}}, Case{stSquare, {0, 0}, {0, 0}},
                        Case{stCircle, {10, 3}, {10, 10}}, Case{stRoundSquare, {-2, -9}, {-9, -9}},
                        Case{stRectangle, {10, 3}, {10, 3}}, Case{stEllipse, {-2, -9}, {-2, -9}},
                        Case{stLine, {10, 3}, {10, 3}}}) {
    // Both points start at the origin, so each difference equals the requested point.
    TLineObj* line = AddLine(MakeLines(c.Shape), {0, 0}, {0, 0});
    line->SetPos2(c.P);
    EXPECT_EQ(line->GetPos2(), c.Stored) << int(c.Shape) << " " << Name(c.P);
  }
  // Relative to the first point wherever it is.
  TLineObj* moved = AddLine(MakeLines(stSquare), {100, 200}, {0, 0});
  // Differences (10, 3) become (10, 10), which is added back to the first point (100, 200) to give
  // (110, 210).
  moved->SetPos2(TCoordPnt{110, 203});
  EXPECT_EQ(moved->GetPos2(), (TCoordPnt{110, 210}));
}

TEST_F(LineObjectTest, WorldSettersOfTheSecondPointGoThroughTheMapping) {
  TLineObj* line = AddLine(MakeLines(stLine), {0, 0}, {100, 200});
  // World getters are the logical coordinates put through ActScaleSet; the setters map back, and
  // 300 and -40 survive the round trip exactly.
  EXPECT_DOUBLE_EQ(line->GetX2_World(), ActScaleSet->LogToWorld(100));
  EXPECT_DOUBLE_EQ(line->GetY2_World(), ActScaleSet->LogToWorld(200));
  line->SetX2_World(ActScaleSet->LogToWorld(300));
  line->SetY2_World(ActScaleSet->LogToWorld(-40));
  EXPECT_EQ(line->GetPos2(), (TCoordPnt{300, -40}));
}

// ---------------------------------------------------------------------------
// Masters

TEST_F(LineObjectTest, AttachedEndsAreTheirMastersPointsAndIgnoreSetters) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TPointObj* b = AddPoint(points, 100, 50);
  TLineObj* line = AddLine(MakeLines(stLine), {0, 0}, {1, 1});
  line->SetMaster(a);
  line->SetMaster2(b);
  // Attached line ends carry their own flags per end; the point object's isSlave stays clear.
  EXPECT_TRUE(line->State.Contains(isP1Slave));
  EXPECT_TRUE(line->State.Contains(isP2Slave));
  EXPECT_FALSE(line->State.Contains(isSlave));
  EXPECT_EQ(line->GetMaster(), a);
  EXPECT_EQ(line->GetMaster2(), b);
  // The ends read the masters' positions, not the (0, 0) and (1, 1) the line was added with.
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{10, 20}, TCoordPnt{100, 50}));

  a->SetPos(TCoordPnt{-5, -6});
  b->SetPos(TCoordPnt{70, 80});
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{-5, -6}, TCoordPnt{70, 80}));
  // The world getter of the second point also goes through the master, mapped by ActScaleSet.
  EXPECT_NEAR(line->GetX2_World(), ActScaleSet->LogToWorld(70), 1e-12);

  // While both ends hang on masters every setter of either point, logical or world, is ignored.
  line->SetPos(TCoordPnt{1, 2});
  line->SetX(3);
  line->SetPos2(TCoordPnt{4, 5});
  line->SetX2(6);
  line->SetY2(7);
  line->SetX2_World(8.0);
  line->SetY2_World(9.0);
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{-5, -6}, TCoordPnt{70, 80}));
}

TEST_F(LineObjectTest, LettingGoLeavesEachEndWhereItsMasterWas) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TPointObj* b = AddPoint(points, 100, 50);
  TLineObj* line = Connector(a, b);
  ActScaleSet = nullptr;  // letting go needs no mapping
  // Passing nullptr releases an end: the flag clears and the getter then answers the line itself.
  line->SetMaster(nullptr);
  line->SetMaster2(nullptr);
  EXPECT_FALSE(line->State.Contains(isP1Slave));
  EXPECT_FALSE(line->State.Contains(isP2Slave));
  EXPECT_EQ(line->GetMaster(), line);
  EXPECT_EQ(line->GetMaster2(), line);
  a->SetPos(TCoordPnt{0, 0});
  b->SetPos(TCoordPnt{0, 0});
  // The released ends keep the last positions read from their masters and no longer follow them.
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{10, 20}, TCoordPnt{100, 50}));
  // Once the end is free its setter works again.
  line->SetPos2(TCoordPnt{7, 8});
  EXPECT_EQ(line->GetPos2(), (TCoordPnt{7, 8}));
}

TEST_F(LineObjectTest, AFirstPointLoopIsRefusedButTheSecondEndMayFollowTheFirst) {
  TLineMaker* lines = MakeLines(stLine);
  TLineObj* line = AddLine(lines, {10, 20}, {30, 40});
  // A line cannot be the master of its own first point; the refusal is an exception.
  EXPECT_THROW(line->SetMaster(line), vx::plat::Exception);
  TLineObj* other = AddLine(lines, {0, 0}, {5, 5});
  other->SetMaster(line);
  // other's first end already follows line, so making line follow other would close a cycle and is
  // refused the same way.
  EXPECT_THROW(line->SetMaster(other), vx::plat::Exception);  // other hangs on line
  EXPECT_FALSE(line->State.Contains(isP1Slave));
  // After both refusals line keeps its points and its first end stays free.
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{10, 20}, TCoordPnt{30, 40}));

  // Only the second end may name the line itself: it then tracks the first point, as the move
  // below shows.
  line->SetMaster2(line);  // the second end is the first point
  EXPECT_EQ(line->GetPos2(), (TCoordPnt{10, 20}));
  line->SetPos(TCoordPnt{1, 2});
  EXPECT_EQ(line->GetPos2(), (TCoordPnt{1, 2}));
}

TEST_F(LineObjectTest, SelectingAConnectorSelectsWhatItConnects) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TPointObj* b = AddPoint(points, 100, 50);
  TPointObj* c = AddPoint(points, 200, 50);
  TLineObj* line = Connector(a, b);
  // Selecting the connector with SelectComplete pulls in both masters but nothing else.
  line->SelectComplete(smSelect);
  EXPECT_TRUE(line->GetSelected());
  EXPECT_TRUE(a->GetSelected());
  EXPECT_TRUE(b->GetSelected());
  EXPECT_FALSE(c->GetSelected());
  line->SelectComplete(smUnselect);
  // Unselecting the same way clears the masters too, leaving no marks in the store.
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
}

// ---------------------------------------------------------------------------
// Moves, deletes and copies

TEST_F(LineObjectTest, FreeLinesMoveAsAWholeAlongTheAxesTheGeneratorAllows) {
  struct Case {
    TGeneratorOptions Options;
    TCoordPnt P1, P2;
  };
  // A delta of (5, -3) moves (10, 10)-(20, 30) to (15, 7)-(25, 27); goNoHorzMove keeps both x
  // values, goNoVertMove both y values.
  for (const Case& c : {Case{{}, {15, 7}, {25, 27}}, Case{TGeneratorOptions{goNoHorzMove}, {10, 7}, {20, 27}},
                        Case{TGeneratorOptions{goNoVertMove}, {15, 10}, {25, 30}}}) {
    TLineObj* line = AddLine(MakeLines(stLine, c.Options), {10, 10}, {20, 30});
    line->State.Include(isCantMove);  // not consulted by lines
    line->MovePos(TCoordPnt{5, -3});
    // Bits() labels the failing option set.
    EXPECT_EQ(Ends(line), std::make_pair(c.P1, c.P2)) << c.Options.Bits();
  }
}

TEST_F(LineObjectTest, ALineWithAnAttachedEndMovesOnlyThroughItsMaster) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TLineMaker* lines = MakeLines(stLine);
  // One line hangs by its first end, the other by its second end, both on a.
  TLineObj* first = AddLine(lines, {0, 0}, {50, 60});
  first->SetMaster(a);
  TLineObj* second = AddLine(lines, {50, 60}, {0, 0});
  second->SetMaster2(a);
  // Neither a whole-line move nor a drag of the second-end handle changes a line with an attached
  // end; the handle is reset before the comparison so it cannot leak into the next round.
  for (TLineObj* line : {first, second}) {
    const auto before = Ends(line);
    line->MovePos(TCoordPnt{7, 9});
    line->SetSizing(true);
    SizingHandle = szX2Y2;
    line->MovePos(TCoordPnt{7, 9});
    SizingHandle = szNone;
    EXPECT_EQ(Ends(line), before);
  }
  // a goes from (10, 20) to (15, 25) and both attached ends follow it, while the free ends stay at
  // (50, 60).
  MoveObject(a, TCoordPnt{5, 5});
  EXPECT_EQ(Ends(first), std::make_pair(TCoordPnt{15, 25}, TCoordPnt{50, 60}));
  EXPECT_EQ(Ends(second), std::make_pair(TCoordPnt{50, 60}, TCoordPnt{15, 25}));
}

TEST_F(LineObjectTest, MovingEitherMasterCarriesTheConnectorAlong) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TPointObj* b = AddPoint(points, 100, 50);
  TLineObj* line = Connector(a, b);

  // The store's link check pulls the line into the move of either master.
  for (TPointObj* master : {a, b}) {
    Store->UnSelect(nullptr);
    master->Select(smSelect);
    Store->CheckLinks(invMove);
    EXPECT_TRUE(line->GetSelected());
  }
  // An invisible or already selected line is left alone.
  Store->UnSelect(nullptr);
  // An invisible connector is not pulled into its master's move.
  line->SetVisible(false);
  b->Select(smSelect);
  Store->CheckLinks(invMove);
  EXPECT_FALSE(line->GetSelected());
  line->SetVisible(true);
  Store->UnSelect(nullptr);

  // b moves from (100, 50) to (90, 60) and the second end follows it.
  MoveObject(b, TCoordPnt{-10, 10});
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{10, 20}, TCoordPnt{90, 60}));
  // Moving the line moves both masters, and the line follows them.
  MoveObject(line, TCoordPnt{1, 2});
  EXPECT_EQ(a->GetPos(), (TCoordPnt{11, 22}));
  EXPECT_EQ(b->GetPos(), (TCoordPnt{91, 62}));
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{11, 22}, TCoordPnt{91, 62}));
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
}

TEST_F(LineObjectTest, AnObjectAnUnselectedConnectorHangsOnIsKept) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TPointObj* b = AddPoint(points, 100, 50);
  TPointObj* loose = AddPoint(points, 200, 200);
  TLineObj* line = Connector(a, b);
  // Each round below deletes one loose point and adds one back, so the count must come out
  // unchanged.
  const std::int32_t count = Store->GetCount();

  // Either master alone is kept and unselected.
  for (TPointObj* master : {a, b}) {
    // A master selected alone survives DeleteObjects because the unselected connector still hangs
    // on it, and it comes out unselected; the loose point selected with it is deleted.
    master->Select(smSelect);
    loose->Select(smSelect);
    Store->DeleteObjects();
    EXPECT_TRUE(IsStored(master));
    EXPECT_FALSE(master->GetSelected());
    EXPECT_FALSE(IsStored(loose));
    loose = AddPoint(points, 200, 200);
  }
  EXPECT_EQ(Store->GetCount(), count);

  // Deleting the connector keeps its masters; with it, a master goes too.
  line->Select(smSelect);
  a->Select(smSelect);
  Store->DeleteObjects();
  EXPECT_FALSE(IsStored(line));
  EXPECT_FALSE(IsStored(a));
  EXPECT_TRUE(IsStored(b));
}

TEST_F(LineObjectTest, ConnectorsGoWithTheObjectsOfACreatorLeavingTheForm) {
  // A connector hanging by either end on an object of the leaving creator
  // would otherwise keep a pointer to a freed master.
  TPointMaker* leaving = MakePoints(stRectangle, 10, 10);
  TPointMaker* staying = MakePoints(stRectangle, 10, 10);
  TPointObj* doomed = AddPoint(leaving, 10, 20);
  TPointObj* kept = AddPoint(staying, 100, 50);
  TLineMaker* lines = MakeLines(stLine);
  TLineObj* bySecondEnd = AddLine(lines, {0, 0}, {0, 0});
  bySecondEnd->SetMaster(kept);
  bySecondEnd->SetMaster2(doomed);
  TLineObj* byFirstEnd = AddLine(lines, {0, 0}, {0, 0});
  byFirstEnd->SetMaster(doomed);
  byFirstEnd->SetMaster2(kept);
  TLineObj* free = AddLine(lines, {1, 2}, {3, 4});

  // Freeing the creator removes its objects, and with them both connectors, whether doomed is
  // their first or their second master.
  vx::plat::Free(leaving);
  EXPECT_FALSE(IsStored(bySecondEnd));
  EXPECT_FALSE(IsStored(byFirstEnd));
  EXPECT_TRUE(IsStored(kept));
  EXPECT_TRUE(IsStored(free));
  // Of the three lines only free remains, and the line creator's FInstance must read 1 after the
  // connectors are gone.
  EXPECT_EQ(lines->FGenerator->FInstance, 1);
}

TEST_F(LineObjectTest, AMasterStaysWhileAnUnselectedConnectorKeepsItsSlave) {
  // The connector keeps the slave it hangs on; the slave cannot stay behind
  // without the master it follows, whichever end the connector uses.
  for (bool secondEnd : {true, false}) {
    SCOPED_TRACE(secondEnd ? "second end" : "first end");
    TPointMaker* points = MakePoints(stRectangle, 10, 10);
    TPointObj* master = AddPoint(points, 10, 20);
    TPointObj* slave = AddPoint(points, 0, 0);
    // The slave follows the master, and the connector below hangs on the slave by the end chosen
    // for this round.
    slave->SetMaster(master);
    TPointObj* other = AddPoint(points, 100, 50);
    TLineObj* line = AddLine(MakeLines(stLine), {0, 0}, {0, 0});
    line->SetMaster(secondEnd ? other : slave);
    line->SetMaster2(secondEnd ? slave : other);

    // Only the master is selected: the unselected connector keeps the slave, and the slave in turn
    // keeps its master, with the link left intact and no marks left behind.
    master->Select(smSelect);
    Store->DeleteObjects();
    ASSERT_TRUE(IsStored(line));
    ASSERT_TRUE(IsStored(slave));
    EXPECT_TRUE(IsStored(master));
    EXPECT_EQ(slave->GetMaster(), master);
    EXPECT_EQ(Store->MarkCase()->Count(), 0);
  }
}

TEST_F(LineObjectTest, AConnectorIsCopiedOnlyWithBothItsMasters) {
  struct Case {
    bool SelectA, SelectB, LineStays;
  };
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TPointObj* b = AddPoint(points, 100, 50);
  TLineObj* line = Connector(a, b);
  // The connector is selected in every row and kept in the copy only when both masters are
  // selected too; with either master missing the copy link check drops it.
  for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                        Case{false, false, false}}) {
    Store->UnSelect(nullptr);
    line->Select(smSelect);
    if (c.SelectA) a->Select(smSelect);
    if (c.SelectB) b->Select(smSelect);
    Store->CheckLinks(invCopy);
    EXPECT_EQ(line->GetSelected(), c.LineStays) << c.SelectA << c.SelectB;
    EXPECT_EQ(a->GetSelected(), c.SelectA);  // masters are never pulled in
    EXPECT_EQ(b->GetSelected(), c.SelectB);
  }
  // An unselected connector does not join a copy of its masters.
  Store->UnSelect(nullptr);
  // The reverse also holds: selected masters do not pull an unselected connector into the copy.
  a->Select(smSelect);
  b->Select(smSelect);
  Store->CheckLinks(invCopy);
  EXPECT_FALSE(line->GetSelected());
}

// ---------------------------------------------------------------------------
// Hit tests

TEST_F(LineObjectTest, ALineIsFoundAlongItselfOnly) {
  struct Case {
    TCoordPnt P1, P2;
    TCoordPnt Click;
    bool Found;
  };
  // (10, 10)-(110, 60) has y = 10 + (x - 10) / 2: at x = 50 that is 30, a hit, while 40 is a miss;
  // at x = 109, y = 59.5 lies in the probe 109..110 by 59..60. For (0, 0)-(5, 100), x = 2.5 at y =
  // 50 lies in the probe at 2.
  for (const Case& c : {
           Case{{10, 10}, {110, 60}, {50, 30}, true},
           Case{{10, 10}, {110, 60}, {50, 40}, false},
           Case{{10, 10}, {110, 60}, {109, 59}, true},
           // A thin diagonal: its extent is widened, the line is where its points are.
           Case{{0, 0}, {5, 100}, {2, 50}, true},
           Case{{0, 0}, {5, 100}, {-5, 50}, false},  // where a diagonal of the extent would run
           Case{{0, 0}, {5, 100}, {7, 50}, false},
           Case{{0, 0}, {-5, 100}, {-3, 50}, true},
           Case{{0, 0}, {-5, 100}, {5, 50}, false},
           Case{{0, 0}, {100, -3}, {50, -2}, true},
           Case{{0, 0}, {100, -3}, {50, 5}, false},
           // Exactly on a 45-degree line the probe's corners lie on the line.
           Case{{0, 0}, {100, 100}, {50, 50}, true},
           Case{{0, 100}, {100, 0}, {50, 50}, true},
           Case{{0, 0}, {100, 100}, {50, 60}, false},
       }) {
    // A fresh line per case, so earlier lines do not answer the probe.
    TLineObj* line = AddLine(MakeLines(stLine), c.P1, c.P2);
    EXPECT_EQ(line->Found(Probe(c.Click.x, c.Click.y)), c.Found)
        << Name(c.P1) << "-" << Name(c.P2) << " at " << Name(c.Click);
  }
}

TEST_F(LineObjectTest, AClickOnTheMasterOfAnAttachedEndFindsTheMasterNotTheLine) {
  TPointMaker* points = MakePoints(stRectangle, 20, 20);
  TPointObj* a = AddPoint(points, 0, 0);
  TPointObj* b = AddPoint(points, 200, 180);
  TLineMaker* lines = MakeLines(stLine);
  TLineObj* attached = AddLine(lines, {0, 0}, {0, 0});
  attached->SetMaster(a);
  attached->SetMaster2(b);
  TLineObj* free = AddLine(lines, {0, 0}, {200, 180});
  for (TCoordPnt click : {TCoordPnt{10, 10}, TCoordPnt{202, 182}}) {
    // Both clicks land inside one of the 20 x 20 masters.
    EXPECT_TRUE(a->Found(Probe(click.x, click.y)) || b->Found(Probe(click.x, click.y)));
    // The attached line declines clicks on its masters so they reach the master, while the free
    // line along the same track still answers.
    EXPECT_FALSE(attached->Found(Probe(click.x, click.y))) << Name(click);
    EXPECT_TRUE(free->Found(Probe(click.x, click.y))) << Name(click);
  }
  // Between the masters the attached line is found as usual.
  EXPECT_TRUE(attached->Found(Probe(100, 90)));
}

// ---------------------------------------------------------------------------
// Sizing handles

struct HandleCase {
  // Handle is the expected SizingHandle after the hit test, Cursor the box's expected cursor and
  // Found the hit test's result.
  TShapetype Shape;
  TCoordPnt Click;
  TSizingHandle Handle;
  vx::plat::TCursor Cursor;
  bool Found;
};

// Each parameter is one shape and click on the line spanned in the test below.
class LineHandleTest : public LineObjectTest, public ::testing::WithParamInterface<HandleCase> {};

// Spanned from (10, 10) to (50, 30) on a left-top screen; three pixels of
// tolerance.
TEST_P(LineHandleTest, AClickFindsTheFirstHandleWithinTheFrame) {
  const HandleCase& c = GetParam();
  PixelView view;
  ActScaleSet = &view.Scale;
  // The temporary frame of 3 is the tolerance behind cases such as (52, 27), which lies within 3
  // of the corner (50, 30).
  ASSERT_EQ(view.Scale.GetTempFrame(), 3);
  TLineObj* line = SizingLine(c.Shape, {10, 10}, {50, 30});
  // The handle and cursor are preset to values no case expects, so each case proves Found rewrites
  // both, a miss included: it leaves szNone and the arrow.
  SizingHandle = szRotate;
  Box->SetCursor(vx::plat::crDefault);
  EXPECT_EQ(line->Found(Probe(c.Click.x, c.Click.y)), c.Found);
  EXPECT_EQ(SizingHandle, c.Handle);
  EXPECT_EQ(Box->Cursor(), c.Cursor);
}

// A line has handles at its two ends only, and (10, 30) is the extent's corner but off the line; a
// rectangle also has edge handles such as (12, 20) near x = 10; an ellipse has handles only at its
// edge midpoints.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LineHandleTest,
    ::testing::Values(
        HandleCase{stLine, {10, 10}, szX1Y1, vx::plat::crSizeNWSE, true},
        HandleCase{stLine, {52, 27}, szX2Y2, vx::plat::crSizeNWSE, true},
        HandleCase{stLine, {30, 20}, szNone, vx::plat::crArrow, true},
        HandleCase{stLine, {10, 30}, szNone, vx::plat::crArrow, false},
        HandleCase{stRectangle, {10, 10}, szX1Y1, vx::plat::crSizeNWSE, true},
        HandleCase{stRectangle, {11, 32}, szX1Y2, vx::plat::crSizeNESW, true},
        HandleCase{stRectangle, {52, 8}, szX2Y1, vx::plat::crSizeNESW, true},
        HandleCase{stRectangle, {50, 30}, szX2Y2, vx::plat::crSizeNWSE, true},
        HandleCase{stRectangle, {12, 20}, szVLine1, vx::plat::crSizeWE, true},
        HandleCase{stRectangle, {48, 20}, szVLine2, vx::plat::crSizeWE, true},
        HandleCase{stRectangle, {30, 12}, szHLine1, vx::plat::crSizeNS, true},
        HandleCase{stRectangle, {30, 28}, szHLine2, vx::plat::crSizeNS, true},
        HandleCase{stRectangle, {30, 20}, szNone, vx::plat::crArrow, true},
        HandleCase{stEllipse, {10, 20}, szVLine1, vx::plat::crSizeWE, true},
        HandleCase{stEllipse, {53, 17}, szVLine2, vx::plat::crSizeWE, true},
        HandleCase{stEllipse, {30, 10}, szHLine1, vx::plat::crSizeNS, true},
        HandleCase{stEllipse, {28, 31}, szHLine2, vx::plat::crSizeNS, true},
        HandleCase{stEllipse, {10, 10}, szNone, vx::plat::crArrow, false},   // corners are no handles
        HandleCase{stEllipse, {11, 13}, szNone, vx::plat::crArrow, false}));  // nor the edge lines

TEST_F(LineObjectTest, CornerCursorsFollowTheLineOnScreen) {
  struct Case {
    TOrigin Origin;
    TCoordPnt P2;
    vx::plat::TCursor Along;
  };
  // From (10, 10); the first end's handle shows the "along" cursor, the
  // corner (x1, y2) of a rectangle the other one.
  for (const Case& c : {Case{LeftTop, {50, 30}, vx::plat::crSizeNWSE}, Case{LeftTop, {50, -10}, vx::plat::crSizeNESW},
                        Case{LeftTop, {50, 10}, vx::plat::crSizeNWSE}, Case{LeftTop, {10, 50}, vx::plat::crSizeNESW},
                        Case{LeftBottom, {50, 30}, vx::plat::crSizeNESW},
                        Case{RightBottom, {50, 30}, vx::plat::crSizeNWSE}}) {
    // The view's origin decides which way the logical y axis points on screen.
    PixelView view(c.Origin, vx::plat::TPoint{100, 100});
    ActScaleSet = &view.Scale;
    TLineObj* line = SizingLine(stRectangle, {10, 10}, c.P2);
    // SizingHandles takes coordinates relative to the line's minimum corner: for (10, 10)-(50,
    // -10) MinY is -10, so the first end is at (0, 20).
    const TCoordPnt first{10 - line->GetMinX(), 10 - line->GetMinY()};
    ASSERT_TRUE(line->SizingHandles(first, smCheck));
    EXPECT_EQ(SizingHandle, szX1Y1);
    EXPECT_EQ(Box->Cursor(), c.Along) << int(c.Origin) << " " << Name(c.P2);
    const TCoordPnt x1y2{first.x, c.P2.y - line->GetMinY()};
    // When y2 equals y1 the corner (x1, y2) coincides with the first handle and would find that
    // one instead.
    if (c.P2.y != 10) {
      ASSERT_TRUE(line->SizingHandles(x1y2, smCheck));
      EXPECT_EQ(SizingHandle, szX1Y2);
      EXPECT_NE(Box->Cursor(), c.Along);
    }
  }
}

TEST_F(LineObjectTest, HandlesAreDrawnAsSquaresAndDrawingThemKeepsTheDrag) {
  struct Case {
    TShapetype Shape;
    std::vector<TCoordPnt> Inked, Blank;
  };
  // Inked points sit in each shape's handle squares; blank points are the centre and places where
  // a shape has no handle, such as an ellipse's corners.
  for (const Case& c :
       {Case{stLine, {{10, 10}, {12, 12}, {50, 30}, {47, 27}}, {{30, 20}, {50, 10}, {10, 30}}},
        Case{stRectangle, {{10, 10}, {50, 10}, {10, 30}, {50, 30}}, {{10, 20}, {30, 10}, {30, 20}}},
        Case{stEllipse, {{10, 20}, {50, 20}, {30, 10}, {30, 30}}, {{10, 10}, {50, 30}, {30, 20}}}}) {
    PixelView view;
    ActScaleSet = &view.Scale;
    TLineObj* line = SizingLine(c.Shape, {10, 10}, {50, 30});
    // The handles are drawn relative to the line's minimum corner; shifting the window origin
    // places them at their absolute view pixels.
    vx::plat::SetWindowOrgEx(view.DC, -line->GetMinX(), -line->GetMinY(), nullptr);
    // Black pen and solid black brush make the handles show as filled squares the checks can read.
    view.Canvas.GetPen().SetColor(clBlack);
    view.Canvas.GetBrush().SetColor(clBlack);
    view.Canvas.GetBrush().SetStyle(vx::plat::bsSolid);
    // Drawing with smShape returns false and leaves the held handle unchanged, so a repaint during
    // a drag does not end it.
    SizingHandle = szX2Y2;  // in the middle of a drag
    EXPECT_FALSE(line->SizingHandles(TCoordPnt{}, smShape));
    EXPECT_EQ(SizingHandle, szX2Y2);
    for (TCoordPnt p : c.Inked) EXPECT_EQ(view.Pixel(p.x, p.y), clBlack) << int(c.Shape) << " " << Name(p);
    for (TCoordPnt p : c.Blank) EXPECT_EQ(view.Pixel(p.x, p.y), clWhite) << int(c.Shape) << " " << Name(p);
  }
}

TEST_F(LineObjectTest, HandleDragsReshapeTheLine) {
  struct Case {
    TSizingHandle Handle;
    TCoordPnt P1, P2;
  };
  // (0, 0)-(40, 20) dragged by (3, 5).
  for (const Case& c : {Case{szX1Y1, {3, 5}, {40, 20}}, Case{szX2Y2, {0, 0}, {43, 25}}, Case{szX1Y2, {3, 0}, {40, 25}},
                        Case{szX2Y1, {0, 5}, {43, 20}}, Case{szVLine1, {3, 0}, {40, 20}}, Case{szVLine2, {0, 0}, {43, 20}},
                        Case{szHLine1, {0, 5}, {40, 20}}, Case{szHLine2, {0, 0}, {40, 25}},
                        Case{szRotate, {0, 0}, {40, 20}}, Case{szNone, {3, 5}, {43, 25}}}) {
    TLineObj* line = SizingLine(stRectangle, {0, 0}, {40, 20});
    SizingHandle = c.Handle;
    line->MovePos(TCoordPnt{3, 5});
    EXPECT_EQ(Ends(line), std::make_pair(c.P1, c.P2)) << int(c.Handle);
  }
  // Without sizing a held handle moves the whole line.
  TLineObj* plain = AddLine(MakeLines(stRectangle), {0, 0}, {40, 20});
  SizingHandle = szX2Y2;
  plain->MovePos(TCoordPnt{3, 5});
  EXPECT_EQ(Ends(plain), std::make_pair(TCoordPnt{3, 5}, TCoordPnt{43, 25}));
}

TEST_F(LineObjectTest, DragsKeepCirclesAndSquaresEqualSided) {
  struct Case {
    TShapetype Shape;
    TSizingHandle Handle;
    TCoordPnt Delta, P1, P2;
  };
  // From (0, 0)-(40, 40).
  for (const Case& c : {
           // The step of larger magnitude sets the size and the dragged corner's other coordinate
           // is placed to match: (1, 4) moves y1 to 4, making the size 36, so x1 becomes 40 - 36 =
           // 4.
           Case{stCircle, szX1Y1, {5, 2}, {5, 5}, {40, 40}},  // x step, then first y := 40 - 35
           Case{stCircle, szX1Y1, {1, 4}, {4, 4}, {40, 40}},
           Case{stSquare, szX2Y2, {3, 10}, {0, 0}, {50, 50}},
           Case{stSquare, szX2Y2, {-6, 2}, {0, 0}, {34, 34}},
           Case{stRoundSquare, szX1Y2, {-4, 1}, {-4, 0}, {40, 44}},
           Case{stSquare, szX1Y2, {1, -8}, {8, 0}, {40, 32}},
           Case{stSquare, szX2Y1, {2, -6}, {0, -6}, {46, 40}},
           Case{stCircle, szX2Y1, {-10, 3}, {0, 10}, {30, 40}},
           Case{stSquare, szVLine1, {10, 99}, {10, 0}, {40, 30}},
           Case{stSquare, szVLine2, {-5, 0}, {0, 0}, {35, 35}},
           Case{stCircle, szHLine1, {0, 8}, {0, 8}, {32, 40}},
           Case{stCircle, szHLine2, {7, -10}, {0, 0}, {30, 30}},
       }) {
    // Each case starts from a fresh 40 x 40 shape.
    TLineObj* line = SizingLine(c.Shape, {0, 0}, {40, 40});
    SizingHandle = c.Handle;
    line->MovePos(c.Delta);
    EXPECT_EQ(Ends(line), std::make_pair(c.P1, c.P2)) << int(c.Shape) << " " << int(c.Handle) << " " << Name(c.Delta);
    // Whatever the handle and delta, the result stays equal-sided.
    EXPECT_EQ(line->GetWidth(), line->GetHeight());
  }
}

// ---------------------------------------------------------------------------
// Turning and copying positions

TEST_F(LineObjectTest, RotateTurnsTheFreeEndsAndKeepsTheAngle) {
  TLineMaker* lines = MakeLines(stRectangle, TGeneratorOptions{goRotation});
  TLineObj* line = AddLine(lines, {10, 0}, {20, 0});
  line->SetAlphaPlain(5);
  // Turning by Pi / 2 about the origin takes (10, 0) to (0, 10) and (20, 0) to (0, 20); the stored
  // angle stays 5, so Rotate moves only the points.
  line->Rotate(TCoordPnt{0, 0}, Pi / 2);
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{0, 10}, TCoordPnt{0, 20}));
  EXPECT_EQ(line->GetAlphaPlain(), 5);

  TPointObj* master = AddPoint(MakePoints(stRectangle, 10, 10), 10, 0);
  TLineObj* attached = AddLine(lines, {0, 0}, {20, 0});
  // The attached first end stays at its master (10, 0) while the free second end (20, 0) is turned
  // by Pi to (-20, 0).
  attached->SetMaster(master);
  attached->Rotate(TCoordPnt{0, 0}, Pi);
  EXPECT_EQ(Ends(attached), std::make_pair(TCoordPnt{10, 0}, TCoordPnt{-20, 0}));
  // A NaN angle leaves both points where they were.
  attached->Rotate(TCoordPnt{0, 0}, std::nan(""));
  EXPECT_EQ(Ends(attached), std::make_pair(TCoordPnt{10, 0}, TCoordPnt{-20, 0}));
}

TEST_F(LineObjectTest, AssignPosCopiesFreeEndsAndOnlyTheOffsetsOfAttachedOnes) {
  TLineMaker* lines = MakeLines(stLine);
  TLineObj* source = AddLine(lines, {1, 2}, {3, 4});
  // Non-zero offsets in the second-point record show whether AssignPos copies them.
  source->Pos2Record().RelX = 11;
  source->Pos2Record().RelY = 12;

  TLineObj* target = AddLine(lines, {0, 0}, {0, 0});
  // A free target takes both points and the offsets.
  target->AssignPos(source);
  EXPECT_EQ(Ends(target), std::make_pair(TCoordPnt{1, 2}, TCoordPnt{3, 4}));
  EXPECT_EQ(target->GetPos2Record().RelX, 11);

  TPointObj* master = AddPoint(MakePoints(stRectangle, 10, 10), 50, 60);
  TLineObj* attached = AddLine(lines, {0, 0}, {0, 0});
  attached->SetMaster2(master);
  // An attached second end keeps its master and so its position (50, 60), taking over only the
  // offsets; the free first end takes (1, 2).
  attached->AssignPos(source);
  EXPECT_EQ(attached->GetMaster2(), master);
  EXPECT_EQ(Ends(attached), std::make_pair(TCoordPnt{1, 2}, TCoordPnt{50, 60}));
  EXPECT_EQ(attached->GetPos2Record().RelY, 12);

  // A point object as the source gives the first point only.
  TPointObj* point = AddPoint(MakePoints(stRectangle, 10, 10), 7, 8);
  // With a point object as the source only the first point changes; the second keeps (3, 4) from
  // the earlier assignment.
  target->AssignPos(point);
  EXPECT_EQ(Ends(target), std::make_pair(TCoordPnt{7, 8}, TCoordPnt{3, 4}));
}

TEST_F(LineObjectTest, LineCreatorsMakeLineObjects) {
  // The line's class record inherits from the point object's, and a line creator's objects are
  // exactly TLineObj.
  EXPECT_TRUE(TLineObj::StaticClass().InheritsFrom(TPointObj::StaticClass()));
  // The object is never added to the store, so the unique_ptr owns and frees it.
  std::unique_ptr<TvxObject> obj(MakeLines(stLine)->CreateObject());
  EXPECT_NE(dynamic_cast<TLineObj*>(obj.get()), nullptr);
  EXPECT_EQ(&obj->ClassType(), &TLineObj::StaticClass());
}

// ---------------------------------------------------------------------------
// Persistence

class LinePersistTest : public LineObjectTest {
protected:
  void SetUp() override {
    LineObjectTest::SetUp();
    // Each test starts from the file header SetFileHeader writes.
    SetFileHeader();
  }
  void TearDown() override {
    // The paste table and a version set by ReadingVersion would otherwise carry over into the next
    // test.
    PasteTable = nullptr;
    SetFileHeader();
    LineObjectTest::TearDown();
  }
  // Persists the object in the given mode into a fresh stream and returns the bytes.
  Bytes Saved(TvxObject& Obj, TPstMode Mode = pstSave) {
    TMemoryStream s;
    Obj.Persist(&s, Mode);
    return s.Bytes();
  }
  // Reads a record (creator number first) into a new object of Creator.
  TLineObj* Loaded(TvxCreator* Creator, const Bytes& Record) {
    TMemoryStream s;
    Fill(s, Record);
    // Skips the two bytes of the creator number, which the creator's object reads without.
    s.SetPosition(2);
    auto* line = dynamic_cast<TLineObj*>(Creator->CreateObject());
    EXPECT_NE(line, nullptr);
    line->LoadFromStream(&s);
    // The record must be consumed exactly, no byte left over.
    EXPECT_EQ(s.Remaining(), 0);
    // Added to the store like any object read from a file.
    Store->Add(line, 0);
    return line;
  }
  // The header holds the version to read as its negative.
  static void ReadingVersion(std::int32_t V) { FileHeader.Vexalith = static_cast<std::int16_t>(-V); }
};

TEST_F(LinePersistTest, TheSecondPointFollowsThePointRecordAndRoundTrips) {
  TLineMaker* lines = MakeLines(stLine, TGeneratorOptions{goRotation});
  TLineObj* line = AddLine(lines, {300, -20}, {-5, 70000});
  line->SetAlphaPlain(1234);
  line->Pos2Record().RelX = 3;
  line->Pos2Record().RelY = -2;
  const Bytes bytes = Saved(*line);
  // 40 bytes: the point record, the angle at bytes 22..23, then the second point as two 32-bit
  // coordinates (70000 needs more than 16 bits), two 16-bit offsets and four zero bytes.
  ASSERT_EQ(bytes.size(), 40u);
  EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.begin() + 24), Le16(1234));
  EXPECT_EQ(Bytes(bytes.begin() + 24, bytes.end()),
            Cat({Le32(std::uint32_t(-5)), Le32(70000), Le16(3), Le16(std::uint16_t(-2)), Le32(0)}));
  // For a free line the copy record is identical to the saved one.
  EXPECT_EQ(Saved(*line, pstCopy), bytes);
  EXPECT_EQ(TLineObj::RecordBytes(pstSave), 40);

  TLineObj* loaded = Loaded(lines, bytes);
  EXPECT_EQ(Ends(loaded), std::make_pair(TCoordPnt{300, -20}, TCoordPnt{-5, 70000}));
  EXPECT_EQ(loaded->GetAlphaPlain(), 1234);
  EXPECT_EQ(loaded->GetPos2Record().RelY, -2);
  // A free line has nothing to connect after loading.
  EXPECT_FALSE(loaded->State.Contains(isConnect));
}

TEST_F(LinePersistTest, AttachedEndsAreSavedAsTheirMastersIdentitiesAndConnectedAfterLoading) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TPointObj* b = AddPoint(points, 100, 50);
  TLineMaker* lines = MakeLines(stLine);
  TLineObj* line = AddLine(lines, {0, 0}, {0, 0});
  line->SetMaster(a);
  line->SetMaster2(b);
  const Bytes bytes = Saved(*line);
  ASSERT_EQ(bytes.size(), 40u);
  // An attached end is stored as its master's class number and object id, in place of the
  // coordinates.
  EXPECT_EQ(Bytes(bytes.begin() + 6, bytes.begin() + 10), Cat({Le16(std::uint16_t(a->ClassNr())), Le16(a->GetObjID())}));
  EXPECT_EQ(Bytes(bytes.begin() + 24, bytes.end()),
            Cat({Le16(std::uint16_t(b->ClassNr())), Le16(b->GetObjID()), Le32(0), Le32(0), Le32(0)}));

  TLineObj* loaded = Loaded(lines, bytes);
  // After loading the ends are marked for connecting, but the masters are not yet resolved; the
  // limits must still be computable in between.
  EXPECT_TRUE(loaded->State.Contains(isConnect));
  EXPECT_TRUE(loaded->State.Contains(isP2Slave));
  EXPECT_EQ(loaded->GetMaster2(), nullptr);  // not resolved yet
  EXPECT_NO_THROW(loaded->GetLimits());
  // Saved again before the connect pass, the stored identities stay.
  const Bytes again = Saved(*loaded);
  EXPECT_EQ(Bytes(again.begin() + 6, again.end()), Bytes(bytes.begin() + 6, bytes.end()));

  // Connect resolves the identities through the store, clears isConnect, and the ends then follow
  // the masters.
  loaded->Connect(Store);
  EXPECT_FALSE(loaded->State.Contains(isConnect));
  EXPECT_EQ(loaded->GetMaster(), a);
  EXPECT_EQ(loaded->GetMaster2(), b);
  b->SetPos(TCoordPnt{-1, -2});
  EXPECT_EQ(Ends(loaded), std::make_pair(TCoordPnt{10, 20}, TCoordPnt{-1, -2}));
}

TEST_F(LinePersistTest, AConnectorWhoseSecondMasterIsMissingIsFreeAtItsOffset) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TLineMaker* lines = MakeLines(stLine);
  const std::uint16_t linked = StateMask(isVisible) | StateMask(isP1Slave) | StateMask(isP2Slave);
  // The first end names a; the second names object 999 of the point creator, which does not exist,
  // with offsets (-12, 34).
  const Bytes record = Cat({Le16(std::uint16_t(lines->ComponentIndex())), Le16(0x0055), Le16(linked),
                            Le16(std::uint16_t(a->ClassNr())), Le16(a->GetObjID()), Le32(0), Le32(0), Le32(0),
                            Le16(0),                                                        // angle
                            Le16(std::uint16_t(points->ComponentIndex())), Le16(999), Le32(0),  // no such object
                            Le16(std::uint16_t(-12)), Le16(34), Le32(0)});
  TLineObj* line = Loaded(lines, record);
  // The missing master releases the second end: its flag clears, the getter answers the line, and
  // its offsets become its position.
  line->Connect(Store);
  EXPECT_EQ(line->GetMaster(), a);
  EXPECT_FALSE(line->State.Contains(isP2Slave));
  EXPECT_FALSE(line->State.Contains(isConnect));
  EXPECT_EQ(line->GetMaster2(), line);
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{10, 20}, TCoordPnt{-12, 34}));
}

TEST_F(LinePersistTest, ALineHangingOnItselfInAFileBecomesFree) {
  TLineMaker* lines = MakeLines(stLine);
  const std::uint16_t nr = std::uint16_t(lines->ComponentIndex());
  // The first-point field names this very line by creator number and id 77, with offsets (5, 6);
  // the second point is free at (40, 50).
  const Bytes record = Cat({Le16(nr), Le16(77), Le16(StateMask(isVisible) | StateMask(isP1Slave)), Le16(nr), Le16(77),
                            Le32(0), Le16(5), Le16(6), Le32(0), Le16(0), Le32(40), Le32(50), Le32(0), Le32(0)});
  TLineObj* line = Loaded(lines, record);
  // Connecting refuses a line as its own first master and frees that end at its offsets.
  line->Connect(Store);
  EXPECT_FALSE(line->State.Contains(isP1Slave));
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{5, 6}, TCoordPnt{40, 50}));
  // Extent computations still work on the freed line.
  EXPECT_NO_THROW(line->GetMaxLimits());
}

TEST_F(LinePersistTest, PastedConnectorsFollowThePastedCopiesOrAreDropped) {
  TPointMaker* points = MakePoints(stRectangle, 10, 10);
  TPointObj* a = AddPoint(points, 10, 20);
  TPointObj* b = AddPoint(points, 100, 50);
  TLineObj* line = Connector(a, b);

  TMemoryStream clip;
  // The copy records go in the order a, b, line, so the pasted connector follows both masters in
  // the clipboard.
  a->Persist(&clip, pstCopy);
  b->Persist(&clip, pstCopy);
  line->Persist(&clip, pstCopy);
  std::vector<TvxObject*> pasted = Paste(clip);
  ASSERT_EQ(pasted.size(), 3u);
  auto* copy = dynamic_cast<TLineObj*>(pasted[2]);
  ASSERT_NE(copy, nullptr);
  // The pasted connector is linked to the pasted copies, not to the originals.
  EXPECT_EQ(copy->GetMaster(), pasted[0]);
  EXPECT_EQ(copy->GetMaster2(), pasted[1]);
  EXPECT_FALSE(copy->State.Contains(isDeleted));
  // Moving the pasted b moves the copy's second end and leaves the original connector untouched.
  pasted[1]->SetPos(TCoordPnt{7, 8});
  EXPECT_EQ(copy->GetPos2(), (TCoordPnt{7, 8}));
  EXPECT_EQ(line->GetPos2(), (TCoordPnt{100, 50}));

  // Pasted without its second master the connector goes at the next deletion.
  TMemoryStream partial;
  a->Persist(&partial, pstCopy);
  line->Persist(&partial, pstCopy);
  // Without b in the clipboard the pasted connector is marked deleted, its second end released and
  // nothing left to connect.
  pasted = Paste(partial);
  ASSERT_EQ(pasted.size(), 2u);
  auto* orphan = dynamic_cast<TLineObj*>(pasted[1]);
  ASSERT_NE(orphan, nullptr);
  EXPECT_TRUE(orphan->State.Contains(isDeleted));
  EXPECT_FALSE(orphan->State.Contains(isP2Slave));
  EXPECT_FALSE(orphan->State.Contains(isConnect));
  // The orphan's limits are still computable until it is removed.
  EXPECT_NO_THROW(orphan->GetLimits());
}

TEST_F(LinePersistTest, FilesBeforeFormat2000HoldFourMoreBytesAfterEachPoint) {
  TLineMaker* lines = MakeLines(stLine);
  ReadingVersion(0x1900);  // 32-bit numbers, extra position bytes, no angle
  // A 32-bit id and 32-bit coordinates, each point followed by three more 32-bit words, and two
  // trailing bytes that belong to the next record; this record has no creator number, so reading
  // starts at byte 0.
  const Bytes record = Cat({Le32(7), Le16(StateMask(isVisible)), Le32(50), Le32(60), Le32(0), Le32(0), Le32(0xDEAD),
                            Le32(80), Le32(90), Le32(0), Le32(0), Le32(0xBEEF), Le16(0x1234)});
  TMemoryStream s;
  Fill(s, record);
  // For this version the record size excludes the two bytes of the next record.
  EXPECT_EQ(TLineObj::RecordBytes(pstLoad), std::int64_t(record.size()) - 2);
  std::unique_ptr<TvxObject> obj(lines->CreateObject());
  obj->LoadFromStream(&s);
  auto* line = static_cast<TLineObj*>(obj.get());
  EXPECT_EQ(line->GetObjID(), 7);
  EXPECT_EQ(Ends(line), std::make_pair(TCoordPnt{50, 60}, TCoordPnt{80, 90}));
  EXPECT_EQ(s.Remaining(), 2);  // the next record is left alone
}

TEST_F(LinePersistTest, ATruncatedRecordRaisesAndChangesNothing) {
  TLineMaker* lines = MakeLines(stLine, TGeneratorOptions{goRotation});
  TLineObj* source = AddLine(lines, {300, -20}, {40, 50});
  source->SetAlphaPlain(1234);
  const Bytes bytes = Saved(*source);

  TLineObj* target = AddLine(lines, {5, 6}, {7, 8});
  target->SetAlphaPlain(77);
  target->State.Include(isUserMark);
  const std::uint16_t id = target->GetObjID();
  const TIndividualState state = target->State;
  // Cut in the base record, in the angle and in the second point.
  for (std::size_t keep : {std::size_t{2}, std::size_t{22}, std::size_t{24}, std::size_t{31}, std::size_t{39}}) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(keep));
    s.SetPosition(2);
    // Each cut must raise EReadError, not load part of the record.
    EXPECT_THROW(target->Persist(&s, pstLoad), vx::plat::EReadError) << keep;
    // Points, angle, id and state, the user mark included, keep their values from before the
    // failed load.
    EXPECT_EQ(Ends(target), std::make_pair(TCoordPnt{5, 6}, TCoordPnt{7, 8})) << keep;
    EXPECT_EQ(target->GetAlphaPlain(), 77) << keep;
    EXPECT_EQ(target->GetObjID(), id) << keep;
    EXPECT_EQ(target->State, state) << keep;
    // The stream position goes back to 2, where the read began.
    EXPECT_EQ(s.GetPosition(), 2) << keep;
  }
}

}  // namespace
}  // namespace vx::testing
