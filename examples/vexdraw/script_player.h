// Replaying a script (examples/vexdraw/script.h) into the editor's window:
// every step becomes input injected on the headless host at the screen
// point of its window client point, and the host handles it (and what it
// causes: paints, timers) before the next step.
#pragma once

#include <vector>

#include "examples/vexdraw/script.h"

namespace vx::vexdraw {

class TEditorForm;

// Adds an error for every step with a point outside Form's client area;
// false when there was one.
bool CheckScriptPoints(const TEditorForm& Form, const std::vector<TScriptStep>& Steps,
                       std::vector<TScriptError>& Errors);

// Replays Steps into Form's window. Before the first step runs, every
// point is checked to lie in the window's client area; steps that would
// land outside it stop the replay before it starts (each is reported). While running, these
// end it before their step runs: a step after the window was closed, and
// while a line is being drawn (the mouse is then held inside the drawing)
// a tool pick or a mouse point outside the drawing or on its edge, where the
// view would scroll for as long as the mouse rests there - for ever in a
// script. An error the editor reported while handling a step ends it after
// the step, and so does a save or open step that failed (with the reason).
// While it replays, the steps after a step that opened an input box answer
// that box (script.h tells how; the replay installs the dialog script's
// input answerer for that and removes it at the end), and a 'type' or
// 'enter' that no box took ends it at its step. False with the errors in
// Errors (with their steps' lines) when the replay stopped.
bool PlayScript(TEditorForm& Form, const std::vector<TScriptStep>& Steps, std::vector<TScriptError>& Errors);

}  // namespace vx::vexdraw
