// Undo and redo of what the real tools do on a draw box: a point creator's
// activation takes the snapshot its objects are undone to, and a drag with
// the select tool is undone and redone, with the screen repainted to match.
#include <vector>

#include "store/undo_manager.h"
#include "tests/tools/creator_form.h"
#include "tools/markmove.h"
#include "tools/points.h"

namespace vx::testing {
namespace {

using vx::plat::TPoint;

class UndoToolsTest : public CreatorFormTest {
protected:
  // A point creator of 20 x 20 rectangles and the select tool, on a store
  // that backs up creations and moves.
  void SetUpTools() {
    Store->SetUndoFunction(TUndo{unMove, unCreate});
    Store->SetUndoSteps(10);
    Rects = NewTool<TvxPoints>(u"Rects");
    Select = NewTool<TMarkMove>(u"Select1", TToolOptions{toDefaultTool});
    FinishForm();
  }
  void ClickAt(TPoint P) {
    MoveTo(P);
    Host.Click(vx::plat::mbLeft, Screen(P));
    Host.RunUntilIdle();
    Host.AdvanceClock(vx::plat::kDoubleClickTime + 1);
  }
  void Drag(TPoint From, TPoint To) {
    MoveTo(From);
    Host.Drag(vx::plat::mbLeft, Screen(From), Screen(To));
    Host.RunUntilIdle();
  }
  std::vector<TCoordPnt> Positions() {
    std::vector<TCoordPnt> out;
    for (TvxObject* o : Objects()) out.push_back(o->GetPos());
    return out;
  }
  std::vector<TBackupMode> Modes() {
    std::vector<TBackupMode> modes;
    TUndoManager* ring = Store->UndoManager();
    for (std::int32_t i = 0; ring && i < ring->Count(); ++i) modes.push_back(ring->Items(i)->BackupMode());
    return modes;
  }
  // Whether the box shows a rectangle at P (any pixel of its outline).
  bool Drawn(TPoint P) { return Pixel(P.x, P.y) != vx::plat::clWhite; }

  TvxPoints* Rects = nullptr;
  TMarkMove* Select = nullptr;
};

TEST_F(UndoToolsTest, ActivatingACreatorSnapshotsTheDrawingItsObjectsAreUndoneTo) {
  SetUpTools();
  Rects->Activate(Rects);
  ASSERT_EQ(Modes(), std::vector<TBackupMode>{bkCreate});
  Click(TPoint{50, 50});
  Click(TPoint{150, 50});
  ASSERT_EQ(Objects().size(), 2u);
  Rects->Activate(Rects);  // a second activation: the next undo point
  Click(TPoint{250, 50});

  EXPECT_EQ(Store->Undo(), 1);
  EXPECT_EQ(Positions(), (std::vector<TCoordPnt>{{50, 50}, {150, 50}}));
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_TRUE(Objects().empty());
  ExpectNoTrace();
  EXPECT_FALSE(Drawn(TPoint{50, 50}));
  EXPECT_EQ(Store->Redo(), 1);
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(Positions(), (std::vector<TCoordPnt>{{50, 50}, {150, 50}, {250, 50}}));
  ExpectNoTrace();
  EXPECT_TRUE(Drawn(TPoint{250, 50}));
}

TEST_F(UndoToolsTest, ADragWithTheSelectToolIsUndoneAndRedone) {
  SetUpTools();
  Rects->Activate(Rects);
  Click(TPoint{50, 50});
  Select->Activate(Select);
  ClickAt(TPoint{60, 60});
  Drag(TPoint{60, 60}, TPoint{100, 80});
  ASSERT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{90, 70})});
  EXPECT_EQ(Modes(), (std::vector<TBackupMode>{bkMove, bkCreate}));

  TvxObject* moved = Objects()[0];
  EXPECT_EQ(Store->Undo(), 1);
  EXPECT_EQ(Objects(), std::vector<TvxObject*>{moved});
  EXPECT_EQ(moved->GetPos(), (TCoordPnt{50, 50}));
  ExpectNoTrace();
  EXPECT_TRUE(Drawn(TPoint{50, 50}));
  EXPECT_FALSE(Drawn(TPoint{90, 70}));

  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{90, 70})});
  EXPECT_TRUE(Marked().empty()) << "the redone drawing holds new objects, none of them selected";
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  ExpectNoTrace();
  EXPECT_TRUE(Drawn(TPoint{90, 70}));
  EXPECT_FALSE(Drawn(TPoint{50, 50}));

  // The move backup finds the object again by its identity after the redo
  // replaced it, and the walk goes on down to the empty drawing and back.
  EXPECT_EQ(Store->Undo(), 1);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{50, 50})});
  EXPECT_EQ(Store->Undo(), 0);
  EXPECT_TRUE(Objects().empty());
  EXPECT_EQ(Store->Redo(), 1);
  EXPECT_EQ(Store->Redo(), 0);
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{90, 70})});

  // The select tool works on the restored object: a new drag is a new step.
  ClickAt(TPoint{100, 80});
  Drag(TPoint{100, 80}, TPoint{120, 80});
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{110, 70})});
  // The fully redone redo snapshot made way; the move turned snapshot stays.
  EXPECT_EQ(Modes(), (std::vector<TBackupMode>{bkMove, bkCreate, bkCreate}));
  EXPECT_EQ(Store->Undo(), 2);  // two snapshots below it
  EXPECT_EQ(Positions(), std::vector<TCoordPnt>{(TCoordPnt{90, 70})});
  ExpectNoTrace();
}

}  // namespace
}  // namespace vx::testing
