/*
 * Scrollable window controls. Each TvxScrollBar keeps the range, position and step for one axis of
 * its TScrollWinControl. Setting a position clamps it to the computed range and scrolls the owner
 * by the difference. The owner shifts its client pixels with ScrollWindow, leaving out any
 * non-scrolling strips, and then moves its unaligned children. UpdateScrollBars decides in which
 * order the two bars are measured, because a shown bar narrows the other's view. With auto range,
 * ranges come from the visible children. TScrollBx adds a border and published properties, and
 * TScrollPaint paints through a canvas bound to each paint DC and converts the non-scrolling
 * strips between logical and device coordinates.
 */
#include "surface/scroll_control.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "foundation/int32_math.h"
#include "platform/controls/custom_control.h"
#include "platform/controls/winuser.h"
#include "platform/gdi/gdi.h"

namespace vx {

using vx::plat::TControl;
using vx::plat::TPersistent;
using vx::plat::TWinControl;
using vx::plat::TMessage;
using vx::plat::TPoint;
using vx::plat::TRect;

VX_DEFINE_CLASS(TvxScrollBar, TPersistent)
VX_PUBLISH(TvxScrollBar)
VX_DEFINE_CLASS(TScrollWinControl, TWinControl)
VX_PUBLISH(TScrollWinControl)
VX_DEFINE_CLASS(TScrollBx, TScrollWinControl)
VX_PUBLISH(TScrollBx)
VX_DEFINE_CLASS(TScrollPaint, TScrollBx)

namespace {


// Range * M / D rounded to the nearest, halves away from zero, saturated.
std::int32_t ScaleRange(std::int32_t Range, int M, int D) {
  // A zero divisor leaves the range unchanged. For example, Range 101, M 1, D 2 gives num 101, q
  // 50 and r 1; since 2·1 ≥ 2, q becomes 51. Range -101 gives q -50 and r -1, and because the
  // signs differ the result is -51.
  if (D == 0) return Range;
  const std::int64_t num = std::int64_t{Range} * M;
  std::int64_t q = num / D;
  const std::int64_t r = num % D;
  if (2 * std::llabs(r) >= std::llabs(std::int64_t{D})) q += ((num < 0) != (D < 0)) ? -1 : 1;
  return SaturateToInt32(q);
}

// Logical rectangles under a right or bottom origin come out inverted, and SubtractStrip's
// comparisons need Left ≤ Right and Top ≤ Bottom.
TRect Ordered(const TRect& r) {
  return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom)};
}

// R less Strip when what remains is a rectangle: the strip spans R along one
// axis and covers one end of the other. A strip in the middle, or one that
// does not span R, leaves R as it is (it then scrolls with the rest).
TRect SubtractStrip(TRect R, const TRect& Strip) {
  // For example, R (0,0,200,100) and Strip (0,0,30,100): the strip spans the height and covers the
  // left end, so the result is (30,0,200,100).
  if (R.IsEmpty() || Strip.IsEmpty()) return R;
  const bool spansHeight = Strip.Top <= R.Top && Strip.Bottom >= R.Bottom;
  const bool spansWidth = Strip.Left <= R.Left && Strip.Right >= R.Right;
  // A strip covering all of R leaves an empty rectangle at R's top-left corner.
  if (spansHeight && spansWidth) return TRect{R.Left, R.Top, R.Left, R.Top};
  if (spansHeight) {
    if (Strip.Left <= R.Left && Strip.Right > R.Left) R.Left = Strip.Right;
    else if (Strip.Right >= R.Right && Strip.Left < R.Right) R.Right = Strip.Left;
  } else if (spansWidth) {
    if (Strip.Top <= R.Top && Strip.Bottom > R.Top) R.Top = Strip.Bottom;
    else if (Strip.Bottom >= R.Bottom && Strip.Top < R.Bottom) R.Bottom = Strip.Top;
  }
  return R;
}

// Raises a counter for the lifetime of the guard.
class CountUp {
public:
  // Each guard adds one to the counter and its destructor takes it back off, so the counter stays
  // balanced on every exit path.
  explicit CountUp(std::int32_t& Count) : FCount(Count) { ++FCount; }
  ~CountUp() { --FCount; }
  CountUp(const CountUp&) = delete;
  CountUp& operator=(const CountUp&) = delete;

private:
  std::int32_t& FCount;
};

}  // namespace

// ---------------------------------------------------------------------------
// TvxScrollBar
// ---------------------------------------------------------------------------

void TvxScrollBar::RegisterProperties(vx::plat::TPropertyRegistry<TvxScrollBar>& r) {
  r.Integer("Increment", &TvxScrollBar::Increment, &TvxScrollBar::SetIncrement, 8);
  r.Integer("Margin", &TvxScrollBar::Margin, &TvxScrollBar::SetMargin, 0);
  // An auto range is recomputed from the children, so it is stored only when the owner does not
  // compute it.
  r.Integer("Range", &TvxScrollBar::Range, &TvxScrollBar::SetRange, 0)
      .Stored([](const TvxScrollBar& b) { return !b.Control()->AutoScrollRange(); });
  r.Integer("Position", &TvxScrollBar::Position, &TvxScrollBar::SetPosition, 0);
  r.Bool("Tracking", &TvxScrollBar::Tracking, &TvxScrollBar::SetTracking, false);
  r.Bool("Visible", &TvxScrollBar::Visible, &TvxScrollBar::SetVisible, true);
}

TvxScrollBar::TvxScrollBar(TScrollWinControl* Control, TScrollBarKind Kind) : FControl(Control), FKind(Kind) {}

void TvxScrollBar::Assign(const vx::plat::TPersistent* Source) {
  // The values go through the setters so each takes effect. Visibility updates the bars, the range
  // refreshes the computed range that position is clamped to, and the position scrolls. SetRange
  // also turns the owner's auto range off.
  if (const auto* bar = dynamic_cast<const TvxScrollBar*>(Source)) {
    SetVisible(bar->FVisible);
    SetRange(bar->FRange);
    SetPosition(bar->FPosition);
    SetIncrement(bar->FIncrement);
    return;
  }
  TPersistent::Assign(Source);
}

// The step is at least 1, so line up and line down always move.
void TvxScrollBar::SetIncrement(std::int32_t Value) { FIncrement = std::max<std::int32_t>(Value, 1); }

void TvxScrollBar::SetPosition(std::int32_t Value) {
  // While the form is being read, the value is stored raw: no clamping, no scrolling and no native
  // bar update, since the computed range is not known yet.
  if (FControl->ComponentState().Contains(vx::plat::csReading)) {
    FPosition = Value;
  } else {
    // The position stays between 0 and the computed range, which is the range less the visible
    // size (see Update).
    Value = std::clamp<std::int32_t>(Value, 0, std::max<std::int32_t>(FCalcRange, 0));
    if (Value != FPosition) {
      // The delta is old minus new. Moving from 10 to 30 gives -20, so the content moves 20 pixels
      // up or left.
      const std::int32_t delta = SaturateToInt32(std::int64_t{FPosition} - Value);
      FPosition = Value;
      if (FKind == sbHorizontal)
        FControl->ScrollBy(delta, 0);
      else
        FControl->ScrollBy(0, delta);
      if (FControl->IsDesigning()) FControl->DesignerModified();
    }
    // The native bar is touched only when its position differs, which avoids needless redraws.
    if (FControl->HandleAllocated()) {
      const vx::plat::HWND h = FControl->Handle();
      const int bar = FKind == sbHorizontal ? vx::plat::SB_HORZ : vx::plat::SB_VERT;
      if (vx::plat::GetScrollPos(h, bar) != FPosition) vx::plat::SetScrollPos(h, bar, FPosition, vx::plat::TRUE);
    }
  }
  // A range enlarged while scrolling falls back at the start position.
  if (FPosition == 0) FRange = FDataRange;
}

void TvxScrollBar::SetRange(std::int32_t Value) {
  // An explicit range switches auto range off and marks the range as one that ScaleScrollBars
  // rescales.
  FControl->FAutoScroll = false;
  FScaled = true;
  DoSetRange(Value);
}

void TvxScrollBar::DoSetRange(std::int32_t Value) {
  // A range below 1 means there is nothing to scroll, so the position is reset too.
  if (Value < 1) {
    FRange = 0;
    FPosition = 0;
  } else {
    FRange = Value;
  }
  // SetPosition falls back to this data range whenever the position returns to 0.
  FDataRange = FRange;
  // Recomputes the computed range and the native bars of both axes.
  FControl->UpdateScrollBars();
}

void TvxScrollBar::SetVisible(bool Value) {
  FVisible = Value;
  // A shown or hidden bar changes the other bar's view, so both bars are updated.
  FControl->CheckScrollRange();
}

// Clears the range and position directly, with no scrolling and no bar update.
void TvxScrollBar::NoRange() {
  FPosition = 0;
  FRange = 0;
}

// A hidden bar reports no scroll offset.
std::int32_t TvxScrollBar::GetScrollPos() const { return FVisible ? FPosition : 0; }

// For the horizontal bar, the vertical bar's width is what matters, and the reverse. Without a
// handle the style is 0, so the other bar counts as hidden.
std::int32_t TvxScrollBar::ControlSize(TOtherBar Other) const {
  const TRect client = FControl->ClientRect();
  std::int64_t size = FKind == sbHorizontal ? client.Right : client.Bottom;
  if (Other != obAsShown) {
    const vx::plat::LONG_PTR style =
        FControl->HandleAllocated() ? vx::plat::GetWindowLongPtrW(FControl->Handle(), vx::plat::GWL_STYLE) : 0;
    const bool otherShown = (style & (FKind == sbHorizontal ? vx::plat::WS_VSCROLL : vx::plat::WS_HSCROLL)) != 0;
    // A shown bar takes its whole thickness from the client area on this
    // platform, border or not, so no border adjustment applies.
    const int thickness =
        vx::plat::GetSystemMetrics(FKind == sbHorizontal ? vx::plat::SM_CXVSCROLL : vx::plat::SM_CYHSCROLL);
    // For example, a client width of 300 with the vertical bar hidden and a thickness of 17 gives
    // 283 under obAssumeShown.
    if (Other == obAssumeShown && !otherShown) size -= thickness;
    if (Other == obAssumeHidden && otherShown) size += thickness;
  }
  return SaturateToInt32(std::max<std::int64_t>(size, 0));
}

bool TvxScrollBar::NeedsScrollBarVisible() const {
  if (FRange < 1) return false;
  // The bar is needed when the range exceeds the view even without the other bar, or while content
  // is scrolled away, so it can be scrolled back.
  if (FRange > ControlSize(obAssumeHidden)) return true;
  return FPosition > 0;
}

void TvxScrollBar::Update(TOtherBar Other) {
  const std::int32_t size = ControlSize(Other);
  // For example, Range 1000 and size 300 give a computed range of 700. A hidden bar allows no
  // scrolling at all.
  FCalcRange = FVisible ? std::max<std::int32_t>(FRange - size, 0) : 0;
  vx::plat::SCROLLINFO info;
  info.fMask = vx::plat::SIF_ALL;
  info.nMin = 0;
  // The native bar's largest position is nMax - (nPage - 1). Here that is 1000 - 300 = 700, which
  // matches the computed range. An nMax of 0 leaves the native bar with nothing to scroll.
  info.nMax = FCalcRange >= 1 ? FRange : 0;
  info.nPage = static_cast<vx::plat::UINT>(size) + 1;
  info.nPos = FPosition;
  info.nTrackPos = FPosition;
  vx::plat::SetScrollInfo(FControl->Handle(), FKind == sbHorizontal ? vx::plat::SB_HORZ : vx::plat::SB_VERT, &info,
                          vx::plat::TRUE);
}

void TvxScrollBar::ScrollMessage(const vx::plat::TWMScroll& Msg) {
  using namespace vx::plat;
  // The arithmetic is done in 64 bits and saturated, so stepping near the Int32 limits cannot
  // wrap. SetPosition then clamps the result.
  const std::int64_t pos = FPosition;
  switch (Msg.ScrollCode) {
    case SB_LINEUP: SetPosition(SaturateToInt32(pos - FIncrement)); break;
    case SB_LINEDOWN: SetPosition(SaturateToInt32(pos + FIncrement)); break;
    case SB_PAGEUP: SetPosition(SaturateToInt32(pos - ControlSize(obAsShown))); break;
    case SB_PAGEDOWN: SetPosition(SaturateToInt32(pos + ControlSize(obAsShown))); break;
    case SB_THUMBPOSITION: SetPosition(Msg.Pos); break;  // the message's full 32-bit position
    case SB_THUMBTRACK:
      if (FTracking) SetPosition(Msg.Pos);
      break;
    case SB_TOP: SetPosition(0); break;
    case SB_BOTTOM: SetPosition(FCalcRange); break;
    default: break;
  }
}

// Only auto range computes the range. It uses DoSetRange, so auto range stays on.
void TvxScrollBar::CalcAutoRange() {
  if (!FControl->FAutoScroll) return;
  std::int64_t largest = 0;
  std::int64_t alignMargin = 0;
  for (std::int32_t i = 0; i < FControl->ControlCount(); ++i) {
    const TControl* c = FControl->Controls(i);
    if (!c->Visible()) continue;
    if (FKind == sbHorizontal) {
      // Children have already been moved by the scroll, so adding the position gives their far
      // edge in unscrolled terms. For example, position 50 with Left 200 and Width 100 gives 350.
      if (c->Align() == vx::plat::alNone)
        largest = std::max<std::int64_t>(largest, std::int64_t{FPosition} + c->Left() + c->Width());
      else if (c->Align() == vx::plat::alRight)
        alignMargin += c->Width();
    } else {
      if (c->Align() == vx::plat::alNone)
        largest = std::max<std::int64_t>(largest, std::int64_t{FPosition} + c->Top() + c->Height());
      else if (c->Align() == vx::plat::alBottom)
        alignMargin += c->Height();
    }
  }
  DoSetRange(SaturateToInt32(largest + alignMargin + FMargin));
}

// ---------------------------------------------------------------------------
// TScrollWinControl
// ---------------------------------------------------------------------------

void TScrollWinControl::RegisterProperties(vx::plat::TPropertyRegistry<TScrollWinControl>& r) {
  r.Object("HorzScrollBar", &TScrollWinControl::HorzScrollBar);
  r.Object("VertScrollBar", &TScrollWinControl::VertScrollBar);
}

// Each bar keeps a pointer back to this control, which it calls for sizes, scrolling and updates.
TScrollWinControl::TScrollWinControl(vx::plat::TComponent* AOwner)
    : TWinControl(AOwner),
      FHorzScrollBar(std::make_unique<TvxScrollBar>(this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TvxScrollBar>(this, sbVertical)) {}

TScrollWinControl::~TScrollWinControl() = default;

void TScrollWinControl::SetAutoScrollRange(bool Value) {
  if (Value == FAutoScroll) return;
  FAutoScroll = Value;
  // Turning auto range off clears both ranges. Turning it on computes them from the children.
  if (!Value) {
    FHorzScrollBar->SetRange(0);
    FVertScrollBar->SetRange(0);
  } else {
    CalcAutoRange();
  }
}

void TScrollWinControl::EnableAutoRange() {
  // Calls with the counter already at 0 are ignored. The range is recomputed only when the last
  // suspension ends and a bar is visible.
  if (FAutoRangeCount < 1) return;
  if (--FAutoRangeCount == 0 && (FHorzScrollBar->Visible() || FVertScrollBar->Visible())) CalcAutoRange();
}

void TScrollWinControl::CalcAutoRange() {
  // While auto range is suspended, no range is computed.
  if (FAutoRangeCount >= 1) return;
  FHorzScrollBar->CalcAutoRange();
  FVertScrollBar->CalcAutoRange();
}

void TScrollWinControl::ScrollBy(std::int32_t DX, std::int32_t DY) {
  if (DX == 0 && DY == 0) return;
  // Pixels are scrolled only for a window that exists and is visible. Children are moved in every
  // case.
  const bool shown = HandleAllocated() && (vx::plat::GetWindowLongPtrW(Handle(), vx::plat::GWL_STYLE) & vx::plat::WS_VISIBLE);
  if (shown) {
    TRect area = ClientRect();
    if (DX != 0) {
      State += bsHScrolling;
      // The non-scrolling strip of the axis that moves is kept out of the scrolled area, so it
      // stays where it is.
      if (FNonScrollH) area = SubtractStrip(area, *FNonScrollH);
    }
    if (DY != 0) {
      State += bsVScrolling;
      if (FNonScrollV) area = SubtractStrip(area, *FNonScrollV);
    }
    // The same area is passed as both scroll and clip rectangle, so no pixels move into or out of
    // the kept strips.
    vx::plat::ScrollWindow(Handle(), DX, DY, &area, &area);
  }
  // After the pixels: the invalidation a moved child causes must not travel with them.
  MoveChildControls(DX, DY);
}

void TScrollWinControl::MoveChildControls(std::int32_t DX, std::int32_t DY) {
  for (std::int32_t i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Aligned children keep their place at the edges (they count as margins).
    if (c->Align() != vx::plat::alNone) continue;
    // Aligned children were skipped above. The others move by the delta, saturated so that far
    // positions cannot wrap.
    c->SetBounds(SaturateToInt32(std::int64_t{c->Left()} + DX), SaturateToInt32(std::int64_t{c->Top()} + DY), c->Width(),
                 c->Height());
  }
}

// Sets the ranges and positions directly, with no clamping and no scrolling. Positions are taken
// as absolute values, so a negative offset gives a positive position. The native bars then follow.
void TScrollWinControl::SyncScrollbars(vx::plat::TSize Size, TPoint Pos) {
  FHorzScrollBar->FRange = Size.cx;
  FVertScrollBar->FRange = Size.cy;
  FHorzScrollBar->FPosition = SaturateToInt32(std::llabs(std::int64_t{Pos.x}));
  FVertScrollBar->FPosition = SaturateToInt32(std::llabs(std::int64_t{Pos.y}));
  UpdateScrollBars();
}

void TScrollWinControl::SyncDataRanges(vx::plat::TSize Size, TPoint Pos) {
  // Also records the data ranges, never negative, that a bar falls back to when its position
  // returns to 0.
  FHorzScrollBar->FDataRange = std::max<std::int32_t>(Size.cx, 0);
  FVertScrollBar->FDataRange = std::max<std::int32_t>(Size.cy, 0);
  SyncScrollbars(Size, Pos);
}

void TScrollWinControl::CheckScrollRange() { UpdateScrollBars(); }

void TScrollWinControl::UpdateScrollBars() {
  // The flag stops re-entry; WMSize checks the same flag before updating. Without a window handle
  // there are no native bars to set.
  if (State.Contains(bsUpdateScrollbars) || !HandleAllocated()) return;
  const TBoxStateGuard running(State, bsUpdateScrollbars);
  // A bar that shows narrows the other's view, so the bar that needs to be
  // shown is measured last, with the other one as it then is.
  TvxScrollBar* last = nullptr;
  // If the vertical bar is needed, the horizontal bar is measured as if the vertical one shows,
  // and the vertical one is measured last as the window then is. Otherwise the vertical bar is
  // measured according to whether the horizontal one will be needed, and the horizontal one is
  // measured last.
  if (FVertScrollBar->NeedsScrollBarVisible()) {
    FHorzScrollBar->Update(obAssumeShown);
    last = FVertScrollBar.get();
  } else {
    FVertScrollBar->Update(FHorzScrollBar->NeedsScrollBarVisible() ? obAssumeShown : obAssumeHidden);
    last = FHorzScrollBar.get();
  }
  last->Update(obAsShown);
}

void TScrollWinControl::AutoScrollInView(TControl* C) {
  // Nothing scrolls while the control or the child is loading.
  if (C && !C->IsLoading() && !IsLoading()) ScrollInView(C);
}

void TScrollWinControl::ScrollInView(TControl* C) {
  if (!C) return;
  const TPoint origin = ScreenToClient(C->ClientOrigin());
  const TRect inner = C->ClientRect();
  const std::int64_t hm = FHorzScrollBar->Margin(), vm = FVertScrollBar->Margin();
  // The child's client box in this control's client coordinates, widened by each bar's margin, and
  // computed in 64 bits.
  std::int64_t left = origin.x - hm, right = std::int64_t{origin.x} + inner.Right + hm;
  std::int64_t top = origin.y - vm, bottom = std::int64_t{origin.y} + inner.Bottom + vm;
  const TRect client = ClientRect();
  if (left < 0) {
    FHorzScrollBar->SetPosition(SaturateToInt32(FHorzScrollBar->Position() + left));
  } else if (right > client.Right) {
    // The right edge is capped at left plus the client width, so a child wider than the view shows
    // its left edge. For example, with client 300, left 250 and right 700, the cap is 550 and the
    // position grows by 250.
    right = std::min<std::int64_t>(right, left + client.Right);
    FHorzScrollBar->SetPosition(SaturateToInt32(FHorzScrollBar->Position() + right - client.Right));
  }
  if (top < 0) {
    FVertScrollBar->SetPosition(SaturateToInt32(FVertScrollBar->Position() + top));
  } else if (bottom > client.Bottom) {
    bottom = std::min<std::int64_t>(bottom, top + client.Bottom);
    FVertScrollBar->SetPosition(SaturateToInt32(FVertScrollBar->Position() + bottom - client.Bottom));
  }
}

void TScrollWinControl::ScaleScrollBars(int M, int D) {
  // Equal factors mean there is nothing to scale.
  if (M == D) return;
  // While loading, only ranges set explicitly (marked by SetRange) are rescaled. Otherwise both
  // are.
  if (!IsLoading()) {
    FHorzScrollBar->FScaled = true;
    FVertScrollBar->FScaled = true;
  }
  // Positions go back to 0 before the ranges change, so the content returns unscrolled.
  FHorzScrollBar->SetPosition(0);
  FVertScrollBar->SetPosition(0);
  if (!FAutoScroll) {
    // An auto range is recomputed from the children instead. For example, range 1000 with M 120
    // and D 96 becomes 1250.
    if (FHorzScrollBar->FScaled) FHorzScrollBar->SetRange(ScaleRange(FHorzScrollBar->FRange, M, D));
    if (FVertScrollBar->FScaled) FVertScrollBar->SetRange(ScaleRange(FVertScrollBar->FRange, M, D));
  }
  FHorzScrollBar->FScaled = false;
  FVertScrollBar->FScaled = false;
}

void TScrollWinControl::ChangeScale(int M, int D) {
  // The bars are rescaled before the base class scales the children.
  ScaleScrollBars(M, D);
  TWinControl::ChangeScale(M, D);
}

// Strips are kept normalised in device pixels.
void TScrollWinControl::SetNonScrollH(const TRect& R) { FNonScrollH = Ordered(R); }
void TScrollWinControl::SetNonScrollV(const TRect& R) { FNonScrollV = Ordered(R); }

void TScrollWinControl::CreateParams(vx::plat::TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // Removing these styles keeps a resize from repainting the whole window. TScrollBx puts them
  // back.
  Params.WindowClass.style &= ~(vx::plat::CS_HREDRAW | vx::plat::CS_VREDRAW);
}

void TScrollWinControl::AlignControls(TControl*, TRect&) {}

void TScrollWinControl::WMSize(TMessage& Message) {
  {
    // Auto range is suspended while the base class sizes, and resumes when this block ends. It is
    // not recomputed here.
    const CountUp suspended(FAutoRangeCount);
    TWinControl::WMSize(Message);
  }
  // The bar update is skipped when sizing happens inside UpdateScrollBars itself.
  if ((FHorzScrollBar->Visible() || FVertScrollBar->Visible()) && !State.Contains(bsUpdateScrollbars))
    CheckScrollRange();
}

void TScrollWinControl::ScrollMessageTo(TvxScrollBar& Bar, TMessage& Message, bool Horizontal) {
  const vx::plat::TWMScroll scroll(Message);
  // A scroll bar handle of 0 means the window's own bar. The bar handles it only while visible;
  // other cases go to the base handlers.
  if (scroll.ScrollBar == 0 && Bar.Visible()) {
    Bar.ScrollMessage(scroll);
    Message.Result = 0;
  } else if (Horizontal) {
    TWinControl::WMHScroll(Message);
  } else {
    TWinControl::WMVScroll(Message);
  }
}

void TScrollWinControl::WMHScroll(TMessage& Message) { ScrollMessageTo(*FHorzScrollBar, Message, true); }
void TScrollWinControl::WMVScroll(TMessage& Message) { ScrollMessageTo(*FVertScrollBar, Message, false); }

// ---------------------------------------------------------------------------
// TScrollBx
// ---------------------------------------------------------------------------

void TScrollBx::RegisterProperties(vx::plat::TPropertyRegistry<TScrollBx>& r) {
  vx::plat::PublishAlign(r);
  r.Bool("AutoScroll", &TScrollBx::AutoScroll, &TScrollBx::SetAutoScroll);
  // A border is the default.
  r.Enum("BorderStyle", &TScrollBx::BorderStyle, &TScrollBx::SetBorderStyle, {"bsNone", "bsSingle"}, bsSingle);
  vx::plat::PublishColor(r, vx::plat::clWindow);
  vx::plat::PublishEnabledVisible(r);
  r.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
  // ShowHint is stored only when it is not inherited from the parent.
  r.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false)
      .Stored([](const TScrollBx& c) { return !c.ParentShowHint(); });
  vx::plat::PublishEnterExit(r);
  vx::plat::PublishMouseEvents(r);
  r.Event("OnResize", &TControl::OnResize);
}

// The default style allows mouse capture and clicks, with a default size of 185 by 41.
TScrollBx::TScrollBx(vx::plat::TComponent* AOwner) : TScrollWinControl(AOwner) {
  FControlStyle = vx::plat::TControlStyle{vx::plat::csCaptureMouse, vx::plat::csClickEvents, vx::plat::csDoubleClicks};
  FWidth = 185;
  FHeight = 41;
}

void TScrollBx::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The border is a creation style, so the window has to be rebuilt.
  RecreateWnd();
}

void TScrollBx::Resize() {
  if (OnResize) OnResize(this);
}

void TScrollBx::CreateParams(vx::plat::TCreateParams& Params) {
  TScrollWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.Style |= vx::plat::WS_BORDER;
  Params.WindowClass.style |= vx::plat::CS_HREDRAW | vx::plat::CS_VREDRAW;
}

void TScrollBx::WMSize(TMessage& Message) {
  TScrollWinControl::WMSize(Message);
  // OnResize is not fired while loading.
  if (!IsLoading()) Resize();
}

void TScrollBx::WMNCHitTest(TMessage& Message) { DefaultHandler(Message); }

void TScrollBx::CMCtl3DChanged(TMessage& Message) {
  // With new-style controls, the single border depends on the 3D setting, so the window is
  // rebuilt.
  if (vx::plat::NewStyleControls() && FBorderStyle == bsSingle) RecreateWnd();
  TScrollWinControl::CMCtl3DChanged(Message);
}

// ---------------------------------------------------------------------------
// TScrollPaint
// ---------------------------------------------------------------------------

TScrollPaint::TScrollPaint(vx::plat::TComponent* AOwner)
    : TScrollBx(AOwner), FCanvas(std::make_unique<vx::plat::TControlCanvas>()) {
  // The canvas draws on this control. The destructor unbinds it again.
  FCanvas->SetControl(this);
}

TScrollPaint::~TScrollPaint() { FCanvas->SetControl(nullptr); }

void TScrollPaint::PaintWindow(vx::plat::HDC DC) {
  // Any DC the canvas held is released. The canvas is then bound to the paint DC for as long as
  // Paint runs.
  FCanvas->FreeHandle();
  const vx::plat::TCanvasBinding binding(*FCanvas, DC);
  Paint();
}

void TScrollPaint::WMPaint(TMessage& Message) { TScrollBx::WMPaint(Message); }

void TScrollPaint::MouseDown(vx::plat::TMouseButton Button, vx::plat::TShiftState Shift, int X, int Y) {
  TScrollBx::MouseDown(Button, Shift, X, Y);
}

TRect TScrollPaint::ToLogical(const std::optional<TRect>& Strip) {
  // Without a strip, the result is an empty rectangle.
  if (!Strip) return TRect{};
  TPoint corners[2] = {{Strip->Left, Strip->Top}, {Strip->Right, Strip->Bottom}};
  // The conversion uses the canvas DC's current mapping, so the result depends on the mapping in
  // place at the call. It is normalised because inverted axes swap the corners.
  vx::plat::DPtoLP(FCanvas->GetHandle(), corners, 2);
  return Ordered(TRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
}

TRect TScrollPaint::ToDevice(const TRect& R) {
  TPoint corners[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
  vx::plat::LPtoDP(FCanvas->GetHandle(), corners, 2);
  return TRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

TRect TScrollPaint::GetNonScrollH_Log() { return ToLogical(FNonScrollH); }
// ToDevice does not normalise; SetNonScrollH orders the rectangle before storing it.
void TScrollPaint::SetNonScrollH_Log(const TRect& R) { SetNonScrollH(ToDevice(R)); }
TRect TScrollPaint::GetNonScrollV_Log() { return ToLogical(FNonScrollV); }
void TScrollPaint::SetNonScrollV_Log(const TRect& R) { SetNonScrollV(ToDevice(R)); }

}  // namespace vx
