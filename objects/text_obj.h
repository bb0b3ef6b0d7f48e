// TTextObj: a point object that shows one text. Its box is the measured
// extent of the text, not the generator's width and height.
//
// Text does not scale linearly with the zoom (fonts render at whole device
// pixels), so the object works in one of two modes, chosen by the WYSIWYG
// flag of its text generator (tools/text_generators.h):
//  - plain: the generator's font goes on the canvas unchanged, its height in
//    logical units, and the box is measured again after every change of scale;
//  - WYSIWYG: the box is measured once at the reference scale and then keeps
//    its logical size; at every scale a font height is searched whose
//    rendering of the reference text fits the box. All texts of one generator
//    share the smallest such font, so they stay the same size.
// Turned text (goRotation with an angle) always uses a font of its own, made
// for one drawing and released right after it.
//
// The object needs a TCustomTxtGenerator2 (or descendant) on its creator.
#pragma once

#include <cstdint>

#include "objects/pointobj.h"
#include "platform/core/unicode.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/color.h"

namespace vx {

class TCustomTxtGenerator2;

// What a text shows while it is dragged. One byte.
enum TWhileMoving : std::uint8_t { DispOutline, DispText, DispBoth };

// What a two-point label does with its text when its frame is resized. One
// byte. thClipping behaves as thAdjustOutline: nothing is clipped.
enum TTextHandling : std::uint8_t { thAdjustWordbrk, thAdjustOutline, thClipping };

// The colour of text while it is being moved (clGray when the program starts).
extern vx::plat::TColor clShadowText;

// The message of a text object made by a creator without a text generator.
inline constexpr const char* STextGeneratorRequired =
    "Tool.Generator must be of Type TCustomTxtGenerator2 or derived!";

class TTextObj : public TPointObj {
  VX_DECLARE_CLASS(TTextObj)
public:
  // Raises Exception(STextGeneratorRequired) unless the creator's generator is
  // a TCustomTxtGenerator2. The box starts as 10 x 10, without text.
  explicit TTextObj(TvxCreator* Creator);
  ~TTextObj() override;

  // --- overrides ---------------------------------------------------------------
  // The stored text; empty when there is none.
  vx::plat::String GetText() override;
  // Stores S and measures the box; a text without a printable character
  // (empty, or control characters only) leaves the object without text and
  // the box as it was. Unpaired surrogates become U+FFFD.
  void SetText(const vx::plat::String& S) override;
  // A slave of a master of the same creator (the text inside a label) sits at
  // the master's point plus its offset; otherwise as every object.
  std::int32_t GetX() override;
  std::int32_t GetY() override;
  // In that master case the position itself; else the point object's rule.
  std::int32_t GetMinX() override;
  std::int32_t GetMinY() override;
  // The text box.
  std::int32_t GetHeight() override;
  std::int32_t GetWidth() override;
  // The point object record, the text (Int32 count, count + 1 UTF-16 units),
  // then the box (cx, cy as Int32). A loaded text with unpaired surrogates
  // keeps its place with U+FFFD instead.
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override;
  // After a change of scale: plain texts measure again (scBoundsChanged when
  // the box changed); WYSIWYG texts refit the shared font (turned ones at
  // their next drawing).
  void AdjustToScale() override;
  // The generator's font changed: the turned font height is found again and
  // the box measured.
  void AdjustToFontHeight() override;
  // The text in its font's colour; without text the point object's outline.
  void Draw() override;
  // The dragged shadow as the generator's WhileMoving says.
  void DrawShadow() override;
  void HideShadow() override;

  // --- introduced ----------------------------------------------------------------
  // Draws the text in Color (a dotted line when it would be 2 pixels or less).
  virtual void ShapeText(vx::plat::TColor Color);
  // Measures the box from RefText (at the reference scale in WYSIWYG mode).
  virtual void AdjustDrawRect();
  // The string that is measured and fitted: the whole text here.
  virtual vx::plat::String RefText();
  // Whether the box is more than 2 pixels high at the active scale.
  virtual bool GetFontCanDisplay();

  // Whether S holds at least one character above code 31.
  static bool ValidText(const vx::plat::String& S);
  // The generator's WYSIWYG flag.
  bool GetWYSIWYG();
  // The font height a turned text uses (found once), else the generator's
  // current shared height.
  std::int32_t GetCurrFontHeight();
  // Whether the object's font can be drawn at any height.
  bool HasScalableFont();
  // A new font for the object (the caller owns it): Height (0 = the font's
  // own) and, with Adjust on a scalable font, the largest height whose
  // rendering of RefText is not wider than the box. Height returns the
  // height used. Clears isCorrect.
  vx::plat::HFONT FindNewFont(std::int32_t& Height, bool Adjust);
  // The font WYSIWYG drawing uses: a new turned font (the caller owns it),
  // the generator's shared font (the generator owns it), or the font's own
  // handle (the font owns it). IsOwnedByCaller says which.
  vx::plat::HFONT GetFontHandle();
  bool FontHandleIsOwnedByCaller();
  // Refits the generator's shared font to this object's box.
  void AdjustFontHeight();
  // Where the reference text sits inside the box (WYSIWYG), logical units.
  TCoordPnt AlignOffs();
  // Draws the whole text turned about the hot spot in Color.
  void DrawRotatedTxt(vx::plat::TColor Color);

  // The box as last measured.
  vx::plat::SIZE GetTextExtent() const { return FTextExtent; }
  // Sets the box directly: what a label does while its frame is dragged;
  // the text is broken again at the end of the drag.
  void SetTextExtent(vx::plat::SIZE Value) { FTextExtent = Value; }
  // The text generator of the creator (never nullptr for a living object).
  TCustomTxtGenerator2* TextGenerator() const;

protected:
  // Whether this object is the slave of a master made by its own creator.
  bool HangsOnOwnCreatorMaster() const;
  // Stores S (already checked and converted) as the text.
  void StoreText(const vx::plat::String& S);
  // In WYSIWYG mode, a first text of the generator fits the shared font at once.
  void FitFirstTextOfGenerator();
  // Puts the object's font on the canvas through the creator, realised on
  // the device context, so that raw measuring and drawing calls use it.
  void PutObjectFont();

  // Font height of a turned text (logical units); 0 = not yet determined.
  std::int32_t FInternal = 0;
  // The text (owned, zero-terminated), nullptr = no text.
  char16_t* FText = nullptr;
  // The text box in logical units.
  vx::plat::SIZE FTextExtent{10, 10};

private:
  // Draws the outline shadow of the point object (the inverting shadow pen).
  void OutlineShadow();
};

}  // namespace vx
