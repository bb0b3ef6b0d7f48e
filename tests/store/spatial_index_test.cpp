// The spatial index of the layers: every limited search and pass must give
// exactly the plain walk's answer, in drawing order, on random drawings
// after random edits; and a repaint of part of the box must paint there
// exactly what a full repaint paints.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "foundation/vxprocs.h"
#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "platform/controls/forms.h"
#include "platform/core/stream.h"
#include "platform/core/unicode.h"
#include "platform/host/headless.h"
#include "store/datamodule.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/generator.h"
#include "tools/lines.h"
#include "tools/points.h"

namespace vx {
namespace {

constexpr int Side = 3000;

// A shown form with a 400 x 300 draw box, a single-list store and creators
// of rectangles, ellipses and lines.
struct IndexedDrawing {
  std::unique_ptr<plat::TForm> Form = std::make_unique<plat::TForm>(nullptr);
  TvxDrawbox* Box = nullptr;
  TvxDataModule* Store = nullptr;
  std::vector<TvxCreator*> Creators;
  std::mt19937 Random;

  explicit IndexedDrawing(unsigned Seed) : Random(Seed) {
    plat::HeadlessHost().RunUntilIdle();
    Form->SetBounds(0, 0, 420, 320);
    Box = new TvxDrawbox(Form.get());
    Box->SetParent(Form.get());
    Box->SetBounds(0, 0, 400, 300);
    Store = new TvxDataModule(Form.get());
    Store->SetDrawForm(Box);
    Box->SetDataModule(Store);
    const TShapetype shapes[] = {stRectangle, stEllipse};
    for (TShapetype shape : shapes) {
      auto* points = new TvxPoints(Form.get());
      points->FGenerator->SetShape(shape);
      Creators.push_back(points);
    }
    auto* lines = new TvxLines(Form.get());
    lines->SetName(u"Lines");
    Creators.push_back(lines);
    Creators[0]->SetName(u"Rectangles");
    Creators[1]->SetName(u"Ellipses");
    for (TvxCreator* c : Creators) {
      c->FGenerator->FWidth = 20;
      c->FGenerator->FHeight = 14;
      c->FGenerator->GetBrush()->SetColor(plat::clYellow);
      c->SetDrawForm(Box);
    }
    Form->Show();
    Box->Loaded();
    Store->Loaded();
    for (TvxCreator* c : Creators) c->Loaded();
    plat::HeadlessHost().RunUntilIdle();
    ActScaleSet = Box->ScaleSetting();
  }
  ~IndexedDrawing() {
    Form.reset();
    plat::HeadlessHost().RunUntilIdle();
    ActScaleSet = nullptr;
  }

  int Place(int Range) { return std::uniform_int_distribution<int>(0, Range)(Random); }

  TvxObject* AddRandom() {
    TvxCreator* c = Creators[static_cast<std::size_t>(Place(2))];
    TvxObject* obj = c->CreateObject();
    const TCoordPnt p{Place(Side), Place(Side)};
    obj->SetPos(p);
    if (auto* line = dynamic_cast<TLineObj*>(obj)) line->SetPos2(TCoordPnt{p.x + Place(80) - 40, p.y + Place(60)});
    obj->Count();
    obj->SetVisible(true);
    Store->Add(obj, 0);
    return obj;
  }
  TvxObject* RandomObject() { return Store->ObjectAt(Place(Store->GetCount() - 1), 0); }

  // One random edit of the kinds a user makes.
  void RandomEdit() {
    switch (Place(9)) {
      case 0: AddRandom(); break;
      case 1: if (Store->GetCount() > 1) Store->Erase(RandomObject()); break;
      case 2: RandomObject()->MovePos(TCoordPnt{Place(200) - 100, Place(200) - 100}); break;
      case 3: RandomObject()->SetPos(TCoordPnt{Place(Side), Place(Side)}); break;
      case 4:
        if (auto* p = dynamic_cast<TPointObj*>(RandomObject())) p->SetAlpha_DEG(Place(359));
        break;
      case 5: RandomObject()->SetVisible(Place(1) == 0); break;
      case 6: Creators[static_cast<std::size_t>(Place(1))]->FGenerator->FWidth = 5 + Place(60); break;
      case 7: Creators[static_cast<std::size_t>(Place(2))]->FGenerator->GetPen()->SetWidth(1 + Place(6)); break;
      case 8: Store->BringToFront(RandomObject(), false); break;
      default: Store->SendToBack(RandomObject(), false); break;
    }
  }
};

bool FoundAt(TvxObject* Obj, void* Probe) { return Obj->Found(*static_cast<const TLimRec*>(Probe)); }

// The plain answers: every object of the store, back to front.
TvxObject* PlainFirst(TvxDataModule& S, const TLimRec& Probe) {
  for (std::int32_t i = 0; i < S.GetCount(); ++i)
    if (TvxObject* obj = S.ObjectAt(i, 0); obj && obj->Found(Probe)) return obj;
  return nullptr;
}
TvxObject* PlainLast(TvxDataModule& S, const TLimRec& Probe) {
  for (std::int32_t i = S.GetCount() - 1; i >= 0; --i)
    if (TvxObject* obj = S.ObjectAt(i, 0); obj && obj->Found(Probe)) return obj;
  return nullptr;
}
std::vector<TvxObject*> PlainMeeting(TvxDataModule& S, const TLimRec& Area) {
  std::vector<TvxObject*> met;
  for (std::int32_t i = 0; i < S.GetCount(); ++i)
    if (TvxObject* obj = S.ObjectAt(i, 0); obj && obj->CheckFrame(&Area, cfLimRec)) met.push_back(obj);
  return met;
}

// Compares the limited answers with the plain ones at random points and frames.
void ExpectSameAnswers(IndexedDrawing& D, int Probes) {
  for (int n = 0; n < Probes; ++n) {
    // Points next to objects as well as anywhere.
    TCoordPnt p{D.Place(Side), D.Place(Side)};
    if (n % 2 && D.Store->GetCount() > 0) {
      const TLimRec L = D.RandomObject()->GetMaxLimits();
      p = TCoordPnt{L.Xmin + D.Place(std::max(0, L.Xmax - L.Xmin)), L.Ymin + D.Place(std::max(0, L.Ymax - L.Ymin))};
    }
    TLimRec probe = LimRec(p.x, p.y, p.x + 1, p.y + 1);
    ASSERT_EQ(D.Store->FindAt(0, p.x, p.y), PlainFirst(*D.Store, probe)) << "FindAt at " << p.x << "," << p.y;
    ASSERT_EQ(D.Store->LastObjectIn(probe, TFirstObjectFunc(&FoundAt), &probe), PlainLast(*D.Store, probe))
        << "topmost at " << p.x << "," << p.y;
    ASSERT_EQ(D.Store->FirstObjectIn(probe, TFirstObjectFunc(&FoundAt), &probe), PlainFirst(*D.Store, probe));
    TLimRec frame = LimRec(p.x, p.y, p.x + D.Place(400) - 200, p.y + D.Place(400) - 200);
    LimRecDirection(frame);
    std::vector<TvxObject*> met;
    D.Store->AllObjectsIn(
        frame,
        TAllObjectsProc([&met, &frame](TvxObject* Obj, void*) {
          if (Obj->CheckFrame(&frame, cfLimRec)) met.push_back(Obj);
        }),
        nullptr);
    ASSERT_EQ(met, PlainMeeting(*D.Store, frame)) << "frame at " << p.x << "," << p.y;
    // Two frames at once, as the rectangles of an update region: the objects
    // meeting either, each once, in drawing order.
    TLimRec other = LimRec(frame.Xmax - 50, frame.Ymin, frame.Xmax + D.Place(300), frame.Ymax + D.Place(300));
    const TLimRec both[2] = {frame, other};
    std::vector<TvxObject*> metEither;
    D.Store->AllObjectsInAny(both, TAllObjectsProc([&](TvxObject* Obj, void*) {
                               if (Obj->CheckFrame(&frame, cfLimRec) || Obj->CheckFrame(&other, cfLimRec))
                                 metEither.push_back(Obj);
                             }),
                             nullptr);
    std::vector<TvxObject*> plainEither;
    for (std::int32_t i = 0; i < D.Store->GetCount(); ++i)
      if (TvxObject* obj = D.Store->ObjectAt(i, 0); obj && (obj->CheckFrame(&frame, cfLimRec) || obj->CheckFrame(&other, cfLimRec)))
        plainEither.push_back(obj);
    ASSERT_EQ(metEither, plainEither) << "two frames from " << p.x << "," << p.y;
  }
}

class SpatialIndex : public ::testing::TestWithParam<unsigned> {};

TEST_P(SpatialIndex, LimitedSearchesAnswerAsThePlainWalkAfterRandomEdits) {
  IndexedDrawing d(GetParam());
  for (int i = 0; i < 600; ++i) d.AddRandom();
  ExpectSameAnswers(d, 200);
  for (int round = 0; round < 30; ++round) {
    for (int e = 0; e < 1 + round % 7; ++e) d.RandomEdit();
    ExpectSameAnswers(d, 40);
  }
}

// Moves alone are followed without building the grid again; past the
// number of moved objects the index keeps beside the grid, or when the
// journal runs ahead of it, it builds again. Objects of another drawing,
// moved and then freed, leave notes the index must pass over untouched.
TEST_P(SpatialIndex, SearchesStayExactThroughManyMovesAndForeignNotes) {
  IndexedDrawing d(GetParam());
  for (int i = 0; i < 3000; ++i) d.AddRandom();
  ExpectSameAnswers(d, 40);
  std::vector<TvxObject*> movedBefore;
  for (int round = 0; round < 8; ++round) {
    // 1, 10, 300, ... objects moved between questions, up to beyond the
    // journal's capacity.
    const int moves = round < 4 ? (round == 0 ? 1 : round == 1 ? 10 : round == 2 ? 300 : 1500) : 5000;
    std::vector<TvxObject*> moved;
    for (int m = 0; m < moves; ++m) {
      // Some objects move again, after a question or before the next one.
      const std::vector<TvxObject*>& again = m % 2 ? movedBefore : moved;
      TvxObject* obj = m % 3 == 2 && !again.empty() ? again[static_cast<std::size_t>(d.Place(static_cast<int>(again.size()) - 1))] : d.RandomObject();
      obj->MovePos(TCoordPnt{d.Place(400) - 200, d.Place(400) - 200});
      moved.push_back(obj);
    }
    if (round % 2) {
      auto other = std::make_unique<IndexedDrawing>(GetParam() + 1);
      for (int i = 0; i < 20; ++i) other->AddRandom()->MovePos(TCoordPnt{5, 5});
      other.reset();  // its objects are freed while the journal still names them
      ActScaleSet = d.Box->ScaleSetting();
    }
    ExpectSameAnswers(d, 40);
    // Where the moved objects are now, above all.
    for (std::size_t m = 0; m < moved.size(); m += 1 + moved.size() / 60) {
      const TLimRec L = moved[m]->GetLimits();
      TLimRec probe = LimRec((L.Xmin + L.Xmax) / 2, (L.Ymin + L.Ymax) / 2, (L.Xmin + L.Xmax) / 2 + 1, (L.Ymin + L.Ymax) / 2 + 1);
      ASSERT_EQ(d.Store->LastObjectIn(probe, TFirstObjectFunc(&FoundAt), &probe), PlainLast(*d.Store, probe))
          << "round " << round << ", moved object " << m;
    }
    movedBefore = moved;
  }
}

TEST_P(SpatialIndex, SearchesStayExactAcrossScalesAndWhileSizing) {
  IndexedDrawing d(GetParam());
  for (int i = 0; i < 400; ++i) d.AddRandom();
  // The sizing frame grows the outer limits by an amount that depends on the scale.
  d.RandomObject()->SetSizing(true);
  for (const double scale : {1.0, 0.25, 3.0, 0.05}) {
    d.Box->SetScale(scale);
    plat::HeadlessHost().RunUntilIdle();
    ActScaleSet = d.Box->ScaleSetting();
    ExpectSameAnswers(d, 60);
  }
}

TEST_P(SpatialIndex, SearchesStayExactAfterLoadingAndUndo) {
  IndexedDrawing d(GetParam());
  d.Store->SetUndoSteps(4);
  d.Store->SetUndoFunction(TUndo{unMove, unCreate, unDelete});
  for (int i = 0; i < 300; ++i) d.AddRandom();
  ExpectSameAnswers(d, 40);
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("vx-spatial-index-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()) + ".vxd");
  d.Store->SaveToFile(plat::Utf8ToString(file.string()));
  for (int e = 0; e < 50; ++e) d.RandomEdit();
  ExpectSameAnswers(d, 40);
  const bool loaded = d.Store->LoadFromFile(plat::Utf8ToString(file.string()));
  std::filesystem::remove(file);
  ASSERT_TRUE(loaded);
  ExpectSameAnswers(d, 80);
  // A move through the store's undo: backed up, moved, put back.
  TvxObject* moved = d.RandomObject();
  d.Store->Select(moved);
  d.Store->Backup(bkMove);
  moved->MovePos(TCoordPnt{500, -300});
  ExpectSameAnswers(d, 40);
  d.Store->Undo();
  ExpectSameAnswers(d, 80);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SpatialIndex, ::testing::Values(1u, 42u, 2024u));

// Part of the box repainted paints there what a full repaint paints.
TEST(SpatialIndexPaint, RepaintOfAnyAreaMatchesTheFullRepaint) {
  IndexedDrawing d(7);
  for (int i = 0; i < 1500; ++i) d.AddRandom();
  d.Box->SetScale(1.0);
  d.Box->ScrollTo_Log(TCoordPnt{Side / 2, Side / 2}, Center);
  plat::HeadlessHost().RunUntilIdle();
  plat::THeadlessHost& host = plat::HeadlessHost();
  auto snapshot = [&] {
    std::vector<plat::TColor> pixels;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        const plat::TPoint s = d.Box->ClientToScreen(plat::TPoint{x, y});
        pixels.push_back(host.ScreenPixel(s.x, s.y));
      }
    return pixels;
  };
  d.Box->Invalidate();
  host.RunUntilIdle();
  const std::vector<plat::TColor> full = snapshot();
  int painted = 0;
  for (plat::TColor c : full) painted += c == plat::clYellow;
  ASSERT_GT(painted, 1000) << "the view should show many objects";
  std::mt19937 random(99);
  for (int n = 0; n < 12; ++n) {
    const int x = std::uniform_int_distribution<int>(0, 380)(random);
    const int y = std::uniform_int_distribution<int>(0, 280)(random);
    const int w = std::uniform_int_distribution<int>(1, 400 - x)(random);
    const int h = std::uniform_int_distribution<int>(1, 300 - y)(random);
    d.Box->InvalidateRect(plat::TRect{x, y, x + w, y + h}, plat::emErase);
    // Every other time a second rectangle makes the update region an L, a
    // cross or two islands, whose rectangles the store is asked for one by one.
    if (n % 2) d.Box->InvalidateRect(plat::TRect{y, x / 2, y + h / 2 + 1, x / 2 + w / 3 + 1}, plat::emErase);
    host.RunUntilIdle();
    ASSERT_EQ(snapshot(), full) << "after repainting " << x << "," << y << " " << w << "x" << h;
  }
}

}  // namespace
}  // namespace vx
