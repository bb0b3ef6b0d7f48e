// TvxLayer: ownership, limits, front and back, deletion, names, visibility
// and the layer record of drawing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/menus.h"
#include "store/layer.h"
#include "store_test_support.h"

namespace vx::storetest {
namespace {

// Outer limits of a test object: its rectangle grown by 3 x the pen width (1).
constexpr std::int32_t Margin = 3;

class LayerTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The header is reset so that format fields one test sets don't carry into the next test.
    FileHeader = TvxFileHeader{};
    SetFileHeader();
    // Each test starts with an empty, unnamed layer with room for 16 entries. The per-case loops
    // below replace it with their own smaller layers.
    Layer = std::make_unique<TvxLayer>(u"", 16);
  }
  // The layer's objects go before their creators do.
  void TearDown() override {
    // The layer frees its objects when it is destroyed, so it must be reset before StoreTest tears
    // down the creators whose generators count those objects.
    Layer.reset();
    StoreTest::TearDown();
  }
  // A free object of creator C at (X, Y), not yet in any list.
  TTestObj* NewObj(TvxCreator* C, std::int32_t X = 0, std::int32_t Y = 0, std::int32_t W = 20,
                   std::int32_t H = 10) {
    // CreateObject raises the generator's FInstance. A test object that is never added to a layer
    // must be owned and freed by the test itself.
    auto* obj = static_cast<TTestObj*>(C->CreateObject());
    obj->SetPos(TCoordPnt{X, Y});
    obj->W = W;
    obj->H = H;
    obj->SetVisible(true);
    return obj;
  }
  // Reads every slot through GetItems, nulls included. The packing tests compare this snapshot to
  // show that cleared slots were removed.
  std::vector<TvxObject*> Entries() const {
    std::vector<TvxObject*> all;
    for (std::int32_t i = 0; i < Layer->Count(); ++i) all.push_back(Layer->GetItems(i));
    return all;
  }

  std::unique_ptr<TvxLayer> Layer;
};

TEST_F(LayerTest, NewLayerIsEmptyZOrderedAndNamed) {
  // The layer is built through the class factory rather than the constructor. The unique_ptr takes
  // over the raw pointer.
  TvxLayer* made = TvxLayer::StaticClass().Create(u"Walls", 40);
  std::unique_ptr<TvxLayer> layer(made);
  EXPECT_EQ(layer->GetName(), u"Walls");
  EXPECT_EQ(layer->Capacity(), 40);
  EXPECT_EQ(layer->State, TListState{lsZOrder});
  // An empty layer's limits are inverted, with each minimum at the Int32 maximum and each maximum
  // at its negative. The first object's outer limits therefore replace them outright.
  EXPECT_EQ(layer->GetLimits(), LimRec(2147483647, 2147483647, -2147483647, -2147483647));
  EXPECT_TRUE(layer->GetVisible());
  layer->SetName(u"");
  EXPECT_EQ(layer->GetName(), u"");
}

TEST_F(LayerTest, FreeingTheLayerFreesItsObjects) {
  TCustomGenerator* gen = Creators[0]->FGenerator;
  Layer->Add(NewObj(Creators[0]));
  Layer->Add(NewObj(Creators[0]));
  // FInstance counts the live objects of this creator, so 2 here means both objects exist and 0
  // after the reset means the layer freed both.
  EXPECT_EQ(gen->FInstance, 2);
  Layer.reset();
  EXPECT_EQ(gen->FInstance, 0);
}

TEST_F(LayerTest, AddGrowsTheLimitsByTheOuterLimits) {
  Layer->Add(NewObj(Creators[0], 10, 20, 20, 10));
  // Rectangle 10..30 by 20..30, grown by 3 on every side, gives (7, 17, 33, 33).
  EXPECT_EQ(Layer->GetLimits(), LimRec(10 - Margin, 20 - Margin, 30 + Margin, 30 + Margin));
  Layer->Add(NewObj(Creators[0], -50, 25, 10, 100));
  // The second object spans -50..-40 by 25..125. Joined with the first, that gives Xmin -53, Ymin
  // 17, Xmax unchanged at 33 and Ymax 128.
  EXPECT_EQ(Layer->GetLimits(), LimRec(-50 - Margin, 20 - Margin, 30 + Margin, 125 + Margin));
}

struct LimitCase {
  const char* Name;
  TIndividualState Flags;
  std::int32_t X, Y, W, H;
  TLimRec Expected;  // after adding to a layer that holds (0, 0, 20, 10)
};

TEST_F(LayerTest, CheckLimitsLeavesOutConnectingObjectsNoLimitAxesAndUndefinedValues) {
  const TLimRec base = LimRec(-Margin, -Margin, 20 + Margin, 10 + Margin);
  // top + 20 + Margin = 2147483647. The expected limits stay at base, so an outer limit equal to
  // the Int32 maximum is treated as undefined and left out.
  const std::int32_t top = 2147483647 - 20 - Margin;  // Xmax of the outer limits reaches 2147483647
  const LimitCase cases[] = {
      {"grows", {}, 100, 100, 10, 10, LimRec(-Margin, -Margin, 110 + Margin, 110 + Margin)},
      {"isConnect", {isConnect}, 100, 100, 10, 10, base},
      {"no horizontal limit", {isNoHorzLimit}, 100, 100, 10, 10, LimRec(-Margin, -Margin, 20 + Margin, 110 + Margin)},
      {"no vertical limit", {isNoVertLimit}, 100, 100, 10, 10, LimRec(-Margin, -Margin, 110 + Margin, 10 + Margin)},
      {"both no-limit flags", {isNoHorzLimit, isNoVertLimit}, 100, 100, 10, 10, base},
      {"Xmax at the Int32 end", {}, top, 0, 20, 10, LimRec(-Margin, -Margin, 20 + Margin, 10 + Margin)},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Layer = std::make_unique<TvxLayer>(u"", 4);
    Layer->Add(NewObj(Creators[0], 0, 0, 20, 10));
    ActScaleSet->State.Exclude(scNewLimits);
    TTestObj* obj = NewObj(Creators[0], c.X, c.Y, c.W, c.H);
    // Flags go into the object's state before it joins the layer, because Add reads them while
    // growing the limits.
    obj->State += c.Flags;
    Layer->Add(obj);
    EXPECT_EQ(Layer->GetLimits(), c.Expected);
    // scNewLimits is expected to be set exactly when the second object changed the limits.
    EXPECT_EQ(ActScaleSet->State.Contains(scNewLimits), !(c.Expected == base));
  }
}

TEST_F(LayerTest, IsOutsideLimitsTellsTouchingFromStickingOut) {
  TTestObj* edge = NewObj(Creators[0], 0, 0, 100, 100);
  TTestObj* inner = NewObj(Creators[0], 10, 10, 20, 20);
  Layer->Add(edge);
  Layer->Add(inner);
  // The edge object's outer limits equal the layer's limits (-3..103). With false, touching counts
  // as outside; with true, only sticking out does.
  EXPECT_TRUE(Layer->IsOutsideLimits(edge, false));
  EXPECT_FALSE(Layer->IsOutsideLimits(edge, true));
  EXPECT_FALSE(Layer->IsOutsideLimits(inner, false));
  inner->SetPos(TCoordPnt{90, 10});  // now sticks out on the right
  // The object now spans 90..110, so its outer right edge of 113 passes the layer's 103.
  EXPECT_TRUE(Layer->IsOutsideLimits(inner, true));
}

TEST_F(LayerTest, AnIterationAfterInitLimitsRebuildsExactlyTheRecalculatedLimits) {
  Layer->Add(NewObj(Creators[0], 5, 6, 20, 10));
  Layer->Add(NewObj(Creators[1], -40, 30, 10, 10));
  Layer->Add(NewObj(Creators[2], 70, -8, 1, 1));
  Layer->RecalcLimits();
  const TLimRec recalculated = Layer->GetLimits();
  // RecalcLimits leaves lsNewLimits cleared. The loop below checks that a full iteration in either
  // direction ends in the same state.
  EXPECT_FALSE(Layer->State.Contains(lsNewLimits));

  const TAllObjectsProc nothing = [](TvxObject*, void*) {};
  for (bool back : {false, true}) {
    SCOPED_TRACE(back ? "AllObjectsBack" : "AllObjects");
    // InitLimits empties the limits and sets lsNewLimits. The next full pass of AllObjects or
    // AllObjectsBack then rebuilds the limits from every entry and clears the flag.
    Layer->InitLimits();
    EXPECT_TRUE(Layer->State.Contains(lsNewLimits));
    EXPECT_EQ(Layer->GetLimits(), LimRec(2147483647, 2147483647, -2147483647, -2147483647));
    if (back)
      Layer->AllObjectsBack(nothing, nullptr);
    else
      Layer->AllObjects(nothing, nullptr);
    EXPECT_EQ(Layer->GetLimits(), recalculated);
    EXPECT_FALSE(Layer->State.Contains(lsNewLimits));
  }
}

TEST_F(LayerTest, RebuildingIterationPacksAndSkipsEntriesTheProcedureRemoved) {
  TTestObj* a = NewObj(Creators[0], 0, 0);
  TTestObj* b = NewObj(Creators[0], 500, 500);
  Layer->Add(a);
  Layer->Add(b);
  Layer->InitLimits();
  std::unique_ptr<TvxObject> taken;
  Layer->AllObjects(
      [&](TvxObject* Obj, void*) {
        if (Obj == b) {
          // The procedure clears b's slot itself. From then on the layer no longer owns b, and
          // taken frees it.
          Layer->SetItems(1, nullptr);
          taken.reset(Obj);
        }
      },
      nullptr);
  // The rebuilding pass packed the cleared slot away. Its limits come from a alone: (0, 0, 20, 10)
  // grown by 3.
  EXPECT_EQ(Entries(), (std::vector<TvxObject*>{a}));
  EXPECT_EQ(Layer->GetLimits(), LimRec(-Margin, -Margin, 20 + Margin, 10 + Margin));
}

struct FrontBackCase {
  const char* Name;
  std::vector<int> ZOrders;  // creators' z-orders of the objects, back to front
  int Moved;                 // index of the object moved
  bool ToFront;
  bool UseZOrder;
  int ExpectedIndex;
};

TEST_F(LayerTest, BringToFrontAndSendToBackRespectTheZOrderWhenAsked) {
  const FrontBackCase cases[] = {
      {"back, greatest z-order", {3, 5, 1}, 1, false, true, 0},
      {"back, others all 0", {0, 0, 2}, 2, false, true, 0},
      {"back behind its group", {5, 3, 3, 0}, 2, false, true, 1},
      {"back, smallest", {5, 3, 0}, 2, false, true, 2},
      {"back without z-order", {5, 3, 0}, 2, false, false, 0},
      {"front of its group", {5, 3, 3, 0}, 1, true, true, 2},
      {"front without z-order", {5, 3, 0}, 0, true, false, 2},
  };
  for (const FrontBackCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Layer = std::make_unique<TvxLayer>(u"", 4);
    // With lsZOrder off, Add appends, so the case's order stays as written. It is switched on
    // again before the move, which is expected to leave it on.
    Layer->State.Exclude(lsZOrder);  // keep the given order while filling
    // One creator per distinct z-order of the case.
    std::vector<int> distinct;
    std::vector<TTestObj*> objs;
    for (int z : c.ZOrders) {
      auto at = std::find(distinct.begin(), distinct.end(), z);
      if (at == distinct.end()) at = distinct.insert(distinct.end(), z);
      // FzOrder belongs to the generator, so objects that share a z-order share a creator, and
      // each distinct z-order takes the next creator.
      TvxCreator* creator = Creators[at - distinct.begin()];
      creator->FGenerator->FzOrder = z;
      objs.push_back(NewObj(creator));
      Layer->Add(objs.back());
    }
    Layer->State.Include(lsZOrder);
    TTestObj* moved = objs[static_cast<std::size_t>(c.Moved)];
    const std::int32_t index =
        c.ToFront ? Layer->BringToFront(moved, c.UseZOrder) : Layer->SendToBack(moved, c.UseZOrder);
    EXPECT_EQ(index, c.ExpectedIndex);
    EXPECT_EQ(Layer->GetItems(index), moved);
    EXPECT_EQ(Layer->Count(), static_cast<std::int32_t>(objs.size()));
    EXPECT_TRUE(Layer->State.Contains(lsZOrder));
    Layer.reset();
  }
}

TEST_F(LayerTest, FrontAndBackOfAnObjectNotInTheLayerChangeNothing) {
  Layer->Add(NewObj(Creators[0]));
  // The layer never owns the stranger, so the test frees it.
  std::unique_ptr<TTestObj> stranger(NewObj(Creators[0]));
  // An object that is not in the layer gives -1 in either direction, with or without z-order. The
  // layer's count is unchanged.
  EXPECT_EQ(Layer->BringToFront(stranger.get(), true), -1);
  EXPECT_EQ(Layer->SendToBack(stranger.get(), false), -1);
  EXPECT_EQ(Layer->Count(), 1);
}

TEST_F(LayerTest, DeleteObjectsFreesFlaggedObjectsAndPacks) {
  TCustomGenerator* gen = Creators[0]->FGenerator;
  TTestObj* keep1 = NewObj(Creators[0], 0, 0);
  TTestObj* gone = NewObj(Creators[0], 1000, 1000);
  TTestObj* keep2 = NewObj(Creators[0], 50, 50);
  for (TTestObj* o : {keep1, gone, keep2}) Layer->Add(o);
  // DeleteObjects frees only objects flagged isDeleted. FInstance drops from 3 to 2, and the two
  // kept objects close up in their original order.
  gone->State.Include(isDeleted);
  Layer->DeleteObjects();
  EXPECT_EQ(Entries(), (std::vector<TvxObject*>{keep1, keep2}));
  EXPECT_EQ(gen->FInstance, 2);
  // Limits only grow here: the freed object's extent is still inside them.
  EXPECT_EQ(Layer->GetLimits().Xmax, 1020 + Margin);
}

TEST_F(LayerTest, DeleteObjectsWithoutFlaggedObjectsOnlyGrowsTheLimitsAndPacks) {
  TTestObj* a = NewObj(Creators[0], 0, 0);
  TTestObj* b = NewObj(Creators[0], 30, 0);
  Layer->Add(a);
  Layer->Add(b);
  // After InitLimits, DeleteObjects grows the empty limits from what remains. Only b's outer
  // limits count: 30..50 by 0..10 grown by 3.
  Layer->InitLimits();
  // The slot is cleared by hand, so a passes to owned and is freed exactly once.
  Layer->SetItems(0, nullptr);
  std::unique_ptr<TvxObject> owned(a);
  Layer->DeleteObjects();
  EXPECT_EQ(Entries(), (std::vector<TvxObject*>{b}));
  EXPECT_EQ(Layer->GetLimits(), LimRec(30 - Margin, -Margin, 50 + Margin, 10 + Margin));
}

TEST_F(LayerTest, HidingPacksAndAMenuItemSwitchGetsTheCheckMark) {
  Layer->Add(NewObj(Creators[0]));
  Layer->Add(NewObj(Creators[0]));
  std::unique_ptr<TvxObject> owned(Layer->GetItems(0));
  Layer->SetItems(0, nullptr);
  Layer->SetVisible(false);
  EXPECT_FALSE(Layer->GetVisible());
  EXPECT_TRUE(Layer->State.Contains(lsHidden));
  EXPECT_EQ(Layer->Count(), 1);

  auto* item = new vx::plat::TMenuItem(Form.get());
  item->SetChecked(false);
  // Switch flips the layer's visibility and sets the item's check mark to the new state. Given
  // nullptr, it still flips the visibility.
  Layer->Switch(item);
  EXPECT_TRUE(Layer->GetVisible());
  EXPECT_TRUE(item->Checked());
  Layer->Switch(item);
  EXPECT_FALSE(item->Checked());
  Layer->Switch(nullptr);
  EXPECT_TRUE(Layer->GetVisible());
}

// --- the layer record --------------------------------------------------------------

std::vector<std::uint8_t> Utf16Bytes(const std::u16string& s) {
  // Each UTF-16 code unit is stored low byte first, matching the little-endian record.
  std::vector<std::uint8_t> b;
  for (char16_t c : s) {
    b.push_back(static_cast<std::uint8_t>(c & 0xFF));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return b;
}

TEST_F(LayerTest, RecordOfUnsavedObjectsHoldsOnlyNameAndEndMark) {
  // Objects of a creator with roDontSave are not written at all. The record keeps only the name
  // and the end mark.
  Creators[0]->FGenerator->FRTOptions = TRuntimeOptions{roDontSave};
  Layer->SetName(u"Walls");
  Layer->Add(NewObj(Creators[0]));
  Layer->Add(NewObj(Creators[0]));
  vx::plat::TMemoryStream s;
  Layer->SaveToStream(&s);
  // The 32-bit name length counts 5 units and leaves out the terminating zero that follows the
  // name. The end mark is 0x8001 stored little-endian.
  std::vector<std::uint8_t> expected{5, 0, 0, 0};
  const auto name = Utf16Bytes(std::u16string(u"Walls") + u'\0');
  expected.insert(expected.end(), name.begin(), name.end());
  expected.push_back(0x01);
  expected.push_back(0x80);
  EXPECT_EQ(s.Bytes(), expected);  // 4 + 12 + 2 bytes

  vx::plat::TMemoryStream unnamed;
  TvxLayer empty(u"", 0);
  empty.SaveToStream(&unnamed);
  // An empty name writes a zero length and no name bytes, not even a terminator.
  EXPECT_EQ(unnamed.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0x01, 0x80}));
}

TEST_F(LayerTest, UserbreakEndsTheObjectLoopButTheEndMarkIsWritten) {
  Layer->Add(NewObj(Creators[0]));
  // With Userbreak set, no object is written. It is cleared right after saving so the rest of the
  // run is unaffected.
  Userbreak = true;
  vx::plat::TMemoryStream s;
  Layer->SaveToStream(&s);
  Userbreak = false;
  EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0x01, 0x80}));
}

TEST_F(LayerTest, RecordReadsBackInFileOrderWithName) {
  Creators[0]->FGenerator->FzOrder = 1;
  Creators[1]->FGenerator->FzOrder = 9;
  Layer->SetName(u"Plan");
  TTestObj* a = NewObj(Creators[0], 11, 12, 13, 14);
  a->SetObjID(4);
  TTestObj* b = NewObj(Creators[1], -5, -6, 7, 8);
  b->SetObjID(5);
  // Appending with lsZOrder off puts b (z-order 9) after a (z-order 1) in the file. Insertion by
  // z-order would have placed b further back.
  Layer->State.Exclude(lsZOrder);
  Layer->Add(a);
  Layer->Add(b);  // behind the file order z-order would give
  vx::plat::TMemoryStream s;
  Layer->SaveToStream(&s);

  s.SetPosition(0);
  TvxLayer loaded(u"", 4);
  loaded.LoadFromStream(&s, Form.get());
  // The load must consume exactly the bytes the save wrote.
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(loaded.GetName(), u"Plan");
  ASSERT_EQ(loaded.Count(), 2);
  const struct {
    TvxCreator* Tool;
    std::uint16_t ID;
    TCoordPnt P;
    std::int32_t W, H;
  } expected[] = {{Creators[0], 4, {11, 12}, 13, 14}, {Creators[1], 5, {-5, -6}, 7, 8}};
  for (std::int32_t i = 0; i < 2; ++i) {
    auto* obj = static_cast<TTestObj*>(loaded.GetItems(i));
    EXPECT_EQ(obj->Tool(), expected[i].Tool);
    EXPECT_EQ(obj->GetObjID(), expected[i].ID);
    EXPECT_EQ(obj->GetPos(), expected[i].P);
    EXPECT_EQ(obj->W, expected[i].W);
    EXPECT_EQ(obj->H, expected[i].H);
  }
  // Loading neither inserts by z-order nor grows the limits.
  EXPECT_EQ(loaded.GetLimits(), LimRec(2147483647, 2147483647, -2147483647, -2147483647));
}

// Little-endian builder of hand-made records.
struct Bytes {
  std::vector<std::uint8_t> B;
  // Raw writes the low n bytes of v, least significant first. I32 takes a 64-bit value so unsigned
  // patterns like 0xFFFF8001 fit.
  Bytes& I16(std::int32_t v) { return Raw(v, 2); }
  Bytes& I32(std::int64_t v) { return Raw(v, 4); }
  Bytes& Raw(std::int64_t v, int n) {
    for (int i = 0; i < n; ++i) B.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& Text(const char* s, bool withZero) {
    // Each char becomes one byte, as in an ANSI name, with an optional terminating zero.
    for (const char* p = s; *p; ++p) B.push_back(static_cast<std::uint8_t>(*p));
    if (withZero) B.push_back(0);
    return *this;
  }
  // A current object record after its creator number: ObjID, state, free
  // position, then the test object's size.
  Bytes& Object(std::uint16_t ID, std::int32_t X, std::int32_t Y) {
    // The object records below rely on this fixed layout; the size 20 by 10 matches NewObj's
    // defaults.
    I16(ID).I16(1).I32(X).I32(Y).I32(0).I32(0);
    return I32(20).I32(10);
  }
  vx::plat::TMemoryStream Stream() const {
    vx::plat::TMemoryStream s;
    // WriteBuffer is skipped for an empty builder. The stream is rewound so LoadFromStream reads
    // from the first byte.
    if (!B.empty()) s.WriteBuffer(B.data(), static_cast<std::int64_t>(B.size()));
    s.SetPosition(0);
    return s;
  }
};

TEST_F(LayerTest, OldRecordsReadAnsiNamesAndWideCreatorNumbers) {
  // Format 2.0.0.4 under an old host: ANSI name, 32-bit creator numbers,
  // end mark and object numbers.
  FileHeader.Vexalith = -0x2004;
  FileHeader.HostVersion = 0x07000000;
  const std::int32_t nr = Creators[1]->GetID();
  Bytes rec;
  // The length 5 counts the name's bytes without the zero that follows them.
  rec.I32(5).Text("K\xfc" "che", true);  // "Küche" in Windows-1252
  // The creator number and object number are each written as 32 bits. The test expects the extra
  // high bits to be ignored: the tool is still Creators[1] and the ObjID is 9.
  rec.I32(0x12340000 | nr).I32(0x00050009).I16(1).I32(3).I32(4).I32(0).I32(0).I32(20).I32(10);
  // In this format the end mark is also 32 bits wide.
  rec.I32(0xFFFF8001);
  auto s = rec.Stream();
  Layer->LoadFromStream(&s, Form.get());
  EXPECT_EQ(Layer->GetName(), u"K\u00fcche");
  ASSERT_EQ(Layer->Count(), 1);
  EXPECT_EQ(Layer->GetItems(0)->Tool(), Creators[1]);
  EXPECT_EQ(Layer->GetItems(0)->GetObjID(), 9);
  EXPECT_EQ(s.Remaining(), 0);
}

TEST_F(LayerTest, RecordsWithoutHeaderHaveNoName) {
  FileHeader.Vexalith = -0x1200;
  FileHeader.HostVersion = static_cast<std::int32_t>(0xFFFFE000);
  Bytes rec;
  // With this header the record has no name field and begins directly with the end mark.
  rec.I32(0x8001);
  auto s = rec.Stream();
  Layer->LoadFromStream(&s, Form.get());
  EXPECT_EQ(Layer->GetName(), u"");
  EXPECT_EQ(Layer->Count(), 0);
  EXPECT_EQ(s.Remaining(), 0);
}

struct BadRecord {
  const char* Name;
  Bytes Data;
  bool SilentAbort;  // else the object's own read error
};

TEST_F(LayerTest, BadRecordsAbortSilentlyBeforeAllocatingOrPassTheObjectsReadError) {
  const std::int32_t nr = Creators[0]->GetID();
  const BadRecord cases[] = {
      {"empty stream", Bytes{}, true},
      {"hostile name length", Bytes{}.I32(0x7FFFFFF0).I16(0), true},
      {"name one unit short", Bytes{}.I32(3).I16('a').I16('b').I16('c'), true},
      {"cut before the end mark", Bytes{}.I32(0).I16(nr).Object(1, 0, 0), true},
      {"cut after a creator number", Bytes{}.I32(0).I16(nr), true},
      {"unknown creator", Bytes{}.I32(0).I16(99).Object(1, 0, 0).I16(0x8001), true},
      {"creator number of a non-creator", Bytes{}.I32(0).I16(0).Object(1, 0, 0).I16(0x8001), true},
      {"truncated object record", Bytes{}.I32(0).I16(nr).I16(1).I16(1).I32(0), false},
  };
  for (const BadRecord& c : cases) {
    SCOPED_TRACE(c.Name);
    TvxLayer layer(u"", 4);
    auto s = c.Data.Stream();
    // FInstance is read before each load, so the check after it counts only objects this load
    // created.
    const std::uint16_t before = Creators[0]->FGenerator->FInstance;
    if (c.SilentAbort)
      EXPECT_THROW(layer.LoadFromStream(&s, Form.get()), vx::plat::EAbort);
    else
      EXPECT_THROW(layer.LoadFromStream(&s, Form.get()), vx::plat::EReadError);
    // An object that failed to read is not left behind.
    EXPECT_EQ(Creators[0]->FGenerator->FInstance, before + layer.Count());
  }
}

}  // namespace
}  // namespace vx::storetest
