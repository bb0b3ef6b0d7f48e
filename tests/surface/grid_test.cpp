// The grid: its settings and their invariants, snapping, the lines it draws
// (recorded as drawing calls and seen as pixels on the headless screen), the
// repaints its changes cause and its place in a stored form.
#include "tests/surface/surface_test_support.h"

#include <climits>

#include "platform/emf/emf_format.h"
#include "platform/emf/enhmetafile.h"
#include "platform/graphics/canvas.h"

namespace vx::testing {
namespace {

using vx::plat::clBlue;
using vx::plat::clRed;
using vx::plat::clWhite;

// --- settings -----------------------------------------------------------------

TEST(Grid, ANewGridIsHiddenWithHundredUnitStepsAndNoSnapping) {
  // A grid made with no owner starts with these defaults, and the later tests that change one
  // setting rely on the others staying at these values.
  TvxGrid grid(nullptr);
  EXPECT_FALSE(grid.Visible());
  EXPECT_EQ(grid.ShowEvery(), 0);
  EXPECT_EQ(grid.IncHorz(), 100);
  EXPECT_EQ(grid.IncVert(), 100);
  EXPECT_FALSE(grid.Capture());
  ASSERT_NE(grid.Pen(), nullptr);
  EXPECT_EQ(grid.Pen()->GetColor(), vx::plat::clBlack);
}

TEST(Grid, SettersKeepVisibleAndShowEveryInStep) {
  enum Op { opVisible, opShowEvery };
  struct Step {
    Op What;
    std::int32_t Value;
    bool Visible;
    std::int32_t ShowEvery;
  };
  // The rows run in order on one grid, so each expectation depends on the rows before it. The
  // fifth row keeps ShowEvery at 4 only because the third row set it. The last row's 1 replaces
  // the -3 that the sixth row left behind.
  const Step steps[] = {
      {opVisible, 1, true, 1},       // showing a new grid sets ShowEvery to 1
      {opShowEvery, 0, false, 0},    // ShowEvery 0 hides it
      {opShowEvery, 4, true, 4},     // a positive ShowEvery shows it
      {opVisible, 0, false, 4},      // hiding keeps ShowEvery
      {opVisible, 1, true, 4},       // showing again keeps a ShowEvery of 1 or more
      {opShowEvery, -3, false, -3},  // a negative one hides it
      {opVisible, 1, true, 1},       // and is replaced by 1 when shown
  };
  TvxGrid grid(nullptr);
  for (const Step& s : steps) {
    if (s.What == opVisible)
      grid.SetVisible(s.Value != 0);
    else
      grid.SetShowEvery(s.Value);
    EXPECT_EQ(grid.Visible(), s.Visible) << "after setting " << s.Value;
    EXPECT_EQ(grid.ShowEvery(), s.ShowEvery) << "after setting " << s.Value;
  }
}

TEST(Grid, MatchCoordsSnapsToTheNearestStepWithHalvesToEven) {
  struct Case {
    std::int32_t IncHorz, IncVert;
    TCoordPnt In, Out;
  };
  // Each coordinate is divided by its step and the quotient rounded. 149 / 100 = 1.49 becomes 1,
  // giving 100, and -151 becomes -2, giving -200. Halves go to the even neighbour, so 150 gives
  // 200 and 250 also gives 200. For the ends of the range, INT32_MAX / 1431655765 is just over
  // 1.5, but 2 times the step overflows, so 1431655765 is kept. With a step of 100, 21474836 * 100
  // = 2147483600 is the largest multiple that fits.
  const Case cases[] = {
      {100, 100, {149, -151}, {100, -200}},
      {100, 100, {150, 250}, {200, 200}},   // 1.5 rounds to 2, 2.5 to 2
      {100, 100, {-150, -250}, {-200, -200}},
      {0, 100, {149, 149}, {149, 100}},     // a step of 0 leaves x alone
      {-100, 30, {149, 44}, {149, 30}},     // so does a negative step
      {7, 1, {10, -3}, {7, -3}},
      // Near the ends of the range the nearest multiple that fits is taken.
      {1431655765, 100, {INT32_MAX, INT32_MIN}, {1431655765, -2147483600}},
      {100, 100, {INT32_MAX, INT32_MIN}, {2147483600, -2147483600}},
  };
  for (const Case& c : cases) {
    // A fresh grid for each case keeps earlier steps and their clamping from carrying over.
    TvxGrid grid(nullptr);
    grid.SetIncHorz(c.IncHorz);
    grid.SetIncVert(c.IncVert);
    TCoordPnt p = c.In;
    // MatchCoords rewrites p in place, so p starts as a copy of the input.
    grid.MatchCoords(p);
    EXPECT_EQ(p, c.Out) << c.In.x << ", " << c.In.y << " with steps " << c.IncHorz << ", " << c.IncVert;
  }
}

TEST(Grid, StepsWhoseProductWithShowEveryLeavesInt32AreClamped) {
  struct Case {
    const char* Order;  // "steps first" or "ShowEvery first"
    std::int32_t ShowEvery, IncHorz, IncVert;
    std::int32_t WantShowEvery, WantHorz, WantVert;
  };
  // Whichever setter runs last is the one clamped, to INT32_MAX divided by the other value and
  // truncated toward zero. In the first row, 2147483647 / 5 gives 429496729 for each step. In the
  // second row, ShowEvery becomes 2147483647 / 1000000000 = 2. In the third row, INT32_MIN / 100
  // gives -21474836. In the last row, 3 * 715827882 = 2147483646 still fits.
  const Case cases[] = {
      {"ShowEvery first", 5, 1000000000, -1000000000, 5, 429496729, -429496729},
      {"steps first", 5, 1000000000, 10, 2, 1000000000, 10},
      {"steps first", INT32_MIN, 100, 1, -21474836, 100, 1},
      {"ShowEvery first", 0, INT32_MAX, INT32_MIN, 0, INT32_MAX, INT32_MIN},  // nothing drawn, nothing to clamp
      {"ShowEvery first", 3, 700000000, 715827882, 3, 700000000, 715827882},  // fits exactly
  };
  for (const Case& c : cases) {
    TvxGrid grid(nullptr);
    if (std::string(c.Order) == "ShowEvery first") grid.SetShowEvery(c.ShowEvery);
    grid.SetIncHorz(c.IncHorz);
    grid.SetIncVert(c.IncVert);
    if (std::string(c.Order) == "steps first") grid.SetShowEvery(c.ShowEvery);
    EXPECT_EQ(grid.ShowEvery(), c.WantShowEvery) << c.Order << " " << c.ShowEvery;
    EXPECT_EQ(grid.IncHorz(), c.WantHorz) << c.Order << " " << c.ShowEvery;
    EXPECT_EQ(grid.IncVert(), c.WantVert) << c.Order << " " << c.ShowEvery;
    // Apart from the table, the products are recomputed in 64 bits to check that they never leave
    // the int32 range.
    const std::int64_t productH = std::int64_t(grid.IncHorz()) * grid.ShowEvery();
    const std::int64_t productV = std::int64_t(grid.IncVert()) * grid.ShowEvery();
    EXPECT_LE(std::llabs(productH), INT32_MAX);
    EXPECT_LE(std::llabs(productV), INT32_MAX);
  }
}

TEST(Grid, AssignCopiesEverySetting) {
  TvxGrid source(nullptr), copy(nullptr);
  // Setting a positive ShowEvery also makes the source visible, which is why Visible is expected
  // on the copy without being set.
  source.SetShowEvery(3);
  source.SetCapture(true);
  source.SetIncHorz(25);
  source.SetIncVert(40);
  source.Pen()->SetColor(clBlue);
  copy.Assign(&source);
  EXPECT_TRUE(copy.Visible());
  EXPECT_TRUE(copy.Capture());
  EXPECT_EQ(copy.ShowEvery(), 3);
  EXPECT_EQ(copy.IncHorz(), 25);
  EXPECT_EQ(copy.IncVert(), 40);
  EXPECT_EQ(copy.Pen()->GetColor(), clBlue);
  TShadows other;
  // Assigning from an object of another class throws EConvertError instead of copying.
  EXPECT_THROW(copy.Assign(&other), vx::plat::EConvertError);
}

// --- the lines, as drawing calls -------------------------------------------------

// One line: where MoveTo started it and where LineTo ended it (logical).
struct Line {
  TPoint From, To;
  // The defaulted comparison lets EXPECT_EQ compare whole lines.
  bool operator==(const Line&) const = default;
};

// The lines Draw(Lim) makes with the grid's settings on a recording canvas
// whose mapping has the given unit at scale 1 (Pixel: one pixel per unit).
std::vector<Line> RecordLines(TvxGrid& Grid, const TLimRec& Lim, TLenUnits Unit = Pixel) {
  using namespace vx::plat;
  // With no file name, CreateEnhMetaFileW records into memory, so the drawing calls can be read
  // back afterwards.
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  std::vector<Line> lines;
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    TScaleSetting map(&canvas);
    map.SetMinUnit(Unit);
    map.SetPixPerM(3750);
    // Draw maps through the global ActScaleSet, so the test mapping is installed for the call and
    // the previous one is put back after it.
    TScaleSetting* saved = ActScaleSet;
    ActScaleSet = &map;
    Grid.Draw(Lim);
    ActScaleSet = saved;
    // The canvas releases the DC inside the block, so it no longer holds the DC when
    // CloseEnhMetaFile ends the recording.
    canvas.SetHandle(nullptr);
  }
  HENHMETAFILE mf = CloseEnhMetaFile(dc);
  TPoint from{};
  emf::EnumEnhMetaFile(
      nullptr, mf,
      [&](HDC, HANDLETABLE*, const ENHMETARECORD* r, int) {
        // In the MoveToEx and LineTo records, the first two ints are the record type and size, and
        // the next two are the point's x and y.
        const auto* p = reinterpret_cast<const std::int32_t*>(r);
        // Each LineTo is paired with the most recent MoveTo point.
        if (r->iType == EMR_MOVETOEX) from = TPoint{p[2], p[3]};
        if (r->iType == EMR_LINETO) lines.push_back(Line{from, TPoint{p[2], p[3]}});
        // Returning nonzero keeps the enumeration going through every record.
        return 1;
      },
      nullptr);
  DeleteEnhMetaFile(mf);
  return lines;
}

std::vector<std::int32_t> VerticalXs(const std::vector<Line>& Lines) {
  std::vector<std::int32_t> xs;
  for (const Line& l : Lines)
    if (l.From.x == l.To.x) xs.push_back(l.From.x);
  return xs;
}

std::vector<std::int32_t> HorizontalYs(const std::vector<Line>& Lines) {
  std::vector<std::int32_t> ys;
  for (const Line& l : Lines)
    if (l.From.y == l.To.y && l.From.x != l.To.x) ys.push_back(l.From.y);
  return ys;
}

TEST(GridDraw, LinesLieOnTheMultiplesOfTheDrawnSpacingAndOvershootByOnePixel) {
  struct Case {
    std::int32_t IncHorz, IncVert, ShowEvery;
    TLimRec Lim;
    std::vector<std::int32_t> Xs, Ys;
  };
  // With a step of 100 over x 150..450, the first multiple at or above 150 is 200, and lines
  // follow at 300 and 400. The next, 500, is past 450. Both ends are included, so y 0..300 yields
  // 0, 100, 200 and 300. With ShowEvery 2, the drawn spacing becomes 200 across and 100 down. In
  // the last row, after 2147483600 the next multiple would exceed INT32_MAX, so drawing stops
  // there.
  const Case cases[] = {
      {100, 100, 1, {150, 0, 450, 300}, {200, 300, 400}, {0, 100, 200, 300}},
      {100, 100, 1, {-149, 0, 50, 100}, {-100, 0}, {0, 100}},
      {100, 100, 1, {-250, -250, -101, -101}, {-200}, {-200}},
      {100, 50, 2, {0, 0, 450, 250}, {0, 200, 400}, {0, 100, 200}},  // every second step
      {-100, 100, 1, {0, 0, 300, 100}, {}, {0, 100}},                // no vertical lines
      {100, 100, 0, {0, 0, 300, 100}, {}, {}},
      // The end of the range: no wrap, the loop ends.
      {100, 100, 1, {2147483500, 0, INT32_MAX, 10}, {2147483500, 2147483600}, {0}},
  };
  for (const Case& c : cases) {
    TvxGrid grid(nullptr);
    grid.SetIncHorz(c.IncHorz);
    grid.SetIncVert(c.IncVert);
    grid.SetShowEvery(c.ShowEvery);
    const std::vector<Line> lines = RecordLines(grid, c.Lim);
    EXPECT_EQ(VerticalXs(lines), c.Xs) << "Xmin " << c.Lim.Xmin;
    EXPECT_EQ(HorizontalYs(lines), c.Ys) << "Xmin " << c.Lim.Xmin;
  }
}

TEST(GridDraw, EachLineOvershootsTheAreaByOnePixelAtBothEnds) {
  TvxGrid grid(nullptr);
  grid.SetShowEvery(1);
  const std::vector<Line> lines = RecordLines(grid, TLimRec{150, 0, 450, 300});
  ASSERT_FALSE(lines.empty());
  // Vertical lines come first in the recording and horizontal lines last. With one pixel per unit,
  // each line reaches one unit past both edges, from -1 to 301 and from 149 to 451.
  EXPECT_EQ(lines.front(), (Line{{200, -1}, {200, 301}}));
  EXPECT_EQ(lines.back(), (Line{{149, 300}, {451, 300}}));
}

TEST(GridDraw, LinesCloserThanAPixelAreThinnedToMultiplesOfTheSpacing) {
  // mm_10 at 1:1 draws 0.375 pixels per unit: one pixel is 3 units.
  for (const std::int32_t step : {1, 2}) {
    TvxGrid grid(nullptr);
    grid.SetIncHorz(step);
    grid.SetIncVert(step);
    grid.SetShowEvery(1);
    // The 3000 units cover 1125 pixels. With steps of 1 or 2, drawing every step would put several
    // lines in one pixel, so the lines kept must be at least 3 units apart and still fall on
    // multiples of the step.
    const std::vector<std::int32_t> xs = VerticalXs(RecordLines(grid, TLimRec{0, 0, 3000, 30}, mm_10));
    ASSERT_GT(xs.size(), 100u);
    EXPECT_LE(xs.size(), 1126u);  // at most one per pixel of the 1125 the area covers
    for (std::size_t i = 0; i < xs.size(); ++i) {
      EXPECT_EQ(xs[i] % step, 0);
      if (i > 0) {
        EXPECT_GE(xs[i] - xs[i - 1], 3);
      }
    }
  }
}

// --- the lines on screen, repaints and the stored form ------------------------------

class GridOnScreen : public SurfaceTest {};

TEST_F(GridOnScreen, LinesAreDrawnWhereTheGridSaysForEachOrigin) {
  struct Case {
    TOrigin Origin;
    std::vector<int> Columns;  // device x of vertical lines
    std::vector<int> Rows;     // device y of horizontal lines
  };
  // Steps 50 x 40, a line every second step: every 100 units across, 80 down.
  const Case cases[] = {
      {LeftTop, {0, 100, 200, 300}, {0, 80, 160, 240}},
      {LeftBottom, {0, 100, 200, 300}, {220, 140, 60}},
      {RightTop, {300, 200, 100}, {0, 80, 160, 240}},
  };
  for (const Case& c : cases) {
    Scene s = MakeScene({.Origin = c.Origin});
    TvxGrid& grid = *s.Box->Grid();
    grid.Pen()->SetColor(clRed);
    grid.SetIncHorz(50);
    grid.SetIncVert(40);
    grid.SetShowEvery(2);
    // The pixels are read only after the pending repaint has run.
    Host.RunUntilIdle();
    for (int x : c.Columns) {
      EXPECT_EQ(Pixel(s, x, 37), clRed) << "column " << x << " origin " << int(c.Origin);
      // A white neighbour shows that each line is one pixel wide.
      EXPECT_EQ(Pixel(s, x + 1, 37), clWhite) << "column " << x + 1 << " origin " << int(c.Origin);
    }
    for (int y : c.Rows) {
      EXPECT_EQ(Pixel(s, 37, y), clRed) << "row " << y << " origin " << int(c.Origin);
      EXPECT_EQ(Pixel(s, 37, y + 1), clWhite) << "row " << y + 1 << " origin " << int(c.Origin);
    }
    // Half-way steps snap but are not drawn.
    EXPECT_EQ(Pixel(s, c.Origin == RightTop ? 350 : 50, 37), clWhite);
  }
}

TEST_F(GridOnScreen, TheGridLiesBeneathTheObjects) {
  Scene s = MakeScene();
  s.Box->Grid()->Pen()->SetColor(clBlue);
  s.Box->Grid()->SetShowEvery(1);
  AddRect(s, 80, 80, 40, 40);  // covers the crossing at (100, 100)
  Host.RunUntilIdle();
  // The crossing inside the rectangle shows the rectangle's colour. Below the rectangle, at y 130,
  // the same grid column still shows blue.
  EXPECT_EQ(Pixel(s, 100, 100), clRed);
  EXPECT_EQ(Pixel(s, 100, 130), clBlue);
}

// Whether the box has a repaint pending.
bool RepaintPending(TvxDrawbox* Box) {
  vx::plat::RECT r{};
  // GetUpdateRect returns nonzero when the window has a non-empty update region. FALSE asks it not
  // to erase that region.
  return vx::plat::GetUpdateRect(Box->Handle(), &r, vx::plat::FALSE) != 0;
}

TEST_F(GridOnScreen, ChangesRepaintTheBoxButNotWhenNothingChanges) {
  Scene s = MakeScene();
  Host.RunUntilIdle();
  TvxGrid& grid = *s.Box->Grid();
  struct Case {
    const char* Name;
    std::function<void()> Change;
    bool Repaints;
  };
  // The rows share one grid and run in order. Each "same" row repeats the value the row before it
  // set, so nothing changes and no repaint is expected.
  const Case cases[] = {
      {"pen colour", [&] { grid.Pen()->SetColor(clBlue); }, true},
      {"pen width", [&] { grid.Pen()->SetWidth(2); }, true},
      {"IncHorz", [&] { grid.SetIncHorz(30); }, true},
      {"same IncHorz", [&] { grid.SetIncHorz(30); }, false},
      {"IncVert", [&] { grid.SetIncVert(30); }, true},
      {"ShowEvery", [&] { grid.SetShowEvery(2); }, true},
      {"same ShowEvery", [&] { grid.SetShowEvery(2); }, false},
      {"Visible", [&] { grid.SetVisible(false); }, true},
      {"same Visible", [&] { grid.SetVisible(false); }, false},
      {"Capture", [&] { grid.SetCapture(true); }, false},
      {"shadow offset", [&] { s.Box->Shadows()->FdX = 3; }, false},
  };
  for (const Case& c : cases) {
    // Each case starts with no repaint pending, so a pending repaint can come only from its own
    // change.
    Host.RunUntilIdle();
    ASSERT_FALSE(RepaintPending(s.Box));
    c.Change();
    EXPECT_EQ(RepaintPending(s.Box), c.Repaints) << c.Name;
  }
}

TEST(GridForm, PublishedInOrderAndRestoredFromAStoredForm) {
  const auto& props = vx::plat::PublishedInfo(TvxGrid::StaticClass()).Properties();
  std::vector<std::string> names;
  for (const auto& p : props) names.push_back(p->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Visible", "Capture", "Pen", "IncHorz", "IncVert", "ShowEvery"}));

  vx::plat::TForm form(nullptr);
  form.SetName(u"Form1");
  auto* original = new TvxDrawbox(&form);
  original->SetName(u"Box1");
  TvxGrid& grid = *original->Grid();
  grid.SetCapture(true);
  grid.SetIncHorz(25);
  // IncVert is left at its default of 100. ShowEvery 3 also makes the grid visible, and both are
  // expected back after the text round trip.
  grid.SetShowEvery(3);
  grid.Pen()->SetColor(clBlue);
  const std::string text = vx::plat::FormToText(&form);

  vx::plat::TForm copy(nullptr);
  vx::plat::FormFromText(text, &copy);
  auto* box = dynamic_cast<TvxDrawbox*>(copy.FindComponent(u"Box1"));
  ASSERT_NE(box, nullptr) << text;
  EXPECT_TRUE(box->Grid()->Visible());
  EXPECT_TRUE(box->Grid()->Capture());
  EXPECT_EQ(box->Grid()->IncHorz(), 25);
  EXPECT_EQ(box->Grid()->IncVert(), 100);
  EXPECT_EQ(box->Grid()->ShowEvery(), 3);
  EXPECT_EQ(box->Grid()->Pen()->GetColor(), clBlue);
}

TEST(GridForm, AStoredVisibleGridWithoutShowEveryStaysHidden) {
  struct Case {
    const char* Lines;
    bool Visible;
    std::int32_t ShowEvery;
  };
  // The ShowEvery line follows Visible and decides the result. ShowEvery 0 hides a grid stored as
  // visible, while 4 shows one stored as hidden.
  const Case cases[] = {
      {"    Grid.Visible = True\n    Grid.ShowEvery = 0\n", false, 0},
      {"    Grid.Visible = False\n    Grid.ShowEvery = 4\n", true, 4},
      {"    Grid.Visible = True\n    Grid.ShowEvery = 1\n", true, 1},
  };
  for (const Case& c : cases) {
    vx::plat::TForm form(nullptr);
    // The case lines are placed inside Box1's object block, indented as the grid's properties.
    const std::string text =
        std::string("object Form1: TForm\n  object Box1: TvxDrawbox\n") + c.Lines + "  end\nend\n";
    vx::plat::FormFromText(text, &form);
    auto* box = dynamic_cast<TvxDrawbox*>(form.FindComponent(u"Box1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Grid()->Visible(), c.Visible) << c.Lines;
    EXPECT_EQ(box->Grid()->ShowEvery(), c.ShowEvery) << c.Lines;
  }
}

}  // namespace
}  // namespace vx::testing
