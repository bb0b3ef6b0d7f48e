// TCapList: an ordered list of drawing objects. List order is painting
// order: index 0 is painted first and lies at the back. It inserts by the
// creators' z-order, searches circularly from a start index, iterates with
// callbacks and writes its objects to a stream. It owns nothing; TvxLayer
// (store/layer.h) is the owning variant.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "foundation/vxtypes.h"
#include "platform/core/list.h"
#include "platform/core/set.h"
#include "platform/core/stream.h"

namespace vx {

// A set of objects asked "is this one of them?" in constant time.
using TObjectSet = std::unordered_set<const TvxObject*>;

// Flags of an object list (one byte, bit = ordinal).
enum TListStateItem : std::uint8_t {
  lsZOrder,      // Add inserts by the creator's z-order instead of appending
  lsModified,    // declared for hosts; the library neither sets nor tests it
  lsNewLimits,   // limits were reset; the next AllObjects / AllObjectsBack rebuilds them
  lsHidden,      // the layer is invisible
  lsDontSave,    // the layer module skips this layer when saving
  lsDontRemove,  // the layer module refuses to remove this layer
};
using TListState = vx::plat::TSet<TListStateItem, std::uint8_t, lsDontRemove>;

class TCapList : public vx::plat::TList {
  VX_DECLARE_CLASS(TCapList)
public:
  TCapList() = default;

  // Entry Index (nullptr between a deletion and the next Pack); an index
  // outside 0..Count-1 raises the list-index error.
  TvxObject* GetItems(std::int32_t Index) const { return static_cast<TvxObject*>(Get(Index)); }
  void SetItems(std::int32_t Index, TvxObject* Obj) { Put(Index, Obj); }
  TvxObject* operator[](std::int32_t Index) const { return GetItems(Index); }

  // Appends Obj, or with lsZOrder inserts it at FindZIndex of its creator's
  // non-zero z-order (in front of equal or greater z-orders). Returns the index.
  std::int32_t Add(TvxObject* Obj);
  // The first index whose creator z-order is less than Z; Count when none.
  std::int32_t FindZIndex(std::int32_t Z) const;
  // Where the next circular search starts; a value outside 0..Count-1 sets 0.
  void SetStartIndex(std::int32_t Value);
  std::int32_t StartIndex() const { return FStartIndex; }

  // Circular searches: forward from the start index, wrapping round to 0,
  // or backward from just below it, wrapping round to the end; nil entries
  // are skipped and every index is tested once; nullptr or -1 when nothing
  // matches. FirstObjectWith always resets the start index to 0, the other
  // three only when they wrapped round.
  TvxObject* FirstObjectWith(TFirstObjectFunc Func, void* Params);
  TvxObject* LastObjectWith(TFirstObjectFunc Func, void* Params);
  std::int32_t FirstIndexWith(TFirstObjectFunc Func, void* Params);
  std::int32_t LastIndexWith(TFirstObjectFunc Func, void* Params);

  // Takes every entry found in Objects out of the list in one pass, keeping
  // the order of the rest, and frees nothing; returns how many went.
  std::int32_t RemoveAll(const TObjectSet& Objects);
  // Writes every object whose creator lacks roDontSave with Persist(pstSave);
  // no count, no end mark (undo backups of moved objects use this).
  virtual void SaveToStream(vx::plat::TStream* Stream);
  // Calls Proc for every non-nil entry, back to front.
  virtual void AllObjects(TAllObjectsProc Proc, void* Params);
  // The same, front to back.
  virtual void AllObjectsBack(TAllObjectsProc Proc, void* Params);

  TListState State;

protected:
  std::int32_t FStartIndex = 0;
};

}  // namespace vx
