// The mouse wheel: a turn reaches the window under the mouse (not the one
// with the focus) with the modifiers held, its delta and the mouse in client
// pixels, and a turn the control leaves alone goes on to its parent.
#include <optional>
#include <vector>

#include "tests/controls/controls_test_support.h"

namespace vx::plat::testing {
namespace {

struct WheelCall {
  TObject* Sender = nullptr;
  TShiftState Shift;
  int Delta = 0;
  TPoint Pos;
};

class WheelTest : public HeadlessTest {
protected:
  // Records every turn that reaches Control; Take says whether it handles them.
  static void Record(TControl* Control, std::vector<WheelCall>& Calls, bool Take) {
    Control->OnMouseWheel = [&Calls, Take](TObject* sender, TShiftState shift, int delta, TPoint pos, bool& handled) {
      Calls.push_back({sender, shift, delta, pos});
      handled = Take;
    };
  }
};

TEST_F(WheelTest, TurnReachesTheControlUnderTheMouseWithModifiersDeltaAndClientPoint) {
  struct Case {
    int Delta;
    TShiftState Held;
    TShiftState Expected;
  };
  const Case cases[] = {
      {WHEEL_DELTA, {}, {}},
      {-WHEEL_DELTA, {ssShift}, {ssShift}},
      {3 * WHEEL_DELTA, {ssCtrl}, {ssCtrl}},
      {-40, {ssCtrl, ssShift}, {ssCtrl, ssShift}},
      {WHEEL_DELTA, {ssAlt}, {ssAlt}},
  };
  TForm* form = MakeForm();
  TProbe* focused = MakeProbe(form, Rect(10, 10, 110, 90));
  TProbe* under = MakeProbe(form, Rect(150, 10, 260, 120));
  focused->SetFocus();
  Host.RunUntilIdle();
  std::vector<WheelCall> toFocused, toUnder;
  Record(focused, toFocused, true);
  Record(under, toUnder, true);
  for (const Case& c : cases) {
    toUnder.clear();
    Host.Wheel(c.Delta, At(under, 12, 34), c.Held);
    Host.RunUntilIdle();
    ASSERT_EQ(toUnder.size(), 1u) << c.Delta;
    EXPECT_EQ(toUnder[0].Sender, under);
    EXPECT_EQ(toUnder[0].Shift, c.Expected) << c.Delta;
    EXPECT_EQ(toUnder[0].Delta, c.Delta);
    EXPECT_EQ(toUnder[0].Pos, (TPoint{12, 34}));
    // The modifiers are let go after the turn.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  }
  EXPECT_TRUE(toFocused.empty());
  EXPECT_EQ(under->Count(WM_MOUSEWHEEL), static_cast<int>(std::size(cases)));
}

TEST_F(WheelTest, ATurnNobodyTakesGoesOnToTheParent) {
  TForm* form = MakeForm();
  TProbe* probe = MakeProbe(form, Rect(40, 30, 140, 110));
  std::vector<WheelCall> toProbe, toForm;
  Record(form, toForm, true);
  for (const bool probeTakes : {false, true}) {
    toProbe.clear();
    toForm.clear();
    Record(probe, toProbe, probeTakes);
    Host.Wheel(-WHEEL_DELTA, At(probe, 5, 6), {ssShift});
    Host.RunUntilIdle();
    ASSERT_EQ(toProbe.size(), 1u);
    if (probeTakes) {
      EXPECT_TRUE(toForm.empty());
    } else {
      ASSERT_EQ(toForm.size(), 1u);
      EXPECT_EQ(toForm[0].Sender, form);
      EXPECT_EQ(toForm[0].Shift, TShiftState{ssShift});
      EXPECT_EQ(toForm[0].Delta, -WHEEL_DELTA);
      // In the parent's own client pixels.
      EXPECT_EQ(toForm[0].Pos, (TPoint{45, 36}));
    }
  }
}

TEST_F(WheelTest, TheControlHoldingTheCaptureGetsTheTurn) {
  TForm* form = MakeForm();
  TProbe* holder = MakeProbe(form, Rect(10, 10, 110, 90));
  TProbe* other = MakeProbe(form, Rect(150, 10, 260, 120));
  std::vector<WheelCall> toHolder, toOther;
  Record(holder, toHolder, true);
  Record(other, toOther, true);
  Host.PressButton(mbLeft, At(holder, 20, 20));  // takes the capture
  Host.Wheel(WHEEL_DELTA, At(other, 8, 8));
  Host.ReleaseButton(mbLeft, At(holder, 20, 20));
  Host.RunUntilIdle();
  ASSERT_EQ(toHolder.size(), 1u);
  EXPECT_EQ(toHolder[0].Shift, TShiftState{ssLeft});
  // Client pixels of the holder, outside its area.
  EXPECT_EQ(toHolder[0].Pos, holder->ScreenToClient(At(other, 8, 8)));
  EXPECT_GT(toHolder[0].Pos.x, holder->ClientWidth());
  EXPECT_TRUE(toOther.empty());
}

}  // namespace
}  // namespace vx::plat::testing
