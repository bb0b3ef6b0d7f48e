// Texts in the demo editor: the text, label and two-point label tools ask
// for their text in the input box (scripted answers place the object,
// Cancel or an empty text place nothing), a double click edits a text (one
// undo step), the floor plan names its rooms, the script steps 'type' and
// 'enter' answer input boxes, and a session run through the program itself
// shows the texts where they are, edited, at the zoomed scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "examples/vexdraw/demo_drawing.h"
#include "examples/vexdraw/editor_app.h"
#include "examples/vexdraw/editor_form.h"
#include "examples/vexdraw/script.h"
#include "examples/vexdraw/script_player.h"
#include "examples/vexdraw/text_tools.h"
#include "examples/vexdraw/tool_bar.h"
#include "objects/text_label_obj.h"
#include "objects/text_wbrk_obj.h"
#include "platform/controls/dialog_script.h"
#include "platform/controls/input_box.h"
#include "platform/controls/menus.h"
#include "platform/host/headless.h"
#include "platform/imaging/image.h"
#include "platform/imaging/png.h"
#include "store/layer_module.h"
#include "store/undo_manager.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tests/examples/program_runner.h"
#include "tests/examples/vexdraw_test_support.h"

namespace vx::vexdraw {
namespace {

using test_support::At;
using test_support::TempFile;

namespace fs = std::filesystem;
using vx::plat::String;
using vx::plat::TColor;
using vx::plat::TPoint;


std::string Utf8(const String& S) { return vx::plat::StringToUtf8(S); }


// Whether a screen colour is the core of a glyph drawn in Color (its
// anti-aliased edge blends into what lies below).
bool IsInk(TColor Pixel, TColor Color) {
  const auto channel = [](TColor C, int Shift) { return static_cast<int>((C >> Shift) & 0xFF); };
  int distance = 0;
  for (int shift : {0, 8, 16}) distance += std::abs(channel(Pixel, shift) - channel(Color, shift));
  return distance < 60;
}

// The editor shown on the headless host, with helpers to replay scripts
// and to find what they made.
class TextEditorTest : public ::testing::Test {
protected:
  vx::plat::THeadlessHost& Host = vx::plat::HeadlessHost();
  std::unique_ptr<TEditorForm> Form;

  void SetUp() override {
    Host.SetClockStep(0);
    Host.MoveMouse(TPoint{1000, 740});  // away from the window
    vx::plat::DialogScript().Reset();
    Form = std::make_unique<TEditorForm>(nullptr);
    Form->Show();
    Host.RunUntilIdle();
  }
  void TearDown() override {
    Form.reset();
    Host.RunUntilIdle();
    vx::plat::DialogScript().Reset();
    Host.SetClockStep(1);
  }

  TvxDrawbox& Box() { return *Form->Box(); }
  TLayerModule& Store() { return *Form->Store(); }
  std::int32_t UndoEntries() { return Store().UndoManager()->Count(); }
  // The window client pixel where logical P shows, and back.
  TPoint FormPoint(TCoordPnt P) {
    const TCoordPnt d = Box().LogToDevice(P);
    return Form->ScreenToClient(Box().ClientToScreen(TPoint{d.x, d.y}));
  }
  TCoordPnt LogicalAt(TPoint C) {
    const TPoint b = Box().ScreenToClient(Form->ClientToScreen(C));
    return Box().DeviceToLog(TCoordPnt{b.x, b.y});
  }
  // The screen rectangle where Obj's limits show (left, top, right, bottom).
  vx::plat::TRect ScreenBox(TvxObject* Obj) {
    const TLimRec l = Obj->GetLimits();
    const TCoordPnt a = Box().LogToDevice(TCoordPnt{l.Xmin, l.Ymin});
    const TCoordPnt b = Box().LogToDevice(TCoordPnt{l.Xmax, l.Ymax});
    const TPoint s1 = Box().ClientToScreen(TPoint{std::min(a.x, b.x), std::min(a.y, b.y)});
    const TPoint s2 = Box().ClientToScreen(TPoint{std::max(a.x, b.x), std::max(a.y, b.y)});
    return vx::plat::TRect{s1.x, s1.y, s2.x, s2.y};
  }
  TPoint CentreOf(TvxObject* Obj) {
    const TLimRec l = Obj->GetLimits();
    return FormPoint(TCoordPnt{(l.Xmin + l.Xmax) / 2, (l.Ymin + l.Ymax) / 2});
  }
  // Parses and replays Script; a failure is reported with its errors.
  ::testing::AssertionResult Play(const std::string& Script) {
    std::vector<TScriptError> errors;
    const auto steps = ParseScript(Script, errors);
    if (steps && PlayScript(*Form, *steps, errors)) return ::testing::AssertionSuccess();
    std::string text;
    for (const TScriptError& e : errors) text += e.Text() + "\n";
    return ::testing::AssertionFailure() << text;
  }
  std::vector<TvxObject*> StoredObjects() {
    std::vector<TvxObject*> all;
    Store().AllObjects(TAllObjectsProc([&all](TvxObject* Obj, void*) { all.push_back(Obj); }), nullptr);
    return all;
  }
  std::vector<TvxObject*> NewObjects(const std::vector<TvxObject*>& Before) {
    std::vector<TvxObject*> made;
    for (TvxObject* obj : StoredObjects())
      if (std::find(Before.begin(), Before.end(), obj) == Before.end()) made.push_back(obj);
    return made;
  }
  // The stored object that shows Text (nullptr: none).
  TvxObject* ObjectShowing(const String& Text) {
    for (TvxObject* obj : StoredObjects())
      if (TextBoxFor(obj) && obj->GetText() == Text) return obj;
    return nullptr;
  }
  std::vector<TColor> ScreenPixels() {
    vx::plat::RECT frame;
    vx::plat::GetWindowRect(Form->Handle(), &frame);
    std::vector<TColor> pixels;
    for (int y = frame.Top; y < frame.Bottom; ++y)
      for (int x = frame.Left; x < frame.Right; ++x) pixels.push_back(Host.ScreenPixel(x, y));
    return pixels;
  }
};

// A stretch of the free floor below the second room, left of the lower desk.
constexpr TCoordPnt kFreeFloor{140, 94};

// --- the three tools ---------------------------------------------------------------------------

TEST_F(TextEditorTest, EveryTextToolHasItsButtonAndScriptName) {
  const TDemoCreators& c = Form->Creators();
  EXPECT_EQ(Form->Tool(TEditorTool::Text), c.Texts);
  EXPECT_EQ(Form->Tool(TEditorTool::Label), c.Labels);
  EXPECT_EQ(Form->Tool(TEditorTool::Label2), c.Labels2);
  EXPECT_EQ(ToolFromName("text"), TEditorTool::Text);
  EXPECT_EQ(ToolFromName("label"), TEditorTool::Label);
  EXPECT_EQ(ToolFromName("label2"), TEditorTool::Label2);
  EXPECT_EQ(String(ToolCaption(TEditorTool::Label2)), String(u"Two-point label"));
  // Every button fits the window, side by side, none over another.
  int right = 0;
  for (std::size_t i = 0; i < kEditorToolCount; ++i) {
    const TToolGlyphButton* b = Form->ToolBar()->Button(static_cast<TEditorTool>(i));
    EXPECT_GE(b->Left(), right) << i;
    right = b->Left() + b->Width();
  }
  EXPECT_LE(right, Form->ToolBar()->ClientWidth());
}

struct PlaceCase {
  const char* Name;
  TEditorTool Tool;
  std::string Gesture;  // the step that opens the box, at P (and Q)
  std::string Answer;   // the steps that answer it
  String Text;          // what the object shows
  bool SeveralLines;    // the box it is asked in
};

TEST_F(TextEditorTest, EachToolPlacesItsObjectShowingTheTypedText) {
  const TPoint p = FormPoint(kFreeFloor);
  const TPoint q = FormPoint(TCoordPnt{kFreeFloor.x + 40, kFreeFloor.y + 16});
  const PlaceCase cases[] = {
      {"text", TEditorTool::Text, "click " + At(p), "type Hello\ntype second line\nenter\n",
       u"Hello\r\nsecond line", true},
      {"label", TEditorTool::Label, "click " + At(p), "type Recep\ntype tion\nenter\n", u"Reception", false},
      {"label2", TEditorTool::Label2, "drag " + At(p) + " " + At(q), "type Two points\nenter\n", u"Two points",
       false},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TvxObject*> before = StoredObjects();
    const std::size_t asked = vx::plat::DialogScript().AskedInputs().size();
    ASSERT_TRUE(Play("tool " + std::string(ToolName(c.Tool)) + "\n" + c.Gesture + "\n" + c.Answer));
    const std::vector<TvxObject*> made = NewObjects(before);
    ASSERT_EQ(made.size(), 1u);
    TvxObject* obj = made[0];
    EXPECT_EQ(obj->Tool(), Form->Tool(c.Tool));
    EXPECT_EQ(Utf8(obj->GetText()), Utf8(c.Text));
    ASSERT_EQ(vx::plat::DialogScript().AskedInputs().size(), asked + 1);
    const vx::plat::TAskedInput& box = vx::plat::DialogScript().AskedInputs().back();
    EXPECT_EQ(box.MultiLine, c.SeveralLines);
    EXPECT_EQ(box.Value, String());  // a new object proposes nothing
    // Where the gesture put it: the click is the corner, the drag spans the frame.
    const TLimRec l = obj->GetLimits();
    EXPECT_EQ((TCoordPnt{l.Xmin, l.Ymin}), LogicalAt(p));
    if (c.Tool == TEditorTool::Label2) {
      EXPECT_EQ(dynamic_cast<TTxtLab2Obj*>(obj)->GetPos2(), LogicalAt(q));
    }
    if (c.Tool == TEditorTool::Text) {
      auto* text = dynamic_cast<TTextWbrkObj*>(obj);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->GetLineCount(), 2);
    }
    EXPECT_TRUE(Form->Modified());
    // The tool's activation is the undo step that takes the new object back.
    ASSERT_TRUE(Play("command undo\n"));
    EXPECT_EQ(StoredObjects().size(), before.size());
    EXPECT_EQ(ObjectShowing(c.Text), nullptr);
  }
}

TEST_F(TextEditorTest, CancelOrAnEmptyTextPlacesNothingAndLeavesNoTrace) {
  const TPoint p = FormPoint(kFreeFloor);
  const TPoint q = FormPoint(TCoordPnt{kFreeFloor.x + 40, kFreeFloor.y + 16});
  // The answers that place nothing: Cancel, OK on the empty proposal, a box
  // that no step answers, and texts of blanks and breaks only (which a
  // script line cannot hold: queued).
  const struct {
    std::string Steps;
    std::optional<String> Queued;
  } answers[] = {{"key escape\n", {}},
                 {"enter\n", {}},
                 {"", {}},
                 {"", String(u" \t\r\n \u00a0\u3000 ")},
                 {"", String(u"\r\n")}};
  for (TEditorTool tool : {TEditorTool::Text, TEditorTool::Label, TEditorTool::Label2}) {
    for (const auto& [answer, queued] : answers) {
      SCOPED_TRACE(std::string(ToolName(tool)) + " answered '" + answer + "'" + (queued ? " (queued blanks)" : ""));
      ASSERT_TRUE(Play("tool " + std::string(ToolName(tool)) + "\n"));
      if (queued) vx::plat::DialogScript().QueueInputAnswer(*queued);
      const std::vector<TvxObject*> before = StoredObjects();
      const std::int32_t entries = UndoEntries();
      const std::vector<TColor> screen = ScreenPixels();
      const std::string gesture = tool == TEditorTool::Label2 ? "drag " + At(p) + " " + At(q) : "click " + At(p);
      ASSERT_TRUE(Play(gesture + "\n" + answer + "move 5 300\n"));
      EXPECT_EQ(StoredObjects(), before);
      EXPECT_EQ(UndoEntries(), entries);
      EXPECT_FALSE(Form->Modified());
      EXPECT_EQ(Form->Caption().find(u'*'), String::npos);
      // The tool waits for the next click: no frame half spanned, no band left.
      EXPECT_EQ(Form->ActiveTool(), tool);
      EXPECT_FALSE(Form->ToolBusy());
      EXPECT_TRUE(ScreenPixels() == screen);
    }
  }
}

TEST_F(TextEditorTest, ALabelKeepsToOneLineWhateverTheBoxAnswers) {
  // The one-line box of a real host holds no line breaks; an answer that
  // brings some (a paste) gets spaces for them.
  vx::plat::DialogScript().QueueInputAnswer(u"Two\r\nlines\nand\rmore");
  const std::vector<TvxObject*> before = StoredObjects();
  ASSERT_TRUE(Play("tool label\nclick " + At(FormPoint(kFreeFloor)) + "\n"));
  const std::vector<TvxObject*> made = NewObjects(before);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Utf8(made[0]->GetText()), "Two lines and more");
  EXPECT_EQ(dynamic_cast<TTxtLabObj*>(made[0])->TextObj()->GetLineCount(), 1);
}

TEST_F(TextEditorTest, TheBoxWaitsForTheEndOfTheTwoPointFrameByClicksToo) {
  const TPoint p = FormPoint(kFreeFloor);
  const TPoint q = FormPoint(TCoordPnt{kFreeFloor.x + 30, kFreeFloor.y + 12});
  ASSERT_TRUE(Play("tool label2\nclick " + At(p) + "\n"));
  EXPECT_TRUE(vx::plat::DialogScript().AskedInputs().empty());
  EXPECT_TRUE(Form->ToolBusy());
  ASSERT_TRUE(Play("wait 600\nclick " + At(q) + "\ntype By clicks\nenter\n"));
  TvxObject* label = ObjectShowing(u"By clicks");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetPos(), LogicalAt(p));
  EXPECT_FALSE(Form->ToolBusy());
}

// --- editing by double click --------------------------------------------------------------------

TEST_F(TextEditorTest, ADoubleClickEditsEachKindOfTextAsOneUndoStep) {
  const TDemoCreators& c = Form->Creators();
  // One of each kind, made in code (as the plan's room names are).
  ASSERT_NE(c.Labels->PlaceLabel(kFreeFloor, u"Old label"), nullptr);
  ASSERT_NE(c.Labels2->PlaceLabel(TCoordPnt{96, 40}, TCoordPnt{126, 56}, u"Old frame"), nullptr);
  EXPECT_EQ(c.Labels->PlaceLabel(kFreeFloor, u" \r\n"), nullptr);  // no text, no label
  // Saved, so that the edits are the only changes.
  TempFile file("edits.vxd");
  ASSERT_TRUE(Form->SaveFile(vx::plat::Utf8ToString(file.Path())));
  ASSERT_FALSE(Form->Modified());
  struct EditCase {
    String Old;
    std::string Typed;
    String New;
    bool SeveralLines;
    bool Remeasured;  // a two-point label keeps the frame its points span
  };
  const EditCase cases[] = {
      {u"Office", "type Front desk\ntype open 8-17\n", u"Front desk\r\nopen 8-17", true, true},
      {u"Old label", "type A much longer label\n", u"A much longer label", false, true},
      {u"Old frame", "type New frame\n", u"New frame", false, false},
  };
  for (const EditCase& e : cases) {
    SCOPED_TRACE(Utf8(e.Old));
    TvxObject* obj = ObjectShowing(e.Old);
    ASSERT_NE(obj, nullptr);
    const TLimRec oldLimits = obj->GetLimits();
    ASSERT_TRUE(Play("tool select\ndblclick " + At(CentreOf(obj)) + "\n" + e.Typed + "enter\n"));
    const vx::plat::TAskedInput& box = vx::plat::DialogScript().AskedInputs().back();
    EXPECT_EQ(box.Value, e.Old);  // the box proposes the text shown
    EXPECT_EQ(box.MultiLine, e.SeveralLines);
    EXPECT_EQ(Utf8(obj->GetText()), Utf8(e.New));
    EXPECT_EQ(obj->GetLimits() != oldLimits, e.Remeasured);
    // The lines typed are the lines shown, however wide the old text was.
    TTextWbrkObj* lines = dynamic_cast<TTextWbrkObj*>(obj);
    if (auto* label = dynamic_cast<TTxtLabObj*>(obj)) lines = label->TextObj();
    if (auto* label = dynamic_cast<TTxtLab2Obj*>(obj)) lines = label->TextObj();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetLineCount(), e.SeveralLines ? 2 : 1);
    EXPECT_TRUE(Form->Modified());
    EXPECT_NE(Form->Caption().find(u'*'), String::npos);
    EXPECT_TRUE(Form->Menu().Undo->Enabled());

    // Edit > Undo brings the old text back (the store's objects are new then).
    ASSERT_TRUE(Form->Execute(TEditorCommand::Undo));
    EXPECT_EQ(ObjectShowing(e.New), nullptr);
    ASSERT_NE(ObjectShowing(e.Old), nullptr);
    EXPECT_EQ(ObjectShowing(e.Old)->GetLimits(), oldLimits);
    ASSERT_TRUE(Form->Execute(TEditorCommand::Redo));
    EXPECT_NE(ObjectShowing(e.New), nullptr);
    ASSERT_TRUE(Form->Execute(TEditorCommand::Undo));
    EXPECT_FALSE(Form->Modified());
  }
}

TEST_F(TextEditorTest, CancelAnEmptyOrTheSameTextChangeNothing) {
  TvxObject* name = Form->Drawing().RoomNames[1];
  const TPoint at = CentreOf(name);
  for (const std::string answer : {"key escape\n", "enter\n", "type Meeting room\nenter\n", "blanks", ""}) {
    SCOPED_TRACE(answer);
    const std::int32_t entries = UndoEntries();
    if (answer == "blanks") vx::plat::DialogScript().QueueInputAnswer(u"   ");
    ASSERT_TRUE(Play("wait 600\ndblclick " + At(at) + "\n" + (answer == "blanks" ? "" : answer)));
    EXPECT_EQ(name->GetText(), String(u"Meeting room"));
    EXPECT_EQ(UndoEntries(), entries);
    EXPECT_FALSE(Form->Modified());
  }
  // A double click on what shows no text asks nothing.
  const std::size_t asked = vx::plat::DialogScript().AskedInputs().size();
  ASSERT_TRUE(Play("wait 600\ndblclick " + At(CentreOf(Form->Drawing().Tables[1])) + "\n"));
  EXPECT_EQ(vx::plat::DialogScript().AskedInputs().size(), asked);
}

TEST_F(TextEditorTest, ATextTooLongForAWordBreakTextIsRefusedBeforeAnythingChanges) {
  TvxObject* name = Form->Drawing().RoomNames[0];
  const std::int32_t entries = UndoEntries();
  vx::plat::DialogScript().QueueInputAnswer(String(MaxWbrkTextLength + 1, u'x'));
  EXPECT_THROW(Form->EditText(name), vx::plat::Exception);
  EXPECT_EQ(name->GetText(), String(u"Office"));
  EXPECT_EQ(UndoEntries(), entries);
  EXPECT_FALSE(Form->Modified());
  // The longest text it holds is taken.
  vx::plat::DialogScript().QueueInputAnswer(String(MaxWbrkTextLength, u'x'));
  EXPECT_TRUE(Form->EditText(name));
  EXPECT_EQ(name->GetText().size(), static_cast<std::size_t>(MaxWbrkTextLength));
}

// --- the room names -----------------------------------------------------------------------------

TEST_F(TextEditorTest, EveryRoomOfThePlanShowsItsNameInsideIt) {
  ASSERT_TRUE(Play("command fit\n"));  // the whole plan in view
  const TDemoDrawing& d = Form->Drawing();
  ASSERT_EQ(d.RoomNames.size(), d.Rooms.size());
  for (std::size_t i = 0; i < d.Rooms.size(); ++i) {
    SCOPED_TRACE(i);
    TvxObject* name = d.RoomNames[i];
    EXPECT_EQ(name->GetText(), String(kRoomNames[i]));
    EXPECT_EQ(name->Tool(), Form->Creators().RoomNames);
    EXPECT_EQ(name->GetMaster(), d.Rooms[i]);
    EXPECT_EQ(Form->KindOf(name), String(u"room name"));
    const TLimRec room = d.Rooms[i]->GetLimits(), l = name->GetLimits();
    EXPECT_GT(l.Xmin, room.Xmin);
    EXPECT_GT(l.Ymin, room.Ymin);
    EXPECT_LT(l.Xmax, room.Xmax);
    EXPECT_LT(l.Ymax, room.Ymax);
    // Drawn there, in its colour, on the room.
    const vx::plat::TRect box = ScreenBox(name);
    int ink = 0, outside = 0;
    for (int y = box.Top - 5; y < box.Bottom + 5; ++y)
      for (int x = box.Left - 5; x < box.Right + 5; ++x) {
        const bool inside = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
        const bool isInk = IsInk(Host.ScreenPixel(x, y), kRoomNameColor);
        ink += isInk && inside;
        outside += isInk && !inside;
      }
    EXPECT_GT(ink, 40);
    EXPECT_EQ(outside, 0);
  }
  // A name goes where its room goes.
  const TCoordPnt before = d.RoomNames[1]->GetPos();
  d.Rooms[1]->MovePos(TCoordPnt{15, 25});
  EXPECT_EQ(d.RoomNames[1]->GetPos(), (TCoordPnt{before.x + 15, before.y + 25}));
}

// --- scripts --------------------------------------------------------------------------------------

TEST(VexdrawTextScript, TypeAndEnterAreReadWithTheirText) {
  std::vector<TScriptError> errors;
  const auto steps = ParseScript("tool text\nclick 5 60\nTYPE  Café au lait  # not a comment\ntype x\nEnter\n",
                                 errors);
  ASSERT_TRUE(steps.has_value()) << (errors.empty() ? "" : errors[0].Text());
  ASSERT_EQ(steps->size(), 5u);
  EXPECT_EQ((*steps)[2].Action, TScriptAction::Type);
  EXPECT_EQ((*steps)[2].Text, "Café au lait  # not a comment");
  EXPECT_EQ((*steps)[2].Line, 3);
  EXPECT_EQ((*steps)[4].Action, TScriptAction::Enter);
  EXPECT_TRUE(AnswersInputBox((*steps)[2]));
  EXPECT_TRUE(AnswersInputBox((*steps)[4]));
  const auto escape = ParseScript("key escape\nkey shift+escape\nkey enter\n", errors);
  ASSERT_TRUE(escape.has_value());
  EXPECT_TRUE(AnswersInputBox((*escape)[0]));
  EXPECT_FALSE(AnswersInputBox((*escape)[1]));
  EXPECT_FALSE(AnswersInputBox((*escape)[2]));
  for (const char* part : {"type TEXT", "enter "}) EXPECT_NE(ScriptHelp().find(part), std::string::npos) << part;
}

TEST(VexdrawTextScript, BadTypeAndEnterLinesAreReportedWithTheirNumbers) {
  struct BadCase {
    std::string Script;
    std::vector<std::string> Errors;  // every error's whole text, in order
  };
  const std::string unsettled =
      "the text typed here is neither confirmed nor cancelled: follow it with 'enter' (OK) or 'key escape' (Cancel)";
  const BadCase cases[] = {
      {"click 1 1\ntype\n", {"line 2: 'type' expects: type TEXT"}},
      {"click 1 1\nenter now\n", {"line 2: 'enter' expects: enter"}},
      {"click 1 1\nshift+enter\n",
       {"line 2: 'enter' takes no modifiers (mouse steps do: move, down, up, click, dblclick, rclick, drag, wheel)"}},
      {"click 1 1\ntype a\n", {"line 2: " + unsettled}},
      {"click 1 1\ntype a\ntype b\nclick 2 2\n", {"line 3: " + unsettled}},
      {"click 1 1\ntype a\nkey shift+escape\n", {"line 2: " + unsettled}},
      // In line order among the other mistakes (a wrong line is no answer).
      {"click 1 1\ntype a\nclik 2 2\ntype b\n# end\n",
       {"line 3: unknown step 'clik' (move, down, up, click, dblclick, rclick, drag, wheel, "
                                "key, char, tool, command, wait, save, open, type, enter)",
        "line 4: " + unsettled}},
  };
  for (const BadCase& c : cases) {
    std::vector<TScriptError> errors;
    EXPECT_FALSE(ParseScript(c.Script, errors).has_value()) << c.Script;
    std::vector<std::string> texts;
    for (const TScriptError& e : errors) texts.push_back(e.Text());
    EXPECT_EQ(texts, c.Errors) << c.Script;
  }
}

TEST_F(TextEditorTest, ATypeOrEnterThatNoBoxTakesStopsTheReplayAtItsLine) {
  const TPoint p = FormPoint(kFreeFloor);
  const struct {
    std::string Script;
    std::string Error;
  } cases[] = {
      {"key g\ntype lost\nenter\nkey g\n", "line 2: 'type' answers an input box, but none is open"},
      {"key g\nenter\nkey g\n", "line 2: 'enter' answers an input box, but none is open"},
      // The box took the first answer; the second finds none.
      {"key g\ntool label\nclick " + At(p) + "\nenter\nenter\nkey g\n",
       "line 5: 'enter' answers an input box, but none is open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    const bool grid = Box().Grid()->Visible();
    std::vector<TScriptError> errors;
    const auto steps = ParseScript(c.Script, errors);
    ASSERT_TRUE(steps.has_value());
    EXPECT_FALSE(PlayScript(*Form, *steps, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Text().rfind(c.Error, 0), 0u) << errors[0].Text();
    EXPECT_EQ(Box().Grid()->Visible(), !grid);  // the first 'key g' ran, the last did not
  }
}

TEST_F(TextEditorTest, BoxesOpenedOneAfterTheOtherTakeTheirOwnAnswers) {
  const TPoint p = FormPoint(kFreeFloor);
  const TPoint q = FormPoint(TCoordPnt{kFreeFloor.x + 60, kFreeFloor.y});
  const std::vector<TvxObject*> before = StoredObjects();
  // The first box is cancelled (no answer follows), the second answered,
  // and the key after the answer reaches the editor again.
  const bool grid = Box().Grid()->Visible();
  ASSERT_TRUE(Play("tool text\nclick " + At(p) + "\nwait 600\nclick " + At(q) + "\ntype Second\nenter\nkey g\n"));
  const std::vector<TvxObject*> made = NewObjects(before);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->GetText(), String(u"Second"));
  EXPECT_EQ(made[0]->GetPos(), LogicalAt(q));
  ASSERT_EQ(vx::plat::DialogScript().AskedInputs().size(), 2u);
  EXPECT_FALSE(vx::plat::DialogScript().AskedInputs()[0].Answer.has_value());
  EXPECT_EQ(vx::plat::DialogScript().AskedInputs()[1].Answer, std::optional<String>(u"Second"));
  EXPECT_EQ(Box().Grid()->Visible(), !grid);
  // The replay answers only while it runs: a box now is the headless host's, cancelled.
  String value = u"kept";
  EXPECT_FALSE(vx::plat::InputQuery(u"Caption", u"Prompt", value));
  EXPECT_EQ(value, String(u"kept"));
}

// --- the program --------------------------------------------------------------------------------

std::string ProgramPath() { return vx::examples_test::ProgramBeside("vexdraw"); }

// Ink of Color in a rectangle of a picture (screen coordinates less Origin):
// the pixel count and the leftmost and rightmost columns that hold some.
struct TInk {
  int Count = 0;
  int Left = 1 << 30, Right = -1;
  int Width() const { return Right >= Left ? Right - Left + 1 : 0; }
};
TInk InkIn(const vx::plat::imaging::Image& Picture, TPoint Origin, vx::plat::TRect Area, TColor Color) {
  namespace im = vx::plat::imaging;
  TInk ink;
  for (int y = std::max(Area.Top, Origin.y); y < Area.Bottom; ++y)
    for (int x = std::max(Area.Left, Origin.x); x < Area.Right; ++x) {
      const int px = x - Origin.x, py = y - Origin.y;
      if (px >= Picture.Width || py >= Picture.Height) continue;
      const std::uint32_t p = Picture.Pixel(px, py);
      if (!IsInk(vx::plat::RGB(im::PixelRed(p), im::PixelGreen(p), im::PixelBlue(p)), Color)) continue;
      ++ink.Count;
      ink.Left = std::min(ink.Left, x);
      ink.Right = std::max(ink.Right, x);
    }
  return ink;
}

TEST_F(TextEditorTest, AScriptedTextSessionShowsTheEditedTextsAtTheZoomedScale) {
  if (!fs::exists(ProgramPath())) GTEST_FAIL() << "build the vexdraw program first: " << ProgramPath();
  // Near the middle of the window, so that zooming in about it keeps them in view.
  const TPoint textAt = FormPoint(TCoordPnt{94, 66});
  const TPoint labelAt = FormPoint(TCoordPnt{142, 40});
  const TPoint frameFrom = FormPoint(TCoordPnt{100, 36}), frameTo = FormPoint(TCoordPnt{128, 54});
  const std::string placing = "tool text\nclick " + At(textAt) + "\ntype Hi\nenter\n" +
                              "tool label\nclick " + At(labelAt) + "\ntype Reception\nenter\n" +
                              "tool label2\ndrag " + At(frameFrom) + " " + At(frameTo) + "\ntype Two points\nenter\n";
  ASSERT_TRUE(Play(placing));
  TvxObject* text = ObjectShowing(u"Hi");
  TvxObject* frame = ObjectShowing(u"Two points");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(frame, nullptr);
  const TLimRec original = text->GetLimits();
  const vx::plat::TRect originalBox = ScreenBox(text);
  // The frame's fill at 1:1, counted on the screen.
  const vx::plat::TRect frameBox = ScreenBox(frame);
  int fillBefore = 0;
  for (int y = frameBox.Top; y < frameBox.Bottom; ++y)
    for (int x = frameBox.Left; x < frameBox.Right; ++x) fillBefore += Host.ScreenPixel(x, y) == kLabel2Color;
  const double scaleBefore = Box().ScaleSetting()->GetScale();

  const std::string editing =
      "tool select\ndblclick " + At(CentreOf(text)) + "\ntype Hello there\nenter\ncommand zoom-in\n";
  TempFile steps("text-session.txt");
  std::ofstream(steps.Path()) << placing << editing;
  TempFile shot("text-session.png");
  const auto run = vx::examples_test::RunCommand("env VX_HOST=headless '" + ProgramPath() + "' --headless --script '" +
                                                 steps.Path() + "' --screenshot '" + shot.Path() + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;

  // The same steps here say where everything is now.
  ASSERT_TRUE(Play(editing));
  ASSERT_EQ(text->GetText(), String(u"Hello there"));
  const double scale = Box().ScaleSetting()->GetScale();
  ASSERT_DOUBLE_EQ(scale, 2 * scaleBefore);
  const auto picture = vx::plat::imaging::ReadPngFile(shot.Path());
  vx::plat::RECT window;
  ASSERT_TRUE(vx::plat::GetWindowRect(Form->Handle(), &window));
  ASSERT_EQ(picture.Width, window.Right - window.Left);
  ASSERT_EQ(picture.Height, window.Bottom - window.Top);
  const TPoint origin{window.Left, window.Top};

  // The edited text: its ink lies in its box at the zoomed scale and fills
  // its width - far wider than the two letters it replaced.
  const vx::plat::TRect box = ScreenBox(text);
  const vx::plat::TRect around{box.Left - 12, box.Top - 12, box.Right + 12, box.Bottom + 12};
  const TInk ink = InkIn(picture, origin, around, kTextColor);
  const TInk inBox = InkIn(picture, origin, box, kTextColor);
  EXPECT_GT(inBox.Count, 150);
  EXPECT_EQ(ink.Count, inBox.Count) << "no ink of the text outside its box";
  EXPECT_GE(ink.Width(), box.Width() * 8 / 10);
  EXPECT_GT(ink.Width(), 2 * 2 * originalBox.Width());
  EXPECT_EQ(text->GetPos(), (TCoordPnt{original.Xmin, original.Ymin}));

  // Texts keep their size on the plan: the logical boxes stay, so on the
  // screen they grow with the scale, and the frame's fill with its square.
  const TLimRec frameLimits = frame->GetLimits();
  EXPECT_NEAR(ScreenBox(frame).Width(), 2 * frameBox.Width(), 2);
  EXPECT_NEAR(ScreenBox(frame).Height(), 2 * frameBox.Height(), 2);
  EXPECT_EQ(frame->GetLimits(), frameLimits);
  int fillAfter = 0;
  const vx::plat::TRect zoomedFrame = ScreenBox(frame);
  for (int y = zoomedFrame.Top; y < zoomedFrame.Bottom; ++y)
    for (int x = zoomedFrame.Left; x < zoomedFrame.Right; ++x) {
      const std::uint32_t p = picture.Pixel(x - origin.x, y - origin.y);
      namespace im = vx::plat::imaging;
      fillAfter += vx::plat::RGB(im::PixelRed(p), im::PixelGreen(p), im::PixelBlue(p)) == kLabel2Color;
    }
  EXPECT_NEAR(static_cast<double>(fillAfter) / fillBefore, 4.0, 0.6);
  const TInk frameText = InkIn(picture, origin, zoomedFrame, kOutlineColor);
  EXPECT_GT(frameText.Count, 100);  // its text and its outline

  // And the picture is the editor window after the same steps, pixel for pixel.
  int different = 0;
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      namespace im = vx::plat::imaging;
      different += vx::plat::RGB(im::PixelRed(p), im::PixelGreen(p), im::PixelBlue(p)) !=
                   Host.ScreenPixel(origin.x + x, origin.y + y);
    }
  EXPECT_EQ(different, 0);
}

}  // namespace
}  // namespace vx::vexdraw
