// Turned primitives against the platform's own shapes: what a turned outline
// costs per paint compared with the unturned call it replaces, and what
// turning a picture pixel by pixel costs.
#include <benchmark/benchmark.h>

#include "objects/rotation.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"

namespace {

using vx::TCoordPnt;
using vx::TCoordRect;

struct RasterDC {
  vx::plat::HDC DC = vx::plat::CreateRasterDC(400, 400);
  ~RasterDC() { vx::plat::DeleteDC(DC); }
};

void BM_PlatformEllipse(benchmark::State& state) {
  RasterDC dc;
  for (auto _ : state) vx::plat::Ellipse(dc.DC, 50, 100, 350, 300);
}
BENCHMARK(BM_PlatformEllipse);

void BM_RotatedEllipse(benchmark::State& state) {
  RasterDC dc;
  for (auto _ : state) vx::Rotated_Ellipse(dc.DC, TCoordRect{50, 100, 350, 300}, TCoordPnt{200, 200}, 0.5);
}
BENCHMARK(BM_RotatedEllipse);

void BM_PlatformRoundRect(benchmark::State& state) {
  RasterDC dc;
  for (auto _ : state) vx::plat::RoundRect(dc.DC, 50, 100, 350, 300, 40, 40);
}
BENCHMARK(BM_PlatformRoundRect);

void BM_RotatedRoundRect(benchmark::State& state) {
  RasterDC dc;
  for (auto _ : state)
    vx::Rotated_RoundRect(dc.DC, TCoordRect{50, 100, 350, 300}, 40, 40, TCoordPnt{200, 200}, 0.5);
}
BENCHMARK(BM_RotatedRoundRect);

// The outline alone, as limits and hit tests build it.
void BM_RotatedEllipsePoints(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(vx::RotatedPnts_Ellipse(TCoordRect{50, 100, 350, 300}, TCoordPnt{200, 200}, 0.5));
}
BENCHMARK(BM_RotatedEllipsePoints);

void BM_CreateRotatedBitmap(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  vx::plat::TBitmap source(side, side);
  for (auto _ : state) {
    TCoordPnt offset;
    benchmark::DoNotOptimize(vx::CreateRotatedBitmap(source, TCoordPnt{side / 2, side / 2}, 0.5, offset));
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_CreateRotatedBitmap)->Arg(64)->Arg(256);

}  // namespace
