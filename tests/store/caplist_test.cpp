// TCapList: z-order insertion, circular searches, iteration and writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "store/caplist.h"
#include "store_test_support.h"

namespace vx::storetest {
namespace {

// Gives each test a store and creators from StoreTest, and keeps in Owned every free object the
// test makes, because a TCapList only holds pointers.
class CapListTest : public StoreTest {
protected:
  // The objects go before their creators do.
  void TearDown() override {
    Owned.clear();
    StoreTest::TearDown();
  }
  // A free object of creator C, owned by the test (a TCapList owns nothing).
  TTestObj* NewObj(TvxCreator* C, std::uint16_t ID = 0) {
    // CreateObject hands back a fresh object that Owned takes over, so TearDown frees it. The ID
    // becomes the object number that the search tests record and compare.
    Owned.emplace_back(static_cast<TTestObj*>(C->CreateObject()));
    Owned.back()->SetObjID(ID);
    return static_cast<TTestObj*>(Owned.back().get());
  }
  // A list of N objects of creator 0 numbered 0 .. N-1 at their indices.
  void Fill(TCapList& L, int N) {
    // Because each object number equals its index, a list of recorded numbers reads directly as
    // the order of indices visited.
    for (int i = 0; i < N; ++i) L.Add(NewObj(Creators[0], static_cast<std::uint16_t>(i)));
  }
  std::vector<std::unique_ptr<TvxObject>> Owned;
};

// Reads each entry's z-order through its creator's generator. Every entry is dereferenced, so it
// must not be given a list with nil entries.
std::vector<int> ZOrders(const TCapList& L) {
  std::vector<int> z;
  for (std::int32_t i = 0; i < L.Count(); ++i) z.push_back(L[i]->Tool()->FGenerator->FzOrder);
  return z;
}

// Traces insertion with lsZOrder. The first Add goes into the empty list at 0. The z-order 0
// object finds nothing smaller, so it lands at Count 1. Z-order 3 goes before the 0 at index 1.
// The second 5 skips the equal 5 and goes before the 3, at index 1, giving 5, 5, 3, 0.
TEST_F(CapListTest, ZOrderInsertKeepsNewestInFrontOfEqualOrder) {
  TCapList list;
  // lsZOrder switches Add from appending to sorted insertion through FindZIndex.
  list.State = TListState{lsZOrder};
  TvxCreator* z5a = Creators[0];
  TvxCreator* z0 = Creators[1];
  TvxCreator* z3 = Creators[2];
  z5a->FGenerator->FzOrder = 5;
  z0->FGenerator->FzOrder = 0;
  z3->FGenerator->FzOrder = 3;
  TTestObj* first = NewObj(z5a);
  TTestObj* second = NewObj(z0);
  TTestObj* third = NewObj(z3);
  TTestObj* fourth = NewObj(z5a);

  EXPECT_EQ(list.Add(first), 0);   // empty list: appended
  EXPECT_EQ(list.Add(second), 1);  // z-order 0: appended
  EXPECT_EQ(list.Add(third), 1);   // before the first smaller z-order (0)
  EXPECT_EQ(list.Add(fourth), 1);  // before 3, in front of the older 5

  const std::vector<TvxObject*> expected{first, fourth, third, second};
  for (std::int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i], expected[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(ZOrders(list), (std::vector<int>{5, 5, 3, 0}));
}

TEST_F(CapListTest, WithoutZOrderFlagAddAppends) {
  TCapList list;  // State = []
  Creators[0]->FGenerator->FzOrder = 1;
  Creators[1]->FGenerator->FzOrder = 9;
  list.Add(NewObj(Creators[0]));
  EXPECT_EQ(list.Add(NewObj(Creators[1])), 1);
  EXPECT_EQ(ZOrders(list), (std::vector<int>{1, 9}));
}

// With z-orders [7, 2], FindZIndex(8) gives 0 because 7 < 8. FindZIndex(7) skips the equal 7 and
// gives 1, and so does 3. FindZIndex(2) finds nothing smaller and gives Count 2.
TEST_F(CapListTest, FindZIndexIsFirstSmallerZOrderOrCount) {
  TCapList list;
  Creators[0]->FGenerator->FzOrder = 7;
  Creators[1]->FGenerator->FzOrder = 2;
  list.Add(NewObj(Creators[0]));
  list.Add(NewObj(Creators[1]));
  EXPECT_EQ(list.FindZIndex(8), 0);
  EXPECT_EQ(list.FindZIndex(7), 1);
  EXPECT_EQ(list.FindZIndex(3), 1);
  EXPECT_EQ(list.FindZIndex(2), 2);
}

enum SearchKind { FirstObject, FirstIndex, LastObject, LastIndex };

// Start is the start index set before the search, and StartAfter is the start index expected once
// it ends.
struct SearchCase {
  const char* Name;
  SearchKind Kind;
  std::int32_t Start;
  std::vector<int> Matching;  // object numbers that match
  std::vector<int> Tested;    // the indices tested, in order
  int Found;                  // index found, -1 for none
  std::int32_t StartAfter;
};

// Forward searches test Start up to the end, then wrap to 0 up to Start-1. Backward searches test
// Start-1 down to 0, then wrap from Count-1 down to Start, and a start of 0 begins at the end. No
// index is tested twice. Object searches forward always reset the start to 0. Index searches and
// the backward object search keep it only when the hit came before any wrap.
TEST_F(CapListTest, CircularSearchesTestEachIndexOnceAndResetTheStartAsDocumented) {
  const SearchCase cases[] = {
      {"forward wraps to 0", FirstObject, 2, {0}, {2, 3, 4, 0}, 0, 0},
      {"forward object always resets", FirstObject, 2, {3}, {2, 3}, 3, 0},
      {"forward index keeps start without wrap", FirstIndex, 2, {3}, {2, 3}, 3, 2},
      {"forward index resets after wrap", FirstIndex, 2, {0}, {2, 3, 4, 0}, 0, 0},
      {"forward nothing", FirstIndex, 2, {}, {2, 3, 4, 0, 1}, -1, 0},
      {"plain forward", FirstObject, 0, {4}, {0, 1, 2, 3, 4}, 4, 0},
      {"backward below start", LastObject, 2, {1}, {1}, 1, 2},
      {"backward wraps to the end", LastObject, 2, {3}, {1, 0, 4, 3}, 3, 0},
      {"backward index nothing", LastIndex, 2, {}, {1, 0, 4, 3, 2}, -1, 0},
      {"plain backward", LastIndex, 0, {2}, {4, 3, 2}, 2, 0},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCapList list;
    Fill(list, 5);
    list.SetStartIndex(c.Start);
    std::vector<int> tested;
    // Records the number of each object handed to the predicate, which is also its index because
    // of Fill.
    const TFirstObjectFunc func = [&](TvxObject* Obj, void*) {
      tested.push_back(Obj->GetObjID());
      return std::find(c.Matching.begin(), c.Matching.end(), Obj->GetObjID()) != c.Matching.end();
    };
    int found = -1;
    switch (c.Kind) {
      case FirstObject:
        if (TvxObject* o = list.FirstObjectWith(func, nullptr)) found = o->GetObjID();
        break;
      case LastObject:
        if (TvxObject* o = list.LastObjectWith(func, nullptr)) found = o->GetObjID();
        break;
      case FirstIndex:
        found = list.FirstIndexWith(func, nullptr);
        break;
      case LastIndex:
        found = list.LastIndexWith(func, nullptr);
        break;
    }
    EXPECT_EQ(tested, c.Tested);
    EXPECT_EQ(found, c.Found);
    EXPECT_EQ(list.StartIndex(), c.StartAfter);
  }
}

TEST_F(CapListTest, SearchesSkipNilEntriesAndEmptyListsFindNothing) {
  TCapList empty;
  int calls = 0;
  // The comma operator counts the call and still returns true, so the first non-nil entry is the
  // hit.
  const TFirstObjectFunc any = [&](TvxObject*, void*) { return ++calls, true; };
  EXPECT_EQ(empty.FirstObjectWith(any, nullptr), nullptr);
  EXPECT_EQ(empty.LastObjectWith(any, nullptr), nullptr);
  EXPECT_EQ(empty.FirstIndexWith(any, nullptr), -1);
  EXPECT_EQ(empty.LastIndexWith(any, nullptr), -1);
  EXPECT_EQ(calls, 0);

  TCapList list;
  Fill(list, 3);
  // A nil entry is passed over without calling the predicate, so the first hit is index 1. After
  // index 2 is cleared as well, the last hit is also 1.
  list.SetItems(0, nullptr);
  EXPECT_EQ(list.FirstIndexWith(any, nullptr), 1);
  list.SetItems(2, nullptr);
  EXPECT_EQ(list.LastIndexWith(any, nullptr), 1);
}

// Only 0 to Count-1 is kept. Count itself and negative values fall back to 0.
TEST_F(CapListTest, SetStartIndexOutsideTheListSetsZero) {
  TCapList list;
  Fill(list, 4);
  list.SetStartIndex(3);
  EXPECT_EQ(list.StartIndex(), 3);
  list.SetStartIndex(4);  // = Count
  EXPECT_EQ(list.StartIndex(), 0);
  list.SetStartIndex(2);
  list.SetStartIndex(-1);
  EXPECT_EQ(list.StartIndex(), 0);
}

// A start of 4 left behind by two deletions from a list of 5 makes no index error, and the search
// still finds index 1. The same holds for a start of 2 when only one entry is left.
TEST_F(CapListTest, StartBeyondAShrunkListIsNoListError) {
  TCapList list;
  Fill(list, 5);
  list.SetStartIndex(4);
  list.Delete(4);
  list.Delete(3);
  const TFirstObjectFunc isOne = [](TvxObject* Obj, void*) { return Obj->GetObjID() == 1; };
  EXPECT_EQ(list.FirstIndexWith(isOne, nullptr), 1);
  list.SetStartIndex(2);
  list.Delete(2);
  list.Delete(1);
  const TFirstObjectFunc isZero = [](TvxObject* Obj, void*) { return Obj->GetObjID() == 0; };
  EXPECT_EQ(list.LastIndexWith(isZero, nullptr), 0);
}

// Reads and writes outside 0 to Count-1 both throw vx::plat::EListError.
TEST_F(CapListTest, ItemsOutsideTheListRaiseTheListIndexError) {
  TCapList list;
  Fill(list, 2);
  EXPECT_THROW(list.GetItems(2), vx::plat::EListError);
  EXPECT_THROW(list.GetItems(-1), vx::plat::EListError);
  EXPECT_THROW(list.SetItems(5, nullptr), vx::plat::EListError);
}

// AllObjects visits in index order and AllObjectsBack in reverse. Both skip the nil entry at 2 and
// pass Params through unchanged.
TEST_F(CapListTest, AllObjectsRunsBackToFrontAndAllObjectsBackFrontToBackSkippingNil) {
  TCapList list;
  Fill(list, 4);
  list.SetItems(2, nullptr);
  std::vector<int> order;
  const TAllObjectsProc record = [&](TvxObject* Obj, void* Params) {
    EXPECT_EQ(Params, &order);
    order.push_back(Obj->GetObjID());
  };
  list.AllObjects(record, &order);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 3}));
  order.clear();
  list.AllObjectsBack(record, &order);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 0}));
}

// Of the four set members only the three in the list count, so the result is 3. The nil gap at 4
// is packed away too, leaving 1 and 3 in their old order.
TEST_F(CapListTest, RemoveAllTakesOutTheMembersKeepsTheOrderAndFreesNothing) {
  TCapList list;
  Fill(list, 6);
  list.SetItems(4, nullptr);  // a gap between a deletion and the next Pack
  TTestObj* stranger = NewObj(Creators[0], 99);
  // The pointers are kept so they can be read after RemoveAll.
  TvxObject* const removed[] = {list[0], list[2], list[5]};
  const TObjectSet going{removed[0], removed[1], removed[2], stranger};
  EXPECT_EQ(list.RemoveAll(going), 3);
  std::vector<int> ids;
  for (std::int32_t i = 0; i < list.Count(); ++i) ids.push_back(list[i]->GetObjID());
  EXPECT_EQ(ids, (std::vector<int>{1, 3}));
  EXPECT_EQ(list.RemoveAll(TObjectSet{}), 0);
  // The removed objects are still whole (the sanitizers report a read of a freed one).
  EXPECT_EQ(removed[0]->GetObjID() + removed[1]->GetObjID() + removed[2]->GetObjID(), 0 + 2 + 5);
}

TEST_F(CapListTest, SaveToStreamWritesTheRecordsOfSavedCreatorsOnly) {
  TCapList list;
  // roDontSave keeps creator 1's object out of the stream, so only the objects numbered 7 and 9
  // are written.
  Creators[1]->FGenerator->FRTOptions = TRuntimeOptions{roDontSave};
  TTestObj* a = NewObj(Creators[0], 7);
  a->SetPos(TCoordPnt{100, 200});
  list.Add(a);
  list.Add(NewObj(Creators[1], 8));
  list.Add(NewObj(Creators[0], 9));
  vx::plat::TMemoryStream s;
  list.SaveToStream(&s);
  // Two records of 22 base bytes and 8 size bytes; no count, no end mark.
  ASSERT_EQ(s.GetSize(), 2 * 30);
  const auto& b = s.Bytes();
  // Reads a little-endian 16-bit value. Each record starts with the creator ID and then the object
  // number, so the second record begins at byte 30.
  const auto u16 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8); };
  EXPECT_EQ(u16(0), Creators[0]->GetID());
  EXPECT_EQ(u16(2), 7);
  EXPECT_EQ(u16(30), Creators[0]->GetID());
  EXPECT_EQ(u16(32), 9);
}

}  // namespace
}  // namespace vx::storetest
