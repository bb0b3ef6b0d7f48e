// Scripts of mouse and key input that vexdraw replays on the headless host
// (--script FILE). One step a line; blank lines and lines starting with '#'
// are skipped; words are separated by spaces or tabs; keywords, buttons, keys
// and names may be written in any case. Points are window client pixels:
// (0, 0) is the top-left pixel below the editor's caption, so a script
// reaches the tool bar as well as the drawing.
//
//   move X Y              the mouse moves to (X, Y) (a left button held drags)
//   down BUTTON X Y       BUTTON (left, right or middle) goes down at (X, Y)
//   up BUTTON X Y         ... and up again
//   click X Y             a left click: down and up at (X, Y)
//   dblclick X Y          a left double click
//   rclick X Y            a right click
//   drag X1 Y1 X2 Y2      left down at (X1, Y1), four moves to (X2, Y2), up there
//   wheel X Y STEPS       the mouse moves to (X, Y) and the wheel turns STEPS
//                         notches (-100 to 100, not 0): positive away from
//                         the user (scrolls up, with ctrl zooms in)
//
// Every mouse step may name modifier keys before its keyword, held from
// before its first input until after its last: shift+click X Y,
// ctrl+wheel X Y 1, ctrl+shift+drag X1 Y1 X2 Y2, alt+down left X Y. Each of
// shift, ctrl and alt may come once, in any order, as for keys.
//
//   key NAME              a key pressed and released, with the character it
//                         types: a-z, 0-9, f1-f12, left, right, up, down, home,
//                         end, pageup, pagedown, insert, delete, backspace, tab,
//                         enter, escape, space, plus, minus; modifiers before
//                         it: shift+g, ctrl+q, ctrl+shift+a (with ctrl or alt
//                         no character is typed)
//   char C                the character C typed alone (char +, char 0)
//   tool NAME             a click on the tool bar button of a tool: select,
//                         rectangle, ellipse, roundrect, picture, line, zoom,
//                         frame, connector, text, label, label2 (never taken
//                         as half of a double click)
//   command NAME          an editor command by name (zoom-in, fit, grid, undo, ...)
//   wait MS               MS milliseconds pass (0 to 60000); timers that fall
//                         due run
//   save FILE             the drawing saved to FILE (the rest of the line, so
//                         it may hold spaces; relative to the current folder)
//   open FILE             the drawing FILE opened in place of the one in the
//                         window, without the question about unsaved changes
//                         (a script saves first when it wants to keep them)
//   type TEXT             types TEXT (the rest of the line, UTF-8, without the
//                         blanks around it) into the input box
//   enter                 confirms the input box (its OK button)
//
// The input box. A step may open an input box - a click with the text or
// label tool, the end of a two-point label's frame, a double click on a
// text - and the box is answered at once by the steps that follow that step:
// none or more 'type' steps, then 'enter' (OK) or 'key escape' (Cancel). The
// first 'type' replaces the text the box proposes (as typing replaces a
// selected proposal); in a box of several lines each further 'type' starts a
// new line, in a one-line box it goes on on the same line. 'enter' without a
// 'type' confirms the proposal as it is. A box opened when the next step is
// none of these is cancelled, and that step runs as ever. These steps are
// taken by the box they answer; the replay goes on after them.
//
// Mistakes: a 'type' whose run of 'type' steps is not followed by 'enter' or
// 'key escape' is refused when the script is read (its text would be left in
// a box nobody confirms); a 'type' or 'enter' that no input box takes stops
// the replay at its line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "examples/vexdraw/editor_form.h"
#include "examples/vexdraw/tool_bar.h"
#include "platform/controls/messages.h"
#include "platform/core/types.h"

namespace vx::vexdraw {

enum class TScriptAction : std::uint8_t {
  Move,
  Down,
  Up,
  Click,
  DoubleClick,
  RightClick,
  Drag,
  Wheel,
  Key,
  Char,
  Tool,
  Command,
  Wait,
  Save,
  Open,
  Type,   // text for an input box
  Enter,  // OK of an input box
};

// One line of a script. Only the fields of its action mean anything.
struct TScriptStep {
  int Line = 0;  // 1-based line of the script it came from
  TScriptAction Action = TScriptAction::Move;
  vx::plat::TMouseButton Button = vx::plat::mbLeft;  // Down, Up
  vx::plat::TPoint At{};                             // every mouse action (client pixels)
  vx::plat::TPoint To{};                             // Drag: where the drag ends
  std::uint16_t Key = 0;                             // Key: the virtual key
  vx::plat::TShiftState Shift;                       // Key and mouse actions: the modifiers held
  int Notches = 0;                                   // Wheel: notches turned, positive away from the user
  char16_t Char = 0;  // Key: the character it types (0: none); Char: the character
  TEditorTool Tool = TEditorTool::Select;
  TEditorCommand Command = TEditorCommand::Fit;
  std::uint32_t Milliseconds = 0;  // Wait
  std::string File;                // Save, Open: the file name as written (UTF-8)
  std::string Text;                // Type: the text as written (UTF-8)
};

// A mistake in a script: the line (0 for the file as a whole) and what is wrong.
struct TScriptError {
  int Line = 0;
  std::string Message;
  // "line 3: unknown step 'clik' ..." (just the message for line 0).
  std::string Text() const;
};

// The steps of a whole script, or none when a line is wrong: then Errors
// holds one entry for every wrong line, in line order. Readable (optional)
// gets the steps of the lines that could be read either way, so that a
// caller can check them further and report every wrong line at once.
std::optional<std::vector<TScriptStep>> ParseScript(std::string_view Text, std::vector<TScriptError>& Errors,
                                                    std::vector<TScriptStep>* Readable = nullptr);

// Reads and parses the script file FileName ("cannot read the script ..."
// as a line-0 error when it cannot be read).
std::optional<std::vector<TScriptStep>> ReadScriptFile(const std::string& FileName,
                                                       std::vector<TScriptError>& Errors,
                                                       std::vector<TScriptStep>* Readable = nullptr);

// Whether Action is a mouse step (it has a point and may hold modifiers).
bool IsMouseAction(TScriptAction Action);
// Whether Step answers an input box that a step before it opened: 'type',
// 'enter' and 'key escape' (without modifiers).
bool AnswersInputBox(const TScriptStep& Step);

// The key a key name stands for (modifiers and all), and the character it
// types; none for an unknown name.
struct TScriptKey {
  std::uint16_t Key = 0;
  vx::plat::TShiftState Shift;
  char16_t Char = 0;
};
std::optional<TScriptKey> KeyFromName(std::string_view Name);

// The script format as the usage text explains it.
std::string ScriptHelp();

}  // namespace vx::vexdraw
