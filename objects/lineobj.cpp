/*
 * Implements a two-point drawing object: the first point comes from TPointObj, the second lives in
 * Pos2, and each end is either free or hung on a master object (isP1Slave, isP2Slave), in which
 * case it reports that master's position. Every change to a position, turn or link first notes the
 * object in TLimitsJournal. The generator's FShape decides whether it is a plain line (widened
 * extents, line angle, two end handles, its own outline) or a box-like shape, and circles and
 * squares keep equal sides when sized. SizingHandles hit-tests or draws the handle marks and sets
 * SizingHandle, which MovePos then uses to pick MoveHandle or MoveHandleEqualSided. Persist writes
 * Pos2 after the base record, and on reading leaves the links to a connect pass that resolves them
 * or frees the ends.
 */
#include "objects/limits_journal.h"
#include "objects/lineobj.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "foundation/int32_math.h"
#include "objects/active_mapping_private.h"
#include "foundation/vxprocs.h"
#include "platform/controls/cursors.h"
#include "platform/core/exceptions.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/canvas.h"
#include "store/file_header.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx {

using vx::plat::TCanvas;

VX_DEFINE_CLASS(TLineObj, TPointObj)

namespace {

using objects_detail::ActiveCanvas;
using objects_detail::ActiveScale;

constexpr double Pi = std::numbers::pi;
// Files before this format hold 4 more bytes after the second point.
constexpr std::int32_t VersionNoExtraPosBytes = 0x2000;

// Only ever called with differences of two 32-bit values, whose magnitude always fits in 64 bits.
std::int64_t Abs64(std::int64_t v) { return v < 0 ? -v : v; }

// The lower (upper) end of an extent from a to b. Widened, an extent that
// spans at most Lin_prec becomes 2 * Lin_prec around a.
std::int32_t ExtentMin(std::int32_t a, std::int32_t b, bool Widened) {
  const std::int64_t L = Lin_prec;
  // The difference is taken in 64 bits: for a = INT32_MIN and b = INT32_MAX it is 2^32 - 1, which
  // is not widened, so std::min answers a.
  const std::int64_t d = static_cast<std::int64_t>(b) - a;
  // SaturateToInt32 keeps a - L inside Int32 when a lies near INT32_MIN, instead of letting it
  // wrap around to a large positive value.
  if (Widened && d >= -L && d <= L) return SaturateToInt32(a - L);
  return std::min(a, b);
}
std::int32_t ExtentMax(std::int32_t a, std::int32_t b, bool Widened) {
  const std::int64_t L = Lin_prec;
  const std::int64_t d = static_cast<std::int64_t>(b) - a;
  if (Widened && d >= -L && d <= L) return SaturateToInt32(a + L);
  return std::max(a, b);
}

// The shapes whose width must stay equal to their height; SetPos2 and MovePos both switch on this.
bool EqualSided(TShapetype Shape) { return Shape == stCircle || Shape == stSquare || Shape == stRoundSquare; }

}  // namespace

TLineObj::TLineObj(TvxCreator* Creator) : TPointObj(Creator) {}

// ---------------------------------------------------------------------------
// Points and masters

std::int32_t TLineObj::GetX() {
  // A free first point answers the base position; a linked one answers its master's position, or
  // its offset pair if no master is set yet.
  if (!State.Contains(isP1Slave)) return TPointObj::GetX();
  // A link still waiting for its connect pass answers with its offset pair.
  return Pos.ConObj ? Pos.ConObj->GetX() : Pos.RelX;
}

std::int32_t TLineObj::GetY() {
  if (!State.Contains(isP1Slave)) return TPointObj::GetY();
  return Pos.ConObj ? Pos.ConObj->GetY() : Pos.RelY;
}

std::int32_t TLineObj::GetX2() {
  // A free second point answers its own stored coordinate, read straight from Pos2.
  if (!State.Contains(isP2Slave)) return Pos2.x;
  return Pos2.ConObj ? Pos2.ConObj->GetX() : Pos2.RelX;
}

std::int32_t TLineObj::GetY2() {
  if (!State.Contains(isP2Slave)) return Pos2.y;
  return Pos2.ConObj ? Pos2.ConObj->GetY() : Pos2.RelY;
}

TCoordPnt TLineObj::GetPos2() { return TCoordPnt{GetX2(), GetY2()}; }

void TLineObj::SetX2(std::int32_t x) {
  // The note is made even when the end is linked and nothing is stored, so the spatial indexes
  // always re-check the object.
  TLimitsJournal::Note(this);
  // A linked end ignores the value: it keeps following its master.
  if (!State.Contains(isP2Slave)) Pos2.x = x;
}

void TLineObj::SetY2(std::int32_t y) {
  TLimitsJournal::Note(this);
  if (!State.Contains(isP2Slave)) Pos2.y = y;
}

void TLineObj::SetPos2(TCoordPnt P) {
  TLimitsJournal::Note(this);
  if (State.Contains(isP2Slave)) return;
  // For other shapes the point is taken exactly as given.
  if (!EqualSided(Generator()->FShape)) {
    Pos2.x = P.x;
    Pos2.y = P.y;
    return;
  }
  const std::int32_t x1 = GetX();
  const std::int32_t y1 = GetY();
  const std::int64_t dx = static_cast<std::int64_t>(P.x) - x1;
  const std::int64_t dy = static_cast<std::int64_t>(P.y) - y1;
  // The larger component wins and the other is set to the same length. From (0,0) to P = (10,4): x
  // = 10 and y = 0 + 10 = 10. The sign follows dy, so dy = 0 puts the end at y = -10.
  if (Abs64(dx) >= Abs64(dy)) {
    Pos2.x = P.x;
    Pos2.y = WrapAdd32(y1, dy > 0 ? Abs64(dx) : -Abs64(dx));
  } else {
    Pos2.x = WrapAdd32(x1, dx > 0 ? Abs64(dy) : -Abs64(dy));
    Pos2.y = P.y;
  }
}

// Each world getter calls ActiveScale, so it throws when there is no active scale setting.
double TLineObj::GetX_World() { return ActiveScale().LogToWorld(GetX()); }
double TLineObj::GetY_World() { return ActiveScale().LogToWorld(GetY()); }
double TLineObj::GetX2_World() { return ActiveScale().LogToWorld(GetX2()); }
double TLineObj::GetY2_World() { return ActiveScale().LogToWorld(GetY2()); }

void TLineObj::SetX2_World(double w) {
  TLimitsJournal::Note(this);
  if (!State.Contains(isP2Slave)) Pos2.x = ActiveScale().WorldToLog(w);
}

void TLineObj::SetY2_World(double w) {
  TLimitsJournal::Note(this);
  if (!State.Contains(isP2Slave)) Pos2.y = ActiveScale().WorldToLog(w);
}

void TLineObj::SetMaster(TvxObject* Master) {
  TLimitsJournal::Note(this);
  if (Master) {
    // Refusing a cycle keeps GetX from recursing endlessly through masters. The exception is
    // thrown before the link is stored.
    if (MasterChainReaches(Master, this))
      throw vx::plat::Exception("A line cannot hang its first point on itself or on its own slaves");
    Pos.ConObj = Master;
    State.Include(isP1Slave);
    return;
  }
  // The end stays where its master's point was. It is kept in logical
  // units: a round trip through world units could shift it, and detaching
  // needs no mapping.
  const std::int32_t x = GetX();
  // Both coordinates are read while isP1Slave is still set, so they are the master's. Read after
  // the flag is cleared, they would be the old stored position.
  const std::int32_t y = GetY();
  // The flag goes first, so the SetX and SetY calls below store the values instead of being routed
  // to a linked end.
  State.Exclude(isP1Slave);
  Pos.ConObj = nullptr;
  SetX(x);
  SetY(y);
}

void TLineObj::SetMaster2(TvxObject* Master) {
  TLimitsJournal::Note(this);
  if (Master) {
    // Unlike SetMaster, no master-chain check is made for the second end here.
    Pos2.ConObj = Master;
    State.Include(isP2Slave);
    return;
  }
  // As in SetMaster, GetX2 and GetY2 are read before the flag is cleared, so SetX2 and SetY2 then
  // store the master's position.
  const std::int32_t x = GetX2();
  const std::int32_t y = GetY2();
  State.Exclude(isP2Slave);
  Pos2.ConObj = nullptr;
  SetX2(x);
  SetY2(y);
}

TvxObject* TLineObj::GetMaster2() const {
  if (State.Contains(isP2Slave)) return Pos2.ConObj;
  // A free second end counts as its own master.
  return const_cast<TLineObj*>(this);
}

void TLineObj::AssignPos(TvxObject* Source) {
  TLimitsJournal::Note(this);
  TPointObj::AssignPos(Source);
  const auto* line = dynamic_cast<const TLineObj*>(Source);
  if (!line) return;
  // A free end copies the source's Pos2 whole, its link data included. A linked end takes only the
  // offsets, so it stays on its own master.
  if (!State.Contains(isP2Slave)) {
    Pos2 = line->Pos2;
  } else {
    Pos2.RelX = line->Pos2.RelX;
    Pos2.RelY = line->Pos2.RelY;
  }
}

// ---------------------------------------------------------------------------
// Extent and angle

std::int32_t TLineObj::GetMinX() { return ExtentMin(GetX(), GetX2(), Generator()->FShape == stLine); }
// These four getters widen the extent only for stLine, so a nearly horizontal or vertical line
// still has a box at least 2 * Lin_prec across.
std::int32_t TLineObj::GetMaxX() { return ExtentMax(GetX(), GetX2(), Generator()->FShape == stLine); }
std::int32_t TLineObj::GetMinY() { return ExtentMin(GetY(), GetY2(), Generator()->FShape == stLine); }
std::int32_t TLineObj::GetMaxY() { return ExtentMax(GetY(), GetY2(), Generator()->FShape == stLine); }

// Computed in 64 bits and saturated: from X = INT32_MIN to X2 = INT32_MAX the width answers
// INT32_MAX.
std::int32_t TLineObj::GetWidth() { return SaturateToInt32(Abs64(static_cast<std::int64_t>(GetX2()) - GetX())); }
std::int32_t TLineObj::GetHeight() { return SaturateToInt32(Abs64(static_cast<std::int64_t>(GetY2()) - GetY())); }

TLimRec TLineObj::GetLimits() {
  // Only a plain line takes the generic object limits; box-like shapes keep the point object's.
  if (Generator()->FShape == stLine) return TvxObject::GetLimits();
  return TPointObj::GetLimits();
}

double TLineObj::GetLineAlpha() {
  const double dx = static_cast<double>(GetX2()) - GetX();
  const double dy = static_cast<double>(GetY2()) - GetY();
  // A vertical line answers Pi / 2 whichever way it runs, and so does a zero-length one.
  double a = dx == 0 ? Pi / 2 : std::atan(dy / dx);
  // atan covers only (-Pi/2, Pi/2), so the left half-plane is added here. For dx = -1 and dy = 1:
  // -Pi/4 + Pi = 3Pi/4. For dx = 1 and dy = -1 the loop below adds 2Pi once, giving 7Pi/4, so the
  // result always lies in [0, 2Pi).
  if (dx < 0) a += Pi;
  while (a < 0) a += 2 * Pi;
  return a;
}

double TLineObj::GetAlpha() {
  // Only a plain line takes its angle from its ends; other shapes keep the base turn.
  if (Generator()->FShape == stLine) return GetLineAlpha();
  return TPointObj::GetAlpha();
}

// ---------------------------------------------------------------------------
// Selection and links

void TLineObj::SelectComplete(TSelectMode Mode) {
  Select(Mode);
  // Each master receives the same Select call, so selecting a connector also selects the objects
  // it is attached to.
  if (State.Contains(isP1Slave) && Pos.ConObj) Pos.ConObj->Select(Mode);
  if (State.Contains(isP2Slave) && Pos2.ConObj) Pos2.ConObj->Select(Mode);
}

std::int32_t TLineObj::Involved(TInvolve Mode) {
  TvxObject* master1 = State.Contains(isP1Slave) ? Pos.ConObj : nullptr;
  TvxObject* master2 = State.Contains(isP2Slave) ? Pos2.ConObj : nullptr;
  switch (Mode) {
    case invMove:
      // The line joins the move; its attached ends follow their masters.
      if (!GetVisible() || GetSelected()) break;
      if ((master1 && master1->GetSelected()) || (master2 && master2->GetSelected())) Select(smSelect);
      break;
    case invDelete:
      // An object that an unselected connector hangs on is kept.
      if (GetSelected()) break;
      if (master1 && master1->GetSelected()) master1->SelectComplete(smUnselect);
      if (master2 && master2->GetSelected()) master2->SelectComplete(smUnselect);
      break;
    case invCopy:
      // A connector is copied only with both its masters.
      if (!GetSelected()) break;
      if ((master1 && !master1->GetSelected()) || (master2 && !master2->GetSelected())) Select(smUnselect);
      break;
  }
  // All three modes answer 0; only the selection side effects matter.
  return 0;
}

// ---------------------------------------------------------------------------
// Moving and turning

void TLineObj::MovePos(TCoordPnt Delta) {
  TLimitsJournal::Note(this);
  // A line with any linked end does not move by itself: its ends follow their masters. The journal
  // note has already been made.
  if (State.Contains(isP1Slave) || State.Contains(isP2Slave)) return;
  // During a sizing drag, the handle chosen by SizingHandles decides which coordinates move.
  if (GetSizing() && SizingHandle != szNone) {
    if (EqualSided(Generator()->FShape))
      MoveHandleEqualSided(SizingHandle, Delta);
    else
      MoveHandle(SizingHandle, Delta);
    return;
  }
  // Each axis is moved for both points together, unless the generator forbids movement along it.
  const TGeneratorOptions options = Generator()->FOptions;
  if (!options.Contains(goNoHorzMove)) {
    SetX(WrapAdd32(GetX(), Delta.x));
    SetX2(WrapAdd32(GetX2(), Delta.x));
  }
  if (!options.Contains(goNoVertMove)) {
    SetY(WrapAdd32(GetY(), Delta.y));
    SetY2(WrapAdd32(GetY2(), Delta.y));
  }
}

void TLineObj::MoveHandle(TSizingHandle Handle, TCoordPnt Delta) {
  TLimitsJournal::Note(this);
  // A corner moves both of its coordinates, an edge handle only one. For example, szX1Y2 moves X1
  // and Y2, and szVLine1 moves only X1.
  const bool moveX1 = Handle == szX1Y1 || Handle == szX1Y2 || Handle == szVLine1;
  const bool moveX2 = Handle == szX2Y2 || Handle == szX2Y1 || Handle == szVLine2;
  const bool moveY1 = Handle == szX1Y1 || Handle == szX2Y1 || Handle == szHLine1;
  const bool moveY2 = Handle == szX2Y2 || Handle == szX1Y2 || Handle == szHLine2;
  if (moveX1) SetX(WrapAdd32(GetX(), Delta.x));
  if (moveX2) SetX2(WrapAdd32(GetX2(), Delta.x));
  if (moveY1) SetY(WrapAdd32(GetY(), Delta.y));
  if (moveY2) SetY2(WrapAdd32(GetY2(), Delta.y));
}

void TLineObj::MoveHandleEqualSided(TSizingHandle Handle, TCoordPnt Delta) {
  // A corner follows the larger component of the drag; the other coordinate
  // of the moved corners is then set so that both sides are equal.
  const bool vertical = std::abs(static_cast<std::int64_t>(Delta.x)) <= std::abs(static_cast<std::int64_t>(Delta.y));
  // Ties count as vertical, so a drag with |dx| equal to |dy| follows dy.
  switch (Handle) {
    case szX1Y1:
      if (vertical) {
        SetY(WrapAdd32(GetY(), Delta.y));
        // The new height sets the width. From (0,0)-(10,10) with Delta (1,-3): Y1 becomes -3, H =
        // 13, and since X1 <= X2, X1 = 10 - 13 = -3, giving a 13 by 13 square.
        const std::int32_t H = GetHeight();
        // X1 stays on the side of X2 where it was, so the shape is not mirrored.
        SetX(GetX() <= GetX2() ? WrapAdd32(GetX2(), -std::int64_t{H}) : WrapAdd32(GetX2(), H));
      } else {
        SetX(WrapAdd32(GetX(), Delta.x));
        const std::int32_t W = GetWidth();
        SetY(GetY() <= GetY2() ? WrapAdd32(GetY2(), -std::int64_t{W}) : WrapAdd32(GetY2(), W));
      }
      break;
    case szX2Y2:
      if (vertical) {
        SetY2(WrapAdd32(GetY2(), Delta.y));
        const std::int32_t H = GetHeight();
        SetX2(GetX2() <= GetX() ? WrapAdd32(GetX(), -std::int64_t{H}) : WrapAdd32(GetX(), H));
      } else {
        SetX2(WrapAdd32(GetX2(), Delta.x));
        const std::int32_t W = GetWidth();
        SetY2(GetY2() <= GetY() ? WrapAdd32(GetY(), -std::int64_t{W}) : WrapAdd32(GetY(), W));
      }
      break;
    case szX1Y2:
      if (vertical) {
        SetY2(WrapAdd32(GetY2(), Delta.y));
        const std::int32_t H = GetHeight();
        SetX(GetX() <= GetX2() ? WrapAdd32(GetX2(), -std::int64_t{H}) : WrapAdd32(GetX2(), H));
      } else {
        SetX(WrapAdd32(GetX(), Delta.x));
        const std::int32_t W = GetWidth();
        SetY2(GetY2() <= GetY() ? WrapAdd32(GetY(), -std::int64_t{W}) : WrapAdd32(GetY(), W));
      }
      break;
    case szX2Y1:
      if (vertical) {
        SetY(WrapAdd32(GetY(), Delta.y));
        const std::int32_t H = GetHeight();
        SetX2(GetX2() <= GetX() ? WrapAdd32(GetX(), -std::int64_t{H}) : WrapAdd32(GetX(), H));
      } else {
        SetX2(WrapAdd32(GetX2(), Delta.x));
        const std::int32_t W = GetWidth();
        SetY(GetY() <= GetY2() ? WrapAdd32(GetY2(), -std::int64_t{W}) : WrapAdd32(GetY2(), W));
      }
      break;
    case szVLine1:
    case szVLine2: {
      if (Handle == szVLine1)
        SetX(WrapAdd32(GetX(), Delta.x));
      else
        SetX2(WrapAdd32(GetX2(), Delta.x));
      // The larger y is moved while the smaller stays. From (0,0)-(10,10), szVLine2 with dx = 4
      // makes X2 = 14, W = 14 and Y2 = 0 + 14.
      const std::int32_t W = GetWidth();
      if (GetY2() <= GetY())
        SetY(WrapAdd32(GetY2(), W));
      else
        SetY2(WrapAdd32(GetY(), W));
      break;
    }
    case szHLine1:
    case szHLine2: {
      if (Handle == szHLine1)
        SetY(WrapAdd32(GetY(), Delta.y));
      else
        SetY2(WrapAdd32(GetY2(), Delta.y));
      const std::int32_t H = GetHeight();
      // The same rule across: the larger x is set to the smaller x plus the new height.
      if (GetX2() <= GetX())
        SetX(WrapAdd32(GetX2(), H));
      else
        SetX2(WrapAdd32(GetX(), H));
      break;
    }
    case szNone:
    // These handles change nothing here.
    case szRotate: break;
  }
}

void TLineObj::Rotate(TCoordPnt Center, double Angle) {
  TLimitsJournal::Note(this);
  // A non-finite angle leaves the points as they are; only the journal note is made.
  if (!std::isfinite(Angle)) return;
  // Invalidate is called both before and after the turn, so the place left and the place reached
  // are both refreshed.
  Invalidate();
  // A linked end is not turned: it keeps following its master. Pos fields are written directly,
  // not through the setters.
  if (!State.Contains(isP1Slave)) {
    TCoordPnt p{Pos.x, Pos.y};
    RotatePnt(p, Center, Angle);
    Pos.x = p.x;
    Pos.y = p.y;
  }
  if (!State.Contains(isP2Slave)) {
    TCoordPnt p{Pos2.x, Pos2.y};
    RotatePnt(p, Center, Angle);
    Pos2.x = p.x;
    Pos2.y = p.y;
  }
  Invalidate();
}

// ---------------------------------------------------------------------------
// Sizing handles

void TLineObj::ShowCursor(std::int16_t Cursor) {
  if (TCustomDrawBox* box = DrawBox()) box->SetCursor(Cursor);
}

bool TLineObj::RunsNWSE() {
  // The differences are taken in 64 bits so that extreme ends cannot overflow.
  const std::int64_t dx = static_cast<std::int64_t>(GetX2()) - GetX();
  const std::int64_t dy = static_cast<std::int64_t>(GetY2()) - GetY();
  // A horizontal line counts as running NW-SE.
  if (dy == 0) return true;
  // Without an active mapping, both directions count as +1.
  const std::int64_t dirH = ActScaleSet ? ActScaleSet->GetDirHorz() : 1;
  const std::int64_t dirV = ActScaleSet ? ActScaleSet->GetDirVert() : 1;
  // Only the sign of (dx * dirH) / dy * dirV matters.
  const int sign = (dx > 0) - (dx < 0);
  // For example, dx = 5, dy = 3, dirH = 1 and dirV = -1 give 1 * 1 * 1 * -1 < 0, so the line runs
  // NE-SW.
  return sign * dirH * (dy > 0 ? 1 : -1) * dirV > 0;
}

bool TLineObj::SizingSquare(TCoordPnt P, TSizeMode Mode, TCoordPnt Centre, std::int16_t Cursor,
                            TSizingHandle Handle) {
  // t is the half size of a handle; without an active mapping it is 0, so only an exact hit
  // counts.
  const std::int32_t t = ActScaleSet ? ActScaleSet->GetTempFrame() : 0;
  // Drawing answers false, so every square in the caller's || chain still gets drawn.
  if (Mode == smShape) {
    ActiveCanvas().Rectangle(WrapAdd32(Centre.x, -std::int64_t{t}), WrapAdd32(Centre.y, -std::int64_t{t}),
                             WrapAdd32(Centre.x, t), WrapAdd32(Centre.y, t));
    return false;
  }
  // P and Centre are both offsets from the object's minimum corner, as SizingHandles builds them.
  // A hit needs P within t on both axes.
  if (Abs64(static_cast<std::int64_t>(P.x) - Centre.x) > t || Abs64(static_cast<std::int64_t>(P.y) - Centre.y) > t)
    return false;
  ShowCursor(Cursor);
  SizingHandle = Handle;
  return true;
}

bool TLineObj::SizingEdge(TCoordPnt P, TSizeMode Mode, bool Vertical, std::int32_t At, TSizingHandle Handle) {
  // Edges have no marks of their own, so drawing mode never hits.
  if (Mode == smShape) return false;  // edge lines are not drawn
  const std::int64_t t = ActScaleSet ? ActScaleSet->GetTempFrame() : 0;
  // Only the coordinate across the edge is compared. Corner squares come earlier in the chain, so
  // they win near the corners.
  if (Abs64(static_cast<std::int64_t>(Vertical ? P.x : P.y) - At) > t) return false;
  ShowCursor(Vertical ? vx::plat::crSizeWE : vx::plat::crSizeNS);
  SizingHandle = Handle;
  return true;
}

bool TLineObj::SizingHandles(TCoordPnt P, TSizeMode Mode) {
  // All handle positions are offsets from the minimum corner. For a widened line, that corner lies
  // Lin_prec beyond the ends.
  const std::int64_t minX = GetMinX();
  const std::int64_t minY = GetMinY();
  const std::int32_t x1 = SaturateToInt32(GetX() - minX);
  const std::int32_t y1 = SaturateToInt32(GetY() - minY);
  const std::int32_t x2 = SaturateToInt32(GetX2() - minX);
  const std::int32_t y2 = SaturateToInt32(GetY2() - minY);
  // Integer division truncates towards zero, as the middle handles expect.
  const std::int32_t xm = SaturateToInt32((static_cast<std::int64_t>(GetX()) + GetX2()) / 2 - minX);
  const std::int32_t ym = SaturateToInt32((static_cast<std::int64_t>(GetY()) + GetY2()) / 2 - minY);
  const bool nwse = RunsNWSE();
  const std::int16_t alongLine = nwse ? vx::plat::crSizeNWSE : vx::plat::crSizeNESW;
  const std::int16_t acrossLine = nwse ? vx::plat::crSizeNESW : vx::plat::crSizeNWSE;
  const std::int16_t we = vx::plat::crSizeWE;
  const std::int16_t ns = vx::plat::crSizeNS;

  // The first hit wins; while drawing nothing hits, so all are drawn.
  bool hit = false;
  // The order of each chain sets which handle wins where handles overlap.
  switch (Generator()->FShape) {
    case stEllipse:
    case stCircle:
      // Ellipses and circles get one handle in the middle of each side, with no corners.
      hit = SizingSquare(P, Mode, {x1, ym}, we, szVLine1) || SizingSquare(P, Mode, {x2, ym}, we, szVLine2) ||
            SizingSquare(P, Mode, {xm, y1}, ns, szHLine1) || SizingSquare(P, Mode, {xm, y2}, ns, szHLine2);
      break;
    case stLine:
      // A plain line gets one handle at each end, both with the cursor along the line.
      hit = SizingSquare(P, Mode, {x1, y1}, alongLine, szX1Y1) || SizingSquare(P, Mode, {x2, y2}, alongLine, szX2Y2);
      break;
    default:
      // Box-like shapes get the four corners first, then the four edges.
      hit = SizingSquare(P, Mode, {x1, y1}, alongLine, szX1Y1) || SizingSquare(P, Mode, {x1, y2}, acrossLine, szX1Y2) ||
            SizingSquare(P, Mode, {x2, y1}, acrossLine, szX2Y1) || SizingSquare(P, Mode, {x2, y2}, alongLine, szX2Y2) ||
            SizingEdge(P, Mode, true, x1, szVLine1) || SizingEdge(P, Mode, true, x2, szVLine2) ||
            SizingEdge(P, Mode, false, y1, szHLine1) || SizingEdge(P, Mode, false, y2, szHLine2);
      break;
  }
  if (hit) return true;
  // Only a test resets the handle: drawing the marks in the middle of a
  // sizing drag must not end the drag.
  if (Mode == smCheck) {
    // With goFndCursor the tool's cursor comes back; otherwise the arrow does.
    ShowCursor(Generator()->FOptions.Contains(goFndCursor) ? Tool()->Cursor() : vx::plat::crArrow);
    SizingHandle = szNone;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Outline and hit test

void TLineObj::Shape() {
  // Only a plain line with no OnObjectShape handler draws its own outline; all other cases go
  // through the base.
  if (!Tool()->OnObjectShape && Generator()->FShape == stLine) {
    ShapeLine();
    return;
  }
  TPointObj::Shape();
}

void TLineObj::ShapeLine() {
  TCanvas& canvas = ActiveCanvas();
  // The caller's window origin is read from the DC, to be undone in the end coordinates.
  const vx::plat::HDC dc = canvas.GetHandle();
  vx::plat::POINT o{};
  vx::plat::GetWindowOrgEx(dc, &o);
  // The ends are drawn where they are, whatever origin the caller set: each
  // is moved by the origin that the mapping takes off again.
  const std::array<std::int64_t, 4> ends{std::int64_t{GetX()} + o.x, std::int64_t{GetY()} + o.y,
                                         std::int64_t{GetX2()} + o.x, std::int64_t{GetY2()} + o.y};
  // The sums are 64-bit so the range test can see overflow. For example, an origin x of 100 with
  // GetX = INT32_MAX falls outside and takes the fallback below.
  if (std::all_of(ends.begin(), ends.end(), [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; })) {
    canvas.MoveTo(static_cast<std::int32_t>(ends[0]), static_cast<std::int32_t>(ends[1]));
    canvas.LineTo(static_cast<std::int32_t>(ends[2]), static_cast<std::int32_t>(ends[3]));
    return;
  }
  // Ends further apart than Int32 reaches have no such local coordinates:
  // they are drawn from the origin (0, 0), where the mapping takes off nothing.
  struct TOriginBack {  // the caller's origin again on every path
    vx::plat::HDC DC;
    vx::plat::POINT O;
    ~TOriginBack() { vx::plat::SetWindowOrgEx(DC, O.x, O.y, nullptr); }
  } back{dc, o};
  // Restored by back's destructor, also when a canvas call throws.
  vx::plat::SetWindowOrgEx(dc, 0, 0, nullptr);
  canvas.MoveTo(GetX(), GetY());
  canvas.LineTo(GetX2(), GetY2());
}

bool TLineObj::CheckLineShape(const TLimRec& R) {
  const std::int64_t minX = GetMinX();
  const std::int64_t minY = GetMinY();
  // A click on the master of an attached end finds the master, not the line.
  const TCoordPnt corner{SaturateToInt32(R.Xmin + minX), SaturateToInt32(R.Ymin + minY)};
  // The masters are tested with the absolute point, built from R's local corner plus the minimum
  // corner.
  if (State.Contains(isP1Slave) && Pos.ConObj && Pos.ConObj->CheckFrame(&corner, cfPoint)) return false;
  if (State.Contains(isP2Slave) && Pos2.ConObj && Pos2.ConObj->CheckFrame(&corner, cfPoint)) return false;
  TLimRec probe = R;
  // A 1 by 1 rectangle is a click: it is grown by Lin_prec / 2 on each side, so a line can be hit
  // without pixel accuracy.
  if (static_cast<std::int64_t>(R.Xmax) - R.Xmin == 1 && static_cast<std::int64_t>(R.Ymax) - R.Ymin == 1) {
    const std::int64_t t = Lin_prec / 2;
    probe = TLimRec{SaturateToInt32(R.Xmin - t), SaturateToInt32(R.Ymin - t), SaturateToInt32(R.Xmax + t), SaturateToInt32(R.Ymax + t)};
  }
  // The ends are made local to the same minimum corner that R is given in.
  const TCoordPnt p1{SaturateToInt32(GetX() - minX), SaturateToInt32(GetY() - minY)};
  const TCoordPnt p2{SaturateToInt32(GetX2() - minX), SaturateToInt32(GetY2() - minY)};
  // The outcome is up to LineHitsProbe, given the local ends and the probe rectangle.
  return LineHitsProbe(p1, p2, probe);
}

// ---------------------------------------------------------------------------
// Persistence

std::int64_t TLineObj::RecordBytes(TPstMode Mode) {
  // Writing adds 16 bytes for the second position to the base record.
  if (Mode == pstSave || Mode == pstCopy) return TPointObj::RecordBytes(Mode) + 16;
  // Connect modes read and write no bytes of the stream, so they need none.
  if (Mode != pstLoad && Mode != pstPaste) return 0;
  // The 4 extra bytes exist only in files loaded from before VersionNoExtraPosBytes; pasted
  // records never have them.
  const bool extraBytes = Mode == pstLoad && vxFileVersionBefore(VersionNoExtraPosBytes);
  return TPointObj::RecordBytes(Mode) + 16 + (extraBytes ? 4 : 0);
}

void TLineObj::MakeEnd2FreeAtOffset() {
  TLimitsJournal::Note(this);
  // The end is placed at its stored offset pair, and the link data is cleared with it.
  Pos2.ConObj = nullptr;
  Pos2.x = Pos2.RelX;
  Pos2.y = Pos2.RelY;
  Pos2.Con = TContype{};
  State.Exclude(isP2Slave);
  // isConnect is dropped here even if the first end is still linked.
  State.Exclude(isConnect);
}

void TLineObj::Persist(vx::plat::TStream* Stream, TPstMode Mode) {
  TLimitsJournal::Note(this);
  const bool write = Mode == pstSave || Mode == pstCopy;
  const bool read = Mode == pstLoad || Mode == pstPaste;
  // The whole record is checked first, so a truncated one changes nothing.
  if (read && Stream && Stream->Remaining() < RecordBytes(Mode))
    throw vx::plat::EReadError("Stream read error: a line object record needs " + std::to_string(RecordBytes(Mode)) +
                               " bytes, but the stream holds only " + std::to_string(Stream->Remaining()));
  // The base reads its part only after the length check, so a short stream throws before anything
  // changes.
  TPointObj::Persist(Stream, Mode);

  if (write) {
    TPos image = Pos2;
    // A free end is written as its position; a linked one is written as a stored link.
    TPosLayout layout = plFreePosition;
    if (State.Contains(isP2Slave)) {
      layout = plStoredLink;
      // A live link is written as its master's identity; a link still
      // waiting for its connect pass keeps the identity it was read with.
      if (TvxObject* master = Pos2.ConObj) image.Con = TContype{master->ClassNr(), master->GetObjID(), 0};
    }
    // The bytes come from TPos::ToBytes in the chosen layout and are written in one WriteBuffer
    // call.
    const TPosImage bytes = image.ToBytes(layout);
    Stream->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return;
  }

  if (read) {
    TPosImage bytes{};
    Stream->ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The 4 extra bytes of older files are read and dropped.
    if (Mode == pstLoad && vxFileVersionBefore(VersionNoExtraPosBytes)) Stream->ReadValue<std::uint32_t>();
    Pos2 = TPos::FromBytes(bytes);
    // Either link marks the object for the connect pass, which resolves the stored identities into
    // masters.
    if (State.Contains(isP1Slave) || State.Contains(isP2Slave)) State.Include(isConnect);
    return;
  }

  // pstConnect, pstConnectCopy: the first link was resolved by the base. A
  // damaged file may hang the first point on itself through its masters,
  // which no position query could follow: that end becomes free.
  if (State.Contains(isP1Slave) && Pos.ConObj && MasterChainReaches(Pos.ConObj, this)) MakeFreeAtOffset();
  // A free second end needs no connect step.
  if (!State.Contains(isP2Slave)) return;
  // RegisterLink resolves the stored link of the second end in this connect mode.
  RegisterLink(Stream, Pos2, Mode);
  // A link that could not be resolved leaves the end free at its offset pair, so GetX2 never
  // reports a missing master.
  if (!Pos2.ConObj) MakeEnd2FreeAtOffset();
}

}  // namespace vx
