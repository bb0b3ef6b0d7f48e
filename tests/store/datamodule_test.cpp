// TvxDataModule (and the TvxDataMod behaviour it inherits): counters,
// selection and its events, searches and links, limits, deletion with
// slaves, clearing, published properties, and the store data in streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/properties.h"
#include "store/datamodule.h"
#include "store_test_support.h"

namespace vx::storetest {
namespace {

// A layer subclass that exists only so that a changed layer class can be told apart by its
// StaticClass.
class TMyLayer : public TvxLayer {
  VX_DECLARE_CLASS(TMyLayer)
public:
  TMyLayer(const vx::plat::String& Name, std::int32_t Capacity) : TvxLayer(Name, Capacity) {}
};
VX_DEFINE_CLASS(TMyLayer, TvxLayer)

using DataModuleTest = StoreTest;

// --- counters ------------------------------------------------------------------------

TEST_F(DataModuleTest, IncCounterGrowsTheCountersAndNumbersFromOne) {
  // The counters start empty. IncCounter(5) grows them to six zero-filled entries and returns the
  // raised value. DecCounter returns the lowered value, and neither call shrinks the list.
  EXPECT_TRUE(Store->Counters().empty());
  EXPECT_EQ(Store->IncCounter(5), 1);
  EXPECT_EQ(Store->Counters(), (TCounters{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Store->IncCounter(5), 2);
  EXPECT_EQ(Store->IncCounter(2), 1);
  EXPECT_EQ(Store->DecCounter(5), 1);
  EXPECT_EQ(Store->Counters().size(), 6u);
}

// Counters are 16-bit: 65535 + 1 wraps to 0, and 0 - 1 wraps back to 65535.
TEST_F(DataModuleTest, CountersWrapAt16Bits) {
  Store->Counters() = TCounters{65535};
  EXPECT_EQ(Store->IncCounter(0), 0);
  EXPECT_EQ(Store->DecCounter(0), 65535);
}

// Only IncCounter grows the list. After IncCounter(1) there are two counters, so index 2 is out of
// range.
TEST_F(DataModuleTest, DecCounterOfAMissingCounterIsAListError) {
  Store->IncCounter(1);
  EXPECT_THROW(Store->DecCounter(2), vx::plat::EListError);
}

// Creator 0 numbers from its own counter and gets 1. Creators 1 and 2 both draw on counter 3, so
// they get 1 and then 2.
TEST_F(DataModuleTest, CreatorsSharingACounterShareOneSequence) {
  Creators[1]->FGenerator->FCounter = 3;
  Creators[2]->FGenerator->FCounter = 3;
  EXPECT_EQ(Make(Creators[0], 0, 0)->GetObjID(), 1);
  EXPECT_EQ(Make(Creators[1], 0, 0)->GetObjID(), 1);
  EXPECT_EQ(Make(Creators[2], 0, 0)->GetObjID(), 2);
}

// --- selection -----------------------------------------------------------------------

struct EventLog {
  // The handlers append their argument, so tests can check both how often each event fired and
  // whether it carried nil.
  std::vector<TvxObject*> Selected, Unselected, Marked;
};

class SelectionTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Store->OnSelectObject = [this](TvxObject* O) { Log.Selected.push_back(O); };
    Store->OnUnselectObject = [this](TvxObject* O) { Log.Unselected.push_back(O); };
    Store->OnMarkObject = [this](TvxObject* O) { Log.Marked.push_back(O); };
    // Three objects of creator 0, placed 30 units apart along x.
    for (int i = 0; i < 3; ++i) Objs.push_back(Make(Creators[0], 30 * i, 0));
  }
  EventLog Log;
  std::vector<TTestObj*> Objs;
};

// A second Select of an already selected object neither fires again nor adds it to MarkCase a
// second time.
TEST_F(SelectionTest, SelectingTwiceFiresOnceAndListsOnce) {
  Store->Select(Objs[1]);
  Store->Select(Objs[1]);
  EXPECT_EQ(Log.Selected, (std::vector<TvxObject*>{Objs[1]}));
  EXPECT_EQ(Store->MarkCase()->Count(), 1);
  EXPECT_TRUE(Objs[1]->GetSelected());
}

// UnSelect(nullptr) clears isSelected and isMarked on every object and empties MarkCase. It
// reports one event carrying nil rather than one per object. The expected rectangle has its
// minimums at the largest int and its maximums at the smallest, so it is empty.
TEST_F(SelectionTest, UnSelectNilFiresOnceWithNilAndClearsEverything) {
  for (TTestObj* o : Objs) Store->Mark(o);
  ASSERT_TRUE(Objs[0]->State.Contains(isMarked));
  Store->UnSelect(nullptr);
  EXPECT_EQ(Log.Unselected, (std::vector<TvxObject*>{nullptr}));
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
  for (TTestObj* o : Objs) {
    EXPECT_FALSE(o->State.Contains(isSelected));
    EXPECT_FALSE(o->State.Contains(isMarked));
  }
  // The marks' area was handed to the box and the rectangle emptied.
  EXPECT_EQ(Store->RestoreRect(), LimRec(2147483647, 2147483647, -2147483647, -2147483647));
}

// Unselecting one object removes only that one from MarkCase and fires with that object.
TEST_F(SelectionTest, UnSelectOneObjectLeavesTheOthersSelected) {
  Store->Select(Objs[0]);
  Store->Select(Objs[2]);
  Store->UnSelect(Objs[0]);
  EXPECT_EQ(Log.Unselected, (std::vector<TvxObject*>{Objs[0]}));
  EXPECT_EQ(Store->MarkCase()->Count(), 1);
  EXPECT_EQ(Store->MarkCase()->GetItems(0), Objs[2]);
  EXPECT_FALSE(Objs[0]->GetSelected());
}

TEST_F(SelectionTest, MarkNilMarksEverySelectedObjectAndFiresOnceWithNil) {
  for (TTestObj* o : Objs) Store->Select(o);
  Store->Mark(nullptr);
  EXPECT_EQ(Log.Marked, (std::vector<TvxObject*>{nullptr}));
  for (TTestObj* o : Objs) EXPECT_TRUE(o->State.Contains(isMarked));
}

// Mark on an unselected object first selects it, firing OnSelectObject, and then fires
// OnMarkObject for it alone.
TEST_F(SelectionTest, MarkOneObjectSelectsAndMarksIt) {
  Store->Mark(Objs[1]);
  EXPECT_EQ(Log.Selected, (std::vector<TvxObject*>{Objs[1]}));
  EXPECT_EQ(Log.Marked, (std::vector<TvxObject*>{Objs[1]}));
  EXPECT_TRUE(Objs[1]->State.Contains(isMarked));
  EXPECT_FALSE(Objs[0]->State.Contains(isMarked));
}

// Select(nullptr) sets isSelected again on the objects already in MarkCase and fires no event.
TEST_F(SelectionTest, SelectNilFlagsTheListedObjectsWithoutEvents) {
  Store->Select(Objs[0]);
  Objs[0]->State.Exclude(isSelected);
  Log.Selected.clear();
  Store->Select(nullptr);
  EXPECT_TRUE(Objs[0]->GetSelected());
  EXPECT_TRUE(Log.Selected.empty());
}

// --- undo options ---------------------------------------------------------------------

TEST_F(DataModuleTest, SetUndoFunctionKeepsUndoStepsInStep) {
  // Shows the rule for undo steps. Turning undo on from nothing with 0 steps makes 1, while steps
  // already set stay. Turning it off makes 0. Setting the value the store already has leaves the
  // steps as they are, even at 0.
  struct Case {
    std::int32_t StepsBefore;
    TUndo Before, Value;
    std::int32_t StepsAfter;
  };
  const Case cases[] = {
      {0, {}, {unMove}, 1},
      {4, {}, {unMove}, 4},
      {3, {unMove}, {}, 0},
      {3, {unMove}, {unMove}, 3},  // the same value changes nothing
      {0, {unDelete}, {unDelete}, 0},
  };
  for (const Case& c : cases) {
    Store->SetUndoFunction(c.Before);
    Store->SetUndoSteps(c.StepsBefore);
    Store->SetUndoFunction(c.Value);
    EXPECT_EQ(Store->UndoFunction(), c.Value);
    EXPECT_EQ(Store->UndoSteps(), c.StepsAfter);
  }
  // None of these changes creates an undo manager or backup memory.
  EXPECT_EQ(Store->UndoManager(), nullptr);
  EXPECT_EQ(Store->GetBackupMem(), nullptr);
}

// --- limits, extent, restore rectangle ------------------------------------------------

TEST_F(DataModuleTest, RangeChangedAndCompareLimits) {
  // The single 100 by 50 object at the origin gives an extent of 106 by 56. A restore rectangle
  // inside the limits is no range change. One reaching y = 60, past those limits, is.
  Make(Creators[0], 0, 0, 100, 50);
  EXPECT_TRUE(Store->CompareLimits(Store->GetLimits()));
  EXPECT_FALSE(Store->CompareLimits(LimRec(0, 0, 0, 0)));
  Store->InitRestoreRect();
  EXPECT_FALSE(Store->RangeChanged());
  Store->RestoreRect() = LimRec(10, 10, 20, 20);
  EXPECT_FALSE(Store->RangeChanged());
  Store->RestoreRect() = LimRec(10, 10, 20, 60);
  EXPECT_TRUE(Store->RangeChanged());
  EXPECT_EQ(Store->GetExtent(), (TCoordPnt{106, 56}));
}

// Checking an object well inside the limits leaves lsNewLimits clear. Checking one on their edge
// sets it. The next full iteration rebuilds the same limits and clears the flag again.
TEST_F(DataModuleTest, CheckLimitsOfAnObjectOnTheEdgeResetsAndTheNextIterationRebuilds) {
  Make(Creators[0], 0, 0, 100, 50);
  TTestObj* inner = Make(Creators[0], 10, 10);
  const TLimRec limits = Store->GetLimits();
  Store->CheckLimits(inner, false);
  EXPECT_FALSE(Store->ObjCase()->State.Contains(lsNewLimits));
  TTestObj* edge = static_cast<TTestObj*>(Store->ObjectAt(0, 0));
  Store->CheckLimits(edge, false);
  EXPECT_TRUE(Store->ObjCase()->State.Contains(lsNewLimits));
  Store->AllObjects([](TvxObject*, void*) {}, nullptr);
  EXPECT_EQ(Store->GetLimits(), limits);
  EXPECT_FALSE(Store->ObjCase()->State.Contains(lsNewLimits));
}

// --- searches and links -----------------------------------------------------------------

TEST_F(DataModuleTest, ObjectAtIgnoresTheLayerAndIndexOfReportsLayerZero) {
  // ObjectAt ignores its layer argument, so layer 5 still yields object 0. Indices outside the
  // list give nil, and IndexOf reports -1 for an object not in the store.
  TTestObj* a = Make(Creators[0], 0, 0);
  TTestObj* b = Make(Creators[0], 0, 0);
  EXPECT_EQ(Store->ObjectAt(0, 5), a);
  EXPECT_EQ(Store->ObjectAt(2, 0), nullptr);
  EXPECT_EQ(Store->ObjectAt(-1, 0), nullptr);
  EXPECT_EQ(Store->IndexOf(b), (TObjIndex{1, 0}));
  std::unique_ptr<TvxObject> stranger(Creators[0]->CreateObject());
  EXPECT_EQ(Store->IndexOf(stranger.get()), (TObjIndex{-1, 0}));
}

// The search starts at index 2, wraps and finds index 0. It then sets StartIndex back to {0, 0}
// and sets dmNeedAll. A creator number that differs finds nothing even when the object number
// exists.
TEST_F(DataModuleTest, FindObjectMatchesCreatorNumberAndObjectNumberFromAnyStart) {
  TTestObj* first = Make(Creators[1], 0, 0);  // ObjID 1 of counter 0
  Make(Creators[0], 0, 0);
  TTestObj* other = Make(Creators[1], 0, 0);
  Store->StartIndex() = TObjIndex{2, 0};
  EXPECT_EQ(Store->FindObject(TContype{Creators[1]->GetID(), first->GetObjID(), 0}), first);
  EXPECT_EQ(Store->StartIndex(), (TObjIndex{0, 0}));
  EXPECT_TRUE(Store->State.Contains(dmNeedAll));
  EXPECT_EQ(Store->FindObject(TContype{Creators[1]->GetID(), other->GetObjID(), 0}), other);
  EXPECT_EQ(Store->FindObject(TContype{Creators[2]->GetID(), first->GetObjID(), 0}), nullptr);
}

// Every store search resets StartIndex to {0, 0}. So LastObjectWith from 2 finds index 1, while
// the following LastIndexWith starts at the end and finds 3.
TEST_F(DataModuleTest, SearchesStartAtTheStoreStartIndexAndResetIt) {
  for (int i = 0; i < 4; ++i) Make(Creators[0], 0, 0);
  const TFirstObjectFunc any = [](TvxObject*, void*) { return true; };
  Store->StartIndex() = TObjIndex{2, 0};
  EXPECT_EQ(Store->FirstIndexWith(any, nullptr), (TObjIndex{2, 0}));
  EXPECT_EQ(Store->StartIndex(), (TObjIndex{0, 0}));
  Store->StartIndex() = TObjIndex{2, 0};
  EXPECT_EQ(Store->LastObjectWith(any, nullptr), Store->ObjectAt(1, 0));
  EXPECT_EQ(Store->LastIndexWith(any, nullptr), (TObjIndex{3, 0}));
}

// At (20, 20) both objects hit and the one at index 0 wins. At (55, 55) only the front object
// covers the point. An invisible object is skipped.
TEST_F(DataModuleTest, FindAtReturnsTheRearmostHit) {
  TTestObj* back = Make(Creators[0], 0, 0, 50, 50);
  TTestObj* front = Make(Creators[0], 10, 10, 50, 50);
  EXPECT_EQ(Store->FindAt(0, 20, 20), back);
  EXPECT_EQ(Store->FindAt(0, 55, 55), front);
  EXPECT_EQ(Store->FindAt(0, 500, 500), nullptr);
  back->SetVisible(false);
  EXPECT_EQ(Store->FindAt(0, 20, 20), front);
}

// A plain TObject is refused with -1. For a drawing object the result is its new index: 1 at the
// front, then 0 at the back.
TEST_F(DataModuleTest, FrontAndBackAcceptOnlyDrawingObjects) {
  TTestObj* a = Make(Creators[0], 0, 0);
  Make(Creators[0], 0, 0);
  vx::plat::TObject notAnObject;
  EXPECT_EQ(Store->BringToFront(&notAnObject, false), -1);
  EXPECT_EQ(Store->BringToFront(a, false), 1);
  EXPECT_EQ(Store->SendToBack(a, false), 0);
}

// The handler gets the class by reference, and one that leaves it alone keeps TvxLayer.
TEST_F(DataModuleTest, LayerSetClassIsTvxLayerUnlessTheHandlerReplacesIt) {
  EXPECT_EQ(Store->LayerSetClass(), &TvxLayer::StaticClass());
  Store->OnLayerSetClass = [](TLayerClass&) {};
  EXPECT_EQ(Store->LayerSetClass(), &TvxLayer::StaticClass());
  Store->OnLayerSetClass = [](TLayerClass& C) { C = &TMyLayer::StaticClass(); };
  EXPECT_EQ(Store->LayerSetClass(), &TMyLayer::StaticClass());
}

// --- clearing and deleting -----------------------------------------------------------

TEST_F(DataModuleTest, ClearFreesEverythingAndRestartsTheNumbers) {
  // Creator 1 numbers from counter 2. Clear keeps three counters but zeroes them. It also empties
  // the selection, MouseFnd and limits and frees every object, so the next number is 1 again.
  Creators[1]->FGenerator->FCounter = 2;
  Make(Creators[0], 0, 0);
  TTestObj* b = Make(Creators[1], 40, 40);
  Store->Select(b);
  Box->SetMouseFnd(b);
  Store->Clear();
  EXPECT_TRUE(Store->Empty());
  EXPECT_EQ(Store->Counters(), (TCounters{0, 0, 0}));
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  EXPECT_EQ(Creators[0]->FGenerator->FInstance + Creators[1]->FGenerator->FInstance, 0);
  EXPECT_EQ(Store->GetLimits(), LimRec(2147483647, 2147483647, -2147483647, -2147483647));
  EXPECT_EQ(Make(Creators[1], 0, 0)->GetObjID(), 1);
}

// Builds the chain Master, Slave, Grandslave plus an unlinked Free object. Deletions counts the
// OnDeleteObjects calls, and each must come from the store.
class DeletionTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    Store->OnDeleteObjects = [this](vx::plat::TObject* Sender) {
      EXPECT_EQ(Sender, Store);
      ++Deletions;
    };
    Master = Make(Creators[0], 100, 100);
    Slave = MakeSlave(Creators[1], Master, 30, 0);
    Grandslave = MakeSlave(Creators[1], Slave, 0, 30);
    Free = Make(Creators[2], 300, 300);
    // The slave's slave lies behind both, so one pass over the list cannot
    // pull it in.
    Store->SendToBack(Grandslave, false);
  }
  int Deletions = 0;
  TTestObj *Master = nullptr, *Slave = nullptr, *Grandslave = nullptr, *Free = nullptr;
};

// A selected slave whose master is not selected is not deleted, and neither are its own slaves.
// The selection is still emptied and no deletion event fires. The second pass runs on the state
// the first one left.
TEST_F(DeletionTest, ASlaveWhoseMasterStaysIsNotDeletedNorAreItsOwnSlaves) {
  for (bool grandslaveFirst : {false, true}) {
    SCOPED_TRACE(grandslaveFirst ? "its slave selected first" : "the slave alone");
    if (grandslaveFirst) Store->Select(Grandslave);
    Store->Select(Slave);
    Store->DeleteObjects();
    EXPECT_EQ(Store->GetCount(), 4);
    EXPECT_FALSE(Slave->GetSelected());
    EXPECT_FALSE(Grandslave->State.Contains(isDeleted));
    EXPECT_EQ(Store->MarkCase()->Count(), 0);
    EXPECT_EQ(Deletions, 0);
  }
}

// The expected order shows Grandslave sent to the back and the others in creation order.
TEST_F(DeletionTest, ASelectedFreeObjectGoesAlone) {
  Store->Select(Free);
  Store->DeleteObjects();
  EXPECT_EQ(Objects(), (std::vector<TvxObject*>{Grandslave, Master, Slave}));
  EXPECT_EQ(Deletions, 1);
}

// Deleting the selected master also removes Slave and Grandslave, though Grandslave lies behind.
// MouseFnd pointing at a deleted slave is cleared, and creator 1's instance count drops to 0.
TEST_F(DeletionTest, DeletingAMasterTakesItsWholeChainOfSlaves) {
  Store->Select(Master);
  Box->SetMouseFnd(Slave);
  Store->DeleteObjects();
  EXPECT_EQ(Objects(), (std::vector<TvxObject*>{Free}));
  EXPECT_EQ(Deletions, 1);
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  EXPECT_EQ(Creators[1]->FGenerator->FInstance, 0);
}

TEST_F(DeletionTest, NothingSelectedDeletesNothing) {
  Store->DeleteObjects();
  EXPECT_EQ(Store->GetCount(), 4);
  EXPECT_EQ(Deletions, 0);
}

// Erase removes one object from the list and the selection and frees it, which the instance count
// of 0 shows.
TEST_F(DeletionTest, EraseTakesOneObjectOutOfListAndSelection) {
  Store->Select(Free);
  Store->Erase(Free);
  EXPECT_EQ(Store->GetCount(), 3);
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
  EXPECT_EQ(Creators[2]->FGenerator->FInstance, 0);
}

// Freeing creator 1 removes its two objects and also creator 2's slave of Slave, so creator 2
// keeps one instance. Setting the entry to nullptr stops the fixture from freeing the creator a
// second time.
TEST_F(DeletionTest, ACreatorLeavingTheFormTakesItsObjectsAndTheirSlaves) {
  TTestObj* otherSlave = MakeSlave(Creators[2], Slave, 5, 5);  // another creator's slave of a doomed object
  Store->Select(Slave);
  Box->SetMouseFnd(Grandslave);
  vx::plat::Free(Creators[1]);
  Creators[1] = nullptr;
  EXPECT_EQ(Objects(), (std::vector<TvxObject*>{Master, Free}));
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  EXPECT_EQ(Creators[2]->FGenerator->FInstance, 1);
  (void)otherSlave;
}

TEST_F(DeletionTest, ACreatorLeavesWhileTheLimitsAreBeingRecomputed) {
  // The objects of a creator being destroyed have no generator any more:
  // they must go without their extent being asked for.
  Store->InitLimits();
  // Creator 1 is freed after InitLimits has started a new computation of the limits.
  vx::plat::Free(Creators[1]);
  Creators[1] = nullptr;
  EXPECT_EQ(Objects(), (std::vector<TvxObject*>{Master, Free}));
  Store->RecalcLimits();
  EXPECT_EQ(Store->GetLimits().Xmax, Free->GetMaxLimits().Xmax);
}

// --- published properties and Assign ---------------------------------------------------

TEST_F(DataModuleTest, PublishesItsPropertiesWithDefaults) {
  // Capacity defaults to 100 and is not stored until it differs.
  const auto& info = vx::plat::PublishedInfo(TvxDataModule::StaticClass());
  for (const char* name : {"DrawForm", "Capacity", "OnDeleteObjects", "OnSelectObject", "OnUnselectObject",
                           "OnMarkObject", "OnLayerSetClass", "OnCheckFileVersion", "UndoFunction", "UndoSteps",
                           "OnBackup", "OnFileStream"})
    EXPECT_NE(info.FindProperty(name), nullptr) << name;
  const vx::plat::TPropInfo* capacity = info.FindProperty("Capacity");
  EXPECT_EQ(capacity->GetOrdinal(*Store), 100);
  EXPECT_FALSE(capacity->IsStored(*Store));
  capacity->SetOrdinal(*Store, 250);
  EXPECT_EQ(Store->Capacity(), 250u);
  EXPECT_TRUE(capacity->IsStored(*Store));

  const vx::plat::TPropInfo* undo = info.FindProperty("UndoFunction");
  EXPECT_EQ(undo->ValueNames(), (std::vector<std::string>{"unMove", "unCreate", "unDelete", "unUndo", "unPaste"}));
  // Setting the ordinal goes through SetUndoFunction, so the steps rise from 0 to 1 as in the undo
  // cases.
  undo->SetOrdinal(*Store, TUndo{unDelete}.Bits());  // through SetUndoFunction
  EXPECT_EQ(Store->UndoSteps(), 1);
}

// After Assign, the undo function, capacity, OnSelectObject and OnCheckFileVersion match the other
// store. UndoSteps ends at 0 and OnBackup is not copied. The copied check handler runs once in
// WrongFileVersion, which gives false. A source that is not a store throws EConvertError.
TEST_F(DataModuleTest, AssignCopiesUndoOptionsSixHandlersAndCapacity) {
  auto* other = new TvxDataModule(Form.get());
  int calls = 0;
  other->SetUndoFunction(TUndo{unMove, unPaste});
  other->SetUndoSteps(7);
  other->SetCapacity(321);
  other->OnSelectObject = [&](TvxObject*) { ++calls; };
  other->OnCheckFileVersion = [&](const TvxFileHeader&, bool&) { ++calls; };
  other->OnBackup = [&](vx::plat::TObject*, TBackupMode) { ++calls; };
  Store->Assign(other);
  EXPECT_EQ(Store->UndoFunction(), (TUndo{unMove, unPaste}));
  EXPECT_EQ(Store->UndoSteps(), 0);
  EXPECT_EQ(Store->Capacity(), 321u);
  EXPECT_TRUE(static_cast<bool>(Store->OnSelectObject));
  EXPECT_TRUE(static_cast<bool>(Store->OnCheckFileVersion));
  EXPECT_FALSE(static_cast<bool>(Store->OnBackup));
  EXPECT_TRUE(Store->WrongFileVersion() == false && calls == 1);

  vx::plat::TPersistent notAStore;
  EXPECT_THROW(Store->Assign(&notAStore), vx::plat::EConvertError);
}

// --- the store data in streams ---------------------------------------------------------

TEST_F(DataModuleTest, EmptyStoreWritesNoCountersAnUnnamedLayerAndTheEndMark) {
  vx::plat::TMemoryStream s;
  Store->SaveToStream(&s);
  // Bytes 0 to 1 hold the counter count of 0 and bytes 2 to 5 the empty layer name, followed by
  // the two-byte end mark.
  EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x01, 0x80}));
  EXPECT_FALSE(Store->State.Contains(dmSaving));
}

// A stream that refuses every write and notes whether the store said it is saving.
class TRefusingStream : public vx::plat::TMemoryStream {
public:
  explicit TRefusingStream(TvxDataMod& S) : Store(S) {}
  // A Write that returns 0 makes the store's write raise EWriteError. Before that it records
  // whether dmSaving was set while writing.
  std::int32_t Write(const void*, std::int32_t) override {
    SawSaving = Store.State.Contains(dmSaving);
    return 0;
  }
  TvxDataMod& Store;
  bool SawSaving = false;
};

// dmSaving is set during the write and cleared even when the save throws.
TEST_F(DataModuleTest, AFailedSaveStillEndsTheSavingState) {
  TRefusingStream s(*Store);
  EXPECT_THROW(Store->SaveToStream(&s), vx::plat::EWriteError);
  EXPECT_TRUE(s.SawSaving);
  EXPECT_FALSE(Store->State.Contains(dmSaving));
}

class RoundTripTest : public DataModuleTest {
protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    // Creator 1 draws its numbers from counter 2, so three counters exist when the drawing is
    // saved.
    Creators[1]->FGenerator->FCounter = 2;
    Master = Make(Creators[0], 10, 20, 30, 40);
    Slave = MakeSlave(Creators[1], Master, 15, -5);
    Make(Creators[2], -100, 7, 5, 6);
    Store->IncCounter(0);  // numbers handed out and not used stay counted
    SavedCounters = Store->Counters();
    Store->SaveToStream(&Saved);
    Saved.SetPosition(0);
  }
  // The current drawing: two objects, one selected, other counters.
  void MakeCurrentDrawing() {
    // A different drawing with one counter of 9 and a selection, so that a failed load shows
    // whether anything changed.
    Store->Clear();
    Store->Counters() = TCounters{9};
    Current = {Make(Creators[2], 1, 1), Make(Creators[2], 2, 2)};
    Store->Select(Current[1]);
  }

  vx::plat::TMemoryStream Saved;
  TCounters SavedCounters;
  TTestObj *Master = nullptr, *Slave = nullptr;
  std::vector<TvxObject*> Current;
};

// The master's fields come back as saved. The slave's position (25, 15) is its master's (10, 20)
// plus its offset (15, -5). Its link is resolved to the loaded master and isConnect is cleared.
// Selection, MouseFnd and dmLoading are reset, bsNewRange is set, and the limits span all three
// objects.
TEST_F(RoundTripTest, LoadReplacesTheDrawingAndResolvesSlaveLinks) {
  MakeCurrentDrawing();
  Box->SetMouseFnd(Current[0]);
  Box->State.Exclude(bsNewRange);
  Store->LoadFromStream(&Saved);

  EXPECT_EQ(Saved.Remaining(), 0);
  EXPECT_EQ(Store->Counters(), SavedCounters);
  ASSERT_EQ(Store->GetCount(), 3);
  const std::vector<TvxObject*> loaded = Objects();
  auto* master = static_cast<TTestObj*>(loaded[0]);
  auto* slave = static_cast<TTestObj*>(loaded[1]);
  EXPECT_EQ(master->Tool(), Creators[0]);
  EXPECT_EQ(master->GetPos(), (TCoordPnt{10, 20}));
  EXPECT_EQ(master->W, 30);
  EXPECT_EQ(slave->Tool(), Creators[1]);
  EXPECT_TRUE(slave->State.Contains(isSlave));
  EXPECT_FALSE(slave->State.Contains(isConnect));
  EXPECT_EQ(slave->GetMaster(), master);
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{25, 15}));
  EXPECT_EQ(loaded[2]->GetPos(), (TCoordPnt{-100, 7}));

  EXPECT_EQ(Store->MarkCase()->Count(), 0);
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  EXPECT_TRUE(Box->State.Contains(bsNewRange));
  EXPECT_FALSE(Store->State.Contains(dmLoading));
  EXPECT_EQ(Store->GetLimits(), LimRec(-103, 4, 48, 63));
  EXPECT_EQ(Creators[2]->FGenerator->FInstance, 1);  // the previous drawing is freed
}

// OnLayerSetClass also decides the class of the layer that a load creates.
TEST_F(RoundTripTest, LoadMakesItsLayerFromTheLayerClass) {
  Store->OnLayerSetClass = [](TLayerClass& C) { C = &TMyLayer::StaticClass(); };
  Store->LoadFromStream(&Saved);
  EXPECT_EQ(&Store->ObjCase()->ClassType(), &TMyLayer::StaticClass());
  EXPECT_EQ(Store->GetCount(), 3);
}

// Every prefix shorter than the whole stream loads without throwing and leaves the objects,
// counters, selection and loading flag as they were. The final check shows no object of the saved
// drawing outlives a failed load.
TEST_F(RoundTripTest, EveryTruncationLeavesThePreviousDrawingUntouched) {
  const std::vector<std::uint8_t> bytes = Saved.Bytes();
  MakeCurrentDrawing();
  const TCounters counters = Store->Counters();
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    vx::plat::TMemoryStream cut;
    if (length > 0) cut.WriteBuffer(bytes.data(), static_cast<std::int64_t>(length));
    cut.SetPosition(0);
    EXPECT_NO_THROW(Store->LoadFromStream(&cut));
    EXPECT_EQ(Objects(), Current);
    EXPECT_EQ(Store->Counters(), counters);
    EXPECT_TRUE(Current[1]->GetSelected());
    EXPECT_EQ(Store->MarkCase()->Count(), 1);
    EXPECT_FALSE(Store->State.Contains(dmLoading));
  }
  EXPECT_EQ(Creators[0]->FGenerator->FInstance + Creators[1]->FGenerator->FInstance, 0);
}

TEST_F(RoundTripTest, CorruptStreamsLeaveThePreviousDrawingUntouched) {
  std::vector<std::uint8_t> unknownCreator = Saved.Bytes();
  // The first object's creator number follows the counters and the empty name.
  const std::size_t first = 2 + 2 * SavedCounters.size() + 4;
  unknownCreator[first] = 99;
  std::vector<std::uint8_t> hostileCount{0xFF, 0xFF, 0, 0};  // 65535 counters announced, none there
  MakeCurrentDrawing();
  const TCounters counters = Store->Counters();
  for (const auto* bytes : {&unknownCreator, &hostileCount}) {
    vx::plat::TMemoryStream s;
    s.WriteBuffer(bytes->data(), static_cast<std::int64_t>(bytes->size()));
    s.SetPosition(0);
    EXPECT_NO_THROW(Store->LoadFromStream(&s));
    EXPECT_EQ(Objects(), Current);
    EXPECT_EQ(Store->Counters(), counters);
  }
}

// With this header value the store reads six counters with no count in front, then the empty name
// and the end mark. It uses all 18 bytes and loads no objects.
TEST_F(RoundTripTest, FilesBefore3040HoldExactlySixCounters) {
  FileHeader.Vexalith = -0x3030;
  std::vector<std::uint8_t> bytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  for (std::uint8_t b : {0, 0, 0, 0, 0x01, 0x80}) bytes.push_back(b);
  vx::plat::TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s.SetPosition(0);
  Store->LoadFromStream(&s);
  EXPECT_EQ(Store->Counters(), (TCounters{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(Store->Empty());
  EXPECT_EQ(s.Remaining(), 0);
}

}  // namespace
}  // namespace vx::storetest
