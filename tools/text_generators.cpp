/*
 * Implements the text generators: a base that starts as a clear-brush rectangle and owns its
 * alignment, a label base that adds frame margins and text handling, and three published classes.
 * Assign copies the common generator attributes and then the text fields, but the text fields only
 * when the source belongs to the same text family. Two template helpers register the placement and
 * option properties so that each published class lists them once.
 */
#include "tools/text_generators.h"

#include "platform/core/properties.h"
#include "platform/graphics/brush.h"

namespace vx {

using vx::plat::TPropertyRegistry;

VX_DEFINE_CLASS(TCustomTxtGenerator2, TCustomGenerator)
VX_DEFINE_CLASS(TCustomTxtLabGenerator, TCustomTxtGenerator2)
VX_DEFINE_CLASS(TTxtGenerator2, TCustomTxtGenerator2)
VX_DEFINE_CLASS(TTxtLabGenerator, TCustomTxtLabGenerator)
VX_DEFINE_CLASS(TTxtLab2Generator, TTxtLabGenerator)
VX_PUBLISH(TTxtGenerator2)
VX_PUBLISH(TTxtLabGenerator)
VX_PUBLISH(TTxtLab2Generator)

namespace {

// Works for any generator class T that has these fields and GetTextAlign. TextAlign is registered
// through its getter, so the owned TTextAlign is the object exposed.
template <class T>
void PublishPlacement(TPropertyRegistry<T>& r) {
  r.Integer("Layer", &T::FLayer);
  r.Integer("HotspotX", &T::FHotspotX);
  r.Integer("HotspotY", &T::FHotspotY);
  r.Integer("SlaveX", &T::FSlaveX);
  r.Integer("SlaveY", &T::FSlaveY);
  r.Object("TextAlign", &T::GetTextAlign);
}

template <class T>
void PublishOptions(TPropertyRegistry<T>& r) {
  // The same nine option names serve both TTxtGenerator2 and TTxtLabGenerator.
  r.Set("Options", &T::FOptions, &T::SetOptions,
        {"goStretchPicture", "goRotation", "goNoSizing", "goNoHorzMove", "goNoVertMove", "goFndCursor", "goDontFind",
         "goMasterFont", "goShadows"});
}

}  // namespace

// --- TCustomTxtGenerator2 ------------------------------------------------------------

TCustomTxtGenerator2::TCustomTxtGenerator2() : FTextAlign(std::make_unique<TTextAlign>()) {
  // These run after the base constructor and override its shape and brush. A clear brush leaves
  // the area behind a text unfilled.
  FShape = stRectangle;
  GetBrush()->SetStyle(vx::plat::bsClear);
}

TCustomTxtGenerator2::~TCustomTxtGenerator2() = default;

void TCustomTxtGenerator2::Assign(const vx::plat::TPersistent* Source) {
  TCustomGenerator::Assign(Source);
  auto* source = dynamic_cast<const TCustomTxtGenerator2*>(Source);
  // The base Assign has already run. A source of another class, or self-assignment, stops after
  // the common attributes.
  if (!source || source == this) return;
  FWYSIWYG = source->FWYSIWYG;
  FWhileMoving = source->FWhileMoving;
  // The alignment is copied into the existing owned object, so a pointer obtained earlier from
  // GetTextAlign stays valid.
  FTextAlign->Assign(source->FTextAlign.get());
  FWordBreak = source->FWordBreak;
}

// --- TCustomTxtLabGenerator ------------------------------------------------------------

void TCustomTxtLabGenerator::Assign(const vx::plat::TPersistent* Source) {
  TCustomTxtGenerator2::Assign(Source);
  auto* source = dynamic_cast<const TCustomTxtLabGenerator*>(Source);
  // Same pattern one level down: margins and text handling are copied only from another label
  // generator.
  if (!source || source == this) return;
  FFrameDX = source->FFrameDX;
  FFrameDY = source->FFrameDY;
  FTextHandling = source->FTextHandling;
}

// --- published classes -------------------------------------------------------------------

void TTxtGenerator2::RegisterProperties(TPropertyRegistry<TTxtGenerator2>& r) {
  using T = TTxtGenerator2;
  r.Integer("ZOrder", &T::FzOrder);
  r.Integer("Counter", &T::FCounter);
  r.Object("Font", &T::GetFont);
  PublishPlacement(r);
  PublishOptions(r);
  r.Integer("WordBreak", &T::FWordBreak);
  r.Bool("WYSIWYG", &T::FWYSIWYG, vx::plat::TNoSetter{}, false);
  // The field itself serves as the setter target, so the value is written straight in; the three
  // names follow DispOutline, DispText, DispBoth.
  r.Enum("WhileMoving", &T::FWhileMoving, &T::FWhileMoving, {"DispOutline", "DispText", "DispBoth"});
}

TTxtLabGenerator::TTxtLabGenerator() {
  // This overrides the rectangle set by TCustomTxtGenerator2's constructor, which ran first. The
  // margins of 1 match the defaults registered for FrameDX and FrameDY below.
  FShape = stEllipse;
  FFrameDX = 1;
  FFrameDY = 1;
}

void TTxtLabGenerator::RegisterProperties(TPropertyRegistry<TTxtLabGenerator>& r) {
  using T = TTxtLabGenerator;
  r.Integer("ZOrder", &T::FzOrder);
  r.Integer("Counter", &T::FCounter);
  r.Object("Brush", &T::GetBrush);
  r.Object("Pen", &T::GetPen);
  r.Object("Font", &T::GetFont);
  r.Object("Picture", &T::GetPicture);
  PublishPlacement(r);
  // Shape goes through SetShape instead of a plain field write, and its registered default
  // stEllipse matches the constructor.
  r.Enum("Shape", &T::FShape, &T::SetShape,
         {"stRectangle", "stEllipse", "stCircle", "stSquare", "stRoundRect", "stRoundSquare", "stLine", "stRegion"},
         stEllipse);
  r.Integer("FrameDX", &T::FFrameDX, vx::plat::TNoSetter{}, 1);
  r.Integer("FrameDY", &T::FFrameDY, vx::plat::TNoSetter{}, 1);
  r.Integer("WordBreak", &T::FWordBreak);
  PublishOptions(r);
  r.Bool("WYSIWYG", &T::FWYSIWYG, vx::plat::TNoSetter{}, false);
}

void TTxtLab2Generator::RegisterProperties(TPropertyRegistry<TTxtLab2Generator>& r) {
  using T = TTxtLab2Generator;
  // FTextHandling lives in TCustomTxtLabGenerator, but only this class publishes it.
  // TTxtLabGenerator's registration does not list it.
  r.Enum("TextHandling", &T::FTextHandling, &T::FTextHandling, {"thAdjustWordbrk", "thAdjustOutline", "thClipping"});
}

}  // namespace vx
