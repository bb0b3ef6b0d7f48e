// Point creators: objects made by clicks where the user clicked (snapped to
// the grid while it captures), objects made only on accepted objects as
// their slaves, the tracking of the object under the mouse, slaves made by
// another creator for every new object, the registration steps and their
// failures, two-point objects from a point creator, the right click and the
// form round trip.
#include <stdexcept>
#include <string>
#include <vector>

#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "platform/controls/cursors.h"
#include "platform/core/form_stream.h"
#include "platform/core/properties.h"
#include "surface/grid.h"
#include "tests/tools/creator_form.h"
#include "tools/points.h"

namespace vx::testing {
namespace {

using vx::plat::TPoint;

// Adds one lazily made target creator to the shared creator form.
class PointsTest : public CreatorFormTest {
protected:
  // A point creator of 20 x 20 rectangles, not active, loaded with the form.
  TvxPoints* Targets() {
    // Made on the first call only; every later call returns the same creator, so all targets in a
    // test share one generator.
    if (!FTargets) FTargets = NewTool<TvxPoints>(u"Targets");
    return FTargets;
  }
  // A target object made by Targets at (X, Y).
  TvxObject* Target(std::int32_t X, std::int32_t Y) {
    // SetNewObj makes and registers the object at logical (X, Y); invalidating the restore
    // rectangle and running the host repaints the box, so the target is drawn before any mouse
    // movement is checked.
    TvxObject* obj = Targets()->SetNewObj(TCoordPnt{X, Y});
    Store->InvalidateRestoreRect();
    Host.RunUntilIdle();
    return obj;
  }

  TvxPoints* FTargets = nullptr;
};

// --- what a new creator is ----------------------------------------------------------------

TEST_F(PointsTest, ANewCreatorMakesPointObjectsWithAPointGeneratorAndTheCrossCursor) {
  auto* creator = NewTool<TvxPoints>(u"Points1");
  // The default generator is a TPtGenerator, 20 wide.
  EXPECT_NE(dynamic_cast<TPtGenerator*>(creator->Generator()), nullptr);
  EXPECT_EQ(creator->Generator()->FWidth, 20);
  EXPECT_EQ(creator->Cursor(), vx::plat::crCross);
  EXPECT_EQ(creator->DefaultClass(), &TPointObj::StaticClass());
  // Turned pictures have no object class of their own yet.
  creator->Generator()->FOptions.Include(goRotation);
  EXPECT_EQ(creator->DefaultClass(), &TPointObj::StaticClass());
  // No slave creator is set, so each click makes a single object.
  EXPECT_EQ(creator->SlaveObject(), nullptr);
}

// --- clicks ---------------------------------------------------------------------------------

TEST_F(PointsTest, ClicksMakeOnePointObjectEachWhereTheUserClicked) {
  auto* creator = ActiveCreator<TvxPoints>(u"Points1");
  const std::vector<TPoint> clicks = {{40, 30}, {200, 150}, {5, 260}};
  for (TPoint p : clicks) Click(p);

  const std::vector<TvxObject*> made = Objects();
  ASSERT_EQ(made.size(), clicks.size());
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(dynamic_cast<TPointObj*>(made[i]), nullptr);
    EXPECT_EQ(made[i]->Tool(), creator);
    // Clicks are in device pixels, so the expected position goes through DeviceToLog and holds
    // whatever the box's mapping is.
    EXPECT_EQ(made[i]->GetPos(), Box->DeviceToLog(clicks[i]));
    EXPECT_TRUE(made[i]->GetVisible());
    if (i > 0) {
      // Each new object gets an ID that differs from the one made just before it.
      EXPECT_NE(made[i]->GetObjID(), made[i - 1]->GetObjID());
    }
    // The object shows on the screen: its left edge in the black pen.
    EXPECT_EQ(Pixel(clicks[i].x, clicks[i].y + 10), vx::plat::clBlack);
  }
  EXPECT_EQ(Box->Tool(), creator);  // the creator stays active
}

TEST_F(PointsTest, AClickSnapsToTheGridOnlyWhileItCaptures) {
  auto* creator = ActiveCreator<TvxPoints>(u"Points1");
  // Worked example on a 50 x 40 grid: with capture on, (124, 21) snaps to the nearest grid point
  // (100, 40) because 124 / 50 = 2.48 and 21 / 40 = 0.525 both round down, while (126, 61) gives
  // 2.52 and 1.525, which round up to (150, 80). With capture off, (74, 26) is kept as clicked.
  Box->Grid()->SetIncHorz(50);
  Box->Grid()->SetIncVert(40);
  struct Case {
    bool Capture;
    TPoint Click;
    TCoordPnt Made;
  };
  const Case cases[] = {
      {false, {74, 26}, {74, 26}},
      {true, {124, 21}, {100, 40}},
      {true, {126, 61}, {150, 80}},
  };
  for (const Case& c : cases) {
    Box->Grid()->SetCapture(c.Capture);
    Click(c.Click);
    ASSERT_FALSE(Objects().empty());
    EXPECT_EQ(Objects().back()->GetPos(), c.Made) << c.Click.x << ", " << c.Click.y;
  }
  EXPECT_EQ(Objects().size(), 3u);
  // FInstance counts the objects the generator has made: one for each click.
  EXPECT_EQ(creator->Generator()->FInstance, 3);
}

TEST_F(PointsTest, ARightClickActivatesTheDefaultTool) {
  TRecordingTool* standard = AddDefaultTool();
  auto* creator = ActiveCreator<TvxPoints>(u"Points1");
  ASSERT_EQ(Box->Tool(), creator);
  Click(TPoint{50, 50}, vx::plat::mbRight);
  EXPECT_EQ(Box->Tool(), standard);
  // The right click switches tools and makes no object.
  EXPECT_TRUE(Objects().empty());
}

// --- objects on objects -----------------------------------------------------------------------

struct FoundCase {
  const char* Name;
  bool Accept;      // what the OnObjectFound handler answers
  bool OnTarget;    // the click is on the target object
  bool MakesSlave;  // a slave of the target is made
};

// Prints a case by its name in failure messages.
void PrintTo(const FoundCase& c, std::ostream* os) { *os << c.Name; }

class PointsFound : public PointsTest, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(PointsFound, WithAnObjectFoundHandlerObjectsAreMadeOnlyOnAcceptedObjectsAsSlaves) {
  const FoundCase& c = GetParam();
  // Targets is called before the clicking creator is made active, so that creator already exists
  // on the form.
  Targets();
  auto* creator = ActiveCreator<TvxPoints>(u"Points1");
  TvxObject* target = Target(100, 100);
  std::vector<TvxObject*> asked;
  creator->SetOnObjectFound([&](TvxObject* Obj, bool& Accept) {
    asked.push_back(Obj);
    Accept = c.Accept;
  });

  // (110, 105) lies inside the 20 x 20 target at (100, 100); (300, 200) is empty space.
  const TPoint at = c.OnTarget ? TPoint{110, 105} : TPoint{300, 200};
  // Moving alone sets the box's MouseFnd, and only when the mouse is over the target and the
  // handler accepts it.
  MoveTo(at);
  EXPECT_EQ(Box->MouseFnd(), c.OnTarget && c.Accept ? target : nullptr);
  // The handler is asked only when the mouse is over an object.
  EXPECT_EQ(asked.empty(), !c.OnTarget);
  Click(at);

  const std::vector<TvxObject*> objects = Objects();
  // The target is always the first object; a slave, if one is made, comes after it.
  ASSERT_EQ(objects.size(), c.MakesSlave ? 2u : 1u);
  if (!c.MakesSlave) return;
  TvxObject* slave = objects.back();
  EXPECT_EQ(slave->Tool(), creator);
  EXPECT_EQ(slave->GetMaster(), target);
  EXPECT_TRUE(slave->State.Contains(isSlave));
  // The slave is placed at the click point, (110, 105).
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{110, 105}));
  // It hangs on the target: moving the target moves it along.
  target->MovePos(TCoordPnt{7, -3});
  EXPECT_EQ(slave->GetPos(), (TCoordPnt{117, 102}));
}

// The four combinations of handler answer and click place; only an accepted object under the click
// gets a slave.
const FoundCase kFoundCases[] = {
    {"AcceptedObjectGetsASlave", true, true, true},
    {"EmptySpaceMakesNothing", true, false, false},
    {"RefusedObjectIsNeitherTrackedNorGetsASlave", false, true, false},
    {"RefusingOnEmptySpaceMakesNothing", false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PointsFound, ::testing::ValuesIn(kFoundCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PointsTest, TrackingReleasesTheObjectTheMouseLeaves) {
  Targets();
  auto* creator = ActiveCreator<TvxPoints>(u"Points1");
  TvxObject* first = Target(100, 100);
  TvxObject* second = Target(200, 100);
  std::vector<TvxObject*> released;
  // The handler leaves Accept as it finds it, true, so every object under the mouse is accepted.
  creator->SetOnObjectFound([](TvxObject*, bool&) {});
  creator->SetOnObjectRelease([&](TvxObject* Obj) { released.push_back(Obj); });

  MoveTo(TPoint{105, 105});
  EXPECT_EQ(Box->MouseFnd(), first);
  // Staying on the same object neither releases it nor replaces it.
  MoveTo(TPoint{110, 110});  // still on it: no new search, no release
  EXPECT_EQ(Box->MouseFnd(), first);
  EXPECT_TRUE(released.empty());
  // Moving from the first target onto the second releases the first; moving into empty space then
  // releases the second.
  MoveTo(TPoint{205, 105});
  EXPECT_EQ(Box->MouseFnd(), second);
  MoveTo(TPoint{300, 250});
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  EXPECT_EQ(released, (std::vector<TvxObject*>{first, second}));
}

TEST_F(PointsTest, WithoutAnObjectFoundHandlerNothingIsTrackedAndClicksOnObjectsMakeFreeObjects) {
  Targets();
  ActiveCreator<TvxPoints>(u"Points1");
  Target(100, 100);
  MoveTo(TPoint{105, 105});
  // Without an OnObjectFound handler, MouseFnd stays empty even over the target.
  EXPECT_EQ(Box->MouseFnd(), nullptr);
  Click(TPoint{105, 105});
  // The click on the target makes a second, free object at the click point instead of a slave.
  ASSERT_EQ(Objects().size(), 2u);
  EXPECT_FALSE(Objects().back()->State.Contains(isSlave));
  EXPECT_EQ(Objects().back()->GetPos(), (TCoordPnt{105, 105}));
}

// --- slaves of another creator -------------------------------------------------------------------

TEST_F(PointsTest, EveryNewObjectGetsASlaveFromTheSlaveCreator) {
  auto* labels = NewTool<TvxPoints>(u"Labels");
  auto* creator = ActiveCreator<TvxPoints>(u"Points1");
  // Labels is never activated; it serves only as the slave creator.
  creator->SetSlaveObject(labels);
  Click(TPoint{60, 70});
  Click(TPoint{160, 170});

  const std::vector<TvxObject*> objects = Objects();
  // Two clicks give four objects: each master is followed at once by its slave, so masters sit at
  // even indexes.
  ASSERT_EQ(objects.size(), 4u);
  for (std::size_t i = 0; i < 4; i += 2) {
    TvxObject* master = objects[i];
    TvxObject* slave = objects[i + 1];
    EXPECT_EQ(master->Tool(), creator);
    EXPECT_EQ(slave->Tool(), labels);
    EXPECT_EQ(slave->GetMaster(), master);
    // At the slave creator's slave offset (10, 10) from its master.
    EXPECT_EQ(slave->GetPos(), (TCoordPnt{master->GetX() + 10, master->GetY() + 10}));
    EXPECT_TRUE(slave->GetVisible());
  }
}

TEST_F(PointsTest, AFreedSlaveCreatorIsForgotten) {
  auto* labels = NewTool<TvxPoints>(u"Labels");
  auto* creator = ActiveCreator<TvxPoints>(u"Points1");
  creator->SetSlaveObject(labels);
  // Deleting the slave creator clears SlaveObject, so the click below makes only the master.
  delete labels;
  EXPECT_EQ(creator->SlaveObject(), nullptr);
  Click(TPoint{60, 70});
  EXPECT_EQ(Objects().size(), 1u);
}

// --- two-point objects ------------------------------------------------------------------------------

TEST_F(PointsTest, ALineClassMakesLinesOfTheGeneratorsExtentFromTheClickPoint) {
  auto* creator = ActiveCreator<TvxPoints>(u"Points1");
  // OnObjectSetClass changes the class of the next object from TPointObj to TLineObj.
  creator->OnObjectSetClass = [](TCapClass& Class) { Class = &TLineObj::StaticClass(); };
  // The line's second point is the click plus the generator's extent: (50, 60) + (30, -10) = (80,
  // 50).
  creator->Generator()->FWidth = 30;
  creator->Generator()->FHeight = -10;
  Click(TPoint{50, 60});

  ASSERT_EQ(Objects().size(), 1u);
  auto* line = dynamic_cast<TLineObj*>(Objects()[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetPos(), (TCoordPnt{50, 60}));
  EXPECT_EQ(line->GetPos2(), (TCoordPnt{80, 50}));
}

// --- registration -------------------------------------------------------------------------------------

TEST_F(PointsTest, RegistrationNumbersSetsDataStoresThenShows) {
  auto* creator = NewTool<TvxPoints>(u"Points1");
  FinishForm();
  // Takes the state of the object and store at the moment OnObjectSetData runs.
  struct Seen {
    std::uint16_t ObjID;
    std::int32_t Stored;
    bool Visible;
  };
  std::vector<Seen> seen;
  creator->OnObjectSetData = [&](TvxObject* Obj) {
    seen.push_back({Obj->GetObjID(), Store->GetCount(), Obj->GetVisible()});
  };
  // Starting a fresh restore rectangle means the bounds checked at the end come from this object
  // alone.
  Store->InitRestoreRect();
  TvxObject* obj = creator->SetNewObj(TCoordPnt{30, 40});

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].ObjID, 0);   // numbered before the data is set
  EXPECT_EQ(seen[0].Stored, 0);  // stored after
  EXPECT_FALSE(seen[0].Visible);
  EXPECT_EQ(Store->GetCount(), 1);
  EXPECT_TRUE(obj->GetVisible());
  // Its area waits in the restore rectangle for the repaint.
  const TLimRec area = obj->GetMaxLimits();
  // Only the horizontal extent is checked: the restore rectangle must cover the object's full
  // width.
  EXPECT_LE(Store->RestoreRect().Xmin, area.Xmin);
  EXPECT_GE(Store->RestoreRect().Xmax, area.Xmax);
}

TEST_F(PointsTest, ObjectsForTheBoxItselfAreNeitherNumberedNorStored) {
  auto* creator = NewTool<TvxPoints>(u"Points1");
  FinishForm();
  // With FCreateBoxObjects set, the new object is not numbered and not stored, so the unique_ptr
  // has to own and free it.
  creator->FCreateBoxObjects = true;
  std::unique_ptr<TvxObject> own(creator->SetNewObj(TCoordPnt{30, 40}));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetObjID(), 0);
  EXPECT_EQ(Store->GetCount(), 0);
  EXPECT_TRUE(own->GetVisible());
}

TEST_F(PointsTest, AFailedRegistrationMakesNothingAndLeaksNothing) {
  auto* unbound = NewTool<TvxPoints>(u"Unbound");
  // Without a box, SetNewObj throws a vx::plat::Exception.
  unbound->SetDrawForm(nullptr);
  auto* failing = NewTool<TvxPoints>(u"Failing");
  // An exception from OnObjectSetData leaves SetNewObj as the same std::runtime_error.
  failing->OnObjectSetData = [](TvxObject*) { throw std::runtime_error("no data"); };
  FinishForm();

  EXPECT_THROW(unbound->SetNewObj(TCoordPnt{10, 10}), vx::plat::Exception);
  EXPECT_THROW(failing->SetNewObj(TCoordPnt{10, 10}), std::runtime_error);
  // The objects made for the two clicks are gone again.
  EXPECT_EQ(unbound->Generator()->FInstance, 0);
  EXPECT_EQ(failing->Generator()->FInstance, 0);
  EXPECT_EQ(Store->GetCount(), 0);
  // Nothing to register is no error.
  EXPECT_NO_THROW(failing->RegisterNewObj(nullptr));
}

// --- the form --------------------------------------------------------------------------------------------

// A host form with methods that point creator events can name.
class TPointsHostForm : public vx::plat::TForm {
  // Declares the class so it can be registered and created by the form stream.
  VX_DECLARE_CLASS(TPointsHostForm)
  friend class vx::plat::TPropertyRegistry<TPointsHostForm>;

public:
  explicit TPointsHostForm(vx::plat::TComponent* AOwner) : vx::plat::TForm(AOwner) {}
  // Empty handlers that exist only so that events can refer to them by name.
  void Found(TvxObject*, bool&) {}
  void Released(TvxObject*) {}

private:
  // Registers both methods by name, so FormToText can write event handlers as method names and
  // FormFromText can resolve them on a new form.
  static void RegisterProperties(vx::plat::TPropertyRegistry<TPointsHostForm>& r) {
    r.Method("Found", &TPointsHostForm::Found);
    r.Method("Released", &TPointsHostForm::Released);
  }
};
VX_DEFINE_CLASS(TPointsHostForm, TForm)
VX_PUBLISH(TPointsHostForm)

TEST(PointsForm, APointCreatorRoundTripsThroughAFormFile) {
  std::string text;
  {
    TPointsHostForm form(nullptr);
    form.SetName(u"Host");
    auto* box = new TvxDrawbox(&form);
    box->SetName(u"Box1");
    box->SetParent(&form);
    auto* labels = new TvxPoints(&form);
    labels->SetName(u"Labels");
    auto* points = new TvxPoints(&form);
    points->SetName(u"Points1");
    points->SetDrawForm(box);
    points->SetSlaveObject(labels);
    points->Generator()->FWidth = 35;
    // The event keeps the name "Found", which the stream writes in place of the bound method.
    points->SetOnObjectFound(TObjectFoundEvent(&form, &TPointsHostForm::Found, "Found"));
    points->SetOnObjectRelease(TObjectEvent(&form, &TPointsHostForm::Released, "Released"));
    text = vx::plat::FormToText(&form);
  }
  EXPECT_NE(text.find("SlaveObject = Labels"), std::string::npos) << text;
  EXPECT_NE(text.find("Generator.Width = 35"), std::string::npos) << text;

  TPointsHostForm copy(nullptr);
  // Reading into a fresh host form resolves SlaveObject and both event names against the copy's
  // own components and methods.
  vx::plat::FormFromText(text, &copy);
  auto* points = dynamic_cast<TvxPoints*>(copy.FindComponent(u"Points1"));
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->SlaveObject(), copy.FindComponent(u"Labels"));
  EXPECT_EQ(points->Generator()->FWidth, 35);
  EXPECT_EQ(points->OnObjectFound().MethodName(), "Found");
  EXPECT_EQ(points->OnObjectRelease().MethodName(), "Released");
  // This test has no fixture TearDown to clear the global scale setting.
  ActScaleSet = nullptr;
}

}  // namespace
}  // namespace vx::testing
