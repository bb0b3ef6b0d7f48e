// The draw box: loading (mapping, clipboard format, own store, tools),
// painting a drawing made in code at the right pixels for every origin and
// several scales and units, partial repaints, the paint hooks, input routed
// to the active tool in logical coordinates, and the object operations.
#include "tests/surface/surface_test_support.h"

#include <algorithm>

#include "platform/clipbrd/clipboard_formats.h"
#include "platform/controls/messages.h"
#include "store/file_header.h"

namespace vx::testing {
namespace {

using vx::plat::clBlue;
using vx::plat::clRed;
using vx::plat::clWhite;

// Adds nothing to SurfaceTest; it only gives the draw-box tests their own suite, while scenes, the
// event loop (Host) and the pixel probe come from the shared test support.
class DrawBoxTest : public SurfaceTest {};

// --- loading ------------------------------------------------------------------

TEST_F(DrawBoxTest, LoadedInstallsItsOwnStoreWhenNoneIsBound) {
  // With no store bound, loading has to make one itself. The form owns it and it draws on the box.
  // DefDataMod false plus bsOwnDataMod tell an installed store apart from a bound one.
  Scene s = MakeScene({.BindStore = false});
  auto* own = dynamic_cast<TvxDataModule*>(s.Box->DataModule());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Owner(), s.Form);
  EXPECT_EQ(own->DrawForm(), s.Box);
  EXPECT_FALSE(s.Box->DefDataMod());
  EXPECT_TRUE(s.Box->State.Contains(bsOwnDataMod));
}

TEST_F(DrawBoxTest, LoadedKeepsABoundEmptyStore) {
  // The default scene binds an empty store, so loading keeps it and DefDataMod reports it as the
  // box's given store.
  Scene s = MakeScene();
  EXPECT_EQ(s.Box->DataModule(), s.Store);
  EXPECT_TRUE(s.Box->DefDataMod());
}

TEST_F(DrawBoxTest, LoadedReplacesABoundStoreThatHoldsObjects) {
  // The form is built by hand so the bound store already holds an object when loading finishes;
  // FForms keeps the form alive for the test.
  FForms.push_back(std::make_unique<vx::plat::TForm>(nullptr));
  vx::plat::TForm* form = FForms.back().get();
  auto* creator = new TRectCreator(form);
  auto* store = new TvxDataModule(form);
  auto* box = new TvxDrawbox(form);
  box->SetParent(form);
  creator->SetDrawForm(box);
  store->SetDrawForm(box);
  box->SetDataModule(store);
  // The creator makes a rectangle and Add puts it into the store, so the store is no longer empty
  // when Loaded checks it.
  auto* obj = static_cast<TRectObj*>(creator->CreateObject());
  store->Add(obj, 0);

  // FinishLoading runs the loaded step of the form's components, which is where the box decides
  // whether to keep its bound store.
  vx::plat::FinishLoading(form);

  ASSERT_NE(box->DataModule(), nullptr);
  // The box swaps in a fresh empty store rather than clearing the bound one, so DefDataMod drops
  // to false.
  EXPECT_NE(box->DataModule(), store);
  EXPECT_TRUE(box->DataModule()->Empty());
  EXPECT_FALSE(box->DefDataMod());
  EXPECT_FALSE(store->Empty());  // the replaced store keeps its drawing
}

// A store that cannot say whether it is empty.
class TFailingStore : public TvxDataModule {
public:
  explicit TFailingStore(vx::plat::TComponent* AOwner) : TvxDataModule(AOwner) {}
  bool Empty() override { throw vx::plat::Exception("the store cannot answer"); }
};

TEST_F(DrawBoxTest, LoadedReplacesABoundStoreThatCannotSayWhetherItIsEmpty) {
  FForms.push_back(std::make_unique<vx::plat::TForm>(nullptr));
  vx::plat::TForm* form = FForms.back().get();
  auto* store = new TFailingStore(form);
  auto* box = new TvxDrawbox(form);
  box->SetParent(form);
  store->SetDrawForm(box);
  box->SetDataModule(store);

  // The exception from Empty must be swallowed inside loading; the box then replaces the store
  // exactly as in the test above.
  EXPECT_NO_THROW(vx::plat::FinishLoading(form));

  ASSERT_NE(box->DataModule(), nullptr);
  EXPECT_NE(box->DataModule(), store);
  EXPECT_FALSE(box->DefDataMod());
}

TEST_F(DrawBoxTest, WhileDesigningTheBoxBindsStoresAndToolsDroppedOnItsFormAndLoadsNothing) {
  // While designing, no mapping or store setup happens at load time; components bind to the box as
  // they are dropped on its form.
  vx::plat::TForm form(nullptr);
  form.SetDesigning(true);
  auto* box = vx::plat::NewComponent<TvxDrawbox>(&form);
  auto* store = vx::plat::NewComponent<TvxDataModule>(&form);
  auto* second = vx::plat::NewComponent<TvxDataModule>(&form);
  auto* tool = vx::plat::NewComponent<TRecordingTool>(&form);

  // The box's mapping carries scDesigning as soon as the form is in design state.
  EXPECT_TRUE(box->ScaleSetting()->State.Contains(scDesigning));
  // Every store dropped later gets the box as its draw form, but only the first becomes the box's
  // DataModule; the second store does not take over.
  EXPECT_EQ(box->DataModule(), store);  // the first store dropped stays the box's
  EXPECT_EQ(store->DrawForm(), box);
  EXPECT_EQ(second->DrawForm(), box);
  EXPECT_EQ(tool->DrawForm(), box);

  // Even after loading finishes, Initializing is already false and PixPerM stays 0, since a
  // designed form gets no mapping.
  vx::plat::FinishLoading(&form);
  EXPECT_EQ(box->DataModule(), store);
  EXPECT_FALSE(box->Initializing);
  EXPECT_EQ(box->ScaleSetting()->GetPixPerM(), 0);  // no mapping while designing

  vx::plat::Free(store);  // deleting the store on the designed form unbinds it
  EXPECT_EQ(box->DataModule(), nullptr);
}

TEST_F(DrawBoxTest, LoadedInitialisesTheMappingFromThePublishedSettings) {
  struct Case {
    TOrigin Origin;
    TPoint Home;
  };
  // Each origin is loaded at 1:4 in tenths of a millimetre. The home point is the client corner
  // that logical 0 sits at in the 400 by 300 client, and (0, 0) for Center.
  for (const Case c : {Case{LeftTop, {0, 0}}, Case{LeftBottom, {0, 300}}, Case{RightTop, {400, 0}},
                       Case{RightBottom, {400, 300}}, Case{Center, {0, 0}}}) {
    Scene s = MakeScene({.Unit = mm_10, .RcpScale = 4, .Origin = c.Origin});
    const TScaleSetting& map = *s.Box->ScaleSetting();
    EXPECT_EQ(map.GetPixPerM(), 3750);  // 96 pixels per inch
    // A reciprocal scale of 4 gives a scale of 1/4 = 0.25.
    EXPECT_DOUBLE_EQ(map.GetScale(), 0.25);
    // The reference scale is taken from the viewport and window extents as they stand right after
    // loading.
    EXPECT_EQ(map.GetRefScale(), (TRefScale{map.GetVPExt(), map.GetWndExt()}));
    EXPECT_GT(map.GetVPExt(), 0);
    // Streaming the origin number names the failing loop pass, since the loop shares one test
    // name.
    EXPECT_EQ(map.GetVPHome(), c.Home) << int(c.Origin);
    // Right after loading, the viewport origin still equals the home point, since nothing has
    // scrolled yet.
    EXPECT_EQ(map.GetVPOrg(), c.Home) << int(c.Origin);
  }
}

TEST_F(DrawBoxTest, LoadedRegistersTheClipboardFormatOfApplicationFormAndBox) {
  Scene s = MakeScene();
  // A format number of 0 would mean no format was registered.
  ASSERT_NE(s.Box->FClipboardFmt, 0);
  // The format name joins the application number's decimal text with the form name and box name,
  // here Form1 and Box1 joined by an underscore.
  EXPECT_EQ(vx::plat::GetClipboardFormatName(static_cast<std::uint32_t>(s.Box->FClipboardFmt)),
            vx::plat::IntToStr(ThisAppID) + u"Form1_Box1");
}

// Initializing still holds after loading; the first paint clears it, as
// FirstPaintFiresOnPredefineObjectsOnce shows.
TEST_F(DrawBoxTest, LoadedMakesTheMappingActiveAndTheDefaultToolTheActiveTool) {
  Scene s = MakeScene();
  EXPECT_EQ(ActScaleSet, s.Box->ScaleSetting());
  EXPECT_EQ(s.Box->Tool(), s.Default);
  EXPECT_TRUE(s.Box->Initializing);
}

// Scene b loads last, so the global ActScaleSet names b's mapping. Freeing a must leave it alone,
// and freeing b must reset it to null.
TEST_F(DrawBoxTest, DestroyingTheBoxClearsActScaleSetOnlyWhenItNamesItsMapping) {
  Scene a = MakeScene();
  Scene b = MakeScene();
  ASSERT_EQ(ActScaleSet, b.Box->ScaleSetting());
  vx::plat::Free(a.Box);
  EXPECT_EQ(ActScaleSet, b.Box->ScaleSetting());
  vx::plat::Free(b.Box);
  EXPECT_EQ(ActScaleSet, nullptr);
}

TEST_F(DrawBoxTest, TheBoxForgetsAStoreOrToolThatIsFreed) {
  Scene s = MakeScene();
  // Other is activated first so that freeing it removes the box's active tool. The tool then
  // becomes null, not the default tool.
  s.Other->Activate(nullptr);
  vx::plat::Free(s.Other);
  EXPECT_EQ(s.Box->Tool(), nullptr);
  vx::plat::Free(s.Store);
  EXPECT_EQ(s.Box->DataModule(), nullptr);
  // With both store and tool gone, a repaint still runs and leaves the background white.
  s.Box->Repaint();  // paints without a store
  EXPECT_EQ(Pixel(s, 5, 5), clWhite);
}

// --- painting -----------------------------------------------------------------

struct PlacementCase {
  // Name serves both as the parameterised test's suffix and as its printed form.
  const char* Name;
  TLenUnits Unit;
  std::int32_t RcpScale;
  TOrigin Origin;
  TLimRec Object;    // x, y, width, height in logical units
  TRect Expected;    // the device pixels it covers, right and bottom excluded
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.Name; }

// Runs one placement test per entry of kPlacements; each builds its own scene.
class DrawBoxPlacement : public DrawBoxTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(DrawBoxPlacement, ADrawingMadeInCodeAppearsAtItsDevicePixels) {
  const PlacementCase& c = GetParam();
  Scene s = MakeScene({.Unit = c.Unit, .RcpScale = c.RcpScale, .Origin = c.Origin});
  // The TLimRec fields carry x, y, width and height here, so Xmax and Ymax pass the size, not the
  // far corner.
  AddRect(s, c.Object.Xmin, c.Object.Ymin, c.Object.Xmax, c.Object.Ymax);
  // Letting the loop go idle runs the first paint, which draws the rectangle.
  Host.RunUntilIdle();

  // For PixelRightTop, x 100 and width 40 run leftwards from 400, giving 260 to 300. For
  // TenthMmLeftTop, 400 units at 0.375 give pixel 150, and width 160 gives 60 pixels, so 150 to
  // 210.
  const TRect& e = c.Expected;
  // Every corner pixel inside is filled, the pixels just outside are not.
  EXPECT_EQ(Pixel(s, e.Left, e.Top), clRed);
  EXPECT_EQ(Pixel(s, e.Right - 1, e.Top), clRed);
  EXPECT_EQ(Pixel(s, e.Left, e.Bottom - 1), clRed);
  EXPECT_EQ(Pixel(s, e.Right - 1, e.Bottom - 1), clRed);
  // The four pixels just outside prove the drawn area is neither grown nor shifted by rounding.
  EXPECT_EQ(Pixel(s, e.Left - 1, e.Top), clWhite);
  EXPECT_EQ(Pixel(s, e.Right, e.Top), clWhite);
  EXPECT_EQ(Pixel(s, e.Left, e.Top - 1), clWhite);
  EXPECT_EQ(Pixel(s, e.Left, e.Bottom), clWhite);
}

// Pixel units at 1:1 map one unit to one pixel; at 1:2 two units to a pixel;
// mm_10 at 1:1 draws 0.375 pixels per unit (3750 pixels per metre). A bottom
// origin puts logical y 0 at the client bottom (300) with y growing upwards,
// a right origin logical x 0 at the client right (400) with x growing leftwards.
const PlacementCase kPlacements[] = {
    {"PixelLeftTop", Pixel, 1, LeftTop, {100, 60, 40, 20}, {100, 60, 140, 80}},
    {"PixelLeftBottom", Pixel, 1, LeftBottom, {100, 60, 40, 20}, {100, 220, 140, 240}},
    {"PixelRightTop", Pixel, 1, RightTop, {100, 60, 40, 20}, {260, 60, 300, 80}},
    {"PixelRightBottom", Pixel, 1, RightBottom, {100, 60, 40, 20}, {260, 220, 300, 240}},
    {"PixelCenter", Pixel, 1, Center, {100, 60, 40, 20}, {100, 60, 140, 80}},
    {"PixelHalfLeftTop", Pixel, 2, LeftTop, {200, 120, 80, 40}, {100, 60, 140, 80}},
    {"PixelHalfLeftBottom", Pixel, 2, LeftBottom, {200, 120, 80, 40}, {100, 220, 140, 240}},
    {"PixelHalfRightTop", Pixel, 2, RightTop, {200, 120, 80, 40}, {260, 60, 300, 80}},
    {"PixelHalfRightBottom", Pixel, 2, RightBottom, {200, 120, 80, 40}, {260, 220, 300, 240}},
    {"PixelHalfCenter", Pixel, 2, Center, {200, 120, 80, 40}, {100, 60, 140, 80}},
    {"TenthMmLeftTop", mm_10, 1, LeftTop, {400, 160, 160, 80}, {150, 60, 210, 90}},
    {"TenthMmLeftBottom", mm_10, 1, LeftBottom, {400, 160, 160, 80}, {150, 210, 210, 240}},
    {"TenthMmRightBottom", mm_10, 1, RightBottom, {400, 160, 160, 80}, {190, 210, 250, 240}},
    {"TenthMmRightTop", mm_10, 1, RightTop, {400, 160, 160, 80}, {190, 60, 250, 90}},
    {"TenthMmCenter", mm_10, 1, Center, {400, 160, 160, 80}, {150, 60, 210, 90}},
    // 1:4 draws 0.09375 pixels per tenth of a millimetre.
    {"TenthMmQuarterLeftTop", mm_10, 4, LeftTop, {1600, 640, 640, 320}, {150, 60, 210, 90}},
    {"TenthMmQuarterRightBottom", mm_10, 4, RightBottom, {1600, 640, 640, 320}, {190, 210, 250, 240}},
    // Millimetres at 1:10: 0.375 pixels per unit as well.
    {"MmTenthLeftBottom", mm, 10, LeftBottom, {400, 160, 160, 80}, {150, 210, 210, 240}},
};

// Test names end in the case name, such as
// Origins/DrawBoxPlacement.ADrawingMadeInCodeAppearsAtItsDevicePixels/PixelLeftTop.
INSTANTIATE_TEST_SUITE_P(Origins, DrawBoxPlacement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DrawBoxTest, UpdateRectRepaintsOnlyThatAreaAtOnce) {
  Scene s = MakeScene();
  // AddRect without a size makes a 40 by 20 rectangle, here covering 20 to 60 across and 20 to 40
  // down.
  TRectObj* a = AddRect(s, 20, 20);
  AddRect(s, 200, 150);
  Host.RunUntilIdle();
  std::vector<TRect> clips;
  // Each paint records the canvas clip rectangle, which shows what area that paint covered.
  s.Box->BeforePaint = [&](vx::plat::TObject*) { clips.push_back(s.Box->Canvas().GetClipRect()); };
  s.Creator->SetColor(clBlue);  // repaints nothing by itself

  // UpdateRect paints straight away, so no loop turn is needed before checking the clip and the
  // pixels.
  s.Box->UpdateRect(a->GetMaxLimits());

  // The object's outer limits: its rectangle grown by three pen widths.
  ASSERT_EQ(clips.size(), 1u);
  // The limits 20 to 60 and 20 to 40, grown by three pixels each side, give 17 to 63 and 17 to 43.
  EXPECT_EQ(clips[0], (TRect{17, 17, 63, 43}));
  EXPECT_EQ(Pixel(s, 30, 30), clBlue);
  // Both rectangles share the creator, so only the repainted one shows the new colour.
  EXPECT_EQ(Pixel(s, 210, 160), clRed);  // outside: still the old picture
}

TEST_F(DrawBoxTest, InvalidateChangesRepaintsTheStoresRestoreRectangleAtTheNextPaint) {
  // With a bottom origin, pixel y is 300 minus logical y, so b at logical (200, 150) covers pixel
  // (210, 140).
  Scene s = MakeScene({.Origin = LeftBottom});
  AddRect(s, 20, 20);
  TRectObj* b = AddRect(s, 200, 150);
  Host.RunUntilIdle();
  s.Creator->SetColor(clBlue);
  // Emptying the restore rectangle first means only b's limits end up in it.
  s.Store->InitRestoreRect();
  b->Invalidate();  // widens the restore rectangle by its outer limits

  // InvalidateChanges only marks the area dirty; the paint waits for the next loop turn.
  s.Box->InvalidateChanges();
  EXPECT_EQ(Pixel(s, 210, 300 - 160), clRed);  // nothing painted before the loop turns
  Host.RunUntilIdle();

  EXPECT_EQ(Pixel(s, 210, 300 - 160), clBlue);
  // a lies outside the restore rectangle and keeps its old colour.
  EXPECT_EQ(Pixel(s, 30, 300 - 30), clRed);
}

TEST_F(DrawBoxTest, InvalidateRestoreRectRepaintsAndEmptiesTheRestoreRectangle) {
  Scene s = MakeScene();
  TRectObj* a = AddRect(s, 20, 20);
  AddRect(s, 200, 150);
  Host.RunUntilIdle();
  s.Creator->SetColor(clBlue);
  s.Store->InitRestoreRect();
  a->Invalidate();

  // This both invalidates the restore rectangle and resets it, unlike InvalidateChanges.
  s.Box->InvalidateRestoreRect();
  Host.RunUntilIdle();

  EXPECT_EQ(Pixel(s, 30, 30), clBlue);
  EXPECT_EQ(Pixel(s, 210, 160), clRed);
  const TLimRec r = s.Store->RestoreRect();
  // An empty limit rectangle is shown by Xmin being larger than Xmax.
  EXPECT_GT(r.Xmin, r.Xmax);  // empty again
}

TEST_F(DrawBoxTest, InvalidateChangesDoesNothingForAnEmptyRestoreRectangle) {
  Scene s = MakeScene();
  AddRect(s, 20, 20);
  Host.RunUntilIdle();
  int paints = 0;
  s.Box->BeforePaint = [&](vx::plat::TObject*) { ++paints; };
  s.Store->InitRestoreRect();
  // With an empty restore rectangle there is nothing to invalidate, so no paint happens and
  // BeforePaint never fires.
  s.Box->InvalidateChanges();
  Host.RunUntilIdle();
  EXPECT_EQ(paints, 0);
}

TEST_F(DrawBoxTest, AnEmptyStoreStillPaintsTheGridAndFiresBothPaintEvents) {
  Scene s = MakeScene();
  // Only the grid is visible, so a blue pixel can only come from a grid line.
  s.Box->Grid()->Pen()->SetColor(clBlue);
  s.Box->Grid()->SetShowEvery(1);  // lines every 100 units
  std::vector<std::string> events;
  s.Box->BeforePaint = [&](vx::plat::TObject* Sender) {
    EXPECT_EQ(Sender, s.Box);
    events.push_back("before");
  };
  s.Box->AfterPaint = [&](vx::plat::TObject* Sender) {
    EXPECT_EQ(Sender, s.Box);
    events.push_back("after");
  };
  Host.RunUntilIdle();

  EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
  // Column 100 carries a one-pixel-wide grid line while column 101 stays background.
  EXPECT_EQ(Pixel(s, 100, 37), clBlue);
  EXPECT_EQ(Pixel(s, 101, 37), clWhite);
}

TEST_F(DrawBoxTest, FirstPaintFiresOnPredefineObjectsOnceAndPaintsWhatItCreates) {
  Scene s = MakeScene();
  int fired = 0;
  // The hook runs during the first paint. Objects added there are drawn in that same paint, so no
  // second loop turn is needed.
  s.Box->OnPredefineObjects = [&](vx::plat::TObject* Sender) {
    EXPECT_EQ(Sender, s.Box);
    ++fired;
    AddRect(s, 50, 50);
  };
  Host.RunUntilIdle();
  EXPECT_FALSE(s.Box->Initializing);
  EXPECT_EQ(Pixel(s, 60, 60), clRed);

  // A later repaint must not fire the hook again, since Initializing is already cleared.
  s.Box->Repaint();
  EXPECT_EQ(fired, 1);
}

TEST_F(DrawBoxTest, NosyObjectsHearMessage200AtEveryPaintEvenWhenHidden) {
  Scene s = MakeScene();
  // roNosy on the generator makes each object of this creator hear message 200 at each paint.
  s.Creator->Generator()->FRTOptions.Include(roNosy);
  TRectObj* shown = AddRect(s, 20, 20);
  TRectObj* hidden = AddRect(s, 200, 150);
  hidden->SetVisible(false);
  Host.RunUntilIdle();
  // Two paints in total: the idle loop's first one and this one, hence two messages per object.
  s.Box->Repaint();

  EXPECT_EQ(shown->Messages, (std::vector<std::uint32_t>{200, 200}));
  // Hiding an object stops its drawing but not its message.
  EXPECT_EQ(hidden->Messages, (std::vector<std::uint32_t>{200, 200}));
  EXPECT_EQ(Pixel(s, 210, 160), clWhite);  // the hidden one is not drawn
}

TEST_F(DrawBoxTest, QuietObjectsHearNoMessage) {
  Scene s = MakeScene();
  TRectObj* obj = AddRect(s, 20, 20);
  Host.RunUntilIdle();
  // Without roNosy, objects hear no message at all.
  EXPECT_TRUE(obj->Messages.empty());
}

TEST_F(DrawBoxTest, AfterAScaleChangeTheNextPaintAdjustsCreatorsAndObjectsThenClearsTheFlags) {
  Scene s = MakeScene();
  TRectObj* obj = AddRect(s, 20, 20);
  Host.RunUntilIdle();
  ASSERT_EQ(obj->Adjusted, 0);
  ASSERT_EQ(s.Creator->ScalingChecks, 0);
  vx::plat::TObject* sender = nullptr;
  s.Box->OnScaleChange = [&](vx::plat::TObject* Sender) { sender = Sender; };

  // SetScale raises OnScaleChange at once with the box as sender and sets bsNewRange.
  // scBoundsChanged is added by hand so the next paint has every flag to clear.
  s.Box->ScaleSetting()->SetScale(0.5);
  s.Box->ScaleSetting()->State.Include(scBoundsChanged);
  EXPECT_EQ(sender, s.Box);
  EXPECT_TRUE(s.Box->State.Contains(bsNewRange));
  // The scale change does not repaint by itself; InvalidateBox queues the paint that does the
  // adjusting.
  s.Box->InvalidateBox();
  Host.RunUntilIdle();

  // The creator checks its scaling exactly once per adjusting paint, while each object may be
  // adjusted more than once.
  EXPECT_EQ(s.Creator->ScalingChecks, 1);
  EXPECT_GE(obj->Adjusted, 1);
  const TScaleState state = s.Box->ScaleSetting()->State;
  EXPECT_FALSE(state.Contains(scChanged));
  EXPECT_FALSE(state.Contains(scFontChanged));
  EXPECT_FALSE(state.Contains(scBoundsChanged));
  EXPECT_FALSE(s.Box->State.Contains(bsNewRange));
  // Drawn at the new scale: (20, 20) is at pixel (10, 10) now, 40 x 20 units cover 20 x 10 pixels.
  EXPECT_EQ(Pixel(s, 12, 12), clRed);
  // At scale 0.5 the rectangle covers pixels 10 to 30 and 10 to 20, so (40, 30) is outside it; at
  // 1:1 it was inside.
  EXPECT_EQ(Pixel(s, 40, 30), clWhite);
}

TEST_F(DrawBoxTest, EveryPaintEndsWithTheCreatorsReleasingTheirResources) {
  Scene s = MakeScene();
  // The first paint runs first, so the count below only covers the two explicit repaints.
  Host.RunUntilIdle();
  const int before = s.Creator->Releases;
  s.Box->Repaint();
  s.Box->Repaint();
  // Each paint ends with one release per creator, here one per repaint.
  EXPECT_EQ(s.Creator->Releases, before + 2);
}

TEST_F(DrawBoxTest, PaintLeavesTheClientRectangleInLogicalUnitsOnTheMapping) {
  Scene s = MakeScene({.RcpScale = 2, .Origin = LeftBottom});
  Host.RunUntilIdle();
  // At 1:2 the 400 by 300 client spans 800 by 600 units. With y growing upwards, the top is 600
  // and the bottom 0.
  EXPECT_EQ(s.Box->ScaleSetting()->GetClientRect_Log(), (TRect{0, 600, 800, 0}));
  EXPECT_EQ(s.Box->GetClientRect_Log(), (TRect{0, 600, 800, 0}));
}

// --- coordinates ------------------------------------------------------------------

TEST_F(DrawBoxTest, LogicalPointsConvertToClientAndScreenPixels) {
  Scene s = MakeScene({.RcpScale = 2, .Origin = RightBottom});
  // At 1:2 from the right-bottom origin, x = 400 - 200 / 2 = 300 and y = 300 - 100 / 2 = 250.
  EXPECT_EQ(s.Box->LogToDevice(TCoordPnt{200, 100}), (TPoint{300, 250}));
  EXPECT_EQ(s.Box->DeviceToLog(TPoint{300, 250}), (TCoordPnt{200, 100}));
  // Screen points are client pixels shifted by the box's screen position.
  EXPECT_EQ(s.Box->LogToScreen(TCoordPnt{200, 100}), s.Box->ClientToScreen(TPoint{300, 250}));
}

TEST_F(DrawBoxTest, SetClippingConfinesTheCursorToTheClientAreaLessOnePixel) {
  Scene s = MakeScene();
  s.Box->SetClipping(true);
  vx::plat::RECT confined{};
  vx::plat::GetClipCursor(&confined);
  const TPoint tl = s.Box->ClientToScreen(TPoint{0, 0});
  // The confined area starts at the client's top-left on screen and spans 399 by 299, one less
  // than the 400 by 300 client.
  EXPECT_EQ(confined, (TRect{tl.x, tl.y, tl.x + 399, tl.y + 299}));

  s.Box->SetClipping(false);
  vx::plat::GetClipCursor(&confined);
  // Turning clipping off frees the cursor over the host's whole screen.
  EXPECT_EQ(confined, (TRect{0, 0, 1024, 768}));
}

// --- input --------------------------------------------------------------------------

struct ClickCase {
  const char* Name;
  std::int32_t RcpScale;
  TOrigin Origin;
  TLenUnits Unit;
  // The same client pixel is clicked in every case; only the mapping changes.
  TCoordPnt Expected;  // the logical point of client pixel (100, 60)
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.Name; }

class DrawBoxClick : public DrawBoxTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DrawBoxClick, AClickReachesTheActiveToolInLogicalCoordinates) {
  const ClickCase& c = GetParam();
  Scene s = MakeScene({.Unit = c.Unit, .RcpScale = c.RcpScale, .Origin = c.Origin});
  // Other becomes the active tool and receives the click; the first paint runs before the click.
  s.Other->Activate(nullptr);
  Host.RunUntilIdle();
  std::vector<TPoint> appPoints;
  s.Box->OnMouseDown = [&](vx::plat::TObject*, vx::plat::TMouseButton, vx::plat::TShiftState, int X, int Y) {
    appPoints.push_back(TPoint{X, Y});
    EXPECT_EQ(ActScaleSet, s.Box->ScaleSetting());
  };
  // Clearing the global shows that the box makes its own mapping active before calling the
  // application's handler.
  ActScaleSet = nullptr;

  Host.Click(vx::plat::mbLeft, s.Box->ClientToScreen(TPoint{100, 60}));
  Host.RunUntilIdle();

  const auto downs = s.Other->Of("LMouseDown");
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].P, c.Expected);
  const auto ups = s.Other->Of("LMouseUp");
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].P, c.Expected);
  // The application's handler sees the logical point too.
  EXPECT_EQ(appPoints, (std::vector<TPoint>{c.Expected}));
  EXPECT_EQ(ActScaleSet, s.Box->ScaleSetting());
  EXPECT_TRUE(s.Box->Focused());
}

// Bottom origin: 300 - 60 = 240. Right origin: 400 - 100 = 300. At 1:2 both lengths double, to 600
// and 480. In tenths of a millimetre, 100 / 0.375 = 266.7 rounds to 267, and 60 / 0.375 = 160.
const ClickCase kClicks[] = {
    {"PixelLeftTop", 1, LeftTop, Pixel, {100, 60}},
    {"PixelLeftBottom", 1, LeftBottom, Pixel, {100, 240}},
    {"PixelRightTop", 1, RightTop, Pixel, {300, 60}},
    {"PixelHalfRightBottom", 2, RightBottom, Pixel, {600, 480}},
    {"TenthMm", 1, LeftTop, mm_10, {267, 160}},
};

// Test names end in each click case's name.
INSTANTIATE_TEST_SUITE_P(Origins, DrawBoxClick, ::testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DrawBoxTest, ADoubleClickReachesTheToolAsLeftDblClkNotAsASecondPress) {
  Scene s = MakeScene();
  s.Other->Activate(nullptr);
  Host.DoubleClick(vx::plat::mbLeft, s.Box->ClientToScreen(TPoint{30, 40}));
  Host.RunUntilIdle();

  // The first press arrives as LMouseDown; the second arrives only as LeftDblClk.
  EXPECT_EQ(s.Other->Of("LMouseDown").size(), 1u);
  const auto dbl = s.Other->Of("LeftDblClk");
  ASSERT_EQ(dbl.size(), 1u);
  EXPECT_EQ(dbl[0].P, (TCoordPnt{30, 40}));
  // The double-click carries ssDouble in its shift state.
  EXPECT_TRUE(dbl[0].Shift.Contains(vx::plat::ssDouble));
}

TEST_F(DrawBoxTest, ARightClickReachesTheToolAndReturnsToTheDefaultTool) {
  Scene s = MakeScene();
  s.Other->Activate(nullptr);
  ASSERT_EQ(s.Box->Tool(), s.Other);

  // The right press goes to Other, and the box then falls back to the default tool before the
  // release arrives.
  Host.Click(vx::plat::mbRight, s.Box->ClientToScreen(TPoint{30, 40}));
  Host.RunUntilIdle();

  const auto downs = s.Other->Of("RMouseDown");
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].P, (TCoordPnt{30, 40}));
  EXPECT_EQ(s.Box->Tool(), s.Default);
  // The release goes to the tool active by then.
  EXPECT_EQ(s.Default->Of("RMouseUp").size(), 1u);
}

TEST_F(DrawBoxTest, WithoutAnActiveToolNoClickReachesToolOrApplication) {
  // Without a default tool and with no tool activated, the box has no active tool.
  Scene s = MakeScene({.DefaultTool = false});
  ASSERT_EQ(s.Box->Tool(), nullptr);
  int appDowns = 0;
  s.Box->OnMouseDown = [&](vx::plat::TObject*, vx::plat::TMouseButton, vx::plat::TShiftState, int, int) {
    ++appDowns;
  };
  Host.Click(vx::plat::mbRight, s.Box->ClientToScreen(TPoint{30, 40}));
  Host.Click(vx::plat::mbLeft, s.Box->ClientToScreen(TPoint{30, 40}));
  Host.RunUntilIdle();
  // The press is dropped before the application's OnMouseDown handler too.
  EXPECT_EQ(appDowns, 0);
  EXPECT_TRUE(s.Other->Calls.empty());
}

TEST_F(DrawBoxTest, MouseMovesReachTheToolButNotWhileTheBoxScrollsForIt) {
  Scene s = MakeScene({.Origin = LeftBottom});
  s.Other->Activate(nullptr);
  Host.MoveMouse(s.Box->ClientToScreen(TPoint{50, 100}));
  Host.RunUntilIdle();
  // With a bottom origin, client y 100 reaches the tool as logical y 300 - 100 = 200.
  auto moves = s.Other->Of("MouseMove");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().P, (TCoordPnt{50, 200}));

  s.Other->Calls.clear();
  // bsToolScroll holds back moves and presses but lets releases through.
  s.Box->State.Include(bsToolScroll);
  Host.MoveMouse(s.Box->ClientToScreen(TPoint{60, 100}));
  Host.Click(vx::plat::mbLeft, s.Box->ClientToScreen(TPoint{60, 100}));
  Host.RunUntilIdle();
  EXPECT_TRUE(s.Other->Of("MouseMove").empty());
  EXPECT_TRUE(s.Other->Of("LMouseDown").empty());
  EXPECT_EQ(s.Other->Of("LMouseUp").size(), 1u);  // a release always reaches the tool
}

TEST_F(DrawBoxTest, KeysReachTheActiveToolIncludingTheFormsDialogKeys) {
  Scene s = MakeScene();
  s.Other->Activate(nullptr);
  s.Box->SetFocus();
  std::vector<std::uint16_t> appKeys;
  // The application handler records key codes so they can be compared with the tool's.
  s.Box->OnKeyDown = [&](vx::plat::TObject*, std::uint16_t& Key, vx::plat::TShiftState) { appKeys.push_back(Key); };

  Host.TypeKey(vx::plat::VK_LEFT);
  Host.TypeKey(vx::plat::VK_TAB);
  // Tab is normally a dialog key that moves the focus; the box takes it as input for the tool
  // instead.
  Host.RunUntilIdle();

  std::vector<std::uint16_t> toolKeys;
  for (const ToolCall& c : s.Other->Of("KeyDown")) toolKeys.push_back(c.Key);
  EXPECT_EQ(toolKeys, (std::vector<std::uint16_t>{vx::plat::VK_LEFT, vx::plat::VK_TAB}));
  // Both the tool and the application's handler saw the same keys in the same order.
  EXPECT_EQ(appKeys, toolKeys);
  EXPECT_EQ(s.Other->Of("KeyUp").size(), 2u);
  EXPECT_TRUE(s.Box->Focused());  // Tab did not move the focus away
}

TEST_F(DrawBoxTest, APressThatCannotFocusTheBoxIsDropped) {
  Scene s = MakeScene();
  s.Other->Activate(nullptr);
  // Handle creates the window so Perform has a real window to send to.
  s.Box->Handle();
  s.Form->Hide();  // nothing on a hidden form can take the focus
  // The message packs the point with y in the high word and x in the low word, so the press is at
  // client (30, 60).
  const auto lParam = static_cast<vx::plat::LPARAM>((60 << 16) | 30);
  s.Box->Perform(vx::plat::WM_LBUTTONDOWN, 0, lParam);
  // The press never reaches the tool, because the box could not take the focus.
  EXPECT_TRUE(s.Other->Calls.empty());
}

// --- objects ------------------------------------------------------------------------

TEST_F(DrawBoxTest, MoveObjectsMovesTheSelectionBySnappedDeltaAndUnselects) {
  struct Case {
    bool Capture;
    TCoordPnt Delta;
    TCoordPnt Moved;
  };
  // Without capture the delta is used unchanged. With capture it lands on multiples of 100: 149
  // and -151 become 100 and -200, and 150 and 250 both become 200.
  for (const Case c : {Case{false, {149, -151}, {149, -151}}, Case{true, {149, -151}, {100, -200}},
                       Case{true, {150, 250}, {200, 200}}}) {
    Scene s = MakeScene();
    TRectObj* a = AddRect(s, 1000, 1000);
    TRectObj* b = AddRect(s, 2000, 1000);
    TRectObj* still = AddRect(s, 3000, 1000);
    s.Store->Select(a);
    s.Store->Select(b);
    s.Box->Grid()->SetCapture(c.Capture);
    // Clearing the global shows that MoveObjects activates the box's mapping itself.
    ActScaleSet = nullptr;

    s.Box->MoveObjects(c.Delta);

    EXPECT_EQ(ActScaleSet, s.Box->ScaleSetting());
    EXPECT_EQ(a->GetPos(), (TCoordPnt{1000 + c.Moved.x, 1000 + c.Moved.y}));
    EXPECT_EQ(b->GetPos(), (TCoordPnt{2000 + c.Moved.x, 1000 + c.Moved.y}));
    EXPECT_EQ(still->GetPos(), (TCoordPnt{3000, 1000}));
    // Only the selected objects move; afterwards the selection list is empty and the moved objects
    // are unselected.
    EXPECT_EQ(s.Store->MarkCase()->Count(), 0);
    EXPECT_FALSE(a->GetSelected());
  }
}

TEST_F(DrawBoxTest, CreateObjectAsksTheCreatorWithThatNumberAndGivesNilForNone) {
  Scene s = MakeScene();
  // The caller owns the returned object; unique_ptr deletes it at the end of the test.
  std::unique_ptr<TvxObject> obj(s.Box->CreateObject(s.Creator->GetID()));
  ASSERT_NE(obj, nullptr);
  EXPECT_NE(dynamic_cast<TRectObj*>(obj.get()), nullptr);
  EXPECT_EQ(obj->Tool(), s.Creator);
  // A component number that names a tool rather than a creator gives null, as do numbers out of
  // range, whether too high or negative.
  EXPECT_EQ(s.Box->CreateObject(s.Other->ComponentIndex()), nullptr);  // a tool, not a creator
  EXPECT_EQ(s.Box->CreateObject(99), nullptr);
  EXPECT_EQ(s.Box->CreateObject(-5), nullptr);
}

TEST_F(DrawBoxTest, CanCloseOnlyWhileTheStoreNeitherLoadsNorSaves) {
  Scene s = MakeScene();
  EXPECT_TRUE(s.Box->CanClose());
  // Either the loading or the saving flag on the store is enough to refuse closing.
  s.Store->State.Include(dmLoading);
  EXPECT_FALSE(s.Box->CanClose());
  s.Store->State.Exclude(dmLoading);
  s.Store->State.Include(dmSaving);
  EXPECT_FALSE(s.Box->CanClose());
}

TEST_F(DrawBoxTest, WithToolsDoVisitsTheBoxsToolsInComponentOrderUntilStopped) {
  Scene s = MakeScene();
  Scene other = MakeScene();
  // This tool sits on the same form but draws on another box, so WithToolsDo must skip it.
  auto* foreign = new TRecordingTool(s.Form);  // on the form, bound to another box
  foreign->SetDrawForm(other.Box);
  std::vector<vx::plat::TComponent*> seen;
  s.Box->WithToolsDo([](vx::plat::TComponent*) { return true; },
                     [&](vx::plat::TComponent* C, bool&) { seen.push_back(C); });
  // Tools come in component order on the form: creator, default, then Other.
  EXPECT_EQ(seen, (std::vector<vx::plat::TComponent*>{s.Creator, s.Default, s.Other}));

  seen.clear();
  // The Creators filter keeps only creators.
  s.Box->WithToolsDo(TCustomDrawBox::Creators, [&](vx::plat::TComponent* C, bool&) { seen.push_back(C); });
  EXPECT_EQ(seen, (std::vector<vx::plat::TComponent*>{s.Creator}));

  seen.clear();
  s.Box->WithToolsDo([](vx::plat::TComponent*) { return true; },
                     [&](vx::plat::TComponent* C, bool& Stop) {
                       seen.push_back(C);
                       // Setting Stop after the default tool ends the walk before Other.
                       Stop = C == s.Default;
                     });
  EXPECT_EQ(seen, (std::vector<vx::plat::TComponent*>{s.Creator, s.Default}));
}

TEST_F(DrawBoxTest, RestoreFontsPutsTheBackupHeightBackAndMarksTheScaleChanged) {
  Scene s = MakeScene();
  s.Creator->Generator()->FontBackup = -17;
  s.Creator->Generator()->GetFont()->SetHeight(-40);
  // scChanged is cleared first, so the check below shows RestoreFonts set it.
  s.Box->ScaleSetting()->State.Exclude(scChanged);
  s.Box->WithToolsDo(TCustomDrawBox::Creators,
                     [&](vx::plat::TComponent* C, bool& Stop) { s.Box->RestoreFonts(C, Stop); });
  EXPECT_EQ(s.Creator->Generator()->GetFont()->GetHeight(), -17);
  EXPECT_TRUE(s.Box->ScaleSetting()->State.Contains(scChanged));
}

TEST_F(DrawBoxTest, PublishesItsPropertiesInOrder) {
  const auto& props = vx::plat::PublishedInfo(TvxDrawbox::StaticClass()).Properties();
  std::vector<std::string> names;
  for (const auto& p : props) names.push_back(p->Name());
  const std::vector<std::string> mine = {"Grid",       "ScaleSetting", "Shadows",   "BeforePaint",
                                         "AfterPaint", "OnPredefineObjects", "OnScaleChange",
                                         "OnDragOver", "OnDragDrop",   "DataModule", "App", "ScrollAnchor",
                                         "OnKeyDown",  "OnKeyPress",   "OnKeyUp"};
  // Only the box's own published properties are checked, starting from Grid; inherited ones before
  // it are ignored.
  auto first = std::find(names.begin(), names.end(), "Grid");
  ASSERT_NE(first, names.end());
  // They must follow one another in this exact order, with no other property between them.
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(mine.size())), mine);
}

}  // namespace
}  // namespace vx::testing
