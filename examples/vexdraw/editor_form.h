// TEditorForm: the main window of the demo program. A tool bar runs along
// the top, a draw box fills the client area below it down to a one-line
// status bar; a store, the default (select) tool and the demo creators sit
// on the form beside them, all owned by the form and loaded as a host form
// is loaded. A small floor plan is made in code when the box first paints
// (until then Drawing() is empty).
//
// The tool bar's buttons activate the tools: select (the default tool,
// active at the start and after a right click: click marks, shift-click
// adds, a drag moves the marked objects, the handles of an object marked
// alone size and turn it), rectangle, ellipse, round rectangle and picture
// (one object per left click), line (press, drag, release - or click, move,
// click), zoom and frame (a frame by two clicks or a drag zooms the view to
// it or marks what it finds, then the tool used before is back) and
// connector (a line between two tables, which follows them; a click on
// empty space makes a table there). The active tool's button is down.
//
// The keyboard drives the view and the marked objects (the draw box hands
// its keys to the form):
//   arrows  scroll          + -   zoom in / out (about the window's centre)
//   0       fit the drawing Home  the drawing's origin to the window's corner
//   G       grid on / off   Del   delete the marked objects (and their slaves)
//   Esc     unmark all      Backspace  back to the view before a zoom by frame
//   Ctrl+Q  close the window
// Every key names an editor command, so a script can run the same commands.
//
// The mouse wheel over the drawing scrolls it up and down (with Shift:
// sideways) by kScrollStep pixels a notch; with Ctrl it zooms about the
// mouse, so that the point under the mouse stays there.
//
// The status bar says what is marked (or, with nothing marked, the scale,
// the view and the grid). The store's selection events and every mouse and
// key input of the draw box ask for a refresh; it runs once the input is
// handled, since the store fires its events before the change is complete
// and a tool moves objects after the box's own mouse events.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <array>

#include "examples/vexdraw/demo_drawing.h"
#include "examples/vexdraw/tool_bar.h"
#include "platform/controls/forms.h"
#include "platform/core/unicode.h"

namespace vx::plat {
class TLabel;
}  // namespace vx::plat

namespace vx {
class TvxDrawbox;
class TvxDataModule;
class TMouseTool;
class TZoom;
}  // namespace vx

namespace vx::vexdraw {

// What the user can ask of the editor.
enum class TEditorCommand : std::uint8_t {
  ScrollLeft,   // show more of the drawing on the left
  ScrollRight,  // ... on the right
  ScrollUp,     // ... above
  ScrollDown,   // ... below
  ZoomIn,       // twice the scale
  ZoomOut,      // half the scale
  Fit,          // the whole drawing in the window
  Home,         // the drawing's origin to the window's origin corner
  ToggleGrid,   // show or hide the grid
  Delete,       // delete the marked objects, with the slaves that hang on them
  Unmark,       // remove every mark
  ZoomBack,     // back to the view before the last zoom by frame (again: forth)
  Quit,         // close the window (keep it last: lists run up to it)
};

// The command a key press (virtual key with modifiers) or a typed character
// stands for; none for any other.
std::optional<TEditorCommand> CommandForKey(std::uint16_t Key, vx::plat::TShiftState Shift);
std::optional<TEditorCommand> CommandForChar(char16_t Ch);
// The command's name as a script would write it ("scroll-left", "zoom-in",
// ...), and back (none for an unknown name).
std::string_view CommandName(TEditorCommand Command);
std::optional<TEditorCommand> CommandFromName(std::string_view Name);

// A scale as a drawing states it: "1:1", "2:1", "1:2.5", "1:1.28" (at most
// two decimals, on the side of the larger term).
vx::plat::String ScaleText(double Scale);

class TEditorForm : public vx::plat::TForm {
  VX_DECLARE_CLASS(TEditorForm)
public:
  // Scale limits of the zoom commands: a logical unit (1 mm) is drawn
  // between 1/64 and 32 times its true size.
  static constexpr double kMinScale = 1.0 / 64;
  static constexpr double kMaxScale = 32.0;
  // Pixels one scroll command (and one wheel notch) moves the view.
  static constexpr std::int32_t kScrollStep = 40;
  // The scale's factor for one notch of the wheel with Ctrl.
  static constexpr double kWheelZoomFactor = 1.25;
  // The caption: the program's name and its keys.
  static const char16_t* const kCaption;

  // Builds the window and loads its components (the select tool becomes
  // active); the demo drawing follows at the first paint.
  explicit TEditorForm(vx::plat::TComponent* AOwner);

  TvxDrawbox* Box() const { return FBox; }
  TvxDataModule* Store() const { return FStore; }
  vx::plat::TLabel* StatusBar() const { return FStatus; }
  TEditorToolBar* ToolBar() const { return FToolBar; }
  const TDemoCreators& Creators() const { return FCreators; }
  // The tool behind a tool bar button.
  TMouseTool* Tool(TEditorTool Which) const { return FTools[static_cast<std::size_t>(Which)]; }
  // Which of the editor's tools is the box's active tool; none when the box
  // has another or none.
  std::optional<TEditorTool> ActiveTool() const;

  const TDemoDrawing& Drawing() const { return FDrawing; }

  // Carries out a command; the status bar follows. False when the command
  // changed nothing (a zoom beyond the scale limits, deleting or unmarking
  // with nothing marked, or while the active tool is busy).
  bool Execute(TEditorCommand Command);
  // Whether the active tool is in the middle of something (a line or frame
  // being drawn, objects being moved): the marked objects are then its own
  // to change, Del and Esc go on to the tool, and the wheel leaves the view
  // alone.
  bool ToolBusy() const;
  // A wheel turn over the drawing (Delta: WHEEL_DELTA a notch, positive away
  // from the user; At: the mouse in the box's client pixels), as the box's
  // OnMouseWheel hands it on: scrolls up / down, with Shift left / right,
  // with Ctrl zooms about At. Ignored while a mouse button is held or the
  // tool is busy (ToolBusy). Parts of a notch add up. False when the view
  // did not change.
  bool Wheel(vx::plat::TShiftState Shift, int Delta, vx::plat::TPoint At);
  // The status bar's text: what is marked (MarkedText), or with nothing
  // marked the scale, the logical point at the window's origin corner and
  // the grid state.
  vx::plat::String StatusText();
  // What is marked: empty for nothing, "3 objects marked", or for one object
  // its kind, size and position (its limits) in millimetres: "1 object
  // marked: room, 120 x 80 mm at 40, 25 mm".
  vx::plat::String MarkedText();
  // The kind of object as the status bar names it: room, table, desk, lamp,
  // plant or wall by its creator, else "object".
  vx::plat::String KindOf(const TvxObject* Obj) const;

protected:
  // Takes the refresh of the status bar that RequestStatus posted.
  void WndProc(vx::plat::TMessage& Message) override;

private:
  void BuildComponents();
  void BuildTools();
  // A tool became active (by its button, by a right click that returns to
  // the default tool, or in code): its button goes down, the others up.
  void ToolActivated(vx::plat::TObject* Sender);
  // The box's first paint asks for the drawing's fixed objects: the demo
  // drawing is made there, and the box fits its scroll range to it.
  void PredefineObjects(vx::plat::TObject* Sender);
  void BoxKeyDown(vx::plat::TObject* Sender, std::uint16_t& Key, vx::plat::TShiftState Shift);
  void BoxKeyUp(vx::plat::TObject* Sender, std::uint16_t& Key, vx::plat::TShiftState Shift);
  void BoxKeyPress(vx::plat::TObject* Sender, char16_t& Key);
  void BoxMouseWheel(vx::plat::TObject* Sender, vx::plat::TShiftState Shift, int WheelDelta,
                     vx::plat::TPoint MousePos, bool& Handled);
  void BoxMouseButton(vx::plat::TObject* Sender, vx::plat::TMouseButton Button, vx::plat::TShiftState Shift, int X,
                      int Y);
  void BoxMouseMove(vx::plat::TObject* Sender, vx::plat::TShiftState Shift, int X, int Y);
  // The store's selection events.
  void ObjectMarkChanged(TvxObject* Obj);
  // The store is about to free the marked objects: the demo drawing's list
  // forgets them.
  void ObjectsDeleting(vx::plat::TObject* Sender);
  // Multiplies the scale by Factor (within the limits), keeping the logical
  // point at the centre of the window where it is.
  bool ZoomBy(double Factor);
  // Multiplies the scale by Factor (within the limits), keeping the point
  // under the box's client pixel At where it is.
  bool ZoomAt(double Factor, vx::plat::TPoint At);
  void UpdateStatus();
  // Refreshes the status bar once the message loop has handled what is
  // being handled now (at most one refresh waits at a time).
  void RequestStatus();

  TvxDrawbox* FBox = nullptr;
  TvxDataModule* FStore = nullptr;
  vx::plat::TLabel* FStatus = nullptr;
  TEditorToolBar* FToolBar = nullptr;
  TZoom* FZoom = nullptr;  // the zoom tool, which keeps the view to go back to
  std::array<TMouseTool*, kEditorToolCount> FTools{};
  TDemoCreators FCreators;
  TDemoDrawing FDrawing;
  int FWheelRest = 0;         // the part of a notch turned so far
  bool FStatusDue = false;    // a refresh of the status bar is posted
};

}  // namespace vx::vexdraw
