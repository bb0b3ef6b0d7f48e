// The device layer under many small figures, as a drawing repaints them:
// every figure takes its pen and brush from its generator through the canvas
// (TCanvas::SetPen / SetBrush copy them each time), moves the window origin
// to its corner and draws. Also what deleting one object costs with many live
// handles around, and what clipping by a region of two rectangles costs
// against one rectangle of the same area.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/pen.h"

// Every allocation of the program is counted, the device layer's included.
std::atomic<std::uint64_t> gAllocations{0};

namespace {

using namespace vx::plat;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

enum class FigureKind { Rectangle, Ellipse, Line };

struct Figure {
  FigureKind Kind;
  int X;
  int Y;
};

// The drawing's mix: 40 % rectangles, 30 % ellipses, 20 % lines, 10 % text
// boxes (drawn as rectangles) at random corners in `width` x `height`.
std::vector<Figure> Scene(int count, int width, int height) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> posX(0, width - 1), posY(0, height - 1), kind(0, 9);
  std::vector<Figure> figures;
  figures.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int k = kind(random);
    const FigureKind f = k < 4 ? FigureKind::Rectangle : k < 7 ? FigureKind::Ellipse : k < 9 ? FigureKind::Line
                                                                                         : FigureKind::Rectangle;
    const int x = posX(random), y = posY(random);
    figures.push_back(Figure{f, x, y});
  }
  return figures;
}

// A screen-sized raster DC drawn on through a canvas, with the pen and brush
// a generator would hand out (black one-pixel pen, yellow brush).
class CanvasScreen {
public:
  CanvasScreen() : FDC(CreateRasterDC(kWidth, kHeight)) {
    Canvas.SetHandle(FDC);
    GeneratorPen.SetColor(clBlack);
    GeneratorBrush.SetColor(clYellow);
  }
  ~CanvasScreen() {
    Canvas.SetHandle(nullptr);
    DeleteDC(FDC);
  }
  HDC Handle() const { return FDC; }

  // One figure as an object draws itself: colours first, then the shape
  // relative to its own corner.
  void Draw(const Figure& f) {
    Canvas.SetPen(GeneratorPen);
    Canvas.SetBrush(GeneratorBrush);
    SetWindowOrgEx(FDC, -f.X, -f.Y, nullptr);
    switch (f.Kind) {
      case FigureKind::Rectangle: Canvas.Rectangle(0, 0, 20, 20); break;
      case FigureKind::Ellipse: Canvas.Ellipse(0, 0, 20, 20); break;
      case FigureKind::Line:
        Canvas.MoveTo(0, 0);
        Canvas.LineTo(40, 15);
        break;
    }
  }

  TCanvas Canvas;
  TPen GeneratorPen;
  TBrush GeneratorBrush;

private:
  HDC FDC;
};

// The whole drawing of N figures in a 20000 x 20000 area, fitted into the
// screen's height (about 18 logical units per pixel).
void BM_FittedFiguresThroughCanvas(benchmark::State& state) {
  CanvasScreen screen;
  const auto figures = Scene(static_cast<int>(state.range(0)), 20000, 20000);
  SetMapMode(screen.Handle(), MM_ANISOTROPIC);
  SetWindowExtEx(screen.Handle(), 20000, 20000, nullptr);
  SetViewportExtEx(screen.Handle(), kHeight, kHeight, nullptr);
  for (auto _ : state)
    for (const Figure& f : figures) screen.Draw(f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FittedFiguresThroughCanvas)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Figures at 1:1 on the screen (every one visible, 20 x 20 pixels).
void BM_FiguresAtOneToOneThroughCanvas(benchmark::State& state) {
  CanvasScreen screen;
  const auto figures = Scene(static_cast<int>(state.range(0)), kWidth - 40, kHeight - 40);
  for (const Figure& f : figures) screen.Draw(f);  // warm: handles realised, buffers grown
  const std::uint64_t before = gAllocations.load();
  for (auto _ : state)
    for (const Figure& f : figures) screen.Draw(f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["allocations_per_figure"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations() * state.range(0));
}
BENCHMARK(BM_FiguresAtOneToOneThroughCanvas)->Arg(10000)->Unit(benchmark::kMillisecond);

// Creating, selecting and deleting a pen and a brush per figure straight on
// the device context, with `range(0)` other live pens in the handle table.
void BM_CreateSelectDeletePerFigure(benchmark::State& state) {
  HDC dc = CreateRasterDC(kWidth, kHeight);
  std::vector<HPEN> others;
  for (int i = 0; i < state.range(0); ++i) others.push_back(CreatePen(PS_SOLID, 1, RGB(i & 255, 0, 0)));
  const auto figures = Scene(1000, kWidth - 40, kHeight - 40);
  for (auto _ : state) {
    for (const Figure& f : figures) {
      HPEN pen = CreatePen(PS_SOLID, 1, 0);
      HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
      HGDIOBJ oldPen = SelectObject(dc, pen);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      Rectangle(dc, f.X, f.Y, f.X + 20, f.Y + 20);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(pen);
      DeleteObject(brush);
    }
  }
  for (HPEN p : others) DeleteObject(p);
  DeleteDC(dc);
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CreateSelectDeletePerFigure)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Random 20 x 20 figures over the whole screen clipped by one rectangle
// (range(1) == 1) or by an L of two rectangles (range(1) == 2) of the same
// area: 1920 x 540 against 1920 x 270 above 960 x 540.
void BM_ClippedFigures(benchmark::State& state) {
  HDC dc = CreateRasterDC(kWidth, kHeight);
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 0));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HRGN clip = CreateRectRgn(0, 0, kWidth, kHeight / 2);
  if (state.range(1) == 2) {
    HRGN top = CreateRectRgn(0, 0, kWidth, kHeight / 4);
    HRGN left = CreateRectRgn(0, kHeight / 4, kWidth / 2, kHeight * 3 / 4);
    CombineRgn(clip, top, left, RGN_OR);
    DeleteObject(top);
    DeleteObject(left);
  }
  SelectClipRgn(dc, clip);
  const auto figures = Scene(static_cast<int>(state.range(0)), kWidth - 40, kHeight - 40);
  for (auto _ : state)
    for (const Figure& f : figures) {
      if (f.Kind == FigureKind::Ellipse)
        Ellipse(dc, f.X, f.Y, f.X + 20, f.Y + 20);
      else
        Rectangle(dc, f.X, f.Y, f.X + 20, f.Y + 20);
    }
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, oldBrush);
  DeleteObject(clip);
  DeleteObject(brush);
  DeleteDC(dc);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClippedFigures)->Args({10000, 1})->Args({10000, 2})->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
