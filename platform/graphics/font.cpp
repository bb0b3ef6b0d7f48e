/*
 * Holds the attributes of a text font and turns them into a device font on demand. Each setter
 * stores a new value and calls Changed only when the value differs, which drops the cached handle
 * and notifies the owner. Size is not held: it is derived from Height and FPixelsPerInch, rounded
 * in 64 bits. Assign compares the attributes the device font is made from, so copying a font that
 * differs only in colour keeps the existing handle. GetLogFont maps the attributes into a logical
 * font, and CreateHandle builds the device font from it when CachedHandle first needs one.
 */
#include "platform/graphics/font.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/properties.h"

namespace vx::plat {

VX_DEFINE_CLASS(TFont, TGraphicsObject)
VX_PUBLISH(TFont)

void TFont::RegisterProperties(TPropertyRegistry<TFont>& r) {
  r.Integer("Charset", &TFont::GetCharset, &TFont::SetCharset, DEFAULT_FONT_CHARSET);
  r.Integer("Color", &TFont::GetColor, &TFont::SetColor, clWindowText);
  r.Integer("Height", &TFont::GetHeight, &TFont::SetHeight);
  r.Str("Name", &TFont::GetName, &TFont::SetName);
  r.Integer("Orientation", &TFont::GetOrientation, &TFont::SetOrientation, 0);
  r.Enum("Pitch", &TFont::GetPitch, &TFont::SetPitch, {"fpDefault", "fpVariable", "fpFixed"}, fpDefault);
  // Size is published for editing only; the stored Height already carries it, so a load never sets
  // both.
  r.Integer("Size", &TFont::GetSize, &TFont::SetSize).NeverStored();
  r.Set("Style", &TFont::GetStyle, &TFont::SetStyle, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
        TFontStyles{});
}

namespace {

// value * numerator / denominator rounded to the nearest, halves away from
// zero, in 64 bits; the callers never pass a zero denominator.
std::int32_t MulDivRound(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  std::int64_t product = value * numerator;
  // Rounds by adding half the denominator before dividing magnitudes. For Height -11 at 96 pixels
  // per inch: product -792, (1584 + 96) / 192 = 8, and the sign rule makes it -8.
  std::int64_t q = (std::llabs(product) * 2 + std::llabs(denominator)) / (std::llabs(denominator) * 2);
  if ((product < 0) != (denominator < 0)) q = -q;
  // Results beyond the 32-bit range saturate instead of wrapping.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

}  // namespace

BYTE FontPitchToLogical(TFontPitch pitch) {
  switch (pitch) {
    case fpVariable: return VARIABLE_PITCH;
    case fpFixed: return FIXED_PITCH;
    default: return DEFAULT_PITCH;
  }
}

TFontPitch LogicalToFontPitch(BYTE pitchAndFamily) {
  // Only the low two bits hold the pitch; the family bits above them are ignored, and the unused
  // value 3 maps to fpDefault.
  switch (pitchAndFamily & 0x03) {
    case VARIABLE_PITCH: return fpVariable;
    case FIXED_PITCH: return fpFixed;
    default: return fpDefault;
  }
}

void TFont::SetName(const String& value) {
  // An equal value returns early, so no handle is dropped and no OnChange fires.
  if (value == FName) return;
  FName = value;
  Changed();
}

void TFont::SetHeight(std::int32_t value) {
  if (value == FHeight) return;
  FHeight = value;
  Changed();
}

// Height -11 at 96 gives 8 points; a positive cell height of 16 gives -12.
std::int32_t TFont::GetSize() const { return -MulDivRound(FHeight, 72, FPixelsPerInch); }

// SetSize(8) at 96: (1536 + 72) / 144 = 11, so Height becomes -11; going through SetHeight means
// an unchanged height fires nothing.
void TFont::SetSize(std::int32_t value) { SetHeight(-MulDivRound(value, FPixelsPerInch, 72)); }

void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Changed();
}

void TFont::SetCharset(std::uint8_t value) {
  if (value == FCharset) return;
  FCharset = value;
  Changed();
}

void TFont::SetPitch(TFontPitch value) {
  if (value == FPitch) return;
  FPitch = value;
  Changed();
}

void TFont::SetStyle(TFontStyles value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

void TFont::SetOrientation(std::int32_t value) {
  if (value == FOrientation) return;
  FOrientation = value;
  Changed();
}

void TFont::SetPixelsPerInch(std::int32_t value) {
  // Zero or negative resolutions would divide by zero in GetSize.
  if (value > 0) FPixelsPerInch = value;
}

void TFont::Assign(const TPersistent* Source) {
  if (auto* font = dynamic_cast<const TFont*>(Source)) {
    Assign(*font);
    return;
  }
  TGraphicsObject::Assign(Source);
}

void TFont::Assign(const TFont& Source) {
  // With differing resolutions the height passes through whole points: -11 at 96 is 8 points, and
  // at 120 that gives (1920 + 72) / 144 = 13, so -13.
  const std::int32_t height = Source.FPixelsPerInch == FPixelsPerInch
                                  ? Source.FHeight
                                  : -MulDivRound(Source.GetSize(), FPixelsPerInch, 72);
  // The colour is a state of the device context, not of the device font.
  const bool sameDeviceFont = FName == Source.FName && FCharset == Source.FCharset && FHeight == height &&
                              FPitch == Source.FPitch && FStyle == Source.FStyle &&
                              FOrientation == Source.FOrientation;
  // The comparison above must run before these copies, since it reads this font's old values
  // against the converted height.
  FName = Source.FName;
  FCharset = Source.FCharset;
  FColor = Source.FColor;
  FHeight = height;
  FPitch = Source.FPitch;
  FStyle = Source.FStyle;
  FOrientation = Source.FOrientation;
  // Even when nothing the device font depends on changed, OnChange still fires so the owner can
  // pick up the new colour.
  if (sameDeviceFont)
    ChangedKeepingHandle();
  else
    Changed();
}

LOGFONTW TFont::GetLogFont() const {
  // Every field is set below because the structure starts uninitialised.
  LOGFONTW lf;
  lf.lfHeight = FHeight;
  lf.lfWidth = 0;
  // Escapement and orientation get the same angle, so the glyphs turn with the base line.
  lf.lfEscapement = FOrientation;
  lf.lfOrientation = FOrientation;
  lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FStyle.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = FStyle.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = FStyle.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = FCharset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = FontPitchToLogical(FPitch);
  // The face-name field holds at most 31 characters and a terminating zero.
  const std::size_t n = std::min<std::size_t>(FName.size(), LF_FACESIZE - 1);
  std::copy_n(FName.begin(), n, lf.lfFaceName);
  // The terminator follows the copied characters; a longer name keeps only its first LF_FACESIZE -
  // 1 characters.
  lf.lfFaceName[n] = 0;
  return lf;
}

HGDIOBJ TFont::CreateHandle() const {
  const LOGFONTW lf = GetLogFont();
  return CreateFontIndirectW(&lf);
}

}  // namespace vx::plat
