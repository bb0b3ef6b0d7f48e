// Connectors: lines whose ends are bound to point objects of a master
// creator (accepted objects, or new ones made on empty space), made by clicks
// and in code, following either end when it moves and going with a deleted
// end; the error boxes, the master creator that makes nothing, chains, and
// the form round trip.
#include <string>
#include <vector>

#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "platform/controls/dialog_script.h"
#include "platform/core/form_stream.h"
#include "platform/core/properties.h"
#include "tests/tools/creator_form.h"
#include "tools/linedepends.h"
#include "tools/points.h"

namespace vx::testing {
namespace {

using vx::plat::TPoint;

class LineDependsTest : public CreatorFormTest {
protected:
  // Tables (the master creator, 20 x 20 point objects) and the active connector tool.
  TLineDepends* ActiveConnector(bool WithMaster = true) {
    // Tables is made before the connector so that SetMasterObject has a creator to point at, and
    // both are in the form before FinishForm loads it.
    Tables = NewTool<TvxPoints>(u"Tables");
    auto* tool = NewTool<TLineDepends>(u"Connect1");
    if (WithMaster) tool->SetMasterObject(Tables);
    FinishForm();
    // The dialog script is emptied before Activate, so any message counted afterwards comes from
    // activation or later; the no-master test expects exactly one.
    vx::plat::DialogScript().Reset();
    // Running the host until idle lets the work left due by activation finish before a test
    // clicks.
    tool->Activate(tool);
    Host.RunUntilIdle();
    return tool;
  }
  TvxObject* Table(std::int32_t X, std::int32_t Y) {
    // A table made in code at a logical position; invalidating the restore rect and running idle
    // gets it painted before the next step.
    TvxObject* obj = Tables->SetNewObj(TCoordPnt{X, Y});
    Store->InvalidateRestoreRect();
    Host.RunUntilIdle();
    return obj;
  }
  // The move comes first so the tool has tracked the object under the mouse before the click
  // arrives.
  void ClickOn(TPoint P) {
    MoveTo(P);
    Click(P);
  }
  std::vector<TLineObj*> Lines() {
    // The dynamic_cast keeps only line objects, in store order, so Lines()[0] is the first
    // connector made.
    std::vector<TLineObj*> out;
    for (TvxObject* o : Objects())
      if (auto* line = dynamic_cast<TLineObj*>(o)) out.push_back(line);
    return out;
  }
  std::vector<TvxObject*> TablesInStore() {
    std::vector<TvxObject*> out;
    for (TvxObject* o : Objects())
      if (o->Tool() == Tables) out.push_back(o);
    return out;
  }

  // Stays null until ActiveConnector sets it.
  TvxPoints* Tables = nullptr;
};

TEST_F(LineDependsTest, TwoClicksOnTablesMakeOneConnectorThatFollowsBothEnds) {
  auto* tool = ActiveConnector();
  TvxObject* a = Table(50, 50);
  TvxObject* b = Table(200, 150);
  // (55,55) lies on the table at (50,50), so the first click takes a as the start and the tool
  // starts working.
  ClickOn(TPoint{55, 55});
  EXPECT_TRUE(tool->ToolState.Contains(tsWorking));
  EXPECT_EQ(tool->P1, a);
  ClickOn(TPoint{205, 160});
  ASSERT_EQ(Lines().size(), 1u);
  TLineObj* line = Lines()[0];
  // The ends snap to the objects' reference points, not to the clicks.
  EXPECT_EQ(line->GetPos(), a->GetPos());
  EXPECT_EQ(line->GetPos2(), b->GetPos());
  EXPECT_FALSE(tool->ToolState.Contains(tsWorking));
  ExpectNoTrace();

  // With the selection cleared and only a selected, the move by (10,20) shifts a, and the
  // connector's first end must land on a's new position.
  Box->DataModule()->UnSelect(nullptr);
  a->SelectComplete(smSelect);
  Box->MoveObjects(TCoordPnt{10, 20});
  EXPECT_EQ(line->GetPos(), a->GetPos());
  b->SelectComplete(smSelect);
  // The second move checks the other end: the line's second position must still equal b's.
  Box->MoveObjects(TCoordPnt{-30, 5});
  EXPECT_EQ(line->GetPos2(), b->GetPos());
}

TEST_F(LineDependsTest, ClicksOnEmptySpaceMakeTablesThereAndAConnectorBetweenThem) {
  ActiveConnector();
  // Both clicks land on empty space, so each makes a table at the click point; the ends therefore
  // equal the clicks exactly.
  ClickOn(TPoint{60, 60});
  ClickOn(TPoint{250, 200});
  ASSERT_EQ(TablesInStore().size(), 2u);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(TablesInStore()[0]->GetPos(), (TCoordPnt{60, 60}));
  EXPECT_EQ(TablesInStore()[1]->GetPos(), (TCoordPnt{250, 200}));
  EXPECT_EQ(Lines()[0]->GetPos(), (TCoordPnt{60, 60}));
  EXPECT_EQ(Lines()[0]->GetPos2(), (TCoordPnt{250, 200}));
}

TEST_F(LineDependsTest, ASecondClickOnTheStartMakesANewTableNeverALoop) {
  ActiveConnector();
  TvxObject* a = Table(50, 50);
  ClickOn(TPoint{55, 55});
  // (62,64) lands on a again; instead of joining a to itself, the tool makes a new table at the
  // click and ends the line there.
  ClickOn(TPoint{62, 64});
  ASSERT_EQ(TablesInStore().size(), 2u);
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0]->GetPos(), a->GetPos());
  EXPECT_EQ(Lines()[0]->GetPos2(), (TCoordPnt{62, 64}));
}

TEST_F(LineDependsTest, AnObjectOfAnotherCreatorIsNotAnEnd) {
  ActiveConnector();
  auto* others = NewTool<TvxPoints>(u"Others");
  // Made after the form is loaded; its object at (50,50) lies under the first click, yet the line
  // starts at (55,55) on a new table.
  others->SetNewObj(TCoordPnt{50, 50});
  ClickOn(TPoint{55, 55});
  ClickOn(TPoint{200, 200});
  EXPECT_EQ(TablesInStore().size(), 2u) << "a table was made on top of the other object";
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0]->GetPos(), (TCoordPnt{55, 55}));
}

TEST_F(LineDependsTest, PolyShapeChainsConnectorsThroughTheMiddleObjectUntilARightClick) {
  auto* tool = ActiveConnector();
  // With PolyShape each later click ends one connector and starts the next at the same object, so
  // b is shared; the right click ends the chain without a third line.
  tool->SetPolyShape(true);
  TvxObject* a = Table(40, 40);
  TvxObject* b = Table(150, 40);
  TvxObject* c = Table(150, 150);
  ClickOn(TPoint{45, 45});
  ClickOn(TPoint{155, 45});
  ClickOn(TPoint{155, 155});
  Click(TPoint{300, 250}, vx::plat::mbRight);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[0]->GetPos(), a->GetPos());
  EXPECT_EQ(Lines()[0]->GetPos2(), b->GetPos());
  EXPECT_EQ(Lines()[1]->GetPos(), b->GetPos());
  EXPECT_EQ(Lines()[1]->GetPos2(), c->GetPos());
  EXPECT_FALSE(tool->ToolState.Contains(tsWorking));
  ExpectNoTrace();
}

TEST_F(LineDependsTest, ConnectorsInCodeTakeTheTopmostAcceptedObject) {
  auto* tool = ActiveConnector();
  TvxObject* a = Table(40, 40);
  TvxObject* b = Table(150, 40);
  TvxObject* line = nullptr;
  // The first call only records a as the start and returns null; the second makes the line from a
  // to b and returns it.
  EXPECT_EQ(tool->LinkNewObjTo(a), nullptr);
  line = tool->LinkNewObjTo(b);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(static_cast<TLineObj*>(line)->GetPos2(), b->GetPos());

  TvxObject* under = Table(200, 200);
  TvxObject* top = Table(205, 205);
  // (210,210) lies on both under and top; top, made later, is taken as the start, and null comes
  // back because only the first end is set.
  EXPECT_EQ(tool->LinkNewObj(TCoordPnt{210, 210}), nullptr);
  line = tool->LinkNewObj(TCoordPnt{45, 45});
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(static_cast<TLineObj*>(line)->GetPos(), top->GetPos());
  EXPECT_NE(static_cast<TLineObj*>(line)->GetPos(), under->GetPos());
  EXPECT_EQ(static_cast<TLineObj*>(line)->GetPos2(), a->GetPos());
  // Linking in code leaves the box's mouse-found object unset.
  EXPECT_EQ(Box->MouseFnd(), nullptr);
}

TEST_F(LineDependsTest, AnEndGoesWithItsConnectorOnlyWhenBothAreMarked) {
  auto* tool = ActiveConnector();
  TvxObject* a = Table(40, 40);
  TvxObject* b = Table(150, 40);
  TvxObject* c = Table(150, 150);
  // Each pair of LinkNewObjTo calls makes one connector, so b is an end of both ab and bc.
  tool->LinkNewObjTo(a);
  TvxObject* ab = tool->LinkNewObjTo(b);
  tool->LinkNewObjTo(b);
  TvxObject* bc = tool->LinkNewObjTo(c);
  ASSERT_TRUE(ab && bc);

  // An end alone: the connectors hanging on it keep it, and themselves.
  Store->UnSelect(nullptr);
  // Deleting b alone removes nothing: both connectors and all three tables stay.
  b->SelectComplete(smSelect);
  Store->DeleteObjects();
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(TablesInStore().size(), 3u);

  // The end with its connector: both go; the other end and the other
  // connector stay.
  Store->UnSelect(nullptr);
  c->SelectComplete(smSelect);
  bc->Select(smSelect);
  Store->DeleteObjects();
  EXPECT_EQ(Lines(), std::vector<TLineObj*>{static_cast<TLineObj*>(ab)});
  EXPECT_EQ(TablesInStore(), (std::vector<TvxObject*>{a, b}));

  // A connector marked as a user marks it (with its ends): all three go.
  Store->UnSelect(nullptr);
  ab->SelectComplete(smSelect);
  Store->DeleteObjects();
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(TablesInStore().empty());
  ExpectNoTrace();
}

TEST_F(LineDependsTest, WithoutAMasterCreatorTheToolSaysSoAndStaysInactive) {
  // With no master, activation shows one error and the box keeps a different tool.
  auto* tool = ActiveConnector(false);
  ASSERT_EQ(vx::plat::DialogScript().AskedMessages().size(), 1u);
  EXPECT_EQ(vx::plat::DialogScript().AskedMessages()[0].Text, u"MasterObject property undefined");
  EXPECT_EQ(vx::plat::DialogScript().AskedMessages()[0].Kind, vx::plat::mtError);
  EXPECT_NE(Box->Tool(), tool);
  vx::plat::DialogScript().Reset();
  // SetNewObj then returns null, shows the message once more after the reset, and adds no object.
  EXPECT_EQ(tool->SetNewObj(TCoordPnt{10, 10}), nullptr);
  EXPECT_EQ(vx::plat::DialogScript().AskedMessages().size(), 1u);
  EXPECT_TRUE(Objects().empty());
}

TEST_F(LineDependsTest, AClassThatIsNoLineIsRefusedWithoutAConnector) {
  auto* tool = ActiveConnector();
  // The handler turns the class into a point class; the tool refuses it with one error, so the two
  // tables stay the only objects.
  tool->OnObjectSetClass = [](TCapClass& Class) { Class = &TPointObj::StaticClass(); };
  Table(40, 40);
  Table(150, 40);
  ClickOn(TPoint{45, 45});
  ClickOn(TPoint{155, 45});
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Objects().size(), 2u);
  ASSERT_EQ(vx::plat::DialogScript().AskedMessages().size(), 1u);
  EXPECT_EQ(vx::plat::DialogScript().AskedMessages()[0].Text, u"wrong class definition");
  EXPECT_EQ(vx::plat::DialogScript().AskedMessages()[0].Kind, vx::plat::mtError);
}

TEST_F(LineDependsTest, AMasterCreatorThatMakesNothingEndsTheLineWithoutAConnectorOrBand) {
  auto* tool = ActiveConnector();
  TvxObject* a = Table(40, 40);
  // The tables creator now makes objects only on top of objects it accepts.
  Tables->FOnObjectFound = [](TvxObject*, bool& Accept) { Accept = false; };
  // Taken before the line starts, so the final screen is compared with the picture from before any
  // band was drawn.
  const auto clean = CleanRepaint();
  ClickOn(TPoint{45, 45});
  ASSERT_EQ(tool->P1, a);
  // The band is drawn from a; the click on empty space asks Tables for a new object, gets none,
  // and the line ends with no connector.
  MoveTo(TPoint{200, 200});
  ClickOn(TPoint{200, 200});
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Objects().size(), 1u);
  EXPECT_FALSE(tool->ToolState.Contains(tsWorking));
  EXPECT_EQ(Differences(BoxPixels(), clean), 0) << "the band is gone";
}

TEST_F(LineDependsTest, AHandlerDecidesWhichObjectsAreEnds) {
  auto* tool = ActiveConnector();
  auto* others = NewTool<TvxPoints>(u"Others");
  TvxObject* other = others->SetNewObj(TCoordPnt{50, 50});
  // The object of Others is accepted here for every find, so it is reported under the mouse and
  // the click takes it as P1.
  tool->FOnObjectFound = [](TvxObject*, bool& Accept) { Accept = true; };
  MoveTo(TPoint{55, 55});
  EXPECT_EQ(Box->MouseFnd(), other);
  Click(TPoint{55, 55});
  EXPECT_EQ(tool->P1, other);
}

TEST(LineDependsForm, TheConnectorToolRoundTripsWithItsMaster) {
  const vx::plat::TPublishedInfo& info = vx::plat::PublishedInfo(TLineDepends::StaticClass());
  // Each listed name must be a published property of TLineDepends.
  for (const char* name : {"MasterObject", "OnObjectFound", "OnObjectRelease", "SlaveObject", "OrthoMode", "PolyShape",
                           "DynaLine", "OnDynaShapeStart", "OnDynaShapeMove", "OnDynaShapeEnd"})
    EXPECT_NE(info.FindProperty(name), nullptr) << name;
  std::string text;
  {
    vx::plat::TForm form(nullptr);
    form.SetName(u"Host");
    auto* tables = new TvxPoints(&form);
    tables->SetName(u"Tables");
    auto* connect = new TLineDepends(&form);
    connect->SetName(u"Connect1");
    connect->SetMasterObject(tables);
    connect->SetPolyShape(true);
    text = vx::plat::FormToText(&form);
  }
  vx::plat::TForm copy(nullptr);
  // Loading resolves MasterObject by component name inside the copy.
  vx::plat::FormFromText(text, &copy);
  auto* connect = dynamic_cast<TLineDepends*>(copy.FindComponent(u"Connect1"));
  ASSERT_NE(connect, nullptr) << text;
  EXPECT_EQ(connect->MasterObject(), copy.FindComponent(u"Tables"));
  EXPECT_TRUE(connect->PolyShape());
  // Freeing the copy's Tables creator must clear the connector's reference to it.
  delete copy.FindComponent(u"Tables");
  EXPECT_EQ(connect->MasterObject(), nullptr) << "a freed master creator is forgotten";
}

}  // namespace
}  // namespace vx::testing
