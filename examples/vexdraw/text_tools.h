// The editor's text tools: the library's text creators, which give a new
// text its number, made to ask the user for the text instead. A click (the
// two-point label: press, drag and release, or two clicks) opens the input
// box; OK with a text places the object showing it, Cancel - or a text with
// nothing to see, only blanks and breaks - places nothing. Texts are asked
// for in the box of several lines (each line of the answer is a line of the
// text), labels in the one-line box. Texts placed in code (the room names of
// the demo drawing) are given their text and ask nothing.
//
// The same boxes edit the text of an object that is there (EditObjectText);
// an edited text is broken into lines as a new one is.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/unicode.h"
#include "tools/text_creators.h"

namespace vx {
class TvxDataMod;
class TvxObject;
}  // namespace vx

namespace vx::vexdraw {

// Which input box asks for a text.
enum class TTextBox : std::uint8_t {
  OneLine,       // InputQuery
  SeveralLines,  // InputMemoQuery: lines broken by CR LF
};

// Whether Text shows anything: a character other than blanks (spaces of
// every width, no-break space included), line breaks and control characters.
bool HasVisibleCharacter(const vx::plat::String& Text);

// Asks in Box for a text, proposing Proposed (the whole proposal is
// replaced by what is typed). The confirmed text - from the one-line box
// with any line break in it made a space; none when the box was cancelled or
// the text shows nothing (HasVisibleCharacter).
std::optional<vx::plat::String> AskForText(TTextBox Box, const vx::plat::String& Caption,
                                           const vx::plat::String& Prompt, const vx::plat::String& Proposed);

// The box that asks for Obj's text: several lines for a word-break text
// that breaks lines (the text tool's, the room names), one line for labels
// (one- or two-point) and other texts; none for an object that shows no text
// of its own (nullptr included).
std::optional<TTextBox> TextBoxFor(TvxObject* Obj);

// Asks for a new text of Obj (a text or a label) in its box, proposing the
// one it shows. True when it changed: the store took an undo snapshot first
// (so that Edit > Undo takes the edit back in one step) and the object's old
// and new area repaint. False, and nothing changed, for an object without
// text, a cancelled box, an empty text or the same text. A text longer than
// a word-break text holds raises the library's error before anything changes.
bool EditObjectText(TvxDataMod& Store, TvxObject& Obj);

// The text the next object of a text tool shows, given in code or asked
// for: held only while that object is made, so that a later object never
// picks up a stale text.
class TNewText {
public:
  // Holds a text until it goes out of scope.
  class THold {
  public:
    THold(TNewText& Owner, const vx::plat::String& Text) : FOwner(Owner) { FOwner.FText = Text; }
    ~THold() { FOwner.FText.reset(); }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

  private:
    TNewText& FOwner;
  };

  bool Held() const { return FText.has_value(); }
  // Puts the held text into Obj, a new object of the tool; false when none is held.
  bool PutInto(TvxObject* Obj) const;

private:
  std::optional<vx::plat::String> FText;
};

// The Text tool: a click asks for a text of several lines and places a
// word-break text showing it, its top-left corner at the click.
class TTextTool : public TvxText {
  VX_DECLARE_CLASS(TTextTool)
public:
  explicit TTextTool(vx::plat::TComponent* AOwner);

  // Asks first; Cancel or an empty text ends the click there.
  void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // The given or asked text; the library's number when there is none.
  void SetDefaultData(TvxObject* Obj) override;
  // A text showing Text at P, asking nothing; nullptr for a text that shows
  // nothing.
  TvxObject* PlaceText(TCoordPnt P, const vx::plat::String& Text);
  // The same, bound to Master as its slave at Master's minimum corner +
  // (DX, DY): it moves and goes with Master.
  TvxObject* PlaceTextOn(TvxObject* Master, std::int32_t DX, std::int32_t DY, const vx::plat::String& Text);

private:
  TNewText FNewText;
};

// The Label tool: a click asks for one line and places a framed label
// showing it, its frame's corner at the click.
class TLabelTool : public TvxTextlabs {
  VX_DECLARE_CLASS(TLabelTool)
public:
  explicit TLabelTool(vx::plat::TComponent* AOwner);

  void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;
  void SetDefaultData(TvxObject* Obj) override;
  // A label showing Text at P, asking nothing; nullptr for an empty text.
  TvxObject* PlaceLabel(TCoordPnt P, const vx::plat::String& Text);

private:
  TNewText FNewText;
};

// The Two-point label tool: the point that ends the frame (the release of a
// drag or the second click) asks for one line and spans a label from the
// first point to it. The band goes and the mouse is free again before the
// box opens; Cancel or an empty text leaves no label and the tool idle.
class TLabel2Tool : public TvxTextlabs2D {
  VX_DECLARE_CLASS(TLabel2Tool)
public:
  explicit TLabel2Tool(vx::plat::TComponent* AOwner);

  TvxObject* SetNewObj(TCoordPnt P) override;
  void SetDefaultData(TvxObject* Obj) override;
  // A label framed from P1 to P2 showing Text, asking nothing; nullptr for
  // an empty text.
  TvxObject* PlaceLabel(TCoordPnt P1, TCoordPnt P2, const vx::plat::String& Text);

private:
  TNewText FNewText;
};

}  // namespace vx::vexdraw
