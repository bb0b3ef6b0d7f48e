// Which objects a drawing object hangs on, for the store code that frees or
// keeps objects together with the ones they follow.
#pragma once

#include "objects/lineobj.h"
#include "objects/vxobject.h"

namespace vx {

// Calls Visit(Master) for every object Obj follows: the master of a slave or
// of a connector's first end, and the master of a connector's second end.
template <class Visitor>
void ForEachMasterOf(const TvxObject* Obj, Visitor&& Visit) {
  if (Obj->State.Contains(isSlave) || Obj->State.Contains(isP1Slave))
    if (TvxObject* master = Obj->GetMaster(); master && master != Obj) Visit(master);
  if (Obj->State.Contains(isP2Slave))
    if (const auto* line = dynamic_cast<const TLineObj*>(Obj))
      if (TvxObject* master = line->GetMaster2(); master && master != Obj) Visit(master);
}

}  // namespace vx
