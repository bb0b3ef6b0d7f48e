#include "tools/lines.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/int32_math.h"
#include "objects/lineobj.h"
#include "objects/vxobject.h"
#include "platform/controls/application.h"
#include "platform/controls/winuser.h"
#include "platform/core/properties.h"
#include "platform/graphics/canvas.h"
#include "store/datamod.h"
#include "surface/drawbox.h"
#include "surface/grid.h"

namespace vx {

using vx::plat::TComponent;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TCustomLines, TCustomPoints)
VX_DEFINE_CLASS(TvxLines, TCustomLines)
VX_PUBLISH(TvxLines)

namespace {


// |a - b| without overflow.
std::int64_t Distance(std::int32_t a, std::int32_t b) { return std::llabs(std::int64_t{a} - b); }

}  // namespace

// --- lifecycle -------------------------------------------------------------------------

TCustomLines::TCustomLines(TComponent* AOwner)
    : TCustomPoints(AOwner, &TGenerator::StaticClass()), FDynaLine(std::make_unique<vx::plat::TPen>()) {
  // The base constructor could only make the base generator.
  CreateGenerator();
  FDynaLine->SetMode(vx::plat::pmNotXor);
}

TCustomLines::~TCustomLines() {
  // A creator freed in the middle of a line must not leave its band on the
  // box or the cursor confined to it.
  try {
    AbandonLine();
  } catch (...) {
    // A destructor cannot report; the confinement is released below anyway.
  }
  if (ToolState.Contains(tsCanScroll)) vx::plat::ClipCursor(nullptr);
}

void TCustomLines::CreateGenerator() {
  TCustomPoints::CreateGenerator();
  FGenerator->FShape = stLine;
}

TCapClass TCustomLines::DefaultClass() { return &TLineObj::StaticClass(); }

// --- the band ----------------------------------------------------------------------------

void TCustomLines::DynShape() {
  if (!FDrawForm) return;
  vx::plat::TCanvas& canvas = FDrawForm->Canvas();
  if (FGenerator->FShape == stLine) {
    canvas.MoveTo(FPosP1.x, FPosP1.y);
    canvas.LineTo(FPosP2.x, FPosP2.y);
    return;
  }
  // Line ends are exclusive: no pixel of the outline is drawn twice, which
  // would cancel itself out under the not-xor pen.
  canvas.MoveTo(FPosP1.x, FPosP1.y);
  canvas.LineTo(FPosP2.x, FPosP1.y);
  canvas.LineTo(FPosP2.x, FPosP2.y);
  canvas.MoveTo(WrapSub32(FPosP2.x, 1), FPosP2.y);
  canvas.LineTo(FPosP1.x, FPosP2.y);
  canvas.LineTo(FPosP1.x, FPosP1.y);
}

void TCustomLines::DrawDynLin() {
  if (!CanDrawOnBox()) return;
  vx::plat::TCanvas& canvas = FDrawForm->Canvas();
  canvas.SetPen(*FDynaLine);
  canvas.GetBrush().SetStyle(vx::plat::bsClear);
  DynShape();
  FBandShown = !FBandShown;
}

void TCustomLines::BoxPainted() {
  if (!FBandShown || !CanDrawOnBox()) return;
  // The canvas is clipped to the repainted part: drawing the band once
  // puts it back there and leaves it alone everywhere else.
  vx::plat::TCanvas& canvas = FDrawForm->Canvas();
  canvas.SetPen(*FDynaLine);
  canvas.GetBrush().SetStyle(vx::plat::bsClear);
  DynShape();
}

void TCustomLines::ShowBand() {
  if (!FBandShown) DrawDynLin();
}

void TCustomLines::HideBand() {
  if (FBandShown) DrawDynLin();
}

void TCustomLines::MoveBandEnd(TCoordPnt P) {
  HideBand();
  FPosP2 = P;
  ShowBand();
}

void TCustomLines::MoveDynLin(TShiftState Shift, TCoordPnt P) {
  MoveBandEnd(P);
  DynaShapeMove(Shift);
}

void TCustomLines::DynaShapeMove(TShiftState Shift) {
  if (OnDynaShapeMove) OnDynaShapeMove(this, Shift, WrapSub32(FPosP2.x, FPosP1.x), WrapSub32(FPosP2.y, FPosP1.y));
}

void TCustomLines::DynaShapeStart() {
  if (OnDynaShapeStart) OnDynaShapeStart(this);
}

void TCustomLines::DynaShapeEnd() {
  if (OnDynaShapeEnd) OnDynaShapeEnd(this);
}

// --- points ------------------------------------------------------------------------------

void TCustomLines::OrthoCoords(TCoordPnt& P) const {
  if (Distance(FPosP1.x, P.x) >= Distance(FPosP1.y, P.y))
    P.y = FPosP1.y;
  else
    P.x = FPosP1.x;
}

TCoordPnt TCustomLines::ConstrainedPoint(TCoordPnt P) const {
  // Snapping wins over the orthogonal constraint.
  if (FDrawForm && FDrawForm->Grid() && FDrawForm->Grid()->Capture())
    FDrawForm->Grid()->MatchCoords(P);
  else if (FOrthoMode && ToolState.Contains(tsWorking))
    OrthoCoords(P);
  return P;
}

// --- making lines ------------------------------------------------------------------------

TvxObject* TCustomLines::SetNewObj(TCoordPnt P) {
  if (!ToolState.Contains(tsWorking)) {
    FPosP1 = P;
    FPosP2 = P;
    ShowBand();
    DynaShapeStart();
    ToolState.Include(tsWorking);
    if (!FOptions.Contains(toDontScroll)) {
      ToolState.Include(tsCanScroll);
      if (FDrawForm) FDrawForm->SetClipping(true);
    }
    return nullptr;
  }

  HideBand();
  DynaShapeEnd();
  FPosP2 = P;
  TvxObject* line = nullptr;
  try {
    std::unique_ptr<TvxObject> obj(CreateObject());
    obj->SetPos(FPosP1);
    if (auto* two = dynamic_cast<TLineObj*>(obj.get())) two->SetPos2(FPosP2);
    line = obj.release();
    RegisterNewObj(line);
  } catch (...) {
    BreakPolyline();
    throw;
  }
  if (FPolyShape) {
    FPosP1 = FPosP2;
    ShowBand();
    DynaShapeStart();
  } else {
    BreakPolyline();
  }
  return line;
}

void TCustomLines::ClickAt(TCoordPnt P) {
  SetNewObj(ConstrainedPoint(P));
  TvxDataMod* dm = FDrawForm ? GetDataModule() : nullptr;
  if (!dm) return;
  if (!FBandShown) {
    dm->InvalidateRestoreRect();
    return;
  }
  // A repaint under the band would wipe part of it, and removing the band
  // later would draw those pixels back: it is off while the changed area
  // repaints, at once, and comes back over the finished drawing.
  HideBand();
  dm->InvalidateRestoreRect();
  FDrawForm->Update();
  ShowBand();
}

void TCustomLines::LMouseDown(TShiftState, TCoordPnt P) {
  FLeftHeld = true;
  FDragged = false;
  FPressedAt = P;
  ClickAt(P);
}

void TCustomLines::LMouseUp(TShiftState, TCoordPnt P) {
  const bool dragged = FLeftHeld && FDragged;
  FLeftHeld = false;
  FDragged = false;
  if (!dragged || !ToolState.Contains(tsWorking)) return;
  // A release back on the start would make a line of no length.
  if (ConstrainedPoint(P) == FPosP1) return;
  ClickAt(P);
}

void TCustomLines::MouseMove(TShiftState Shift, TCoordPnt P) {
  if (!Shift.Contains(vx::plat::ssLeft)) FLeftHeld = false;  // released elsewhere
  if (!ToolState.Contains(tsWorking)) return;
  if (FLeftHeld && P != FPressedAt) FDragged = true;
  MoveDynLin(Shift, ConstrainedPoint(P));
}

void TCustomLines::RMouseDown(TShiftState, TCoordPnt) {
  if (ToolState.Contains(tsWorking))
    HideBand();
  else
    SetDefaultTool();
  BreakPolyline();
}

void TCustomLines::BreakPolyline() {
  ToolState.Exclude(tsWorking);
  ToolState.Exclude(tsCanScroll);
  FLeftHeld = false;
  FDragged = false;
  if (!FDrawForm) return;
  SetMouseFnd(nullptr);
  FDrawForm->SetClipping(false);
}

void TCustomLines::AbandonLine() {
  if (!ToolState.Contains(tsWorking)) return;
  HideBand();
  BreakPolyline();
}

void TCustomLines::Terminate() {
  AbandonLine();
  TCustomPoints::Terminate();
}

void TCustomLines::Scroll(TScrollProc ScrollProc, TCoordPnt P) {
  P = ConstrainedPoint(P);
  HideBand();
  if (ScrollProc) ScrollProc();
  vx::plat::Application->ProcessMessages();
  // The messages may have ended the drag (a release, a right click).
  if (!ToolState.Contains(tsCanScroll)) return;
  if (FLeftHeld) FDragged = true;
  MoveBandEnd(P);
  DynaShapeMove(TShiftState{});
}

// --- chains in code ----------------------------------------------------------------------

TvxObject* TCustomLines::SetPolyObj(const TPointArray& Points, std::int32_t Count) {
  if (Count > PointArrayLength)
    throw vx::plat::Exception("A chain of lines takes at most " + std::to_string(PointArrayLength) +
                              " points, not " + std::to_string(Count));
  return SetPolyObjA(Points, Count - 1);
}

TvxObject* TCustomLines::SetPolyObjA(const TCoordPnt* Points, std::int32_t High) {
  if (High < 0) return nullptr;
  if (!Points) throw vx::plat::Exception("A chain of lines needs its points");
  // The chain must not start with a line from a point clicked before.
  AbandonLine();
  const bool polyShape = FPolyShape;
  FPolyShape = true;
  TvxObject* last = nullptr;
  try {
    for (std::int32_t i = 0; i <= High; ++i) last = SetNewObj(Points[i]);
    // A right click ends the chain; only while drawing, since an idle right
    // click would switch to the default tool.
    if (ToolState.Contains(tsWorking))
      RMouseDown(TShiftState{}, Points[0]);
    else
      BreakPolyline();
  } catch (...) {
    AbandonLine();
    FPolyShape = polyShape;
    throw;
  }
  FPolyShape = polyShape;
  return last;
}

// --- TvxLines ----------------------------------------------------------------------------

void TvxLines::RegisterProperties(vx::plat::TPropertyRegistry<TvxLines>& r) { RegisterLineProperties(r); }

TvxLines::TvxLines(TComponent* AOwner) : TCustomLines(AOwner) {}

}  // namespace vx
