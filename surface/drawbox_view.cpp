// The draw box's view: scroll ranges that follow the drawing, scroll steps
// and scrolling to a point, free room beyond the drawing, scale changes and
// fitting, and the automatic scrolling of a tool that drags near an edge.
//
// On each axis the bar's position equals the mapping's home origin less its
// current origin (FVPHome - FVPOrg); every operation here keeps it so. All
// pixel arithmetic is done in 64 bits and clamped to Int32 at the end.
#include <cstdlib>

#include "foundation/int32_math.h"
#include "platform/controls/messages.h"
#include "platform/controls/winuser.h"
#include "store/datamod.h"
#include "surface/drawbox.h"
#include "surface/drawbox_private.h"
#include "tools/mousetool.h"

namespace vx {

using vx::plat::TMessage;
using vx::plat::TObject;
using vx::plat::TPoint;
using vx::plat::TRect;
using vx::plat::TSize;

namespace {

// The component of a point or size along a bar.
std::int32_t& Along(TPoint& P, TScrollBarKind Kind) { return Kind == sbHorizontal ? P.x : P.y; }
std::int32_t& Along(TSize& S, TScrollBarKind Kind) { return Kind == sbHorizontal ? S.cx : S.cy; }

// Puts a bar's increment back at scope end.
class KeptIncrement {
public:
  explicit KeptIncrement(TvxScrollBar& Bar) : FBar(Bar), FIncrement(Bar.Increment()) {}
  ~KeptIncrement() { FBar.SetIncrement(FIncrement); }
  KeptIncrement(const KeptIncrement&) = delete;
  KeptIncrement& operator=(const KeptIncrement&) = delete;

private:
  TvxScrollBar& FBar;
  std::int32_t FIncrement;
};

}  // namespace

// --- the scroll range -------------------------------------------------------------------

void TCustomDrawBox::CheckScrollRange() {
  TScaleSetting& map = *FScaleSetting;
  if (map.State.Contains(scMovingObjects)) {
    // The range stays while objects are dragged; bsNewRange keeps the
    // recomputation pending until they are dropped.
    if (FDataModule) FDataModule->InitLimits();
    return;
  }
  if (FDataModule && !FDataModule->Empty() && !State.Contains(bsUpdateScrollbars) && AutoScroll()) {
    const TLimRec limits = FDataModule->GetLimits();
    if (limits.Xmin > limits.Xmax || limits.Ymin > limits.Ymax) {
      // The store renews its limits at the next paint (which checks the
      // range again); its placeholders are no drawing to scroll over.
      State.Include(bsNewRange);
      return;
    }
    detail::ResetWindowOrigin(&Canvas());
    TSize size{0, 0};
    TPoint pos{0, 0};
    TPoint home = map.GetVPHome();
    const TPoint org = map.GetVPOrg();
    for (TvxScrollBar* bar : {HorzScrollBar(), VertScrollBar()}) {
      if (!bar->Visible()) continue;
      const TScrollBarKind kind = bar->Kind();
      Along(size, kind) = AxisRange(kind, Along(home, kind));
      Along(pos, kind) = SaturateToInt32(std::int64_t{Along(home, kind)} - (kind == sbHorizontal ? org.x : org.y));
    }
    map.SetVPHome(home);
    SyncDataRanges(size, pos);
  }
  State.Exclude(bsNewRange);
}

std::int32_t TCustomDrawBox::AxisRange(TScrollBarKind Kind, std::int32_t& Home) {
  const TScaleSetting& map = *FScaleSetting;
  const bool horz = Kind == sbHorizontal;
  const std::int64_t blank = map.GetBlankZone() >= 1 ? map.MMToPix(map.GetBlankZone()) : 0;
  const std::int32_t minLog = horz ? FDataModule->GetminX() : FDataModule->GetminY();
  const std::int32_t maxLog = horz ? FDataModule->GetMaxX() : FDataModule->GetmaxY();
  // Device positions relative to the home origin; a right or bottom origin
  // runs the axis the other way.
  std::int64_t lo = 0, hi = 0;
  if (horz ? map.GetRightOrigin() : map.GetBottomOrigin()) {
    lo = -std::int64_t{map.LogToPix(maxLog)} - blank;
    hi = -std::int64_t{map.LogToPix(minLog)} + blank;
  } else {
    lo = std::int64_t{map.LogToPix(minLog)} - blank;
    hi = std::int64_t{map.LogToPix(maxLog)} + blank;
  }
  // The current view stays inside the range.
  const std::int64_t org = horz ? map.GetVPOrgX() : map.GetVPOrgY();
  const std::int64_t client = horz ? ClientWidth() : ClientHeight();
  hi = std::max(hi, client - org);
  lo = std::min(lo, -org);
  if (FScrollAnchor) {
    const std::int64_t a = std::int64_t{map.LogToPix(horz ? FAnchor.x : FAnchor.y)} *
                           (horz ? map.GetDirHorz() : map.GetDirVert());
    hi = std::max(hi, a);
    lo = std::min(lo, a);
  }
  Home = SaturateToInt32(-lo);
  return SaturateToInt32(hi - lo);
}

void TCustomDrawBox::ScaleChanged(TObject*) {
  State.Include(bsNewRange);
  if (OnScaleChange) OnScaleChange(this);
}

// --- scroll messages ------------------------------------------------------------------------

void TCustomDrawBox::WMHScroll(TMessage& Message) {
  TScrollPaint::WMHScroll(Message);
  if (HorzScrollBar()->Visible())
    FScaleSetting->SetVPOrgX(SaturateToInt32(std::int64_t{FScaleSetting->GetVPHomeX()} - HorzScrollBar()->Position()));
}

void TCustomDrawBox::WMVScroll(TMessage& Message) {
  TScrollPaint::WMVScroll(Message);
  if (VertScrollBar()->Visible())
    FScaleSetting->SetVPOrgY(SaturateToInt32(std::int64_t{FScaleSetting->GetVPHomeY()} - VertScrollBar()->Position()));
}

// --- scroll steps -----------------------------------------------------------------------------

void TCustomDrawBox::LeftScroll() { ScrollBack(*HorzScrollBar()); }
void TCustomDrawBox::TopScroll() { ScrollBack(*VertScrollBar()); }
void TCustomDrawBox::RightScroll() { ScrollForward(*HorzScrollBar()); }
void TCustomDrawBox::BottomScroll() { ScrollForward(*VertScrollBar()); }

void TCustomDrawBox::ScrollBack(TvxScrollBar& Bar) {
  const TScrollBarKind kind = Bar.Kind();
  std::int32_t rest = Bar.Increment();
  if (Bar.Visible() && Bar.Position() > 0) {
    // As if the bar itself had sent a line step: the bar moves the pixels
    // and the origin follows it (WMHScroll / WMVScroll).
    const std::int32_t before = Bar.Position();
    Perform(kind == sbHorizontal ? vx::plat::WM_HSCROLL : vx::plat::WM_VSCROLL,
            vx::plat::MakeScrollWParam(vx::plat::SB_LINEUP, 0), 0);
    rest = SaturateToInt32(std::int64_t{rest} - (before - Bar.Position()));
    // A step longer than the position left goes on beyond the start below,
    // so that the step (and ScrollTo) moves its whole length.
    if (rest <= 0) return;
  }
  TScaleSetting& map = *FScaleSetting;
  TPoint org = map.GetVPOrg();
  Along(org, kind) = SaturateToInt32(std::int64_t{Along(org, kind)} + rest);
  map.SetVPOrg(org);
  if (Bar.Visible()) {
    // At the start of the range: the range grows on this side, the view
    // stays at its start.
    TPoint home = map.GetVPHome();
    Along(home, kind) = Along(org, kind);
    map.SetVPHome(home);
    Bar.SetRange(SaturateToInt32(std::int64_t{Bar.Range()} + rest));
  }
  if (kind == sbHorizontal)
    ScrollBy(rest, 0);
  else
    ScrollBy(0, rest);
}

void TCustomDrawBox::ScrollForward(TvxScrollBar& Bar) {
  const TScrollBarKind kind = Bar.Kind();
  const std::int32_t inc = Bar.Increment();
  TScaleSetting& map = *FScaleSetting;
  TPoint org = map.GetVPOrg();
  Along(org, kind) = SaturateToInt32(std::int64_t{Along(org, kind)} - inc);
  map.SetVPOrg(org);
  if (kind == sbHorizontal)
    ScrollBy(-inc, 0);
  else
    ScrollBy(0, -inc);
  if (!Bar.Visible()) return;
  TPoint home = map.GetVPHome();
  const std::int64_t x = std::int64_t{Along(home, kind)} - Along(org, kind);
  const std::int64_t client = kind == sbHorizontal ? ClientWidth() : ClientHeight();
  TSize size{HorzScrollBar()->Range(), VertScrollBar()->Range()};
  TPoint pos{HorzScrollBar()->Position(), VertScrollBar()->Position()};
  // Past the end of the range the range grows with the view.
  if (x > std::int64_t{Bar.Range()} - client) Along(size, kind) = SaturateToInt32(x + client);
  Along(pos, kind) = SaturateToInt32(x);
  SyncScrollbars(size, pos);
}

// --- scrolling to a point -----------------------------------------------------------------------

void TCustomDrawBox::ScrollTo(TPoint P, TOrigin Origin) {
  const TRect r = ClientRect();
  std::int64_t x = r.Left, y = r.Top;
  switch (Origin) {
    case LeftTop: break;
    case LeftBottom: y = r.Bottom; break;
    case RightTop: x = r.Right; break;
    case RightBottom:
      x = r.Right;
      y = r.Bottom;
      break;
    case Center:
      // Integer halves toward zero.
      x = (std::int64_t{r.Right} + r.Left) / 2;
      y = (std::int64_t{r.Bottom} + r.Top) / 2;
      break;
  }
  ScrollAlong(*HorzScrollBar(), P.x - x);
  ScrollAlong(*VertScrollBar(), P.y - y);
}

void TCustomDrawBox::ScrollAlong(TvxScrollBar& Bar, std::int64_t Delta) {
  if (Delta == 0) return;
  // One step of the whole distance: the increment is 32-bit, so there is no
  // 32767-pixel limit per call.
  const KeptIncrement kept(Bar);
  Bar.SetIncrement(SaturateToInt32(std::llabs(Delta)));
  if (Delta < 0)
    ScrollBack(Bar);
  else
    ScrollForward(Bar);
}

void TCustomDrawBox::ScrollTo_Log(TCoordPnt P, TOrigin Origin) { ScrollTo(LogToDevice(P), Origin); }

// --- free room -----------------------------------------------------------------------------------

void TCustomDrawBox::GetSpace(std::int32_t N, TSpaceDir Dir) {
  if (N < 1) return;
  TScaleSetting& map = *FScaleSetting;
  TvxScrollBar& bar = (Dir == dirLeft || Dir == dirRight) ? *HorzScrollBar() : *VertScrollBar();
  const TScrollBarKind kind = bar.Kind();
  if (Dir == dirLeft || Dir == dirTop) {
    bar.SetPosition(0);
    // The view goes to the start of the new room (position 0 = home - origin).
    TPoint home = map.GetVPHome(), org = map.GetVPOrg();
    Along(home, kind) = SaturateToInt32(std::int64_t{Along(home, kind)} + N);
    Along(org, kind) = Along(home, kind);
    map.SetVPHome(home);
    map.SetVPOrg(org);
    State.Include(bsNewRange);
  } else {
    bar.SetRange(SaturateToInt32(std::int64_t{bar.Range()} + N));
    bar.SetPosition(bar.Range());  // clamped to the largest position
    TPoint org = map.GetVPOrg();
    Along(org, kind) = SaturateToInt32(std::int64_t{kind == sbHorizontal ? map.GetVPHomeX() : map.GetVPHomeY()} -
                                    bar.Position());
    map.SetVPOrg(org);
  }
  if (HandleAllocated()) InvalidateRect(ClientRect(), vx::plat::emErase);
}

// --- scale -----------------------------------------------------------------------------------------

void TCustomDrawBox::SetScale(double V) {
  if (V <= 0) {
    HideScrollBars();
    if (FDataModule) FScaleSetting->SetFullScreen(*FDataModule, *this);
  } else {
    FScaleSetting->SetScale(V);
    if (FScaleSetting->State.Contains(scChanged)) State.Include(bsNewRange);
  }
  if (FDataModule) FDataModule->UnmarkAll();
  if (HandleAllocated()) InvalidateRect(ClientRect(), vx::plat::emErase);
}

void TCustomDrawBox::HideScrollBars() {
  HorzScrollBar()->NoRange();
  VertScrollBar()->NoRange();
  // The bars' largest positions follow the empty ranges.
  UpdateScrollBars();
  if (HandleAllocated()) vx::plat::ShowScrollBar(Handle(), vx::plat::SB_BOTH, vx::plat::FALSE);
}

// --- automatic scrolling ------------------------------------------------------------------------

bool TCustomDrawBox::LeftCondition(TPoint P) const { return P.x < 2; }
bool TCustomDrawBox::RightCondition(TPoint P) const { return P.x > ClientRect().Right - 3; }
bool TCustomDrawBox::TopCondition(TPoint P) const { return P.y < 2; }
bool TCustomDrawBox::BottomCondition(TPoint P) const { return P.y > ClientRect().Bottom - 3; }

void TCustomDrawBox::doToolScroll(TPoint P) {
  struct Band {
    bool (TCustomDrawBox::*Holds)(TPoint) const;
    void (TCustomDrawBox::*Step)();
  };
  static constexpr Band kBands[] = {
      {&TCustomDrawBox::LeftCondition, &TCustomDrawBox::LeftScroll},
      {&TCustomDrawBox::RightCondition, &TCustomDrawBox::RightScroll},
      {&TCustomDrawBox::TopCondition, &TCustomDrawBox::TopScroll},
      {&TCustomDrawBox::BottomCondition, &TCustomDrawBox::BottomScroll},
  };
  const Band* band = nullptr;
  for (const Band& b : kBands)
    if ((this->*b.Holds)(P)) {
      band = &b;
      break;
    }
  if (!band) return;

  std::uint32_t last = vx::plat::GetTickCount();
  const TBoxStateGuard scrolling(State, bsToolScroll);
  while ((this->*band->Holds)(P) && FTool && FTool->ToolState.Contains(tsCanScroll) &&
         !ComponentState().Contains(vx::plat::csDestroying)) {
    const std::uint32_t now = vx::plat::GetTickCount();
    if (now - last > AutoScrollTime) {
      last = now;
      FTool->Scroll(TScrollProc(this, band->Step), DeviceToLog(P));
      detail::ResetWindowOrigin(&Canvas());
    }
    TPoint cursor{};
    vx::plat::GetCursorPos(&cursor);
    P = ScreenToClient(cursor);
  }
}

void TCustomDrawBox::SetClipping(bool On) {
  if (!On) {
    vx::plat::ClipCursor(nullptr);
    return;
  }
  const TRect client = ClientRect();
  const TPoint topLeft = ClientToScreen(TPoint{client.Left, client.Top});
  const TPoint bottomRight = ClientToScreen(TPoint{client.Right - 1, client.Bottom - 1});
  const vx::plat::RECT confine{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  vx::plat::ClipCursor(&confine);
}

void TCustomDrawBox::Resize() {
  TScrollPaint::Resize();
  if (FTool && FTool->ToolState.Contains(tsCanScroll)) SetClipping(true);
}

}  // namespace vx
