// The drawing surface at work: what a full repaint of a drawing of N point
// objects costs on the headless host, and what finding the object under the
// mouse costs in such a drawing (the search runs on every mouse move of a
// tool that tracks objects).
#include <benchmark/benchmark.h>

#include <memory>

#include "objects/pointobj.h"
#include "platform/controls/forms.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "surface/drawbox.h"
#include "tools/creator.h"
#include "tools/generator.h"
#include "tools/markmove.h"

namespace {

using namespace vx;

// A shown form with a loaded draw box, a store and one creator of filled
// rectangles, holding Count objects in a square lattice 30 units apart.
struct Drawing {
  std::unique_ptr<plat::TForm> Form = std::make_unique<plat::TForm>(nullptr);
  TvxDrawbox* Box = nullptr;
  TvxDataModule* Store = nullptr;

  explicit Drawing(int Count) {
    plat::HeadlessHost().RunUntilIdle();
    Form->SetBounds(0, 0, 820, 620);
    Box = new TvxDrawbox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 800, 600);
    Store = new TvxDataModule(Form.get());
    auto* creator = new TvxCreator(Form.get());
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    creator->SetDrawForm(Box);
    TCustomGenerator& g = *creator->FGenerator;
    g.FWidth = 20;
    g.FHeight = 12;
    g.FShape = stRectangle;
    g.GetBrush()->SetColor(plat::clRed);
    Form->Show();
    Box->Loaded();
    Store->Loaded();
    creator->Loaded();
    plat::HeadlessHost().RunUntilIdle();
    const int perRow = 100;
    for (int i = 0; i < Count; ++i) {
      TvxObject* obj = creator->CreateObject();
      obj->SetPos(TCoordPnt{(i % perRow) * 30, (i / perRow) * 30});
      obj->Count();
      obj->SetVisible(true);
      Store->Add(obj, 0);
    }
    plat::HeadlessHost().RunUntilIdle();
  }
  ~Drawing() {
    Form.reset();
    plat::HeadlessHost().RunUntilIdle();
    ActScaleSet = nullptr;
  }
};

void BM_RepaintWholeBox(benchmark::State& state) {
  Drawing d(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    d.Box->Invalidate();
    plat::HeadlessHost().RunUntilIdle();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RepaintWholeBox)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FindObjectUnderMouse(benchmark::State& state) {
  Drawing d(static_cast<int>(state.range(0)));
  ActScaleSet = d.Box->ScaleSetting();
  // The last object made: a search from the front has to pass all others.
  const TCoordPnt last{static_cast<std::int32_t>((state.range(0) - 1) % 100) * 30 + 5,
                       static_cast<std::int32_t>((state.range(0) - 1) / 100) * 30 + 5};
  for (auto _ : state) benchmark::DoNotOptimize(d.Store->FindAt(0, last.x, last.y));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindObjectUnderMouse)->Arg(100)->Arg(1000)->Arg(10000);

// One mouse move over the box while the select tool tracks the object under
// the mouse: the message goes through the host, the box and the tool, whose
// search walks the store from the topmost object down. The moves alternate
// between the first object made (found last) and empty space beside it.
void BM_SelectToolMouseMove(benchmark::State& state) {
  Drawing d(static_cast<int>(state.range(0)));
  auto* tool = new TMarkMove(d.Form.get());
  tool->SetDrawForm(d.Box);
  tool->Activate(tool);
  plat::THeadlessHost& host = plat::HeadlessHost();
  auto screen = [&d](TCoordPnt P) {
    const TCoordPnt device = d.Box->LogToDevice(P);
    return d.Box->ClientToScreen(plat::TPoint{device.x, device.y});
  };
  const plat::TPoint onObject = screen(TCoordPnt{5, 5});
  const plat::TPoint empty = screen(TCoordPnt{25, 25});
  bool flip = false;
  for (auto _ : state) {
    host.MoveMouse((flip = !flip) ? onObject : empty);
    host.RunUntilIdle();
  }
  // The last move went onto the object when flip is set.
  if (flip && d.Box->MouseFnd() == nullptr) state.SkipWithError("the object under the mouse was not found");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SelectToolMouseMove)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
