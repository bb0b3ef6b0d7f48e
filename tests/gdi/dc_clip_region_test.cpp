// Clipping by regions made of several rectangles: whatever is drawn through
// such a region must paint exactly the pixels that drawing it once per
// rectangle (each rectangle alone as the clip) paints, and exactly the pixels
// of the region that drawing it clipped to the region's bounding box paints.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/gdi/dc_test_support.h"

namespace vx::plat {
namespace {

using testing::RasterDC;

constexpr int kSide = 64;

// A bit of everything the device draws: filled figures with thin, dashed
// and wide pens, hatched fills, an inverting pen mode, lines, polygons,
// rectangle fills and single pixels, all crossing the clip's edges.
void DrawEverything(HDC dc) {
  HPEN wide = CreatePen(PS_SOLID, 5, RGB(200, 0, 0));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 200));
  HBRUSH solid = CreateSolidBrush(RGB(255, 255, 0));
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, solid);
  Rectangle(dc, 2, 2, 40, 30);
  Ellipse(dc, 20, 10, 62, 50);
  SelectObject(dc, wide);
  RoundRect(dc, 5, 25, 45, 60, 12, 9);
  Pie(dc, 8, 8, 56, 56, 60, 10, 4, 10);
  MoveToEx(dc, 0, 63, nullptr);
  LineTo(dc, 63, 0);
  // A sharp mitred spike reaches far past its points' box.
  const LOGBRUSH blue{BS_SOLID, RGB(0, 0, 255), 0};
  HPEN mitred = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER | PS_ENDCAP_FLAT, 4, &blue, 0, nullptr);
  SelectObject(dc, mitred);
  const POINT spike[3] = {{2, 40}, {21, 13}, {8, 40}};
  Polyline(dc, spike, 3);
  SelectObject(dc, wide);
  DeleteObject(mitred);
  SelectObject(dc, dashed);
  SelectObject(dc, hatch);
  const POINT star[5] = {{32, 2}, {50, 60}, {4, 22}, {60, 22}, {14, 60}};
  Polygon(dc, star, 5);
  SetROP2(dc, R2_NOT);
  Rectangle(dc, 10, 0, 54, 64);
  SetROP2(dc, R2_COPYPEN);
  const RECT band{0, 30, 64, 34};
  FillRect(dc, &band, solid);
  for (int i = 0; i < kSide; i += 3) SetPixel(dc, i, (i * 7) % kSide, RGB(1, 2, 3));
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(wide);
  DeleteObject(dashed);
  DeleteObject(solid);
  DeleteObject(hatch);
}

// Dashed curves: where their dashes start depends on the clip's bounding box,
// so they are compared only against drawings with the same box.
void DrawDashedCurves(HDC dc) {
  HPEN dashed = CreatePen(PS_DASHDOT, 1, RGB(0, 0, 200));
  HGDIOBJ oldPen = SelectObject(dc, dashed);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
  Pie(dc, 8, 8, 56, 56, 60, 10, 4, 10);
  Ellipse(dc, 1, 20, 63, 44);
  Arc(dc, 4, 4, 60, 60, 0, 30, 64, 30);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(dashed);
}

void ClipTo(HDC dc, const std::vector<RECT>& rects) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
  }
  SelectClipRgn(dc, region);
  DeleteObject(region);
}

struct ClipCase {
  const char* name;
  std::vector<RECT> rects;  // disjoint
};

TEST(ClipRegion, SeveralRectanglesPaintWhatEachRectangleAlonePaints) {
  const ClipCase cases[] = {
      {"L after a diagonal scroll", {{0, 0, 64, 12}, {0, 12, 20, 64}}},
      {"two side by side with a gap", {{3, 5, 25, 60}, {31, 5, 60, 60}}},
      {"staircase", {{0, 0, 16, 16}, {16, 16, 32, 32}, {32, 32, 48, 48}, {48, 48, 64, 64}}},
      {"frame with a hole", {{0, 0, 64, 8}, {0, 8, 8, 56}, {56, 8, 64, 56}, {0, 56, 64, 64}}},
  };
  for (const ClipCase& c : cases) {
    RasterDC together(kSide, kSide), separately(kSide, kSide);
    ClipTo(together, c.rects);
    DrawEverything(together);
    for (const RECT& r : c.rects) {
      ClipTo(separately, {r});
      DrawEverything(separately);
    }
    EXPECT_EQ(together.Snapshot(), separately.Snapshot()) << c.name;
    // Something was drawn and the clip kept some of the drawing out.
    RasterDC unclipped(kSide, kSide);
    DrawEverything(unclipped);
    EXPECT_NE(together.InkCount(), 0) << c.name;
    EXPECT_NE(together.Snapshot(), unclipped.Snapshot()) << c.name;
  }
}

TEST(ClipRegion, PaintsTheRegionsPixelsOfADrawingClippedToItsBoundingBox) {
  const std::vector<RECT> shapes[] = {
      {{0, 0, 64, 12}, {0, 12, 20, 64}},
      {{0, 0, 16, 16}, {16, 16, 32, 32}, {32, 32, 48, 48}, {48, 48, 64, 64}},
      {{4, 2, 60, 10}, {4, 10, 12, 50}, {52, 10, 60, 50}, {4, 50, 60, 62}},
  };
  for (const auto& rects : shapes) {
    RasterDC clipped(kSide, kSide), boxed(kSide, kSide);
    ClipTo(clipped, rects);
    DrawEverything(clipped);
    DrawDashedCurves(clipped);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(clipped, region);
    RECT box{};
    GetRgnBox(region, &box);
    ClipTo(boxed, {box});
    DrawEverything(boxed);
    DrawDashedCurves(boxed);
    int inside = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool covered = PtInRegion(region, x, y) != FALSE;
        inside += covered;
        ASSERT_EQ(clipped.Pixel(x, y), covered ? boxed.Pixel(x, y) : 0xFFFFFFu) << x << ", " << y;
      }
    EXPECT_GT(inside, 0);
    DeleteObject(region);
  }
}

TEST(ClipRegion, PixelReadsAndWritesFollowTheRegion) {
  RasterDC dc(kSide, kSide);
  ClipTo(dc, {{0, 0, 64, 12}, {0, 12, 20, 64}});
  EXPECT_EQ(SetPixel(dc, 5, 40, RGB(9, 9, 9)), RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(dc, 5, 40), RGB(9, 9, 9));
  EXPECT_EQ(SetPixel(dc, 30, 40, RGB(9, 9, 9)), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, 30, 40), CLR_INVALID);
  EXPECT_EQ(dc.InkCount(), 1);
}

}  // namespace
}  // namespace vx::plat

namespace vx::plat {
namespace {

TEST(RegionData, AnLHandsOutItsTwoBandsAndSizesAreChecked) {
  // An L: a band along the top and one down the left, as after a diagonal scroll.
  HRGN top = CreateRectRgn(0, 0, 100, 20);
  HRGN left = CreateRectRgn(0, 20, 30, 90);
  HRGN l = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(CombineRgn(l, top, left, RGN_OR), COMPLEXREGION);
  const DWORD needed = GetRegionData(l, 0, nullptr);
  ASSERT_EQ(needed, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
  std::vector<char> bytes(needed);
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  EXPECT_EQ(GetRegionData(l, needed - 1, data), 0u) << "a buffer too small is refused";
  ASSERT_EQ(GetRegionData(l, needed, data), needed);
  EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
  EXPECT_EQ(data->rdh.nCount, 2u);
  EXPECT_EQ(data->rdh.rcBound, (RECT{0, 0, 100, 90}));
  std::vector<RECT> rects(2);
  std::memcpy(rects.data(), data->Buffer, 2 * sizeof(RECT));
  EXPECT_EQ(rects[0], (RECT{0, 0, 100, 20}));
  EXPECT_EQ(rects[1], (RECT{0, 20, 30, 90}));

  HRGN empty = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetRegionData(empty, 0, nullptr), sizeof(RGNDATAHEADER));
  EXPECT_EQ(GetRegionData(nullptr, 0, nullptr), 0u);
  for (HRGN r : {top, left, l, empty}) DeleteObject(r);
}

}  // namespace
}  // namespace vx::plat
