// TvxLayer: an owning object list with limits, a name, visibility and its
// record in drawing files.
#include "store/layer.h"

#include <algorithm>
#include <memory>

#include "foundation/vxprocs.h"
#include "objects/vxobject.h"
#include "platform/controls/menus.h"
#include "store/datamod.h"
#include "store/file_header.h"
#include "store/progress.h"
#include "store/spatial_index.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx {

VX_DEFINE_CLASS(TvxLayer, TCapList)

namespace {

// The 16-bit value that closes a layer record; as Int16 it is -32767, which
// no creator number takes.
constexpr std::uint16_t LayerEndMark = 0x8001;

std::int32_t ZOrderOf(const TvxObject* Obj) { return Obj->Tool()->FGenerator->FzOrder; }

// Tells the active mapping that the drawing's extent grew, so the draw box
// recomputes its scroll range.
void NoteNewLimits() {
  if (ActScaleSet) ActScaleSet->State.Include(scNewLimits);
}

// The stream must still hold Bytes; otherwise the record is cut off and the
// load ends with the silent abort.
void RequireBytes(vx::plat::TStream& Stream, std::int64_t Bytes) {
  if (Bytes < 0 || Stream.Remaining() < Bytes) vx::plat::Abort();
}

// A creator number or end mark: 16 bits from format 2.0.9.0 on, before that
// 32 bits of which the low 16 count.
std::uint16_t ReadCreatorNumber(vx::plat::TStream& Stream) {
  if (vxFileVersionSince(0x2090)) {
    RequireBytes(Stream, 2);
    return Stream.ReadValue<std::uint16_t>();
  }
  RequireBytes(Stream, 4);
  return static_cast<std::uint16_t>(Stream.ReadValue<std::int32_t>() & 0xFFFF);
}

}  // namespace

TvxLayer::TvxLayer(const vx::plat::String& Name, std::int32_t Capacity) {
  SetName(Name);
  SetCapacity(std::clamp(Capacity, 0, MaxListSize));
  State = TListState{lsZOrder};
}

TvxLayer::~TvxLayer() {
  delete[] FName;
  FName = nullptr;
  FreeAll();
}

void TvxLayer::FreeAll() {
  if (FIndex) FIndex->Invalidate();
  for (std::int32_t i = 0; i < Count(); ++i) delete GetItems(i);
}

std::int32_t TvxLayer::Add(TvxObject* Obj) {
  const std::int32_t index = TCapList::Add(Obj);
  if (index >= 0) CheckLimits(Obj);
  return index;
}

vx::plat::String TvxLayer::GetName() const { return FName ? vx::plat::String(FName) : vx::plat::String(); }

void TvxLayer::SetName(const vx::plat::String& S) {
  delete[] FName;
  FName = nullptr;
  if (S.empty()) return;
  FName = new char16_t[S.size() + 1];
  std::copy(S.begin(), S.end(), FName);
  FName[S.size()] = u'\0';
}

void TvxLayer::SetVisible(bool Value) {
  if (Value)
    State.Exclude(lsHidden);
  else
    State.Include(lsHidden);
  Pack();
  Invalidate();
}

void TvxLayer::Switch(vx::plat::TObject* Sender) {
  SetVisible(!GetVisible());
  if (auto* item = dynamic_cast<vx::plat::TMenuItem*>(Sender)) item->SetChecked(GetVisible());
}

void TvxLayer::Invalidate() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    TvxObject* obj = GetItems(i);
    if (!obj) continue;
    TCustomDrawBox* box = obj->Tool()->DrawForm();
    TvxDataMod* store = box ? box->DataModule() : nullptr;
    if (!store) return;
    store->RestoreRect() = GetLimits();
    store->InvalidateRestoreRect();
    return;
  }
}

void TvxLayer::InitLimits() {
  State.Include(lsNewLimits);
  FminX = FminY = EmptyMin;
  FmaxX = FmaxY = EmptyMax;
}

void TvxLayer::RecalcLimits() {
  InitLimits();
  for (std::int32_t i = 0; i < Count(); ++i)
    if (TvxObject* obj = GetItems(i)) CheckLimits(obj);
  State.Exclude(lsNewLimits);
}

void TvxLayer::CheckLimits(TvxObject* Obj) {
  if (Obj->State.Contains(isConnect)) return;
  const TLimRec r = Obj->GetMaxLimits();
  // Values at the Int32 ends count as undefined and never become limits.
  if (!Obj->State.Contains(isNoHorzLimit)) {
    if (r.Xmax > FmaxX && r.Xmax < EmptyMin) {
      FmaxX = r.Xmax;
      NoteNewLimits();
    }
    if (r.Xmin < FminX && r.Xmin > EmptyMax) {
      FminX = r.Xmin;
      NoteNewLimits();
    }
  }
  if (!Obj->State.Contains(isNoVertLimit)) {
    if (r.Ymax > FmaxY && r.Ymax < EmptyMin) {
      FmaxY = r.Ymax;
      NoteNewLimits();
    }
    if (r.Ymin < FminY && r.Ymin > EmptyMax) {
      FminY = r.Ymin;
      NoteNewLimits();
    }
  }
}

bool TvxLayer::IsOutsideLimits(TvxObject* Obj, bool Inclusive) {
  const TLimRec r = Obj->GetMaxLimits();
  if (Inclusive) return r.Xmax > FmaxX || r.Xmin < FminX || r.Ymax > FmaxY || r.Ymin < FminY;
  return r.Xmax >= FmaxX || r.Xmin <= FminX || r.Ymax >= FmaxY || r.Ymin <= FminY;
}

std::int32_t TvxLayer::BringToFront(TvxObject* Obj, bool UseZOrder) {
  if (Remove(Obj) < 0) return -1;
  std::int32_t index;
  if (UseZOrder) {
    index = Add(Obj);
  } else {
    const bool zOrdered = State.Contains(lsZOrder);
    State.Exclude(lsZOrder);
    index = Add(Obj);
    if (zOrdered) State.Include(lsZOrder);
  }
  Obj->Invalidate();
  return index;
}

std::int32_t TvxLayer::SendToBack(TvxObject* Obj, bool UseZOrder) {
  if (Remove(Obj) < 0) return -1;
  std::int32_t index = 0;
  if (UseZOrder) {
    // As far back as z-order allows: right after the last object whose
    // z-order is greater.
    const std::int32_t z = ZOrderOf(Obj);
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
      const TvxObject* other = GetItems(i);
      if (other && ZOrderOf(other) > z) {
        index = i + 1;
        break;
      }
    }
  }
  Insert(index, Obj);
  Obj->Invalidate();
  return index;
}

void TvxLayer::DeleteObjects() {
  for (std::int32_t i = 0; i < Count(); ++i) {
    TvxObject* obj = GetItems(i);
    if (!obj) continue;
    if (obj->State.Contains(isDeleted)) {
      SetItems(i, nullptr);
      delete obj;
    } else {
      CheckLimits(obj);
    }
  }
  Pack();
}

void TvxLayer::SaveToStream(vx::plat::TStream* Stream) {
  const vx::plat::String name = GetName();
  const auto length = static_cast<std::int32_t>(name.size());
  Stream->WriteValue<std::int32_t>(length);
  if (length > 0) {
    // The name with its terminating zero, as the block in memory holds it.
    Stream->WriteBuffer(name.c_str(), (std::int64_t{length} + 1) * 2);
    InfoMessage(icLayerName, name);
  }
  Pack();
  InfoMessage(icLayerCount, Count());
  for (std::int32_t i = 0; i < Count() && !Userbreak; ++i) {
    TvxObject* obj = GetItems(i);
    if (!obj->Tool()->FGenerator->FRTOptions.Contains(roDontSave)) obj->Persist(Stream, pstSave);
    InfoCount(std::int64_t{i} + 1);
  }
  Stream->WriteValue<std::uint16_t>(LayerEndMark);
}

void TvxLayer::AllObjects(TAllObjectsProc Proc, void* Params) {
  if (!State.Contains(lsNewLimits)) {
    TCapList::AllObjects(Proc, Params);
  } else {
    for (std::int32_t i = 0; i < Count(); ++i) {
      TvxObject* obj = GetItems(i);
      if (!obj) continue;
      Proc(obj, Params);
      // The procedure may have taken the entry out.
      if (i < Count())
        if (TvxObject* still = GetItems(i)) CheckLimits(still);
    }
    Pack();
  }
  State.Exclude(lsNewLimits);
}

void TvxLayer::AllObjectsBack(TAllObjectsProc Proc, void* Params) {
  if (!State.Contains(lsNewLimits)) {
    TCapList::AllObjectsBack(Proc, Params);
  } else {
    for (std::int32_t i = Count() - 1; i >= 0; --i) {
      if (i >= Count()) continue;
      TvxObject* obj = GetItems(i);
      if (!obj) continue;
      Proc(obj, Params);
      if (i < Count())
        if (TvxObject* still = GetItems(i)) CheckLimits(still);
    }
  }
  State.Exclude(lsNewLimits);
}

void TvxLayer::Notify(void* Ptr, vx::plat::TListNotification Action) {
  TCapList::Notify(Ptr, Action);
  if (!FIndex) return;
  if (Action == vx::plat::lnAdded && Count() > 0 && Get(Count() - 1) == Ptr)
    FIndex->Appended(Count() - 1);
  else
    FIndex->Invalidate();
}

bool TvxLayer::CandidatesIn(std::span<const TLimRec> Areas, std::vector<std::int32_t>& Out) {
  if (!FIndex) FIndex = std::make_unique<TSpatialIndex>();
  return FIndex->Candidates(*this, Areas, Out);
}

std::size_t TvxLayer::IndexHeapBytes() const { return FIndex ? FIndex->HeapBytes() : 0; }

std::int32_t TvxLayer::FirstIndexIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) {
  if (Count() == 0) return -1;
  std::vector<std::int32_t> candidates;
  if (!CandidatesIn(Area, candidates)) return FirstIndexWith(Func, Params);
  // As FirstIndexWith: from the start index to the end, then wrapping round.
  const std::int32_t start = std::min(FStartIndex, Count());
  auto test = [&](std::int32_t i) {
    TvxObject* obj = i < Count() ? GetItems(i) : nullptr;
    return obj && Func(obj, Params);
  };
  const auto split = std::lower_bound(candidates.begin(), candidates.end(), start);
  auto hit = std::find_if(split, candidates.end(), test);
  if (hit != candidates.end()) return *hit;
  if (FStartIndex < 1) return -1;
  FStartIndex = 0;
  hit = std::find_if(candidates.begin(), split, test);
  return hit != split ? *hit : -1;
}

std::int32_t TvxLayer::LastIndexIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) {
  if (Count() == 0) return -1;
  std::vector<std::int32_t> candidates;
  if (!CandidatesIn(Area, candidates)) return LastIndexWith(Func, Params);
  // As LastIndexWith: down from just below the start index, then from the end.
  const std::int32_t s = FStartIndex >= 1 ? std::min(FStartIndex, Count()) : Count();
  auto test = [&](std::int32_t i) {
    TvxObject* obj = i < Count() ? GetItems(i) : nullptr;
    return obj && Func(obj, Params);
  };
  const auto split = std::lower_bound(candidates.begin(), candidates.end(), s);
  for (auto it = split; it != candidates.begin();)
    if (test(*--it)) return *it;
  if (FStartIndex < 1) return -1;
  FStartIndex = 0;
  for (auto it = candidates.end(); it != split;)
    if (test(*--it)) return *it;
  return -1;
}

void TvxLayer::AllObjectsIn(std::span<const TLimRec> Areas, TAllObjectsProc Proc, void* Params) {
  std::vector<std::int32_t> candidates;
  // A pass after InitLimits rebuilds the limits from every object: walk them all.
  if (State.Contains(lsNewLimits) || !CandidatesIn(Areas, candidates)) {
    AllObjects(Proc, Params);
    return;
  }
  // Candidates lie scattered over the list and the heap: the objects a few
  // steps ahead are fetched while this one is painted.
  constexpr std::size_t ahead = 8;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (k + ahead < candidates.size() && candidates[k + ahead] < Count())
      __builtin_prefetch(GetItems(candidates[k + ahead]));
    const std::int32_t i = candidates[k];
    if (i < Count())
      if (TvxObject* obj = GetItems(i)) Proc(obj, Params);
  }
}

void TvxLayer::LoadFromStream(vx::plat::TStream* Stream, vx::plat::TComponent* Owner) {
  if (vxFileVersionSince(0x2004)) ReadName(*Stream);
  std::uint16_t number = ReadCreatorNumber(*Stream);
  while (number != LayerEndMark) {
    if (Stream->Remaining() <= 0) vx::plat::Abort();
    const auto id = static_cast<std::int16_t>(MapCreatorNumber(static_cast<std::int16_t>(number)));
    TvxCreator* creator = Owner ? FindCreator(Owner, id) : nullptr;
    if (!creator) vx::plat::Abort();
    std::unique_ptr<TvxObject> obj(creator->CreateObject());
    if (!obj) vx::plat::Abort();
    obj->Persist(Stream, pstLoad);
    TList::Add(obj.get());
    obj.release();
    InfoCount(Stream->GetPosition());
    number = ReadCreatorNumber(*Stream);
  }
}

void TvxLayer::ReadName(vx::plat::TStream& Stream) {
  RequireBytes(Stream, 4);
  const std::int32_t length = Stream.ReadValue<std::int32_t>();
  if (length <= 0) return;
  const bool ansi = bdsFileVersionBefore(UnicodeHostVersion);
  // The stored name and its terminator must be there before the block is made.
  const std::int64_t characters = std::int64_t{length} + 1;
  RequireBytes(Stream, ansi ? characters : characters * 2);
  std::unique_ptr<char16_t[]> block(new char16_t[static_cast<std::size_t>(characters)]);
  if (ansi) {
    StreamReadAnsiString(Stream, block.get(), length);
  } else {
    Stream.ReadBuffer(block.get(), characters * 2);
    block[static_cast<std::size_t>(length)] = u'\0';  // whatever the stored terminator held
  }
  delete[] FName;
  FName = block.release();
}

}  // namespace vx
