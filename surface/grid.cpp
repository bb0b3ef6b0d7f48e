#include "surface/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/int32_math.h"
#include "platform/graphics/canvas.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"

namespace vx {

VX_DEFINE_CLASS(TvxGrid, TPersistent)
VX_PUBLISH(TvxGrid)

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Value limited so that Value * Factor stays inside the Int32 range.
std::int32_t ClampForProduct(std::int32_t Value, std::int64_t Factor) {
  if (Factor == 0) return Value;
  const std::int64_t limit = kInt32Max / std::llabs(Factor);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(Value, -limit, limit));
}


// V snapped to the nearest multiple of Inc; halves go to the even multiple,
// as the platform's rounding does.
std::int32_t SnapAxis(std::int32_t V, std::int32_t Inc) {
  if (Inc <= 0) return V;
  const auto q = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(V) / Inc));
  std::int64_t snapped = q * Inc;
  // Near the ends of the range the nearest multiple may not fit; the next
  // one towards zero always does.
  if (snapped > kInt32Max) snapped -= Inc;
  if (snapped < kInt32Min) snapped += Inc;
  return static_cast<std::int32_t>(snapped);
}

enum TLineDirection : std::uint8_t { ldVertical, ldHorizontal };

// Lines on the multiples of Step from about Lo to Hi (one pixel D beyond Hi),
// each running from CrossLo - D to CrossHi + D. 64-bit positions, so a
// rectangle touching the end of the Int32 range cannot make the loop wrap.
void DrawLines(vx::plat::TCanvas& Canvas, TLineDirection Direction, std::int64_t Step, std::int64_t D,
               std::int64_t Lo, std::int64_t Hi, std::int64_t CrossLo, std::int64_t CrossHi) {
  if (Step <= 0) return;
  // Lines closer than a pixel would only fill the area (and take long to
  // do so): keep every k-th one so that at most one falls on each pixel.
  if (D > Step) Step = (D + Step - 1) / Step * Step;
  std::int64_t pos = (Lo - D) / Step * Step;  // truncates toward zero
  if (pos < Lo) pos += Step;
  const std::int64_t end = std::min(Hi + D, kInt32Max + 1);
  const std::int32_t from = SaturateToInt32(CrossLo - D);
  const std::int32_t to = SaturateToInt32(CrossHi + D);
  for (; pos < end; pos += Step) {
    const auto p = static_cast<std::int32_t>(pos);
    if (Direction == ldVertical) {
      Canvas.MoveTo(p, from);
      Canvas.LineTo(p, to);
    } else {
      Canvas.MoveTo(from, p);
      Canvas.LineTo(to, p);
    }
  }
}

}  // namespace

void TvxGrid::RegisterProperties(vx::plat::TPropertyRegistry<TvxGrid>& r) {
  r.Bool("Visible", &TvxGrid::Visible, &TvxGrid::SetVisible);
  r.Bool("Capture", &TvxGrid::Capture, &TvxGrid::SetCapture);
  r.Object("Pen", &TvxGrid::Pen);
  r.Integer("IncHorz", &TvxGrid::IncHorz, &TvxGrid::SetIncHorz, 100);
  r.Integer("IncVert", &TvxGrid::IncVert, &TvxGrid::SetIncVert, 100);
  r.Integer("ShowEvery", &TvxGrid::ShowEvery, &TvxGrid::SetShowEvery);
}

TvxGrid::TvxGrid(TCustomDrawBox* DrawBox) : FPen(std::make_unique<vx::plat::TPen>()), FDrawbox(DrawBox) {
  FPen->OnChange = vx::plat::TNotifyEvent(this, &TvxGrid::Changed);
}

TvxGrid::~TvxGrid() { FPen->OnChange = nullptr; }

void TvxGrid::Assign(const vx::plat::TPersistent* Source) {
  const auto* other = dynamic_cast<const TvxGrid*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  FShowEvery = other->FShowEvery;
  FVisible = other->FVisible;
  FCapture = other->FCapture;
  FIncHorz = other->FIncHorz;
  FIncVert = other->FIncVert;
  FPen->Assign(other->FPen.get());
  Changed();
}

void TvxGrid::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FVisible && FShowEvery < 1) FShowEvery = 1;
  Changed();
}

void TvxGrid::SetIncHorz(std::int32_t Value) {
  Value = ClampForProduct(Value, FShowEvery);
  if (Value == FIncHorz) return;
  FIncHorz = Value;
  Changed();
}

void TvxGrid::SetIncVert(std::int32_t Value) {
  Value = ClampForProduct(Value, FShowEvery);
  if (Value == FIncVert) return;
  FIncVert = Value;
  Changed();
}

void TvxGrid::SetShowEvery(std::int32_t Value) {
  const std::int64_t largestStep = std::max(std::llabs(FIncHorz), std::llabs(FIncVert));
  Value = ClampForProduct(Value, largestStep);
  if (Value == FShowEvery) return;
  FShowEvery = Value;
  FVisible = FShowEvery > 0;
  Changed();
}

void TvxGrid::MatchCoords(TCoordPnt& P) const {
  P.x = SnapAxis(P.x, FIncHorz);
  P.y = SnapAxis(P.y, FIncVert);
}

void TvxGrid::Draw(const TLimRec& R) {
  if (!ActScaleSet || !ActScaleSet->GetCanvas()) return;
  vx::plat::TCanvas& canvas = *ActScaleSet->GetCanvas();
  const std::int64_t d = ActScaleSet->PixToLog(1);
  canvas.SetPen(*FPen);
  // The setters keep both products inside the Int32 range.
  const std::int64_t stepX = static_cast<std::int64_t>(FIncHorz) * FShowEvery;
  const std::int64_t stepY = static_cast<std::int64_t>(FIncVert) * FShowEvery;
  DrawLines(canvas, ldVertical, stepX, d, R.Xmin, R.Xmax, R.Ymin, R.Ymax);
  DrawLines(canvas, ldHorizontal, stepY, d, R.Ymin, R.Ymax, R.Xmin, R.Xmax);
}

void TvxGrid::Changed(vx::plat::TObject* /*Sender*/) {
  if (FDrawbox && !FDrawbox->ComponentState().Contains(vx::plat::csDestroying)) FDrawbox->Invalidate();
}

}  // namespace vx
