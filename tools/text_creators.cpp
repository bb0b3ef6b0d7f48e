/*
 * Implements three text creators on top of the point and line creators. Each one installs a text
 * generator, starts with a default font, gives a new object its ID as text, and swaps a raster
 * face for a scalable one once loaded. When the generator is in WYSIWYG mode and the object is a
 * TTextObj, ObjectFont goes through a TTextFontHolder instead of the base. The holder selects the
 * object's fitted font into the active scale setting's canvas. For a turned text it also keeps the
 * handed-over font handle until the next call or Release. CheckScaling and ReleaseResources both
 * call Release, so a held font does not outlive a change of scale.
 */
#include "tools/text_creators.h"

#include <string>

#include "objects/text_label_obj.h"
#include "objects/text_wbrk_obj.h"
#include "platform/core/properties.h"
#include "platform/design/design_host.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "surface/scale_setting.h"

namespace vx {

using vx::plat::String;
using vx::plat::TComponent;

// TvxTextlabs gets TvxText's font handling by inheritance, while TvxTextlabs2D derives from the
// line creator and so carries its own copy of the same holder logic.
VX_DEFINE_CLASS(TvxText, TCustomPoints)
VX_DEFINE_CLASS(TvxTextlabs, TvxText)
VX_DEFINE_CLASS(TvxTextlabs2D, TCustomLines)
VX_PUBLISH(TvxText)
VX_PUBLISH(TvxTextlabs)
VX_PUBLISH(TvxTextlabs2D)

namespace {

// New text creators write in a scalable face at a size that reads well at 1:1.
void SetDefaultFont(TCustomGenerator& G) {
  G.GetFont()->SetName(u"Arial");
  G.GetFont()->SetHeight(30);
}

// The name is written back only when it differs, so a face that is already scalable leaves the
// font untouched.
void MakeFontScalable(TCustomGenerator& G) {
  const String name = G.GetFont()->GetName();
  const String scalable = ScalableFaceName(name);
  if (scalable != name) G.GetFont()->SetName(scalable);
}

// Uses the object's numeric ID, so ID 17 gives the text "17". std::to_string yields only ASCII
// digits and a minus sign, so widening the chars one by one into String keeps them exactly.
void SetNumberAsText(TvxObject* Obj) {
  const std::string number = std::to_string(Obj->GetObjID());
  Obj->SetText(String(number.begin(), number.end()));
}

}  // namespace

// Two pairs of raster names map to two scalable faces. Anything else, an empty name included, is
// returned as given.
String ScalableFaceName(const String& Name) {
  if (Name == u"MS Sans Serif" || Name == u"System") return u"Arial";
  if (Name == u"MS Serif" || Name == u"Courier") return u"Times New Roman";
  return Name;
}

// --- TTextFontHolder ----------------------------------------------------------------------

TTextFontHolder::~TTextFontHolder() { Release(); }

// Both casts must succeed: the generator must be a text generator with FWYSIWYG set, and Obj must
// be a TTextObj. That check is what the static_cast in ObjectFont relies on; a null generator or a
// non-text object takes the plain font path.
bool TTextFontHolder::UsesFittedFont(TvxCreator& Creator, TvxObject* Obj) {
  auto* gen = dynamic_cast<TCustomTxtGenerator2*>(Creator.Generator());
  return gen && gen->FWYSIWYG && dynamic_cast<TTextObj*>(Obj);
}

void TTextFontHolder::PutFittedFont(TTextObj& Obj) {
  // With no active scale setting or no canvas nothing is selected, and a turned font held from an
  // earlier call stays held.
  if (!ActScaleSet || !ActScaleSet->GetCanvas()) return;
  vx::plat::TCanvas& canvas = *ActScaleSet->GetCanvas();
  // The canvas realises its own objects first, so that it does not put its
  // font over the fitted one at its next drawing call.
  canvas.TextExtent(String());
  const vx::plat::HDC dc = canvas.GetHandle();
  // Read before taking the handle: true means the handle is handed to this holder, false means it
  // stays with the object.
  const bool turned = Obj.FontHandleIsOwnedByCaller();
  const vx::plat::HFONT font = Obj.GetFontHandle();
  // The new font is selected before the previous turned font is deleted, so the old one is no
  // longer current in the DC when DeleteObject runs.
  vx::plat::SelectObject(dc, font);
  if (turned) {
    // A turned text gets a font of its own for every call; the one of the
    // previous call is no longer selected and can go.
    if (FTurnedFont) vx::plat::DeleteObject(FTurnedFont);
    FTurnedFont = font;
  }
  // The font bypassed the canvas, so the text colour and the transparent background are also set
  // straight on the DC.
  vx::plat::SetTextColor(dc, vx::plat::ColorToRGB(Obj.GetFont()->GetColor()));
  vx::plat::SetBkMode(dc, vx::plat::TRANSPARENT);
}

// Nothing happens without a held font. A font still current in the DC is first swapped for a stock
// font, since a selected GDI font should not be deleted. Nulling FTurnedFont afterwards makes a
// repeated Release, or the destructor's call, do nothing.
void TTextFontHolder::Release() {
  if (!FTurnedFont) return;
  if (ActScaleSet && ActScaleSet->GetCanvas()) {
    const vx::plat::HDC dc = ActScaleSet->GetCanvas()->GetHandle();
    if (vx::plat::GetCurrentObject(dc, vx::plat::OBJ_FONT) == FTurnedFont)
      vx::plat::SelectObject(dc, vx::plat::GetStockObject(vx::plat::ANSI_VAR_FONT));
  }
  vx::plat::DeleteObject(FTurnedFont);
  FTurnedFont = nullptr;
}

// --- TvxText --------------------------------------------------------------------------------

void TvxText::RegisterProperties(vx::plat::TPropertyRegistry<TvxText>& r) {
  r.Component("SlaveObject", &TvxText::SlaveObject, &TvxText::SetSlaveObject);
  r.Event("OnObjectFound", &TvxText::FOnObjectFound);
  r.Event("OnObjectRelease", &TvxText::FOnObjectRelease);
}

// Delegates to the protected constructor, so TvxTextlabs can pass its own generator class while
// sharing the default-font setup.
TvxText::TvxText(TComponent* AOwner) : TvxText(AOwner, &TTxtGenerator2::StaticClass()) {}

TvxText::TvxText(TComponent* AOwner, TGeneratorClass GeneratorClass) : TCustomPoints(AOwner, GeneratorClass) {
  SetDefaultFont(*FGenerator);
}

void TvxText::Loaded() {
  // The base Loaded runs first, so the face-name check sees the font as loaded.
  TCustomPoints::Loaded();
  MakeFontScalable(*FGenerator);
}

void TvxText::CreateGenerator() { InstallGenerator(new TTxtGenerator2()); }
void TvxText::SetDefaultData(TvxObject* Obj) { SetNumberAsText(Obj); }
TCapClass TvxText::DefaultClass() { return &TTextWbrkObj::StaticClass(); }

// Only the WYSIWYG text case goes to the holder, which works on this creator's own FFonts.
void TvxText::ObjectFont(TvxObject* Obj) {
  if (TTextFontHolder::UsesFittedFont(*this, Obj))
    FFonts.PutFittedFont(*static_cast<TTextObj*>(Obj));
  else
    TCustomPoints::ObjectFont(Obj);
}

// The base rescales first; then the turned font fitted at the old scale is let go.
void TvxText::CheckScaling() {
  TCustomPoints::CheckScaling();
  ReleaseResources();
}

void TvxText::ReleaseResources() {
  FFonts.Release();
  TCustomPoints::ReleaseResources();
}

// --- TvxTextlabs ------------------------------------------------------------------------------

void TvxTextlabs::RegisterProperties(vx::plat::TPropertyRegistry<TvxTextlabs>&) {}

TvxTextlabs::TvxTextlabs(TComponent* AOwner) : TvxText(AOwner, &TTxtLabGenerator::StaticClass()) {}

void TvxTextlabs::CreateGenerator() { InstallGenerator(new TTxtLabGenerator()); }
TCapClass TvxTextlabs::DefaultClass() { return &TTxtLabObj::StaticClass(); }

// --- TvxTextlabs2D ------------------------------------------------------------------------------

void TvxTextlabs2D::RegisterProperties(vx::plat::TPropertyRegistry<TvxTextlabs2D>& r) {
  r.Component("SlaveObject", &TvxTextlabs2D::SlaveObject, &TvxTextlabs2D::SetSlaveObject);
}

// SetDefaultFont must follow CreateGenerator: it writes into FGenerator, which holds the
// TTxtLab2Generator only after that call.
TvxTextlabs2D::TvxTextlabs2D(TComponent* AOwner) : TCustomLines(AOwner) {
  // The line creator's constructor could only make its own generator.
  CreateGenerator();
  SetDefaultFont(*FGenerator);
}

void TvxTextlabs2D::Loaded() {
  TCustomLines::Loaded();
  MakeFontScalable(*FGenerator);
}

void TvxTextlabs2D::CreateGenerator() { InstallGenerator(new TTxtLab2Generator()); }
void TvxTextlabs2D::SetDefaultData(TvxObject* Obj) { SetNumberAsText(Obj); }
TCapClass TvxTextlabs2D::DefaultClass() { return &TTxtLab2Obj::StaticClass(); }

void TvxTextlabs2D::ObjectFont(TvxObject* Obj) {
  if (TTextFontHolder::UsesFittedFont(*this, Obj))
    FFonts.PutFittedFont(*static_cast<TTextObj*>(Obj));
  else
    TCustomLines::ObjectFont(Obj);
}

void TvxTextlabs2D::CheckScaling() {
  TCustomLines::CheckScaling();
  ReleaseResources();
}

void TvxTextlabs2D::ReleaseResources() {
  FFonts.Release();
  TCustomLines::ReleaseResources();
}

// --- registration ----------------------------------------------------------------------------------

void RegisterTextCreators() {
  // All three classes go onto the same palette page in one call.
  vx::plat::RegisterComponents(u"Vexalith Develop", {&TvxText::StaticClass(), &TvxTextlabs::StaticClass(),
                                                     &TvxTextlabs2D::StaticClass()});
}

}  // namespace vx
