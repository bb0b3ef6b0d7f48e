// TMouseTool: a component that receives its draw box's mouse and keyboard
// input (in logical coordinates) while it is the box's one active tool.
// TSaveTool: the base of tools that work on the drawing's objects.
#pragma once

#include <cstdint>

#include "foundation/vxtypes.h"
#include "platform/controls/control.h"
#include "platform/controls/cursors.h"
#include "platform/controls/messages.h"
#include "platform/core/events.h"
#include "platform/core/set.h"
#include "tools/environment.h"

namespace vx {

class TvxDataMod;
class TCapList;

enum TToolOption : std::uint8_t {
  toDefaultTool,  // the box returns to this tool when another ends
  toDontScroll,   // never scroll automatically while dragging
};
using TToolOptions = vx::plat::TSet<TToolOption, std::uint8_t, toDontScroll>;

enum TToolStateItem : std::uint8_t {
  tsWaiting,    // declared; no tool of the library sets it
  tsWorking,    // a creation or frame drag is in progress
  tsMoving,     // objects are being moved
  tsCanScroll,  // the current drag may scroll the box automatically
};
using TToolState = vx::plat::TSet<TToolStateItem, std::uint8_t, tsCanScroll>;

// One scroll step of the draw box, handed to a tool's Scroll.
using TScrollProc = vx::plat::TEvent<void()>;

// The one-unit rectangle (P.x, P.y, P.x + 1, P.y + 1) a mouse point stands
// for in hit tests (wrapping at the largest coordinate).
TLimRec UnitProbe(TCoordPnt P);

class TMouseTool : public TEnvironment {
  VX_DECLARE_CLASS(TMouseTool)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TMouseTool>& r);
  explicit TMouseTool(vx::plat::TComponent* AOwner);
  // Unwires its button and leaves the box without an active tool if it was it.
  ~TMouseTool() override;

  // Activates the tool when it is a default tool (the box calls it after loading).
  virtual void Init();
  // Releases cursor confinement and fires OnTerminate.
  virtual void Terminate();
  // Makes this the box's active tool (terminating the previous one, also
  // itself), sets the cursor and ActScaleSet, fires OnActivate.
  virtual void Activate(vx::plat::TObject* Sender);
  // Input from the box, P in logical coordinates; the base ignores it.
  virtual void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P);
  virtual void LMouseUp(vx::plat::TShiftState Shift, TCoordPnt P);
  virtual void MouseMove(vx::plat::TShiftState Shift, TCoordPnt P);
  virtual void LeftDblClk(vx::plat::TShiftState Shift, TCoordPnt P);
  // Returns to the default tool.
  virtual void RMouseDown(vx::plat::TShiftState Shift, TCoordPnt P);
  // More input; the base ignores it.
  virtual void RMouseUp(vx::plat::TShiftState Shift, TCoordPnt P);
  virtual void RightDblClk(vx::plat::TShiftState Shift, TCoordPnt P);
  // Keys; the result is not used by the box. The base returns false.
  virtual bool KeyDown(std::uint16_t& Key, vx::plat::TShiftState Shift);
  virtual bool KeyUp(std::uint16_t& Key, vx::plat::TShiftState Shift);
  // Automatic scroll step while dragging near an edge; the base never scrolls.
  virtual void Scroll(TScrollProc ScrollProc, TCoordPnt P);
  // The bound box has just repainted part of itself while this tool is
  // active; the box's canvas is still clipped to that part, with the mapping
  // applied. A tool that keeps an inverting overlay on screen (a rubber
  // band) draws it again there, so that removing it later leaves no trace.
  // The base draws nothing.
  virtual void BoxPainted();

  // The control whose click activates the tool (push, bitmap, speed and tool
  // buttons are wired: OnClick calls Activate with the button as Sender;
  // other controls are only stored). Rebinding clears OnClick and Action of
  // the previous button; a freed button is forgotten.
  vx::plat::TControl* Button() const { return FButton; }
  void SetButton(vx::plat::TControl* C);
  // The cursor the box shows while the tool is active.
  vx::plat::TCursor Cursor() const { return FCursor; }
  void SetCursor(vx::plat::TCursor Value) { FCursor = Value; }
  TToolOptions Options() const { return FOptions; }
  void SetOptions(TToolOptions Value) { FOptions = Value; }
  // The draw box's background colour (tools erase feedback with it).
  vx::plat::TColor GetclNeutral() const;
  // Asks the box to activate its default tool, unless this is a default tool.
  void SetDefaultTool();
  // Whether the tool can draw feedback (bands, frames, shadows) on its box
  // now: a bound box with a window, at run time, not being freed.
  bool CanDrawOnBox() const;

  // Fired with the tool as Sender when it becomes active / ends.
  vx::plat::TNotifyEvent OnActivate;
  vx::plat::TNotifyEvent OnTerminate;
  // The phase of a drag in progress.
  TToolState ToolState;

protected:
  // Forgets the button when it is removed while designing or freed.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;

  vx::plat::TControl* FButton = nullptr;  // not owned
  TToolOptions FOptions;
  vx::plat::TCursor FCursor = 0;
};

class TSaveTool : public TMouseTool {
  VX_DECLARE_CLASS(TSaveTool)
public:
  explicit TSaveTool(vx::plat::TComponent* AOwner);

  // Asks OnObjectFound whether the object under the mouse is accepted.
  virtual bool ObjectFound(TvxObject* Obj);
  // OnObjectRelease, or the tool's cursor back on the box.
  void ObjectRelease(TvxObject* Obj);

  // The bound box's store, its selection and restore rectangle; the box must be bound.
  TvxDataMod* GetDataModule() const;
  TCapList* GetMarkSave() const;
  TLimRec& GetRestoreRect() const;
  TvxObject* GetMouseFnd() const;
  void SetMouseFnd(TvxObject* Obj);

  TObjectFoundEvent FOnObjectFound;
  TObjectEvent FOnObjectRelease;
};

}  // namespace vx
