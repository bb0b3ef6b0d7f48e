// Undo and redo: the ring of backups (bound, position, cutting the redo
// branch, move backups turned into snapshots), the store's backups and
// their events, Undo and Redo over move and snapshot backups, restoring
// moves, and what a failed backup or restore leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "platform/controls/dialog_script.h"
#include "platform/core/exceptions.h"
#include "platform/core/unicode.h"
#include "store/undo_manager.h"
#include "store_test_support.h"

namespace vx::storetest {
namespace {

// --- the ring on its own ---------------------------------------------------------

// Closes a backup of Mode holding one byte Tag, so that entries can be told apart.
void CloseTagged(TUndoManager& Ring, TBackupMode Mode, std::uint8_t Tag) {
  // InitBackup opens an empty stream of Mode, and the tag written as its first byte lets Tags tell
  // the entries apart.
  Ring.InitBackup(Mode);
  Ring.CurrentBackup()->WriteValue(Tag);
  Ring.CloseBackup();
}

// The tags of the ring's entries, newest first.
std::vector<int> Tags(const TUndoManager& Ring) {
  std::vector<int> tags;
  for (std::int32_t i = 0; i < Ring.Count(); ++i) {
    TUndoStream* s = Ring.Items(i);
    // An empty entry reads as -1, which no byte tag can be.
    tags.push_back(s->GetSize() > 0 ? s->Memory()[0] : -1);
  }
  return tags;
}

std::vector<TBackupMode> Modes(const TUndoManager& Ring) {
  std::vector<TBackupMode> modes;
  for (std::int32_t i = 0; i < Ring.Count(); ++i) modes.push_back(Ring.Items(i)->BackupMode());
  return modes;
}

// Capacity is the steps plus one, with steps held to 254, so it is 255 at most; negative steps
// give a ring of one. For example, 3 gives 4, 100000 gives 255 and -4 gives 1.
TEST(UndoManager, CapacityIsUndoStepsPlusOneWithStepsReducedTo254) {
  struct Case {
    std::int32_t Steps, Capacity;
  };
  for (const Case c : {Case{1, 2}, Case{3, 4}, Case{254, 255}, Case{255, 255}, Case{100000, 255}, Case{-4, 1}}) {
    const TUndoManager ring(TUndo{unMove}, c.Steps);
    EXPECT_EQ(ring.Steps(), c.Capacity) << "steps " << c.Steps;
  }
}

TEST(UndoManager, WithThreeStepsAFifthBackupPushesOutTheOldest) {
  TUndoManager ring(TUndo{unMove}, 3);
  // Three steps hold four entries, so the fifth pushes out tag 1, the oldest. The sixth keeps the
  // count at four, with the position at the present.
  for (std::uint8_t tag = 1; tag <= 4; ++tag) CloseTagged(ring, bkCreate, tag);
  EXPECT_EQ(Tags(ring), (std::vector<int>{4, 3, 2, 1}));
  CloseTagged(ring, bkMove, 5);
  EXPECT_EQ(Tags(ring), (std::vector<int>{5, 4, 3, 2}));
  CloseTagged(ring, bkDelete, 6);
  EXPECT_EQ(ring.Count(), 4);
  EXPECT_EQ(ring.UndoPosition(), 0);
}

TEST(UndoManager, ANewBackupDiscardsAnUnfinishedOneAndClosingNothingDoesNothing) {
  TUndoManager ring(TUndo{unMove}, 5);
  // Closing with nothing open adds no entry.
  ring.CloseBackup();
  EXPECT_EQ(ring.Count(), 0);
  ring.InitBackup(bkMove);
  ring.CurrentBackup()->WriteValue(std::uint8_t{1});
  // Opening again drops the unwritten byte of the move backup: the open stream is new, empty and
  // of the new mode.
  ring.InitBackup(bkDelete);
  EXPECT_EQ(ring.CurrentBackup()->GetSize(), 0);
  EXPECT_EQ(ring.CurrentBackup()->BackupMode(), bkDelete);
  // A discarded backup leaves nothing for the close to keep.
  ring.DiscardBackup();
  ring.CloseBackup();
  EXPECT_EQ(ring.Count(), 0);
}

TEST(UndoManager, UndoAndRedoWalkThePositionAndCountTheStepsLeft) {
  TUndoManager ring(TUndo{unMove}, 5);
  std::int32_t steps = -1;
  // An empty ring needs no redo snapshot and has nothing to undo, with zero steps left.
  EXPECT_FALSE(ring.NeedRedoMem());
  EXPECT_EQ(ring.GetNextUndoMem(steps), nullptr);
  EXPECT_EQ(steps, 0);
  CloseTagged(ring, bkCreate, 1);
  CloseTagged(ring, bkMove, 2);
  // A redo snapshot is needed while the newest entry is not a bkUndo one.
  EXPECT_TRUE(ring.NeedRedoMem());
  CloseTagged(ring, bkUndo, 3);  // the redo snapshot the store takes
  EXPECT_FALSE(ring.NeedRedoMem());

  // Each undo advances the position by one and returns the entry there, with the count of older
  // entries left: Items(1) with 1, Items(2) with 0, then null at position 2.
  EXPECT_EQ(ring.GetNextUndoMem(steps), ring.Items(1));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(ring.GetNextUndoMem(steps), ring.Items(2));
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(ring.GetNextUndoMem(steps), nullptr);
  EXPECT_EQ(ring.UndoPosition(), 2);

  // Redo walks the position back toward the newest entry, returning Items(1), then Items(0), then
  // null once at the present.
  EXPECT_EQ(ring.GetNextRedoMem(steps), ring.Items(1));
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(ring.GetNextRedoMem(steps), ring.Items(0));
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(ring.GetNextRedoMem(steps), nullptr);
  EXPECT_EQ(steps, 0);
  EXPECT_FALSE(ring.NeedRedoMem()) << "the redo snapshot is still the newest entry";
}

TEST(UndoManager, OnlyAMoveBackupAboveTheTargetTurnsIntoASnapshot) {
  TUndoManager ring(TUndo{unMove}, 5);
  CloseTagged(ring, bkCreate, 1);
  CloseTagged(ring, bkMove, 2);
  CloseTagged(ring, bkUndo, 3);
  std::int32_t steps = 0;
  // Only the entry just above the undo target is converted, and only if it is a move backup.
  EXPECT_EQ(ring.ChangeLastUndoMem(), nullptr);  // at the present
  ring.GetNextUndoMem(steps);
  EXPECT_EQ(ring.ChangeLastUndoMem(), nullptr) << "the entry above is the redo snapshot";
  ring.GetNextUndoMem(steps);
  ASSERT_TRUE(ring.LastUndoMemIsMove());
  // At position 2 the entry above the create target is the move. It becomes an empty bkCreate
  // marked ExMoveMode, ready to hold a snapshot, and a second call finds no move left.
  TUndoStream* changed = ring.ChangeLastUndoMem();
  ASSERT_EQ(changed, ring.Items(1));
  EXPECT_EQ(changed->BackupMode(), bkCreate);
  EXPECT_TRUE(changed->ExMoveMode());
  EXPECT_EQ(changed->GetSize(), 0);
  EXPECT_EQ(ring.ChangeLastUndoMem(), nullptr);

  TUndoStream snapshot(bkDelete);
  // A backup that was never a move keeps its mode and gets no ExMoveMode mark.
  snapshot.InitChangeMoveMode();
  EXPECT_EQ(snapshot.BackupMode(), bkDelete);
  EXPECT_FALSE(snapshot.ExMoveMode());
}

TEST(UndoManager, ClosingAfterUndoCutsTheRedoBranchAndAFullyRedoneSnapshotGoes) {
  TUndoManager ring(TUndo{unMove}, 5);
  CloseTagged(ring, bkCreate, 1);
  CloseTagged(ring, bkMove, 2);
  CloseTagged(ring, bkUndo, 3);
  std::int32_t steps = 0;
  ring.GetNextUndoMem(steps);
  // Closing at position 1 drops the entries newer than it, tags 3 and 2, and returns the position
  // to the present.
  CloseTagged(ring, bkMove, 4);
  EXPECT_EQ(Tags(ring), (std::vector<int>{4, 1}));
  EXPECT_EQ(ring.UndoPosition(), 0);

  CloseTagged(ring, bkUndo, 5);
  ring.GetNextUndoMem(steps);
  ring.GetNextRedoMem(steps);  // fully redone: the redo snapshot is the newest again
  // Once the position is back at a bkUndo snapshot that is the newest entry, closing a new backup
  // drops that snapshot: 5 goes and 6 takes its place.
  CloseTagged(ring, bkDelete, 6);
  EXPECT_EQ(Tags(ring), (std::vector<int>{6, 4, 1}));
}

TEST(UndoManager, ClearFreesEveryBackupAndTheOneBeingWritten) {
  TUndoManager ring(TUndo{unMove}, 5);
  CloseTagged(ring, bkCreate, 1);
  CloseTagged(ring, bkUndo, 2);
  std::int32_t steps = 0;
  ring.GetNextUndoMem(steps);
  ring.InitBackup(bkMove);
  // Clear also frees the backup being written and resets the position that the undo moved to 1.
  ring.Clear();
  EXPECT_EQ(ring.Count(), 0);
  EXPECT_EQ(ring.CurrentBackup(), nullptr);
  EXPECT_EQ(ring.UndoPosition(), 0);
}

// --- the store's backups -------------------------------------------------------------

// An object whose record cannot be written while FailWrites is set.
class TFailingObj : public TTestObj {
  VX_DECLARE_CLASS(TFailingObj)
public:
  using TTestObj::TTestObj;
  // Shared by every failing object; TearDown resets it so that later tests write normally.
  static inline bool FailWrites = false;
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override {
    TTestObj::Persist(Stream, Mode);
    // Throws only after the full record is written, and only when saving or copying, so backups
    // and snapshots fail; in any other mode the record goes through.
    if (FailWrites && (Mode == pstSave || Mode == pstCopy)) throw vx::plat::Exception("cannot write the record");
  }
};
VX_DEFINE_CLASS(TFailingObj, TTestObj)

class TFailingCreator : public TvxCreator {
  VX_DECLARE_CLASS(TFailingCreator)
public:
  using TvxCreator::TvxCreator;
  TCapClass DefaultClass() override { return &TFailingObj::StaticClass(); }
};
VX_DEFINE_CLASS(TFailingCreator, TvxCreator)

// The store fixture with every undo option and three undo steps.
class UndoTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Loaded is called again because the ring is made there from the undo options and steps set at
    // that time; three steps give four entries.
    Store->SetUndoFunction(TUndo{unMove, unCreate, unDelete, unUndo, unPaste});
    Store->SetUndoSteps(3);
    Store->Loaded();
    ASSERT_NE(Ring(), nullptr);
  }
  void TearDown() override {
    TFailingObj::FailWrites = false;
    StoreTest::TearDown();
  }
  TUndoManager* Ring() const { return Store->UndoManager(); }
  // The store data as SaveToStream writes it now.
  std::vector<std::uint8_t> StoreData() {
    vx::plat::TMemoryStream s;
    Store->SaveToStream(&s);
    return s.Bytes();
  }
  std::vector<TCoordPnt> Positions() {
    std::vector<TCoordPnt> out;
    for (TvxObject* o : Objects()) out.push_back(o->GetPos());
    return out;
  }
  // Made after the fixture's Loaded, so it is bound and loaded here; the form owns it and frees
  // it.
  TFailingCreator* AddFailingCreator() {
    auto* creator = new TFailingCreator(Form.get());
    creator->SetDrawForm(Box);
    creator->Loaded();
    return creator;
  }
};

// --- the ring's place in the store ---------------------------------------------------

using NoUndoTest = StoreTest;

TEST_F(NoUndoTest, WithoutARingEveryUndoOperationDoesNothing) {
  int backups = 0;
  Store->OnBackup = [&](vx::plat::TObject*, TBackupMode) { ++backups; };
  // Changing the undo options after Loaded removes the ring. Without one, every backup, undo and
  // redo does nothing and fires no OnBackup, so the object stays where the move put it: 10,20 plus
  // 5,5.
  Store->SetUndoFunction(TUndo{unMove, unDelete});  // after Loaded: no ring any more
  TTestObj* a = Make(Creators[0], 10, 20);
  Store->InitBackup(bkMove);
  EXPECT_EQ(Store->GetBackupMem(), nullptr);
  Store->CloseBackup();
  Store->Backup(bkDelete);
  MoveObject(a, TCoordPnt{5, 5});
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(a->GetPos(), (TCoordPnt{15, 25}));
  EXPECT_EQ(backups, 0);
  EXPECT_EQ(Store->UndoManager(), nullptr);
}

TEST_F(NoUndoTest, LoadedMakesTheRingOnceAtRunTimeWhenThereAreSteps) {
  struct Case {
    bool Designing;
    std::int32_t Steps;
    std::int32_t Capacity;  // 0: no ring
    std::int32_t StepsAfter;
  };
  // A designing store or zero steps gets no ring, though designing keeps its steps. 300 steps
  // become 254, which gives a ring of 255.
  for (const Case c : {Case{false, 0, 0, 0}, Case{true, 5, 0, 5}, Case{false, 5, 6, 5}, Case{false, 300, 255, 254}}) {
    auto* store = new TvxDataModule(Form.get());
    store->SetDrawForm(Box);
    store->SetUndoFunction(TUndo{unMove});
    store->SetUndoSteps(c.Steps);
    store->SetDesigning(c.Designing);
    store->Loaded();
    TUndoManager* ring = store->UndoManager();
    EXPECT_EQ(ring ? ring->Steps() : 0, c.Capacity) << "steps " << c.Steps << ", designing " << c.Designing;
    EXPECT_EQ(store->UndoSteps(), c.StepsAfter);
    store->Loaded();
    EXPECT_EQ(store->UndoManager(), ring) << "a second Loaded keeps the ring";
    delete store;
  }
}

TEST_F(UndoTest, InitBackupFiresOnBackupBeforeTheBackupOpensThenSetsTheHeader) {
  SetFileHeader();
  const TvxFileHeader written = FileHeader;
  FileHeader = TvxFileHeader{};
  std::vector<TBackupMode> modes;
  // The event sees no open backup, so a handler runs before anything is written.
  Store->OnBackup = [&](vx::plat::TObject* Sender, TBackupMode Mode) {
    EXPECT_EQ(Sender, Store);
    EXPECT_EQ(Store->GetBackupMem(), nullptr) << "the backup opens after the event";
    modes.push_back(Mode);
  };
  Store->InitBackup(bkMove);
  EXPECT_EQ(modes, std::vector<TBackupMode>{bkMove});
  ASSERT_NE(Store->GetBackupMem(), nullptr);
  EXPECT_EQ(Store->GetBackupMem(), Ring()->CurrentBackup());
  // The header cleared above is set again by InitBackup to what SetFileHeader wrote.
  EXPECT_EQ(std::memcmp(&FileHeader, &written, sizeof written), 0);
}

TEST_F(UndoTest, CloseBackupAppendsTheRestoreRectangleToAMoveBackupOnly) {
  const TLimRec rect{-7, 8, 300, 4000};
  for (const TBackupMode mode : {bkMove, bkCreate, bkEmpty}) {
    Store->InitBackup(mode);
    // Set between open and close because the rectangle is appended at close: 16 bytes, the
    // rectangle's size, for a move, and nothing for other modes.
    Store->RestoreRect() = rect;
    Store->CloseBackup();
    TUndoStream* closed = Ring()->Items(0);
    ASSERT_EQ(closed->BackupMode(), mode);
    if (mode == bkMove) {
      ASSERT_EQ(closed->GetSize(), 16);
      EXPECT_EQ(std::memcmp(closed->Memory(), &rect, 16), 0);
    } else {
      EXPECT_EQ(closed->GetSize(), 0) << "mode " << int{mode};
    }
  }
  Store->CloseBackup();  // nothing open: nothing happens
  EXPECT_EQ(Ring()->Count(), 3);
}

TEST_F(UndoTest, BackupWritesTheSelectionForAMoveAndTheWholeStoreOtherwise) {
  TTestObj* a = Make(Creators[0], 10, 20, 30, 40);
  Make(Creators[1], 50, 60);
  Store->Select(a);
  // The move backup holds each selected object's saved record followed by the restore rectangle;
  // here only a is selected.
  Store->InitRestoreRect();
  Store->Backup(bkMove);
  vx::plat::TMemoryStream expected;
  a->Persist(&expected, pstSave);
  expected.WriteValue(Store->RestoreRect());
  EXPECT_EQ(Ring()->Items(0)->Bytes(), expected.Bytes());

  // Other modes write the whole store as SaveToStream does, while bkEmpty writes nothing.
  Store->Backup(bkDelete);
  EXPECT_EQ(Ring()->Items(0)->Bytes(), StoreData());
  Store->Backup(bkEmpty);
  EXPECT_EQ(Ring()->Items(0)->GetSize(), 0);
  Store->UnSelect(nullptr);
  Store->Backup(bkMove);
  EXPECT_EQ(Ring()->Items(0)->GetSize(), 16) << "an empty selection leaves only the rectangle";
}

// --- undo and redo -----------------------------------------------------------------------

TEST_F(UndoTest, UndoOnAnEmptyRingReturnsZeroAndTakesNoSnapshot) {
  // OnBackup counts snapshots; with nothing to undo, none is taken and the ring stays empty.
  int backups = 0;
  Store->OnBackup = [&](vx::plat::TObject*, TBackupMode) { ++backups; };
  Make(Creators[0], 10, 20);
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(backups, 0);
  EXPECT_EQ(Ring()->Count(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{10, 20})});
}

TEST_F(UndoTest, CreateMoveUndoUndoRedoRedoWalksBackToTheMovedPlace) {
  Store->Backup(bkCreate);  // as a creator's activation does
  TTestObj* obj = Make(Creators[0], 10, 20);
  MoveObject(obj, TCoordPnt{30, 5});
  ASSERT_EQ(obj->GetPos(), (TCoordPnt{40, 25}));
  // Entries are listed newest first; MoveObject closed a move backup above the creation snapshot.
  EXPECT_EQ(Modes(*Ring()), (std::vector<TBackupMode>{bkMove, bkCreate}));

  // Undo returns the steps still left to undo. It first adds the bkUndo redo snapshot, then undoes
  // the move on the live object, leaving one older step.
  EXPECT_EQ(Store->Undo(), 1);
  EXPECT_EQ(Modes(*Ring()), (std::vector<TBackupMode>{bkUndo, bkMove, bkCreate}));
  EXPECT_EQ(Objects(), std::vector<TvxObject*>{obj}) << "a move is undone on the live object";
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{10, 20}));

  // Undoing the creation restores its snapshot. This first turns the move entry above it into an
  // ExMoveMode snapshot of the drawing as it stands, with the object at 10,20.
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_TRUE(Objects().empty());
  EXPECT_EQ(Ring()->Items(1)->BackupMode(), bkCreate);
  EXPECT_TRUE(Ring()->Items(1)->ExMoveMode());
  EXPECT_EQ(Store->Undo(), 0);  // nothing older
  EXPECT_TRUE(Objects().empty());

  // Redo gives back that snapshot at 10,20, then the first redo snapshot at 40,25; the object
  // keeps its ID 1 through both restores.
  EXPECT_EQ(Store->Redo(), 1);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{10, 20})});
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{40, 25})});
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{40, 25})});
  EXPECT_EQ(Objects()[0]->GetObjID(), 1);
}

TEST_F(UndoTest, ANewMoveAfterOneUndoCutsTheRedoBranch) {
  Store->Backup(bkCreate);
  TTestObj* obj = Make(Creators[0], 10, 20);
  MoveObject(obj, TCoordPnt{30, 5});
  ASSERT_EQ(Store->Undo(), 1);
  // The new move closes at position 1 and cuts the redo snapshot, so redo has nothing and the
  // object stays at 10,20 plus 1,1.
  MoveObject(obj, TCoordPnt{1, 1});
  EXPECT_EQ(Modes(*Ring()), (std::vector<TBackupMode>{bkMove, bkCreate}));
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{11, 21}));
  EXPECT_EQ(Store->Undo(), 1);
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{10, 20}));
}

TEST_F(UndoTest, ThreeStepsUndoTheLastThreeOfSixMoves) {
  TTestObj* obj = Make(Creators[0], 0, 0);
  for (int i = 1; i <= 6; ++i) MoveObject(obj, TCoordPnt{10, 0});
  // Three steps hold four entries, so only the last four of the six moves are kept.
  EXPECT_EQ(Ring()->Count(), 4);
  // The redo snapshot takes one place, leaving three undoable moves. The returns are 2, 1 and 0,
  // taking the object from 60,0 back to 30,0.
  EXPECT_EQ(Store->Undo(), 2);
  EXPECT_EQ(Ring()->Count(), 4) << "the redo snapshot pushed out the oldest move";
  EXPECT_EQ(Store->Undo(), 1);
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{30, 0}));
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{30, 0}));
  EXPECT_EQ(Store->Redo(), 2);
  EXPECT_EQ(Store->Redo(), 1);
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{60, 0})});
}

TEST_F(UndoTest, UndoingAMoveOfAMasterBringsItsSlaveAlongAndKeepsTheLink) {
  TTestObj* master = Make(Creators[0], 10, 20);
  TTestObj* slave = MakeSlave(Creators[1], master, 5, 7);
  // One move backup covers both master and slave: a single Undo returns 0 and brings both back.
  MoveObject(master, TCoordPnt{100, 50});
  ASSERT_EQ(slave->GetPos(), (TCoordPnt{115, 77}));
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_EQ(master->GetPos(), (TCoordPnt{10, 20}));
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{15, 27}));
  EXPECT_EQ(slave->GetMaster(), master);
  // Redo restores the redo snapshot, so the objects are new ones and are reached through
  // Objects().
  EXPECT_EQ(Store->Redo(), 0);
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_EQ(Objects()[1]->GetMaster(), Objects()[0]) << "the redone slave hangs on the redone master";
  EXPECT_EQ(Objects()[1]->GetPos(), (TCoordPnt{115, 77}));
}

TEST_F(UndoTest, UndoingADeletionBringsTheObjectsBack) {
  Make(Creators[0], 10, 20);
  TTestObj* b = Make(Creators[1], 50, 60, 7, 8);
  Store->Select(b);
  // Deleting first makes a bkDelete snapshot of the whole store, so undo brings b back with its
  // width of 7.
  Store->DeleteObjects();
  ASSERT_EQ(Store->GetCount(), 1);
  EXPECT_EQ(Modes(*Ring()), std::vector<TBackupMode>{bkDelete});
  EXPECT_EQ(Store->Undo(), 0);
  ASSERT_EQ(Positions(), (std::vector<TCoordPnt>{{10, 20}, {50, 60}}));
  EXPECT_EQ(static_cast<TTestObj*>(Objects()[1])->W, 7);
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{10, 20})});
}

TEST_F(UndoTest, ObjectsOfDontSaveCreatorsVanishWhenASnapshotIsRestored) {
  // roDontSave keeps this creator's objects out of snapshots. Restoring the snapshot taken after
  // both were made therefore leaves only the first object of Creators[0].
  Creators[1]->FGenerator->FRTOptions = TRuntimeOptions{roDontSave};
  Make(Creators[0], 10, 20);
  Make(Creators[1], 30, 40);
  Store->Backup(bkCreate);
  Make(Creators[0], 70, 80);
  EXPECT_EQ(Store->Undo(), 0);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_EQ(Objects()[0]->Tool(), Creators[0]);
  EXPECT_EQ(Objects()[0]->GetPos(), (TCoordPnt{10, 20}));
}

TEST_F(UndoTest, ASnapshotRestoreLeavesNoSelectionAndNoMouseObject) {
  TTestObj* a = Make(Creators[0], 10, 20);
  Store->Backup(bkCreate);
  TTestObj* b = Make(Creators[0], 30, 40);
  Store->Select(a);
  Store->Select(b);
  Box->SetMouseFnd(b);
  // Restoring a snapshot replaces the objects, so the selection and the mouse object, which named
  // the old ones, are cleared.
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_EQ(Store->MarkCase()->Count(), 0);
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  ASSERT_EQ(Objects().size(), 1u);
  EXPECT_FALSE(Objects()[0]->GetSelected());
}

TEST_F(UndoTest, LoadingAFileForgetsTheBackupsOfThePreviousDrawing) {
  Make(Creators[0], 10, 20);
  const std::string file = ::testing::TempDir() + "undo_test_drawing.vx";
  Store->SaveToFile(vx::plat::Utf8ToString(file));
  Store->Backup(bkCreate);
  Make(Creators[0], 30, 40);
  // Loading clears the ring, so the creation backup taken before it cannot be undone.
  ASSERT_TRUE(Store->LoadFromFile(vx::plat::Utf8ToString(file)));
  EXPECT_EQ(Ring()->Count(), 0);
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{10, 20})});
  std::remove(file.c_str());
}

// --- failures ------------------------------------------------------------------------------

TEST_F(UndoTest, ABackupThatFailsToWriteNeverEntersTheRing) {
  Store->Backup(bkCreate);
  TTestObj* f = Make(AddFailingCreator(), 10, 20);
  MoveObject(f, TCoordPnt{5, 0});
  const std::vector<TBackupMode> before = Modes(*Ring());
  TFailingObj::FailWrites = true;
  // The backup throws and leaves nothing open, and the ring keeps its entries unchanged.
  EXPECT_THROW(Store->Backup(bkDelete), vx::plat::Exception);
  EXPECT_EQ(Ring()->CurrentBackup(), nullptr);
  // The redo snapshot of the first Undo cannot be written either: nothing is undone.
  EXPECT_THROW(Store->Undo(), vx::plat::Exception);
  EXPECT_EQ(Modes(*Ring()), before);
  EXPECT_EQ(Ring()->UndoPosition(), 0);
  EXPECT_EQ(f->GetPos(), (TCoordPnt{15, 20}));
  TFailingObj::FailWrites = false;
  // With writes working again, the redo snapshot is taken and the move is undone, leaving one
  // step.
  EXPECT_EQ(Store->Undo(), 1);
  EXPECT_EQ(f->GetPos(), (TCoordPnt{10, 20}));
}

TEST_F(UndoTest, AMoveByProgramThatFailsLeavesNoHalfBackup) {
  TTestObj* f = Make(AddFailingCreator(), 10, 20);
  const std::vector<TBackupMode> before = Modes(*Ring());
  TFailingObj::FailWrites = true;
  MoveObject(f, TCoordPnt{5, 0});  // reports nothing: a program's move is quiet
  // The failed move backup is dropped rather than left open, so the ring keeps what it had.
  EXPECT_EQ(Ring()->CurrentBackup(), nullptr);
  EXPECT_EQ(Modes(*Ring()), before);
  // A later close (the select tool closes after every drag) finds nothing to keep.
  Store->CloseBackup();
  EXPECT_EQ(Modes(*Ring()), before);
}

TEST_F(UndoTest, AMoveBackupStaysWholeWhenItsSnapshotCannotBeWritten) {
  Store->Backup(bkCreate);
  TTestObj* f = Make(AddFailingCreator(), 10, 20);
  MoveObject(f, TCoordPnt{5, 0});
  ASSERT_EQ(Store->Undo(), 1);
  const std::vector<std::uint8_t> moveBackup = Ring()->Items(1)->Bytes();
  TFailingObj::FailWrites = true;
  // The second undo would turn the move entry into a snapshot, but that snapshot fails to write.
  // The position stays at 1, and the move entry keeps its mode and its bytes.
  EXPECT_THROW(Store->Undo(), vx::plat::Exception);
  EXPECT_EQ(Ring()->UndoPosition(), 1);
  EXPECT_EQ(Ring()->Items(1)->BackupMode(), bkMove);
  EXPECT_EQ(Ring()->Items(1)->Bytes(), moveBackup);
  EXPECT_EQ(Objects(), std::vector<TvxObject*>{f});
  TFailingObj::FailWrites = false;
  // Retried with writes working, the creation is undone, and redo gives back the converted
  // snapshot at 10,20.
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_TRUE(Objects().empty());
  EXPECT_EQ(Store->Redo(), 1);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{10, 20})});
}

TEST_F(UndoTest, AFailedRestoreKeepsTheDrawingThePositionAndTheRedoSnapshot) {
  Store->Backup(bkCreate);
  TTestObj* obj = Make(Creators[0], 10, 20);
  MoveObject(obj, TCoordPnt{30, 5});
  // Cutting the creation snapshot to three bytes makes its restore fail, while the move undo
  // before it still works.
  Ring()->Items(1)->SetSize(3);  // the creation snapshot is damaged
  vx::plat::DialogScript().Reset();
  ASSERT_EQ(Store->Undo(), 1);
  ASSERT_EQ(obj->GetPos(), (TCoordPnt{10, 20}));

  EXPECT_EQ(Store->Undo(), 1) << "the step could not be taken, so it is still there";
  EXPECT_EQ(Objects(), std::vector<TvxObject*>{obj});
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{10, 20}));
  EXPECT_EQ(Ring()->UndoPosition(), 1);
  // The redo snapshot stays the newest entry, so redo still reaches 40,25.
  EXPECT_EQ(Ring()->Items(0)->BackupMode(), bkUndo);
  // Any dialog that was asked fails the test: a failed restore asks nothing.
  for (const auto& m : vx::plat::DialogScript().AskedMessages()) ADD_FAILURE() << "asked: " << vx::plat::StringToUtf8(m.Text);

  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{40, 25})});
}

TEST_F(UndoTest, UndoToADrawingWhoseCreatorLeftTheFormChangesNothingAndAsksNothing) {
  Make(Creators[0], 10, 20);
  Make(Creators[2], 30, 40);
  Store->Backup(bkCreate);
  Make(Creators[0], 50, 60);
  delete Creators[2];  // its objects go with it; the snapshot still holds one
  Creators[2] = nullptr;
  vx::plat::DialogScript().Reset();
  // The snapshot names a creator the form no longer has. The restore is refused like a damaged
  // one, keeping the drawing and the position, and it asks nothing.
  EXPECT_EQ(Store->Undo(), 1);
  EXPECT_EQ(Positions(), (std::vector<TCoordPnt>{{10, 20}, {50, 60}}));
  EXPECT_EQ(Ring()->UndoPosition(), 0);
  EXPECT_TRUE(vx::plat::DialogScript().AskedMessages().empty());
  EXPECT_EQ(Store->Redo(), 0);
}

// A move backup of a and b at their places now, with what Damage does to it.
struct MoveBackupCase {
  const char* Name;
  // Damage changes the joined records; FirstRecordSize is where b's record starts.
  void (*Damage)(std::vector<std::uint8_t>& Records, std::size_t FirstRecordSize);
  // Whether UnMove is expected to put the positions back.
  bool Restores;
};

TEST_F(UndoTest, UnMoveRestoresPositionsOnlyFromAWholeBackup) {
  const MoveBackupCase cases[] = {
      {"whole", [](std::vector<std::uint8_t>&, std::size_t) {}, true},
      {"second record cut short", [](std::vector<std::uint8_t>& r, std::size_t) { r.resize(r.size() - 5); }, false},
      {"unknown creator number",
       [](std::vector<std::uint8_t>& r, std::size_t first) {
         // The first two bytes of b's record, its creator number according to the case's name, are
         // set to 99 and 0.
         r[first] = 99;
         r[first + 1] = 0;
       },
       false},
      {"one stray byte after the records", [](std::vector<std::uint8_t>& r, std::size_t) { r.push_back(2); }, false},
  };
  for (const MoveBackupCase& c : cases) {
    TTestObj* a = Make(Creators[0], 10, 20);
    TTestObj* b = Make(Creators[1], 30, 40, 5, 6);
    vx::plat::TMemoryStream first, second;
    a->Persist(&first, pstSave);
    b->Persist(&second, pstSave);
    // Holds a's record, then b's, as a move backup holds them, with the 16-byte restore rectangle
    // written after.
    std::vector<std::uint8_t> records = first.Bytes();
    records.insert(records.end(), second.Bytes().begin(), second.Bytes().end());
    c.Damage(records, first.Bytes().size());
    vx::plat::TMemoryStream backup;
    if (!records.empty()) backup.WriteBuffer(records.data(), static_cast<std::int64_t>(records.size()));
    backup.WriteValue(TLimRec{0, 0, 100, 100});

    a->SetPos(TCoordPnt{110, 120});
    b->SetPos(TCoordPnt{130, 140});
    b->W = 50;
    // UnMove checks the whole backup first, so any damage leaves both objects where they were
    // moved to, not only b.
    Store->UnMove(&backup);
    if (c.Restores) {
      EXPECT_EQ(Positions(), (std::vector<TCoordPnt>{{10, 20}, {30, 40}})) << c.Name;
      EXPECT_EQ(b->W, 50) << "only positions come back";
    } else {
      EXPECT_EQ(Positions(), (std::vector<TCoordPnt>{{110, 120}, {130, 140}})) << c.Name;
    }
    // Cleared so that each case starts with its own a and b.
    Store->Clear();
  }
}

TEST_F(UndoTest, UnMoveSkipsObjectsThatNoLongerExistAndIgnoresTooShortBackups) {
  TTestObj* a = Make(Creators[0], 10, 20);
  TTestObj* b = Make(Creators[1], 30, 40);
  Store->Select(a);
  Store->Select(b);
  Store->Backup(bkMove);
  vx::plat::TMemoryStream backup;
  backup.LoadFromStream(*Ring()->Items(0));
  a->SetPos(TCoordPnt{110, 120});
  // b is erased after the backup, so UnMove skips its record and still puts a back.
  Store->Erase(b);
  Store->UnMove(&backup);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{10, 20})});

  vx::plat::TMemoryStream tooShort;
  // Eight bytes is fewer than the 16-byte rectangle, so UnMove does nothing, as it does with null.
  tooShort.WriteValue(std::int64_t{0});
  a->SetPos(TCoordPnt{110, 120});
  Store->UnMove(&tooShort);
  Store->UnMove(nullptr);
  EXPECT_EQ(a->GetPos(), (TCoordPnt{110, 120}));
}

}  // namespace
}  // namespace vx::storetest
