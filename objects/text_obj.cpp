/*
 * Implements a point object that stores one text, measures its box and draws it. In plain mode the
 * generator's font is used at the current scale; in WYSIWYG mode a font height is searched so that
 * the reference text fills a box measured at the reference scale. SetText stores and measures the
 * text, and AdjustToScale picks, by mode, whether to measure again, mark a turned text for
 * refitting, or refit the font shared by the generator's texts. The isCorrect flag links scaling
 * to drawing: AdjustToScale sets it, the next turned font is fitted, and FindNewFont clears it.
 */
#include "objects/text_obj.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/int32_math.h"
#include "foundation/vxprocs.h"
#include "objects/active_mapping_private.h"
#include "objects/text_support_private.h"
#include "platform/core/exceptions.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"
#include "platform/gdi/font_resolver.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/text_generators.h"

namespace vx {

using vx::objects_detail::ActiveCanvas;
using vx::objects_detail::ActiveScale;
using vx::plat::HDC;
using vx::plat::HFONT;
using vx::plat::String;
using vx::plat::TColor;
using namespace vx::text_detail;

VX_DEFINE_CLASS(TTextObj, TPointObj)

vx::plat::TColor clShadowText = vx::plat::clGray;

namespace {

// The fitting loop changes the height one unit at a time; a box far beyond
// any font size must not keep it running for ever.
constexpr int MaxFitSteps = 20000;

// Builds the font from the TFont's style, charset, pitch and name, but with the given height, and
// turned by the object's angle when it is rotated.
HFONT CreateObjectFont(TPointObj& Obj, vx::plat::TFont& Font, std::int32_t Height) {
  vx::plat::LOGFONTW lf{};
  lf.lfHeight = Height;
  // Escapement is in tenths of a degree; the stored angle is negated here.
  lf.lfEscapement = Obj.GetRotated() ? -Obj.GetAlpha_DEG10() : 0;
  const vx::plat::TFontStyles style = Font.GetStyle();
  // 700 and 400 are the standard bold and normal weights.
  lf.lfWeight = style.Contains(vx::plat::fsBold) ? 700 : 400;
  lf.lfItalic = style.Contains(vx::plat::fsItalic);
  lf.lfUnderline = style.Contains(vx::plat::fsUnderline);
  lf.lfStrikeOut = style.Contains(vx::plat::fsStrikeOut);
  lf.lfCharSet = Font.GetCharset();
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 0;
  // 1 and 2 are the fixed and variable pitch codes; anything else becomes 0, the default pitch.
  lf.lfPitchAndFamily = Font.GetPitch() == vx::plat::fpFixed ? 1 : Font.GetPitch() == vx::plat::fpVariable ? 2 : 0;
  String face = Font.GetName();
  if (vx::plat::SameText(face, u"Default")) face = vx::plat::gdi::PlatformDefaultFaceName();
  // lf is zero-initialised, so copying at most LF_FACESIZE - 1 units always leaves the face name
  // terminated.
  const std::size_t n = std::min<std::size_t>(face.size(), vx::plat::LF_FACESIZE - 1);
  std::copy_n(face.data(), n, lf.lfFaceName);
  return vx::plat::CreateFontIndirectW(&lf);
}

}  // namespace

// --- construction ---------------------------------------------------------------------

TTextObj::TTextObj(TvxCreator* Creator) : TPointObj(Creator) {
  // TextGenerator() casts statically, so this check is what makes that cast valid for the object's
  // whole life.
  if (!dynamic_cast<TCustomTxtGenerator2*>(Generator())) throw vx::plat::Exception(STextGeneratorRequired);
}

TTextObj::~TTextObj() { delete[] FText; }

TCustomTxtGenerator2* TTextObj::TextGenerator() const { return static_cast<TCustomTxtGenerator2*>(Generator()); }

// --- text -----------------------------------------------------------------------------

bool TTextObj::ValidText(const String& S) { return HasPrintableChar(S); }

String TTextObj::GetText() { return FText ? String(FText) : String(); }

void TTextObj::StoreText(const String& S) {
  delete[] FText;
  FText = nullptr;
  auto* block = new char16_t[S.size() + 1];
  std::copy(S.begin(), S.end(), block);
  block[S.size()] = 0;
  FText = block;
}

// The old text is dropped first, so an invalid S leaves the object with no text, and the box keeps
// its last size because AdjustDrawRect is not reached.
void TTextObj::SetText(const String& S) {
  delete[] FText;
  FText = nullptr;
  if (!ValidText(S)) return;
  StoreText(ReplaceUnpairedSurrogates(S));
  AdjustDrawRect();
  FitFirstTextOfGenerator();
}

void TTextObj::FitFirstTextOfGenerator() {
  // Only the generator's first instance fits the shared font here; later texts reuse the font it
  // found.
  if (GetWYSIWYG() && Generator()->FInstance == 1) AdjustToScale();
}

String TTextObj::RefText() { return GetText(); }

bool TTextObj::GetWYSIWYG() { return TextGenerator()->FWYSIWYG; }

// --- position and size ------------------------------------------------------------------

bool TTextObj::HangsOnOwnCreatorMaster() const {
  // The position is taken relative to a master only when that master comes from the same tool, as
  // the inner text of a label does.
  if (!IsLinked() || !Pos.ConObj) return false;
  return Pos.ConObj->Tool() == Tool();
}

std::int32_t TTextObj::GetX() {
  if (HangsOnOwnCreatorMaster()) return WrapAdd32(Pos.ConObj->GetX(), Pos.RelX);
  return TPointObj::GetX();
}

std::int32_t TTextObj::GetY() {
  if (HangsOnOwnCreatorMaster()) return WrapAdd32(Pos.ConObj->GetY(), Pos.RelY);
  return TPointObj::GetY();
}

std::int32_t TTextObj::GetMinX() { return HangsOnOwnCreatorMaster() ? GetX() : TPointObj::GetMinX(); }
std::int32_t TTextObj::GetMinY() { return HangsOnOwnCreatorMaster() ? GetY() : TPointObj::GetMinY(); }
std::int32_t TTextObj::GetWidth() { return FTextExtent.cx; }
std::int32_t TTextObj::GetHeight() { return FTextExtent.cy; }

bool TTextObj::GetFontCanDisplay() {
  if (!ActScaleSet) return false;
  // A box of 30 logical units that maps to 2 pixels counts as not displayable, and it is drawn as
  // a dotted line.
  return ActScaleSet->LogToPix(FTextExtent.cy) > 2;
}

// --- fonts --------------------------------------------------------------------------------

std::int32_t TTextObj::GetCurrFontHeight() {
  if (!GetRotated()) return TextGenerator()->FCurrFontHeight;
  // The turned height is taken from the font once and cached. AdjustToFontHeight resets it to 0,
  // and FindNewFont overwrites it.
  if (FInternal == 0) FInternal = GetFont()->GetHeight();
  return FInternal;
}

bool TTextObj::HasScalableFont() {
  vx::plat::TFont* font = GetFont();
  // An object that uses the generator's own font takes the generator's answer; any other font is
  // checked by itself.
  if (font == Generator()->GetFont()) return Generator()->FontIsScalable();
  return TCustomGenerator::FontIsScalable(*font);
}

// Example: h = 20, box cx = 100, width 90. The first loop grows h until the width reaches 100 or
// more (say 22 gives 101). The second loop shrinks h while the width is above 100 (21 gives 96),
// so 21 is returned.
HFONT TTextObj::FindNewFont(std::int32_t& Height, bool Adjust) {
  vx::plat::TFont& font = *GetFont();
  std::int32_t h = Height != 0 ? Height : font.GetHeight();
  HFONT result = CreateObjectFont(*this, font, h);
  if (Adjust && HasScalableFont() && ActScaleSet && ActScaleSet->GetCanvas()) {
    const HDC dc = ActiveCanvas().GetHandle();
    const String ref = RefText();
    const std::int32_t step = h >= 0 ? 1 : -1;  // larger in either height convention
    // The device context's previous font is kept and selected again at the end, so the context
    // never holds a font deleted here.
    const vx::plat::HGDIOBJ kept = vx::plat::SelectObject(dc, result);
    std::int32_t width = MeasureText(dc, ref).cx;
    // Each step makes a font one unit larger (then smaller), measures it and
    // releases the one it replaces.
    const auto resize = [&](std::int32_t by) {
      h += by;
      HFONT next = CreateObjectFont(*this, font, h);
      vx::plat::SelectObject(dc, next);
      // The replaced font is deleted only after the new one is selected, so the font being deleted
      // is never the one selected.
      vx::plat::DeleteObject(result);
      result = next;
      width = MeasureText(dc, ref).cx;
    };
    for (int i = 0; width < FTextExtent.cx && i < MaxFitSteps; ++i) resize(step);
    // The h != step bound stops shrinking at a height of ±1, so the search never passes through 0.
    for (int i = 0; width > FTextExtent.cx && i < MaxFitSteps && h != step; ++i) resize(-step);
    vx::plat::SelectObject(dc, kept);
    Height = h;
  } else {
    Height = h;
  }
  FInternal = Height;
  // Clearing isCorrect means that after a scale change a turned text is refitted on one drawing
  // only.
  State.Exclude(isCorrect);
  return result;
}

bool TTextObj::FontHandleIsOwnedByCaller() { return GetRotated(); }

HFONT TTextObj::GetFontHandle() {
  if (GetRotated()) {
    std::int32_t h = GetCurrFontHeight();
    return FindNewFont(h, State.Contains(isCorrect));
  }
  TCustomTxtGenerator2& gen = *TextGenerator();
  if (GetWYSIWYG() && GetFont() == gen.GetFont()) {
    // The shared handle is made here only when the generator has none, and its fitted height is
    // stored with it.
    if (!gen.FFontHandle) {
      std::int32_t h = gen.FCurrFontHeight;
      HFONT font = FindNewFont(h, State.Contains(isCorrect));
      gen.SetFontHandle(font, h);
    }
    return gen.FFontHandle;
  }
  return GetFont()->GetHandle();
}

void TTextObj::AdjustFontHeight() {
  if (!HasScalableFont() || !ActScaleSet || !ActScaleSet->GetCanvas()) return;
  const HDC dc = ActiveCanvas().GetHandle();
  // The scale's mapping is set on the device context first, so the width is measured in the same
  // units as FTextExtent.
  ActScaleSet->SetMap(dc);
  std::int32_t width = 0;
  {
    TSelectedFont selected(dc, GetFontHandle(), false);
    width = MeasureText(dc, RefText()).cx;
  }
  // A shared font whose width already equals the box is kept; otherwise the search starts from the
  // generator's current height.
  if (width == FTextExtent.cx) return;
  TCustomTxtGenerator2& gen = *TextGenerator();
  std::int32_t h = gen.FCurrFontHeight;
  HFONT font = FindNewFont(h, true);
  gen.SetFontHandle(font, h);
}

void TTextObj::PutObjectFont() {
  Tool()->ObjectFont(this);
  // A creator that only assigned the canvas's font has not realised it yet;
  // measuring an empty string does, and leaves a font selected directly alone.
  ActiveCanvas().TextExtent(String());
}

// --- measuring and scaling ------------------------------------------------------------------

void TTextObj::AdjustDrawRect() {
  // Without text or a canvas the box keeps its last measured size.
  if (GetText().empty() || !ActScaleSet || !ActScaleSet->GetCanvas()) return;
  // In WYSIWYG mode the device context is switched to the reference scale for this block and
  // restored when it ends; in plain mode nothing changes.
  TReferenceMapping reference(ActScaleSet, GetWYSIWYG());
  const HDC dc = ActiveCanvas().GetHandle();
  if (GetRotated()) {
    std::int32_t h = GetCurrFontHeight();
    // The turned font is measured with its unadjusted height and released when the block ends.
    TSelectedFont selected(dc, FindNewFont(h, false), true);
    FTextExtent = MeasureText(dc, RefText());
  } else {
    PutObjectFont();
    FTextExtent = MeasureText(dc, RefText());
  }
}

void TTextObj::AdjustToScale() {
  if (!GetFontCanDisplay() || GetText().empty()) return;
  if (!GetWYSIWYG()) {
    const vx::plat::SIZE before = FTextExtent;
    AdjustDrawRect();
    // Only plain texts change their logical box with the scale, so only they report changed
    // bounds.
    if (!(before == FTextExtent)) ActScaleSet->State.Include(scBoundsChanged);
  } else if (GetRotated()) {
    State.Include(isCorrect);
  } else {
    AdjustFontHeight();
  }
}

void TTextObj::AdjustToFontHeight() {
  FInternal = 0;
  AdjustDrawRect();
}

TCoordPnt TTextObj::AlignOffs() {
  const TTextAlign& align = *TextGenerator()->GetTextAlign();
  TCoordPnt offs{0, 0};
  // Top-left alignment needs no offset, and the text is not measured at all.
  if (align.FHorz == haLeft && align.FVert == vaTop) return offs;
  const vx::plat::SIZE text = MeasureText(ActiveCanvas().GetHandle(), RefText());
  // Example: box cx = 100, text cx = 60; haCenter gives x = 20 and haRight gives x = 40.
  if (align.FHorz == haCenter) offs.x = (FTextExtent.cx - text.cx) / 2;
  if (align.FHorz == haRight) offs.x = FTextExtent.cx - text.cx;
  if (align.FVert == vaCenter) offs.y = (FTextExtent.cy - text.cy) / 2;
  if (align.FVert == vaBottom) offs.y = FTextExtent.cy - text.cy;
  return offs;
}

// --- drawing ------------------------------------------------------------------------------------

void TTextObj::Draw() {
  TvxObject* master = GetMaster();
  // A slave hanging on a master of another tool is drawn by the tool's OnObjectDraw handler when
  // one is set.
  if (IsLinked() && master != this && master->Tool() != Tool() && Tool()->OnObjectDraw) {
    Tool()->ObjectColors(this);
    Tool()->OnObjectDraw(this);
  } else if (!GetText().empty()) {
    Tool()->ObjectColors(this);
    ShapeText(GetFont()->GetColor());
  } else {
    TPointObj::Draw();
  }
}

void TTextObj::ShapeText(TColor Color) {
  if (GetRotated()) {
    DrawRotatedTxt(Color);
    return;
  }
  vx::plat::TCanvas& canvas = ActiveCanvas();
  // Too small to render: a dotted line as wide as the box stands in for the text.
  if (!GetFontCanDisplay()) {
    canvas.GetPen().SetColor(Color);
    canvas.GetPen().SetStyle(vx::plat::psDot);
    canvas.MoveTo(0, 0);
    canvas.LineTo(GetWidth(), 0);
    return;
  }
  PutObjectFont();
  const HDC dc = canvas.GetHandle();
  vx::plat::SetTextColor(dc, vx::plat::ColorToRGB(Color));
  vx::plat::SetBkMode(dc, vx::plat::TRANSPARENT);
  std::int32_t x = GetLeft();
  std::int32_t y = Gettop();
  if (GetWYSIWYG()) {
    const TCoordPnt o = AlignOffs();
    // The offsets are in logical units and are multiplied by the axis directions, so they point
    // inward when an axis is flipped.
    x += ActiveScale().GetDirHorz() * o.x;
    y += ActiveScale().GetDirVert() * o.y;
  }
  OutputText(dc, x, y, GetText());
}

void TTextObj::DrawRotatedTxt(TColor Color) {
  const HDC dc = ActiveCanvas().GetHandle();
  std::int32_t h = GetCurrFontHeight();
  // The turned font is made for this one drawing and released right after it.
  TSelectedFont selected(dc, FindNewFont(h, State.Contains(isCorrect)), true);
  vx::plat::SetTextColor(dc, vx::plat::ColorToRGB(Color));
  vx::plat::SetBkMode(dc, vx::plat::TRANSPARENT);
  TCoordPnt p{GetLeft(), Gettop()};
  // The box's top-left corner is turned about the hot spot, so the turned text starts where that
  // corner lands.
  RotatePnt(p, GetHotSpot(), GetAlpha());
  OutputText(dc, p.x, p.y, GetText());
}

void TTextObj::OutlineShadow() { TPointObj::DrawShadow(); }

void TTextObj::DrawShadow() {
  const TWhileMoving mode = TextGenerator()->FWhileMoving;
  // While a handle resizes the object, in outline mode, or without text, only the outline is
  // drawn.
  if ((State.Contains(isSizing) && SizingHandle != szNone) || mode == DispOutline || GetText().empty()) {
    OutlineShadow();
    return;
  }
  if (mode == DispBoth) OutlineShadow();
  // During ShapeText the window origin is set from the negated minimum corner, and the saturated
  // negation keeps that value within 32 bits.
  TWindowOrgGuard origin(ActiveCanvas().GetHandle(), NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()));
  ShapeText(clShadowText);
}

void TTextObj::HideShadow() {
  const TWhileMoving mode = TextGenerator()->FWhileMoving;
  if ((State.Contains(isSizing) && SizingHandle != szNone) || mode == DispOutline || GetText().empty()) {
    OutlineShadow();
    return;
  }
  if (mode == DispBoth) OutlineShadow();
  // After the outline or update, the canvas is left with a 1-pixel solid NotXor shadow pen and a
  // clear brush.
  Update();
  vx::plat::TCanvas& canvas = ActiveCanvas();
  canvas.GetPen().SetColor(clShadowPen);
  canvas.GetPen().SetWidth(1);
  canvas.GetPen().SetMode(vx::plat::pmNotXor);
  canvas.GetPen().SetStyle(vx::plat::psSolid);
  canvas.GetBrush().SetStyle(vx::plat::bsClear);
}

// --- persistence -----------------------------------------------------------------------------------

void TTextObj::Persist(vx::plat::TStream* Stream, TPstMode Mode) {
  // Saving and loading share this code, so the order of record, text and box must stay the same in
  // both.
  TPointObj::Persist(Stream, Mode);
  RegisterPChar(Stream, FText, Mode);
  if ((Mode == pstLoad || Mode == pstPaste) && FText) {
    // Damaged UTF-16 (half a surrogate pair) must not reach the font engine.
    const String repaired = ReplaceUnpairedSurrogates(String(FText));
    if (repaired != String(FText)) StoreText(repaired);
  }
  // The box goes through a local array: on save it carries the current values, and on load it
  // receives the stored ones, which are then copied back.
  std::int32_t box[2] = {FTextExtent.cx, FTextExtent.cy};
  RegisterData(Stream, box, sizeof box, Mode);
  FTextExtent.cx = box[0];
  FTextExtent.cy = box[1];
}

}  // namespace vx
