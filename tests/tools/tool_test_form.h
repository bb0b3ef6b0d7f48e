// A form for the tool and creator tests on the headless host: a shown draw
// box with a bound single-list store, and a small drawing object (a 20 x 10
// rectangle) that creators in the tests make.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "objects/vxobject.h"
#include "platform/controls/forms.h"
#include "platform/controls/screen.h"
#include "platform/controls/winuser.h"
#include "platform/core/form_stream.h"
#include "platform/graphics/canvas.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "surface/drawbox.h"
#include "tools/creator.h"
#include "tools/mousetool.h"

namespace vx::plat {
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace vx::plat

namespace vx::testing {

// A free object 20 logical units wide and 10 high whose outline is a rectangle.
class TTestBoxObj : public TvxObject {
  VX_DECLARE_CLASS(TTestBoxObj)
public:
  static constexpr std::int32_t Width = 20;
  static constexpr std::int32_t Height = 10;
  explicit TTestBoxObj(TvxCreator* Creator) : TvxObject(Creator) {}
  std::int32_t GetMaxX() override { return GetX() + Width; }
  std::int32_t GetMaxY() override { return GetY() + Height; }
  std::int32_t GetMinX() override { return GetX(); }
  std::int32_t GetMinY() override { return GetY(); }
  void Shape() override { ActScaleSet->GetCanvas()->Rectangle(0, 0, Width, Height); }
};
inline VX_DEFINE_CLASS(TTestBoxObj, TvxObject)

// One event a tool fired or received, for order checks.
struct ToolEvent {
  std::string What;                    // "activate", "terminate", "activate-call"
  const vx::plat::TObject* Sender = nullptr;
  bool operator==(const ToolEvent&) const = default;
};
inline void PrintTo(const ToolEvent& e, std::ostream* os) { *os << e.What << " from " << e.Sender; }

// Records the Sender of each activation.
class TRecordingTool : public TMouseTool {
public:
  using TMouseTool::TMouseTool;
  std::vector<const vx::plat::TObject*> ActivatedBy;
  void Activate(vx::plat::TObject* Sender) override {
    ActivatedBy.push_back(Sender);
    TMouseTool::Activate(Sender);
  }
};

class ToolFormTest : public ::testing::Test {
protected:
  vx::plat::THeadlessHost& Host = vx::plat::HeadlessHost();
  std::unique_ptr<vx::plat::TForm> Form;
  TvxDrawbox* Box = nullptr;
  TvxDataModule* Store = nullptr;

  void SetUp() override {
    vx::plat::ClipCursor(nullptr);
    vx::plat::Screen->SetCursor(vx::plat::crDefault);
    Host.SetClockStep(0);
    Host.RunUntilIdle();
    Form = std::make_unique<vx::plat::TForm>(nullptr);
    Form->SetBounds(10, 10, 440, 360);
    Form->Show();
    Box = new TvxDrawbox(Form.get());
    Box->SetName(u"Box1");
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 400, 300);
    Store = new TvxDataModule(Form.get());
    Store->SetName(u"Store1");
    Box->SetDataModule(Store);
    Store->SetDrawForm(Box);
  }
  void TearDown() override {
    Form.reset();
    ActScaleSet = nullptr;
    Host.RunUntilIdle();
    Host.SetClockStep(1);
  }

  // A tool of class T on the form, bound to the box.
  template <class T = TMouseTool>
  T* NewTool(const char16_t* Name, TToolOptions Options = {}) {
    auto* tool = new T(Form.get());
    tool->SetName(Name);
    tool->SetDrawForm(Box);
    tool->SetOptions(Options);
    return tool;
  }
  // Ends the making of the form as form reading would (Loaded in component order).
  void FinishForm() {
    vx::plat::FinishLoading(Form.get());
    Host.RunUntilIdle();
  }
  // Records OnActivate and OnTerminate of a tool into Log.
  void Watch(TMouseTool* Tool) {
    Tool->OnActivate = [this](vx::plat::TObject* s) { Log.push_back({"activate", s}); };
    Tool->OnTerminate = [this](vx::plat::TObject* s) { Log.push_back({"terminate", s}); };
  }
  std::vector<ToolEvent> Log;
};

}  // namespace vx::testing
