// TMemo: a multi-line edit. Lines holds the text a line at a time and
// follows every edit; the caret, selection, clipboard and keys are those of
// TCustomEdit (edit.h), with Enter breaking the line and Up/Down moving
// between rows. ReadOnly makes it a viewer (the about form's notes).
#pragma once

#include <memory>

#include "platform/controls/edit.h"
#include "platform/core/strings.h"

namespace vx::plat {

class TMemo : public TCustomEdit {
  VX_DECLARE_CLASS(TMemo)
public:
  // Publishes Lines (as one text), ReadOnly, WordWrap and the common properties.
  static void RegisterProperties(TPropertyRegistry<TMemo>& r);
  // 185 x 89, white, sunken edge, words wrapped.
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;

  // The lines: Text split at its CR LF breaks (a text ending with a break
  // has an empty last line). Changing them sets Text and puts the caret at
  // the end; every edit of the user's updates them.
  TStrings& Lines() const { return *FLines; }
  void SetLines(const TStrings& Value) { FLines->Assign(&Value); }
  // Lines joined with CR LF (each line ends with one; "" when empty).
  String LinesText() const { return FLines->Text(); }
  void SetLinesText(const String& Value) { FLines->SetText(Value); }
  // Breaks long lines into rows at the memo's width; without it the view
  // scrolls sideways to the caret.
  bool WordWrap() const { return WrapsWords(); }
  void SetWordWrap(bool Value) { SetWrapsWords(Value); }

protected:
  void Change() override;

private:
  void LinesChanged(TObject* Sender);

  std::unique_ptr<TStringList> FLines;
  bool FSyncing = false;  // Lines and Text are being matched
};

}  // namespace vx::plat
