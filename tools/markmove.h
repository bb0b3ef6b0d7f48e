// TMarkMove: the selection tool of a draw box, and by default its default
// tool. It tracks the object under the mouse (the topmost in drawing order;
// with ctrl the lowest, so that objects hidden under others can be reached),
// marks objects on a left click (shift adds to the marking, a click on empty
// space removes it), and moves every marked object by dragging while only
// their shadow outlines follow the mouse. An object marked alone shows its
// sizing handles: a drag at a handle sizes or turns it instead (the objects
// themselves know their handles). A drag on an object that was not marked
// before the click starts only after Delay milliseconds.
//
// Shadows are drawn with a not-xor pen straight on the draw box, so drawing
// them again removes them without repainting the drawing. The tool keeps
// track of whether they are on screen and draws them again where the box
// repaints meanwhile, so that no repaint or scroll leaves a trace of them.
#pragma once

#include <cstdint>

#include "foundation/vxtypes.h"
#include "platform/core/events.h"
#include "platform/graphics/color.h"
#include "tools/mousetool.h"

namespace vx {

// Whether a click may start a delayed move (Waiting).
enum TWait : std::uint8_t {
  wtZero,   // no click pending
  wtStart,  // start the move now
  wtWait,   // the delay has not passed yet
};

class TMarkMove : public TSaveTool {
  VX_DECLARE_CLASS(TMarkMove)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TMarkMove>& r);
  // A default tool (toDefaultTool) that hides moved objects and marks in red.
  explicit TMarkMove(vx::plat::TComponent* AOwner);
  // Ends a move in progress: no shadow, hidden object or confined cursor stays.
  ~TMarkMove() override;
  // Gives the bound box the tool's mark colour.
  void Loaded() override;
  // Activation as default tool; moving with automatic scrolling always hides
  // the moved objects.
  void Init() override;
  // Ends a move in progress, then the tool's Terminate; every selection goes.
  void Terminate() override;
  // A move in progress ends before the tool leaves its box.
  void SetDrawForm(TCustomDrawBox* Value) override;

  // Ends a move; on an object under the mouse: OnObjectClick, then a marked
  // object starts moving at once, an unmarked one is marked (alone, or
  // added with shift) and may start moving after Delay. On empty space the
  // marking goes unless shift is held.
  void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // Ends a move in progress and any pending delayed start.
  void LMouseUp(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // Moving: the marked objects follow (grid-snapped while the grid
  // captures, the rest carried over). Otherwise: tracks the object under
  // the mouse, and starts a pending move once its delay has passed.
  void MouseMove(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // Removes every selection; OnObjectDblClick with the object under the mouse.
  void LeftDblClk(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // Ends a move; otherwise OnObjectClickR, or without a handler the default
  // tool; every selection goes.
  void RMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // One automatic scroll step while moving: the shadows go, the view
  // scrolls, pending messages are handled, and while the move goes on the
  // objects move by the step and their shadows come back.
  void Scroll(TScrollProc ScrollProc, TCoordPnt P) override;
  // A repaint wiped the shadows where it painted: they are drawn there again.
  void BoxPainted() override;

  // Prepares the box's canvas for shadow outlines: pen clShadowPen, 1 pixel,
  // not-xor, solid; clear brush; font in the box's background colour.
  virtual void ShadowSettings();

  // The search predicate (Data points to a TLimRec): the object's creator
  // does not have goDontFind, the object contains the rectangle and
  // ObjectFound (OnObjectFound) accepts it.
  bool MouseFind(TvxObject* Obj, void* Data);
  // Selects Obj; marked alone it shows its sizing handles, otherwise every
  // marked object shows its marks without handles.
  void Mark(TvxObject* Obj);
  // Whether a pending click starts its move now (resets the pending click then).
  TWait Waiting();

  // Moving the marked objects.
  void StartMove(vx::plat::TShiftState Shift, TCoordPnt P);
  void MoveObj(vx::plat::TShiftState Shift, TCoordPnt P);
  void EndMove(vx::plat::TShiftState Shift, TCoordPnt P);

  // Fire the events with the object under the mouse.
  void ObjectClick();
  void ObjectDblClick();
  // Fires OnObjectClickR (also with no object under the mouse); whether it is assigned.
  bool ObjectClickR();
  // Fire the move events with the tool as Sender and the logical point P.
  void ObjectStartMove(vx::plat::TShiftState Shift, TCoordPnt P);
  void ObjectMove(vx::plat::TShiftState Shift, TCoordPnt P);
  void ObjectEndMove(vx::plat::TShiftState Shift, TCoordPnt P);

  // Moved objects are hidden while only their shadows move (default true).
  bool HidePicture() const { return FHidePicture; }
  void SetHidePicture(bool Value);
  // Milliseconds after a click on an unmarked object before a drag moves it; 0 = at once.
  std::int32_t Delay() const { return FDelayMove; }
  void SetDelay(std::int32_t Value) { FDelayMove = Value; }
  // The colour of the marks: the bound box's, else the tool's own (default red).
  vx::plat::TColor GetMarkColor() const;
  void SetMarkColor(vx::plat::TColor Value);
  // The line-hit tolerance of every line object (Lin_prec); 0 or less is ignored.
  std::int32_t FindLines() const;
  void SetFindLines(std::int32_t Value);

  TObjectEvent OnObjectClick;
  TObjectEvent OnObjectClickR;
  TObjectEvent OnObjectDblClick;
  vx::plat::TMouseMoveEvent OnObjectStartMove;
  vx::plat::TMouseMoveEvent OnObjectMove;
  vx::plat::TMouseMoveEvent OnObjectEndMove;

protected:
  // A box being freed ends the move first (without drawing on it).
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;

  // The logical point the last move step started from.
  TCoordPnt MovOrg{};
  // Tick count of the click that may start a delayed move; 0 = none.
  std::int32_t WaitTick = 0;

private:
  // The object under P: topmost, or with ctrl the lowest; the box's own
  // objects (rulers) come after the store's, or with ctrl before them.
  TvxObject* FindObjectAt(vx::plat::TShiftState Shift, TCoordPnt P);
  // The displacement from MovOrg to P (grid-snapped while the grid
  // captures); MovOrg follows.
  TCoordPnt NextDelta(TCoordPnt P);
  // Draws every marked object's shadow once with the shadow pen (on the
  // box's canvas as it is: clipped or not).
  void DrawShadows();
  // DrawShadows, and the shadows are on screen or off.
  void ToggleShadows();
  void ShowShadows();
  void HideShadows();
  // Moves every marked object by Delta.
  void MoveMarked(TCoordPnt Delta);
  // Ends a move in progress when the tool or its box goes: nothing is
  // drawn and no event fires, but the objects are visible and whole again.
  void AbandonMove();
  // The end of a move, with or without its event.
  void FinishMove(vx::plat::TShiftState Shift, TCoordPnt P, bool Notify);

  bool FHidePicture = true;
  std::int32_t FDelayMove = 0;
  vx::plat::TColor FMarkColor = 255;
  bool FShadowsShown = false;
};

}  // namespace vx
