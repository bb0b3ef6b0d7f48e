/*
 * Supplies the behaviour shared by every mouse tool: wiring a button's click to Activate, handing
 * the draw box's active-tool slot from one tool to the next, and input handlers that do nothing
 * unless a descendant overrides them. Activate terminates whichever tool is active before taking
 * the slot, and the destructor and Notification clear the button and box links so that neither
 * keeps a pointer to a freed object. TSaveTool adds the OnObjectFound and OnObjectRelease hooks
 * and reaches the store, selection and tracked object through the bound box, so those accessors
 * need FDrawForm to be set.
 */
#include "tools/mousetool.h"

#include "foundation/int32_math.h"
#include "platform/controls/buttons.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/winuser.h"
#include "store/datamod.h"
#include "surface/drawbox.h"

namespace vx {

using vx::plat::TComponent;
using vx::plat::TControl;
using vx::plat::TObject;
using vx::plat::TOperation;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TMouseTool, TEnvironment)
VX_DEFINE_CLASS(TSaveTool, TMouseTool)
VX_PUBLISH(TMouseTool)

namespace {

// The button classes whose click a tool takes over (TBitBtn is a TButton).
bool IsClickButton(const TControl* C) {
  return dynamic_cast<const vx::plat::TButton*>(C) || dynamic_cast<const vx::plat::TSpeedButton*>(C) ||
         dynamic_cast<const vx::plat::TToolButton*>(C);
}

}  // namespace

// For example, P = (10, 20) gives the rectangle (10, 20, 11, 21).
TLimRec UnitProbe(TCoordPnt P) { return LimRec(P.x, P.y, WrapAdd32(P.x, 1), WrapAdd32(P.y, 1)); }

// --- TMouseTool ------------------------------------------------------------------

void TMouseTool::RegisterProperties(vx::plat::TPropertyRegistry<TMouseTool>& r) {
  r.Component("Button", &TMouseTool::Button, &TMouseTool::SetButton);
  r.Integer("Cursor", &TMouseTool::Cursor, &TMouseTool::SetCursor);
  r.Set("Options", &TMouseTool::Options, &TMouseTool::SetOptions, {"toDefaultTool", "toDontScroll"});
  r.Event("OnActivate", &TMouseTool::OnActivate);
  r.Event("OnTerminate", &TMouseTool::OnTerminate);
}

TMouseTool::TMouseTool(TComponent* AOwner) : TEnvironment(AOwner) {}

TMouseTool::~TMouseTool() {
  // A button that outlives its tool must not click into a freed tool, and the
  // box must not keep a freed tool as its active one.
  if (FButton && IsClickButton(FButton) && FButton->OnClick.Target() == static_cast<const void*>(this))
    FButton->OnClick = nullptr;
  if (FDrawForm && FDrawForm->Tool() == this) FDrawForm->SetTool(nullptr);
}

void TMouseTool::Init() {
  // Only a default tool activates itself; any other tool waits for its button or an explicit
  // Activate.
  if (FOptions.Contains(toDefaultTool)) Activate(this);
}

void TMouseTool::Terminate() {
  // Confinement is lifted even when no drag was in progress, so no tool leaves the cursor trapped
  // after it ends.
  vx::plat::ClipCursor(nullptr);
  if (OnTerminate) OnTerminate(this);
}

void TMouseTool::Activate(TObject* /*Sender*/) {
  // Without a bound box nothing changes and OnActivate does not fire.
  if (!FDrawForm) return;
  // The active tool ends first, even when it is this one.
  if (TMouseTool* active = FDrawForm->Tool()) active->Terminate();
  FDrawForm->SetTool(this);
  FDrawForm->SetCursor(FCursor);
  ActScaleSet = FDrawForm->ScaleSetting();
  if (OnActivate) OnActivate(this);
}

void TMouseTool::LMouseDown(TShiftState, TCoordPnt) {}
void TMouseTool::LMouseUp(TShiftState, TCoordPnt) {}
void TMouseTool::MouseMove(TShiftState, TCoordPnt) {}
void TMouseTool::LeftDblClk(TShiftState, TCoordPnt) {}
// For a default tool this does nothing, because SetDefaultTool returns at once for it.
void TMouseTool::RMouseDown(TShiftState, TCoordPnt) { SetDefaultTool(); }
void TMouseTool::RMouseUp(TShiftState, TCoordPnt) {}
void TMouseTool::RightDblClk(TShiftState, TCoordPnt) {}
bool TMouseTool::KeyDown(std::uint16_t&, TShiftState) { return false; }
bool TMouseTool::KeyUp(std::uint16_t&, TShiftState) { return false; }
void TMouseTool::Scroll(TScrollProc, TCoordPnt) {}

void TMouseTool::BoxPainted() {}

void TMouseTool::SetButton(TControl* C) {
  // Rebinding the same control keeps its existing wiring.
  if (C == FButton) return;
  if (FButton && IsClickButton(FButton)) {
    // The old button's click and action are cleared whatever they were bound to.
    FButton->OnClick = nullptr;
    FButton->SetAction(nullptr);
  }
  FButton = C;
  if (!FButton) return;
  FreeNotification(FButton);  // forget the button when it is freed first
  // Bound to the virtual Activate: the button becomes the Sender.
  if (IsClickButton(FButton)) FButton->OnClick = vx::plat::TNotifyEvent(this, &TMouseTool::Activate);
}

vx::plat::TColor TMouseTool::GetclNeutral() const {
  // With no box bound, the standard window colour is used instead.
  return FDrawForm ? FDrawForm->Color() : vx::plat::clWindow;
}

bool TMouseTool::CanDrawOnBox() const {
  // All four conditions must hold, so drawing is skipped while designing or while the box's window
  // is missing or being freed.
  return FDrawForm && FDrawForm->HandleAllocated() && !IsDesigning() &&
         !FDrawForm->ComponentState().Contains(vx::plat::csDestroying);
}

void TMouseTool::SetDefaultTool() {
  if (FOptions.Contains(toDefaultTool) || !FDrawForm) return;
  FDrawForm->SetDefaultTool();
}

void TMouseTool::Notification(TComponent* AComponent, TOperation Operation) {
  TEnvironment::Notification(AComponent, Operation);
  // At run time, removing a button that is not being freed keeps the reference.
  if (Operation == vx::plat::opRemove && AComponent == FButton &&
      (IsDesigning() || AComponent->ComponentState().Contains(vx::plat::csDestroying)))
    FButton = nullptr;
}

// --- TSaveTool -------------------------------------------------------------------

TSaveTool::TSaveTool(TComponent* AOwner) : TMouseTool(AOwner) {}

bool TSaveTool::ObjectFound(TvxObject* Obj) {
  // Starts as true, so every object is accepted without a handler; the handler can veto an object
  // by setting it to false.
  bool accept = true;
  if (FOnObjectFound) FOnObjectFound(Obj, accept);
  return accept;
}

void TSaveTool::ObjectRelease(TvxObject* Obj) {
  // An assigned handler replaces the cursor reset entirely.
  if (FOnObjectRelease)
    FOnObjectRelease(Obj);
  else if (FDrawForm)
    FDrawForm->SetCursor(FCursor);
}

TvxDataMod* TSaveTool::GetDataModule() const { return FDrawForm->DataModule(); }

TCapList* TSaveTool::GetMarkSave() const { return GetDataModule()->MarkCase(); }

TLimRec& TSaveTool::GetRestoreRect() const { return GetDataModule()->RestoreRect(); }

TvxObject* TSaveTool::GetMouseFnd() const { return FDrawForm->MouseFnd(); }

void TSaveTool::SetMouseFnd(TvxObject* Obj) { FDrawForm->SetMouseFnd(Obj); }

}  // namespace vx
