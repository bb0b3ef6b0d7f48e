/*
 * Two text labels, TTxtLabObj as a point object and TTxtLab2Obj as a two-point line object, each
 * own an inner word-breaking text attached to them with SetMaster and persisted right after them.
 * SetTextPosition fits frame and text to each other by the generator's shape and its frame insets
 * FFrameDX and FFrameDY. It runs after the text, the scale or the font height changes, or after a
 * sizing drag ends. The point label's size comes from the text's relative offsets, so it fits by
 * re-centring the text through them. The line label instead moves one of its two points when the
 * text does not fit, then places the text by the generator's alignment. Both draw their frame
 * first and then the text with the window origin moved to the text's corner, unless the tool's
 * OnObjectDraw hook takes over.
 */
#include "objects/text_label_obj.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "foundation/int32_math.h"
#include "foundation/vxprocs.h"
#include "objects/active_mapping_private.h"
#include "objects/text_support_private.h"
#include "platform/controls/cursors.h"
#include "platform/core/exceptions.h"
#include "platform/graphics/canvas.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/text_generators.h"

namespace vx {

using vx::objects_detail::ActiveCanvas;
using vx::objects_detail::ActiveScale;
using vx::plat::String;
using namespace vx::text_detail;

VX_DEFINE_CLASS(TTxtLabObj, TPointObj)
VX_DEFINE_CLASS(TTxtLab2Obj, TLineObj)

namespace {

// True for the two connect modes, in which PersistInnerText skips registering the inner text.
bool IsConnectMode(TPstMode Mode) { return Mode == pstConnect || Mode == pstConnectCopy; }

// The checks and the inner text every label starts with.
std::unique_ptr<TTextWbrkObj> MakeInnerText(TvxCreator* Creator, TvxObject* Label) {
  // Raised before the text is made, so a label whose generator has the line shape is never built.
  if (Label->Generator()->FShape == stLine) throw vx::plat::Exception(SLabelShapeLine);
  auto text = std::make_unique<TTextWbrkObj>(Creator);
  text->SetMaster(Label);
  return text;
}

// The inner text's record. The connect passes have nothing to resolve: the
// text's only link is its label, which is restored directly.
void PersistInnerText(vx::plat::TStream* Stream, TPstMode Mode, TTextWbrkObj& Text, TvxObject* Label) {
  // Registration happens only outside the connect passes; the link to the label, the slave flag
  // and the cleared connect flag are set in every mode.
  if (!IsConnectMode(Mode)) TvxObject::RegisterObject(Stream, &Text, Mode);
  Text.PosRecord().ConObj = Label;
  Text.State.Include(isSlave);
  Text.State.Exclude(isConnect);
}

// Draws the text with local (0, 0) at the absolute point Corner.
void DrawTextAt(TTextWbrkObj& Text, TCoordPnt Corner) {
  // A window origin at minus Corner shows the text's logical (0, 0) at Corner; NegateSaturated32
  // keeps the negation of the most negative coordinate in the int32 range.
  TWindowOrgGuard origin(ActiveCanvas().GetHandle(), NegateSaturated32(Corner.x), NegateSaturated32(Corner.y));
  Text.Draw();
}

const TCustomTxtLabGenerator* LabGenerator(const TvxObject& Obj) {
  return dynamic_cast<const TCustomTxtLabGenerator*>(Obj.Generator());
}
// Without a label generator the frame inset is 0 on that axis.
std::int32_t FrameDX(const TvxObject& Obj) { return LabGenerator(Obj) ? LabGenerator(Obj)->FFrameDX : 0; }
std::int32_t FrameDY(const TvxObject& Obj) { return LabGenerator(Obj) ? LabGenerator(Obj)->FFrameDY : 0; }

// sin(acos(Ratio)): the relative half-chord of an ellipse at Ratio of its
// half-axis. No value for ratios outside 0 .. 1 (degenerate frames).
std::optional<double> SinAcos(double Ratio) {
  // Also rejects NaN and infinities, which a zero denominator at the caller would produce.
  if (!std::isfinite(Ratio) || Ratio < 0.0 || Ratio > 1.0) return std::nullopt;
  return std::sin(std::acos(Ratio));
}

}  // namespace

// --- TTxtLabObj -----------------------------------------------------------------------------

TTxtLabObj::TTxtLabObj(TvxCreator* Creator) : TPointObj(Creator), FTextObj(MakeInnerText(Creator, this)) {}
TTxtLabObj::~TTxtLabObj() = default;

String TTxtLabObj::GetText() { return FTextObj->GetText(); }

void TTxtLabObj::SetText(const String& S) {
  FTextObj->SetText(S);
  SetTextPosition();
}

std::int32_t TTxtLabObj::GetWidth() {
  // The text sits centred, so the label is the text's width plus the offset RelX on both sides,
  // summed in 64 bits and clamped to the int32 range.
  return SaturateToInt32(std::int64_t{FTextObj->GetWidth()} + 2 * std::int64_t{FTextObj->GetPosRecord().RelX});
}

std::int32_t TTxtLabObj::GetHeight() {
  // As GetWidth, with the generator's FHotspotY added to RelY on each side.
  return SaturateToInt32(std::int64_t{FTextObj->GetHeight()} +
                         2 * (std::int64_t{FTextObj->GetPosRecord().RelY} + Generator()->FHotspotY));
}

void TTxtLabObj::SetTextPosition() {
  const std::int64_t tw = FTextObj->GetWidth(), th = FTextObj->GetHeight();
  const std::int64_t DX = FrameDX(*this), DY = FrameDY(*this);
  // a and b are the text box grown by the frame inset on each side; W and H start there, which
  // stays the result for shapes not listed below.
  const std::int64_t a = tw + 2 * DX, b = th + 2 * DY;
  std::int64_t W = a, H = b;
  const auto roundedR = [&] { return RoundEven64(static_cast<double>(std::min(tw, th)) / GetDRoundRect() * 0.15); };
  switch (Generator()->FShape) {
    case stEllipse: {
      const std::int64_t c = th / 2 + DY;
      // An ellipse around the a-wide text box: tw 100, th 20, no inset give c 10, W = round(100.50
      // + 10) = 110, then H = 2 sqrt(55² - 50²) = 45.83, rounded to 46.
      W = RoundEven64(std::sqrt(static_cast<double>(a * a + c * c)) + c);
      const double half = W / 2.0, halfA = a / 2.0;
      H = RoundEven64(2 * std::sqrt(std::max(0.0, half * half - halfA * halfA)));
      break;
    }
    case stCircle:
      // The box's diagonal, so its corners lie on the circle: a 30, b 40 give 50.
      W = H = RoundEven64(std::sqrt(static_cast<double>(a * a + b * b)));
      break;
    case stSquare:
      W = H = std::max(a, b);
      break;
    case stRoundRect:
    case stRoundSquare: {
      const std::int64_t r = roundedR();
      // The corner radius is added on each side, on top of the frame inset.
      W = tw + 2 * (DX + r);
      H = th + 2 * (DY + r);
      if (Generator()->FShape == stRoundSquare) W = H = std::max(W, H);
      break;
    }
    default:
      break;
  }
  // When the frame already has this size the offsets are left as they are.
  if (W == GetWidth() && H == GetHeight()) return;
  TPos& text = FTextObj->PosRecord();
  // Centres the text: W 110, tw 100 give RelX 5; an odd difference is truncated by the integer
  // halving.
  text.RelX = static_cast<std::int16_t>((W - tw) / 2);
  text.RelY = static_cast<std::int16_t>((H - th) / 2);
}

void TTxtLabObj::AdjustToScale() {
  FTextObj->AdjustToScale();
  // A WYSIWYG text keeps its box, so its frame stays as it is.
  if (!FTextObj->GetWYSIWYG()) SetTextPosition();
}

void TTxtLabObj::AdjustToFontHeight() {
  FTextObj->AdjustToFontHeight();
  SetTextPosition();
}

void TTxtLabObj::Persist(vx::plat::TStream* Stream, TPstMode Mode) {
  // The label's own record comes first, then the inner text's.
  TPointObj::Persist(Stream, Mode);
  PersistInnerText(Stream, Mode, *FTextObj, this);
}

void TTxtLabObj::Draw() {
  if (Tool()->OnObjectDraw) {
    Tool()->ObjectColors(this);
    Tool()->OnObjectDraw(this);
    return;
  }
  TPointObj::Draw();
  // The window origin holds this label's corner; the text draws from its own.
  TCoordPnt corner{FTextObj->GetMinX(), FTextObj->GetMinY()};
  // A turned label turns the text's position about the label's own position by the label's angle,
  // instead of using the text's minimum corner.
  if (GetRotated()) {
    corner = FTextObj->GetPos();
    RotatePnt(corner, GetPos(), GetAlpha());
  }
  DrawTextAt(*FTextObj, corner);
}

// Side handles apply only to an unturned label whose text wraps; otherwise the point object's
// handles are used.
bool TTxtLabObj::SideSizingActive() { return !GetRotated() && FTextObj->GetWordBreak() > 0; }

bool TTxtLabObj::SizingHandles(TCoordPnt P, TSizeMode Mode) {
  if (SideSizingActive()) return WBrkSizingHandles(P, Mode);
  return TPointObj::SizingHandles(P, Mode);
}

bool TTxtLabObj::WBrkSizingHandles(TCoordPnt P, TSizeMode Mode) {
  const TShapetype shape = Generator()->FShape;
  // Ellipses and circles take their handles at half height, where the ellipse meets the left and
  // right of its box.
  const bool middles = shape == stEllipse || shape == stCircle;
  const bool hit = middles ? (SizingVertM1(P, Mode) || SizingVertM2(P, Mode))
                           : (SizingVert1(P, Mode) || SizingVert2(P, Mode));
  if (hit) return true;
  // A miss restores the arrow cursor and clears SizingHandle, so a later drag starts from no
  // handle.
  if (TCustomDrawBox* box = DrawBox()) box->SetCursor(vx::plat::crArrow);
  SizingHandle = szNone;
  return false;
}

bool TTxtLabObj::CornerHandles(TCoordPnt P, TSizeMode Mode, std::int32_t X, TSizingHandle Hit) {
  // f is the half size of a handle square from the active scale setting, 0 without one.
  const std::int32_t f = ActScaleSet ? ActScaleSet->GetTempFrame() : 0;
  const std::int32_t H = GetHeight();
  // smShape only draws the handle squares at the top and bottom of side X and never reports a hit.
  if (Mode == smShape) {
    ActiveCanvas().Rectangle(X - f, -f, X + f, f);
    ActiveCanvas().Rectangle(X - f, H - f, X + f, H + f);
    return false;
  }
  // A hit needs only x within f of X; any y along the side counts.
  if (P.x < X - f || P.x > X + f) return false;
  if (TCustomDrawBox* box = DrawBox()) box->SetCursor(vx::plat::crSizeWE);
  SizingHandle = Hit;
  return true;
}

bool TTxtLabObj::MiddleHandle(TCoordPnt P, TSizeMode Mode, std::int32_t X, TSizingHandle Hit) {
  const std::int32_t f = ActScaleSet ? ActScaleSet->GetTempFrame() : 0;
  const std::int32_t y = GetHeight() / 2;
  if (Mode == smShape) {
    ActiveCanvas().Rectangle(X - f, y - f, X + f, y + f);
    return false;
  }
  // Unlike CornerHandles, the middle handle also checks y against half the height.
  if (P.x < X - f || P.x > X + f || P.y < y - f || P.y > y + f) return false;
  if (TCustomDrawBox* box = DrawBox()) box->SetCursor(vx::plat::crSizeWE);
  SizingHandle = Hit;
  return true;
}

bool TTxtLabObj::SizingVert1(TCoordPnt P, TSizeMode Mode) { return CornerHandles(P, Mode, 0, szVLine1); }
bool TTxtLabObj::SizingVert2(TCoordPnt P, TSizeMode Mode) { return CornerHandles(P, Mode, GetWidth(), szVLine2); }
bool TTxtLabObj::SizingVertM1(TCoordPnt P, TSizeMode Mode) { return MiddleHandle(P, Mode, 0, szVLine1); }
bool TTxtLabObj::SizingVertM2(TCoordPnt P, TSizeMode Mode) { return MiddleHandle(P, Mode, GetWidth(), szVLine2); }

void TTxtLabObj::MovePos(TCoordPnt D) {
  // Only a drag by a side handle (neither none nor rotation) of a label with side sizing changes
  // the text; every other move goes to the point object.
  const bool sideHeld = State.Contains(isSizing) && SizingHandle != szNone && SizingHandle != szRotate;
  if (!sideHeld || !SideSizingActive()) {
    TPointObj::MovePos(D);
    return;
  }
  const std::int32_t dirH = ActScaleSet ? ActScaleSet->GetDirHorz() : 1;
  // D.x is signed by the scale's horizontal direction, taken as 1 without a scale setting.
  const std::int64_t newWidth = std::int64_t{GetWidth()} + std::int64_t{dirH} * D.x;
  const std::int64_t H = GetHeight();
  const std::int32_t textWidth =
      SaturateToInt32(RoundEven64(std::sqrt(std::fabs(static_cast<double>(newWidth * newWidth - H * H)))));
  vx::plat::SIZE box = FTextObj->GetTextExtent();
  box.cx = textWidth;
  FTextObj->SetTextExtent(box);
  FTextObj->PosRecord().RelX = static_cast<std::int16_t>((newWidth - textWidth) / 2);
}

void TTxtLabObj::EndMove() {
  // A rotation copies the label's angle to the text; any handle ends the text's move and refits
  // the frame before the base EndMove.
  const TSizingHandle handle = SizingHandle;
  if (handle == szRotate) FTextObj->SetAlpha(GetAlpha());
  if (handle != szNone) {
    FTextObj->EndMove();
    SetTextPosition();
  }
  TPointObj::EndMove();
}

// --- TTxtLab2Obj ----------------------------------------------------------------------------

TTxtLab2Obj::TTxtLab2Obj(TvxCreator* Creator) : TLineObj(Creator), FTextObj(MakeInnerText(Creator, this)) {}
TTxtLab2Obj::~TTxtLab2Obj() = default;

String TTxtLab2Obj::GetText() { return FTextObj->GetText(); }

void TTxtLab2Obj::SetText(const String& S) {
  FTextObj->SetText(S);
  SetTextPosition();
}

void TTxtLab2Obj::AdjustToScale() {
  FTextObj->AdjustToScale();
  if (!FTextObj->GetWYSIWYG()) SetTextPosition();
}

void TTxtLab2Obj::AdjustToFontHeight() {
  FTextObj->AdjustToFontHeight();
  SetTextPosition();
}

void TTxtLab2Obj::Persist(vx::plat::TStream* Stream, TPstMode Mode) {
  TLineObj::Persist(Stream, Mode);
  PersistInnerText(Stream, Mode, *FTextObj, this);
}

void TTxtLab2Obj::Draw() {
  if (Tool()->OnObjectDraw) {
    Tool()->ObjectColors(this);
    Tool()->OnObjectDraw(this);
    return;
  }
  TLineObj::Draw();
  // No turn here; the text always draws from its minimum corner.
  DrawTextAt(*FTextObj, TCoordPnt{FTextObj->GetMinX(), FTextObj->GetMinY()});
}

void TTxtLab2Obj::EndMove() {
  if (SizingHandle != szNone) {
    const auto* gen = LabGenerator(*this);
    // Only with thAdjustWordbrk does the wrap width follow the new frame.
    if (gen && gen->FTextHandling == thAdjustWordbrk) {
      const double th = FTextObj->GetHeight(), W = GetWidth(), H = GetHeight();
      // The chord of an ellipse of the frame's size at the text's height; a
      // degenerate frame (no height) takes the chord at 45 degrees.
      const double cosine = (th < H && H > 0) ? std::cos(std::asin(th / H)) : std::cos(std::numbers::pi / 4);
      // W 200, H 100, th 50: cos(asin 0.5) = 0.866 gives w 173, less twice the frame inset.
      const std::int32_t w = RoundEven(W * cosine);
      FTextObj->SetWidth(w - 2 * FrameDX(*this));
    }
    SetTextPosition();
  }
  TLineObj::EndMove();
}

void TTxtLab2Obj::SetTextPosition() {
  const TCoordRect R = GetRect();
  // Direction signs of the active scale, 1 each without one; they turn widths and insets into
  // coordinate steps.
  const std::int32_t dh = ActScaleSet ? ActScaleSet->GetDirHorz() : 1;
  const std::int32_t dv = ActScaleSet ? ActScaleSet->GetDirVert() : 1;
  const std::int64_t DX = FrameDX(*this), DY = FrameDY(*this);
  const std::int64_t a = std::int64_t{FTextObj->GetWidth()} + 2 * DX;
  const std::int64_t b = std::int64_t{FTextObj->GetHeight()} + 2 * DY;
  // W and H are re-read on each use, so placement after setWidth or setHeight sees the new frame.
  const auto W = [this] { return std::int64_t{GetWidth()}; };
  const auto H = [this] { return std::int64_t{GetHeight()}; };
  const TShapetype shape = Generator()->FShape;
  const TTextAlign& align = *static_cast<TCustomTxtGenerator2*>(Generator())->GetTextAlign();

  // Frame changes move the point on R's right (bottom) side; the other stays.
  const auto setWidth = [&](std::int64_t w) {
    if (GetX2() == R.Right) SetX2(SaturateToInt32(GetX() + dh * w));
    else SetX(SaturateToInt32(GetX2() + dh * w));
  };
  const auto setHeight = [&](std::int64_t h) {
    if (GetY2() == R.Bottom) SetY2(SaturateToInt32(GetY() + dv * h));
    else SetY(SaturateToInt32(GetY2() + dv * h));
  };
  // Text placement: its screen edges at insets from R's sides.
  TTextWbrkObj& text = *FTextObj;
  // Each places the text by one edge: i is the inset from that side of R, added to the text's own
  // edge offset and signed by the direction.
  const auto leftAt = [&](std::int64_t i) { text.SetX(SaturateToInt32(R.Left + dh * (text.GetLeft() + i))); };
  const auto rightAt = [&](std::int64_t i) { text.SetX(SaturateToInt32(R.Right - dh * (text.Getright() + i))); };
  const auto topAt = [&](std::int64_t j) { text.SetY(SaturateToInt32(R.Top + dv * (text.Gettop() + j))); };
  const auto bottomAt = [&](std::int64_t j) { text.SetY(SaturateToInt32(R.Bottom - dv * (text.Getbottom() + j))); };
  const auto centred = [&] {
    leftAt((W() - a) / 2);
    topAt((H() - b) / 2);
  };
  // Straight-sided frames: insets from the sides, centres by the frame.
  const auto placeByAlign = [&](std::int64_t insetX, std::int64_t insetY) {
    // Any vertical alignment other than top or centre counts as bottom, and any horizontal one
    // other than left or centre as right.
    if (align.FVert == vaTop) topAt(insetY);
    else if (align.FVert == vaCenter) topAt((H() - b) / 2);
    else bottomAt(insetY);
    if (align.FHorz == haLeft) leftAt(insetX);
    else if (align.FHorz == haCenter) leftAt((W() - a) / 2);
    else rightAt(insetX);
  };

  if (shape == stEllipse || shape == stCircle) {
    // halfChord is the ellipse's relative half height at horizontal distance a / 2 from its
    // centre, so iy is the top inset at which the ellipse is a wide.
    const std::optional<double> halfChord = W() > 0 ? SinAcos(static_cast<double>(a) / W()) : std::nullopt;
    if (a < W() && halfChord) {
      const std::int64_t iy = RoundEven64((H() / 2.0) * (1 - *halfChord));
      // Text too tall for the band between the insets: W 200, a 120 give halfChord 0.8; H 36 gives
      // iy = round(3.6) = 4 and 2 * 4 + b 30 = 38 > 36, so an ellipse grows to height round(30 /
      // 0.8) and a circle takes the text's diagonal as width, its height following.
      if (H() < 2 * iy + b) {
        if (shape == stCircle) {
          setWidth(RoundEven64(std::sqrt(static_cast<double>(a * a + b * b))));
          setHeight(W());
        } else if (*halfChord > 0) {
          setHeight(RoundEven64(b / *halfChord));
        }
        centred();
        return;
      }
      // The text fits: W 200, H 100, a 120, b 30 give ix0 40, ix1 5 (where the ellipse is b high),
      // ix 22 and iy2 19, the top inset at ix.
      const std::int64_t ix0 = (W() - a) / 2;
      // Degenerate frames keep the plain inset instead of the elliptic one.
      const std::optional<double> sideChord = H() > 0 ? SinAcos(static_cast<double>(b) / H()) : std::nullopt;
      const std::int64_t ix1 = sideChord ? RoundEven64((W() / 2.0) * (1 - *sideChord)) : ix0;
      const std::int64_t ix = (ix0 + ix1) / 2;
      const std::optional<double> topChord = SinAcos(static_cast<double>(W() - 2 * ix) / W());
      const std::int64_t iy2 = topChord ? RoundEven64((H() / 2.0) * (1 - *topChord)) : iy;
      const std::int64_t middle = (H() - b) / 2;
      // Horizontally centred text uses iy; left or right text, which sits at ix, uses the deeper
      // inset iy2 found there.
      switch (align.FVert) {
        case vaTop:
          if (align.FHorz == haCenter) topAt(iy); else topAt(iy2);
          break;
        case vaCenter:
          topAt(middle);
          break;
        default:
          if (align.FHorz == haCenter) bottomAt(iy); else bottomAt(iy2);
          break;
      }
      // Vertically centred text can reach ix1, the ellipse's inset at the text's height; top or
      // bottom text keeps the mean ix.
      const std::int64_t inset = align.FVert == vaCenter ? ix1 : ix;
      if (align.FHorz == haLeft) leftAt(inset);
      else if (align.FHorz == haCenter) leftAt(ix0);
      else rightAt(inset);
      return;
    }
    // Text at least as wide as the frame: a circle takes the diagonal; an ellipse lower than b is
    // rebuilt as in TTxtLabObj, a taller one widened to a / sqrt(1 - (b/H)²), one exactly b high
    // to a times sqrt 2.
    if (a >= W()) {
      if (shape == stCircle) {
        setWidth(RoundEven64(std::sqrt(static_cast<double>(a * a + b * b))));
        setHeight(W());
      } else if (H() < b) {
        const double halfB = b / 2.0;
        const std::int64_t W2 = RoundEven64(std::sqrt(a * a + halfB * halfB) + halfB);
        setWidth(W2);
        const double half = W2 / 2.0, halfA = a / 2.0;
        setHeight(RoundEven64(2 * std::sqrt(std::max(0.0, half * half - halfA * halfA))));
      } else if (b < H()) {
        const std::optional<double> chord = SinAcos(static_cast<double>(b) / H());
        if (chord && *chord > 0) setWidth(RoundEven64(a / *chord));
      } else {
        setWidth(RoundEven64(a / std::sin(std::numbers::pi / 4)));
      }
    }
    centred();
    return;
  }

  if (shape == stRoundRect || shape == stRoundSquare) {
    // The radius follows the frame's shorter side here, not the text's as in TTxtLabObj.
    const std::int64_t m = W() < H() ? W() : H();
    const std::int64_t r = RoundEven64(static_cast<double>(m) / GetDRoundRect() * 0.15);
    // Grows only; a round square copies each grown side to the other.
    if (W() < a + 2 * r) {
      setWidth(a + 2 * r);
      if (shape == stRoundSquare) setHeight(W());
    }
    if (H() < b + 2 * r) {
      setHeight(b + 2 * r);
      if (shape == stRoundSquare) setWidth(H());
    }
    placeByAlign(DX + r, DY + r);
    return;
  }

  // Plain and square frames grow to the text box and never shrink.
  if (W() < a) {
    setWidth(a);
    if (shape == stSquare) setHeight(W());
  }
  if (H() < b) {
    setHeight(b);
    if (shape == stSquare) setWidth(H());
  }
  placeByAlign(DX, DY);
}

}  // namespace vx
