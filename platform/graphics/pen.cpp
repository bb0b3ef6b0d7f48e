/*
 * Holds a pen's colour, width, style and raster mode and makes the device pen from the first
 * three. Setters store a differing value and call Changed, which drops the cached handle. Assign
 * compares colour, width and style first, so a copy that differs only in mode keeps the handle.
 * CreateHandle picks the device call by style.
 */
#include "platform/graphics/pen.h"

#include "platform/core/properties.h"

namespace vx::plat {

VX_DEFINE_CLASS(TPen, TGraphicsObject)
VX_PUBLISH(TPen)

void TPen::RegisterProperties(TPropertyRegistry<TPen>& r) {
  r.Integer("Color", &TPen::GetColor, &TPen::SetColor, clBlack);
  // The names are listed in ordinal order, so each name's position matches its enum value.
  r.Enum("Mode", &TPen::GetMode, &TPen::SetMode,
         {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
          "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"},
         pmCopy);
  r.Enum("Style", &TPen::GetStyle, &TPen::SetStyle,
         {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame", "psUserStyle",
          "psAlternate"},
         psSolid);
  r.Integer("Width", &TPen::GetWidth, &TPen::SetWidth, 1);
}

void TPen::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TPen::SetWidth(std::int32_t value) {
  if (value == FWidth) return;
  FWidth = value;
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TPen::SetMode(TPenMode value) {
  if (value == FMode) return;
  FMode = value;
  Changed();
}

void TPen::Assign(const TPersistent* Source) {
  if (auto* pen = dynamic_cast<const TPen*>(Source)) {
    Assign(*pen);
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TPen::Assign(const TPen& Source) {
  // The mode is a state of the device context, not of the device pen.
  const bool sameDevicePen = FColor == Source.FColor && FWidth == Source.FWidth && FStyle == Source.FStyle;
  FColor = Source.FColor;
  FWidth = Source.FWidth;
  FStyle = Source.FStyle;
  FMode = Source.FMode;
  // A mode-only change keeps the device pen, but OnChange still fires so the canvas can apply the
  // new mode.
  if (sameDevicePen)
    ChangedKeepingHandle();
  else
    Changed();
}

HGDIOBJ TPen::CreateHandle() const {
  const COLORREF color = ColorToRGB(FColor);
  // A negative width read from a damaged file draws one pixel.
  const int width = FWidth < 0 ? 0 : FWidth;
  switch (FStyle) {
    case psAlternate: {
      LOGBRUSH brush{BS_SOLID, color, 0};
      // Alternating dots need a cosmetic pen built from a solid brush; the pen's own width is
      // ignored and one pixel is used.
      return ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr);
    }
    case psUserStyle:
      return CreatePen(PS_SOLID, width, color);
    default: {
      // Styles up to psInsideFrame are passed through by ordinal; any larger value, such as a
      // damaged 9, draws solid.
      const int style = FStyle <= psInsideFrame ? int(FStyle) : int(PS_SOLID);
      return CreatePen(style, width, color);
    }
  }
}

}  // namespace vx::plat
