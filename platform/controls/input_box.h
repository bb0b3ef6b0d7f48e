// Input boxes: a modal box that asks for one line of text (InputQuery,
// InputBox) or for several lines (InputMemoQuery). On a real host the box is
// a form with the prompt, an edit with caret, selection and clipboard, and
// OK and Cancel; on the headless host the dialog script answers (unscripted:
// Cancel) and every box shown is recorded there.
#pragma once

#include "platform/core/unicode.h"

namespace vx::plat {

// Asks for one line of text, proposing Value (shown selected). True when the
// user confirmed (OK or Enter): Value holds the text. False when cancelled
// (Cancel, Escape, closing the box): Value is unchanged.
bool InputQuery(const String& Caption, const String& Prompt, String& Value);
// InputQuery's text when confirmed, else Default.
String InputBox(const String& Caption, const String& Prompt, const String& Default);
// Asks for text of several lines; lines are broken by CR LF in Value. Enter
// breaks the line, Ctrl+Enter or OK confirms, Escape or Cancel cancels.
bool InputMemoQuery(const String& Caption, const String& Prompt, String& Value);

}  // namespace vx::plat
