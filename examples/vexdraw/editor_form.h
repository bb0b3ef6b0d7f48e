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
// empty space makes a table there), text, label and two-point label (a click,
// or for the two-point label a frame by a drag or two clicks, asks for the
// text in the input box: text_tools.h). The active tool's button is down.
// A double click on a text or label with the select tool asks for its text
// again (EditText).
//
// The keyboard drives the view and the marked objects (the draw box hands
// its keys to the form):
//   arrows  scroll          + -   zoom in / out (about the window's centre)
//   0       fit the drawing Home  the drawing's origin to the window's corner
//   G       grid on / off   Del   delete the marked objects (and their slaves)
//   Esc     unmark all      Backspace  back to the view before a zoom by frame
//   Ctrl+Z  undo            Ctrl+Y (or Ctrl+Shift+Z)  redo
//   Ctrl+N  new drawing     Ctrl+O  open...   Ctrl+S  save   Ctrl+Shift+S  save as...
//   Ctrl+Q  close the window
// Every key names an editor command, so a script can run the same commands.
//
// A menu bar above the tool bar holds the file commands, undo and redo
// (enabled only when there is something to undo or redo) and the layers:
// the store is a layer module, whose "Visible" and "Active" submenus show
// and hide layers and choose the one new objects go to. The title names the
// drawing's file ("Untitled" before it has one) with a "*" while the drawing
// differs from that file; before a new or opened drawing replaces it, or
// the window closes, the user is asked whether to save those changes.
// Loading and saving show their progress in a bar above the status bar.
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
#include <memory>

#include "examples/vexdraw/demo_drawing.h"
#include "examples/vexdraw/drawing_file.h"
#include "examples/vexdraw/editor_menu.h"
#include "examples/vexdraw/tool_bar.h"
#include "platform/controls/forms.h"
#include "platform/core/unicode.h"

namespace vx::plat {
class TLabel;
class TProgressBar;
}  // namespace vx::plat

namespace vx {
class TvxDrawbox;
class TLayerModule;
enum TBackupMode : std::uint8_t;  // store/datamod.h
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
  Undo,         // take back the last creation, deletion or move
  Redo,         // do again what Undo took back
  New,          // an empty drawing without a file (after the question about changes)
  Open,         // a drawing file chosen in the open dialog (after the question)
  Save,         // save to the drawing's file (without one: as Save As)
  SaveAs,       // save to a file chosen in the save dialog
  NewLayer,     // add a layer and make it the active one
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
  // The program's name, which ends the window title.
  static const char16_t* const kCaption;

  // Builds the window and loads its components (the select tool becomes
  // active); the demo drawing follows at the first paint.
  explicit TEditorForm(vx::plat::TComponent* AOwner);
  ~TEditorForm() override;

  // Undo keeps this many steps of creations, deletions and moves.
  static constexpr std::int32_t kUndoSteps = 20;

  TvxDrawbox* Box() const { return FBox; }
  TLayerModule* Store() const { return FStore; }
  vx::plat::TLabel* StatusBar() const { return FStatus; }
  // Shown only while a drawing is loaded or saved.
  vx::plat::TProgressBar* ProgressBar() const { return FProgress; }
  const TEditorMenu& Menu() const { return FMenu; }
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

  // --- the drawing as a file ---
  // The drawing's file, empty before it was saved or opened.
  const vx::plat::String& FileName() const { return FFile->FileName(); }
  // Whether the drawing differs from its file (a new drawing: from the
  // drawing it started as), compared exactly now.
  bool Modified();
  // Asks "Save the changes to NAME?" when the drawing has changes: Yes saves
  // (true only when saved), No discards (true), Cancel keeps all (false).
  // Without changes: true, and nothing is asked.
  bool ConfirmDiscard();
  // Opens FileName in place of the drawing, without asking; the view then
  // fits it. False when nothing was loaded: the drawing, its file name and
  // the undo steps are as they were, and LastFileError says why.
  bool OpenFile(const vx::plat::String& FileName);
  // Saves the drawing to FileName, which becomes its file. False when it
  // could not be saved: a file already there is unchanged, the drawing keeps
  // its file name, and LastFileError says why.
  bool SaveFile(const vx::plat::String& FileName);
  // What the last failed OpenFile or SaveFile found, for the user.
  const vx::plat::String& LastFileError() const { return FLastFileError; }
  // The menu's file commands: the question about changes where a drawing
  // would be replaced, the file dialogs, and a message box when opening or
  // saving fails. True when done; false when cancelled or failed.
  bool NewDrawing();
  bool OpenDrawing();
  bool SaveDrawing();
  bool SaveDrawingAs();
  // Whether Undo / Redo would take a step now.
  bool CanUndo() const;
  bool CanRedo() const;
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
  // plant, wall, text, label or room name by its creator, else "object".
  vx::plat::String KindOf(const TvxObject* Obj) const;
  // Asks for a new text of Obj (a text or label) in the input box, proposing
  // its text: OK with another text changes it (one undo step; the drawing
  // counts as changed), Cancel, an empty or the same text change nothing.
  // True when the text changed. Nothing is asked while a tool is busy.
  bool EditText(TvxObject* Obj);

protected:
  // Takes the refresh of the status bar that RequestStatus posted.
  void WndProc(vx::plat::TMessage& Message) override;

private:
  class TMenuWatch;
  void BuildComponents();
  void BuildTools();
  void BuildMenu();
  // The close button and Quit ask about unsaved changes first.
  void CloseQuestion(vx::plat::TObject* Sender, bool& CanClose);
  // The store is about to back up its objects: the drawing is changing.
  void StoreBackup(vx::plat::TObject* Sender, TBackupMode Mode);
  // Undo and Redo, while no tool is busy; the drawing is redrawn.
  bool StepBack(bool Forward);
  // The store's objects were replaced (open, new, undo, redo): the demo
  // drawing's list no longer names them.
  void DrawingReplaced();
  // The question about changes was answered and a file operation failed.
  void ShowFileError();
  // Input or a command may have changed the drawing: the title's change
  // mark is computed anew at the next refresh of the status bar.
  void RequestChangeCheck();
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
  // The select tool's double click on Obj (nullptr: empty space).
  void ObjectDoubleClicked(TvxObject* Obj);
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
  TLayerModule* FStore = nullptr;
  vx::plat::TLabel* FStatus = nullptr;
  vx::plat::TProgressBar* FProgress = nullptr;
  TEditorMenu FMenu;
  std::unique_ptr<TMenuWatch> FMenuWatch;
  std::unique_ptr<TDrawingFile> FFile;
  vx::plat::String FLastFileError;
  bool FChangeCheckDue = false;  // input came that may have changed the drawing
  bool FModified = false;        // the change mark the title shows
  TEditorToolBar* FToolBar = nullptr;
  TZoom* FZoom = nullptr;  // the zoom tool, which keeps the view to go back to
  std::array<TMouseTool*, kEditorToolCount> FTools{};
  TDemoCreators FCreators;
  TDemoDrawing FDrawing;
  int FWheelRest = 0;         // the part of a notch turned so far
  bool FStatusDue = false;    // a refresh of the status bar is posted
  bool FDemoDue = true;       // the first paint still makes the demo drawing
};

}  // namespace vx::vexdraw
