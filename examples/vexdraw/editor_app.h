// Running the editor as the command line asks: in a real window through
// the SDL host, or on the headless host (replaying a script, with or
// without a screenshot).
#pragma once

#include <string>

#include "examples/vexdraw/command_line.h"

namespace vx::vexdraw {

class TEditorForm;

// Runs the editor; the result is the program's exit code (0 done, 1 failed).
// Without a display and without --headless it runs headless, says so on
// stdout and ends instead of waiting for input that cannot come. A script
// is read before the window opens; a wrong line, or a replay that stops,
// is reported on stderr with its line and fails without a screenshot. A
// drawing to open (--open) is opened before the script runs; one that cannot
// be opened fails the headless run with the reason on stderr, and shows the
// reason in a message box over a real window.
int RunEditor(const TCommandLine& Options);

// Saves what Form's window shows on the headless screen as a PNG file.
void SaveWindowPicture(TEditorForm& Form, const std::string& FileName);

}  // namespace vx::vexdraw
