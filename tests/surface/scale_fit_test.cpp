// SetFullScreen: fitting a store's whole drawing into a draw box or a
// rectangle, with objects that adjust to the new scale (and may grow while
// they do).
#include <gtest/gtest.h>

#include <memory>

#include "objects/vxobject.h"
#include "platform/controls/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx {
namespace {

using plat::TRect;

// A rectangle of W x H logical units whose point is its minimum corner. While
// it adjusts to a new scale it may grow (as text does), telling the active
// mapping that its bounds changed.
class TFitObj : public TvxObject {
  VX_DECLARE_CLASS(TFitObj)
public:
  explicit TFitObj(TvxCreator* Creator) : TvxObject(Creator) {}
  std::int32_t GetWidth() override { return W; }
  std::int32_t GetHeight() override { return H; }
  void AdjustToScale() override {
    ++Adjusted;
    if (GrowTimes > 0) {
      --GrowTimes;
      W += GrowBy;
      ActScaleSet->State += scBoundsChanged;
    }
  }

  std::int32_t W = 0;
  std::int32_t H = 0;
  int Adjusted = 0;
  int GrowTimes = 0;
  std::int32_t GrowBy = 0;
};
VX_DEFINE_CLASS(TFitObj, TvxObject)

class TFitCreator : public TvxCreator {
public:
  explicit TFitCreator(plat::TComponent* AOwner) : TvxCreator(AOwner) {}
  TCapClass DefaultClass() override { return &TFitObj::StaticClass(); }
};

class FullScreen : public ::testing::Test {
protected:
  void SetUp() override {
    Form = std::make_unique<plat::TForm>(nullptr);
    Form->SetBounds(0, 0, 420, 320);
    Box = new TvxDrawbox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 400, 300);
    Store = new TvxDataModule(Form.get());
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    Creator = new TFitCreator(Form.get());
    Creator->SetDrawForm(Box);
    Store->Loaded();
    Creator->Loaded();
    Box->Loaded();
    Form->Show();
    plat::HeadlessHost().RunUntilIdle();
    Scale = Box->ScaleSetting();
    ActScaleSet = Scale;
    ASSERT_EQ(Scale->GetPixPerM(), 3750);  // the headless screen has 96 pixels per inch
  }
  void TearDown() override {
    ActScaleSet = Scale;
    Form.reset();
    ActScaleSet = nullptr;
  }

  TFitObj* Add(std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H) {
    auto* obj = static_cast<TFitObj*>(Creator->CreateObject());
    obj->W = W;
    obj->H = H;
    obj->SetPos(TCoordPnt{X, Y});
    obj->SetVisible(true);
    Store->Add(obj, 0);
    return obj;
  }

  // Where the mapping puts logical point P on the device (LPtoDP on a fresh DC).
  plat::POINT Device(TCoordPnt P) {
    const plat::HDC dc = plat::CreateRasterDC(4, 4);
    Scale->SetMap(dc);
    plat::POINT d{P.x, P.y};
    plat::LPtoDP(dc, &d, 1);
    plat::DeleteDC(dc);
    return d;
  }

  // The scale at which Lim fits into R: 0.375 pixels per unit at 1:1.
  static double FitScale(const TRect& R, const TLimRec& Lim) {
    const double sx = (R.Right - R.Left) / ((Lim.Xmax - Lim.Xmin) * 0.375);
    const double sy = (R.Bottom - R.Top) / ((Lim.Ymax - Lim.Ymin) * 0.375);
    return std::min(sx, sy);
  }

  std::unique_ptr<plat::TForm> Form;
  TvxDrawbox* Box = nullptr;
  TvxDataModule* Store = nullptr;
  TFitCreator* Creator = nullptr;
  TScaleSetting* Scale = nullptr;
};

TEST_F(FullScreen, FitsTheDrawingCentredIntoTheClientArea) {
  TFitObj* a = Add(1000, 2000, 4000, 1000);
  TFitObj* b = Add(-3000, 500, 1000, 5000);
  const TLimRec lim = Store->GetLimits();  // the objects' outer limits
  ASSERT_LE(lim.Xmin, -3000);
  ASSERT_GE(lim.Ymax, 5500);
  const TRect client = Box->ClientRect();

  Scale->SetFullScreen(*Store, *Box);

  EXPECT_DOUBLE_EQ(Scale->GetScale(), FitScale(client, lim));
  EXPECT_EQ(a->Adjusted, 1);
  EXPECT_EQ(b->Adjusted, 1);
  EXPECT_FALSE(Scale->State.Contains(scChanged));
  EXPECT_FALSE(Scale->State.Contains(scCenterH));
  EXPECT_FALSE(Scale->State.Contains(scCenterV));
  EXPECT_EQ(Scale->GetVPOrg(), Scale->GetVPHome());
  // Equal margins (to a pixel) on both sides of both axes.
  const plat::POINT tl = Device(Scale->TopLeft(lim));
  const plat::POINT br = Device(Scale->BottomRight(lim));
  EXPECT_NEAR(tl.x - client.Left, client.Right - br.x, 1);
  EXPECT_NEAR(tl.y - client.Top, client.Bottom - br.y, 1);
  EXPECT_TRUE(tl.x - client.Left <= 1 || tl.y - client.Top <= 1);  // one axis fills the client
}

TEST_F(FullScreen, KeepsTheBlankZoneFreeOnEverySide) {
  Scale->SetBlankZone(10);  // 37.5 -> 38 pixels
  Scale->SetOrigin(RightBottom);
  Add(0, 0, 10000, 100);  // wide: the width decides
  const TLimRec lim = Store->GetLimits();
  const TRect client = Box->ClientRect();

  Scale->SetFullScreen(*Store, *Box);

  const TRect inner{client.Left + 38, client.Top + 38, client.Right - 38, client.Bottom - 38};
  EXPECT_DOUBLE_EQ(Scale->GetScale(), FitScale(inner, lim));
  const plat::POINT tl = Device(Scale->TopLeft(lim));
  const plat::POINT br = Device(Scale->BottomRight(lim));
  EXPECT_NEAR(tl.x, inner.Left, 1);
  EXPECT_NEAR(br.x, inner.Right, 1);
}

TEST_F(FullScreen, RectangleFormCentresOnlyWhenAsked) {
  Add(0, 0, 10000, 10000);
  const TLimRec lim = Store->GetLimits();
  const TRect r{10, 20, 410, 320};

  Scale->SetFullScreen(*Store, r);
  EXPECT_DOUBLE_EQ(Scale->GetScale(), FitScale(r, lim));
  plat::POINT tl = Device(Scale->TopLeft(lim));
  EXPECT_EQ(tl.x, 10);  // top-left, not centred
  EXPECT_EQ(tl.y, 20);

  Scale->State += scCenterH;
  Scale->State += scCenterV;
  Scale->SetFullScreen(*Store, r);
  tl = Device(Scale->TopLeft(lim));
  EXPECT_EQ(tl.x, 10 + 50);  // 400 - 300 pixels of drawing, halved
  EXPECT_EQ(tl.y, 20);
  EXPECT_FALSE(Scale->State.Contains(scCenterH));
  EXPECT_FALSE(Scale->State.Contains(scCenterV));
}

TEST_F(FullScreen, AnUnchangedScaleAdjustsNoObjectButStillGoesHome) {
  TFitObj* obj = Add(0, 0, 8000, 6000);
  Scale->SetFullScreen(*Store, *Box);
  ASSERT_EQ(obj->Adjusted, 1);
  Scale->SetVPOrg(TCoordPnt{-500, -700});  // scrolled away

  Scale->SetFullScreen(*Store, *Box);
  EXPECT_EQ(obj->Adjusted, 1);
  EXPECT_EQ(Scale->GetVPOrg(), Scale->GetVPHome());
}

TEST_F(FullScreen, RepeatsTheFitWhileObjectsGrow) {
  TFitObj* obj = Add(0, 0, 4000, 1000);
  obj->GrowTimes = 3;
  obj->GrowBy = 2000;

  Scale->SetFullScreen(*Store, *Box);

  EXPECT_EQ(obj->Adjusted, 4);  // the first fit and three more
  EXPECT_EQ(obj->W, 10000);
  EXPECT_FALSE(Scale->State.Contains(scBoundsChanged));
  // The last fit saw the drawing at its final size.
  const TLimRec lim = Store->GetLimits();
  EXPECT_GE(lim.Xmax, 10000);
  EXPECT_DOUBLE_EQ(Scale->GetScale(), FitScale(Box->ClientRect(), lim));
}

TEST_F(FullScreen, ObjectsThatNeverSettleStopAfterAFixedNumberOfFits) {
  TFitObj* obj = Add(0, 0, 4000, 1000);
  obj->GrowTimes = 1000000;
  obj->GrowBy = 1000;

  Scale->SetFullScreen(*Store, *Box);

  EXPECT_EQ(obj->Adjusted, TScaleSetting::FullScreenPasses);
  EXPECT_TRUE(Scale->State.Contains(scBoundsChanged));  // the box still learns of it
  EXPECT_FALSE(Scale->State.Contains(scChanged));
  EXPECT_EQ(Scale->GetVPOrg(), Scale->GetVPHome());
}

TEST_F(FullScreen, AFailedAdjustmentLeavesNoCentringBehind) {
  // A mapping without a canvas cannot apply the new scale: the error goes to
  // the caller and the centring request does not linger.
  Add(0, 0, 8000, 6000);
  TScaleSetting loose(nullptr);
  loose.SetPixPerM(3750);
  EXPECT_THROW(loose.SetFullScreen(*Store, *Box), plat::ECanvasError);
  EXPECT_FALSE(loose.State.Contains(scCenterH));
  EXPECT_FALSE(loose.State.Contains(scCenterV));
}

}  // namespace
}  // namespace vx
