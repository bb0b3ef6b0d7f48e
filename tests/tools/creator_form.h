// The form of the point and line creator tests: the tool test form with a
// white, borderless draw box whose mapping puts one logical unit on one
// pixel (x right, y down), so that client pixels read logical coordinates,
// plus helpers that click through the headless host and read the screen.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/winuser.h"
#include "platform/core/unicode.h"
#include "platform/graphics/color.h"
#include "store/caplist.h"
#include "surface/scale_setting.h"
#include "tests/tools/tool_test_form.h"

namespace vx::testing {

class CreatorFormTest : public ToolFormTest {
protected:
  void SetUp() override {
    ToolFormTest::SetUp();
    vx::plat::ReleaseCapture();
    Host.MoveMouse(vx::plat::TPoint{1000, 700});  // away from the form
    Box->SetBorderStyle(bsNone);
    Box->SetColor(vx::plat::clWhite);
    TScaleSetting& map = *Box->ScaleSetting();
    map.SetMinUnit(vx::Pixel);
    map.SetRcp_Scale(1);
    map.SetOrigin(LeftTop);
    vx::plat::GetClipCursor(&FFreeArea);  // the whole screen: nothing confined
    Host.ClearShownMessages();
  }
  void TearDown() override {
    // An exception in a message handler reaches the user as a shown message.
    EXPECT_TRUE(Host.ShownMessages().empty()) << "an error was shown: "
                                              << vx::plat::StringToUtf8(Host.ShownMessages().empty() ? vx::plat::String() : Host.ShownMessages().front());
    vx::plat::ReleaseCapture();
    ToolFormTest::TearDown();
  }

  // A tool of class T, loaded with the form (FinishForm) and made active.
  template <class T>
  T* ActiveCreator(const char16_t* Name) {
    T* creator = NewTool<T>(Name);
    FinishForm();
    creator->Activate(creator);
    Host.RunUntilIdle();
    return creator;
  }
  // A default tool bound to the box.
  TRecordingTool* AddDefaultTool() { return NewTool<TRecordingTool>(u"Default", TToolOptions{toDefaultTool}); }

  vx::plat::TPoint Screen(vx::plat::TPoint Client) const { return Box->ClientToScreen(Client); }
  void Click(vx::plat::TPoint Client, vx::plat::TMouseButton Button = vx::plat::mbLeft) {
    Host.Click(Button, Screen(Client));
    Host.RunUntilIdle();
  }
  void MoveTo(vx::plat::TPoint Client) {
    Host.MoveMouse(Screen(Client));
    Host.RunUntilIdle();
  }

  // The screen colour at a client pixel of the box.
  vx::plat::TColor Pixel(int X, int Y) {
    const vx::plat::TPoint p = Screen(vx::plat::TPoint{X, Y});
    return Host.ScreenPixel(p.x, p.y);
  }
  // Every client pixel of the box, row by row.
  std::vector<vx::plat::TColor> BoxPixels() {
    const vx::plat::TRect r = Box->ClientRect();
    std::vector<vx::plat::TColor> out;
    out.reserve(static_cast<std::size_t>(r.Right) * r.Bottom);
    for (int y = 0; y < r.Bottom; ++y)
      for (int x = 0; x < r.Right; ++x) out.push_back(Pixel(x, y));
    return out;
  }
  // The box as a complete repaint draws it now.
  std::vector<vx::plat::TColor> CleanRepaint() {
    Box->Invalidate();
    Host.RunUntilIdle();
    return BoxPixels();
  }
  // How many pixels of two captures differ.
  static int Differences(const std::vector<vx::plat::TColor>& A, const std::vector<vx::plat::TColor>& B) {
    int n = 0;
    for (std::size_t i = 0; i < A.size() && i < B.size(); ++i) n += A[i] != B[i];
    return n + static_cast<int>(A.size() > B.size() ? A.size() - B.size() : B.size() - A.size());
  }
  // Whether the cursor is confined to nothing (as before the test).
  bool CursorFree() {
    vx::plat::RECT r{};
    vx::plat::GetClipCursor(&r);
    return r == FFreeArea;
  }
  // Expects the screen to be what a complete repaint draws: no band, frame
  // or shadow left behind.
  void ExpectNoTrace() {
    Host.RunUntilIdle();  // repaints still due are no trace
    const std::vector<vx::plat::TColor> now = BoxPixels();
    EXPECT_EQ(Differences(now, CleanRepaint()), 0);
  }
  // The store's selection, in its order.
  std::vector<TvxObject*> Marked() {
    std::vector<TvxObject*> out;
    TCapList* list = Store->MarkCase();
    for (std::int32_t i = 0; list && i < list->Count(); ++i) out.push_back(list->GetItems(i));
    return out;
  }
  // The objects of the store, in its order.
  std::vector<TvxObject*> Objects() {
    std::vector<TvxObject*> out;
    Store->AllObjects(TAllObjectsProc([&out](TvxObject* o, void*) { out.push_back(o); }), nullptr);
    return out;
  }

private:
  vx::plat::RECT FFreeArea{};
};

}  // namespace vx::testing
