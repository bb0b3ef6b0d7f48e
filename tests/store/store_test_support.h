// Helpers of the store tests: a small drawing object with a size that draws
// a rectangle, a creator that makes it, and a fixture with a shown form, a
// draw box, a single-list store and three creators bound to them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/vxobject.h"
#include "platform/controls/forms.h"
#include "platform/core/stream.h"
#include "platform/graphics/canvas.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "store/file_header.h"
#include "store/layer.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx::storetest {

// A rectangle of W x H logical units whose point is its minimum corner. A
// master given by SetMaster makes it a slave. It stores its size after the
// base record.
class TTestObj : public TvxObject {
  VX_DECLARE_CLASS(TTestObj)
public:
  explicit TTestObj(TvxCreator* Creator) : TvxObject(Creator) {}

  std::int32_t GetWidth() override { return W; }
  std::int32_t GetHeight() override { return H; }
  void SetMaster(TvxObject* Master) override {
    Pos.ConObj = Master;
    if (Master)
      State.Include(isSlave);
    else
      State.Exclude(isSlave);
  }
  void Shape() override {
    if (ActScaleSet && ActScaleSet->GetCanvas()) ActScaleSet->GetCanvas()->Rectangle(0, 0, W, H);
  }
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override {
    TvxObject::Persist(Stream, Mode);
    RegisterData(Stream, &W, sizeof(W), Mode);
    RegisterData(Stream, &H, sizeof(H), Mode);
  }

  std::int32_t W = 20;
  std::int32_t H = 10;
};
VX_DEFINE_CLASS(TTestObj, TvxObject)

class TTestCreator : public TvxCreator {
  VX_DECLARE_CLASS(TTestCreator)
public:
  explicit TTestCreator(vx::plat::TComponent* AOwner) : TvxCreator(AOwner) {}
  TCapClass DefaultClass() override { return &TTestObj::StaticClass(); }
};
VX_DEFINE_CLASS(TTestCreator, TvxCreator)

// A form (owner of everything) with, in component order: the draw box, the
// store, then three creators, all bound and loaded as form reading does.
class StoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    vx::plat::HeadlessHost().RunUntilIdle();
    Form = std::make_unique<vx::plat::TForm>(nullptr);
    Form->SetBounds(10, 10, 420, 340);
    Box = new TvxDrawbox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 400, 300);
    Store = new TvxDataModule(Form.get());
    for (auto*& c : Creators) c = new TTestCreator(Form.get());
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    for (auto* c : Creators) c->SetDrawForm(Box);
    Form->Show();
    Box->Loaded();
    Store->Loaded();
    for (auto* c : Creators) c->Loaded();
    vx::plat::HeadlessHost().RunUntilIdle();
    SetFileHeader();
  }
  void TearDown() override {
    Form.reset();
    vx::plat::HeadlessHost().RunUntilIdle();
    ActScaleSet = nullptr;
  }

  // A new free, numbered, visible object of creator C in the store.
  TTestObj* Make(TvxCreator* C, std::int32_t X, std::int32_t Y, std::int32_t W = 20, std::int32_t H = 10) {
    auto* obj = static_cast<TTestObj*>(C->CreateObject());
    obj->W = W;
    obj->H = H;
    obj->SetPos(TCoordPnt{X, Y});
    obj->Count();
    obj->SetVisible(true);
    Store->Add(obj, 0);
    return obj;
  }
  // A new slave of Master at Master's point + (DX, DY).
  TTestObj* MakeSlave(TvxCreator* C, TvxObject* Master, std::int32_t DX, std::int32_t DY) {
    auto* obj = static_cast<TTestObj*>(C->CreateObject());
    obj->SetMaster(Master);
    obj->SetPos(TCoordPnt{Master->GetX() + DX, Master->GetY() + DY});
    obj->Count();
    obj->SetVisible(true);
    Store->Add(obj, 0);
    return obj;
  }
  // The objects of the store, back to front.
  std::vector<TvxObject*> Objects() {
    std::vector<TvxObject*> all;
    for (std::int32_t i = 0; i < Store->GetCount(); ++i) all.push_back(Store->ObjectAt(i, 0));
    return all;
  }

  std::unique_ptr<vx::plat::TForm> Form;
  TvxDrawbox* Box = nullptr;
  TvxDataModule* Store = nullptr;
  TTestCreator* Creators[3] = {};
};

}  // namespace vx::storetest
