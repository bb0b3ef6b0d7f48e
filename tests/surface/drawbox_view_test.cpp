// The draw box's view on the headless host: scroll ranges computed from the
// drawing (blank zone, origins, anchor), scrolling by bar and by code keeping
// position = home - origin while the picture moves, scrolling to a point,
// free room, fitting the drawing into the window, clicks after scrolling,
// and the automatic scrolling of a dragging tool.
#include "tests/surface/surface_test_support.h"

#include <functional>

#include "platform/controls/application.h"
#include "platform/controls/messages.h"

namespace vx::testing {
namespace {

using vx::plat::clRed;
using vx::plat::clWhite;
using vx::plat::TSize;

// A tool that drags with the left button (tsCanScroll from press to
// release) and records every automatic scroll step with the clock at that
// moment. Its Scroll performs the step and lets the platform process
// messages, as the library's dragging tools do. AfterStep runs after each
// step (the test moves the cursor or releases the button there); after
// StepLimit steps the tool ends the drag itself, so a faulty loop cannot
// hang a test.
class TDragTool : public TRecordingTool {
public:
  explicit TDragTool(vx::plat::TComponent* AOwner) : TRecordingTool(AOwner) {}
  void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override {
    TRecordingTool::LMouseDown(Shift, P);
    ToolState.Include(tsCanScroll);
  }
  void LMouseUp(vx::plat::TShiftState Shift, TCoordPnt P) override {
    TRecordingTool::LMouseUp(Shift, P);
    ToolState.Exclude(tsCanScroll);
  }
  void MouseMove(vx::plat::TShiftState Shift, TCoordPnt P) override {
    TRecordingTool::MouseMove(Shift, P);
    if (DrawForm()->State.Contains(bsToolScroll)) ++MovesWhileScrolling;
  }
  void RMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override {
    TRecordingTool::RMouseDown(Shift, P);
    if (DrawForm()->State.Contains(bsToolScroll)) ++PressesWhileScrolling;
  }
  void Scroll(TScrollProc ScrollProc, TCoordPnt P) override {
    StepClock.push_back(vx::plat::HeadlessHost().Clock());
    StepPoints.push_back(P);
    StepFlags.push_back(DrawForm()->State.Contains(bsToolScroll));
    ScrollProc();
    vx::plat::Application->ProcessMessages();
    if (AfterStep) AfterStep(static_cast<int>(StepClock.size()));
    if (static_cast<int>(StepClock.size()) >= StepLimit) ToolState.Exclude(tsCanScroll);
  }

  std::vector<std::uint32_t> StepClock;
  std::vector<TCoordPnt> StepPoints;
  std::vector<bool> StepFlags;
  std::function<void(int Steps)> AfterStep;
  int StepLimit = 50;
  int MovesWhileScrolling = 0;
  int PressesWhileScrolling = 0;
};

class DrawBoxViewTest : public SurfaceTest {
protected:
  // A scene whose drawing spans logical x -500..1100 and y -200..900: two
  // corner rectangles, and a 40 x 20 marker at the logical origin. AutoScroll
  // is on. (The store's limits are the objects' outer limits: three units
  // of pen around each.)
  Scene MakeViewScene(SceneOptions Options = {}) {
    Scene s = MakeScene(Options);
    s.Box->SetAutoScroll(true);
    AddRect(s, -497, -197);
    AddRect(s, 1057, 877);
    Marker = AddRect(s, 0, 0);
    return s;
  }

  static TPoint Home(const Scene& S) { return S.Box->ScaleSetting()->GetVPHome(); }
  static TPoint Org(const Scene& S) { return S.Box->ScaleSetting()->GetVPOrg(); }
  static TPoint Pos(const Scene& S) {
    return TPoint{S.Box->HorzScrollBar()->Position(), S.Box->VertScrollBar()->Position()};
  }
  // Position = home - origin on both axes.
  static void ExpectInvariant(const Scene& S) {
    EXPECT_EQ(Pos(S).x, Home(S).x - Org(S).x) << "horizontal";
    EXPECT_EQ(Pos(S).y, Home(S).y - Org(S).y) << "vertical";
  }
  static bool BarShown(const Scene& S, vx::plat::DWORD Bit) {
    return (vx::plat::GetWindowLongPtrW(S.Box->Handle(), vx::plat::GWL_STYLE) & Bit) != 0;
  }
  // The device point of the marker's logical origin, as the box maps now.
  static TPoint MarkerAt(const Scene& S) { return S.Box->LogToDevice(TCoordPnt{0, 0}); }
  // After the next paint, the marker's top-left corner is on screen where
  // the mapping says (checked when that corner lies inside the view).
  void ExpectMarkerDrawnAt(const Scene& S, TPoint P) {
    Host.RunUntilIdle();
    const TRect view = S.Box->ClientRect();
    if (P.x < 2 || P.y < 2 || P.x + 2 > view.Right || P.y + 2 > view.Bottom) return;
    EXPECT_EQ(Pixel(S, P.x + 1, P.y + 1), clRed) << P.x << ", " << P.y;
    EXPECT_EQ(Pixel(S, P.x - 2, P.y + 1), clWhite) << P.x << ", " << P.y;
    EXPECT_EQ(Pixel(S, P.x + 1, P.y - 2), clWhite) << P.x << ", " << P.y;
  }
  void ScrollMessage(const Scene& S, std::uint32_t Msg, int Code, int Position = 0) {
    S.Box->Perform(Msg, vx::plat::MakeScrollWParam(Code, Position), 0);
  }
  // With the range computed (positions (500, 200)), drags both thumbs so that
  // the marker lies at device (100, 100) of the 383 x 283 view.
  void MarkerToHundred(const Scene& S) {
    S.Box->CheckScrollRange();
    ScrollMessage(S, vx::plat::WM_HSCROLL, vx::plat::SB_THUMBPOSITION, 400);
    ScrollMessage(S, vx::plat::WM_VSCROLL, vx::plat::SB_THUMBPOSITION, 100);
    Host.RunUntilIdle();
    ASSERT_EQ(S.Box->ClientRect(), (TRect{0, 0, 383, 283}));
    ASSERT_EQ(MarkerAt(S), (TPoint{100, 100}));
  }

  TRectObj* Marker = nullptr;
};

// --- the scroll range --------------------------------------------------------------

TEST_F(DrawBoxViewTest, ABlankZoneWidensTheRangeOnBothSidesOfTheDrawing) {
  Scene s = MakeScene({.Unit = mm_10});
  s.Box->SetAutoScroll(true);
  s.Box->SetBounds(10, 10, 800, 300);
  s.Box->VertScrollBar()->SetVisible(false);
  s.Box->ScaleSetting()->SetBlankZone(5);
  AddRect(s, 3, 3, 9994, 94);  // outer limits 0..10000
  ASSERT_EQ(s.Store->GetminX(), 0);
  ASSERT_EQ(s.Store->GetMaxX(), 10000);
  ASSERT_EQ(s.Box->ClientWidth(), 800);
  ASSERT_EQ(Org(s).x, 0);

  s.Box->CheckScrollRange();

  // lo = 0 - 19, hi = 3750 + 19: range 3788, home 19, position 19.
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 3788);
  EXPECT_EQ(s.Box->HorzScrollBar()->DataRange(), 3788);
  EXPECT_EQ(Home(s).x, 19);
  EXPECT_EQ(Org(s).x, 0);  // the view does not move
  EXPECT_EQ(s.Box->HorzScrollBar()->Position(), 19);
  EXPECT_TRUE(BarShown(s, vx::plat::WS_HSCROLL));
  EXPECT_EQ(s.Box->VertScrollBar()->Range(), 0);  // an invisible bar is left alone
}

struct RangeCase {
  const char* Name;
  TOrigin Origin;
  std::int32_t RcpScale;
  TSize Range;
  TPoint Home;
  TPoint Position;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.Name; }

class DrawBoxRange : public DrawBoxViewTest, public ::testing::WithParamInterface<RangeCase> {};

// The drawing (x -500..1100, y -200..900, pixel units) is larger than the
// 400 x 300 view on both axes, so the range is the drawing's: from min to max
// for a left / top origin, from -max to -min for a right / bottom one.
TEST_P(DrawBoxRange, FollowsTheDrawingForEveryOrigin) {
  const RangeCase& c = GetParam();
  Scene s = MakeViewScene({.RcpScale = c.RcpScale, .Origin = c.Origin});
  ASSERT_EQ(s.Store->GetLimits(), (TLimRec{-500, -200, 1100, 900}));
  const TPoint orgBefore = Org(s);

  s.Box->CheckScrollRange();

  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), c.Range.cx);
  EXPECT_EQ(s.Box->VertScrollBar()->Range(), c.Range.cy);
  EXPECT_EQ(Home(s), c.Home);
  EXPECT_EQ(Pos(s), c.Position);
  EXPECT_EQ(Org(s), orgBefore);
  ExpectInvariant(s);
  EXPECT_FALSE(s.Box->State.Contains(bsNewRange));
}

const RangeCase kRanges[] = {
    {"LeftTop", LeftTop, 1, {1600, 1100}, {500, 200}, {500, 200}},
    {"LeftBottom", LeftBottom, 1, {1600, 1100}, {500, 900}, {500, 600}},
    {"RightTop", RightTop, 1, {1600, 1100}, {1100, 200}, {700, 200}},
    {"RightBottom", RightBottom, 1, {1600, 1100}, {1100, 900}, {700, 600}},
    {"Center", Center, 1, {1600, 1100}, {500, 200}, {500, 200}},
    // At 1:2 the drawing covers x -250..550 and y -100..450 pixels.
    {"HalfLeftTop", LeftTop, 2, {800, 550}, {250, 100}, {250, 100}},
    {"HalfRightBottom", RightBottom, 2, {800, 550}, {550, 450}, {150, 150}},
};

INSTANTIATE_TEST_SUITE_P(Origins, DrawBoxRange, ::testing::ValuesIn(kRanges),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DrawBoxViewTest, TheRangeAlsoHoldsTheViewAndTheAnchor) {
  Scene s = MakeScene();
  s.Box->SetAutoScroll(true);
  AddRect(s, 100, 50, 100, 100);  // x 100..200, y 50..150: inside the view
  s.Box->CheckScrollRange();
  // The view (0..400, 0..300) is wider than the drawing: the range is the view.
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 400);
  EXPECT_EQ(s.Box->VertScrollBar()->Range(), 300);
  EXPECT_EQ(Pos(s), (TPoint{0, 0}));
  EXPECT_FALSE(BarShown(s, vx::plat::WS_HSCROLL));

  s.Box->SetScrollAnchor(true);
  s.Box->SetAnchor(TCoordPnt{-300, 1000});
  s.Box->CheckScrollRange();
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 700);  // -300 .. 400
  EXPECT_EQ(s.Box->VertScrollBar()->Range(), 1000);  // 0 .. 1000
  EXPECT_EQ(Home(s), (TPoint{300, 0}));
  ExpectInvariant(s);
}

TEST_F(DrawBoxViewTest, WithAutoScrollOffTheRangeIsNeverRecomputed) {
  Scene s = MakeViewScene();
  s.Box->SetAutoScroll(false);
  const TPoint home = Home(s);
  s.Box->State.Include(bsNewRange);
  s.Box->CheckScrollRange();
  s.Box->InvalidateBox();
  Host.RunUntilIdle();
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 0);
  EXPECT_EQ(s.Box->VertScrollBar()->Range(), 0);
  EXPECT_EQ(Home(s), home);
  EXPECT_FALSE(s.Box->State.Contains(bsNewRange));
  EXPECT_FALSE(BarShown(s, vx::plat::WS_HSCROLL));
}

TEST_F(DrawBoxViewTest, WhileObjectsAreDraggedOnlyTheStoresLimitsAreRenewed) {
  Scene s = MakeViewScene();
  s.Box->ScaleSetting()->State.Include(scMovingObjects);
  s.Box->State.Include(bsNewRange);
  s.Box->CheckScrollRange();
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 0);
  EXPECT_TRUE(s.Box->State.Contains(bsNewRange));  // still pending

  // The next paint finds the limits anew and then the range.
  s.Box->ScaleSetting()->State.Exclude(scMovingObjects);
  s.Box->InvalidateBox();
  Host.RunUntilIdle();
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 1600);
  EXPECT_FALSE(s.Box->State.Contains(bsNewRange));
}

TEST_F(DrawBoxViewTest, APaintWithANewRangePendingComputesIt) {
  Scene s = MakeViewScene();
  s.Box->State.Include(bsNewRange);
  Host.RunUntilIdle();
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 1600);
  EXPECT_FALSE(s.Box->State.Contains(bsNewRange));
  ExpectInvariant(s);
}

TEST_F(DrawBoxViewTest, AComputedRangeSurvivesAReturnToPositionZero) {
  Scene s = MakeViewScene();
  s.Box->CheckScrollRange();
  ScrollMessage(s, vx::plat::WM_HSCROLL, vx::plat::SB_TOP);
  EXPECT_EQ(s.Box->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 1600);
  EXPECT_TRUE(BarShown(s, vx::plat::WS_HSCROLL));
}

// --- scrolling by bar ------------------------------------------------------------------

struct BarCase {
  const char* Name;
  std::uint32_t Msg;
  int Code;
  int ThumbPos;
  TPoint Moved;  // how far the picture moves on screen
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.Name; }

class DrawBoxBar : public DrawBoxViewTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(DrawBoxBar, MessagesMoveThePictureAndTheOriginFollowsTheBar) {
  const BarCase& c = GetParam();
  Scene s = MakeViewScene();
  MarkerToHundred(s);
  const TPoint before = MarkerAt(s);

  ScrollMessage(s, c.Msg, c.Code, c.ThumbPos);

  ExpectInvariant(s);
  const TPoint after = MarkerAt(s);
  EXPECT_EQ(after, (TPoint{before.x + c.Moved.x, before.y + c.Moved.y}));
  ExpectMarkerDrawnAt(s, after);
}

const BarCase kBars[] = {
    {"LineLeft", vx::plat::WM_HSCROLL, vx::plat::SB_LINEUP, 0, {8, 0}},
    {"LineRight", vx::plat::WM_HSCROLL, vx::plat::SB_LINEDOWN, 0, {-8, 0}},
    {"PageRight", vx::plat::WM_HSCROLL, vx::plat::SB_PAGEDOWN, 0, {-383, 0}},
    {"ThumbLeft", vx::plat::WM_HSCROLL, vx::plat::SB_THUMBPOSITION, 350, {50, 0}},
    {"Top", vx::plat::WM_HSCROLL, vx::plat::SB_TOP, 0, {400, 0}},
    {"LineUp", vx::plat::WM_VSCROLL, vx::plat::SB_LINEUP, 0, {0, 8}},
    {"LineDown", vx::plat::WM_VSCROLL, vx::plat::SB_LINEDOWN, 0, {0, -8}},
    {"ThumbDown", vx::plat::WM_VSCROLL, vx::plat::SB_THUMBPOSITION, 160, {0, -60}},
    {"Bottom", vx::plat::WM_VSCROLL, vx::plat::SB_BOTTOM, 0, {0, -(1100 - 283 - 100)}},
};

INSTANTIATE_TEST_SUITE_P(Codes, DrawBoxBar, ::testing::ValuesIn(kBars),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DrawBoxViewTest, ScrollingRepaintsOnlyTheUncoveredStrip) {
  Scene s = MakeViewScene();
  s.Box->CheckScrollRange();
  Host.RunUntilIdle();
  std::vector<TRect> clips;
  s.Box->BeforePaint = [&](vx::plat::TObject*) { clips.push_back(s.Box->Canvas().GetClipRect()); };

  ScrollMessage(s, vx::plat::WM_HSCROLL, vx::plat::SB_LINEDOWN);
  Host.RunUntilIdle();

  // The right 8 columns of the 383 x 283 view, in logical units (origin at -8).
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0], (TRect{375 + 8, 0, 383 + 8, 283}));
  EXPECT_FALSE(s.Box->State.Contains(bsHScrolling));  // the paint ended it
}

TEST_F(DrawBoxViewTest, GridLinesStayWhereTheGridSaysAcrossScrolledAndRepaintedParts) {
  Scene s = MakeViewScene();
  s.Box->Grid()->Pen()->SetColor(vx::plat::clBlue);
  s.Box->Grid()->SetShowEvery(1);  // lines every 100 units
  MarkerToHundred(s);               // logical 0 at device (100, 100)
  s.Box->HorzScrollBar()->SetIncrement(20);
  s.Box->VertScrollBar()->SetIncrement(20);

  s.Box->RightScroll();
  s.Box->BottomScroll();
  Host.RunUntilIdle();

  // Logical 0 is at device (80, 80) now. Lines at 100 and 200 moved with the
  // pixels; the line at 300 (device 380) lies in the repainted right strip
  // (363..383), the one at y 200 (device 280) in the bottom strip (263..283).
  ASSERT_EQ(Org(s), (TPoint{80, 80}));
  for (const int x : {180, 280, 380}) {
    EXPECT_EQ(Pixel(s, x, 50), vx::plat::clBlue) << "x " << x;
    EXPECT_EQ(Pixel(s, x + 1, 50), clWhite) << "x " << x;
  }
  for (const int y : {180, 280}) {
    EXPECT_EQ(Pixel(s, 30, y), vx::plat::clBlue) << "y " << y;
    EXPECT_EQ(Pixel(s, 30, y - 1), clWhite) << "y " << y;
  }
}

// --- scrolling by code -----------------------------------------------------------------

struct StepCase {
  const char* Name;
  void (TCustomDrawBox::*Step)();
  TPoint Moved;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

class DrawBoxStep : public DrawBoxViewTest, public ::testing::WithParamInterface<StepCase> {};

// Each step shows more of the drawing on its side: the picture moves the
// other way by the bar's increment.
TEST_P(DrawBoxStep, MovesThePictureByTheIncrement) {
  const StepCase& c = GetParam();
  Scene s = MakeViewScene();
  MarkerToHundred(s);
  s.Box->HorzScrollBar()->SetIncrement(10);
  s.Box->VertScrollBar()->SetIncrement(10);
  const TPoint before = MarkerAt(s);

  (s.Box->*c.Step)();

  ExpectInvariant(s);
  const TPoint after = MarkerAt(s);
  EXPECT_EQ(after, (TPoint{before.x + c.Moved.x, before.y + c.Moved.y}));
  ExpectMarkerDrawnAt(s, after);
  EXPECT_EQ(s.Box->HorzScrollBar()->Increment(), 10);
}

const StepCase kSteps[] = {
    {"Left", &TCustomDrawBox::LeftScroll, {10, 0}},
    {"Right", &TCustomDrawBox::RightScroll, {-10, 0}},
    {"Top", &TCustomDrawBox::TopScroll, {0, 10}},
    {"Bottom", &TCustomDrawBox::BottomScroll, {0, -10}},
};

INSTANTIATE_TEST_SUITE_P(Sides, DrawBoxStep, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DrawBoxViewTest, LeftScrollAtPositionZeroEnlargesTheRangeOnTheLeft) {
  Scene s = MakeViewScene();
  s.Box->CheckScrollRange();
  ScrollMessage(s, vx::plat::WM_HSCROLL, vx::plat::SB_TOP);
  ASSERT_EQ(s.Box->HorzScrollBar()->Position(), 0);
  const TPoint home = Home(s);
  const TPoint marker = MarkerAt(s);

  s.Box->LeftScroll();

  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 1608);
  EXPECT_EQ(s.Box->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(Home(s).x, home.x + 8);
  EXPECT_EQ(Org(s).x, Home(s).x);
  ExpectInvariant(s);
  EXPECT_EQ(MarkerAt(s), (TPoint{marker.x + 8, marker.y}));
  ExpectMarkerDrawnAt(s, MarkerAt(s));
}

TEST_F(DrawBoxViewTest, AStepLongerThanThePositionLeftGoesOnBeyondTheStart) {
  Scene s = MakeViewScene();
  s.Box->CheckScrollRange();
  ScrollMessage(s, vx::plat::WM_VSCROLL, vx::plat::SB_THUMBPOSITION, 3);
  s.Box->VertScrollBar()->SetIncrement(8);

  s.Box->TopScroll();

  // 3 pixels back to the start, then the range grows by the other 5.
  EXPECT_EQ(s.Box->VertScrollBar()->Position(), 0);
  EXPECT_EQ(s.Box->VertScrollBar()->Range(), 1105);
  EXPECT_EQ(MarkerAt(s).y, -(3 - 200) + 8);
  ExpectInvariant(s);
}

TEST_F(DrawBoxViewTest, RightScrollPastTheEndGrowsTheRangeWithTheView) {
  Scene s = MakeViewScene();
  s.Box->CheckScrollRange();
  ScrollMessage(s, vx::plat::WM_HSCROLL, vx::plat::SB_BOTTOM);
  ASSERT_EQ(s.Box->HorzScrollBar()->Position(), 1600 - 383);

  s.Box->RightScroll();

  EXPECT_EQ(s.Box->HorzScrollBar()->Position(), 1600 - 383 + 8);
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 1608);
  EXPECT_EQ(s.Box->HorzScrollBar()->DataRange(), 1600);
  ExpectInvariant(s);
  // Back at the start the range falls back to the drawing's.
  ScrollMessage(s, vx::plat::WM_HSCROLL, vx::plat::SB_TOP);
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 1600);
  ExpectInvariant(s);
}

TEST_F(DrawBoxViewTest, WithAnInvisibleBarAStepMovesOnlyTheOrigin) {
  Scene s = MakeViewScene();
  s.Box->HorzScrollBar()->SetVisible(false);
  const TPoint marker = MarkerAt(s);
  s.Box->LeftScroll();
  s.Box->LeftScroll();
  s.Box->RightScroll();
  EXPECT_EQ(MarkerAt(s), (TPoint{marker.x + 8, marker.y}));
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 0);
  EXPECT_EQ(s.Box->HorzScrollBar()->Position(), 0);
  ExpectMarkerDrawnAt(s, MarkerAt(s));
}

// --- scrolling to a point -----------------------------------------------------------------

struct ToCase {
  const char* Name;
  TOrigin Origin;
  TPoint Reference;  // in the 383 x 283 view
};

void PrintTo(const ToCase& c, std::ostream* os) { *os << c.Name; }

class DrawBoxScrollTo : public DrawBoxViewTest, public ::testing::WithParamInterface<ToCase> {};

TEST_P(DrawBoxScrollTo, PutsThePointOnTheReferencePointOfTheClientArea) {
  const ToCase& c = GetParam();
  for (const TPoint start : {TPoint{0, 0}, TPoint{-300, -150}, TPoint{250, 120}}) {
    Scene s = MakeViewScene();
    s.Box->CheckScrollRange();
    s.Box->ScrollTo(start, LeftTop);  // the marker now lies at -start
    Host.RunUntilIdle();
    ASSERT_EQ(s.Box->ClientRect(), (TRect{0, 0, 383, 283}));

    s.Box->ScrollTo(MarkerAt(s), c.Origin);

    EXPECT_EQ(MarkerAt(s), c.Reference) << "from " << start.x << ", " << start.y;
    ExpectInvariant(s);
    if (c.Origin == LeftTop || c.Origin == Center) ExpectMarkerDrawnAt(s, c.Reference);
  }
}

// Centre of the 383 x 283 view: halves toward zero.
const ToCase kTos[] = {
    {"LeftTop", LeftTop, {0, 0}},         {"LeftBottom", LeftBottom, {0, 283}},
    {"RightTop", RightTop, {383, 0}},     {"RightBottom", RightBottom, {383, 283}},
    {"Center", Center, {191, 141}},
};

INSTANTIATE_TEST_SUITE_P(Origins, DrawBoxScrollTo, ::testing::ValuesIn(kTos),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DrawBoxViewTest, ScrollToLogConvertsThroughTheMappingForEachOrigin) {
  for (const TOrigin origin : {LeftTop, LeftBottom, RightTop, RightBottom, Center}) {
    Scene s = MakeViewScene({.Unit = mm_10, .RcpScale = 1, .Origin = origin});
    s.Box->CheckScrollRange();
    const TCoordPnt p{800, 600};  // 300 x 225 pixels from the origin
    s.Box->ScrollTo_Log(p, Center);
    const TRect r = s.Box->ClientRect();
    EXPECT_EQ(s.Box->LogToDevice(p), (TPoint{r.Right / 2, r.Bottom / 2})) << int(origin);
    ExpectInvariant(s);
  }
}

TEST_F(DrawBoxViewTest, ScrollToMovesFarBeyond16BitsInOneCall) {
  Scene s = MakeViewScene();
  s.Box->CheckScrollRange();
  const TCoordPnt far{100000, -70000};

  s.Box->ScrollTo_Log(far, LeftTop);

  EXPECT_EQ(s.Box->LogToDevice(far), (TPoint{0, 0}));
  EXPECT_EQ(s.Box->HorzScrollBar()->Position(), 100000 + 500);
  ExpectInvariant(s);
}

// --- free room ---------------------------------------------------------------------------------

TEST_F(DrawBoxViewTest, GetSpaceAddsRoomOnEachSide) {
  struct Case {
    TSpaceDir Dir;
    TPoint Moved;     // of the picture
    TSize Range;      // after the next paint
    TPoint Position;  // after the next paint
  };
  // From positions (500, 200) in the 383 x 283 view of a 1600 x 1100 range.
  const Case cases[] = {
      {dirLeft, {100 + 500, 0}, {1700, 1100}, {0, 200}},
      {dirTop, {0, 100 + 200}, {1600, 1200}, {500, 0}},
      {dirRight, {-(1700 - 383 - 500), 0}, {1700, 1100}, {1700 - 383, 200}},
      {dirBottom, {0, -(1200 - 283 - 200)}, {1600, 1200}, {500, 1200 - 283}},
  };
  for (const Case& c : cases) {
    Scene s = MakeViewScene();
    s.Box->CheckScrollRange();
    Host.RunUntilIdle();
    const TPoint marker = MarkerAt(s);
    ASSERT_EQ(marker, (TPoint{0, 0}));

    s.Box->GetSpace(100, c.Dir);

    EXPECT_EQ(MarkerAt(s), (TPoint{marker.x + c.Moved.x, marker.y + c.Moved.y})) << int(c.Dir);
    ExpectInvariant(s);
    // The new room stays in the range, also once the range is recomputed.
    ExpectMarkerDrawnAt(s, MarkerAt(s));
    EXPECT_EQ(s.Box->HorzScrollBar()->Range(), c.Range.cx) << int(c.Dir);
    EXPECT_EQ(s.Box->VertScrollBar()->Range(), c.Range.cy) << int(c.Dir);
    EXPECT_EQ(Pos(s), c.Position) << int(c.Dir);
    ExpectInvariant(s);
  }
}

TEST_F(DrawBoxViewTest, GetSpaceOfNothingChangesNothing) {
  Scene s = MakeViewScene();
  s.Box->CheckScrollRange();
  const TPoint home = Home(s), org = Org(s);
  s.Box->GetSpace(0, dirLeft);
  s.Box->GetSpace(-50, dirRight);
  EXPECT_EQ(Home(s), home);
  EXPECT_EQ(Org(s), org);
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 1600);
}

// --- scale --------------------------------------------------------------------------------------

TEST_F(DrawBoxViewTest, SetScaleZeroHidesTheBarsAndFitsTheDrawingCentredWithItsBlankZone) {
  Scene s = MakeScene({.Unit = mm_10});
  s.Box->SetAutoScroll(true);
  s.Box->ScaleSetting()->SetBlankZone(5);  // 19 pixels
  // 10000 x 4000 units: wider than high, so it fits the width.
  TRectObj* drawing = AddRect(s, 3, 3, 9994, 3994);  // outer limits 0..10000 x 0..4000
  s.Box->CheckScrollRange();
  Host.RunUntilIdle();
  ASSERT_TRUE(BarShown(s, vx::plat::WS_HSCROLL));
  s.Store->Select(drawing);

  s.Box->SetScale(0);
  Host.RunUntilIdle();

  EXPECT_FALSE(BarShown(s, vx::plat::WS_HSCROLL));
  EXPECT_FALSE(BarShown(s, vx::plat::WS_VSCROLL));
  EXPECT_EQ(Pos(s), (TPoint{0, 0}));
  EXPECT_EQ(s.Store->MarkCase()->Count(), 0);
  EXPECT_LT(s.Box->ScaleSetting()->GetScale(), 0.1);
  // Left and right the blank zone (19 pixels), top and bottom equal margins.
  const TPoint tl = s.Box->LogToDevice(TCoordPnt{0, 0});
  const TPoint br = s.Box->LogToDevice(TCoordPnt{10000, 4000});
  EXPECT_EQ(tl.x, 19);
  EXPECT_NEAR(br.x, 400 - 19, 1);
  EXPECT_NEAR(tl.y, 300 - br.y, 1);
  EXPECT_GT(tl.y, 19);
  EXPECT_EQ(Pixel(s, 20, 150), clRed);
  EXPECT_EQ(Pixel(s, 17, 150), clWhite);
  EXPECT_EQ(Pixel(s, 200, tl.y - 2), clWhite);
  EXPECT_EQ(Pixel(s, 200, tl.y + 1), clRed);
  ExpectInvariant(s);
}

TEST_F(DrawBoxViewTest, SetScaleSetsTheMappingsScaleAndAsksForANewRange) {
  Scene s = MakeViewScene();
  s.Box->CheckScrollRange();
  s.Store->Select(Marker);
  s.Box->SetScale(0.5);
  EXPECT_DOUBLE_EQ(s.Box->ScaleSetting()->GetScale(), 0.5);
  EXPECT_TRUE(s.Box->State.Contains(bsNewRange));
  EXPECT_EQ(s.Store->MarkCase()->Count(), 0);
  Host.RunUntilIdle();
  EXPECT_EQ(s.Box->HorzScrollBar()->Range(), 800);
  ExpectInvariant(s);

  s.Box->State.Exclude(bsNewRange);
  s.Box->SetScale(0.5);  // the same scale: no new range
  EXPECT_FALSE(s.Box->State.Contains(bsNewRange));
}

// --- input after scrolling ------------------------------------------------------------------------

TEST_F(DrawBoxViewTest, AClickAfterScrollingReachesTheToolInLogicalCoordinates) {
  for (const TOrigin origin : {LeftTop, RightBottom}) {
    Scene s = MakeViewScene({.RcpScale = 2, .Origin = origin});
    s.Box->CheckScrollRange();
    s.Box->RightScroll();
    s.Box->BottomScroll();
    s.Other->Activate(nullptr);
    const TPoint device{100, 60};
    const TCoordPnt expected = s.Box->DeviceToLog(device);
    Host.Click(vx::plat::mbLeft, s.Box->ClientToScreen(device));
    Host.Click(vx::plat::mbRight, s.Box->ClientToScreen(device));
    Host.RunUntilIdle();
    const auto downs = s.Other->Of("LMouseDown");
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].P, expected) << int(origin);
    // The right click returned to the default tool.
    EXPECT_EQ(s.Box->Tool(), s.Default);
  }
}

// --- automatic scrolling ---------------------------------------------------------------------------

class DrawBoxAutoScroll : public DrawBoxViewTest {
protected:
  void SetUp() override {
    DrawBoxViewTest::SetUp();
    Host.SetClockStep(1);  // every tick-count read takes a millisecond
  }
  // A view scene with the drag tool active and its bars shown.
  Scene MakeDragScene() {
    Scene s = MakeViewScene();
    Tool = new TDragTool(s.Form);
    Tool->SetDrawForm(s.Box);
    Tool->Activate(nullptr);
    s.Box->CheckScrollRange();
    Host.RunUntilIdle();
    return s;
  }
  // Presses at (100, 100) and moves to client point To with the button down.
  void DragTo(const Scene& S, TPoint To) {
    Host.PressButton(vx::plat::mbLeft, S.Box->ClientToScreen(TPoint{100, 100}));
    Host.MoveMouse(S.Box->ClientToScreen(To));
    Host.RunUntilIdle();
  }

  TDragTool* Tool = nullptr;
};

TEST_F(DrawBoxAutoScroll, StepsInTheBandAtMostOncePer50msUntilTheCursorLeaves) {
  Scene s = MakeDragScene();
  const TPoint marker = MarkerAt(s);
  Tool->AfterStep = [&](int Steps) {
    if (Steps == 3) Host.MoveMouse(s.Box->ClientToScreen(TPoint{100, 100}));
  };

  DragTo(s, TPoint{1, 100});

  ASSERT_EQ(Tool->StepClock.size(), 3u);
  for (std::size_t i = 1; i < Tool->StepClock.size(); ++i)
    EXPECT_GT(Tool->StepClock[i] - Tool->StepClock[i - 1], 50u) << "step " << i;
  EXPECT_EQ(MarkerAt(s), (TPoint{marker.x + 3 * 8, marker.y}));
  ExpectInvariant(s);
  // The tool got the cursor's point in logical coordinates as the view then
  // was (8 pixels further left each step), while the box was marked scrolling.
  EXPECT_EQ(Tool->StepPoints, (std::vector<TCoordPnt>{{1, 100}, {-7, 100}, {-15, 100}}));
  EXPECT_EQ(Tool->StepFlags, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(s.Box->State.Contains(bsToolScroll));
  EXPECT_TRUE(Tool->ToolState.Contains(tsCanScroll));  // the drag goes on
  Host.ReleaseButton(vx::plat::mbLeft, s.Box->ClientToScreen(TPoint{100, 100}));
  Host.RunUntilIdle();
}

struct BandCase {
  const char* Name;
  TPoint At;      // in the 383 x 283 view
  TPoint Moved;   // of the picture per step; (0, 0): no band
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.Name; }

class DrawBoxBand : public DrawBoxAutoScroll, public ::testing::WithParamInterface<BandCase> {};

TEST_P(DrawBoxBand, EachEdgeBandScrollsItsWay) {
  const BandCase& c = GetParam();
  Scene s = MakeDragScene();
  ASSERT_EQ(s.Box->ClientRect(), (TRect{0, 0, 383, 283}));
  const TPoint marker = MarkerAt(s);
  Tool->StepLimit = 2;

  DragTo(s, c.At);

  const int steps = (c.Moved.x || c.Moved.y) ? 2 : 0;
  EXPECT_EQ(Tool->StepClock.size(), static_cast<std::size_t>(steps));
  EXPECT_EQ(MarkerAt(s), (TPoint{marker.x + steps * c.Moved.x, marker.y + steps * c.Moved.y}));
  ExpectInvariant(s);
  // The move itself reaches the tool after the loop.
  const auto moves = Tool->Of("MouseMove");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().P, s.Box->DeviceToLog(c.At));
  Host.ReleaseButton(vx::plat::mbLeft, s.Box->ClientToScreen(c.At));
  Host.RunUntilIdle();
}

const BandCase kBands[] = {
    {"Left", {1, 100}, {8, 0}},          {"NotLeft", {2, 100}, {0, 0}},
    {"Right", {381, 100}, {-8, 0}},      {"NotRight", {380, 100}, {0, 0}},
    {"Top", {100, 1}, {0, 8}},           {"NotTop", {100, 2}, {0, 0}},
    {"Bottom", {100, 281}, {0, -8}},     {"NotBottom", {100, 280}, {0, 0}},
    {"LeftWinsOverTop", {0, 0}, {8, 0}},
};

INSTANTIATE_TEST_SUITE_P(Edges, DrawBoxBand, ::testing::ValuesIn(kBands),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DrawBoxAutoScroll, TheButtonReleaseReachingTheToolEndsTheLoop) {
  Scene s = MakeDragScene();
  Tool->AfterStep = [&](int Steps) {
    if (Steps == 2) {
      Host.ReleaseButton(vx::plat::mbLeft, s.Box->ClientToScreen(TPoint{1, 100}));
      vx::plat::Application->ProcessMessages();
    }
  };

  DragTo(s, TPoint{1, 100});

  EXPECT_EQ(Tool->StepClock.size(), 2u);
  EXPECT_EQ(Tool->Of("LMouseUp").size(), 1u);
  EXPECT_FALSE(Tool->ToolState.Contains(tsCanScroll));
  EXPECT_FALSE(s.Box->State.Contains(bsToolScroll));
}

TEST_F(DrawBoxAutoScroll, MovesAndPressesDuringTheLoopAreIgnored) {
  Scene s = MakeDragScene();
  Tool->AfterStep = [&](int Steps) {
    if (Steps == 1) {
      Host.MoveMouse(s.Box->ClientToScreen(TPoint{0, 150}));  // still in the band
      Host.PressButton(vx::plat::mbRight, s.Box->ClientToScreen(TPoint{0, 150}));
    }
    if (Steps == 2) Host.MoveMouse(s.Box->ClientToScreen(TPoint{100, 100}));
  };

  DragTo(s, TPoint{1, 100});

  EXPECT_EQ(Tool->StepClock.size(), 2u);
  EXPECT_EQ(Tool->MovesWhileScrolling, 0);
  EXPECT_EQ(Tool->PressesWhileScrolling, 0);
  EXPECT_TRUE(Tool->Of("RMouseDown").empty());
  EXPECT_EQ(s.Box->Tool(), Tool);  // the right press did not end the tool
  Host.ReleaseButton(vx::plat::mbRight, s.Box->ClientToScreen(TPoint{100, 100}));
  Host.ReleaseButton(vx::plat::mbLeft, s.Box->ClientToScreen(TPoint{100, 100}));
  Host.RunUntilIdle();
}

TEST_F(DrawBoxAutoScroll, AToolWithoutTsCanScrollIsNotScrolledFor) {
  Scene s = MakeDragScene();
  const TPoint marker = MarkerAt(s);
  Host.MoveMouse(s.Box->ClientToScreen(TPoint{1, 100}));  // no button: no drag
  Host.RunUntilIdle();
  EXPECT_TRUE(Tool->StepClock.empty());
  EXPECT_EQ(MarkerAt(s), marker);
  const auto moves = Tool->Of("MouseMove");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().P, s.Box->DeviceToLog(TPoint{1, 100}));
}

TEST_F(DrawBoxAutoScroll, WithAutoScrollOffADragInTheBandDoesNotScroll) {
  Scene s = MakeDragScene();
  s.Box->SetAutoScroll(false);
  const TPoint marker = MarkerAt(s);
  DragTo(s, TPoint{1, 100});
  EXPECT_TRUE(Tool->StepClock.empty());
  EXPECT_EQ(MarkerAt(s), marker);
  Host.ReleaseButton(vx::plat::mbLeft, s.Box->ClientToScreen(TPoint{1, 100}));
  Host.RunUntilIdle();
}

TEST_F(DrawBoxAutoScroll, AResizeRenewsTheCursorConfinementWhileTheToolDrags) {
  Scene s = MakeDragScene();
  Tool->ToolState.Include(tsCanScroll);
  s.Box->SetBounds(10, 10, 300, 200);
  vx::plat::RECT confined{};
  vx::plat::GetClipCursor(&confined);
  const TRect client = s.Box->ClientRect();
  const TPoint tl = s.Box->ClientToScreen(TPoint{0, 0});
  EXPECT_EQ(confined, (TRect{tl.x, tl.y, tl.x + client.Right - 1, tl.y + client.Bottom - 1}));

  vx::plat::ClipCursor(nullptr);
  Tool->ToolState.Exclude(tsCanScroll);
  s.Box->SetBounds(10, 10, 350, 250);
  vx::plat::GetClipCursor(&confined);
  EXPECT_EQ(confined, (TRect{0, 0, 1024, 768}));
}

}  // namespace
}  // namespace vx::testing
