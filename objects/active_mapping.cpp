/*
 * Resolves the active mapping for drawing objects: each accessor checks the global ActScaleSet and
 * throws an Exception rather than dereferencing a missing setting or canvas, while the two origin
 * queries answer false when there is none.
 */
#include "objects/active_mapping_private.h"

#include "platform/core/exceptions.h"
#include "platform/graphics/canvas.h"
#include "surface/scale_setting.h"

namespace vx::objects_detail {

vx::plat::TCanvas& ActiveCanvas() {
  if (!ActScaleSet || !ActScaleSet->GetCanvas())
    throw vx::plat::Exception("Objects cannot draw: there is no active scale setting with a canvas");
  return *ActScaleSet->GetCanvas();
}

TScaleSetting& ActiveScale() {
  if (!ActScaleSet) throw vx::plat::Exception("World units need an active scale setting");
  return *ActScaleSet;
}

bool RightOrigin() { return ActScaleSet && ActScaleSet->GetRightOrigin(); }
bool BottomOrigin() { return ActScaleSet && ActScaleSet->GetBottomOrigin(); }

}  // namespace vx::objects_detail
