// Keeping drawings: what saving and loading a drawing of N point objects
// costs, to a memory stream (the store data alone, as undo snapshots and
// hosts embedding drawings use it) and to a file (header, creator map,
// store data, written through a temporary file and renamed).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "objects/pointobj.h"
#include "platform/controls/forms.h"
#include "platform/core/stream.h"
#include "platform/core/unicode.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "store/file_header.h"
#include "surface/drawbox.h"
#include "tools/points.h"

namespace {

using namespace vx;

// A shown form with a loaded draw box, a store and two point creators
// (rectangles and ellipses), holding Count objects at random places in a
// 20000 x 20000 area.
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
    auto* rectangles = new TvxPoints(Form.get());
    rectangles->SetName(u"Rectangles");
    auto* ellipses = new TvxPoints(Form.get());
    ellipses->SetName(u"Ellipses");
    ellipses->FGenerator->SetShape(stEllipse);
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    for (TvxPoints* c : {rectangles, ellipses}) c->SetDrawForm(Box);
    Form->Show();
    Box->Loaded();
    Store->Loaded();
    rectangles->Loaded();
    ellipses->Loaded();
    plat::HeadlessHost().RunUntilIdle();
    std::mt19937 random(42);
    std::uniform_int_distribution<int> place(0, 20000);
    for (int i = 0; i < Count; ++i) {
      TvxObject* obj = (i % 2 ? ellipses : rectangles)->CreateObject();
      obj->SetPos(TCoordPnt{place(random), place(random)});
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

std::string TempFile() { return "/tmp/vx-store-bench-" + std::to_string(::getpid()) + ".vxd"; }

void BM_SaveToStream(benchmark::State& state) {
  Drawing d(static_cast<int>(state.range(0)));
  SetFileHeader();
  for (auto _ : state) {
    plat::TMemoryStream s;
    d.Store->SaveToStream(&s);
    benchmark::DoNotOptimize(s.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveToStream)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadFromStream(benchmark::State& state) {
  Drawing d(static_cast<int>(state.range(0)));
  SetFileHeader();
  plat::TMemoryStream saved;
  d.Store->SaveToStream(&saved);
  for (auto _ : state) {
    saved.SetPosition(0);
    d.Store->LoadFromStream(&saved);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadFromStream)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveToFile(benchmark::State& state) {
  Drawing d(static_cast<int>(state.range(0)));
  const plat::String file = plat::Utf8ToString(TempFile());
  for (auto _ : state) d.Store->SaveToFile(file);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::remove(TempFile().c_str());
}
BENCHMARK(BM_SaveToFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
  Drawing d(static_cast<int>(state.range(0)));
  const plat::String file = plat::Utf8ToString(TempFile());
  d.Store->SaveToFile(file);
  for (auto _ : state) {
    if (!d.Store->LoadFromFile(file)) state.SkipWithError("the drawing did not load");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::remove(TempFile().c_str());
}
BENCHMARK(BM_LoadFromFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
