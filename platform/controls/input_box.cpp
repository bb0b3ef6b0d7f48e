/*
 * Each box goes to the dialog script first: a scripted answer wins, otherwise the drawn form asks
 * unless the script answers alone, and every box is recorded there whatever its outcome.
 */
#include "platform/controls/input_box.h"

#include "platform/controls/dialog_forms.h"

namespace vx::plat {

namespace {

bool Ask(const String& Caption, const String& Prompt, String& Value, bool MultiLine) {
  TAskedInput asked{Caption, Prompt, Value, MultiLine, std::nullopt};
  TDialogScript& script = DialogScript();
  if (std::optional<TInputAnswer> scripted = script.NextInputAnswer(asked))
    asked.Answer = *scripted;
  else if (!script.AnswersAlone())
    asked.Answer = ShowInputForm(asked);
  // else: nobody there to type, so the box counts as cancelled
  script.RecordInput(asked);
  // A missing answer counts as a cancel and leaves Value as it was.
  if (!asked.Answer) return false;
  Value = *asked.Answer;
  return true;
}

}  // namespace

bool InputQuery(const String& Caption, const String& Prompt, String& Value) {
  return Ask(Caption, Prompt, Value, false);
}

String InputBox(const String& Caption, const String& Prompt, const String& Default) {
  // The form proposes Default, so confirming it unchanged also returns Default.
  String value = Default;
  return InputQuery(Caption, Prompt, value) ? value : Default;
}

bool InputMemoQuery(const String& Caption, const String& Prompt, String& Value) {
  return Ask(Caption, Prompt, Value, true);
}

}  // namespace vx::plat
