// Frame tools driven by real mouse messages on a real draw box: frames by
// click and click or press, drag and release, cancelled by a right click,
// without trace; zooming to the frame and its one-step undo; selecting what
// the frame finds; the user's action; the return to another tool; the end
// of the tool in the middle of a frame; the form round trip.
#include <string>
#include <vector>

#include "platform/controls/dialog_script.h"
#include "platform/core/form_stream.h"
#include "platform/core/properties.h"
#include "surface/scale_setting.h"
#include "tests/tools/creator_form.h"
#include "tools/markmove.h"
#include "tools/points.h"
#include "tools/zooming.h"

namespace vx::testing {
namespace {

using vx::plat::TColor;
using vx::plat::TPoint;
using vx::plat::TShiftState;

// The frame tool under test is made together with a Previous tool and, for the selection tests, a
// lazily made point creator, all on the shared creator form.
class FrameToolTest : public CreatorFormTest {
protected:
  // A frame tool of class T, loaded with the form and active after Previous.
  template <class T>
  T* ActiveFrame(bool MouseHold = false) {
    // Previous is created and activated before the frame tool, so that returning after the action
    // has a last tool to go back to.
    Previous = NewTool<TRecordingTool>(u"Previous");
    auto* tool = NewTool<T>(u"Frame1");
    // Set before FinishForm, so the mode is in place when the form finishes loading.
    tool->SetMouseHold(MouseHold);
    FinishForm();
    Previous->Activate(Previous);
    tool->Activate(tool);
    // The reference picture taken after activation, stored row by row with ClientRect().Right as
    // the row width, as the first test indexes it.
    Clean = CleanRepaint();
    return tool;
  }
  TvxObject* Rect(std::int32_t X, std::int32_t Y) {
    // The point creator is made on the first call only, so every rectangle of a test shares one
    // creator and one generator.
    if (!FRects) FRects = NewTool<TvxPoints>(u"Rects");
    TvxObject* obj = FRects->SetNewObj(TCoordPnt{X, Y});
    // The store is told what to repaint, and the host then runs until idle, so the new object is
    // on screen before the next step reads pixels or frames.
    Store->InvalidateRestoreRect();
    Host.RunUntilIdle();
    return obj;
  }
  // Click mode: a click, a move, a click.
  void FrameByClicks(TPoint A, TPoint B, TShiftState Shift = {}) {
    // The cursor is moved first so that the tool sees the mouse at A when the first click arrives.
    MoveTo(A);
    Click(A);
    MoveTo(B);
    // The second click goes straight to the host because it carries the Shift state that the
    // selection test needs.
    Host.Click(vx::plat::mbLeft, Screen(B), Shift);
    Host.RunUntilIdle();
    Host.AdvanceClock(vx::plat::kDoubleClickTime + 1);  // the next click is no double click
  }

  TRecordingTool* Previous = nullptr;
  TvxPoints* FRects = nullptr;
  std::vector<TColor> Clean;
};

// --- the frame -------------------------------------------------------------------------------

TEST_F(FrameToolTest, ClickModeShowsTheFrameBetweenTwoClicksAndEndsWithoutTrace) {
  auto* tool = ActiveFrame<TUserFrame>();
  std::vector<std::string> events;
  // Each handler appends to one list, so the test checks both which events fire and their order.
  tool->OnDynaShapeStart = [&](vx::plat::TObject*) { events.push_back("start"); };
  tool->OnDynaShapeMove = [&](vx::plat::TObject*, TShiftState, int X, int Y) {
    events.push_back("move " + std::to_string(X) + "," + std::to_string(Y));
  };
  tool->OnDynaShapeEnd = [&](vx::plat::TObject*) { events.push_back("end"); };
  // A sender other than the tool records "?" and makes the expected list fail.
  tool->OnAction = [&](vx::plat::TObject* Sender, TShiftState) { events.push_back(Sender == tool ? "action" : "?"); };

  MoveTo(TPoint{200, 150});
  Click(TPoint{200, 150});
  EXPECT_TRUE(tool->ToolState.Contains(tsWorking));
  // While the frame runs the cursor is not free; it is free again once the second click ends the
  // frame.
  EXPECT_FALSE(CursorFree());
  MoveTo(TPoint{100, 60});
  // The frame shows: its corners changed, the inside did not.
  EXPECT_NE(Pixel(100, 60), Clean[60 * Box->ClientRect().Right + 100]);
  EXPECT_NE(Pixel(200, 150), Clean[150 * Box->ClientRect().Right + 200]);
  EXPECT_EQ(Pixel(150, 100), Clean[100 * Box->ClientRect().Right + 150]);
  Click(TPoint{100, 60});
  EXPECT_FALSE(tool->ToolState.Contains(tsWorking));
  EXPECT_TRUE(CursorFree());
  // Ordered: the frame runs from the smaller to the larger corner.
  EXPECT_EQ(tool->GetFrameRect(), LimRec(100, 60, 200, 150));
  // The move reports the second corner minus the first: 100 - 200 = -100 and 60 - 150 = -90.
  EXPECT_EQ(events, (std::vector<std::string>{"start", "move -100,-90", "end", "action"}));
  EXPECT_EQ(Box->Tool(), Previous) << "back to the tool that was active before";
  ExpectNoTrace();
}

TEST_F(FrameToolTest, HoldModeEndsTheFrameOnRelease) {
  auto* tool = ActiveFrame<TUserFrame>(true);
  int actions = 0;
  tool->OnAction = [&](vx::plat::TObject*, TShiftState) { ++actions; };
  MoveTo(TPoint{50, 50});
  // In hold mode the press starts the frame and the release ends it, so one drag gives one action
  // and the frame from (50, 50) to (150, 120).
  Host.Drag(vx::plat::mbLeft, Screen(TPoint{50, 50}), Screen(TPoint{150, 120}));
  Host.RunUntilIdle();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(tool->GetFrameRect(), LimRec(50, 50, 150, 120));
  ExpectNoTrace();
}

TEST_F(FrameToolTest, ARightClickCancelsAFrameInClickModeAndOtherwiseDoesNothing) {
  auto* tool = ActiveFrame<TUserFrame>();
  // With no return, the tool stays active, so the second right click below reaches the idle tool.
  tool->SetAutoReturn(arDontReturn);
  int actions = 0;
  tool->OnAction = [&](vx::plat::TObject*, TShiftState) { ++actions; };
  MoveTo(TPoint{50, 50});
  Click(TPoint{50, 50});
  MoveTo(TPoint{150, 120});
  // The right click arrives while the frame is running: the frame ends, no action is run and no
  // trace is left.
  Click(TPoint{150, 120}, vx::plat::mbRight);
  EXPECT_FALSE(tool->ToolState.Contains(tsWorking));
  EXPECT_EQ(actions, 0);
  EXPECT_TRUE(CursorFree());
  ExpectNoTrace();
  Click(TPoint{150, 120}, vx::plat::mbRight);
  EXPECT_EQ(Box->Tool(), tool) << "an idle right click does not return to the default tool";
}

TEST_F(FrameToolTest, AutoReturnChoosesWhereTheToolGoesAfterItsAction) {
  // The default tool is added before the frame tool, so arDefaultTool has somewhere to go.
  auto* fallback = AddDefaultTool();
  auto* tool = ActiveFrame<TUserFrame>();
  tool->OnAction = [](vx::plat::TObject*, TShiftState) {};
  FrameByClicks(TPoint{20, 20}, TPoint{60, 60});
  EXPECT_EQ(Box->Tool(), Previous);

  // The tool is activated again each round because the frame before it returned elsewhere.
  tool->Activate(tool);
  tool->SetAutoReturn(arDefaultTool);
  FrameByClicks(TPoint{20, 20}, TPoint{60, 60});
  EXPECT_EQ(Box->Tool(), fallback);

  tool->Activate(tool);
  tool->SetAutoReturn(arDontReturn);
  FrameByClicks(TPoint{20, 20}, TPoint{60, 60});
  EXPECT_EQ(Box->Tool(), tool);

  // Setting AutoReturn forgets the tool to return to.
  tool->SetAutoReturn(arLastTool);
  // With the return target forgotten, the frame ends with the tool still active.
  FrameByClicks(TPoint{20, 20}, TPoint{60, 60});
  EXPECT_EQ(Box->Tool(), tool);
}

TEST_F(FrameToolTest, AUserFrameWithoutActionSaysSoAfterReturning) {
  ActiveFrame<TUserFrame>();
  // Earlier messages are cleared, so exactly one message is expected from this frame.
  vx::plat::DialogScript().Reset();
  FrameByClicks(TPoint{20, 20}, TPoint{60, 60});
  ASSERT_EQ(vx::plat::DialogScript().AskedMessages().size(), 1u);
  EXPECT_EQ(vx::plat::DialogScript().AskedMessages()[0].Text, u"No Action Assigned");
  EXPECT_EQ(vx::plat::DialogScript().AskedMessages()[0].Kind, vx::plat::mtError);
  EXPECT_EQ(Box->Tool(), Previous);
}

TEST_F(FrameToolTest, AToolFreedInTheMiddleOfAFrameLeavesNoTraceAndFreesTheCursor) {
  auto* tool = ActiveFrame<TUserFrame>();
  MoveTo(TPoint{50, 50});
  Click(TPoint{50, 50});
  MoveTo(TPoint{150, 120});
  // The tool is deleted while its frame is still open on screen.
  delete tool;
  ExpectNoTrace();
  EXPECT_TRUE(CursorFree());
}

TEST_F(FrameToolTest, AnotherToolTakingOverCancelsTheFrame) {
  auto* tool = ActiveFrame<TUserFrame>();
  MoveTo(TPoint{50, 50});
  Click(TPoint{50, 50});
  MoveTo(TPoint{150, 120});
  // Activating another tool is enough to end the running frame.
  Previous->Activate(Previous);
  EXPECT_FALSE(tool->ToolState.Contains(tsWorking));
  ExpectNoTrace();
  EXPECT_TRUE(CursorFree());
}

// --- zoom ------------------------------------------------------------------------------------

struct ZoomCase {
  // Name becomes the suffix of each instantiated test's name.
  const char* Name;
  TPoint From, To;
};

class ZoomFrame : public FrameToolTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomFrame, TheFrameFillsTheBoxAtTheFittedScaleAndUndoGoesBack) {
  auto* zoom = ActiveFrame<TZoom>();
  TScaleSetting& map = *Box->ScaleSetting();
  const double scaleBefore = map.GetScale();
  const vx::plat::TPoint orgBefore = map.GetVPOrg();
  FrameByClicks(GetParam().From, GetParam().To);
  // Lets any queued work finish before the mapping is read.
  Host.RunUntilIdle();
  // A 100 x 50 frame in a 400 x 300 box: the width limits the scale to 4.
  EXPECT_NEAR(map.GetScale(), 4.0 * scaleBefore, 1e-9);
  EXPECT_EQ(Box->LogToDevice(TCoordPnt{100, 60}), (TPoint{0, 0})) << "the frame's corner at the box's corner";
  // The far corner maps to 100 * 4 = 400 across and 50 * 4 = 200 down.
  EXPECT_EQ(Box->LogToDevice(TCoordPnt{200, 110}), (TPoint{400, 200}));

  // ZoomUndo swaps between the two views, so a second call brings the zoomed view back.
  zoom->ZoomUndo();
  EXPECT_NEAR(map.GetScale(), scaleBefore, 1e-9);
  EXPECT_EQ(map.GetVPOrg(), orgBefore);
  zoom->ZoomUndo();  // and back to the zoomed view
  EXPECT_NEAR(map.GetScale(), 4.0 * scaleBefore, 1e-9);
}

// All three cases frame the same rectangle, (100, 60) to (200, 110), from different starting
// corners, so each must give the same scale and origin.
INSTANTIATE_TEST_SUITE_P(Directions, ZoomFrame,
                         ::testing::Values(ZoomCase{"TopLeftToBottomRight", {100, 60}, {200, 110}},
                                           ZoomCase{"BottomRightToTopLeft", {200, 110}, {100, 60}},
                                           ZoomCase{"BottomLeftToTopRight", {100, 110}, {200, 60}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FrameToolTest, ZoomUndoBeforeAnyZoomAndAFlatFrameChangeNothing) {
  auto* zoom = ActiveFrame<TZoom>();
  // The tool stays active, so both flat frames below are made with the same zoom tool.
  zoom->SetAutoReturn(arDontReturn);
  TScaleSetting& map = *Box->ScaleSetting();
  const double scale = map.GetScale();
  const vx::plat::TPoint org = map.GetVPOrg();
  zoom->ZoomUndo();
  // Exact equality, because nothing may have touched the scale.
  EXPECT_EQ(map.GetScale(), scale);
  FrameByClicks(TPoint{100, 60}, TPoint{200, 60});  // no height
  FrameByClicks(TPoint{100, 60}, TPoint{100, 160});  // no width
  EXPECT_EQ(map.GetScale(), scale);
  EXPECT_EQ(map.GetVPOrg(), org);
  zoom->ZoomUndo();  // no undo step was made
  EXPECT_EQ(map.GetScale(), scale);
  EXPECT_EQ(map.GetVPOrg(), org);
}

// --- multiple selection ----------------------------------------------------------------------

TEST_F(FrameToolTest, TheSelectionFrameMarksExactlyWhatItFindsAndShiftAdds) {
  ActiveFrame<TMultiSelect>();
  TvxObject* inside = Rect(50, 50);
  TvxObject* touched = Rect(120, 50);  // reaches into the frame
  TvxObject* outside = Rect(250, 200);
  Rect(60, 200);  // outside too
  FrameByClicks(TPoint{40, 40}, TPoint{130, 80});
  // The touching rectangle is marked along with the one inside, and the two rectangles below the
  // frame are not.
  EXPECT_EQ(Marked(), (std::vector<TvxObject*>{inside, touched}));
  EXPECT_TRUE(inside->State.Contains(isMarked));

  // The tool has returned to Previous after its action, so it is looked up by name and activated
  // again.
  auto* again = static_cast<TMultiSelect*>(Form->FindComponent(u"Frame1"));
  again->Activate(again);
  // Shift adds what the frame finds to the marks already set.
  FrameByClicks(TPoint{240, 190}, TPoint{280, 230}, TShiftState{vx::plat::ssShift});
  EXPECT_EQ(Marked(), (std::vector<TvxObject*>{inside, touched, outside}));

  again->Activate(again);
  // Without Shift the new frame replaces the marking.
  FrameByClicks(TPoint{240, 190}, TPoint{280, 230});
  EXPECT_EQ(Marked(), std::vector<TvxObject*>{outside});
}

TEST_F(FrameToolTest, TheSelectionFrameSkipsObjectsOfCreatorsWithGoDontFind) {
  ActiveFrame<TMultiSelect>();
  Rect(50, 50);
  // The option is set after the rectangle exists and still keeps it out of the selection.
  FRects->Generator()->FOptions.Include(goDontFind);
  FrameByClicks(TPoint{40, 40}, TPoint{130, 80});
  EXPECT_TRUE(Marked().empty());
}

// --- the form -------------------------------------------------------------------------------

TEST(FrameToolForm, EveryFrameToolPublishesItsSettingsAndRoundTrips) {
  // Every frame tool class must publish all seven names; a failure names the class and the
  // property.
  for (const vx::plat::TClass* cls : {&TZoom::StaticClass(), &TMultiSelect::StaticClass(), &TUserFrame::StaticClass()}) {
    const vx::plat::TPublishedInfo& info = vx::plat::PublishedInfo(*cls);
    for (const char* name : {"DynaLine", "MouseHold", "AutoReturn", "OnDynaShapeStart", "OnDynaShapeMove",
                             "OnDynaShapeEnd", "OnAction"})
      EXPECT_NE(info.FindProperty(name), nullptr) << cls->ClassName() << "." << name;
  }
  std::string text;
  {
    vx::plat::TForm form(nullptr);
    form.SetName(u"Host");
    auto* zoom = new TZoom(&form);
    zoom->SetName(u"Zoom1");
    zoom->SetMouseHold(true);
    zoom->SetAutoReturn(arDefaultTool);
    zoom->DynaLine()->SetColor(vx::plat::clRed);
    text = vx::plat::FormToText(&form);
  }
  vx::plat::TForm copy(nullptr);
  vx::plat::FormFromText(text, &copy);
  auto* zoom = dynamic_cast<TZoom*>(copy.FindComponent(u"Zoom1"));
  ASSERT_NE(zoom, nullptr) << text;
  EXPECT_TRUE(zoom->MouseHold());
  EXPECT_EQ(zoom->AutoReturn(), arDefaultTool);
  EXPECT_EQ(zoom->DynaLine()->GetColor(), vx::plat::clRed);
  // The mode is not set above; it comes through the round trip as pmNotXor.
  EXPECT_EQ(zoom->DynaLine()->GetMode(), vx::plat::pmNotXor);
}

}  // namespace
}  // namespace vx::testing
