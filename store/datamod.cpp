// TvxDataMod: the abstract object store (selection, counters, repaint area,
// links, deletion and the hooks of loading and undo).
#include "store/datamod.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "objects/lineobj.h"
#include "objects/vxobject.h"
#include "platform/core/exceptions.h"
#include "store/progress.h"
#include "store/undo_manager.h"
#include "surface/drawbox.h"
#include "tools/creator.h"

namespace vx {

VX_DEFINE_CLASS(TvxDataMod, TEnvironment)

TvxDataMod::TvxDataMod(vx::plat::TComponent* AOwner)
    : TEnvironment(AOwner), FMarkCase(std::make_unique<TCapList>()) {
  FMarkCase->State = TListState{lsZOrder};
  InitRestoreRect();
}

TvxDataMod::~TvxDataMod() = default;

void TvxDataMod::Loaded() {
  TEnvironment::Loaded();
  // The ring exists at run time only, made once. Its capacity is held in a
  // byte, so UndoSteps above 254 are reduced to 254.
  if (IsDesigning() || FUndoSteps <= 0 || FUndoManager) return;
  FUndoSteps = std::min(FUndoSteps, TUndoManager::MaxSteps);
  FUndoManager = std::make_unique<TUndoManager>(FUndo, FUndoSteps);
}

void TvxDataMod::Assign(const vx::plat::TPersistent* Source) {
  const auto* other = dynamic_cast<const TvxDataMod*>(Source);
  if (!other) {
    TEnvironment::Assign(Source);
    return;
  }
  FUndo = other->FUndo;
  OnDeleteObjects = other->OnDeleteObjects;
  OnSelectObject = other->OnSelectObject;
  OnUnselectObject = other->OnUnselectObject;
  OnMarkObject = other->OnMarkObject;
  OnLayerSetClass = other->OnLayerSetClass;
  OnCheckFileVersion = other->OnCheckFileVersion;
}

std::int32_t TvxDataMod::GetMaxX() { return 0; }
std::int32_t TvxDataMod::GetminX() { return 0; }
std::int32_t TvxDataMod::GetmaxY() { return 0; }
std::int32_t TvxDataMod::GetminY() { return 0; }

void TvxDataMod::Clear() { std::fill(FCounters.begin(), FCounters.end(), std::uint16_t{0}); }

bool TvxDataMod::CompareLimits(const TLimRec& L) {
  return L.Xmin == GetminX() && L.Xmax == GetMaxX() && L.Ymin == GetminY() && L.Ymax == GetmaxY();
}

bool TvxDataMod::RangeChanged() {
  return FRestoreRect.Xmin < GetminX() || FRestoreRect.Xmax > GetMaxX() || FRestoreRect.Ymin < GetminY() ||
         FRestoreRect.Ymax > GetmaxY();
}

void TvxDataMod::InitRestoreRect() {
  FRestoreRect = TLimRec{TvxLayer::EmptyMin, TvxLayer::EmptyMin, TvxLayer::EmptyMax, TvxLayer::EmptyMax};
}

void TvxDataMod::InvalidateRestoreRect() {
  if (FDrawForm) FDrawForm->InvalidateChanges();
  InitRestoreRect();
}

void TvxDataMod::Invalidate() {
  FRestoreRect = GetLimits();
  InvalidateRestoreRect();
}

std::uint16_t TvxDataMod::IncCounter(std::uint16_t Nr) {
  if (Nr >= FCounters.size()) FCounters.resize(std::size_t{Nr} + 1, 0);
  return ++FCounters[Nr];  // wraps after 65535, as the 16-bit numbers do
}

std::uint16_t TvxDataMod::DecCounter(std::uint16_t Nr) {
  if (Nr >= FCounters.size()) vx::plat::ListIndexError(Nr);
  return --FCounters[Nr];
}

// --- selection --------------------------------------------------------------------

void TvxDataMod::Select(TvxObject* Obj) {
  if (!Obj) {
    for (std::int32_t i = 0; i < FMarkCase->Count(); ++i)
      if (TvxObject* selected = FMarkCase->GetItems(i)) selected->State.Include(isSelected);
    return;
  }
  if (Obj->GetSelected()) return;
  FMarkCase->Add(Obj);
  Obj->State.Include(isSelected);
  if (OnSelectObject) OnSelectObject(Obj);
}

void TvxDataMod::UnSelect(TvxObject* Obj) {
  if (OnUnselectObject) OnUnselectObject(Obj);
  if (Obj) {
    Obj->RemoveSelectFlag();
    FMarkCase->Remove(Obj);
  } else {
    for (std::int32_t i = 0; i < FMarkCase->Count(); ++i)
      if (TvxObject* selected = FMarkCase->GetItems(i)) selected->RemoveSelectFlag();
    FMarkCase->Clear();
  }
  InvalidateRestoreRect();
}

void TvxDataMod::Mark(TvxObject* Obj) {
  if (Obj) {
    Select(Obj);
    Obj->Mark();
  } else {
    for (std::int32_t i = 0; i < FMarkCase->Count(); ++i) {
      TvxObject* selected = FMarkCase->GetItems(i);
      if (!selected) continue;
      selected->SetSizing(false);
      selected->State.Include(isSelected);
      selected->Mark();
    }
  }
  if (OnMarkObject) OnMarkObject(Obj);
  InvalidateRestoreRect();
}

// --- searches and links --------------------------------------------------------------

TvxObject* TvxDataMod::FirstObjectIn(const TLimRec&, TFirstObjectFunc Func, void* Params) {
  return FirstObjectWith(Func, Params);
}

TvxObject* TvxDataMod::LastObjectIn(const TLimRec&, TFirstObjectFunc Func, void* Params) {
  return LastObjectWith(Func, Params);
}

void TvxDataMod::AllObjectsInAny(std::span<const TLimRec>, TAllObjectsProc Proc, void* Params) {
  AllObjects(Proc, Params);
}

void TvxDataMod::AnyLink(TvxObject* Obj, void* Params) { Obj->Involved(*static_cast<TInvolve*>(Params)); }

TvxObject* TvxDataMod::FindObject(const TContype& Link) {
  TContype target = Link;
  target.ConType = static_cast<std::int16_t>(MapCreatorNumber(target.ConType));
  State.Include(dmNeedAll);
  return FirstObjectWith(TFirstObjectFunc(this, &TvxDataMod::ObjectFromID), &target);
}

bool TvxDataMod::ObjectFromID(TvxObject* Obj, void* Params) {
  const auto* link = static_cast<const TContype*>(Params);
  return Obj->ClassNr() == link->ConType && Obj->GetObjID() == link->ConID;
}

// --- deletion ------------------------------------------------------------------------

void TvxDataMod::DoDeleteObjects() {
  if (FUndo.Contains(unDelete)) Backup(bkDelete);
  if (OnDeleteObjects) OnDeleteObjects(this);
  FMarkCase->Clear();
}

void TvxDataMod::Erase(TvxObject* Obj) {
  Remove(Obj);
  FMarkCase->Remove(Obj);
  ForgetMouseObject(Obj);
  delete Obj;
}

void TvxDataMod::EraseAll(const std::vector<TvxObject*>& Objects) {
  if (Objects.empty()) return;
  const TObjectSet set(Objects.begin(), Objects.end());
  RemoveAll(set);
  FMarkCase->RemoveAll(set);
  if (FDrawForm && set.count(FDrawForm->MouseFnd())) FDrawForm->SetMouseFnd(nullptr);
  for (TvxObject* obj : Objects) delete obj;
}

void TvxDataMod::ForgetMouseObject(const TvxObject* Obj) {
  if (FDrawForm && (!Obj || FDrawForm->MouseFnd() == Obj)) FDrawForm->SetMouseFnd(nullptr);
}

void TvxDataMod::Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) {
  TEnvironment::Notification(AComponent, Operation);
  if (Operation != vx::plat::opRemove) return;
  // The component is being destroyed and no longer knows it was a creator:
  // it is recognised by address among the objects' creators.
  if (!Empty()) FreeObjectsOf(AComponent);
}

void TvxDataMod::FreeObjectsOf(const vx::plat::TComponent* Creator) {
  // Every object reaches its creator all the time, so objects cannot
  // outlive it; their slaves go with them, as in a deletion.
  // The set answers "already doomed?" in constant time; the vector keeps
  // the order in which they are freed.
  std::vector<TvxObject*> doomed;
  TObjectSet doomedSet;
  const auto isDoomed = [&doomedSet](const TvxObject* Obj) { return doomedSet.count(Obj) != 0; };
  for (bool grew = true; grew;) {
    grew = false;
    // A search that never matches visits every object without what
    // AllObjects may add (limits), which would ask the doomed objects for
    // their extent while their creator has no generator any more. Hidden
    // layers hold objects of the creator as well.
    State.Include(dmNeedAll);
    FirstObjectWith(
        [&](TvxObject* Obj, void*) {
          if (isDoomed(Obj)) return false;
          const bool linked = Obj->State.Contains(isSlave) || Obj->State.Contains(isP1Slave);
          // A connector's second end hangs on a master of its own.
          const auto* line = Obj->State.Contains(isP2Slave) ? dynamic_cast<const TLineObj*>(Obj) : nullptr;
          const vx::plat::TComponent* tool = Obj->Tool();
          if (tool == Creator || (linked && isDoomed(Obj->GetMaster())) || (line && isDoomed(line->GetMaster2()))) {
            doomed.push_back(Obj);
            doomedSet.insert(Obj);
            grew = true;
          }
          return false;
        },
        nullptr);
  }
  EraseAll(doomed);
  if (!doomed.empty()) InitLimits();
}

// --- loading hooks -------------------------------------------------------------------

TLayerClass TvxDataMod::LayerSetClass() {
  TLayerClass result = &TvxLayer::StaticClass();
  if (OnLayerSetClass) OnLayerSetClass(result);
  return result;
}

bool TvxDataMod::WrongFileVersion() {
  bool abort = false;
  if (OnCheckFileVersion) OnCheckFileVersion(FileHeader, abort);
  return abort;
}

void TvxDataMod::FileStream(vx::plat::TStream* Stream, bool Loading) {
  if (OnFileStream) OnFileStream(Stream, Loading);
}

void TvxDataMod::ConnectObjects(TvxObject* Obj, void* Params) {
  if (Obj->State.Contains(isConnect)) Obj->Persist(nullptr, pstConnect);
  InfoCount(0);
}

void TvxDataMod::SetUndoFunction(TUndo Value) {
  if (Value == FUndo) return;
  FUndo = Value;
  if (Value.Empty())
    FUndoSteps = 0;
  else if (FUndoSteps == 0)
    FUndoSteps = 1;
}

}  // namespace vx
