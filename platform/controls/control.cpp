// TControl: bounds, appearance, the message dispatch and the standard
// handling of mouse messages, and dragging.
#include "platform/controls/control.h"

#include <algorithm>

#include "platform/controls/forms.h"
#include "platform/controls/screen.h"

namespace vx::plat {

VX_DEFINE_CLASS(TControl, TComponent)
VX_PUBLISH(TControl)

void TControl::RegisterProperties(TPropertyRegistry<TControl>& r) {
  // Each property reads through its inline getter and writes through SetLeft, SetTop, SetWidth or
  // SetHeight, so a loaded value goes through SetBounds with its clamp of negative sizes, its
  // repaint and its realign.
  r.Integer("Left", &TControl::Left, &TControl::SetLeft);
  r.Integer("Top", &TControl::Top, &TControl::SetTop);
  r.Integer("Width", &TControl::Width, &TControl::SetWidth);
  r.Integer("Height", &TControl::Height, &TControl::SetHeight);
}

namespace {

// The drag in progress (one at a time, as there is one mouse).
struct DragInfo {
  // The control being dragged; while it is set a drag is pending or running, and BeginDrag refuses
  // to start another.
  TControl* Source = nullptr;
  // The control under the cursor at the last move; it has had dsDragEnter or dsDragMove and is
  // owed dsDragLeave if the cursor leaves it or the drag ends without a drop.
  TControl* Target = nullptr;
  bool Started = false;  // false while waiting for the cursor to move far enough
  // The Accept answer of the latest DragOver; it is reset on every move and decides both the
  // cursor and whether EndDrag drops.
  bool Accepted = false;
  // Where BeginDrag found the cursor; moves are measured from here against SM_CXDRAG and
  // SM_CYDRAG.
  TPoint StartPos;       // screen
  TPoint TargetPos;      // the target's client coordinates
};

// A function-local static, so the one drag state is built on first use and shared by every
// control.
DragInfo& Drag() {
  static DragInfo info;
  return info;
}

// The graphic control that has the capture through its parent's window.
TControl*& CaptureControlSlot() {
  // Set only while a control without its own window holds the capture through its parent's window
  // (see SetCaptureControl).
  static TControl* control = nullptr;
  return control;
}

}  // namespace

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  // Every change to FFont runs FontChanged, which makes the font the control's own unless
  // FAdoptingFont is set.
  FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
}

TControl::~TControl() {
  // A destroyed source ends the whole drag, so no later mouse message finds a freed Source; a
  // destroyed target is only forgotten and the drag goes on.
  if (Drag().Source == this) Drag() = DragInfo{};
  if (Drag().Target == this) Drag().Target = nullptr;
  if (CaptureControlSlot() == this) {
    CaptureControlSlot() = nullptr;
    // Releases the capture only if the parent's window still holds it, leaving a capture taken by
    // another window alone.
    if (FParent && FParent->HandleAllocated() && GetCapture() == FParent->FHandle) ReleaseCapture();
  }
  // Leaving the parent comes last because the capture check above still reads FParent.
  if (FParent) FParent->RemoveControl(this);
}

// --- bounds ------------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // FParent is not assigned in this method; the parent's RemoveControl and InsertControl calls are
  // what move the control.
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight) {
  // Clamping before the comparison means SetBounds with width -5 on a control already 0 wide
  // changes nothing and returns early.
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  // Unchanged bounds return before any repaint or realign.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // A graphic control lives in its parent's pixels: both places repaint.
  const bool visible = FVisible && FParent && FParent->HandleAllocated();
  if (visible) FParent->InvalidateRect(BoundsRect(), emErase);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (visible) Invalidate();
  // Runs even for a hidden control; RequestAlign itself only acts when the control is aligned.
  RequestAlign();
}

// The whole size, from (0, 0); TWinControl overrides it once a window exists.
TRect TControl::ClientRect() const { return TRect{0, 0, FWidth, FHeight}; }

TPoint TControl::ClientOrigin() const {
  // Adds Left and Top up the parent chain: a parent whose origin is (100, 200) and FLeft 5, FTop 7
  // give (105, 207); with no parent the control's own Left and Top are used.
  if (!FParent) return TPoint{FLeft, FTop};
  const TPoint o = FParent->ClientOrigin();
  return TPoint{o.x + FLeft, o.y + FTop};
}

TPoint TControl::ClientToScreen(TPoint Point) const {
  const TPoint o = ClientOrigin();
  return TPoint{Point.x + o.x, Point.y + o.y};
}

TPoint TControl::ScreenToClient(TPoint Point) const {
  const TPoint o = ClientOrigin();
  return TPoint{Point.x - o.x, Point.y - o.y};
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  // Realigns even when the new value is alNone, so the parent can lay out the remaining aligned
  // controls again.
  if (FParent) FParent->Realign();
}

void TControl::RequestAlign() {
  // An unaligned control's bounds do not start a realign.
  if (FParent && FAlign != alNone) FParent->Realign();
}

// --- appearance ----------------------------------------------------------------

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  if (!FVisible && FParent && FParent->HandleAllocated()) FParent->InvalidateRect(BoundsRect(), emErase);
  FVisible = Value;
  // WParam carries the new visibility, 1 shown and 0 hidden; the handler is virtual, so
  // TWinControl's override runs for windowed controls.
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  // Visibility changes the space aligned siblings get, so the parent realigns whatever the
  // control's own Align is.
  if (FParent) FParent->Realign();
}

// Recurses through the parents; TWinControl overrides it, which ends the chain.
bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  // A same colour still goes on while ParentColor is true, so any explicit SetColor detaches the
  // control from its parent's colour.
  if (Value == FColor && !FParentColor) return;
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  // Turning ParentColor on takes the parent's colour at once; turning it off keeps the current
  // colour.
  if (Value && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (Value == FParentFont) return;
  FParentFont = Value;
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChanged(TObject*) {
  // Changes made while adopting the parent's font or while scaling leave ParentFont as it was; any
  // other change makes the font the control's own.
  if (!FAdoptingFont) FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  // No early return: even the same value clears ParentShowHint.
  FShowHint = Value;
  FParentShowHint = false;
}

void TControl::SetParentShowHint(bool Value) {
  if (Value == FParentShowHint) return;
  FParentShowHint = Value;
  if (Value && FParent) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetText(const String& Value) {
  if (Value == FText) return;
  FText = Value;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::UpdateShownCursor() {
  POINT p;
  GetCursorPos(&p);
  const HWND under = WindowFromPoint(p);
  // Does nothing while any window holds the capture, nor when no window is under the cursor.
  if (!under || GetCapture()) return;
  // Sends WM_SETCURSOR only if this control is the one under the cursor, graphic children
  // included, with HTCLIENT and WM_MOUSEMOVE packed into LParam so the window's own cursor
  // handling runs again.
  if (FindDragTarget(p, true) == this)
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), static_cast<LPARAM>(MakeWParam(HTCLIENT, WM_MOUSEMOVE)));
}

// --- painting --------------------------------------------------------------------

void TControl::Invalidate() {
  // A graphic control has no window: it invalidates its bounds in the parent's client area,
  // without erasing when csOpaque.
  if (FParent && FVisible) FParent->InvalidateRect(BoundsRect(), FControlStyle.Contains(csOpaque) ? emNoErase : emErase);
}

void TControl::InvalidateRect(const TRect& Rect, TEraseMode Erase) {
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    // A windowed control invalidates its own window in its own client coordinates; with no window
    // there is nothing to invalidate.
    if (self->HandleAllocated()) ::vx::plat::InvalidateRect(self->FHandle, &Rect, Erase == emErase ? TRUE : FALSE);
    return;
  }
  if (!FParent) return;
  // Shifts into the parent's client coordinates and repeats up to a windowed ancestor: Rect (0, 0,
  // 10, 10) in a control at (20, 30) becomes (20, 30, 30, 40).
  const TRect r{Rect.Left + FLeft, Rect.Top + FTop, Rect.Right + FLeft, Rect.Bottom + FTop};
  FParent->InvalidateRect(r, Erase);
}

void TControl::Update() {
  // Having no window of its own, a graphic control paints now by updating its parent.
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!FParent) return;
  // The order of the parent's FControls is the stacking order; the end of the list is the top.
  auto& list = FParent->FControls;
  // Removes every entry for this control before reinserting, so it appears in the list once.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& list = FParent->FControls;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.insert(list.begin(), this);
  Invalidate();
}

HDC TControl::GetDeviceContext(HWND& WindowHandle) {
  if (!FParent) throw EInvalidOperation("Control '" + StringToUtf8(Name()) + "' has no parent window");
  // A graphic control draws on its parent's context, moved and clipped to itself.
  const HDC dc = FParent->GetDeviceContext(WindowHandle);
  OffsetViewportOrgEx(dc, FLeft, FTop, nullptr);
  IntersectClipRect(dc, 0, 0, FWidth, FHeight);
  return dc;
}

void TControl::ScaleBy(int M, int D) {
  // A windowed control holds off aligning its children until the scale is done, then realigns once
  // in EnableAlign.
  if (auto* w = dynamic_cast<TWinControl*>(this)) w->DisableAlign();
  ChangeScale(M, D);
  if (auto* w = dynamic_cast<TWinControl*>(this)) w->EnableAlign();
}

void TControl::ChangeScale(int M, int D) {
  // M equal to D scales nothing; D of 0 would divide by zero.
  if (M == D || D == 0) return;
  const int left = MulDiv(FLeft, M, D), top = MulDiv(FTop, M, D);
  // Edges are scaled, not the size, so two controls sharing an edge still share it: Left 10, Width
  // 20 at 3/2 give left 15, right 45, width 30.
  const int right = MulDiv(FLeft + FWidth, M, D), bottom = MulDiv(FTop + FHeight, M, D);
  SetBounds(left, top, right - left, bottom - top);
  if (!FParentFont) {
    // Saves and restores the flag instead of clearing it, so scaling inside a font adoption does
    // not end the adoption early.
    const bool adopting = FAdoptingFont;
    FAdoptingFont = true;  // scaling keeps the font the control's own
    FFont->SetSize(MulDiv(FFont->GetSize(), M, D));
    FAdoptingFont = adopting;
  }
}

// --- messages --------------------------------------------------------------------

LRESULT TControl::Perform(std::uint32_t Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  // Runs at once through the virtual WndProc, overrides included; Result is whatever the handlers
  // left, 0 from DefaultHandler.
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  const std::uint32_t msg = Message.Msg;
  // Here a double click without csDoubleClicks becomes the matching press by subtracting the
  // offset from WM_LBUTTONDOWN to WM_LBUTTONDBLCLK, which the right and middle buttons share; the
  // code below reads Message.Msg, not msg.
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
    // Without csDoubleClicks a second press is just a press.
    if (!FControlStyle.Contains(csDoubleClicks) &&
        (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK))
      Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    DragInfo& d = Drag();
    // The drag source holds the capture, so all mouse messages it gets drive the drag.
    if (d.Source == this) {
      const TPoint screen = ClientToScreen(TWMMouse(Message).Pos);
      if (Message.Msg == WM_MOUSEMOVE) {
        // A pending drag starts once the cursor has moved SM_CXDRAG or SM_CYDRAG pixels on either
        // axis from StartPos; BeginDrag(true) has started it already.
        if (!d.Started && (std::abs(screen.x - d.StartPos.x) >= GetSystemMetrics(SM_CXDRAG) ||
                           std::abs(screen.y - d.StartPos.y) >= GetSystemMetrics(SM_CYDRAG)))
          d.Started = true;
        if (d.Started) {
          TControl* target = FindDragTarget(screen, true);
          // The previous target hears dsDragLeave; its Accept answer is thrown away.
          if (d.Target && d.Target != target) {
            bool accept = false;
            const TPoint p = d.Target->ScreenToClient(screen);
            d.Target->DragOver(this, p.x, p.y, dsDragLeave, accept);
          }
          // Computed before Target is overwritten: the same target again gets dsDragMove, a new
          // one dsDragEnter.
          const bool entering = target != d.Target;
          d.Target = target;
          // With no target under the cursor Accepted stays false and the no-drop cursor shows.
          d.Accepted = false;
          if (target) {
            d.TargetPos = target->ScreenToClient(screen);
            target->DragOver(this, d.TargetPos.x, d.TargetPos.y, entering ? dsDragEnter : dsDragMove, d.Accepted);
          }
          ::vx::plat::SetCursor(Screen->Cursors(d.Accepted ? FDragCursor : crNoDrop));
        }
        // Moves during a drag are consumed: they never reach Dispatch or OnMouseMove.
        return;
      }
      if (Message.Msg == WM_LBUTTONUP) {
        // A left release ends the drag with a drop; other buttons fall through to the normal
        // handling.
        EndDrag(true);
        return;
      }
    }
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
      // In automatic mode a left press starts a pending drag instead of the normal handling, so no
      // MouseDown fires and csLButtonDown stays clear; not while designing.
      if (FDragMode == dmAutomatic && !IsDesigning()) {
        BeginDrag(false);
        return;
      }
      FControlState.Include(csLButtonDown);
    } else if (Message.Msg == WM_LBUTTONUP) {
      FControlState.Exclude(csLButtonDown);
    }
  }
  // All other messages, including the ones changed above, go on to Dispatch.
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); break;
    case WM_LBUTTONUP: WMLButtonUp(Message); break;
    case WM_RBUTTONDOWN: WMRButtonDown(Message); break;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(Message); break;
    case WM_RBUTTONUP: WMRButtonUp(Message); break;
    case WM_MBUTTONDOWN: WMMButtonDown(Message); break;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(Message); break;
    case WM_MBUTTONUP: WMMButtonUp(Message); break;
    case WM_MOUSEMOVE: WMMouseMove(Message); break;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); break;
    case WM_PAINT: WMPaint(Message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); break;
    case CM_TEXTCHANGED: CMTextChanged(Message); break;
    case CM_CURSORCHANGED: CMCursorChanged(Message); break;
    // Messages with no handler here go to DefaultHandler; TWinControl overrides both.
    default: DefaultHandler(Message); break;
  }
}

void TControl::DefaultHandler(TMessage& Message) { Message.Result = 0; }

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  // csNoStdEvents stops only the dynamic handlers; capture and click handling still run in the WM
  // handlers.
  if (FControlStyle.Contains(csNoStdEvents)) return;
  const TWMMouse m(Message);
  // Extra flags such as ssDouble are added to those from the key state.
  MouseDown(Button, KeysToShiftState(m.Keys) + Shift, m.Pos.x, m.Pos.y);
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  const TWMMouse m(Message);
  MouseUp(Button, KeysToShiftState(m.Keys), m.Pos.x, m.Pos.y);
}

void TControl::WMLButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  // Capturing first keeps the release coming here even if the cursor leaves the control.
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // Marks the press so the matching release can make a click.
  if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
  DoMouseDown(Message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  // A double click fires DblClick and does not set csClicked, so its release makes no second
  // Click.
  if (FControlStyle.Contains(csClickEvents)) DblClick();
  DoMouseDown(Message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (FControlState.Contains(csClicked)) {
    FControlState.Exclude(csClicked);
    const TPoint p = TWMMouse(Message).Pos;
    const TRect r = ClientRect();
    // Right and bottom edges are outside: with Width 50, a release at x 49 clicks and one at x 50
    // does not.
    if (p.x >= r.Left && p.x < r.Right && p.y >= r.Top && p.y < r.Bottom) Click();
  }
  DoMouseUp(Message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  // Right and middle buttons take no capture and make no clicks.
  DoMouseDown(Message, mbRight, {});
}

void TControl::WMRButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbRight, {ssDouble});
}

void TControl::WMRButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbRight);
}

void TControl::WMMButtonDown(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbMiddle, {});
}

void TControl::WMMButtonDblClk(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseDown(Message, mbMiddle, {ssDouble});
}

void TControl::WMMButtonUp(TMessage& Message) {
  DefaultHandler(Message);
  DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csNoStdEvents)) return;
  const TWMMouse m(Message);
  MouseMove(KeysToShiftState(m.Keys), m.Pos.x, m.Pos.y);
}

void TControl::WMMouseWheel(TMessage& Message) {
  const TWMMouseWheel m(Message);
  if (!FControlStyle.Contains(csNoStdEvents) &&
      DoMouseWheel(KeysToShiftState(m.Keys), m.WheelDelta, ScreenToClient(m.Pos))) {
    // A handled turn returns 1 and skips DefaultHandler, so it goes no further.
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

void TControl::WMPaint(TMessage& Message) { DefaultHandler(Message); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage&) {
  if (!FParentColor || !FParent) return;
  // SetColor clears FParentColor, so the next line sets it back.
  SetColor(FParent->Color());
  FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage&) {
  if (!FParentFont || !FParent) return;
  FAdoptingFont = true;
  // Any change the assignment raises reaches FontChanged with FAdoptingFont set, so ParentFont
  // stays true.
  FFont->Assign(&FParent->Font());
  FAdoptingFont = false;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!FParentShowHint || !FParent) return;
  // Writes the field directly because SetShowHint would clear ParentShowHint.
  FShowHint = FParent->ShowHint();
}

void TControl::CMTextChanged(TMessage&) { Invalidate(); }

void TControl::CMCursorChanged(TMessage&) { UpdateShownCursor(); }

void TControl::Loaded() {
  TComponent::Loaded();
  // Controls read from a form file land on the form that owns them.
  if (!FParent)
    if (auto* owner = dynamic_cast<TWinControl*>(Owner()); owner && owner != this) SetParent(owner);
  // Property reading may have run before the control had a parent, so the parent's colour and font
  // are applied now.
  if (FParentColor && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
  if (FParentFont && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// --- dynamic handlers ---------------------------------------------------------------

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without an OnDragOver handler the control refuses every drop.
  Accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

// --- capture and dragging ------------------------------------------------------------

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  if (Value == MouseCapture()) return;
  // Graphic controls borrow their parent's window for the capture (see SetCaptureControl).
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::BeginDrag(bool Immediate) {
  DragInfo& d = Drag();
  // Only one drag at a time; a call during another drag is ignored.
  if (d.Source) return;
  POINT p;
  GetCursorPos(&p);
  d = DragInfo{};
  d.Source = this;
  d.StartPos = p;
  d.Started = Immediate;
  // Capturing routes all later mouse messages to this control's WndProc, wherever the cursor goes.
  SetCaptureControl(this);
  if (Immediate) ::vx::plat::SetCursor(Screen->Cursors(crNoDrop));
}

void TControl::EndDrag(bool Drop) {
  DragInfo& d = Drag();
  if (d.Source != this) return;
  const DragInfo done = d;
  // The state is copied and cleared, and the capture released, before any handler runs, so
  // handlers see no drag in progress and may start another.
  d = DragInfo{};
  SetCaptureControl(nullptr);
  // A drop needs a started drag, an accepting target and Drop: EndDrag(false) over an accepting
  // target drops nothing.
  TControl* target = done.Started && done.Accepted && Drop ? done.Target : nullptr;
  // A target that was entered but gets no drop hears dsDragLeave.
  if (done.Target && done.Started && !target) {
    bool accept = false;
    done.Target->DragOver(this, done.TargetPos.x, done.TargetPos.y, dsDragLeave, accept);
  }
  if (target) target->DragDrop(this, done.TargetPos.x, done.TargetPos.y);
  // OnEndDrag always fires, with a null Target when nothing was dropped.
  DoEndDrag(target, done.TargetPos.x, done.TargetPos.y);
  UpdateShownCursor();
}

bool TControl::Dragging() const { return Drag().Source == this; }

// --- free functions ---------------------------------------------------------------------

TControl* GetCaptureControl() {
  const HWND h = GetCapture();
  if (!h) return nullptr;
  TControl* graphic = CaptureControlSlot();
  // The graphic slot counts only while its parent's window still holds the capture; otherwise the
  // capturing window's control is returned.
  if (graphic && graphic->Parent() && graphic->Parent()->HandleAllocated() && graphic->Parent()->Handle() == h)
    return graphic;
  return FindControl(h);
}

void SetCaptureControl(TControl* Control) {
  // Cleared first so a graphic entry never outlives a change of capture.
  CaptureControlSlot() = nullptr;
  if (!Control) {
    ReleaseCapture();
    return;
  }
  if (auto* w = dynamic_cast<TWinControl*>(Control)) {
    // Handle creates the window if it does not exist yet.
    SetCapture(w->Handle());
    return;
  }
  if (Control->Parent() && Control->Parent()->HandleAllocated()) {
    // A graphic control captures through its parent's window; with no parent window nothing is
    // captured.
    SetCapture(Control->Parent()->Handle());
    CaptureControlSlot() = Control;
  }
}

TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled) {
  TWinControl* w = FindControl(WindowFromPoint(ScreenPos));
  if (!w) return nullptr;
  // A graphic child at the point wins over the window that contains it.
  if (TControl* c = w->ControlAtPos(w->ScreenToClient(ScreenPos), AllowDisabled)) return c;
  return w;
}

TCustomForm* GetParentForm(const TControl* Control) {
  const TControl* c = Control;
  while (c && c->Parent()) c = c->Parent();
  // The root of the parent chain counts only if it is a form; a control off any form gives
  // nullptr.
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

bool NewStyleControls() { return true; }

}  // namespace vx::plat
