// TCapList: z-ordered object lists with circular searches.
#include "store/caplist.h"

#include <algorithm>

#include "objects/vxobject.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx {

VX_DEFINE_CLASS(TCapList, vx::plat::TList)

namespace {

// The z-order of Obj's creator (every object has a creator and it a generator).
std::int32_t ZOrderOf(const TvxObject* Obj) { return Obj->Tool()->FGenerator->FzOrder; }

}  // namespace

std::int32_t TCapList::Add(TvxObject* Obj) {
  if (State.Contains(lsZOrder) && Count() > 0) {
    const std::int32_t z = ZOrderOf(Obj);
    if (z != 0) {
      const std::int32_t index = FindZIndex(z);
      Insert(index, Obj);
      return index;
    }
  }
  return TList::Add(Obj);
}

std::int32_t TCapList::RemoveAll(const TObjectSet& Objects) {
  if (Objects.empty()) return 0;
  std::int32_t removed = 0;
  for (std::int32_t i = 0; i < Count(); ++i) {
    TvxObject* obj = GetItems(i);
    if (obj && Objects.count(obj)) {
      SetItems(i, nullptr);
      ++removed;
    }
  }
  if (removed > 0) Pack();
  return removed;
}

std::int32_t TCapList::FindZIndex(std::int32_t Z) const {
  for (std::int32_t i = 0; i < Count(); ++i) {
    const TvxObject* obj = GetItems(i);
    if (obj && ZOrderOf(obj) < Z) return i;
  }
  return Count();
}

void TCapList::SetStartIndex(std::int32_t Value) {
  // A negative start would make the next search read outside the list.
  FStartIndex = (Value >= 0 && Value < Count()) ? Value : 0;
}

// Tests indices From, From+1, ... below To; -1 when nothing matches.
static std::int32_t ScanForward(const TCapList& L, std::int32_t From, std::int32_t To, const TFirstObjectFunc& Func,
                                void* Params) {
  for (std::int32_t i = From; i < To && i < L.Count(); ++i) {
    TvxObject* obj = L.GetItems(i);
    if (obj && Func(obj, Params)) return i;
  }
  return -1;
}

// Tests indices From, From-1, ... down to DownTo; -1 when nothing matches.
static std::int32_t ScanBackward(const TCapList& L, std::int32_t From, std::int32_t DownTo,
                                 const TFirstObjectFunc& Func, void* Params) {
  for (std::int32_t i = std::min(From, L.Count() - 1); i >= DownTo; --i) {
    TvxObject* obj = L.GetItems(i);
    if (obj && Func(obj, Params)) return i;
  }
  return -1;
}

std::int32_t TCapList::FirstIndexWith(TFirstObjectFunc Func, void* Params) {
  if (Count() == 0) return -1;
  // The start may lie beyond a list that shrank since it was set.
  const std::int32_t start = std::min(FStartIndex, Count());
  std::int32_t found = ScanForward(*this, start, Count(), Func, Params);
  if (found < 0 && FStartIndex >= 1) {
    found = ScanForward(*this, 0, start, Func, Params);
    FStartIndex = 0;
  }
  return found;
}

TvxObject* TCapList::FirstObjectWith(TFirstObjectFunc Func, void* Params) {
  if (Count() == 0) return nullptr;
  const std::int32_t found = FirstIndexWith(Func, Params);
  FStartIndex = 0;
  return found >= 0 ? GetItems(found) : nullptr;
}

std::int32_t TCapList::LastIndexWith(TFirstObjectFunc Func, void* Params) {
  if (Count() == 0) return -1;
  const std::int32_t s = FStartIndex >= 1 ? std::min(FStartIndex, Count()) : Count();
  std::int32_t found = ScanBackward(*this, s - 1, 0, Func, Params);
  if (found < 0 && FStartIndex >= 1) {
    found = ScanBackward(*this, Count() - 1, s, Func, Params);
    FStartIndex = 0;
  }
  return found;
}

TvxObject* TCapList::LastObjectWith(TFirstObjectFunc Func, void* Params) {
  const std::int32_t found = LastIndexWith(Func, Params);
  return found >= 0 ? GetItems(found) : nullptr;
}

void TCapList::SaveToStream(vx::plat::TStream* Stream) {
  AllObjects(
      [Stream](TvxObject* Obj, void*) {
        if (!Obj->Tool()->FGenerator->FRTOptions.Contains(roDontSave)) Obj->Persist(Stream, pstSave);
      },
      nullptr);
}

void TCapList::AllObjects(TAllObjectsProc Proc, void* Params) {
  // Count is read at every step: a procedure may take entries out.
  for (std::int32_t i = 0; i < Count(); ++i)
    if (TvxObject* obj = GetItems(i)) Proc(obj, Params);
}

void TCapList::AllObjectsBack(TAllObjectsProc Proc, void* Params) {
  for (std::int32_t i = Count() - 1; i >= 0; --i) {
    if (i >= Count()) continue;
    if (TvxObject* obj = GetItems(i)) Proc(obj, Params);
  }
}

}  // namespace vx
