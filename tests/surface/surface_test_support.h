// Helpers of the draw box tests: a headless fixture that builds a small
// drawing in code (a form, a creator of filled rectangles, tools, a store and
// a draw box, loaded as form loading would), objects that record what the box
// asks of them, and a tool that records the input it receives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "objects/vxobject.h"
#include "platform/controls/forms.h"
#include "platform/controls/winuser.h"
#include "platform/core/form_stream.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "surface/drawbox.h"
#include "tools/creator.h"
#include "tools/mousetool.h"

namespace vx::plat {
inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace vx::plat

namespace vx {
inline void PrintTo(const TLimRec& r, std::ostream* os) {
  *os << "[" << r.Xmin << ", " << r.Ymin << " .. " << r.Xmax << ", " << r.Ymax << "]";
}
}  // namespace vx

namespace vx::testing {

using vx::plat::TColor;
using vx::plat::TPoint;
using vx::plat::TRect;

// A filled rectangle of W x H logical units at its position; it counts what
// the draw box asks of it.
class TRectObj : public TvxObject {
  VX_DECLARE_CLASS(TRectObj)
public:
  explicit TRectObj(TvxCreator* Creator) : TvxObject(Creator) {}
  std::int32_t GetWidth() override { return W; }
  std::int32_t GetHeight() override { return H; }
  void Shape() override { ActScaleSet->GetCanvas()->Rectangle(0, 0, W, H); }
  void AdjustToScale() override { ++Adjusted; }
  void ObjectMessage(TObjMessage& Message) override { Messages.push_back(Message.Msg); }

  std::int32_t W = 40;
  std::int32_t H = 20;
  int Adjusted = 0;
  std::vector<std::uint32_t> Messages;
};
VX_DEFINE_CLASS(TRectObj, TvxObject)

// The creator of TRectObj; counts the box's calls of its scaling hooks.
class TRectCreator : public TvxCreator {
public:
  explicit TRectCreator(vx::plat::TComponent* AOwner) : TvxCreator(AOwner) {}
  TCapClass DefaultClass() override { return &TRectObj::StaticClass(); }
  void CheckScaling() override {
    ++ScalingChecks;
    TvxCreator::CheckScaling();
  }
  void ReleaseResources() override {
    ++Releases;
    TvxCreator::ReleaseResources();
  }
  // Pen and brush of every object of this creator.
  void SetColor(TColor Color) {
    FGenerator->GetPen()->SetColor(Color);
    FGenerator->GetBrush()->SetColor(Color);
    FGenerator->GetBrush()->SetStyle(vx::plat::bsSolid);
  }

  int ScalingChecks = 0;
  int Releases = 0;
};

// One call of a tool operation: its name, shift state, point (logical) and key.
struct ToolCall {
  std::string Kind;
  vx::plat::TShiftState Shift;
  TCoordPnt P{};
  std::uint16_t Key = 0;
};

// A tool that records what the box hands it; a right press still returns
// to the default tool as every tool does.
class TRecordingTool : public TMouseTool {
public:
  explicit TRecordingTool(vx::plat::TComponent* AOwner) : TMouseTool(AOwner) {}
  void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override { Calls.push_back({"LMouseDown", Shift, P}); }
  void LMouseUp(vx::plat::TShiftState Shift, TCoordPnt P) override { Calls.push_back({"LMouseUp", Shift, P}); }
  void MouseMove(vx::plat::TShiftState Shift, TCoordPnt P) override { Calls.push_back({"MouseMove", Shift, P}); }
  void LeftDblClk(vx::plat::TShiftState Shift, TCoordPnt P) override { Calls.push_back({"LeftDblClk", Shift, P}); }
  void RMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override {
    Calls.push_back({"RMouseDown", Shift, P});
    TMouseTool::RMouseDown(Shift, P);
  }
  void RMouseUp(vx::plat::TShiftState Shift, TCoordPnt P) override { Calls.push_back({"RMouseUp", Shift, P}); }
  bool KeyDown(std::uint16_t& Key, vx::plat::TShiftState Shift) override {
    Calls.push_back({"KeyDown", Shift, {}, Key});
    return false;
  }
  bool KeyUp(std::uint16_t& Key, vx::plat::TShiftState Shift) override {
    Calls.push_back({"KeyUp", Shift, {}, Key});
    return false;
  }
  // The recorded calls of one kind.
  std::vector<ToolCall> Of(const std::string& Kind) const {
    std::vector<ToolCall> out;
    for (const ToolCall& c : Calls)
      if (c.Kind == Kind) out.push_back(c);
    return out;
  }

  std::vector<ToolCall> Calls;
};

// How a scene's box maps and what the scene holds.
struct SceneOptions {
  TLenUnits Unit = Pixel;
  std::int32_t RcpScale = 1;
  TOrigin Origin = LeftTop;
  bool BindStore = true;   // a store on the form, bound to the box
  bool DefaultTool = true; // a default tool on the form
  // No border by default, so that the client area is the box's 400 x 300.
  TBorderStyle Border = bsNone;
};

// The components of a scene, all owned by its form.
struct Scene {
  vx::plat::TForm* Form = nullptr;
  TRectCreator* Creator = nullptr;
  TRecordingTool* Default = nullptr;  // toDefaultTool; nullptr without one
  TRecordingTool* Other = nullptr;    // an ordinary tool
  TvxDataModule* Store = nullptr;     // the store made by the scene (maybe replaced by Loaded)
  TvxDrawbox* Box = nullptr;
};

// Every test starts from a quiet headless host; forms are freed after it.
class SurfaceTest : public ::testing::Test {
protected:
  vx::plat::THeadlessHost& Host = vx::plat::HeadlessHost();

  void SetUp() override {
    vx::plat::ReleaseCapture();
    vx::plat::ClipCursor(nullptr);
    Host.SetClockStep(0);
    Host.MoveMouse(TPoint{1000, 700});  // away from the forms
    Host.RunUntilIdle();
  }
  void TearDown() override {
    FForms.clear();
    Host.RunUntilIdle();
    Host.SetClockStep(1);
  }

  // Builds a shown form at (20, 20) holding, in component order, a creator
  // of red rectangles, a default tool, another tool, a store and a 400 x 300
  // white draw box "Box1" (borderless unless asked) on the form "Form1", all
  // bound to the box, then
  // lets every component load as reading the form would. Nothing is painted
  // yet.
  Scene MakeScene(const SceneOptions& Options = {}) {
    FForms.push_back(std::make_unique<vx::plat::TForm>(nullptr));
    Scene s;
    s.Form = FForms.back().get();
    s.Form->SetName(u"Form1");
    s.Form->SetBounds(20, 20, 440, 340);
    s.Creator = new TRectCreator(s.Form);
    s.Creator->SetColor(vx::plat::clRed);
    if (Options.DefaultTool) {
      s.Default = new TRecordingTool(s.Form);
      s.Default->SetOptions(TToolOptions{toDefaultTool});
    }
    s.Other = new TRecordingTool(s.Form);
    if (Options.BindStore) s.Store = new TvxDataModule(s.Form);
    s.Box = new TvxDrawbox(s.Form);
    s.Box->SetName(u"Box1");
    s.Box->SetBorderStyle(Options.Border);
    s.Box->SetBounds(10, 10, 400, 300);
    s.Box->SetColor(vx::plat::clWhite);
    s.Box->SetParent(s.Form);
    TScaleSetting& map = *s.Box->ScaleSetting();
    map.SetMinUnit(Options.Unit);
    map.SetRcp_Scale(Options.RcpScale);
    map.SetOrigin(Options.Origin);
    s.Creator->SetDrawForm(s.Box);
    if (s.Default) s.Default->SetDrawForm(s.Box);
    s.Other->SetDrawForm(s.Box);
    if (s.Store) {
      s.Store->SetDrawForm(s.Box);
      s.Box->SetDataModule(s.Store);
    }
    s.Form->Show();
    vx::plat::FinishLoading(s.Form);
    return s;
  }

  // A visible red-creator rectangle of W x H at (X, Y), added to the box's store.
  static TRectObj* AddRect(const Scene& S, std::int32_t X, std::int32_t Y, std::int32_t W = 40,
                           std::int32_t H = 20) {
    auto* obj = static_cast<TRectObj*>(S.Creator->CreateObject());
    obj->W = W;
    obj->H = H;
    obj->SetPos(TCoordPnt{X, Y});
    obj->SetVisible(true);
    S.Box->DataModule()->Add(obj, 0);
    return obj;
  }

  // The screen colour at a client pixel of the box.
  TColor Pixel(const Scene& S, int X, int Y) {
    const TPoint p = S.Box->ClientToScreen(TPoint{X, Y});
    return Host.ScreenPixel(p.x, p.y);
  }

  std::vector<std::unique_ptr<vx::plat::TForm>> FForms;
};

}  // namespace vx::testing
