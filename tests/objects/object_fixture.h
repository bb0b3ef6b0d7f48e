// A small drawing for the object tests: a form on the headless host with a
// draw box, a single-list store bound to it and creators whose objects are
// plain rectangles of the generator's width and height.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "foundation/reclist.h"
#include "objects/vxobject.h"
#include "platform/controls/forms.h"
#include "platform/graphics/canvas.h"
#include "platform/core/stream.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "store/file_header.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx {

inline void PrintTo(const TLimRec& r, std::ostream* os) {
  *os << "(" << r.Xmin << ", " << r.Ymin << ", " << r.Xmax << ", " << r.Ymax << ")";
}

namespace testing {

// A rectangle of the generator's size whose point is its minimum corner.
// SetMaster binds it as point objects do: the generator's slave offset.
class TRectObj : public TvxObject {
  VX_DECLARE_CLASS(TRectObj)
public:
  explicit TRectObj(TvxCreator* Creator) : TvxObject(Creator) {}

  std::int32_t GetWidth() override { return Generator()->FWidth; }
  std::int32_t GetHeight() override { return Generator()->FHeight; }
  void SetMaster(TvxObject* Master) override {
    if (Master) {
      Pos.ConObj = Master;
      Pos.RelX = static_cast<std::int16_t>(Generator()->FSlaveX);
      Pos.RelY = static_cast<std::int16_t>(Generator()->FSlaveY);
      State.Include(isSlave);
    } else {
      const TCoordPnt p = GetPos();
      State.Exclude(isSlave);
      Pos.ConObj = nullptr;
      SetPos(p);
    }
  }
  bool CheckShape(const TLimRec& R) override { return FineHit ? TvxObject::CheckShape(R) : false; }
  void Shape() override { ActScaleSet->GetCanvas()->Rectangle(GetLeft(), Gettop(), Getright(), Getbottom()); }

  void AdjustToScale() override { ++AdjustCount; }

  // Cleared to make the fine hit test refuse.
  bool FineHit = true;
  // How often the object was asked to adjust to a new scale.
  int AdjustCount = 0;
};

// Each test program includes this header once.
VX_DEFINE_CLASS(TRectObj, TvxObject)

// A creator of TRectObj objects.
class TRectCreator : public TvxCreator {
public:
  explicit TRectCreator(vx::plat::TComponent* AOwner) : TvxCreator(AOwner) {}
  TCapClass DefaultClass() override { return &TRectObj::StaticClass(); }
};

class ObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    Form = std::make_unique<vx::plat::TForm>(nullptr);
    Form->SetBounds(0, 0, 420, 320);
    Box = new TvxDrawbox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 400, 300);
    Store = new TvxDataModule(Form.get());
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    Rects = MakeCreator(40, 20);
    Smalls = MakeCreator(8, 6);
    Store->Loaded();
    Rects->Loaded();
    Smalls->Loaded();
    Box->Loaded();
    Form->Show();
    vx::plat::HeadlessHost().RunUntilIdle();
    ActScaleSet = Box->ScaleSetting();
  }

  void TearDown() override {
    ActScaleSet = Box->ScaleSetting();
    Form.reset();
    ActScaleSet = nullptr;
  }

  // A creator bound to the box whose objects are Width x Height.
  TRectCreator* MakeCreator(std::int32_t Width, std::int32_t Height) {
    auto* creator = new TRectCreator(Form.get());
    creator->SetDrawForm(Box);
    creator->FGenerator->FWidth = Width;
    creator->FGenerator->FHeight = Height;
    return creator;
  }

  // A numbered, visible, stored free object at (X, Y).
  TRectObj* Add(TvxCreator* Creator, std::int32_t X, std::int32_t Y) {
    auto* obj = static_cast<TRectObj*>(Creator->CreateObject());
    obj->SetPos(TCoordPnt{X, Y});
    obj->Count();
    obj->SetVisible(true);
    Store->Add(obj, Creator->FGenerator->FLayer);
    return obj;
  }

  // A stored slave of Master at the offset (RelX, RelY) from Master's point.
  TRectObj* AddSlave(TvxCreator* Creator, TvxObject* Master, std::int16_t RelX, std::int16_t RelY) {
    auto* obj = static_cast<TRectObj*>(Creator->CreateSlave(Master));
    obj->PosRecord().RelX = RelX;
    obj->PosRecord().RelY = RelY;
    return obj;
  }

  bool IsStored(TvxObject* Obj) { return Store->IndexOf(Obj).Index >= 0; }

  // Pastes the records of S as the clipboard code does: each object gets a
  // fresh number, reads itself, joins the store; then links are resolved.
  std::vector<TvxObject*> Paste(vx::plat::TMemoryStream& S) {
    TRecordList table(6);
    PasteTable = &table;
    std::vector<TvxObject*> pasted;
    S.SetPosition(0);
    while (S.Remaining() > 0) {
      TvxObject* obj = FindCreator(Form.get(), S.ReadValue<std::int16_t>())->CreateObject();
      obj->Count();
      obj->Persist(&S, pstPaste);
      Store->Add(obj, 0);
      pasted.push_back(obj);
    }
    for (TvxObject* obj : pasted)
      if (obj->State.Contains(isConnect)) obj->Persist(nullptr, pstConnectCopy);
    PasteTable = nullptr;
    return pasted;
  }

  std::unique_ptr<vx::plat::TForm> Form;
  TvxDrawbox* Box = nullptr;
  TvxDataModule* Store = nullptr;
  TRectCreator* Rects = nullptr;
  TRectCreator* Smalls = nullptr;
};

}  // namespace testing
}  // namespace vx
