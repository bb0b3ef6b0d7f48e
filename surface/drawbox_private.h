// Internals shared by the draw box's implementation files.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/graphics/canvas.h"

namespace vx::detail {

// Objects leave the window origin at their own corner; conversions and the
// next drawing need it at (0, 0) again.
inline void ResetWindowOrigin(vx::plat::TCanvas* Canvas) {
  if (Canvas && Canvas->HandleAllocated()) vx::plat::SetWindowOrgEx(Canvas->GetHandle(), 0, 0, nullptr);
}

}  // namespace vx::detail
