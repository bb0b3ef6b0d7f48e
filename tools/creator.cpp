#include "tools/creator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "foundation/int32_math.h"
#include "objects/pointobj.h"
#include "objects/vxobject.h"
#include "platform/controls/cursors.h"
#include "platform/controls/screen.h"
#include "platform/core/unicode.h"
#include "platform/graphics/canvas.h"
#include "store/datamod.h"
#include "surface/drawbox.h"
#include "surface/grid.h"
#include "surface/scale_setting.h"

namespace vx {

using vx::plat::TComponent;
using vx::plat::TObject;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TvxCreator, TSaveTool)
VX_PUBLISH(TvxCreator)

namespace {

// The screen cursor slot objects show over their rotation handle.
constexpr int crRotate = 12;

// --- the rotation cursor -----------------------------------------------------------

constexpr int RotateCursorSize = 32;
constexpr std::uint32_t CursorBlack = 0xFF000000;
constexpr std::uint32_t CursorWhite = 0xFFFFFFFF;

struct TVec {
  double x, y;
};

// Which side of the edge a -> b the point p lies on (sign of the cross product).
double EdgeSide(TVec a, TVec b, TVec p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

bool InTriangle(TVec a, TVec b, TVec c, TVec p) {
  double d1 = EdgeSide(a, b, p), d2 = EdgeSide(b, c, p), d3 = EdgeSide(c, a, p);
  bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

// The black strokes of the cursor: a three-quarter circle around the hot
// spot whose end carries an arrow head pointing the way it turns.
std::vector<bool> RotateCursorStrokes() {
  constexpr double Pi = std::numbers::pi;
  constexpr TVec Center{15.5, 15.5};
  constexpr double Radius = 9.0;
  constexpr double ArcFrom = 40.0 * Pi / 180.0;  // angles grow clockwise on screen
  constexpr double ArcTo = 290.0 * Pi / 180.0;
  constexpr double HeadLength = 6.0, HeadHalfWidth = 5.0, HeadOverlap = 1.0;
  const TVec end{Center.x + Radius * std::cos(ArcTo), Center.y + Radius * std::sin(ArcTo)};
  const TVec radial{std::cos(ArcTo), std::sin(ArcTo)};
  const TVec along{-std::sin(ArcTo), std::cos(ArcTo)};
  const TVec tip{end.x + HeadLength * along.x, end.y + HeadLength * along.y};
  const TVec base{end.x - HeadOverlap * along.x, end.y - HeadOverlap * along.y};
  const TVec outer{base.x + HeadHalfWidth * radial.x, base.y + HeadHalfWidth * radial.y};
  const TVec inner{base.x - HeadHalfWidth * radial.x, base.y - HeadHalfWidth * radial.y};

  std::vector<bool> black(RotateCursorSize * RotateCursorSize, false);
  for (int y = 0; y < RotateCursorSize; ++y)
    for (int x = 0; x < RotateCursorSize; ++x) {
      TVec p{x + 0.5, y + 0.5};
      double dx = p.x - Center.x, dy = p.y - Center.y;
      double angle = std::atan2(dy, dx);
      if (angle < 0) angle += 2 * Pi;
      bool onArc = std::abs(std::hypot(dx, dy) - Radius) <= 1.0 && angle >= ArcFrom && angle <= ArcTo;
      black[y * RotateCursorSize + x] = onArc || InTriangle(tip, outer, inner, p);
    }
  return black;
}

// The strokes in black with a one-pixel white rim, so the cursor shows on
// dark and light drawings alike; the rest is transparent.
std::vector<std::uint32_t> RotateCursorPixels() {
  std::vector<bool> black = RotateCursorStrokes();
  auto isBlack = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < RotateCursorSize && y < RotateCursorSize && black[y * RotateCursorSize + x];
  };
  std::vector<std::uint32_t> pixels(black.size(), 0);
  for (int y = 0; y < RotateCursorSize; ++y)
    for (int x = 0; x < RotateCursorSize; ++x) {
      if (isBlack(x, y)) {
        pixels[y * RotateCursorSize + x] = CursorBlack;
        continue;
      }
      for (int ny = y - 1; ny <= y + 1; ++ny)
        for (int nx = x - 1; nx <= x + 1; ++nx)
          if (isBlack(nx, ny)) pixels[y * RotateCursorSize + x] = CursorWhite;
    }
  return pixels;
}

// The library's "ROTATE" cursor, made once and shared by every creator (the
// screen's cursor slots do not own what they hold).
vx::plat::HCURSOR RotateCursor() {
  static const vx::plat::HCURSOR cursor = [] {
    std::vector<std::uint32_t> pixels = RotateCursorPixels();
    return vx::plat::CreateColorCursor(RotateCursorSize, RotateCursorSize, pixels.data(),
                                       vx::plat::TPoint{15, 15});
  }();
  return cursor;
}


vx::plat::TCanvas* ActiveCanvas() { return ActScaleSet ? ActScaleSet->GetCanvas() : nullptr; }

}  // namespace

// --- published properties ------------------------------------------------------------

void TvxCreator::RegisterProperties(vx::plat::TPropertyRegistry<TvxCreator>& r) {
  r.Object("Generator", &TvxCreator::Generator);
  // Replaces the tool's Cursor in place: creators default to the cross.
  r.Integer("Cursor", &TvxCreator::Cursor, &TvxCreator::SetCursor, vx::plat::crCross);
  r.Event("OnObjectSetClass", &TvxCreator::OnObjectSetClass);
  r.Event("OnObjectShape", &TvxCreator::OnObjectShape);
  r.Event("OnObjectDraw", &TvxCreator::OnObjectDraw);
  r.Event("OnObjectSetColors", &TvxCreator::OnObjectSetColors);
  r.Event("OnObjectCheckShape", &TvxCreator::OnObjectCheckShape);
  r.Event("OnObjectShapeRgn", &TvxCreator::OnObjectShapeRgn);
  r.Event("OnObjectSetData", &TvxCreator::OnObjectSetData);
  r.Event("OnCalcRefPoint", &TvxCreator::OnCalcRefPoint);
  r.Event("ChangeID", &TvxCreator::ChangeID);
}

// --- lifecycle ---------------------------------------------------------------------------

TvxCreator::TvxCreator(TComponent* AOwner) : TvxCreator(AOwner, &TGenerator::StaticClass()) {}

TvxCreator::TvxCreator(TComponent* AOwner, TGeneratorClass GeneratorClass)
    : TSaveTool(AOwner), FGeneratorClass(GeneratorClass) {
  CreateGenerator();
  FCursor = vx::plat::crCross;
}

TvxCreator::~TvxCreator() {
  ClearStoresOfDestroyedOwner();
  FreeOwnObjects();
  delete FGenerator;
  FGenerator = nullptr;
}

void TvxCreator::FreeOwnObjects() {
  // The stores also hear of the removal from the base destructor, but by
  // then this is no longer a creator, and its objects reach it as they go.
  std::vector<TvxDataMod*> stores;
  const auto note = [&stores](TComponent* C) {
    auto* dm = dynamic_cast<TvxDataMod*>(C);
    if (dm && std::find(stores.begin(), stores.end(), dm) == stores.end()) stores.push_back(dm);
  };
  if (TComponent* owner = Owner()) {
    note(owner);
    for (std::int32_t i = 0; i < owner->ComponentCount(); ++i) note(owner->Components(i));
  }
  if (FDrawForm) note(FDrawForm->DataModule());
  for (TvxDataMod* dm : stores) {
    try {
      if (!dm->Empty()) dm->FreeObjectsOf(this);
    } catch (...) {
      // A destructor cannot report; the other stores still let go.
    }
  }
}

void TvxCreator::ClearStoresOfDestroyedOwner() {
  // The owner frees its components last first, so a store placed before the
  // creators would free its objects after their creators are gone, and each
  // object reaches its generator as it goes. The first creator to go empties
  // those stores while every creator still exists.
  TComponent* owner = Owner();
  if (!owner || !owner->ComponentState().Contains(vx::plat::csDestroying)) return;
  for (std::int32_t i = 0; i < owner->ComponentCount(); ++i) {
    auto* dm = dynamic_cast<TvxDataMod*>(owner->Components(i));
    if (!dm) continue;
    try {
      if (!dm->Empty()) dm->Clear();
    } catch (...) {
      // A destructor cannot report; the remaining stores are still emptied.
    }
  }
}

void TvxCreator::Loaded() {
  TSaveTool::Loaded();
  if (IsDesigning()) return;
  FGenerator->FontBackup = FGenerator->FFont->GetHeight();
  vx::plat::Screen->SetCursors(crRotate, RotateCursor());
}

void TvxCreator::CreateGenerator() { InstallGenerator(FGeneratorClass->Create()); }

void TvxCreator::InstallGenerator(TCustomGenerator* G) {
  if (G == FGenerator) return;
  delete FGenerator;
  FGenerator = G;
}

void TvxCreator::SetGenerator(TCustomGenerator* G) {
  if (G) FGenerator->Assign(G);
}

// --- tool behaviour ----------------------------------------------------------------------

void TvxCreator::Activate(TObject* Sender) {
  // One undo point per activation: everything made until the next activation
  // is undone together, back to this snapshot of the whole store.
  if (TvxDataMod* dm = FDrawForm ? GetDataModule() : nullptr; dm && dm->UndoFunction().Contains(unCreate))
    dm->Backup(bkCreate);
  TSaveTool::Activate(Sender);
}

void TvxCreator::LMouseDown(TShiftState, TCoordPnt P) {
  if (FDrawForm && FDrawForm->Grid() && FDrawForm->Grid()->Capture()) FDrawForm->Grid()->MatchCoords(P);
  SetNewObj(P);
  if (TvxDataMod* dm = FDrawForm ? GetDataModule() : nullptr) dm->InvalidateRestoreRect();
}

void TvxCreator::CheckScaling() { FGenerator->FCurrFontHeight = 0; }

void TvxCreator::ReleaseResources() {
  // The generator puts the stock variable-pitch font (stock object 12) into
  // ActScaleSet's canvas before it deletes the cached font.
  FGenerator->ReleaseFontHandle();
}

void TvxCreator::ObjectSetData(TvxObject* Obj) {
  if (OnObjectSetData)
    OnObjectSetData(Obj);
  else
    SetDefaultData(Obj);
}

void TvxCreator::SetDefaultData(TvxObject*) {}

TCapClass TvxCreator::DefaultClass() { return &TPointObj::StaticClass(); }

TvxObject* TvxCreator::SetNewObj(TCoordPnt) { return nullptr; }

void TvxCreator::ObjectFont(TvxObject* Obj) {
  vx::plat::TCanvas* canvas = ActiveCanvas();
  if (!canvas) return;
  if (vx::plat::TFont* font = Obj->GetFont()) canvas->SetFont(*font);
}

// --- identity ----------------------------------------------------------------------------

std::int16_t TvxCreator::GetID() {
  TNewID id = static_cast<TNewID>(ComponentIndex());
  if (ChangeID) ChangeID(this, id);
  return id;
}

TvxCreator* FindCreator(TComponent* Owner, std::int16_t ID) {
  if (!Owner) return nullptr;
  if (ID >= 0) return ID < Owner->ComponentCount() ? dynamic_cast<TvxCreator*>(Owner->Components(ID)) : nullptr;
  // Searched from the end: of two creators claiming one number, the later wins.
  for (std::int32_t i = Owner->ComponentCount() - 1; i >= 0; --i)
    if (auto* creator = dynamic_cast<TvxCreator*>(Owner->Components(i)); creator && creator->GetID() == ID)
      return creator;
  return nullptr;
}

// --- objects ----------------------------------------------------------------------------

TCapClass TvxCreator::GetObjectClass() {
  TCapClass cls = DefaultClass();
  if (OnObjectSetClass) OnObjectSetClass(cls);
  // A handler that clears the class has made no choice.
  return cls ? cls : DefaultClass();
}

TvxObject* TvxCreator::CreateObject() { return GetObjectClass()->Create(this); }

TvxObject* TvxCreator::CreateSlave(TvxObject* Master) { return CreateSlaveAt(Master, nullptr); }

TvxObject* TvxCreator::CreateSlaveAt(TvxObject* Master, std::int32_t DX, std::int32_t DY) {
  TCoordPnt offset{DX, DY};
  return CreateSlaveAt(Master, &offset);
}

TvxObject* TvxCreator::CreateSlaveAt(TvxObject* Master, const TCoordPnt* Offset) {
  if (!Master) throw vx::plat::Exception("A slave object needs a master object");
  TvxDataMod* dm = FDrawForm ? GetDataModule() : nullptr;
  if (!dm)
    throw vx::plat::Exception("Creator " + vx::plat::StringToUtf8(Name()) +
                              " is bound to no draw box with a data module to store objects in");
  // Owned here until the store takes it, so a failing handler leaks nothing.
  std::unique_ptr<TvxObject> obj(CreateObject());
  obj->SetMaster(Master);
  if (Offset) {
    obj->SetX(WrapAdd32(Master->GetMinX(), Offset->x));
    obj->SetY(WrapAdd32(Master->GetMinY(), Offset->y));
  }
  obj->Count();
  obj->SetVisible(true);
  ObjectSetData(obj.get());
  dm->Add(obj.get(), FGenerator->FLayer);
  TvxObject* stored = obj.release();
  if (stored->GetVisible()) stored->Invalidate();
  return stored;
}

// --- per-object callbacks ----------------------------------------------------------------

void TvxCreator::ObjectColors(TvxObject* Obj) {
  if (vx::plat::TCanvas* canvas = ActiveCanvas()) {
    canvas->SetPen(*FGenerator->FPen);
    canvas->SetBrush(*FGenerator->FBrush);
  }
  ObjectFont(Obj);
  if (OnObjectSetColors) OnObjectSetColors(Obj);
}

void TvxCreator::ObjectShape(TvxObject* Obj) {
  if (OnObjectShape) OnObjectShape(Obj);
}

bool TvxCreator::ObjectCheckShape(TvxObject* Obj, const TLimRec& Lim) {
  bool found = true;
  if (OnObjectCheckShape) OnObjectCheckShape(Obj, TCoordRect{Lim.Xmin, Lim.Ymin, Lim.Xmax, Lim.Ymax}, found);
  return found;
}

}  // namespace vx
