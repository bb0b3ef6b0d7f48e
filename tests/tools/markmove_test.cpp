// The mark-and-move tool driven by real mouse messages on a real draw box:
// tracking and marking (shift adds, ctrl reaches hidden objects, goDontFind),
// moving the marked objects with shadows that leave no trace, the delayed
// start, grid snapping with the remainder carried over, sizing and turning
// through the handles, the events, right and double clicks, the end of the
// tool in the middle of a move, and the form round trip.
#include <cmath>
#include <string>
#include <vector>

#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "platform/core/form_stream.h"
#include "platform/core/properties.h"
#include "surface/grid.h"
#include "tests/tools/creator_form.h"
#include "tools/lines.h"
#include "tools/markmove.h"
#include "tools/points.h"

namespace vx::testing {
namespace {

using vx::plat::TColor;
using vx::plat::TPoint;
using vx::plat::TShiftState;

// Drives the mark-and-move tool with real mouse, key and clock events sent through Host to a draw
// box, then checks the marked list, object positions, tool state, fired events and painted pixels.
// MarkMoveTest adds helpers to CreatorFormTest: Rects makes one point creator on first use, Rect
// adds and paints one object, Select registers the tool as default and finishes the form, and
// ClickAt, MoveWith and Drag turn logical points into mouse messages. Each helper ends with
// RunUntilIdle, so queued messages and repaints are handled before the next expectation. Tests
// that end or break off a move call ExpectNoTrace, and several also check CursorFree. MarkMoveSnap
// repeats one grid-snapped drag over several mouse paths, and the last test reads the published
// properties back from form text.
class MarkMoveTest : public CreatorFormTest {
protected:
  // A point creator of 20 x 20 rectangles (its objects span P to P + 20).
  TvxPoints* Rects() {
    // Made once and then reused, so every Rect belongs to the same creator and a generator option
    // set in a test applies to all of them.
    if (!FRects) FRects = NewTool<TvxPoints>(u"Rects");
    return FRects;
  }
  TvxObject* Rect(std::int32_t X, std::int32_t Y) {
    TvxObject* obj = Rects()->SetNewObj(TCoordPnt{X, Y});
    // Invalidating the restore rect and running until idle gets the new object painted before the
    // test finds it or reads pixels.
    Store->InvalidateRestoreRect();
    Host.RunUntilIdle();
    return obj;
  }
  // The select tool, loaded with the form: the box's default tool.
  TMarkMove* Select() {
    // Only the toDefaultTool option makes the tool active once FinishForm completes the form load,
    // which the tracking test checks through Box->Tool().
    auto* tool = NewTool<TMarkMove>(u"Select1", TToolOptions{toDefaultTool});
    FinishForm();
    Host.RunUntilIdle();
    return tool;
  }
  // A left click with the mouse brought there first, as a hand would, and
  // a pause after it, so that the next press is no double click.
  void ClickAt(TPoint P, TShiftState Shift = {}) {
    MoveWith(P, Shift);
    Host.Click(vx::plat::mbLeft, Screen(P), Shift);
    Host.RunUntilIdle();
    // Moving the clock past the double-click time means the next press in the test is read as a
    // fresh click.
    Host.AdvanceClock(vx::plat::kDoubleClickTime + 1);
  }
  // A mouse move with the modifier keys of Shift held.
  void MoveWith(TPoint P, TShiftState Shift) {
    // Modifiers go down before the move and come up after it in reverse order, so the move message
    // carries the requested shift state.
    if (Shift.Contains(vx::plat::ssCtrl)) Host.PressKey(vx::plat::VK_CONTROL);
    if (Shift.Contains(vx::plat::ssShift)) Host.PressKey(vx::plat::VK_SHIFT);
    Host.MoveMouse(Screen(P));
    if (Shift.Contains(vx::plat::ssShift)) Host.ReleaseKey(vx::plat::VK_SHIFT);
    if (Shift.Contains(vx::plat::ssCtrl)) Host.ReleaseKey(vx::plat::VK_CONTROL);
    Host.RunUntilIdle();
  }
  void Drag(TPoint From, TPoint To) {
    // Bringing the mouse to From first lets the tool track the object under the press before the
    // drag begins.
    MoveTo(From);
    Host.Drag(vx::plat::mbLeft, Screen(From), Screen(To));
    Host.RunUntilIdle();
  }

  // Null until Rects is first called.
  TvxPoints* FRects = nullptr;
};

// --- what a new tool is --------------------------------------------------------------------

TEST_F(MarkMoveTest, ANewToolIsTheDefaultToolThatHidesMovedObjectsAndMarksInRed) {
  // Built bare with no draw form, so the checks below see only the constructor's defaults.
  auto* tool = new TMarkMove(Form.get());
  EXPECT_TRUE(tool->Options().Contains(toDefaultTool));
  EXPECT_TRUE(tool->HidePicture());
  EXPECT_EQ(tool->Delay(), 0);
  EXPECT_EQ(tool->GetMarkColor(), 255);
  tool->SetDrawForm(Box);
  tool->SetMarkColor(0x00FF00);
  EXPECT_EQ(Box->MarkPenColor(), 0x00FF00);
  // SetFindLines writes the global Lin_prec, so the old value is kept here and restored at the end
  // for later tests.
  const std::int32_t before = tool->FindLines();
  // Zero is refused and leaves the current value unchanged.
  tool->SetFindLines(0);  // ignored
  EXPECT_EQ(tool->FindLines(), before);
  tool->SetFindLines(12);
  EXPECT_EQ(Lin_prec, 12);
  // Puts the global back so later tests do not run with 12.
  tool->SetFindLines(before);
}

TEST_F(MarkMoveTest, TheDefaultToolIsActiveAfterLoadingAndTracksTheTopmostObject) {
  auto* tool = Select();
  TvxObject* low = Rect(50, 50);
  TvxObject* high = Rect(60, 60);
  EXPECT_EQ(Box->Tool(), tool);
  MoveTo(TPoint{65, 65});
  EXPECT_EQ(Box->MouseFnd(), high);
  // Same point, but with ctrl held: the lower of the two overlapping rectangles is tracked instead
  // of the topmost.
  MoveWith(TPoint{65, 65}, TShiftState{vx::plat::ssCtrl});
  EXPECT_EQ(Box->MouseFnd(), low);  // ctrl reaches the object underneath
  MoveTo(TPoint{300, 250});
  EXPECT_EQ(Box->MouseFnd(), nullptr);
}

// --- marking ---------------------------------------------------------------------------------

TEST_F(MarkMoveTest, ClickMarksShiftClickAddsAndAClickOnEmptySpaceUnmarks) {
  Select();
  TvxObject* a = Rect(50, 50);
  TvxObject* b = Rect(150, 50);

  // A plain click marks only the object hit; one marked object shows sizing handles.
  ClickAt(TPoint{60, 60});
  EXPECT_EQ(Marked(), std::vector<TvxObject*>{a});
  EXPECT_TRUE(a->State.Contains(isMarked));
  EXPECT_TRUE(a->GetSizing());  // marked alone: sizing handles

  // With shift the second object joins the marking, and with two marked objects neither shows
  // sizing handles.
  ClickAt(TPoint{160, 60}, TShiftState{vx::plat::ssShift});
  EXPECT_EQ(Marked(), (std::vector<TvxObject*>{a, b}));
  EXPECT_FALSE(a->GetSizing());
  EXPECT_FALSE(b->GetSizing());
  EXPECT_TRUE(b->State.Contains(isMarked));

  ClickAt(TPoint{300, 250}, TShiftState{vx::plat::ssShift});
  EXPECT_EQ(Marked().size(), 2u);  // shift on empty space keeps the marks

  ClickAt(TPoint{160, 60});
  EXPECT_EQ(Marked().size(), 2u) << "a click on a marked object keeps the marking (it starts a move)";

  // A plain click on empty space clears every mark.
  ClickAt(TPoint{300, 250});
  EXPECT_TRUE(Marked().empty());
  EXPECT_FALSE(a->State.Contains(isMarked));
  ExpectNoTrace();
}

TEST_F(MarkMoveTest, CtrlClickMarksTheObjectHiddenUnderAnother) {
  Select();
  TvxObject* low = Rect(50, 50);
  Rect(55, 55);
  // Point 62,62 lies inside both rectangles (50..70 and 55..75), so only ctrl makes the click
  // reach the lower one.
  ClickAt(TPoint{62, 62}, TShiftState{vx::plat::ssCtrl});
  EXPECT_EQ(Marked(), std::vector<TvxObject*>{low});
}

TEST_F(MarkMoveTest, AnObjectOfACreatorWithGoDontFindIsNeverFound) {
  Select();
  // Set on the creator's generator before the object is made; the tool then neither tracks it nor
  // marks it.
  Rects()->Generator()->FOptions.Include(goDontFind);
  Rect(50, 50);
  MoveTo(TPoint{60, 60});
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  ClickAt(TPoint{60, 60});
  EXPECT_TRUE(Marked().empty());
}

TEST_F(MarkMoveTest, OnObjectFoundMayRefuseAnObject) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  TvxObject* b = Rect(150, 50);
  // The handler rejects a and accepts any other object, so the mouse over a tracks nothing while b
  // is still found.
  tool->FOnObjectFound = [a](TvxObject* Obj, bool& Accept) { Accept = Obj != a; };
  MoveTo(TPoint{60, 60});
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  MoveTo(TPoint{160, 60});
  EXPECT_EQ(Box->MouseFnd(), b);
}

// --- moving ----------------------------------------------------------------------------------

TEST_F(MarkMoveTest, ADragMovesEveryMarkedObjectAndLeavesNoTraceAfterRelease) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  TvxObject* b = Rect(150, 50);
  TvxObject* other = Rect(250, 150);
  ClickAt(TPoint{60, 60});
  ClickAt(TPoint{160, 60}, TShiftState{vx::plat::ssShift});

  std::vector<std::string> events;
  // The start and end events record the mouse coordinates they receive, so the expected list below
  // shows where the drag began and ended.
  tool->OnObjectStartMove = [&](vx::plat::TObject*, TShiftState, int X, int Y) {
    events.push_back("start " + std::to_string(X) + "," + std::to_string(Y));
  };
  tool->OnObjectMove = [&](vx::plat::TObject*, TShiftState, int, int) {
    // Moves can fire once per mouse message, so consecutive moves are merged into one entry and
    // the expected list does not depend on how many messages the drag sends.
    if (events.back() != "move") events.push_back("move");
  };
  tool->OnObjectEndMove = [&](vx::plat::TObject*, TShiftState, int X, int Y) {
    events.push_back("end " + std::to_string(X) + "," + std::to_string(Y));
  };

  // The drag starts on b, which is already marked, and moves both marked objects by 40,30: a goes
  // from 50,50 to 90,80 and b from 150,50 to 190,80; the unmarked object stays where it was.
  Drag(TPoint{160, 60}, TPoint{200, 90});
  EXPECT_EQ(a->GetPos(), (TCoordPnt{90, 80}));
  EXPECT_EQ(b->GetPos(), (TCoordPnt{190, 80}));
  EXPECT_EQ(other->GetPos(), (TCoordPnt{250, 150}));
  EXPECT_EQ(events, (std::vector<std::string>{"start 160,60", "move", "end 200,90"}));
  EXPECT_FALSE(tool->ToolState.Contains(tsMoving));
  EXPECT_TRUE(a->GetVisible());
  EXPECT_EQ(Marked().size(), 2u);
  ExpectNoTrace();
  // The moved objects show at their new place (in the mark colour, as marked objects).
  EXPECT_NE(Pixel(90, 90), vx::plat::clWhite);
  EXPECT_EQ(Pixel(50, 55), vx::plat::clWhite);
}

TEST_F(MarkMoveTest, WhileMovingOnlyTheShadowsShowAndTheObjectsAreHidden) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  ClickAt(TPoint{60, 60});
  // The button is pressed and held, so the move stays in progress while the checks run.
  Host.PressButton(vx::plat::mbLeft, Screen(TPoint{60, 60}));
  Host.RunUntilIdle();
  MoveTo(TPoint{160, 160});
  EXPECT_TRUE(tool->ToolState.Contains(tsMoving));
  EXPECT_FALSE(a->GetVisible());
  // The old place is empty, the shadow outline shows at the new place.
  EXPECT_EQ(Pixel(50, 55), vx::plat::clWhite);
  // Point 150,155 lies on the left edge of the shadow square drawn at 150,150, the place the
  // object will move to.
  EXPECT_NE(Pixel(150, 155), vx::plat::clWhite);
  // A repaint in the middle of the move keeps the shadow whole and traceless.
  Box->Invalidate();
  Host.RunUntilIdle();
  EXPECT_NE(Pixel(150, 155), vx::plat::clWhite);
  Host.ReleaseButton(vx::plat::mbLeft, Screen(TPoint{160, 160}));
  Host.RunUntilIdle();
  EXPECT_TRUE(a->GetVisible());
  // Pressed at 60,60 and released at 160,160: a shift of 100,100 moves the object from 50,50 to
  // 150,150.
  EXPECT_EQ(a->GetPos(), (TCoordPnt{150, 150}));
  ExpectNoTrace();
}

TEST_F(MarkMoveTest, WithDelayADragStartsOnlyOnceTheDelayHasPassed) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  // With a delay set, the press marks the unmarked object but the move waits until 500 clock units
  // have passed.
  tool->SetDelay(500);
  MoveTo(TPoint{60, 60});
  Host.PressButton(vx::plat::mbLeft, Screen(TPoint{60, 60}));
  Host.RunUntilIdle();
  EXPECT_EQ(Marked(), std::vector<TvxObject*>{a});
  // After 400 units the delay has not run out, so the mouse move leaves the object where it was.
  Host.AdvanceClock(400);
  MoveTo(TPoint{62, 62});
  EXPECT_FALSE(tool->ToolState.Contains(tsMoving));
  EXPECT_EQ(a->GetPos(), (TCoordPnt{50, 50}));
  // Now 600 units have passed since the press, so the next mouse move starts the move.
  Host.AdvanceClock(200);
  MoveTo(TPoint{66, 66});
  EXPECT_TRUE(tool->ToolState.Contains(tsMoving));
  MoveTo(TPoint{90, 95});
  Host.ReleaseButton(vx::plat::mbLeft, Screen(TPoint{90, 95}));
  Host.RunUntilIdle();
  // The move counts from the click that started it.
  EXPECT_EQ(a->GetPos(), (TCoordPnt{80, 85}));
  ExpectNoTrace();
}

TEST_F(MarkMoveTest, AMarkedObjectMovesAtOnceWhateverTheDelay) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  // The object is marked by the click below before the drag, and the drag still moves it at once:
  // 60 to 100 is 40 units, so the object goes to 90,50.
  tool->SetDelay(100000);
  ClickAt(TPoint{60, 60});
  Drag(TPoint{60, 60}, TPoint{100, 60});
  EXPECT_EQ(a->GetPos(), (TCoordPnt{90, 50}));
}

TEST_F(MarkMoveTest, AReleaseBeforeTheDelayCancelsTheDelayedStart) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  tool->SetDelay(500);
  // ClickAt releases the button, so the time and mouse move that follow find no pending start and
  // nothing moves.
  ClickAt(TPoint{60, 60});
  Host.AdvanceClock(1000);
  MoveTo(TPoint{120, 120});
  EXPECT_FALSE(tool->ToolState.Contains(tsMoving));
  EXPECT_EQ(a->GetPos(), (TCoordPnt{50, 50}));
}

struct SnapCase {
  const char* Name;
  std::vector<TPoint> Path;  // mouse points after the press at (60, 60)
  TCoordPnt Moved;           // the object's displacement at the end
};

class MarkMoveSnap : public MarkMoveTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(MarkMoveSnap, ObjectsMoveInGridStepsAndTheRemainderCarriesOver) {
  Select();
  TvxObject* a = Rect(50, 50);
  // A 10 by 10 grid with capture on, so positions snap to multiples of 10.
  Box->Grid()->SetIncHorz(10);
  Box->Grid()->SetIncVert(10);
  Box->Grid()->SetCapture(true);
  ClickAt(TPoint{60, 60});
  // The first click marks the object and this second press starts the move.
  Host.PressButton(vx::plat::mbLeft, Screen(TPoint{60, 60}));
  Host.RunUntilIdle();
  for (TPoint p : GetParam().Path) MoveTo(p);
  Host.ReleaseButton(vx::plat::mbLeft, Screen(GetParam().Path.back()));
  Host.RunUntilIdle();
  const TCoordPnt pos = a->GetPos();
  EXPECT_EQ((TCoordPnt{pos.x - 50, pos.y - 50}), GetParam().Moved);
  // Starting at 50,50 the object must stay on the grid after every path.
  EXPECT_EQ(pos.x % 10, 0);
  EXPECT_EQ(pos.y % 10, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MarkMoveSnap,
    ::testing::Values(SnapCase{"WholeSteps", {{80, 90}}, {20, 30}},
                      // 3 + 3 + 3 + 3 pixels: no single step reaches half a grid step,
                      // yet the carried remainder moves the object once it does.
                      SnapCase{"SmallStepsAddUp", {{63, 60}, {66, 60}, {69, 60}, {72, 60}}, {10, 0}},
                      SnapCase{"BackAndForth", {{77, 60}, {60, 60}, {96, 73}}, {40, 10}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MarkMoveTest, MovingToTheEdgeScrollsTheViewAndTheObjectsGoAlong) {
  auto* tool = Select();
  TvxObject* a = Rect(100, 100);
  Box->SetAutoScroll(true);
  ClickAt(TPoint{110, 110});
  Host.PressButton(vx::plat::mbLeft, Screen(TPoint{110, 110}));
  Host.RunUntilIdle();
  // A first small move inside the box starts the move before the mouse heads for the edge.
  MoveTo(TPoint{120, 110});
  ASSERT_TRUE(tool->ToolState.Contains(tsMoving));
  Host.SetClockStep(1);  // time passes, so the automatic scroll steps come
  const TCoordPnt viewBefore = Box->DeviceToLog(TPoint{0, 0});
  // Into the left band; after the first scroll step the mouse comes back,
  // which ends the scrolling.
  int steps = 0;
  tool->OnObjectMove = [&](vx::plat::TObject*, TShiftState, int, int) {
    // While the box is tool-scrolling, the handler acts only on its first call (steps goes from 0
    // to 1) and brings the mouse back inside, so the scroll runs at least one step and then stops.
    if (!Box->State.Contains(bsToolScroll) || steps++) return;
    Host.MoveMouse(Screen(TPoint{150, 200}));
  };
  Host.MoveMouse(Screen(TPoint{1, 110}));
  Host.RunUntilIdle();
  // Stopping the clock again keeps the rest of the test from producing more scroll steps.
  Host.SetClockStep(0);
  EXPECT_GE(steps, 1);
  const TCoordPnt viewAfter = Box->DeviceToLog(TPoint{0, 0});
  EXPECT_LT(viewAfter.x, viewBefore.x);  // the view went left
  EXPECT_TRUE(tool->ToolState.Contains(tsMoving));
  MoveTo(TPoint{150, 200});
  Host.ReleaseButton(vx::plat::mbLeft, Screen(TPoint{150, 200}));
  Host.RunUntilIdle();
  // The object followed the mouse to where it was released, in the scrolled view.
  const TCoordPnt released = Box->DeviceToLog(TPoint{150, 200});
  EXPECT_EQ(a->GetPos(), (TCoordPnt{100 + released.x - 110, 100 + released.y - 110}));
  EXPECT_TRUE(a->GetVisible());
  ExpectNoTrace();
  EXPECT_TRUE(CursorFree());
}

TEST_F(MarkMoveTest, SlavesTravelWithTheirMarkedMasterAndStayUnmarked) {
  Select();
  TvxObject* master = Rect(50, 50);
  auto* slaves = NewTool<TvxPoints>(u"Slaves");
  // The slave is tied to master and is not marked itself, so any movement it shows comes from its
  // master.
  TvxObject* slave = slaves->CreateSlave(master);
  Store->InvalidateRestoreRect();
  const TCoordPnt slaveBefore = slave->GetPos();
  ClickAt(TPoint{52, 52});
  // The drag from 52,52 to 92,72 moves master by 40,20 to 90,70, and the slave by the same 40,20.
  Drag(TPoint{52, 52}, TPoint{92, 72});
  EXPECT_EQ(master->GetPos(), (TCoordPnt{90, 70}));
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{slaveBefore.x + 40, slaveBefore.y + 20}));
  EXPECT_EQ(Marked(), std::vector<TvxObject*>{master});
  EXPECT_FALSE(slave->GetSelected());
  ExpectNoTrace();
}

TEST_F(MarkMoveTest, AConnectorFollowsEitherEndDraggedAndLeavesNoTrace) {
  Select();
  TvxObject* a = Rect(50, 50);
  TvxObject* b = Rect(200, 150);
  auto* connectors = NewTool<TvxLines>(u"Connectors");
  auto* line = static_cast<TLineObj*>(connectors->CreateObject());
  // The line's first end follows a and its second end follows b, so moving either rectangle must
  // drag the matching end along.
  line->SetMaster(a);
  line->SetMaster2(b);
  connectors->RegisterNewObj(line);
  Store->InvalidateRestoreRect();
  Host.RunUntilIdle();
  ClickAt(TPoint{60, 60});
  // Moving a by 20,40 to 70,90 must bring the line's first point with it.
  Drag(TPoint{60, 60}, TPoint{80, 100});
  EXPECT_EQ(line->GetPos(), a->GetPos());
  EXPECT_EQ(a->GetPos(), (TCoordPnt{70, 90}));
  ExpectNoTrace();
  // A plain click on b replaces the marking, so only b is marked when its drag begins.
  ClickAt(TPoint{210, 160});
  // The drag shifts b by -60,70, from 200,150 to 140,220, and the line's second point follows.
  Drag(TPoint{210, 160}, TPoint{150, 230});
  EXPECT_EQ(line->GetPos2(), b->GetPos());
  EXPECT_EQ(b->GetPos(), (TCoordPnt{140, 220}));
  EXPECT_EQ(Marked(), std::vector<TvxObject*>{b}) << "the connector moved along, unmarked";
  ExpectNoTrace();
}

// --- sizing and turning ----------------------------------------------------------------------

TEST_F(MarkMoveTest, ARectangleLineObjectIsSizedByItsCornerHandle) {
  Select();
  auto* boxes = NewTool<TvxLines>(u"Boxes");
  // Line objects drawn as rectangles are sized through the corner handle at their second point.
  boxes->Generator()->FShape = stRectangle;
  auto* line = static_cast<TLineObj*>(boxes->CreateObject());
  line->SetPos(TCoordPnt{50, 50});
  line->SetPos2(TCoordPnt{150, 110});
  boxes->RegisterNewObj(line);
  Store->InvalidateRestoreRect();
  // Clicking inside the rectangle marks it on its own, which gives it sizing handles.
  ClickAt(TPoint{100, 80});
  ASSERT_TRUE(line->GetSizing());
  // Dragging the 150,110 corner to 190,130 moves only the second point; the first point stays at
  // 50,50.
  Drag(TPoint{150, 110}, TPoint{190, 130});
  EXPECT_EQ(line->GetPos(), (TCoordPnt{50, 50}));
  EXPECT_EQ(line->GetPos2(), (TCoordPnt{190, 130}));
  ExpectNoTrace();
}

TEST_F(MarkMoveTest, ACircleStaysRoundWhenSizedBySideHandle) {
  Select();
  auto* circles = NewTool<TvxLines>(u"Circles");
  circles->Generator()->FShape = stCircle;
  auto* line = static_cast<TLineObj*>(circles->CreateObject());
  line->SetPos(TCoordPnt{50, 50});
  line->SetPos2(TCoordPnt{110, 110});
  circles->RegisterNewObj(line);
  Store->InvalidateRestoreRect();
  ClickAt(TPoint{80, 80});
  ASSERT_TRUE(line->GetSizing());
  // The middle handle of the right side, dragged right and down.
  Drag(TPoint{110, 80}, TPoint{150, 95});
  const std::int32_t w = line->GetPos2().x - line->GetPos().x;
  const std::int32_t h = line->GetPos2().y - line->GetPos().y;
  EXPECT_EQ(w, 100);
  EXPECT_EQ(w, h);
  ExpectNoTrace();
}

TEST_F(MarkMoveTest, TheRotationHandleTurnsAPointObject) {
  Select();
  // goRotation gives the creator's objects a rotation handle in addition to the sizing handles.
  Rects()->Generator()->FOptions.Include(goRotation);
  TvxObject* a = Rect(100, 100);
  ClickAt(TPoint{105, 105});
  ASSERT_TRUE(a->GetSizing());
  // The handle sits at the lower right corner, 20 units right of the hot
  // spot; moved in one step to 20 units below it, the object turns by a
  // quarter about its hot spot.
  MoveTo(TPoint{120, 120});
  Host.PressButton(vx::plat::mbLeft, Screen(TPoint{120, 120}));
  MoveTo(TPoint{100, 140});
  Host.ReleaseButton(vx::plat::mbLeft, Screen(TPoint{100, 140}));
  Host.RunUntilIdle();
  auto* point = dynamic_cast<TPointObj*>(a);
  ASSERT_NE(point, nullptr);
  // std::acos(0.0) is a quarter turn in radians; the tolerance allows for rounding in the angle
  // computed from the handle position.
  EXPECT_NEAR(point->GetAlpha(), std::acos(0.0), 1e-3);
  EXPECT_EQ(a->GetPos(), (TCoordPnt{100, 100})) << "turning does not move the object";
  ExpectNoTrace();
}

// --- other buttons and the end of the tool ----------------------------------------------------

TEST_F(MarkMoveTest, ClickEventsRightClickAndDoubleClick) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  std::vector<std::string> events;
  tool->OnObjectClick = [&](TvxObject* o) { events.push_back(o == a ? "click a" : "click ?"); };
  tool->OnObjectDblClick = [&](TvxObject* o) { events.push_back(o == a ? "dbl a" : "dbl ?"); };
  ClickAt(TPoint{60, 60});
  // The double click fires a second click before the double-click event, which gives the three
  // entries below.
  Host.DoubleClick(vx::plat::mbLeft, Screen(TPoint{60, 60}));
  Host.RunUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"click a", "click a", "dbl a"}));
  EXPECT_TRUE(Marked().empty()) << "a double click removes every selection";

  ClickAt(TPoint{60, 60});
  // Starts non-null, so the nullptr expectation below can only pass if the handler ran and
  // received null.
  TvxObject* rightOn = reinterpret_cast<TvxObject*>(1);
  tool->OnObjectClickR = [&](TvxObject* o) { rightOn = o; };
  // A right click on empty space with a handler set clears the marks and leaves this tool active.
  Click(TPoint{300, 250}, vx::plat::mbRight);
  EXPECT_EQ(rightOn, nullptr) << "fired with no object under the mouse";
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(Box->Tool(), tool);
}

TEST_F(MarkMoveTest, ARightClickWithoutHandlerReturnsToTheDefaultTool) {
  // The fallback is the box's default tool here, and the tool under test is an ordinary tool made
  // active by hand.
  auto* fallback = AddDefaultTool();
  auto* tool = NewTool<TMarkMove>(u"Select1");  // not the default tool here
  FinishForm();
  tool->Activate(tool);
  Rect(50, 50);
  ClickAt(TPoint{60, 60});
  EXPECT_EQ(Marked().size(), 1u);
  // With no OnObjectClickR handler, a right click hands control back to the fallback and drops the
  // marks.
  Click(TPoint{300, 250}, vx::plat::mbRight);
  EXPECT_EQ(Box->Tool(), fallback);
  EXPECT_TRUE(Marked().empty());
}

TEST_F(MarkMoveTest, AnotherToolTakingOverInTheMiddleOfAMoveLeavesNothingBehind) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  auto* other = NewTool<TMouseTool>(u"Other");
  ClickAt(TPoint{60, 60});
  Host.PressButton(vx::plat::mbLeft, Screen(TPoint{60, 60}));
  MoveTo(TPoint{120, 100});
  ASSERT_TRUE(tool->ToolState.Contains(tsMoving));
  // The other tool takes over while the button is still held and a move is in progress.
  other->Activate(other);
  Host.RunUntilIdle();
  EXPECT_FALSE(tool->ToolState.Contains(tsMoving));
  EXPECT_TRUE(a->GetVisible());
  EXPECT_TRUE(Marked().empty());
  // The button is released only after the switch, and that late release must not bring the move
  // back or leave any drawing behind.
  Host.ReleaseButton(vx::plat::mbLeft, Screen(TPoint{120, 100}));
  ExpectNoTrace();
  EXPECT_TRUE(CursorFree());
}

TEST_F(MarkMoveTest, AToolFreedInTheMiddleOfAMoveLeavesVisibleObjectsAndNoShadow) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  ClickAt(TPoint{60, 60});
  Host.PressButton(vx::plat::mbLeft, Screen(TPoint{60, 60}));
  MoveTo(TPoint{120, 100});
  ASSERT_FALSE(a->GetVisible());
  // The tool is deleted while the button is held, and the release afterwards must reach no tool at
  // all.
  delete tool;
  Host.ReleaseButton(vx::plat::mbLeft, Screen(TPoint{120, 100}));
  Host.RunUntilIdle();
  EXPECT_TRUE(a->GetVisible());
  EXPECT_EQ(Box->Tool(), nullptr);
  ExpectNoTrace();
  EXPECT_TRUE(CursorFree());
}

TEST_F(MarkMoveTest, UnbindingTheBoxInTheMiddleOfAMoveGivesTheObjectsBack) {
  auto* tool = Select();
  TvxObject* a = Rect(50, 50);
  ClickAt(TPoint{60, 60});
  Host.PressButton(vx::plat::mbLeft, Screen(TPoint{60, 60}));
  MoveTo(TPoint{120, 100});
  // Unbinding the draw box while a move is in progress must end the move and show the hidden
  // objects again.
  tool->SetDrawForm(nullptr);
  Host.ReleaseButton(vx::plat::mbLeft, Screen(TPoint{120, 100}));
  Host.RunUntilIdle();
  EXPECT_TRUE(a->GetVisible());
  EXPECT_FALSE(tool->ToolState.Contains(tsMoving));
  ExpectNoTrace();
}

TEST(MarkMoveForm, PublishedPropertiesRoundTripThroughTheFormFormat) {
  std::string text;
  {
    // The source form lives in its own scope, so it is destroyed before the copy is read and only
    // the text carries the settings across.
    vx::plat::TForm form(nullptr);
    form.SetName(u"Host");
    auto* box = new TvxDrawbox(&form);
    box->SetName(u"Box1");
    box->SetParent(&form);
    auto* tool = new TMarkMove(&form);
    tool->SetName(u"Select1");
    tool->SetDrawForm(box);
    tool->SetDelay(250);
    tool->SetHidePicture(false);
    text = vx::plat::FormToText(&form);
  }
  EXPECT_NE(text.find("Delay = 250"), std::string::npos) << text;
  EXPECT_NE(text.find("HidePicture = False"), std::string::npos) << text;
  // Default options are left out of the text, yet the loaded copy below still has toDefaultTool,
  // which it gets from the constructor.
  EXPECT_EQ(text.find("Options ="), std::string::npos) << "the default options are not stored:\n" << text;
  const vx::plat::TPublishedInfo& info = vx::plat::PublishedInfo(TMarkMove::StaticClass());
  // Every listed name must be a published property of TMarkMove, or the form format could not
  // store or read it.
  for (const char* name : {"HidePicture", "Delay", "FindLines", "MarkColor", "OnObjectClick", "OnObjectClickR",
                           "OnObjectDblClick", "OnObjectStartMove", "OnObjectMove", "OnObjectEndMove",
                           "OnObjectFound", "OnObjectRelease", "Options", "DrawForm"})
    EXPECT_NE(info.FindProperty(name), nullptr) << name;

  vx::plat::TForm copy(nullptr);
  vx::plat::FormFromText(text, &copy);
  auto* read = dynamic_cast<TMarkMove*>(copy.FindComponent(u"Select1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Delay(), 250);
  EXPECT_FALSE(read->HidePicture());
  EXPECT_TRUE(read->Options().Contains(toDefaultTool));
  // The DrawForm link is stored by name and resolved to the copy's own Box1 when the text is read.
  EXPECT_EQ(read->DrawForm(), copy.FindComponent(u"Box1"));
  ActScaleSet = nullptr;
}

}  // namespace
}  // namespace vx::testing
