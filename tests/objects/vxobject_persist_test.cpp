// TvxObject persistence: the 22-byte base record in every mode, the version
// branches of loading, paste renumbering, link resolution (and slaves whose
// master is missing), the persistence primitives' byte layouts, and damaged
// or truncated input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/reclist.h"
#include "object_fixture.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/picture.h"
#include "platform/imaging/ico.h"
#include "store/file_header.h"

namespace vx::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vx::plat::TMemoryStream;

// Hands back every byte written so far, so whole records can be compared against an expected
// layout in one assertion.
Bytes Contents(const TMemoryStream& s) { return s.Bytes(); }

// Replaces the stream's contents with exactly b and rewinds it, so the next read starts at byte 0.
// An empty b leaves an empty stream, which the truncation test relies on for its zero-byte case.
void Fill(TMemoryStream& s, const Bytes& b) {
  s.Clear();
  if (!b.empty()) s.WriteBuffer(b.data(), static_cast<std::int64_t>(b.size()));
  s.SetPosition(0);
}

// Little-endian encoders for the record fields: Le16(0x1234) gives {0x34, 0x12}. Negative numbers
// go in through the unsigned parameter, so Le16(-12) becomes {0xF4, 0xFF}.
Bytes Le16(std::uint16_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
Bytes Le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
// Joins the parts in the order given, so a record can be spelled out field by field.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Several tests point the global PasteTable at a local table and change FileHeader's version
// fields. SetFileHeader therefore runs before and after every test, and PasteTable is cleared
// first, so no test leaves a dangling table or a foreign version behind.
class PersistTest : public ObjectTest {
protected:
  void SetUp() override {
    ObjectTest::SetUp();
    SetFileHeader();
  }
  void TearDown() override {
    PasteTable = nullptr;
    SetFileHeader();
    ObjectTest::TearDown();
  }

  // A new, unnumbered object of Creator that is not stored.
  std::unique_ptr<TvxObject> Fresh(TvxCreator* Creator) { return std::unique_ptr<TvxObject>(Creator->CreateObject()); }

  // Sets the format version of the stream being read (nibble-coded).
  static void ReadingVersion(std::int32_t V) { FileHeader.Vexalith = static_cast<std::int16_t>(-V); }
  // Sets the host version the stream was written under.
  static void WrittenUnderHost(std::int32_t V) { FileHeader.HostVersion = V; }
};

// ---------------------------------------------------------------------------
// The base record

TEST_F(PersistTest, SavedRecordLeavesOutTheSessionFlags) {
  // The state word gets the six flags marked, selected, sizing, deleted, can't-move and user-mark
  // on top of what Add set. Only 0x2009 of it reaches the record, so the session flags such as the
  // selection never reach the stream.
  TRectObj* obj = Add(Rects, 100000, -5);
  obj->SetObjID(0x1234);
  obj->PosRecord().RelX = 258;
  obj->PosRecord().RelY = -2;
  for (TIndividualFlag f : {isMarked, isSelected, isSizing, isDeleted, isCantMove, isUserMark}) obj->State.Include(f);

  const auto nr = static_cast<std::uint16_t>(Rects->ComponentIndex());
  // The 22 bytes are creator number, object number 0x1234, state 0x2009, x = 100000 = 0x000186A0,
  // y = -5, RelX = 258 = 0x0102, RelY = -2, and four zero bytes. That is 2 + 2 + 2 + 4 + 4 + 2 + 2
  // + 4.
  const Bytes expected = Cat({Le16(nr), {0x34, 0x12}, {0x09, 0x20}, {0xA0, 0x86, 0x01, 0x00},
                              {0xFB, 0xFF, 0xFF, 0xFF}, {0x02, 0x01}, {0xFE, 0xFF}, {0, 0, 0, 0}});
  // Saving and copying must write byte for byte the same record.
  for (TPstMode mode : {pstSave, pstCopy}) {
    TMemoryStream s;
    obj->Persist(&s, mode);
    EXPECT_EQ(Contents(s), expected) << "mode " << int(mode);
  }

  TMemoryStream s;
  obj->SaveToStream(&s);
  s.SetPosition(2);  // the store reads the creator number
  auto loaded = Fresh(Rects);
  loaded->LoadFromStream(&s);
  // Reading the record back gives the stored word 0x2009 unchanged, and the object is still not
  // selected.
  EXPECT_EQ(loaded->State.Bits(), 0x2009);
  EXPECT_FALSE(loaded->GetSelected());
  EXPECT_EQ(loaded->GetObjID(), 0x1234);
  EXPECT_EQ(loaded->GetPos(), (TCoordPnt{100000, -5}));
  EXPECT_EQ(loaded->GetPosRecord().RelX, 258);
}

// The host's ChangeID handler replaces the creator number. The record keeps its 22 bytes, and the
// first two hold -7 as a 16-bit value, 0xFFF9 stored low byte first.
TEST_F(PersistTest, HostAssignedCreatorNumbersAreWrittenNegative) {
  TRectObj* obj = Add(Rects, 0, 0);
  Rects->ChangeID = [](vx::plat::TObject*, TNewID& id) { id = -7; };
  TMemoryStream s;
  obj->SaveToStream(&s);
  ASSERT_EQ(s.GetSize(), 22);
  EXPECT_EQ(s.Bytes()[0], 0xF9);
  EXPECT_EQ(s.Bytes()[1], 0xFF);
}

// In a slave's record the eight position bytes hold the master's identity instead of coordinates:
// its class number, its object number and four zero bytes. The offsets (3, -4) follow as usual.
TEST_F(PersistTest, SlaveIsSavedAsItsMastersIdentityAndConnectedAfterLoading) {
  TRectObj* master = Add(Rects, 10, 20);
  TRectObj* slave = AddSlave(Smalls, master, 3, -4);
  TMemoryStream s;
  slave->SaveToStream(&s);
  const Bytes& b = s.Bytes();
  ASSERT_EQ(b.size(), 22u);
  EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 6), Le16(slave->State.Bits()));
  EXPECT_EQ(Bytes(b.begin() + 6, b.begin() + 22),
            Cat({Le16(std::uint16_t(master->ClassNr())), Le16(master->GetObjID()), {0, 0, 0, 0}, {3, 0},
                 {0xFC, 0xFF}, {0, 0, 0, 0}}));

  // LoadFromStream expects the creator number already consumed, so reading starts at offset 2.
  s.SetPosition(2);
  TvxObject* loaded = Smalls->CreateObject();
  loaded->LoadFromStream(&s);
  Store->Add(loaded, 0);
  // Loading alone cannot find the master. The object is flagged isConnect, ConObj stays null, and
  // only Con.ConID carries the master's number until Connect resolves it.
  EXPECT_TRUE(loaded->State.Contains(isConnect));
  EXPECT_TRUE(loaded->State.Contains(isSlave));
  EXPECT_EQ(loaded->GetPosRecord().ConObj, nullptr);
  EXPECT_EQ(loaded->GetPosRecord().Con.ConID, master->GetObjID());

  // Connect looks the number up in the store and clears isConnect. The position then follows the
  // master: (10 + 3, 20 - 4) = (13, 16).
  loaded->Connect(Store);
  EXPECT_FALSE(loaded->State.Contains(isConnect));
  EXPECT_EQ(loaded->GetMaster(), master);
  EXPECT_EQ(loaded->GetPos(), (TCoordPnt{13, 16}));
}

// Each case is the record after the creator number, read under one format version. The first two
// versions read 16-bit object numbers. The next two read 32-bit ones, of which only the low half
// 0x1234 becomes the ID. The oldest two read four more bytes after the position, whose value is
// ignored.
TEST_F(PersistTest, LoadingFollowsTheFormatVersion) {
  struct Case {
    std::int32_t Version;
    Bytes Record;  // after the creator number
  };
  const Bytes state = Le16(0x0001), pos = Cat({Le32(40), Le32(50), Le16(0), Le16(0), Le32(0)});
  const Case cases[] = {
      {0x4631, Cat({Le16(0x1234), state, pos})},
      {0x2090, Cat({Le16(0x1234), state, pos})},
      {0x208F, Cat({Le32(0x00051234), state, pos})},           // 32-bit object numbers
      {0x2000, Cat({Le32(0x00051234), state, pos})},
      {0x1FFF, Cat({Le32(0x00051234), state, pos, Le32(0xDEADBEEF)})},  // 4 bytes after the position
      {0x1200, Cat({Le32(0x00051234), state, pos, Le32(0)})},
  };
  for (const Case& c : cases) {
    ReadingVersion(c.Version);
    TMemoryStream s;
    // The 0x77777777 word after the record shows that the reader took exactly the record's length
    // for that version, no more and no less.
    Fill(s, Cat({c.Record, Le32(0x77777777)}));
    auto obj = Fresh(Rects);
    obj->LoadFromStream(&s);
    EXPECT_EQ(obj->GetObjID(), 0x1234) << std::hex << c.Version;
    EXPECT_EQ(obj->GetPos(), (TCoordPnt{40, 50})) << std::hex << c.Version;
    EXPECT_EQ(s.ReadValue<std::uint32_t>(), 0x77777777u) << "record length, version " << std::hex << c.Version;
  }
}

// Every bit of the stored word is set. Only bits within 0x3FFF and StateWriteMask survive, the
// selection is not among them, and isConnect comes out set, so the object waits for Connect.
TEST_F(PersistTest, LoadingDropsSessionFlagsOfAStoredWord) {
  TMemoryStream s;
  Fill(s, Cat({Le16(1), Le16(0xFFFF), Bytes(16, 0)}));
  auto obj = Fresh(Rects);
  obj->LoadFromStream(&s);
  EXPECT_EQ(obj->State.Bits(), 0x3FFF & StateWriteMask);
  EXPECT_FALSE(obj->GetSelected());
  EXPECT_TRUE(obj->State.Contains(isConnect));
}

// The record here is the 20 bytes after the creator number. Each prefix from 0 to 19 bytes is fed
// to both load and paste. Every one must raise EReadError and leave the slave exactly as before:
// number 99, its state, its master, the position (1 + 5, 2 + 6) = (6, 8), and no paste record.
TEST_F(PersistTest, TruncatedRecordRaisesReadErrorAndChangesNothing) {
  const Bytes record = Cat({Le16(0x4321), Le16(0x0011), Le32(7), Le32(8), Le16(1), Le16(2), Le32(0)});
  TRectObj* master = Add(Rects, 1, 2);
  for (std::size_t n = 0; n < record.size(); ++n) {
    for (TPstMode mode : {pstLoad, pstPaste}) {
      TvxObject* obj = AddSlave(Smalls, master, 5, 6);
      obj->SetObjID(99);
      const std::uint16_t stateBefore = obj->State.Bits();
      vx::TRecordList table(6);
      PasteTable = &table;
      TMemoryStream s;
      Fill(s, Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(n)));
      EXPECT_THROW(obj->Persist(&s, mode), vx::plat::EReadError) << n << " bytes";
      EXPECT_EQ(obj->GetObjID(), 99);
      EXPECT_EQ(obj->State.Bits(), stateBefore);
      EXPECT_EQ(obj->GetMaster(), master);
      EXPECT_EQ(obj->GetPos(), (TCoordPnt{6, 8}));
      EXPECT_EQ(table.Count(), 0);
      PasteTable = nullptr;
    }
  }
  auto obj = Fresh(Rects);
  // A null stream fails with the error of its direction: EReadError when loading, EWriteError when
  // saving.
  EXPECT_THROW(obj->Persist(nullptr, pstLoad), vx::plat::EReadError);
  EXPECT_THROW(obj->Persist(nullptr, pstSave), vx::plat::EWriteError);
}

// ---------------------------------------------------------------------------
// Pasting

TEST_F(PersistTest, PasteKeepsTheFreshNumberAndRecordsTheOldOne) {
  ReadingVersion(0x1200);  // pasting reads the current layout whatever the header says
  vx::TRecordList table(6);
  PasteTable = &table;
  auto obj = Fresh(Rects);
  obj->SetObjID(7);
  TMemoryStream s;
  // The 20-byte record carries object number 3, state 1, position (40, 50), zero offsets and four
  // zero bytes. Remaining() == 0 shows paste consumed exactly these 20 bytes despite the old
  // version set above.
  Fill(s, Cat({Le16(3), Le16(0x0001), Le32(40), Le32(50), Bytes(8, 0)}));
  obj->Persist(&s, pstPaste);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(obj->GetObjID(), 7);
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{40, 50}));
  // The object keeps its fresh number 7. The table gains one 6-byte record: class number, old
  // number 3, new number 7. Links read later are mapped through this record.
  ASSERT_EQ(table.Count(), 1);
  const auto* rec = static_cast<const std::uint8_t*>(table.Get(0));
  EXPECT_EQ(Bytes(rec, rec + 6), Cat({Le16(std::uint16_t(obj->ClassNr())), Le16(3), Le16(7)}));
}

// Master first, then slave, go onto the clipboard stream. On paste, the slave's link to the old
// number must be translated through the paste table to the copy.
TEST_F(PersistTest, PastedSlaveFollowsThePastedCopyOfItsMaster) {
  TRectObj* master = Add(Rects, 10, 20);
  TRectObj* slave = AddSlave(Smalls, master, 3, 4);
  TMemoryStream clip;
  master->Persist(&clip, pstCopy);
  slave->Persist(&clip, pstCopy);

  const std::vector<TvxObject*> pasted = Paste(clip);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_NE(pasted[0]->GetObjID(), master->GetObjID());
  EXPECT_EQ(pasted[1]->GetMaster(), pasted[0]);  // the copy, not the original
  EXPECT_FALSE(pasted[1]->State.Contains(isConnect));
  EXPECT_FALSE(pasted[1]->State.Contains(isDeleted));
  pasted[0]->SetPos(TCoordPnt{100, 100});
  // The slave moved with the copy of its master: (100 + 3, 100 + 4).
  EXPECT_EQ(pasted[1]->GetPos(), (TCoordPnt{103, 104}));
}

// The clipboard holds only the slave, so its master's number is absent from the paste table.
TEST_F(PersistTest, SlavePastedWithoutItsMasterIsDeletedAndFree) {
  TRectObj* master = Add(Rects, 10, 20);
  TRectObj* slave = AddSlave(Smalls, master, 3, 4);
  TMemoryStream clip;
  slave->Persist(&clip, pstCopy);

  const std::vector<TvxObject*> pasted = Paste(clip);
  ASSERT_EQ(pasted.size(), 1u);
  TvxObject* orphan = pasted[0];
  // The orphan is marked deleted and freed from its link. Its offsets (3, 4) become its absolute
  // position, and GetMaxLimits must still work without a master.
  EXPECT_TRUE(orphan->State.Contains(isDeleted));
  EXPECT_FALSE(orphan->State.Contains(isSlave));
  EXPECT_FALSE(orphan->State.Contains(isConnect));
  EXPECT_EQ(orphan->GetMaster(), orphan);
  EXPECT_EQ(orphan->GetPos(), (TCoordPnt{3, 4}));
  EXPECT_NO_THROW(orphan->GetMaxLimits());
}

// ---------------------------------------------------------------------------
// A master that cannot be found

TEST_F(PersistTest, LinkedObjectWithAMissingMasterBecomesFreeAtItsOffset) {
  // Both the slave link and the point-slave link refer to master number 999, which the store does
  // not hold.
  for (TIndividualFlag link : {isSlave, isP1Slave}) {
    TMemoryStream s;
    Fill(s, Cat({Le16(0x0055), Le16(std::uint16_t(StateMask(isVisible) | StateMask(link))),
                 Le16(std::uint16_t(Rects->ComponentIndex())), Le16(999), Le32(0), Le16(-12), Le16(34), Le32(0)}));
    TvxObject* obj = Smalls->CreateObject();
    obj->LoadFromStream(&s);
    Store->Add(obj, 0);
    ASSERT_TRUE(obj->State.Contains(isConnect));

    // Connect finds no master. It clears both link flags and isConnect without marking the object
    // deleted, and keeps the offsets (-12, 34) as an absolute position, where a hit test near it
    // succeeds.
    obj->Connect(Store);
    EXPECT_FALSE(obj->State.Contains(isSlave));
    EXPECT_FALSE(obj->State.Contains(isP1Slave));
    EXPECT_FALSE(obj->State.Contains(isConnect));
    EXPECT_FALSE(obj->State.Contains(isDeleted));
    EXPECT_EQ(obj->GetMaster(), obj);
    EXPECT_EQ(obj->GetPos(), (TCoordPnt{-12, 34}));
    EXPECT_TRUE(obj->Found(LimRec(-10, 35, -9, 36)));

    // Saved again it is a plain free object.
    TMemoryStream again;
    // Once free, the position bytes hold the coordinates -12 and 34 again, not a link.
    obj->SaveToStream(&again);
    EXPECT_EQ(Bytes(again.Bytes().begin() + 6, again.Bytes().begin() + 14),
              Cat({Le32(std::uint32_t(-12)), Le32(34)}));
  }
}

// Each object is a Smalls object linked to the number given as MasterId.
TEST_F(PersistTest, SlavesHangingOnThemselvesInAFileBecomeFree) {
  // A damaged file may link an object to itself, or two objects to each
  // other; position queries must not follow such a loop for ever.
  const std::uint16_t nr = std::uint16_t(Smalls->ComponentIndex());
  const std::uint16_t linked = std::uint16_t(StateMask(isVisible) | StateMask(isSlave));
  auto load = [&](std::uint16_t Id, std::uint16_t MasterId, std::int16_t RelX) {
    TMemoryStream s;
    Fill(s, Cat({Le16(Id), Le16(linked), Le16(nr), Le16(MasterId), Le32(0), Le16(std::uint16_t(RelX)), Le16(7),
                 Le32(0)}));
    TvxObject* obj = Smalls->CreateObject();
    obj->LoadFromStream(&s);
    Store->Add(obj, 0);
    return obj;
  };
  // Connect runs in the order self, a, b. The self link and the loop a → b → a must each end with
  // some object hanging on nothing.
  TvxObject* self = load(0x0041, 0x0041, 3);
  TvxObject* a = load(0x0042, 0x0043, 10);
  TvxObject* b = load(0x0043, 0x0042, 20);
  for (TvxObject* obj : {self, a, b}) obj->Connect(Store);

  EXPECT_EQ(self->GetMaster(), self);
  EXPECT_EQ(self->GetPos(), (TCoordPnt{3, 7}));
  // Of the two, the one connected last closes the loop and lets go.
  EXPECT_EQ(a->GetMaster(), b);
  EXPECT_EQ(b->GetMaster(), b);
  EXPECT_EQ(b->GetPos(), (TCoordPnt{20, 7}));
  // b is free at its own offsets (20, 7), and a follows it: (20 + 10, 7 + 7) = (30, 14).
  EXPECT_EQ(a->GetPos(), (TCoordPnt{30, 14}));
  for (TvxObject* obj : {self, a, b}) {
    EXPECT_FALSE(obj->State.Contains(isConnect));
    EXPECT_NO_THROW(obj->GetMaxLimits());
  }
}

// ---------------------------------------------------------------------------
// Primitives

TEST_F(PersistTest, RegisterDataCopiesRawBytes) {
  // RegisterData writes or reads the bytes as they are, with no length prefix, so five bytes in
  // give five bytes out.
  std::uint8_t out[5] = {1, 2, 3, 4, 5};
  TMemoryStream s;
  TvxObject::RegisterData(&s, out, 5, pstSave);
  EXPECT_EQ(Contents(s), (Bytes{1, 2, 3, 4, 5}));
  std::uint8_t in[5] = {};
  s.SetPosition(0);
  TvxObject::RegisterData(&s, in, 5, pstLoad);
  EXPECT_EQ(std::memcmp(in, out, 5), 0);
  // From offset 1 only four bytes remain, so the five-byte paste read fails before anything is
  // copied into keep.
  s.SetPosition(1);
  std::uint8_t keep[5] = {9, 9, 9, 9, 9};
  EXPECT_THROW(TvxObject::RegisterData(&s, keep, 5, pstPaste), vx::plat::EReadError);
  EXPECT_EQ(keep[0], 9);
  TvxObject::RegisterData(nullptr, keep, 5, pstConnect);  // the connect modes touch nothing
}

// A string is written as a 32-bit count of UTF-16 units followed by the units, low byte first.
// "abc" takes 4 + 6 bytes, and an empty string only the four-byte zero count.
TEST_F(PersistTest, RegisterStringLayoutsAndHostileLengths) {
  vx::plat::String text = u"abc";
  TMemoryStream s;
  TvxObject::RegisterString(&s, text, pstSave);
  EXPECT_EQ(Contents(s), (Bytes{3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}));
  vx::plat::String empty;
  TMemoryStream e;
  TvxObject::RegisterString(&e, empty, pstCopy);
  EXPECT_EQ(Contents(e), (Bytes{0, 0, 0, 0}));

  // Old hosts wrote ANSI; pasting always reads UTF-16.
  WrittenUnderHost(0x08000000);
  TMemoryStream ansi;
  Fill(ansi, {3, 0, 0, 0, 'x', 0xE9, 'z'});
  vx::plat::String read;
  TvxObject::RegisterString(&ansi, read, pstLoad);
  EXPECT_EQ(read, u"x\u00E9z");
  s.SetPosition(0);
  TvxObject::RegisterString(&s, read, pstPaste);
  EXPECT_EQ(read, u"abc");

  // A count of 0x7FFFFFFF with only two bytes behind it must fail and leave the target string as
  // it was.
  WrittenUnderHost(HostVersionWritten);
  TMemoryStream hostile;
  Fill(hostile, Cat({Le32(0x7FFFFFFF), {'a', 0}}));
  vx::plat::String kept = u"kept";
  EXPECT_THROW(TvxObject::RegisterString(&hostile, kept, pstLoad), vx::plat::EReadError);
  EXPECT_EQ(kept, u"kept");
}

// RegisterPChar writes the 32-bit count without the terminator, then the units and a zero
// terminator. "hi" takes 4 + 4 + 2 bytes. A null pointer and an empty string both write only a
// zero count, with no terminator.
TEST_F(PersistTest, RegisterPCharLayoutsAndHostileCounts) {
  char16_t* none = nullptr;
  TMemoryStream n;
  TvxObject::RegisterPChar(&n, none, pstSave);
  EXPECT_EQ(Contents(n), (Bytes{0, 0, 0, 0}));

  char16_t* empty = new char16_t[1]{0};
  TMemoryStream e;
  TvxObject::RegisterPChar(&e, empty, pstSave);
  EXPECT_EQ(Contents(e), (Bytes{0, 0, 0, 0}));  // like none, so readers stay in step
  delete[] empty;

  char16_t* text = new char16_t[3]{u'h', u'i', 0};
  TMemoryStream s;
  TvxObject::RegisterPChar(&s, text, pstSave);
  EXPECT_EQ(Contents(s), (Bytes{2, 0, 0, 0, 'h', 0, 'i', 0, 0, 0}));

  // A zero count leaves the target as it is, not nil.
  n.SetPosition(0);
  // The stream n holds a zero count. Loading it leaves text pointing at "hi" rather than clearing
  // or freeing it.
  TvxObject::RegisterPChar(&n, text, pstLoad);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"hi");

  char16_t* read = nullptr;
  s.SetPosition(0);
  // Paste allocates a buffer for a null target. Remaining() == 0 shows it also consumed the
  // terminator. The test frees the results with delete[].
  TvxObject::RegisterPChar(&s, read, pstPaste);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::u16string(read), u"hi");
  EXPECT_EQ(s.Remaining(), 0);

  // Under the older host version the units are single bytes and so is the terminator, hence 4 + 2
  // + 1 bytes in all, with 0xFC read as U+00FC.
  WrittenUnderHost(0x08000000);
  TMemoryStream ansi;
  Fill(ansi, {2, 0, 0, 0, 'o', 0xFC, 0});
  TvxObject::RegisterPChar(&ansi, read, pstLoad);
  EXPECT_EQ(std::u16string(read), u"o\u00FC");
  EXPECT_EQ(ansi.Remaining(), 0);
  WrittenUnderHost(HostVersionWritten);

  TMemoryStream hostile;
  // An oversized count must fail before the pointer is replaced.
  Fill(hostile, Cat({Le32(0x7FFFFFFF), {'a', 0, 0, 0}}));
  char16_t* before = read;
  EXPECT_THROW(TvxObject::RegisterPChar(&hostile, read, pstLoad), vx::plat::EReadError);
  EXPECT_EQ(read, before);
  delete[] read;
  delete[] text;
}

// Font layout: colour, height -13 (both 32-bit), then one byte each for pitch (fpFixed = 2), style
// (bold and underline = 5) and charset, five zero bytes, the 32-bit name length 5, and "Arial" in
// UTF-16.
TEST_F(PersistTest, RegisterFontPenAndBrushLayouts) {
  vx::plat::TFont font;
  font.SetColor(0x00112233);
  font.SetHeight(-13);
  font.SetPitch(vx::plat::fpFixed);
  font.SetStyle(vx::plat::TFontStyles{vx::plat::fsBold, vx::plat::fsUnderline});
  font.SetCharset(0);
  font.SetName(u"Arial");
  TMemoryStream fs;
  TvxObject::RegisterFont(&fs, font, pstSave);
  EXPECT_EQ(Contents(fs), Cat({Le32(0x00112233), Le32(std::uint32_t(-13)), {2, 5, 0}, Bytes(5, 0), Le32(5),
                              {'A', 0, 'r', 0, 'i', 0, 'a', 0, 'l', 0}}));
  vx::plat::TFont back;
  fs.SetPosition(0);
  TvxObject::RegisterFont(&fs, back, pstLoad);
  EXPECT_EQ(back.GetName(), u"Arial");
  EXPECT_EQ(back.GetColor(), 0x00112233);
  EXPECT_EQ(back.GetHeight(), -13);
  EXPECT_EQ(back.GetPitch(), vx::plat::fpFixed);
  EXPECT_EQ(back.GetStyle().Bits(), 5);

  vx::plat::TPen pen;
  pen.SetColor(0x0000FF);
  pen.SetMode(vx::plat::pmNotXor);
  pen.SetStyle(vx::plat::psDot);
  pen.SetWidth(3);
  TMemoryStream ps;
  // Pen layout: the 32-bit colour 0xFF, one byte for the mode (pmNotXor = 15), one for the style
  // (psDot = 2), two zero bytes, and the 32-bit width 3. Copy writes it and paste reads it back.
  TvxObject::RegisterPen(&ps, pen, pstCopy);
  EXPECT_EQ(Contents(ps), (Bytes{0xFF, 0, 0, 0, 15, 2, 0, 0, 3, 0, 0, 0}));
  vx::plat::TPen penBack;
  ps.SetPosition(0);
  TvxObject::RegisterPen(&ps, penBack, pstPaste);
  EXPECT_EQ(penBack.GetMode(), vx::plat::pmNotXor);
  EXPECT_EQ(penBack.GetStyle(), vx::plat::psDot);
  EXPECT_EQ(penBack.GetWidth(), 3);

  vx::plat::TBrush brush;
  brush.SetColor(0x00FF00);
  brush.SetStyle(vx::plat::bsCross);
  TMemoryStream bs;
  // Brush layout: the 32-bit colour 0x00FF00 and the 32-bit style, bsCross = 6.
  TvxObject::RegisterBrush(&bs, brush, pstSave);
  EXPECT_EQ(Contents(bs), (Bytes{0, 0xFF, 0, 0, 6, 0, 0, 0}));
  vx::plat::TBrush brushBack;
  bs.SetPosition(0);
  TvxObject::RegisterBrush(&bs, brushBack, pstLoad);
  EXPECT_EQ(brushBack.GetColor(), 0x00FF00);
  EXPECT_EQ(brushBack.GetStyle(), vx::plat::bsCross);
}

// Mode 16 and style 9 lie past the pen's enumerations, brush style 8 past the brush's, and pitch 3
// past the font's. Each must raise EReadError while the object keeps its defaults: black 1-wide
// pen, white brush, Tahoma font.
TEST_F(PersistTest, OutOfRangeOrdinalsAreRefusedWithoutChanges) {
  vx::plat::TPen pen;
  TMemoryStream s;
  Fill(s, {0xFF, 0, 0, 0, 16, 0, 0, 0, 3, 0, 0, 0});
  EXPECT_THROW(TvxObject::RegisterPen(&s, pen, pstLoad), vx::plat::EReadError);
  Fill(s, {0xFF, 0, 0, 0, 4, 9, 0, 0, 3, 0, 0, 0});
  EXPECT_THROW(TvxObject::RegisterPen(&s, pen, pstLoad), vx::plat::EReadError);
  EXPECT_EQ(pen.GetColor(), vx::plat::clBlack);
  EXPECT_EQ(pen.GetWidth(), 1);

  vx::plat::TBrush brush;
  Fill(s, {0, 0, 0, 0, 8, 0, 0, 0});
  EXPECT_THROW(TvxObject::RegisterBrush(&s, brush, pstLoad), vx::plat::EReadError);
  EXPECT_EQ(brush.GetColor(), vx::plat::clWhite);

  vx::plat::TFont font;
  Fill(s, Cat({Le32(1), Le32(2), {3, 0, 0}, Bytes(5, 0), Le32(0)}));
  EXPECT_THROW(TvxObject::RegisterFont(&s, font, pstLoad), vx::plat::EReadError);
  EXPECT_EQ(font.GetName(), u"Tahoma");
  // Fifteen bytes stop one short of the font's 16 fixed bytes before the name length, so the read
  // fails and the height stays -11.
  Fill(s, Bytes(15, 0));
  EXPECT_THROW(TvxObject::RegisterFont(&s, font, pstLoad), vx::plat::EReadError);
  EXPECT_EQ(font.GetHeight(), -11);
}

// A 4 x 4 red icon.
vx::plat::imaging::IconFile SmallIcon() {
  // The mask holds one zero byte for each of the 16 pixels.
  vx::plat::imaging::IconFile file;
  vx::plat::imaging::IconImage image;
  image.Color = vx::plat::imaging::Image(4, 4, vx::plat::imaging::MakePixel(255, 0, 0));
  image.Mask.assign(16, 0);
  image.BitDepth = 24;
  file.Images.push_back(image);
  return file;
}

// A picture starts with a 16-bit kind: 1 bitmap, 2 icon, 3 metafile. The sentinel written after it
// checks that loading stops exactly at the end of the picture for every kind.
TEST_F(PersistTest, RegisterPictureKeepsKindAndImage) {
  vx::plat::TBitmap bitmap(3, 2);
  bitmap.SetPixel(1, 1, 0x00345678);
  vx::plat::TIcon icon;
  icon.SetIconFile(SmallIcon());
  vx::plat::TMetafile metafile;
  {
    vx::plat::TMetafileCanvas canvas(&metafile, nullptr);
    canvas.Rectangle(0, 0, 10, 10);
  }
  ASSERT_FALSE(metafile.GetEmpty());

  struct Case {
    vx::plat::TGraphic* Graphic;
    std::uint16_t Kind;
  };
  for (const Case& c : {Case{&bitmap, 1}, Case{&icon, 2}, Case{&metafile, 3}}) {
    vx::plat::TPicture picture;
    picture.SetGraphic(c.Graphic);
    TMemoryStream s;
    TvxObject::RegisterPicture(&s, picture, pstSave);
    s.WriteValue<std::uint32_t>(0x77777777);
    const Bytes& b = s.Bytes();
    EXPECT_EQ(b[0] | (b[1] << 8), c.Kind);
    // Only a metafile carries a 32-bit length after its kind. It counts all that follows except
    // the four sentinel bytes: size - 2 - 4 - 4.
    if (c.Kind == 3) {
      const std::uint32_t length = b[2] | (b[3] << 8) | (b[4] << 16) | (std::uint32_t(b[5]) << 24);
      EXPECT_EQ(length, b.size() - 6 - 4);
    }

    vx::plat::TPicture back;
    s.SetPosition(0);
    TvxObject::RegisterPicture(&s, back, pstLoad);
    EXPECT_EQ(s.ReadValue<std::uint32_t>(), 0x77777777u) << "kind " << c.Kind;
    ASSERT_TRUE(back.HasGraphic());
    EXPECT_EQ(&back.GetGraphic()->ClassType(), &c.Graphic->ClassType());
    EXPECT_EQ(back.GetWidth(), c.Graphic->GetWidth());
    if (c.Kind == 1) {
      EXPECT_EQ(static_cast<vx::plat::TBitmap*>(back.GetGraphic())->GetPixel(1, 1), 0x00345678);
    }
  }
}

// Each damaged input below must raise a platform exception and leave the 3-pixel-wide bitmap in
// place.
TEST_F(PersistTest, DamagedPicturesRaiseAndLeaveThePictureAlone) {
  vx::plat::TBitmap bitmap(3, 2);
  vx::plat::TPicture picture;
  picture.SetGraphic(&bitmap);
  const Bytes damaged[] = {
      Le16(9),                                  // unknown kind
      Cat({Le16(1), {'B', 'M', 1, 2, 3}}),      // a bitmap cut short
      Cat({Le16(2), Bytes(6, 0xEE)}),           // not an icon
      Cat({Le16(3), Le32(0x7FFFFFFF), {1, 2}}), // a metafile longer than the data
      Cat({Le16(3), Le32(std::uint32_t(-4))}),  // a negative length
      Cat({Le16(3), Le32(4), {1, 2, 3, 4}}),    // not a metafile
      Bytes{3},                                 // no kind
  };
  for (const Bytes& d : damaged) {
    TMemoryStream s;
    Fill(s, d);
    EXPECT_THROW(TvxObject::RegisterPicture(&s, picture, pstLoad), vx::plat::Exception);
    ASSERT_TRUE(picture.HasGraphic());
    EXPECT_TRUE(picture.GetGraphic()->Is<vx::plat::TBitmap>());
    EXPECT_EQ(picture.GetWidth(), 3);
  }
  // Of these, an unknown kind is reported specifically as EInvalidGraphic, and so is saving a
  // picture that holds no graphic.
  TMemoryStream s;
  Fill(s, Le16(9));
  EXPECT_THROW(TvxObject::RegisterPicture(&s, picture, pstLoad), vx::plat::EInvalidGraphic);

  vx::plat::TPicture none;
  TMemoryStream out;
  EXPECT_THROW(TvxObject::RegisterPicture(&out, none, pstSave), vx::plat::EInvalidGraphic);
}

// A link is eight bytes: the target's class number, its object number, and four zero bytes. A null
// link is eight zeros and reads back as null, without setting isConnect.
TEST_F(PersistTest, RegisterLinkWritesIdentitiesAndResolvesThem) {
  TRectObj* target = Add(Rects, 10, 20);
  TRectObj* holder = Add(Smalls, 0, 0);
  TPos link;
  TMemoryStream nil;
  holder->RegisterLink(&nil, link, pstSave);
  EXPECT_EQ(Contents(nil), Bytes(8, 0));
  nil.SetPosition(0);
  holder->RegisterLink(&nil, link, pstLoad);
  EXPECT_EQ(link.ConObj, nullptr);
  EXPECT_FALSE(holder->State.Contains(isConnect));

  link.ConObj = target;
  TMemoryStream s;
  holder->RegisterLink(&s, link, pstCopy);
  EXPECT_EQ(Contents(s), Cat({Le16(std::uint16_t(target->ClassNr())), Le16(target->GetObjID()), Bytes(4, 0)}));

  TPos read;
  s.SetPosition(0);
  // Loading only records the identity and raises isConnect on the holder. The pstConnect pass with
  // no stream resolves it to target and clears the flag.
  holder->RegisterLink(&s, read, pstLoad);
  EXPECT_TRUE(holder->State.Contains(isConnect));
  EXPECT_EQ(read.ConObj, nullptr);
  holder->RegisterLink(nullptr, read, pstConnect);
  EXPECT_EQ(read.ConObj, target);
  EXPECT_FALSE(holder->State.Contains(isConnect));

  // A target that no longer exists gives no object.
  TPos missing;
  // The unknown number 999 resolves to null and still clears isConnect.
  missing.Con = TContype{static_cast<std::int16_t>(target->ClassNr()), 999, 0};
  holder->State.Include(isConnect);
  holder->RegisterLink(nullptr, missing, pstConnect);
  EXPECT_EQ(missing.ConObj, nullptr);
  EXPECT_FALSE(holder->State.Contains(isConnect));

  // After a paste, a target that was not pasted marks the holder deleted.
  vx::TRecordList table(6);
  PasteTable = &table;
  TPos notPasted;
  notPasted.Con = TContype{static_cast<std::int16_t>(target->ClassNr()), target->GetObjID(), 0};
  holder->RegisterLink(nullptr, notPasted, pstConnectCopy);
  EXPECT_EQ(notPasted.ConObj, nullptr);
  EXPECT_TRUE(holder->State.Contains(isDeleted));
}

// Saving through RegisterObject writes the whole record, creator number included, exactly as
// SaveToStream does.
TEST_F(PersistTest, RegisterObjectWritesTheWholeRecordAndSkipsTheCreatorNumberOnReading) {
  TRectObj* source = Add(Rects, 10, 20);
  TMemoryStream direct, viaPrimitive;
  source->SaveToStream(&direct);
  TvxObject::RegisterObject(&viaPrimitive, source, pstSave);
  EXPECT_EQ(Contents(viaPrimitive), Contents(direct));

  auto obj = Fresh(Rects);
  viaPrimitive.SetPosition(0);
  // Reading starts at offset 0 and consumes the stream completely, so RegisterObject reads past
  // the creator number itself. LoadFromStream, by contrast, is called at offset 2.
  TvxObject::RegisterObject(&viaPrimitive, obj.get(), pstLoad);
  EXPECT_EQ(viaPrimitive.Remaining(), 0);
  EXPECT_EQ(obj->GetPos(), (TCoordPnt{10, 20}));
  EXPECT_EQ(obj->GetObjID(), source->GetObjID());
}

}  // namespace
}  // namespace vx::testing
