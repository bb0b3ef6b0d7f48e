/*
 * Implements objects anchored at one point: the extent is that point minus the generator's
 * hotspot, sized by the generator's width and height, and turned by an angle kept in FAlpha as
 * thousandths of a radian. SizingHandles, MovePos and DrawShadow share SizingHandle: a hit on the
 * rotation handle sets szRotate, which routes later drags to MoveRotate and adds the turn cross to
 * the shadow. Hit tests use a shape region, local to MinX, MinY, or a widened probe for lines.
 * Drawing goes through a tool hook, the plain or turned outline, or a picture clipped to the shape
 * region. Persist checks the record size, then reads or writes the base record and the angle.
 */
#include "objects/limits_journal.h"
#include "objects/pointobj.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "foundation/int32_math.h"
#include "objects/active_mapping_private.h"
#include "foundation/vxprocs.h"
#include "objects/rotation.h"
#include "platform/controls/cursors.h"
#include "platform/controls/winuser.h"
#include "platform/core/exceptions.h"
#include "platform/gdi/dc_guards.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/picture.h"
#include "store/file_header.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx {

using vx::plat::HDC;
using vx::plat::TCanvas;

VX_DEFINE_CLASS(TPointObj, TvxObject)

namespace {

using objects_detail::ActiveCanvas;
using objects_detail::BottomOrigin;
using objects_detail::RightOrigin;

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * Pi;
// The screen cursor slot of the rotate cursor (registered by the creators).
constexpr std::int16_t crRotate = 12;
// Format versions (nibble-coded) whose point records differ.
constexpr std::int32_t VersionWithAngle = 0x2004;
constexpr std::int32_t Version16BitNumbers = 0x2090;
constexpr std::int32_t VersionNoExtraPosBytes = 0x2000;
// Angles beyond this are first folded with fmod, so that normalising them
// by whole turns cannot run for ever.
constexpr double MaxUnfoldedAngle = 1e6;

// The canvas's device context with the canvas's pen (and its mode) and
// brush on it: the turned primitives draw on the context directly.
HDC PreparedHandle(TCanvas& Canvas) { return Canvas.GetPreparedHandle(); }


// Computed in 64 bits so that the absolute value of INT32_MIN, which an int32 cannot hold,
// saturates instead of overflowing.
std::int32_t AbsSaturated(std::int32_t v) { return SaturateToInt32(std::llabs(static_cast<std::int64_t>(v))); }

// Brings an angle into 0 .. Turn by whole turns, one turn at a time
// (an angle of exactly Turn stays Turn); false for a non-finite angle.
bool NormaliseAngle(double& a, double Turn) {
  // A non-finite angle is refused and left unchanged, so callers skip the update.
  if (!std::isfinite(a)) return false;
  // fmod keeps the sign, so a large negative angle still needs one pass of the addition loop
  // below.
  if (std::fabs(a) > MaxUnfoldedAngle) a = std::fmod(a, Turn);
  while (a > Turn) a -= Turn;
  while (a < 0) a += Turn;
  return true;
}

// A full turn, 2pi, is 6283.19 thousandths, so the clamp keeps every stored angle in 0..6283; an
// angle of exactly 2pi left by NormaliseAngle stores 6283.
std::int16_t StoredAngle(double Thousandths) {
  return static_cast<std::int16_t>(std::clamp(RoundEven(Thousandths), 0, 6283));
}

// Keeps the canvas's window origin at a given point for a scope.
class TWindowOrigin {
public:
  // The previous origin is saved here and restored by the destructor; copying is deleted so the
  // restore happens only once.
  TWindowOrigin(HDC DC, std::int32_t X, std::int32_t Y) : FDC(DC) { vx::plat::SetWindowOrgEx(FDC, X, Y, &FPrevious); }
  ~TWindowOrigin() { vx::plat::SetWindowOrgEx(FDC, FPrevious.x, FPrevious.y, nullptr); }
  TWindowOrigin(const TWindowOrigin&) = delete;
  TWindowOrigin& operator=(const TWindowOrigin&) = delete;

private:
  HDC FDC;
  vx::plat::POINT FPrevious{};
};

// Makes the canvas forget what it had selected at scope end: a restored
// device context holds the objects of its saved state again.
class TCanvasRefresh {
public:
  explicit TCanvasRefresh(TCanvas& Canvas) : FCanvas(Canvas) {}
  ~TCanvasRefresh() { FCanvas.Refresh(); }
  TCanvasRefresh(const TCanvasRefresh&) = delete;
  TCanvasRefresh& operator=(const TCanvasRefresh&) = delete;

private:
  TCanvas& FCanvas;
};

// A region handle owned for a scope.
class TOwnedRegion {
public:
  explicit TOwnedRegion(TRegionHandle Rgn) : FRgn(Rgn) {}
  ~TOwnedRegion() {
    // A null handle from a failed region creation is tolerated and not deleted.
    if (FRgn) vx::plat::DeleteObject(FRgn);
  }
  TOwnedRegion(const TOwnedRegion&) = delete;
  TOwnedRegion& operator=(const TOwnedRegion&) = delete;
  TRegionHandle Get() const { return FRgn; }

private:
  TRegionHandle FRgn;
};

// A canvas lock for a scope.
class TCanvasLock {
public:
  explicit TCanvasLock(TCanvas& Canvas) : FCanvas(Canvas) { FCanvas.Lock(); }
  ~TCanvasLock() { FCanvas.Unlock(); }
  TCanvasLock(const TCanvasLock&) = delete;
  TCanvasLock& operator=(const TCanvasLock&) = delete;

private:
  TCanvas& FCanvas;
};

bool HoldsGraphic(const vx::plat::TPicture* Picture) {
  // A missing picture, a picture without a graphic and an empty graphic all count as no graphic,
  // so Draw and Print fall back to the outline.
  return Picture && Picture->HasGraphic() && !Picture->GetGraphic()->GetEmpty();
}

}  // namespace

TPointObj::TPointObj(TvxCreator* Creator) : TvxObject(Creator) {}

// ---------------------------------------------------------------------------
// Master and extent

void TPointObj::SetMaster(TvxObject* Master) {
  // Noted with the limits journal before any field changes.
  TLimitsJournal::Note(this);
  if (Master) {
    // Checked before any field is written, so a refused master leaves the object exactly as it
    // was.
    if (MasterChainReaches(Master, this)) throw vx::plat::Exception("A drawing object cannot hang on itself or on its own slaves");
    Pos.ConObj = Master;
    // The offset pair comes from the generator's slave offsets, narrowed to 16 bits.
    Pos.RelX = static_cast<std::int16_t>(Generator()->FSlaveX);
    Pos.RelY = static_cast<std::int16_t>(Generator()->FSlaveY);
    State.Include(isSlave);
    return;
  }
  // Read while the link still holds, so the point is the one derived through the master; after the
  // link is cleared GetX would return the stale stored Pos.
  const std::int32_t x = GetX();
  const std::int32_t y = GetY();
  State.Exclude(isSlave);
  Pos.ConObj = nullptr;
  // Writing the point back keeps the object where it appeared when it was attached.
  SetX(x);
  SetY(y);
}

// Wrapping subtraction: with X = 100 and hotspot 10 the extent starts at 90.
std::int32_t TPointObj::GetMinX() { return WrapSub32(GetX(), Generator()->FHotspotX); }
std::int32_t TPointObj::GetMinY() { return WrapSub32(GetY(), Generator()->FHotspotY); }
// The generator's width may be negative (ShapeLine reads its sign for the diagonal); the extent
// always uses its magnitude.
std::int32_t TPointObj::GetWidth() { return AbsSaturated(Generator()->FWidth); }
std::int32_t TPointObj::GetHeight() { return AbsSaturated(Generator()->FHeight); }

// The outline in local coordinates, turned about the hotspot by the current angle; stLine has no
// outline and returns nullptr, which callers read as nothing to draw or test.
std::unique_ptr<TPointList> TPointObj::RotatedOutline() {
  const std::int32_t W = GetWidth();
  const std::int32_t H = GetHeight();
  const TCoordPnt C = GetHotSpot();
  const double a = GetAlpha();
  // A divisor below 1 is raised to 1, so the corner sizes below never divide by zero.
  const std::int32_t divisor = std::max(GetDRoundRect(), 1);
  switch (Generator()->FShape) {
    case stRectangle:
    case stRegion: return RotatedPnts_Rectangle(TCoordRect{0, 0, W, H}, C, a);
    // Equal-sided shapes take W for both sides here, while the unturned Shape takes the smaller of
    // W and H.
    case stSquare: return RotatedPnts_Rectangle(TCoordRect{0, 0, W, W}, C, a);
    case stEllipse: return RotatedPnts_Ellipse(TCoordRect{0, 0, W, H}, C, a);
    case stCircle: return RotatedPnts_Ellipse(TCoordRect{0, 0, W, W}, C, a);
    case stRoundRect: {
      // With W = 100, H = 60 and a divisor of 4 the corner ellipse is 15 by 15.
      const std::int32_t c = std::min(W, H) / divisor;
      return RotatedPnts_RoundRect(TCoordRect{0, 0, W, H}, c, c, C, a);
    }
    case stRoundSquare: {
      const std::int32_t c = W / divisor;
      return RotatedPnts_RoundRect(TCoordRect{0, 0, W, W}, c, c, C, a);
    }
    case stLine: break;
  }
  return nullptr;
}

TLimRec TPointObj::GetLimits() {
  // Unturned objects keep the base extent; only a turned outline needs its polygon limits.
  if (!GetRotated()) return TvxObject::GetLimits();
  const std::unique_ptr<TPointList> outline = RotatedOutline();
  // A turned line has no outline, so it gets all-zero limits.
  if (!outline || outline->Count() < 1) return TLimRec{0, 0, 0, 0};
  // The polygon limits are local; the corner is added in 64 bits and each result saturated.
  TLimRec L = GetPolygonLimits(outline->Data(), outline->Count());
  const std::int64_t x = GetMinX();
  const std::int64_t y = GetMinY();
  return TLimRec{SaturateToInt32(L.Xmin + x), SaturateToInt32(L.Ymin + y), SaturateToInt32(L.Xmax + x), SaturateToInt32(L.Ymax + y)};
}

std::int32_t TPointObj::CreatePolyPntsEx(pPointArray& Pts) {
  // Cleared first so that a caller can test the pointer when no outline exists; the filled buffer
  // is the caller's to free with DeletePoly.
  Pts = nullptr;
  const std::unique_ptr<TPointList> outline = RotatedOutline();
  if (!outline || outline->Count() < 1) return 0;
  const std::int32_t n = outline->Count();
  Pts = NewPoly(n);
  std::copy_n(outline->Data(), n, Pts);
  return n;
}

// ---------------------------------------------------------------------------
// Angle

double TPointObj::GetAlpha() {
  // A slave that may not be sized follows its master's angle, but only a TPointObj master other
  // than itself, so there is no self recursion.
  if (State.Contains(isSlave) && Generator()->FOptions.Contains(goNoSizing))
    if (auto* master = dynamic_cast<TPointObj*>(Pos.ConObj); master && master != this) return master->GetAlpha();
  // A stored 1571 gives 1.571 radians.
  return FAlpha / 1000.0;
}

void TPointObj::SetAlpha(double a) {
  TLimitsJournal::Note(this);
  // Without goRotation the angle setters change nothing.
  if (!Generator()->FOptions.Contains(goRotation)) return;
  if (!NormaliseAngle(a, TwoPi)) return;
  // pi/2 is 1570.8 thousandths, stored as 1571.
  FAlpha = StoredAngle(a * 1000.0);
}

double TPointObj::GetAlpha_DEG() { return GetAlpha() * 180.0 / Pi; }

void TPointObj::SetAlpha_DEG(double d) {
  TLimitsJournal::Note(this);
  if (!Generator()->FOptions.Contains(goRotation)) return;
  if (!NormaliseAngle(d, 360.0)) return;
  // d * pi / 0.18 is d degrees in thousandths of a radian: 90 degrees gives 1570.8, stored 1571.
  FAlpha = StoredAngle(d * Pi / 0.18);
}

// 1.571 radians is 900.1 tenths of a degree, returned as 900.
std::int32_t TPointObj::GetAlpha_DEG10() { return RoundEven(GetAlpha() * 1800.0 / Pi); }

void TPointObj::SetAlpha_DEG10(std::int32_t t) {
  TLimitsJournal::Note(this);
  if (!Generator()->FOptions.Contains(goRotation)) return;
  // Whole turns off, as repeated subtraction would: 3600 stays 3600.
  std::int64_t v = t;
  // 7200 gives 3600 and 3601 gives 1; in the next step -900 gives 2700.
  if (v > 3600) v = (v - 1) % 3600 + 1;
  if (v < 0) v = (v % 3600 + 3600) % 3600;
  // Tenths of a degree to thousandths of a radian: 900 gives 1570.8, stored 1571.
  FAlpha = StoredAngle(static_cast<double>(v) * Pi / 1.8);
}

bool TPointObj::GetRotated() {
  // An angle that rounds to zero tenths of a degree is treated as unturned.
  return Generator()->FOptions.Contains(goRotation) && GetAlpha_DEG10() != 0;
}

std::int32_t TPointObj::GetQuadrant() {
  const double a = GetAlpha();
  // Stored angles are never negative, so every angle from 3pi/2 up falls into quadrant 4.
  if (a < Pi / 2) return 1;
  if (a < Pi) return 2;
  if (a < 3 * Pi / 2) return 3;
  return 4;
}

void TPointObj::Rotate(TCoordPnt Center, double Angle) {
  TLimitsJournal::Note(this);
  // Turning by no number would put the point onto Center.
  if (!std::isfinite(Angle)) return;
  // Invalidated both before and after, so the old and the new area are repainted.
  Invalidate();
  // The angle changes first and is ignored without goRotation; the position is turned regardless.
  SetAlpha(GetAlpha() + Angle);
  TCoordPnt P = GetPos();
  // A point on the centre keeps its position; only the angle changes.
  if (P == Center) {
    Invalidate();
    return;
  }
  RotatePnt(P, Center, Angle);
  SetPos(P);
  Invalidate();
}

// ---------------------------------------------------------------------------
// The rotation handle

TCoordPnt TPointObj::RotateHandlePos() {
  // The unturned rotation handle in local coordinates: ellipses at the middle of the right edge,
  // the other shapes at the bottom-right corner.
  const std::int32_t W = GetWidth();
  const std::int32_t H = GetHeight();
  switch (Generator()->FShape) {
    case stEllipse:
    case stCircle: return TCoordPnt{W, H / 2};
    case stRoundRect:
    case stRoundSquare: {
      const std::int32_t c = std::min(W, H) / std::max(GetDRoundRect(), 1);
      // The point at 45 degrees on the rounded corner lies c/2 * (1 - cos 45°) in from both edges:
      // c = 40 gives 5.86, so the handle is at (W - 6, H - 6).
      const std::int32_t k = RoundEven((c / 2.0) * (1 - std::cos(Pi / 4)));
      return TCoordPnt{W - k, H - k};
    }
    default: return TCoordPnt{W, H};
  }
}

bool TPointObj::SizingRotate(TCoordPnt P, TSizeMode Mode) {
  TCoordPnt h = RotateHandlePos();
  // Turned about the hotspot, which in local coordinates is X - MinX, Y - MinY.
  RotatePnt(h, TCoordPnt{WrapSub32(GetX(), GetMinX()), WrapSub32(GetY(), GetMinY())}, GetAlpha());
  // The handle's half size; with no scale set it is 0 and only the exact point hits.
  const std::int64_t t = ActScaleSet ? ActScaleSet->GetTempFrame() : 0;
  if (Mode == smShape) {
    ActiveCanvas().Ellipse(SaturateToInt32(h.x - t), SaturateToInt32(h.y - t), SaturateToInt32(h.x + t),
                           SaturateToInt32(h.y + t));
    return false;
  }
  // P must lie within the square h ± t on both axes.
  if (P.x < h.x - t || P.x > h.x + t || P.y < h.y - t || P.y > h.y + t) return false;
  ShowCursor(crRotate);
  SizingHandle = szRotate;
  return true;
}

bool TPointObj::SizingHandles(TCoordPnt P, TSizeMode Mode) {
  // In smShape SizingRotate only draws and returns false, so the function goes on.
  if (Generator()->FOptions.Contains(goRotation) && SizingRotate(P, Mode)) return true;
  // Only a test resets the handle: drawing the marks in the middle of a
  // rotation drag must not end the drag.
  if (Mode == smCheck) {
    if (Generator()->FOptions.Contains(goRotation)) ShowFoundCursor();
    SizingHandle = szNone;
  }
  return false;
}

void TPointObj::MoveRotate(TCoordPnt Delta) {
  // The handle's current offset from the hotspot is taken as (r cos a, r sin a); the drag delta is
  // added and the new angle read back by atan.
  const TCoordPnt h = RotateHandlePos();
  const double a = GetAlpha();
  const double r = static_cast<double>(h.x) - Generator()->FHotspotX;
  // With r = 100, a = 0 and Delta (0, 100): dx = 100, dy = 100, so the angle becomes atan(1) =
  // pi/4.
  const double dx = r * std::cos(a) + Delta.x;
  const double dy = r * std::sin(a) + Delta.y;
  // A near-zero dx is treated as vertical so that dy / dx is never taken; a dx below zero adds pi
  // to reach the left half-plane. Negative results are folded into 0..2pi by SetAlpha.
  if (std::fabs(dx) < 0.1)
    SetAlpha(dy > 0 ? Pi / 2 : -Pi / 2);
  else if (dx > 0)
    SetAlpha(std::atan(dy / dx));
  else
    SetAlpha(std::atan(dy / dx) + Pi);
}

void TPointObj::MovePos(TCoordPnt Delta) {
  TLimitsJournal::Note(this);
  // Only a drag of the rotation handle while sizing turns the object; every other drag moves it as
  // the base does.
  if (GetSizing() && SizingHandle == szRotate)
    MoveRotate(Delta);
  else
    TvxObject::MovePos(Delta);
}

void TPointObj::ShowCursor(std::int16_t Cursor) {
  // Without a draw box the cursor stays as it is.
  if (TCustomDrawBox* box = DrawBox()) box->SetCursor(Cursor);
}

void TPointObj::ShowFoundCursor() {
  // With goFndCursor the tool's cursor, otherwise the arrow.
  ShowCursor(Generator()->FOptions.Contains(goFndCursor) ? Tool()->Cursor() : vx::plat::crArrow);
}

// ---------------------------------------------------------------------------
// Hit tests and regions

// An unturned square, circle or round square is drawn s x s (s the smaller
// side) from the local origin; its region must be that square, not the
// whole W x H extent, or clicks beside the drawn shape would find it.
TRegionHandle TPointObj::CreateEqualSidedRgn(TRgnMode Mode) {
  const std::int32_t s = std::min(GetWidth(), GetHeight());
  vx::plat::POINT corners[2] = {{0, 0}, {s, s}};
  // In device mode the corners are converted before the rectangle is built, so the region is in
  // device units.
  if (Mode == rmDev) vx::plat::LPtoDP(ActiveCanvas().GetHandle(), corners, 2);
  TCoordRect R{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  RectDirection(R);
  const std::int64_t w = std::llabs(static_cast<std::int64_t>(R.Right) - R.Left);
  const std::int64_t h = std::llabs(static_cast<std::int64_t>(R.Bottom) - R.Top);
  // The corner size comes from the device-sized side, computed in 64 bits, with the divisor held
  // at 1 or more.
  const std::int32_t c = SaturateToInt32(std::min(w, h) / std::max(GetDRoundRect(), 1));
  switch (Generator()->FShape) {
    case stCircle: return vx::plat::CreateEllipticRgn(R.Left, R.Top, R.Right, R.Bottom);
    case stRoundSquare: return vx::plat::CreateRoundRectRgn(R.Left, R.Top, R.Right, R.Bottom, c, c);
    default: return vx::plat::CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
  }
}

TRegionHandle TPointObj::CreateShapeRgn(TRgnMode Mode) {
  const TShapetype shape = Generator()->FShape;
  const bool equalSided = shape == stSquare || shape == stCircle || shape == stRoundSquare;
  // A tool that supplies its own shape region always goes to the base.
  if (!Tool()->OnObjectShapeRgn && !GetRotated() && equalSided) return CreateEqualSidedRgn(Mode);
  if (Tool()->OnObjectShapeRgn || !GetRotated()) return TvxObject::CreateShapeRgn(Mode);
  pPointArray pts = nullptr;
  const std::int32_t n = CreatePolyPntsEx(pts);
  // No outline, as for a turned line, gives no region.
  if (n < 1) return nullptr;
  struct Release {  // the buffer goes on every path
    pPointArray P;
    std::int32_t N;
    ~Release() { DeletePoly(P, N); }
  } release{pts, n};
  // The buffer is converted in place, before the region is built from it.
  if (Mode == rmDev) vx::plat::LPtoDP(ActiveCanvas().GetHandle(), pts, n);
  return vx::plat::CreatePolygonRgn(pts, n, vx::plat::WINDING);
}

bool TPointObj::CheckShape(const TLimRec& R) {
  // The tool's hook decides the test alone.
  if (Tool()->OnObjectCheckShape) return Tool()->ObjectCheckShape(this, R);
  const std::int64_t x = GetMinX();
  const std::int64_t y = GetMinY();
  // The world probe moved into local coordinates, subtracting the corner in 64 bits and
  // saturating.
  const TLimRec local{SaturateToInt32(R.Xmin - x), SaturateToInt32(R.Ymin - y), SaturateToInt32(R.Xmax - x), SaturateToInt32(R.Ymax - y)};
  // While sizing, a hit on a handle, tested at the probe's minimum corner, counts as a hit and
  // leaves SizingHandle set.
  if (GetSizing() && SizingHandles(local.Min(), smCheck)) return true;
  // A shape that gives no region and is not a line counts as hit.
  bool found = true;
  if (TRegionHandle rgn = CreateShapeRgn(rmLog)) {
    TOwnedRegion region(rgn);
    const vx::plat::RECT probe{local.Xmin, local.Ymin, local.Xmax, local.Ymax};
    found = vx::plat::RectInRegion(rgn, &probe) != 0;
  } else if (Generator()->FShape == stLine) {
    found = CheckLineShape(local);
  }
  // The found cursor is shown only on a hit.
  if (found && Generator()->FOptions.Contains(goFndCursor)) ShowCursor(Tool()->Cursor());
  return found;
}

bool TPointObj::CheckLineShape(const TLimRec& R) {
  TLimRec probe = R;
  // A one-unit probe is a click; with Lin_prec 8 the probe (5, 5, 6, 6) becomes (1, 1, 10, 10).
  if (static_cast<std::int64_t>(R.Xmax) - R.Xmin == 1 && static_cast<std::int64_t>(R.Ymax) - R.Ymin == 1) {
    const std::int32_t t = Lin_prec / 2;
    probe = TLimRec{SaturateToInt32(std::int64_t{R.Xmin} - t), SaturateToInt32(std::int64_t{R.Ymin} - t),
                    SaturateToInt32(std::int64_t{R.Xmax} + t), SaturateToInt32(std::int64_t{R.Ymax} + t)};
  }
  const std::int32_t W = GetWidth();
  const std::int32_t H = GetHeight();
  // The top-left to bottom-right diagonal only when both generator sizes are non-negative; any
  // negative size gives the other diagonal, matching ShapeLine.
  if (Generator()->FWidth >= 0 && Generator()->FHeight >= 0) return LineHitsProbe(TCoordPnt{0, 0}, TCoordPnt{W, H}, probe);
  return LineHitsProbe(TCoordPnt{0, H}, TCoordPnt{W, 0}, probe);
}

// ---------------------------------------------------------------------------
// Outline

void TPointObj::Shape() {
  if (Tool()->OnObjectShape) {
    Tool()->ObjectShape(this);
    return;
  }
  // A turned object has its own drawing path.
  if (GetRotated()) {
    RotatedShape();
    return;
  }
  TCanvas& canvas = ActiveCanvas();
  const std::int32_t W = GetWidth();
  const std::int32_t H = GetHeight();
  // Unturned equal-sided shapes use the smaller side; both round shapes take s / divisor as their
  // corner size.
  const std::int32_t s = std::min(W, H);
  const std::int32_t divisor = std::max(GetDRoundRect(), 1);
  switch (Generator()->FShape) {
    case stRectangle: canvas.Rectangle(0, 0, W, H); break;
    case stSquare: canvas.Rectangle(0, 0, s, s); break;
    case stEllipse: canvas.Ellipse(0, 0, W, H); break;
    case stCircle: canvas.Ellipse(0, 0, s, s); break;
    case stRoundRect: canvas.RoundRect(0, 0, W, H, s / divisor, s / divisor); break;
    case stRoundSquare: canvas.RoundRect(0, 0, s, s, s / divisor, s / divisor); break;
    case stRegion: FrameRegion(); break;
    case stLine: ShapeLine(); break;
  }
}

void TPointObj::ShapeLine() {
  TCanvas& canvas = ActiveCanvas();
  const std::int32_t W = GetWidth();
  const std::int32_t H = GetHeight();
  if (Generator()->FWidth >= 0 && Generator()->FHeight >= 0) {
    canvas.MoveTo(0, 0);
    canvas.LineTo(W, H);
  } else {
    canvas.MoveTo(0, H);
    canvas.LineTo(W, 0);
  }
}

void TPointObj::FrameRegion() {
  TCanvas& canvas = ActiveCanvas();
  // The region is deleted at scope end; with no region there is nothing to frame.
  TOwnedRegion region(CreateShapeRgn(rmLog));
  if (!region.Get()) return;
  // At magnifying scales three pixels are less than a logical unit: the
  // frame keeps at least one unit so that it never vanishes.
  const std::int32_t w = std::max(ActScaleSet->PixToLog(FrameRgn_W), 1);
  // A solid brush in the pen's colour, created and deleted on each call.
  vx::plat::HBRUSH brush = vx::plat::CreateSolidBrush(vx::plat::ColorToRGB(canvas.GetPen().GetColor()));
  vx::plat::FrameRgn(canvas.GetHandle(), region.Get(), brush, w, w);
  vx::plat::DeleteObject(brush);
}

void TPointObj::RotatedShape() {
  TCanvas& canvas = ActiveCanvas();
  const std::int32_t W = GetWidth();
  const std::int32_t H = GetHeight();
  const TCoordPnt C = GetHotSpot();
  const double a = GetAlpha();
  const std::int32_t divisor = std::max(GetDRoundRect(), 1);
  switch (Generator()->FShape) {
    // The turned primitives draw about the hotspot on the prepared device context.
    case stRectangle: Rotated_Rectangle(PreparedHandle(canvas), TCoordRect{0, 0, W, H}, C, a); break;
    case stSquare: Rotated_Rectangle(PreparedHandle(canvas), TCoordRect{0, 0, W, W}, C, a); break;
    case stEllipse: Rotated_Ellipse(PreparedHandle(canvas), TCoordRect{0, 0, W, H}, C, a); break;
    case stCircle: Rotated_Ellipse(PreparedHandle(canvas), TCoordRect{0, 0, W, W}, C, a); break;
    case stRoundRect: {
      const std::int32_t c = std::min(W, H) / divisor;
      Rotated_RoundRect(PreparedHandle(canvas), TCoordRect{0, 0, W, H}, c, c, C, a);
      break;
    }
    case stRoundSquare: {
      // The round square's corner is based on W, the round rectangle's on the smaller side.
      const std::int32_t c = W / divisor;
      Rotated_RoundRect(PreparedHandle(canvas), TCoordRect{0, 0, W, W}, c, c, C, a);
      break;
    }
    case stRegion: FrameRegion(); break;
    case stLine: break;  // a turned diagonal draws nothing
  }
}

void TPointObj::DrawShadow() {
  TCanvas& canvas = ActiveCanvas();
  // The shadow is drawn in local coordinates; the origin is restored when the scope ends.
  TWindowOrigin origin(canvas.GetHandle(), NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()));
  const TShapetype shape = Generator()->FShape;
  const bool rotated = GetRotated();
  if (!rotated && (shape == stRectangle || shape == stSquare)) {
    // A square uses the smaller side on both axes, as in Shape.
    const std::int32_t W = shape == stSquare ? std::min(GetWidth(), GetHeight()) : GetWidth();
    const std::int32_t H = shape == stSquare ? W : GetHeight();
    // Four separate edges, each ending one unit before the next corner, so
    // that an inverting pen draws no corner twice.
    canvas.MoveTo(0, 0);
    canvas.LineTo(W - 1, 0);
    canvas.MoveTo(W, 0);
    canvas.LineTo(W, H - 1);
    canvas.MoveTo(W, H);
    canvas.LineTo(1, H);
    canvas.MoveTo(0, H);
    canvas.LineTo(0, 1);
  } else {
    TvxObject::DrawShadow();
  }
  // The turn cross is added only during a rotation drag.
  if (SizingHandle != szRotate) return;
  // A cross with 10-unit arms through the hotspot, turned by the current angle; the arm ends
  // saturate.
  const TCoordPnt hs{WrapSub32(GetX(), GetMinX()), WrapSub32(GetY(), GetMinY())};
  const auto at = [](std::int32_t v, std::int64_t d) { return SaturateToInt32(v + d); };
  TCoordPnt cross[4] = {{hs.x, at(hs.y, -10)}, {hs.x, at(hs.y, 10)}, {at(hs.x, -10), hs.y}, {at(hs.x, 10), hs.y}};
  RotatePoints(cross, 4, hs, GetAlpha());
  canvas.MoveTo(cross[0].x, cross[0].y);
  canvas.LineTo(cross[1].x, cross[1].y);
  canvas.MoveTo(cross[2].x, cross[2].y);
  canvas.LineTo(cross[3].x, cross[3].y);
}

// ---------------------------------------------------------------------------
// Drawing

void TPointObj::Draw() {
  // The shade is drawn first, so the object lies over it.
  if (Generator()->FOptions.Contains(goShadows)) DrawShade();
  // The colours are set before the tool's draw hook runs.
  if (Tool()->OnObjectDraw) {
    Tool()->ObjectColors(this);
    Tool()->OnObjectDraw(this);
  } else if (!HoldsGraphic(Generator()->GetPicture())) {
    Tool()->ObjectColors(this);
    Shape();
  } else {
    DrawGraphic();
  }
}

void TPointObj::Print() {
  // Invisible objects print nothing.
  if (!GetVisible()) return;
  // The whole print, picture or outline, is drawn in local coordinates.
  TWindowOrigin origin(ActiveCanvas().GetHandle(), NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()));
  // Without a picture printing is drawing.
  if (!HoldsGraphic(Generator()->GetPicture())) {
    Draw();
    return;
  }
  if (Generator()->FOptions.Contains(goShadows)) DrawShade();
  Tool()->ObjectColors(this);
  if (Tool()->OnObjectDraw) {
    Tool()->ObjectColors(this);
    Tool()->OnObjectDraw(this);
  } else {
    PrintGraphic();
  }
}

// Returns false and changes nothing when neither axis is mirrored. Otherwise it converts HotSpot
// to device units, makes the viewport extents positive and moves the window origin so the picture
// draws unmirrored. OddMirror is true when exactly one axis is mirrored, which reverses the
// turning sense.
bool TPointObj::UnmirrorPicture(HDC DC, TCoordPnt& HotSpot, bool& HotSpotInDevice, bool& OddMirror) {
  const bool right = RightOrigin();
  const bool bottom = BottomOrigin();
  OddMirror = right != bottom;
  HotSpotInDevice = false;
  if (!right && !bottom) return false;
  // The object's local corner that lies top-left on screen: W when the x origin is on the right, H
  // when the y origin is at the bottom.
  vx::plat::POINT p{right ? GetWidth() : 0, bottom ? GetHeight() : 0};
  vx::plat::LPtoDP(DC, &p, 1);
  vx::plat::LPtoDP(DC, &HotSpot, 1);
  HotSpotInDevice = true;
  // Positive extents on both axes: the picture's rows and columns run as
  // on screen, with its top-left at the object's corner that lies top-left.
  const std::int32_t e = ActScaleSet->GetVPExt();
  vx::plat::SetViewportExtEx(DC, e, e, nullptr);
  vx::plat::SetWindowOrgEx(DC, 0, 0, nullptr);
  // The corner is converted back under the new extents and becomes the new logical origin.
  vx::plat::DPtoLP(DC, &p, 1);
  vx::plat::SetWindowOrgEx(DC, NegateSaturated32(p.x), NegateSaturated32(p.y), nullptr);
  return true;
}

void TPointObj::DrawMetafile(HDC DC) {
  TCanvas& canvas = ActiveCanvas();
  // The canvas is locked while the metafile draws.
  TCanvasLock lock(canvas);
  auto& metafile = static_cast<vx::plat::TMetafile&>(*Generator()->GetPicture()->GetGraphic());
  TCoordPnt hotSpot = GetHotSpot();
  bool inDevice = false;
  bool odd = false;
  UnmirrorPicture(DC, hotSpot, inDevice, odd);
  // An unturned metafile is drawn at the local origin.
  if (!GetRotated()) {
    canvas.Draw(0, 0, &metafile);
    return;
  }
  // The turned metafile needs its centre in device units, if UnmirrorPicture has not converted it
  // already.
  if (!inDevice) vx::plat::LPtoDP(DC, &hotSpot, 1);
  // Under a single mirror the angle is reversed so the picture turns the way the outline does.
  const double a = odd ? -GetAlpha() : GetAlpha();
  try {
    Rotated_Metafile(DC, metafile, hotSpot, a);
  } catch (...) {
    // A failure while drawing the turned metafile only beeps; the exception goes no further.
    vx::plat::MessageBeep(1);
  }
}

void TPointObj::DrawPicture(bool Print) {
  TCanvas& canvas = ActiveCanvas();
  vx::plat::TGraphic* graphic = Generator()->GetPicture()->GetGraphic();
  const std::int32_t W = GetWidth();
  const std::int32_t H = GetHeight();
  {
    // Declared before the saved state so that it is destroyed after it, when the context holds its
    // restored objects.
    TCanvasRefresh refresh(canvas);  // after the restore below
    HDC dc = canvas.GetHandle();
    // Every clip, extent and origin change inside this block is undone at block end.
    vx::plat::SavedDC saved(dc);
    if (graphic->Is<vx::plat::TMetafile>()) {
      DrawMetafile(dc);
    } else {
      // The shape clips within the clip already there (the area being
      // painted or printed), never beyond it.
      TOwnedRegion region(CreateShapeRgn(rmDev));
      // Without a region no further clip is added.
      if (region.Get()) vx::plat::ExtSelectClipRgn(dc, region.Get(), vx::plat::RGN_AND);
      TCoordPnt hotSpot = GetHotSpot();
      bool inDevice = false, odd = false;
      UnmirrorPicture(dc, hotSpot, inDevice, odd);
      // A clear brush makes the picture transparent, a bitmap using its top-left pixel as the
      // transparent colour.
      const bool clear = Generator()->GetBrush()->GetStyle() == vx::plat::bsClear;
      // The printer gets a JPEG image as a bitmap (what printer devices take).
      std::unique_ptr<vx::plat::TBitmap> decoded;
      if (Print && graphic->Is<vx::plat::TJPEGImage>()) {
        decoded = std::make_unique<vx::plat::TBitmap>();
        // The decoded copy lives until the end of the block; the generator's JPEG is left
        // untouched.
        decoded->Assign(graphic);
        graphic = decoded.get();
      }
      if (clear) {
        // Set on the graphic that is drawn, which, except for a decoded copy, is the generator's
        // own.
        graphic->SetTransparent(true);
        if (auto* bitmap = dynamic_cast<vx::plat::TBitmap*>(graphic))
          bitmap->SetTransparentColor(bitmap->GetPixel(0, 0));
      }
      const bool printable = graphic->Is<vx::plat::TBitmap>() || graphic->Is<vx::plat::TIcon>();
      // A turned picture shows only its outline.
      if (GetRotated()) {
        Shape();
      } else if (Print && !printable) {
        // other graphic classes print nothing
      } else if (Generator()->FOptions.Contains(goStretchPicture)) {
        // Stretched to the object's W by H; otherwise drawn at its own size from the local origin.
        canvas.StretchDraw(vx::plat::TRect{0, 0, W, H}, graphic);
      } else {
        canvas.Draw(0, 0, graphic);
      }
    }
  }
  // The frame over the picture, in the object's pen.
  TWindowOrigin origin(canvas.GetHandle(), NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()));
  Tool()->ObjectColors(this);
  // A clear pen draws no frame.
  if (canvas.GetPen().GetStyle() == vx::plat::psClear) return;
  // A clear brush keeps the frame from painting over the picture.
  canvas.GetBrush().SetStyle(vx::plat::bsClear);
  Shape();
}

void TPointObj::DrawGraphic() { DrawPicture(false); }
void TPointObj::PrintGraphic() { DrawPicture(true); }

// ---------------------------------------------------------------------------
// Persistence

std::int64_t TPointObj::RecordBytes(TPstMode Mode) {
  // Writes always take 22 bytes for the base record plus 2 for the angle.
  if (Mode == pstSave || Mode == pstCopy) return 22 + 2;
  // Other modes read nothing, so the size check passes for them.
  if (Mode != pstLoad && Mode != pstPaste) return 0;
  std::int64_t base = 2 + 2 + 16;  // object number, state, position
  // A file at version 0x2050 needs 20 + 2 + 2 = 24 bytes; one before 0x2000 needs 20 + 2 + 4 = 26
  // and holds no angle.
  if (Mode == pstLoad && vxFileVersionBefore(Version16BitNumbers)) base += 2;
  if (Mode == pstLoad && vxFileVersionBefore(VersionNoExtraPosBytes)) base += 4;
  return base + (vxFileVersionSince(VersionWithAngle) ? 2 : 0);
}

void TPointObj::Persist(vx::plat::TStream* Stream, TPstMode Mode) {
  TLimitsJournal::Note(this);
  const bool read = Mode == pstLoad || Mode == pstPaste;
  // The whole record is checked first, so a truncated one changes nothing
  // (not even the base fields the angle follows).
  if (read && Stream && Stream->Remaining() < RecordBytes(Mode))
    throw vx::plat::EReadError("Stream read error: a point object record needs " + std::to_string(RecordBytes(Mode)) +
                               " bytes, but the stream holds only " + std::to_string(Stream->Remaining()));
  // The base record first; the angle follows it in the stream.
  TvxObject::Persist(Stream, Mode);
  if (Mode == pstSave || Mode == pstCopy) {
    // Written in every save and copy.
    RegisterData(Stream, &FAlpha, sizeof FAlpha, Mode);
  } else if (read && vxFileVersionSince(VersionWithAngle)) {
    RegisterData(Stream, &FAlpha, sizeof FAlpha, Mode);
  }
}

}  // namespace vx
