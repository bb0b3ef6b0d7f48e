// The active mapping as drawing objects use it: every object draws, hit-tests
// and converts world units through ActScaleSet, which the draw box points at
// its own mapping before it touches objects. Using objects without one is a
// caller's mistake, reported as an exception instead of a crash.
#pragma once

#include "foundation/vxtypes.h"

namespace vx::plat {
class TCanvas;
}

namespace vx::objects_detail {

// The canvas objects draw on: the active scale setting's.
vx::plat::TCanvas& ActiveCanvas();
// The mapping of world conversions.
TScaleSetting& ActiveScale();
// Whether the active mapping runs x from the right (y from the bottom);
// false without one.
bool RightOrigin();
bool BottomOrigin();

}  // namespace vx::objects_detail
