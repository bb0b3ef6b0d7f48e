// Generators: the attribute holders of creators. Every creator owns one
// generator, and every object the creator makes reads its pen, brush, font,
// shape, picture, size, hot spot, slave offset, z-order, layer, numbering
// counter and behaviour options from it at drawing, hit-testing and moving
// time; objects copy none of them, so changing a generator changes all the
// objects of its creator at once.
//
// Objects, creators and text classes read the fields directly (a generator is
// a record with a few setters that keep its rules), hence the public F-names.
// The generator also caches one device font shared by the creator's text
// objects at the current scale, and knows whether its font can be scaled.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/vxtypes.h"
#include "platform/core/persistent.h"
#include "platform/core/unicode.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/picture.h"

namespace vx::plat {
class TStream;
template <class T>
class TPropertyRegistry;  // platform/core/properties.h
}  // namespace vx::plat

namespace vx {

// ---------------------------------------------------------------------------
// TTextAlign

// Where text sits inside its box, horizontally and vertically. Published as
// TextAlign.Horz / TextAlign.Vert of text generators.
class TTextAlign : public vx::plat::TPersistent {
  VX_DECLARE_CLASS(TTextAlign)
public:
  TTextAlign() = default;
  TTextAlign(const TTextAlign&) = delete;
  TTextAlign& operator=(const TTextAlign&) = delete;
  // Publishes Horz and Vert (no defaults: always stored).
  static void RegisterProperties(vx::plat::TPropertyRegistry<TTextAlign>& r);

  // pstSave writes 2 bytes (Horz, then Vert, one ordinal byte each); pstLoad
  // reads them back; every other mode neither reads nor writes. A load that
  // finds fewer than 2 bytes or an ordinal above 2 raises EReadError and
  // changes nothing.
  virtual void Persist(vx::plat::TStream* Stream, TPstMode Mode);

  // Copies Horz and Vert from another TTextAlign.
  void Assign(const vx::plat::TPersistent* Source) override;

  THorzAlign FHorz = haLeft;
  TVertAlign FVert = vaTop;
};

// ---------------------------------------------------------------------------
// TCustomGenerator

// The attributes of one kind of drawing object. Create (through a class
// reference) makes pen, brush, font and picture with their platform defaults;
// every other field is 0, so the shape is stRectangle and no option is set.
class TCustomGenerator : public vx::plat::TPersistent {
public:
  // Class references of generators: Create() makes a generator of exactly
  // the referenced class (a creator's CreateGenerator picks its class this way).
  using MetaClass = vx::plat::TMetaClass<TCustomGenerator>;
  VX_DECLARE_CLASS(TCustomGenerator)

public:
  TCustomGenerator();
  // Frees pen, brush, font and picture, and a still cached font handle.
  ~TCustomGenerator() override;
  TCustomGenerator(const TCustomGenerator&) = delete;
  TCustomGenerator& operator=(const TCustomGenerator&) = delete;

  // Copies the attributes of another generator: pen, brush, font, picture,
  // shape, options, run-time options, z-order, layer, counter, hot spot,
  // slave offset, width and height. The living-object count (FInstance), the
  // font cache and FontBackup stay this generator's own. No beep, no font
  // renaming: this is a copy, not a font assignment.
  void Assign(const vx::plat::TPersistent* Source) override;

  // --- setters that keep the generator's rules ---------------------------------
  // Copies Value into the owned pen.
  void SetPen(const vx::plat::TPen& Value);
  // Copies Value into the owned brush.
  void SetBrush(const vx::plat::TBrush& Value);
  // Renames the raster faces in the caller's own font first ("MS Sans Serif"
  // and "System" become "Arial", "MS Serif" and "Courier" become "Times New
  // Roman"; exact, case-sensitive names), beeps (MessageBeep(1)) on every
  // call, then copies Value into the owned font.
  void SetFont(vx::plat::TFont& Value);
  // Stores the outline; nothing else.
  void SetShape(TShapetype Value);
  // Stores the options; nothing else (text generators publish SetTxtOptions).
  void SetOptions(TGeneratorOptions Value);
  // Copies Value into the owned picture; unless goStretchPicture is set, the
  // object size (FWidth, FHeight) becomes the picture's size (0 x 0 for an
  // empty one). The shape always becomes stRectangle.
  void SetPicture(const vx::plat::TPicture& Value);

  // The owned attribute objects (never nullptr); what the published
  // properties Pen, Brush, Font and Picture expose.
  vx::plat::TPen* GetPen() const { return FPen.get(); }
  vx::plat::TBrush* GetBrush() const { return FBrush.get(); }
  vx::plat::TFont* GetFont() const { return FFont.get(); }
  vx::plat::TPicture* GetPicture() const { return FPicture.get(); }

  // --- font scalability ------------------------------------------------------------
  // Whether the generator's font can be scaled, measured once per face name
  // and then answered from the cache.
  bool FontIsScalable();
  // Whether F can be scaled, measured on the device context of ActScaleSet's
  // canvas, or on a temporary raster context when there is none.
  static bool FontIsScalable(const vx::plat::TFont& F);
  // Whether F can be scaled, measured on DC: a face named "System" (any case)
  // never is; any other is when the sample "anyTest" measures wider or
  // narrower at twice the height. DC keeps its selected font.
  static bool FontIsScalable(const vx::plat::TFont& F, vx::plat::HDC DC);

  // --- the shared font of the creator's text objects ------------------------------
  // Offers a font handle H that was made for the logical height Height; the
  // generator takes ownership of H either way. It keeps the font of the
  // smallest absolute height offered since the cache was last released (so
  // one font fits every text object of the creator) and deletes the other.
  // A cached font being replaced is first deselected from ActScaleSet's
  // canvas (the stock variable-pitch font goes in its place).
  void SetFontHandle(vx::plat::HFONT H, std::int32_t Height);
  // Deletes the cached font handle (deselected from ActScaleSet's canvas
  // first) and clears it; what the creator's ReleaseResources does.
  // FCurrFontHeight is kept.
  void ReleaseFontHandle();

  // --- fields (read directly by objects, creators and text classes) ----------------
  // Number of living objects made with this generator (objects count
  // themselves in and out).
  std::uint16_t FInstance = 0;
  // Which store counter numbers this creator's objects (property Counter).
  std::uint16_t FCounter = 0;
  // Pen of the objects (owned).
  std::unique_ptr<vx::plat::TPen> FPen;
  // Brush of the objects (owned).
  std::unique_ptr<vx::plat::TBrush> FBrush;
  // Font of the objects (owned).
  std::unique_ptr<vx::plat::TFont> FFont;
  // Outline of point objects.
  TShapetype FShape = stRectangle;
  // Behaviour options (property Options).
  TGeneratorOptions FOptions;
  // Run-time options (roHidden, roDontSave, roNosy); not published.
  TRuntimeOptions FRTOptions;
  // Picture drawn by point objects (owned).
  std::unique_ptr<vx::plat::TPicture> FPicture;
  // Z-order given to new objects; object lists keep objects sorted by it.
  std::int32_t FzOrder = 0;
  // Layer new objects are added to.
  std::int32_t FLayer = 0;
  // Hot spot of point objects: the reference point's offset within the object.
  std::int32_t FHotspotX = 0;
  std::int32_t FHotspotY = 0;
  // Offset of a slave object from its master.
  std::int32_t FSlaveX = 0;
  std::int32_t FSlaveY = 0;
  // Logical font height the cached handle was made for; 0 = to be recomputed.
  std::int32_t FCurrFontHeight = 0;
  // The cached font shared by the creator's text objects (owned); nullptr = none.
  vx::plat::HFONT FFontHandle = nullptr;
  // Size of point objects in logical units.
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  // The font height captured when the creator is loaded at run time, to
  // restore FFont after printing.
  std::int32_t FontBackup = 0;

private:
  // Cached answer of FontIsScalable(): 0 not yet known, 1 yes, -1 no; valid
  // for the face name it was measured with.
  std::int32_t FFontIsScalable = 0;
  vx::plat::String FScalableFaceName;
};

// A class reference to a generator class.
using TGeneratorClass = const TCustomGenerator::MetaClass*;

// ---------------------------------------------------------------------------
// Descendants: each adds only its constructor and its published properties.

// The generator of the base creator and of line creators. Publishes ZOrder,
// Counter, Brush, Pen, Font, Shape, Options, Picture, Layer.
class TGenerator : public TCustomGenerator {
  VX_DECLARE_CLASS(TGenerator)
public:
  TGenerator() = default;
  static void RegisterProperties(vx::plat::TPropertyRegistry<TGenerator>& r);
};

// The generator of point creators: slave offset 10, 10 and size 20 x 20 when
// new. Publishes TGenerator's properties and HotspotX, HotspotY, SlaveX,
// SlaveY (default 10), Width, Height (default 20).
class TPtGenerator : public TCustomGenerator {
  VX_DECLARE_CLASS(TPtGenerator)
public:
  TPtGenerator();
  static void RegisterProperties(vx::plat::TPropertyRegistry<TPtGenerator>& r);
};

// A generator with text attributes: alignment, word-break width and the
// margin between text and frame. Word break and rotation are never both in
// force (SetWordBreak, SetTxtOptions).
class TCustomTxtGenerator : public TCustomGenerator {
  VX_DECLARE_CLASS(TCustomTxtGenerator)
public:
  TCustomTxtGenerator();

  // A positive width N removes goRotation from the options; then FWordBreak := N.
  void SetWordBreak(std::int32_t Value);
  // SetOptions(Value); when goRotation is then set, FWordBreak := 0.
  void SetTxtOptions(TGeneratorOptions Value);
  // The owned alignment (never nullptr); the published TextAlign.
  TTextAlign* GetTextAlign() const { return FTextAlign.get(); }

  // The base attributes, and from another text generator also alignment,
  // word break and frame margins.
  void Assign(const vx::plat::TPersistent* Source) override;

  // Alignment of the text inside its box (owned).
  std::unique_ptr<TTextAlign> FTextAlign;
  // Line width for word-break text in logical units; 0 = no word break.
  std::int32_t FWordBreak = 0;
  // Space between the text and its frame in logical units.
  std::int16_t FFrameDX = 0;
  std::int16_t FFrameDY = 0;
};

// The text generator of the legacy label creator: elliptic frame with a
// margin of 1, 1 when new. Publishes ZOrder, Counter, Brush, Pen, Font,
// Shape (default stEllipse), Options (SetTxtOptions), Picture, Layer,
// HotspotX, HotspotY, SlaveX, SlaveY, TextAlign, FrameDX, FrameDY (default 1)
// and WordBreak.
class TTxtGenerator : public TCustomTxtGenerator {
  VX_DECLARE_CLASS(TTxtGenerator)
public:
  TTxtGenerator();
  static void RegisterProperties(vx::plat::TPropertyRegistry<TTxtGenerator>& r);
};

}  // namespace vx
