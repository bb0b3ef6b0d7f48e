// TvxLayer: an object list that owns its objects, keeps the limit rectangle
// of their outer limits, a name and a visibility flag, and reads and writes
// itself as one layer record of a drawing file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "store/caplist.h"

namespace vx {

class TSpatialIndex;

class TvxLayer : public TCapList {
public:
  // Class references of layers: Create(Name, Capacity) makes a layer of
  // exactly the referenced class (hosts derive their own layers).
  using TClassRef = vx::plat::TMetaClass<TvxLayer, const vx::plat::String&, std::int32_t>;
  using MetaClass = TClassRef;
  VX_DECLARE_CLASS(TvxLayer)

public:
  // An empty layer with empty limits, the given name and list capacity, and lsZOrder.
  TvxLayer(const vx::plat::String& Name, std::int32_t Capacity);
  // Frees every object, then the list.
  ~TvxLayer() override;

  // Frees every object; the entries stay in place for the caller to clear.
  void FreeAll();
  // TCapList::Add, then the limits grow by the object.
  std::int32_t Add(TvxObject* Obj);

  vx::plat::String GetName() const;
  void SetName(const vx::plat::String& S);
  bool GetVisible() const { return !State.Contains(lsHidden); }
  // Shows or hides the layer, packs it and repaints its area.
  void SetVisible(bool Value);
  // Toggles visibility; a menu item Sender gets the new state as its check mark.
  void Switch(vx::plat::TObject* Sender);
  // Repaints the layer's area through the store of its first object.
  void Invalidate();

  TLimRec GetLimits() const { return TLimRec{FminX, FminY, FmaxX, FmaxY}; }
  std::int32_t GetMaxX() const { return FmaxX; }
  std::int32_t GetminX() const { return FminX; }
  std::int32_t GetmaxY() const { return FmaxY; }
  std::int32_t GetminY() const { return FminY; }
  // Empty limits (2147483647 / -2147483647) and lsNewLimits.
  void InitLimits();
  // Rebuilds the limits from every object.
  void RecalcLimits();
  // Grows the limits by Obj's outer limits (objects being connected and
  // no-limit axes are left out).
  void CheckLimits(TvxObject* Obj);
  // Whether Obj sticks out of (Inclusive) or touches or sticks out of the limits.
  bool IsOutsideLimits(TvxObject* Obj, bool Inclusive);
  // Moves Obj to the front (of its z-order group with UseZOrder) / to the
  // back; -1 when Obj is not in the layer.
  std::int32_t BringToFront(TvxObject* Obj, bool UseZOrder);
  std::int32_t SendToBack(TvxObject* Obj, bool UseZOrder);
  // Frees the objects with isDeleted, grows the limits by the rest, packs.
  void DeleteObjects();

  // The layer record: name, object records, end mark 0x8001.
  void SaveToStream(vx::plat::TStream* Stream) override;
  // With lsNewLimits the pass also rebuilds the limits (and packs).
  void AllObjects(TAllObjectsProc Proc, void* Params) override;
  void AllObjectsBack(TAllObjectsProc Proc, void* Params) override;
  // The searches and the pass above, limited to the objects whose outer
  // limits meet Area (a spatial index finds them). Func and Proc must do
  // nothing with other objects (Found and CheckFrame reject them): the
  // answers, start-index updates included, are then those of the plain calls.
  std::int32_t FirstIndexIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params);
  std::int32_t LastIndexIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params);
  // The pass for the objects meeting any of Areas, each once, in list order.
  void AllObjectsIn(std::span<const TLimRec> Areas, TAllObjectsProc Proc, void* Params);
  void AllObjectsIn(const TLimRec& Area, TAllObjectsProc Proc, void* Params) {
    AllObjectsIn(std::span<const TLimRec>(&Area, 1), Proc, Params);
  }
  // Heap bytes of the spatial index (for the memory figures).
  std::size_t IndexHeapBytes() const;

  // Reads a layer record, creating each object through the creator found
  // among Owner's components; a truncated stream or an unknown creator
  // aborts silently (EAbort).
  virtual void LoadFromStream(vx::plat::TStream* Stream, vx::plat::TComponent* Owner);

  // Empty-limit values: the largest Int32 and -2147483647 (not the smallest Int32).
  static constexpr std::int32_t EmptyMin = 2147483647;
  static constexpr std::int32_t EmptyMax = -2147483647;

protected:
  // Keeps the spatial index in step: appends extend it, anything else renews it.
  void Notify(void* Ptr, vx::plat::TListNotification Action) override;
  // The ascending indices of the objects that may meet Area; false when the
  // plain walk is cheaper.
  bool CandidatesIn(std::span<const TLimRec> Areas, std::vector<std::int32_t>& Out);
  bool CandidatesIn(const TLimRec& Area, std::vector<std::int32_t>& Out) {
    return CandidatesIn(std::span<const TLimRec>(&Area, 1), Out);
  }

  // Reads the stored name into FName (UTF-16, or ANSI for old host
  // versions); a length beyond the stream's end aborts silently.
  void ReadName(vx::plat::TStream& Stream);

  std::int32_t FminX = EmptyMin;
  std::int32_t FminY = EmptyMin;
  std::int32_t FmaxX = EmptyMax;
  std::int32_t FmaxY = EmptyMax;
  char16_t* FName = nullptr;  // own heap block, zero-terminated, or nullptr
  std::unique_ptr<TSpatialIndex> FIndex;  // made by the first limited search
};

// The class reference a store creates its layers from (OnLayerSetClass may replace it).
using TLayerClass = const TvxLayer::TClassRef*;

}  // namespace vx
