// TvxDataModule: the single-list store. Every operation of TvxDataMod is
// delegated to its one layer; layer numbers are ignored and index results
// carry layer number 0.
#pragma once

#include <cstdint>

#include "platform/core/properties.h"
#include "store/datamod.h"

namespace vx {

class TvxDataModule : public TvxDataMod {
  VX_DECLARE_CLASS(TvxDataModule)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxDataModule>& r);
  explicit TvxDataModule(vx::plat::TComponent* AOwner);
  ~TvxDataModule() override;
  void Assign(const vx::plat::TPersistent* Source) override;

  std::int32_t GetMaxX() override;
  std::int32_t GetminX() override;
  std::int32_t GetmaxY() override;
  std::int32_t GetminY() override;
  TLimRec GetLimits() override;
  std::int32_t GetCount() override;
  // Frees every object, clears the selection and counters (their number
  // kept) and repaints the old drawing's area.
  void Clear() override;
  void CheckLinks(TInvolve Involve) override;
  void CheckLimits(TvxObject* Obj, bool Inclusive) override;
  // nullptr when Index >= count; the layer number is ignored.
  TvxObject* ObjectAt(std::int32_t Index, std::int32_t LayerNr) override;
  TObjIndex IndexOf(TvxObject* Obj) override;
  void AllObjects(TAllObjectsProc Proc, void* Params) override;
  void AllObjectsBack(TAllObjectsProc Proc, void* Params) override;
  TvxObject* FirstObjectWith(TFirstObjectFunc Func, void* Params) override;
  TvxObject* LastObjectWith(TFirstObjectFunc Func, void* Params) override;
  TObjIndex FirstIndexWith(TFirstObjectFunc Func, void* Params) override;
  TObjIndex LastIndexWith(TFirstObjectFunc Func, void* Params) override;
  TvxObject* FirstObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) override;
  TvxObject* LastObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) override;
  void AllObjectsInAny(std::span<const TLimRec> Areas, TAllObjectsProc Proc, void* Params) override;
  void InitLimits() override;
  void RecalcLimits() override;
  std::int32_t BringToFront(vx::plat::TObject* Obj, bool UseZOrder) override;
  std::int32_t SendToBack(vx::plat::TObject* Obj, bool UseZOrder) override;
  void Add(TvxObject* Obj, std::int32_t LayerNr) override;
  void Remove(TvxObject* Obj) override;
  void RemoveAll(const TObjectSet& Objects) override;
  void DeleteObjects() override;
  bool Empty() override;
  // Counter count, counters and the layer record.
  void SaveToStream(vx::plat::TStream* Stream) override;
  // Reads into a new layer that replaces the old one only on success; on
  // any failure the previous drawing, counters and selection stay as they
  // were and the load ends silently (false).
  bool LoadFromStream(vx::plat::TStream* Stream) override;

  // The rearmost object (lowest index) whose Found accepts the unit probe at (X, Y).
  TvxObject* FindAt(std::int32_t Reserved, std::int32_t X, std::int32_t Y);
  // Deletion callback: Obj->CanDelete().
  void SetDelFlags(TvxObject* Obj, void* Params);

  TvxLayer* ObjCase() const { return FObjCase; }
  std::uint32_t Capacity() const { return FCapacity; }
  void SetCapacity(std::uint32_t Value) { FCapacity = Value; }

private:
  class TLayerReader;
  // Capacity as a list capacity.
  std::int32_t InitialCapacity() const;

  TvxLayer* FObjCase = nullptr;  // owned
  std::uint32_t FCapacity = 100;
};

}  // namespace vx
