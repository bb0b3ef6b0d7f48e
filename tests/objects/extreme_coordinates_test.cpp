// Objects at the ends of the Int32 range: a drawing whose lines and points
// sit at or next to INT32_MIN and INT32_MAX is saved and loaded, painted,
// hit-tested, limited and moved. Files, the clipboard and code can put any
// Int32 there, so none of these paths may overflow (the sanitizer build turns
// an overflow into a failure) and each must still do its job.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/int32_math.h"
#include "platform/core/stream.h"
#include "point_fixture.h"
#include "store/file_header.h"

namespace vx::testing {
namespace {

using vx::plat::clBlack;
using vx::plat::clWhite;

// A one-unit probe that contains (X, Y) and stays inside the Int32 range.
TLimRec ProbeAt(std::int32_t X, std::int32_t Y) {
  const std::int32_t x = X == INT32_MAX ? X - 1 : X;
  const std::int32_t y = Y == INT32_MAX ? Y - 1 : Y;
  return TLimRec{x, y, x + 1, y + 1};
}

struct ExtremeCase {
  const char* Name;
  std::int32_t V;
};

const ExtremeCase ExtremeCases[] = {
    {"Int32Min", INT32_MIN},
    {"Int32MinPlusOne", INT32_MIN + 1},
    {"Int32MinPlus1000", INT32_MIN + 1000},  // limits defined: the box scrolls over almost all of Int32
    {"Int32MaxMinus1000", INT32_MAX - 1000},
    {"Int32MaxMinusOne", INT32_MAX - 1},
    {"Int32Max", INT32_MAX},
};

class ExtremeCoordinatesTest : public PointObjectTest, public ::testing::WithParamInterface<ExtremeCase> {
protected:
  void SetUp() override {
    PointObjectTest::SetUp();
    SetFileHeader();
    Lines = MakeLines(stLine);
    Points = MakePoints(stRectangle, 40, 20);
  }

  // The drawing written to a stream and read back in place of itself, as a
  // file would bring it.
  std::vector<TvxObject*> SavedAndLoaded() {
    vx::plat::TMemoryStream s;
    Store->SaveToStream(&s);
    Store->Clear();
    s.SetPosition(0);
    Store->LoadFromStream(&s);
    EXPECT_EQ(s.Remaining(), 0);
    std::vector<TvxObject*> all;
    for (std::int32_t i = 0; i < Store->GetCount(); ++i) all.push_back(Store->ObjectAt(i, 0));
    return all;
  }

  TLineMaker* Lines = nullptr;
  TPointMaker* Points = nullptr;
};

// A line from the extreme x to x = 100 crosses the view at y = 10; a
// one-point line sits at (V, V) and a 40 x 20 point object covers the unit
// at (V, V) from the inside (with probes and regions open at their upper
// borders, nothing past INT32_MAX - 1 can be probed), far outside the view.
TEST_P(ExtremeCoordinatesTest, ADrawingAtTheExtremeLoadsPaintsAndIsFound) {
  const std::int32_t v = GetParam().V;
  const TCoordPnt corner{v > 0 ? v - 39 : v, v > 0 ? v - 19 : v};
  AddLine(Lines, {v, 10}, {100, 10});
  AddPoint(Points, corner.x, corner.y);
  AddLine(Lines, {v, v}, {v, v});
  const std::vector<TvxObject*> loaded = SavedAndLoaded();
  ASSERT_EQ(loaded.size(), 3u);
  auto* crossing = dynamic_cast<TLineObj*>(loaded[0]);
  auto* point = dynamic_cast<TPointObj*>(loaded[1]);
  auto* dot = dynamic_cast<TLineObj*>(loaded[2]);
  ASSERT_TRUE(crossing && point && dot);
  EXPECT_EQ(crossing->GetPos(), (TCoordPnt{v, 10}));
  EXPECT_EQ(point->GetPos(), corner);
  EXPECT_EQ(dot->GetPos2(), (TCoordPnt{v, v}));

  // Painting: only the crossing line reaches the view, along its own row.
  PixelView view;
  ActScaleSet = &view.Scale;
  for (TvxObject* obj : loaded) obj->Show();
  int onRow = 0;
  for (int x = 0; x < 200; ++x) onRow += view.Pixel(x, 10) == clBlack;
  EXPECT_EQ(view.Pixel(v < 0 ? 50 : 150, 10), clBlack);
  EXPECT_GE(onRow, 99);
  EXPECT_EQ(view.InkPixels(), onRow) << "nothing else reaches the view";
  for (TvxObject* obj : loaded) obj->Print();  // the printer's path draws from the same corners

  // Hit tests: each object at its extreme point, nothing beside the line.
  EXPECT_TRUE(crossing->Found(ProbeAt(v, 10)));
  EXPECT_FALSE(crossing->Found(ProbeAt(v, 40)));
  EXPECT_TRUE(point->Found(ProbeAt(v, v)));
  EXPECT_TRUE(dot->Found(ProbeAt(v, v)));

  // Each object's limits hold its extreme points in order; the store's take
  // in the crossing line's inner end (values at the very ends of the range
  // never become store limits).
  for (TvxObject* obj : loaded) {
    const TLimRec L = obj->GetMaxLimits();
    EXPECT_LE(L.Xmin, obj->GetX());
    EXPECT_GE(L.Xmax, obj->GetX());
    EXPECT_LE(L.Ymin, obj->GetY());
    EXPECT_GE(L.Ymax, obj->GetY());
  }
  const TLimRec across = crossing->GetMaxLimits();
  EXPECT_LE(across.Xmin, 100);
  EXPECT_GE(across.Xmax, 100);
  Store->RecalcLimits();
  const TLimRec limits = Store->GetLimits();
  if (v < 0)
    EXPECT_GE(limits.Xmax, 100);
  else
    EXPECT_LE(limits.Xmin, 100);

  // The whole box repaints such a drawing (culling, restore area, scroll
  // range), also scrolled towards the extreme end, and changes nothing in it.
  ActScaleSet = Box->ScaleSetting();
  Box->Repaint();
  Box->ScrollTo_Log(TCoordPnt{v, 10}, Center);
  Box->Repaint();
  vx::plat::HeadlessHost().RunUntilIdle();
  EXPECT_EQ(Store->GetCount(), 3);
  EXPECT_EQ(crossing->GetPos(), (TCoordPnt{v, 10}));
  EXPECT_EQ(point->GetPos(), corner);
}

// Moving by any delta keeps the free ends' stored fields wrapping as 32-bit
// fields do; moving to an extreme point lands exactly there.
TEST_P(ExtremeCoordinatesTest, MovesAtTheExtremeWrapTheStoredFieldsAndLandExactly) {
  const std::int32_t v = GetParam().V;
  const TCoordPnt deltas[] = {{1, 1}, {-1, -1}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}};
  for (const TCoordPnt d : deltas) {
    SCOPED_TRACE("delta (" + std::to_string(d.x) + ", " + std::to_string(d.y) + ")");
    TLineObj* line = AddLine(Lines, {v, v}, {v / -2, 10});
    TPointObj* point = AddPoint(Points, v, v);
    MoveObject(line, d);
    MoveObject(point, d);
    EXPECT_EQ(line->GetPos(), (TCoordPnt{WrapAdd32(v, d.x), WrapAdd32(v, d.y)}));
    EXPECT_EQ(line->GetPos2(), (TCoordPnt{WrapAdd32(v / -2, d.x), WrapAdd32(10, d.y)}));
    EXPECT_EQ(point->GetPos(), (TCoordPnt{WrapAdd32(v, d.x), WrapAdd32(v, d.y)}));
    MoveObjectTo(point, TCoordPnt{v, -1 - v});
    EXPECT_EQ(point->GetPos(), (TCoordPnt{v, -1 - v}));
    Store->Clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Int32Ends, ExtremeCoordinatesTest, ::testing::ValuesIn(ExtremeCases),
                         [](const ::testing::TestParamInfo<ExtremeCase>& Info) { return Info.param.Name; });

}  // namespace
}  // namespace vx::testing
