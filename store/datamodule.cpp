// TvxDataModule: the store that keeps every object in one layer.
#include "store/datamodule.h"

#include <algorithm>
#include <memory>

#include "objects/vxobject.h"
#include "platform/core/exceptions.h"
#include "store/file_header.h"
#include "surface/drawbox.h"

namespace vx {

// Registration for class lookup pairs TvxDataModule with its base TvxDataMod; the published
// properties follow in RegisterProperties.
VX_DEFINE_CLASS(TvxDataModule, TvxDataMod)
VX_PUBLISH(TvxDataModule)

void TvxDataModule::RegisterProperties(vx::plat::TPropertyRegistry<TvxDataModule>& r) {
  // The default of 100 matches FCapacity's initializer; the value only takes effect when a layer
  // is created, clamped by InitialCapacity.
  r.Integer("Capacity", &TvxDataModule::Capacity, &TvxDataModule::SetCapacity, 100u);
  r.Event("OnDeleteObjects", &TvxDataModule::OnDeleteObjects);
  r.Event("OnSelectObject", &TvxDataModule::OnSelectObject);
  r.Event("OnUnselectObject", &TvxDataModule::OnUnselectObject);
  r.Event("OnMarkObject", &TvxDataModule::OnMarkObject);
  r.Event("OnLayerSetClass", &TvxDataModule::OnLayerSetClass);
  r.Event("OnCheckFileVersion", &TvxDataModule::OnCheckFileVersion);
  r.Set("UndoFunction", &TvxDataModule::UndoFunction, &TvxDataModule::SetUndoFunction,
        {"unMove", "unCreate", "unDelete", "unUndo", "unPaste"}, TUndo{});
  r.Integer("UndoSteps", &TvxDataModule::UndoSteps, &TvxDataModule::SetUndoSteps, 0);
  r.Event("OnBackup", &TvxDataModule::OnBackup);
  r.Event("OnFileStream", &TvxDataModule::OnFileStream);
}

TvxDataModule::TvxDataModule(vx::plat::TComponent* AOwner) : TvxDataMod(AOwner) {
  // At construction FCapacity still holds its initializer, so the first layer is created with
  // min(100, MaxListSize); later SetCapacity calls only affect layers created by a load.
  FObjCase = LayerSetClass()->Create(u"", InitialCapacity());
}

TvxDataModule::~TvxDataModule() {
  delete FObjCase;
  FObjCase = nullptr;
}

void TvxDataModule::Assign(const vx::plat::TPersistent* Source) {
  TvxDataMod::Assign(Source);
  // Only the capacity is copied beyond the base; the current layer is not resized, so the copied
  // value applies from the next load's layer on.
  if (const auto* other = dynamic_cast<const TvxDataModule*>(Source)) FCapacity = other->FCapacity;
}

std::int32_t TvxDataModule::InitialCapacity() const {
  // The unsigned capacity is clamped to MaxListSize before the cast, so a value such as 4000000000
  // becomes MaxListSize rather than the -294967296 a direct cast would give.
  return static_cast<std::int32_t>(std::min<std::uint32_t>(FCapacity, TvxLayer::MaxListSize));
}

std::int32_t TvxDataModule::GetMaxX() { return FObjCase->GetMaxX(); }
std::int32_t TvxDataModule::GetminX() { return FObjCase->GetminX(); }
std::int32_t TvxDataModule::GetmaxY() { return FObjCase->GetmaxY(); }
std::int32_t TvxDataModule::GetminY() { return FObjCase->GetminY(); }
TLimRec TvxDataModule::GetLimits() { return FObjCase->GetLimits(); }
std::int32_t TvxDataModule::GetCount() { return FObjCase->Count(); }

void TvxDataModule::Clear() {
  TvxDataMod::Clear();
  // Taken before anything is freed, so the repaint covers the whole old drawing and not the empty
  // new one.
  FRestoreRect = GetLimits();  // the whole old drawing is repainted
  // Selection and mouse object are dropped before FreeAll, so neither keeps a pointer to a freed
  // object; RecalcLimits then works on the empty list.
  MarkCase()->Clear();
  ForgetMouseObject(nullptr);
  FObjCase->FreeAll();
  FObjCase->Clear();
  FObjCase->RecalcLimits();
  InvalidateRestoreRect();
}

void TvxDataModule::CheckLinks(TInvolve Involve) {
  // Involve is passed by address as the Params of AnyLink, which runs for every object of the
  // layer.
  FObjCase->AllObjects(TAllObjectsProc(static_cast<TvxDataMod*>(this), &TvxDataMod::AnyLink), &Involve);
}

void TvxDataModule::CheckLimits(TvxObject* Obj, bool Inclusive) {
  // While the layer already has lsNewLimits set, its limits will be rebuilt anyway; otherwise only
  // an object outside the current limits forces InitLimits.
  if (FObjCase->State.Contains(lsNewLimits)) return;
  if (FObjCase->IsOutsideLimits(Obj, Inclusive)) FObjCase->InitLimits();
}

TvxObject* TvxDataModule::ObjectAt(std::int32_t Index, std::int32_t LayerNr) {
  // Out-of-range indexes, negative ones included, give nullptr instead of reaching the list.
  if (Index < 0 || Index >= FObjCase->Count()) return nullptr;
  return FObjCase->GetItems(Index);
}

TObjIndex TvxDataModule::IndexOf(TvxObject* Obj) { return TObjIndex{FObjCase->IndexOf(Obj), 0}; }

void TvxDataModule::AllObjects(TAllObjectsProc Proc, void* Params) { FObjCase->AllObjects(Proc, Params); }

void TvxDataModule::AllObjectsBack(TAllObjectsProc Proc, void* Params) { FObjCase->AllObjectsBack(Proc, Params); }

TvxObject* TvxDataModule::FirstObjectWith(TFirstObjectFunc Func, void* Params) {
  // The store's StartIndex is handed to the layer before the search, and InitStartIndex follows
  // it, the same in each of the searches below.
  FObjCase->SetStartIndex(StartIndex().Index);
  TvxObject* found = FObjCase->FirstObjectWith(Func, Params);
  InitStartIndex();
  return found;
}

TvxObject* TvxDataModule::LastObjectWith(TFirstObjectFunc Func, void* Params) {
  FObjCase->SetStartIndex(StartIndex().Index);
  TvxObject* found = FObjCase->LastObjectWith(Func, Params);
  InitStartIndex();
  return found;
}

TObjIndex TvxDataModule::FirstIndexWith(TFirstObjectFunc Func, void* Params) {
  FObjCase->SetStartIndex(StartIndex().Index);
  const std::int32_t found = FObjCase->FirstIndexWith(Func, Params);
  InitStartIndex();
  return TObjIndex{found, 0};
}

TObjIndex TvxDataModule::LastIndexWith(TFirstObjectFunc Func, void* Params) {
  FObjCase->SetStartIndex(StartIndex().Index);
  const std::int32_t found = FObjCase->LastIndexWith(Func, Params);
  InitStartIndex();
  return TObjIndex{found, 0};
}

TvxObject* TvxDataModule::FirstObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) {
  FObjCase->SetStartIndex(StartIndex().Index);
  const std::int32_t found = FObjCase->FirstIndexIn(Area, Func, Params);
  FObjCase->SetStartIndex(0);
  InitStartIndex();
  // The layer reports a miss as a negative index, which becomes nullptr here.
  return found >= 0 ? FObjCase->GetItems(found) : nullptr;
}

TvxObject* TvxDataModule::LastObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) {
  FObjCase->SetStartIndex(StartIndex().Index);
  const std::int32_t found = FObjCase->LastIndexIn(Area, Func, Params);
  InitStartIndex();
  return found >= 0 ? FObjCase->GetItems(found) : nullptr;
}

void TvxDataModule::AllObjectsInAny(std::span<const TLimRec> Areas, TAllObjectsProc Proc, void* Params) {
  FObjCase->AllObjectsIn(Areas, Proc, Params);
}

void TvxDataModule::InitLimits() { FObjCase->InitLimits(); }
void TvxDataModule::RecalcLimits() { FObjCase->RecalcLimits(); }

std::int32_t TvxDataModule::BringToFront(vx::plat::TObject* Obj, bool UseZOrder) {
  // Anything that is not a TvxObject gives -1 and leaves the order untouched.
  auto* object = dynamic_cast<TvxObject*>(Obj);
  return object ? FObjCase->BringToFront(object, UseZOrder) : -1;
}

std::int32_t TvxDataModule::SendToBack(vx::plat::TObject* Obj, bool UseZOrder) {
  auto* object = dynamic_cast<TvxObject*>(Obj);
  return object ? FObjCase->SendToBack(object, UseZOrder) : -1;
}

// LayerNr is ignored: every object goes into the one layer.
void TvxDataModule::Add(TvxObject* Obj, std::int32_t LayerNr) { FObjCase->Add(Obj); }

void TvxDataModule::Remove(TvxObject* Obj) { FObjCase->Remove(Obj); }

void TvxDataModule::RemoveAll(const TObjectSet& Objects) { FObjCase->RemoveAll(Objects); }

// Also true when no layer exists, so it can be asked before construction finishes or after
// destruction.
bool TvxDataModule::Empty() { return !FObjCase || FObjCase->Count() == 0; }

void TvxDataModule::SetDelFlags(TvxObject* Obj, void* Params) { Obj->CanDelete(); }

void TvxDataModule::DeleteObjects() {
  // The layer's DeleteObjects runs as the action that DeleteSelection wraps.
  DeleteSelection([this] { FObjCase->DeleteObjects(); });
}

TvxObject* TvxDataModule::FindAt(std::int32_t Reserved, std::int32_t X, std::int32_t Y) {
  // A one-unit rectangle: for (10, 20) the probe is (10, 20, 11, 21).
  TLimRec probe = LimRec(X, Y, X + 1, Y + 1);
  // The first object found from the back, whatever the start index says.
  const std::int32_t keptStart = FObjCase->StartIndex();
  FObjCase->SetStartIndex(0);
  const std::int32_t found = FObjCase->FirstIndexIn(
      probe, TFirstObjectFunc([](TvxObject* Obj, void* Probe) { return Obj->Found(*static_cast<TLimRec*>(Probe)); }),
      &probe);
  // The caller's start index is put back, so this lookup does not shift other searches.
  FObjCase->SetStartIndex(keptStart);
  return found >= 0 ? FObjCase->GetItems(found) : nullptr;
}

// --- store data ----------------------------------------------------------------------

void TvxDataModule::SaveToStream(vx::plat::TStream* Stream) {
  // The guard below clears dmSaving when the method leaves, even when a write throws, so the flag
  // cannot stay set.
  State.Include(dmSaving);
  struct SavingFlag {
    TDataModState& S;
    ~SavingFlag() { S.Exclude(dmSaving); }
  } const clearOnExit{State};
  // Counters are written before the layer record; a load reads them in this order.
  WriteCounters(*Stream);
  FObjCase->SaveToStream(Stream);
}

// One attempt of a load reads one layer record into a layer of its own.
class TvxDataModule::TLayerReader : public TvxDataMod::TStoreDataReader {
public:
  // The current layer is captured now; Restore puts exactly this one back and Finish deletes it.
  explicit TLayerReader(TvxDataModule& Store) : FStore(Store), FOldLayer(Store.FObjCase) {}
  ~TLayerReader() override { delete FNewLayer; }

  void ReadLists(vx::plat::TStream& Stream) override {
    // A second attempt of a load discards the first attempt's layer; the pointer is nulled before
    // Create so a throwing Create leaves nothing for the destructor to delete twice.
    delete FNewLayer;
    FNewLayer = nullptr;
    FNewLayer = FStore.LayerSetClass()->Create(u"", FStore.InitialCapacity());
    FNewLayer->LoadFromStream(&Stream, FStore.Owner());
  }
  // After Install the store uses the new layer while FNewLayer still owns it, so Restore can still
  // delete it.
  void Install() override { FStore.FObjCase = FNewLayer; }
  void Restore() override {
    FStore.FObjCase = FOldLayer;
    delete FNewLayer;
    FNewLayer = nullptr;
  }
  void Finish() override {
    // Cleared first so the destructor does not delete the layer the store now uses.
    FNewLayer = nullptr;  // now the store's
    delete FOldLayer;
  }

private:
  TvxDataModule& FStore;
  TvxLayer* const FOldLayer;
  TvxLayer* FNewLayer = nullptr;
};

bool TvxDataModule::LoadFromStream(vx::plat::TStream* Stream) {
  // The reader lives on the stack; its destructor deletes any new layer not handed over by Finish.
  TLayerReader reader(*this);
  return LoadStoreData(Stream, reader);
}

}  // namespace vx
