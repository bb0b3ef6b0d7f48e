// TvxGrid: the grid of a draw box: lines drawn beneath the drawing every
// ShowEvery steps, and snapping of points and offsets to every step while
// Capture is on. Steps are logical units.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/vxtypes.h"
#include "platform/core/persistent.h"
#include "platform/core/properties.h"
#include "platform/graphics/pen.h"

namespace vx {

class TCustomDrawBox;

class TvxGrid : public vx::plat::TPersistent {
  VX_DECLARE_CLASS(TvxGrid)
public:
  // Publishes Visible, Capture, Pen, IncHorz (default 100), IncVert (default
  // 100) and ShowEvery, in this order: ShowEvery after Visible, so a stored
  // positive ShowEvery leaves a read grid visible.
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxGrid>& r);
  // A hidden, non-capturing grid of 100 x 100 steps with ShowEvery 0 and a
  // default pen; DrawBox (may be nullptr) is repainted on every change.
  explicit TvxGrid(TCustomDrawBox* DrawBox);
  ~TvxGrid() override;
  TvxGrid(const TvxGrid&) = delete;
  TvxGrid& operator=(const TvxGrid&) = delete;
  // Copies every setting of another grid (the draw box stays) and repaints;
  // other sources raise the conversion error.
  void Assign(const vx::plat::TPersistent* Source) override;

  bool Visible() const { return FVisible; }
  // Showing the grid makes ShowEvery at least 1; hiding it keeps ShowEvery.
  void SetVisible(bool Value);
  // Whether creators, tools and MoveObjects snap to the grid.
  bool Capture() const { return FCapture; }
  // No repaint: snapping is not visible.
  void SetCapture(bool Value) { FCapture = Value; }
  // The pen of the grid lines (owned); any change to it repaints the box.
  vx::plat::TPen* Pen() const { return FPen.get(); }
  // The snap step along x in logical units; 0 or less: x is never snapped
  // and no vertical lines are drawn.
  std::int32_t IncHorz() const { return FIncHorz; }
  // A step whose product with ShowEvery would leave the Int32 range is
  // clamped to the largest that keeps it inside.
  void SetIncHorz(std::int32_t Value);
  // The snap step along y (see IncHorz).
  std::int32_t IncVert() const { return FIncVert; }
  void SetIncVert(std::int32_t Value);
  // One line is drawn every ShowEvery steps; 0 or less hides the grid.
  std::int32_t ShowEvery() const { return FShowEvery; }
  // Also sets Visible to ShowEvery > 0. A value whose product with a step
  // would leave the Int32 range is clamped to the largest that keeps it inside.
  void SetShowEvery(std::int32_t Value);

  // Snaps P to the nearest multiple of the steps (halves to even) on each
  // axis with a positive step, whatever Visible and Capture say; a multiple
  // beyond the Int32 range is replaced by the nearest one inside.
  void MatchCoords(TCoordPnt& P) const;
  // Draws the lines that cross the normalised logical rectangle R on
  // ActScaleSet's canvas (mapped by the caller), overshooting R by one pixel
  // at both ends. Lines closer than a pixel are thinned to at most one per
  // pixel, on multiples of the spacing.
  void Draw(const TLimRec& R);
  // Repaints the whole box (the pen's change notification too).
  void Changed(vx::plat::TObject* Sender = nullptr);

private:
  std::int32_t FShowEvery = 0;
  bool FVisible = false;
  bool FCapture = false;
  std::unique_ptr<vx::plat::TPen> FPen;
  std::int32_t FIncHorz = 100;
  std::int32_t FIncVert = 100;
  TCustomDrawBox* FDrawbox;
};

}  // namespace vx
