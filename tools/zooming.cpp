/*
 * Implements the rubber-band frame tools. TDynaFrame keeps the frame in FFrameRect, draws and
 * undraws it with a not-xor pen, and records in FFrameShown whether it is on screen, so that show
 * and hide never toggle it twice. Mouse input drives ToolState. FrameStart sets tsWorking, plus
 * tsCanScroll with clipping. MouseMove drags the moving corner. FrameEnd or CancelFrame clear both
 * flags, and only FrameEnd goes on to StartAction. Subclasses override StartAction to zoom, select
 * or call the user's handler. FReturnTo is a tool pointer this class does not own, cleared through
 * free notification.
 */
#include "tools/zooming.h"

#include <cstdlib>

#include "foundation/int32_math.h"
#include "foundation/vxprocs.h"
#include "objects/vxobject.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/winuser.h"
#include "platform/core/properties.h"
#include "platform/graphics/canvas.h"
#include "store/datamod.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/generator.h"

namespace vx {

using vx::plat::TComponent;
using vx::plat::TObject;
using vx::plat::TOperation;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TDynaFrame, TMouseTool)
VX_DEFINE_CLASS(TUserFrame, TDynaFrame)
VX_DEFINE_CLASS(TZoom, TDynaFrame)
VX_DEFINE_CLASS(TMultiSelect, TDynaFrame)
VX_PUBLISH(TDynaFrame)

void TDynaFrame::RegisterProperties(vx::plat::TPropertyRegistry<TDynaFrame>& r) {
  r.Object("DynaLine", &TDynaFrame::DynaLine);
  r.Bool("MouseHold", &TDynaFrame::MouseHold, &TDynaFrame::SetMouseHold);
  r.Enum("AutoReturn", &TDynaFrame::AutoReturn, &TDynaFrame::SetAutoReturn,
         {"arLastTool", "arDefaultTool", "arDontReturn"});
  r.Event("OnDynaShapeStart", &TDynaFrame::OnDynaShapeStart);
  r.Event("OnDynaShapeMove", &TDynaFrame::OnDynaShapeMove);
  r.Event("OnDynaShapeEnd", &TDynaFrame::OnDynaShapeEnd);
  r.Event("OnAction", &TDynaFrame::OnAction);
}

// --- TDynaFrame: lifecycle -----------------------------------------------------------------

TDynaFrame::TDynaFrame(TComponent* AOwner) : TMouseTool(AOwner), FDynaLine(std::make_unique<vx::plat::TPen>()) {
  FDynaLine->SetMode(vx::plat::pmNotXor);
}

// CancelFrame is kept from throwing out of the destructor.
TDynaFrame::~TDynaFrame() {
  try {
    CancelFrame();
  } catch (...) {
    // A destructor cannot report; the confinement is released below anyway.
  }
  // CancelFrame normally clears tsCanScroll itself, so this release takes effect only when
  // cancelling stopped part-way.
  if (ToolState.Contains(tsCanScroll)) vx::plat::ClipCursor(nullptr);
}

void TDynaFrame::Activate(TObject* Sender) {
  // Only in arLastTool mode with a box. When this tool is already the active one, the earlier
  // FReturnTo is kept rather than being set to itself.
  if (FAutoReturn == arLastTool && FDrawForm) {
    TMouseTool* active = FDrawForm->Tool();
    FReturnTo = active == this ? FReturnTo : active;
    if (FReturnTo) FreeNotification(FReturnTo);
  }
  TMouseTool::Activate(Sender);
}

void TDynaFrame::Terminate() {
  CancelFrame();
  TMouseTool::Terminate();
}

void TDynaFrame::SetDrawForm(TCustomDrawBox* Value) {
  // The frame is cancelled while FDrawForm is still the old box, so it is undrawn and unclipped on
  // the box it was drawn on.
  if (Value != FDrawForm) CancelFrame();
  TMouseTool::SetDrawForm(Value);
}

void TDynaFrame::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == vx::plat::opRemove) {
    if (AComponent == FReturnTo) FReturnTo = nullptr;
    // The frame is cancelled while FDrawForm still points at the departing box, before the
    // notification is passed on.
    if (AComponent == FDrawForm && FDrawForm) CancelFrame();
  }
  TMouseTool::Notification(AComponent, Operation);
}

void TDynaFrame::SetAutoReturn(TAutoReturn Value) {
  // The remembered tool belonged to the previous mode and is dropped with it.
  FAutoReturn = Value;
  FReturnTo = nullptr;
}

// --- the frame ------------------------------------------------------------------------------

const TLimRec& TDynaFrame::GetFrameRect() {
  LimRecDirection(FFrameRect);
  return FFrameRect;
}

std::int32_t TDynaFrame::GetWidth() const {
  // Subtracting in 64 bits cannot overflow two int32 values. For example, Xmin = -2147483648 and
  // Xmax = 2147483647 give 4294967295, which saturates to INT32_MAX.
  return SaturateToInt32(std::llabs(std::int64_t{FFrameRect.Xmax} - FFrameRect.Xmin));
}

std::int32_t TDynaFrame::GetHeight() const {
  return SaturateToInt32(std::llabs(std::int64_t{FFrameRect.Ymax} - FFrameRect.Ymin));
}

void TDynaFrame::DynShape() {
  if (!FDrawForm) return;
  vx::plat::TCanvas& canvas = FDrawForm->Canvas();
  const TLimRec& f = FFrameRect;
  canvas.MoveTo(f.Xmin, f.Ymin);
  if (f.Xmin == f.Xmax || f.Ymin == f.Ymax) {
    // A flat frame is one line: going round it would draw it twice, and
    // under the not-xor pen the second pass would wipe the first.
    canvas.LineTo(f.Xmax, f.Ymax);
    return;
  }
  // Line ends are exclusive, so going round draws every corner once (as the
  // start of its side) and no pixel twice.
  canvas.LineTo(f.Xmax, f.Ymin);
  canvas.LineTo(f.Xmax, f.Ymax);
  canvas.LineTo(f.Xmin, f.Ymax);
  canvas.LineTo(f.Xmin, f.Ymin);
}

void TDynaFrame::DrawDynLin() {
  // When the box cannot be drawn on, FFrameShown stays as it is, so the flag keeps matching what
  // is actually on the box.
  if (!CanDrawOnBox()) return;
  vx::plat::TCanvas& canvas = FDrawForm->Canvas();
  canvas.SetPen(*FDynaLine);
  canvas.GetBrush().SetStyle(vx::plat::bsClear);
  DynShape();
  // Flipping the flag works because every call draws the same pixels under not-xor, toggling them
  // on or off.
  FFrameShown = !FFrameShown;
}

void TDynaFrame::ShowFrame() {
  if (!FFrameShown) DrawDynLin();
}

void TDynaFrame::HideFrame() {
  if (FFrameShown) DrawDynLin();
}

void TDynaFrame::BoxPainted() {
  // Unlike DrawDynLin this does not flip FFrameShown: the repaint erased the frame, so one redraw
  // brings the screen back to what the flag already records.
  if (!FFrameShown || !CanDrawOnBox()) return;
  vx::plat::TCanvas& canvas = FDrawForm->Canvas();
  canvas.SetPen(*FDynaLine);
  canvas.GetBrush().SetStyle(vx::plat::bsClear);
  DynShape();
}

void TDynaFrame::MoveDynLin(TShiftState Shift, TCoordPnt P) {
  // The hide uses the old corner and the show uses the new one. Doing them in the other order
  // would leave the old outline on the box.
  HideFrame();
  FFrameRect.Xmax = P.x;
  FFrameRect.Ymax = P.y;
  ShowFrame();
  DynaShapeMove(Shift);
}

void TDynaFrame::DynaShapeMove(TShiftState Shift) {
  // Reports the signed extent: a start corner of (10, 40) and a moving corner of (4, 50) give -6
  // and 10.
  if (OnDynaShapeMove)
    OnDynaShapeMove(this, Shift, WrapSub32(FFrameRect.Xmax, FFrameRect.Xmin), WrapSub32(FFrameRect.Ymax, FFrameRect.Ymin));
}

void TDynaFrame::DynaShapeStart() {
  if (OnDynaShapeStart) OnDynaShapeStart(this);
}

void TDynaFrame::DynaShapeEnd() {
  if (OnDynaShapeEnd) OnDynaShapeEnd(this);
}

void TDynaFrame::CancelFrame() {
  // Without tsWorking there is nothing to cancel, so the repeated calls from SetDrawForm,
  // Terminate and the destructor do nothing.
  if (!ToolState.Contains(tsWorking)) return;
  HideFrame();
  FFrameShown = false;  // a box that cannot be drawn on any more shows none
  ToolState.Exclude(tsWorking);
  ToolState.Exclude(tsCanScroll);
  if (FDrawForm)
    FDrawForm->SetClipping(false);
  else
    vx::plat::ClipCursor(nullptr);
}

// --- input ----------------------------------------------------------------------------------

void TDynaFrame::LMouseDown(TShiftState Shift, TCoordPnt P) {
  // In click mode with a frame in progress, this second click finishes the frame.
  if (ToolState.Contains(tsWorking) && !FMouseHold) {
    FrameEnd(Shift, P);
    return;
  }
  // A press while holding starts a new frame: the old one goes first.
  CancelFrame();
  FrameStart(Shift, P);
}

void TDynaFrame::LMouseUp(TShiftState Shift, TCoordPnt P) {
  // Click mode ignores releases; such a frame ends only at the next press.
  if (FMouseHold && ToolState.Contains(tsWorking)) FrameEnd(Shift, P);
}

void TDynaFrame::MouseMove(TShiftState Shift, TCoordPnt P) {
  if (ToolState.Contains(tsWorking)) MoveDynLin(Shift, P);
}

void TDynaFrame::RMouseDown(TShiftState, TCoordPnt) {
  if (ToolState.Contains(tsWorking) && !FMouseHold) CancelFrame();
}

void TDynaFrame::Scroll(TScrollProc ScrollProc, TCoordPnt P) {
  HideFrame();
  if (ScrollProc) ScrollProc();
  vx::plat::Application->ProcessMessages();
  // The messages may have ended the frame (a release, a click).
  if (!ToolState.Contains(tsCanScroll)) return;
  // The start corner stays where it was; only the moving corner takes P.
  FFrameRect.Xmax = P.x;
  FFrameRect.Ymax = P.y;
  ShowFrame();
  DynaShapeMove(TShiftState{});
}

void TDynaFrame::FrameStart(TShiftState, TCoordPnt P) {
  // Both corners are equal at first, so DynShape takes its flat-frame path until the mouse moves.
  FFrameRect = LimRec(P.x, P.y, P.x, P.y);
  ShowFrame();
  DynaShapeStart();
  ToolState.Include(tsWorking);
  if (!FOptions.Contains(toDontScroll) && FDrawForm) {
    ToolState.Include(tsCanScroll);
    FDrawForm->SetClipping(true);
  }
}

void TDynaFrame::FrameEnd(TShiftState Shift, TCoordPnt) {
  // The frame is hidden before the corners are ordered and the events fire, so the handlers and
  // the action see the box without it.
  HideFrame();
  LimRecDirection(FFrameRect);
  DynaShapeEnd();
  ToolState.Exclude(tsWorking);
  ToolState.Exclude(tsCanScroll);
  if (FDrawForm) FDrawForm->SetClipping(false);
  // The action runs last, after tsWorking is cleared, so a tool it activates finds this one idle.
  StartAction(Shift);
}

void TDynaFrame::StartAction(TShiftState Shift) {
  if (OnAction) OnAction(this, Shift);
  // In arLastTool mode with no remembered tool, because none was active or it was freed, the tool
  // stays active as in arDontReturn.
  switch (FAutoReturn) {
    case arLastTool:
      if (FReturnTo) FReturnTo->Activate(this);
      break;
    case arDefaultTool:
      if (FDrawForm) FDrawForm->SetDefaultTool();
      break;
    case arDontReturn: break;
  }
}

// --- TUserFrame -------------------------------------------------------------------------------

TUserFrame::TUserFrame(TComponent* AOwner) : TDynaFrame(AOwner) {}

void TUserFrame::StartAction(TShiftState Shift) {
  // The handler is tested before the base call, and the error box appears after the base has done
  // its return.
  const bool handled = static_cast<bool>(OnAction);
  TDynaFrame::StartAction(Shift);
  if (!handled)
    vx::plat::MessageDlg(u"No Action Assigned", vx::plat::mtError, vx::plat::TMsgDlgButtons{vx::plat::mbOK});
}

// --- TZoom ----------------------------------------------------------------------------------

TZoom::TZoom(TComponent* AOwner) : TDynaFrame(AOwner) {}

void TZoom::StartAction(TShiftState Shift) {
  TDynaFrame::StartAction(Shift);
  if (!FDrawForm) return;
  const TLimRec frame = GetFrameRect();
  // A frame without area has no scale to fit: the view stays, with no undo step.
  if (frame.Xmax == frame.Xmin || frame.Ymax == frame.Ymin) return;
  TScaleSetting& map = *FDrawForm->ScaleSetting();
  // The view is backed up only once a real zoom is certain, so an empty frame keeps the previous
  // undo step.
  FBackupScale = map.GetScale();
  FBackupOrg = map.GetVPOrg();
  FBackupHome = map.GetVPHome();
  map.ScaleToFit(FDrawForm->ClientRect(), frame);
  // The frame's corner that shows top-left comes to the box's top-left corner.
  const std::int32_t x = map.GetRightOrigin() ? map.LogToPix(frame.Xmax) : NegateSaturated32(map.LogToPix(frame.Xmin));
  const std::int32_t y = map.GetBottomOrigin() ? map.LogToPix(frame.Ymax) : NegateSaturated32(map.LogToPix(frame.Ymin));
  map.SetVPOrg(vx::plat::TPoint{x, y});
  FDrawForm->InvalidateBox();
}

void TZoom::ZoomUndo() {
  // FBackupScale stays 0 until the first zoom, so a call before then does nothing.
  if (FBackupScale <= 0 || !FDrawForm) return;
  TScaleSetting& map = *FDrawForm->ScaleSetting();
  const double scale = map.GetScale();
  const vx::plat::TPoint org = map.GetVPOrg();
  const vx::plat::TPoint home = map.GetVPHome();
  map.SetScale(FBackupScale);
  map.SetVPOrg(FBackupOrg);
  map.SetVPHome(FBackupHome);
  // The two views are swapped, not just restored, so repeated calls toggle between them.
  FBackupScale = scale;
  FBackupOrg = org;
  FBackupHome = home;
  FDrawForm->Repaint();
}

// --- TMultiSelect -----------------------------------------------------------------------------

TMultiSelect::TMultiSelect(TComponent* AOwner) : TDynaFrame(AOwner) {}

void TMultiSelect::SelectInFrame(TvxObject* Obj, void* Frame) {
  const TCustomGenerator* gen = Obj->Generator();
  // Objects whose generator sets goDontFind are skipped. An object without a generator is still
  // tested.
  if (!(gen && gen->FOptions.Contains(goDontFind)) && Obj->Found(*static_cast<const TLimRec*>(Frame)))
    Obj->SelectComplete(smSelect);
}

void TMultiSelect::StartAction(TShiftState Shift) {
  TDynaFrame::StartAction(Shift);
  TvxDataMod* dm = FDrawForm ? FDrawForm->DataModule() : nullptr;
  if (!dm) return;
  // The global scale setting becomes this box's before any object is tested.
  ActScaleSet = FDrawForm->ScaleSetting();
  // Without Shift the previous marking is cleared; with Shift the found objects are added to it.
  if (!Shift.Contains(vx::plat::ssShift)) dm->UnmarkAll();
  // The cursor is saved here and put back after the search and marking.
  const vx::plat::TCursor cursor = FDrawForm->Cursor();
  TLimRec frame = GetFrameRect();
  dm->AllObjectsIn(frame, TAllObjectsProc(this, &TMultiSelect::SelectInFrame), &frame);
  dm->Mark(nullptr);
  FDrawForm->SetCursor(cursor);
}

}  // namespace vx
