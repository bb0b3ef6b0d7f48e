#include "examples/vexdraw/script_player.h"

#include <optional>
#include <string>
#include <vector>

#include "examples/vexdraw/editor_form.h"
#include "examples/vexdraw/tool_bar.h"
#include "surface/drawbox.h"
#include "tools/mousetool.h"
#include "platform/controls/dialog_script.h"
#include "platform/core/unicode.h"
#include "platform/controls/winuser.h"
#include "platform/host/headless.h"

namespace vx::vexdraw {

using vx::plat::TPoint;

namespace {

bool Inside(const TEditorForm& Form, TPoint P) {
  return P.x >= 0 && P.y >= 0 && P.x < Form.ClientWidth() && P.y < Form.ClientHeight();
}

// The first point of Step that lies outside Form's client area, written out.
std::optional<std::string> PointOutside(const TEditorForm& Form, const TScriptStep& Step) {
  std::vector<TPoint> points;
  if (Step.Action == TScriptAction::Drag)
    points = {Step.At, Step.To};
  else if (IsMouseAction(Step.Action))
    points = {Step.At};
  for (TPoint p : points)
    if (!Inside(Form, p))
      return "the point " + std::to_string(p.x) + " " + std::to_string(p.y) +
             " lies outside the window's client area (0 0 to " + std::to_string(Form.ClientWidth() - 1) + " " +
             std::to_string(Form.ClientHeight() - 1) + ")";
  return std::nullopt;
}

// The screen point of the middle of Tool's button.
TPoint ToolButtonCentre(const TEditorForm& Form, TEditorTool Tool) {
  const vx::plat::TControl* button = Form.ToolBar()->Button(Tool);
  return button->ClientToScreen(TPoint{button->Width() / 2, button->Height() / 2});
}

// The point where the mouse rests after Step, in window client pixels;
// none for a step that does not move it.
std::optional<TPoint> RestingPoint(const TScriptStep& Step) {
  switch (Step.Action) {
    case TScriptAction::Drag: return Step.To;
    case TScriptAction::Move:
    case TScriptAction::Down:
    case TScriptAction::Up:
    case TScriptAction::Click:
    case TScriptAction::DoubleClick:
    case TScriptAction::RightClick:
    case TScriptAction::Wheel: return Step.At;
    default: return std::nullopt;
  }
}

// While a tool drags (a line being drawn), the mouse is held inside the
// drawing, and where it rests on the drawing's edge the view scrolls for as
// long as it stays there. A person moves the mouse on; a script step cannot
// until the step is over, so the replay would never end. Such a step is
// refused instead (with what to do about it).
std::optional<std::string> EndlessScrollRisk(const TEditorForm& Form, const TScriptStep& Step) {
  const TvxDrawbox& box = *Form.Box();
  const TMouseTool* tool = box.Tool();
  if (!tool || !box.AutoScroll() || !tool->ToolState.Contains(tsCanScroll)) return std::nullopt;
  if (Step.Action == TScriptAction::Tool)
    return std::string(
        "the tool bar cannot be reached while a line is being drawn (the mouse is held inside the "
        "drawing); end the line first with rclick");
  const std::optional<TPoint> rest = RestingPoint(Step);
  if (!rest) return std::nullopt;
  const TPoint p = box.ScreenToClient(Form.ClientToScreen(*rest));
  const vx::plat::TRect client = box.ClientRect();
  if (p.x < client.Left || p.y < client.Top || p.x >= client.Right || p.y >= client.Bottom)
    return "the point " + std::to_string(rest->x) + " " + std::to_string(rest->y) +
           " lies outside the drawing, which the mouse cannot leave while a line is being drawn; "
           "end the line first with rclick";
  if (box.LeftCondition(p) || box.RightCondition(p) || box.TopCondition(p) || box.BottomCondition(p))
    return "the point " + std::to_string(rest->x) + " " + std::to_string(rest->y) +
           " lies on the edge of the drawing while a line is being drawn, where the view would scroll "
           "without end; keep the mouse 3 pixels inside the drawing, or end the line first with rclick";
  return std::nullopt;
}

// Presses (or releases) the modifier keys of Shift.
void HoldModifiers(vx::plat::THeadlessHost& Host, vx::plat::TShiftState Shift, bool Down) {
  const std::pair<vx::plat::TShiftStateItem, std::uint16_t> keys[] = {
      {vx::plat::ssShift, vx::plat::VK_SHIFT}, {vx::plat::ssCtrl, vx::plat::VK_CONTROL}, {vx::plat::ssAlt, vx::plat::VK_MENU}};
  for (const auto& [item, key] : keys)
    if (Shift.Contains(item)) Down ? Host.PressKey(key) : Host.ReleaseKey(key);
}

// Queues the input of one step on the host.
void Inject(TEditorForm& Form, const TScriptStep& Step) {
  vx::plat::THeadlessHost& host = vx::plat::HeadlessHost();
  const TPoint at = Form.ClientToScreen(Step.At);
  // A mouse step's modifiers are down from before its first input until after
  // its last, as the host reports key state; a key step holds its own.
  const bool holds = IsMouseAction(Step.Action) && !Step.Shift.Empty();
  if (holds) HoldModifiers(host, Step.Shift, true);
  switch (Step.Action) {
    case TScriptAction::Move: host.MoveMouse(at); break;
    case TScriptAction::Down: host.PressButton(Step.Button, at); break;
    case TScriptAction::Up: host.ReleaseButton(Step.Button, at); break;
    case TScriptAction::Click: host.Click(vx::plat::mbLeft, at); break;
    case TScriptAction::DoubleClick: host.DoubleClick(vx::plat::mbLeft, at); break;
    case TScriptAction::RightClick: host.Click(vx::plat::mbRight, at); break;
    case TScriptAction::Drag: host.Drag(vx::plat::mbLeft, at, Form.ClientToScreen(Step.To)); break;
    case TScriptAction::Wheel:
      // The mouse goes there first, as a hand would take it.
      host.MoveMouse(at);
      host.Wheel(Step.Notches * vx::plat::WHEEL_DELTA, at);
      break;
    case TScriptAction::Key: host.TypeKey(Step.Key, Step.Char, Step.Shift); break;
    case TScriptAction::Char: host.TypeText(vx::plat::String(1, Step.Char)); break;
    case TScriptAction::Tool:
      // Picking a tool is one deliberate click: never the second half of a
      // double click on the button picked just before.
      host.AdvanceClock(vx::plat::kDoubleClickTime + 1);
      host.Click(vx::plat::mbLeft, ToolButtonCentre(Form, Step.Tool));
      break;
    case TScriptAction::Command: Form.Execute(Step.Command); break;
    case TScriptAction::Wait: host.AdvanceClock(Step.Milliseconds); break;
    case TScriptAction::Save:
    case TScriptAction::Open: break;  // RunFileStep
    case TScriptAction::Type:
    case TScriptAction::Enter: break;  // taken by the input box they answer
  }
  if (holds) HoldModifiers(host, Step.Shift, false);
}

// Saves or opens for a save or open step; the editor's reason when that
// failed, none for success and for every other step.
std::optional<std::string> RunFileStep(TEditorForm& Form, const TScriptStep& Step) {
  const vx::plat::String file = vx::plat::Utf8ToString(Step.File);
  bool done = true;
  if (Step.Action == TScriptAction::Save) done = Form.SaveFile(file);
  if (Step.Action == TScriptAction::Open) done = Form.OpenFile(file);
  if (done) return std::nullopt;
  return vx::plat::StringToUtf8(Form.LastFileError());
}

// Answers the input boxes that steps open with the steps that follow them,
// for as long as it lives (it is the dialog script's input answerer then).
// Next is the step the replay runs next; a box takes the answering steps
// from there on, and the replay goes on after them.
class TInputBoxAnswers {
public:
  explicit TInputBoxAnswers(const std::vector<TScriptStep>& Steps) : FSteps(Steps) {
    vx::plat::DialogScript().SetInputAnswerer([this](const vx::plat::TAskedInput& Asked) { return Answer(Asked); });
  }
  ~TInputBoxAnswers() { vx::plat::DialogScript().SetInputAnswerer(nullptr); }
  TInputBoxAnswers(const TInputBoxAnswers&) = delete;
  TInputBoxAnswers& operator=(const TInputBoxAnswers&) = delete;

  std::size_t Next() const { return FNext; }
  void SetNext(std::size_t Index) { FNext = Index; }
  // An answer that could not be given (the replay stops after its step).
  const std::optional<TScriptError>& Error() const { return FError; }

private:
  vx::plat::TInputAnswer Answer(const vx::plat::TAskedInput& Asked) {
    std::size_t i = FNext;
    std::optional<vx::plat::String> typed;
    for (; i < FSteps.size() && FSteps[i].Action == TScriptAction::Type; ++i) {
      const vx::plat::String text = vx::plat::Utf8ToString(FSteps[i].Text);
      // The first replaces the proposal; the next go on in a new line (or the same).
      typed = typed ? *typed + (Asked.MultiLine ? u"\r\n" : u"") + text : text;
    }
    if (i < FSteps.size() && FSteps[i].Action == TScriptAction::Enter) {
      FNext = i + 1;
      return typed ? *typed : Asked.Value;
    }
    if (i < FSteps.size() && AnswersInputBox(FSteps[i])) {  // key escape
      FNext = i + 1;
      return std::nullopt;
    }
    // Text typed and left in the box: refused when a script is read, so only
    // steps made otherwise get here.
    if (typed && !FError)
      FError = TScriptError{FSteps[i - 1].Line, "the text typed here is neither confirmed nor cancelled"};
    FNext = i;
    return std::nullopt;  // a box that no step answers is cancelled
  }

  const std::vector<TScriptStep>& FSteps;
  std::size_t FNext = 0;
  std::optional<TScriptError> FError;
};

}  // namespace

bool CheckScriptPoints(const TEditorForm& Form, const std::vector<TScriptStep>& Steps,
                       std::vector<TScriptError>& Errors) {
  bool inside = true;
  for (const TScriptStep& step : Steps)
    if (const auto outside = PointOutside(Form, step)) {
      Errors.push_back(TScriptError{step.Line, *outside});
      inside = false;
    }
  return inside;
}

bool PlayScript(TEditorForm& Form, const std::vector<TScriptStep>& Steps, std::vector<TScriptError>& Errors) {
  if (!CheckScriptPoints(Form, Steps, Errors)) return false;
  vx::plat::THeadlessHost& host = vx::plat::HeadlessHost();
  TInputBoxAnswers answers(Steps);
  int closedBy = 0;
  for (std::size_t index = 0; index < Steps.size(); index = answers.Next()) {
    const TScriptStep& step = Steps[index];
    answers.SetNext(index + 1);
    if (closedBy) {
      Errors.push_back(TScriptError{step.Line, "the editor window was closed by line " + std::to_string(closedBy)});
      return false;
    }
    // Answers that a box took were skipped; these found none.
    if (step.Action == TScriptAction::Type || step.Action == TScriptAction::Enter) {
      Errors.push_back(TScriptError{
          step.Line, "'" + std::string(step.Action == TScriptAction::Type ? "type" : "enter") +
                         "' answers an input box, but none is open: the step right before the answer opens it "
                         "(a click with the text or label tools, a double click on a text)"});
      return false;
    }
    if (const auto risk = EndlessScrollRisk(Form, step)) {
      Errors.push_back(TScriptError{step.Line, *risk});
      return false;
    }
    const std::size_t messagesBefore = host.ShownMessages().size();
    Inject(Form, step);
    if (const auto failed = RunFileStep(Form, step)) {
      Errors.push_back(TScriptError{step.Line, *failed});
      return false;
    }
    host.RunUntilIdle();
    if (answers.Error()) {
      Errors.push_back(*answers.Error());
      return false;
    }
    // An error inside a message handler reaches the user as a message box.
    if (host.ShownMessages().size() > messagesBefore) {
      Errors.push_back(TScriptError{
          step.Line, "the editor reported an error: " + vx::plat::StringToUtf8(host.ShownMessages().back())});
      return false;
    }
    if (!Form.Visible()) closedBy = step.Line;
  }
  return true;
}

}  // namespace vx::vexdraw
