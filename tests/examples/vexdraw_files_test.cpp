// The demo editor's drawings as files and its edits as steps: the menu bar
// (File, Edit, Layers), saving and opening with the question about unsaved
// changes, the title with its change mark, undo and redo, layers, progress
// while loading and saving, the save and open script steps, and the program
// opening a drawing from its command line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "examples/vexdraw/command_line.h"
#include "examples/vexdraw/demo_drawing.h"
#include "examples/vexdraw/editor_form.h"
#include "examples/vexdraw/editor_menu.h"
#include "examples/vexdraw/script.h"
#include "examples/vexdraw/script_player.h"
#include "examples/vexdraw/tool_bar.h"
#include "objects/vxobject.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dialog_script.h"
#include "platform/controls/menu_window.h"
#include "platform/controls/menus.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/winuser.h"
#include "platform/host/headless.h"
#include "platform/imaging/image.h"
#include "platform/imaging/png.h"
#include "store/caplist.h"
#include "store/layer.h"
#include "store/layer_module.h"
#include "store/progress.h"
#include "surface/drawbox.h"
#include "tests/examples/program_runner.h"
#include "tests/examples/vexdraw_test_support.h"

namespace vx::vexdraw {
namespace {

using test_support::At;

namespace fs = std::filesystem;
using vx::plat::String;
using vx::plat::TColor;
using vx::plat::TPoint;

// The objects of the demo drawing: three rooms with their names, two tables,
// a lamp and two desks.
constexpr std::size_t kDemoObjects = 11;

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
  TempDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the process id and the current test's name, so each parameterized
    // instance and each process gets its own. A folder left over from an earlier run with the same
    // name is removed first.
    FPath = fs::temp_directory_path() /
            ("vexdraw_files_" + std::to_string(::getpid()) + "_" + test->name());
    fs::remove_all(FPath);
    fs::create_directories(FPath);
  }
  // The folder and everything in it go when the fixture is destroyed.
  ~TempDir() { fs::remove_all(FPath); }
  std::string File(const std::string& Name) const { return (FPath / Name).string(); }
  // Same path as File, converted to the platform String that the editor's API takes.
  String FileString(const std::string& Name) const { return vx::plat::Utf8ToString(File(Name)); }
  const fs::path& Path() const { return FPath; }

private:
  fs::path FPath;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, since the
// stream fails at once.
std::string ReadBytes(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The editor shown on the headless host, with the dialog script cleared.
class FileEditorTest : public ::testing::Test {
protected:
  // The host is the shared headless one, so the state set in SetUp is undone in TearDown for the
  // next test.
  vx::plat::THeadlessHost& Host = vx::plat::HeadlessHost();
  std::unique_ptr<TEditorForm> Form;
  TempDir Dir;

  void SetUp() override {
    // Queued answers and recorded questions from an earlier test are cleared before the form
    // exists. The host then runs until idle, so the form is fully shown before the test acts.
    vx::plat::DialogScript().Reset();
    Host.SetClockStep(0);
    Host.MoveMouse(TPoint{1000, 740});
    Form = std::make_unique<TEditorForm>(nullptr);
    Form->Show();
    Host.RunUntilIdle();
  }
  void TearDown() override {
    // The form is destroyed first and the host's pending work is drained before the clock step and
    // the dialog script are reset.
    Form.reset();
    Host.RunUntilIdle();
    Host.SetClockStep(1);
    vx::plat::DialogScript().Reset();
  }

  TvxDrawbox& Box() { return *Form->Box(); }
  TLayerModule& Store() { return *Form->Store(); }
  // Every message question the dialog script has answered so far, in the order it was asked.
  const std::vector<vx::plat::TAskedMessage>& Asked() { return vx::plat::DialogScript().AskedMessages(); }

  // Every object of every layer (hidden ones too), written out: layer name,
  // kind and limits, so that two drawings compare in a readable way.
  std::vector<std::string> Describe() {
    // Layers are numbered from 1 to LayerCount and objects from 0. A line reads like "Layer_1
    // table 10,20-50,44", the minimum corner followed by the maximum corner.
    std::vector<std::string> lines;
    for (std::int32_t n = 1; n <= Store().LayerCount(); ++n) {
      TvxLayer* layer = Store().LayerByNumber(n);
      for (std::int32_t i = 0; i < layer->Count(); ++i) {
        TvxObject* obj = layer->GetItems(i);
        const TLimRec l = obj->GetLimits();
        lines.push_back(vx::plat::StringToUtf8(layer->GetName() + u" " + Form->KindOf(obj)) + " " +
                        std::to_string(l.Xmin) + "," + std::to_string(l.Ymin) + "-" + std::to_string(l.Xmax) +
                        "," + std::to_string(l.Ymax));
      }
    }
    return lines;
  }

  // The last object of that kind on the first layer (the objects may have
  // been read anew since the demo drawing was made).
  TvxObject* LastOf(const String& Kind) {
    // Scans the whole first layer and keeps the last match; returns null when there is none, so
    // callers check it before use.
    TvxObject* found = nullptr;
    TvxLayer* layer = Store().LayerByNumber(1);
    for (std::int32_t i = 0; i < layer->Count(); ++i)
      if (Form->KindOf(layer->GetItems(i)) == Kind) found = layer->GetItems(i);
    return found;
  }

  // The window client pixel where logical P shows.
  TPoint FormPoint(TCoordPnt P) {
    // Converts logical coordinates to drawbox device coordinates, then to screen coordinates, then
    // to the form's client area, which is where script points are given.
    const TCoordPnt d = Box().LogToDevice(P);
    return Form->ScreenToClient(Box().ClientToScreen(TPoint{d.x, d.y}));
  }
  TColor ColorAt(TCoordPnt P) {
    // Same conversion, but it stops at screen coordinates and reads the host's screen pixel there.
    const TCoordPnt d = Box().LogToDevice(P);
    const TPoint s = Box().ClientToScreen(TPoint{d.x, d.y});
    return Host.ScreenPixel(s.x, s.y);
  }
  ::testing::AssertionResult Play(const std::string& Script) {
    // Parse errors and play errors share one list, and the steps are played only if parsing
    // succeeded. On failure every message is joined, one per line, into the assertion text.
    std::vector<TScriptError> errors;
    const auto steps = ParseScript(Script, errors);
    if (steps && PlayScript(*Form, *steps, errors)) return ::testing::AssertionSuccess();
    std::string text;
    for (const TScriptError& e : errors) text += e.Text() + "\n";
    return ::testing::AssertionFailure() << text;
  }
  // An object clicked into the drawing at logical P with Tool (a room with
  // the rectangle tool).
  ::testing::AssertionResult AddRoom(TCoordPnt P, const std::string& Tool = "rectangle") {
    // The tool is chosen first, then both clicks go to the same form point derived from P.
    return Play("tool " + Tool + "\nclick " + At(FormPoint(P)) + "\nrclick " + At(FormPoint(P)) + "\n");
  }
  void Click(vx::plat::TMenuItem* Item) {
    // The host runs until idle, so whatever the menu item started has finished before the test
    // looks.
    Item->Click();
    Host.RunUntilIdle();
  }
  // Looks up a File menu item by caption; the result is null when no item has that caption.
  vx::plat::TMenuItem* FileItem(const char16_t* Caption) { return Form->Menu().File->Find(Caption); }
  String Title() { return Form->Caption(); }
};

// --- menus, title and the change mark ----------------------------------------------------

TEST_F(FileEditorTest, TheMenuBarHoldsFileEditAndLayersAboveTheToolBar) {
  const TEditorMenu& menu = Form->Menu();
  ASSERT_EQ(Form->MenuBar()->Menu(), menu.Bar);
  // Three bar items: File, Edit and Layers.
  EXPECT_EQ(Form->MenuBar()->ItemCount(), 3);
  for (const char16_t* caption : {u"New", u"Open...", u"Save", u"Save As...", u"Quit"})
    EXPECT_NE(menu.File->Find(caption), nullptr) << vx::plat::StringToUtf8(caption);
  EXPECT_EQ(menu.Edit->Find(u"Undo"), menu.Undo);
  EXPECT_EQ(menu.Edit->Find(u"Redo"), menu.Redo);
  EXPECT_NE(menu.Layers->Find(u"New layer"), nullptr);
  // The bar above the tool bar, the tool bar above the drawing.
  const int barBottom = Form->MenuBar()->Top() + Form->MenuBar()->Height();
  // Layout order is checked by edges: the bottom of each part is at or above the top of the next.
  EXPECT_LE(barBottom, Form->ToolBar()->Top());
  EXPECT_LE(Form->ToolBar()->Top() + Form->ToolBar()->Height(), Box().Top());
  // The layer module filled its submenus with its one layer.
  ASSERT_EQ(menu.VisibleLayers->Count(), 1);
  EXPECT_TRUE(menu.VisibleLayers->Items(0)->Checked());
  ASSERT_EQ(menu.ActiveLayer->Count(), 1);
  EXPECT_TRUE(menu.ActiveLayer->Items(0)->RadioItem());
  EXPECT_TRUE(menu.ActiveLayer->Items(0)->Checked());
}

TEST_F(FileEditorTest, TheTitleNamesTheFileAndMarksChangesExactly) {
  // The title is untitled and has no change mark at the start, even though the demo drawing is
  // loaded.
  EXPECT_EQ(Title(), String(u"Untitled - Vexdraw"));
  EXPECT_FALSE(Form->Modified());
  ASSERT_TRUE(AddRoom(TCoordPnt{150, 5}));
  EXPECT_EQ(Title(), String(u"Untitled* - Vexdraw"));
  EXPECT_TRUE(Form->Modified());
  // Undone, the drawing is the one it started as again.
  ASSERT_TRUE(Form->Execute(TEditorCommand::Undo));
  EXPECT_EQ(Title(), String(u"Untitled - Vexdraw"));

  // The file answer is queued first, because Save without a file name opens the save dialog, which
  // uses up that answer.
  vx::plat::DialogScript().QueueFileAnswer(Dir.FileString("plan.vxd"));
  ASSERT_TRUE(Form->Execute(TEditorCommand::Save));  // no file yet: asks for one
  EXPECT_EQ(Title(), String(u"plan.vxd - Vexdraw"));
  // Marking, scrolling, zooming and the grid change no file.
  ASSERT_NE(LastOf(u"table"), nullptr);
  const TCoordPnt table = LastOf(u"table")->GetPos();
  // All five keys are played in one script; after them the title must still lack the star.
  ASSERT_TRUE(Play("key g\nkey right\nchar +\nchar -\nkey left\n"));
  EXPECT_EQ(Title(), String(u"plan.vxd - Vexdraw"));
  // The point 20 right of and 12 below the table's position lands on the table, so clicking there
  // marks it without changing the drawing.
  ASSERT_TRUE(Play("click " + At(FormPoint(TCoordPnt{table.x + 20, table.y + 12})) + "\n"));
  EXPECT_EQ(Form->Store()->MarkCase()->Count(), 1);
  EXPECT_EQ(Title(), String(u"plan.vxd - Vexdraw"));
  ASSERT_TRUE(Play("key delete\n"));  // the marked table goes
  EXPECT_EQ(Title(), String(u"plan.vxd* - Vexdraw"));
}

// --- saving and opening ------------------------------------------------------------------

TEST_F(FileEditorTest, SavedThroughTheMenuAndOpenedAgainTheDrawingIsTheSame) {
  // The new layer is active, so the room lands on Layer_2 and Describe lists one object more than
  // the demo drawing.
  ASSERT_TRUE(Form->Execute(TEditorCommand::NewLayer));
  ASSERT_TRUE(AddRoom(TCoordPnt{150, 100}));  // on Layer_2
  const std::vector<std::string> saved = Describe();
  ASSERT_EQ(saved.size(), kDemoObjects + 1);

  // The name has no extension; the expected FileName of plan + ".vxd" shows the dialog's default
  // extension being added.
  const String plan = Dir.FileString("plan");  // the dialog adds the extension
  vx::plat::DialogScript().QueueFileAnswer(plan);
  Click(FileItem(u"Save As..."));
  // Exactly one file dialog was opened: a save dialog with vxd as default extension, the drawing
  // filter and the overwrite prompt.
  ASSERT_EQ(vx::plat::DialogScript().AskedFiles().size(), 1u);
  const vx::plat::TAskedFile& asked = vx::plat::DialogScript().AskedFiles()[0];
  EXPECT_EQ(asked.Kind, vx::plat::fdSave);
  EXPECT_EQ(asked.DefaultExt, String(u"vxd"));
  EXPECT_NE(asked.Filter.find(u"Vexdraw drawings (*.vxd)|*.vxd"), String::npos);
  EXPECT_TRUE(asked.Options.Contains(vx::plat::ofOverwritePrompt));
  EXPECT_EQ(Form->FileName(), plan + u".vxd");
  ASSERT_TRUE(fs::exists(Dir.File("plan.vxd")));

  // Save again: the same file, no dialog; the bytes are the drawing's.
  const std::string bytes = ReadBytes(Dir.File("plan.vxd"));
  // A second Save must reuse the file name, open no dialog and write the same bytes again.
  Click(FileItem(u"Save"));
  EXPECT_EQ(vx::plat::DialogScript().AskedFiles().size(), 1u);
  EXPECT_EQ(ReadBytes(Dir.File("plan.vxd")), bytes);

  // A new drawing, then the file opened through the menu.
  Click(FileItem(u"New"));
  // After New the drawing is empty, with one layer and the untitled title. No question was asked,
  // because nothing had changed since the save.
  EXPECT_TRUE(Describe().empty());
  EXPECT_EQ(Store().LayerCount(), 1);
  EXPECT_EQ(Title(), String(u"Untitled - Vexdraw"));
  // The full name, extension included, is queued for the open dialog.
  vx::plat::DialogScript().QueueFileAnswer(plan + u".vxd");
  Click(FileItem(u"Open..."));
  EXPECT_EQ(vx::plat::DialogScript().AskedFiles().back().Kind, vx::plat::fdOpen);
  // Opening restores both layers, the layer submenus and the file's title, and clears the undo
  // history.
  EXPECT_EQ(Describe(), saved);
  EXPECT_EQ(Store().LayerCount(), 2);
  EXPECT_EQ(Form->Menu().VisibleLayers->Count(), 2);
  EXPECT_EQ(Title(), String(u"plan.vxd - Vexdraw"));
  EXPECT_FALSE(Form->CanUndo());  // the undo steps of another drawing do not apply
  EXPECT_TRUE(Asked().empty());   // nothing to ask: there were no changes
}

// The expected result of New for one answer to the unsaved-changes question. Discarded means New
// returned true and emptied the drawing; FileHoldsChange means the file afterwards holds the added
// room.
struct DiscardCase {
  const char* Name;
  vx::plat::TModalResult Answer;
  bool HasFile;      // the drawing was saved to a file before the change
  bool Discarded;    // New went ahead
  bool FileHoldsChange;
};

class FileDiscardTest : public FileEditorTest, public ::testing::WithParamInterface<DiscardCase> {};

TEST_P(FileDiscardTest, NewAsksBeforeUnsavedChangesGo) {
  const DiscardCase& c = GetParam();
  const String file = Dir.FileString("plan.vxd");
  // With HasFile the drawing is saved first, so the question names plan.vxd and Yes can save
  // without a dialog.
  if (c.HasFile) {
    ASSERT_TRUE(Form->SaveFile(file));
  }
  ASSERT_TRUE(AddRoom(TCoordPnt{150, 100}));
  const std::vector<std::string> changed = Describe();
  ASSERT_EQ(changed.size(), kDemoObjects + 1);
  // Untitled, Yes asks for a file: the dialog is cancelled (nothing scripted).
  vx::plat::DialogScript().QueueMessageAnswer(c.Answer);

  // New's return value says whether it went ahead.
  EXPECT_EQ(Form->Execute(TEditorCommand::New), c.Discarded);

  // Exactly one confirmation with Yes, No and Cancel was asked, naming the file or Untitled.
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].Text, u"Save the changes to " + String(c.HasFile ? u"plan.vxd" : u"Untitled") + u"?");
  EXPECT_EQ(Asked()[0].Kind, vx::plat::mtConfirmation);
  EXPECT_EQ(Asked()[0].Buttons, vx::plat::mbYesNoCancel);
  EXPECT_EQ(Describe().empty(), c.Discarded);
  // When New stopped, the changed drawing and its change mark remain.
  if (!c.Discarded) {
    EXPECT_EQ(Describe(), changed);
    EXPECT_TRUE(Form->Modified());
  }
  if (c.HasFile) {
    // What the file holds now: the change when Yes saved it first.
    Form->Store()->Clear();
    ASSERT_TRUE(Form->OpenFile(file));
    EXPECT_EQ(Describe().size(), c.FileHoldsChange ? kDemoObjects + 1 : kDemoObjects);
  }
}

// Cancel keeps the drawing and the file without the room. No discards the drawing and also leaves
// the file without the room. Yes with a file saves the 12 objects first, then discards. Yes
// without a file opens a save dialog with no answer queued; it is cancelled and New stops. No
// without a file discards.
INSTANTIATE_TEST_SUITE_P(
    Answers, FileDiscardTest,
    ::testing::Values(DiscardCase{"CancelKeepsAll", vx::plat::mrCancel, true, false, false},
                      DiscardCase{"NoDiscards", vx::plat::mrNo, true, true, false},
                      DiscardCase{"YesSavesFirst", vx::plat::mrYes, true, true, true},
                      DiscardCase{"YesWithoutAFileAndTheDialogCancelledKeepsAll", vx::plat::mrYes, false, false,
                                  false},
                      DiscardCase{"NoWithoutAFileDiscards", vx::plat::mrNo, false, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileEditorTest, ClosingTheWindowAsksAndCancelKeepsItOpen) {
  // The unsaved room makes closing ask first.
  ASSERT_TRUE(AddRoom(TCoordPnt{150, 100}));
  vx::plat::DialogScript().QueueMessageAnswer(vx::plat::mrCancel);
  // Ctrl+Q asks once, and the Cancel answer keeps the form visible.
  ASSERT_TRUE(Play("key ctrl+q\n"));
  EXPECT_TRUE(Form->Visible());
  EXPECT_EQ(Asked().size(), 1u);
  vx::plat::DialogScript().QueueMessageAnswer(vx::plat::mrNo);
  // Closing the form directly asks again; No lets it close without saving.
  Form->Close();
  Host.RunUntilIdle();
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(FileEditorTest, OpeningAskedThroughTheMenuWithCancelOpensNothing) {
  const String file = Dir.FileString("plan.vxd");
  // The drawing is saved and then changed, so Open has a question to ask.
  ASSERT_TRUE(Form->SaveFile(file));
  ASSERT_TRUE(AddRoom(TCoordPnt{150, 100}));
  const std::vector<std::string> changed = Describe();
  vx::plat::DialogScript().QueueMessageAnswer(vx::plat::mrCancel);
  // A file answer is queued but must stay unused: Cancel at the question stops Open before its
  // dialog.
  vx::plat::DialogScript().QueueFileAnswer(file);
  EXPECT_FALSE(Form->Execute(TEditorCommand::Open));
  EXPECT_TRUE(vx::plat::DialogScript().AskedFiles().empty());  // asked about changes, never for a file
  EXPECT_EQ(Describe(), changed);
}

// A broken file is built from the first Keep bytes of a good save followed by Extra.
struct DamageCase {
  const char* Name;
  int Keep;           // bytes of a good file kept (-1: all)
  std::string Extra;  // bytes written after them
};

class FileDamageTest : public FileEditorTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(FileDamageTest, ADamagedFileIsReportedAndTheDrawingStays) {
  const DamageCase& c = GetParam();
  // The good save also sets the form's file name, which must survive the failed open.
  ASSERT_TRUE(Form->SaveFile(Dir.FileString("good.vxd")));
  const std::string good = ReadBytes(Dir.File("good.vxd"));
  {
    // The stream's scope closes the file before the editor reads it.
    std::ofstream out(Dir.File("bad.vxd"), std::ios::binary);
    out << (c.Keep < 0 ? good : good.substr(0, static_cast<std::size_t>(c.Keep))) << c.Extra;
  }
  ASSERT_TRUE(AddRoom(TCoordPnt{150, 100}));  // unsaved, with an undo step
  const std::vector<std::string> before = Describe();

  // Two answers are queued in order: No for the unsaved-changes question, then the bad file for
  // the open dialog.
  vx::plat::DialogScript().QueueMessageAnswer(vx::plat::mrNo);  // drop the changes...
  vx::plat::DialogScript().QueueFileAnswer(Dir.FileString("bad.vxd"));
  EXPECT_FALSE(Form->Execute(TEditorCommand::Open));  // ...for a file that cannot be read

  // A file without a header reads as the oldest format, which first asks
  // for a map file (cancelled here); the last word is the error.
  ASSERT_GE(Asked().size(), 2u);
  EXPECT_EQ(Asked().back().Kind, vx::plat::mtError);
  EXPECT_EQ(Asked().back().Text,
            u"Cannot open " + Dir.FileString("bad.vxd") + u": it is not a Vexdraw drawing, or it is damaged.");
  // After the failure the drawing, file name, change mark, undo step and the good file's bytes are
  // all unchanged.
  EXPECT_EQ(Describe(), before);
  EXPECT_EQ(Form->FileName(), Dir.FileString("good.vxd"));
  EXPECT_EQ(Title(), String(u"good.vxd* - Vexdraw"));
  EXPECT_TRUE(Form->CanUndo());
  EXPECT_EQ(ReadBytes(Dir.File("good.vxd")), good);
}

// Cases: an empty file, plain text, the first 16 bytes alone, the first 120 bytes, and the first
// 16 bytes followed by 64 bytes of 0xFF.
INSTANTIATE_TEST_SUITE_P(Files, FileDamageTest,
                         ::testing::Values(DamageCase{"Empty", 0, ""}, DamageCase{"NotADrawing", 0, "hello, world\n"},
                                           DamageCase{"HeaderOnly", 16, ""}, DamageCase{"CutInTheMiddle", 120, ""},
                                           DamageCase{"GarbageAfterTheHeader", 16, std::string(64, '\xff')}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileEditorTest, AMissingFileOrAFailedSaveSaysWhyAndChangesNothing) {
  const std::vector<std::string> before = Describe();
  // OpenFile with a given name opens no file dialog; the reason is kept in LastFileError.
  EXPECT_FALSE(Form->OpenFile(Dir.FileString("missing.vxd")));
  EXPECT_EQ(Form->LastFileError(), u"Cannot open " + Dir.FileString("missing.vxd") + u": there is no such file.");
  EXPECT_TRUE(vx::plat::DialogScript().AskedFiles().empty());  // no dialog looking for it

  // A file in a folder that does not exist cannot be created, so SaveAs fails after its dialog.
  const String nowhere = Dir.FileString("no folder/plan.vxd");
  vx::plat::DialogScript().QueueFileAnswer(nowhere);
  EXPECT_FALSE(Form->Execute(TEditorCommand::SaveAs));
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].Kind, vx::plat::mtError);
  // rfind from position 0 matches only at the start, so this checks that the message begins with
  // the prefix; the reason after it is not fixed.
  EXPECT_EQ(Asked()[0].Text.rfind(u"Cannot save " + nowhere + u": ", 0), 0u);
  // A failed Save As keeps the old, empty file name and the untitled title.
  EXPECT_EQ(Form->FileName(), String());
  EXPECT_EQ(Title(), String(u"Untitled - Vexdraw"));
  EXPECT_EQ(Describe(), before);
}

TEST_F(FileEditorTest, LoadingAndSavingShowTheirProgressWhileTheyRun) {
  // A snapshot of the form's progress state, taken inside the file stream callback while the save
  // or load is running.
  struct Seen {
    bool Open = false, BarShown = false, OurControls = false;
    std::int32_t Max = 0;
  };
  std::vector<Seen> seen;
  // The callback is called once for the save and once for the load. Each call records whether
  // Infobox exists, whether it uses the form's status and progress bars, whether the bar is shown
  // and its maximum.
  Store().OnFileStream = TFileStreamEvent([&](vx::plat::TStream*, bool) {
    Seen s;
    s.Open = Infobox != nullptr;
    s.OurControls = Infobox && Infobox->Label() == Form->StatusBar() && Infobox->ProgBar() == Form->ProgressBar();
    s.BarShown = Form->ProgressBar()->Visible();
    s.Max = Form->ProgressBar()->Max();
    seen.push_back(s);
  });
  EXPECT_FALSE(Form->ProgressBar()->Visible());
  ASSERT_TRUE(Form->SaveFile(Dir.FileString("plan.vxd")));
  ASSERT_TRUE(Form->OpenFile(Dir.FileString("plan.vxd")));
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.Open);
    EXPECT_TRUE(s.OurControls);
    EXPECT_TRUE(s.BarShown);
  }
  EXPECT_EQ(seen[0].Max, static_cast<std::int32_t>(kDemoObjects));  // saving counts the layer's objects
  EXPECT_EQ(seen[1].Max, static_cast<std::int32_t>(fs::file_size(Dir.File("plan.vxd"))));  // loading, bytes
  // Once both calls have returned, the progress box is gone, the bar is hidden and the status bar
  // shows its usual text again.
  EXPECT_EQ(Infobox, nullptr);
  EXPECT_FALSE(Form->ProgressBar()->Visible());
  EXPECT_NE(Form->StatusBar()->Caption().find(u"Scale"), String::npos);  // the status is back
}

// --- undo and redo -----------------------------------------------------------------------

enum class TEdit { Create, Move, Delete };

// One parameter per kind of edit; each kind must be undone and redone as a single step.
struct UndoCase {
  const char* Name;
  TEdit Edit;
};

class FileUndoTest : public FileEditorTest, public ::testing::WithParamInterface<UndoCase> {
protected:
  void Perform(TEdit Edit) {
    // Tables[1] is the second table of the demo drawing; its position is read before the edit, and
    // every point is derived from it.
    TvxObject* table = Form->Drawing().Tables[1];
    const TCoordPnt on = table->GetPos();
    switch (Edit) {
      case TEdit::Create: ASSERT_TRUE(AddRoom(TCoordPnt{150, 100})); break;
      case TEdit::Move:
        // The drag grabs the table at the same inner point used for clicks and ends 10 and 8
        // logical units further right and down.
        ASSERT_TRUE(Play("drag " + At(FormPoint(TCoordPnt{on.x + 20, on.y + 12})) + " " +
                         At(FormPoint(TCoordPnt{on.x + 30, on.y + 20})) + "\n"));
        break;
      case TEdit::Delete:
        // The click marks the table, then the Delete key removes the marked object.
        ASSERT_TRUE(Play("click " + At(FormPoint(TCoordPnt{on.x + 20, on.y + 12})) + "\nkey delete\n"));
        break;
    }
  }
};

TEST_P(FileUndoTest, UndoAndRedoAreEnabledWhenTheyCanTakeAStepAndTakeIt) {
  const vx::plat::TMenuItem& undo = *Form->Menu().Undo;
  const vx::plat::TMenuItem& redo = *Form->Menu().Redo;
  // At the start there is nothing to undo: both items are disabled and the Undo command returns
  // false.
  EXPECT_FALSE(undo.Enabled());
  EXPECT_FALSE(redo.Enabled());
  EXPECT_FALSE(Form->Execute(TEditorCommand::Undo));

  const std::vector<std::string> before = Describe();
  Perform(GetParam().Edit);
  const std::vector<std::string> after = Describe();
  ASSERT_NE(after, before);
  EXPECT_TRUE(undo.Enabled());
  EXPECT_FALSE(redo.Enabled());

  // Ctrl+Z takes exactly one step back: the drawing matches before, only Redo is enabled and the
  // change mark is gone.
  ASSERT_TRUE(Play("key ctrl+z\n"));
  EXPECT_EQ(Describe(), before);
  EXPECT_FALSE(undo.Enabled());
  EXPECT_TRUE(redo.Enabled());
  EXPECT_EQ(Title(), String(u"Untitled - Vexdraw"));
  // Redrawn: the table's colour is where the restored drawing has it.
  const TLimRec l = LastOf(u"table")->GetLimits();
  EXPECT_EQ(ColorAt(TCoordPnt{(l.Xmin + l.Xmax) / 2 + 12, (l.Ymin + l.Ymax) / 2}), kTableColor);

  // Ctrl+Y restores the edited drawing and brings back the star; a second Redo has nothing left to
  // take.
  ASSERT_TRUE(Play("key ctrl+y\n"));
  EXPECT_EQ(Describe(), after);
  EXPECT_TRUE(undo.Enabled());
  EXPECT_FALSE(redo.Enabled());
  EXPECT_EQ(Title(), String(u"Untitled* - Vexdraw"));
  EXPECT_FALSE(Form->Execute(TEditorCommand::Redo));
}

INSTANTIATE_TEST_SUITE_P(Edits, FileUndoTest,
                         ::testing::Values(UndoCase{"Creation", TEdit::Create}, UndoCase{"Move", TEdit::Move},
                                           UndoCase{"Deletion", TEdit::Delete}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- layers ------------------------------------------------------------------------------

TEST_F(FileEditorTest, ANewLayerBecomesActiveTakesNewObjectsAndHidesThemWhenSwitchedOff) {
  const TEditorMenu& menu = Form->Menu();
  // Clicking New layer adds Layer_2 and makes it active: there are two radio items with the second
  // checked, and the status bar names the layer.
  Click(menu.Layers->Find(u"New layer"));
  ASSERT_EQ(Store().LayerCount(), 2);
  EXPECT_EQ(Store().ActiveLayer(), 2);
  ASSERT_EQ(menu.ActiveLayer->Count(), 2);
  EXPECT_FALSE(menu.ActiveLayer->Items(0)->Checked());
  EXPECT_TRUE(menu.ActiveLayer->Items(1)->Checked());
  EXPECT_NE(Form->StatusBar()->Caption().find(u"layer: Layer_2"), String::npos);

  // The ellipse tool at logical 20, 95 adds one object to Layer_2, and its centre must show the
  // table colour.
  ASSERT_TRUE(AddRoom(TCoordPnt{20, 95}, "ellipse"));  // a table over the gap between two rooms
  ASSERT_EQ(Store().LayerByNumber(2)->Count(), 1);
  const TLimRec l = Store().LayerByNumber(2)->GetItems(0)->GetLimits();
  const TCoordPnt inside{(l.Xmin + l.Xmax) / 2, (l.Ymin + l.Ymax) / 2};
  ASSERT_EQ(ColorAt(inside), kTableColor);

  ASSERT_EQ(menu.VisibleLayers->Count(), 2);
  // Unchecking Layer_2's visible item hides its object: the pixel loses the table colour, and the
  // store counts only the demo objects on Layer_1.
  Click(menu.VisibleLayers->Items(1));  // Layer_2 off
  EXPECT_FALSE(menu.VisibleLayers->Items(1)->Checked());
  EXPECT_NE(ColorAt(inside), kTableColor);
  EXPECT_EQ(Store().GetCount(), static_cast<std::int32_t>(kDemoObjects));  // the demo drawing on Layer_1 stays
  // Checking the item again shows the object once more.
  Click(menu.VisibleLayers->Items(1));  // and on again
  EXPECT_EQ(ColorAt(inside), kTableColor);

  // Layer_1 active again through its radio item: new objects go there.
  Click(menu.ActiveLayer->Items(0));
  // The radio item makes Layer_1 active, so the next room goes to Layer_1.
  EXPECT_EQ(Store().ActiveLayer(), 1);
  ASSERT_TRUE(AddRoom(TCoordPnt{150, 10}));
  EXPECT_EQ(Store().LayerByNumber(1)->Count(), static_cast<std::int32_t>(kDemoObjects + 1));
}

// --- scripts -----------------------------------------------------------------------------

TEST(VexdrawFileScript, SaveAndOpenTakeTheRestOfTheLineAsTheFileName) {
  std::vector<TScriptError> errors;
  // Action words match regardless of case, surrounding spaces are dropped, and the rest of the
  // line, inner spaces included, is the file name.
  const auto steps = ParseScript("save my plan.vxd\nOPEN  ../plans/a.vxd \ncommand undo\ncommand redo\n", errors);
  ASSERT_TRUE(steps.has_value()) << (errors.empty() ? "" : errors[0].Text());
  ASSERT_EQ(steps->size(), 4u);
  EXPECT_EQ((*steps)[0].Action, TScriptAction::Save);
  EXPECT_EQ((*steps)[0].File, "my plan.vxd");
  EXPECT_EQ((*steps)[1].Action, TScriptAction::Open);
  EXPECT_EQ((*steps)[1].File, "../plans/a.vxd");
  EXPECT_EQ((*steps)[2].Command, TEditorCommand::Undo);
  EXPECT_EQ((*steps)[3].Command, TEditorCommand::Redo);

  // Every wrong line at once.
  errors.clear();
  EXPECT_FALSE(ParseScript("save\nclick 1 1\nopen   \nshift+save a.vxd\n", errors).has_value());
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].Text(), "line 1: 'save' expects: save FILE");
  EXPECT_EQ(errors[1].Text(), "line 3: 'open' expects: open FILE");
  EXPECT_EQ(errors[2].Line, 4);
  // The help text lists both file steps.
  EXPECT_NE(ScriptHelp().find("save FILE"), std::string::npos);
  EXPECT_NE(ScriptHelp().find("open FILE"), std::string::npos);
}

TEST_F(FileEditorTest, AScriptSavesDeletesAndOpensTheSavedDrawingAgain) {
  const std::vector<std::string> start = Describe();
  // The file name holds a space, which the save and open steps must keep.
  const std::string file = Dir.File("script plan.vxd");
  const TCoordPnt table = Form->Drawing().Tables[1]->GetPos();
  // Save, then click the second table and delete it, leaving 10 objects; the open step brings back
  // the saved 11 and puts the file's name in the title.
  ASSERT_TRUE(Play("save " + file + "\nclick " + At(FormPoint(TCoordPnt{table.x + 20, table.y + 12})) +
                   "\nkey delete\n"));
  EXPECT_EQ(Describe().size(), kDemoObjects - 1);
  ASSERT_TRUE(Play("open " + file + "\n"));
  EXPECT_EQ(Describe(), start);
  EXPECT_EQ(Title(), String(u"script plan.vxd - Vexdraw"));

  // A step that fails stops the script with the reason.
  std::vector<TScriptError> errors;
  const auto steps = ParseScript("key g\nopen " + Dir.File("missing.vxd") + "\nkey g\n", errors);
  ASSERT_TRUE(steps.has_value());
  EXPECT_FALSE(PlayScript(*Form, *steps, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Text(), "line 2: Cannot open " + Dir.File("missing.vxd") + ": there is no such file.");
  // The failed open left the drawing as it was.
  EXPECT_EQ(Describe(), start);
}

// --- the command line and the program ----------------------------------------------------

TEST(VexdrawFileCommandLine, OpenTakesAFileAloneOrAfterTheOption) {
  std::string error;
  // A bare argument is the file to open; --open takes the next argument whole, so a name with a
  // space stays one name.
  const auto alone = ParseCommandLine({"plan.vxd"}, error);
  ASSERT_TRUE(alone.has_value()) << error;
  EXPECT_EQ(alone->Open, "plan.vxd");
  EXPECT_FALSE(alone->Headless);
  const auto option = ParseCommandLine({"--headless", "--open", "a b.vxd", "--screenshot=x.png"}, error);
  ASSERT_TRUE(option.has_value()) << error;
  EXPECT_EQ(option->Open, "a b.vxd");
  EXPECT_EQ(option->Screenshot, "x.png");
  // --open as the last argument has no file name, and parsing fails with that message.
  EXPECT_FALSE(ParseCommandLine({"--open"}, error).has_value());
  EXPECT_EQ(error, "--open needs a file name");
  EXPECT_NE(Usage().find("--open FILE"), std::string::npos);
}

// The vexdraw program built beside the test program.
std::string ProgramPath() { return vx::examples_test::ProgramBeside("vexdraw"); }

vx::examples_test::RunResult RunProgram(const std::string& Args) {
  // VX_HOST selects the headless host, and the program path is single-quoted for the shell.
  return vx::examples_test::RunCommand("env VX_HOST=headless '" + ProgramPath() + "' " + Args);
}

// How many pixels of Color the picture holds.
int CountColor(const vx::plat::imaging::Image& Picture, TColor Color) {
  namespace im = vx::plat::imaging;
  // Each pixel is turned into a TColor from its red, green and blue channels and compared exactly.
  int count = 0;
  for (int y = 0; y < Picture.Height; ++y)
    for (int x = 0; x < Picture.Width; ++x) {
      const std::uint32_t p = Picture.Pixel(x, y);
      if (vx::plat::RGB(im::PixelRed(p), im::PixelGreen(p), im::PixelBlue(p)) == Color) ++count;
    }
  return count;
}

TEST_F(FileEditorTest, TheProgramOpensADrawingFromItsCommandLineAndShowsIt) {
  ASSERT_TRUE(fs::exists(ProgramPath())) << "build the vexdraw program first";
  // A drawing of a single room, no tables, desks or lamp.
  Form->Store()->Clear();
  ASSERT_TRUE(AddRoom(TCoordPnt{40, 30}));
  ASSERT_TRUE(Form->SaveFile(Dir.FileString("room.vxd")));

  const std::string shot = Dir.File("shot.png");
  // The program must open the file, draw it and write the screenshot before exiting with 0.
  const auto run = RunProgram("--headless --open '" + Dir.File("room.vxd") + "' --screenshot '" + shot + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  const auto picture = vx::plat::imaging::ReadPngFile(shot);
  EXPECT_GT(CountColor(picture, kRoomColor), 1000);  // the room, fitted to the window
  EXPECT_EQ(CountColor(picture, kTableColor), 0);    // and not the demo drawing
  EXPECT_EQ(CountColor(picture, kLampColor), 0);

  // Given the file alone, the program opens it and prints its object count.
  const auto alone = RunProgram("--headless '" + Dir.File("room.vxd") + "'");
  EXPECT_EQ(alone.ExitCode, 0) << alone.Output;
  EXPECT_NE(alone.Output.find("the drawing holds 1 objects"), std::string::npos) << alone.Output;
}

TEST_F(FileEditorTest, TheProgramFailsClearlyOnAFileItCannotOpen) {
  ASSERT_TRUE(fs::exists(ProgramPath())) << "build the vexdraw program first";
  // A text file that is not a drawing; the temporary stream closes it at the end of the statement.
  std::ofstream(Dir.File("bad.vxd")) << "not a drawing";
  const struct {
    std::string File, Reason;
  } cases[] = {{Dir.File("missing.vxd"), "there is no such file"},
               {Dir.File("bad.vxd"), "it is not a Vexdraw drawing, or it is damaged"}};
  // For a missing file and for an unreadable one, the program exits with 1, prints the reason
  // after "vexdraw: " and writes no screenshot.
  for (const auto& c : cases) {
    const std::string shot = Dir.File("shot.png");
    const auto run = RunProgram("--headless --open '" + c.File + "' --screenshot '" + shot + "'");
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    EXPECT_NE(run.Output.find("vexdraw: Cannot open " + c.File + ": " + c.Reason), std::string::npos) << run.Output;
    EXPECT_FALSE(fs::exists(shot));
  }
}

TEST_F(FileEditorTest, TheProgramRunsAScriptThatSavesAndOpensInTheCurrentFolder) {
  ASSERT_TRUE(fs::exists(ProgramPath())) << "build the vexdraw program first";
  // The click point is computed from this test's own form and used in the program's window.
  const TCoordPnt table = Form->Drawing().Tables[1]->GetPos();
  std::ofstream(Dir.File("steps.txt")) << "save kept.vxd\n"
                                          "click " << At(FormPoint(TCoordPnt{table.x + 20, table.y + 12})) << "\n"
                                          "key delete\n"
                                          "save fewer.vxd\n"
                                          "open kept.vxd\n";
  // Changing into the temp folder first makes the script's relative file names resolve there.
  const auto run = vx::examples_test::RunCommand("cd '" + Dir.Path().string() + "' && env VX_HOST=headless '" +
                                                 ProgramPath() + "' --script steps.txt");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  // After the script opens kept.vxd, the program reports the full demo count.
  EXPECT_NE(run.Output.find("the drawing holds " + std::to_string(kDemoObjects) + " objects"), std::string::npos)
      << run.Output;
  // The two files the program wrote are read back here: fewer.vxd lacks the deleted table and
  // kept.vxd has every object.
  ASSERT_TRUE(Form->OpenFile(Dir.FileString("fewer.vxd")));
  EXPECT_EQ(Store().GetCount(), static_cast<std::int32_t>(kDemoObjects - 1));
  ASSERT_TRUE(Form->OpenFile(Dir.FileString("kept.vxd")));
  EXPECT_EQ(Store().GetCount(), static_cast<std::int32_t>(kDemoObjects));

  std::ofstream(Dir.File("bad steps.txt")) << "save kept.vxd\nopen nothing.vxd\n";
  const auto bad = vx::examples_test::RunCommand("cd '" + Dir.Path().string() + "' && env VX_HOST=headless '" +
                                                 ProgramPath() + "' --script 'bad steps.txt'");
  EXPECT_EQ(bad.ExitCode, 1) << bad.Output;
  EXPECT_NE(bad.Output.find("line 2: Cannot open nothing.vxd: there is no such file."), std::string::npos)
      << bad.Output;
}

}  // namespace
}  // namespace vx::vexdraw
