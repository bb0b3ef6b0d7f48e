/*
 * Sets up TShadows for streaming by publishing its two offsets and its brush, gives it a solid
 * grey brush, and copies offsets and brush from another TShadows in Assign.
 */
#include "surface/shadows.h"

namespace vx {

VX_DEFINE_CLASS(TShadows, TPersistent)
VX_PUBLISH(TShadows)

void TShadows::RegisterProperties(vx::plat::TPropertyRegistry<TShadows>& r) {
  r.Integer("dX", &TShadows::FdX);
  r.Integer("dY", &TShadows::FdY);
  r.Object("Brush", &TShadows::Brush);
}

TShadows::TShadows() : FBrush(std::make_unique<vx::plat::TBrush>()) {
  FBrush->SetColor(0x808080);
  FBrush->SetStyle(vx::plat::bsSolid);
}

TShadows::~TShadows() = default;

void TShadows::Assign(const vx::plat::TPersistent* Source) {
  const auto* other = dynamic_cast<const TShadows*>(Source);
  // Any source that is not a TShadows is left to the base class's Assign.
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  FdX = other->FdX;
  FdY = other->FdY;
  // The brush's settings are copied into the brush this object already owns, so Brush() keeps
  // returning the same object.
  FBrush->Assign(other->FBrush.get());
}

}  // namespace vx
