// Turned text in the library's own drawings: a drawing with its origin at the
// bottom (or right) runs its mapping's y (or x) axis against the device's, and
// a text object turned by an angle still turns with its object, whichever
// corner the origin is in. The object's line and the text are drawn the way
// turned objects draw them (RotatePnt for the points, Rotated_TextOut for the
// text, whose escapement the design derives from the angle).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "foundation/vxprocs.h"
#include "objects/rotation.h"
#include "platform/graphics/font.h"
#include "tests/gdi/dc_test_support.h"

namespace vx {
namespace {

using plat::testing::RasterDC;

// Where a drawing puts its origin; the mapping's viewport extents follow.
struct OriginCase {
  const char* name;
  int dirX;  // +1: x runs right; -1: x runs left (right origin)
  int dirY;  // +1: y runs down; -1: y runs up (bottom origin)
};

// A drawing's mapping as its scale setting makes it: anisotropic, equal
// extents, the viewport turned by the origin's directions, the origin in the
// corner it names.
void DrawingMapping(plat::HDC dc, const OriginCase& c, int width, int height) {
  plat::SetMapMode(dc, plat::MM_ANISOTROPIC);
  plat::SetWindowExtEx(dc, 100, 100, nullptr);
  plat::SetViewportExtEx(dc, c.dirX * 100, c.dirY * 100, nullptr);
  plat::SetViewportOrgEx(dc, c.dirX > 0 ? 0 : width, c.dirY > 0 ? 0 : height, nullptr);
}

// The direction of the ink's long axis on the device, in degrees modulo 180
// (counter-clockwise as seen, y up the screen).
double InkAxisDegrees(const RasterDC& dc) {
  double n = 0, sx = 0, sy = 0;
  for (int y = 0; y < dc.Height(); ++y)
    for (int x = 0; x < dc.Width(); ++x)
      if (dc.Pixel(x, y) != 0xFFFFFF) n += 1, sx += x, sy += y;
  const double mx = sx / n, my = sy / n;
  double xx = 0, yy = 0, xy = 0;
  for (int y = 0; y < dc.Height(); ++y)
    for (int x = 0; x < dc.Width(); ++x)
      if (dc.Pixel(x, y) != 0xFFFFFF) {
        const double dx = x - mx, dy = -(y - my);
        xx += dx * dx, yy += dy * dy, xy += dx * dy;
      }
  const double degrees = 0.5 * std::atan2(2 * xy, xx - yy) * 180 / std::numbers::pi;
  return std::fmod(degrees + 180, 180);
}

// Degrees between two axes, modulo 180 (0..90).
double AxisGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 180);
  return std::min(d, 180 - d);
}

class TurnedDrawingText : public ::testing::TestWithParam<OriginCase> {};

TEST_P(TurnedDrawingText, TextTurnsWithItsObjectWhereverTheOriginIs) {
  const OriginCase& origin = GetParam();
  constexpr int kSide = 240;
  for (double degrees : {30.0, 60.0, 150.0}) {
    SCOPED_TRACE(std::to_string(degrees) + " degrees");
    const double a = degrees * std::numbers::pi / 180;
    // The middle of the device in every corner's mapping.
    const TCoordPnt c{kSide / 2, kSide / 2};

    // The object's own axis: its baseline from c, turned by a.
    RasterDC line(kSide, kSide);
    DrawingMapping(line, origin, kSide, kSide);
    TCoordPnt end{c.x + 100, c.y};
    RotatePnt(end, c, a);
    plat::MoveToEx(line, c.x, c.y, nullptr);
    plat::LineTo(line, end.x, end.y);

    // The text object at c, turned by the same angle about the same point.
    RasterDC text(kSide, kSide);
    DrawingMapping(text, origin, kSide, kSide);
    plat::TFont font;
    font.SetName(u"DejaVu Sans");
    font.SetHeight(-14);
    plat::SetBkMode(text, plat::TRANSPARENT);
    plat::SetTextAlign(text, plat::TA_BASELINE);
    Rotated_TextOut(text, u"=============", font, c, c, a);

    ASSERT_GT(line.InkCount(), 50);
    ASSERT_GT(text.InkCount(), 200);
    EXPECT_LT(AxisGap(InkAxisDegrees(text), InkAxisDegrees(line)), 4.0)
        << "text " << InkAxisDegrees(text) << ", object " << InkAxisDegrees(line);
  }
}

INSTANTIATE_TEST_SUITE_P(Origins, TurnedDrawingText,
                         ::testing::Values(OriginCase{"TopLeft", 1, 1}, OriginCase{"BottomLeft", 1, -1},
                                           OriginCase{"TopRight", -1, 1}, OriginCase{"BottomRight", -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx
