// Frame tools: the user drags a rectangular rubber-band frame over the draw
// box and the tool acts on it. TZoom zooms the view so that the frame fills
// the box (with a one-step undo of the view), TMultiSelect selects every
// object the frame finds, TUserFrame hands the frame to OnAction. Their base
// TDynaFrame draws the frame, takes it by click and click or by press, drag
// and release (MouseHold), scrolls at the edges and, after the action,
// returns to the tool that was active before, to the default tool, or stays.
//
// The frame is drawn with the DynaLine pen in not-xor mode straight on the
// box, so drawing it again removes it without repainting the drawing; the
// tool knows whether it is on screen and draws it again where the box
// repaints meanwhile.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/vxtypes.h"
#include "platform/core/events.h"
#include "platform/graphics/pen.h"
#include "tools/mousetool.h"

namespace vx {

// Where a frame tool goes after its action.
enum TAutoReturn : std::uint8_t {
  arLastTool,     // back to the tool that was active before
  arDefaultTool,  // to the box's default tool
  arDontReturn,   // stay active
};

// The action on a finished frame; Shift is the state of the finishing click.
using TFrameAction = vx::plat::TEvent<void(vx::plat::TObject* Sender, vx::plat::TShiftState Shift)>;

class TDynaFrame : public TMouseTool {
  VX_DECLARE_CLASS(TDynaFrame)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TDynaFrame>& r);
  // A tool with a black not-xor frame pen, click-to-start mode, returning to the last tool.
  explicit TDynaFrame(vx::plat::TComponent* AOwner);
  // A frame in progress leaves no trace and no confined cursor.
  ~TDynaFrame() override;
  // Remembers the active tool (arLastTool), then activates.
  void Activate(vx::plat::TObject* Sender) override;
  // A frame in progress is cancelled when the tool ends.
  void Terminate() override;
  // A frame in progress is cancelled before the tool leaves its box.
  void SetDrawForm(TCustomDrawBox* Value) override;

  // Click mode: the first click starts the frame, the second ends it. Hold
  // mode: every press starts a new frame.
  void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // Hold mode: the release ends the frame.
  void LMouseUp(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // While framing the moving corner follows the mouse.
  void MouseMove(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // Click mode while framing: the frame is cancelled. Otherwise nothing
  // (no return to the default tool).
  void RMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // One automatic scroll step while framing: the frame goes, the view
  // scrolls, pending messages are handled, and while the frame goes on its
  // moving corner comes back at P.
  void Scroll(TScrollProc ScrollProc, TCoordPnt P) override;
  // A repaint wiped the frame where it painted: it is drawn there again.
  void BoxPainted() override;

  // --- virtual operations ------------------------------------------------------
  // Draws FFrameRect as a rectangle with the canvas's pen and brush, each
  // pixel once so that not-xor drawing removes it again.
  virtual void DynShape();
  // Both corners := P, the frame shows, OnDynaShapeStart, tsWorking (and
  // unless toDontScroll tsCanScroll with the cursor confined to the box).
  virtual void FrameStart(vx::plat::TShiftState Shift, TCoordPnt P);
  // The frame goes and is ordered, OnDynaShapeEnd, the drag ends, then
  // StartAction. The moving corner is where the last mouse move left it.
  virtual void FrameEnd(vx::plat::TShiftState Shift, TCoordPnt P);
  // OnAction, then the return by AutoReturn.
  virtual void StartAction(vx::plat::TShiftState Shift);

  // The frame in logical units, ordered (in place).
  const TLimRec& GetFrameRect();
  std::int32_t GetWidth() const;
  std::int32_t GetHeight() const;
  // Draws the frame with the DynaLine pen and a clear brush (on or off).
  void DrawDynLin();
  // Moves the moving corner to P and fires OnDynaShapeMove with the extent.
  void MoveDynLin(vx::plat::TShiftState Shift, TCoordPnt P);
  void DynaShapeStart();
  void DynaShapeEnd();

  // The frame pen (owned; not-xor mode when new).
  vx::plat::TPen* DynaLine() const { return FDynaLine.get(); }
  // false: click to start, click to end; true: press to start, release to end.
  bool MouseHold() const { return FMouseHold; }
  void SetMouseHold(bool Value) { FMouseHold = Value; }
  TAutoReturn AutoReturn() const { return FAutoReturn; }
  // Also forgets the tool to return to.
  void SetAutoReturn(TAutoReturn Value);

  vx::plat::TNotifyEvent OnDynaShapeStart;
  // X and Y carry the frame's signed extent (moving corner less start corner).
  vx::plat::TMouseMoveEvent OnDynaShapeMove;
  vx::plat::TNotifyEvent OnDynaShapeEnd;
  TFrameAction OnAction;

protected:
  // Forgets the tool to return to when it is freed; a box being freed
  // cancels the frame first.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;

  // (Xmin, Ymin) the start corner, (Xmax, Ymax) the moving corner while framing.
  TLimRec FFrameRect{};
  std::unique_ptr<vx::plat::TPen> FDynaLine;
  bool FMouseHold = false;
  TMouseTool* FReturnTo = nullptr;  // not owned
  TAutoReturn FAutoReturn = arLastTool;

private:
  void ShowFrame();
  void HideFrame();
  // Removes a frame in progress and ends the drag, without the action.
  void CancelFrame();
  void DynaShapeMove(vx::plat::TShiftState Shift);
  bool FFrameShown = false;
};

// Hands the frame to OnAction; without a handler an error box says "No Action Assigned".
class TUserFrame : public TDynaFrame {
  VX_DECLARE_CLASS(TUserFrame)
public:
  explicit TUserFrame(vx::plat::TComponent* AOwner);
  void StartAction(vx::plat::TShiftState Shift) override;
};

// Zooms the view so that the frame fills the box; ZoomUndo goes back.
class TZoom : public TDynaFrame {
  VX_DECLARE_CLASS(TZoom)
public:
  explicit TZoom(vx::plat::TComponent* AOwner);
  // The base action, then the view before is kept and the frame's top-left
  // corner (as seen) comes to the box's top-left corner at the fitted scale.
  // A frame without width or height changes nothing.
  void StartAction(vx::plat::TShiftState Shift) override;
  // Back to the view before the last zoom; a second call returns to the
  // zoomed view. Nothing before the first zoom.
  void ZoomUndo();

private:
  double FBackupScale = 0;
  vx::plat::TPoint FBackupOrg{};
  vx::plat::TPoint FBackupHome{};
};

// Selects every findable object the frame finds (shift adds to the marking).
class TMultiSelect : public TDynaFrame {
  VX_DECLARE_CLASS(TMultiSelect)
public:
  explicit TMultiSelect(vx::plat::TComponent* AOwner);
  void StartAction(vx::plat::TShiftState Shift) override;

private:
  // Selects Obj when its creator lets it be found and the frame finds it.
  void SelectInFrame(TvxObject* Obj, void* Frame);
};

}  // namespace vx
