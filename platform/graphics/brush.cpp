/*
 * Publishes a brush's colour and style, notifies through Changed whenever either really changes,
 * and builds the device brush from them as the stock null brush, a hatch or a solid fill.
 */
#include "platform/graphics/brush.h"

#include "platform/core/properties.h"

namespace vx::plat {

VX_DEFINE_CLASS(TBrush, TGraphicsObject)
VX_PUBLISH(TBrush)

void TBrush::RegisterProperties(TPropertyRegistry<TBrush>& r) {
  r.Integer("Color", &TBrush::GetColor, &TBrush::SetColor, clWhite);
  r.Enum("Style", &TBrush::GetStyle, &TBrush::SetStyle,
         {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"},
         bsSolid);
}

void TBrush::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TBrush::Assign(const TPersistent* Source) {
  if (auto* brush = dynamic_cast<const TBrush*>(Source)) {
    Assign(*brush);
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TBrush::Assign(const TBrush& Source) {
  // Equal colour and style leave the device brush valid, so ChangedKeepingHandle lets a canvas
  // that copies an equal brush for each drawn object keep that brush selected.
  const bool sameDeviceBrush = FColor == Source.FColor && FStyle == Source.FStyle;
  FColor = Source.FColor;
  FStyle = Source.FStyle;
  if (sameDeviceBrush)
    ChangedKeepingHandle();
  else
    Changed();
}

HGDIOBJ TBrush::CreateHandle() const {
  const COLORREF color = ColorToRGB(FColor);
  if (FStyle == bsClear) return GetStockObject(NULL_BRUSH);
  // The hatch index relies on bsHorizontal to bsDiagCross following the order of the HS_
  // constants: bsVertical (3) gives 1, which is HS_VERTICAL.
  if (FStyle >= bsHorizontal && FStyle <= bsDiagCross) return CreateHatchBrush(FStyle - bsHorizontal, color);
  // Solid, and any unknown style read from a damaged file.
  return CreateSolidBrush(color);
}

}  // namespace vx::plat
