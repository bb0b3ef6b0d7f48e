// Mapping modes: logical <-> device conversion with halves rounded away from
// zero, flipped axes, the isotropic adjustment, the fixed metric modes, and
// SaveDC/RestoreDC of the whole state.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "tests/gdi/dc_test_support.h"

namespace vx::plat {
namespace {

using testing::RasterDC;

// Each case sets up an anisotropic mapping and the device point that one logical point must land
// on, so device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg, rounded with
// halves away from zero.
struct MappingCase {
  const char* name;
  SIZE windowExt;
  SIZE viewportExt;
  POINT windowOrg;
  POINT viewportOrg;
  POINT logical;
  POINT device;
};

class LogicalToDevice : public ::testing::TestWithParam<MappingCase> {};

// The map mode is set before the extents because extents are ignored in MM_TEXT (see
// ExtentsOnlyChangeInScalableModesAndRefuseZero below).
TEST_P(LogicalToDevice, ConvertsWithHalvesAwayFromZero) {
  const MappingCase& c = GetParam();
  RasterDC dc(100, 100);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, c.windowExt.cx, c.windowExt.cy, nullptr);
  SetViewportExtEx(dc, c.viewportExt.cx, c.viewportExt.cy, nullptr);
  SetWindowOrgEx(dc, c.windowOrg.x, c.windowOrg.y, nullptr);
  SetViewportOrgEx(dc, c.viewportOrg.x, c.viewportOrg.y, nullptr);
  POINT p = c.logical;
  ASSERT_TRUE(LPtoDP(dc, &p, 1));
  EXPECT_EQ(p, c.device);
}

// Worked cases: halfUp maps 1 to 0.5 -> 1 and 3 to 1.5 -> 2; belowHalf maps 1 to 0.33 -> 0;
// flippedY gives y = 1 * -20 / 10 + 100 = 98; libraryScale gives -16384 * 1234 / 32767 = -617.0 ->
// -617; hugeNoOverflow computes 2147483647 + 2147483648, which is past Int32 and must saturate at
// the maximum instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogicalToDevice,
    ::testing::Values(
        MappingCase{"identity", {1, 1}, {1, 1}, {0, 0}, {0, 0}, {7, -3}, {7, -3}},
        MappingCase{"halfUp", {2, 2}, {1, 1}, {0, 0}, {0, 0}, {1, 3}, {1, 2}},
        MappingCase{"halfDownNegative", {2, 2}, {1, 1}, {0, 0}, {0, 0}, {-1, -3}, {-1, -2}},
        MappingCase{"belowHalf", {3, 3}, {1, 1}, {0, 0}, {0, 0}, {1, -1}, {0, 0}},
        MappingCase{"flippedY", {10, 10}, {20, -20}, {0, 0}, {0, 100}, {1, 1}, {2, 98}},
        MappingCase{"flippedBoth", {10, 10}, {-20, -20}, {0, 0}, {50, 50}, {5, 5}, {40, 40}},
        MappingCase{"origins", {1, 1}, {1, 1}, {10, 20}, {3, 4}, {10, 20}, {3, 4}},
        MappingCase{"libraryScale", {32767, 32767}, {1234, 1234}, {0, 0}, {0, 0}, {32767, -16384}, {1234, -617}},
        MappingCase{"hugeNoOverflow", {1, 1}, {1, 1}, {-2147483647 - 1, 0}, {0, 0}, {2147483647, 0}, {2147483647, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The inverse runs (device - viewportOrg) * windowExt / viewportExt + windowOrg: device (1, 1)
// gives x = 0.5 -> 1 and y = -0.5 -> -1, and (3, -3) gives 1.5 -> 2 on both axes.
TEST(Mapping, DeviceToLogicalRoundsTheSameWayAndRoundTrips) {
  RasterDC dc(100, 100);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, -2, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  POINT halves[] = {{1, 1}, {-1, -1}, {3, -3}};
  ASSERT_TRUE(DPtoLP(dc, halves, 3));
  EXPECT_EQ(halves[0], (POINT{1, -1}));  // 0.5 -> 1, -0.5 -> -1
  EXPECT_EQ(halves[1], (POINT{-1, 1}));
  EXPECT_EQ(halves[2], (POINT{2, 2}));
  // Every logical point maps to a device point that maps back to it when the
  // device scale is finer than the logical one.
  for (int v = -50; v <= 50; v += 7) {
    // With a viewport extent of 2 per logical unit, every logical v maps to an even device value
    // that divides back exactly, so the round trip is lossless.
    POINT p{v, -v};
    LPtoDP(dc, &p, 1);
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p, (POINT{v, -v}));
  }
}

// A fresh RasterDC is in MM_TEXT, where the window extent reads back as 1 x 1 whatever was set; a
// zero extent is refused because it would become a divisor.
TEST(Mapping, ExtentsOnlyChangeInScalableModesAndRefuseZero) {
  RasterDC dc(100, 100);
  SIZE ext{};
  EXPECT_TRUE(SetWindowExtEx(dc, 5, 5, nullptr));  // MM_TEXT: accepted, ignored
  GetWindowExtEx(dc, &ext);
  EXPECT_EQ(ext, (SIZE{1, 1}));
  SetMapMode(dc, MM_ANISOTROPIC);
  EXPECT_FALSE(SetWindowExtEx(dc, 0, 5, nullptr));
  EXPECT_FALSE(SetViewportExtEx(dc, 5, 0, nullptr));
  EXPECT_TRUE(SetWindowExtEx(dc, 5, 7, nullptr));
  GetWindowExtEx(dc, &ext);
  EXPECT_EQ(ext, (SIZE{5, 7}));
}

// Window 100 x 100 and viewport 200 x -50 give scales 2 and -0.5; the larger magnitude is cut to
// the smaller, so the viewport becomes 50 x -50, and -30 x 300 becomes -30 x 30, making (10, 10)
// map to 10 * -30 / 100 = -3 and 3.
TEST(Mapping, IsotropicShrinksTheLargerViewportScaleKeepingSigns) {
  RasterDC dc(100, 100);
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportExtEx(dc, 200, -50, nullptr);
  SIZE vp{};
  GetViewportExtEx(dc, &vp);
  EXPECT_EQ(vp, (SIZE{50, -50}));
  SetViewportExtEx(dc, -30, 300, nullptr);
  GetViewportExtEx(dc, &vp);
  EXPECT_EQ(vp, (SIZE{-30, 30}));
  POINT p{10, 10};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p, (POINT{-3, 3}));
}

// oneInchRightOneInchUp holds the mode's logical units per inch: 254 tenths of a millimetre, 2540
// hundredths, 100 or 1000 fractions of an inch, or 1440 twips.
struct MetricCase {
  int mode;
  POINT oneInchRightOneInchUp;  // logical point one inch right and one inch up
};

class FixedModes : public ::testing::TestWithParam<MetricCase> {};

// 960 / 96 = 10 inches = 254 mm across and 480 / 96 = 5 inches = 127 mm down; y goes up in these
// modes, so one inch up is device y -96, and the tolerance of 1 allows for rounding through the
// millimetre sizes.
TEST_P(FixedModes, MapPhysicalLengthsWithYUp) {
  // 960 x 480 pixels at 96 dpi: 254 x 127 mm.
  RasterDC dc(960, 480);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 254);
  EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 127);
  SetMapMode(dc, GetParam().mode);
  POINT p = GetParam().oneInchRightOneInchUp;
  LPtoDP(dc, &p, 1);
  EXPECT_NEAR(p.x, 96, 1);
  EXPECT_NEAR(p.y, -96, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, FixedModes,
                         ::testing::Values(MetricCase{MM_LOMETRIC, {254, 254}}, MetricCase{MM_HIMETRIC, {2540, 2540}},
                                           MetricCase{MM_LOENGLISH, {100, 100}},
                                           MetricCase{MM_HIENGLISH, {1000, 1000}}, MetricCase{MM_TWIPS, {1440, 1440}}));

// 2480 / 300 inches is 209.97 mm and 3508 / 300 is 297.0 mm, both reported rounded; this DC comes
// from CreateDeviceDC, not RasterDC, so the test frees it with DeleteDC.
TEST(Mapping, DeviceCapsOfAPrinterLikeDevice) {
  DeviceDesc desc;
  desc.Width = 2480;  // A4 at 300 dpi
  desc.Height = 3508;
  desc.DpiX = desc.DpiY = 300;
  desc.Technology = DT_RASPRINTER;
  desc.Surface = SurfaceKind::None;
  HDC dc = CreateDeviceDC(desc);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
  EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2480);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  DeleteDC(dc);
}

// SaveDC returns the new depth, starting at 1; restoring to level 1 brings back every default
// checked below and drops level 2, after which the pen and brush are selected nowhere and can be
// deleted.
TEST(SaveRestore, RestoresTheWholeStateAndDropsLaterLevels) {
  RasterDC dc(50, 50);
  HPEN pen = CreatePen(PS_DASH, 1, 0x0000FF);
  HBRUSH brush = CreateSolidBrush(0x00FF00);
  const int level = SaveDC(dc);
  EXPECT_EQ(level, 1);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 3, 3, nullptr);
  SetViewportOrgEx(dc, 5, 6, nullptr);
  SetROP2(dc, R2_XORPEN);
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, 0x123456);
  SetTextColor(dc, 0x654321);
  SetTextAlign(dc, TA_BASELINE | TA_CENTER);
  SetPolyFillMode(dc, WINDING);
  MoveToEx(dc, 9, 9, nullptr);
  IntersectClipRect(dc, 0, 0, 10, 10);
  EXPECT_EQ(SaveDC(dc), 2);
  // Changed after the second save, so restoring to level 1 must discard level 2's state as well.
  SetROP2(dc, R2_BLACK);

  ASSERT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), oldPen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), oldBrush);
  EXPECT_EQ(GetMapMode(dc), MM_TEXT);
  POINT org{};
  GetViewportOrgEx(dc, &org);
  EXPECT_EQ(org, (POINT{0, 0}));
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetBkColor(dc), 0xFFFFFFu);
  EXPECT_EQ(GetTextColor(dc), 0u);
  EXPECT_EQ(GetTextAlign(dc), 0u);
  EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
  POINT cp{};
  GetCurrentPositionEx(dc, &cp);
  EXPECT_EQ(cp, (POINT{0, 0}));
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 50, 50}));
  EXPECT_FALSE(RestoreDC(dc, 1));  // level 2 went with level 1
  // The pen and brush are no longer selected anywhere: they can be freed.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
}

// -1 names the most recent save; once both saves are popped, -1 has nothing to restore, and level
// 0 is always refused.
TEST(SaveRestore, NegativeLevelsCountFromTheTop) {
  RasterDC dc(10, 10);
  SaveDC(dc);
  SetROP2(dc, R2_NOT);
  SaveDC(dc);
  SetROP2(dc, R2_WHITE);
  ASSERT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetROP2(dc), R2_NOT);
  ASSERT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
  EXPECT_FALSE(RestoreDC(dc, -1));
  EXPECT_FALSE(RestoreDC(dc, 0));
}

// With viewport extent 2 x -2 and origin (0, 80), device y 0 is logical (0 - 80) / -2 = 40 and
// device y 80 is logical 0, so top stays above bottom instead of being swapped.
TEST(ClipBox, IsReportedInLogicalUnitsWithAFlippedAxisKeepingItsDirection) {
  RasterDC dc(100, 80);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, -2, nullptr);
  SetViewportOrgEx(dc, 0, 80, nullptr);
  RECT box{};
  GetClipBox(dc, &box);
  // Device (0, 0) is logical (0, 40); device (100, 80) is logical (50, 0).
  EXPECT_EQ(box, (RECT{0, 40, 50, 0}));
}

TEST(Mapping, EveryScaleRoundsLikeExactArithmetic) {
  // Small everyday extents and coordinates near the Int32 limits alike: the
  // device point is (x - wOrg) * vExt / wExt + vOrg, halves away from zero.
  __extension__ typedef __int128 Wide;
  // Rounds n / d with halves away from zero by working on magnitudes: (2n + d) / (2d) is floor(n/d
  // + 1/2), e.g. n = 3, d = 2 gives 8 / 4 = 2 and n = 1, d = 3 gives 5 / 6 = 0.
  auto exact = [](Wide n, Wide d) {
    const bool negative = (n < 0) != (d < 0);
    if (n < 0) n = -n;
    if (d < 0) d = -d;
    const Wide q = (2 * n + d) / (2 * d);
    return negative ? -q : q;
  };
  // A fixed seed makes any failure repeat at the same iteration.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> small(-3000, 3000);
  std::uniform_int_distribution<int> any(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  testing::RasterDC dc(4, 4);
  SetMapMode(dc, MM_ANISOTROPIC);
  for (int i = 0; i < 2000; ++i) {
    auto pick = [&](bool huge) { return huge ? any(random) : small(random); };
    // Odd iterations draw extents, window origin and x from the full Int32 range while even ones
    // stay small; zero extents are replaced because they would be refused.
    const bool huge = i % 2 == 1;
    int wExt = pick(huge), vExt = pick(huge);
    if (wExt == 0) wExt = 7;
    if (vExt == 0) vExt = -3;
    ASSERT_TRUE(SetWindowExtEx(dc, wExt, wExt, nullptr));
    ASSERT_TRUE(SetViewportExtEx(dc, vExt, vExt, nullptr));
    const int wOrg = pick(huge), vOrg = small(random);
    SetWindowOrgEx(dc, wOrg, wOrg, nullptr);
    SetViewportOrgEx(dc, vOrg, vOrg, nullptr);
    POINT p{pick(huge), small(random)};
    const POINT logical = p;
    ASSERT_TRUE(LPtoDP(dc, &p, 1));
    // The extents are read back from the DC, and since both axes got equal extents, the x values
    // serve both coordinates.
    SIZE w{}, v{};
    GetWindowExtEx(dc, &w);
    GetViewportExtEx(dc, &v);
    auto expected = [&](int c) {
      const Wide d = exact((Wide{c} - wOrg) * v.cx, w.cx) + vOrg;
      // Results beyond Int32 are expected to saturate at its limits, as in the hugeNoOverflow
      // case.
      return static_cast<int>(std::clamp<Wide>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    ASSERT_EQ(p.x, expected(logical.x)) << i;
    ASSERT_EQ(p.y, expected(logical.y)) << i;
  }
}

}  // namespace
}  // namespace vx::plat
