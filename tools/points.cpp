#include "tools/points.h"

#include <cstdint>
#include <memory>

#include "foundation/int32_math.h"
#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "objects/vxobject.h"
#include "platform/core/properties.h"
#include "store/datamod.h"
#include "surface/drawbox.h"

namespace vx {

using vx::plat::TComponent;
using vx::plat::TOperation;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TCustomPoints, TvxCreator)
VX_DEFINE_CLASS(TvxPoints, TCustomPoints)
VX_PUBLISH(TvxPoints)

// --- TCustomPoints ---------------------------------------------------------------------

TCustomPoints::TCustomPoints(TComponent* AOwner) : TCustomPoints(AOwner, &TPtGenerator::StaticClass()) {}

TCustomPoints::TCustomPoints(TComponent* AOwner, TGeneratorClass GeneratorClass)
    : TvxCreator(AOwner, GeneratorClass) {}

void TCustomPoints::Notification(TComponent* AComponent, TOperation Operation) {
  TvxCreator::Notification(AComponent, Operation);
  // Also at run time when the slave creator is freed, so no reference dangles.
  if (Operation == vx::plat::opRemove && AComponent == FSlaveObject &&
      (IsDesigning() || AComponent->ComponentState().Contains(vx::plat::csDestroying)))
    FSlaveObject = nullptr;
}

void TCustomPoints::SetSlaveObject(TvxCreator* Value) {
  if (Value == FSlaveObject) return;
  FSlaveObject = Value;
  if (FSlaveObject) FreeNotification(FSlaveObject);
}

TCapClass TCustomPoints::DefaultClass() {
  // Turned pictures (goRotation with a bitmap, JPEG image or icon) get their
  // own object class once it exists; until then they are point objects too.
  return &TPointObj::StaticClass();
}

TvxObject* TCustomPoints::SetNewObj(TCoordPnt P) {
  std::unique_ptr<TvxObject> obj;
  if (FOnObjectFound) {
    // Objects are made only on top of an accepted object, as its slaves.
    TvxObject* master = FDrawForm ? GetMouseFnd() : nullptr;
    if (!master) return nullptr;
    obj.reset(CreateObject());
    obj->SetMaster(master);
  } else {
    obj.reset(CreateObject());
  }
  obj->SetPos(P);
  // A two-point object spans the generator's size from its first point.
  if (auto* line = dynamic_cast<TLineObj*>(obj.get()))
    line->SetPos2(TCoordPnt{WrapAdd32(line->GetX(), FGenerator->FWidth), WrapAdd32(line->GetY(), FGenerator->FHeight)});
  TvxObject* made = obj.release();
  RegisterNewObj(made);
  return made;
}

void TCustomPoints::RegisterNewObj(TvxObject* Obj) {
  if (!Obj) return;
  // Owned here until the store (or, for the box's own objects, the caller)
  // holds it, so a failing step leaks nothing and stores nothing.
  std::unique_ptr<TvxObject> owned(Obj);
  if (!FCreateBoxObjects) Obj->Count();
  ObjectSetData(Obj);
  if (!FCreateBoxObjects) GetDataModule()->Add(Obj, FGenerator->FLayer);
  owned.release();
  Obj->Invalidate();
  Obj->SetVisible(true);
  if (FSlaveObject) FSlaveObject->CreateSlave(Obj);
}

bool TCustomPoints::MouseFind(TvxObject* Obj, void* Data) {
  return Obj->Found(*static_cast<const TLimRec*>(Data)) && ObjectFound(Obj);
}

void TCustomPoints::MouseMove(TShiftState, TCoordPnt P) {
  // Only a creator that makes objects on other objects tracks them.
  if (!FOnObjectFound || !FDrawForm) return;
  TvxDataMod* dm = GetDataModule();
  if (!dm) return;
  TLimRec probe = UnitProbe(P);
  TvxObject* previous = GetMouseFnd();
  if (previous && previous->Found(probe)) return;
  TvxObject* found = dm->FirstObjectIn(probe, TFirstObjectFunc(this, &TCustomPoints::MouseFind), &probe);
  SetMouseFnd(found);
  if (previous && previous != found) ObjectRelease(previous);
}

// --- TvxPoints -------------------------------------------------------------------------

void TvxPoints::RegisterProperties(vx::plat::TPropertyRegistry<TvxPoints>& r) {
  r.Component("SlaveObject", &TvxPoints::SlaveObject, &TvxPoints::SetSlaveObject);
  r.Event("OnObjectFound", &TvxPoints::FOnObjectFound);
  r.Event("OnObjectRelease", &TvxPoints::FOnObjectRelease);
}

TvxPoints::TvxPoints(TComponent* AOwner) : TCustomPoints(AOwner) {}

}  // namespace vx
