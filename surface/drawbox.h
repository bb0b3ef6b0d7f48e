// TCustomDrawBox / TvxDrawbox: the visible drawing surface. It binds one
// store, owns its mapping (TScaleSetting), grid and shadow settings, paints
// every visible object inside the area to repaint, and hands every mouse and
// key event, in logical coordinates, to the one active tool.
//
// Every entry point (paint, mouse, key, MoveObjects) points ActScaleSet at
// this box's mapping first, so several boxes on one form each draw and
// hit-test with their own.
//
// The box scrolls through its base, the scrolling control: the view
// operations (drawbox_view.cpp) couple the two scroll bars to the mapping so
// that on each axis the bar's position always equals the home viewport
// origin less the current one (FVPHome - FVPOrg). Positions, ranges and
// steps are 32-bit throughout (no 16-bit thumb positions), so a large
// drawing scrolls fully by dragging the thumb, and ScrollTo moves any
// distance in one call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/vxtypes.h"
#include "platform/core/events.h"
#include "platform/core/properties.h"
#include "store/application.h"
#include "surface/grid.h"
#include "surface/scale_setting.h"
#include "surface/scroll_control.h"
#include "surface/shadows.h"

namespace vx {

class TvxDataMod;
class TMouseTool;
class TvxCreator;

// The side on which GetSpace adds free room.
enum TSpaceDir : std::uint8_t { dirLeft, dirTop, dirRight, dirBottom };

// The draw box: a scrolling, self-painting control whose box state (State,
// inherited) tracks pending range checks, its own store and tool scrolling.
class TCustomDrawBox : public TScrollPaint {
  VX_DECLARE_CLASS(TCustomDrawBox)
public:
  // Publishes nothing beyond the control's bounds; TvxDrawbox publishes the rest.
  static void RegisterProperties(vx::plat::TPropertyRegistry<TCustomDrawBox>& r);
  // Creates the mapping on the box's canvas (scDesigning while designed),
  // the grid and the shadow settings; the mark colour is red.
  explicit TCustomDrawBox(vx::plat::TComponent* AOwner);
  // Frees its own store and own objects, clears ActScaleSet when it names
  // this box's mapping and releases any cursor confinement.
  ~TCustomDrawBox() override;
  // At run time: initialises the mapping, registers the native clipboard
  // format, installs an own store when none (or a non-empty one) is bound,
  // makes its mapping active and inits the tools. Initializing becomes true.
  void Loaded() override;

  // --- parts ---------------------------------------------------------------------
  TScaleSetting* ScaleSetting() const { return FScaleSetting.get(); }
  TvxGrid* Grid() const { return FGrid.get(); }
  TShadows* Shadows() const { return FShadows.get(); }
  // The host application's identity written into drawing files.
  TvxApplication* App() const { return FApplication.get(); }
  // The bound store (nullptr when none).
  TvxDataMod* DataModule() const { return FDataModule; }
  // Binds a store (not owned; the box forgets it when it is freed).
  void SetDataModule(TvxDataMod* Value);
  // The active tool, nullptr when none; tools set it when they activate.
  TMouseTool* Tool() const { return FTool; }
  void SetTool(TMouseTool* Value) { FTool = Value; }
  // The object the active tool found under the mouse (stores reset it).
  TvxObject* MouseFnd() const { return FMouseFnd; }
  void SetMouseFnd(TvxObject* Value) { FMouseFnd = Value; }
  // The colour objects draw their marks in (red when new).
  vx::plat::TColor MarkPenColor() const { return FclMarkPen; }
  void SetMarkPenColor(vx::plat::TColor Value) { FclMarkPen = Value; }
  // Whether the scroll range always includes Anchor (logical).
  bool ScrollAnchor() const { return FScrollAnchor; }
  void SetScrollAnchor(bool Value) { FScrollAnchor = Value; }
  TCoordPnt Anchor() const { return FAnchor; }
  void SetAnchor(TCoordPnt Value) { FAnchor = Value; }
  // True from run-time loading until the first paint.
  bool Initializing = false;

  // --- tools ----------------------------------------------------------------------
  // Runs Action on every TMouseTool of the owner bound to this box for which
  // Condition holds, in component order, until Action sets its stop flag.
  void WithToolsDo(const std::function<bool(vx::plat::TComponent*)>& Condition,
                   const std::function<void(vx::plat::TComponent*, bool& Stop)>& Action);
  // Activates the first default tool (Sender = the box).
  void SetDefaultTool();
  // Init of every tool bound to this box, in component order (default
  // tools activate).
  void InitTools();
  // The WithToolsDo condition: C is a creator.
  static bool Creators(vx::plat::TComponent* C);
  // WithToolsDo actions: the creator's CheckScaling; the creator's generator
  // font height back to its FontBackup, with scChanged added to this box's
  // mapping (the printer restores the fonts so after printing).
  void ToolsCheckScaling(vx::plat::TComponent* C, bool& Stop);
  void RestoreFonts(vx::plat::TComponent* C, bool& Stop);
  // Confines the mouse cursor to the client area, less its last column and
  // row (On), or releases it.
  void SetClipping(bool On = true);

  // --- invalidation ---------------------------------------------------------------
  // Repaints the logical rectangle Lim now (erasing it first).
  void UpdateRect(const TLimRec& Lim);
  // Invalidates the whole client area (erasing unless the control is opaque).
  void InvalidateBox();
  // The store's InvalidateRestoreRect: repaints what changed, then empties it.
  void InvalidateRestoreRect();
  // Invalidates the store's restore rectangle (when the box is visible and
  // the rectangle is not empty); the next paint redraws it.
  void InvalidateChanges();

  // --- coordinates ----------------------------------------------------------------
  // The client rectangle in logical coordinates; inverted (Left > Right,
  // Top > Bottom) with a right or bottom origin.
  TCoordRect GetClientRect_Log();
  // A logical point as client pixels, and back, through this box's current
  // mapping (whatever state the canvas is in).
  TCoordPnt LogToDevice(TCoordPnt P);
  TCoordPnt DeviceToLog(TCoordPnt P);
  // A logical point as screen pixels.
  TCoordPnt LogToScreen(TCoordPnt P);

  // --- objects --------------------------------------------------------------------
  // A new object from the creator with that number among the owner's
  // components; nullptr when no creator has it: callers (undo, paste) skip
  // the record instead of failing the whole operation.
  TvxObject* CreateObject(std::int16_t ID);
  // Moves the selection by Delta (snapped when the grid captures), each
  // object repainted where it was and where it lands, then unselects all.
  void MoveObjects(TCoordPnt Delta);
  // The box's own objects (rulers): horizontal, then vertical, when present.
  virtual void AllLocalObjects(TAllObjectsProc Proc, void* Data);
  // The first own object (horizontal first) Func accepts, else nullptr.
  virtual TvxObject* FindLocalObject(TFirstObjectFunc Func, void* Data);
  // Whether the store is neither loading nor saving.
  bool CanClose();
  // True when the store is not the box's own.
  bool DefDataMod() const;

  // Fired with the box as Sender after the mapping's scale changed.
  vx::plat::TNotifyEvent OnScaleChange;
  // Fired on every paint after the grid, before any object.
  vx::plat::TNotifyEvent BeforePaint;
  // Fired on every paint after all objects.
  vx::plat::TNotifyEvent AfterPaint;
  // Fired once, at the first paint after loading: the host creates its
  // fixed objects there.
  vx::plat::TNotifyEvent OnPredefineObjects;

  // The box's own objects (rulers), owned; nullptr when absent.
  TvxObject* FScaleHorz = nullptr;
  TvxObject* FScaleVert = nullptr;
  // The native clipboard format registered when the box was loaded.
  std::int32_t FClipboardFmt = 0;

  void DragOver(vx::plat::TObject* Source, int X, int Y, vx::plat::TDragState DragState, bool& Accept) override;
  void DragDrop(vx::plat::TObject* Source, int X, int Y) override;

  // --- view (drawbox_view.cpp) --------------------------------------------------------
  // Recomputes both scroll ranges from the store's limits, widened by the
  // blank zone, by the current view and (ScrollAnchor) by Anchor, and moves
  // the home origin so that the view does not move. Only while AutoScroll
  // is on and the store holds objects; while objects are dragged
  // (scMovingObjects) only the store's limits are renewed and bsNewRange
  // stays. The ranges found are the data ranges a bar falls back to at 0.
  void CheckScrollRange() override;
  // One step of the bar's Increment pixels towards that side, so that more
  // of the drawing there shows. Left/Top: as the bar's line step while its
  // position allows, and beyond position 0 the range grows on that side by
  // what is left of the step. Right/Bottom: the range grows with the view
  // when it passes the end. With the bar not Visible only the origin moves.
  void LeftScroll();
  void RightScroll();
  void TopScroll();
  void BottomScroll();
  // Scrolls so that device point P (client pixels) lands on the client
  // area's reference point Origin names (a corner, or the centre for
  // Center, halves rounded toward zero). Any distance in one call.
  void ScrollTo(vx::plat::TPoint P, TOrigin Origin);
  // ScrollTo for a logical point, converted through the box's mapping.
  void ScrollTo_Log(TCoordPnt P, TOrigin Origin);
  // Adds N pixels of free room on one side and repaints everything. Left and
  // top move the view to the new room's start (position 0), right and bottom
  // to the far end of the grown range. N below 1 does nothing.
  void GetSpace(std::int32_t N, TSpaceDir Dir);
  // V > 0: the mapping's scale (a new range follows at the next paint when
  // it changed). V <= 0: fits the whole drawing, with the blank zone, centred
  // into the client area with the bars hidden. Either way the selection is
  // cleared and the box repainted.
  void SetScale(double V);
  // Both bars lose range and position, and the window hides both.
  void HideScrollBars();
  // Whether client point P lies in the edge band that scrolls that way
  // while a tool drags: within 2 pixels of the left / top edge, within 3 of
  // the right / bottom one.
  bool LeftCondition(vx::plat::TPoint P) const;
  bool RightCondition(vx::plat::TPoint P) const;
  bool TopCondition(vx::plat::TPoint P) const;
  bool BottomCondition(vx::plat::TPoint P) const;
  // The automatic scrolling of a drag, from mouse-move with client point P:
  // while the cursor stays in the band P started in and the active tool
  // keeps tsCanScroll, the tool's Scroll gets the matching step at most once
  // per AutoScrollTime ms (mouse-down and mouse-move are ignored meanwhile,
  // bsToolScroll). The tool's Scroll must let the platform process messages:
  // the button release that reaches the tool then is what ends a drag.
  void doToolScroll(vx::plat::TPoint P);
  // Fires OnResize; renews the cursor confinement while the active tool drags.
  void Resize() override;

protected:
  void Paint() override;
  // First-paint work: Initializing := false, then PredefineObjects.
  virtual void DoInitialize();
  // Fires OnPredefineObjects (the box's cursor kept), then CheckScrollRange.
  void PredefineObjects();
  // The per-object step of painting (Data = the std::vector<TLimRec> of the
  // logical rectangles to repaint): message 200 to objects of roNosy
  // creators, then Show when visible and meeting one of the rectangles.
  void PaintObjects(TvxObject* Obj, void* Data);
  // Fires BeforePaint.
  void DoBeforePaint();
  // Fires AfterPaint, then lets every creator bound to the box release its
  // cached resources.
  void DoAfterPaint();
  // Applies the mapping to every device context the control hands out at run time.
  vx::plat::HDC GetDeviceContext(vx::plat::HWND& WindowHandle) override;
  // Runs the first-paint work before the first paint after loading.
  void WMPaint(vx::plat::TMessage& Message) override;
  // Forgets a store or tool that is freed; while designing also binds
  // tools and stores dropped on the form.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;
  void MouseDown(vx::plat::TMouseButton Button, vx::plat::TShiftState Shift, int X, int Y) override;
  void MouseMove(vx::plat::TShiftState Shift, int X, int Y) override;
  void MouseUp(vx::plat::TMouseButton Button, vx::plat::TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, vx::plat::TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, vx::plat::TShiftState Shift) override;
  // The mapping's scale changed: a new scroll range is due, and the box
  // fires OnScaleChange.
  void ScaleChanged(vx::plat::TObject* Sender);
  // The bar's handling (which moves the pixels), then the mapping's origin
  // follows the bar: FVPOrg = FVPHome - position.
  void WMHScroll(vx::plat::TMessage& Message) override;
  void WMVScroll(vx::plat::TMessage& Message) override;

  TMouseTool* FTool = nullptr;  // not owned
  std::unique_ptr<TScaleSetting> FScaleSetting;
  TvxObject* FMouseFnd = nullptr;
  TCoordPnt FAnchor;
  bool FScrollAnchor = false;
  std::unique_ptr<TvxGrid> FGrid;
  vx::plat::TColor FclMarkPen = 255;
  std::unique_ptr<TShadows> FShadows;
  std::unique_ptr<TvxApplication> FApplication;
  TvxDataMod* FDataModule = nullptr;

private:
  // Step 4 of loading: scale handler, scale, pixels per metre, extents,
  // reference extents, home and origin.
  void InitMapping();
  // Step 5 of loading: the native clipboard format of this box.
  void RegisterClipboardFormat();
  // Step 7 of loading: an own store when none or a non-empty one is bound.
  void EnsureOwnDataModule();
  // The scroll steps of one bar: towards the start (left, up) and the end.
  void ScrollBack(TvxScrollBar& Bar);
  void ScrollForward(TvxScrollBar& Bar);
  // The range of one bar from the store's limits (CheckScrollRange):
  // returns the range and stores the bar's new home coordinate in Home.
  std::int32_t AxisRange(TScrollBarKind Kind, std::int32_t& Home);
  // Scrolls by Delta pixels along one bar in one call (ScrollTo).
  void ScrollAlong(TvxScrollBar& Bar, std::int64_t Delta);
};

// The published draw box.
class TvxDrawbox : public TCustomDrawBox {
  VX_DECLARE_CLASS(TvxDrawbox)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxDrawbox>& r);
  explicit TvxDrawbox(vx::plat::TComponent* AOwner);
  // A left or right press (or a left double click) at run time focuses the
  // box first; when it cannot take the focus the press is dropped.
  void WndProc(vx::plat::TMessage& Message) override;

protected:
  // Keys are never taken away by the form's dialog-key handling.
  void CNKeyDown(vx::plat::TMessage& Message) override;
  void CNKeyUp(vx::plat::TMessage& Message) override;
};

}  // namespace vx
