// TLayerModule: layer management and the active layer, counts and limits
// over visible and hidden layers, searches across layers, deletion and
// removal with slaves on other layers, the store data with its layer count,
// and the two layer menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/controls/menus.h"
#include "platform/core/exceptions.h"
#include "platform/core/properties.h"
#include "store/layer_module.h"
#include "store_test_support.h"

namespace vx::storetest {
namespace {

using vx::plat::String;
using vx::plat::TMenuItem;

// A form with, in component order: the draw box, a layer module, three
// creators, all bound and loaded as form reading does. Loaded gives the
// module its first layer.
class LayerModuleTest : public ::testing::Test {
protected:
  // The box and the creators are bound to the module before any Loaded call, and the active-layer
  // handler is set before Store->Loaded, so activating the first layer is counted once.
  void SetUp() override {
    vx::plat::HeadlessHost().RunUntilIdle();
    Form = std::make_unique<vx::plat::TForm>(nullptr);
    Form->SetBounds(10, 10, 420, 340);
    Box = new TvxDrawbox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 400, 300);
    Store = new TLayerModule(Form.get());
    for (auto*& c : Creators) c = new TTestCreator(Form.get());
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    for (auto* c : Creators) c->SetDrawForm(Box);
    Store->OnChangeActiveLayer = [this](vx::plat::TObject*) { ++ActiveChanges; };
    Form->Show();
    Box->Loaded();
    Store->Loaded();
    for (auto* c : Creators) c->Loaded();
    vx::plat::HeadlessHost().RunUntilIdle();
    // FileHeader then holds the current version rather than whatever an earlier test left in it.
    SetFileHeader();
  }
  void TearDown() override {
    // Freeing the form frees what it owns: the box, the module, the creators and the menu items
    // made by NewMenu.
    Form.reset();
    vx::plat::HeadlessHost().RunUntilIdle();
    // ActScaleSet is a global; clearing it keeps one test from leaving it set for the next.
    ActScaleSet = nullptr;
  }

  // A new free, numbered, visible object of creator C on layer LayerNr (0: the active one).
  TTestObj* Make(TvxCreator* C, std::int32_t X, std::int32_t Y, std::int32_t LayerNr = 0) {
    // Objects made through a creator are counted in that creator's FGenerator->FInstance, which
    // Instances sums to check that freed objects are gone.
    auto* obj = static_cast<TTestObj*>(C->CreateObject());
    obj->SetPos(TCoordPnt{X, Y});
    obj->Count();
    obj->SetVisible(true);
    // Layer 0 means the active layer; a number above LayerCount makes the missing layers first.
    Store->Add(obj, LayerNr);
    return obj;
  }
  // A new slave of Master at Master's point + (5, 5), on layer LayerNr.
  TTestObj* MakeSlave(TvxCreator* C, TvxObject* Master, std::int32_t LayerNr) {
    auto* obj = static_cast<TTestObj*>(C->CreateObject());
    obj->SetMaster(Master);
    obj->SetPos(TCoordPnt{Master->GetX() + 5, Master->GetY() + 5});
    obj->Count();
    obj->SetVisible(true);
    Store->Add(obj, LayerNr);
    return obj;
  }
  // Layers "Layer_1" to "Layer_<Count>".
  void MakeLayers(std::int32_t Count) {
    while (Store->LayerCount() < Count) Store->AddLayer(u"", 10);
  }
  std::vector<String> LayerNames() {
    std::vector<String> names;
    // Layer numbers are 1-based, so the names run from number 1 to LayerCount.
    for (std::int32_t i = 1; i <= Store->LayerCount(); ++i) names.push_back(Store->LayerNumberToName(i));
    return names;
  }
  // The objects of layer N, back to front.
  std::vector<TvxObject*> Objects(std::int32_t N) {
    std::vector<TvxObject*> all;
    // ObjectAt takes the index within the layer first and the layer number second.
    for (std::int32_t i = 0; i < Store->LayerByNumber(N)->Count(); ++i) all.push_back(Store->ObjectAt(i, N));
    return all;
  }
  std::int32_t Instances() {
    std::int32_t n = 0;
    for (auto* c : Creators) n += c->FGenerator->FInstance;
    return n;
  }
  // A parent menu item owned by the form.
  TMenuItem* NewMenu() { return new TMenuItem(Form.get()); }
  static std::vector<String> Captions(const TMenuItem* Menu) {
    std::vector<String> captions;
    for (std::int32_t i = 0; i < Menu->Count(); ++i) captions.push_back(Menu->Items(i)->Caption());
    return captions;
  }
  static std::vector<bool> Checks(const TMenuItem* Menu) {
    std::vector<bool> checks;
    for (std::int32_t i = 0; i < Menu->Count(); ++i) checks.push_back(Menu->Items(i)->Checked());
    return checks;
  }

  std::unique_ptr<vx::plat::TForm> Form;
  TvxDrawbox* Box = nullptr;
  TLayerModule* Store = nullptr;
  // The test that frees Creators[1] sets that entry to null.
  TTestCreator* Creators[3] = {};
  // Counts OnChangeActiveLayer calls; tests reset it to zero just before the step they check.
  int ActiveChanges = 0;
};

// --- layers and the active layer ---------------------------------------------------------------

TEST_F(LayerModuleTest, ARunTimeModuleWithoutInitHandlerHasOneActiveLayer) {
  // Loaded, with no OnInitLayers handler, makes one layer with the default name and activates it,
  // which fires the change handler once.
  EXPECT_EQ(LayerNames(), (std::vector<String>{u"Layer_1"}));
  EXPECT_EQ(Store->ActiveLayer(), 1);
  EXPECT_EQ(ActiveChanges, 1);
  EXPECT_TRUE(Store->Empty());
}

TEST_F(LayerModuleTest, TheInitHandlerMakesTheLayersInsteadOfTheDefault) {
  // OnInitLayers runs inside Loaded, and the layers it adds take the place of the default one.
  auto* other = new TLayerModule(Form.get());
  other->SetCapacity(33);
  other->OnInitLayers = [other](vx::plat::TObject* Sender) {
    EXPECT_EQ(Sender, other);
    other->AddLayer(u"Ground", 5);
    other->AddLayer(u"Roof", 5);
  };
  other->Loaded();
  EXPECT_EQ(other->LayerCount(), 2);
  EXPECT_EQ(other->LayerNumberToName(2), u"Roof");
  EXPECT_EQ(other->ActiveLayer(), 1);

  auto* designed = new TLayerModule(Form.get());
  // In design mode Loaded makes no layer at all, not even the default one.
  designed->SetDesigning(true);
  designed->Loaded();
  EXPECT_EQ(designed->LayerCount(), 0);
}

TEST_F(LayerModuleTest, LayerLookUpsByNumberNameAndPointer) {
  // An empty name gets the default name from the layer's number; a given name is kept as is, so
  // "roof" and "Roof" both exist.
  Store->AddLayer(u"", 10);
  Store->AddLayer(u"roof", 10);
  Store->AddLayer(u"Roof", 10);
  EXPECT_EQ(LayerNames(), (std::vector<String>{u"Layer_1", u"Layer_2", u"roof", u"Roof"}));
  EXPECT_EQ(Store->LayerNameToNumber(u"Roof"), 4);  // case-sensitive
  EXPECT_EQ(Store->LayerNameToNumber(u"ROOF"), -1);
  EXPECT_EQ(Store->LayerByName(u"missing"), nullptr);
  EXPECT_EQ(Store->LayerNumber(Store->LayerByName(u"roof")), 3);
  TvxLayer foreign(u"roof", 0);
  // A layer that does not belong to the module gets number 0, which no valid 1-based number takes.
  EXPECT_EQ(Store->LayerNumber(&foreign), 0);
  // Zero, a negative number and one past the last layer all throw instead of being clamped.
  for (std::int32_t bad : {0, -1, 5}) {
    EXPECT_THROW(Store->LayerByNumber(bad), vx::plat::EListError) << bad;
    EXPECT_THROW(Store->LayerNumberToName(bad), vx::plat::EListError) << bad;
    EXPECT_THROW(Store->ObjectAt(0, bad), vx::plat::EListError) << bad;
  }
  EXPECT_THROW(Store->ObjectAt(0, 1), vx::plat::EListError);  // an empty layer
}

TEST_F(LayerModuleTest, SetActiveLayerIgnoresNumbersOutsideTheLayers) {
  MakeLayers(3);
  ActiveChanges = 0;
  // Out-of-range numbers leave the active layer as it was and fire no change.
  for (std::int32_t bad : {0, -2, 4}) Store->SetActiveLayer(bad);
  EXPECT_EQ(Store->ActiveLayer(), 1);
  EXPECT_EQ(ActiveChanges, 0);
  Store->SetActiveLayer(3);
  EXPECT_EQ(Store->ActiveLayer(), 3);
  EXPECT_EQ(ActiveChanges, 1);
  // ActivateLayer also accepts a layer pointer, and the menu tests pass it a menu item.
  Store->ActivateLayer(Store->LayerByNumber(2));
  EXPECT_EQ(Store->ActiveLayer(), 2);
}

TEST_F(LayerModuleTest, AddBeyondTheLayersMakesTheMissingOnesWithTheModuleCapacity) {
  Store->SetCapacity(7);
  // Adding to layer 3 while only layer 1 exists makes layers 2 and 3, each with the module
  // capacity of 7.
  TTestObj* obj = Make(Creators[0], 10, 10, 3);
  EXPECT_EQ(LayerNames(), (std::vector<String>{u"Layer_1", u"Layer_2", u"Layer_3"}));
  EXPECT_EQ(Store->LayerByNumber(2)->Capacity(), 7);
  // IndexOf gives the position within the layer and the layer number.
  EXPECT_EQ(Store->IndexOf(obj), (TObjIndex{0, 3}));
  Store->SetActiveLayer(2);
  // Layer 0 here means the active layer, which is now 2.
  TTestObj* active = Make(Creators[0], 10, 10, 0);
  EXPECT_EQ(Store->IndexOf(active), (TObjIndex{0, 2}));
  TTestObj stranger(Creators[0]);
  // An object outside the store gets index -1; the layer part here is 3.
  EXPECT_EQ(Store->IndexOf(&stranger), (TObjIndex{-1, 3}));
}

TEST_F(LayerModuleTest, AnObjectAddedBeforeAnyLayerExistsGetsOne) {
  auto* bare = new TLayerModule(Form.get());  // never loaded
  auto* obj = static_cast<TTestObj*>(Creators[0]->CreateObject());
  // Add on a module that has no layers yet makes the first layer instead of failing.
  bare->Add(obj, 0);
  EXPECT_EQ(bare->LayerCount(), 1);
  EXPECT_EQ(bare->IndexOf(obj), (TObjIndex{0, 1}));
}

// One row of the removal table; Names, ActiveAfter and ActiveName describe the state after the
// removal.
struct RemoveCase {
  const char* What;
  std::int32_t Active;            // before
  std::int32_t Removed;           // layer number removed
  std::vector<String> Names;      // afterwards
  std::int32_t ActiveAfter;
  String ActiveName;
  bool ChangeFired;
};

TEST_F(LayerModuleTest, RemoveLayerKeepsTheActiveNumberValid) {
  // Row two: with layer 2 active, removing layer 1 keeps the number 2, which now names Layer_3, so
  // the active layer changes and the handler fires. Row three: with the last layer active,
  // removing layer 1 gives number 2, still Layer_3, so nothing fires.
  const RemoveCase cases[] = {
      {"the active layer goes", 2, 2, {u"Layer_1", u"Layer_3"}, 1, u"Layer_1", true},
      {"a layer below the active one goes", 2, 1, {u"Layer_2", u"Layer_3"}, 2, u"Layer_3", true},
      {"below the active last layer", 3, 1, {u"Layer_2", u"Layer_3"}, 2, u"Layer_3", false},
      {"a layer above the active one goes", 1, 3, {u"Layer_1", u"Layer_2"}, 1, u"Layer_1", false},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.What);
    while (Store->LayerCount() > 1) Store->RemoveLayer(Store->LayerByNumber(Store->LayerCount()));
    // After row two the surviving first layer is named Layer_2, so it is renamed to give every row
    // the same three names.
    Store->LayerByNumber(1)->SetName(u"Layer_1");
    MakeLayers(3);
    Store->SetActiveLayer(c.Active);
    ActiveChanges = 0;
    Store->RemoveLayer(Store->LayerByNumber(c.Removed));
    EXPECT_EQ(LayerNames(), c.Names);
    EXPECT_EQ(Store->ActiveLayer(), c.ActiveAfter);
    EXPECT_EQ(Store->LayerNumberToName(Store->ActiveLayer()), c.ActiveName);
    EXPECT_EQ(ActiveChanges > 0, c.ChangeFired);
  }
}

TEST_F(LayerModuleTest, TheOnlyLayerAndUnremovableLayersStay) {
  // The only remaining layer is never removed.
  Store->RemoveLayer(Store->LayerByNumber(1));
  EXPECT_EQ(Store->LayerCount(), 1);
  MakeLayers(2);
  // lsDontRemove in the layer state blocks removal.
  Store->LayerByNumber(2)->State.Include(lsDontRemove);
  Store->RemoveLayer(Store->LayerByNumber(2));
  EXPECT_EQ(Store->LayerCount(), 2);
  TvxLayer foreign(u"x", 0);
  // A layer from outside the module is ignored.
  Store->RemoveLayer(&foreign);
  EXPECT_EQ(Store->LayerCount(), 2);
}

TEST_F(LayerModuleTest, RemovingALayerFreesItsObjectsAndWhatHangsOnThemElsewhere) {
  MakeLayers(3);
  TTestObj* master = Make(Creators[0], 10, 10, 2);
  TTestObj* stays = Make(Creators[0], 100, 100, 2);
  TTestObj* slave = MakeSlave(Creators[1], master, 1);
  TTestObj* slaveOfSlave = MakeSlave(Creators[1], slave, 3);
  TTestObj* free = Make(Creators[2], 50, 50, 1);
  Store->LayerByNumber(3)->SetVisible(false);  // hidden layers are reached too
  Store->Select(stays);
  Store->Select(free);
  Box->SetMouseFnd(master);
  // This frees the two objects of layer 2, the slave on layer 1 and that slave's own slave on
  // hidden layer 3; only free survives with its selection, and the box's MouseFnd pointer to the
  // freed master is cleared.
  Store->RemoveLayer(Store->LayerByNumber(2));
  EXPECT_EQ(Objects(1), (std::vector<TvxObject*>{free}));
  // The former layer 3 is now number 2, so this checks that the hidden layer lost its slave.
  EXPECT_TRUE(Objects(2).empty());
  EXPECT_EQ(Instances(), 1);
  EXPECT_EQ(Store->MarkCase()->Count(), 1);
  EXPECT_EQ(Store->MarkCase()->GetItems(0), free);
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  (void)slaveOfSlave;
}

// --- counts, limits, iteration -----------------------------------------------------------

TEST_F(LayerModuleTest, EmptyLayersGiveTheMaxCoordLimits) {
  MakeLayers(3);
  // With no objects the limits are inverted: the minimum sits at 32767 and the maximum at -32767.
  EXPECT_EQ(Store->GetLimits(), LimRec(32767, 32767, -32767, -32767));
  EXPECT_EQ(Store->GetMaxX(), -32767);
  EXPECT_EQ(Store->GetminY(), 32767);
}

TEST_F(LayerModuleTest, HiddenLayersAreLeftOutOfCountsLimitsAndIterationButNotOfLinks) {
  MakeLayers(2);
  TTestObj* shown = Make(Creators[0], 10, 10, 1);
  TTestObj* hidden = Make(Creators[0], 1000, 1000, 2);
  // The limits are taken before layer 2 is hidden, so the module limits afterwards can be compared
  // with those of layer 1 alone.
  const TLimRec shownLimits = Store->LayerByNumber(1)->GetLimits();
  Store->LayerByNumber(2)->SetVisible(false);

  EXPECT_EQ(Store->GetCount(), 1);
  EXPECT_FALSE(Store->Empty());
  EXPECT_EQ(Store->GetLimits(), shownLimits);
  std::vector<TvxObject*> seen;
  Store->AllObjects([&](TvxObject* Obj, void*) { seen.push_back(Obj); }, nullptr);
  Store->AllObjectsBack([&](TvxObject* Obj, void*) { seen.push_back(Obj); }, nullptr);
  // Each pass, forward and backward, sees only the object on the visible layer.
  EXPECT_EQ(seen, (std::vector<TvxObject*>{shown, shown}));

  // dmNeedAll lets one pass reach them, in both directions, and is cleared by it.
  seen.clear();
  Store->State.Include(dmNeedAll);
  Store->AllObjectsBack([&](TvxObject* Obj, void*) { seen.push_back(Obj); }, nullptr);
  // The backward pass runs from the last layer to the first.
  EXPECT_EQ(seen, (std::vector<TvxObject*>{hidden, shown}));
  EXPECT_FALSE(Store->State.Contains(dmNeedAll));

  // FindObject looks an object up by class number and ID and reaches hidden layers without
  // dmNeedAll.
  EXPECT_EQ(Store->FindObject(TContype{static_cast<std::int16_t>(hidden->ClassNr()), hidden->GetObjID()}), hidden);
  // A deletion reaches a slave on a hidden layer through CheckLinks.
  TTestObj* hiddenSlave = MakeSlave(Creators[1], shown, 2);
  Store->Select(shown);
  // Deleting the selected master also frees its slave on hidden layer 2, leaving only the hidden
  // free object, the one instance counted.
  Store->DeleteObjects();
  EXPECT_TRUE(Objects(1).empty());
  EXPECT_EQ(Objects(2), (std::vector<TvxObject*>{hidden}));
  EXPECT_EQ(Instances(), 1);
  (void)hiddenSlave;
}

TEST_F(LayerModuleTest, ASlaveWhoseMasterStaysOnAnotherLayerStays) {
  MakeLayers(2);
  TTestObj* master = Make(Creators[0], 10, 10, 1);
  TTestObj* slave = MakeSlave(Creators[1], master, 2);
  int deletions = 0;
  Store->OnDeleteObjects = [&](vx::plat::TObject*) { ++deletions; };
  Store->Select(slave);
  // Only the slave is selected while its master stays on layer 1, so nothing is deleted: the slave
  // stays, no deletion event fires and the selection is emptied.
  Store->DeleteObjects();
  EXPECT_EQ(Objects(2), (std::vector<TvxObject*>{slave}));
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
}

TEST_F(LayerModuleTest, ACreatorLeavingTheFormTakesItsObjectsFromHiddenLayersToo) {
  MakeLayers(2);
  Make(Creators[0], 10, 10, 1);
  TTestObj* doomed = Make(Creators[1], 20, 20, 2);
  MakeSlave(Creators[2], doomed, 1);
  Store->LayerByNumber(2)->SetVisible(false);
  // Freeing the creator frees its object on hidden layer 2 and, with it, the slave Creators[2]
  // made on layer 1; the first object on layer 1 stays.
  vx::plat::Free(Creators[1]);
  // The entry is cleared so the fixture's array holds no freed creator.
  Creators[1] = nullptr;
  EXPECT_EQ(Objects(1).size(), 1u);
  EXPECT_TRUE(Objects(2).empty());
}

TEST_F(LayerModuleTest, ClearFreesTheObjectsAndKeepsTheLayers) {
  MakeLayers(2);
  Make(Creators[0], 10, 10, 1);
  Make(Creators[0], 10, 10, 2);
  Store->LayerByNumber(2)->SetVisible(false);
  // Clear frees the objects on visible and hidden layers alike and resets every counter to zero
  // and the layer limits to the empty values, but keeps the layers.
  Store->Clear();
  EXPECT_EQ(Store->LayerCount(), 2);
  EXPECT_TRUE(Store->Empty());
  EXPECT_EQ(Instances(), 0);
  EXPECT_EQ(Store->Counters(), (TCounters{0}));
  EXPECT_EQ(Store->LayerByNumber(1)->GetLimits(),
            LimRec(TvxLayer::EmptyMin, TvxLayer::EmptyMin, TvxLayer::EmptyMax, TvxLayer::EmptyMax));
}

TEST_F(LayerModuleTest, CheckLimitsResetsOnlyTheLayerHoldingTheObject) {
  MakeLayers(2);
  TTestObj* edge = Make(Creators[0], 10, 10, 2);
  Make(Creators[0], 0, 0, 1);
  // Only layer 2, which holds edge, is marked for a new limits computation.
  Store->CheckLimits(edge, false);
  EXPECT_TRUE(Store->LayerByNumber(2)->State.Contains(lsNewLimits));
  EXPECT_FALSE(Store->LayerByNumber(1)->State.Contains(lsNewLimits));
  // The next pass over the objects recomputes the marked layer, so its limits become edge's
  // extent.
  Store->AllObjects([](TvxObject*, void*) {}, nullptr);
  EXPECT_EQ(Store->LayerByNumber(2)->GetLimits(), edge->GetMaxLimits());
}

// --- searches -------------------------------------------------------------------------------

// Three layers of two objects each.
class LayerSearchTest : public LayerModuleTest {
protected:
  void SetUp() override {
    LayerModuleTest::SetUp();
    MakeLayers(3);
    // Each layer gets two objects at (10*layer, 10*i); All holds them in layer order, so All[2k]
    // and All[2k+1] lie on layer k+1.
    for (std::int32_t layer = 1; layer <= 3; ++layer)
      for (int i = 0; i < 2; ++i) All.push_back(Make(Creators[0], 10 * layer, 10 * i, layer));
  }
  // A search function that counts its calls per object and matches Wanted.
  TFirstObjectFunc Probe(std::vector<TvxObject*> Wanted = {}) {
    // Wanted is captured by value, so the function stays usable after Probe returns.
    return [this, Wanted](TvxObject* Obj, void*) {
      ++Tested[Obj];
      return std::find(Wanted.begin(), Wanted.end(), Obj) != Wanted.end();
    };
  }
  void ExpectEachTestedOnce() {
    EXPECT_EQ(Tested.size(), All.size());
    // Every object on every layer, hidden ones included, must be tested exactly once.
    for (const auto& [obj, n] : Tested) EXPECT_EQ(n, 1);
  }
  std::vector<TvxObject*> All;
  std::map<TvxObject*, int> Tested;
};

TEST_F(LayerSearchTest, UnderNeedAllAMissVisitsEveryLayerOnceFromAnyStart) {
  struct Case {
    const char* What;
    bool Backward;
    std::int32_t StartLayer;
  } const cases[] = {{"last from the last layer", true, 3}, {"first from layer 1", false, 1},
                     {"first from layer 2", false, 2}, {"last from layer 1", true, 1}};
  // Layer 2 is hidden so that each row also shows dmNeedAll reaching it.
  Store->LayerByNumber(2)->SetVisible(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Tested.clear();
    // The start index sets where the search begins; after a miss it goes back to {0, 0} and
    // dmNeedAll is cleared.
    Store->StartIndex() = TObjIndex{1, c.StartLayer};
    Store->State.Include(dmNeedAll);
    TvxObject* found = c.Backward ? Store->LastObjectWith(Probe(), nullptr) : Store->FirstObjectWith(Probe(), nullptr);
    EXPECT_EQ(found, nullptr);
    ExpectEachTestedOnce();
    EXPECT_EQ(Store->StartIndex(), (TObjIndex{0, 0}));
    EXPECT_FALSE(Store->State.Contains(dmNeedAll));
  }
}

TEST_F(LayerSearchTest, ASingleLayerIsSearchedOnce) {
  while (Store->LayerCount() > 1) Store->RemoveLayer(Store->LayerByNumber(2));
  // Only layer 1 remains, and the circular search must not wrap back onto it a second time.
  All = Objects(1);
  for (bool backward : {false, true}) {
    Tested.clear();
    Store->StartIndex() = TObjIndex{1, 1};
    Store->State.Include(dmNeedAll);
    backward ? Store->LastObjectWith(Probe(), nullptr) : Store->FirstObjectWith(Probe(), nullptr);
    ExpectEachTestedOnce();
  }
}

TEST_F(LayerSearchTest, TheOtherLayersFollowInCircularOrderOnlyUnderNeedAll) {
  // Matches on layers 1 and 3, searched from layer 2.
  const std::vector<TvxObject*> wanted{All[1], All[4]};
  struct Case {
    const char* What;
    bool Backward;
    bool NeedAll;
    TObjIndex Expected;
  } const cases[] = {{"forward goes on to layer 3", false, true, {0, 3}},
                     {"backward goes on to layer 1", true, true, {1, 1}},
                     {"without dmNeedAll only the start layer", false, false, {-1, 0}},
                     {"backward without dmNeedAll", true, false, {-1, 0}}};
  // From layer 2, index 0: forward finds nothing there, moves to layer 3 and hits All[4] at index
  // 0; backward moves to layer 1 and hits All[1] at index 1. Without dmNeedAll the search ends on
  // layer 2 with {-1, 0}.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each search clears dmNeedAll, so only the rows that set it search past the start layer.
    Store->StartIndex() = TObjIndex{0, 2};
    if (c.NeedAll) Store->State.Include(dmNeedAll);
    const TObjIndex found =
        c.Backward ? Store->LastIndexWith(Probe(wanted), nullptr) : Store->FirstIndexWith(Probe(wanted), nullptr);
    EXPECT_EQ(found, c.Expected);
  }
}

TEST_F(LayerSearchTest, WithoutAStartLayerHiddenLayersAreSkippedUnlessNeedAll) {
  Store->LayerByNumber(1)->SetVisible(false);
  // Without dmNeedAll the hidden layer 1 is skipped, so the first hit is All[3] at index 1 of
  // layer 2.
  EXPECT_EQ(Store->FirstIndexWith(Probe({All[0], All[3]}), nullptr), (TObjIndex{1, 2}));
  // Searching backward from layer 3 also reaches All[3] first.
  EXPECT_EQ(Store->LastObjectWith(Probe({All[0], All[3]}), nullptr), All[3]);
  Store->State.Include(dmNeedAll);
  // With dmNeedAll the hidden layer 1 is searched and All[0] is found at its index 0.
  EXPECT_EQ(Store->FirstIndexWith(Probe({All[0], All[3]}), nullptr), (TObjIndex{0, 1}));
}

// --- front and back ---------------------------------------------------------------------------

TEST_F(LayerModuleTest, ObjectsMoveWithinTheirLayerAndOtherItemsAreRefused) {
  MakeLayers(2);
  TTestObj* a = Make(Creators[0], 0, 0, 2);
  TTestObj* b = Make(Creators[0], 0, 0, 2);
  // The front is the end of the layer's list: BringToFront returns a's new index 1, and SendToBack
  // returns 0.
  EXPECT_EQ(Store->BringToFront(a, false), 1);
  EXPECT_EQ(Objects(2), (std::vector<TvxObject*>{b, a}));
  EXPECT_EQ(Store->SendToBack(a, false), 0);
  EXPECT_EQ(Objects(2), (std::vector<TvxObject*>{a, b}));
  TTestObj stranger(Creators[0]);
  TvxLayer foreign(u"x", 0);
  // An object outside the store, a layer from outside the module and a creator all give -1.
  EXPECT_EQ(Store->BringToFront(&stranger, false), -1);
  EXPECT_EQ(Store->SendToBack(&foreign, false), -1);
  EXPECT_EQ(Store->BringToFront(Creators[0], false), -1);
}

// --- menus ------------------------------------------------------------------------------------

class LayerMenuTest : public LayerModuleTest {
protected:
  void SetUp() override {
    LayerModuleTest::SetUp();
    MakeLayers(3);
    // Layer 2 is hidden and layer 3 active, so the two menus show different checks.
    Store->LayerByNumber(2)->SetVisible(false);
    Store->SetActiveLayer(3);
    Visible = NewMenu();
    Active = NewMenu();
    // Setting a menu fills it with one item per existing layer.
    Store->SetVisibleMenu(Visible);
    Store->SetActiveMenu(Active);
  }
  TMenuItem* Visible = nullptr;
  TMenuItem* Active = nullptr;
};

TEST_F(LayerMenuTest, MenusGetOneItemPerLayer) {
  const std::vector<String> names{u"Layer_1", u"Layer_2", u"Layer_3"};
  EXPECT_EQ(Captions(Visible), names);
  // Visibility items are checked for each visible layer, active-layer items only for the active
  // one.
  EXPECT_EQ(Checks(Visible), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(Captions(Active), names);
  EXPECT_EQ(Checks(Active), (std::vector<bool>{false, false, true}));
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Active->Items(i)->RadioItem());
    // The active-layer items share one radio group and are owned by the module.
    EXPECT_EQ(Active->Items(i)->GroupIndex(), 9);
    EXPECT_EQ(Active->Items(i)->Owner(), Store);
  }
}

TEST_F(LayerMenuTest, ClickingItemsSwitchesVisibilityAndTheActiveLayer) {
  // Clicking a visibility item toggles its layer and its check mark.
  Visible->Items(1)->Click();
  EXPECT_TRUE(Store->LayerByNumber(2)->GetVisible());
  EXPECT_TRUE(Visible->Items(1)->Checked());
  Visible->Items(0)->Click();
  EXPECT_FALSE(Store->LayerByNumber(1)->GetVisible());
  EXPECT_FALSE(Visible->Items(0)->Checked());

  // Clicking an active-layer item activates that layer and moves the radio check.
  Active->Items(1)->Click();
  EXPECT_EQ(Store->ActiveLayer(), 2);
  EXPECT_EQ(Checks(Active), (std::vector<bool>{false, true, false}));
}

TEST_F(LayerMenuTest, AddAndRemoveKeepTheItemsInStep) {
  // A new layer adds an item at the end of both menus.
  Store->AddLayer(u"Roof", 5);
  EXPECT_EQ(Captions(Visible).back(), u"Roof");
  EXPECT_EQ(Captions(Active).back(), u"Roof");
  // Removing the active layer 3 makes layer 1 active and checks its item.
  Store->RemoveLayer(Store->LayerByNumber(3));  // the active one
  const std::vector<String> left{u"Layer_1", u"Layer_2", u"Roof"};
  EXPECT_EQ(Captions(Visible), left);
  EXPECT_EQ(Captions(Active), left);
  EXPECT_EQ(Checks(Active), (std::vector<bool>{true, false, false}));
  // A layer below the active one goes: the active number now names "Roof".
  Store->SetActiveLayer(2);
  Store->RemoveLayer(Store->LayerByNumber(1));
  EXPECT_EQ(Store->LayerNumberToName(Store->ActiveLayer()), u"Roof");
  EXPECT_EQ(Checks(Active), (std::vector<bool>{false, true}));
}

TEST_F(LayerMenuTest, MovingLayersReordersTheItemsAndKeepsTheActiveLayer) {
  TvxLayer* first = Store->LayerByNumber(1);
  TvxLayer* active = Store->LayerByNumber(3);
  // Bringing layer 1 to the front moves it to the end of the list, 0-based position 2, and the
  // items of both menus follow.
  EXPECT_EQ(Store->BringToFront(first, false), 2);
  EXPECT_EQ(Captions(Visible), (std::vector<String>{u"Layer_2", u"Layer_3", u"Layer_1"}));
  EXPECT_EQ(Checks(Visible), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(Captions(Active), (std::vector<String>{u"Layer_2", u"Layer_3", u"Layer_1"}));
  // The active layer stays the same layer: Layer_3, once number 3, is now number 2.
  EXPECT_EQ(Store->LayerByNumber(Store->ActiveLayer()), active);
  // Sending it to the back makes it number 1, and the active number follows it there.
  EXPECT_EQ(Store->SendToBack(active, false), 0);
  EXPECT_EQ(Captions(Visible), (std::vector<String>{u"Layer_3", u"Layer_2", u"Layer_1"}));
  EXPECT_EQ(Store->ActiveLayer(), 1);
  EXPECT_EQ(Checks(Active), (std::vector<bool>{true, false, false}));
}

TEST_F(LayerMenuTest, CaptionsMatchWithOrWithoutTheAccelerator) {
  // Items added from outside the module carry the accelerator sign in their captions.
  auto hostItem = [this](TMenuItem* Menu, const String& Caption) {
    auto* item = new TMenuItem(Form.get());
    item->SetCaption(Caption);
    Menu->Add(item);
    return item;
  };
  hostItem(Active, u"&Layer_2");
  hostItem(Visible, u"&Layer_2");
  Store->SetActiveLayer(2);
  // The outside "&Layer_2" item matches layer 2 by caption and is checked along with it.
  EXPECT_EQ(Checks(Active), (std::vector<bool>{false, true, false, true}));
  // ActivateLayer also takes a menu item and finds the layer by the caption with the accelerator
  // sign left out.
  Store->ActivateLayer(hostItem(Active, u"L&ayer_1"));
  EXPECT_EQ(Store->ActiveLayer(), 1);
  // Removing layer 2 drops its own items and the outside "&Layer_2" ones, while "L&ayer_1" stays.
  Store->RemoveLayer(Store->LayerByNumber(2));
  EXPECT_EQ(Captions(Active), (std::vector<String>{u"Layer_1", u"Layer_3", u"L&ayer_1"}));
  EXPECT_EQ(Captions(Visible), (std::vector<String>{u"Layer_1", u"Layer_3"}));
}

TEST_F(LayerMenuTest, ALayerWithAnAmpersandInItsNameKeepsItsItems) {
  // Items for a name containing an ampersand are still matched: activation checks item 3, and
  // removal drops one item from each menu.
  Store->AddLayer(u"Fish & Chips", 5);
  Store->ActivateLayer(Active->Items(3));
  EXPECT_EQ(Store->ActiveLayer(), 4);
  EXPECT_TRUE(Active->Items(3)->Checked());
  Store->RemoveLayer(Store->LayerByNumber(4));
  EXPECT_EQ(Active->Count(), 3);
  EXPECT_EQ(Visible->Count(), 3);
}

TEST_F(LayerMenuTest, ARenamedLayerTakesItsVisibilityItemWithIt) {
  // The item switches the layer it was made for; a stale one would switch a freed layer.
  Store->LayerByNumber(2)->SetName(u"Renamed");
  Store->RemoveLayer(Store->LayerByNumber(2));
  EXPECT_EQ(Captions(Visible), (std::vector<String>{u"Layer_1", u"Layer_3"}));
  // Every remaining item switches an existing layer; layer 1 ends up hidden.
  for (std::int32_t i = 0; i < Visible->Count(); ++i) Visible->Items(i)->Click();
  EXPECT_FALSE(Store->LayerByNumber(1)->GetVisible());
}

TEST_F(LayerMenuTest, FreeingAMenuClearsTheReference) {
  // Deleting the menu makes the module drop its reference, so AddLayer no longer fills that menu.
  delete Visible;
  EXPECT_EQ(Store->MenuVisibleLay(), nullptr);
  Store->AddLayer(u"After", 5);  // no menu to fill any more
  EXPECT_EQ(Captions(Active).back(), u"After");
}

// --- the store data -----------------------------------------------------------------------------

class LayerStreamTest : public LayerModuleTest {
protected:
  void SetUp() override {
    LayerModuleTest::SetUp();
    MakeLayers(3);
    Store->LayerByNumber(2)->SetName(u"Hidden");
    Master = Make(Creators[0], 10, 20, 2);
    Make(Creators[1], -50, 5, 1);
    MakeSlave(Creators[2], Master, 3);
    // Layer 2 is hidden after its master is added, so the save covers a hidden layer holding a
    // master whose slave sits on layer 3.
    Store->LayerByNumber(2)->SetVisible(false);
  }
  vx::plat::TMemoryStream Save() {
    vx::plat::TMemoryStream s;
    Store->SaveToStream(&s);
    s.SetPosition(0);
    return s;
  }
  static vx::plat::TMemoryStream StreamOf(const std::vector<std::uint8_t>& Bytes) {
    vx::plat::TMemoryStream s;
    if (!Bytes.empty()) s.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    s.SetPosition(0);
    return s;
  }
  TTestObj* Master = nullptr;
};

TEST_F(LayerStreamTest, RoundTripRestoresHiddenLayersVisibleWithTheirLinks) {
  // The bytes are kept to show that saving again after the load gives the same stream.
  vx::plat::TMemoryStream saved = Save();
  const std::vector<std::uint8_t> bytes = saved.Bytes();
  // The active number, a new menu and a changed name are set before loading to show what loading
  // keeps and what it replaces.
  Store->SetActiveLayer(2);
  TMenuItem* visible = NewMenu();
  Store->SetVisibleMenu(visible);
  Store->LayerByNumber(1)->SetName(u"Old name");
  Store->Clear();
  EXPECT_TRUE(Store->LoadFromStream(&saved));

  // Names come from the stream, so "Old name" is replaced.
  EXPECT_EQ(LayerNames(), (std::vector<String>{u"Layer_1", u"Hidden", u"Layer_3"}));
  EXPECT_TRUE(Store->LayerByNumber(2)->GetVisible());
  EXPECT_EQ(Store->GetCount(), 3);
  auto* slave = Objects(3).at(0);
  EXPECT_EQ(slave->GetMaster(), Objects(2).at(0));
  // The slave is linked back to its master, and isConnect is not left set after loading.
  EXPECT_FALSE(slave->State.Contains(isConnect));
  // The active number set before loading is kept.
  EXPECT_EQ(Store->ActiveLayer(), 2);
  EXPECT_EQ(Captions(visible), (std::vector<String>{u"Layer_1", u"Hidden", u"Layer_3"}));
  EXPECT_EQ(Checks(visible), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(Save().Bytes(), bytes);
}

TEST_F(LayerStreamTest, LayersMarkedDontSaveAreLeftOut) {
  Store->LayerByNumber(2)->State.Include(lsDontSave);
  vx::plat::TMemoryStream saved = Save();
  const std::vector<std::uint8_t> bytes = saved.Bytes();
  // The counters block takes 2 bytes plus 2 per counter, and the 4-byte layer count follows it.
  const std::size_t counters = 2 + 2 * Store->Counters().size();
  ASSERT_GT(bytes.size(), counters + 4);
  // Only two layers are written, so the count has 2 in its low byte and zeros above.
  EXPECT_EQ(bytes[counters], 2);
  EXPECT_EQ(bytes[counters + 1] | bytes[counters + 2] | bytes[counters + 3], 0);
  // Layer 3 is active before loading; with two layers loaded it becomes the last one.
  Store->SetActiveLayer(3);
  EXPECT_TRUE(Store->LoadFromStream(&saved));
  EXPECT_EQ(LayerNames(), (std::vector<String>{u"Layer_1", u"Layer_3"}));
  EXPECT_EQ(Store->ActiveLayer(), 2);  // the number was beyond the layers
  EXPECT_EQ(Store->GetCount(), 2);
}

TEST_F(LayerStreamTest, AHostileLayerCountIsRejectedBeforeAnyLayerIsMade) {
  const std::vector<TvxLayer*> layers{Store->LayerByNumber(1), Store->LayerByNumber(2), Store->LayerByNumber(3)};
  Store->Select(Master);
  Store->SetActiveLayer(2);
  const TCounters counters = Store->Counters();
  const std::vector<std::uint8_t> before = Save().Bytes();
  int layersMade = 0;
  // OnLayerSetClass runs for each layer being made, so a count of zero shows no layer was created.
  Store->OnLayerSetClass = [&](TLayerClass&) { ++layersMade; };
  const std::vector<std::vector<std::uint8_t>> hostile{
      {0, 0, 0xFF, 0xFF, 0xFF, 0x7F},                    // 2147483647 layers in no bytes
      {0, 0, 0x00, 0x00, 0x00, 0x80},                    // a negative count
      {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x80},        // three layers, room for one
      {0, 0, 0x40, 0x42, 0x0F, 0, 0, 0, 0, 0, 0x01, 0x80}};  // a million layers
  for (const auto& bytes : hostile) {
    vx::plat::TMemoryStream s = StreamOf(bytes);
    // Each hostile stream fails, and the layers, counters, selection and active number stay as
    // they were.
    EXPECT_FALSE(Store->LoadFromStream(&s));
    EXPECT_EQ(layersMade, 0);
    EXPECT_EQ(Store->LayerCount(), 3);
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(Store->LayerByNumber(i + 1), layers[i]);
    EXPECT_EQ(Store->Counters(), counters);
    EXPECT_TRUE(Master->GetSelected());
    EXPECT_EQ(Store->ActiveLayer(), 2);
  }
  Store->OnLayerSetClass = nullptr;
  // Saving afterwards still gives the original bytes, so nothing in the drawing changed.
  EXPECT_EQ(Save().Bytes(), before);
}

TEST_F(LayerStreamTest, EveryTruncationLeavesTheDrawingAndItsMenusUntouched) {
  const std::vector<std::uint8_t> bytes = Save().Bytes();
  TMenuItem* active = NewMenu();
  Store->SetActiveMenu(active);
  // The rename makes the current state differ from the saved bytes, so a partial load would show
  // up.
  Store->LayerByNumber(1)->SetName(u"Current");
  const std::vector<std::uint8_t> current = Save().Bytes();
  const std::vector<String> captions = Captions(active);
  // Every prefix shorter than the full stream must fail, from the empty one up to one byte short.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    vx::plat::TMemoryStream cut = StreamOf(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + length));
    EXPECT_FALSE(Store->LoadFromStream(&cut));
    EXPECT_EQ(Captions(active), captions);
  }
  EXPECT_EQ(Save().Bytes(), current);
  // The fixture's three objects are still alive after all the failed loads.
  EXPECT_EQ(Instances(), 3);
}

// --- properties and Assign ------------------------------------------------------------------------

TEST_F(LayerModuleTest, PublishesItsPropertiesAndTheMenusThroughTheirSetters) {
  // Each of these names must be published for the module's class.
  const auto& info = vx::plat::PublishedInfo(TLayerModule::StaticClass());
  for (const char* name : {"DrawForm", "UndoFunction", "UndoSteps", "OnBackup", "OnDeleteObjects", "OnSelectObject",
                           "OnUnselectObject", "OnMarkObject", "OnLayerSetClass", "OnCheckFileVersion",
                           "OnFileStream", "MenuVisibleLay", "MenuActiveLay", "Capacity", "OnInitLayers",
                           "OnChangeActiveLayer"})
    EXPECT_NE(info.FindProperty(name), nullptr) << name;
  const vx::plat::TPropInfo* capacity = info.FindProperty("Capacity");
  // Capacity defaults to 100 and is not stored while it has that value.
  EXPECT_EQ(capacity->GetOrdinal(*Store), 100);
  EXPECT_FALSE(capacity->IsStored(*Store));
  TMenuItem* menu = NewMenu();
  // Setting the menu through the property fills it like SetActiveMenu does: one checked item for
  // the single layer.
  info.FindProperty("MenuActiveLay")->SetComponent(*Store, menu);
  EXPECT_EQ(Store->MenuActiveLay(), menu);
  EXPECT_EQ(Captions(menu), (std::vector<String>{u"Layer_1"}));
  EXPECT_EQ(Checks(menu), (std::vector<bool>{true}));
}

TEST_F(LayerModuleTest, AssignCopiesCapacityMenusActiveNumberAndLayerEvents) {
  auto* other = new TLayerModule(Form.get());
  TMenuItem* menu = NewMenu();
  other->SetCapacity(12);
  other->SetVisibleMenu(menu);
  // Two layers give the active number 2 a layer to name in the other module.
  other->AddLayer(u"", 1);
  other->AddLayer(u"", 1);
  other->SetActiveLayer(2);
  int inits = 0;
  other->OnInitLayers = [&](vx::plat::TObject*) { ++inits; };
  // Store gets a second layer too, so the copied active number 2 is valid there.
  MakeLayers(2);
  Store->Assign(other);
  EXPECT_EQ(Store->Capacity(), 12u);
  EXPECT_EQ(Store->MenuVisibleLay(), menu);
  EXPECT_EQ(Store->ActiveLayer(), 2);
  ASSERT_TRUE(static_cast<bool>(Store->OnInitLayers));
  // The copied handler is the same one, so calling it on Store raises the counter set up for the
  // other module.
  Store->OnInitLayers(Store);
  EXPECT_EQ(inits, 1);
}

}  // namespace
}  // namespace vx::storetest
