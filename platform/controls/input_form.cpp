// The drawn input box: the prompt, an edit holding the proposed text (all of
// it selected, so that typing replaces it), OK (default) and Cancel.
#include <algorithm>
#include <memory>

#include "platform/controls/application.h"
#include "platform/controls/dialog_forms.h"
#include "platform/controls/edit.h"
#include "platform/controls/memo.h"
#include "platform/controls/stdctrls.h"

namespace vx::plat {

namespace {

constexpr int kMargin = 8;
constexpr int kEditWidth = 320;
constexpr int kMemoRows = 6;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kGap = 8;
// The sunken edge and the inner margin around the text rows.
constexpr int kEditFrame = 6;

TButton* AddButton(TForm& form, const char16_t* caption, TModalResult result, int left, int top) {
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(left, top, kButtonWidth, kButtonHeight);
  button->SetCaption(caption);
  button->SetModalResult(result);
  return button;
}

}  // namespace

TInputAnswer ShowInputForm(const TAskedInput& Asked) {
  auto form = std::make_unique<TForm>(Application);
  form->SetCaption(Asked.Caption);
  form->SetPosition(poScreenCenter);

  auto* prompt = new TLabel(form.get());
  prompt->SetParent(form.get());
  prompt->SetLeft(kMargin);
  prompt->SetTop(kMargin);
  prompt->SetCaption(Asked.Prompt);

  // A multi-line answer keeps its lines as typed: no word wrap, the view
  // scrolls sideways instead.
  TCustomEdit* edit = nullptr;
  if (Asked.MultiLine) {
    auto* memo = new TMemo(form.get());
    memo->SetWordWrap(false);
    edit = memo;
  } else {
    edit = new TEdit(form.get());
  }
  edit->SetParent(form.get());
  const int editTop = prompt->Top() + prompt->Height() + 6;
  const int editWidth = std::max(kEditWidth, prompt->Width());
  const int editHeight = edit->RowHeight() * (Asked.MultiLine ? kMemoRows : 1) + kEditFrame;
  edit->SetBounds(kMargin, editTop, editWidth, editHeight);
  edit->SetText(Asked.Value);
  edit->SelectAll();

  const int buttonsTop = editTop + editHeight + 12;
  const int clientWidth = editWidth + 2 * kMargin;
  const int cancelLeft = clientWidth - kMargin - kButtonWidth;
  AddButton(*form, u"OK", mrOk, cancelLeft - kGap - kButtonWidth, buttonsTop)->SetDefault(true);
  AddButton(*form, u"Cancel", mrCancel, cancelLeft, buttonsTop)->SetCancel(true);
  form->SetClientWidth(clientWidth);
  form->SetClientHeight(buttonsTop + kButtonHeight + kMargin);
  form->FocusControl(edit);

  // Escape, Cancel and closing the box all end with mrCancel.
  if (form->ShowModal() != mrOk) return std::nullopt;
  return edit->Text();
}

}  // namespace vx::plat
