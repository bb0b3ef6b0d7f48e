// Whole drawing files with the library's own creators: the bytes a save
// writes, save/load/save round trips of every kind of object, saves that
// fail without harming the previous file, and loads that fail without
// harming the drawing in memory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "objects/lineobj.h"
#include "objects/vxobject.h"
#include "platform/controls/dialog_script.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/imaging/ico.h"
#include "platform/imaging/image.h"
#include "store/datamodule.h"
#include "store/file_header.h"
#include "store/layer_module.h"
#include "tests/tools/creator_form.h"
#include "tools/generator.h"
#include "tools/linedepends.h"
#include "tools/lines.h"
#include "tools/points.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;
using vx::plat::String;
using Bytes = std::vector<std::uint8_t>;

// Reads the whole file as bytes through stream-buffer iterators. A file that cannot be opened
// gives an empty vector rather than an error, so a missing file shows up as a byte mismatch in the
// comparisons.
Bytes ReadFile(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates before writing, so a shorter damaged file never keeps bytes from a longer one written
// earlier under the same name.
void WriteFile(const fs::path& Path, const Bytes& Data) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
}

// Converts a path to the library's string type through its UTF-8 form, the form the store's file
// methods take.
String U16(const fs::path& Path) { return vx::plat::Utf8ToString(Path.string()); }

// Little-endian 32-bit read at byte offset At, so At + 3 must be inside B. The top byte is widened
// to uint32 first so the shift by 24 cannot overflow int. For example, bytes 22, 0, 0, 0 give 22.
std::uint32_t U32At(const Bytes& B, std::size_t At) {
  return B[At] | (B[At + 1] << 8) | (B[At + 2] << 16) | (std::uint32_t(B[At + 3]) << 24);
}

// One 4 x 4 red image at 24 bits, with a mask of 16 zero bytes, one per pixel.
vx::plat::imaging::IconFile SmallIcon() {
  vx::plat::imaging::IconFile file;
  vx::plat::imaging::IconImage image;
  image.Color = vx::plat::imaging::Image(4, 4, vx::plat::imaging::MakePixel(255, 0, 0));
  image.Mask.assign(16, 0);
  image.BitDepth = 24;
  file.Images.push_back(image);
  return file;
}

// A form with point creators of every shape and picture kind, a line
// creator, a connector tool between rooms and a creator whose objects are
// never saved, in this component order after the box and store.
class DrawingFileTest : public CreatorFormTest {
protected:
  // The folder name joins the process id and the test name, so parallel runs and separate tests
  // never share files. Anything a previous run left behind is removed before the folder is
  // created.
  void SetUp() override {
    CreatorFormTest::SetUp();
    Dir = fs::temp_directory_path() / ("vx-drawing-file-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  // The base fixture is torn down first, then the test's folder with every file it wrote is
  // deleted.
  void TearDown() override {
    CreatorFormTest::TearDown();
    fs::remove_all(Dir);
  }

  // The creation order fixes the component order, and creator numbers are component indices
  // written in that order. The connector must get Rooms as its master before the drawing is built.
  // Scratch gets roDontSave, so its objects stay in memory but are left out of every file.
  // FinishForm comes after all creators.
  void BuildCreators() {
    Rooms = Points(u"Rooms", stRectangle);
    Tables = Points(u"Tables", stEllipse);
    Lamps = Points(u"Lamps", stCircle);
    Desks = Points(u"Desks", stRoundRect);
    Bitmaps = Pictured(u"Bitmaps", Bitmap());
    Icons = Pictured(u"Icons", Icon());
    Metafiles = Pictured(u"Metafiles", Metafile());
    Walls = NewTool<TvxLines>(u"Walls");
    Connector = NewTool<TLineDepends>(u"Connector");
    Connector->SetMasterObject(Rooms);
    Scratch = Points(u"Scratch", stSquare);
    Scratch->FGenerator->FRTOptions.Include(roDontSave);
    FinishForm();
  }

  // A drawing with every kind of object: shapes, pictures of three kinds, a
  // poly-line, a slave, a turned object, a connector and an unsaved object.
  void BuildDrawing() {
    // Two rooms, a and b, which the connector joins further down.
    TvxObject* a = Rooms->SetNewObj(TCoordPnt{40, 40});
    TvxObject* b = Rooms->SetNewObj(TCoordPnt{260, 200});
    TvxObject* table = Tables->SetNewObj(TCoordPnt{120, 60});
    // The lamp becomes a slave hanging on the table at offset 5, 3.
    Lamps->CreateSlaveAt(table, 5, 3);
    TvxObject* desk = Desks->SetNewObj(TCoordPnt{200, 90});
    // The desk is turned 30 degrees about its own position, so the file holds a non-zero angle.
    desk->Rotate(desk->GetPos(), 30.0);
    Bitmaps->SetNewObj(TCoordPnt{300, 40});
    Icons->SetNewObj(TCoordPnt{330, 40});
    Metafiles->SetNewObj(TCoordPnt{360, 40});
    const TCoordPnt wall[] = {{10, 250}, {150, 250}, {150, 280}};
    // The three corner points with a count of 2 give the two wall segments the round-trip test
    // counts as lines.
    Walls->SetPolyObjA(wall, 2);
    Scratch->SetNewObj(TCoordPnt{5, 5});
    // Activating the connector tool and letting the host go idle makes the next two clicks, on a
    // and then on b, draw a connector between those two rooms. UnSelect clears the selection those
    // clicks leave.
    Connector->Activate(Connector);
    Host.RunUntilIdle();
    ClickOn(a->GetPos());
    ClickOn(b->GetPos());
    Store->UnSelect(nullptr);
  }

  // Moves the clock past the double-click time after each click, so two clicks in a row count as
  // two single clicks and not as one double click.
  void ClickOn(TCoordPnt P) {
    Click(vx::plat::TPoint{P.x, P.y});
    Host.AdvanceClock(vx::plat::kDoubleClickTime + 1);
  }

  // A point creator whose generator draws the given shape.
  TvxPoints* Points(const char16_t* Name, TShapetype Shape) {
    auto* tool = NewTool<TvxPoints>(Name);
    tool->FGenerator->SetShape(Shape);
    return tool;
  }
  // A point creator whose generator shows a picture of the given graphic. The graphic itself is
  // held by one of the fixture's F-fields.
  TvxPoints* Pictured(const char16_t* Name, vx::plat::TGraphic* Graphic) {
    auto* tool = NewTool<TvxPoints>(Name);
    vx::plat::TPicture picture;
    picture.SetGraphic(Graphic);
    tool->FGenerator->SetPicture(picture);
    return tool;
  }
  // A 6 x 4 bitmap with one set pixel, so its saved data is not blank. Each call replaces the
  // bitmap held in FBitmap.
  vx::plat::TGraphic* Bitmap() {
    FBitmap = std::make_unique<vx::plat::TBitmap>(6, 4);
    FBitmap->SetPixel(2, 1, 0x00336699);
    return FBitmap.get();
  }
  vx::plat::TGraphic* Icon() {
    FIcon = std::make_unique<vx::plat::TIcon>();
    FIcon->SetIconFile(SmallIcon());
    return FIcon.get();
  }
  // The inner scope ends the canvas before the metafile is returned, so the recorded ellipse is
  // part of the metafile when it is used.
  vx::plat::TGraphic* Metafile() {
    FMetafile = std::make_unique<vx::plat::TMetafile>();
    {
      vx::plat::TMetafileCanvas canvas(FMetafile.get(), nullptr);
      canvas.Ellipse(0, 0, 20, 12);
    }
    return FMetafile.get();
  }

  // Every object of the box's store, hidden layers included.
  std::vector<TvxObject*> EveryObject() const {
    // dmNeedAll is put into the store's state first, so the walk also covers hidden layers. The
    // callback returns false for every object, so FirstObjectWith never stops early and every
    // object is collected.
    std::vector<TvxObject*> all;
    TvxDataMod& store = *Box->DataModule();
    store.State.Include(dmNeedAll);
    store.FirstObjectWith(
        [&all](TvxObject* Obj, void*) {
          all.push_back(Obj);
          return false;
        },
        nullptr);
    return all;
  }
  std::map<const vx::plat::TComponent*, int> ObjectsPerCreator() const {
    // Keyed by creator pointer. Comparing two of these maps checks that every creator kept its
    // object count across a load.
    std::map<const vx::plat::TComponent*, int> counts;
    for (const TvxObject* obj : EveryObject()) ++counts[obj->Tool()];
    return counts;
  }
  std::vector<TLineObj*> Lines() const {
    // Walks indices 0 to GetCount() - 1 with a second argument of 0 and keeps the entries that are
    // line objects: wall segments and connectors.
    std::vector<TLineObj*> lines;
    for (std::int32_t i = 0; i < Store->GetCount(); ++i)
      if (auto* line = dynamic_cast<TLineObj*>(Store->ObjectAt(i, 0))) lines.push_back(line);
    return lines;
  }

  // The per-test folder made in SetUp and removed in TearDown.
  fs::path Dir;
  TvxPoints* Rooms = nullptr;
  TvxPoints* Tables = nullptr;
  TvxPoints* Lamps = nullptr;
  TvxPoints* Desks = nullptr;
  TvxPoints* Bitmaps = nullptr;
  TvxPoints* Icons = nullptr;
  TvxPoints* Metafiles = nullptr;
  TvxLines* Walls = nullptr;
  TLineDepends* Connector = nullptr;
  TvxPoints* Scratch = nullptr;
  // These own the graphics handed to the picture creators, for the life of the fixture.
  std::unique_ptr<vx::plat::TBitmap> FBitmap;
  std::unique_ptr<vx::plat::TIcon> FIcon;
  std::unique_ptr<vx::plat::TMetafile> FMetafile;
};

TEST_F(DrawingFileTest, AnEmptyDrawingIsHeaderCreatorMapNoCountersAnUnnamedLayerAndTheEndMark) {
  // Two creators only, so the creator map holds exactly two entries.
  TvxPoints* ab = NewTool<TvxPoints>(u"Ab");
  TvxLines* w = NewTool<TvxLines>(u"W");
  FinishForm();
  const fs::path file = Dir / "empty.vxd";
  // Nothing has been drawn, so the file holds only the fixed parts.
  Store->SaveToFile(U16(file));

  // Three 32-bit little-endian values follow the negated format word: the app id, the app version
  // and 0x14000000, the same value the refusal test later reads back as HostVersion.
  const Bytes b = ReadFile(file);
  Bytes expected = {0xCF, 0xB9, 0x00, 0x00};  // format 4.6.3.1, negated
  for (std::uint32_t v : {static_cast<std::uint32_t>(ThisAppID), ThisAppVersion, 0x14000000u})
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  // Creator map: (name, number) of both creators, in component order.
  // Creator numbers are component indices.
  ASSERT_EQ(w->GetID(), ab->GetID() + 1);
  // Each map entry is a 32-bit character count, the name in UTF-16, and a 32-bit creator number.
  // The creator number is cast to one byte, which assumes both ids are below 256.
  const Bytes map = {2, 0, 0, 0, 'A', 0, 'b', 0, static_cast<std::uint8_t>(ab->GetID()), 0, 0, 0,
                     1, 0, 0, 0, 'W', 0, static_cast<std::uint8_t>(w->GetID()), 0, 0, 0};
  // The map is preceded by its byte length. Here that is 22: 4 + 4 + 4 for "Ab" and 4 + 2 + 4 for
  // "W".
  for (int i = 0; i < 4; ++i) expected.push_back(static_cast<std::uint8_t>(map.size() >> (8 * i)));
  expected.insert(expected.end(), map.begin(), map.end());
  // A 16-bit counter count of 0, a 32-bit layer-name length of 0, then the end mark.
  for (std::uint8_t v : {0, 0, /* layer name */ 0, 0, 0, 0, /* end mark */ 0x01, 0x80}) expected.push_back(v);
  EXPECT_EQ(b, expected);
}

TEST_F(DrawingFileTest, SaveLoadSaveOfEveryKindOfObjectGivesIdenticalBytes) {
  // Bytes of a second save must equal those of the first, which shows that the load rebuilt
  // everything the save writes.
  BuildCreators();
  BuildDrawing();
  ASSERT_EQ(Lines().size(), 3u) << "two wall segments and one connector";
  // Ten creators: seven point creators, Walls, Connector and Scratch.
  std::map<const vx::plat::TComponent*, int> kinds = ObjectsPerCreator();
  ASSERT_EQ(kinds.size(), 10u) << "an object of every creator";
  // Scratch carries roDontSave, so after the load its count must be absent from the map.
  kinds.erase(Scratch);  // never saved
  const fs::path first = Dir / "first.vxd";
  const fs::path second = Dir / "second.vxd";
  Store->SaveToFile(U16(first));

  // The load replaces the drawing in memory, so the counts compared next come only from the file.
  ASSERT_TRUE(Store->LoadFromFile(U16(first)));
  EXPECT_EQ(ObjectsPerCreator(), kinds);
  Store->SaveToFile(U16(second));
  EXPECT_EQ(ReadFile(first), ReadFile(second));

  // The links came back as references: the connector follows its rooms and
  // the lamp its table.
  TLineObj* connector = nullptr;
  // The connector is found by its creator, since its place among the lines is not fixed.
  for (TLineObj* line : Lines())
    if (line->Tool() == Connector) connector = line;
  ASSERT_NE(connector, nullptr);
  ASSERT_NE(connector->GetMaster(), nullptr);
  ASSERT_NE(connector->GetMaster2(), nullptr);
  TvxObject* room = connector->GetMaster();
  // Moving the reloaded room by 7, 9 must drag the connector with it. An equal position shows the
  // connector holds a reference to that same room object, not a detached copy.
  room->SelectComplete(smSelect);
  Box->MoveObjects(TCoordPnt{7, 9});
  EXPECT_EQ(connector->GetPos(), room->GetPos());
}

TEST_F(DrawingFileTest, ALayeredDrawingWithAHiddenLayerRoundTripsToIdenticalBytes) {
  // The layer module replaces the box's data module before any creator is made, so all objects go
  // into its layers.
  auto* layers = new TLayerModule(Form.get());
  layers->SetName(u"Layers");
  layers->SetDrawForm(Box);
  Box->SetDataModule(layers);
  BuildCreators();
  // These two become layers 2 and 3, as the name checks after loading confirm.
  layers->AddLayer(u"Furniture", 10);
  layers->AddLayer(u"Hidden", 10);
  BuildDrawing();
  // A table on the second layer and a lamp on the hidden third layer that
  // hangs on it; then the third layer is hidden.
  layers->SetActiveLayer(2);
  TvxObject* table = Tables->SetNewObj(TCoordPnt{320, 220});
  layers->SetActiveLayer(3);
  Lamps->CreateSlaveAt(table, 4, 4);
  layers->LayerByNumber(3)->SetVisible(false);
  const std::map<const vx::plat::TComponent*, int> before = ObjectsPerCreator();

  const fs::path first = Dir / "first.vxd";
  const fs::path second = Dir / "second.vxd";
  layers->SaveToFile(U16(first));
  // The load and the second save go through the layer module itself, not through Store.
  ASSERT_TRUE(layers->LoadFromFile(U16(first)));
  layers->SaveToFile(U16(second));
  EXPECT_EQ(ReadFile(first), ReadFile(second));

  ASSERT_EQ(layers->LayerCount(), 3);
  EXPECT_EQ(layers->LayerByNumber(2)->GetName(), u"Furniture");
  EXPECT_EQ(layers->LayerByNumber(3)->GetName(), u"Hidden");
  std::map<const vx::plat::TComponent*, int> expected = before;
  expected.erase(Scratch);
  EXPECT_EQ(ObjectsPerCreator(), expected);
  // The lamp on the third layer found its master on the second.
  const TvxObject* lamp = layers->ObjectAt(0, 3);
  ASSERT_NE(lamp, nullptr);
  ASSERT_NE(lamp->GetMaster(), nullptr);
  EXPECT_EQ(lamp->GetMaster(), layers->ObjectAt(0, 2));
}

TEST_F(DrawingFileTest, AFailedSaveLeavesThePreviousFileAndNoTemporaryFile) {
  BuildCreators();
  BuildDrawing();
  const fs::path file = Dir / "kept.vxd";
  // The old bytes must still be there after the failed save.
  WriteFile(file, Bytes{'o', 'l', 'd'});
  ::chmod(file.c_str(), 0640);
  // The host hook runs during the save and throws only when writing, so the save fails partway.
  Store->OnFileStream = [](vx::plat::TStream*, bool Loading) {
    if (!Loading) throw vx::plat::EWriteError("the host's data could not be written");
  };
  EXPECT_THROW(Store->SaveToFile(U16(file)), vx::plat::EWriteError);
  EXPECT_EQ(ReadFile(file), (Bytes{'o', 'l', 'd'}));
  // Only kept.vxd may remain in the folder: no partial or temporary file next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator{}), 1) << "a temporary file stayed";
  // The saving state must be cleared even though the save ended by an exception.
  EXPECT_FALSE(Store->State.Contains(dmSaving));

  // A folder that does not exist: a clear error naming the file.
  const fs::path nowhere = Dir / "missing" / "x.vxd";
  // The hook is removed so that this failure comes only from the missing folder.
  Store->OnFileStream = nullptr;
  try {
    Store->SaveToFile(U16(nowhere));
    ADD_FAILURE() << "saving into a missing folder succeeded";
  } catch (const vx::plat::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("x.vxd"), std::string::npos) << e.what();
  }
}

TEST_F(DrawingFileTest, TheHostAppendsAndReadsItsOwnData) {
  BuildCreators();
  const fs::path file = Dir / "host.vxd";
  // The hook writes one 32-bit value when saving and ignores loading.
  Store->OnFileStream = [](vx::plat::TStream* S, bool Loading) {
    if (!Loading) S->WriteValue<std::uint32_t>(0xC0FFEE);
  };
  Store->SaveToFile(U16(file));
  std::uint32_t read = 0;
  // A second hook reads the value back. read stays 0 unless the hook runs during loading and finds
  // the value where the save put it.
  Store->OnFileStream = [&read](vx::plat::TStream* S, bool Loading) {
    if (Loading) read = S->ReadValue<std::uint32_t>();
  };
  ASSERT_TRUE(Store->LoadFromFile(U16(file)));
  EXPECT_EQ(read, 0xC0FFEEu);
}

// What a failed load must leave exactly as it was.
struct DrawingState {
  // Object pointers, not copies, so a load that rebuilt even identical objects would not compare
  // equal.
  std::vector<const TvxObject*> Objects;
  std::vector<TCoordPnt> Positions;
  TCounters Counters;
  std::vector<const TvxObject*> Selection;
  // The defaulted comparison checks all four fields member by member.
  bool operator==(const DrawingState&) const = default;
};

class FailedLoadTest : public DrawingFileTest {
protected:
  // Records objects and positions through index 0 to GetCount() - 1, the store's counters, and
  // every selected object in order.
  DrawingState Snapshot() const {
    DrawingState s;
    for (std::int32_t i = 0; i < Store->GetCount(); ++i) {
      s.Objects.push_back(Store->ObjectAt(i, 0));
      s.Positions.push_back(Store->ObjectAt(i, 0)->GetPos());
    }
    s.Counters = Store->Counters();
    for (std::int32_t i = 0; i < Store->MarkCase()->Count(); ++i) s.Selection.push_back(Store->MarkCase()->GetItems(i));
    return s;
  }
  // A saved drawing of two rooms, then a different drawing in memory with a selection.
  Bytes SavedThenChanged() {
    // The file holds two rooms. Memory then gets a third object, a selected table. A successful
    // load therefore shows up as two objects, and a failed one as three objects with one selected.
    BuildCreators();
    Rooms->SetNewObj(TCoordPnt{40, 40});
    Rooms->SetNewObj(TCoordPnt{80, 40});
    const fs::path file = Dir / "saved.vxd";
    Store->SaveToFile(U16(file));
    Tables->SetNewObj(TCoordPnt{150, 150})->SelectComplete(smSelect);
    return ReadFile(file);
  }
};

TEST_F(FailedLoadTest, DamagedFilesReturnFalseAndChangeNothing) {
  const Bytes good = SavedThenChanged();
  const DrawingState before = Snapshot();
  ASSERT_EQ(before.Selection.size(), 1u);

  struct Case {
    const char* What;
    Bytes Data;
  };
  std::vector<Case> cases;
  cases.push_back({"empty file", {}});
  cases.push_back({"one byte", {0xCF}});
  // 16 bytes: the 4-byte format word and the three 32-bit header values, with no creator map.
  cases.push_back({"header only", Bytes(good.begin(), good.begin() + 16)});
  // Cuts of one byte, three bytes and half the file, each ending inside the drawing data.
  for (std::size_t cut : {good.size() - 1, good.size() - 3, good.size() / 2})
    cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});
  Bytes hugeMap = good;
  // Bytes 16 to 19 hold the map's byte length. They are set to 0x7FFFFFFF, far more than the file
  // holds.
  hugeMap[16] = hugeMap[17] = hugeMap[18] = 0xFF;
  hugeMap[19] = 0x7F;
  cases.push_back({"creator map longer than the file", hugeMap});
  Bytes hugeCounters = good;
  // The counters start after the 16-byte header, the 4-byte length field and the map. The 16-bit
  // counter count there is then set to 65535.
  const std::size_t countersAt = 20 + U32At(good, 16);
  hugeCounters[countersAt] = hugeCounters[countersAt + 1] = 0xFF;
  cases.push_back({"65535 counters in a short file", hugeCounters});
  Bytes unknownCreator = good;
  // The offset skips the 2-byte counter count, 2 bytes per counter and the 4-byte layer-name
  // length, and lands on the creator number at the start of the first object record. That byte is
  // set to 0x70.
  unknownCreator[countersAt + 2 + 2 * (good[countersAt] | (good[countersAt + 1] << 8)) + 4] = 0x70;
  cases.push_back({"a creator number no creator has", unknownCreator});

  // Every case goes through the same file name. Each must fail, leave the snapshot unchanged and
  // not leave the store in its loading state.
  for (const Case& c : cases) {
    const fs::path file = Dir / "bad.vxd";
    WriteFile(file, c.Data);
    EXPECT_FALSE(Store->LoadFromFile(U16(file))) << c.What;
    EXPECT_EQ(Snapshot(), before) << c.What;
    EXPECT_FALSE(Store->State.Contains(dmLoading)) << c.What;
  }
  // The good file still loads afterwards.
  WriteFile(Dir / "good.vxd", good);
  // Two objects show the good file replaced the three in memory, so the failures above did not
  // leave the store unable to load.
  EXPECT_TRUE(Store->LoadFromFile(U16(Dir / "good.vxd")));
  EXPECT_EQ(Store->GetCount(), 2);
}

TEST_F(FailedLoadTest, TheHostsRefusalReadsNothing) {
  SavedThenChanged();
  const DrawingState before = Snapshot();
  TvxFileHeader seen;
  // The hook records the header it is given and aborts, so the load stops before any object is
  // read.
  Store->OnCheckFileVersion = [&seen](const TvxFileHeader& Header, bool& Abort) {
    seen = Header;
    Abort = true;
  };
  EXPECT_FALSE(Store->LoadFromFile(U16(Dir / "saved.vxd")));
  EXPECT_EQ(Snapshot(), before);
  // Both values are the ones the save wrote: the first two bytes read as a signed 16-bit value,
  // and the third 32-bit header value.
  EXPECT_EQ(seen.Vexalith, -0x4631);
  EXPECT_EQ(seen.HostVersion, 0x14000000);
}

TEST_F(FailedLoadTest, AMissingFileAsksForAnotherOne) {
  SavedThenChanged();
  const DrawingState before = Snapshot();
  const fs::path missing = Dir / "gone.vxd";

  // The scripted dialog cancels the next file prompt, so the load fails without touching the
  // drawing.
  vx::plat::DialogScript().QueueFileCancel();
  EXPECT_FALSE(Store->LoadFromFile(U16(missing)));
  EXPECT_EQ(Snapshot(), before);
  ASSERT_FALSE(vx::plat::DialogScript().AskedFiles().empty());
  // The prompt's title names the missing path.
  EXPECT_EQ(vx::plat::DialogScript().AskedFiles().back().Title, u"File " + U16(missing) + u" not found");

  // This time the prompt answers with the saved file, so loading the missing name loads that file
  // instead, with its two rooms.
  vx::plat::DialogScript().QueueFileAnswer(U16(Dir / "saved.vxd"));
  EXPECT_TRUE(Store->LoadFromFile(U16(missing)));
  EXPECT_EQ(Store->GetCount(), 2);
}

TEST_F(DrawingFileTest, OlderFormatsLoad) {
  BuildCreators();
  // This creator number goes straight into the hand-built records below.
  const std::int32_t rooms = Rooms->GetID();
  // Format 3.0.4.0: the 8-byte header, a creator map, counted counters.
  Bytes v3040 = {0xC0, 0xCF, 0, 0, 0x00, 0x10, 0x00, 0x10};
  for (std::uint8_t v : {0, 0, 0, 0}) v3040.push_back(v);            // empty creator map
  for (std::uint8_t v : {1, 0, 7, 0}) v3040.push_back(v);            // one counter: 7
  for (std::uint8_t v : {0, 0, 0, 0}) v3040.push_back(v);            // unnamed layer
  // Offsets written below: creator number at 0, ObjID from 2, x from 6 and y from 10. All other
  // bytes, the angle included, stay 0.
  Bytes record(24, 0);  // base record and the angle of a point object
  record[0] = static_cast<std::uint8_t>(rooms);
  record[2] = 3;                                                       // ObjID
  record[6] = 25;                                                      // x
  record[10] = 35;                                                     // y
  v3040.insert(v3040.end(), record.begin(), record.end());
  for (std::uint8_t v : {0x01, 0x80}) v3040.push_back(v);
  WriteFile(Dir / "v3040.vxd", v3040);
  ASSERT_TRUE(Store->LoadFromFile(U16(Dir / "v3040.vxd")));
  ASSERT_EQ(Store->GetCount(), 1);
  EXPECT_EQ(Store->ObjectAt(0, 0)->GetObjID(), 3);
  EXPECT_EQ(Store->ObjectAt(0, 0)->GetPos(), (TCoordPnt{25, 35}));
  // The single counter read from the file, value 7.
  EXPECT_EQ(Store->Counters(), TCounters{7});
  EXPECT_EQ(FileHeader.HostVersion, 0x01000000);

  // No header at all (first Int16 >= 0): six counters, 32-bit creator
  // numbers and object numbers, 4 extra bytes after the position.
  Bytes old;
  // The first 16-bit value is 2, not negative, which marks the file as having no header. It is
  // followed by five more zero counters.
  for (int i = 0; i < 6; ++i)
    for (std::uint8_t v : {static_cast<std::uint8_t>(i == 0 ? 2 : 0), std::uint8_t{0}}) old.push_back(v);
  for (std::uint8_t v : {static_cast<std::uint8_t>(rooms), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
    old.push_back(v);  // creator number
  for (std::uint8_t v : {5, 0, 0, 0}) old.push_back(v);               // ObjID
  for (std::uint8_t v : {0, 0}) old.push_back(v);                      // state
  // The position takes 16 bytes, with x at offset 0 and y at offset 4.
  Bytes pos(16, 0);
  pos[0] = 60;
  pos[4] = 70;
  old.insert(old.end(), pos.begin(), pos.end());
  for (std::uint8_t v : {0, 0, 0, 0}) old.push_back(v);               // the extra bytes
  for (std::uint8_t v : {0x01, 0x80, 0, 0}) old.push_back(v);         // 32-bit end mark
  WriteFile(Dir / "old.vxd", old);
  ASSERT_TRUE(Store->LoadFromFile(U16(Dir / "old.vxd")));
  ASSERT_EQ(Store->GetCount(), 1);
  EXPECT_EQ(Store->ObjectAt(0, 0)->GetObjID(), 5);
  EXPECT_EQ(Store->ObjectAt(0, 0)->GetPos(), (TCoordPnt{60, 70}));
  EXPECT_EQ(FileHeader.Vexalith, -0x1200);
  EXPECT_EQ(FileHeader.HostVersion, static_cast<std::int32_t>(0xFFFFE000));
}

}  // namespace
}  // namespace vx::testing
