// The text tests' drawing: the object tests' form with text creators, and a
// raster view of its own whose mapping can be set to 1:1, 1:10 or 10:1
// (the reference extents are those of 1:1), so that pixel checks can compare
// a text's logical box with the pixels it covers.
#pragma once

#include <memory>
#include <vector>

#include "object_fixture.h"
#include "objects/text_label_obj.h"
#include "objects/text_obj.h"
#include "objects/text_wbrk_obj.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/font.h"
#include "point_fixture.h"
#include "store/file_header.h"
#include "tools/text_creators.h"

namespace vx::testing {

class TextTest : public ObjectTest {
protected:
  void SetUp() override {
    ObjectTest::SetUp();
    SetFileHeader();
    View = std::make_unique<PixelView>(LeftTop, vx::plat::TPoint{0, 0}, 1400, 500);
    View->Scale.SetRefScale(TRefScale{View->Scale.GetVPExt(), View->Scale.GetWndExt()});
    Texts = MakeTextCreator<TvxText>();
    ActScaleSet = &View->Scale;
  }
  void TearDown() override {
    Objects.clear();
    ActScaleSet = &View->Scale;
    ObjectTest::TearDown();
    View.reset();
  }

  template <class C>
  C* MakeTextCreator() {
    auto* creator = new C(Form.get());
    creator->SetDrawForm(Box);
    creator->Generator()->GetFont()->SetName(u"Arial");
    creator->Generator()->GetFont()->SetHeight(-40);
    creator->Loaded();
    return creator;
  }
  TCustomTxtGenerator2& Gen(TvxCreator* C) { return *static_cast<TCustomTxtGenerator2*>(C->Generator()); }

  // A new object of Creator's class at (X, Y), owned by the test, not stored.
  template <class T = TTextWbrkObj>
  T* Make(TvxCreator* Creator, std::int32_t X = 10, std::int32_t Y = 10) {
    auto* obj = dynamic_cast<T*>(Creator->CreateObject());
    EXPECT_NE(obj, nullptr);
    Objects.emplace_back(obj);
    obj->SetPos(TCoordPnt{X, Y});
    return obj;
  }

  // Sets the view's scale the way a draw box does it: mapping, creators, objects.
  void Zoom(double Scale) {
    View->Scale.SetScale(Scale);
    View->Scale.SetMap(View->DC);
    for (TvxCreator* c : {static_cast<TvxCreator*>(Texts)}) c->CheckScaling();
    for (auto& o : Objects) o->AdjustToScale();
    View->Clear();
  }

  // Paints Obj as the box does (local origin at its minimum corner).
  void Paint(TvxObject* Obj) {
    vx::plat::SetWindowOrgEx(View->DC, NegateLocal(Obj->GetMinX()), NegateLocal(Obj->GetMinY()), nullptr);
    Obj->Draw();
    vx::plat::SetWindowOrgEx(View->DC, 0, 0, nullptr);
  }
  static int NegateLocal(std::int32_t v) { return -v; }

  // The bounding box of the non-white pixels; Right/Bottom exclusive; empty: all 0.
  vx::plat::TRect InkBounds() const {
    vx::plat::TRect r{1 << 30, 1 << 30, -1, -1};
    int w = 0, h = 0, stride = 0;
    vx::plat::RasterPixels(View->DC, &w, &h, &stride);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (View->Pixel(x, y) != vx::plat::clWhite) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    if (r.Right < 0) return vx::plat::TRect{0, 0, 0, 0};
    return r;
  }

  std::unique_ptr<PixelView> View;
  TvxText* Texts = nullptr;
  std::vector<std::unique_ptr<TvxObject>> Objects;
};

}  // namespace vx::testing
