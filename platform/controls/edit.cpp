#include "platform/controls/edit.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <iterator>
#include <memory>

#include "platform/clipbrd/clipbrd.h"
#include "platform/controls/cursors.h"
#include "platform/controls/ui_paint.h"
#include "platform/gdi/dc_guards.h"

namespace vx::plat {

VX_DEFINE_CLASS(TCustomEdit, TCustomControl)
VX_DEFINE_CLASS(TEdit, TCustomEdit)
VX_PUBLISH(TEdit)

namespace {

// --- positions in the text ---------------------------------------------------------

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the caret may stand at Pos: not inside a surrogate pair or a CR LF.
bool IsBoundary(const String& s, std::size_t pos) {
  if (pos == 0 || pos >= s.size()) return true;
  if (IsHighSurrogate(s[pos - 1]) && IsLowSurrogate(s[pos])) return false;
  return !(s[pos - 1] == u'\r' && s[pos] == u'\n');
}

// The nearest boundary at or before Pos (clamped to the text).
std::size_t SnapBack(const String& s, std::size_t pos) {
  pos = std::min(pos, s.size());
  while (!IsBoundary(s, pos)) --pos;
  return pos;
}

std::size_t NextBoundary(const String& s, std::size_t pos) {
  if (pos >= s.size()) return s.size();
  ++pos;
  while (!IsBoundary(s, pos)) ++pos;
  return pos;
}

std::size_t PrevBoundary(const String& s, std::size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (!IsBoundary(s, pos)) --pos;
  return pos;
}

// What a double click selects and Ctrl+arrows jump over: runs of one class.
enum class TCharClass : std::uint8_t { Space, Break, Word, Punctuation };

TCharClass ClassOf(char16_t c) {
  if (c == u'\r' || c == u'\n') return TCharClass::Break;
  if (c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x3000) return TCharClass::Space;
  if (c < 0x80) return std::iswalnum(static_cast<wint_t>(c)) || c == u'_' ? TCharClass::Word : TCharClass::Punctuation;
  return TCharClass::Word;  // letters of other scripts, surrogate pairs
}

bool IsBlank(char16_t c) {
  const TCharClass k = ClassOf(c);
  return k == TCharClass::Space || k == TCharClass::Break;
}

// Ctrl+Right: past the rest of this word, then past the blanks after it.
std::size_t NextWordStart(const String& s, std::size_t pos) {
  std::size_t i = pos;
  if (i < s.size() && !IsBlank(s[i])) {
    const TCharClass run = ClassOf(s[i]);
    while (i < s.size() && ClassOf(s[i]) == run) ++i;
  }
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i;
}

// Ctrl+Left: back over blanks, then to the start of the word before them.
std::size_t PrevWordStart(const String& s, std::size_t pos) {
  std::size_t i = pos;
  while (i > 0 && IsBlank(s[i - 1])) --i;
  if (i > 0) {
    const TCharClass run = ClassOf(s[i - 1]);
    while (i > 0 && ClassOf(s[i - 1]) == run) --i;
  }
  return i;
}

// Every line break (CR LF, lone LF, lone CR) as CR LF.
String NormalizeBreaks(const String& s) {
  if (s.find_first_of(u"\r\n") == String::npos) return s;
  String out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Clipboard text as the edit takes it: one line for a one-line edit, breaks
// as CR LF, no control characters but tabs.
String CleanPasted(const String& s, bool multiLine) {
  String out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u'\r' || c == u'\n') {
      if (!multiLine) break;
      if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else if ((c >= 0x20 && c != 0x7F) || c == u'\t') {
      out += c;
    }
  }
  return out;
}

// The first Count units of s, cut back so that no pair is split.
String CutAt(const String& s, std::size_t count) {
  if (count >= s.size()) return s;
  return s.substr(0, SnapBack(s, count));
}

// A memory context with the control's font selected, to measure text the way
// painting draws it.
class TTextMeasure {
public:
  explicit TTextMeasure(const TFont& Font) : FDC(CreateCompatibleDC(nullptr)) {
    FOld = SelectObject(FDC, Font.GetHandle());
  }
  ~TTextMeasure() {
    SelectObject(FDC, FOld);
    DeleteDC(FDC);
  }
  TTextMeasure(const TTextMeasure&) = delete;
  TTextMeasure& operator=(const TTextMeasure&) = delete;

  HDC DC() const { return FDC; }

private:
  HDC FDC;
  HGDIOBJ FOld = nullptr;
};

// Ends[i]: the width of the first i + 1 units (what GetTextExtentExPoint gives).
std::vector<int> PartialExtents(HDC dc, const char16_t* text, std::size_t count) {
  std::vector<int> ends(count, 0);
  if (count == 0) return ends;
  SIZE size{};
  GetTextExtentExPointW(dc, text, static_cast<int>(count), 0, nullptr, ends.data(), &size);
  return ends;
}

// The width of Count units: the sum of their advances, as painting places them.
int TextWidth(HDC dc, const char16_t* text, std::size_t count) {
  SIZE size{};
  if (count > 0) GetTextExtentExPointW(dc, text, static_cast<int>(count), 0, nullptr, nullptr, &size);
  return size.cx;
}

// The width of the first N units given the partial extents.
int PrefixWidth(const std::vector<int>& ends, std::size_t n) { return n == 0 ? 0 : ends[n - 1]; }

}  // namespace

// --- construction ---------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FCursor = crIBeam;
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::SetMultiLine(bool Value) {
  if (Value == FMultiLine) return;
  FMultiLine = Value;
  if (FMultiLine) FText = NormalizeBreaks(FText);
  FAnchor = FCaret = SnapBack(FText, FCaret);
  InvalidateLayout();
  ScrollToCaret();
  Invalidate();
}

void TCustomEdit::SetWrapsWords(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  FScrollX = 0;
  InvalidateLayout();
  ScrollToCaret();
  Invalidate();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

// --- selection ------------------------------------------------------------------------

std::int32_t TCustomEdit::SelStart() const { return static_cast<std::int32_t>(SelFrom()); }

std::int32_t TCustomEdit::SelLength() const { return static_cast<std::int32_t>(SelTo() - SelFrom()); }

void TCustomEdit::SetSelStart(std::int32_t Value) {
  MoveCaret(SnapBack(FText, static_cast<std::size_t>(std::max(Value, 0))), false);
}

void TCustomEdit::SetSelLength(std::int32_t Value) {
  const std::size_t from = SelFrom();
  FAnchor = from;
  MoveCaret(SnapBack(FText, from + static_cast<std::size_t>(std::max(Value, 0))), true);
}

String TCustomEdit::SelText() const { return FText.substr(SelFrom(), SelTo() - SelFrom()); }

void TCustomEdit::SetSelText(const String& Value) {
  Replace(SelFrom(), SelTo(), FMultiLine ? NormalizeBreaks(Value) : Value);
}

void TCustomEdit::SelectAll() {
  FAnchor = 0;
  MoveCaret(FText.size(), true);
}

void TCustomEdit::ClearSelection() {
  if (SelFrom() == SelTo()) return;
  if (FReadOnly) {
    MessageBeep(MB_OK);
    return;
  }
  Replace(SelFrom(), SelTo(), String());
}

void TCustomEdit::SelectWordAt(std::size_t Pos) {
  std::size_t at = Pos;
  // A click past the end of a line or of the text takes the word before it.
  if (at > 0 && (at == FText.size() || ClassOf(FText[at]) == TCharClass::Break)) --at;
  if (at >= FText.size() || ClassOf(FText[at]) == TCharClass::Break) {
    MoveCaret(Pos, false);
    return;
  }
  const TCharClass run = ClassOf(FText[at]);
  std::size_t from = at, to = at + 1;
  while (from > 0 && ClassOf(FText[from - 1]) == run) --from;
  while (to < FText.size() && ClassOf(FText[to]) == run) ++to;
  FAnchor = from;
  MoveCaret(to, true);
}

// --- editing --------------------------------------------------------------------------

void TCustomEdit::Replace(std::size_t From, std::size_t To, const String& Insert) {
  String next = FText.substr(0, From) + Insert + FText.substr(To);
  FAnchor = FCaret = From + Insert.size();
  FDesiredX = -1;
  FEditing = true;
  struct TEditingScope {
    bool& Flag;
    ~TEditingScope() { Flag = false; }
  } scope{FEditing};
  SetText(next);  // CMTextChanged lays out, scrolls and fires OnChange
  ScrollToCaret();
  Invalidate();
}

void TCustomEdit::InsertTyped(const String& Insert) {
  if (FReadOnly) {
    MessageBeep(MB_OK);
    return;
  }
  String fitting = Insert;
  if (FMaxLength > 0) {
    const std::size_t kept = FText.size() - (SelTo() - SelFrom());
    const std::size_t limit = static_cast<std::size_t>(FMaxLength);
    fitting = CutAt(Insert, kept >= limit ? 0 : limit - kept);
  }
  if (fitting.size() < Insert.size()) MessageBeep(MB_OK);
  if (fitting.empty()) return;
  Replace(SelFrom(), SelTo(), fitting);
}

void TCustomEdit::DeleteBackward(bool ByWord) {
  if (SelFrom() != SelTo()) {
    ClearSelection();
    return;
  }
  if (FCaret == 0) return;
  if (FReadOnly) {
    MessageBeep(MB_OK);
    return;
  }
  Replace(ByWord ? PrevWordStart(FText, FCaret) : PrevBoundary(FText, FCaret), FCaret, String());
}

void TCustomEdit::DeleteForward(bool ByWord) {
  if (SelFrom() != SelTo()) {
    ClearSelection();
    return;
  }
  if (FCaret >= FText.size()) return;
  if (FReadOnly) {
    MessageBeep(MB_OK);
    return;
  }
  Replace(FCaret, ByWord ? NextWordStart(FText, FCaret) : NextBoundary(FText, FCaret), String());
}

void TCustomEdit::BreakLine() { InsertTyped(u"\r\n"); }

// --- clipboard ------------------------------------------------------------------------

void TCustomEdit::CopyToClipboard() {
  if (SelFrom() == SelTo()) return;
  Clipboard()->SetAsText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (SelFrom() == SelTo()) return;
  if (FReadOnly) {
    MessageBeep(MB_OK);
    return;
  }
  CopyToClipboard();  // throws when the clipboard refuses: nothing is deleted then
  Replace(SelFrom(), SelTo(), String());
}

void TCustomEdit::PasteFromClipboard() {
  const String text = CleanPasted(Clipboard()->GetAsText(), FMultiLine);
  if (!text.empty()) InsertTyped(text);
}

// --- the caret and keys ---------------------------------------------------------------

void TCustomEdit::MoveCaret(std::size_t Pos, bool Extend) {
  FCaret = SnapBack(FText, Pos);
  if (!Extend) FAnchor = FCaret;
  FDesiredX = -1;
  ScrollToCaret();
  Invalidate();
}

std::size_t TCustomEdit::HorizontalTarget(bool Forward, bool ByWord, bool Extend) const {
  // An arrow without Shift first collapses a selection to its side.
  if (!Extend && !ByWord && SelFrom() != SelTo()) return Forward ? SelTo() : SelFrom();
  if (ByWord) return Forward ? NextWordStart(FText, FCaret) : PrevWordStart(FText, FCaret);
  return Forward ? NextBoundary(FText, FCaret) : PrevBoundary(FText, FCaret);
}

std::size_t TCustomEdit::RowEdgeTarget(bool ToEnd, bool WholeText) {
  if (WholeText) return ToEnd ? FText.size() : 0;
  const std::size_t row = RowOf(FCaret);
  const TRow& r = Rows()[row];
  if (!ToEnd) return r.Start;
  // The end of a wrapped row is the start of the next one: stop before its
  // last character (the space it broke at) to stay on this row.
  return RowContinues(row) ? PrevBoundary(FText, r.End()) : r.End();
}

std::size_t TCustomEdit::VerticalTarget(int RowDelta) {
  const std::size_t row = RowOf(FCaret);
  if (FDesiredX < 0) FDesiredX = XOf(FCaret);
  const auto last = static_cast<std::int64_t>(Rows().size()) - 1;
  const auto target = std::clamp<std::int64_t>(static_cast<std::int64_t>(row) + RowDelta, 0, last);
  return PositionInRow(static_cast<std::size_t>(target), FDesiredX);
}

bool TCustomEdit::HandleNavigationKey(std::uint16_t Key, TShiftState Shift) {
  const bool extend = Shift.Contains(ssShift);
  const bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT: MoveCaret(HorizontalTarget(Key == VK_RIGHT, ctrl, extend), extend); return true;
    case VK_HOME:
    case VK_END: MoveCaret(RowEdgeTarget(Key == VK_END, ctrl || !FMultiLine), extend); return true;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!FMultiLine) return false;
      const int rows = Key == VK_UP || Key == VK_DOWN ? 1 : std::max(VisibleRows() - 1, 1);
      const std::size_t target = VerticalTarget(Key == VK_UP || Key == VK_PRIOR ? -rows : rows);
      const int keptX = FDesiredX;  // consecutive Up/Down keep the column they started from
      MoveCaret(target, extend);
      FDesiredX = keptX;
      return true;
    }
    default: return false;
  }
}

bool TCustomEdit::HandleEditingKey(std::uint16_t Key, TShiftState Shift) {
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool shift = Shift.Contains(ssShift);
  switch (Key) {
    case VK_BACK:
      DeleteBackward(ctrl);
      FHandledChar = u'\b';
      return true;
    case VK_DELETE:
      if (shift)
        CutToClipboard();
      else
        DeleteForward(ctrl);
      return true;
    case VK_INSERT:
      if (ctrl)
        CopyToClipboard();
      else if (shift)
        PasteFromClipboard();
      return ctrl || shift;
    case VK_RETURN:
      if (!FMultiLine || ctrl) return false;  // the form's default button
      BreakLine();
      FHandledChar = u'\r';
      return true;
    case 'A':
    case 'C':
    case 'X':
    case 'V':
      if (!ctrl) return false;
      if (Key == 'A') SelectAll();
      if (Key == 'C') CopyToClipboard();
      if (Key == 'X') CutToClipboard();
      if (Key == 'V') PasteFromClipboard();
      return true;
    default: return false;
  }
}

void TCustomEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  FHandledChar = 0;
  if (Key == 0 || Shift.Contains(ssAlt)) return;
  if (HandleNavigationKey(Key, Shift) || HandleEditingKey(Key, Shift)) Key = 0;
}

void TCustomEdit::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  FHandledChar = 0;
  TCustomControl::KeyUp(Key, Shift);
}

void TCustomEdit::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  const char16_t c = Key;
  if (c == 0) return;
  Key = 0;
  // Backspace and Enter usually come as a key and then a character: act once.
  if (c == FHandledChar) {
    FHandledChar = 0;
    return;
  }
  if (c == u'\b') {
    DeleteBackward(false);
  } else if (c == u'\r' || c == u'\n') {
    if (FMultiLine && GetKeyState(VK_CONTROL) >= 0) BreakLine();
  } else if (c >= 0x20 && c != 0x7F) {
    InsertTyped(String(1, c));
  }
  // other control characters are those of shortcuts handled in KeyDown
}

void TCustomEdit::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // A multi-line edit keeps Enter; Ctrl+Enter and Escape go to the form.
  if (FMultiLine && GetKeyState(VK_RETURN) < 0 && GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTALLKEYS;
}

// --- the mouse ------------------------------------------------------------------------

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (!Focused() && CanFocus()) SetFocus();
  const std::size_t pos = PositionAt(X, Y);
  if (Shift.Contains(ssDouble)) {
    SelectWordAt(pos);
    FSelecting = false;
    return;
  }
  MoveCaret(pos, Shift.Contains(ssShift));
  FSelecting = true;
}

void TCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FSelecting) MoveCaret(PositionAt(X, Y), true);
}

void TCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) FSelecting = false;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!FMultiLine) return false;
  FTopRow -= WheelDelta * 3 / WHEEL_DELTA;
  ClampScroll();
  Invalidate();
  return true;
}

void TCustomEdit::WMSetFocus(TMessage& Message) {
  TCustomControl::WMSetFocus(Message);
  Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& Message) {
  FSelecting = false;
  TCustomControl::WMKillFocus(Message);
  Invalidate();
}

void TCustomEdit::WMSize(TMessage& Message) {
  TCustomControl::WMSize(Message);
  if (FWordWrap) InvalidateLayout();
  ScrollToCaret();
  Invalidate();
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
  // Text an OnChange handler sets in turn counts as the program's.
  const bool edited = FEditing;
  FEditing = false;
  if (!edited) {
    // The program set the text: the caret goes after it, so that typing continues it.
    if (FMultiLine) FText = NormalizeBreaks(FText);
    FAnchor = FCaret = FText.size();
    FDesiredX = -1;
  }
  InvalidateLayout();
  ScrollToCaret();
  Invalidate();
  TCustomControl::CMTextChanged(Message);
  Change();
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
  TCustomControl::CMFontChanged(Message);
  FRowHeight = 0;
  InvalidateLayout();
  ScrollToCaret();
  Invalidate();
}

// --- layout ---------------------------------------------------------------------------

void TCustomEdit::InvalidateLayout() { FRowsValid = false; }

const std::vector<TCustomEdit::TRow>& TCustomEdit::Rows() {
  if (FRowsValid) return FRows;
  FRows.clear();
  if (!FMultiLine) {
    FRows.push_back(TRow{0, FText.size()});
  } else {
    std::unique_ptr<TTextMeasure> measure;
    if (FWordWrap) measure = std::make_unique<TTextMeasure>(*FFont);
    std::size_t start = 0;
    for (;;) {
      const std::size_t lineBreak = FText.find(u"\r\n", start);
      const std::size_t end = lineBreak == String::npos ? FText.size() : lineBreak;
      if (!measure || end == start) {
        FRows.push_back(TRow{start, end - start});
      } else {
        WrapLine(measure->DC(), start, end);
      }
      if (lineBreak == String::npos) break;
      start = lineBreak + 2;
    }
  }
  FRowsValid = true;
  return FRows;
}

void TCustomEdit::WrapLine(HDC DC, std::size_t Start, std::size_t End) {
  const std::vector<int> ends = PartialExtents(DC, FText.data() + Start, End - Start);
  const int width = TextAreaWidth();
  std::size_t from = Start;
  while (from < End) {
    // The longest piece from `from` that fits...
    const int base = PrefixWidth(ends, from - Start);
    std::size_t fit = from;
    while (fit < End && ends[fit - Start] - base <= width) ++fit;
    if (fit == End) {
      FRows.push_back(TRow{from, End - from});
      break;
    }
    // ...broken after its last space (a space that does not fit stays on
    // the row), else where it stops fitting, at least one character.
    std::size_t cut = fit + 1;
    while (cut > from + 1 && FText[cut - 1] != u' ') --cut;
    if (FText[cut - 1] != u' ') cut = std::max(SnapBack(FText, fit), NextBoundary(FText, from));
    FRows.push_back(TRow{from, cut - from});
    from = cut;
  }
}

std::size_t TCustomEdit::RowOf(std::size_t Pos) {
  const std::vector<TRow>& rows = Rows();
  // The last row starting at or before Pos: the end of a wrapped row shows
  // at the start of the next one.
  const auto after = std::upper_bound(rows.begin(), rows.end(), Pos,
                                      [](std::size_t p, const TRow& r) { return p < r.Start; });
  return after == rows.begin() ? 0 : static_cast<std::size_t>(std::distance(rows.begin(), after) - 1);
}

bool TCustomEdit::RowContinues(std::size_t Row) {
  const std::vector<TRow>& rows = Rows();
  return Row + 1 < rows.size() && rows[Row + 1].Start == rows[Row].End();
}

int TCustomEdit::RowHeight() {
  if (FRowHeight == 0) {
    TTextMeasure measure(*FFont);
    TEXTMETRICW metrics{};
    GetTextMetricsW(measure.DC(), &metrics);
    FRowHeight = std::max<int>(metrics.tmHeight, 1);
  }
  return FRowHeight;
}

int TCustomEdit::VisibleRows() {
  if (!FMultiLine) return 1;
  return std::max((ClientRect().Height() - TextTop()) / RowHeight(), 1);
}

int TCustomEdit::TextTop() {
  // A one-line edit centres its row; a multi-line one starts at the top.
  if (FMultiLine) return 1;
  return std::max((ClientRect().Height() - RowHeight()) / 2, 0);
}

int TCustomEdit::TextAreaWidth() const { return std::max(ClientRect().Width() - 2 * TextLeft(), 1); }

int TCustomEdit::XOf(std::size_t Pos) {
  const TRow& row = Rows()[RowOf(Pos)];
  if (Pos <= row.Start) return 0;
  TTextMeasure measure(*FFont);
  return TextWidth(measure.DC(), FText.data() + row.Start, Pos - row.Start);
}

std::size_t TCustomEdit::PositionInRow(std::size_t Row, int X) {
  const TRow& row = Rows()[Row];
  TTextMeasure measure(*FFont);
  const std::vector<int> ends = PartialExtents(measure.DC(), FText.data() + row.Start, row.Length);
  // The boundary nearest to X; a wrapped row's end belongs to the next row.
  const std::size_t last = RowContinues(Row) ? PrevBoundary(FText, row.End()) - row.Start : row.Length;
  std::size_t best = 0;
  for (std::size_t n = 1; n <= last; ++n) {
    if (std::abs(PrefixWidth(ends, n) - X) < std::abs(PrefixWidth(ends, best) - X)) best = n;
    if (PrefixWidth(ends, n) > X) break;
  }
  return SnapBack(FText, row.Start + best);
}

std::size_t TCustomEdit::PositionAt(int X, int Y) {
  const int height = RowHeight();
  const int offset = Y - TextTop();
  const std::int64_t row = FTopRow + (offset >= 0 ? offset / height : -((height - 1 - offset) / height));
  const auto last = static_cast<std::int64_t>(Rows().size()) - 1;
  return PositionInRow(static_cast<std::size_t>(std::clamp<std::int64_t>(row, 0, last)), X - TextLeft() + FScrollX);
}

void TCustomEdit::ScrollToCaret() {
  const auto row = static_cast<std::int32_t>(RowOf(FCaret));
  const std::int32_t visible = VisibleRows();
  if (row < FTopRow) FTopRow = row;
  if (row >= FTopRow + visible) FTopRow = row - visible + 1;
  if (!FWordWrap) {
    const int x = XOf(FCaret);
    const int width = TextAreaWidth();
    // Scrolling back shows a third of the width before the caret, so that
    // what Backspace is about to delete stays in view.
    if (x < FScrollX) FScrollX = std::max(x - width / 3, 0);
    if (x > FScrollX + width - 1) FScrollX = x - width + 1;
  }
  ClampScroll();
}

void TCustomEdit::ClampScroll() {
  const auto rows = static_cast<std::int32_t>(Rows().size());
  FTopRow = std::clamp(FTopRow, 0, std::max(rows - VisibleRows(), 0));
  if (FWordWrap) {
    FScrollX = 0;
  } else if (!FMultiLine) {
    // No blank space after the end of a line that is scrolled.
    FScrollX = std::clamp(FScrollX, 0, std::max(XOf(FText.size()) + 1 - TextAreaWidth(), 0));
  }
}

TRect TCustomEdit::CaretRect() {
  const auto row = static_cast<std::int32_t>(RowOf(FCaret));
  if (row < FTopRow || row >= FTopRow + VisibleRows()) return TRect{};
  const int x = TextLeft() + XOf(FCaret) - FScrollX;
  if (x < TextLeft() - 1 || x >= ClientRect().Width()) return TRect{};
  const int y = TextTop() + (row - FTopRow) * RowHeight();
  return TRect{x, y, x + 1, y + RowHeight()};
}

// --- painting -------------------------------------------------------------------------

void TCustomEdit::Paint() {
  const HDC dc = Canvas().GetHandle();
  const TRect client = ClientRect();
  ui::FillSolid(dc, client, FColor);
  {
    SavedDC saved(dc);
    IntersectClipRect(dc, client.Left + 1, client.Top, client.Right - 1, client.Bottom);
    SelectObject(dc, FFont->GetHandle());
    SetBkMode(dc, TRANSPARENT);
    const std::size_t count = Rows().size();
    const int height = RowHeight();
    int y = TextTop();
    for (std::size_t row = static_cast<std::size_t>(FTopRow); row < count && y < client.Bottom; ++row, y += height)
      PaintRow(dc, row, y);
  }
  if (Focused() && FEnabled) ui::FillSolid(dc, CaretRect(), FFont->GetColor());
}

void TCustomEdit::PaintRow(HDC DC, std::size_t Row, int Y) {
  const TRow row = Rows()[Row];
  const int x0 = TextLeft() - FScrollX;
  const char16_t* text = FText.data() + row.Start;
  const auto count = static_cast<UINT>(row.Length);
  // Drawn with the measured advances, so that the caret and the hit tests
  // meet the glyphs exactly.
  const std::vector<int> ends = PartialExtents(DC, text, row.Length);
  std::vector<int> advances(row.Length);
  for (std::size_t i = 0; i < row.Length; ++i) advances[i] = ends[i] - PrefixWidth(ends, i);
  SetTextColor(DC, ColorToRGB(FEnabled ? FFont->GetColor() : clGrayText));
  ExtTextOutW(DC, x0, Y, 0, nullptr, text, count, advances.data());

  // The selection, hidden while another control has the focus. A selected
  // line break shows as a narrow block after the row.
  if (!Focused() || SelFrom() == SelTo()) return;
  const bool breakSelected =
      SelFrom() <= row.End() && SelTo() > row.End() && !RowContinues(Row) && Row + 1 < Rows().size();
  if (!breakSelected && (SelFrom() >= row.End() || SelTo() <= row.Start)) return;
  const std::size_t from = std::clamp(SelFrom(), row.Start, row.End()) - row.Start;
  const std::size_t to = std::clamp(SelTo(), row.Start, row.End()) - row.Start;
  TRect band{x0 + PrefixWidth(ends, from), Y, x0 + PrefixWidth(ends, to), Y + RowHeight()};
  if (breakSelected) band.Right += std::max(RowHeight() / 3, 2);
  ui::FillSolid(DC, band, clHighlight);
  SetTextColor(DC, ColorToRGB(clHighlightText));
  ExtTextOutW(DC, x0, Y, ETO_CLIPPED, &band, text, count, advances.data());
}

// --- TEdit ----------------------------------------------------------------------------

void TEdit::RegisterProperties(TPropertyRegistry<TEdit>& r) {
  PublishAlign(r);
  PublishColor(r, clWindow);
  PublishEnabledVisible(r);
  PublishFont(r);
  PublishHints(r);
  r.Integer("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0);
  r.Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false);
  r.Str("Text", &TControl::Text, &TControl::SetText, String());
  PublishTabs(r, true);
  PublishKeyEvents(r);
  PublishClickEvents(r);
  PublishEnterExit(r);
  r.Event("OnChange", &TCustomEdit::OnChange);
}

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

}  // namespace vx::plat
