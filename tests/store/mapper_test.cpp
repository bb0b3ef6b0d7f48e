// Tool-number maps: reading map files, the creator map section of a drawing,
// the active map, LoadMapFile and both CreateMapFile, and loading drawings on
// a form whose creators were renumbered.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls/application.h"
#include "platform/controls/dialog_script.h"
#include "platform/core/exceptions.h"
#include "platform/core/textfile.h"
#include "store/application.h"
#include "store/mapper.h"
#include "store_test_support.h"

namespace vx {
// Printed by failing entry comparisons.
inline bool operator==(const TMapElem& A, const TMapElem& B) { return A.FromNr == B.FromNr && A.ToNr == B.ToNr; }
// Writes an entry as {from->to}, so a failed EXPECT_EQ on two entry vectors shows each pair, for
// example {2->8} against {2->7}.
inline std::ostream& operator<<(std::ostream& Out, const TMapElem& E) {
  return Out << "{" << E.FromNr << "->" << E.ToNr << "}";
}
}  // namespace vx

namespace vx::storetest {
namespace {

namespace fs = std::filesystem;
using vx::plat::DialogScript;
using vx::plat::String;

// A second kind of object, so that a load can show which creator made what.
class TOtherObj : public TTestObj {
  VX_DECLARE_CLASS(TOtherObj)
public:
  // Passes the creator straight to TTestObj, so an object of this class has the same fields and
  // behaviour and differs from a test object only in its class.
  explicit TOtherObj(TvxCreator* Creator) : TTestObj(Creator) {}
};
VX_DEFINE_CLASS(TOtherObj, TTestObj)

class TOtherCreator : public TvxCreator {
  VX_DECLARE_CLASS(TOtherCreator)
public:
  explicit TOtherCreator(vx::plat::TComponent* AOwner) : TvxCreator(AOwner) {}
  // Every object this creator makes is a TOtherObj; ExpectSourceDrawing checks that class to show
  // that the Marks object was rebuilt by the target's MARKS creator and not by one of the test
  // creators.
  TCapClass DefaultClass() override { return &TOtherObj::StaticClass(); }
};
VX_DEFINE_CLASS(TOtherCreator, TvxCreator)

const std::string MapLine = "map*******************from**to******************************";

// Reads in binary mode so "\r\n" arrives as written and the tests can compare exact bytes. A file
// that cannot be opened yields an empty string, because the stream buffer delivers end of file at
// once.
std::string FileBytes(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps the "\r\n" and bare "\n" endings of the test texts unchanged. An existing file
// of that name is truncated and rewritten.
void WriteFileBytes(const fs::path& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary);
  out << Bytes;
}

// Turns a platform String into UTF-8 so it can be joined with the std::string expectations below.
std::string Utf8(const String& S) { return vx::plat::StringToUtf8(S); }
// Gives a path in the String form that TMapper, the stores and the dialog script take and record.
String Str(const fs::path& Path) { return vx::plat::Utf8ToString(Path.string()); }

// What a map file read raised: "" when nothing.
struct TRaised {
  // Stays empty when no EInOutError was raised, so tests can compare it with "" to mean "read
  // without error".
  std::string Message;
  // Keeps -1 when nothing was raised; the map cases check it only when an error is expected.
  int Code = -1;
};
template <class F>
TRaised InOutErrorOf(F&& Action) {
  try {
    Action();
  } catch (const vx::plat::EInOutError& e) {
    // Keeps message and code together, for example "map not found" with 0 or "Invalid numeric
    // input" with 106 in the map file cases.
    return TRaised{e.Message(), e.ErrorCode};
  }
  return TRaised{};
}

// A form holding a draw box (0), a store (1) and then the given components:
// plain ones (not creators) and creators of test or other objects.
enum class TPartKind { Plain, Test, Other };
struct TPart {
  TPartKind Kind;
  // Points to a string literal that is read only while the TTargetForm constructor names the
  // component.
  const char16_t* Name;
};

class TTargetForm {
public:
  // Every component is created with Form as owner, so resetting Form in the destructor frees them
  // all. The parts take indices from 2 upward, after the draw box and the store.
  explicit TTargetForm(std::initializer_list<TPart> Parts) {
    Form = std::make_unique<vx::plat::TForm>(nullptr);
    Form->SetName(u"Target");
    Form->SetBounds(10, 10, 420, 340);
    Box = new TvxDrawbox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 400, 300);
    Store = new TvxDataModule(Form.get());
    std::vector<TvxCreator*> creators;
    for (const TPart& part : Parts) {
      vx::plat::TComponent* c = nullptr;
      if (part.Kind == TPartKind::Plain) {
        c = new vx::plat::TComponent(Form.get());
      } else {
        // The cast gives both branches of the conditional the type TvxCreator*, so a test creator
        // and an other creator can go through one expression.
        TvxCreator* creator = part.Kind == TPartKind::Test ? static_cast<TvxCreator*>(new TTestCreator(Form.get()))
                                                           : new TOtherCreator(Form.get());
        // Creators are collected so they can be linked and Loaded only after every component
        // exists and has its name.
        creators.push_back(creator);
        c = creator;
      }
      c->SetName(part.Name);
    }
    // All links are set first and Loaded runs only afterwards, with the box, then the store, then
    // each creator in order, which is how the fixture's Marks is prepared as well.
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    for (auto* c : creators) c->SetDrawForm(Box);
    Form->Show();
    Box->Loaded();
    Store->Loaded();
    for (auto* c : creators) c->Loaded();
    // Works through queued events so the shown form is settled before a test touches it.
    vx::plat::HeadlessHost().RunUntilIdle();
  }
  ~TTargetForm() {
    // Destroys the form and everything it owns first, then drains any events that destruction
    // queued, so nothing runs after the test's objects are gone.
    Form.reset();
    vx::plat::HeadlessHost().RunUntilIdle();
  }
  // Gives nullptr when no component has that name or when it is a plain component, since the
  // dynamic_cast then fails.
  TvxCreator* Creator(std::u16string_view Name) const { return dynamic_cast<TvxCreator*>(Form->FindComponent(Name)); }
  // Two objects of its own, the second one selected.
  void MakeCurrentDrawing() {
    // Builds two "lines" objects at x 0 and 100, y 5. These are what a failed or cancelled load
    // must leave in the store.
    for (int i = 0; i < 2; ++i) {
      auto* obj = static_cast<TTestObj*>(Creator(u"lines")->CreateObject());
      obj->SetPos(TCoordPnt{100 * i, 5});
      obj->Count();
      obj->SetVisible(true);
      Store->Add(obj, 0);
      Current.push_back(obj);
    }
    // The selection and the counters are recorded so that ExpectCurrentDrawing can prove a later
    // load changed nothing.
    Store->Select(Current[1]);
    CurrentCounters = Store->Counters();
  }
  void ExpectCurrentDrawing() const {
    // Compares pointers, not copies: after an aborted load the very same objects must still hold
    // the same places, with the second one still selected and one mark.
    ASSERT_EQ(Store->GetCount(), static_cast<std::int32_t>(Current.size()));
    for (std::size_t i = 0; i < Current.size(); ++i) EXPECT_EQ(Store->ObjectAt(static_cast<std::int32_t>(i), 0), Current[i]);
    EXPECT_EQ(Store->Counters(), CurrentCounters);
    EXPECT_TRUE(Current[1]->GetSelected());
    EXPECT_EQ(Store->MarkCase()->Count(), 1);
  }

  std::unique_ptr<vx::plat::TForm> Form;
  // Owned by Form, like Store; both become invalid once Form is reset.
  TvxDrawbox* Box = nullptr;
  TvxDataModule* Store = nullptr;
  // Objects owned by Store; kept only to compare identity after a load.
  std::vector<TvxObject*> Current;
  TCounters CurrentCounters;
};

// The target of a renumbered form: four components that are no creators where
// the old creators were (indices 2 to 5), then the creators in another order,
// their names in another case.
TTargetForm* ReorderedForm() {
  return new TTargetForm{{TPartKind::Plain, u"Label1"}, {TPartKind::Plain, u"Label2"}, {TPartKind::Plain, u"Label3"},
                         {TPartKind::Plain, u"Label4"}, {TPartKind::Other, u"MARKS"},  {TPartKind::Test, u"lines"},
                         {TPartKind::Test, u"POINTS"},  {TPartKind::Test, u"labels"}};
}

// The fixture's form is "MainForm" with creators Points (2), Lines (3),
// Labels (4) and Marks (5, other objects). Every test has its own folder.
class MapperTest : public StoreTest {
protected:
  void SetUp() override {
    // The base fixture's creators and form are renamed so the map texts and the reordered forms
    // can match them by name.
    StoreTest::SetUp();
    // Clears queued answers and recorded dialogs so nothing from an earlier test is used or
    // counted.
    DialogScript().Reset();
    Form->SetName(u"MainForm");
    Creators[0]->SetName(u"Points");
    Creators[1]->SetName(u"Lines");
    Creators[2]->SetName(u"Labels");
    // Created after the base creators, so it takes the next index; it is linked to the box and
    // Loaded like TTargetForm's creators.
    Marks = new TOtherCreator(Form.get());
    Marks->SetName(u"Marks");
    Marks->SetDrawForm(Box);
    Marks->Loaded();
    // The process id and test name keep runs and tests apart. Any folder left by an earlier run is
    // removed before it is made again.
    Folder = fs::temp_directory_path() /
             ("vx_mapper_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  void TearDown() override {
    // A test may leave an active map in the global Mapper. Deleting it here, before the base
    // teardown, clears that global for the next test.
    delete Mapper;
    DialogScript().Reset();
    StoreTest::TearDown();
    fs::remove_all(Folder);
  }

  // Writes the text under the given name and returns its path. The map file cases reuse
  // "test.map", so each case overwrites the one before.
  fs::path MapFile(const std::string& Text, const std::string& Name = "test.map") {
    const fs::path path = Folder / Name;
    WriteFileBytes(path, Text);
    return path;
  }
  // A drawing with a Points master, its Lines slave and a Marks object, saved
  // as a file by version 2.3.4.5 of the host.
  fs::path SaveSourceDrawing() {
    Box->App()->SetVersionHex(0x02030405);
    TTestObj* master = Make(Creators[0], 10, 20, 11, 12);
    MakeSlave(Creators[1], master, 5, 5);
    Make(Marks, 50, 60);
    const fs::path path = Folder / "drawing.vxd";
    // The file holds a 16-byte header, then the creator map section, then the store data; the
    // section test checks that layout.
    Store->SaveToFile(Str(path));
    return path;
  }
  // The same drawing as a format 3.0.0.1 file: 8-byte header, no creator
  // map, exactly six counters.
  fs::path SaveSourceDrawingAsFormat3001() {
    // Called first to build the objects and set the version, then the store data alone is saved
    // again into memory.
    SaveSourceDrawing();
    vx::plat::TMemoryStream data;
    Store->SaveToStream(&data);
    const std::vector<std::uint8_t>& bytes = data.Bytes();
    // The stream starts with a 16-bit little-endian count of counters, each 2 bytes, which this
    // old format fixes at six.
    const std::size_t counters = bytes[0] | (bytes[1] << 8);
    EXPECT_LE(counters, 6u);
    std::string old = {'\xFF', '\xCF', 0, 0, 0x00, 0x10, 0x00, static_cast<char>(0x80)};  // -0x3001, id 0, 1.0.0.0, host 8.0.0.0
    // Copies the stored counters. For example, with 4 counters this copies 8 bytes, pads 4 zero
    // bytes up to six counters, then appends the rest from offset 10.
    old.append(reinterpret_cast<const char*>(bytes.data()) + 2, 2 * counters);
    old.append(2 * (6 - counters), '\0');
    old.append(reinterpret_cast<const char*>(bytes.data()) + 2 + 2 * counters, bytes.size() - 2 - 2 * counters);
    const fs::path path = Folder / "old.vxd";
    WriteFileBytes(path, old);
    return path;
  }
  // The objects of the target store hold the source drawing, made by the
  // target's creators.
  static void ExpectSourceDrawing(const TTargetForm& Target) {
    // Objects are expected in save order: the master, its slave, then the mark.
    ASSERT_EQ(Target.Store->GetCount(), 3);
    TvxObject* master = Target.Store->ObjectAt(0, 0);
    TvxObject* slave = Target.Store->ObjectAt(1, 0);
    TvxObject* mark = Target.Store->ObjectAt(2, 0);
    // Matches the target's POINTS creator although the file named "Points", so names are compared
    // ignoring case.
    EXPECT_EQ(master->Tool(), Target.Creator(u"POINTS"));
    EXPECT_EQ(&master->ClassType(), &TTestObj::StaticClass());
    EXPECT_EQ(static_cast<TTestObj*>(master)->W, 11);
    EXPECT_EQ(slave->Tool(), Target.Creator(u"lines"));
    EXPECT_EQ(slave->GetMaster(), master);  // the stored link went through the map too
    EXPECT_EQ(mark->Tool(), Target.Creator(u"MARKS"));
    EXPECT_EQ(&mark->ClassType(), &TOtherObj::StaticClass());
    EXPECT_EQ(mark->GetPos(), (TCoordPnt{50, 60}));
  }

  TOtherCreator* Marks = nullptr;
  fs::path Folder;
};

// --- reading map files -------------------------------------------------------------------

struct TMapFileCase {
  const char* What;
  std::string Text;
  std::vector<TMapElem> Entries;
  std::string Error;  // "" when the map reads
  // Read only when Error is not empty.
  int Code = -1;
};

// Seven header lines and a blank line, then the map line and one more line. The reader skips the
// line after the map line and takes entries from the next one.
std::string Header() {
  return "Component Map for files Created with: Demo\r\n      C++ form: Form1\r\n  From version: 1.0.0.0\r\n"
         "    To version: 1.0.0.1\r\n        C++20\r\n      Vexalith: 4.6.3.1\r\n\r\n" +
         MapLine + "\r\n\r\n";
}

TEST_F(MapperTest, MapFilesReadTheEntriesAfterTheMapLineAndReportWhatIsWrong) {
  // Each entry is a name, the old number and the new number. The last entry has no line end.
  const std::string entries = "              Points    2    7\r\n               Lines    3    5";
  const std::vector<TMapFileCase> cases = {
      {"entries end at the end of the file", Header() + entries, {{2, 7}, {3, 5}}, "", -1},
      {"entries end with the last line end", Header() + entries + "\r\n", {{2, 7}, {3, 5}}, "", -1},
      {"an end line closes the entries", Header() + entries + "\r\n" + "end***\r\n" + "   x    1    1\r\n", {{2, 7}, {3, 5}}, "", -1},
      {"an empty line closes the entries",
       Header() + entries + "\r\n\r\nend****\r\n\r\nReplace the Error marks\r\n              Points    2\r\n",
       {{2, 7}, {3, 5}}, "", -1},
      {"the line after the map line is skipped", "map***\r\n   A    9    9\r\n   B    1    2\r\n", {{1, 2}}, "", -1},
      {"lines may end with LF only", "notes\n" + MapLine + "\n\n   A    1    2\n   B    4    3\n", {{1, 2}, {4, 3}}, "", -1},
      {"a map line followed only by its blank line has no entries", MapLine + "\r\n\r\n", {}, "", -1},
      {"negative and wide numbers", Header() + "               Scale -12345 -32766\r\n", {{-12345, -32766}}, "", -1},
      {"a name longer than its column", Header() + "AVeryLongCreatorNameIndeed    4    6\r\n", {{4, 6}}, "", -1},
      {"a short hand-written entry", Header() + "Points 2 8\r\n", {{2, 8}}, "", -1},
      {"two entries for one number are both kept", Header() + "   A    3    5\r\n   B    3    8\r\n", {{3, 5}, {3, 8}}, "", -1},
      {"the map line as the last line", "notes\r\n" + MapLine + "\r\n", {}, "map not found", 0},
      {"the map line as the last line without line end", "notes\r\n" + MapLine, {}, "map not found", 0},
      {"no map line", "Component Map\r\n\r\n   A    1    2\r\n", {}, "map not found", 0},
      {"an empty file", "", {}, "map not found", 0},
      {"an Error mark left in the file", Header() + "              Points    2   Error\r\n", {}, "Invalid numeric input", 106},
      {"an entry without its new number does not take the next entry's",
       Header() + "              Points    2\r\n               Lines    3    5\r\n", {}, "Invalid numeric input", 106},
      {"a number beyond 32 bits", Header() + "              Points    2 99999999999\r\n", {}, "Invalid numeric input", 106},
  };
  // Each case writes test.map again, so no case reads an earlier case's file.
  for (const TMapFileCase& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path path = MapFile(c.Text);
    std::unique_ptr<TMapper> map;
    // Built inside the lambda so a raise leaves map null and the error is recorded instead of
    // ending the test.
    const TRaised raised = InOutErrorOf([&] { map = std::make_unique<TMapper>(Str(path)); });
    EXPECT_EQ(raised.Message, c.Error);
    // A failed read leaves nothing to check except the message and code.
    if (!c.Error.empty()) {
      EXPECT_EQ(raised.Code, c.Code);
      continue;
    }
    ASSERT_TRUE(map);
    // A map read from a file is expected to be valid even when it has no entries.
    EXPECT_TRUE(map->Valid);
    EXPECT_EQ(map->Entries(), c.Entries);
    EXPECT_EQ(map->GetCount(), static_cast<std::int32_t>(c.Entries.size()));
  }
}

TEST_F(MapperTest, AMissingMapFileIsAFileNotFoundError) {
  // The map is built from a path that was never written, which raises the platform's
  // file-not-found code.
  const TRaised raised = InOutErrorOf([&] { TMapper map(Str(Folder / "nothing.map")); });
  EXPECT_EQ(raised.Message, "File not found");
  EXPECT_EQ(raised.Code, vx::plat::ioFileNotFound);
}

TEST_F(MapperTest, MapClassNrTakesTheFirstEntryAndLeavesUnmappedNumbers) {
  // One entry, 3 to 5: 3 maps to 5, 4 has no entry and stays 4.
  const TMapper single(Str(MapFile(Header() + "   A    3    5\r\n")));
  EXPECT_EQ(single.MapClassNr(3), 5);
  EXPECT_EQ(single.MapClassNr(4), 4);
  EXPECT_EQ(single.MapClassNr(5), 5);  // a target number is not mapped again

  // Two entries for 3: the first one, 3 to 5, wins over 3 to 8. A negative old number, -2, is
  // matched like any other and gives 3.
  const TMapper twice(Str(MapFile(Header() + "   A    3    5\r\n   B    3    8\r\n   C   -2    3\r\n")));
  EXPECT_EQ(twice.MapClassNr(3), 5);
  EXPECT_EQ(twice.MapClassNr(-2), 3);

  // An empty map returns every number unchanged, so 7 gives 7.
  const TMapper empty(Str(MapFile(MapLine + "\r\n\r\n")));
  EXPECT_EQ(empty.MapClassNr(7), 7);
}

TEST_F(MapperTest, TheActiveMapTranslatesCreatorNumbersUntilItIsFreed) {
  const fs::path path = MapFile(Header() + "   A    3    5\r\n");
  // Setting the global Mapper makes this map the one MapCreatorNumber uses.
  Mapper = new TMapper(Str(path));
  TMapper* const active = Mapper;
  EXPECT_EQ(MapCreatorNumber(3), 5);
  EXPECT_EQ(MapCreatorNumber(4), 4);
  { TMapper other(Str(path)); }
  EXPECT_EQ(Mapper, active);  // freeing another map keeps the active one
  // Deleting the active map resets the global to null, after which MapCreatorNumber returns its
  // argument unchanged.
  delete active;
  EXPECT_EQ(Mapper, nullptr);
  EXPECT_EQ(MapCreatorNumber(3), 3);
}

// --- LoadMapFile -------------------------------------------------------------------------

TEST_F(MapperTest, LoadMapFileReplacesTheActiveMapOnlyWithAReadableOne) {
  const fs::path first = MapFile(Header() + "   A    3    5\r\n", "first.map");
  const fs::path broken = MapFile("no map in here\r\n", "broken.map");

  // The queued answer is taken by the open dialog that LoadMapFile shows.
  DialogScript().QueueFileAnswer(Str(first));
  EXPECT_TRUE(LoadMapFile());
  ASSERT_NE(Mapper, nullptr);
  TMapper* const loaded = Mapper;
  EXPECT_EQ(MapCreatorNumber(3), 5);
  // Exactly one dialog was shown, and its kind, title and filter are recorded by the script.
  ASSERT_EQ(DialogScript().AskedFiles().size(), 1u);
  const vx::plat::TAskedFile& asked = DialogScript().AskedFiles()[0];
  EXPECT_EQ(asked.Kind, vx::plat::fdOpen);
  EXPECT_EQ(asked.Title, u"Load Map File");
  EXPECT_EQ(asked.Filter, u"Map files (*.map)|*.MAP");

  // A cancelled dialog returns false and leaves the earlier map active.
  DialogScript().QueueFileCancel();
  EXPECT_FALSE(LoadMapFile());
  EXPECT_EQ(Mapper, loaded);

  DialogScript().QueueFileAnswer(Str(broken));
  // The broken file raises while it is being read, and Mapper still points to the earlier map, so
  // a new map replaces the active one only once it has been read.
  EXPECT_EQ(InOutErrorOf([] { LoadMapFile(); }).Message, "map not found");
  EXPECT_EQ(Mapper, loaded);
  EXPECT_EQ(MapCreatorNumber(3), 5);
}

// --- CreateMapFile for a form ------------------------------------------------------------

TEST_F(MapperTest, CreateMapFileWritesTheIdentityMapOfTheFormsCreators) {
  Box->App()->SetVersionHex(0x02030405);
  // The changed ID appears in both columns of the Labels entry. Being six characters wide, -12345
  // fills more than the five-character number column, leaving one space before each number.
  Creators[2]->ChangeID = [](vx::plat::TObject*, TNewID& ID) { ID = -12345; };
  const fs::path path = Folder / "chosen.map";
  DialogScript().QueueFileAnswer(Str(path));
  // Names are right-aligned to twenty characters ("Points" follows 14 spaces), and every creator
  // maps to itself.
  EXPECT_TRUE(CreateMapFile(Form.get(), u"VexDraw"));

  EXPECT_EQ(FileBytes(path),
            "Component Map for files Created with: VexDraw\r\n"
            "      C++ form: MainForm\r\n"
            "  From version: 2.3.4.5\r\n"
            "    To version: 0.0.0.0\r\n"
            "        C++20, Vexalith for C++\r\n"
            "      Vexalith: 4.6.3.1\r\n"
            "\r\n" +
                MapLine +
                "\r\n"
                "\r\n"
                "              Points    2    2\r\n"
                "               Lines    3    3\r\n"
                "              Labels -12345 -12345\r\n"
                "               Marks    5    5\r\n");
  ASSERT_EQ(DialogScript().AskedFiles().size(), 1u);
  const vx::plat::TAskedFile& asked = DialogScript().AskedFiles()[0];
  EXPECT_EQ(asked.Kind, vx::plat::fdSave);
  EXPECT_EQ(asked.Title, u"Create Map File");
  EXPECT_EQ(asked.DefaultExt, u"*.map");
  EXPECT_EQ(asked.Filter, u"Map files (*.map)|*.MAP");
  // The suggested file name is the given application name with ".map".
  EXPECT_EQ(asked.FileName, u"VexDraw.map");

  // What it writes reads back as the identity, wide numbers included.
  const TMapper map(Str(path));
  // The wide negative entry reads back as written, so the columns need not line up for the reader.
  EXPECT_EQ(map.Entries(), (std::vector<TMapElem>{{2, 2}, {3, 3}, {-12345, -12345}, {5, 5}}));
}

TEST_F(MapperTest, CreateMapFileForAFormWithoutCreatorsWritesOnlyTheHeaderLines) {
  Box->App()->SetVersionHex(0x01020304);
  // A form with no creators at all, not the fixture's form.
  vx::plat::TForm empty(nullptr);
  empty.SetName(u"Empty");
  const fs::path path = Folder / "empty.map";
  DialogScript().QueueFileAnswer(Str(path));
  // Still returns true and writes the header and map line with no entries.
  EXPECT_TRUE(CreateMapFile(&empty, u"App"));
  EXPECT_EQ(FileBytes(path),
            "Component Map for files Created with: App\r\n"
            "      C++ form: Empty\r\n"
            "  From version: 1.2.3.4\r\n"
            "    To version: 0.0.0.0\r\n"
            "        C++20, Vexalith for C++\r\n"
            "      Vexalith: 4.6.3.1\r\n"
            "\r\n" +
                MapLine + "\r\n\r\n");
  // The map line is not the last line, so it reads as an empty map.
  EXPECT_EQ(TMapper(Str(path)).GetCount(), 0);
}

TEST_F(MapperTest, CreateMapFileCancelledWritesNothing) {
  // Cancelling the save dialog returns false and leaves the folder empty.
  DialogScript().QueueFileCancel();
  EXPECT_FALSE(CreateMapFile(Form.get(), u"VexDraw"));
  EXPECT_TRUE(fs::is_empty(Folder));
}

// --- the creator map section of a drawing ------------------------------------------------

TEST_F(MapperTest, TheCreatorMapSectionMatchesStoredNamesIgnoringCase) {
  // The target below renames and reorders every creator of this drawing.
  const fs::path path = SaveSourceDrawing();
  const std::unique_ptr<TTargetForm> target(ReorderedForm());
  vx::plat::TFileStream file(path.string(), vx::plat::fmOpenRead);
  // Cleared so the version checked below can only come from the mapper reading the header itself.
  FileHeader = TvxFileHeader{};

  // Reads the stored creator names and matches them to the target form's creators ignoring case,
  // giving old index to new index.
  const TMapper map(target->Store->Owner(), &file);
  EXPECT_TRUE(map.Valid);
  // Points, Lines, Labels, Marks were 2..5; now POINTS 8, lines 7, labels 9, MARKS 6.
  EXPECT_EQ(map.Entries(), (std::vector<TMapElem>{{2, 8}, {3, 7}, {4, 9}, {5, 6}}));
  EXPECT_EQ(FileHeader.AppVersion, 0x02030405u);  // the header was read again
  vx::plat::TMemoryStream section;
  Store->SaveCreatorMap(&section);
  // The source store writes the same section again, so its size shows the stream was left just
  // after the 16-byte header and that section.
  EXPECT_EQ(file.GetPosition(), 16 + section.GetSize());  // at the store data
}

TEST_F(MapperTest, ACreatorMissingOnTheFormAbortsSilently) {
  const fs::path path = SaveSourceDrawing();
  // Labels is absent from this form, so building a map for it raises EAbort.
  const TTargetForm target{{TPartKind::Test, u"Points"}, {TPartKind::Test, u"Lines"}, {TPartKind::Other, u"Marks"}};
  vx::plat::TFileStream file(path.string(), vx::plat::fmOpenRead);
  EXPECT_THROW(TMapper(target.Form.get(), &file), vx::plat::EAbort);
}

TEST_F(MapperTest, AStreamWithoutCreatorMapGivesNoValidMap) {
  const fs::path old = SaveSourceDrawingAsFormat3001();
  vx::plat::TFileStream file(old.string(), vx::plat::fmOpenRead);
  const TMapper fromOld(Form.get(), &file);
  EXPECT_FALSE(fromOld.Valid);
  EXPECT_EQ(fromOld.GetCount(), 0);

  vx::plat::TMemoryStream tiny;
  // One byte is too short for a header; the result is an invalid map and no exception.
  tiny.WriteValue<std::uint8_t>(0xCF);
  tiny.SetPosition(0);
  EXPECT_FALSE(TMapper(Form.get(), &tiny).Valid);
}

// --- CreateMapFile from a drawing --------------------------------------------------------

class MapFromDrawingTest : public MapperTest {
protected:
  // The drawing is saved once and its bytes kept, so each test can build fresh streams from them.
  void SetUp() override {
    MapperTest::SetUp();
    Drawing = SaveSourceDrawing();
    vx::plat::TFileStream file(Drawing.string(), vx::plat::fmOpenRead);
    Bytes.resize(static_cast<std::size_t>(file.GetSize()));
    file.ReadBuffer(Bytes.data(), file.GetSize());
  }
  // Each call gives a new stream at position 0, so a test can read a drawing more than once.
  vx::plat::TMemoryStream DrawingStream() const {
    vx::plat::TMemoryStream s;
    s.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
    s.SetPosition(0);
    return s;
  }
  static String ProgramStem() {
    String exe = vx::plat::Application->ExeName();
    // A dot counts as an extension only after the last slash: "/bin/tool.exe" becomes "/bin/tool",
    // while "/opt/a.b/tool" is kept whole.
    const std::size_t dot = exe.rfind(u'.');
    const std::size_t slash = exe.rfind(u'/');
    if (dot != String::npos && (slash == String::npos || dot > slash)) exe.resize(dot);
    return exe;
  }
  std::string HeaderFor(const std::string& FormName, const std::string& From, const std::string& To) const {
    // The expected header names the running program as creator and carries the given form name and
    // versions.
    return "Component Map for files Created with: " + Utf8(vx::plat::Application->ExeName()) +
           "\r\n      C++ form: " + FormName + "\r\n  From version: " + From + "\r\n    To version: " + To +
           "\r\n        C++20, Vexalith for C++\r\n      Vexalith: 4.6.3.1\r\n\r\n" + MapLine + "\r\n\r\n";
  }

  fs::path Drawing;
  std::vector<std::uint8_t> Bytes;
};

TEST_F(MapFromDrawingTest, WritesTheTranslationToTheCurrentFormAndReturnsItsName) {
  const std::unique_ptr<TTargetForm> target(ReorderedForm());
  target->Box->App()->SetVersionHex(0x02030506);
  const fs::path path = Folder / "to_target.map";
  DialogScript().QueueFileAnswer(Str(path));
  vx::plat::TMemoryStream stream = DrawingStream();

  // A map written without Error marks returns the chosen path.
  EXPECT_EQ(target->Store->CreateMapFile(&stream), Str(path));
  EXPECT_EQ(FileBytes(path), HeaderFor("Target", "2.3.4.5", "2.3.5.6") +
                                 "              Points    2    8\r\n"
                                 "               Lines    3    7\r\n"
                                 "              Labels    4    9\r\n"
                                 "               Marks    5    6\r\n");
  ASSERT_EQ(DialogScript().AskedFiles().size(), 1u);
  const vx::plat::TAskedFile& asked = DialogScript().AskedFiles()[0];
  EXPECT_EQ(asked.Title, u"Create Map File");
  EXPECT_EQ(asked.DefaultExt, u"*.map");
  EXPECT_EQ(asked.Filter, u"Map files (*.map)|*.MAP");
  // The suggested name joins the last two version parts of the drawing (4, 5) and of the target
  // (5, 6).
  EXPECT_EQ(asked.FileName, ProgramStem() + u"45_56.map");
  EXPECT_TRUE(DialogScript().AskedMessages().empty());
  // The current application version is set to the target's.
  EXPECT_EQ(ThisAppVersion, 0x02030506u);

  // The written map is the one the drawing's own creator map gives.
  stream.SetPosition(0);
  // Reading the written file gives the same entries as building the map straight from the drawing
  // stream.
  EXPECT_EQ(TMapper(Str(path)).Entries(), TMapper(target->Form.get(), &stream).Entries());
}

TEST_F(MapFromDrawingTest, CreatorsTheFormLostAreMarkedAsErrorsAndTheMapIsNotOffered) {
  const TTargetForm target{{TPartKind::Other, u"Marks"}, {TPartKind::Test, u"points"}, {TPartKind::Test, u"Lines"}};
  target.Box->App()->SetVersionHex(0x02030506);
  const fs::path path = Folder / "with_errors.map";
  DialogScript().QueueFileAnswer(Str(path));
  vx::plat::TMemoryStream stream = DrawingStream();

  // The file is still written, but the empty name shows it is not offered for use.
  EXPECT_EQ(target.Store->CreateMapFile(&stream), u"");
  // Labels gets "Error" in place of a number. After an end line, the file lists the form's
  // creators with their numbers so the marks can be replaced by hand.
  EXPECT_EQ(FileBytes(path), HeaderFor("Target", "2.3.4.5", "2.3.5.6") +
                                 "              Points    2    3\r\n"
                                 "               Lines    3    4\r\n"
                                 "              Labels    4   Error\r\n"
                                 "               Marks    5    2\r\n"
                                 "\r\n"
                                 "end*********************************************************\r\n"
                                 "\r\n"
                                 "Replace the Error marks with Tool IDs from Version 2.3.5.6\r\n"
                                 "               Marks    2\r\n"
                                 "              points    3\r\n"
                                 "               Lines    4\r\n");
  // One error message with an OK button tells the user to edit the file.
  ASSERT_EQ(DialogScript().AskedMessages().size(), 1u);
  const vx::plat::TAskedMessage& told = DialogScript().AskedMessages()[0];
  EXPECT_EQ(told.Text, u"Automatic creation of " + Str(path) + u" with Errors! Edit manually.");
  EXPECT_EQ(told.Kind, vx::plat::mtError);
  EXPECT_EQ(told.Buttons, vx::plat::TMsgDlgButtons{vx::plat::mbOK});
  // Until the marks are replaced, the map does not read.
  EXPECT_EQ(InOutErrorOf([&] { TMapper map(Str(path)); }).Code, vx::plat::ioInvalidInput);
}

TEST_F(MapFromDrawingTest, TheSameVersionAsTheDrawingIsRaisedByOneBuild) {
  const std::unique_ptr<TTargetForm> target(ReorderedForm());
  // Equal to the drawing's version, which forces the raise below.
  target->Box->App()->SetVersionHex(0x02030405);
  const fs::path path = Folder / "same.map";
  DialogScript().QueueFileAnswer(Str(path));
  vx::plat::TMemoryStream stream = DrawingStream();

  EXPECT_EQ(target->Store->CreateMapFile(&stream), Str(path));
  EXPECT_EQ(ThisAppVersion, 0x02030406u);
  ASSERT_EQ(DialogScript().AskedMessages().size(), 1u);
  EXPECT_EQ(DialogScript().AskedMessages()[0].Text, u"Changing current version to 2.3.4.6");
  EXPECT_EQ(DialogScript().AskedMessages()[0].Kind, vx::plat::mtConfirmation);
  EXPECT_EQ(DialogScript().AskedMessages()[0].Buttons, vx::plat::TMsgDlgButtons{vx::plat::mbOK});
  EXPECT_EQ(DialogScript().AskedFiles().at(0).FileName, ProgramStem() + u"45_46.map");
  // Only the header is compared; the entries are the same as in the reordered case.
  EXPECT_EQ(FileBytes(path).substr(0, HeaderFor("Target", "2.3.4.5", "2.3.4.6").size()),
            HeaderFor("Target", "2.3.4.5", "2.3.4.6"));
}

TEST_F(MapFromDrawingTest, ADamagedCreatorMapIsAnErrorBeforeAnythingIsAskedOrWritten) {
  std::vector<std::uint8_t> cut(Bytes.begin(), Bytes.begin() + 16 + 4 + 10);  // inside the first entry
  std::vector<std::uint8_t> overlong = Bytes;
  overlong[20] = 0xE8;  // the first name claims 1000 characters, the section is shorter
  overlong[21] = 0x03;
  std::vector<std::uint8_t> beyond = Bytes;
  beyond[19] = 0x7F;  // a section longer than the drawing
  const std::unique_ptr<TTargetForm> target(ReorderedForm());
  target->Box->App()->SetVersionHex(0x02030405);  // would be raised if it got that far
  // Each damaged stream must raise EReadError. The queued file answer is then never used, which
  // shows that the section is read before any dialog.
  for (const auto* damaged : {&cut, &overlong, &beyond}) {
    vx::plat::TMemoryStream stream;
    stream.WriteBuffer(damaged->data(), static_cast<std::int64_t>(damaged->size()));
    stream.SetPosition(0);
    DialogScript().QueueFileAnswer(Str(Folder / "damaged.map"));
    EXPECT_THROW(target->Store->CreateMapFile(&stream), vx::plat::EReadError);
  }
  // Nothing was asked, the version was not raised and no map file was left behind.
  EXPECT_TRUE(DialogScript().AskedFiles().empty());
  EXPECT_TRUE(DialogScript().AskedMessages().empty());
  EXPECT_EQ(ThisAppVersion, 0x02030405u);
  EXPECT_FALSE(fs::exists(Folder / "damaged.map"));
  for (const auto& entry : fs::directory_iterator(Folder)) EXPECT_NE(entry.path().extension(), ".map");
}

TEST_F(MapFromDrawingTest, CancelledOrWithoutCreatorMapReturnsNoName) {
  const std::unique_ptr<TTargetForm> target(ReorderedForm());
  target->Box->App()->SetVersionHex(0x02030506);
  // Cancelling the save dialog returns an empty name.
  DialogScript().QueueFileCancel();
  vx::plat::TMemoryStream stream = DrawingStream();
  EXPECT_EQ(target->Store->CreateMapFile(&stream), u"");

  vx::plat::TFileStream old(SaveSourceDrawingAsFormat3001().string(), vx::plat::fmOpenRead);
  // The old drawing returns an empty name without asking; the single recorded dialog is the
  // cancelled one above.
  EXPECT_EQ(target->Store->CreateMapFile(&old), u"");
  EXPECT_EQ(DialogScript().AskedFiles().size(), 1u);  // the old drawing asked nothing
  for (const auto& entry : fs::directory_iterator(Folder)) EXPECT_NE(entry.path().extension(), ".map");
}

// --- loading a drawing on a renumbered form ----------------------------------------------

TEST_F(MapperTest, ADrawingLoadsOnARenumberedFormThroughItsOwnCreatorMap) {
  // The source drawing uses the fixture's creator numbers 2 to 5.
  const fs::path path = SaveSourceDrawing();
  const std::unique_ptr<TTargetForm> target(ReorderedForm());
  // Gives the store content that the load must replace.
  target->MakeCurrentDrawing();

  // The load reads the drawing's own creator map and uses it while reading, so each object is made
  // by the matching target creator.
  EXPECT_TRUE(target->Store->LoadFromFile(Str(path)));
  ExpectSourceDrawing(*target);
  // The loaded counters equal those of the store that saved the drawing.
  EXPECT_EQ(target->Store->Counters(), Store->Counters());
  EXPECT_EQ(Mapper, nullptr);  // the map lives only while the load runs
  EXPECT_TRUE(DialogScript().AskedMessages().empty());
  // FileHeader is left holding the drawing's header after a file load.
  EXPECT_EQ(FileHeader.AppVersion, 0x02030405u);
}

TEST_F(MapperTest, ADrawingNamingALostCreatorLeavesTheStoreUnchanged) {
  const fs::path path = SaveSourceDrawing();
  // Labels is absent here, so the drawing's creator map cannot be matched.
  TTargetForm target{{TPartKind::Plain, u"Label1"}, {TPartKind::Plain, u"Label2"}, {TPartKind::Plain, u"Label3"},
                     {TPartKind::Plain, u"Label4"}, {TPartKind::Other, u"Marks"},  {TPartKind::Test, u"lines"},
                     {TPartKind::Test, u"Points"}};
  target.MakeCurrentDrawing();

  // The load fails without a message and without touching the store.
  EXPECT_FALSE(target.Store->LoadFromFile(Str(path)));
  target.ExpectCurrentDrawing();
  EXPECT_EQ(Mapper, nullptr);
  EXPECT_TRUE(DialogScript().AskedMessages().empty());  // a silent abort
  // The loading state is cleared even on this abort.
  EXPECT_FALSE(target.Store->State.Contains(dmLoading));
}

TEST_F(MapperTest, AnEmbeddedDrawingRetriesFromItsOwnPositionUnderTheCallersHeader) {
  const fs::path path = SaveSourceDrawing();
  const std::string file = FileBytes(path);
  vx::plat::TMemoryStream data;
  Store->SaveToStream(&data);
  const std::string storeData(reinterpret_cast<const char*>(data.Bytes().data()), data.Bytes().size());
  // Since the file is the header and creator map followed by the store data, the difference in
  // size gives that prefix.
  const std::string prefix = file.substr(0, file.size() - storeData.size());  // header and creator map
  const std::string hostBytes = "HOSTDATA";

  struct TCase {
    const char* What;
    std::string Before;  // what the host wrote before the store data
    bool Loads;
  };
  const std::vector<TCase> cases = {
      {"a drawing header and creator map at the start of the host's stream", prefix + hostBytes, true},
      {"only host data before the store data", hostBytes, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    DialogScript().Reset();
    // Answers the question the no-map case asks with Cancel, so that load returns false.
    DialogScript().QueueMessageAnswer(vx::plat::mrCancel);
    const std::unique_ptr<TTargetForm> target(ReorderedForm());
    target->MakeCurrentDrawing();
    vx::plat::TMemoryStream stream;
    const std::string bytes = c.Before + storeData + "TAIL";
    stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The load starts at the store data, after whatever the host wrote before it.
    stream.SetPosition(static_cast<std::int64_t>(c.Before.size()));
    SetFileHeader();
    FileHeader.AppVersion = 0x07070707;  // the header the host restored for its data
    // A copy of the host's header, which must be back byte for byte after the load.
    const TvxFileHeader hostHeader = FileHeader;

    // The load succeeds only when a drawing header and creator map stand at the start of the
    // stream; with host bytes alone it asks and is cancelled.
    EXPECT_EQ(target->Store->LoadFromStream(&stream), c.Loads);
    EXPECT_EQ(std::memcmp(&FileHeader, &hostHeader, sizeof hostHeader), 0);
    EXPECT_EQ(Mapper, nullptr);
    if (c.Loads) {
      ExpectSourceDrawing(*target);
      // The four bytes left are "TAIL", so the load read exactly the store data.
      EXPECT_EQ(stream.Remaining(), 4);  // right after the store data
      EXPECT_TRUE(DialogScript().AskedMessages().empty());
    } else {
      target->ExpectCurrentDrawing();
      EXPECT_EQ(DialogScript().AskedMessages().size(), 1u);  // no creator map: the question
    }
  }
}

TEST_F(MapperTest, AnOldDrawingAsksForAMapFile) {
  const fs::path old = SaveSourceDrawingAsFormat3001();
  // Labels is not listed; the drawing has no Labels object, so the map needs no entry for it.
  const fs::path good = MapFile(Header() +
                                    "              Points    2    8\r\n"
                                    "               Lines    3    7\r\n"
                                    "               Marks    5    6\r\n",
                                "good.map");
  const fs::path broken = MapFile("not a map\r\n", "broken.map");

  enum class TExpect { Loaded, Unchanged, Raises };
  struct TCase {
    const char* What;
    vx::plat::TModalResult Answer;
    const fs::path* MapFile;  // nullptr: the file dialog is cancelled
    TExpect Expect;
  };
  const std::vector<TCase> cases = {
      {"the user cancels the question", vx::plat::mrCancel, nullptr, TExpect::Unchanged},
      {"the user cancels the file dialog", vx::plat::mrYes, nullptr, TExpect::Unchanged},
      {"the chosen file holds no map", vx::plat::mrYes, &broken, TExpect::Raises},
      {"the chosen map translates the numbers", vx::plat::mrYes, &good, TExpect::Loaded},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    DialogScript().Reset();
    const std::unique_ptr<TTargetForm> target(ReorderedForm());
    target->MakeCurrentDrawing();
    // Yes leads on to the file dialog; Cancel ends the load there.
    DialogScript().QueueMessageAnswer(c.Answer);
    if (c.MapFile)
      DialogScript().QueueFileAnswer(Str(*c.MapFile));
    else
      DialogScript().QueueFileCancel();

    bool loaded = false;
    // loaded is set only if LoadFromFile returns; on a raise it stays false.
    const TRaised raised = InOutErrorOf([&] { loaded = target->Store->LoadFromFile(Str(old)); });
    ASSERT_EQ(DialogScript().AskedMessages().size(), 1u);
    const vx::plat::TAskedMessage& asked = DialogScript().AskedMessages()[0];
    EXPECT_EQ(asked.Text, u"wrong file version - load map file?");
    EXPECT_EQ(asked.Kind, vx::plat::mtError);
    EXPECT_EQ(asked.Buttons, (vx::plat::TMsgDlgButtons{vx::plat::mbYes, vx::plat::mbCancel}));
    // The file dialog is shown only after a Yes.
    EXPECT_EQ(DialogScript().AskedFiles().size(), c.Answer == vx::plat::mrYes ? 1u : 0u);
    // In every case, including a raise, the map is freed and the loading state is cleared.
    EXPECT_EQ(Mapper, nullptr);
    EXPECT_FALSE(target->Store->State.Contains(dmLoading));
    switch (c.Expect) {
      case TExpect::Loaded:
        EXPECT_TRUE(loaded);
        ExpectSourceDrawing(*target);
        break;
      case TExpect::Unchanged:
        EXPECT_FALSE(loaded);
        EXPECT_EQ(raised.Message, "");
        target->ExpectCurrentDrawing();
        break;
      case TExpect::Raises:
        // The unreadable map file raises out of LoadFromFile, and the store keeps its earlier
        // drawing.
        EXPECT_EQ(raised.Message, "map not found");
        target->ExpectCurrentDrawing();
        break;
    }
  }
}

}  // namespace
}  // namespace vx::storetest
