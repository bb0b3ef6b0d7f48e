// TvxObject: identity, positions and slaves, limits, hit tests, shape
// regions, moves, involvement in moves and deletions, the free procedures,
// and the drawing pipeline painted onto a raster device context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/vxprocs.h"
#include "object_fixture.h"
#include "platform/core/exceptions.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "store/caplist.h"
#include "surface/grid.h"
#include "surface/shadows.h"

namespace vx::testing {
namespace {

using vx::plat::TColor;
using vx::plat::TPoint;
using vx::plat::TRect;

// A raster device context of its own with a canvas and a mapping on it: one
// logical unit is 1 mm drawn at 1:2 on a 96-dpi device (1.875 pixels), the
// origin at device (20, 280) and y running upwards.
struct RasterView {
  // The members are built in their order here: DC, then Canvas, then Scale, which needs &Canvas.
  // The constructor attaches the DC to the canvas before the mapping is set on it.
  vx::plat::HDC DC;
  vx::plat::TCanvas Canvas;
  TScaleSetting Scale{&Canvas};

  explicit RasterView(TOrigin Origin = LeftBottom) : DC(vx::plat::CreateRasterDC(400, 300)) {
    Canvas.SetHandle(DC);
    Scale.SetPixPerM(3750);
    Scale.SetMinUnit(mm);
    // 3750 pixels per metre is 3.75 per mm, halved by the 0.5 scale to the 1.875 pixels per unit
    // given above.
    Scale.SetScale(0.5);
    Scale.SetOrigin(Origin);
    Scale.SetVPOrg(TPoint{20, 280});
    Scale.SetMap(DC);
  }
  // The global ActScaleSet is reset only if it still points at this mapping, so no test is left
  // with a dangling pointer. The canvas lets go of the DC before the DC is deleted.
  ~RasterView() {
    if (ActScaleSet == &Scale) ActScaleSet = nullptr;
    Canvas.SetHandle(nullptr);
    vx::plat::DeleteDC(DC);
  }

  // Where the mapping puts a logical point (window origin at 0, 0).
  TPoint ToDevice(TPoint P) const {
    // Maps through the DC's current window origin, so callers take device rectangles before any
    // drawing moves that origin.
    vx::plat::LPtoDP(DC, &P, 1);
    return P;
  }
  // The device rectangle the mapping gives an object's limits, normalised.
  TRect DeviceRect(TvxObject& Obj) const {
    // With y running upwards, the limits' Max maps to a smaller device y than Min. RectDirection
    // puts the rectangle back in Left < Right, Top < Bottom order.
    const TLimRec L = Obj.GetLimits();
    const TPoint a = ToDevice(L.Min());
    const TPoint b = ToDevice(L.Max());
    TRect r{a.x, a.y, b.x, b.y};
    RectDirection(r);
    return r;
  }
  // The colour of a device pixel.
  TColor Pixel(int X, int Y) const {
    int w = 0, h = 0, stride = 0;
    const std::uint32_t* px = vx::plat::RasterPixels(DC, &w, &h, &stride);
    // Points outside the raster, or a DC with no pixel buffer, read as clNone, so probes near the
    // edge fail a comparison instead of reading out of bounds.
    if (!px || X < 0 || Y < 0 || X >= w || Y >= h) return vx::plat::clNone;
    const std::uint32_t rgb = px[static_cast<std::ptrdiff_t>(Y) * stride + X];
    // The raster holds 0x00RRGGBB while TColor holds 0x00BBGGRR, so red and blue swap: a pure red
    // pixel 0xFF0000 becomes 0x0000FF, the red used by the drawing tests.
    return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  }
  TPoint WindowOrigin() const {
    TPoint p{};
    vx::plat::GetWindowOrgEx(DC, &p);
    return p;
  }
};

// ---------------------------------------------------------------------------
// Identity

TEST_F(ObjectTest, CountsItselfInItsGeneratorAndNumbersFromTheSharedCounter) {
  // FInstance counts the Rects generator's live objects: two Adds raise it by two, and Erase takes
  // one off. Rects and Smalls share counter number 0, so their object numbers form one sequence a,
  // a + 1, a + 2.
  const std::uint16_t before = Rects->FGenerator->FInstance;
  TRectObj* a = Add(Rects, 0, 0);
  TRectObj* b = Add(Rects, 0, 0);
  TRectObj* c = Add(Smalls, 0, 0);  // same counter number 0: one sequence
  EXPECT_EQ(Rects->FGenerator->FInstance, before + 2);
  EXPECT_EQ(b->GetObjID(), a->GetObjID() + 1);
  EXPECT_EQ(c->GetObjID(), b->GetObjID() + 1);
  EXPECT_EQ(a->ClassNr(), Rects->ComponentIndex());
  EXPECT_EQ(c->ClassNr(), Smalls->ComponentIndex());

  Store->Erase(a);
  EXPECT_EQ(Rects->FGenerator->FInstance, before + 1);
}

// A positive creator tag, here 5, becomes the divisor. A tag of -3 falls back to RoundRectX3, as
// does the tag from before it was set.
TEST_F(ObjectTest, RoundRectDivisorIsTheCreatorsTagWhenPositive) {
  TRectObj* a = Add(Rects, 0, 0);
  EXPECT_EQ(a->GetDRoundRect(), RoundRectX3);
  Rects->SetTag(5);
  EXPECT_EQ(a->GetDRoundRect(), 5);
  Rects->SetTag(-3);
  EXPECT_EQ(a->GetDRoundRect(), RoundRectX3);
}

// ---------------------------------------------------------------------------
// Positions and slaves

TEST_F(ObjectTest, SlavesFollowTheirMastersThroughChains) {
  // Each slave adds its offset to its master's position: s1 = (100 + 5, 200 - 3) = (105, 197), s2
  // = (105 - 10, 197 + 7) = (95, 204). After the master moves to (0, 0), s2 is (5 - 10, -3 + 7) =
  // (-5, 4).
  TRectObj* master = Add(Rects, 100, 200);
  TRectObj* s1 = AddSlave(Smalls, master, 5, -3);
  TRectObj* s2 = AddSlave(Smalls, s1, -10, 7);
  EXPECT_EQ(s1->GetPos(), (TCoordPnt{105, 197}));
  EXPECT_EQ(s2->GetPos(), (TCoordPnt{95, 204}));
  EXPECT_EQ(s2->GetMaster(), s1);
  EXPECT_EQ(master->GetMaster(), master);

  master->SetPos(TCoordPnt{0, 0});
  EXPECT_EQ(s2->GetPos(), (TCoordPnt{-5, 4}));

  // SetPos, SetX and SetY on a slave store the new value as its offset and leave the master where
  // it is.
  s1->SetPos(TCoordPnt{50, 60});  // stored as an offset; the master stays
  EXPECT_EQ(s1->GetPosRecord().RelX, 50);
  EXPECT_EQ(s1->GetPosRecord().RelY, 60);
  EXPECT_EQ(master->GetPos(), (TCoordPnt{0, 0}));
  s1->SetX(-40);
  s1->SetY(1);
  EXPECT_EQ(s1->GetPosRecord().RelX, -40);
  EXPECT_EQ(s1->GetPosRecord().RelY, 1);
}

// A point slave changes neither x, y nor RelX through any setter, the world-coordinate ones
// included, and keeps its master.
TEST_F(ObjectTest, PointSlavesIgnoreEveryPositionChange) {
  TRectObj* master = Add(Rects, 100, 200);
  TRectObj* p = Add(Smalls, 7, 8);
  p->PosRecord().ConObj = master;
  p->State.Include(isP1Slave);
  const TPos before = p->GetPosRecord();
  p->SetX(1);
  p->SetY(2);
  p->SetPos(TCoordPnt{3, 4});
  p->SetX_World(5.0);
  p->SetY_World(6.0);
  EXPECT_EQ(p->GetPosRecord().x, before.x);
  EXPECT_EQ(p->GetPosRecord().y, before.y);
  EXPECT_EQ(p->GetPosRecord().RelX, before.RelX);
  EXPECT_EQ(p->GetMaster(), master);
}

// The handler's point replaces the master's as the origin: (1000 + 5, 2000 - 3). It runs once per
// coordinate, hence two calls for one GetPos.
TEST_F(ObjectTest, ReferencePointHandlerMovesTheOriginOfSlaveOffsets) {
  TRectObj* master = Add(Rects, 100, 200);
  TRectObj* s = AddSlave(Smalls, master, 5, -3);
  int calls = 0;
  Smalls->OnCalcRefPoint = [&](TvxObject*, TCoordPnt& P) {
    ++calls;
    P = TCoordPnt{1000, 2000};
  };
  EXPECT_EQ(s->GetPos(), (TCoordPnt{1005, 1997}));
  EXPECT_EQ(calls, 2);  // asked anew for every coordinate
  // SetX also measures from the handler's point: 1010 - 1000 = 10.
  s->SetX(1010);
  EXPECT_EQ(s->GetPosRecord().RelX, 10);
  EXPECT_EQ(s->GetXRef(), 1010);

  // SetPos measures from the master's point, not from the handler's.
  s->SetPos(TCoordPnt{110, 0});
  // Measured from the master at (100, 200): 110 - 100 = 10 and 0 - 200 = -200.
  EXPECT_EQ(s->GetPosRecord().RelX, 10);
  EXPECT_EQ(s->GetPosRecord().RelY, -200);

  // A handler that leaves the point alone measures from the master's point.
  Smalls->OnCalcRefPoint = [](TvxObject*, TCoordPnt&) {};
  EXPECT_EQ(s->GetPos(), (TCoordPnt{110, 0}));
}

TEST_F(ObjectTest, WorldCoordinatesGoThroughTheActiveMapping) {
  TRectObj* master = Add(Rects, 100, 200);
  TRectObj* s = AddSlave(Smalls, master, 0, 0);
  EXPECT_DOUBLE_EQ(master->GetX_World(), ActScaleSet->LogToWorld(100));
  master->SetX_World(ActScaleSet->LogToWorld(300));
  EXPECT_EQ(master->GetX(), 300);
  // The world value converts back to 250 logical units, which a slave stores as the offset 250 -
  // 200 = 50 from its master.
  s->SetY_World(ActScaleSet->LogToWorld(250));
  EXPECT_EQ(s->GetPosRecord().RelY, 50);
  EXPECT_EQ(s->GetY(), 250);
}

TEST_F(ObjectTest, WorldCoordinatesWithoutAMappingRaiseAndChangeNothing) {
  TRectObj* master = Add(Rects, 100, 200);
  TRectObj* s = AddSlave(Smalls, master, 3, 4);
  // Without an active mapping every world getter and setter raises, and neither object moves.
  ActScaleSet = nullptr;
  EXPECT_THROW(master->GetX_World(), vx::plat::Exception);
  EXPECT_THROW(master->GetY_World(), vx::plat::Exception);
  EXPECT_THROW(master->SetX_World(1.0), vx::plat::Exception);
  EXPECT_THROW(s->SetY_World(1.0), vx::plat::Exception);
  EXPECT_EQ(master->GetPos(), (TCoordPnt{100, 200}));
  EXPECT_EQ(s->GetPos(), (TCoordPnt{103, 204}));
}

TEST_F(ObjectTest, AssignPosCopiesTheWholeRecordOnlyToFreeObjects) {
  TRectObj* master = Add(Rects, 100, 200);
  TRectObj* source = AddSlave(Smalls, master, 11, 12);
  TRectObj* other = Add(Rects, 5, 5);
  TRectObj* slave = AddSlave(Smalls, other, 0, 0);

  // A slave takes over only the source's offsets (11, 12) and applies them to its own master at
  // (5, 5): (16, 17).
  slave->AssignPos(source);  // keeps its own master
  EXPECT_EQ(slave->GetMaster(), other);
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{16, 17}));

  TRectObj* target = Add(Rects, 0, 0);
  TRectObj* freeSource = Add(Rects, 31, -32);
  freeSource->PosRecord().RelX = 9;
  // A free target copies the whole position record, RelX 9 included.
  target->AssignPos(freeSource);
  EXPECT_EQ(target->GetPos(), (TCoordPnt{31, -32}));
  EXPECT_EQ(target->GetPosRecord().RelX, 9);
}

// ---------------------------------------------------------------------------
// Moving

TEST_F(ObjectTest, SlaveOffsetsWrapAtSixteenBits) {
  // Offsets are 16-bit, so 32767 + 1 wraps to -32768 and -32768 - 1 wraps to 32767.
  TRectObj* master = Add(Rects, 0, 0);
  TRectObj* s = AddSlave(Smalls, master, 32767, -32768);
  s->MovePos(TCoordPnt{1, -1});
  EXPECT_EQ(s->GetPosRecord().RelX, -32768);
  EXPECT_EQ(s->GetPosRecord().RelY, 32767);
}

TEST_F(ObjectTest, MovePosHonoursTheAxisOptions) {
  struct Case {
    TGeneratorOptions Options;
    TCoordPnt Expected;
  };
  const Case cases[] = {
      {{}, {15, 27}},
      {TGeneratorOptions{goNoHorzMove}, {10, 27}},
      {TGeneratorOptions{goNoVertMove}, {15, 20}},
      {TGeneratorOptions{goNoHorzMove, goNoVertMove}, {10, 20}},
  };
  // The start is (10, 20) and the move (5, 7). goNoHorzMove drops the x part, goNoVertMove the y
  // part.
  for (const Case& c : cases) {
    Rects->FGenerator->FOptions = c.Options;
    TRectObj* obj = Add(Rects, 10, 20);
    obj->MovePos(TCoordPnt{5, 7});
    EXPECT_EQ(obj->GetPos(), c.Expected) << "options " << c.Options.Bits();
  }
}

// StartMove marks the active mapping as moving objects, and isCantMove blocks MovePos until
// EndMove. EndMove clears both, so the next move goes through.
TEST_F(ObjectTest, CantMoveHoldsUntilEndMove) {
  TRectObj* obj = Add(Rects, 10, 20);
  obj->State.Include(isCantMove);
  obj->StartMove();
  obj->MovePos(TCoordPnt{5, 5});
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{10, 20}));
  EXPECT_TRUE(ActScaleSet->State.Contains(scMovingObjects));
  obj->EndMove();
  EXPECT_FALSE(obj->State.Contains(isCantMove));
  EXPECT_FALSE(ActScaleSet->State.Contains(scMovingObjects));
  obj->MovePos(TCoordPnt{5, 5});
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{15, 25}));
}

// ---------------------------------------------------------------------------
// Limits and hit tests

TEST_F(ObjectTest, MaxLimitsGrowByShadowAndPen) {
  // Each side grows by its axis's shadow offset plus 6 for the 2-wide pen. x grows by 4 + 6 = 10
  // (10 → 0, 50 → 60) and y by 6 + 6 = 12 (10 → -2, 30 → 42).
  TRectObj* obj = Add(Rects, 10, 10);  // limits (10, 10, 50, 30)
  Rects->FGenerator->FOptions = TGeneratorOptions{goShadows};
  Box->Shadows()->FdX = 4;
  Box->Shadows()->FdY = 6;
  Rects->FGenerator->GetPen()->SetWidth(2);
  EXPECT_EQ(obj->GetMaxLimits(), LimRec(0, -2, 60, 42));

  // A negative offset shrinks the margin.
  Box->Shadows()->FdX = -2;
  Box->Shadows()->FdY = -2;
  EXPECT_EQ(obj->GetMaxLimits(), LimRec(6, 6, 54, 34));
}

// While sizing, the mapping's temporary frame t replaces shadow offsets of 1 and 2, being larger
// than both, so every side grows by t + 6.
TEST_F(ObjectTest, SizingFrameReplacesSmallerShadowOffsets) {
  TRectObj* obj = Add(Rects, 10, 10);
  Rects->FGenerator->FOptions = TGeneratorOptions{goShadows};
  Box->Shadows()->FdX = 1;
  Box->Shadows()->FdY = 2;
  Rects->FGenerator->GetPen()->SetWidth(2);
  obj->SetSizing(true);
  const std::int32_t t = ActScaleSet->GetTempFrame();
  ASSERT_GT(t, 2);
  EXPECT_EQ(obj->GetMaxLimits(), LimRec(10 - t - 6, 10 - t - 6, 50 + t + 6, 30 + t + 6));
}

// The 40 x 20 object at (10, 10) grows by 3 with the 1-wide pen. Points and limit rectangles on
// that border count as hits: (7, 33) is a corner, and (53, 33) touches one.
TEST_F(ObjectTest, CheckFrameTestsPointsAndOverlapsWithBordersIncluded) {
  TRectObj* obj = Add(Rects, 10, 10);  // outer limits (7, 7, 53, 33) with a 1-wide pen
  ASSERT_EQ(obj->GetMaxLimits(), LimRec(7, 7, 53, 33));

  const TCoordPnt inside{7, 33}, outside{6, 20};
  EXPECT_TRUE(obj->CheckFrame(&inside, cfPoint));
  EXPECT_FALSE(obj->CheckFrame(&outside, cfPoint));

  const TLimRec touching = LimRec(53, 33, 60, 40), beside = LimRec(54, 10, 60, 20);
  EXPECT_TRUE(obj->CheckFrame(&touching, cfLimRec));
  EXPECT_FALSE(obj->CheckFrame(&beside, cfLimRec));

  struct RectCase {
    TOrigin Origin;
    TCoordRect R;
    bool Hit;
  };
  // Screen-oriented rectangles: with a right / bottom origin Left / Top hold
  // the larger logical values.
  const RectCase cases[] = {
      {LeftTop, {0, 0, 7, 7}, true},          {LeftTop, {0, 0, 6, 40}, false},
      {LeftTop, {20, 20, 30, 25}, true},      {RightBottom, {7, 7, 0, 0}, true},
      {RightBottom, {60, 40, 40, 30}, true},  // sticks out of the window: still painted
      {RightBottom, {6, 40, 0, 0}, false},    {RightTop, {60, 0, 53, 7}, true},
      {LeftBottom, {0, 6, 60, 0}, false},
  };
  // The screen rectangle is turned into logical limits according to the origin before the overlap
  // test. With RightBottom, for example, {7, 7, 0, 0} still covers (0..7, 0..7) and touches the
  // corner (7, 7).
  for (const RectCase& c : cases) {
    ActScaleSet->SetOrigin(c.Origin);
    EXPECT_EQ(obj->CheckFrame(&c.R, cfRect), c.Hit)
        << "origin " << int(c.Origin) << " rect " << c.R.Left << "," << c.R.Top << "," << c.R.Right << ","
        << c.R.Bottom;
  }
}

// Found needs the object visible, its outer limits to overlap the click with borders included, and
// FineHit to accept. The click (54, 34) lies just past the corner (53, 33).
TEST_F(ObjectTest, FoundNeedsVisibilityOverlapAndTheFineTest) {
  TRectObj* obj = Add(Rects, 10, 10);
  const TLimRec click = LimRec(20, 20, 21, 21), touching = LimRec(53, 33, 54, 34), away = LimRec(54, 34, 55, 35);
  EXPECT_TRUE(obj->Found(click));
  EXPECT_TRUE(obj->Found(touching));
  EXPECT_FALSE(obj->Found(away));

  // A hidden generator hides all its objects, even though the object's own visibility is
  // unchanged.
  Rects->FGenerator->FRTOptions = TRuntimeOptions{roHidden};
  EXPECT_FALSE(obj->GetVisible());
  EXPECT_FALSE(obj->Found(click));
  Rects->FGenerator->FRTOptions = TRuntimeOptions{};

  obj->SetVisible(false);
  EXPECT_FALSE(obj->Found(click));
  obj->SetVisible(true);

  obj->FineHit = false;
  EXPECT_FALSE(obj->Found(click));
}

// While scChanged is set, Found and Invalidate each adjust the object once first. Once the flag is
// cleared, no more adjusting happens.
TEST_F(ObjectTest, ChangedScaleAdjustsTheObjectBeforeItIsFoundOrInvalidated) {
  TRectObj* obj = Add(Rects, 10, 10);
  const int before = obj->AdjustCount;
  ActScaleSet->State.Include(scChanged);
  obj->Found(LimRec(20, 20, 21, 21));
  obj->Invalidate();
  EXPECT_EQ(obj->AdjustCount, before + 2);
  ActScaleSet->State.Exclude(scChanged);
  obj->Found(LimRec(20, 20, 21, 21));
  EXPECT_EQ(obj->AdjustCount, before + 2);
}

TEST_F(ObjectTest, RectFollowsTheScreenOrientationOfTheOrigin) {
  TRectObj* obj = Add(Rects, 10, 10);  // 40 x 20
  struct Case {
    TOrigin Origin;
    TCoordRect Rect;
  };
  const Case cases[] = {
      {LeftTop, {10, 10, 50, 30}},
      {RightTop, {50, 10, 10, 30}},
      {LeftBottom, {10, 30, 50, 10}},
      {RightBottom, {50, 30, 10, 10}},
  };
  // Left/Top always name the screen's left/top corner, so which of 10 and 50 (or 10 and 30) goes
  // where depends on the origin. GetRect_Lcl gives the same rectangle shifted by minus the
  // position (10, 10).
  for (const Case& c : cases) {
    ActScaleSet->SetOrigin(c.Origin);
    const TCoordRect r = obj->GetRect();
    EXPECT_EQ(r, c.Rect) << "origin " << int(c.Origin);
    const TCoordRect l = obj->GetRect_Lcl();
    EXPECT_EQ(l, (TCoordRect{c.Rect.Left - 10, c.Rect.Top - 10, c.Rect.Right - 10, c.Rect.Bottom - 10}));
  }
}

TEST_F(ObjectTest, PositionLogicNeedsNoActiveMapping) {
  TRectObj* master = Add(Rects, 10, 10);
  TRectObj* s = AddSlave(Smalls, master, 3, 4);
  s->SetSizing(true);
  // Without an active mapping, positions, limits, rectangles and hit tests still work. Max limits
  // simply get no sizing frame, but Show raises because drawing needs a canvas.
  ActScaleSet = nullptr;
  EXPECT_EQ(s->GetPos(), (TCoordPnt{13, 14}));
  EXPECT_EQ(s->GetMaxLimits(), LimRec(10, 11, 24, 23));  // no sizing frame without a mapping
  EXPECT_EQ(master->GetRect(), (TCoordRect{10, 10, 50, 30}));
  const TCoordRect r{0, 0, 20, 20};
  EXPECT_TRUE(master->CheckFrame(&r, cfRect));
  EXPECT_TRUE(master->Found(LimRec(20, 20, 21, 21)));
  EXPECT_THROW(master->Show(), vx::plat::Exception);  // drawing needs a canvas
}

// ---------------------------------------------------------------------------
// Shape regions

struct RegionCase {
  TShapetype Shape;
  // Whether CreateShapeRgn returns a region at all; a line gives none.
  bool Exists;
  bool CornerInside;  // the corner cell (0, 0) of the local rectangle
  bool NearCornerInside;  // cell (2, 1): inside a 10 x 10 corner arc, outside a 20 x 20 one
};

class ShapeRegionTest : public ObjectTest, public ::testing::WithParamInterface<RegionCase> {};

// The region is in local coordinates, with box (0, 0, 40, 20) whatever the shape. Ellipses,
// circles and round shapes cut away the corner cell, and only the round rectangle's smaller arc
// still holds cell (2, 1).
TEST_P(ShapeRegionTest, LogicalRegionIsTheLocalOutline) {
  const RegionCase& c = GetParam();
  Rects->FGenerator->FShape = c.Shape;
  TRectObj* obj = Add(Rects, 100, 50);  // 40 x 20, round corners of 20 / 2 and 40 / 2
  vx::plat::HRGN rgn = obj->CreateShapeRgn(rmLog);
  if (!c.Exists) {
    EXPECT_EQ(rgn, nullptr);
    return;
  }
  ASSERT_NE(rgn, nullptr);
  TRect box{};
  vx::plat::GetRgnBox(rgn, &box);
  EXPECT_EQ(box, (TRect{0, 0, 40, 20}));
  EXPECT_TRUE(vx::plat::PtInRegion(rgn, 20, 10));
  EXPECT_EQ(bool(vx::plat::PtInRegion(rgn, 0, 0)), c.CornerInside);
  EXPECT_EQ(bool(vx::plat::PtInRegion(rgn, 2, 1)), c.NearCornerInside);
  vx::plat::DeleteObject(rgn);
}

TEST_P(ShapeRegionTest, DeviceRegionCoversTheMappedObject) {
  const RegionCase& c = GetParam();
  Rects->FGenerator->FShape = c.Shape;
  TRectObj* obj = Add(Rects, 100, 50);
  RasterView view;
  ActScaleSet = &view.Scale;
  // The expected box is taken before the window origin moves. Setting the origin to minus the
  // object's minimum makes local drawing land at the object's mapped place, so the device region
  // must match that box.
  const TRect expected = view.DeviceRect(*obj);
  vx::plat::SetWindowOrgEx(view.DC, -obj->GetMinX(), -obj->GetMinY(), nullptr);  // as objects draw
  vx::plat::HRGN rgn = obj->CreateShapeRgn(rmDev);
  if (!c.Exists) {
    EXPECT_EQ(rgn, nullptr);
    return;
  }
  ASSERT_NE(rgn, nullptr);
  TRect box{};
  vx::plat::GetRgnBox(rgn, &box);
  EXPECT_EQ(box, expected);
  EXPECT_TRUE(vx::plat::PtInRegion(rgn, (expected.Left + expected.Right) / 2, (expected.Top + expected.Bottom) / 2));
  EXPECT_EQ(bool(vx::plat::PtInRegion(rgn, expected.Left, expected.Top)), c.CornerInside);
  vx::plat::DeleteObject(rgn);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeRegionTest,
                         ::testing::Values(RegionCase{stRectangle, true, true, true},
                                           RegionCase{stSquare, true, true, true},
                                           RegionCase{stRegion, true, true, true},
                                           RegionCase{stEllipse, true, false, false},
                                           RegionCase{stCircle, true, false, false},
                                           RegionCase{stRoundRect, true, false, true},
                                           RegionCase{stRoundSquare, true, false, false},
                                           RegionCase{stLine, false, false, false}));

TEST_F(ObjectTest, ShapeRegionHandlerReplacesTheOutline) {
  TRectObj* obj = Add(Rects, 100, 50);
  vx::plat::HRGN made = vx::plat::CreateRectRgn(1, 2, 3, 4);
  std::vector<TRgnMode> modes;
  // The handler gets the mode and a null region, and whatever region it stores is returned as is
  // for both modes. The test deletes it once, at the end.
  Rects->OnObjectShapeRgn = [&](TvxObject* o, TRgnMode m, TRegionHandle& r) {
    EXPECT_EQ(o, obj);
    EXPECT_EQ(r, nullptr);
    modes.push_back(m);
    r = made;
  };
  EXPECT_EQ(obj->CreateShapeRgn(rmLog), made);
  EXPECT_EQ(obj->CreateShapeRgn(rmDev), made);
  EXPECT_EQ(modes, (std::vector<TRgnMode>{rmLog, rmDev}));
  vx::plat::DeleteObject(made);
}

// ---------------------------------------------------------------------------
// Involvement, deletion and the free procedures

struct InvolveCase {
  const char* Name;
  TInvolve Mode;
  bool MasterSelected;
  bool SlaveSelected;
  bool SlaveVisible;
  bool ExpectSelected;
  bool ExpectCantMove;
};

class InvolveTest : public ObjectTest, public ::testing::WithParamInterface<InvolveCase> {};

// Involved returns 0 in every case. The slave joins the selection and the mark list only when its
// master is selected and the mode takes it. A move also needs it visible and marks it isCantMove,
// so the master carries it and it is not moved twice.
TEST_P(InvolveTest, SlavesJoinOrLeaveWithTheirMaster) {
  const InvolveCase& c = GetParam();
  TRectObj* master = Add(Rects, 0, 0);
  TRectObj* slave = AddSlave(Smalls, master, 5, 5);
  slave->SetVisible(c.SlaveVisible);
  if (c.MasterSelected) master->Select(smSelect);
  if (c.SlaveSelected) slave->Select(smSelect);
  EXPECT_EQ(slave->Involved(c.Mode), 0);
  EXPECT_EQ(slave->GetSelected(), c.ExpectSelected);
  EXPECT_EQ(slave->State.Contains(isCantMove), c.ExpectCantMove);
  EXPECT_EQ(Store->MarkCase()->IndexOf(slave) >= 0, c.ExpectSelected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, InvolveTest,
    ::testing::Values(InvolveCase{"MoveCarriedByMaster", invMove, true, false, true, true, true},
                      InvolveCase{"MoveInvisibleStays", invMove, true, false, false, false, false},
                      InvolveCase{"MoveWithoutMaster", invMove, false, false, true, false, false},
                      InvolveCase{"DeleteGoesWithMaster", invDelete, true, false, true, true, false},
                      InvolveCase{"DeleteWithoutMaster", invDelete, false, false, true, false, false},
                      InvolveCase{"CopyJoinsMaster", invCopy, true, false, true, true, false},
                      InvolveCase{"CopyNeverWithoutMaster", invCopy, false, true, true, false, false},
                      InvolveCase{"CopyWithMaster", invCopy, true, true, true, true, false}),
    [](const ::testing::TestParamInfo<InvolveCase>& info) { return std::string(info.param.Name); });

// A slave whose master stays is neither deleted nor left selected. A master that is deleted is
// marked and its outer limits are added to the restore rectangle.
TEST_F(ObjectTest, CanDeleteKeepsSlavesWhoseMasterStays) {
  TRectObj* master = Add(Rects, 0, 0);
  TRectObj* slave = AddSlave(Smalls, master, 5, 5);
  slave->Select(smSelect);
  slave->CanDelete();
  EXPECT_FALSE(slave->State.Contains(isDeleted));
  EXPECT_FALSE(slave->GetSelected());

  Store->InitRestoreRect();
  master->CanDelete();
  EXPECT_TRUE(master->State.Contains(isDeleted));
  const TLimRec r = Store->RestoreRect();
  const TLimRec m = master->GetMaxLimits();
  EXPECT_TRUE(r.Xmin <= m.Xmin && r.Ymin <= m.Ymin && r.Xmax >= m.Xmax && r.Ymax >= m.Ymax);
}

TEST_F(ObjectTest, DeletingAMasterTakesItsSlavesAlong) {
  TRectObj* master = Add(Rects, 0, 0);
  TRectObj* slave = AddSlave(Smalls, master, 5, 5);
  TRectObj* other = Add(Rects, 100, 0);
  TRectObj* otherSlave = AddSlave(Smalls, other, 5, 5);
  const std::int32_t count = Store->GetCount();
  master->Select(smSelect);
  otherSlave->Select(smSelect);  // its master stays: it survives
  // Deleting the selected master also frees its slave, two objects in all. The selected slave of a
  // master that stays survives.
  Store->DeleteObjects();
  EXPECT_EQ(Store->GetCount(), count - 2);
  EXPECT_TRUE(IsStored(other));
  EXPECT_TRUE(IsStored(otherSlave));
  (void)slave;  // freed with its master
}

TEST_F(ObjectTest, InvalidateWidensTheRestoreRectangle) {
  TRectObj* a = Add(Rects, 10, 10);
  TRectObj* b = Add(Smalls, -50, 100);
  Store->InitRestoreRect();
  // The first Invalidate after InitRestoreRect sets the rectangle to a's outer limits. The second
  // one widens it to the union: b at (-50, 100) gives the smaller Xmin and the larger Ymax.
  a->Invalidate();
  EXPECT_EQ(Store->RestoreRect(), a->GetMaxLimits());
  b->Invalidate();
  const TLimRec la = a->GetMaxLimits(), lb = b->GetMaxLimits();
  EXPECT_EQ(Store->RestoreRect(), LimRec(lb.Xmin, la.Ymin, la.Xmax, lb.Ymax));
}

TEST_F(ObjectTest, SelectionFlagsAndSizing) {
  TRectObj* obj = Add(Rects, 10, 10);
  obj->SetSelected(true);
  EXPECT_TRUE(obj->GetSelected());
  obj->State.Include(isMarked);
  obj->SetSizing(true);
  EXPECT_TRUE(obj->GetSizing());
  // RemoveSelectFlag clears selection, mark and sizing together.
  obj->RemoveSelectFlag();
  EXPECT_FALSE(obj->GetSelected());
  EXPECT_FALSE(obj->State.Contains(isMarked));
  EXPECT_FALSE(obj->GetSizing());

  obj->SetSizing(true);
  SizingHandle = szX2Y2;
  // Ending sizing also resets the global SizingHandle to szNone.
  obj->SetSizing(false);
  EXPECT_EQ(SizingHandle, szNone);

  // goNoSizing makes SetSizing(true) have no effect.
  Rects->FGenerator->FOptions = TGeneratorOptions{goNoSizing};
  obj->SetSizing(true);
  EXPECT_FALSE(obj->GetSizing());
}

TEST_F(ObjectTest, MoveObjectCarriesSlavesAndLeavesNothingSelected) {
  TRectObj* master = Add(Rects, 10, 20);
  TRectObj* slave = AddSlave(Smalls, master, 5, 5);
  TRectObj* other = Add(Rects, 200, 200);
  other->Select(smSelect);  // a selection from before is cleared, not moved

  // (10, 20) + (30, -7) = (40, 13). The slave is carried along to (45, 18) with its offset
  // unchanged and isCantMove cleared afterwards. The earlier selection is cleared rather than
  // moved, and the mark list ends empty.
  MoveObject(master, TCoordPnt{30, -7});
  EXPECT_EQ(master->GetPos(), (TCoordPnt{40, 13}));
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{45, 18}));  // carried, not moved twice
  EXPECT_EQ(slave->GetPosRecord().RelX, 5);
  EXPECT_FALSE(slave->State.Contains(isCantMove));
  EXPECT_EQ(other->GetPos(), (TCoordPnt{200, 200}));
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
  for (TvxObject* o : {static_cast<TvxObject*>(master), static_cast<TvxObject*>(slave), static_cast<TvxObject*>(other)})
    EXPECT_FALSE(o->GetSelected());

  // MoveObjectTo moves to an absolute place, and the slave follows at offset (5, 5).
  MoveObjectTo(master, TCoordPnt{0, 0});
  EXPECT_EQ(master->GetPos(), (TCoordPnt{0, 0}));
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{5, 5}));
}

TEST_F(ObjectTest, MoveObjectSnapsTheOffsetWhileTheGridCaptures) {
  TRectObj* obj = Add(Rects, 0, 0);
  Box->Grid()->SetIncHorz(100);
  Box->Grid()->SetIncVert(100);
  Box->Grid()->SetCapture(true);
  // With a 100-unit grid capturing, the offset (60, 140) snaps to (100, 100), and so does the
  // position of an object starting at (0, 0).
  MoveObject(obj, TCoordPnt{60, 140});
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{100, 100}));
}

TEST_F(ObjectTest, FreeProceduresSwallowErrors) {
  TRectObj* obj = Add(Rects, 10, 20);
  // The host's select handler throws. The free procedures catch it, leave the object where it was,
  // and also accept null objects.
  Store->OnSelectObject = [](TvxObject*) { throw vx::plat::Exception("host refuses"); };
  EXPECT_NO_THROW(MoveObject(obj, TCoordPnt{5, 5}));
  EXPECT_NO_THROW(MoveObjectTo(obj, TCoordPnt{0, 0}));
  EXPECT_NO_THROW(MarkObject(obj));
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{10, 20}));
  EXPECT_NO_THROW(MoveObject(nullptr, TCoordPnt{1, 1}));
  EXPECT_NO_THROW(HideObject(nullptr));
}

TEST_F(ObjectTest, MarkHideAndShowOneObject) {
  TRectObj* obj = Add(Rects, 10, 20);
  // Each procedure switches ActScaleSet to the mapping of the object's box before working.
  ActScaleSet = nullptr;  // each procedure takes the object's box mapping
  MarkObject(obj);
  EXPECT_EQ(ActScaleSet, Box->ScaleSetting());
  EXPECT_TRUE(obj->GetSelected());
  UnMarkObject(obj);
  EXPECT_FALSE(obj->GetSelected());
  HideObject(obj);
  EXPECT_FALSE(obj->GetVisible());
  ShowObject(obj);
  EXPECT_TRUE(obj->GetVisible());
}

// ---------------------------------------------------------------------------
// Drawing pipeline

TEST_F(ObjectTest, PaintedDrawingShowsEveryObjectAtItsMappedPlace) {
  RasterView view;
  ActScaleSet = &view.Scale;
  // TColor stores 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 blue.
  const TColor red = 0x0000FF, blue = 0xFF0000, green = 0x00A000, mark = 0xFF00FF;
  Rects->FGenerator->GetBrush()->SetColor(red);
  Smalls->FGenerator->GetBrush()->SetColor(blue);
  TRectCreator* shaded = MakeCreator(20, 10);
  shaded->FGenerator->GetBrush()->SetColor(green);
  shaded->FGenerator->FOptions = TGeneratorOptions{goShadows};
  Box->Shadows()->FdX = 4;
  Box->Shadows()->FdY = 6;
  Box->SetMarkPenColor(mark);
  const TColor shadow = Box->Shadows()->FBrush->GetColor();

  TRectObj* a = Add(Rects, 10, 10);
  TRectObj* b = Add(Rects, 100, 60);
  TRectObj* sa = AddSlave(Smalls, a, 45, 2);
  TRectObj* sb = AddSlave(Smalls, b, -20, 30);
  TRectObj* s = Add(shaded, 20, 100);
  sb->State.Include(isMarked);
  // The slaves sit at (10 + 45, 10 + 2) = (55, 12) and (100 - 20, 60 + 30) = (80, 90).
  ASSERT_EQ(sa->GetPos(), (TCoordPnt{55, 12}));
  ASSERT_EQ(sb->GetPos(), (TCoordPnt{80, 90}));

  // After each object is drawn the window origin must be back at (0, 0), or later mapping of
  // logical points would be off.
  for (TRectObj* o : {a, b, sa, sb, s}) o->Show();
  EXPECT_EQ(view.WindowOrigin(), (TPoint{0, 0}));

  struct Expect {
    TRectObj* Obj;
    TColor Fill;
  };
  for (const Expect& e : {Expect{a, red}, Expect{b, red}, Expect{sa, blue}, Expect{sb, blue}, Expect{s, green}}) {
    const TRect r = view.DeviceRect(*e.Obj);
    SCOPED_TRACE(::testing::Message() << "object at " << e.Obj->GetX() << "," << e.Obj->GetY() << " device "
                                      << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
    // Width in pixels matches the scale within one pixel of rounding. The centre and the inner
    // corner carry the fill, and three pixels left and below are background. Right of the shaded
    // object lies its shadow, so that side is skipped.
    EXPECT_NEAR(r.Right - r.Left, view.Scale.LogToPix(e.Obj->GetWidth()), 1);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    EXPECT_EQ(view.Pixel(cx, cy), e.Fill);
    EXPECT_EQ(view.Pixel(r.Left + 1, r.Top + 1), e.Fill);
    EXPECT_EQ(view.Pixel(r.Left - 3, cy), vx::plat::clWhite);
    EXPECT_EQ(view.Pixel(cx, r.Bottom + 3), vx::plat::clWhite);
    if (e.Obj != s) {
      EXPECT_EQ(view.Pixel(r.Right + 2, cy), vx::plat::clWhite);
    }
  }
  // The outline of the marked slave is drawn again in the mark colour.
  const TRect rb = view.DeviceRect(*sb);
  EXPECT_EQ(view.Pixel(rb.Left, (rb.Top + rb.Bottom) / 2), mark);
  // The shadow of the object (20, 100)-(40, 110) lies 4 units right and 6 up
  // (y runs upwards): (24, 106)-(44, 116), beneath the object.
  struct Probe {
    TPoint Logical;
    TColor Colour;
  };
  // The shadow shows wherever it is not covered: right of the object (x 40 to 44) and above it (y
  // 110 to 116). Inside the object the fill wins, and outside (24, 106)-(44, 116) the background
  // stays white.
  for (const Probe& p : {Probe{{42, 114}, shadow}, Probe{{42, 108}, shadow}, Probe{{30, 113}, shadow},
                         Probe{{30, 105}, green}, Probe{{22, 113}, vx::plat::clWhite},
                         Probe{{46, 108}, vx::plat::clWhite}, Probe{{42, 103}, vx::plat::clWhite}}) {
    const TPoint d = view.ToDevice(p.Logical);
    EXPECT_EQ(view.Pixel(d.x, d.y), p.Colour) << "logical " << p.Logical.x << "," << p.Logical.y;
  }
}

TEST_F(ObjectTest, DrawHandlerPaintsWithTheGeneratorsColours) {
  RasterView view;
  ActScaleSet = &view.Scale;
  Rects->FGenerator->GetBrush()->SetColor(0x123456);
  TRectObj* obj = Add(Rects, 10, 10);
  std::vector<TColor> brushes;
  // The handler sees the canvas brush already set to the generator's colour, and it runs once.
  // Drawing by it replaces the default painting, so the object's centre stays background.
  Rects->OnObjectDraw = [&](TvxObject* o) {
    brushes.push_back(view.Canvas.GetBrush().GetColor());
    EXPECT_EQ(o, obj);
  };
  obj->Show();
  EXPECT_EQ(brushes, (std::vector<TColor>{0x123456}));
  const TRect r = view.DeviceRect(*obj);
  EXPECT_EQ(view.Pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), vx::plat::clWhite);  // Shape not called
}

// With a picture on the generator, Show raises "Cannot draw picture". The window origin must still
// be restored to (0, 0) after the failure.
TEST_F(ObjectTest, BaseObjectsCannotDrawPictures) {
  RasterView view;
  ActScaleSet = &view.Scale;
  vx::plat::TBitmap bitmap(4, 4);
  Rects->FGenerator->GetPicture()->SetGraphic(&bitmap);
  TRectObj* obj = Add(Rects, 10, 10);
  try {
    obj->Show();
    FAIL() << "drawing a picture must fail";
  } catch (const vx::plat::Exception& e) {
    EXPECT_STREQ(e.what(), "Cannot draw picture");
  }
  EXPECT_EQ(view.WindowOrigin(), (TPoint{0, 0}));
}

}  // namespace
}  // namespace vx::testing
