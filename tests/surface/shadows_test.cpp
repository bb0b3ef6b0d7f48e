// The shadow settings: defaults, copying, their place in a stored form and
// the shadows objects draw with them, offset along the logical axes.
#include "tests/surface/surface_test_support.h"

namespace vx::testing {
namespace {

using vx::plat::clGreen;
using vx::plat::clRed;
using vx::plat::clWhite;

TEST(Shadows, NewShadowsAreTenBySevenUnitsOfSolidGrey) {
  TShadows shadows;
  EXPECT_EQ(shadows.FdX, 10);
  EXPECT_EQ(shadows.FdY, 7);
  ASSERT_NE(shadows.Brush(), nullptr);
  EXPECT_EQ(shadows.Brush()->GetColor(), 0x808080);
  EXPECT_EQ(shadows.Brush()->GetStyle(), vx::plat::bsSolid);

  vx::plat::TForm form(nullptr);
  auto* box = new TvxDrawbox(&form);
  EXPECT_EQ(box->Shadows()->FdX, 10);
  EXPECT_EQ(box->Shadows()->FdY, 7);
}

TEST(Shadows, AssignCopiesOffsetsAndBrush) {
  TShadows source, copy;
  source.FdX = -4;
  source.FdY = 12;
  source.Brush()->SetColor(clGreen);
  source.Brush()->SetStyle(vx::plat::bsCross);
  copy.Assign(&source);
  EXPECT_EQ(copy.FdX, -4);
  EXPECT_EQ(copy.FdY, 12);
  EXPECT_EQ(copy.Brush()->GetColor(), clGreen);
  EXPECT_EQ(copy.Brush()->GetStyle(), vx::plat::bsCross);
  TvxGrid grid(nullptr);
  EXPECT_THROW(copy.Assign(&grid), vx::plat::EConvertError);
}

TEST(Shadows, PublishedInOrderAlwaysStoredAndRestoredFromAStoredForm) {
  const auto& props = vx::plat::PublishedInfo(TShadows::StaticClass()).Properties();
  std::vector<std::string> names;
  for (const auto& p : props) names.push_back(p->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"dX", "dY", "Brush"}));

  vx::plat::TForm form(nullptr);
  form.SetName(u"Form1");
  auto* original = new TvxDrawbox(&form);
  original->SetName(u"Box1");
  const std::string defaults = vx::plat::FormToText(&form);
  // No default: even the values of a new box are stored.
  EXPECT_NE(defaults.find("Shadows.dX = 10"), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("Shadows.dY = 7"), std::string::npos) << defaults;

  original->Shadows()->FdX = -3;
  original->Shadows()->FdY = 25;
  original->Shadows()->Brush()->SetColor(clGreen);
  const std::string text = vx::plat::FormToText(&form);

  vx::plat::TForm copy(nullptr);
  vx::plat::FormFromText(text, &copy);
  auto* box = dynamic_cast<TvxDrawbox*>(copy.FindComponent(u"Box1"));
  ASSERT_NE(box, nullptr) << text;
  EXPECT_EQ(box->Shadows()->FdX, -3);
  EXPECT_EQ(box->Shadows()->FdY, 25);
  EXPECT_EQ(box->Shadows()->Brush()->GetColor(), clGreen);
}

class ShadowsOnScreen : public SurfaceTest {};

TEST_F(ShadowsOnScreen, ObjectsDrawTheirShadowOffsetAsSetAlongTheLogicalAxes) {
  struct Case {
    TOrigin Origin;
    std::int32_t dX, dY;
    TRect Object;  // device pixels of the object
    TRect Shadow;  // device pixels of its shadow
  };
  // A 40 x 20 object at logical (100, 60), one pixel per unit.
  const Case cases[] = {
      {LeftTop, 10, 7, {100, 60, 140, 80}, {110, 67, 150, 87}},
      {LeftBottom, 10, 7, {100, 220, 140, 240}, {110, 213, 150, 233}},  // up on screen
      {RightTop, 10, 7, {260, 60, 300, 80}, {250, 67, 290, 87}},        // left on screen
      {LeftTop, -6, -4, {100, 60, 140, 80}, {94, 56, 134, 76}},
  };
  for (const Case& c : cases) {
    Scene s = MakeScene({.Origin = c.Origin});
    s.Box->Shadows()->FdX = c.dX;
    s.Box->Shadows()->FdY = c.dY;
    s.Box->Shadows()->Brush()->SetColor(clGreen);
    TCustomGenerator& gen = *s.Creator->Generator();
    TGeneratorOptions options = gen.FOptions;
    options.Include(goShadows);
    gen.SetOptions(options);
    AddRect(s, 100, 60);
    Host.RunUntilIdle();

    const TRect& o = c.Object;
    const TRect& sh = c.Shadow;
    EXPECT_EQ(Pixel(s, o.Left, o.Top), clRed) << int(c.Origin);
    EXPECT_EQ(Pixel(s, o.Right - 1, o.Bottom - 1), clRed) << int(c.Origin);
    // The corner of the shadow that sticks out from under the object.
    const int x = c.dX > 0 ? sh.Right - 1 : sh.Left;
    const int yShadow = (c.Origin == LeftBottom) == (c.dY > 0) ? sh.Top : sh.Bottom - 1;
    EXPECT_EQ(Pixel(s, x, yShadow), clGreen) << int(c.Origin);
    // Just beyond that corner the box is blank.
    const int beyondX = c.dX > 0 ? sh.Right : sh.Left - 1;
    EXPECT_EQ(Pixel(s, beyondX, yShadow), clWhite) << int(c.Origin);
  }
}

TEST_F(ShadowsOnScreen, ChangingTheOffsetRepaintsNothingUntilTheNextPaint) {
  Scene s = MakeScene();
  TCustomGenerator& gen = *s.Creator->Generator();
  TGeneratorOptions options = gen.FOptions;
  options.Include(goShadows);
  gen.SetOptions(options);
  s.Box->Shadows()->Brush()->SetColor(clGreen);
  AddRect(s, 100, 60);
  Host.RunUntilIdle();
  ASSERT_EQ(Pixel(s, 149, 86), clGreen);

  s.Box->Shadows()->FdX = 30;
  Host.RunUntilIdle();
  EXPECT_EQ(Pixel(s, 169, 86), clWhite);  // not repainted yet

  s.Box->InvalidateBox();
  Host.RunUntilIdle();
  EXPECT_EQ(Pixel(s, 169, 86), clGreen);
  EXPECT_EQ(Pixel(s, 120, 86), clWhite);  // the old shadow is gone
}

}  // namespace
}  // namespace vx::testing
