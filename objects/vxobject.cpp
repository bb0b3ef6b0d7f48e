/*
 * Provides the base of all drawing objects: position, extent, selection state, drawing under a
 * local window origin, and the base stream record. A free object keeps Pos.x and Pos.y. A slave
 * keeps 16-bit offsets from its master (Pos.ConObj) or from a handler's reference point, and its
 * position queries recurse along the master chain. Selection and marking go through the data
 * module, and repaints collect in its restore rectangle. Reading a record leaves a link as a
 * stored identity flagged isConnect. A later pstConnect or pstConnectCopy pass turns it into a
 * pointer and frees objects whose master is missing or circular. The free procedures wrap
 * single-object moves, marks and visibility changes with the object's box and scale.
 */
#include "objects/limits_journal.h"
#include "objects/vxobject.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/int32_math.h"
#include "objects/active_mapping_private.h"
#include "foundation/vxprocs.h"
#include "platform/controls/winuser.h"
#include "platform/core/byte_order.h"
#include "platform/core/exceptions.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/picture.h"
#include "store/caplist.h"
#include "store/datamod.h"
#include "store/file_header.h"
#include "store/persistence.h"
#include "store/undo_manager.h"
#include "surface/drawbox.h"
#include "surface/grid.h"
#include "surface/scale_setting.h"
#include "surface/shadows.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx {

using vx::plat::EReadError;
using vx::plat::HDC;
using vx::plat::String;
using vx::plat::TStream;

VX_DEFINE_CLASS(TvxObject, TObject)

namespace {

using persist::IsReadMode;
using persist::IsWriteMode;
using persist::RequireBytes;
using persist::RequireStream;
using objects_detail::ActiveCanvas;
using objects_detail::ActiveScale;
using objects_detail::BottomOrigin;
using objects_detail::RightOrigin;

// Format versions whose base record differs (nibble-coded).
constexpr std::int32_t Version16BitNumbers = 0x2090;
// Files older than this version carry 4 more bytes after the position image, which are read and
// dropped.
constexpr std::int32_t VersionNoExtraPosBytes = 0x2000;

// Keeps the canvas's window origin at a given point for a scope and puts the
// previous origin back on every path. Objects draw from their minimum corner
// with the origin at its negative; a corner at INT32_MIN, which has none in
// Int32, gets INT32_MAX, one unit short, far outside any view.
class TWindowOriginGuard {
public:
  // SetWindowOrgEx hands back the previous origin, which the destructor restores on every exit
  // path.
  TWindowOriginGuard(vx::plat::TCanvas& Canvas, std::int32_t X, std::int32_t Y) : FDC(Canvas.GetHandle()) {
    vx::plat::SetWindowOrgEx(FDC, X, Y, &FPrevious);
  }
  ~TWindowOriginGuard() { vx::plat::SetWindowOrgEx(FDC, FPrevious.x, FPrevious.y, nullptr); }
  TWindowOriginGuard(const TWindowOriginGuard&) = delete;
  TWindowOriginGuard& operator=(const TWindowOriginGuard&) = delete;

private:
  HDC FDC;
  vx::plat::POINT FPrevious{};
};

// Keeps the low 16 bits as a signed value. 70000 becomes 4464, and -40000 becomes 25536, so far
// offsets wrap instead of saturating.
std::int16_t Wrap16(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and identity

TvxObject::TvxObject(TvxCreator* Creator) : FTool(Creator) {
  // Each object with a generator counts itself there; the destructor takes the count back.
  if (FTool && FTool->FGenerator) ++FTool->FGenerator->FInstance;
}

TvxObject::~TvxObject() {
  // Nothing may leave the destructor; a failure only beeps.
  try {
    if (FTool && FTool->FGenerator) --FTool->FGenerator->FInstance;
  } catch (...) {
    vx::plat::MessageBeep(1);
  }
}

TCustomGenerator* TvxObject::Generator() const { return FTool ? FTool->FGenerator : nullptr; }

TCustomDrawBox* TvxObject::DrawBox() const { return FTool ? FTool->DrawForm() : nullptr; }

// The creator's ID, written as the first word of the base record.
std::int16_t TvxObject::ClassNr() const { return FTool->GetID(); }

void TvxObject::Count() {
  TvxDataMod* dm = GetDataModule();
  if (!dm)
    throw vx::plat::Exception(
        "Cannot number a drawing object: its creator is bound to no draw box with a data module");
  // Numbers come from the data module's counter selected by the generator's FCounter.
  ObjID = dm->IncCounter(Generator()->FCounter);
}

TvxDataMod* TvxObject::GetDataModule() const {
  TCustomDrawBox* box = DrawBox();
  return box ? box->DataModule() : nullptr;
}

TCoordPnt TvxObject::GetHotSpot() const {
  return TCoordPnt{Generator()->FHotspotX, Generator()->FHotspotY};
}

std::int32_t TvxObject::GetDRoundRect() const {
  // A tag of 1 or more is the divisor for rounded corners; otherwise RoundRectX3 is used.
  const std::int32_t tag = FTool->Tag();
  return tag >= 1 ? tag : RoundRectX3;
}

// ---------------------------------------------------------------------------
// Hooks the base leaves empty

void TvxObject::SetMaster(TvxObject* /*Master*/) {}
// Defaults for subclasses: no text, no extent, every shape test passes, and changes are ignored.
String TvxObject::GetText() { return String(); }
void TvxObject::SetText(const String& /*S*/) {}
void TvxObject::SetFont(vx::plat::TFont* /*F*/) {}
void TvxObject::SetPicture(vx::plat::TPicture* /*P*/) {}
void TvxObject::SetWidth(std::int32_t /*W*/) {}
bool TvxObject::SizingHandles(TCoordPnt /*P*/, TSizeMode /*Mode*/) { return false; }
bool TvxObject::CheckShape(const TLimRec& /*R*/) { return true; }
void TvxObject::Rotate(TCoordPnt /*Center*/, double /*Angle*/) {}
void TvxObject::AdjustToScale() {}
void TvxObject::AdjustToFontHeight() {}
void TvxObject::Shape() {}
// By default the mark outline is the shape itself.
void TvxObject::ShapeMark() { Shape(); }
void TvxObject::ObjectMessage(TObjMessage& /*Message*/) {}

// ---------------------------------------------------------------------------
// Font and picture

vx::plat::TFont* TvxObject::GetFont() {
  TvxObject* master = Pos.ConObj;
  // The master's font is used only with goMasterFont, a slave state and a resolved master. The
  // call recurses, so a chain of slaves takes the font of its first free master.
  if (Generator()->FOptions.Contains(goMasterFont) && State.Contains(isSlave) && master) return master->GetFont();
  return Generator()->GetFont();
}

std::int32_t TvxObject::GetFontHeightBk() {
  TvxObject* master = Pos.ConObj;
  if (Generator()->FOptions.Contains(goMasterFont) && State.Contains(isSlave) && master)
    return master->GetFontHeightBk();
  return Generator()->FontBackup;
}

vx::plat::TPicture* TvxObject::GetPicture() { return Generator()->GetPicture(); }

// ---------------------------------------------------------------------------
// Position

TvxObject* TvxObject::GetMaster() const {
  // An object that is not linked is its own master, which is how MasterChainReaches sees the end
  // of a chain.
  if (IsLinked()) return Pos.ConObj;
  return const_cast<TvxObject*>(this);
}

TCoordPnt TvxObject::CalcRefPoint() {
  // A handler that leaves the point alone measures from the master's point.
  TCoordPnt ref{};
  // Without a master the reference starts at (0, 0).
  if (Pos.ConObj) ref = TCoordPnt{Pos.ConObj->GetX(), Pos.ConObj->GetY()};
  if (FTool && FTool->OnCalcRefPoint) FTool->OnCalcRefPoint(this, ref);
  return ref;
}

std::int32_t TvxObject::GetX() {
  // A free object answers with Pos.x. A slave answers with its master's X plus RelX, which
  // recurses along the chain; the connect pass keeps that chain free of cycles.
  if (!State.Contains(isSlave)) return Pos.x;
  if (FTool && FTool->OnCalcRefPoint) return GetXRef();
  // A slave whose link is not resolved yet answers with its offset alone.
  if (!Pos.ConObj) return Pos.RelX;
  return WrapAdd32(Pos.ConObj->GetX(), Pos.RelX);
}

std::int32_t TvxObject::GetY() {
  if (!State.Contains(isSlave)) return Pos.y;
  if (FTool && FTool->OnCalcRefPoint) return GetYRef();
  if (!Pos.ConObj) return Pos.RelY;
  return WrapAdd32(Pos.ConObj->GetY(), Pos.RelY);
}

std::int32_t TvxObject::GetXRef() { return WrapAdd32(CalcRefPoint().x, Pos.RelX); }
std::int32_t TvxObject::GetYRef() { return WrapAdd32(CalcRefPoint().y, Pos.RelY); }

// The offset is stored in 16 bits. With a reference of 100 and x = 70100, the offset 70000 is
// stored as 4464.
void TvxObject::SetXRef(std::int32_t x) {
  TLimitsJournal::Note(this);
  Pos.RelX = Wrap16(static_cast<std::int64_t>(x) - CalcRefPoint().x);
}

void TvxObject::SetYRef(std::int32_t y) {
  TLimitsJournal::Note(this);
  Pos.RelY = Wrap16(static_cast<std::int64_t>(y) - CalcRefPoint().y);
}

void TvxObject::SetX(std::int32_t x) {
  TLimitsJournal::Note(this);
  // A slave marked isP1Slave keeps its position; the journal note still comes first.
  if (State.Contains(isP1Slave)) return;
  if (!State.Contains(isSlave)) {
    Pos.x = x;
  } else if (FTool && FTool->OnCalcRefPoint) {
    SetXRef(x);
  } else {
    // Without a resolved master the offset is measured from 0, matching GetX, which then answers
    // RelX alone.
    const std::int64_t ref = Pos.ConObj ? Pos.ConObj->GetX() : 0;
    Pos.RelX = Wrap16(x - ref);
  }
}

void TvxObject::SetY(std::int32_t y) {
  TLimitsJournal::Note(this);
  if (State.Contains(isP1Slave)) return;
  if (!State.Contains(isSlave)) {
    Pos.y = y;
  } else if (FTool && FTool->OnCalcRefPoint) {
    SetYRef(y);
  } else {
    const std::int64_t ref = Pos.ConObj ? Pos.ConObj->GetY() : 0;
    Pos.RelY = Wrap16(y - ref);
  }
}

TCoordPnt TvxObject::GetPos() { return TCoordPnt{GetX(), GetY()}; }

void TvxObject::SetPos(TCoordPnt P) {
  TLimitsJournal::Note(this);
  // isP1Slave objects ignore the call.
  if (State.Contains(isP1Slave)) return;
  if (State.Contains(isSlave)) {
    // The offset is measured from the master's point itself, never from the
    // reference-point handler.
    const std::int64_t mx = Pos.ConObj ? Pos.ConObj->GetX() : 0;
    const std::int64_t my = Pos.ConObj ? Pos.ConObj->GetY() : 0;
    Pos.RelX = Wrap16(P.x - mx);
    Pos.RelY = Wrap16(P.y - my);
  } else {
    Pos.x = P.x;
    Pos.y = P.y;
  }
}

double TvxObject::GetX_World() { return ActiveScale().LogToWorld(GetX()); }
double TvxObject::GetY_World() { return ActiveScale().LogToWorld(GetY()); }

void TvxObject::SetX_World(double w) {
  TLimitsJournal::Note(this);
  if (State.Contains(isP1Slave)) return;
  // The world value is converted with the active scale. A slave's offset is then always measured
  // from the master's point, even when a reference-point handler exists.
  const std::int32_t x = ActiveScale().WorldToLog(w);
  if (State.Contains(isSlave)) {
    const std::int64_t mx = Pos.ConObj ? Pos.ConObj->GetX() : 0;
    Pos.RelX = Wrap16(x - mx);
  } else {
    Pos.x = x;
  }
}

void TvxObject::SetY_World(double w) {
  TLimitsJournal::Note(this);
  if (State.Contains(isP1Slave)) return;
  const std::int32_t y = ActiveScale().WorldToLog(w);
  if (State.Contains(isSlave)) {
    const std::int64_t my = Pos.ConObj ? Pos.ConObj->GetY() : 0;
    Pos.RelY = Wrap16(y - my);
  } else {
    Pos.y = y;
  }
}

void TvxObject::AssignPos(TvxObject* Source) {
  TLimitsJournal::Note(this);
  if (!Source) return;
  // A free object takes the whole position record, link fields included. A linked one keeps its
  // master and takes only the offsets.
  if (!IsLinked()) {
    Pos = Source->Pos;
  } else {
    Pos.RelX = Source->Pos.RelX;
    Pos.RelY = Source->Pos.RelY;
  }
}

// ---------------------------------------------------------------------------
// Extent

std::int32_t TvxObject::GetMinX() { return GetX(); }
std::int32_t TvxObject::GetMinY() { return GetY(); }
// The base has no extent, so its limits collapse to its point.
std::int32_t TvxObject::GetWidth() { return 0; }
std::int32_t TvxObject::GetHeight() { return 0; }
// An extent, not a stored field: it stops at the range's end instead of
// wrapping below its own minimum, so that an object there stays found.
std::int32_t TvxObject::GetMaxX() { return SaturateToInt32(std::int64_t{GetMinX()} + GetWidth()); }
std::int32_t TvxObject::GetMaxY() { return SaturateToInt32(std::int64_t{GetMinY()} + GetHeight()); }

TLimRec TvxObject::GetLimits() { return TLimRec{GetMinX(), GetMinY(), GetMaxX(), GetMaxY()}; }

TLimRec TvxObject::GetMaxLimits() {
  // The margin on each side is the larger of the shadow offset and, while sizing, the temporary
  // frame, plus three pen widths. For example, a shadow of 5, a frame of 8 and a pen of 1 give 11.
  std::int64_t mx = 0;
  std::int64_t my = 0;
  TCustomDrawBox* box = DrawBox();
  if (Generator()->FOptions.Contains(goShadows) && box && box->Shadows()) {
    mx = box->Shadows()->FdX;
    my = box->Shadows()->FdY;
  }
  if (State.Contains(isSizing) && ActScaleSet) {
    const std::int64_t t = ActScaleSet->GetTempFrame();
    mx = std::max(mx, t);
    my = std::max(my, t);
  }
  const std::int64_t pen = 3 * static_cast<std::int64_t>(Generator()->GetPen()->GetWidth());
  mx += pen;
  my += pen;
  const TLimRec L = GetLimits();
  auto clamp32 = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  // Each side is clamped to Int32, so an object at the end of the range keeps limits that contain
  // it.
  return TLimRec{clamp32(L.Xmin - mx), clamp32(L.Ymin - my), clamp32(L.Xmax + mx), clamp32(L.Ymax + my)};
}

TCoordPnt TvxObject::GetExtent() {
  const TLimRec L = GetLimits();
  // Differences are taken in 64 bits as absolute values and saturated.
  return TCoordPnt{SaturateToInt32(std::llabs(static_cast<std::int64_t>(L.Xmax) - L.Xmin)),
                   SaturateToInt32(std::llabs(static_cast<std::int64_t>(L.Ymax) - L.Ymin))};
}

// Local edges are relative to the minimum corner. Under a right origin the left edge lies at local
// x = width; under a bottom origin the top edge lies at local y = height.
std::int32_t TvxObject::GetLeft() { return RightOrigin() ? GetWidth() : 0; }
std::int32_t TvxObject::Getright() { return RightOrigin() ? 0 : GetWidth(); }
std::int32_t TvxObject::Gettop() { return BottomOrigin() ? GetHeight() : 0; }
std::int32_t TvxObject::Getbottom() { return BottomOrigin() ? 0 : GetHeight(); }

TCoordRect TvxObject::GetRect_Lcl() { return TCoordRect{GetLeft(), Gettop(), Getright(), Getbottom()}; }

TCoordRect TvxObject::GetRect() {
  const TCoordRect r = GetRect_Lcl();
  const std::int64_t x = GetMinX();
  const std::int64_t y = GetMinY();
  return TCoordRect{SaturateToInt32(r.Left + x), SaturateToInt32(r.Top + y), SaturateToInt32(r.Right + x),
                    SaturateToInt32(r.Bottom + y)};
}

// ---------------------------------------------------------------------------
// State

bool TvxObject::GetVisible() const {
  const TCustomGenerator* gen = Generator();
  // The generator's roHidden option hides an object even while its isVisible flag is set.
  return State.Contains(isVisible) && !(gen && gen->FRTOptions.Contains(roHidden));
}

void TvxObject::SetVisible(bool Value) {
  if (Value)
    State.Include(isVisible);
  else
    State.Exclude(isVisible);
}

void TvxObject::SetSelected(bool Value) { Select(Value ? smSelect : smUnselect); }

void TvxObject::RemoveSelectFlag() {
  State.Exclude(isSelected);
  // Only a marked object is repainted. Invalidate runs while isSizing still holds, so the sizing
  // frame's margin is included in the repaint.
  if (State.Contains(isMarked)) {
    Invalidate();
    State.Exclude(isMarked);
    State.Exclude(isSizing);
  }
}

void TvxObject::SetSizing(bool Value) {
  // Generators with goNoSizing never size. Setting the current value does nothing.
  if (Generator()->FOptions.Contains(goNoSizing)) return;
  if (Value == State.Contains(isSizing)) return;
  if (Value) {
    State.Include(isSizing);
  } else {
    // Invalidate comes before isSizing is cleared, because GetMaxLimits adds the temporary frame
    // only while sizing.
    Invalidate();
    State.Exclude(isSizing);
    SizingHandle = szNone;
  }
}

// ---------------------------------------------------------------------------
// Hit testing

bool TvxObject::CheckFrame(const void* Arg, TCheckFrame Mode) {
  // Arg points to a TCoordPnt, a TLimRec or a TCoordRect, as Mode says; null never hits.
  if (!Arg) return false;
  const TLimRec L = GetMaxLimits();
  switch (Mode) {
    case cfPoint: {
      const auto& P = *static_cast<const TCoordPnt*>(Arg);
      return PtInLimits(P, L);
    }
    case cfLimRec: {
      const auto& R = *static_cast<const TLimRec*>(Arg);
      // Borders count as overlap: limits ending at 10 touch a rectangle starting at 10.
      return L.Xmax >= R.Xmin && L.Xmin <= R.Xmax && L.Ymax >= R.Ymin && L.Ymin <= R.Ymax;
    }
    case cfRect: {
      // A platform rectangle follows the screen: with a right (bottom) origin
      // its Left (Top) holds the larger logical value. Either way the test is
      // an overlap, borders included, as for the other two forms (comparing
      // the mirrored rectangle the other way round would ask for containment
      // and miss objects that stick out of the window).
      const auto& R = *static_cast<const TCoordRect*>(Arg);
      // Under a right origin, a rectangle with Left 50 and Right 10 gives xLow 10 and xHigh 50.
      const std::int32_t xLow = RightOrigin() ? R.Right : R.Left;
      const std::int32_t xHigh = RightOrigin() ? R.Left : R.Right;
      const std::int32_t yLow = BottomOrigin() ? R.Bottom : R.Top;
      const std::int32_t yHigh = BottomOrigin() ? R.Top : R.Bottom;
      return L.Xmax >= xLow && L.Xmin <= xHigh && L.Ymax >= yLow && L.Ymin <= yHigh;
    }
  }
  return false;
}

bool TvxObject::Found(const TLimRec& R) {
  // After a scale change, the object adapts first so that its limits are current.
  if (ActScaleSet && ActScaleSet->State.Contains(scChanged)) AdjustToScale();
  return GetVisible() && CheckFrame(&R, cfLimRec) && CheckShape(R);
}

TRegionHandle TvxObject::CreateShapeRgn(TRgnMode Mode) {
  // A shape-region handler replaces the built-in regions; a line shape gets none.
  if (FTool->OnObjectShapeRgn) {
    TRegionHandle rgn = nullptr;
    FTool->OnObjectShapeRgn(this, Mode, rgn);
    return rgn;
  }
  const TShapetype shape = Generator()->FShape;
  if (shape == stLine) return nullptr;

  TCoordRect R;
  std::int32_t cornerW = 0;
  std::int32_t cornerH = 0;
  // The divisor is kept at 1 or more, so the corner divisions never divide by zero.
  const std::int32_t divisor = std::max(GetDRoundRect(), 1);
  // In rmDev mode the local rectangle is turned into device units, and the corner is the shorter
  // side divided by the divisor. A 120 by 60 rectangle with divisor 3 gets corners of 20.
  if (Mode == rmDev) {
    R = GetRect_Lcl();
    vx::plat::POINT corners[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
    vx::plat::LPtoDP(ActiveCanvas().GetHandle(), corners, 2);
    R = TCoordRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    RectDirection(R);
    const std::int64_t w = std::llabs(static_cast<std::int64_t>(R.Right) - R.Left);
    const std::int64_t h = std::llabs(static_cast<std::int64_t>(R.Bottom) - R.Top);
    cornerW = cornerH = SaturateToInt32(std::min(w, h) / divisor);
  } else {
    R = TCoordRect{GetLeft(), Gettop(), Getright(), Getbottom()};
    // In logical units a rounded rectangle's corner derives from the height and a rounded square's
    // from the width.
    if (shape == stRoundRect) cornerW = cornerH = GetHeight() / divisor;
    if (shape == stRoundSquare) cornerW = cornerH = GetWidth() / divisor;
  }

  switch (shape) {
    case stEllipse:
    case stCircle:
      return vx::plat::CreateEllipticRgn(R.Left, R.Top, R.Right, R.Bottom);
    case stRoundRect:
    case stRoundSquare:
      return vx::plat::CreateRoundRectRgn(R.Left, R.Top, R.Right, R.Bottom, cornerW, cornerH);
    default:
      return vx::plat::CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
  }
}

// ---------------------------------------------------------------------------
// Moving

void TvxObject::StartMove() {
  // The scale is flagged as moving, the data module checks the limits before the move, and the old
  // area is invalidated.
  if (ActScaleSet) ActScaleSet->State.Include(scMovingObjects);
  if (TvxDataMod* dm = GetDataModule()) dm->CheckLimits(this, false);
  Invalidate();
}

void TvxObject::MovePos(TCoordPnt Delta) {
  TLimitsJournal::Note(this);
  // Carried slaves have isCantMove, so their position follows the master and is not moved twice.
  if (State.Contains(isCantMove)) return;
  const TGeneratorOptions options = Generator()->FOptions;
  const bool moveX = !options.Contains(goNoHorzMove);
  const bool moveY = !options.Contains(goNoVertMove);
  if (State.Contains(isSlave)) {
    // A slave moves its 16-bit offsets, which wrap; a free object moves its absolute position.
    if (moveX) Pos.RelX = Wrap16(static_cast<std::int64_t>(Pos.RelX) + Delta.x);
    if (moveY) Pos.RelY = Wrap16(static_cast<std::int64_t>(Pos.RelY) + Delta.y);
  } else {
    if (moveX) Pos.x = WrapAdd32(Pos.x, Delta.x);
    if (moveY) Pos.y = WrapAdd32(Pos.y, Delta.y);
  }
}

void TvxObject::EndMove() {
  // EndMove clears isCantMove, so the next move treats the object normally again. Then the new
  // area is invalidated and the limits are checked with true.
  State.Exclude(isCantMove);
  Invalidate();
  if (ActScaleSet) ActScaleSet->State.Exclude(scMovingObjects);
  if (TvxDataMod* dm = GetDataModule()) dm->CheckLimits(this, true);
}

std::int32_t TvxObject::Involved(TInvolve Mode) {
  // Only slaves with a resolved master take part; every mode returns 0.
  if (!State.Contains(isSlave) || !Pos.ConObj) return 0;
  const bool masterSelected = Pos.ConObj->GetSelected();
  switch (Mode) {
    case invMove:
      // A visible slave of a selected master is selected and carried along without its own move.
      if (GetVisible() && masterSelected) {
        Select(smSelect);
        State.Include(isCantMove);
      }
      break;
    case invDelete:
      if (masterSelected) Select(smSelect);
      break;
    case invCopy:
      // For a copy, the slave's selection becomes exactly its master's.
      if (!GetSelected() && masterSelected)
        Select(smSelect);
      else if (GetSelected() && !masterSelected)
        Select(smUnselect);
      break;
  }
  return 0;
}

void TvxObject::CanDelete() {
  // A slave whose master stays is unselected instead of deleted.
  if (State.Contains(isSlave) && Pos.ConObj && !Pos.ConObj->GetSelected()) {
    Select(smUnselect);
    return;
  }
  State.Include(isDeleted);
  Invalidate();
}

// ---------------------------------------------------------------------------
// Selection

void TvxObject::SelectComplete(TSelectMode Mode) { Select(Mode); }

void TvxObject::Select(TSelectMode Mode) {
  TvxDataMod* dm = GetDataModule();
  // Without a data module the selection does not change.
  if (!dm) return;
  if (Mode == smSelect)
    dm->Select(this);
  else
    dm->UnSelect(this);
}

void TvxObject::Mark() {
  // An object that is already selected draws its mark under its local origin. Otherwise it is
  // selected first and the data module does the marking.
  if (GetSelected()) {
    TWindowOriginGuard origin(ActiveCanvas(), NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()));
    State.Include(isMarked);
    Drawmark();
  } else {
    SelectComplete(smSelect);
    if (TvxDataMod* dm = GetDataModule()) dm->Mark(nullptr);
  }
}

// ---------------------------------------------------------------------------
// Drawing

void TvxObject::SetLocalOrigin() {
  // The origin is set to the negated minimum corner and is not restored.
  vx::plat::SetWindowOrgEx(ActiveCanvas().GetHandle(), NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()), nullptr);
}

void TvxObject::Show() {
  vx::plat::TCanvas& canvas = ActiveCanvas();
  // Drawing uses the copy pen mode, and the guard's scope ends before SetVisible.
  canvas.GetPen().SetMode(vx::plat::pmCopy);
  {
    TWindowOriginGuard origin(canvas, NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()));
    Draw();
    if (State.Contains(isMarked)) Drawmark();
  }
  SetVisible(true);
}

void TvxObject::Draw() {
  // The shadow is drawn first so the object covers it. A picture with a non-empty graphic raises,
  // and the draw handler replaces Shape.
  if (Generator()->FOptions.Contains(goShadows)) DrawShade();
  const vx::plat::TPicture* picture = Generator()->GetPicture();
  if (picture && picture->HasGraphic() && !picture->GetGraphic()->GetEmpty())
    throw vx::plat::Exception("Cannot draw picture");
  FTool->ObjectColors(this);
  if (FTool->OnObjectDraw)
    FTool->OnObjectDraw(this);
  else
    Shape();
}

void TvxObject::DrawShade() {
  TCustomDrawBox* box = DrawBox();
  if (!box || !box->Shadows()) return;
  const TShadows& shadows = *box->Shadows();
  vx::plat::TCanvas& canvas = ActiveCanvas();
  // The origin is shifted by the shadow offset, so Shape draws the same outline displaced.
  const std::int64_t ox = -(static_cast<std::int64_t>(GetMinX()) + shadows.FdX);
  const std::int64_t oy = -(static_cast<std::int64_t>(GetMinY()) + shadows.FdY);
  TWindowOriginGuard origin(canvas, SaturateToInt32(ox), SaturateToInt32(oy));
  const vx::plat::TColor shadowColor = shadows.FBrush->GetColor();
  // A brush that is not solid keeps the object's colours, with only the brush colour replaced by
  // the shadow's; a solid brush becomes the shadow brush.
  if (Generator()->GetBrush()->GetStyle() != vx::plat::bsSolid) {
    FTool->ObjectColors(this);
    canvas.GetBrush().SetColor(shadowColor);
  } else {
    canvas.SetBrush(*shadows.FBrush);
  }
  canvas.GetPen().SetColor(shadowColor);
  Shape();
}

void TvxObject::Print() {
  // Invisible objects are not printed.
  if (!GetVisible()) return;
  TWindowOriginGuard origin(ActiveCanvas(), NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()));
  Draw();
}

void TvxObject::Hide() {
  SetVisible(false);
  // The area including margins is repainted before the object is unselected.
  if (TCustomDrawBox* box = DrawBox()) box->UpdateRect(GetMaxLimits());
  Select(smUnselect);
}

void TvxObject::Drawmark() {
  vx::plat::TCanvas& canvas = ActiveCanvas();
  TCustomDrawBox* box = DrawBox();
  // Without a box the mark is drawn in clRed.
  const vx::plat::TColor markColor = box ? box->MarkPenColor() : vx::plat::clRed;
  vx::plat::TPen& pen = canvas.GetPen();
  pen.SetWidth(Generator()->GetPen()->GetWidth());
  pen.SetStyle(vx::plat::psSolid);
  pen.SetColor(markColor);
  pen.SetMode(vx::plat::pmCopy);
  canvas.GetBrush().SetStyle(vx::plat::bsClear);
  ShapeMark();
  // While sizing, the handles are drawn filled in the mark colour through SizingHandles in smShape
  // mode.
  if (GetSizing()) {
    canvas.GetBrush().SetStyle(vx::plat::bsSolid);
    canvas.GetBrush().SetColor(markColor);
    SizingHandles(ActScaleSet->GetVPHome(), smShape);
  }
}

void TvxObject::DrawShadow() {
  TWindowOriginGuard origin(ActiveCanvas(), NegateSaturated32(GetMinX()), NegateSaturated32(GetMinY()));
  Shape();
}

// Hiding the shadow draws the same shape again.
void TvxObject::HideShadow() { DrawShadow(); }

void TvxObject::Invalidate() {
  // The data module's restore rectangle grows to include this object's limits, and the repaint
  // happens later from that union.
  if (ActScaleSet && ActScaleSet->State.Contains(scChanged)) AdjustToScale();
  TvxDataMod* dm = GetDataModule();
  if (!dm) return;
  const TLimRec L = GetMaxLimits();
  TLimRec& restore = dm->RestoreRect();
  restore.Xmin = std::min(restore.Xmin, L.Xmin);
  restore.Ymin = std::min(restore.Ymin, L.Ymin);
  restore.Xmax = std::max(restore.Xmax, L.Xmax);
  restore.Ymax = std::max(restore.Ymax, L.Ymax);
}

void TvxObject::Update() {
  if (TCustomDrawBox* box = DrawBox()) box->UpdateRect(GetMaxLimits());
}

// ---------------------------------------------------------------------------
// Persistence of the base fields

void TvxObject::Connect(TvxDataMod* /*DataMod*/) { Persist(nullptr, pstConnect); }

void TvxObject::Persist(TStream* Stream, TPstMode Mode) {
  TLimitsJournal::Note(this);
  // The write record is 22 bytes, stored little-endian: class number, ObjID, state word and a
  // 16-byte position image.
  if (IsWriteMode(Mode)) {
    TStream& s = RequireStream(Stream, Mode);
    TPosLayout layout = plFreePosition;
    TPos image = Pos;
    // A linked object writes the plStoredLink layout with its master's class number and ObjID.
    if (IsLinked()) {
      layout = plStoredLink;
      // A live link is written as its master's identity; a link still
      // waiting for its connect pass keeps the identity it was read with.
      if (TvxObject* master = Pos.ConObj) image.Con = TContype{master->ClassNr(), master->GetObjID(), 0};
    }
    std::array<std::uint8_t, 22> record{};
    const auto classNr = static_cast<std::uint16_t>(ClassNr());
    const std::uint16_t state = StoredStateWord(State);
    vx::plat::StoreLE<std::uint16_t>(&record[0], classNr);
    vx::plat::StoreLE<std::uint16_t>(&record[2], ObjID);
    vx::plat::StoreLE<std::uint16_t>(&record[4], state);
    const TPosImage pos = image.ToBytes(layout);
    std::copy(pos.begin(), pos.end(), record.begin() + 6);
    s.WriteBuffer(record.data(), static_cast<std::int64_t>(record.size()));
    return;
  }

  if (IsReadMode(Mode)) {
    TStream& s = RequireStream(Stream, Mode);
    const bool load = Mode == pstLoad;
    const bool wideNumber = load && vxFileVersionBefore(Version16BitNumbers);
    const bool extraBytes = load && vxFileVersionBefore(VersionNoExtraPosBytes);
    // The class number was already read by RegisterObject. The rest is 20 bytes in current files
    // and up to 26 in the oldest ones.
    RequireBytes(s, (wideNumber ? 4 : 2) + 2 + 16 + (extraBytes ? 4 : 0), "an object record");

    const std::uint16_t storedID =
        wideNumber ? static_cast<std::uint16_t>(s.ReadValue<std::uint32_t>()) : s.ReadValue<std::uint16_t>();
    // Session flags in a stored word (a foreign or damaged file) are dropped:
    // a loaded object is neither selected, marked, sizing nor deleted.
    const auto state = TIndividualState::FromBits(s.ReadValue<std::uint16_t>() & StateWriteMask);
    TPosImage pos{};
    s.ReadBuffer(pos.data(), static_cast<std::int64_t>(pos.size()));
    if (extraBytes) s.ReadValue<std::uint32_t>();

    // Loading keeps the stored number. Pasting keeps the fresh number and records the old-to-new
    // pair for pstConnectCopy.
    if (load)
      ObjID = storedID;
    else
      persist::AddPasteRecord({ClassNr(), storedID, ObjID});  // the object keeps its fresh number
    State = state;
    Pos = TPos::FromBytes(pos);
    // isConnect marks a link that has been read but not yet resolved.
    if (IsLinked()) State.Include(isConnect);
    return;
  }

  // pstConnect, pstConnectCopy
  if (!IsLinked()) return;
  // The connect modes never touch Stream, so Connect can pass nullptr.
  RegisterLink(Stream, Pos, Mode);
  // A damaged file may hang an object on itself through its masters, which
  // no position query could follow: it becomes free as if its master were missing.
  if (!Pos.ConObj || MasterChainReaches(Pos.ConObj, this)) MakeFreeAtOffset();
}

void TvxObject::MakeFreeAtOffset() {
  TLimitsJournal::Note(this);
  Pos.ConObj = nullptr;
  // The offsets become the absolute position; a RelX of -30 becomes an x of -30.
  Pos.x = Pos.RelX;
  Pos.y = Pos.RelY;
  Pos.Con = TContype{};
  State.Exclude(isSlave);
  State.Exclude(isP1Slave);
  State.Exclude(isConnect);
}

void TvxObject::RegisterLink(TStream* Stream, TPos& Link, TPstMode Mode) {
  TLimitsJournal::Note(this);
  if (IsWriteMode(Mode)) {
    TvxObject* target = Link.ConObj;
    // A missing master is written as the nil link.
    const TContype identity = target ? TContype{target->ClassNr(), target->GetObjID(), 0} : TContype{};
    persist::WriteLinkRecord(RequireStream(Stream, Mode), target ? &identity : nullptr);
    return;
  }

  if (IsReadMode(Mode)) {
    const TContype stored = persist::ReadLinkRecord(RequireStream(Stream, Mode));
    // Reading keeps only the identity; the pointer is set in a connect pass.
    Link.ConObj = nullptr;
    Link.Con = persist::IsNilLink(stored) ? TContype{} : stored;
    if (!persist::IsNilLink(stored)) State.Include(isConnect);
    return;
  }

  // The connect modes turn a stored link back into a reference.
  if (Link.ConObj) {  // already live: nothing to resolve
    State.Exclude(isConnect);
    return;
  }
  if (persist::IsNilLink(Link.Con)) {
    State.Exclude(isConnect);
    return;
  }
  TvxDataMod* dm = GetDataModule();
  if (Mode == pstConnect) {
    // A master that is not found leaves ConObj null, and Persist then frees the object.
    Link.ConObj = dm ? dm->FindObject(Link.Con) : nullptr;
    State.Exclude(isConnect);
  } else if (Mode == pstConnectCopy) {
    persist::TPasteRecord rec{};
    // The stored master number is the pasted master's old number, and the paste record maps it to
    // the new one.
    if (persist::FindPasteRecord(Link.Con.ConType, Link.Con.ConID, rec)) {
      Link.Con.ConID = rec.NewID;
      Link.ConObj = dm ? dm->FindObject(Link.Con) : nullptr;
      State.Exclude(isConnect);
    } else {
      // The target was not pasted with this object: it goes at the next deletion.
      State.Include(isDeleted);
    }
  }
}

void TvxObject::RegisterObject(TStream* Stream, TvxObject* Obj, TPstMode Mode) {
  if (!Obj) throw vx::plat::Exception("RegisterObject needs an object to write or read");
  if (IsReadMode(Mode)) {
    TStream& s = RequireStream(Stream, Mode);
    // The class number in front of the record was used to choose the creator, so here it is
    // skipped.
    RequireBytes(s, 2, "an object's creator number");
    s.ReadValue<std::int16_t>();
  }
  Obj->Persist(Stream, Mode);
}

// ---------------------------------------------------------------------------
// Free procedures

namespace {

// The store and the box's mapping of an object, with ActScaleSet pointing there.
TvxDataMod* EnterObjectBox(TvxObject* Obj) {
  TCustomDrawBox* box = Obj->DrawBox();
  // ActScaleSet is switched to the object's box, and stays unchanged when the box has no scale
  // setting.
  if (box && box->ScaleSetting()) ActScaleSet = box->ScaleSetting();
  return Obj->GetDataModule();
}

// A move that failed half-way must not leave carried slaves unable to move.
void ReleaseCarriedObjects(TvxDataMod* dm) {
  if (!dm || !dm->MarkCase()) return;
  TCapList& selection = *dm->MarkCase();
  // Clearing isCantMove lets slaves that were carried by a failed move be moved again.
  for (std::int32_t i = 0; i < selection.Count(); ++i)
    if (TvxObject* o = selection[i]) o->State.Exclude(isCantMove);
}

}  // namespace

void MoveObject(TvxObject* Obj, TCoordPnt Delta) {
  if (!Obj) return;
  TvxDataMod* dm = nullptr;
  try {
    dm = EnterObjectBox(Obj);
    if (!dm) return;
    // Steps in order: the selection is cleared, the object is selected, and CheckLinks(invMove)
    // adds its slaves with isCantMove. The backup starts, the delta snaps to the grid, and each
    // selected object is saved, then moved from StartMove to EndMove.
    dm->UnSelect(nullptr);
    Obj->SelectComplete(smSelect);
    dm->CheckLinks(invMove);
    dm->InitBackup(bkMove);
    TCustomDrawBox* box = Obj->DrawBox();
    if (box && box->Grid() && box->Grid()->Capture()) box->Grid()->MatchCoords(Delta);
    TCapList& selection = *dm->MarkCase();
    for (std::int32_t i = 0; i < selection.Count(); ++i) {
      TvxObject* o = selection[i];
      if (!o) continue;
      if (TStream* backup = dm->GetBackupMem()) o->Persist(backup, pstSave);
      o->StartMove();
      o->MovePos(Delta);
      o->EndMove();
    }
    // The selection is cleared and the collected restore rectangle is repainted.
    dm->CloseBackup();
    dm->UnSelect(nullptr);
    dm->InvalidateRestoreRect();
  } catch (...) {
    // Errors are swallowed, and the cleanup itself may not throw.
    try {
      ReleaseCarriedObjects(dm);
      if (dm) {
        // A half-written move backup must not reach the undo ring.
        if (TUndoManager* ring = dm->UndoManager()) ring->DiscardBackup();
        dm->UnSelect(nullptr);
        dm->InvalidateRestoreRect();
      }
    } catch (...) {
    }
  }
}

void MoveObjectTo(TvxObject* Obj, TCoordPnt P) {
  if (!Obj) return;
  try {
    EnterObjectBox(Obj);
    // The delta is taken against the current position: P = (100, 50) with the object at (40, 70)
    // moves it by (60, -20).
    const std::int64_t dx = static_cast<std::int64_t>(P.x) - Obj->GetX();
    const std::int64_t dy = static_cast<std::int64_t>(P.y) - Obj->GetY();
    MoveObject(Obj, TCoordPnt{static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy)});
  } catch (...) {
  }
}

void MarkObject(TvxObject* Obj) {
  if (!Obj) return;
  try {
    TvxDataMod* dm = EnterObjectBox(Obj);
    Obj->SelectComplete(smSelect);
    if (dm) dm->Mark(nullptr);
  } catch (...) {
  }
}

void UnMarkObject(TvxObject* Obj) {
  if (!Obj) return;
  try {
    EnterObjectBox(Obj);
    Obj->SelectComplete(smUnselect);
  } catch (...) {
  }
}

namespace {

void SetObjectVisibility(TvxObject* Obj, bool Visible) {
  if (!Obj) return;
  try {
    TvxDataMod* dm = EnterObjectBox(Obj);
    Obj->SetVisible(Visible);
    // The area is repainted at once through the restore rectangle, and errors are swallowed.
    Obj->Invalidate();
    if (dm) dm->InvalidateRestoreRect();
  } catch (...) {
  }
}

}  // namespace

void HideObject(TvxObject* Obj) { SetObjectVisibility(Obj, false); }
void ShowObject(TvxObject* Obj) { SetObjectVisibility(Obj, true); }

bool MasterChainReaches(TvxObject* Start, const TvxObject* Target) {
  // The chain is followed from Start through GetMaster. The seen set ends loops that do not
  // contain Target, so A to B to A with target C answers false.
  std::unordered_set<const TvxObject*> seen;
  for (TvxObject* m = Start; m;) {
    if (m == Target) return true;
    if (!seen.insert(m).second) return false;
    TvxObject* next = m->GetMaster();
    // An unlinked object is its own master, which ends the chain.
    m = next == m ? nullptr : next;
  }
  return false;
}

}  // namespace vx
