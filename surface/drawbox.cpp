#include "surface/drawbox.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "foundation/vxprocs.h"
#include "objects/vxobject.h"
#include "platform/clipbrd/clipboard_formats.h"
#include "platform/controls/screen.h"
#include "platform/controls/winuser.h"
#include "platform/gdi/dc_guards.h"
#include "store/caplist.h"
#include "store/datamod.h"
#include "store/datamodule.h"
#include "store/file_header.h"
#include "surface/drawbox_private.h"
#include "tools/creator.h"
#include "tools/mousetool.h"

namespace vx {

using vx::plat::DWORD;
using vx::plat::HDC;
using vx::plat::HRGN;
using vx::plat::RECT;
using vx::plat::HWND;
using vx::plat::TComponent;
using vx::plat::TMessage;
using vx::plat::TMouseButton;
using vx::plat::TObject;
using vx::plat::TOperation;
using vx::plat::TPoint;
using vx::plat::TRect;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TCustomDrawBox, TScrollPaint)
VX_DEFINE_CLASS(TvxDrawbox, TCustomDrawBox)
VX_PUBLISH(TCustomDrawBox)
VX_PUBLISH(TvxDrawbox)

namespace {

// Restores a control's cursor at scope end, whatever a handler in between throws.
class KeptCursor {
public:
  explicit KeptCursor(vx::plat::TControl& Control) : FControl(Control), FCursor(Control.Cursor()) {}
  ~KeptCursor() { FControl.SetCursor(FCursor); }
  KeptCursor(const KeptCursor&) = delete;
  KeptCursor& operator=(const KeptCursor&) = delete;

private:
  vx::plat::TControl& FControl;
  vx::plat::TCursor FCursor;
};

// A logical rectangle that holds nothing (the store's restore rectangle
// starts so: minima above maxima).
bool IsEmptyLim(const TLimRec& L) { return L.Xmin > L.Xmax || L.Ymin > L.Ymax; }

bool AnyTool(TComponent*) { return true; }

}  // namespace

// --- construction and loading ---------------------------------------------------

void TCustomDrawBox::RegisterProperties(vx::plat::TPropertyRegistry<TCustomDrawBox>&) {}

TCustomDrawBox::TCustomDrawBox(TComponent* AOwner)
    : TScrollPaint(AOwner),
      FScaleSetting(std::make_unique<TScaleSetting>(&Canvas())),
      FGrid(std::make_unique<TvxGrid>(this)),
      FShadows(std::make_unique<TShadows>()),
      FApplication(std::make_unique<TvxApplication>()) {
  if (IsDesigning())
    FScaleSetting->State.Include(scDesigning);
  else
    FScaleSetting->State.Exclude(scDesigning);
}

TCustomDrawBox::~TCustomDrawBox() {
  if (State.Contains(bsOwnDataMod) && FDataModule) {
    // Forget it first: its destructor tells the box, which must not free it twice.
    TvxDataMod* own = FDataModule;
    FDataModule = nullptr;
    State.Exclude(bsOwnDataMod);
    vx::plat::Free(own);
  }
  delete FScaleHorz;
  FScaleHorz = nullptr;
  delete FScaleVert;
  FScaleVert = nullptr;
  if (ActScaleSet == FScaleSetting.get()) ActScaleSet = nullptr;
  vx::plat::ClipCursor(nullptr);
}

void TCustomDrawBox::Loaded() {
  TScrollPaint::Loaded();
  // Screen cursor 13 (a small cross) has no image of its own here: the slot
  // keeps the platform's default cursor.
  if (IsDesigning()) return;
  InitMapping();
  RegisterClipboardFormat();
  Initializing = true;
  EnsureOwnDataModule();
  ActScaleSet = FScaleSetting.get();
  InitTools();
}

void TCustomDrawBox::InitMapping() {
  TScaleSetting& map = *FScaleSetting;
  // A handler assigned to the mapping's own event is replaced: the box
  // forwards the notification through its OnScaleChange.
  map.SetOnScaleChange(vx::plat::TNotifyEvent(this, &TCustomDrawBox::ScaleChanged));
  map.SetRcp_Scale(map.GetRcp_Scale());  // the streamed 1:n becomes the scale
  map.SetPixPerM(static_cast<std::int32_t>(std::nearbyint(InchPerMeter() * vx::plat::Screen->PixelsPerInch())));
  map.CorrectContext();
  map.SetRefScale(TRefScale{map.GetVPExt(), map.GetWndExt()});
  TPoint home = map.GetVPHome();
  if (map.GetRightOrigin()) home.x = ClientWidth();
  if (map.GetBottomOrigin()) home.y = ClientHeight();
  map.SetVPHome(home);
  map.SetVPOrg(home);
}

void TCustomDrawBox::RegisterClipboardFormat() {
  const vx::plat::String ownerName = Owner() ? Owner()->Name() : vx::plat::String();
  const vx::plat::String name = vx::plat::IntToStr(ThisAppID) + ownerName + u"_" + Name();
  FClipboardFmt = static_cast<std::int32_t>(vx::plat::RegisterClipboardFormat(name));
}

void TCustomDrawBox::EnsureOwnDataModule() {
  bool needOwn = true;
  try {
    needOwn = !FDataModule || !FDataModule->Empty();
  } catch (const std::exception&) {
    needOwn = true;  // a store that cannot answer is replaced as well
  }
  if (!needOwn) return;
  auto* own = vx::plat::NewComponent<TvxDataModule>(Owner());
  own->SetDrawForm(this);
  SetDataModule(own);
  State.Include(bsOwnDataMod);
}

void TCustomDrawBox::SetDataModule(TvxDataMod* Value) {
  if (Value == FDataModule) return;
  FDataModule = Value;
  // A store on another form must still tell the box when it is freed.
  if (FDataModule) FreeNotification(FDataModule);
}

void TCustomDrawBox::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollPaint::Notification(AComponent, Operation);
  if (Operation == vx::plat::opRemove) {
    // While designing references follow the form; at run time a freed store
    // or tool must not stay behind as a dangling reference.
    const bool gone = IsDesigning() || AComponent->ComponentState().Contains(vx::plat::csDestroying);
    if (!gone) return;
    if (AComponent == FDataModule) {
      FDataModule = nullptr;
      State.Exclude(bsOwnDataMod);
    }
    if (AComponent == FTool) FTool = nullptr;
    return;
  }
  if (!IsDesigning()) return;
  auto* env = dynamic_cast<TEnvironment*>(AComponent);
  if (!env || env->DrawForm()) return;
  env->SetDrawForm(this);
  if (auto* store = dynamic_cast<TvxDataMod*>(env); store && !FDataModule) SetDataModule(store);
}

bool TCustomDrawBox::DefDataMod() const { return !State.Contains(bsOwnDataMod); }

bool TCustomDrawBox::CanClose() {
  if (!FDataModule) return true;
  return !FDataModule->State.Contains(dmLoading) && !FDataModule->State.Contains(dmSaving);
}

// --- tools ------------------------------------------------------------------------

void TCustomDrawBox::WithToolsDo(const std::function<bool(TComponent*)>& Condition,
                                 const std::function<void(TComponent*, bool& Stop)>& Action) {
  TComponent* owner = Owner();
  if (!owner) return;
  // The count is read again at every step: an action may add or free components.
  for (std::int32_t i = 0; i < owner->ComponentCount(); ++i) {
    auto* tool = dynamic_cast<TMouseTool*>(owner->Components(i));
    if (!tool || tool->DrawForm() != this || !Condition(tool)) continue;
    bool stop = false;
    Action(tool, stop);
    if (stop) break;
  }
}

void TCustomDrawBox::SetDefaultTool() {
  WithToolsDo([](TComponent* C) { return static_cast<TMouseTool*>(C)->Options().Contains(toDefaultTool); },
              [this](TComponent* C, bool& Stop) {
                static_cast<TMouseTool*>(C)->Activate(this);
                Stop = true;  // the first default tool wins
              });
}

void TCustomDrawBox::InitTools() {
  WithToolsDo(AnyTool, [](TComponent* C, bool&) { static_cast<TMouseTool*>(C)->Init(); });
}

bool TCustomDrawBox::Creators(TComponent* C) { return dynamic_cast<TvxCreator*>(C) != nullptr; }

void TCustomDrawBox::ToolsCheckScaling(TComponent* C, bool&) {
  if (auto* creator = dynamic_cast<TvxCreator*>(C)) creator->CheckScaling();
}

void TCustomDrawBox::RestoreFonts(TComponent* C, bool&) {
  auto* creator = dynamic_cast<TvxCreator*>(C);
  if (!creator || !creator->Generator()) return;
  TCustomGenerator& gen = *creator->Generator();
  gen.GetFont()->SetHeight(gen.FontBackup);
  FScaleSetting->State.Include(scChanged);
}

// --- painting -----------------------------------------------------------------------

void TCustomDrawBox::WMPaint(TMessage& Message) {
  if (Initializing) DoInitialize();
  TScrollPaint::WMPaint(Message);
}

void TCustomDrawBox::DoInitialize() {
  Initializing = false;
  // The application identity read with the form is committed here once the
  // application identity component exists.
  PredefineObjects();
}

void TCustomDrawBox::PredefineObjects() {
  if (!OnPredefineObjects) return;
  {
    KeptCursor cursor(*this);
    OnPredefineObjects(this);
  }
  CheckScrollRange();
}

namespace {

// Whether a creator of Box asks to hear of every paint (roNosy).
bool AnyNosyCreator(TCustomDrawBox& Box) {
  bool nosy = false;
  Box.WithToolsDo(TCustomDrawBox::Creators, [&nosy](vx::plat::TComponent* C, bool& Stop) {
    const TCustomGenerator* gen = static_cast<TvxCreator*>(C)->Generator();
    Stop = nosy = gen && gen->FRTOptions.Contains(roNosy);
  });
  return nosy;
}

// The logical rectangles of the DC's clip region (the update region while
// painting), so that the store is asked for the objects of each and an
// L-shaped update skips the objects of its empty corner. Just Box when the
// DC is unclipped or the region has so many rectangles that one question
// for its box is cheaper.
std::vector<TLimRec> UpdateAreas(HDC DC, const TLimRec& Box) {
  constexpr std::size_t MaxAreas = 16;
  std::vector<TLimRec> areas;
  HRGN clip = vx::plat::CreateRectRgn(0, 0, 0, 0);
  const DWORD size = vx::plat::GetClipRgn(DC, clip) == 1 ? vx::plat::GetRegionData(clip, 0, nullptr) : 0;
  const std::size_t count = size > sizeof(vx::plat::RGNDATAHEADER) ? (size - sizeof(vx::plat::RGNDATAHEADER)) / sizeof(RECT) : 0;
  if (count > 1 && count <= MaxAreas) {
    std::vector<char> bytes(size);
    auto* data = reinterpret_cast<vx::plat::RGNDATA*>(bytes.data());
    if (vx::plat::GetRegionData(clip, size, data) == size) {
      for (std::size_t i = 0; i < count; ++i) {
        RECT r;
        std::memcpy(&r, data->Buffer + i * sizeof(RECT), sizeof r);
        vx::plat::POINT corners[2] = {{r.Left, r.Top}, {r.Right, r.Bottom}};
        vx::plat::DPtoLP(DC, corners, 2);
        TLimRec area{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        LimRecDirection(area);
        areas.push_back(area);
      }
    }
  }
  vx::plat::DeleteObject(clip);
  if (areas.empty()) areas.push_back(Box);
  return areas;
}

}  // namespace

void TCustomDrawBox::Paint() {
  // The identity read from the form becomes the process's at the first paint.
  if (ThisAppID < 0) FApplication->Activate();
  if (IsDesigning()) return;
  if (ActScaleSet && ActScaleSet->State.Contains(scPrinting)) return;

  vx::plat::TCanvas& canvas = Canvas();
  FScaleSetting->SetMap(canvas.GetHandle());
  FScaleSetting->SetClientRect_Log(GetClientRect_Log());
  // The clip rectangle is in logical units already (the mapping is on).
  const TRect clip = canvas.GetClipRect();
  TLimRec area{clip.Left, clip.Top, clip.Right, clip.Bottom};
  LimRecDirection(area);

  ActScaleSet = FScaleSetting.get();
  canvas.GetBrush().SetColor(Color());
  if (FGrid->Visible()) FGrid->Draw(area);
  DoBeforePaint();
  const TAllObjectsProc paintOne(this, &TCustomDrawBox::PaintObjects);
  std::vector<TLimRec> areas = UpdateAreas(canvas.GetHandle(), area);
  AllLocalObjects(paintOne, &areas);

  if (FDataModule && !FDataModule->Empty()) {
    const TLimRec limitsBefore = FDataModule->GetLimits();
    TScaleState& state = FScaleSetting->State;
    if (state.Contains(scChanged)) {
      WithToolsDo(Creators, [this](TComponent* C, bool& Stop) { ToolsCheckScaling(C, Stop); });
      FDataModule->AllObjects(TAllObjectsProc([](TvxObject* Obj, void*) { Obj->AdjustToScale(); }), &noParam);
      if (state.Contains(scBoundsChanged)) FDataModule->InitLimits();
    }
    // Nosy creators hear of every paint, so their objects are all visited.
    if (AnyNosyCreator(*this))
      FDataModule->AllObjects(paintOne, &areas);
    else
      FDataModule->AllObjectsInAny(areas, paintOne, &areas);
    vx::plat::SetWindowOrgEx(canvas.GetHandle(), 0, 0, nullptr);
    if (!FDataModule->CompareLimits(limitsBefore)) State.Include(bsNewRange);
    if (State.Contains(bsNewRange)) CheckScrollRange();
    state.Exclude(scChanged);
    state.Exclude(scFontChanged);
    state.Exclude(scBoundsChanged);
  }
  DoAfterPaint();
  if (FTool) {
    vx::plat::SetWindowOrgEx(canvas.GetHandle(), 0, 0, nullptr);
    FTool->BoxPainted();
  }
  // The contents have been redrawn where they moved. bsUpdateScrollbars is
  // not touched: its guard in UpdateScrollBars removes it on every path, and
  // removing it here, in a paint nested in an update, would allow re-entry.
  State.Exclude(bsHScrolling);
  State.Exclude(bsVScrolling);
}

void TCustomDrawBox::PaintObjects(TvxObject* Obj, void* Data) {
  TCustomGenerator* gen = Obj->Generator();
  if (gen && gen->FRTOptions.Contains(roNosy)) {
    TObjMessage message;
    message.Msg = ObjMsgBoxPaint;
    Obj->ObjectMessage(message);
  }
  if (!Obj->GetVisible()) return;
  for (const TLimRec& area : *static_cast<const std::vector<TLimRec>*>(Data))
    if (Obj->CheckFrame(&area, cfLimRec)) {
      Obj->Show();
      return;
    }
}

void TCustomDrawBox::DoBeforePaint() {
  if (BeforePaint) BeforePaint(this);
}

void TCustomDrawBox::DoAfterPaint() {
  if (AfterPaint) AfterPaint(this);
  WithToolsDo(Creators, [](TComponent* C, bool&) { static_cast<TvxCreator*>(C)->ReleaseResources(); });
}

HDC TCustomDrawBox::GetDeviceContext(HWND& WindowHandle) {
  HDC dc = TScrollPaint::GetDeviceContext(WindowHandle);
  if (dc && !IsDesigning()) FScaleSetting->SetMap(dc);
  return dc;
}

// --- invalidation -------------------------------------------------------------------

namespace {

// The device rectangle of a logical one, corners ordered.
TRect DeviceRect(TCustomDrawBox& Box, const TLimRec& Lim) {
  const TPoint a = Box.LogToDevice(Lim.Min());
  const TPoint b = Box.LogToDevice(Lim.Max());
  TRect r{a.x, a.y, b.x, b.y};
  RectDirection(r);
  return r;
}

}  // namespace

void TCustomDrawBox::UpdateRect(const TLimRec& Lim) {
  if (!HandleAllocated()) return;  // nothing on screen to repaint
  if (ActScaleSet) detail::ResetWindowOrigin(ActScaleSet->GetCanvas());
  InvalidateRect(DeviceRect(*this, Lim), vx::plat::emErase);
  Update();
}

void TCustomDrawBox::InvalidateBox() { Invalidate(); }

void TCustomDrawBox::InvalidateRestoreRect() {
  if (FDataModule) FDataModule->InvalidateRestoreRect();
}

void TCustomDrawBox::InvalidateChanges() {
  if (!Visible() || !FDataModule || !HandleAllocated()) return;
  const TLimRec changed = FDataModule->RestoreRect();
  if (IsEmptyLim(changed)) return;
  detail::ResetWindowOrigin(&Canvas());
  InvalidateRect(DeviceRect(*this, changed), vx::plat::emErase);
}

// --- coordinates -------------------------------------------------------------------

TCoordPnt TCustomDrawBox::LogToDevice(TCoordPnt P) {
  const HDC dc = Canvas().GetHandle();
  vx::plat::SavedDC saved(dc);
  FScaleSetting->SetMap(dc);
  vx::plat::LPtoDP(dc, &P, 1);
  return P;
}

TCoordPnt TCustomDrawBox::DeviceToLog(TCoordPnt P) {
  const HDC dc = Canvas().GetHandle();
  vx::plat::SavedDC saved(dc);
  FScaleSetting->SetMap(dc);
  vx::plat::DPtoLP(dc, &P, 1);
  return P;
}

TCoordPnt TCustomDrawBox::LogToScreen(TCoordPnt P) { return ClientToScreen(LogToDevice(P)); }

TCoordRect TCustomDrawBox::GetClientRect_Log() {
  const TRect client = ClientRect();
  const TPoint a = DeviceToLog(TPoint{client.Left, client.Top});
  const TPoint b = DeviceToLog(TPoint{client.Right, client.Bottom});
  return TCoordRect{a.x, a.y, b.x, b.y};
}

// --- objects ------------------------------------------------------------------------

TvxObject* TCustomDrawBox::CreateObject(std::int16_t ID) {
  TvxCreator* creator = Owner() ? FindCreator(Owner(), ID) : nullptr;
  return creator ? creator->CreateObject() : nullptr;
}

void TCustomDrawBox::MoveObjects(TCoordPnt Delta) {
  ActScaleSet = FScaleSetting.get();
  if (FGrid->Capture()) FGrid->MatchCoords(Delta);
  if (!FDataModule) return;
  TCapList* marked = FDataModule->MarkCase();
  for (std::int32_t i = 0; marked && i < marked->Count(); ++i) {
    TvxObject* obj = marked->GetItems(i);
    if (!obj) continue;
    obj->Invalidate();
    obj->MovePos(Delta);
    obj->Invalidate();
  }
  FDataModule->UnSelect(nullptr);
}

void TCustomDrawBox::AllLocalObjects(TAllObjectsProc Proc, void* Data) {
  if (FScaleHorz) Proc(FScaleHorz, Data);
  if (FScaleVert) Proc(FScaleVert, Data);
}

TvxObject* TCustomDrawBox::FindLocalObject(TFirstObjectFunc Func, void* Data) {
  if (FScaleHorz && Func(FScaleHorz, Data)) return FScaleHorz;
  if (FScaleVert && Func(FScaleVert, Data)) return FScaleVert;
  return nullptr;
}

// --- input ---------------------------------------------------------------------------

void TCustomDrawBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!FTool || State.Contains(bsToolScroll)) return;
  ActScaleSet = FScaleSetting.get();
  const TCoordPnt P = DeviceToLog(TPoint{X, Y});
  TScrollPaint::MouseDown(Button, Shift, P.x, P.y);
  TMouseTool* tool = FTool;  // the application's handler may have changed it
  if (!tool) return;
  switch (Button) {
    case vx::plat::mbLeft:
      if (Shift.Contains(vx::plat::ssDouble))
        tool->LeftDblClk(Shift, P);
      else
        tool->LMouseDown(Shift, P);
      break;
    case vx::plat::mbRight: tool->RMouseDown(Shift, P); break;
    default: break;
  }
}

void TCustomDrawBox::MouseMove(TShiftState Shift, int X, int Y) {
  if (!FTool || State.Contains(bsToolScroll)) return;
  ActScaleSet = FScaleSetting.get();
  // A drag near an edge scrolls first, with the device point.
  if (AutoScroll() && FTool->ToolState.Contains(tsCanScroll)) {
    doToolScroll(TPoint{X, Y});
    // Messages handled during the scroll may have ended the tool.
    if (!FTool) return;
    ActScaleSet = FScaleSetting.get();
  }
  const TCoordPnt P = DeviceToLog(TPoint{X, Y});
  FTool->MouseMove(Shift, P);
  TScrollPaint::MouseMove(Shift, P.x, P.y);
}

void TCustomDrawBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!FTool) return;
  const TCoordPnt P = DeviceToLog(TPoint{X, Y});
  ActScaleSet = FScaleSetting.get();
  TScrollPaint::MouseUp(Button, Shift, P.x, P.y);
  TMouseTool* tool = FTool;
  if (!tool) return;
  if (Button == vx::plat::mbLeft)
    tool->LMouseUp(Shift, P);
  else if (Button == vx::plat::mbRight)
    tool->RMouseUp(Shift, P);
}

void TCustomDrawBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  ActScaleSet = FScaleSetting.get();
  TScrollPaint::KeyDown(Key, Shift);
  if (FTool) FTool->KeyDown(Key, Shift);
}

void TCustomDrawBox::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  ActScaleSet = FScaleSetting.get();
  TScrollPaint::KeyUp(Key, Shift);
  if (FTool) FTool->KeyUp(Key, Shift);
}

void TCustomDrawBox::DragOver(TObject* Source, int X, int Y, vx::plat::TDragState DragState, bool& Accept) {
  const TCoordPnt P = DeviceToLog(TPoint{X, Y});
  TScrollPaint::DragOver(Source, P.x, P.y, DragState, Accept);
}

void TCustomDrawBox::DragDrop(TObject* Source, int X, int Y) {
  const TCoordPnt P = DeviceToLog(TPoint{X, Y});
  TScrollPaint::DragDrop(Source, P.x, P.y);
}

// --- TvxDrawbox ----------------------------------------------------------------------

void TvxDrawbox::RegisterProperties(vx::plat::TPropertyRegistry<TvxDrawbox>& r) {
  r.Object("Grid", &TCustomDrawBox::Grid);
  r.Object("ScaleSetting", &TCustomDrawBox::ScaleSetting);
  r.Object("Shadows", &TCustomDrawBox::Shadows);
  r.Event("BeforePaint", &TCustomDrawBox::BeforePaint);
  r.Event("AfterPaint", &TCustomDrawBox::AfterPaint);
  r.Event("OnPredefineObjects", &TCustomDrawBox::OnPredefineObjects);
  r.Event("OnScaleChange", &TCustomDrawBox::OnScaleChange);
  vx::plat::PublishDragEvents(r);
  r.Component("DataModule", &TCustomDrawBox::DataModule, &TCustomDrawBox::SetDataModule);
  r.Object("App", &TCustomDrawBox::App);
  r.Bool("ScrollAnchor", &TCustomDrawBox::ScrollAnchor, &TCustomDrawBox::SetScrollAnchor, false);
  vx::plat::PublishKeyEvents(r);
  // The rest (bars, border, AutoScroll, colour, mouse events...) is the
  // scrolling box's.
}

TvxDrawbox::TvxDrawbox(TComponent* AOwner) : TCustomDrawBox(AOwner) {}

void TvxDrawbox::WndProc(TMessage& Message) {
  const bool press = Message.Msg == vx::plat::WM_LBUTTONDOWN || Message.Msg == vx::plat::WM_LBUTTONDBLCLK ||
                     Message.Msg == vx::plat::WM_RBUTTONDOWN;
  if (press && !IsDesigning() && !Focused()) {
    try {
      SetFocus();
    } catch (const vx::plat::EInvalidOperation&) {
      // cannot take the focus: the press is dropped below
    }
    if (!Focused()) return;
  }
  TCustomDrawBox::WndProc(Message);
}

void TvxDrawbox::CNKeyDown(TMessage& Message) { Message.Result = 0; }

void TvxDrawbox::CNKeyUp(TMessage& Message) { Message.Result = 0; }

}  // namespace vx
