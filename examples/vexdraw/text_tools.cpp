#include "examples/vexdraw/text_tools.h"

#include <algorithm>

#include "objects/text_label_obj.h"
#include "objects/text_wbrk_obj.h"
#include "platform/controls/input_box.h"
#include "platform/core/exceptions.h"
#include "store/datamod.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"

namespace vx::vexdraw {

using vx::plat::String;

VX_DEFINE_CLASS(TTextTool, TvxText)
VX_DEFINE_CLASS(TLabelTool, TvxTextlabs)
VX_DEFINE_CLASS(TLabel2Tool, TvxTextlabs2D)

namespace {

const char16_t* const kNewTextCaption = u"New text";
const char16_t* const kNewLabelCaption = u"New label";
const char16_t* const kEditCaption = u"Edit text";

String PromptFor(TTextBox Box) {
  return Box == TTextBox::SeveralLines ? u"Text (Enter starts a new line, Ctrl+Enter confirms):" : u"Text:";
}

// Text with its line breaks (CR LF, CR or LF) turned into spaces: what a
// one-line box holds, whatever reached it (a paste, a scripted answer).
String OnOneLine(const String& Text) {
  String line;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const bool crlf = Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n';
    line += Text[i] == u'\r' || Text[i] == u'\n' ? u' ' : Text[i];
    if (crlf) ++i;
  }
  return line;
}

// Asks for the text of a new object in Box.
std::optional<String> AskForNewText(TTextBox Box) {
  return AskForText(Box, Box == TTextBox::SeveralLines ? kNewTextCaption : kNewLabelCaption, PromptFor(Box),
                    String());
}

}  // namespace

bool HasVisibleCharacter(const String& Text) {
  const auto blank = [](char16_t C) {
    return C <= u' ' || C == 0x7F || C == 0xA0 || (C >= 0x2000 && C <= 0x200B) || C == 0x2028 || C == 0x2029 ||
           C == 0x3000 || C == 0xFEFF;
  };
  return std::any_of(Text.begin(), Text.end(), [&](char16_t C) { return !blank(C); });
}

std::optional<String> AskForText(TTextBox Box, const String& Caption, const String& Prompt, const String& Proposed) {
  String value = Proposed;
  const bool confirmed = Box == TTextBox::SeveralLines ? vx::plat::InputMemoQuery(Caption, Prompt, value)
                                                       : vx::plat::InputQuery(Caption, Prompt, value);
  // A text of blanks and breaks would be an object nobody sees.
  if (!confirmed || !HasVisibleCharacter(value)) return std::nullopt;
  if (Box == TTextBox::OneLine) value = OnOneLine(value);
  return value;
}

std::optional<TTextBox> TextBoxFor(TvxObject* Obj) {
  if (dynamic_cast<TTxtLabObj*>(Obj) || dynamic_cast<TTxtLab2Obj*>(Obj)) return TTextBox::OneLine;
  // Only word breaking keeps lines apart; a text without it shows one line.
  if (auto* lines = dynamic_cast<TTextWbrkObj*>(Obj); lines && lines->GetWordBreak() > 0) return TTextBox::SeveralLines;
  if (dynamic_cast<TTextObj*>(Obj)) return TTextBox::OneLine;
  return std::nullopt;
}

bool EditObjectText(TvxDataMod& Store, TvxObject& Obj) {
  const std::optional<TTextBox> box = TextBoxFor(&Obj);
  if (!box) return false;
  const String old = Obj.GetText();
  const std::optional<String> text = AskForText(*box, kEditCaption, PromptFor(*box), old);
  if (!text || *text == old) return false;
  // Every text here is a word-break text (labels hold one): refused before
  // the snapshot, so that a refused edit leaves no undo step behind.
  if (text->size() > static_cast<std::size_t>(MaxWbrkTextLength)) throw vx::plat::Exception(SWbrkTextTooLong);
  // Only a snapshot brings a content back; a move backup holds positions.
  Store.Backup(bkCreate);
  if (TCustomDrawBox* box = Store.DrawForm()) ActScaleSet = box->ScaleSetting();  // texts measure on it
  Store.CheckLimits(&Obj, true);
  Obj.Invalidate();
  Obj.SetText(*text);
  // A word-break text would break the new text at the old one's width; the
  // lines typed are its lines, as for a new text.
  if (auto* lines = dynamic_cast<TTextWbrkObj*>(&Obj); lines && lines->GetWordBreak() > 0) {
    lines->CalcWordbreaks(lines->GetWordBreak());
    lines->AdjustDrawRect();
  }
  Obj.Invalidate();
  Store.CheckLimits(&Obj, false);
  return true;
}

// --- TNewText ------------------------------------------------------------------------------

bool TNewText::PutInto(TvxObject* Obj) const {
  if (!FText) return false;
  Obj->SetText(*FText);
  return true;
}

// --- TTextTool -----------------------------------------------------------------------------

TTextTool::TTextTool(vx::plat::TComponent* AOwner) : TvxText(AOwner) {}

void TTextTool::LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) {
  const std::optional<String> text = AskForNewText(TTextBox::SeveralLines);
  if (!text) return;
  const TNewText::THold held(FNewText, *text);
  TvxText::LMouseDown(Shift, P);
}

void TTextTool::SetDefaultData(TvxObject* Obj) {
  if (!FNewText.PutInto(Obj)) TvxText::SetDefaultData(Obj);
}

TvxObject* TTextTool::PlaceText(TCoordPnt P, const String& Text) {
  if (!HasVisibleCharacter(Text)) return nullptr;
  const TNewText::THold held(FNewText, Text);
  return SetNewObj(P);
}

TvxObject* TTextTool::PlaceTextOn(TvxObject* Master, std::int32_t DX, std::int32_t DY, const String& Text) {
  if (!HasVisibleCharacter(Text)) return nullptr;
  const TNewText::THold held(FNewText, Text);
  return CreateSlaveAt(Master, DX, DY);
}

// --- TLabelTool ----------------------------------------------------------------------------

TLabelTool::TLabelTool(vx::plat::TComponent* AOwner) : TvxTextlabs(AOwner) {}

void TLabelTool::LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) {
  const std::optional<String> text = AskForNewText(TTextBox::OneLine);
  if (!text) return;
  const TNewText::THold held(FNewText, *text);
  TvxTextlabs::LMouseDown(Shift, P);
}

void TLabelTool::SetDefaultData(TvxObject* Obj) {
  if (!FNewText.PutInto(Obj)) TvxTextlabs::SetDefaultData(Obj);
}

TvxObject* TLabelTool::PlaceLabel(TCoordPnt P, const String& Text) {
  if (!HasVisibleCharacter(Text)) return nullptr;
  const TNewText::THold held(FNewText, Text);
  return SetNewObj(P);
}

// --- TLabel2Tool ---------------------------------------------------------------------------

TLabel2Tool::TLabel2Tool(vx::plat::TComponent* AOwner) : TvxTextlabs2D(AOwner) {}

TvxObject* TLabel2Tool::SetNewObj(TCoordPnt P) {
  // The first point, and objects whose text is already given, as ever.
  if (!ToolState.Contains(tsWorking) || FNewText.Held()) return TvxTextlabs2D::SetNewObj(P);
  // The box must find the mouse free (the drawing confines it while a frame
  // is spanned) and no band left on the drawing behind it.
  const TCoordPnt from = FPosP1;
  HideBand();
  BreakPolyline();
  const std::optional<String> text = AskForNewText(TTextBox::OneLine);
  if (!text) return nullptr;
  return PlaceLabel(from, P, *text);
}

void TLabel2Tool::SetDefaultData(TvxObject* Obj) {
  if (!FNewText.PutInto(Obj)) TvxTextlabs2D::SetDefaultData(Obj);
}

TvxObject* TLabel2Tool::PlaceLabel(TCoordPnt P1, TCoordPnt P2, const String& Text) {
  if (!HasVisibleCharacter(Text)) return nullptr;
  const TNewText::THold held(FNewText, Text);
  const TCoordPnt frame[] = {P1, P2};
  return SetPolyObjA(frame, 1);
}

}  // namespace vx::vexdraw
