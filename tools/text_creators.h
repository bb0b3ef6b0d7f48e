// The text creators: TvxText places a (word-break) text with a click,
// TvxTextlabs a framed label with a click, TvxTextlabs2D spans a framed label
// between two points with a drag. They add to the point and line creators
// their generator class, the class they make, the default text of a new
// object (its number) and the way a text's font goes on the canvas: in
// WYSIWYG mode the font fitted to the text's box instead of the plain font.
#pragma once

#include "platform/gdi/gdi.h"
#include "tools/lines.h"
#include "tools/points.h"
#include "tools/text_generators.h"

namespace vx {

// The face names of raster screen fonts that cannot be fitted, and their
// scalable stand-ins: "MS Sans Serif" and "System" become "Arial", "MS Serif"
// and "Courier" become "Times New Roman". Exact names only; others unchanged.
vx::plat::String ScalableFaceName(const vx::plat::String& Name);

// The font work the text creators share: putting a text's WYSIWYG font on
// the canvas and keeping the turned font of the last such call until the
// next one (or the next change of scale) releases it.
class TTextFontHolder {
public:
  TTextFontHolder() = default;
  ~TTextFontHolder();
  TTextFontHolder(const TTextFontHolder&) = delete;
  TTextFontHolder& operator=(const TTextFontHolder&) = delete;

  // Whether Creator's objects put a fitted font on the canvas for Obj.
  static bool UsesFittedFont(TvxCreator& Creator, TvxObject* Obj);
  // Selects Obj's fitted font into ActScaleSet's canvas with the text colour
  // of its font and a transparent background.
  void PutFittedFont(TTextObj& Obj);
  // Releases the held turned font (deselected from ActScaleSet's canvas first).
  void Release();

private:
  vx::plat::HFONT FTurnedFont = nullptr;
};

// The text creator: a click places a TTextWbrkObj showing its number.
class TvxText : public TCustomPoints {
  VX_DECLARE_CLASS(TvxText)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxText>& r);
  // A TTxtGenerator2 with the font "Arial", height 30.
  explicit TvxText(vx::plat::TComponent* AOwner);

  // The creator's Loaded, then a raster font name becomes a scalable one.
  void Loaded() override;
  void CreateGenerator() override;
  // The object's text becomes its number.
  void SetDefaultData(TvxObject* Obj) override;
  // TTextWbrkObj.
  TCapClass DefaultClass() override;
  // WYSIWYG texts: the fitted font; anything else: the plain font.
  void ObjectFont(TvxObject* Obj) override;
  // The shared fitted font goes with the scale: the next text refits it.
  void CheckScaling() override;
  void ReleaseResources() override;

protected:
  TvxText(vx::plat::TComponent* AOwner, TGeneratorClass GeneratorClass);

private:
  TTextFontHolder FFonts;
};

// The label creator: a click places a TTxtLabObj, framed by an ellipse.
class TvxTextlabs : public TvxText {
  VX_DECLARE_CLASS(TvxTextlabs)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxTextlabs>& r);
  // TvxText with a TTxtLabGenerator.
  explicit TvxTextlabs(vx::plat::TComponent* AOwner);
  void CreateGenerator() override;
  // TTxtLabObj.
  TCapClass DefaultClass() override;
};

// The two-point label creator: a drag spans a TTxtLab2Obj.
class TvxTextlabs2D : public TCustomLines {
  VX_DECLARE_CLASS(TvxTextlabs2D)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxTextlabs2D>& r);
  // A TTxtLab2Generator with the font "Arial", height 30.
  explicit TvxTextlabs2D(vx::plat::TComponent* AOwner);

  void Loaded() override;
  void CreateGenerator() override;
  void SetDefaultData(TvxObject* Obj) override;
  // TTxtLab2Obj.
  TCapClass DefaultClass() override;
  void ObjectFont(TvxObject* Obj) override;
  void CheckScaling() override;
  void ReleaseResources() override;

private:
  TTextFontHolder FFonts;
};

// Puts TvxText, TvxTextlabs and TvxTextlabs2D on the design host's palette
// page "Vexalith Develop".
void RegisterTextCreators();

}  // namespace vx
