// Point and line objects in the object tests' drawing: creators of TPointObj
// objects with a given shape and size and of TLineObj objects with a given
// shape, and a raster view whose mapping puts one logical unit on one pixel,
// so that pixel checks read logical coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "object_fixture.h"
#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/pen.h"

namespace vx::testing {

// A creator whose objects are plain point objects.
class TPointMaker : public TvxCreator {
public:
  explicit TPointMaker(vx::plat::TComponent* AOwner) : TvxCreator(AOwner) {}
  TCapClass DefaultClass() override { return &TPointObj::StaticClass(); }
};

// A creator whose objects are line objects.
class TLineMaker : public TvxCreator {
public:
  explicit TLineMaker(vx::plat::TComponent* AOwner) : TvxCreator(AOwner) {}
  TCapClass DefaultClass() override { return &TLineObj::StaticClass(); }
};

// A raster device context of its own with a canvas and a mapping of one
// logical unit per pixel. The origin is the device pixel Home; the axes
// follow Origin (LeftTop: x right, y down).
struct PixelView {
  vx::plat::HDC DC;
  vx::plat::TCanvas Canvas;
  TScaleSetting Scale{&Canvas};

  explicit PixelView(TOrigin Origin = LeftTop, vx::plat::TPoint Home = {0, 0}, int Width = 200, int Height = 200)
      : DC(vx::plat::CreateRasterDC(Width, Height)) {
    Canvas.SetHandle(DC);
    Scale.SetPixPerM(3750);
    Scale.SetMinUnit(vx::Pixel);
    Scale.SetScale(1.0);
    Scale.SetOrigin(Origin);
    Scale.SetVPOrg(Home);
    Scale.SetMap(DC);
  }
  ~PixelView() {
    if (ActScaleSet == &Scale) ActScaleSet = nullptr;
    Canvas.SetHandle(nullptr);
    vx::plat::DeleteDC(DC);
  }
  PixelView(const PixelView&) = delete;
  PixelView& operator=(const PixelView&) = delete;

  // The colour of a device pixel (clNone outside).
  vx::plat::TColor Pixel(int X, int Y) const {
    int w = 0, h = 0, stride = 0;
    const std::uint32_t* px = vx::plat::RasterPixels(DC, &w, &h, &stride);
    if (!px || X < 0 || Y < 0 || X >= w || Y >= h) return vx::plat::clNone;
    const std::uint32_t rgb = px[static_cast<std::ptrdiff_t>(Y) * stride + X];
    return static_cast<vx::plat::TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  }
  // Pixels that are not white.
  int InkPixels() const {
    int w = 0, h = 0, stride = 0;
    vx::plat::RasterPixels(DC, &w, &h, &stride);
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Pixel(x, y) != vx::plat::clWhite;
    return n;
  }
  // Paints the whole surface white again.
  void Clear() {
    vx::plat::TPoint origin{};
    vx::plat::GetViewportOrgEx(DC, &origin);
    vx::plat::SaveDC(DC);
    vx::plat::SetMapMode(DC, vx::plat::MM_TEXT);
    vx::plat::SetWindowOrgEx(DC, 0, 0, nullptr);
    vx::plat::SetViewportOrgEx(DC, 0, 0, nullptr);
    vx::plat::PatBlt(DC, 0, 0, 10000, 10000, vx::plat::WHITENESS);
    vx::plat::RestoreDC(DC, -1);
  }
};

// The object tests' drawing with point creators.
class PointObjectTest : public ObjectTest {
protected:
  // A point creator bound to the box: Width x Height, the given shape, a
  // black pen of width 1 and a red solid brush, hot spot (0, 0).
  TPointMaker* MakePoints(TShapetype Shape, std::int32_t Width, std::int32_t Height,
                          TGeneratorOptions Options = {}) {
    auto* creator = new TPointMaker(Form.get());
    creator->SetDrawForm(Box);
    TCustomGenerator& g = *creator->FGenerator;
    g.FWidth = Width;
    g.FHeight = Height;
    g.FShape = Shape;
    g.FOptions = Options;
    g.GetPen()->SetColor(vx::plat::clBlack);
    g.GetPen()->SetWidth(1);
    g.GetBrush()->SetColor(vx::plat::clRed);
    g.GetBrush()->SetStyle(vx::plat::bsSolid);
    creator->Loaded();
    return creator;
  }

  // A numbered, visible, stored point object at (X, Y).
  TPointObj* AddPoint(TvxCreator* Creator, std::int32_t X, std::int32_t Y) {
    auto* obj = dynamic_cast<TPointObj*>(Creator->CreateObject());
    EXPECT_NE(obj, nullptr);
    obj->SetPos(TCoordPnt{X, Y});
    obj->Count();
    obj->SetVisible(true);
    Store->Add(obj, Creator->FGenerator->FLayer);
    return obj;
  }

  // A line creator bound to the box: the given shape, a black pen of width 1
  // and a red solid brush.
  TLineMaker* MakeLines(TShapetype Shape, TGeneratorOptions Options = {}) {
    auto* creator = new TLineMaker(Form.get());
    creator->SetDrawForm(Box);
    TCustomGenerator& g = *creator->FGenerator;
    g.FShape = Shape;
    g.FOptions = Options;
    g.GetPen()->SetColor(vx::plat::clBlack);
    g.GetPen()->SetWidth(1);
    g.GetBrush()->SetColor(vx::plat::clRed);
    g.GetBrush()->SetStyle(vx::plat::bsSolid);
    creator->Loaded();
    return creator;
  }

  // A numbered, visible, stored line from P1 to P2 (SetPos2 as given).
  TLineObj* AddLine(TvxCreator* Creator, TCoordPnt P1, TCoordPnt P2) {
    auto* obj = dynamic_cast<TLineObj*>(Creator->CreateObject());
    EXPECT_NE(obj, nullptr);
    obj->SetPos(P1);
    obj->SetPos2(P2);
    obj->Count();
    obj->SetVisible(true);
    Store->Add(obj, Creator->FGenerator->FLayer);
    return obj;
  }

  // A quarter turn as the angle stores it (1571 thousandths).
  static constexpr std::int16_t Quarter = 1571;
};

}  // namespace vx::testing
