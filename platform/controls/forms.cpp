// Forms.
#include "platform/controls/forms.h"

#include <algorithm>

#include "platform/controls/application.h"
#include "platform/controls/host_link.h"
#include "platform/controls/menu_window.h"
#include "platform/controls/screen.h"

namespace vx::plat {

// Top-level windows that own focus, closing and modal runs. A form joins Screen's list when
// constructed; on destruction it fires OnDestroy, leaves the list and stops being the main form.
// Closing asks CloseQuery, then OnClose, whose action chooses between ending the application, a
// posted deferred delete and hiding. ShowModal disables the other top-level windows and pumps
// messages until a ModalResult survives CloseModal. Focus is remembered in FActiveControl and
// restored when the window is activated; dialog keys either move Tab focus or are offered down the
// control tree.
VX_DEFINE_CLASS(TCustomForm, TWinControl)
VX_DEFINE_CLASS(TForm, TCustomForm)
VX_PUBLISH(TForm)

void TForm::RegisterProperties(TPropertyRegistry<TForm>& r) {
  PublishCaption(r);
  r.Integer("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth).NeverStored();
  r.Integer("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight).NeverStored();
  r.Integer("Color", &TControl::Color, &TControl::SetColor, clBtnFace);
  PublishFont(r);
  PublishHints(r);
  r.Enum("Position", &TCustomForm::Position, &TCustomForm::SetPosition,
         {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter"}, poDesigned);
  PublishClickEvents(r);
  PublishMouseEvents(r);
  PublishKeyEvents(r);
  r.Component("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  r.Event("OnCreate", &TCustomForm::OnCreate);
  r.Event("OnDestroy", &TCustomForm::OnDestroy);
  r.Event("OnShow", &TCustomForm::OnShow);
  r.Event("OnHide", &TCustomForm::OnHide);
  r.Event("OnActivate", &TCustomForm::OnActivate);
  r.Event("OnDeactivate", &TCustomForm::OnDeactivate);
  r.Event("OnClose", &TCustomForm::OnClose);
  r.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
  r.Event("OnResize", &TControl::OnResize);
}

// A form starts hidden at 400 x 300, with its own colour and font rather than its parent's.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = false;
  FColor = clBtnFace;
  FParentColor = false;
  FParentFont = false;
  FWidth = 400;
  FHeight = 300;
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
  DoDestroy();
  Screen->RemoveForm(this);
  if (Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TCustomForm::AfterConstruction() { DoCreate(); }

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // A top-level window: the host gives it its frame and caption.
  Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  Params.WndParent = nullptr;
  Params.WindowClass.style = CS_DBLCLKS;
}

// Only the first showing places the form. With poScreenCenter, a 1920 x 1080 screen and a 400 x
// 300 form give (760, 390). Later showings keep wherever the form was moved, and other positions
// leave the bounds as they are.
void TCustomForm::PlaceOnFirstShow() {
  if (FShownOnce) return;
  FShownOnce = true;
  if (FPosition == poScreenCenter)
    SetBounds((Screen->Width() - FWidth) / 2, (Screen->Height() - FHeight) / 2, FWidth, FHeight);
}

void TCustomForm::Show() {
  PlaceOnFirstShow();
  SetVisible(true);
  if (FHandle) SetActiveWindow(FHandle);
}

bool TCustomForm::Active() const { return FHandle && GetActiveWindow() == FHandle; }

// Placement runs before the inherited handling of the visibility change; OnShow or OnHide fires
// after it.
void TCustomForm::CMVisibleChanged(TMessage& Message) {
  if (FVisible) PlaceOnFirstShow();
  TWinControl::CMVisibleChanged(Message);
  if (FVisible)
    DoShow();
  else
    DoHide();
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// A modal form is not closed here: mrCancel makes the ShowModal loop call CloseModal. Otherwise
// the action defaults to caFree for the main form and caHide for others. OnClose may change it,
// and caNone keeps the form open. For the main form, any action other than caNone terminates the
// application.
void TCustomForm::Close() {
  if (FModal) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  const bool isMain = Application->MainForm() == this;
  TCloseAction action = isMain ? caFree : caHide;
  DoClose(action);
  if (action == caNone) return;
  if (isMain) {
    Application->Terminate();
  } else if (action == caFree) {
    Release();
  } else {
    Hide();
  }
}

// When CloseQuery refuses or OnClose sets caNone, ModalResult goes back to mrNone, so the
// ShowModal loop keeps running.
void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone) FModalResult = mrNone;
}

int TCustomForm::ShowModal() {
  if (FVisible || !FEnabled || FModal) throw EInvalidOperation("Cannot make a visible window modal");
  if (GetCapture()) ReleaseCapture();
  FModal = true;
  FModalResult = mrNone;
  std::vector<HWND> disabled;
  // Only windows that were visible and enabled are disabled and remembered, so windows already
  // disabled stay disabled afterwards.
  for (HWND h : TopLevelWindows()) {
    if ((FHandle && h == FHandle) || !IsWindowVisible(h) || !IsWindowEnabled(h)) continue;
    EnableWindow(h, FALSE);
    disabled.push_back(h);
  }
  // Restore runs on every way out of ShowModal, an exception from a message handler included. It
  // re-enables the windows that still exist, clears the modal flag and hides the form.
  struct Restore {
    TCustomForm* Form;
    std::vector<HWND>& Windows;
    ~Restore() {
      for (HWND h : Windows)
        if (IsWindow(h)) EnableWindow(h, TRUE);
      Form->FModal = false;
      Form->Hide();
    }
  } restore{this, disabled};
  Show();
  for (;;) {
    Application->HandleMessage();
    // Termination or starvation forces mrCancel so that the loop gets a close attempt.
    if (Application->Terminated() || Application->Starved()) {
      if (FModalResult == mrNone) FModalResult = mrCancel;
    }
    if (FModalResult != mrNone) {
      CloseModal();
      // The loop ends when CloseModal kept the result, or in any case once the application is
      // terminating or starved, even if the close was refused.
      if (FModalResult != mrNone || Application->Terminated() || Application->Starved()) break;
    }
  }
  // In that forced case a refused close still reports mrCancel.
  if (FModalResult == mrNone) FModalResult = mrCancel;
  return FModalResult;
}

// With a handle, deletion is deferred by posting CM_RELEASE, which CMRelease handles after the
// messages already queued. Without a handle, the form is deleted at once.
void TCustomForm::Release() {
  if (FHandle)
    PostMessageW(FHandle, CM_RELEASE, 0, 0);
  else
    delete this;
}

// The menu bar is created when the first menu is set and is kept afterwards; clearing the menu
// only hides it. FreeNotification lets Notification clear the menu when that menu is destroyed.
void TCustomForm::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  if (FMenu) RemoveFreeNotification(FMenu);
  FMenu = Value;
  if (FMenu) FreeNotification(FMenu);
  if (FMenu && !FMenuBar) {
    FMenuBar = new TMenuBar(nullptr);
    FMenuBar->SetParent(this);
  }
  if (FMenuBar) {
    FMenuBar->SetMenu(FMenu);
    FMenuBar->SetVisible(FMenu != nullptr);
  }
  Realign();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // This is skipped while the form itself is being destroyed.
  if (Operation == opRemove && AComponent == FMenu && !ComponentState().Contains(csDestroying)) SetMenu(nullptr);
}

// A visible menu bar takes a strip BarHeight high at the top, and the other aligned controls get
// the rest of the rectangle.
void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
  if (FMenuBar && FMenuBar->Visible()) {
    FMenuBar->SetBounds(Rect.Left, Rect.Top, Rect.Width(), FMenuBar->BarHeight());
    Rect.Top += FMenuBar->Height();
  }
  TWinControl::AlignControls(AControl, Rect);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (Control == FActiveControl) return;
  if (Control && (!ContainsControl(Control) || !Control->CanFocus()))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  FocusControl(Control);
}

// Real focus is given only when the form's window is visible and the control can take it.
// Otherwise the control is only remembered, and WMActivate focuses it later.
void TCustomForm::FocusControl(TWinControl* Control) {
  if (Control && FHandle && IsWindowVisible(FHandle) && Control->CanFocus()) {
    ::vx::plat::SetFocus(Control->Handle());
  } else {
    FActiveControl = Control;
  }
}

// CM_EXIT goes to the previous control and CM_ENTER to the new one, unless the exit handler has
// already moved FActiveControl elsewhere.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control == FActiveControl) return true;
  TWinControl* previous = FActiveControl;
  FActiveControl = Control;
  if (previous) previous->Perform(CM_EXIT, 0, 0);
  if (FActiveControl == Control && Control) Control->Perform(CM_ENTER, 0, 0);
  return true;
}

// The active control is forgotten when it is Control or lies inside it.
void TCustomForm::DefocusControl(TWinControl* Control) {
  if (FActiveControl && Control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::vx::plat::SetFocus(Handle());
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE: WMClose(Message); break;
    case WM_ACTIVATE: WMActivate(Message); break;
    case CM_DIALOGKEY: CMDialogKey(Message); break;
    case CM_RELEASE: CMRelease(Message); break;
    case WM_SYSCHAR:
      // Alt+letter opens the main menu item with that accelerator.
      if (FMenuBar && FMenuBar->Visible() && FMenuBar->OpenByHotkey(static_cast<char16_t>(Message.WParam))) break;
      TWinControl::Dispatch(Message);
      break;
    default: TWinControl::Dispatch(Message); break;
  }
}

void TCustomForm::WMSize(TMessage& Message) {
  TWinControl::WMSize(Message);
  if (!IsLoading()) Resize();
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMActivate(TMessage& Message) {
  if (Message.WParam == 0) {
    if (OnDeactivate) OnDeactivate(this);
    return;
  }
  // The focus goes back to the active control, else to the first control
  // that takes part in tabbing, else to the form.
  TWinControl* target = FActiveControl && FActiveControl->CanFocus() ? FActiveControl : FindNextControl(nullptr, true, true);
  const HWND focus = GetFocus();
  // Focus is moved only when it is not already in a window of this form.
  if (!(focus && GetAncestor(focus, GA_ROOT) == FHandle)) {
    if (target)
      ::vx::plat::SetFocus(target->Handle());
    else
      ::vx::plat::SetFocus(FHandle);
  }
  if (OnActivate) OnActivate(this);
}

namespace {

// Offers a dialog key to every control of the tree until one takes it.
bool OfferDialogKey(TWinControl& parent, TMessage& Message) {
  for (std::int32_t i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    c->WndProc(Message);
    if (Message.Result != 0) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && OfferDialogKey(*w, Message)) return true;
  }
  return false;
}

}  // namespace

void TCustomForm::CMDialogKey(TMessage& Message) {
  const auto key = static_cast<std::uint16_t>(Message.WParam);
  // Tab without Ctrl moves the focus, forward or backward with Shift (a negative key state means
  // pressed). Ctrl+Tab and other keys go to the controls.
  if (key == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
    SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
    Message.Result = 1;
    return;
  }
  Message.Result = 0;
  OfferDialogKey(*this, Message);
}

void TCustomForm::CMRelease(TMessage&) { delete this; }

}  // namespace vx::plat
