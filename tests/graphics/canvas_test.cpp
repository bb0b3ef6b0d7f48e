// TCanvas: lazy realisation of pen, brush and font, coherence with state put
// on the device context directly, primitives on the expected pixels, text
// measurement against drawn ink, and pixel access under a mapping.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace vx::plat {
namespace {

// A white bitmap of the given size whose canvas the tests draw on.
struct Sheet {
  // The bitmap owns the canvas that canvas() returns, so the canvas lives as long as the Sheet.
  TBitmap bitmap;
  Sheet(int w, int h) : bitmap(w, h) {}
  TCanvas& canvas() { return bitmap.GetCanvas(); }
  TColor at(int x, int y) const { return bitmap.GetPixel(x, y); }
  // Columns of row y whose pixel is not white.
  std::vector<int> inkColumns(int y) const {
    // Scans the bitmap's width through GetPixel for a single row.
    std::vector<int> r;
    for (int x = 0; x < bitmap.GetWidth(); ++x)
      if (at(x, y) != clWhite) r.push_back(x);
    return r;
  }
};

// Without a device context, both drawing and asking for the handle throw ECanvasError instead of
// failing silently.
TEST(Canvas, WithoutDeviceContextRefusesToDraw) {
  TCanvas canvas;
  EXPECT_FALSE(canvas.HandleAllocated());
  EXPECT_THROW(canvas.LineTo(1, 1), ECanvasError);
  EXPECT_THROW(canvas.GetHandle(), ECanvasError);
}

TEST(Canvas, ObjectChangesReachTheDeviceContextOnlyAtTheNextDrawingCall) {
  Sheet sheet(20, 20);
  TCanvas& c = sheet.canvas();
  HDC dc = c.GetHandle();
  c.MoveTo(0, 0);
  c.LineTo(5, 0);
  // After a drawing call, the canvas's own pen handle is the one selected.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), c.GetPen().GetHandle());

  // Changing the pen deselects the old device pen at once, but the new pen is only selected by the
  // next drawing call.
  c.GetPen().SetColor(clRed);
  // The old pen left the device context (so it could be freed); the new one is not there yet.
  EXPECT_NE(GetCurrentObject(dc, OBJ_PEN), c.GetPen().GetHandle());
  // Pen mode also waits for a drawing call: the raster operation is still copy.
  c.GetPen().SetMode(pmNotXor);
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN);

  // This LineTo realises both the new pen and its NotXor mode.
  c.LineTo(10, 0);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), c.GetPen().GetHandle());
  EXPECT_EQ(GetROP2(dc), R2_NOTXORPEN);

  // A clear brush is realised together with transparent background mode.
  c.GetBrush().SetStyle(bsClear);
  c.Rectangle(0, 5, 10, 10);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), c.GetBrush().GetHandle());
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
}

// GetPreparedHandle selects the pen and brush and applies the pen mode without drawing anything.
// Row 10 stays free of ink, which confirms nothing was drawn.
TEST(Canvas, PreparedHandleCarriesPenModeAndBrushWithoutDrawing) {
  Sheet sheet(20, 20);
  TCanvas& c = sheet.canvas();
  c.GetPen().SetColor(clRed);
  c.GetPen().SetMode(pmNotXor);
  c.GetBrush().SetColor(clBlue);
  HDC dc = c.GetPreparedHandle();
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), c.GetPen().GetHandle());
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), c.GetBrush().GetHandle());
  EXPECT_EQ(GetROP2(dc), R2_NOTXORPEN);
  EXPECT_TRUE(sheet.inkColumns(10).empty());
}

TEST(Canvas, DirectlySelectedFontIsKeptUntilTheCanvasFontChanges) {
  Sheet sheet(300, 60);
  TCanvas& c = sheet.canvas();
  c.GetFont().SetName(u"DejaVu Sans");
  c.GetFont().SetHeight(-10);
  const TSize small = c.TextExtent(u"Hello");
  ASSERT_GT(small.cx, 0);

  HDC dc = c.GetHandle();
  // Four times the height of the canvas font, so text measured in it must be more than three times
  // as wide.
  HFONT big = CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
  SelectObject(dc, big);
  // Measured with the font now on the device context, as code that selects its own font expects.
  const TSize measured = c.TextExtent(u"Hello");
  EXPECT_GT(measured.cx, small.cx * 3);
  c.TextOut(0, 0, u"Hello");
  // TextOut leaves the directly selected font in place because the canvas font has not changed
  // since it was realised.
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), big);

  // Any change to the canvas font, even only its colour, makes the next call reselect it.
  c.GetFont().SetColor(clRed);  // the canvas's own font changed: it wins again
  EXPECT_EQ(c.TextExtent(u"Hello"), small);
  EXPECT_NE(GetCurrentObject(dc, OBJ_FONT), big);
  // The delete succeeds here, with big no longer selected.
  EXPECT_TRUE(DeleteObject(big));
}

TEST(Canvas, DirectlySetTextColourIsKeptUntilTheCanvasFontChanges) {
  Sheet sheet(120, 30);
  TCanvas& c = sheet.canvas();
  c.GetBrush().SetStyle(bsClear);
  c.GetFont().SetHeight(-20);
  // Measuring realises the font, which sets black as the text colour.
  c.TextExtent(u"x");  // realises the font (black text)
  // A colour set straight on the device context is kept by the following TextOut: only blue ink
  // appears, no black.
  SetTextColor(c.GetHandle(), ColorToRGB(clBlue));
  c.TextOut(2, 2, u"IIII");
  auto hasInkOf = [&](TColor color) {
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 120; ++x)
        if (sheet.at(x, y) == color) return true;
    return false;
  };
  EXPECT_TRUE(hasInkOf(clBlue));
  EXPECT_FALSE(hasInkOf(clBlack));

  // Changing the font colour makes the canvas set its own text colour again.
  c.GetFont().SetColor(clRed);
  c.TextOut(2, 2, u"IIII");
  EXPECT_TRUE(hasInkOf(clRed));
  EXPECT_FALSE(hasInkOf(clBlue));
}

// The object count taken before the canvas exists lets the test detect any pen, brush or font left
// behind.
TEST(Canvas, ReplacingTheHandleDeselectsTheCanvasObjects) {
  HDC own = CreateRasterDC(10, 10);
  const std::size_t before = GdiObjectCount();
  {
    TCanvas canvas;
    canvas.SetHandle(own);
    canvas.GetPen().SetWidth(2);
    canvas.GetFont().SetHeight(-30);
    canvas.Rectangle(0, 0, 5, 5);
    canvas.TextExtent(u"A");
    EXPECT_EQ(GetCurrentObject(own, OBJ_PEN), canvas.GetPen().GetHandle());
    // Releasing the handle deselects the canvas's pen and font from the context, so they can be
    // freed with the canvas.
    canvas.SetHandle(nullptr);
    EXPECT_NE(GetCurrentObject(own, OBJ_PEN), canvas.GetPen().GetHandle());
    EXPECT_NE(GetCurrentObject(own, OBJ_FONT), canvas.GetFont().GetHandle());
  }
  // The canvas's pen, brush and font were freed with it: nothing stayed selected.
  EXPECT_EQ(GdiObjectCount(), before);
  DeleteDC(own);
}

// A drawing call on a 60 x 60 white sheet with a black pen and a red brush,
// then pixels that must (or must not) be painted.
struct PrimitiveCase {
  // Name shown in test names, the drawing call, and (pixel, colour) pairs to check afterwards.
  const char* name;
  std::function<void(TCanvas&)> draw;
  std::vector<std::pair<TPoint, TColor>> expected;
  // PrintTo lets gtest print the case by name in failure messages.
  friend void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }
};

class CanvasPrimitive : public ::testing::TestWithParam<PrimitiveCase> {};

// The brush is set to red, and the pen keeps its black default.
TEST_P(CanvasPrimitive, LandsOnTheExpectedPixels) {
  Sheet sheet(60, 60);
  TCanvas& c = sheet.canvas();
  c.GetBrush().SetColor(clRed);
  GetParam().draw(c);
  for (const auto& [p, color] : GetParam().expected)
    EXPECT_EQ(sheet.at(p.x, p.y), color) << "pixel (" << p.x << ", " << p.y << ")";
}

// Short names that keep the expected-pixel tables readable.
const TColor W = clWhite, K = clBlack, R = clRed;

INSTANTIATE_TEST_SUITE_P(
    Primitives, CanvasPrimitive,
    ::testing::Values(
        PrimitiveCase{"LineToLeavesOutItsEndPoint",
                      [](TCanvas& c) {
                        c.MoveTo(5, 5);
                        // Ink from (5,5) to (14,5); the end point (15,5) stays white.
                        c.LineTo(15, 5);
                      },
                      {{{5, 5}, K}, {{14, 5}, K}, {{15, 5}, W}, {{4, 5}, W}}},
        PrimitiveCase{"PolylineLeavesOutOnlyItsLastPoint",
                      [](TCanvas& c) {
                        const TPoint pts[] = {{5, 5}, {15, 5}, {15, 15}};
                        // The shared corner (15,5) is drawn by the second segment, and only the
                        // final point (15,15) is left out.
                        c.Polyline(pts);
                      },
                      {{{15, 5}, K}, {{15, 14}, K}, {{15, 15}, W}}},
        PrimitiveCase{"RectangleCoversLeftTopNotRightBottom",
                      [](TCanvas& c) { c.Rectangle(10, 10, 20, 20); },
                      {{{10, 10}, K}, {{19, 19}, K}, {{15, 10}, K}, {{15, 15}, R}, {{20, 20}, W}, {{9, 9}, W}}},
        PrimitiveCase{"RectangleWithReversedCorners",
                      [](TCanvas& c) { c.Rectangle(20, 20, 10, 10); },
                      {{{10, 10}, K}, {{19, 19}, K}, {{15, 15}, R}, {{20, 20}, W}}},
        PrimitiveCase{"EllipseFillsInsideItsBox",
                      [](TCanvas& c) { c.Ellipse(10, 10, 31, 31); },
                      {{{20, 20}, R}, {{10, 20}, K}, {{20, 10}, K}, {{11, 11}, W}, {{31, 20}, W}}},
        PrimitiveCase{"RoundRectCutsItsCorners",
                      [](TCanvas& c) { c.RoundRect(10, 10, 40, 40, 16, 16); },
                      {{{10, 10}, W}, {{25, 10}, K}, {{25, 25}, R}, {{39, 25}, K}}},
        PrimitiveCase{"PolygonIsFilledAndOutlined",
                      [](TCanvas& c) {
                        const TPoint pts[] = {{10, 10}, {50, 10}, {10, 50}};
                        // The filled triangle's corner at (15,15) is red, and the point (45,45)
                        // beyond its hypotenuse stays white.
                        c.Polygon(pts);
                      },
                      {{{15, 15}, R}, {{30, 10}, K}, {{45, 45}, W}}},
        PrimitiveCase{"PieRunsCounterClockwiseFromStartToEnd",
                      // from the radial to the right (angle 0) to the radial upwards (90 degrees)
                      [](TCanvas& c) { c.Pie(10, 10, 51, 51, 60, 30, 30, 0); },
                      {{{40, 20}, R}, {{20, 40}, W}, {{20, 20}, W}, {{40, 40}, W}}},
        PrimitiveCase{"ChordIsClosedByItsChord",
                      [](TCanvas& c) { c.Chord(10, 10, 51, 51, 60, 30, 30, 0); },
                      {{{43, 17}, R}, {{32, 28}, W}}},
        PrimitiveCase{"FillRectUsesTheBrushOnly",
                      [](TCanvas& c) { c.FillRect(Rect(0, 0, 5, 5)); },
                      {{{0, 0}, R}, {{4, 4}, R}, {{5, 5}, W}}},
        PrimitiveCase{"FrameRectDrawsOnePixelInTheBrush",
                      [](TCanvas& c) { c.FrameRect(Rect(0, 0, 6, 6)); },
                      {{{0, 0}, R}, {{5, 5}, R}, {{2, 2}, W}, {{6, 6}, W}}},
        PrimitiveCase{"ClearBrushLeavesTheInsideAlone",
                      [](TCanvas& c) {
                        c.GetBrush().SetStyle(bsClear);
                        // Only the outline is painted, and the inside keeps the white background.
                        c.Rectangle(10, 10, 20, 20);
                      },
                      {{{10, 10}, K}, {{15, 15}, W}}},
        PrimitiveCase{"ClearPenDrawsNoOutline",
                      [](TCanvas& c) {
                        c.GetPen().SetStyle(psClear);
                        // The fill covers the inside, but no outline is drawn outside it, so (9,9)
                        // stays white.
                        c.Rectangle(10, 10, 20, 20);
                      },
                      {{{15, 15}, R}, {{9, 9}, W}}},
        PrimitiveCase{"PixelsAreSetOneByOne",
                      [](TCanvas& c) { c.SetPixels(3, 4, clLime); },
                      {{{3, 4}, clLime}, {{4, 4}, W}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, ArcDrawsOnlyItsCounterClockwiseQuarterWithoutFilling) {
  Sheet sheet(60, 60);
  TCanvas& c = sheet.canvas();
  c.GetBrush().SetColor(clRed);
  // Ink must stay in the upper-right quarter: x at least 29 and y at most 31. No red may appear,
  // because Arc does not fill.
  c.Arc(10, 10, 51, 51, 60, 30, 30, 0);  // from the radial to the right to the one upwards
  int ink = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const TColor p = sheet.at(x, y);
      EXPECT_NE(p, clRed);
      if (p != clBlack) continue;
      ++ink;
      EXPECT_GE(x, 29) << y;
      EXPECT_LE(y, 31) << x;
    }
  EXPECT_GT(ink, 25);
}

// NotXor sets each pixel to the inverse of pen XOR pixel. Doing it twice gives the inverse of pen
// XOR (inverse of pen XOR pixel), which is the original pixel. The yellow ellipse gives the test
// more than one background colour.
TEST(Canvas, NotXorPenDrawnTwiceRestoresThePixels) {
  Sheet sheet(40, 40);
  TCanvas& c = sheet.canvas();
  c.GetBrush().SetColor(clYellow);
  c.Ellipse(0, 0, 40, 40);
  std::vector<TColor> before;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) before.push_back(sheet.at(x, y));

  c.GetPen().SetMode(pmNotXor);
  c.GetBrush().SetStyle(bsClear);
  for (int pass = 0; pass < 2; ++pass) {
    c.Rectangle(5, 5, 30, 25);
    c.MoveTo(2, 38);
    c.LineTo(38, 2);
  }
  std::vector<TColor> after;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) after.push_back(sheet.at(x, y));
  EXPECT_EQ(after, before);
}

TEST(Canvas, TextOutMovesThePenAndTextWidthIsTheDrawnAdvance) {
  Sheet together(200, 40), apart(200, 40);
  for (Sheet* s : {&together, &apart}) {
    s->canvas().GetFont().SetName(u"DejaVu Sans");
    s->canvas().GetFont().SetHeight(-20);
    s->canvas().GetBrush().SetStyle(bsClear);
  }
  together.canvas().TextOut(3, 5, u"AWAY");
  // After TextOut the pen position is at the start point plus the text's width, on the same row.
  EXPECT_EQ(together.canvas().GetPenPos(), Point(3 + together.canvas().TextWidth(u"AWAY"), 5));

  // Drawing the pieces one after the other at the measured widths gives the same ink.
  int x = 3;
  // Each piece is drawn at the previous x plus that piece's measured width. If the widths add up
  // to the drawn advance, every row's ink matches the one-call drawing.
  for (const String piece : {u"A", u"W", u"A", u"Y"}) {
    apart.canvas().TextOut(x, 5, piece);
    x += apart.canvas().TextWidth(piece);
  }
  EXPECT_EQ(x, 3 + together.canvas().TextWidth(u"AWAY"));
  for (int y = 0; y < 40; ++y) EXPECT_EQ(together.inkColumns(y), apart.inkColumns(y)) << "row " << y;

  const TSize extent = together.canvas().TextExtent(u"AWAY");
  EXPECT_EQ(together.canvas().TextHeight(u"AWAY"), extent.cy);
  // A negative height gives the character height, and the cell height in the extent is taller than
  // that, so it exceeds 20.
  EXPECT_GT(extent.cy, 20);
}

TEST(Canvas, TextRectClipsToItsRectangle) {
  Sheet sheet(200, 40);
  TCanvas& c = sheet.canvas();
  c.GetFont().SetHeight(-24);
  c.GetBrush().SetColor(clYellow);
  // The text is far wider than 20 pixels, but its ink must stay within columns 10 to 29. The
  // yellow background fills the whole rectangle, even below the text.
  c.TextRect(Rect(10, 5, 30, 35), 10, 5, u"WWWWWWWW");
  EXPECT_EQ(sheet.at(29, 34), clYellow);  // below the text, inside the rectangle
  for (int y = 0; y < 40; ++y)
    for (int col : sheet.inkColumns(y)) {
      EXPECT_GE(col, 10);
      EXPECT_LT(col, 30);
    }
}

// A canvas over its own raster surface with an anisotropic mapping: three
// pixels per logical unit, y flipped, logical (0, 0) at device (30, 90).
struct MappedSurface {
  // The raster DC is owned by this struct, and the destructor releases the canvas's hold on it
  // before deleting it.
  HDC dc = CreateRasterDC(120, 120);
  TCanvas canvas;
  MappedSurface() {
    canvas.SetHandle(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    // Window extent 1 against viewport extent 3 and -3 gives three pixels per unit, with y
    // flipped.
    SetViewportExtEx(dc, 3, -3, nullptr);
    SetViewportOrgEx(dc, 30, 90, nullptr);
  }
  ~MappedSurface() {
    canvas.SetHandle(nullptr);
    DeleteDC(dc);
  }
  TColor device(int x, int y) const {
    int w = 0, h = 0, stride = 0;
    const std::uint32_t* px = RasterPixels(dc, &w, &h, &stride);
    // The row offset is computed in 64 bits before indexing the raw pixels.
    return PixelToColor(px[std::int64_t(y) * stride + x]);
  }
};

TEST(Canvas, PixelsRoundTripThroughTheMapping) {
  MappedSurface s;
  struct Case {
    int x, y;
    TColor color;
  };
  // For example, logical (5,7) maps to device (30+15, 90-21) = (45,69), and (-3,-2) maps to
  // (21,96). All four points land on the 120 by 120 surface.
  for (const Case c : {Case{0, 0, clRed}, Case{5, 7, clBlue}, Case{-3, -2, clLime}, Case{20, 25, clNavy}}) {
    s.canvas.SetPixels(c.x, c.y, c.color);
    EXPECT_EQ(s.canvas.GetPixels(c.x, c.y), c.color) << c.x << ", " << c.y;
    TPoint d{c.x, c.y};
    LPtoDP(s.dc, &d, 1);
    EXPECT_EQ(s.device(d.x, d.y), c.color) << "device " << d.x << ", " << d.y;
  }
  // Logical (1000,1000) maps to device (3030,-2910), far off the surface, so GetPixels reports -1.
  EXPECT_EQ(s.canvas.GetPixels(1000, 1000), TColor(-1));  // outside the surface
}

TEST(Canvas, ClipRectIsTheVisibleAreaInLogicalUnits) {
  MappedSurface s;
  const TRect clip = s.canvas.GetClipRect();
  // Device (0, 0)-(120, 120) is logical x -10..30, y 30..-10 (y flipped).
  EXPECT_EQ(clip.Left, -10);
  EXPECT_EQ(clip.Right, 30);
  EXPECT_EQ(std::min(clip.Top, clip.Bottom), -10);
  EXPECT_EQ(std::max(clip.Top, clip.Bottom), 30);
}

TEST(Canvas, CopyRectStretchesWithTheCopyMode) {
  Sheet source(4, 4), dest(20, 20);
  source.canvas().GetBrush().SetColor(clBlue);
  source.canvas().FillRect(Rect(0, 0, 2, 4));
  // The 4 by 4 source, blue in its left two columns, is stretched to 8 by 8: columns 0 to 3 turn
  // blue and the rest stay white.
  dest.canvas().CopyRect(Rect(0, 0, 8, 8), source.canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(dest.at(0, 0), clBlue);
  EXPECT_EQ(dest.at(3, 7), clBlue);
  EXPECT_EQ(dest.at(4, 0), clWhite);
  EXPECT_EQ(dest.at(8, 8), clWhite);

  // DSTINVERT ignores the source and inverts the destination, so the blue pixel becomes its RGB
  // complement.
  dest.canvas().SetCopyMode(DSTINVERT);
  dest.canvas().CopyRect(Rect(0, 0, 1, 1), source.canvas(), Rect(0, 0, 1, 1));
  EXPECT_EQ(dest.at(0, 0), TColor(ColorToRGB(clBlue) ^ 0xFFFFFF));
}

TEST(Canvas, DrawingCallsFireChangingThenChanged) {
  Sheet sheet(10, 10);
  TCanvas& c = sheet.canvas();
  std::string log;
  // Each drawing call fires OnChanging before it draws and OnChange after.
  c.OnChanging = [&](TObject*) { log += '<'; };
  c.OnChange = [&](TObject*) { log += '>'; };
  c.Rectangle(0, 0, 5, 5);
  c.TextOut(0, 0, u"a");
  // Measuring fires neither event, so two drawing calls leave exactly "<><>".
  c.TextExtent(u"a");  // measuring changes nothing
  EXPECT_EQ(log, "<><>");
}

TEST(Canvas, LockCounts) {
  TCanvas c;
  // TryLock succeeds only when the canvas is unlocked. Lock still succeeds here on the same thread
  // and raises the count to 2.
  EXPECT_TRUE(c.TryLock());
  EXPECT_FALSE(c.TryLock());
  c.Lock();
  EXPECT_EQ(c.GetLockCount(), 2);
  c.Unlock();
  c.Unlock();
  // The third Unlock is one more than the locks taken, and the count stays at 0.
  c.Unlock();  // never below zero
  EXPECT_EQ(c.GetLockCount(), 0);
}

}  // namespace
}  // namespace vx::plat
