#include "examples/vexdraw/editor_app.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "examples/vexdraw/editor_form.h"
#include "examples/vexdraw/script.h"
#include "examples/vexdraw/script_player.h"
#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/winuser.h"
#include "platform/core/exceptions.h"
#include "platform/core/unicode.h"
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "store/layer_module.h"

namespace vx::vexdraw {

using namespace vx::plat;

namespace {

void PrintScriptErrors(const std::string& FileName, const std::vector<TScriptError>& Errors) {
  for (const TScriptError& e : Errors)
    if (e.Line > 0)
      std::fprintf(stderr, "vexdraw: %s, line %d: %s\n", FileName.c_str(), e.Line, e.Message.c_str());
    else
      std::fprintf(stderr, "vexdraw: %s\n", e.Message.c_str());
  std::fprintf(stderr, "vexdraw: the script was not replayed; nothing was saved\n");
}

// The editor on the headless host: shown, painted, driven by the script
// and saved when asked.
int RunHeadless(const TCommandLine& Options, bool NoDisplay) {
  // The script is read before it is replayed; its points are checked against
  // the window as soon as there is one, so that every wrong line is reported
  // at once and a wrong script replays nothing.
  std::vector<TScriptError> errors;
  std::vector<TScriptStep> steps;
  bool readable = true;
  if (!Options.Script.empty()) {
    readable = ReadScriptFile(Options.Script, errors, &steps).has_value();
    if (!readable && errors.size() == 1 && errors.front().Line == 0) {  // no script to check further
      PrintScriptErrors(Options.Script, errors);
      return 1;
    }
  }
  THeadlessHost& host = HeadlessHost();
  host.SetDesktopColor(RGB(58, 110, 140));
  host.ClearShownMessages();
  auto form = std::make_unique<TEditorForm>(nullptr);
  form->Show();
  host.RunUntilIdle();
  // An error inside a message handler reaches the user as a message (the
  // host prints it), not as an exception here; a run that showed one failed.
  if (!host.ShownMessages().empty()) {
    std::fprintf(stderr, "vexdraw: the editor reported an error; nothing was saved\n");
    return 1;
  }
  if (!Options.Open.empty() && !form->OpenFile(Utf8ToString(Options.Open))) {
    std::fprintf(stderr, "vexdraw: %s\n", StringToUtf8(form->LastFileError()).c_str());
    return 1;
  }
  host.RunUntilIdle();
  if (!CheckScriptPoints(*form, steps, errors) || !readable) {
    std::stable_sort(errors.begin(), errors.end(),
                     [](const TScriptError& a, const TScriptError& b) { return a.Line < b.Line; });
    PrintScriptErrors(Options.Script, errors);
    return 1;
  }
  if (!Options.Script.empty() && !PlayScript(*form, steps, errors)) {
    PrintScriptErrors(Options.Script, errors);
    return 1;
  }
  if (!Options.Screenshot.empty()) {
    if (!form->Visible()) {
      std::fprintf(stderr, "vexdraw: the script closed the editor window; there is no window to save\n");
      return 1;
    }
    SaveWindowPicture(*form, Options.Screenshot);
    std::printf("vexdraw: saved the editor window to %s\n", Options.Screenshot.c_str());
  } else if (!Options.Script.empty()) {
    std::printf("vexdraw: replayed %s; the drawing holds %d objects\n", Options.Script.c_str(),
                form->Store()->GetCount());
  } else if (!Options.Open.empty()) {
    std::printf("vexdraw: opened %s; the drawing holds %d objects\n", Options.Open.c_str(),
                form->Store()->GetCount());
  } else if (NoDisplay) {
    std::printf(
        "vexdraw: no display to open a window on (or VX_HOST=headless), so the editor\n"
        "         ran on the headless host and ends now. To see it: vexdraw --headless --screenshot OUT.png\n");
  } else {
    std::printf("vexdraw: drew %d objects on the headless host\n", form->Store()->GetCount());
  }
  return 0;
}

// The editor in a real window until the user closes it. A drawing to open
// replaces the demo once the window shows; one that cannot be opened is
// reported in a message box over the window.
int RunWindow(const TCommandLine& Options) {
  auto form = std::make_unique<TEditorForm>(nullptr);
  Application->SetTitle(u"Vexdraw");
  Application->SetMainForm(form.get());
  if (!Options.Open.empty()) {
    form->Show();
    Application->ProcessMessages();
    if (!form->OpenFile(Utf8ToString(Options.Open)))
      MessageDlg(form->LastFileError(), mtError, TMsgDlgButtons{mbOK});
  }
  Application->Run();
  Application->SetMainForm(nullptr);
  return 0;
}

}  // namespace

void SaveWindowPicture(TEditorForm& Form, const std::string& FileName) {
  RECT frame;
  if (!GetWindowRect(Form.Handle(), &frame)) throw Exception("The editor has no window to save");
  HeadlessHost().SaveScreen(FileName, TRect{frame.Left, frame.Top, frame.Right, frame.Bottom});
}

int RunEditor(const TCommandLine& Options) {
  if (Options.Headless) {
    if (!SelectHost("headless")) {
      std::fprintf(stderr, "vexdraw: the headless host cannot start (another host runs)\n");
      return 1;
    }
    return RunHeadless(Options, false);
  }
  // VX_HOST chooses when set; else SDL when a display is there.
  if (std::string_view(Host().Name()) == "headless") return RunHeadless(Options, true);
  return RunWindow(Options);
}

}  // namespace vx::vexdraw
