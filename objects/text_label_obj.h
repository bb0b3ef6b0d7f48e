// Text labels: a frame (rectangle, ellipse, circle, square, rounded shapes,
// region) with a word-break text inside.
//  - TTxtLabObj is placed by one point; its text decides the frame's size,
//    the generator's shape and margins (FrameDX, FrameDY) the frame around it.
//  - TTxtLab2Obj is spanned by two points; the user decides the frame, the
//    text sits in it by the generator's TextAlign, and the frame only grows
//    when the text does not fit.
// The inner text is made with the label's own creator (so it shares the
// label's generator), hangs on the label as its slave and is drawn, stored
// and adjusted by the label; it is no entry of the store.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "objects/text_wbrk_obj.h"

namespace vx {

// The message of a label made by a creator whose shape is stLine.
inline constexpr const char* SLabelShapeLine = "stLine is not allowed as shape type";

class TTxtLabObj : public TPointObj {
  VX_DECLARE_CLASS(TTxtLabObj)
public:
  // Raises Exception(SLabelShapeLine) for a generator shape stLine, and the
  // text object's error for a generator that is no text generator.
  explicit TTxtLabObj(TvxCreator* Creator);
  ~TTxtLabObj() override;

  vx::plat::String GetText() override;
  // Sets the inner text, then fits the frame around it.
  void SetText(const vx::plat::String& S) override;
  // Text height + 2 x (text offset + HotspotY).
  std::int32_t GetHeight() override;
  // Text width + 2 x text offset.
  std::int32_t GetWidth() override;
  // With word breaking and unturned: the side handles; else the rotation handle.
  bool SizingHandles(TCoordPnt P, TSizeMode Mode) override;
  // The point object record, then the inner text's record with its creator
  // number; the text is attached to the label again afterwards.
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override;
  // A held side handle widens or narrows the frame; else the point object's move.
  void MovePos(TCoordPnt D) override;
  // After a side drag the text is broken again; after a turn it takes the
  // label's angle. The frame is fitted again.
  void EndMove() override;
  void AdjustToScale() override;
  void AdjustToFontHeight() override;
  // The frame, then the text at its corner.
  void Draw() override;

  // Fits the frame around the text by the generator's shape and margins.
  void SetTextPosition();
  // The side handles: middles for ellipses and circles, corners otherwise.
  bool WBrkSizingHandles(TCoordPnt P, TSizeMode Mode);
  bool SizingVert1(TCoordPnt P, TSizeMode Mode);
  bool SizingVert2(TCoordPnt P, TSizeMode Mode);
  bool SizingVertM1(TCoordPnt P, TSizeMode Mode);
  bool SizingVertM2(TCoordPnt P, TSizeMode Mode);

  // The inner text (owned).
  TTextWbrkObj* TextObj() const { return FTextObj.get(); }

private:
  bool CornerHandles(TCoordPnt P, TSizeMode Mode, std::int32_t X, TSizingHandle Hit);
  bool MiddleHandle(TCoordPnt P, TSizeMode Mode, std::int32_t X, TSizingHandle Hit);
  bool SideSizingActive();

  std::unique_ptr<TTextWbrkObj> FTextObj;
};

class TTxtLab2Obj : public TLineObj {
  VX_DECLARE_CLASS(TTxtLab2Obj)
public:
  // The same checks as TTxtLabObj.
  explicit TTxtLab2Obj(TvxCreator* Creator);
  ~TTxtLab2Obj() override;

  vx::plat::String GetText() override;
  // Sets the inner text, then places it (the frame grows when it must).
  void SetText(const vx::plat::String& S) override;
  // The line object record, then the inner text's record (as TTxtLabObj).
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override;
  // After a handle drag: thAdjustWordbrk breaks the text to the frame's
  // chord at the text's height; then the text is placed again.
  void EndMove() override;
  void AdjustToScale() override;
  void AdjustToFontHeight() override;
  // The frame, then the text at its corner.
  void Draw() override;

  // Places the text in the frame by TextAlign and the shape, enlarging the
  // frame where the text does not fit. Degenerate frames (a side of 0, or
  // a ratio beyond 1) skip the elliptic refinements instead of computing
  // with undefined arc cosines or roots.
  void SetTextPosition();

  // The inner text (owned).
  TTextWbrkObj* TextObj() const { return FTextObj.get(); }

private:
  std::unique_ptr<TTextWbrkObj> FTextObj;
};

}  // namespace vx
