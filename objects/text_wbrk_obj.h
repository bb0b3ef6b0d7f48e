// TTextWbrkObj: text with several lines. Hard breaks are typed into the text
// (kept as CR LF); soft breaks are computed so that the text fits a width.
// The first text of an object is broken by a number of characters (the
// generator's WordBreak); from then on, and after its left or right edge is
// dragged, by a width in logical units. Breaking never cuts a word: the limit
// is raised to the widest word. Break positions live in a TBreakList.
//
// With WordBreak 0 the object is the single-line text of TTextObj.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/reclist.h"
#include "objects/text_obj.h"

namespace vx::plat {
class TStrings;
}

namespace vx {

// Break positions: entry k is the number of characters of lines 0 to k, so
// line k + 1 starts after that many. Records of 2 bytes (Int16).
class TBreakList : public TRecordList {
  VX_DECLARE_CLASS(TBreakList)
public:
  TBreakList() : TRecordList(2) {}
  // The record list image, then FRefIdx as Int16 (written in pstSave and
  // pstCopy, read in pstLoad and pstPaste).
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override;
  // Entry Index; an index outside the list raises the list-index error.
  std::int16_t GetItems(std::int32_t Index) const;

  // The widest line of the last break computation: the reference line.
  std::int16_t FRefIdx = 0;
};

// The most characters a word-break text holds: break positions are 16-bit.
inline constexpr std::int32_t MaxWbrkTextLength = 32767;
// The message of a text refused for its length.
inline constexpr const char* SWbrkTextTooLong = "Text too long: a word-break text holds at most 32767 characters";

class TTextWbrkObj : public TTextObj {
  VX_DECLARE_CLASS(TTextWbrkObj)
public:
  explicit TTextWbrkObj(TvxCreator* Creator);
  ~TTextWbrkObj() override;

  // --- overrides ---------------------------------------------------------------
  // Line breaks become CR LF; the text is broken by characters when the
  // object has no width yet, else at its width. A text longer than
  // MaxWbrkTextLength raises Exception(SWbrkTextTooLong) and changes nothing.
  void SetText(const vx::plat::String& S) override;
  // Line height times line count.
  std::int32_t GetHeight() override;
  // Re-breaks the text at W logical units (when W differs from the width).
  void SetWidth(std::int32_t W) override;
  // With word breaking and unturned: the left and right edge handles.
  bool SizingHandles(TCoordPnt P, TSizeMode Mode) override;
  // The text record, then an 8-byte break-list marker (zero = none) and the
  // break list. Breaks from a damaged file that do not fit the text are
  // dropped (the text stays, on one line).
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override;
  // An edge drag changes the width; anything else moves the object.
  void MovePos(TCoordPnt D) override;
  // After an edge drag the text is re-broken at its new width.
  void EndMove() override;
  void Draw() override;
  // Line by line (one line: TTextObj's drawing).
  void ShapeText(vx::plat::TColor Color) override;
  // The reference line (the widest of the last breaking).
  vx::plat::String RefText() override;

  // --- reading -------------------------------------------------------------------
  // The generator's WordBreak.
  std::int32_t GetWordBreak();
  // 0 without text, 1 without breaks, else breaks + 1.
  std::int32_t GetLineCount();
  // The height of one line: the box height.
  std::int32_t GetLineHeight() { return FTextExtent.cy; }
  // The 1-based character position where line Index begins; -1 for no such line.
  std::int32_t LineStart(std::int32_t Index);
  // Line Index without trailing blanks and breaks; empty beyond the last
  // line; a negative index raises the list-index error.
  vx::plat::String GetLines(std::int32_t Index);
  // Appends every line to Strings.
  void CopyLines(vx::plat::TStrings& Strings);
  // The break list (nullptr until the first break is recorded).
  const TBreakList* Breaks() const { return FBreaks.get(); }

  // --- writing -------------------------------------------------------------------
  // The box becomes the extent of S (measured as the text is).
  void SetLineWidth(const vx::plat::String& S);
  // Appends S as a new last line.
  void AddLine(const vx::plat::String& S);
  // Puts S before line Index (Index = line count appends).
  void InsertLine(std::int32_t Index, const vx::plat::String& S);
  // Replaces line Index (nothing beyond the last line). The text after it
  // is kept whole, however long.
  void ChangeLine(std::int32_t Index, const vx::plat::String& S);
  // Replaces line Index, or appends it at Index = line count.
  void SetLines(std::int32_t Index, const vx::plat::String& S);
  // The text becomes the lines of Strings.
  void AssignLines(const vx::plat::TStrings& Strings);

  // --- breaking --------------------------------------------------------------------
  // Breaks so that no line has more than N characters (or the longest word).
  void CalcWordbreaks(std::int32_t N);
  // Breaks so that no line is wider than W logical units (or the widest word).
  void CalcWordbreaksW(std::int32_t W);
  // Records a break after Position; Size is the extent of the line it ends.
  void AddLinebreak(std::int32_t Position, vx::plat::SIZE Size);
  // The last line becomes the reference line when it is the widest.
  void CheckLastPart(std::int32_t Width);

  // --- edge handles --------------------------------------------------------------------
  bool WBrkSizingHandles(TCoordPnt P, TSizeMode Mode);
  bool WBrkSizingLeft(TCoordPnt P, TSizeMode Mode);
  bool WBrkSizingRight(TCoordPnt P, TSizeMode Mode);
  void WBrkMovePos(TCoordPnt D);
  // Every line turned about the hot spot.
  void DrawRotatedWbrk(vx::plat::TColor Color);

protected:
  std::unique_ptr<TBreakList> FBreaks;

private:
  // One break computation: Limit in width (ByWidth) or characters.
  void CalcBreaks(std::int32_t Limit, bool ByWidth);
  // Whether word breaking applies to mouse sizing now.
  bool EdgeSizingActive();
  // One edge handle at local x (left or right).
  bool EdgeHandle(TCoordPnt P, TSizeMode Mode, std::int32_t X, TSizingHandle Hit);
  // Whether the loaded breaks fit the text: rising positions within it.
  bool BreaksFitText();
  // Replaces the text after an edit and repaints the old and the new area.
  void ReplaceEditedText(const vx::plat::String& Line, const vx::plat::String& NewText);
  // AddLine('') until Index lines exist; raises when filling cannot grow.
  void FillLinesUpTo(std::int32_t Index);
  // The first P - 1 characters of the text and, unless they end a hard
  // break, a CR LF: what precedes line edits at position P.
  vx::plat::String TextBeforeLine(std::int32_t P);
};

}  // namespace vx
