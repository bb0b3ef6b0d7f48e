// TvxDataMod: deleting the selection with the slaves that go with it and the
// slaves and masters that must stay, shared by both kinds of store.
#include "store/datamod.h"

#include "objects/vxobject.h"
#include "store/object_links_private.h"

namespace vx {

void TvxDataMod::ForEveryObject(const std::function<void(TvxObject*)>& Visit) {
  // A search that never matches reaches every object, hidden layers
  // included, and leaves the limits alone.
  const TObjIndex start = FStartIndex;
  InitStartIndex();
  State.Include(dmNeedAll);
  FirstObjectWith(
      [&Visit](TvxObject* Obj, void*) {
        Visit(Obj);
        return false;
      },
      nullptr);
  FStartIndex = start;
}

void TvxDataMod::DeleteSelection(const std::function<void()>& FreeDeleted) {
  TCapList* selection = MarkCase();
  if (selection->Count() == 0) return;
  // Slaves of selected objects join the selection; repeated while it grows,
  // so a slave of a slave goes too whatever their order in the list.
  for (std::int32_t before = -1; before != selection->Count();) {
    before = selection->Count();
    CheckLinks(invDelete);
  }
  for (std::int32_t i = selection->Count() - 1; i >= 0; --i) {
    // A slave that stays unselects itself and leaves the list.
    if (i >= selection->Count()) continue;
    if (TvxObject* obj = selection->GetItems(i)) obj->CanDelete();
  }
  KeepSlavesOfSurvivors();
  if (selection->Count() == 0) return;
  DoDeleteObjects();
  ForgetMouseObject(nullptr);
  FreeDeleted();
  InvalidateRestoreRect();
}

void TvxDataMod::KeepSlavesOfSurvivors() {
  // A slave marked for deletion while its master was still selected stays
  // when that master then kept itself (a slave whose own master stays): the
  // outcome must not depend on the order of the selection.
  TCapList* selection = MarkCase();
  for (bool changed = true; changed;) {
    changed = false;
    for (std::int32_t i = selection->Count() - 1; i >= 0; --i) {
      if (i >= selection->Count()) continue;
      TvxObject* obj = selection->GetItems(i);
      if (!obj || !obj->State.Contains(isDeleted)) continue;
      // Only point slaves: a connector is never pulled into a deletion by its
      // ends, so one that is selected was chosen and goes whatever its ends do.
      TvxObject* master = obj->GetMaster();
      if (!obj->State.Contains(isSlave) || !master || master == obj || master->State.Contains(isDeleted)) continue;
      obj->State.Exclude(isDeleted);
      obj->Select(smUnselect);
      changed = true;
    }
    if (KeepMastersOfSurvivors()) changed = true;
  }
}

bool TvxDataMod::KeepMastersOfSurvivors() {
  // A slave kept by an unselected connector hanging on it would otherwise
  // follow a freed master.
  bool kept = false;
  ForEveryObject([&kept](TvxObject* Obj) {
    if (Obj->State.Contains(isDeleted)) return;
    ForEachMasterOf(Obj, [&kept](TvxObject* Master) {
      if (!Master->State.Contains(isDeleted)) return;
      Master->State.Exclude(isDeleted);
      if (Master->GetSelected()) Master->Select(smUnselect);
      kept = true;
    });
  });
  return kept;
}

}  // namespace vx
