// Edit controls. TCustomEdit is the editing engine that the one-line TEdit
// and the multi-line TMemo (memo.h) share: the text with a caret and a
// selection, editing by keyboard and mouse, the clipboard as Unicode text,
// and a view that scrolls to keep the caret visible.
//
// Positions are UTF-16 indices into Text. The caret never stands inside a
// surrogate pair or, in a multi-line edit, between the CR and the LF of a
// line break: keys, clicks and SelStart/SelLength move it past such pairs.
//
// Keys: Left/Right (Ctrl: by word), Home/End (Ctrl: text start/end), Up/Down
// and Page Up/Down (multi-line), Shift with any of them extends the
// selection; Backspace/Delete (Ctrl: a word); Ctrl+A selects all; Ctrl+C or
// Ctrl+Insert copies, Ctrl+X or Shift+Delete cuts, Ctrl+V or Shift+Insert
// pastes; Enter breaks the line in a multi-line edit (Ctrl+Enter, Escape and
// Tab are left to the form). Mouse: a click places the caret (Shift+click
// extends), a drag selects, a double click selects a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/controls/custom_control.h"

namespace vx::plat {

class TCustomEdit : public TCustomControl {
  VX_DECLARE_CLASS(TCustomEdit)
public:
  // 121 x 21, white, sunken edge, takes part in tabbing.
  explicit TCustomEdit(TComponent* AOwner);

  // Text is the control's Text. Setting it from the program puts the caret
  // after the new text and fires OnChange; MaxLength does not cut it. A
  // multi-line edit stores every line break (CR, LF or CR LF) as CR LF.

  // The first selected position (the caret when nothing is selected).
  std::int32_t SelStart() const;
  // Removes the selection and puts the caret at Value (clamped to the text).
  void SetSelStart(std::int32_t Value);
  // How many UTF-16 units are selected.
  std::int32_t SelLength() const;
  // Selects Value units from SelStart (clamped); the caret goes to the end.
  void SetSelLength(std::int32_t Value);
  // The selected text.
  String SelText() const;
  // Replaces the selection with Value from the program (neither MaxLength
  // nor ReadOnly apply); the caret goes after the new text.
  void SetSelText(const String& Value);
  // Where the caret is: the moving end of the selection.
  std::int32_t CaretPosition() const { return static_cast<std::int32_t>(FCaret); }
  void SelectAll();
  // Deletes the selected text as the Delete key does (refused when ReadOnly).
  void ClearSelection();

  // Places the selected text on the clipboard as Unicode text (nothing
  // selected: the clipboard is left as it was).
  void CopyToClipboard();
  // Copies, then deletes the selection; a copy that fails deletes nothing.
  void CutToClipboard();
  // Inserts the clipboard's text over the selection as if typed: a one-line
  // edit keeps the first line only, MaxLength cuts what does not fit, and
  // control characters other than tabs and line breaks are dropped.
  void PasteFromClipboard();

  // The most UTF-16 units the user may type or paste (0: no limit).
  std::int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(std::int32_t Value) { FMaxLength = Value < 0 ? 0 : Value; }
  // Whether the user is kept from changing the text (moving and copying still work).
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }

  // Where the caret is drawn, in client coordinates (a 1-pixel-wide bar a
  // row high); empty when the caret is scrolled out of the view.
  TRect CaretRect();
  // The first row shown (multi-line edits scroll by rows).
  std::int32_t TopRow() const { return FTopRow; }
  // How many pixels the text is scrolled to the left.
  int ScrollX() const { return FScrollX; }
  // The height of a row of text in the control's font.
  int RowHeight();

  // Fired after every change of the text, by the user or by the program.
  TNotifyEvent OnChange;

protected:
  // Lines broken by CR LF, Enter breaking the line, Up/Down moving between rows.
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  // Multi-line only: long lines are broken into rows at the control's width
  // (at a space when the row has one) instead of scrolling sideways.
  bool WrapsWords() const { return FWordWrap; }
  void SetWrapsWords(bool Value);
  // Fires OnChange.
  virtual void Change();

  void Paint() override;
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void WMSize(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;

private:
  // One drawn row: Length units of Text from Start, without the line break.
  struct TRow {
    std::size_t Start = 0;
    std::size_t Length = 0;
    std::size_t End() const { return Start + Length; }
  };

  // --- the text ---
  // Replaces [From, To) with Insert as an edit of the user's (or of the
  // program's for SetSelText): caret after the insert, OnChange fired.
  void Replace(std::size_t From, std::size_t To, const String& Insert);
  // Replaces the selection with typed or pasted text (ReadOnly and MaxLength apply).
  void InsertTyped(const String& Insert);
  void DeleteBackward(bool ByWord);
  void DeleteForward(bool ByWord);
  void BreakLine();
  std::size_t SelFrom() const { return FAnchor < FCaret ? FAnchor : FCaret; }
  std::size_t SelTo() const { return FAnchor < FCaret ? FCaret : FAnchor; }

  // --- the caret ---
  // Moves the caret to Pos; Extend keeps the anchor (a growing selection).
  void MoveCaret(std::size_t Pos, bool Extend);
  // Arrow and Home/End targets.
  std::size_t HorizontalTarget(bool Forward, bool ByWord, bool Extend) const;
  std::size_t RowEdgeTarget(bool ToEnd, bool WholeText);
  std::size_t VerticalTarget(int RowDelta);
  bool HandleNavigationKey(std::uint16_t Key, TShiftState Shift);
  bool HandleEditingKey(std::uint16_t Key, TShiftState Shift);
  // Selects the word (or run of spaces or punctuation) at Pos.
  void SelectWordAt(std::size_t Pos);

  // --- layout ---
  const std::vector<TRow>& Rows();
  // Adds the rows of the line [Start, End), broken at the control's width.
  void WrapLine(HDC DC, std::size_t Start, std::size_t End);
  void InvalidateLayout();
  std::size_t RowOf(std::size_t Pos);
  // Whether the row's text goes on in the next row (a wrapped line).
  bool RowContinues(std::size_t Row);
  int VisibleRows();
  int TextLeft() const { return 2; }
  int TextTop();
  int TextAreaWidth() const;
  // The x of Pos in its row, in unscrolled text coordinates.
  int XOf(std::size_t Pos);
  // The position nearest to the client point (X, Y).
  std::size_t PositionAt(int X, int Y);
  // The position of row Row nearest to the unscrolled text x.
  std::size_t PositionInRow(std::size_t Row, int X);
  void ScrollToCaret();
  void ClampScroll();

  void PaintRow(HDC DC, std::size_t Row, int Y);

  std::size_t FAnchor = 0;
  std::size_t FCaret = 0;
  int FDesiredX = -1;  // the x Up/Down keep while moving between rows (-1: the caret's)
  std::int32_t FMaxLength = 0;
  bool FReadOnly = false;
  bool FMultiLine = false;
  bool FWordWrap = false;
  bool FEditing = false;      // the text changes by an edit, not by the program
  bool FSelecting = false;    // a mouse drag is selecting
  char16_t FHandledChar = 0;  // the character of a key KeyDown already handled
  int FScrollX = 0;
  std::int32_t FTopRow = 0;
  std::vector<TRow> FRows;
  bool FRowsValid = false;
  int FRowHeight = 0;  // 0: not measured yet
};

// A one-line edit box.
class TEdit : public TCustomEdit {
  VX_DECLARE_CLASS(TEdit)
public:
  // Publishes Text, MaxLength, ReadOnly, OnChange and the common properties.
  static void RegisterProperties(TPropertyRegistry<TEdit>& r);
  explicit TEdit(TComponent* AOwner);
};

}  // namespace vx::plat
