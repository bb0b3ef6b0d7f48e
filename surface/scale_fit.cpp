// Fitting the whole drawing of a store into a window: TScaleSetting's
// SetFullScreen and its per-object step. Kept apart from the mapping itself
// because it reaches up into the store and the objects.
#include "surface/scale_setting.h"

#include "objects/vxobject.h"
#include "platform/controls/control.h"
#include "store/datamod.h"

namespace vx {

namespace {

// Clears the centring flags when SetFullScreen leaves, also by an exception:
// a later CalcVPHome must not centre because a fit once failed.
class CentringFlagsCleared {
public:
  explicit CentringFlagsCleared(TScaleState& State) : FState(State) {}
  ~CentringFlagsCleared() {
    FState -= scCenterH;
    FState -= scCenterV;
  }
  CentringFlagsCleared(const CentringFlagsCleared&) = delete;
  CentringFlagsCleared& operator=(const CentringFlagsCleared&) = delete;

private:
  TScaleState& FState;
};

}  // namespace

void TScaleSetting::SetFullScreen(TvxDataMod& DataMod, vx::plat::TControl& Control) {
  CentringFlagsCleared cleared(State);
  State += scCenterH;
  State += scCenterV;
  SetFullScreen(DataMod, Control.ClientRect());
}

void TScaleSetting::SetFullScreen(TvxDataMod& DataMod, vx::plat::TRect R) {
  CentringFlagsCleared cleared(State);
  if (FBlankZone > 0) {
    const std::int32_t b = MMToPix(FBlankZone);
    R.Left += b;
    R.Right -= b;
    R.Top += b;
    R.Bottom -= b;
  }
  ScaleToFit(R, DataMod.GetLimits());
  if (State.Contains(scChanged)) {
    AdjustObjectsToScale(DataMod);
    // Objects whose size depends on the scale (text) change the limits: fit
    // again, but not for ever when they never settle.
    for (int pass = 1; pass < FullScreenPasses && State.Contains(scBoundsChanged); ++pass) {
      State -= scBoundsChanged;
      ScaleToFit(R, DataMod.GetLimits());
      AdjustObjectsToScale(DataMod);
    }
    State -= scChanged;
  }
  CalcVPHome(R, DataMod.GetLimits());
  FVPOrg = FVPHome;
}

void TScaleSetting::AdjustObjectsToScale(TvxDataMod& DataMod) {
  DataMod.InitLimits();
  SetupScale();
  DataMod.AllObjects(TAllObjectsProc(this, &TScaleSetting::SetDrawRect), &noParam);
}

void TScaleSetting::SetDrawRect(TvxObject* Obj, void* /*Data*/) {
  if (Obj) Obj->AdjustToScale();
}

}  // namespace vx
