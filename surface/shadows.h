// TShadows: offset and brush of the drop shadows that objects with
// goShadows draw. Offsets are logical units along the logical axes, so on
// screen a shadow follows the axis directions of the box's origin.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/persistent.h"
#include "platform/core/properties.h"
#include "platform/graphics/brush.h"

namespace vx {

class TShadows : public vx::plat::TPersistent {
  VX_DECLARE_CLASS(TShadows)
public:
  // Publishes dX, dY and Brush, in this order, none with a default (always stored).
  static void RegisterProperties(vx::plat::TPropertyRegistry<TShadows>& r);
  // dX 10, dY 7, a solid grey (0x808080) brush.
  TShadows();
  ~TShadows() override;
  TShadows(const TShadows&) = delete;
  TShadows& operator=(const TShadows&) = delete;
  // Copies offsets and brush from another TShadows; other sources raise
  // the conversion error.
  void Assign(const vx::plat::TPersistent* Source) override;

  // The shadow brush (owned, never nullptr). Changing it repaints nothing:
  // the next paint uses it.
  vx::plat::TBrush* Brush() const { return FBrush.get(); }

  // Shadow offset along logical x and y; written straight, no repaint.
  std::int32_t FdX = 10;
  std::int32_t FdY = 7;
  std::unique_ptr<vx::plat::TBrush> FBrush;
};

}  // namespace vx
