// The generators of the text creators: the attributes shared by all texts
// and text labels of one creator (font, alignment, word breaking, WYSIWYG
// fitting, what a dragged text shows, frame margins and what a two-point
// label does with its text when resized).
#pragma once

#include <cstdint>
#include <memory>

#include "objects/text_obj.h"
#include "tools/generator.h"

namespace vx {

// The base of every text generator: a rectangle with a clear brush when new,
// no word breaking, no WYSIWYG fitting, the outline while dragging.
class TCustomTxtGenerator2 : public TCustomGenerator {
  VX_DECLARE_CLASS(TCustomTxtGenerator2)
public:
  TCustomTxtGenerator2();
  ~TCustomTxtGenerator2() override;

  // The base attributes and, from another text generator, the text ones too.
  void Assign(const vx::plat::TPersistent* Source) override;
  // The owned alignment (never nullptr); the published TextAlign.
  TTextAlign* GetTextAlign() const { return FTextAlign.get(); }

  // Text boxes keep their logical size; fonts are fitted to them at every scale.
  bool FWYSIWYG = false;
  // What a text shows while it is dragged.
  TWhileMoving FWhileMoving = DispOutline;
  // Alignment of the text inside its box or a two-point label's frame (owned).
  std::unique_ptr<TTextAlign> FTextAlign;
  // Characters per line for the first breaking of a text; 0 = no breaking.
  std::int32_t FWordBreak = 0;
};

// TCustomTxtGenerator2 with frame margins and the resize handling of labels:
// an ellipse with margins of 1, 1 when new.
class TCustomTxtLabGenerator : public TCustomTxtGenerator2 {
  VX_DECLARE_CLASS(TCustomTxtLabGenerator)
public:
  TCustomTxtLabGenerator() = default;
  void Assign(const vx::plat::TPersistent* Source) override;

  // Margins between the text and its frame, logical units.
  std::int16_t FFrameDX = 0;
  std::int16_t FFrameDY = 0;
  // What a two-point label does with its text when its frame is resized.
  TTextHandling FTextHandling = thAdjustWordbrk;
};

// The generator of TvxText. Publishes ZOrder, Counter, Font, Layer, HotspotX,
// HotspotY, SlaveX, SlaveY, TextAlign, Options, WordBreak, WYSIWYG, WhileMoving.
class TTxtGenerator2 : public TCustomTxtGenerator2 {
  VX_DECLARE_CLASS(TTxtGenerator2)
public:
  TTxtGenerator2() = default;
  static void RegisterProperties(vx::plat::TPropertyRegistry<TTxtGenerator2>& r);
};

// The generator of TvxTextlabs: ellipse, margins 1, 1. Publishes ZOrder,
// Counter, Brush, Pen, Font, Picture, Layer, HotspotX, HotspotY, SlaveX,
// SlaveY, TextAlign, Shape (default stEllipse), FrameDX, FrameDY (default 1),
// WordBreak, Options, WYSIWYG.
class TTxtLabGenerator : public TCustomTxtLabGenerator {
  VX_DECLARE_CLASS(TTxtLabGenerator)
public:
  TTxtLabGenerator();
  static void RegisterProperties(vx::plat::TPropertyRegistry<TTxtLabGenerator>& r);
};

// The generator of TvxTextlabs2D: TTxtLabGenerator's properties, then TextHandling.
class TTxtLab2Generator : public TTxtLabGenerator {
  VX_DECLARE_CLASS(TTxtLab2Generator)
public:
  TTxtLab2Generator() = default;
  static void RegisterProperties(vx::plat::TPropertyRegistry<TTxtLab2Generator>& r);
};

}  // namespace vx
