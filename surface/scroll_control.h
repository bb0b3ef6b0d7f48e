// The scrolling window control the draw box derives from: a bordered child
// window whose horizontal and vertical window scroll bars it manages itself
// (TvxScrollBar holds each bar's range, position and step), a canvas with a
// paint hook (TScrollPaint), and optional non-scrolling strips that stay in
// place while the rest of the window scrolls (the rulers keep theirs).
//
// Three classes build on each other:
//   TScrollWinControl  scroll bars, box state, scrolling the window contents
//   TScrollBx          border, default size, resize event, published settings
//   TScrollPaint       canvas, Paint, non-scrolling strips in logical units
//
// Ranges and positions are device pixels: Range is the scrollable extent,
// Position the offset of the view. Both are 32-bit end to end: the thumb
// positions of scroll messages are read from the message's full 32-bit
// position (never a 16-bit half), so a range above 32767 pixels is reachable
// by dragging the thumb.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "platform/controls/control.h"
#include "platform/controls/control_canvas.h"
#include "platform/core/persistent.h"
#include "platform/core/properties.h"
#include "platform/core/set.h"
#include "platform/core/types.h"

namespace vx {

// One flag of a box's State (an in-memory set, never stored).
enum TBoxStateItem : std::uint8_t {
  bsNewRange,          // the scroll range must be recomputed (the draw box clears it)
  bsOwnDataMod,        // the draw box created its store itself and frees it
  bsHScrolling,        // the contents moved horizontally since the last paint
  bsVScrolling,        // the contents moved vertically since the last paint
  bsUpdateScrollbars,  // UpdateScrollBars is running (guards against re-entry)
  bsToolScroll,        // a tool is scrolling automatically; mouse input is ignored
};
// The state flags of a box: a 16-bit set.
using TBoxState = vx::plat::TSet<TBoxStateItem, std::uint16_t, bsToolScroll>;
static_assert(sizeof(TBoxState) == 2);

// Sets one box state flag for the lifetime of the guard and removes it on
// every path, exceptions included.
class TBoxStateGuard {
public:
  TBoxStateGuard(TBoxState& State, TBoxStateItem Flag) : FState(State), FFlag(Flag) { FState += FFlag; }
  ~TBoxStateGuard() { FState -= FFlag; }
  TBoxStateGuard(const TBoxStateGuard&) = delete;
  TBoxStateGuard& operator=(const TBoxStateGuard&) = delete;

private:
  TBoxState& FState;
  TBoxStateItem FFlag;
};


// Which window scroll bar a TvxScrollBar drives. One byte.
enum TScrollBarKind : std::uint8_t { sbHorizontal, sbVertical };

// Whether a box has a one-pixel frame. The ordinals are stored in forms.
enum TBorderStyle : std::uint8_t { bsNone, bsSingle };

// How the visible extent along a bar treats the other bar.
enum TOtherBar : std::uint8_t {
  obAsShown,       // the client size as it is now
  obAssumeShown,   // as if the other bar were shown (its thickness taken off when it is hidden)
  obAssumeHidden,  // as if the other bar were hidden (its thickness given back when it is shown)
};

class TScrollWinControl;

// The settings of one scroll bar of a TScrollWinControl (published as the
// nested HorzScrollBar / VertScrollBar objects of the control).
class TvxScrollBar : public vx::plat::TPersistent {
  VX_DECLARE_CLASS(TvxScrollBar)
public:
  // Publishes Increment (8), Margin (0), Range (0; stored only while the
  // control's automatic range is off), Position (0), Tracking (false) and
  // Visible (true).
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxScrollBar>& r);

  // A visible bar of Control (not owned) with a line step of 8 pixels.
  TvxScrollBar(TScrollWinControl* Control, TScrollBarKind Kind);
  TvxScrollBar(const TvxScrollBar&) = delete;
  TvxScrollBar& operator=(const TvxScrollBar&) = delete;

  // From another TvxScrollBar: visibility, range (which turns the control's
  // automatic range off), position and increment. Other sources raise the
  // conversion error.
  void Assign(const vx::plat::TPersistent* Source) override;

  TScrollWinControl* Control() const { return FControl; }
  TScrollBarKind Kind() const { return FKind; }

  // Pixels one arrow click scrolls; values below 1 become 1.
  std::int32_t Increment() const { return FIncrement; }
  void SetIncrement(std::int32_t Value);
  // The view's offset in pixels. Setting it clamps to 0..CalcRange and scrolls
  // the window contents by the difference (unchecked while the control is
  // read from a form). Reaching 0 drops an enlarged Range back to DataRange.
  std::int32_t Position() const { return FPosition; }
  void SetPosition(std::int32_t Value);
  // The scrollable extent in pixels. Setting it turns the control's automatic
  // range off; values below 1 make range and position 0.
  std::int32_t Range() const { return FRange; }
  void SetRange(std::int32_t Value);
  // The extent last set through SetRange / DoSetRange; Range returns to it
  // whenever the position becomes 0.
  std::int32_t DataRange() const { return FDataRange; }
  // The largest position: Range less the visible extent, at least 0 (0 while
  // the bar is invisible). Recomputed by every scroll-bar update.
  std::int32_t CalcRange() const { return FCalcRange; }
  // Extra pixels added to an automatically computed range.
  std::uint16_t Margin() const { return FMargin; }
  void SetMargin(std::uint16_t Value) { FMargin = Value; }
  // Whether the bar may be shown; changing it rechecks the control's range.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // True: the view follows the thumb while it is dragged; false: only when
  // it is let go.
  bool Tracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }

  // Range and position 0, without touching the window.
  void NoRange();
  // The position while the bar is visible, else 0.
  std::int32_t GetScrollPos() const;
  // The visible extent along the bar (client width or height) with the other
  // bar treated as Other says; never negative.
  std::int32_t ControlSize(TOtherBar Other) const;
  // Whether the range needs the bar: a range wider than the view, or a view
  // scrolled away from 0.
  bool NeedsScrollBarVisible() const;
  // Sets range and data range (below 1: both 0 and position 0), then the
  // control's UpdateScrollBars. Unlike SetRange it keeps the automatic range.
  void DoSetRange(std::int32_t Value);
  // Recomputes CalcRange with the visible extent for Other and hands range,
  // page and position to the window's scroll bar (which shows or hides it).
  void Update(TOtherBar Other);
  // Acts on a scroll message of the window's own bar: line and page steps,
  // thumb position (always) and thumb track (only while Tracking), top, bottom.
  void ScrollMessage(const vx::plat::TWMScroll& Msg);
  // While the control's automatic range is on: the range that holds every
  // visible non-aligned child control (right- or bottom-aligned ones add their
  // size), plus Margin.
  void CalcAutoRange();

private:
  friend class TScrollWinControl;

  TScrollWinControl* FControl;
  std::int32_t FIncrement = 8;
  std::int32_t FPosition = 0;
  std::int32_t FRange = 0;
  std::int32_t FDataRange = 0;
  std::int32_t FCalcRange = 0;
  TScrollBarKind FKind;
  std::uint16_t FMargin = 0;
  bool FVisible = true;
  bool FTracking = false;
  bool FScaled = false;  // the range was set explicitly and scales with the control
};

// A windowed control with two managed scroll bars. Scrolling moves the window
// contents (ScrollWindow) and the non-aligned child controls; the areas
// uncovered are repainted. The draw box replaces CheckScrollRange with a range
// computed from the drawing.
class TScrollWinControl : public vx::plat::TWinControl {
  VX_DECLARE_CLASS(TScrollWinControl)
public:
  // Publishes HorzScrollBar and VertScrollBar.
  static void RegisterProperties(vx::plat::TPropertyRegistry<TScrollWinControl>& r);

  // Both bars visible with no range; the automatic range is on.
  explicit TScrollWinControl(vx::plat::TComponent* AOwner);
  ~TScrollWinControl() override;

  TvxScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  // Copies Value's settings (Assign); the bar object stays the control's.
  void SetHorzScrollBar(const TvxScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TvxScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(const TvxScrollBar* Value) { FVertScrollBar->Assign(Value); }

  // Whether the ranges follow the child controls (true after construction;
  // setting a bar's Range turns it off). Turning it off sets both ranges to
  // 0; turning it on computes them.
  bool AutoScrollRange() const { return FAutoScroll; }
  void SetAutoScrollRange(bool Value);
  // Nested suspension of the automatic range; the last EnableAutoRange
  // recomputes it when either bar is visible.
  void DisableAutoRange() { ++FAutoRangeCount; }
  void EnableAutoRange();
  // Both bars' CalcAutoRange, horizontal first, unless suspended.
  void CalcAutoRange();

  // Moves the window contents by (DX, DY) pixels (positive: to the right /
  // down), leaving out the non-scrolling strip of each axis that moves, and
  // moves the non-aligned child controls along. The pixels only move while
  // the window exists and is shown; bsHScrolling / bsVScrolling record it.
  void ScrollBy(std::int32_t DX, std::int32_t DY);
  // Sets both ranges to Size and both positions to |Pos| directly (the data
  // ranges stay), then UpdateScrollBars. The draw box sets its view with it.
  void SyncScrollbars(vx::plat::TSize Size, vx::plat::TPoint Pos);
  // SyncScrollbars whose ranges also become the data ranges, the ranges the
  // bars fall back to at position 0 (the draw box's range check: a range
  // computed from the drawing must survive a return to the start).
  void SyncDataRanges(vx::plat::TSize Size, vx::plat::TPoint Pos);
  // Recomputes what the scroll bars show; the draw box overrides it.
  virtual void CheckScrollRange();
  // Hands both bars to the window so that each is shown exactly when needed,
  // taking into account that one bar's showing narrows the other's view.
  // Nothing before the window exists or while it runs already.
  void UpdateScrollBars();
  // ScrollInView(C) unless C is nil or C or this control is loading.
  void AutoScrollInView(vx::plat::TControl* C);
  // Scrolls so that C's client area, widened by the bars' margins, is in
  // view (its left/top edge first when it does not fit).
  void ScrollInView(vx::plat::TControl* C);
  // Scales the bars' explicit ranges (positions go to 0), then the control.
  void ChangeScale(int M, int D) override;

  // The box state flags (see TBoxStateItem).
  TBoxState State;

  // The non-scrolling strips in device pixels (corners ordered); empty when
  // unset. The horizontal one stays put while the contents scroll
  // horizontally, the vertical one while they scroll vertically.
  std::optional<vx::plat::TRect> NonScrollH() const { return FNonScrollH; }
  std::optional<vx::plat::TRect> NonScrollV() const { return FNonScrollV; }
  void SetNonScrollH(const vx::plat::TRect& R);
  void SetNonScrollV(const vx::plat::TRect& R);

protected:
  friend class TvxScrollBar;

  // Takes CS_HREDRAW and CS_VREDRAW away: scrolling windows repaint only
  // what a resize uncovers.
  void CreateParams(vx::plat::TCreateParams& Params) override;
  // Child controls are never aligned here.
  void AlignControls(vx::plat::TControl* AControl, vx::plat::TRect& Rect) override;
  // The platform's size handling with the automatic range suspended, then
  // CheckScrollRange when a bar is visible (not while bars are updated).
  void WMSize(vx::plat::TMessage& Message) override;
  // Messages of the window's own bars go to the bar while it is visible.
  void WMHScroll(vx::plat::TMessage& Message) override;
  void WMVScroll(vx::plat::TMessage& Message) override;
  // From ChangeScale: explicit ranges scale by M / D (rounded halves away
  // from zero), positions go to 0.
  void ScaleScrollBars(int M, int D);

  std::unique_ptr<TvxScrollBar> FHorzScrollBar;
  std::unique_ptr<TvxScrollBar> FVertScrollBar;
  bool FAutoScroll = true;
  std::int32_t FAutoRangeCount = 0;
  std::optional<vx::plat::TRect> FNonScrollH;
  std::optional<vx::plat::TRect> FNonScrollV;

private:
  void ScrollMessageTo(TvxScrollBar& Bar, vx::plat::TMessage& Message, bool Horizontal);
  void MoveChildControls(std::int32_t DX, std::int32_t DY);
};

// A scrolling control with a border, a default size of 185 x 41 and a resize
// event; publishes the settings a host form stores.
class TScrollBx : public TScrollWinControl {
  VX_DECLARE_CLASS(TScrollBx)
public:
  // Publishes Align, AutoScroll, BorderStyle (bsSingle), Color, ParentColor,
  // Enabled, Visible, ParentShowHint, ShowHint, OnEnter, OnExit, OnMouseDown,
  // OnMouseMove, OnMouseUp and OnResize.
  static void RegisterProperties(vx::plat::TPropertyRegistry<TScrollBx>& r);

  explicit TScrollBx(vx::plat::TComponent* AOwner);

  // bsSingle draws a one-pixel frame; changing it recreates the window.
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Whether tools may scroll the view while they drag near an edge (the draw
  // box also recomputes its range only while it is on). Not the automatic
  // child-control range (see AutoScrollRange).
  bool AutoScroll() const { return FAutoScrl; }
  void SetAutoScroll(bool Value) { FAutoScrl = Value; }

  // Fires OnResize (Sender = this control).
  void Resize() override;

protected:
  // Adds WS_BORDER for bsSingle, and CS_HREDRAW | CS_VREDRAW: a resized box
  // repaints whole.
  void CreateParams(vx::plat::TCreateParams& Params) override;
  // The scrolling control's size handling, then Resize unless loading.
  void WMSize(vx::plat::TMessage& Message) override;
  // Answered by the default window handling (borders and bars are not client).
  void WMNCHitTest(vx::plat::TMessage& Message) override;
  // A single border is drawn anew in the new look: the window is recreated.
  void CMCtl3DChanged(vx::plat::TMessage& Message) override;

  TBorderStyle FBorderStyle = bsSingle;
  bool FAutoScrl = false;
};

// A scrolling box that paints itself on its canvas, with non-scrolling
// strips given in the canvas's logical coordinates.
class TScrollPaint : public TScrollBx {
  VX_DECLARE_CLASS(TScrollPaint)
public:
  explicit TScrollPaint(vx::plat::TComponent* AOwner);
  ~TScrollPaint() override;

  // The canvas bound to this control: the paint context during Paint, else
  // the control's context acquired on demand (through GetDeviceContext, so a
  // descendant's mapping applies).
  vx::plat::TCanvas& Canvas() { return *FCanvas; }

  // The horizontal strip converted to logical coordinates with the canvas's
  // current mapping, corners ordered; (0, 0, 0, 0) when there is none.
  vx::plat::TRect GetNonScrollH_Log();
  // Stores R (logical) as the horizontal strip, converted to device pixels
  // with the canvas's current mapping.
  void SetNonScrollH_Log(const vx::plat::TRect& R);
  vx::plat::TRect GetNonScrollV_Log();
  void SetNonScrollV_Log(const vx::plat::TRect& R);

  // The platform's mouse-down handling (fires OnMouseDown).
  void MouseDown(vx::plat::TMouseButton Button, vx::plat::TShiftState Shift, int X, int Y) override;

protected:
  // Draws the control; the canvas is clipped to what needs painting. Nothing here.
  virtual void Paint() {}
  // Binds the canvas to DC around Paint, releasing it whatever Paint throws.
  void PaintWindow(vx::plat::HDC DC) override;
  // The platform's paint handling (ending in PaintWindow); a hook for descendants.
  void WMPaint(vx::plat::TMessage& Message) override;

private:
  vx::plat::TRect ToLogical(const std::optional<vx::plat::TRect>& Strip);
  vx::plat::TRect ToDevice(const vx::plat::TRect& R);

  std::unique_ptr<vx::plat::TControlCanvas> FCanvas;
};

}  // namespace vx
