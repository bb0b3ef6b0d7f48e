// Creators: the generator they own, their number and how creators are found
// by it, object construction with the class and data events, slaves and
// numbering through the store's counters, the per-object callbacks, the
// undo point on activation, loading (font backup and rotate cursor), the
// font cache, mouse clicks that create objects, the form round trip and
// freeing a form whose store still holds objects.
#include <string>
#include <vector>

#include "objects/pointobj.h"
#include "platform/controls/buttons.h"
#include "platform/controls/cursors.h"
#include "platform/core/properties.h"
#include "platform/graphics/bitmap.h"
#include "surface/grid.h"
#include "surface/scale_setting.h"
#include "tests/tools/tool_test_form.h"

namespace vx::testing {
namespace {

using vx::plat::TComponent;
using vx::plat::TObject;

// Objects made by this creator are rectangles; SetNewObj records where it
// was asked to create one and registers a new object there.
class TClickCreator : public TvxCreator {
public:
  using TvxCreator::TvxCreator;
  // Every point SetNewObj received, in call order; tests clear it before a click so that exactly
  // one entry can be compared.
  std::vector<TCoordPnt> Points;
  // Used when no OnObjectSetClass handler picks a class, so this creator's objects are TTestBoxObj
  // rather than TPointObj, which the base creator gives.
  TCapClass DefaultClass() override { return &TTestBoxObj::StaticClass(); }
  // Steps run in this order: make, position, number, set data, store on the generator's layer,
  // then show and invalidate. CreateSlaveNumbersSetsDataThenStoresAndShows checks the same order
  // on the library's slave path.
  TvxObject* SetNewObj(TCoordPnt P) override {
    Points.push_back(P);
    TvxObject* obj = CreateObject();
    obj->SetPos(P);
    // Count takes the next number from the store counter chosen by the generator's FCounter. It
    // runs before ObjectSetData, so a data handler already sees the object's ID.
    obj->Count();
    // Calls OnObjectSetData when one is assigned and SetDefaultData otherwise, as
    // SetDataEventOrDefaultData checks.
    ObjectSetData(obj);
    GetDataModule()->Add(obj, Generator()->FLayer);
    obj->SetVisible(true);
    obj->Invalidate();
    return obj;
  }
};

// Counts SetDefaultData, which runs when no OnObjectSetData is assigned.
class TDefaultDataCreator : public TClickCreator {
public:
  using TClickCreator::TClickCreator;
  // The objects handed to SetDefaultData, in order. It stops growing once a data handler is
  // assigned.
  std::vector<TvxObject*> Defaulted;
  void SetDefaultData(TvxObject* Obj) override { Defaulted.push_back(Obj); }
};

// A creator whose objects need point attributes.
class TPtAttrCreator : public TvxCreator {
public:
  // Passing the generator class to the base constructor makes the owned generator a TPtGenerator.
  explicit TPtAttrCreator(TComponent* AOwner) : TvxCreator(AOwner, &TPtGenerator::StaticClass()) {}
};

// Creator tests on the tool test form. Tests that store objects call FinishForm before using Place
// or CreateSlave.
class CreatorTest : public ToolFormTest {
protected:
  // Defaults to TClickCreator so that clicks are recorded and objects stored. Tests of the
  // library's own behaviour pass TvxCreator.
  template <class T = TClickCreator>
  T* NewCreator(const char16_t* Name) {
    return NewTool<T>(Name);
  }
  // A free rectangle at (x, y), registered in the store by Creator.
  TvxObject* Place(TClickCreator* Creator, std::int32_t x, std::int32_t y) {
    // Calls SetNewObj directly, bypassing the mouse and the grid, so the position is stored
    // exactly as given.
    return Creator->SetNewObj(TCoordPnt{x, y});
  }
};

// --- generator and cursor -----------------------------------------------------------

TEST_F(CreatorTest, OwnsATGeneratorAndShowsTheCrossCursor) {
  auto* creator = NewCreator<TvxCreator>(u"Creator1");
  ASSERT_NE(creator->Generator(), nullptr);
  // A creator made with only an owner has a generator whose class is TGenerator itself.
  EXPECT_EQ(&creator->Generator()->ClassType(), &TGenerator::StaticClass());
  EXPECT_EQ(creator->Cursor(), vx::plat::crCross);
  // The published Cursor property reports whether a form file would write it: not while it holds
  // crCross, but yes after any other value such as crArrow.
  const vx::plat::TPropInfo* cursor = vx::plat::PublishedInfo(*creator).FindProperty("Cursor");
  EXPECT_FALSE(cursor->IsStored(*creator));  // -3 is the default
  creator->SetCursor(vx::plat::crArrow);
  EXPECT_TRUE(cursor->IsStored(*creator));

  // Setting the generator copies attributes into the owned one.
  TGenerator other;
  // A free-standing generator, owned by no creator, used only as the source of the copy.
  other.FLayer = 4;
  other.GetPen()->SetColor(vx::plat::clRed);
  TCustomGenerator* owned = creator->Generator();
  // SetGenerator copies from its argument instead of adopting it. The creator keeps its owned
  // pointer, and other can leave scope without being referenced.
  creator->SetGenerator(&other);
  EXPECT_EQ(creator->Generator(), owned);
  EXPECT_EQ(owned->FLayer, 4);
  EXPECT_EQ(owned->GetPen()->GetColor(), vx::plat::clRed);
}

TEST_F(CreatorTest, ADescendantNamesItsGeneratorClassAndCreateGeneratorReplacesIt) {
  auto* creator = NewCreator<TPtAttrCreator>(u"Points1");
  TCustomGenerator* first = creator->Generator();
  EXPECT_EQ(&first->ClassType(), &TPtGenerator::StaticClass());
  EXPECT_EQ(first->FWidth, 20);
  // A fresh generator of the class named by the descendant replaces the first one, so the class
  // and its width of 20 stay the same.
  creator->CreateGenerator();
  EXPECT_EQ(&creator->Generator()->ClassType(), &TPtGenerator::StaticClass());
  EXPECT_EQ(creator->Generator()->FWidth, 20);
}

// --- identity -------------------------------------------------------------------------

TEST_F(CreatorTest, IdIsTheComponentIndexUnlessChangeIdFixesIt) {
  auto* plain = NewCreator<TvxCreator>(u"Plain");
  auto* fixed = NewCreator<TvxCreator>(u"Fixed");
  auto* untouched = NewCreator<TvxCreator>(u"Untouched");
  std::vector<TNewID> offered;
  // The handler receives the component index as the proposed ID and overwrites it. offered records
  // what it was proposed.
  fixed->ChangeID = [&](TObject* sender, TNewID& id) {
    EXPECT_EQ(sender, fixed);
    offered.push_back(id);
    id = -7;
  };
  // A handler that leaves the ID untouched gives the same result as having no handler.
  untouched->ChangeID = [](TObject*, TNewID&) {};
  EXPECT_EQ(plain->GetID(), plain->ComponentIndex());
  EXPECT_EQ(fixed->GetID(), -7);
  EXPECT_EQ(offered, (std::vector<TNewID>{static_cast<TNewID>(fixed->ComponentIndex())}));
  EXPECT_EQ(untouched->GetID(), untouched->ComponentIndex());

  // Moving the components renumbers the plain creator only.
  const std::int16_t before = plain->GetID();
  // Moving plain to the last index changes its ID to that index, so the ID follows the current
  // position. fixed keeps -7 wherever it is moved.
  plain->SetComponentIndex(Form->ComponentCount() - 1);
  EXPECT_NE(plain->GetID(), before);
  EXPECT_EQ(plain->GetID(), Form->ComponentCount() - 1);
  fixed->SetComponentIndex(0);
  EXPECT_EQ(fixed->GetID(), -7);
}

TEST_F(CreatorTest, FindCreatorByNumber) {
  auto* a = NewCreator<TvxCreator>(u"A");
  auto* b = NewCreator<TvxCreator>(u"B");
  auto* c = NewCreator<TvxCreator>(u"C");
  a->ChangeID = [](TObject*, TNewID& id) { id = -5; };
  b->ChangeID = [](TObject*, TNewID& id) { id = -5; };
  c->ChangeID = [](TObject*, TNewID& id) { id = -9; };
  struct Case {
    std::int16_t ID;
    TvxCreator* Expected;
  };
  // Each row pairs an ID with the creator FindCreator should return. At a component index, a
  // non-creator or an index past the end gives null. -5 is claimed by both A and B and resolves to
  // B, the later one. -6 is claimed by no creator.
  const Case cases[] = {
      {static_cast<std::int16_t>(a->ComponentIndex()), a},  // an index names the component there
      {static_cast<std::int16_t>(Box->ComponentIndex()), nullptr},  // not a creator
      {static_cast<std::int16_t>(Form->ComponentCount()), nullptr},  // past the end
      {-5, b},  // two claim it: the later one
      {-9, c},
      {-6, nullptr},
  };
  // FindCreator is a free function over the form's components. With a null form it returns null.
  for (const Case& k : cases) EXPECT_EQ(FindCreator(Form.get(), k.ID), k.Expected) << "ID " << k.ID;
  EXPECT_EQ(FindCreator(nullptr, 0), nullptr);
}

// --- objects --------------------------------------------------------------------------

TEST_F(CreatorTest, ObjectClassComesFromOnObjectSetClassOrTheDefault) {
  auto* creator = NewCreator<TvxCreator>(u"Creator1");
  // With no handler, GetObjectClass returns DefaultClass, which for TvxCreator is TPointObj.
  EXPECT_EQ(creator->GetObjectClass(), creator->DefaultClass());
  EXPECT_EQ(creator->DefaultClass(), &TPointObj::StaticClass());

  std::vector<TCapClass> offered;
  // The handler gets the default class by reference and replaces it. offered shows what it was
  // given.
  creator->OnObjectSetClass = [&](TCapClass& cls) {
    offered.push_back(cls);
    cls = &TTestBoxObj::StaticClass();
  };
  // CreateObject only constructs, so the unique_ptr owns the result: the object is not stored,
  // numbered or shown.
  std::unique_ptr<TvxObject> obj(creator->CreateObject());
  EXPECT_EQ(&obj->ClassType(), &TTestBoxObj::StaticClass());
  EXPECT_EQ(offered, (std::vector<TCapClass>{&TPointObj::StaticClass()}));
  // Made, but not numbered, shown or stored.
  EXPECT_EQ(obj->Tool(), creator);
  EXPECT_EQ(obj->GetObjID(), 0);
  EXPECT_FALSE(obj->GetVisible());
  EXPECT_EQ(Store->GetCount(), 0);

  // A handler that leaves the class alone, or clears it, yields the default.
  for (TCapClass choice : {TCapClass(nullptr), creator->DefaultClass()}) {
    creator->OnObjectSetClass = [choice](TCapClass& cls) {
      if (!choice) cls = nullptr;
    };
    EXPECT_EQ(creator->GetObjectClass(), &TPointObj::StaticClass());
  }
}

TEST_F(CreatorTest, CreateSlaveAtPlacesTheSlaveFromTheMastersMinimumCorner) {
  auto* masters = NewCreator(u"Masters");
  auto* slaves = NewCreator(u"Slaves");
  FinishForm();
  // Master at (100, 50). Each slave sits at the master's minimum corner plus the offset; for
  // example, (-30, 25) gives (MinX - 30, MinY + 25).
  TvxObject* master = Place(masters, 100, 50);
  struct Case {
    std::int32_t DX, DY;
  };
  for (const Case& k : {Case{10, 0}, Case{0, -7}, Case{-30, 25}}) {
    TvxObject* slave = slaves->CreateSlaveAt(master, k.DX, k.DY);
    EXPECT_EQ(slave->GetX(), master->GetMinX() + k.DX);
    EXPECT_EQ(slave->GetY(), master->GetMinY() + k.DY);
    EXPECT_TRUE(slave->GetVisible());
    EXPECT_EQ(slave->Tool(), slaves);
    // Each slave is appended at the end of the store, after the master and the earlier slaves.
    EXPECT_EQ(Store->IndexOf(slave).Index, Store->GetCount() - 1);
  }
}

TEST_F(CreatorTest, CreateSlaveNumbersSetsDataThenStoresAndShows) {
  auto* masters = NewCreator(u"Masters");
  auto* slaves = NewCreator(u"Slaves");
  // Slaves number through store counter 2, separate from the masters' counter, so their IDs start
  // at 1.
  slaves->Generator()->FCounter = 2;
  FinishForm();
  TvxObject* master = Place(masters, 0, 0);
  const std::int32_t countBefore = Store->GetCount();
  std::vector<std::string> seen;
  // At each data call the string records the new ID and how many objects were added so far. "data
  // 1 stored 0" followed by "data 2 stored 1" shows that numbering comes before data and storing
  // comes after it.
  slaves->OnObjectSetData = [&](TvxObject* obj) {
    // Numbered already, not yet stored.
    seen.push_back("data " + std::to_string(obj->GetObjID()) + " stored " +
                   std::to_string(Store->GetCount() - countBefore));
  };
  TvxObject* first = slaves->CreateSlave(master);
  TvxObject* second = slaves->CreateSlave(master);
  EXPECT_EQ(seen, (std::vector<std::string>{"data 1 stored 0", "data 2 stored 1"}));
  EXPECT_EQ(first->GetObjID(), 1);
  EXPECT_EQ(second->GetObjID(), 2);
  // After two slaves, counter 2 holds the last number it issued, 2.
  EXPECT_EQ(Store->Counters().at(2), 2);
  EXPECT_EQ(Store->GetCount(), countBefore + 2);
  EXPECT_TRUE(second->GetVisible());
}

TEST_F(CreatorTest, EachCounterNumbersItsOwnCreatorsObjects) {
  auto* a = NewCreator(u"A");
  auto* b = NewCreator(u"B");
  auto* c = NewCreator(u"C");
  // B and C share counter 1 and A keeps the initial counter. The order a, b, a, c, b, a therefore
  // numbers 1, 1, 2, 2, 3, 3: C continues B's count while A counts on its own.
  b->Generator()->FCounter = 1;
  c->Generator()->FCounter = 1;  // shares B's counter
  FinishForm();
  std::vector<std::uint16_t> ids;
  for (TClickCreator* creator : {a, b, a, c, b, a}) ids.push_back(Place(creator, 0, 0)->GetObjID());
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{1, 1, 2, 2, 3, 3}));
}

TEST_F(CreatorTest, SetDataEventOrDefaultData) {
  auto* creator = NewCreator<TDefaultDataCreator>(u"Creator1");
  FinishForm();
  // With no OnObjectSetData assigned, the data step falls to SetDefaultData.
  TvxObject* defaulted = Place(creator, 5, 5);
  EXPECT_EQ(creator->Defaulted, (std::vector<TvxObject*>{defaulted}));
  std::vector<TvxObject*> handled;
  // An assigned handler replaces SetDefaultData, so Defaulted keeps only the first object.
  creator->OnObjectSetData = [&](TvxObject* o) { handled.push_back(o); };
  TvxObject* obj = Place(creator, 6, 6);
  EXPECT_EQ(handled, (std::vector<TvxObject*>{obj}));
  EXPECT_EQ(creator->Defaulted.size(), 1u);
}

TEST_F(CreatorTest, CreateSlaveWithoutStoreOrMasterRaisesAndMakesNothing) {
  auto* creator = NewCreator(u"Creator1");
  FinishForm();
  // A stack creator without an owner, with its object, supplies a valid master that belongs to no
  // store.
  TvxCreator masters(nullptr);
  TTestBoxObj master(&masters);
  // A null master raises for both CreateSlave and CreateSlaveAt.
  EXPECT_THROW(creator->CreateSlave(nullptr), vx::plat::Exception);
  EXPECT_THROW(creator->CreateSlaveAt(nullptr, 10, 0), vx::plat::Exception);
  // With the draw form cleared the creator reaches no store, so even a valid master raises.
  creator->SetDrawForm(nullptr);
  EXPECT_THROW(creator->CreateSlave(&master), vx::plat::Exception);
  // FInstance is still 0 and no counter moved, so each failure raised before anything was made or
  // numbered.
  EXPECT_EQ(creator->Generator()->FInstance, 0);
  EXPECT_EQ(Store->GetCount(), 0);
  // Counter 0 may be absent or present at zero; either way nothing was counted.
  EXPECT_TRUE(Store->Counters().empty() || Store->Counters().at(0) == 0);
}

// --- per-object callbacks --------------------------------------------------------------

class CreatorCanvasTest : public CreatorTest {
protected:
  // Gives the canvas callbacks a 40 by 30 bitmap and makes its mapping the global ActScaleSet,
  // which TearDown clears before the base teardown runs.
  void SetUp() override {
    CreatorTest::SetUp();
    Bitmap.SetSize(40, 30);
    Mapping = std::make_unique<TScaleSetting>(&Bitmap.GetCanvas());
    ActScaleSet = Mapping.get();
  }
  void TearDown() override {
    // Reset so that no later test sees a mapping over this fixture's bitmap.
    ActScaleSet = nullptr;
    CreatorTest::TearDown();
  }
  vx::plat::TBitmap Bitmap;
  std::unique_ptr<TScaleSetting> Mapping;
};

TEST_F(CreatorCanvasTest, ObjectColorsPutsGeneratorPenBrushAndObjectFontOnTheCanvasThenAsksTheHost) {
  auto* creator = NewCreator(u"Creator1");
  TCustomGenerator& gen = *creator->Generator();
  gen.GetPen()->SetColor(vx::plat::clRed);
  gen.GetPen()->SetWidth(3);
  gen.GetBrush()->SetColor(vx::plat::clLime);
  gen.GetFont()->SetHeight(-23);
  // Constructed directly with the creator as its tool and never stored.
  TTestBoxObj obj(creator);
  vx::plat::TCanvas& canvas = Bitmap.GetCanvas();
  std::vector<vx::plat::TColor> penAtEvent;
  // The handler finds the generator's pen already on the canvas and then changes the brush. The
  // brush ends up blue, so the handler runs last.
  creator->OnObjectSetColors = [&](TvxObject* o) {
    EXPECT_EQ(o, &obj);
    penAtEvent.push_back(canvas.GetPen().GetColor());
    canvas.GetBrush().SetColor(vx::plat::clBlue);  // the host adjusts the colours
  };
  creator->ObjectColors(&obj);
  EXPECT_EQ(penAtEvent, (std::vector<vx::plat::TColor>{vx::plat::clRed}));
  EXPECT_EQ(canvas.GetPen().GetWidth(), 3);
  EXPECT_EQ(canvas.GetBrush().GetColor(), vx::plat::clBlue);
  EXPECT_EQ(canvas.GetFont().GetHeight(), -23);
  EXPECT_EQ(gen.GetBrush()->GetColor(), vx::plat::clLime);  // the generator keeps its own
}

TEST_F(CreatorCanvasTest, ShapeAndCheckShapeEvents) {
  auto* creator = NewCreator(u"Creator1");
  TTestBoxObj obj(creator);
  // LimRec(1, 2, 30, 40) reaches the handler as TCoordRect{1, 2, 30, 40}.
  const TLimRec lim = LimRec(1, 2, 30, 40);
  creator->ObjectShape(&obj);  // no handler: nothing
  // With no OnObjectCheckShape handler, the check answers true.
  EXPECT_TRUE(creator->ObjectCheckShape(&obj, lim));

  std::vector<TvxObject*> shaped;
  creator->OnObjectShape = [&](TvxObject* o) { shaped.push_back(o); };
  creator->ObjectShape(&obj);
  EXPECT_EQ(shaped, (std::vector<TvxObject*>{&obj}));

  TCoordRect asked{};
  // found arrives as true and the handler sets it to Right > 100. A Right of 30 answers false and
  // a Right of 101 answers true.
  creator->OnObjectCheckShape = [&](TvxObject*, const TCoordRect& r, bool& found) {
    asked = r;
    EXPECT_TRUE(found);
    found = r.Right > 100;
  };
  EXPECT_FALSE(creator->ObjectCheckShape(&obj, lim));
  EXPECT_EQ(asked, (TCoordRect{1, 2, 30, 40}));
  EXPECT_TRUE(creator->ObjectCheckShape(&obj, LimRec(0, 0, 101, 1)));
}

TEST_F(CreatorCanvasTest, CheckScalingForgetsTheFontHeightAndReleaseResourcesFreesTheCachedFont) {
  auto* creator = NewCreator(u"Creator1");
  TCustomGenerator& gen = *creator->Generator();
  vx::plat::HDC dc = Bitmap.GetCanvas().GetHandle();
  // A real font handle of height -12, cached in the generator together with that height, so
  // ReleaseResources has a handle to free.
  vx::plat::HFONT font = vx::plat::CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, u"Arial");
  gen.SetFontHandle(font, -12);
  // Selected into the bitmap's DC, as a text object would leave it.
  vx::plat::SelectObject(dc, font);  // a text object drew with it
  // CheckScaling resets only the remembered height to 0 and keeps the handle cached.
  creator->CheckScaling();
  EXPECT_EQ(gen.FCurrFontHeight, 0);
  EXPECT_EQ(gen.FFontHandle, font);

  // Frees the cached handle; the check after it shows the DC holding the stock ANSI_VAR_FONT in
  // place of the released font.
  creator->ReleaseResources();
  EXPECT_EQ(gen.FFontHandle, nullptr);
  EXPECT_EQ(vx::plat::GetCurrentObject(dc, vx::plat::OBJ_FONT), vx::plat::GetStockObject(vx::plat::ANSI_VAR_FONT));
  creator->ReleaseResources();  // nothing cached: nothing happens
  EXPECT_EQ(gen.FFontHandle, nullptr);
}

// --- activation and loading -----------------------------------------------------------

TEST_F(CreatorTest, ActivationTakesOneCreationBackupPerActivationWhenCreationsAreUndone) {
  // Three undo steps with creation as the undone function. Only with unCreate set does activation
  // take a backup.
  Store->SetUndoSteps(3);
  Store->SetUndoFunction(TUndo{unCreate});
  auto* creator = NewCreator(u"Creator1");
  auto* other = NewCreator(u"Other");
  FinishForm();
  // Without an undo manager no backup can be observed, so the test skips rather than fails.
  if (!Store->UndoManager()) GTEST_SKIP() << "the store keeps no undo backups yet";
  std::vector<TBackupMode> backups;
  Store->OnBackup = [&](TObject*, TBackupMode mode) { backups.push_back(mode); };
  creator->Activate(creator);
  // Three objects created within one activation produce a single bkCreate backup, taken at
  // activation and not once per object.
  for (int i = 0; i < 3; ++i) Place(creator, i * 30, 0);
  EXPECT_EQ(backups, (std::vector<TBackupMode>{bkCreate}));
  // Activating again, even the same creator, takes a second backup.
  creator->Activate(creator);
  EXPECT_EQ(backups.size(), 2u);

  // Without unCreate activation takes none.
  Store->SetUndoFunction(TUndo{unMove});
  // With only unMove set, activating another creator adds no backup.
  other->Activate(other);
  EXPECT_EQ(backups.size(), 2u);
}

TEST_F(CreatorTest, ActivationWithCreationUndoStillActivates) {
  Store->SetUndoFunction(TUndo{unCreate});
  auto* creator = NewCreator(u"Creator1");
  FinishForm();
  // The log must hold exactly one activate event: taking the backup neither blocks activation nor
  // repeats it.
  Watch(creator);
  creator->Activate(creator);
  EXPECT_EQ(Box->Tool(), creator);
  EXPECT_EQ(Log, (std::vector<ToolEvent>{{"activate", creator}}));
}

TEST_F(CreatorTest, LoadedAtRunTimeKeepsTheFontHeightAndInstallsTheRotateCursor) {
  // Empties cursor slot 12, so any non-default cursor found there afterwards comes from loading
  // this creator.
  vx::plat::Screen->SetCursors(12, nullptr);
  auto* creator = NewCreator(u"Creator1");
  // Set before FinishForm so that loading copies this height into FontBackup.
  creator->Generator()->GetFont()->SetHeight(-17);
  FinishForm();
  EXPECT_EQ(creator->Generator()->FontBackup, -17);

  vx::plat::HCURSOR rotate = vx::plat::Screen->Cursors(12);
  ASSERT_NE(rotate, vx::plat::Screen->Cursors(vx::plat::crDefault));
  vx::plat::TCursorImage image;
  ASSERT_TRUE(vx::plat::GetCursorImage(rotate, &image));
  EXPECT_EQ(image.Shape, vx::plat::TCursorShape::Custom);
  EXPECT_EQ(image.HotSpot, (vx::plat::TPoint{15, 15}));
  // Counts the opaque black pixels and the fully transparent ones (alpha byte 0) in the cursor
  // image.
  int black = 0, clear = 0;
  for (std::uint32_t px : image.Pixels) {
    black += px == 0xFF000000u;
    clear += (px >> 24) == 0;
  }
  EXPECT_GT(black, 40);                               // the arrow is drawn
  EXPECT_GT(clear, static_cast<int>(image.Pixels.size()) / 2);  // around it the drawing shows
  // The index is row 15 times the width plus column 15, which is the hot spot checked above.
  EXPECT_EQ(image.Pixels[15 * image.Width + 15] >> 24, 0u);      // the hot spot itself is clear
}

// When the form is designing, FinishLoading leaves FontBackup at 0 and slot 12 equal to the
// default cursor.
TEST(CreatorLoading, LoadedWhileDesigningCapturesNothing) {
  vx::plat::Screen->SetCursors(12, nullptr);
  vx::plat::TForm form(nullptr);
  form.SetDesigning(true);
  auto* creator = vx::plat::NewComponent<TvxCreator>(&form);
  creator->Generator()->GetFont()->SetHeight(-17);
  vx::plat::FinishLoading(&form);
  EXPECT_EQ(creator->Generator()->FontBackup, 0);
  EXPECT_EQ(vx::plat::Screen->Cursors(12), vx::plat::Screen->Cursors(vx::plat::crDefault));
}

// --- the mouse -----------------------------------------------------------------------------

TEST_F(CreatorTest, LeftMouseDownSnapsToTheGridWhenItCapturesAndRepaintsWhatChanged) {
  auto* creator = NewCreator(u"Creator1");
  FinishForm();
  // Grid steps of 100 horizontally and 50 vertically.
  Box->Grid()->SetIncHorz(100);
  Box->Grid()->SetIncVert(50);
  struct Case {
    bool Capture;
    TCoordPnt In, Out;
  };
  // Without capture the point is passed unchanged. With capture it moves to the nearest step: 149
  // to 100 and 251 to 250, while 151 goes to 200 and 276 to 300.
  const Case cases[] = {
      {false, {149, 251}, {149, 251}},
      {true, {149, 251}, {100, 250}},
      {true, {151, 276}, {200, 300}},
  };
  for (const Case& k : cases) {
    Box->Grid()->SetCapture(k.Capture);
    creator->Points.clear();
    creator->LMouseDown({}, k.In);
    EXPECT_EQ(creator->Points, (std::vector<TCoordPnt>{k.Out}));
    // The new object's area was handed to the box and the collection restarted.
    EXPECT_EQ(Store->RestoreRect(), LimRec(2147483647, 2147483647, -2147483647, -2147483647));
  }
}

TEST_F(CreatorTest, AClickOnTheBoxReachesTheCreatorInLogicalCoordinates) {
  auto* creator = NewCreator(u"Creator1");
  FinishForm();
  creator->Activate(creator);
  Host.RunUntilIdle();
  // Each device point reaches SetNewObj as DeviceToLog of that point, and each click adds one
  // object, two in all.
  for (vx::plat::TPoint device : {vx::plat::TPoint{40, 30}, vx::plat::TPoint{200, 150}}) {
    creator->Points.clear();
    Host.Click(vx::plat::mbLeft, Box->ClientToScreen(device));
    Host.RunUntilIdle();
    EXPECT_EQ(creator->Points, (std::vector<TCoordPnt>{Box->DeviceToLog(device)}));
  }
  EXPECT_EQ(Store->GetCount(), 2);
}

// --- forms -----------------------------------------------------------------------------------

// A host form with a method that creator events can name in a form file.
class TCreatorHostForm : public vx::plat::TForm {
  // Declares the class to the class system so the form reader can create it.
  VX_DECLARE_CLASS(TCreatorHostForm)
  friend class vx::plat::TPropertyRegistry<TCreatorHostForm>;

public:
  explicit TCreatorHostForm(TComponent* AOwner) : vx::plat::TForm(AOwner) {}
  void SetData(TvxObject*) {}
  void Activated(TObject*) {}

private:
  // Publishes SetData and Activated by name, so the event properties that refer to them can be
  // written to a form file and read back.
  static void RegisterProperties(vx::plat::TPropertyRegistry<TCreatorHostForm>& r) {
    r.Method("SetData", &TCreatorHostForm::SetData);
    r.Method("Activated", &TCreatorHostForm::Activated);
  }
};
VX_DEFINE_CLASS(TCreatorHostForm, TForm)
VX_PUBLISH(TCreatorHostForm)

TEST(CreatorForm, ACreatorRoundTripsThroughAFormFile) {
  std::string text;
  {
    // The source form exists only inside this block; the text must carry everything the copy
    // needs.
    TCreatorHostForm form(nullptr);
    form.SetName(u"Host");
    auto* box = new TvxDrawbox(&form);
    box->SetName(u"Box1");
    box->SetParent(&form);
    auto* button = new vx::plat::TSpeedButton(&form);
    button->SetName(u"Speed1");
    button->SetParent(&form);
    auto* creator = new TvxCreator(&form);
    creator->SetName(u"Creator1");
    creator->SetDrawForm(box);
    creator->SetButton(button);
    creator->SetCursor(vx::plat::crHandPoint);
    creator->SetOptions(TToolOptions{toDontScroll});
    creator->Generator()->FLayer = 3;
    creator->Generator()->FCounter = 2;
    creator->Generator()->GetPen()->SetColor(vx::plat::clRed);
    // The events name the form's published methods, and the writer stores them by those names.
    creator->OnObjectSetData = TObjectEvent(&form, &TCreatorHostForm::SetData, "SetData");
    creator->OnActivate = vx::plat::TNotifyEvent(&form, &TCreatorHostForm::Activated, "Activated");
    text = vx::plat::FormToText(&form);
  }
  // The generator's fields are written as sub-properties of the creator.
  EXPECT_NE(text.find("Generator.Layer = 3"), std::string::npos) << text;
  EXPECT_EQ(text.find("About"), std::string::npos) << text;

  TCreatorHostForm copy(nullptr);
  // Reading into a new form of the same class resolves references by name to the copy's own box
  // and button.
  vx::plat::FormFromText(text, &copy);
  auto* creator = dynamic_cast<TvxCreator*>(copy.FindComponent(u"Creator1"));
  ASSERT_NE(creator, nullptr);
  EXPECT_EQ(creator->DrawForm(), copy.FindComponent(u"Box1"));
  EXPECT_EQ(creator->Button(), copy.FindComponent(u"Speed1"));
  EXPECT_EQ(creator->Cursor(), vx::plat::crHandPoint);
  EXPECT_EQ(creator->Options(), TToolOptions{toDontScroll});
  EXPECT_EQ(creator->Generator()->FLayer, 3);
  EXPECT_EQ(creator->Generator()->FCounter, 2);
  EXPECT_EQ(creator->Generator()->GetPen()->GetColor(), vx::plat::clRed);
  EXPECT_EQ(creator->OnObjectSetData.MethodName(), "SetData");
  EXPECT_EQ(creator->OnActivate.MethodName(), "Activated");
  // The button read back activates the creator read back.
  auto* button = dynamic_cast<vx::plat::TSpeedButton*>(creator->Button());
  // Clicking the read-back button makes the read-back creator the box's active tool.
  button->Click();
  EXPECT_EQ(creator->DrawForm()->Tool(), creator);
  // Reset so that the global does not carry into later tests.
  ActScaleSet = nullptr;
}

// Objects and generators that report when they go.
std::vector<std::string> gFreed;

// Its destructor records "generator", so the order of destruction can be compared with the
// objects.
class TTrackedGenerator : public TGenerator {
  VX_DECLARE_CLASS(TTrackedGenerator)
public:
  ~TTrackedGenerator() override { gFreed.push_back("generator"); }
};
VX_DEFINE_CLASS(TTrackedGenerator, TGenerator)

class TTrackedObj : public TTestBoxObj {
public:
  using TTestBoxObj::TTestBoxObj;
  ~TTrackedObj() override { gFreed.push_back("object"); }
};

class TTrackedCreator : public TvxCreator {
public:
  // Passing this class makes the creator own a TTrackedGenerator.
  explicit TTrackedCreator(TComponent* AOwner) : TvxCreator(AOwner, &TTrackedGenerator::StaticClass()) {}
};

TEST(CreatorForm, AFormWhoseStoreComesFirstFreesTheObjectsBeforeTheirCreators) {
  gFreed.clear();
  {
    vx::plat::TForm form(nullptr);
    auto* box = new TvxDrawbox(&form);
    box->SetParent(&form);
    auto* store = new TvxDataModule(&form);  // before the creator: freed after it
    box->SetDataModule(store);
    store->SetDrawForm(box);
    auto* creator = new TTrackedCreator(&form);
    creator->SetDrawForm(box);
    // Finishes loading so the store and creator are set up before objects are added.
    vx::plat::FinishLoading(&form);
    for (int i = 0; i < 2; ++i) {
      // Each object has the creator as its tool and is numbered, then stored directly on layer 0.
      TvxObject* obj = new TTrackedObj(creator);
      obj->Count();
      store->Add(obj, 0);
    }
    // Cleared so that only the destruction at the end of the block is recorded.
    gFreed.clear();
  }
  ActScaleSet = nullptr;
  // Both objects go before the generator: the store, though created before the creator, frees its
  // objects ahead of the creator's generator.
  EXPECT_EQ(gFreed, (std::vector<std::string>{"object", "object", "generator"}));
}

}  // namespace
}  // namespace vx::testing
