/*
 * Keeps a text of several lines, with break positions stored in FBreaks. SetText normalises the
 * line breaks, stores the text and lets CalcBreaks fill FBreaks with one 16-bit end position per
 * line except the last. FRefIdx marks the widest line. GetLines cuts the text between consecutive
 * positions, so every reading method depends on the positions fitting the current text. The
 * line-editing methods rebuild the whole string and pass it back through SetText, which breaks it
 * again. A drag of the left or right edge changes only the width while moving; EndMove then breaks
 * the text again at the new width.
 */
#include "objects/text_wbrk_obj.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/int32_math.h"
#include "foundation/vxprocs.h"
#include "objects/active_mapping_private.h"
#include "objects/text_support_private.h"
#include "platform/controls/cursors.h"
#include "platform/core/exceptions.h"
#include "platform/core/strings.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/pen.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"
#include "tools/text_generators.h"

namespace vx {

using vx::objects_detail::ActiveCanvas;
using vx::objects_detail::ActiveScale;
using vx::objects_detail::BottomOrigin;
using vx::objects_detail::RightOrigin;
using vx::plat::HDC;
using vx::plat::String;
using vx::plat::TColor;
using namespace vx::text_detail;

VX_DEFINE_CLASS(TBreakList, TRecordList)
VX_DEFINE_CLASS(TTextWbrkObj, TTextObj)

namespace {

// The hard line break that the editing methods put between lines; NormalizeLineBreaks turns every
// other break form into this pair.
const String CRLF = u"\r\n";

// A word ends at any control character or blank from 1 to 32, at a hyphen or at an equals sign.
// The ending character stays with the word before it. Code 0 does not end a word.
bool IsBreakChar(char16_t c) { return (c >= 1 && c <= 32) || c == u'-' || c == u'='; }


bool IsReadMode(TPstMode Mode) { return Mode == pstLoad || Mode == pstPaste; }
bool IsWriteMode(TPstMode Mode) { return Mode == pstSave || Mode == pstCopy; }

}  // namespace

// --- TBreakList ----------------------------------------------------------------------------

void TBreakList::Persist(vx::plat::TStream* Stream, TPstMode Mode) {
  // The base record comes first. FRefIdx follows as 2 bytes in the read and write modes only, so
  // the connect modes pass through the base alone.
  TRecordList::Persist(Stream, Mode);
  if (IsWriteMode(Mode) || IsReadMode(Mode)) persist::RegisterData(Stream, &FRefIdx, 2, Mode);
}

// Reads one 2-byte record; v starts at 0 so the result is defined even for a record that has no
// bytes.
std::int16_t TBreakList::GetItems(std::int32_t Index) const {
  std::int16_t v = 0;
  GetRecord(Index, &v);
  return v;
}

// --- TTextWbrkObj: reading ---------------------------------------------------------------------

TTextWbrkObj::TTextWbrkObj(TvxCreator* Creator) : TTextObj(Creator) {}
TTextWbrkObj::~TTextWbrkObj() = default;

std::int32_t TTextWbrkObj::GetWordBreak() {
  // A generator of any other type gives 0, which leaves the text on one line.
  auto* gen = dynamic_cast<TCustomTxtGenerator2*>(Generator());
  return gen ? gen->FWordBreak : 0;
}

// Empty text has 0 lines even when a stale break list remains. Breaks {6, 12} give 3 lines.
std::int32_t TTextWbrkObj::GetLineCount() {
  if (GetText().empty()) return 0;
  return FBreaks ? FBreaks->Count() + 1 : 1;
}

// The product is formed in 64 bits and saturated, so a huge line height times many lines cannot
// wrap to a negative height.
std::int32_t TTextWbrkObj::GetHeight() { return SaturateToInt32(std::int64_t{GetLineHeight()} * GetLineCount()); }

std::int32_t TTextWbrkObj::LineStart(std::int32_t Index) {
  if (Index == 0) return 1;
  if (!FBreaks || Index < 1 || Index > FBreaks->Count()) return -1;
  return FBreaks->GetItems(Index - 1) + 1;
}

String TTextWbrkObj::GetLines(std::int32_t Index) {
  const String text = GetText();
  if (!FBreaks) {
    // A temporary empty list raises the same error that a negative index raises on a real list.
    if (Index < 0) TBreakList().GetItems(Index);  // raises the list-index error
    return Index == 0 ? text : String();
  }
  if (Index < 0) FBreaks->GetItems(Index);  // raises the list-index error
  if (Index > FBreaks->Count()) return String();
  const std::size_t length = text.size();
  const std::size_t from = Index == 0 ? 0 : std::min<std::size_t>(FBreaks->GetItems(Index - 1), length);
  const std::size_t to =
      Index < FBreaks->Count() ? std::min<std::size_t>(FBreaks->GetItems(Index), length) : length;
  // Equal or clamped positions give an empty line instead of a negative length.
  if (to <= from) return String();
  return TrimTrailingControls(text.substr(from, to - from));
}

void TTextWbrkObj::CopyLines(vx::plat::TStrings& Strings) {
  const std::int32_t n = GetLineCount();
  for (std::int32_t i = 0; i < n; ++i) Strings.Add(GetLines(i));
}

String TTextWbrkObj::RefText() { return GetLines(FBreaks ? FBreaks->FRefIdx : 0); }

// --- setting the text ----------------------------------------------------------------------------

void TTextWbrkObj::SetText(const String& S) {
  // For text that ValidText refuses, the stored text and the breaks are both dropped.
  if (!ValidText(S)) {
    delete[] FText;
    FText = nullptr;
    FBreaks.reset();
    return;
  }
  // Length is checked after the CR to CR LF expansion, because the 16-bit break positions index
  // the stored form.
  const String text = NormalizeLineBreaks(ReplaceUnpairedSurrogates(S));
  if (static_cast<std::int64_t>(text.size()) > MaxWbrkTextLength) throw vx::plat::Exception(SWbrkTextTooLong);
  // The width is read before StoreText replaces the text. It is 0 when no text was stored yet, and
  // then the first text is broken by the generator's character count.
  const std::int32_t w = FText ? GetWidth() : 0;
  StoreText(text);
  // With WordBreak 0 no breaking runs.
  if (GetWordBreak() > 0) {
    if (w < 1)
      CalcWordbreaks(GetWordBreak());
    else
      CalcWordbreaksW(w);
  }
  AdjustDrawRect();
  FitFirstTextOfGenerator();
}

void TTextWbrkObj::SetWidth(std::int32_t W) {
  // An unchanged width skips the costly re-breaking.
  if (W == FTextExtent.cx) return;
  CalcWordbreaksW(W);
  AdjustDrawRect();
}

void TTextWbrkObj::SetLineWidth(const String& S) {
  // Without a canvas nothing can be measured, and the extent stays as it was.
  if (!ValidText(S) || !ActScaleSet || !ActScaleSet->GetCanvas()) return;
  // Under WYSIWYG the extent is measured in reference-scale units, as CalcBreaks measures. The
  // guard restores the mapping when the scope ends.
  TReferenceMapping reference(ActScaleSet, GetWYSIWYG());
  PutObjectFont();
  FTextExtent = MeasureText(ActiveCanvas().GetHandle(), S);
}

// --- breaking ---------------------------------------------------------------------------------------

void TTextWbrkObj::CalcWordbreaks(std::int32_t N) { CalcBreaks(N, false); }
void TTextWbrkObj::CalcWordbreaksW(std::int32_t W) { CalcBreaks(W, true); }

void TTextWbrkObj::AddLinebreak(std::int32_t Position, vx::plat::SIZE Size) {
  // The list is created only at the first break, so a text on one line keeps FBreaks null.
  if (!FBreaks) FBreaks = std::make_unique<TBreakList>();
  // The text never exceeds MaxWbrkTextLength, so the position fits 16 bits.
  const auto position = static_cast<std::int16_t>(Position);
  const std::int32_t index = FBreaks->Add(&position);
  // The break index is the index of the line it ends. Only a strictly wider line takes over, so
  // the first of equally wide lines stays the reference.
  if (Size.cx > FTextExtent.cx) {
    FTextExtent.cx = Size.cx;
    FBreaks->FRefIdx = static_cast<std::int16_t>(index);
  }
  FTextExtent.cy = Size.cy;
}

void TTextWbrkObj::CheckLastPart(std::int32_t Width) {
  // The last line's index equals the break count.
  if (Width <= FTextExtent.cx) return;
  FTextExtent.cx = Width;
  if (FBreaks) FBreaks->FRefIdx = static_cast<std::int16_t>(FBreaks->Count());
}

void TTextWbrkObj::CalcBreaks(std::int32_t Limit, bool ByWidth) {
  // FTextExtent.cx restarts at 0 so that AddLinebreak and CheckLastPart can raise it to the widest
  // line of this run.
  if (FBreaks) {
    FBreaks->Clear();
    FBreaks->FRefIdx = 0;
  }
  FTextExtent.cx = 0;
  const String T = GetText();
  const std::int32_t L = static_cast<std::int32_t>(T.size());
  // Empty text or no canvas leaves no breaks and a width of 0.
  if (L == 0 || !ActScaleSet || !ActScaleSet->GetCanvas()) return;
  TReferenceMapping reference(ActScaleSet, GetWYSIWYG());
  PutObjectFont();
  const HDC dc = ActiveCanvas().GetHandle();

  struct Segment {
    vx::plat::SIZE Size;
    std::int32_t Value;  // width or character count, whichever the limit counts
  };
  // Characters a .. b (1-based, inclusive) without trailing blanks and breaks.
  const auto measure = [&](std::int32_t a, std::int32_t b) {
    // Trailing blanks and breaks are trimmed, so "ab " measures as "ab" and a closing CR LF adds
    // no width.
    const String part = TrimTrailingControls(T.substr(a - 1, b - a + 1));
    const vx::plat::SIZE size = MeasureText(dc, part);
    return Segment{size, ByWidth ? size.cx : static_cast<std::int32_t>(part.size())};
  };
  // Positions are 1-based.
  const auto at = [&](std::int32_t i) { return T[static_cast<std::size_t>(i - 1)]; };

  // Word scan: a word ends at a break character (a CR LF pair ends together);
  // the limit grows to the widest word so that no word is ever cut.
  std::vector<std::int32_t> wordEnds;
  // For "ab cd\r\nef" the words end at 3 (the blank), 7 (the LF of the pair) and 9 (the end of the
  // text).
  for (std::int32_t start = 1, i = 1; i <= L; start = ++i) {
    while (!IsBreakChar(at(i)) && i < L) ++i;
    // An LF right after CR joins the same word, so the pair is never split across lines.
    if (at(i) == u'\r' && i < L && at(i + 1) == u'\n') ++i;
    wordEnds.push_back(i);
    Limit = std::max(Limit, measure(start, i).Value);
  }

  // Line fill.
  std::int32_t lineStart = 1;
  vx::plat::SIZE lineSize{};
  std::int32_t lastWidth = 0;
  // k advances only when word k stays on the current line. After a soft break the same word is
  // measured again from the new line start.
  for (std::size_t k = 0; k < wordEnds.size();) {
    const std::int32_t end = wordEnds[k];
    const Segment part = measure(lineStart, end);
    lastWidth = part.Size.cx;
    // A word that is alone on its line is never pushed down, even when it exceeds the limit.
    const bool lineHasEarlierWord = k > 0 && wordEnds[k - 1] >= lineStart;
    if (part.Value > Limit && lineHasEarlierWord) {
      AddLinebreak(wordEnds[k - 1], lineSize);
      lineStart = wordEnds[k - 1] + 1;
    } else if (end >= 2 && at(end) == u'\n' && at(end - 1) == u'\r') {
      AddLinebreak(end, part.Size);
      lineStart = end + 1;
      ++k;
    } else {
      lineSize = part.Size;
      ++k;
    }
  }
  // lastWidth is the width of the last measured part, which is the last line.
  CheckLastPart(lastWidth);
}

// --- line editing ------------------------------------------------------------------------------------

String TTextWbrkObj::TextBeforeLine(std::int32_t P) {
  if (P <= 1) return String();
  const String text = GetText();
  String before = text.substr(0, static_cast<std::size_t>(P - 1));
  // A soft break before the edited line becomes a hard one.
  const bool endsHardBreak = P >= 3 && text[static_cast<std::size_t>(P - 3)] == u'\r';
  if (!endsHardBreak) before += CRLF;
  return before;
}

void TTextWbrkObj::ReplaceEditedText(const String& Line, const String& NewText) {
  // The length is checked before anything is invalidated, so a refused edit changes neither the
  // text nor the repaint area.
  if (static_cast<std::int64_t>(NormalizeLineBreaks(NewText).size()) > MaxWbrkTextLength)
    throw vx::plat::Exception(SWbrkTextTooLong);
  // The old area is invalidated before the change and the new area after it, so both get
  // repainted.
  Invalidate();
  // FTextExtent is set from the edited line just before SetText reads the object's width.
  SetLineWidth(Line);
  SetText(NewText);
  Invalidate();
}

void TTextWbrkObj::AddLine(const String& S) {
  // An empty text takes S without a leading CR LF.
  if (GetText().empty()) {
    SetText(S);
    return;
  }
  const String newText = GetText() + CRLF + S;
  if (static_cast<std::int64_t>(NormalizeLineBreaks(newText).size()) > MaxWbrkTextLength)
    throw vx::plat::Exception(SWbrkTextTooLong);
  Invalidate();
  // An empty line has nothing to measure, so the current extent is kept.
  if (!S.empty()) SetLineWidth(S);
  SetText(newText);
  Invalidate();
}

void TTextWbrkObj::ChangeLine(std::int32_t Index, const String& S) {
  const std::int32_t p = LineStart(Index);
  if (p < 0) return;
  String newText = TextBeforeLine(p) + S;
  // For "ab\r\ncd\r\nef" and Index 1, p is 5 and q is 9. The result is "ab\r\n" + S + CR LF +
  // "ef". For the last line q is -1, so nothing follows S.
  const std::int32_t q = LineStart(Index + 1);
  if (q > 0) newText += CRLF + GetText().substr(static_cast<std::size_t>(q - 1));
  ReplaceEditedText(S, newText);
}

void TTextWbrkObj::FillLinesUpTo(std::int32_t Index) {
  // Each pass appends one empty line until Index lines exist, so Index = line count then appends.
  while (Index > GetLineCount()) {
    const std::int32_t before = GetLineCount();
    AddLine(String());
    // Without text or word breaking an empty line adds no line: refuse
    // instead of filling for ever.
    if (GetLineCount() == before)
      throw vx::plat::Exception("Line index " + std::to_string(Index) + " lies beyond the " +
                                std::to_string(before) + " line(s) of this text");
  }
}

void TTextWbrkObj::InsertLine(std::int32_t Index, const String& S) {
  // Negative indices are ignored.
  if (Index < 0) return;
  FillLinesUpTo(Index);
  if (Index == GetLineCount()) {
    AddLine(S);
    return;
  }
  if (GetText().empty()) {
    SetText(S);
    return;
  }
  const std::int32_t p = LineStart(Index);
  if (p < 0) return;
  // S and a CR LF go in front of the text of line Index. Because of TextBeforeLine, the line
  // before S always ends in a hard break.
  const String newText = TextBeforeLine(p) + S + CRLF + GetText().substr(static_cast<std::size_t>(p - 1));
  ReplaceEditedText(S, newText);
}

void TTextWbrkObj::SetLines(std::int32_t Index, const String& S) {
  if (Index < 0) return;
  FillLinesUpTo(Index);
  // Index equals the line count only when appending after the last line.
  if (Index != GetLineCount())
    ChangeLine(Index, S);
  else
    AddLine(S);
}

void TTextWbrkObj::AssignLines(const vx::plat::TStrings& Strings) {
  // The text is cleared first, so the first AddLine becomes a plain SetText.
  SetText(String());
  for (std::int32_t i = 0; i < Strings.Count(); ++i) AddLine(Strings.Get(i));
}

// --- sizing with the mouse -----------------------------------------------------------------------------

bool TTextWbrkObj::EdgeSizingActive() { return GetWordBreak() > 0 && !GetRotated(); }

bool TTextWbrkObj::SizingHandles(TCoordPnt P, TSizeMode Mode) {
  if (EdgeSizingActive()) return WBrkSizingHandles(P, Mode);
  return TTextObj::SizingHandles(P, Mode);
}

bool TTextWbrkObj::WBrkSizingHandles(TCoordPnt P, TSizeMode Mode) {
  // The left edge is tested first. When neither edge is hit, the arrow cursor is shown and no
  // handle is held.
  if (WBrkSizingLeft(P, Mode) || WBrkSizingRight(P, Mode)) return true;
  if (TCustomDrawBox* box = DrawBox()) box->SetCursor(vx::plat::crArrow);
  SizingHandle = szNone;
  return false;
}

bool TTextWbrkObj::EdgeHandle(TCoordPnt P, TSizeMode Mode, std::int32_t X, TSizingHandle Hit) {
  // f is half the side of a handle square.
  const std::int32_t f = ActScaleSet ? ActScaleSet->GetTempFrame() : 0;
  // In smShape mode, squares are drawn at the top and bottom of the edge and no hit is reported.
  if (Mode == smShape) {
    vx::plat::TCanvas& canvas = ActiveCanvas();
    canvas.Rectangle(X - f, Gettop() - f, X + f, Gettop() + f);
    canvas.Rectangle(X - f, Getbottom() - f, X + f, Getbottom() + f);
    return false;
  }
  // Only P.x is tested, so the whole height of the edge is a handle.
  if (P.x < X - f || P.x > X + f) return false;
  if (TCustomDrawBox* box = DrawBox()) box->SetCursor(vx::plat::crSizeWE);
  SizingHandle = Hit;
  return true;
}

bool TTextWbrkObj::WBrkSizingLeft(TCoordPnt P, TSizeMode Mode) {
  // Under a right origin the handle names are swapped. szVLine1 always names the edge at local x
  // 0, the object's X, which WBrkMovePos moves.
  return EdgeHandle(P, Mode, GetLeft(), RightOrigin() ? szVLine2 : szVLine1);
}

bool TTextWbrkObj::WBrkSizingRight(TCoordPnt P, TSizeMode Mode) {
  return EdgeHandle(P, Mode, Getright(), RightOrigin() ? szVLine1 : szVLine2);
}

void TTextWbrkObj::MovePos(TCoordPnt D) {
  // Only an edge drag goes to WBrkMovePos. The rotation handle and plain moves take TTextObj's
  // path.
  if (State.Contains(isSizing) && SizingHandle != szNone && SizingHandle != szRotate && EdgeSizingActive())
    WBrkMovePos(D);
  else
    TTextObj::MovePos(D);
}

void TTextWbrkObj::WBrkMovePos(TCoordPnt D) {
  std::int32_t width = GetWidth();
  if (SizingHandle == szVLine1) {
    // Dragging the X edge moves X and shrinks the width by the same amount, so the other edge
    // stays put. With width 100 and D.x = 20, X moves by 20 and the width becomes 80.
    SetX(WrapAdd32(GetX(), D.x));
    width = SaturateToInt32(std::int64_t{width} - D.x);
  } else if (SizingHandle == szVLine2) {
    width = SaturateToInt32(std::int64_t{width} + D.x);
  }
  // A width below 1 is replaced by 10, not by 1.
  if (width < 1) width = 10;
  // Only the extent changes while dragging; the text is broken again in EndMove.
  FTextExtent.cx = width;
  const TShapetype shape = Generator()->FShape;
  // Circle and square shapes keep their height equal to the width.
  if (shape == stCircle || shape == stSquare || shape == stRoundSquare) FTextExtent.cy = width;
}

void TTextWbrkObj::EndMove() {
  // The handle is read before TTextObj::EndMove runs.
  const TSizingHandle handle = SizingHandle;
  TTextObj::EndMove();
  if (handle == szNone) return;
  if (handle != szRotate) {
    CalcWordbreaksW(GetWidth());
    AdjustDrawRect();
  } else if (GetWYSIWYG()) {
    State.Include(isCorrect);
  } else {
    AdjustDrawRect();
  }
  Invalidate();
}

// --- drawing ---------------------------------------------------------------------------------------------

void TTextWbrkObj::Draw() {
  // A draw handler always wins. The line-by-line path needs both breaks and text; anything else is
  // drawn as a single line.
  if (Tool()->OnObjectDraw) {
    Tool()->ObjectColors(this);
    Tool()->OnObjectDraw(this);
  } else if (FBreaks && !GetText().empty()) {
    Tool()->ObjectColors(this);
    ShapeText(GetFont()->GetColor());
  } else {
    TTextObj::Draw();
  }
}

void TTextWbrkObj::ShapeText(TColor Color) {
  const std::int32_t lines = GetLineCount();
  // Zero or one line is drawn as the single-line text.
  if (lines <= 1) {
    TTextObj::ShapeText(Color);
    return;
  }
  if (GetRotated()) {
    DrawRotatedWbrk(Color);
    return;
  }
  vx::plat::TCanvas& canvas = ActiveCanvas();
  const std::int32_t lh = GetLineHeight();
  // When the font cannot display, each line is replaced by a dotted line along its top.
  if (!GetFontCanDisplay()) {
    canvas.GetPen().SetColor(Color);
    canvas.GetPen().SetStyle(vx::plat::psDot);
    for (std::int32_t i = 0; i < lines; ++i) {
      canvas.MoveTo(0, i * lh);
      canvas.LineTo(GetWidth(), i * lh);
    }
    return;
  }
  PutObjectFont();
  const HDC dc = canvas.GetHandle();
  vx::plat::SetTextColor(dc, vx::plat::ColorToRGB(Color));
  vx::plat::SetBkMode(dc, vx::plat::TRANSPARENT);
  std::int32_t x0 = GetLeft();
  std::int32_t y0 = Gettop();
  // A WYSIWYG text shifts its start by AlignOffs, signed by the scale's directions.
  if (GetWYSIWYG()) {
    const TCoordPnt o = AlignOffs();
    x0 += ActiveScale().GetDirHorz() * o.x;
    y0 += ActiveScale().GetDirVert() * o.y;
  }
  // With a bottom origin, logical y grows upwards, so each next line lies one line height lower.
  const std::int32_t step = BottomOrigin() ? -lh : lh;
  for (std::int32_t i = 0; i < lines; ++i) OutputText(dc, x0, y0 + i * step, GetLines(i));
}

void TTextWbrkObj::DrawRotatedWbrk(TColor Color) {
  const double a = GetAlpha();
  const std::int32_t lh = GetLineHeight();
  const std::int32_t lines = GetLineCount();
  vx::plat::TCanvas& canvas = ActiveCanvas();
  if (!GetFontCanDisplay()) {
    canvas.GetPen().SetColor(Color);
    canvas.GetPen().SetStyle(vx::plat::psDot);
    // Each line is offset by the line height turned by a, giving (-lh sin a, lh cos a). At a = 0
    // this is (0, lh). (wx, wy) is the width along the turned baseline.
    const std::int32_t sx = RoundEven(-lh * std::sin(a)), sy = RoundEven(lh * std::cos(a));
    const std::int32_t wx = RoundEven(GetWidth() * std::cos(a)), wy = RoundEven(GetWidth() * std::sin(a));
    for (std::int32_t i = 0; i < lines; ++i) {
      canvas.MoveTo(i * sx, i * sy);
      canvas.LineTo(i * sx + wx, i * sy + wy);
    }
    return;
  }
  const HDC dc = canvas.GetHandle();
  std::int32_t h = GetCurrFontHeight();
  // The turned font serves this one drawing and is released right after it.
  TSelectedFont selected(dc, FindNewFont(h, State.Contains(isCorrect)), true);
  vx::plat::SetTextColor(dc, vx::plat::ColorToRGB(Color));
  vx::plat::SetBkMode(dc, vx::plat::TRANSPARENT);
  TCoordPnt p{GetLeft(), Gettop()};
  // The first line starts at the local top-left corner turned about the hot spot.
  RotatePnt(p, GetHotSpot(), a);
  const std::int32_t dv = ActiveScale().GetDirVert();
  // The per-line step follows the vertical direction of the scale, as the unturned drawing does.
  const std::int32_t sx = RoundEven(-lh * std::sin(a)) * dv, sy = RoundEven(lh * std::cos(a)) * dv;
  for (std::int32_t i = 0; i < lines; ++i) OutputText(dc, p.x + i * sx, p.y + i * sy, GetLines(i));
}

// --- persistence ----------------------------------------------------------------------------------------------

bool TTextWbrkObj::BreaksFitText() {
  if (!FBreaks) return true;
  // Any record size other than 2 bytes cannot hold 16-bit positions.
  if (FBreaks->RecSize() != 2) return false;
  const std::int32_t length = static_cast<std::int32_t>(GetText().size());
  std::int32_t previous = 0;
  for (std::int32_t i = 0; i < FBreaks->Count(); ++i) {
    const std::int32_t position = FBreaks->GetItems(i);
    // Positions must rise strictly and lie in 1 to length. With length 10, {4, 4} and {4, 11} both
    // fail.
    if (position <= previous || position > length) return false;
    previous = position;
  }
  // FRefIdx may name any line, 0 to the break count.
  return FBreaks->FRefIdx >= 0 && FBreaks->FRefIdx <= FBreaks->Count();
}

void TTextWbrkObj::Persist(vx::plat::TStream* Stream, TPstMode Mode) {
  TTextObj::Persist(Stream, Mode);
  if (!IsWriteMode(Mode) && !IsReadMode(Mode)) return;
  std::uint64_t marker = FBreaks ? 1 : 0;
  // The 8-byte marker is 1 when a break list follows and 0 when none does.
  RegisterData(Stream, &marker, 8, Mode);
  if (IsWriteMode(Mode)) {
    if (FBreaks) FBreaks->Persist(Stream, Mode);
    return;
  }
  // The old list goes before reading, so a stream without a list leaves none.
  FBreaks.reset();
  if (marker == 0) return;
  auto breaks = std::make_unique<TBreakList>();
  // The list is read into a local object and only moved in afterwards. If reading throws, FBreaks
  // stays null.
  breaks->Persist(Stream, Mode);
  FBreaks = std::move(breaks);
  // Breaks that do not fit the text (a damaged file) would cut lines at
  // random places: the text keeps them out and shows on one line.
  if (!BreaksFitText()) FBreaks.reset();
}

}  // namespace vx
