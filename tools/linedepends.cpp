/*
 * Draws connector lines between objects. Each click passes through SetNewObj, which picks an end
 * object: the one under the mouse, or a new one made by the master point creator. The first click
 * starts a rubber band from that end, and the second builds a TLineObj whose two masters are the
 * two ends. MouseMove keeps the found object (GetMouseFnd/SetMouseFnd) up to date. LinkNewObj and
 * LinkNewObjTo set that found object for a single SetNewObj call and clear it afterwards, even
 * when the call throws.
 */
#include "tools/linedepends.h"

#include <memory>

#include "objects/lineobj.h"
#include "objects/vxobject.h"
#include "platform/controls/dialogs.h"
#include "platform/core/properties.h"
#include "store/datamod.h"
#include "surface/drawbox.h"

namespace vx {

using vx::plat::TComponent;
using vx::plat::TObject;
using vx::plat::TOperation;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TCustomLineDepends, TCustomLines)
VX_DEFINE_CLASS(TLineDepends, TCustomLineDepends)
VX_PUBLISH(TCustomLineDepends)
VX_PUBLISH(TLineDepends)

void TCustomLineDepends::RegisterProperties(vx::plat::TPropertyRegistry<TCustomLineDepends>& r) {
  r.Component("MasterObject", &TCustomLineDepends::MasterObject, &TCustomLineDepends::SetMasterObject);
  r.Event("OnObjectFound", &TCustomLineDepends::FOnObjectFound);
  r.Event("OnObjectRelease", &TCustomLineDepends::FOnObjectRelease);
}

void TLineDepends::RegisterProperties(vx::plat::TPropertyRegistry<TLineDepends>& r) { RegisterLineProperties(r); }

TCustomLineDepends::TCustomLineDepends(TComponent* AOwner) : TCustomLines(AOwner) {}

TLineDepends::TLineDepends(TComponent* AOwner) : TCustomLineDepends(AOwner) {}

// The free notification lets the master's removal reach Notification even when the master sits on
// another form.
void TCustomLineDepends::SetMasterObject(TCustomPoints* Value) {
  if (Value == FPointTool) return;
  FPointTool = Value;
  if (FPointTool) FreeNotification(FPointTool);
}

void TCustomLineDepends::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomLines::Notification(AComponent, Operation);
  // Also at run time when the master creator is freed, so no reference dangles.
  if (Operation == vx::plat::opRemove && AComponent == FPointTool &&
      (IsDesigning() || AComponent->ComponentState().Contains(vx::plat::csDestroying)))
    FPointTool = nullptr;
}

void TCustomLineDepends::ReportMasterUndefined() {
  vx::plat::MessageDlg(u"MasterObject property undefined", vx::plat::mtError, vx::plat::TMsgDlgButtons{vx::plat::mbOK});
}

// Activation is refused with an error box only when there is neither a master creator nor an
// OnObjectFound handler.
void TCustomLineDepends::Activate(TObject* Sender) {
  if (!FOnObjectFound && !FPointTool) {
    ReportMasterUndefined();
    return;
  }
  TCustomLines::Activate(Sender);
}

// An assigned handler alone decides, starting from false. Otherwise only objects of the master
// creator are accepted, and the draw box then shows the master's cursor.
bool TCustomLineDepends::ObjectFound(TvxObject* Obj) {
  bool accept = false;
  if (FOnObjectFound) {
    FOnObjectFound(Obj, accept);
    return accept;
  }
  accept = FPointTool && Obj->Tool() == FPointTool;
  if (accept && FDrawForm) FDrawForm->SetCursor(FPointTool->Cursor());
  return accept;
}

void TCustomLineDepends::MouseMove(TShiftState Shift, TCoordPnt P) {
  TCustomLines::MouseMove(Shift, P);
  if (!FDrawForm) return;
  TvxDataMod* dm = GetDataModule();
  if (!dm) return;
  TLimRec probe = UnitProbe(P);
  TvxObject* previous = GetMouseFnd();
  // While the previous found object still meets the probe it stays found, and no search is made.
  if (previous && previous->Found(probe)) return;
  TvxObject* found = dm->FirstObjectIn(probe, TFirstObjectFunc(this, &TCustomLineDepends::MouseFind), &probe);
  SetMouseFnd(found);
  // An object that is no longer found gets ObjectRelease; one found again does not.
  if (previous && previous != found) ObjectRelease(previous);
}

void TCustomLineDepends::DropLine() {
  // Outside a drawing there is no band or polyline to drop.
  if (!ToolState.Contains(tsWorking)) return;
  HideBand();
  BreakPolyline();
}

TvxObject* TCustomLineDepends::SetNewObj(TCoordPnt P) {
  if (!FPointTool && !FOnObjectFound) {
    ReportMasterUndefined();
    return nullptr;
  }
  const bool drawing = ToolState.Contains(tsWorking);
  // The start object may have been deleted while the band was out.
  TvxDataMod* dm = FDrawForm ? GetDataModule() : nullptr;
  // While drawing, a start object that the data module no longer holds abandons the line.
  if (drawing && (!dm || dm->IndexOf(P1).Index < 0)) {
    DropLine();
    return nullptr;
  }

  // The end: the object under the mouse at its reference point, never the
  // start object again; else a new object of the master creator at P.
  TvxObject* end = FDrawForm ? GetMouseFnd() : nullptr;
  TCoordPnt at = P;
  // The start object is never accepted as the end of its own line; the click then falls through to
  // the master creator.
  if (end && !(drawing && end == P1)) {
    at = end->GetPos();
  } else {
    if (!FPointTool) return nullptr;
    end = FPointTool->SetNewObj(P);
  }
  // Either the master creator refused the point or it is missing.
  if (!end) {
    // The master creator made nothing here: no connector, nothing half-built.
    DropLine();
    return nullptr;
  }

  if (!drawing) {
    FPosP1 = at;
    FPosP2 = at;
    P1 = end;
    ShowBand();
    DynaShapeStart();
    ToolState.Include(tsWorking);
    if (!FOptions.Contains(toDontScroll) && FDrawForm) {
      ToolState.Include(tsCanScroll);
      FDrawForm->SetClipping(true);
    }
    // No line exists yet, so nothing is returned.
    return nullptr;
  }

  HideBand();
  DynaShapeEnd();
  FPosP2 = at;
  P2 = end;
  TvxObject* line = nullptr;
  // If the connector fails with an exception, the polyline ends before the exception goes on.
  try {
    line = MakeConnector();
  } catch (...) {
    BreakPolyline();
    throw;
  }
  if (!line) return nullptr;  // the line stays in progress, as after a refused click
  // For a polyline, the end just reached becomes the start of the next segment.
  if (FPolyShape) {
    FPosP1 = FPosP2;
    P1 = P2;
    ShowBand();
    DynaShapeStart();
  } else {
    BreakPolyline();
  }
  return line;
}

TvxObject* TCustomLineDepends::MakeConnector() {
  // The unique_ptr frees an object of the wrong class; after release, ownership goes to
  // RegisterNewObj.
  std::unique_ptr<TvxObject> obj(CreateObject());
  auto* line = dynamic_cast<TLineObj*>(obj.get());
  if (!line) {
    obj.reset();
    vx::plat::MessageDlg(u"wrong class definition", vx::plat::mtError, vx::plat::TMsgDlgButtons{vx::plat::mbOK});
    return nullptr;
  }
  line->SetMaster(P1);
  line->SetMaster2(P2);
  obj.release();
  RegisterNewObj(line);
  return line;
}

TvxObject* TCustomLineDepends::LinkNewObj(TCoordPnt P) {
  TvxDataMod* dm = FDrawForm ? GetDataModule() : nullptr;
  if (!dm) return nullptr;
  TLimRec probe = UnitProbe(P);
  // Unlike MouseMove, this search takes the last accepted object in the probe.
  SetMouseFnd(dm->LastObjectIn(probe, TFirstObjectFunc(this, &TCustomLineDepends::MouseFind), &probe));
  TvxObject* result = nullptr;
  try {
    result = SetNewObj(P);
  } catch (...) {
    SetMouseFnd(nullptr);
    throw;
  }
  SetMouseFnd(nullptr);
  return result;
}

TvxObject* TCustomLineDepends::LinkNewObjTo(TvxObject* Obj) {
  if (!FDrawForm || !Obj) return nullptr;
  SetMouseFnd(Obj);
  TvxObject* result = nullptr;
  try {
    result = SetNewObj(Obj->GetPos());
  } catch (...) {
    SetMouseFnd(nullptr);
    throw;
  }
  SetMouseFnd(nullptr);
  return result;
}

}  // namespace vx
