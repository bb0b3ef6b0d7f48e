#include "tools/generator.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/controls/winuser.h"
#include "platform/core/exceptions.h"
#include "platform/core/properties.h"
#include "platform/core/stream.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics_object.h"
#include "surface/scale_setting.h"

namespace vx {

using vx::plat::HDC;
using vx::plat::HFONT;
using vx::plat::HGDIOBJ;
using vx::plat::String;
using vx::plat::TPropertyRegistry;

VX_DEFINE_CLASS(TTextAlign, TPersistent)
VX_DEFINE_CLASS(TCustomGenerator, TPersistent)
VX_DEFINE_CLASS(TGenerator, TCustomGenerator)
VX_DEFINE_CLASS(TPtGenerator, TCustomGenerator)
VX_DEFINE_CLASS(TCustomTxtGenerator, TCustomGenerator)
VX_DEFINE_CLASS(TTxtGenerator, TCustomTxtGenerator)
VX_PUBLISH(TTextAlign)
VX_PUBLISH(TGenerator)
VX_PUBLISH(TPtGenerator)
VX_PUBLISH(TTxtGenerator)

namespace {

// The stock variable-pitch system font: selected in place of a cached font
// that is about to be deleted, so no device context still uses it.
constexpr int StockVariableFont = 12;
// The text whose width tells scalable from fixed-size faces.
constexpr char16_t ScalabilitySample[] = u"anyTest";
// The measuring height for fonts whose own height says nothing (0 = a
// default size) or could not be doubled safely.
constexpr std::int32_t FallbackMeasureHeight = -12;
constexpr std::int32_t MaxMeasureHeight = 1 << 20;

// The device context of the active scale setting's canvas, or nullptr when
// there is none yet (no scale setting, no canvas, or a canvas without one).
HDC ActiveCanvasDC() {
  vx::plat::TCanvas* canvas = ActScaleSet ? ActScaleSet->GetCanvas() : nullptr;
  if (canvas && canvas->HandleAllocated()) return canvas->GetHandle();
  return nullptr;
}

// Deletes a font handle; one still selected somewhere is freed as soon as it
// no longer is, so nothing leaks.
void DeleteFontHandle(HFONT font) { vx::plat::ReleaseGdiObject(font); }

// Puts the stock variable-pitch font into the active canvas's context so that
// the font selected there before can be deleted.
void DeselectFontFromActiveCanvas() {
  if (HDC dc = ActiveCanvasDC()) vx::plat::SelectObject(dc, vx::plat::GetStockObject(StockVariableFont));
}

// A font handle freed at scope end.
class TOwnedFont {
public:
  explicit TOwnedFont(HFONT font) : FFont(font) {}
  ~TOwnedFont() { DeleteFontHandle(FFont); }
  TOwnedFont(const TOwnedFont&) = delete;
  TOwnedFont& operator=(const TOwnedFont&) = delete;
  HFONT Get() const { return FFont; }

private:
  HFONT FFont;
};

// Restores the font a device context had when the guard was made.
class TFontSelection {
public:
  explicit TFontSelection(HDC dc) : FDC(dc), FPrevious(vx::plat::GetCurrentObject(dc, vx::plat::OBJ_FONT)) {}
  ~TFontSelection() {
    if (FPrevious) vx::plat::SelectObject(FDC, FPrevious);
  }
  TFontSelection(const TFontSelection&) = delete;
  TFontSelection& operator=(const TFontSelection&) = delete;

private:
  HDC FDC;
  HGDIOBJ FPrevious;
};

// A small raster context for measuring when no canvas is active.
class TMeasureDC {
public:
  TMeasureDC() : FDC(vx::plat::CreateRasterDC(1, 1)) {}
  ~TMeasureDC() {
    if (FDC) vx::plat::DeleteDC(FDC);
  }
  TMeasureDC(const TMeasureDC&) = delete;
  TMeasureDC& operator=(const TMeasureDC&) = delete;
  HDC Get() const { return FDC; }

private:
  HDC FDC;
};

// The logical font the scalability test measures: F's face, height and style
// with the default character set and no escapement.
vx::plat::LOGFONTW MeasureLogFont(const vx::plat::TFont& F, std::int32_t Height) {
  using namespace vx::plat;
  LOGFONTW lf;
  lf.lfHeight = Height;
  lf.lfWidth = 0;
  lf.lfEscapement = 0;
  lf.lfOrientation = 0;
  const TFontStyles style = F.GetStyle();
  lf.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = style.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = style.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = FontPitchToLogical(F.GetPitch());
  const String& name = F.GetName();
  const std::size_t n = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
  for (std::size_t i = 0; i < n; ++i) lf.lfFaceName[i] = name[i];
  lf.lfFaceName[n] = 0;
  return lf;
}

// Width of the sample with the font selected in DC; 0 when it cannot be measured.
int SampleWidth(HDC dc) {
  vx::plat::SIZE size{};
  constexpr int count = static_cast<int>(std::size(ScalabilitySample)) - 1;
  if (!vx::plat::GetTextExtentPoint32W(dc, ScalabilitySample, count, &size)) return 0;
  return size.cx;
}

bool IsRasterOnlyFace(const String& name) { return vx::plat::SameText(name, u"System"); }

template <class T>
void PublishHead(TPropertyRegistry<T>& r) {
  r.Integer("ZOrder", &T::FzOrder);
  r.Integer("Counter", &T::FCounter);
  r.Object("Brush", &T::GetBrush);
  r.Object("Pen", &T::GetPen);
  r.Object("Font", &T::GetFont);
}

template <class T, class D>
void PublishShape(TPropertyRegistry<T>& r, D Default) {
  r.Enum("Shape", &T::FShape, &T::SetShape,
         {"stRectangle", "stEllipse", "stCircle", "stSquare", "stRoundRect", "stRoundSquare", "stLine", "stRegion"},
         Default);
}

template <class T, class S>
void PublishOptions(TPropertyRegistry<T>& r, S Setter) {
  r.Set("Options", &T::FOptions, Setter,
        {"goStretchPicture", "goRotation", "goNoSizing", "goNoHorzMove", "goNoVertMove", "goFndCursor", "goDontFind",
         "goMasterFont", "goShadows"});
}

template <class T>
void PublishPictureLayer(TPropertyRegistry<T>& r) {
  r.Object("Picture", &T::GetPicture);
  r.Integer("Layer", &T::FLayer);
}

template <class T>
void PublishHotspot(TPropertyRegistry<T>& r) {
  r.Integer("HotspotX", &T::FHotspotX);
  r.Integer("HotspotY", &T::FHotspotY);
}

}  // namespace

// --- TTextAlign ---------------------------------------------------------------------

void TTextAlign::RegisterProperties(TPropertyRegistry<TTextAlign>& r) {
  r.Enum("Horz", &TTextAlign::FHorz, &TTextAlign::FHorz, {"haLeft", "haCenter", "haRight"});
  r.Enum("Vert", &TTextAlign::FVert, &TTextAlign::FVert, {"vaTop", "vaCenter", "vaBottom"});
}

void TTextAlign::Persist(vx::plat::TStream* Stream, TPstMode Mode) {
  if (Mode != pstSave && Mode != pstLoad) return;
  if (!Stream) throw vx::plat::EStreamError("Text alignment: no stream to persist to");
  if (Mode == pstSave) {
    Stream->WriteValue<std::uint8_t>(FHorz);
    Stream->WriteValue<std::uint8_t>(FVert);
    return;
  }
  // Both bytes are checked before either is taken, so a bad record changes nothing.
  if (Stream->Remaining() < 2) throw vx::plat::EReadError();
  const auto horz = Stream->ReadValue<std::uint8_t>();
  const auto vert = Stream->ReadValue<std::uint8_t>();
  if (horz > haRight || vert > vaBottom)
    throw vx::plat::EReadError("Invalid text alignment in stream (" + std::to_string(horz) + ", " +
                               std::to_string(vert) + ")");
  FHorz = static_cast<THorzAlign>(horz);
  FVert = static_cast<TVertAlign>(vert);
}

void TTextAlign::Assign(const vx::plat::TPersistent* Source) {
  if (auto* align = dynamic_cast<const TTextAlign*>(Source)) {
    FHorz = align->FHorz;
    FVert = align->FVert;
    return;
  }
  TPersistent::Assign(Source);
}

// --- TCustomGenerator -----------------------------------------------------------------

TCustomGenerator::TCustomGenerator()
    : FPen(std::make_unique<vx::plat::TPen>()),
      FBrush(std::make_unique<vx::plat::TBrush>()),
      FFont(std::make_unique<vx::plat::TFont>()),
      FPicture(std::make_unique<vx::plat::TPicture>()) {}

TCustomGenerator::~TCustomGenerator() {
  // A creator releases the cached font after every paint; one still held
  // when the generator goes would otherwise be lost.
  if (FFontHandle) ReleaseFontHandle();
}

void TCustomGenerator::Assign(const vx::plat::TPersistent* Source) {
  auto* source = dynamic_cast<const TCustomGenerator*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  if (source == this) return;
  FPen->Assign(source->FPen.get());
  FBrush->Assign(source->FBrush.get());
  FFont->Assign(source->FFont.get());
  FPicture->Assign(source->FPicture.get());
  FShape = source->FShape;
  FOptions = source->FOptions;
  FRTOptions = source->FRTOptions;
  FzOrder = source->FzOrder;
  FLayer = source->FLayer;
  FCounter = source->FCounter;
  FHotspotX = source->FHotspotX;
  FHotspotY = source->FHotspotY;
  FSlaveX = source->FSlaveX;
  FSlaveY = source->FSlaveY;
  FWidth = source->FWidth;
  FHeight = source->FHeight;
}

void TCustomGenerator::SetPen(const vx::plat::TPen& Value) { FPen->Assign(&Value); }

void TCustomGenerator::SetBrush(const vx::plat::TBrush& Value) { FBrush->Assign(&Value); }

void TCustomGenerator::SetFont(vx::plat::TFont& Value) {
  // Bitmap-only faces do not scale with the drawing: swap in outline faces of
  // the same kind, in the caller's font too, so that both agree.
  const String& name = Value.GetName();
  if (name == u"MS Sans Serif" || name == u"System")
    Value.SetName(u"Arial");
  else if (name == u"MS Serif" || name == u"Courier")
    Value.SetName(u"Times New Roman");
  vx::plat::MessageBeep(1);
  FFont->Assign(&Value);
}

void TCustomGenerator::SetShape(TShapetype Value) { FShape = Value; }

void TCustomGenerator::SetOptions(TGeneratorOptions Value) { FOptions = Value; }

void TCustomGenerator::SetPicture(const vx::plat::TPicture& Value) {
  FPicture->Assign(&Value);
  if (!FOptions.Contains(goStretchPicture)) {
    FWidth = FPicture->GetWidth();
    FHeight = FPicture->GetHeight();
  }
  SetShape(stRectangle);
}

bool TCustomGenerator::FontIsScalable() {
  // The answer belongs to a face; a font renamed since it was measured is measured again.
  if (FFontIsScalable == 0 || FScalableFaceName != FFont->GetName()) {
    FScalableFaceName = FFont->GetName();
    FFontIsScalable = FontIsScalable(*FFont) ? 1 : -1;
  }
  return FFontIsScalable > 0;
}

bool TCustomGenerator::FontIsScalable(const vx::plat::TFont& F) {
  if (IsRasterOnlyFace(F.GetName())) return false;
  if (HDC dc = ActiveCanvasDC()) return FontIsScalable(F, dc);
  TMeasureDC measure;
  return FontIsScalable(F, measure.Get());
}

bool TCustomGenerator::FontIsScalable(const vx::plat::TFont& F, HDC DC) {
  using namespace vx::plat;
  if (IsRasterOnlyFace(F.GetName())) return false;
  std::int32_t height = F.GetHeight();
  if (height == 0 || std::abs(static_cast<std::int64_t>(height)) > MaxMeasureHeight) height = FallbackMeasureHeight;

  LOGFONTW lf = MeasureLogFont(F, height);
  TOwnedFont first(CreateFontIndirectW(&lf));
  lf.lfHeight = height * 2;
  TOwnedFont second(CreateFontIndirectW(&lf));
  if (!first.Get() || !second.Get()) return false;

  // Made after the fonts, so it is undone first: the previous font is back
  // in DC before the two measuring fonts are deleted.
  TFontSelection keep(DC);
  if (!SelectObject(DC, first.Get())) return false;
  const int width1 = SampleWidth(DC);
  SelectObject(DC, second.Get());
  const int width2 = SampleWidth(DC);
  return width1 != width2;
}

void TCustomGenerator::SetFontHandle(HFONT H, std::int32_t Height) {
  if (!H || H == FFontHandle) return;  // nothing new to keep or to delete
  if (!FFontHandle) {
    FFontHandle = H;
    FCurrFontHeight = Height;
    return;
  }
  if (std::abs(static_cast<std::int64_t>(FCurrFontHeight)) > std::abs(static_cast<std::int64_t>(Height))) {
    DeselectFontFromActiveCanvas();
    DeleteFontHandle(FFontHandle);
    FFontHandle = H;
    FCurrFontHeight = Height;
    return;
  }
  DeleteFontHandle(H);
}

void TCustomGenerator::ReleaseFontHandle() {
  if (!FFontHandle) return;
  DeselectFontFromActiveCanvas();
  HFONT font = FFontHandle;
  FFontHandle = nullptr;
  DeleteFontHandle(font);
}

// --- TGenerator -------------------------------------------------------------------------

void TGenerator::RegisterProperties(TPropertyRegistry<TGenerator>& r) {
  PublishHead(r);
  PublishShape(r, vx::plat::TNoDefault{});
  PublishOptions(r, &TGenerator::SetOptions);
  PublishPictureLayer(r);
}

// --- TPtGenerator -----------------------------------------------------------------------

TPtGenerator::TPtGenerator() {
  FSlaveX = 10;
  FSlaveY = 10;
  FWidth = 20;
  FHeight = 20;
}

void TPtGenerator::RegisterProperties(TPropertyRegistry<TPtGenerator>& r) {
  using T = TPtGenerator;
  PublishHead(r);
  PublishShape(r, vx::plat::TNoDefault{});
  PublishOptions(r, &T::SetOptions);
  PublishPictureLayer(r);
  PublishHotspot(r);
  r.Integer("SlaveX", &T::FSlaveX, vx::plat::TNoSetter{}, 10);
  r.Integer("SlaveY", &T::FSlaveY, vx::plat::TNoSetter{}, 10);
  r.Integer("Width", &T::FWidth, vx::plat::TNoSetter{}, 20);
  r.Integer("Height", &T::FHeight, vx::plat::TNoSetter{}, 20);
}

// --- TCustomTxtGenerator ----------------------------------------------------------------

TCustomTxtGenerator::TCustomTxtGenerator() : FTextAlign(std::make_unique<TTextAlign>()) {}

void TCustomTxtGenerator::SetWordBreak(std::int32_t Value) {
  if (Value > 0) FOptions.Exclude(goRotation);
  FWordBreak = Value;
}

void TCustomTxtGenerator::SetTxtOptions(TGeneratorOptions Value) {
  SetOptions(Value);
  if (FOptions.Contains(goRotation)) FWordBreak = 0;
}

void TCustomTxtGenerator::Assign(const vx::plat::TPersistent* Source) {
  TCustomGenerator::Assign(Source);
  auto* source = dynamic_cast<const TCustomTxtGenerator*>(Source);
  if (!source || source == this) return;
  FTextAlign->Assign(source->FTextAlign.get());
  FWordBreak = source->FWordBreak;
  FFrameDX = source->FFrameDX;
  FFrameDY = source->FFrameDY;
}

// --- TTxtGenerator ----------------------------------------------------------------------

TTxtGenerator::TTxtGenerator() {
  FShape = stEllipse;
  FFrameDX = 1;
  FFrameDY = 1;
}

void TTxtGenerator::RegisterProperties(TPropertyRegistry<TTxtGenerator>& r) {
  using T = TTxtGenerator;
  PublishHead(r);
  PublishShape(r, stEllipse);
  PublishOptions(r, &T::SetTxtOptions);
  PublishPictureLayer(r);
  PublishHotspot(r);
  r.Integer("SlaveX", &T::FSlaveX);
  r.Integer("SlaveY", &T::FSlaveY);
  r.Object("TextAlign", &T::GetTextAlign);
  r.Integer("FrameDX", &T::FFrameDX, vx::plat::TNoSetter{}, 1);
  r.Integer("FrameDY", &T::FFrameDY, vx::plat::TNoSetter{}, 1);
  r.Integer("WordBreak", &T::FWordBreak, &T::SetWordBreak);
}

}  // namespace vx
