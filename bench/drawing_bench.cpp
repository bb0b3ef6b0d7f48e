// The standard scene: N objects at random places (mt19937, seed 42) in a
// 20000 x 20000 logical area, 40 % rectangles 20 x 20, 30 % ellipses
// 20 x 20, 20 % lines from (x, y) to (x + 40, y + 15) and 10 % more
// rectangles (where text objects would go), yellow brush, black 1-pixel
// pen, in a 1920 x 1080 draw box whose logical unit is one pixel at 1:1.
//
// What it costs to build, keep, paint, search and free such a drawing.
// The runs at one million objects take minutes; they are registered only
// when SCENE_BENCH_MILLION is set in the environment.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "foundation/vxprocs.h"
#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "platform/controls/forms.h"
#include "platform/controls/winuser.h"
#include "platform/gdi/gdi.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/generator.h"
#include "tools/lines.h"
#include "tools/markmove.h"
#include "tools/points.h"

namespace {

using namespace vx;

constexpr int SceneSide = 20000;
constexpr int BoxWidth = 1920;
constexpr int BoxHeight = 1080;

std::size_t HeapInUse() { return mallinfo2().uordblks; }

void StyleCreator(TvxCreator& Creator, TShapetype Shape) {
  TCustomGenerator& g = *Creator.FGenerator;
  g.SetShape(Shape);
  g.FWidth = 20;
  g.FHeight = 20;
  g.GetBrush()->SetColor(plat::clYellow);
  g.GetPen()->SetColor(plat::clBlack);
  g.GetPen()->SetWidth(1);
}

// A shown form with a loaded 1920 x 1080 draw box at 1:1, a store and the
// creators of the scene; Fill adds the objects.
struct Scene {
  std::unique_ptr<plat::TForm> Form = std::make_unique<plat::TForm>(nullptr);
  TvxDrawbox* Box = nullptr;
  TvxDataModule* Store = nullptr;
  TvxPoints* Rectangles = nullptr;
  TvxPoints* Ellipses = nullptr;
  TvxLines* Lines = nullptr;
  TvxPoints* TextBoxes = nullptr;

  Scene() {
    // The whole box on the screen, so that mouse input reaches all of it.
    plat::HeadlessHost().SetScreenSize(2560, 1440);
    plat::HeadlessHost().RunUntilIdle();
    Form->SetBounds(0, 0, BoxWidth + 20, BoxHeight + 20);
    Box = new TvxDrawbox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, BoxWidth, BoxHeight);
    Store = new TvxDataModule(Form.get());
    Rectangles = new TvxPoints(Form.get());
    Ellipses = new TvxPoints(Form.get());
    Lines = new TvxLines(Form.get());
    TextBoxes = new TvxPoints(Form.get());
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    // One logical unit is one pixel at 1:1 (the default unit is 0.1 mm).
    Box->ScaleSetting()->SetMinUnit(Pixel);
    StyleCreator(*Rectangles, stRectangle);
    StyleCreator(*Ellipses, stEllipse);
    StyleCreator(*Lines, stRectangle);
    StyleCreator(*TextBoxes, stRectangle);
    for (TvxCreator* c : Creators()) c->SetDrawForm(Box);
    Form->Show();
    Box->Loaded();
    Store->Loaded();
    for (TvxCreator* c : Creators()) c->Loaded();
    plat::HeadlessHost().RunUntilIdle();
  }
  ~Scene() {
    Form.reset();
    plat::HeadlessHost().RunUntilIdle();
    ActScaleSet = nullptr;
  }

  std::vector<TvxCreator*> Creators() const { return {Rectangles, Ellipses, Lines, TextBoxes}; }

  // The scene's mix, or with PointsOnly rectangles in place of lines.
  void Fill(int Count, bool PointsOnly = false) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> place(0, SceneSide);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int i = 0; i < Count; ++i) {
      const int k = kind(random);
      const TCoordPnt p{place(random), place(random)};
      TvxCreator* creator = k < 4 ? Rectangles : k < 7 ? Ellipses : k < 9 ? (PointsOnly ? static_cast<TvxCreator*>(TextBoxes) : Lines) : TextBoxes;
      TvxObject* obj = creator->CreateObject();
      obj->SetPos(p);
      if (auto* line = dynamic_cast<TLineObj*>(obj)) line->SetPos2(TCoordPnt{p.x + 40, p.y + 15});
      obj->Count();
      obj->SetVisible(true);
      Store->Add(obj, 0);
    }
  }

  // 1:1 with the middle of the scene in the middle of the box.
  void ShowMiddleAtOneToOne() {
    Box->SetScale(1.0);
    Box->ScrollTo_Log(TCoordPnt{SceneSide / 2, SceneSide / 2}, Center);
    plat::HeadlessHost().RunUntilIdle();
  }
  void ShowFitted() {
    Box->SetScale(0);
    plat::HeadlessHost().RunUntilIdle();
  }
  void Repaint(const plat::TRect& R) {
    Box->InvalidateRect(R, plat::emErase);
    plat::HeadlessHost().RunUntilIdle();
  }
};

void AddSceneSizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(100000);
  if (std::getenv("SCENE_BENCH_MILLION")) b->Arg(1000000);
}

void BM_BuildDrawing(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Scene s;
      state.ResumeTiming();
      s.Fill(static_cast<int>(state.range(0)));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildDrawing)->Apply(AddSceneSizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// Heap bytes per object: what building the drawing left allocated, objects,
// lists and whatever the store keeps to find them, divided by the count.
void BM_MemoryPerObject(benchmark::State& state) {
  double perObject = 0;
  for (auto _ : state) {
    Scene s;
    const std::size_t before = HeapInUse();
    s.Fill(static_cast<int>(state.range(0)), state.range(1) != 0);
    s.Box->Invalidate();  // a paint builds whatever painting and searching keep
    plat::HeadlessHost().RunUntilIdle();
    benchmark::DoNotOptimize(s.Store->FindAt(0, 10, 10));  // and a search builds the index
    perObject = static_cast<double>(HeapInUse() - before) / static_cast<double>(state.range(0));
  }
  state.counters["bytes_per_object"] = perObject;
  state.SetLabel(state.range(1) ? "point objects only" : "scene mix");
}
void AddMemorySizes(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({{10000, 100000}, {0, 1}});
  if (std::getenv("SCENE_BENCH_MILLION")) b->ArgsProduct({{1000000}, {0, 1}});
}
BENCHMARK(BM_MemoryPerObject)->Apply(AddMemorySizes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RepaintFitted(benchmark::State& state) {
  Scene s;
  s.Fill(static_cast<int>(state.range(0)));
  s.ShowFitted();
  for (auto _ : state) {
    s.Box->Invalidate();
    plat::HeadlessHost().RunUntilIdle();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RepaintFitted)->Apply(AddSceneSizes)->Unit(benchmark::kMillisecond);

void BM_RepaintOneToOneMiddle(benchmark::State& state) {
  Scene s;
  s.Fill(static_cast<int>(state.range(0)));
  s.ShowMiddleAtOneToOne();
  for (auto _ : state) {
    s.Box->Invalidate();
    plat::HeadlessHost().RunUntilIdle();
  }
}
BENCHMARK(BM_RepaintOneToOneMiddle)->Apply(AddSceneSizes)->Unit(benchmark::kMillisecond);

// An L of two rectangles, as after a diagonal scroll (a band along the top
// and one down the left side), against one rectangle of about the same
// area, both at the fitted scale. Arg 1 is the L.
constexpr plat::TRect TopBand{0, 0, BoxWidth, 270};
constexpr plat::TRect LeftBand{0, 270, 480, BoxHeight};
constexpr plat::TRect SameAreaRect{0, 0, BoxWidth, 472};  // 1920 x 472 ~ 1920 x 270 + 480 x 810

void BM_RepaintUpdateRegion(benchmark::State& state) {
  Scene s;
  s.Fill(static_cast<int>(state.range(0)));
  s.ShowFitted();
  const bool lShape = state.range(1) != 0;
  for (auto _ : state) {
    if (lShape) {
      s.Box->InvalidateRect(TopBand, plat::emErase);
      s.Box->InvalidateRect(LeftBand, plat::emErase);
    } else {
      s.Box->InvalidateRect(SameAreaRect, plat::emErase);
    }
    plat::HeadlessHost().RunUntilIdle();
  }
  state.SetLabel(lShape ? "L of two rectangles" : "one rectangle");
}
BENCHMARK(BM_RepaintUpdateRegion)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Points to ask for: the reference points of objects spread over the list
// (hits), and points of the area no object's outer limits come near.
struct Probes {
  std::vector<TCoordPnt> Hits;
  std::vector<TCoordPnt> Empty;
};

Probes FindProbes(Scene& S) {
  Probes p;
  const std::int32_t n = S.Store->GetCount();
  for (std::int32_t i = 0; i < 64; ++i) {
    TvxObject* obj = S.Store->ObjectAt(static_cast<std::int32_t>((static_cast<std::int64_t>(n) * (2 * i + 1)) / 128), 0);
    const TLimRec L = obj->GetLimits();
    p.Hits.push_back(TCoordPnt{(L.Xmin + L.Xmax) / 2, (L.Ymin + L.Ymax) / 2});
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> place(0, SceneSide);
  while (p.Empty.size() < 64) {
    const TCoordPnt q{place(random), place(random)};
    if (!S.Store->FindAt(0, q.x, q.y)) p.Empty.push_back(q);
  }
  return p;
}

void BM_ObjectAtPoint(benchmark::State& state) {
  Scene s;
  s.Fill(static_cast<int>(state.range(0)));
  s.ShowMiddleAtOneToOne();
  ActScaleSet = s.Box->ScaleSetting();
  const Probes probes = FindProbes(s);
  const std::vector<TCoordPnt>& points = state.range(1) ? probes.Hits : probes.Empty;
  std::size_t i = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    const TCoordPnt p = points[i++ % points.size()];
    TvxObject* obj = s.Store->FindAt(0, p.x, p.y);
    found += obj != nullptr;
    benchmark::DoNotOptimize(obj);
  }
  if (state.range(1) && found != static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("an object under a hit point was not found");
  state.SetLabel(state.range(1) ? "on an object" : "empty point");
}
BENCHMARK(BM_ObjectAtPoint)
    ->ArgsProduct({{10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
void BM_ObjectAtPointMillion(benchmark::State& state) { BM_ObjectAtPoint(state); }
[[maybe_unused]] const bool RegisteredMillionSearch = [] {
  if (std::getenv("SCENE_BENCH_MILLION"))
    benchmark::RegisterBenchmark("BM_ObjectAtPoint", BM_ObjectAtPointMillion)
        ->ArgsProduct({{1000000}, {1, 0}})
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

// One step of a drag: an object moves by a pixel, then the object under
// the mouse is looked for, as the next mouse move does. The index follows
// the move instead of being built again.
void BM_MoveThenFind(benchmark::State& state) {
  Scene s;
  s.Fill(static_cast<int>(state.range(0)));
  s.ShowMiddleAtOneToOne();
  ActScaleSet = s.Box->ScaleSetting();
  const Probes probes = FindProbes(s);
  TvxObject* moving = s.Store->ObjectAt(s.Store->GetCount() / 2, 0);
  std::size_t i = 0;
  int step = 1;
  for (auto _ : state) {
    const TCoordPnt at = moving->GetPos();
    moving->SetPos(TCoordPnt{at.x + step, at.y});
    step = -step;
    const TCoordPnt p = probes.Hits[i++ % probes.Hits.size()];
    benchmark::DoNotOptimize(s.Store->FindAt(0, p.x, p.y));
  }
}
BENCHMARK(BM_MoveThenFind)->Apply(AddSceneSizes)->Unit(benchmark::kMicrosecond);

// Closing the form that holds the drawing: the store, its creators and
// every object are freed.
void BM_FreeForm(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Scene>();
    s->Fill(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    s->Form.reset();
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FreeForm)->Apply(AddSceneSizes)->Unit(benchmark::kMillisecond)->Iterations(2);

// Freeing one creator while the store lives on: its 40 % of the objects
// (the rectangles) leave the store, the rest keep their order.
void BM_FreeCreator(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Scene>();
    s->Fill(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    delete s->Rectangles;
    state.PauseTiming();
    s->Rectangles = nullptr;
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FreeCreator)->Apply(AddSceneSizes)->Unit(benchmark::kMillisecond)->Iterations(2);

// One mouse move with the select tool at 1:1 in the middle: the message
// goes through the host, the box and the tool, which searches the store
// for the object under the mouse. Moves alternate between an object and
// an empty point.
void BM_SelectToolMouseMove(benchmark::State& state) {
  Scene s;
  s.Fill(static_cast<int>(state.range(0)));
  s.ShowMiddleAtOneToOne();
  auto* tool = new TMarkMove(s.Form.get());
  tool->SetDrawForm(s.Box);
  tool->Activate(tool);
  plat::THeadlessHost& host = plat::HeadlessHost();
  ActScaleSet = s.Box->ScaleSetting();
  // A hit and an empty point inside the box.
  const TCoordRect client = s.Box->GetClientRect_Log();
  TLimRec view{client.Left, client.Top, client.Right, client.Bottom};
  LimRecDirection(view);
  TCoordPnt hit{-1, -1};
  TCoordPnt empty{-1, -1};
  for (std::int32_t i = 0; i < s.Store->GetCount() && hit.x < 0; ++i) {
    const TLimRec L = s.Store->ObjectAt(i, 0)->GetLimits();
    const TCoordPnt c{(L.Xmin + L.Xmax) / 2, (L.Ymin + L.Ymax) / 2};
    if (c.x > view.Xmin + 50 && c.x < view.Xmax - 50 && c.y > view.Ymin + 50 && c.y < view.Ymax - 50) hit = c;
  }
  for (std::int32_t y = view.Ymin + 60; y < view.Ymax - 60 && empty.x < 0; y += 7)
    for (std::int32_t x = view.Xmin + 60; x < view.Xmax - 60 && empty.x < 0; x += 7)
      if (!s.Store->FindAt(0, x, y)) empty = TCoordPnt{x, y};
  auto screen = [&s](TCoordPnt P) {
    const TCoordPnt device = s.Box->LogToDevice(P);
    return s.Box->ClientToScreen(plat::TPoint{device.x, device.y});
  };
  const plat::TPoint onObject = screen(hit);
  const plat::TPoint onEmpty = screen(empty);
  bool flip = false;
  for (auto _ : state) {
    host.MoveMouse((flip = !flip) ? onObject : onEmpty);
    host.RunUntilIdle();
  }
  if (flip && s.Box->MouseFnd() == nullptr) state.SkipWithError("the object under the mouse was not found");
}
BENCHMARK(BM_SelectToolMouseMove)->Apply(AddSceneSizes)->Unit(benchmark::kMicrosecond);

}  // namespace
