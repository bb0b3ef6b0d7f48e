// Line creators: lines made by click, move, click and by press, drag,
// release, with a rubber band that shows while the mouse moves and leaves
// no trace; polylines ended by a right click, the idle right click,
// orthogonal lines and grid snapping (snapping wins), chains made in code,
// the band events, automatic scrolling while drawing, the end of the tool
// during a line, object classes that are no lines, failures, and the form
// round trip.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "platform/core/form_stream.h"
#include "platform/core/properties.h"
#include "surface/grid.h"
#include "tests/tools/creator_form.h"
#include "tools/lines.h"

namespace vx::testing {
namespace {

using vx::plat::TColor;
using vx::plat::TPoint;

using LinesTest_Base = CreatorFormTest;

class LinesTest : public CreatorFormTest {
protected:
  // The active line creator "Lines1", loaded with the form; the box is
  // painted and its clean picture kept in Clean.
  TvxLines* ActiveLines(TToolOptions Options = {}) {
    auto* lines = NewTool<TvxLines>(u"Lines1", Options);
    FinishForm();
    lines->Activate(lines);
    Clean = CleanRepaint();
    return lines;
  }
  // The lines of the store, in its order.
  std::vector<TLineObj*> Lines() {
    std::vector<TLineObj*> out;
    for (TvxObject* o : Objects())
      if (auto* line = dynamic_cast<TLineObj*>(o)) out.push_back(line);
    return out;
  }
  static std::pair<TCoordPnt, TCoordPnt> Ends(TLineObj* Line) { return {Line->GetPos(), Line->GetPos2()}; }
  // The client pixels that differ from Clean.
  std::vector<TPoint> ChangedPixels() {
    const std::vector<TColor> now = BoxPixels();
    const int width = Box->ClientRect().Right;
    std::vector<TPoint> out;
    for (std::size_t i = 0; i < now.size() && i < Clean.size(); ++i)
      if (now[i] != Clean[i]) out.push_back(TPoint{static_cast<int>(i) % width, static_cast<int>(i) / width});
    return out;
  }
  // Expects the band from A to B on the screen: the pixels that changed lie
  // on the segment A-B (within a pixel) and cover its length.
  void ExpectBandBetween(TPoint A, TPoint B) {
    const std::vector<TPoint> changed = ChangedPixels();
    const double dx = B.x - A.x, dy = B.y - A.y;
    const double length = std::hypot(dx, dy);
    const int steps = static_cast<int>(std::max(std::abs(dx), std::abs(dy)));
    EXPECT_GE(static_cast<int>(changed.size()), steps - 1);
    for (TPoint p : changed) {
      const double distance = std::abs(dy * (p.x - A.x) - dx * (p.y - A.y)) / length;
      EXPECT_LE(distance, 1.0) << "pixel " << p.x << ", " << p.y << " off the band";
    }
  }
  // Expects the screen to be what a complete repaint draws: no band, no trace.
  void ExpectNoTrace() {
    Host.RunUntilIdle();  // repaints still due are no trace
    const std::vector<TColor> now = BoxPixels();
    EXPECT_EQ(Differences(now, CleanRepaint()), 0);
  }
  void SetUp() override {
    LinesTest_Base::SetUp();
    vx::plat::GetClipCursor(&FreeArea);  // the whole screen: nothing confined
  }
  // The cursor's confinement is the box's client area (less its last
  // column and row), or none.
  bool CursorConfinedToBox() {
    vx::plat::RECT r{};
    vx::plat::GetClipCursor(&r);
    const TPoint tl = Screen(TPoint{0, 0});
    const TPoint br = Screen(TPoint{Box->ClientRect().Right - 1, Box->ClientRect().Bottom - 1});
    return r.Left == tl.x && r.Top == tl.y && r.Right == br.x && r.Bottom == br.y;
  }
  bool CursorFree() {
    vx::plat::RECT r{};
    vx::plat::GetClipCursor(&r);
    return r == FreeArea;
  }

  vx::plat::RECT FreeArea{};
  std::vector<TColor> Clean;
};

// --- what a new creator is --------------------------------------------------------------------

TEST_F(LinesTest, ANewCreatorMakesLinesWithALineGeneratorAndANotXorBand) {
  auto* lines = NewTool<TvxLines>(u"Lines1");
  EXPECT_EQ(&lines->Generator()->ClassType(), &TGenerator::StaticClass());
  EXPECT_EQ(lines->Generator()->FShape, stLine);
  EXPECT_EQ(lines->DefaultClass(), &TLineObj::StaticClass());
  EXPECT_EQ(lines->DynaLine()->GetMode(), vx::plat::pmNotXor);
  EXPECT_EQ(lines->DynaLine()->GetColor(), vx::plat::clBlack);
  EXPECT_FALSE(lines->PolyShape());
  EXPECT_FALSE(lines->OrthoMode());
  // A generator made again is a line generator again.
  lines->Generator()->FShape = stEllipse;
  lines->CreateGenerator();
  EXPECT_EQ(lines->Generator()->FShape, stLine);
}

// --- click, move, click -------------------------------------------------------------------------

TEST_F(LinesTest, ClickMoveClickShowsABandAndMakesTheLineWithoutATrace) {
  auto* lines = ActiveLines();
  const TPoint a{50, 60}, b{250, 160};

  Click(a);
  EXPECT_TRUE(lines->ToolState.Contains(tsWorking));
  EXPECT_TRUE(lines->ToolState.Contains(tsCanScroll));
  EXPECT_TRUE(CursorConfinedToBox());
  EXPECT_TRUE(Lines().empty());

  MoveTo(TPoint{150, 200});
  ExpectBandBetween(a, TPoint{150, 200});
  MoveTo(b);
  ExpectBandBetween(a, b);  // the earlier band is gone
  EXPECT_EQ(lines->GetPosP2(), Box->DeviceToLog(b));

  Click(b);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Ends(Lines()[0]), std::make_pair(Box->DeviceToLog(a), Box->DeviceToLog(b)));
  EXPECT_EQ(Lines()[0]->Tool(), lines);
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_FALSE(lines->ToolState.Contains(tsCanScroll));
  EXPECT_TRUE(CursorFree());
  // The line shows, and nothing else changed.
  EXPECT_GT(ChangedPixels().size(), 150u);
  ExpectNoTrace();
}

TEST_F(LinesTest, PressDragReleaseMakesTheLineWithoutATrace) {
  auto* lines = ActiveLines();
  const TPoint a{40, 40}, b{300, 90};
  Host.PressButton(vx::plat::mbLeft, Screen(a));
  Host.MoveMouse(Screen(TPoint{120, 60}));
  Host.MoveMouse(Screen(b));
  Host.RunUntilIdle();
  ExpectBandBetween(a, b);  // while the button is still down
  Host.ReleaseButton(vx::plat::mbLeft, Screen(b));
  Host.RunUntilIdle();

  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Ends(Lines()[0]), std::make_pair(Box->DeviceToLog(a), Box->DeviceToLog(b)));
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  ExpectNoTrace();
}

TEST_F(LinesTest, APlainClickOnlyStartsTheLineAndADragBackToTheStartMakesNone) {
  auto* lines = ActiveLines();
  Click(TPoint{60, 60});
  EXPECT_TRUE(lines->ToolState.Contains(tsWorking));
  EXPECT_EQ(lines->GetPosP1(), Box->DeviceToLog(TPoint{60, 60}));
  EXPECT_TRUE(Lines().empty());
  Click(TPoint{60, 60}, vx::plat::mbRight);

  // Pressed, dragged away and released back on the start: no line of no
  // length; the line waits for its end.
  const TPoint start{200, 150};
  Host.PressButton(vx::plat::mbLeft, Screen(start));
  Host.MoveMouse(Screen(TPoint{260, 170}));
  Host.MoveMouse(Screen(start));
  Host.ReleaseButton(vx::plat::mbLeft, Screen(start));
  Host.RunUntilIdle();
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(lines->ToolState.Contains(tsWorking));
  EXPECT_EQ(lines->GetPosP1(), Box->DeviceToLog(start));
  MoveTo(TPoint{300, 250});
  Click(TPoint{300, 250});
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Ends(Lines()[0]), std::make_pair(Box->DeviceToLog(start), Box->DeviceToLog(TPoint{300, 250})));
  ExpectNoTrace();
}

TEST_F(LinesTest, ADragWithPolyShapeGoesOnFromWhereItWasReleased) {
  auto* lines = ActiveLines();
  lines->SetPolyShape(true);
  const TPoint a{40, 40}, b{200, 60}, c{220, 200};
  Host.Drag(vx::plat::mbLeft, Screen(a), Screen(b));
  Host.RunUntilIdle();
  Clean = BoxPixels();  // with the first line
  MoveTo(c);
  ExpectBandBetween(b, c);
  Click(c);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Ends(Lines()[0]), std::make_pair(Box->DeviceToLog(a), Box->DeviceToLog(b)));
  EXPECT_EQ(Ends(Lines()[1]), std::make_pair(Box->DeviceToLog(b), Box->DeviceToLog(c)));
  EXPECT_TRUE(lines->ToolState.Contains(tsWorking));
  Click(TPoint{300, 250}, vx::plat::mbRight);
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_EQ(Lines().size(), 2u);
  ExpectNoTrace();
}

// --- orthogonal lines and the grid --------------------------------------------------------------------

struct OrthoCase {
  const char* Name;
  bool Capture;
  TCoordPnt Second;  // the second click (the first is at (100, 100))
  TCoordPnt End;     // where the line ends
};

void PrintTo(const OrthoCase& c, std::ostream* os) { *os << c.Name; }

class LinesOrtho : public LinesTest, public ::testing::WithParamInterface<OrthoCase> {};

TEST_P(LinesOrtho, OrthoModeMakesLinesHorizontalOrVerticalUnlessTheGridSnaps) {
  const OrthoCase& c = GetParam();
  auto* lines = ActiveLines();
  lines->SetOrthoMode(true);
  Box->Grid()->SetIncHorz(50);
  Box->Grid()->SetIncVert(50);
  Box->Grid()->SetCapture(c.Capture);

  lines->LMouseDown({}, TCoordPnt{100, 100});
  lines->MouseMove({}, c.Second);
  EXPECT_EQ(lines->GetPosP2(), c.End);  // the band follows the same rule
  lines->LMouseDown({}, c.Second);
  lines->LMouseUp({}, c.Second);

  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Ends(Lines()[0]), std::make_pair(TCoordPnt{100, 100}, c.End));
  ExpectNoTrace();
}

const OrthoCase kOrthoCases[] = {
    {"EqualDistancesGiveAHorizontalLine", false, {130, 130}, {130, 100}},
    {"LongerInYGivesAVerticalLine", false, {110, 140}, {100, 140}},
    {"LongerInXGoingLeft", false, {60, 110}, {60, 100}},
    {"UpwardsVertical", false, {95, 20}, {100, 20}},
    {"SnappingWins", true, {130, 170}, {150, 150}},
    {"SnappingWinsOnEqualDistances", true, {180, 180}, {200, 200}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LinesOrtho, ::testing::ValuesIn(kOrthoCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LinesTest, TheFirstPointIsSnappedButNeverMadeOrthogonal) {
  auto* lines = ActiveLines();
  lines->SetOrthoMode(true);
  lines->LMouseDown({}, TCoordPnt{37, 81});
  EXPECT_EQ(lines->GetPosP1(), (TCoordPnt{37, 81}));
  lines->RMouseDown({}, TCoordPnt{37, 81});
  Box->Grid()->SetIncHorz(20);
  Box->Grid()->SetIncVert(20);
  Box->Grid()->SetCapture(true);
  lines->LMouseDown({}, TCoordPnt{37, 81});
  EXPECT_EQ(lines->GetPosP1(), (TCoordPnt{40, 80}));
  lines->RMouseDown({}, TCoordPnt{37, 81});
}

// --- polylines and the right button ---------------------------------------------------------------------

TEST_F(LinesTest, APolylineSharesItsCornersAndARightClickEndsItWithoutAFurtherLine) {
  TRecordingTool* standard = AddDefaultTool();
  auto* lines = ActiveLines();
  lines->SetPolyShape(true);
  const std::vector<TPoint> corners = {{30, 30}, {150, 40}, {160, 200}};
  for (TPoint p : corners) {
    MoveTo(p);
    Click(p);
  }
  Clean = BoxPixels();  // with the two lines
  MoveTo(TPoint{300, 250});
  ExpectBandBetween(corners.back(), TPoint{300, 250});

  Click(TPoint{300, 250}, vx::plat::mbRight);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0]->GetPos2(), Lines()[1]->GetPos());
  EXPECT_EQ(Ends(Lines()[1]), std::make_pair(Box->DeviceToLog(corners[1]), Box->DeviceToLog(corners[2])));
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_EQ(Box->Tool(), lines);  // ending a chain keeps the creator
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  ExpectNoTrace();

  // A right click with no line in progress returns to the default tool.
  Click(TPoint{300, 250}, vx::plat::mbRight);
  EXPECT_EQ(Box->Tool(), standard);
  EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(LinesTest, TheRepaintOfANewLineNeverCutsIntoTheNextBand) {
  auto* lines = ActiveLines();
  lines->SetPolyShape(true);
  lines->Generator()->GetPen()->SetWidth(5);  // a wide area to repaint around the corner
  Click(TPoint{40, 150});
  MoveTo(TPoint{200, 150});
  // The corner click and the next move arrive together: the move comes
  // before any repaint that the new line left due.
  Host.Click(vx::plat::mbLeft, Screen(TPoint{200, 150}));
  Host.MoveMouse(Screen(TPoint{200, 40}));
  Host.RunUntilIdle();
  MoveTo(TPoint{300, 60});
  Click(TPoint{300, 60}, vx::plat::mbRight);
  ASSERT_EQ(Lines().size(), 1u);
  ExpectNoTrace();
}

TEST_F(LinesTest, ARightClickDuringALineAbandonsItAndItsBand) {
  auto* lines = ActiveLines();
  Click(TPoint{50, 50});
  MoveTo(TPoint{200, 120});
  Click(TPoint{200, 120}, vx::plat::mbRight);
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_TRUE(CursorFree());
  EXPECT_TRUE(ChangedPixels().empty());
}

TEST_F(LinesTest, ARepaintUnderTheBandKeepsItWholeAndItLeavesNoTrace) {
  auto* lines = ActiveLines();
  const TPoint a{40, 40}, b{260, 180};
  Click(a);
  MoveTo(b);
  // The window system repaints a part the band crosses (an expose).
  vx::plat::RECT part{100, 60, 180, 140};
  vx::plat::InvalidateRect(Box->Handle(), &part, true);
  Host.RunUntilIdle();
  ExpectBandBetween(a, b);
  Click(b, vx::plat::mbRight);
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_TRUE(ChangedPixels().empty());
}

TEST_F(LinesTest, AnotherToolTakingOverDuringALineRemovesTheBand) {
  auto* lines = ActiveLines();
  auto* other = NewTool<TRecordingTool>(u"Other");
  Click(TPoint{50, 50});
  MoveTo(TPoint{200, 120});
  ASSERT_FALSE(ChangedPixels().empty());
  other->Activate(other);
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_TRUE(ChangedPixels().empty());
  // Back again, a click starts a new line instead of ending the old one.
  lines->Activate(lines);
  Click(TPoint{100, 200});
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(lines->GetPosP1(), Box->DeviceToLog(TPoint{100, 200}));
}

TEST_F(LinesTest, ACreatorFreedDuringALineRemovesItsBandAndFreesTheCursor) {
  auto* lines = ActiveLines();
  Click(TPoint{50, 50});
  MoveTo(TPoint{200, 120});
  ASSERT_TRUE(CursorConfinedToBox());
  delete lines;
  EXPECT_EQ(Box->Tool(), nullptr);
  EXPECT_TRUE(CursorFree());
  EXPECT_TRUE(ChangedPixels().empty());
  Click(TPoint{100, 100});  // no tool: nothing happens
  EXPECT_TRUE(Objects().empty());
}

// --- chains in code ----------------------------------------------------------------------------------------

TEST_F(LinesTest, SetPolyObjWithThreePointsMakesTwoLinesReturnsTheSecondAndLeavesTheCreatorIdle) {
  auto* lines = ActiveLines();
  TPointArray points{};
  points[0] = {10, 10};
  points[1] = {100, 20};
  points[2] = {120, 150};
  TvxObject* last = lines->SetPolyObj(points, 3);

  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(last, Lines()[1]);
  EXPECT_EQ(Ends(Lines()[0]), std::make_pair(points[0], points[1]));
  EXPECT_EQ(Ends(Lines()[1]), std::make_pair(points[1], points[2]));
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_FALSE(lines->PolyShape());  // restored
  EXPECT_EQ(Box->Tool(), lines);
  Store->InvalidateRestoreRect();
  Host.RunUntilIdle();
  ExpectNoTrace();
}

struct ChainCase {
  const char* Name;
  std::vector<TCoordPnt> Points;
  std::size_t Lines;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.Name; }

class LinesChain : public LinesTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(LinesChain, SetPolyObjAMakesOneLineLessThanPointsAndKeepsTheTool) {
  const ChainCase& c = GetParam();
  TRecordingTool* standard = AddDefaultTool();
  auto* lines = ActiveLines();
  lines->SetPolyShape(true);
  TvxObject* last = lines->SetPolyObjA(c.Points.data(), static_cast<std::int32_t>(c.Points.size()) - 1);

  EXPECT_EQ(Lines().size(), c.Lines);
  EXPECT_EQ(last, c.Lines ? Lines().back() : nullptr);
  for (std::size_t i = 0; i < Lines().size(); ++i)
    EXPECT_EQ(Ends(Lines()[i]), std::make_pair(c.Points[i], c.Points[i + 1]));
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_TRUE(lines->PolyShape());
  EXPECT_EQ(Box->Tool(), lines);  // never the default tool
  EXPECT_NE(Box->Tool(), standard);
}

const ChainCase kChains[] = {
    {"NoPoints", {}, 0},
    {"OnePoint", {{5, 5}}, 0},
    {"FourPoints", {{5, 5}, {50, 5}, {50, 60}, {5, 60}}, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, LinesChain, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LinesTest, AChainInCodeNeverStartsFromAPointClickedBefore) {
  auto* lines = ActiveLines();
  Click(TPoint{300, 250});
  const TCoordPnt points[] = {{10, 10}, {60, 10}};
  lines->SetPolyObjA(points, 1);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Ends(Lines()[0]), std::make_pair(points[0], points[1]));
  Store->InvalidateRestoreRect();
  Host.RunUntilIdle();
  ExpectNoTrace();
}

TEST_F(LinesTest, AChainOfMoreThanTheArraysPointsIsRefused) {
  auto* lines = ActiveLines();
  TPointArray points{};
  EXPECT_THROW(lines->SetPolyObj(points, PointArrayLength + 1), vx::plat::Exception);
  EXPECT_THROW(lines->SetPolyObjA(nullptr, 2), vx::plat::Exception);
  EXPECT_TRUE(Objects().empty());
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
}

// --- events ---------------------------------------------------------------------------------------------------

TEST_F(LinesTest, BandEventsReportStartMovesWithTheExtentAndEnd) {
  auto* lines = ActiveLines();
  std::vector<std::string> log;
  lines->OnDynaShapeStart = [&](vx::plat::TObject* s) { log.push_back(s == lines ? "start" : "start?"); };
  lines->OnDynaShapeEnd = [&](vx::plat::TObject* s) { log.push_back(s == lines ? "end" : "end?"); };
  lines->OnDynaShapeMove = [&](vx::plat::TObject*, vx::plat::TShiftState, int X, int Y) {
    log.push_back("move " + std::to_string(X) + " " + std::to_string(Y));
  };
  Click(TPoint{10, 20});
  MoveTo(TPoint{40, 60});
  MoveTo(TPoint{5, 10});
  Click(TPoint{5, 10});
  lines->SetPolyShape(true);
  lines->SetPolyObjA(std::vector<TCoordPnt>{{0, 0}, {10, 0}}.data(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "move 30 40", "move -5 -10", "end", "start", "end", "start"}));
}

// --- automatic scrolling -------------------------------------------------------------------------------------------

TEST_F(LinesTest, AScrollStepTakesTheBandOffScrollsAndPutsItBackAtThePoint) {
  auto* lines = ActiveLines();
  lines->SetOrthoMode(true);
  Click(TPoint{100, 100});
  MoveTo(TPoint{200, 130});
  std::vector<std::size_t> changedDuringStep;
  std::vector<std::pair<int, int>> moves;
  lines->OnDynaShapeMove = [&](vx::plat::TObject*, vx::plat::TShiftState Shift, int X, int Y) {
    EXPECT_TRUE(Shift.Empty());
    moves.push_back({X, Y});
  };
  lines->Scroll([&] { changedDuringStep.push_back(ChangedPixels().size()); }, TCoordPnt{250, 120});

  EXPECT_EQ(changedDuringStep, (std::vector<std::size_t>{0}));  // the band was off
  EXPECT_EQ(lines->GetPosP2(), (TCoordPnt{250, 100}));           // made orthogonal
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{150, 0}}));
  ExpectBandBetween(TPoint{100, 100}, TPoint{250, 100});

  // A step during which the drag ends leaves no band behind.
  lines->Scroll([&] { lines->RMouseDown({}, TCoordPnt{0, 0}); }, TCoordPnt{300, 100});
  EXPECT_EQ(moves.size(), 1u);
  EXPECT_TRUE(ChangedPixels().empty());
}

TEST_F(LinesTest, DrawingToTheEdgeScrollsTheViewAndTheLineEndsWithoutATrace) {
  auto* lines = ActiveLines();
  Box->SetAutoScroll(true);
  Host.SetClockStep(1);  // time passes, so the automatic scroll steps come
  const TPoint a{100, 100};
  Click(a);
  const TCoordPnt start = Box->DeviceToLog(a);
  const TCoordPnt viewBefore = Box->DeviceToLog(TPoint{0, 0});
  // Into the left band; after the first scroll step the mouse comes back,
  // which ends the scrolling.
  int steps = 0;
  lines->OnDynaShapeMove = [&](vx::plat::TObject*, vx::plat::TShiftState, int, int) {
    if (!Box->State.Contains(bsToolScroll) || steps++) return;
    Host.MoveMouse(Screen(TPoint{150, 200}));
  };
  Host.MoveMouse(Screen(TPoint{1, 100}));
  Host.RunUntilIdle();
  EXPECT_EQ(steps, 1);
  EXPECT_LT(Box->DeviceToLog(TPoint{0, 0}).x, viewBefore.x);  // the view went left
  EXPECT_TRUE(lines->ToolState.Contains(tsWorking));

  MoveTo(TPoint{150, 200});
  Click(TPoint{150, 200});
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Ends(Lines()[0]), std::make_pair(start, Box->DeviceToLog(TPoint{150, 200})));
  ExpectNoTrace();
  Host.SetClockStep(0);
}

TEST_F(LinesTest, WithToDontScrollALineNeitherScrollsNorConfinesTheCursor) {
  auto* lines = ActiveLines(TToolOptions{toDontScroll});
  Click(TPoint{100, 100});
  EXPECT_TRUE(lines->ToolState.Contains(tsWorking));
  EXPECT_FALSE(lines->ToolState.Contains(tsCanScroll));
  EXPECT_TRUE(CursorFree());
  Click(TPoint{200, 100});
  EXPECT_EQ(Lines().size(), 1u);
}

// --- other shapes and classes ---------------------------------------------------------------------------------------

TEST_F(LinesTest, ARectangleGeneratorDrawsARectangleBandAndLeavesNoTrace) {
  auto* lines = ActiveLines();
  lines->Generator()->FShape = stRectangle;
  Click(TPoint{50, 50});
  MoveTo(TPoint{150, 120});
  EXPECT_NE(Pixel(100, 50), Clean[50 * 400 + 100]);   // top edge
  EXPECT_NE(Pixel(50, 85), Clean[85 * 400 + 50]);     // left edge
  EXPECT_NE(Pixel(150, 85), Clean[85 * 400 + 150]);   // right edge
  EXPECT_NE(Pixel(100, 120), Clean[120 * 400 + 100]); // bottom edge
  EXPECT_EQ(Pixel(100, 85), Clean[85 * 400 + 100]);   // not inside
  // Each outline pixel is inverted exactly once: corners included.
  EXPECT_NE(Pixel(50, 50), Clean[50 * 400 + 50]);
  EXPECT_NE(Pixel(50, 120), Clean[120 * 400 + 50]);
  Click(TPoint{150, 120});
  ASSERT_EQ(Lines().size(), 1u);
  ExpectNoTrace();
}

TEST_F(LinesTest, AnObjectClassThatIsNoLineGetsTheFirstPointOnly) {
  auto* lines = ActiveLines();
  lines->OnObjectSetClass = [](TCapClass& Class) { Class = &TPointObj::StaticClass(); };
  Click(TPoint{40, 50});
  MoveTo(TPoint{200, 90});
  Click(TPoint{200, 90});
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(dynamic_cast<TLineObj*>(Objects()[0]), nullptr);
  EXPECT_EQ(Objects()[0]->GetPos(), Box->DeviceToLog(TPoint{40, 50}));
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  ExpectNoTrace();
}

TEST_F(LinesTest, AFailedRegistrationAbandonsTheLineAndLeaksNothing) {
  auto* lines = ActiveLines();
  lines->OnObjectSetData = [](TvxObject*) { throw std::runtime_error("no data"); };
  lines->SetPolyShape(true);
  lines->SetNewObj(TCoordPnt{10, 10});
  EXPECT_THROW(lines->SetNewObj(TCoordPnt{90, 10}), std::runtime_error);
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
  EXPECT_EQ(lines->Generator()->FInstance, 0);
  EXPECT_TRUE(Objects().empty());
  EXPECT_TRUE(ChangedPixels().empty());
  // A chain in code fails the same way and keeps PolyShape as it was.
  lines->SetPolyShape(false);
  const TCoordPnt points[] = {{0, 0}, {50, 50}, {90, 0}};
  EXPECT_THROW(lines->SetPolyObjA(points, 2), std::runtime_error);
  EXPECT_FALSE(lines->PolyShape());
  EXPECT_FALSE(lines->ToolState.Contains(tsWorking));
}

TEST_F(LinesTest, EveryLineGetsASlaveFromTheSlaveCreator) {
  auto* labels = NewTool<TvxPoints>(u"Labels");
  auto* lines = ActiveLines();
  lines->SetSlaveObject(labels);
  const TCoordPnt points[] = {{20, 20}, {120, 20}, {120, 90}};
  lines->SetPolyObjA(points, 2);
  ASSERT_EQ(Objects().size(), 4u);
  EXPECT_EQ(Objects()[1]->GetMaster(), Objects()[0]);
  EXPECT_EQ(Objects()[1]->Tool(), labels);
  EXPECT_EQ(Objects()[3]->GetMaster(), Objects()[2]);
}

// --- the form -------------------------------------------------------------------------------------------------------

class TLinesHostForm : public vx::plat::TForm {
  VX_DECLARE_CLASS(TLinesHostForm)
  friend class vx::plat::TPropertyRegistry<TLinesHostForm>;

public:
  explicit TLinesHostForm(vx::plat::TComponent* AOwner) : vx::plat::TForm(AOwner) {}
  void Started(vx::plat::TObject*) {}
  void Moved(vx::plat::TObject*, vx::plat::TShiftState, int, int) {}

private:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TLinesHostForm>& r) {
    r.Method("Started", &TLinesHostForm::Started);
    r.Method("Moved", &TLinesHostForm::Moved);
  }
};
VX_DEFINE_CLASS(TLinesHostForm, TForm)
VX_PUBLISH(TLinesHostForm)

TEST(LinesForm, ALineCreatorRoundTripsThroughAFormFile) {
  std::string text;
  {
    TLinesHostForm form(nullptr);
    form.SetName(u"Host");
    auto* box = new TvxDrawbox(&form);
    box->SetName(u"Box1");
    box->SetParent(&form);
    auto* labels = new TvxPoints(&form);
    labels->SetName(u"Labels");
    auto* lines = new TvxLines(&form);
    lines->SetName(u"Lines1");
    lines->SetDrawForm(box);
    lines->SetSlaveObject(labels);
    lines->SetOrthoMode(true);
    lines->SetPolyShape(true);
    lines->DynaLine()->SetColor(vx::plat::clRed);
    lines->OnDynaShapeStart = vx::plat::TNotifyEvent(&form, &TLinesHostForm::Started, "Started");
    lines->OnDynaShapeEnd = vx::plat::TNotifyEvent(&form, &TLinesHostForm::Started, "Started");
    lines->OnDynaShapeMove = vx::plat::TMouseMoveEvent(&form, &TLinesHostForm::Moved, "Moved");
    text = vx::plat::FormToText(&form);
  }
  EXPECT_NE(text.find("OrthoMode = True"), std::string::npos) << text;
  // The line creator publishes its band, not the object tracking of points.
  const vx::plat::TPublishedInfo& info = vx::plat::PublishedInfo(TvxLines::StaticClass());
  EXPECT_NE(info.FindProperty("DynaLine"), nullptr);
  EXPECT_EQ(info.FindProperty("OnObjectFound"), nullptr);

  TLinesHostForm copy(nullptr);
  vx::plat::FormFromText(text, &copy);
  auto* lines = dynamic_cast<TvxLines*>(copy.FindComponent(u"Lines1"));
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->SlaveObject(), copy.FindComponent(u"Labels"));
  EXPECT_TRUE(lines->OrthoMode());
  EXPECT_TRUE(lines->PolyShape());
  EXPECT_EQ(lines->DynaLine()->GetColor(), vx::plat::clRed);
  EXPECT_EQ(lines->DynaLine()->GetMode(), vx::plat::pmNotXor);
  EXPECT_EQ(lines->Generator()->FShape, stLine);
  EXPECT_EQ(lines->OnDynaShapeStart.MethodName(), "Started");
  EXPECT_EQ(lines->OnDynaShapeEnd.MethodName(), "Started");
  EXPECT_EQ(lines->OnDynaShapeMove.MethodName(), "Moved");
  ActScaleSet = nullptr;
}

}  // namespace
}  // namespace vx::testing
