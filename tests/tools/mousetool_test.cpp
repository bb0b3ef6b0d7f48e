// The tool framework: activation and termination, default tools, buttons
// that activate a tool, the draw box's background as the neutral colour,
// the save tool's access to store and box, binding while designing, and the
// published properties.
#include <functional>

#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/core/properties.h"
#include "tests/tools/tool_test_form.h"

namespace vx::testing {
namespace {

using vx::plat::TControl;
using vx::plat::TObject;

class MouseToolTest : public ToolFormTest {};

// Activate is handed the box rather than the tool, and the log still records the tool as Sender;
// the cursor and scale-setting checks show that activating copies the tool's cursor onto the box
// and points ActScaleSet at the box's mapping.
TEST_F(MouseToolTest, ActivateMakesToolActiveWithItsCursorAndTheBoxMapping) {
  TMouseTool* tool = NewTool(u"Tool1");
  tool->SetCursor(vx::plat::crHandPoint);
  Watch(tool);
  // ActScaleSet is cleared first, so the check at the end proves that this Activate set it, not
  // some earlier activation.
  ActScaleSet = nullptr;
  tool->Activate(Box);
  EXPECT_EQ(Box->Tool(), tool);
  EXPECT_EQ(Box->Cursor(), vx::plat::crHandPoint);
  EXPECT_EQ(ActScaleSet, Box->ScaleSetting());
  // The tool itself is the Sender of OnActivate, whoever activated it.
  EXPECT_EQ(Log, (std::vector<ToolEvent>{{"activate", tool}}));
}

TEST_F(MouseToolTest, ActivationTerminatesTheActiveToolFirstEvenWhenItIsTheSame) {
  TMouseTool* a = NewTool(u"ToolA");
  TMouseTool* b = NewTool(u"ToolB");
  Watch(a);
  Watch(b);
  a->Activate(a);
  // Clearing drops what the first activation logged, so the expectation below covers only the
  // repeated activation of the tool that is already active.
  Log.clear();
  a->Activate(a);
  EXPECT_EQ(Log, (std::vector<ToolEvent>{{"terminate", a}, {"activate", a}}));
  Log.clear();
  // Switching to b terminates a, the tool that was active, and only then activates b.
  b->Activate(b);
  EXPECT_EQ(Log, (std::vector<ToolEvent>{{"terminate", a}, {"activate", b}}));
  EXPECT_EQ(Box->Tool(), b);
}

TEST_F(MouseToolTest, ActivateWithoutBoxFiresNothing) {
  TMouseTool* bound = NewTool(u"Bound");
  // bound is activated before any Watch, so its activation leaves nothing in Log and only what
  // loose does can show up.
  bound->Activate(bound);
  TMouseTool* loose = NewTool(u"Loose");
  // With its box set to nullptr, loose has nothing to activate on, so Activate fires neither
  // OnTerminate on bound nor OnActivate on loose, and the box keeps bound.
  loose->SetDrawForm(nullptr);
  Watch(loose);
  Watch(bound);
  loose->Activate(loose);
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(Box->Tool(), bound);
}

TEST_F(MouseToolTest, TerminateReleasesTheCursorConfinementAndFiresOnTerminate) {
  TMouseTool* tool = NewTool(u"Tool1");
  Watch(tool);
  vx::plat::RECT confined{20, 20, 120, 80};
  // SetUp released any confinement, so this 100 x 60 screen rectangle is the only one in force
  // when Terminate runs.
  vx::plat::ClipCursor(&confined);
  tool->Terminate();
  vx::plat::RECT now{};
  vx::plat::GetClipCursor(&now);
  // A released cursor is clipped to the whole screen, so the expected rectangle is built from the
  // host's screen size rather than fixed numbers.
  const vx::plat::TSize screen = Host.ScreenSize();
  EXPECT_EQ(now, (vx::plat::RECT{0, 0, screen.cx, screen.cy}));
  EXPECT_EQ(Log, (std::vector<ToolEvent>{{"terminate", tool}}));
}

TEST_F(MouseToolTest, RightClickReturnsToTheDefaultToolAndChangesNothingOnIt) {
  // TRecordingTool keeps every Sender passed to Activate, and toDefaultTool marks it as the tool
  // that a right click returns to.
  auto* def = NewTool<TRecordingTool>(u"Default", TToolOptions{toDefaultTool});
  TMouseTool* other = NewTool(u"Other");
  // FinishForm runs Loaded in component order, as form reading does, and that is when the default
  // tool becomes active, as the assertion on the next line shows.
  FinishForm();
  ASSERT_EQ(Box->Tool(), def);
  other->Activate(other);
  // Clearing leaves only the activation caused by the right click to be counted.
  def->ActivatedBy.clear();
  other->RMouseDown({}, TCoordPnt{5, 5});
  EXPECT_EQ(Box->Tool(), def);
  // The right click activates the default tool with the box as Sender, not with the tool that was
  // clicked.
  EXPECT_EQ(def->ActivatedBy, (std::vector<const TObject*>{Box}));

  Watch(def);
  // A right click, or SetDefaultTool, on the tool that is already the default fires no events and
  // calls Activate no further time, so ActivatedBy still holds only the box entry from the right
  // click above.
  def->RMouseDown({}, TCoordPnt{5, 5});
  def->SetDefaultTool();
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(def->ActivatedBy.size(), 1u);
}

TEST_F(MouseToolTest, LastDefaultToolIsActiveAfterLoadingButTheFirstIsReturnedTo) {
  auto* first = NewTool<TRecordingTool>(u"First", TToolOptions{toDefaultTool});
  TMouseTool* third = NewTool(u"Third");
  auto* last = NewTool<TRecordingTool>(u"Last", TToolOptions{toDefaultTool});
  FinishForm();
  // Loading activates each default tool in turn, so the later one, last, ends up active.
  EXPECT_EQ(Box->Tool(), last);
  // Init activates a default tool with itself as Sender.
  EXPECT_EQ(last->ActivatedBy, (std::vector<const TObject*>{last}));
  third->Activate(third);
  // The right click still returns to first, the earlier of the two default tools, not to last.
  third->RMouseDown({}, TCoordPnt{0, 0});
  EXPECT_EQ(Box->Tool(), first);
}

TEST_F(MouseToolTest, RightClickOnTheBoxReturnsToTheDefaultTool) {
  auto* def = NewTool<TRecordingTool>(u"Default", TToolOptions{toDefaultTool});
  TMouseTool* other = NewTool(u"Other");
  FinishForm();
  other->Activate(other);
  // Host.Click sends a real right button click at box point (50, 40), turned into screen
  // coordinates, so the box's own mouse handling has to reach the tool.
  Host.Click(vx::plat::mbRight, Box->ClientToScreen(vx::plat::TPoint{50, 40}));
  // The click is only handled once the host runs, so the check must come after RunUntilIdle.
  Host.RunUntilIdle();
  EXPECT_EQ(Box->Tool(), def);
}

// --- buttons ----------------------------------------------------------------------

struct ButtonKind {
  // Used for the test name suffix and by PrintTo.
  const char* Name;
  // Builds one button of the kind, owned by the given form.
  std::function<TControl*(vx::plat::TForm*)> Make;
};
// Lets gtest print a parameter by its kind name in failure messages.
void PrintTo(const ButtonKind& k, std::ostream* os) { *os << k.Name; }

class ToolButtonTest : public ToolFormTest, public ::testing::WithParamInterface<ButtonKind> {};

TEST_P(ToolButtonTest, ClickActivatesTheToolWithTheButtonAsSender) {
  auto* tool = NewTool<TRecordingTool>(u"Tool1");
  // The button is owned by the form but has no parent; Click is called directly, so no real mouse
  // input is needed.
  TControl* button = GetParam().Make(Form.get());
  tool->SetButton(button);
  EXPECT_EQ(tool->Button(), button);
  // Click reaches the tool only through the OnClick handler that SetButton installed, with the
  // button as Sender.
  button->Click();
  EXPECT_EQ(tool->ActivatedBy, (std::vector<const TObject*>{button}));
  EXPECT_EQ(Box->Tool(), tool);

  // Unbinding removes the wiring and the action.
  button->SetAction(Store);
  tool->SetButton(nullptr);
  EXPECT_FALSE(button->OnClick);
  EXPECT_EQ(button->Action(), nullptr);
}

// The last argument names each instance after its kind, so a failure reports which of the four
// button classes broke.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToolButtonTest,
    ::testing::Values(ButtonKind{"TButton", [](vx::plat::TForm* f) -> TControl* { return new vx::plat::TButton(f); }},
                      ButtonKind{"TBitBtn", [](vx::plat::TForm* f) -> TControl* { return new vx::plat::TBitBtn(f); }},
                      ButtonKind{"TSpeedButton",
                                 [](vx::plat::TForm* f) -> TControl* { return new vx::plat::TSpeedButton(f); }},
                      ButtonKind{"TToolButton",
                                 [](vx::plat::TForm* f) -> TControl* { return new vx::plat::TToolButton(f); }}),
    [](const ::testing::TestParamInfo<ButtonKind>& info) { return std::string(info.param.Name); });

TEST_F(MouseToolTest, RebindingFromOneSpeedButtonToAnotherUnwiresTheFirst) {
  auto* tool = NewTool<TRecordingTool>(u"Tool1");
  auto* first = new vx::plat::TSpeedButton(Form.get());
  auto* second = new vx::plat::TSpeedButton(Form.get());
  first->SetParent(Form.get());
  second->SetParent(Form.get());
  // Both buttons sit at y 304, below the 300-pixel-high box, so the real clicks below land on the
  // buttons and not on the box.
  first->SetBounds(0, 304, 23, 22);  // below the box
  second->SetBounds(40, 304, 23, 22);
  tool->SetButton(first);
  // The first button gets an action before rebinding, so the check at the end shows that rebinding
  // clears it as well.
  first->SetAction(Store);
  tool->SetButton(second);
  EXPECT_FALSE(first->OnClick);
  EXPECT_EQ(first->Action(), nullptr);

  Host.RunUntilIdle();
  // A real click on the first button after rebinding activates nothing: ActivatedBy stays empty
  // and the box still has no tool.
  Host.Click(vx::plat::mbLeft, first->ClientToScreen(vx::plat::TPoint{5, 5}));
  Host.RunUntilIdle();
  EXPECT_TRUE(tool->ActivatedBy.empty());
  EXPECT_EQ(Box->Tool(), nullptr);
  Host.Click(vx::plat::mbLeft, second->ClientToScreen(vx::plat::TPoint{5, 5}));
  Host.RunUntilIdle();
  EXPECT_EQ(tool->ActivatedBy, (std::vector<const TObject*>{second}));
  EXPECT_EQ(Box->Tool(), tool);
}

TEST_F(MouseToolTest, OtherControlsAreStoredButNotWired) {
  TMouseTool* tool = NewTool(u"Tool1");
  auto* label = new vx::plat::TLabel(Form.get());
  // A TLabel is not one of the button kinds: SetButton stores it but installs no OnClick.
  tool->SetButton(label);
  EXPECT_EQ(tool->Button(), label);
  EXPECT_FALSE(label->OnClick);
}

TEST_F(MouseToolTest, AFreedButtonIsForgottenAndAFreedToolLeavesNoWiringBehind) {
  TMouseTool* tool = NewTool(u"Tool1");
  auto* button = new vx::plat::TSpeedButton(Form.get());
  tool->SetButton(button);
  // Freeing the bound button clears the tool's reference, so Button() cannot return a freed
  // control.
  vx::plat::Free(button);
  EXPECT_EQ(tool->Button(), nullptr);

  auto* keep = new vx::plat::TSpeedButton(Form.get());
  tool->SetButton(keep);
  tool->Activate(tool);
  // Freeing the active tool both clears keep's OnClick and leaves the box without a tool.
  vx::plat::Free(tool);
  EXPECT_FALSE(keep->OnClick);
  EXPECT_EQ(Box->Tool(), nullptr);
  keep->Click();  // reaches no freed tool
  EXPECT_EQ(Box->Tool(), nullptr);
}

// --- the rest of the base behaviour ---------------------------------------------

TEST_F(MouseToolTest, NeutralColourIsTheBoxBackground) {
  TMouseTool* tool = NewTool(u"Tool1");
  // One named colour and one numeric value show that GetclNeutral follows each Box->SetColor
  // instead of keeping one fixed colour.
  for (vx::plat::TColor c : {vx::plat::clYellow, vx::plat::TColor(0x00123456)}) {
    Box->SetColor(c);
    EXPECT_EQ(tool->GetclNeutral(), c);
  }
}

TEST_F(MouseToolTest, BaseHandlersLeaveEverythingAsItWas) {
  TMouseTool* tool = NewTool(u"Tool1");
  // Init activates only default tools, so this plain tool leaves the box without a tool.
  tool->Init();  // not a default tool
  EXPECT_EQ(Box->Tool(), nullptr);
  // The base KeyDown and KeyUp return false and leave the key code unchanged.
  std::uint16_t key = 'A';
  EXPECT_FALSE(tool->KeyDown(key, {}));
  EXPECT_FALSE(tool->KeyUp(key, {}));
  EXPECT_EQ(key, 'A');
  tool->LMouseDown({}, TCoordPnt{1, 2});
  tool->LMouseUp({}, TCoordPnt{1, 2});
  tool->MouseMove({}, TCoordPnt{1, 2});
  tool->LeftDblClk({}, TCoordPnt{1, 2});
  tool->RMouseUp({}, TCoordPnt{1, 2});
  tool->RightDblClk({}, TCoordPnt{1, 2});
  int steps = 0;
  // The base Scroll never calls the step callback it is given.
  tool->Scroll([&] { ++steps; }, TCoordPnt{1, 2});
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(Box->Tool(), nullptr);
  // None of the base mouse handlers activates a tool or puts an object into the store.
  EXPECT_EQ(Store->GetCount(), 0);
}

TEST_F(MouseToolTest, SaveToolReachesTheStoreAndTheBox) {
  auto* tool = NewTool<TSaveTool>(u"Save1");
  EXPECT_EQ(tool->GetDataModule(), Store);
  EXPECT_EQ(tool->GetMarkSave(), Store->MarkCase());
  // Comparing addresses shows that GetRestoreRect returns a reference to the store's own
  // rectangle.
  EXPECT_EQ(&tool->GetRestoreRect(), &Store->RestoreRect());
  TvxCreator creator(nullptr);
  TTestBoxObj obj(&creator);
  // SetMouseFnd writes the box's MouseFnd, and GetMouseFnd reads it back from there.
  tool->SetMouseFnd(&obj);
  EXPECT_EQ(Box->MouseFnd(), &obj);
  EXPECT_EQ(tool->GetMouseFnd(), &obj);
  // Reset before obj, a local, goes out of scope, so the box keeps no pointer to it.
  tool->SetMouseFnd(nullptr);
}

TEST_F(MouseToolTest, SaveToolAsksAndTellsAboutObjectsUnderTheMouse) {
  auto* tool = NewTool<TSaveTool>(u"Save1");
  tool->SetCursor(vx::plat::crSizeAll);
  TvxCreator creator(nullptr);
  TTestBoxObj obj(&creator);
  EXPECT_TRUE(tool->ObjectFound(&obj));  // no handler: accepted

  std::vector<TvxObject*> asked;
  // The handler finds accept already true and answers false; ObjectFound returns the handler's
  // answer.
  tool->FOnObjectFound = [&](TvxObject* o, bool& accept) {
    asked.push_back(o);
    EXPECT_TRUE(accept);
    accept = false;
  };
  EXPECT_FALSE(tool->ObjectFound(&obj));
  EXPECT_EQ(asked, (std::vector<TvxObject*>{&obj}));

  // Without a handler the box shows the tool's cursor again.
  Box->SetCursor(vx::plat::crHandPoint);
  tool->ObjectRelease(&obj);
  EXPECT_EQ(Box->Cursor(), vx::plat::crSizeAll);
  std::vector<TvxObject*> released;
  // Once a handler is set, ObjectRelease calls it and leaves the box's cursor as crHandPoint
  // instead of restoring the tool's crSizeAll.
  tool->FOnObjectRelease = [&](TvxObject* o) { released.push_back(o); };
  Box->SetCursor(vx::plat::crHandPoint);
  tool->ObjectRelease(&obj);
  EXPECT_EQ(released, (std::vector<TvxObject*>{&obj}));
  EXPECT_EQ(Box->Cursor(), vx::plat::crHandPoint);
}

// --- binding ---------------------------------------------------------------------------

TEST(MouseToolBinding, WhileDesigningADroppedBoxIsBoundAndARemovedOneForgotten) {
  vx::plat::TForm form(nullptr);
  // In design mode a tool binds to a draw box that is created on its form.
  form.SetDesigning(true);
  auto* tool = vx::plat::NewComponent<TMouseTool>(&form);
  auto* box = vx::plat::NewComponent<TvxDrawbox>(&form);
  EXPECT_EQ(tool->DrawForm(), box);
  auto* second = vx::plat::NewComponent<TvxDrawbox>(&form);
  // A tool that is already bound keeps its box when another one is dropped.
  EXPECT_EQ(tool->DrawForm(), box);  // already bound: stays
  // Freeing the bound box clears the tool's DrawForm, so it cannot point to a freed box.
  vx::plat::Free(box);
  EXPECT_EQ(tool->DrawForm(), nullptr);
  vx::plat::Free(second);
}

TEST(MouseToolBinding, AtRunTimeDroppedBoxesAreNotBoundButAFreedBoxIsForgotten) {
  vx::plat::TForm form(nullptr);
  auto* tool = vx::plat::NewComponent<TMouseTool>(&form);
  // At run time, creating a box on the form binds nothing, so the tool is bound by hand below.
  auto* box = vx::plat::NewComponent<TvxDrawbox>(&form);
  EXPECT_EQ(tool->DrawForm(), nullptr);
  tool->SetDrawForm(box);
  tool->Activate(tool);
  vx::plat::Free(box);
  EXPECT_EQ(tool->DrawForm(), nullptr);
  tool->Activate(tool);  // nothing to activate on, no dangling box
  // This test has no fixture TearDown, so it clears the scale setting that the activation above
  // left pointing at the freed box.
  ActScaleSet = nullptr;
}

TEST(MouseToolProperties, PublishedInDeclaredOrderAboutNeverStored) {
  const auto& info = vx::plat::PublishedInfo(TMouseTool::StaticClass());
  std::vector<std::string> names;
  // Properties() lists the names in the order they were declared, which the expectation below
  // relies on.
  for (const auto& p : info.Properties()) names.push_back(p->Name());
  const std::vector<std::string> expected{"DrawForm", "About", "Button", "Cursor", "Options", "OnActivate",
                                          "OnTerminate"};
  EXPECT_EQ(names, expected);
  TMouseTool tool(nullptr);
  // About is published but IsStored is false, so it is never written to a form file.
  EXPECT_FALSE(info.FindProperty("About")->IsStored(tool));
  const vx::plat::TPropInfo* options = info.FindProperty("Options");
  EXPECT_EQ(options->ValueNames(), (std::vector<std::string>{"toDefaultTool", "toDontScroll"}));
  options->SetOrdinal(tool, 2);
  EXPECT_EQ(tool.Options(), TToolOptions{toDontScroll});
}

}  // namespace
}  // namespace vx::testing
