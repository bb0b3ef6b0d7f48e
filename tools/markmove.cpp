/*
 * Implements a tool that selects objects under the mouse and drags all selected objects together.
 * Hovering tracks the object under the mouse. A left press on it selects it, adding to the
 * selection with shift. A press on an already selected object starts a drag at once; on an
 * unselected one, the drag starts on a mouse move after the Delay while the button stays down.
 * During a drag, not-xor shadows are toggled off and on around each step, and automatic scrolling
 * confines the cursor. FinishMove is the one exit from a drag: EndMove reports it through
 * OnObjectEndMove, while AbandonMove ends it silently from the destructor, Terminate or a change
 * of draw box.
 */
#include "tools/markmove.h"

#include <algorithm>

#include "foundation/int32_math.h"
#include "objects/vxobject.h"
#include "platform/controls/application.h"
#include "platform/controls/winuser.h"
#include "platform/core/properties.h"
#include "platform/graphics/canvas.h"
#include "store/caplist.h"
#include "store/datamod.h"
#include "surface/drawbox.h"
#include "surface/grid.h"
#include "surface/scale_setting.h"
#include "tools/generator.h"

namespace vx {

using vx::plat::TComponent;
using vx::plat::TOperation;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TMarkMove, TSaveTool)
VX_PUBLISH(TMarkMove)

void TMarkMove::RegisterProperties(vx::plat::TPropertyRegistry<TMarkMove>& r) {
  // Options default to toDefaultTool, HidePicture to true and MarkColor to TColor{255};
  // OnObjectFound and OnObjectRelease are bound straight to the inherited handler fields.
  r.Set("Options", &TMarkMove::Options, &TMarkMove::SetOptions, {"toDefaultTool", "toDontScroll"},
        TToolOptions{toDefaultTool});
  r.Bool("HidePicture", &TMarkMove::HidePicture, &TMarkMove::SetHidePicture, true);
  r.Integer("Delay", &TMarkMove::Delay, &TMarkMove::SetDelay);
  r.Integer("FindLines", &TMarkMove::FindLines, &TMarkMove::SetFindLines);
  r.Integer("MarkColor", &TMarkMove::GetMarkColor, &TMarkMove::SetMarkColor, vx::plat::TColor{255});
  r.Event("OnObjectClick", &TMarkMove::OnObjectClick);
  r.Event("OnObjectClickR", &TMarkMove::OnObjectClickR);
  r.Event("OnObjectDblClick", &TMarkMove::OnObjectDblClick);
  r.Event("OnObjectStartMove", &TMarkMove::OnObjectStartMove);
  r.Event("OnObjectMove", &TMarkMove::OnObjectMove);
  r.Event("OnObjectEndMove", &TMarkMove::OnObjectEndMove);
  r.Event("OnObjectFound", &TMarkMove::FOnObjectFound);
  r.Event("OnObjectRelease", &TMarkMove::FOnObjectRelease);
}

// --- lifecycle ---------------------------------------------------------------------------

TMarkMove::TMarkMove(TComponent* AOwner) : TSaveTool(AOwner) { FOptions = TToolOptions{toDefaultTool}; }

// Objects hidden for a drag would otherwise stay invisible after the tool is freed, and the cursor
// would stay confined.
TMarkMove::~TMarkMove() {
  try {
    AbandonMove();
  } catch (...) {
    // A destructor cannot report; the objects are visible again either way.
  }
}

// A mark colour streamed in before the box was linked reaches the box only here.
void TMarkMove::Loaded() {
  TSaveTool::Loaded();
  if (FDrawForm) FDrawForm->SetMarkPenColor(FMarkColor);
}

// Automatic scrolling during a drag forces the objects to be hidden while they move.
void TMarkMove::Init() {
  TSaveTool::Init();
  if (FDrawForm && FDrawForm->AutoScroll() && !FOptions.Contains(toDontScroll)) FHidePicture = true;
}

// The drag is abandoned before the base handling, and the selection is cleared afterwards.
void TMarkMove::Terminate() {
  AbandonMove();
  TSaveTool::Terminate();
  if (FDrawForm && GetDataModule()) GetDataModule()->UnSelect(nullptr);
}

// The drag is finished while FDrawForm still points at the old box, so its objects and clipping
// are restored there.
void TMarkMove::SetDrawForm(TCustomDrawBox* Value) {
  if (Value != FDrawForm) AbandonMove();
  TSaveTool::SetDrawForm(Value);
}

// The drag is abandoned before the base handling, so FinishMove still sees the box being removed.
void TMarkMove::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == vx::plat::opRemove && AComponent == FDrawForm && FDrawForm) AbandonMove();
  TSaveTool::Notification(AComponent, Operation);
}

// --- properties --------------------------------------------------------------------------

void TMarkMove::SetHidePicture(bool Value) {
  if (IsDesigning()) {
    if (!FDrawForm)
      Value = true;
    else if (FDrawForm->AutoScroll() && !FOptions.Contains(toDontScroll))
      Value = true;  // moving with automatic scrolling always hides the objects
  }
  FHidePicture = Value;
}

// A linked box's pen colour wins over the stored value.
vx::plat::TColor TMarkMove::GetMarkColor() const { return FDrawForm ? FDrawForm->MarkPenColor() : FMarkColor; }

void TMarkMove::SetMarkColor(vx::plat::TColor Value) {
  FMarkColor = Value;
  if (FDrawForm) FDrawForm->SetMarkPenColor(Value);
}

std::int32_t TMarkMove::FindLines() const { return Lin_prec; }

void TMarkMove::SetFindLines(std::int32_t Value) {
  // Zero and negative values are ignored; larger values are clamped to the 16-bit field, so 70000
  // becomes 65535.
  if (Value > 0) Lin_prec = static_cast<std::uint16_t>(std::min<std::int32_t>(Value, 0xFFFF));
}

// --- finding and marking -------------------------------------------------------------------

bool TMarkMove::MouseFind(TvxObject* Obj, void* Data) {
  // Pending mouse moves are not thrown away here: the newest of them is
  // where the mouse is, and a move must end where the mouse was released.
  const TCustomGenerator* gen = Obj->Generator();
  // Objects whose generator has goDontFind are never hit; the rest must pass both the probe test
  // and ObjectFound.
  if (gen && gen->FOptions.Contains(goDontFind)) return false;
  return Obj->Found(*static_cast<const TLimRec*>(Data)) && ObjectFound(Obj);
}

TvxObject* TMarkMove::FindObjectAt(TShiftState Shift, TCoordPnt P) {
  TLimRec probe = UnitProbe(P);
  const TFirstObjectFunc find(this, &TMarkMove::MouseFind);
  TvxDataMod* dm = GetDataModule();
  // Without ctrl the topmost stored object wins, and the box's local objects are searched only
  // when none is hit.
  if (!Shift.Contains(vx::plat::ssCtrl)) {
    TvxObject* found = dm ? dm->LastObjectIn(probe, find, &probe) : nullptr;
    return found ? found : FDrawForm->FindLocalObject(find, &probe);
  }
  // With ctrl the lowest object: the one hidden under the others.
  TvxObject* found = FDrawForm->FindLocalObject(find, &probe);
  return found ? found : (dm ? dm->FirstObjectIn(probe, find, &probe) : nullptr);
}

// Only a sole selection gets sizing handles and its own mark; with none or several selected, the
// data module's Mark gets nullptr.
void TMarkMove::Mark(TvxObject* Obj) {
  Obj->SelectComplete(smSelect);
  TCapList* marked = GetMarkSave();
  if (marked && marked->Count() == 1) {
    Obj->SetSizing(true);
    Obj->Mark();
  } else {
    GetDataModule()->Mark(nullptr);
  }
}

TWait TMarkMove::Waiting() {
  if (WaitTick == 0) return wtZero;
  // The 32-bit unsigned subtraction survives the tick counter wrapping: a press at 0xFFFFFFF0 and
  // a move at 0x10 give 32 ms.
  const std::int64_t elapsed = static_cast<std::uint32_t>(vx::plat::GetTickCount() - static_cast<std::uint32_t>(WaitTick));
  // With Delay 0 the first mouse move after the press starts the drag; the pending click is
  // consumed once it starts.
  if (FDelayMove != 0 && elapsed <= FDelayMove) return wtWait;
  WaitTick = 0;
  return wtStart;
}

// --- events --------------------------------------------------------------------------------

void TMarkMove::ObjectClick() {
  if (OnObjectClick) OnObjectClick(GetMouseFnd());
}

void TMarkMove::ObjectDblClick() {
  if (OnObjectDblClick) OnObjectDblClick(GetMouseFnd());
}

// Returns true only when a handler took the right click, which keeps RMouseDown from switching
// tools.
bool TMarkMove::ObjectClickR() {
  if (!OnObjectClickR) return false;
  OnObjectClickR(GetMouseFnd());
  return true;
}

void TMarkMove::ObjectStartMove(TShiftState Shift, TCoordPnt P) {
  if (OnObjectStartMove) OnObjectStartMove(this, Shift, P.x, P.y);
}

void TMarkMove::ObjectMove(TShiftState Shift, TCoordPnt P) {
  if (OnObjectMove) OnObjectMove(this, Shift, P.x, P.y);
}

void TMarkMove::ObjectEndMove(TShiftState Shift, TCoordPnt P) {
  if (OnObjectEndMove) OnObjectEndMove(this, Shift, P.x, P.y);
}

// --- input ---------------------------------------------------------------------------------

void TMarkMove::LMouseDown(TShiftState Shift, TCoordPnt P) {
  if (!FDrawForm || !GetDataModule()) return;
  // A press that arrives during a drag ends that drag first, at the press point.
  if (ToolState.Contains(tsMoving)) EndMove(Shift, P);
  TvxDataMod* dm = GetDataModule();
  TvxObject* obj = GetMouseFnd();
  // The object tracked by the last move is used only if it is really under the press point.
  if (obj && obj->Found(UnitProbe(P))) {
    ObjectClick();
    MovOrg = P;
    // MovOrg is set first, so the first delta of the drag is measured from the press.
    if (obj->State.Contains(isMarked)) {
      StartMove(Shift, P);
      return;
    }
    if (!Shift.Contains(vx::plat::ssShift)) dm->UnSelect(nullptr);
    Mark(obj);
    // 0 stands for no pending click.
    WaitTick = static_cast<std::int32_t>(std::max<vx::plat::DWORD>(vx::plat::GetTickCount(), 1));
    return;
  }
  // A press on empty space cancels any pending delayed start and, without shift, clears the
  // selection.
  WaitTick = 0;
  if (!Shift.Contains(vx::plat::ssShift)) dm->UnSelect(nullptr);
}

void TMarkMove::LMouseUp(TShiftState Shift, TCoordPnt P) {
  WaitTick = 0;
  if (ToolState.Contains(tsMoving)) EndMove(Shift, P);
}

void TMarkMove::MouseMove(TShiftState Shift, TCoordPnt P) {
  if (!FDrawForm || !GetDataModule()) return;
  if (ToolState.Contains(tsMoving)) {
    MoveObj(Shift, P);
  } else {
    TvxObject* old = GetMouseFnd();
    TvxObject* found = FindObjectAt(Shift, P);
    SetMouseFnd(found);
    // The previous object gets OnObjectRelease only when the mouse left it for another object or
    // for empty space.
    if (old && old != found) ObjectRelease(old);
  }
  // This is where a press on an unselected object turns into a drag, once Waiting reports that the
  // delay has passed.
  if (GetMouseFnd() && Waiting() == wtStart) StartMove(Shift, P);
}

// A double click clears the selection before reporting the object under the mouse.
void TMarkMove::LeftDblClk(TShiftState, TCoordPnt) {
  if (!FDrawForm || !GetDataModule()) return;
  GetDataModule()->UnSelect(nullptr);
  if (GetMouseFnd()) ObjectDblClick();
}

// A right click during a drag ends it like a release; otherwise, with no OnObjectClickR handler,
// the default tool is activated.
void TMarkMove::RMouseDown(TShiftState Shift, TCoordPnt P) {
  if (ToolState.Contains(tsMoving)) {
    EndMove(Shift, P);
    return;
  }
  if (!ObjectClickR()) SetDefaultTool();
  if (FDrawForm && GetDataModule()) GetDataModule()->UnSelect(nullptr);
}

// --- shadows -------------------------------------------------------------------------------

void TMarkMove::ShadowSettings() {
  vx::plat::TCanvas& canvas = FDrawForm->Canvas();
  vx::plat::TPen& pen = canvas.GetPen();
  pen.SetColor(clShadowPen);
  pen.SetWidth(1);
  // In not-xor mode a second drawing removes the shadows without repainting the drawing.
  pen.SetMode(vx::plat::pmNotXor);
  pen.SetStyle(vx::plat::psSolid);
  canvas.GetBrush().SetStyle(vx::plat::bsClear);
  canvas.GetFont().SetColor(GetclNeutral());
}

void TMarkMove::DrawShadows() {
  ShadowSettings();
  TCapList* marked = GetMarkSave();
  for (std::int32_t i = 0; marked && i < marked->Count(); ++i)
    if (TvxObject* obj = marked->GetItems(i)) obj->DrawShadow();
  // Later drawing on this canvas starts from the window origin 0,0 again.
  vx::plat::SetWindowOrgEx(FDrawForm->Canvas().GetHandle(), 0, 0, nullptr);
}

void TMarkMove::ToggleShadows() {
  if (!CanDrawOnBox()) return;
  // Each path that draws or moves objects sets ActScaleSet to the box's scale first.
  ActScaleSet = FDrawForm->ScaleSetting();
  DrawShadows();
  FShadowsShown = !FShadowsShown;
}

void TMarkMove::ShowShadows() {
  if (!FShadowsShown) ToggleShadows();
}

void TMarkMove::HideShadows() {
  if (FShadowsShown) ToggleShadows();
}

void TMarkMove::BoxPainted() {
  if (!FShadowsShown || !CanDrawOnBox()) return;
  // The canvas is clipped to the repainted part: drawing the shadows once
  // puts them back there and leaves them alone everywhere else.
  DrawShadows();
}

// --- moving --------------------------------------------------------------------------------

TCoordPnt TMarkMove::NextDelta(TCoordPnt P) {
  // The difference is taken in 64 bits and saturated, so far-apart coordinates cannot overflow.
  TCoordPnt delta{SaturateToInt32(std::int64_t{P.x} - MovOrg.x), SaturateToInt32(std::int64_t{P.y} - MovOrg.y)};
  if (FDrawForm->Grid() && FDrawForm->Grid()->Capture()) {
    // Only whole grid steps move; the remainder stays for the next step.
    FDrawForm->Grid()->MatchCoords(delta);
    // Without the grid, MovOrg follows the mouse exactly: from (100,50) to (107,48) gives a delta
    // of (7,-2).
    MovOrg = TCoordPnt{SaturateToInt32(std::int64_t{MovOrg.x} + delta.x), SaturateToInt32(std::int64_t{MovOrg.y} + delta.y)};
  } else {
    MovOrg = P;
  }
  return delta;
}

void TMarkMove::MoveMarked(TCoordPnt Delta) {
  ActScaleSet = FDrawForm->ScaleSetting();
  TCapList* marked = GetMarkSave();
  for (std::int32_t i = 0; marked && i < marked->Count(); ++i)
    if (TvxObject* obj = marked->GetItems(i)) obj->MovePos(Delta);
}

void TMarkMove::StartMove(TShiftState Shift, TCoordPnt P) {
  TvxDataMod* dm = GetDataModule();
  if (!dm) return;
  ActScaleSet = FDrawForm->ScaleSetting();
  // The order matters: links are checked, the start is reported, and the backup is saved before
  // any object changes its state.
  dm->CheckLinks(invMove);
  ObjectStartMove(Shift, P);
  const bool backup = dm->UndoFunction().Contains(unMove);
  // The positions of all selected objects are saved before the move, so the whole move can be
  // undone as one step.
  if (backup) dm->InitBackup(bkMove);
  TCapList* marked = GetMarkSave();
  for (std::int32_t i = 0; marked && i < marked->Count(); ++i) {
    TvxObject* obj = marked->GetItems(i);
    if (!obj) continue;
    if (backup)
      if (vx::plat::TStream* mem = dm->GetBackupMem()) obj->Persist(mem, pstSave);
    obj->StartMove();
    if (FHidePicture) obj->SetVisible(false);
  }
  // Hidden objects disappear from the screen at once, before the shadows are drawn over the
  // repainted area.
  if (FHidePicture) {
    dm->InvalidateRestoreRect();
    if (CanDrawOnBox()) FDrawForm->Update();
  }
  ShowShadows();
  ToolState.Include(tsMoving);
  if (!FOptions.Contains(toDontScroll)) {
    ToolState.Include(tsCanScroll);
    FDrawForm->SetClipping(true);
  }
}

void TMarkMove::MoveObj(TShiftState Shift, TCoordPnt P) {
  const TCoordPnt delta = NextDelta(P);
  TCapList* marked = GetMarkSave();
  // MovOrg has already advanced in NextDelta, so an empty selection simply loses this step.
  if (!marked || marked->Count() == 0) return;
  ObjectMove(Shift, P);
  HideShadows();
  MoveMarked(delta);
  ShowShadows();
}

void TMarkMove::Scroll(TScrollProc ScrollProc, TCoordPnt P) {
  if (!ToolState.Contains(tsMoving)) {
    if (ScrollProc) ScrollProc();
    return;
  }
  // The delta is taken before scrolling, and the shadows go off before the view moves under them.
  const TCoordPnt delta = NextDelta(P);
  TCapList* marked = GetMarkSave();
  const bool any = marked && marked->Count() > 0;
  if (any) {
    ObjectMove(TShiftState{}, P);
    HideShadows();
  }
  if (ScrollProc) ScrollProc();
  vx::plat::Application->ProcessMessages();
  // The messages may have ended the move (a release, a right click).
  if (!ToolState.Contains(tsCanScroll) || !any) return;
  MoveMarked(delta);
  ShowShadows();
}

void TMarkMove::EndMove(TShiftState Shift, TCoordPnt P) { FinishMove(Shift, P, true); }

void TMarkMove::FinishMove(TShiftState Shift, TCoordPnt P, bool Notify) {
  // Repeated calls do nothing, which makes it safe to call from both Terminate and the destructor.
  if (!ToolState.Contains(tsMoving)) return;
  ToolState.Exclude(tsMoving);
  ToolState.Exclude(tsCanScroll);
  if (Notify) ObjectEndMove(Shift, P);
  TvxDataMod* dm = FDrawForm ? GetDataModule() : nullptr;
  if (FDrawForm) ActScaleSet = FDrawForm->ScaleSetting();
  HideShadows();
  FShadowsShown = false;  // a box that cannot be drawn on any more shows none
  TCapList* marked = dm ? GetMarkSave() : nullptr;
  // The loop walks backwards because Delete shifts the later items down.
  for (std::int32_t i = marked ? marked->Count() - 1 : -1; i >= 0; --i) {
    TvxObject* obj = marked->GetItems(i);
    if (!obj) continue;
    obj->SetVisible(true);
    obj->EndMove();
    // Slaves carried along were selected for the move only.
    if (!obj->State.Contains(isMarked)) {
      obj->RemoveSelectFlag();
      marked->Delete(i);
    }
  }
  if (dm) {
    dm->CloseBackup();
    // Without a drawable box the restore area is reset instead of invalidated.
    if (CanDrawOnBox())
      dm->InvalidateRestoreRect();
    else
      dm->InitRestoreRect();
  }
  // Without a box, the cursor confinement is released directly.
  if (FDrawForm)
    FDrawForm->SetClipping(false);
  else
    vx::plat::ClipCursor(nullptr);
  if (CanDrawOnBox()) vx::plat::SetWindowOrgEx(FDrawForm->Canvas().GetHandle(), 0, 0, nullptr);
}

// Ends at MovOrg, the last point applied, and without OnObjectEndMove.
void TMarkMove::AbandonMove() { FinishMove(TShiftState{}, MovOrg, false); }

}  // namespace vx
