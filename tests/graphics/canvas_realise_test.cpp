// Copying a generator's pen, brush and font into a canvas once per drawn
// object: equal attributes keep the device objects (nothing is created or
// freed per object), different ones replace them, and the modes that live on
// the device context (pen mode, brush background) follow every copy.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace vx::plat {
namespace {

TEST(CanvasRealise, CopyingEqualAttributesKeepsTheDeviceObjects) {
  TBitmap bitmap(40, 40);
  TCanvas& canvas = bitmap.GetCanvas();
  TPen generatorPen;
  generatorPen.SetColor(clRed);
  TBrush generatorBrush;
  generatorBrush.SetColor(clYellow);
  TFont generatorFont;
  generatorFont.SetHeight(-12);

  canvas.SetPen(generatorPen);
  canvas.SetBrush(generatorBrush);
  canvas.SetFont(generatorFont);
  canvas.Rectangle(0, 0, 10, 10);
  canvas.TextWidth(u"x");
  const HDC dc = canvas.GetHandle();
  const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
  const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  const std::size_t live = GdiObjectCount();

  for (int i = 0; i < 5; ++i) {
    canvas.SetPen(generatorPen);
    canvas.SetBrush(generatorBrush);
    canvas.SetFont(generatorFont);
    canvas.Rectangle(i * 5, 20, i * 5 + 6, 30);
    canvas.TextWidth(u"x");
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    EXPECT_EQ(GdiObjectCount(), live);
  }
  EXPECT_EQ(bitmap.GetPixel(0, 20), clRed);
  EXPECT_EQ(bitmap.GetPixel(2, 22), clYellow);

  // A different colour makes a new device pen and frees the old one.
  generatorPen.SetColor(clBlue);
  canvas.SetPen(generatorPen);
  canvas.MoveTo(0, 35);
  canvas.LineTo(30, 35);
  EXPECT_NE(GetCurrentObject(dc, OBJ_PEN), pen);
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(bitmap.GetPixel(10, 35), clBlue);
  EXPECT_EQ(GdiObjectCount(), live);
}

TEST(CanvasRealise, ModesFollowACopyThatKeepsTheDevicePen) {
  TBitmap bitmap(20, 20);
  TCanvas& canvas = bitmap.GetCanvas();
  TPen copying;
  copying.SetColor(clBlack);
  canvas.SetPen(copying);
  canvas.MoveTo(0, 5);
  canvas.LineTo(20, 5);
  ASSERT_EQ(bitmap.GetPixel(3, 5), clBlack);

  // Same colour, width and style, but inverting: the line drawn again over
  // itself must turn white, and a fresh one must turn the white row black.
  TPen inverting;
  inverting.SetColor(clBlack);
  inverting.SetMode(pmNot);
  canvas.SetPen(inverting);
  canvas.MoveTo(0, 5);
  canvas.LineTo(20, 5);
  EXPECT_EQ(bitmap.GetPixel(3, 5), clWhite);
  canvas.SetPen(copying);
  canvas.MoveTo(0, 8);
  canvas.LineTo(20, 8);
  EXPECT_EQ(bitmap.GetPixel(3, 8), clBlack);
}

TEST(CanvasRealise, ObjectSelectedByOtherCodeIsReplacedByTheNextCopy) {
  TBitmap bitmap(20, 20);
  TCanvas& canvas = bitmap.GetCanvas();
  TBrush generatorBrush;
  generatorBrush.SetColor(clLime);
  canvas.SetBrush(generatorBrush);
  canvas.FillRect(TRect{0, 0, 5, 5});
  // Code selects a brush of its own straight into the context...
  HBRUSH own = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ previous = SelectObject(canvas.GetHandle(), own);
  // ...and the next copy of the generator's brush, equal as it is, puts the
  // canvas's brush back before the canvas fills.
  canvas.SetBrush(generatorBrush);
  canvas.Rectangle(5, 5, 15, 15);
  EXPECT_EQ(bitmap.GetPixel(10, 10), clLime);
  SelectObject(canvas.GetHandle(), previous);
  DeleteObject(own);
}

}  // namespace
}  // namespace vx::plat
