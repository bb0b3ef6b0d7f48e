#include "examples/vexdraw/editor_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "examples/vexdraw/demo_picture.h"
#include "objects/vxobject.h"
#include "platform/controls/messages.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/winuser.h"
#include "platform/core/form_stream.h"
#include "platform/core/unicode.h"
#include "platform/graphics/bitmap.h"
#include "store/caplist.h"
#include "store/datamodule.h"
#include "surface/drawbox.h"
#include "surface/grid.h"
#include "surface/scale_setting.h"
#include "tools/linedepends.h"
#include "tools/lines.h"
#include "tools/markmove.h"
#include "tools/points.h"
#include "tools/zooming.h"

namespace vx::vexdraw {

using vx::plat::String;
using vx::plat::TShiftState;

VX_DEFINE_CLASS(TEditorForm, TForm)

const char16_t* const TEditorForm::kCaption =
    u"Vexdraw - pick a tool, click into the drawing, right click ends it; arrows and wheel scroll, +/- and "
    u"Ctrl+wheel zoom, Backspace zoom back, 0 fit, Home origin, G grid, Del delete, Esc unmark, Ctrl+Q quit";

// --- commands -------------------------------------------------------------------------

namespace {

// Posted to the form when the status bar is due for a refresh.
constexpr std::uint32_t kStatusDueMessage = vx::plat::WM_USER + 1;

constexpr std::array<std::pair<TEditorCommand, std::string_view>, 13> kCommandNames{{
    {TEditorCommand::ScrollLeft, "scroll-left"},
    {TEditorCommand::ScrollRight, "scroll-right"},
    {TEditorCommand::ScrollUp, "scroll-up"},
    {TEditorCommand::ScrollDown, "scroll-down"},
    {TEditorCommand::ZoomIn, "zoom-in"},
    {TEditorCommand::ZoomOut, "zoom-out"},
    {TEditorCommand::Fit, "fit"},
    {TEditorCommand::Home, "home"},
    {TEditorCommand::ToggleGrid, "grid"},
    {TEditorCommand::Delete, "delete"},
    {TEditorCommand::Unmark, "unmark"},
    {TEditorCommand::ZoomBack, "zoom-back"},
    {TEditorCommand::Quit, "quit"},
}};

}  // namespace

std::optional<TEditorCommand> CommandForKey(std::uint16_t Key, TShiftState Shift) {
  using namespace vx::plat;
  if (Shift.Contains(ssCtrl)) {
    if (Key == 'Q') return TEditorCommand::Quit;
    return std::nullopt;
  }
  switch (Key) {
    case VK_LEFT: return TEditorCommand::ScrollLeft;
    case VK_RIGHT: return TEditorCommand::ScrollRight;
    case VK_UP: return TEditorCommand::ScrollUp;
    case VK_DOWN: return TEditorCommand::ScrollDown;
    case VK_HOME: return TEditorCommand::Home;
    case VK_DELETE: return TEditorCommand::Delete;
    case VK_ESCAPE: return TEditorCommand::Unmark;
    case VK_BACK: return TEditorCommand::ZoomBack;
    default: return std::nullopt;
  }
}

// Zoom, fit and grid come as typed characters, so that '+' works whichever
// key of the keyboard layout types it (the main keys or the keypad).
std::optional<TEditorCommand> CommandForChar(char16_t Ch) {
  switch (Ch) {
    case u'+':
    case u'=':  // the unshifted '+' key
      return TEditorCommand::ZoomIn;
    case u'-': return TEditorCommand::ZoomOut;
    case u'0': return TEditorCommand::Fit;
    case u'g':
    case u'G': return TEditorCommand::ToggleGrid;
    default: return std::nullopt;
  }
}

std::string_view CommandName(TEditorCommand Command) {
  for (const auto& [command, name] : kCommandNames)
    if (command == Command) return name;
  return {};
}

std::optional<TEditorCommand> CommandFromName(std::string_view Name) {
  for (const auto& [command, name] : kCommandNames)
    if (name == Name) return command;
  return std::nullopt;
}

// --- the form -------------------------------------------------------------------------

TEditorForm::TEditorForm(vx::plat::TComponent* AOwner) : TForm(AOwner) {
  SetName(u"EditorForm");
  SetCaption(kCaption);
  SetBounds(40, 40, 880, 560);
  BuildComponents();
  // As reading a stored form would: every component's Loaded in component
  // order (the box sets up its mapping, keeps the empty store bound and
  // activates the default tool).
  vx::plat::FinishLoading(this);
  UpdateStatus();
}

void TEditorForm::PredefineObjects(vx::plat::TObject*) {
  FDrawing = AddDemoDrawing(FCreators);
  UpdateStatus();
}

void TEditorForm::BuildComponents() {
  FStatus = new vx::plat::TLabel(this);
  FStatus->SetName(u"StatusBar");
  FStatus->SetParent(this);
  FStatus->SetAutoSize(false);
  FStatus->SetHeight(20);
  FStatus->SetAlign(vx::plat::alBottom);

  FToolBar = new TEditorToolBar(this);
  FToolBar->SetName(u"ToolBar");
  FToolBar->SetParent(this);

  FStore = new TvxDataModule(this);
  FStore->SetName(u"Store");

  FBox = new TvxDrawbox(this);
  FBox->SetName(u"Box");
  FBox->SetParent(this);
  FBox->SetAlign(vx::plat::alClient);
  FBox->SetColor(vx::plat::clWhite);
  FStore->SetDrawForm(FBox);
  FBox->SetDataModule(FStore);

  // One logical unit is a millimetre, drawn at its true size; fitting keeps
  // 5 mm free around the drawing.
  TScaleSetting& map = *FBox->ScaleSetting();
  map.SetMinUnit(mm);
  map.SetMeasure(mm);
  map.SetRcp_Scale(1);
  map.SetOrigin(LeftTop);
  map.SetBlankZone(5);

  // Shadows a little below and right of their objects.
  FBox->Shadows()->FdX = 2;
  FBox->Shadows()->FdY = 2;

  TvxGrid& grid = *FBox->Grid();
  grid.SetIncHorz(10);
  grid.SetIncVert(10);
  grid.Pen()->SetColor(vx::plat::RGB(215, 225, 240));
  grid.SetShowEvery(1);

  // The scroll range follows the drawing (and tools may scroll while dragging).
  FBox->SetAutoScroll(true);
  FBox->HorzScrollBar()->SetIncrement(kScrollStep);
  FBox->VertScrollBar()->SetIncrement(kScrollStep);
  FBox->OnPredefineObjects = vx::plat::TNotifyEvent(this, &TEditorForm::PredefineObjects);
  FBox->OnKeyDown = vx::plat::TKeyEvent(this, &TEditorForm::BoxKeyDown);
  FBox->OnKeyUp = vx::plat::TKeyEvent(this, &TEditorForm::BoxKeyUp);
  FBox->OnKeyPress = vx::plat::TKeyPressEvent(this, &TEditorForm::BoxKeyPress);
  FBox->OnMouseWheel = vx::plat::TMouseWheelEvent(this, &TEditorForm::BoxMouseWheel);
  FBox->OnMouseDown = vx::plat::TMouseEvent(this, &TEditorForm::BoxMouseButton);
  FBox->OnMouseUp = vx::plat::TMouseEvent(this, &TEditorForm::BoxMouseButton);
  FBox->OnMouseMove = vx::plat::TMouseMoveEvent(this, &TEditorForm::BoxMouseMove);
  FStore->OnSelectObject = TObjectEvent(this, &TEditorForm::ObjectMarkChanged);
  FStore->OnUnselectObject = TObjectEvent(this, &TEditorForm::ObjectMarkChanged);
  FStore->OnMarkObject = TObjectEvent(this, &TEditorForm::ObjectMarkChanged);
  FStore->OnDeleteObjects = vx::plat::TNotifyEvent(this, &TEditorForm::ObjectsDeleting);

  BuildTools();
  FocusControl(FBox);
}

void TEditorForm::BuildTools() {
  const std::unique_ptr<vx::plat::TBitmap> plant = MakePlantPicture();
  auto* select = new TMarkMove(this);
  select->SetName(u"SelectTool");
  select->SetDrawForm(FBox);
  FCreators = CreateDemoCreators(this, FBox, *plant);
  // Zooming and marking by frame take a press, drag and release, then go
  // back to the tool used before.
  FZoom = new TZoom(this);
  FZoom->SetName(u"ZoomTool");
  FZoom->SetDrawForm(FBox);
  FZoom->SetMouseHold(true);
  auto* frame = new TMultiSelect(this);
  frame->SetName(u"FrameTool");
  frame->SetDrawForm(FBox);
  frame->SetMouseHold(true);
  auto* connector = new TLineDepends(this);
  connector->SetName(u"ConnectorTool");
  connector->SetDrawForm(FBox);
  connector->SetMasterObject(FCreators.Tables);
  connector->Generator()->GetPen()->SetColor(kOutlineColor);
  connector->Generator()->GetPen()->SetWidth(2);
  FTools = {select,          FCreators.Rooms, FCreators.Tables, FCreators.Desks, FCreators.Plants,
            FCreators.Walls, FZoom,           frame,            connector};
  for (std::size_t i = 0; i < kEditorToolCount; ++i) {
    const auto which = static_cast<TEditorTool>(i);
    FTools[i]->SetButton(FToolBar->AddButton(which, which == TEditorTool::Picture ? plant.get() : nullptr));
    FTools[i]->OnActivate = vx::plat::TNotifyEvent(this, &TEditorForm::ToolActivated);
  }
}

void TEditorForm::ToolActivated(vx::plat::TObject* Sender) {
  const auto* tool = dynamic_cast<TMouseTool*>(Sender);
  if (auto* button = tool ? dynamic_cast<vx::plat::TSpeedButton*>(tool->Button()) : nullptr) button->SetDown(true);
  UpdateStatus();
}

std::optional<TEditorTool> TEditorForm::ActiveTool() const {
  const TMouseTool* active = FBox->Tool();
  for (std::size_t i = 0; i < kEditorToolCount; ++i)
    if (active && FTools[i] == active) return static_cast<TEditorTool>(i);
  return std::nullopt;
}

void TEditorForm::BoxKeyDown(vx::plat::TObject*, std::uint16_t& Key, TShiftState Shift) {
  // The active tool sees the key after this handler and may mark or move.
  RequestStatus();
  const auto command = CommandForKey(Key, Shift);
  if (!command) return;
  // A busy tool gets Del and Esc itself (to cancel what it is doing, say).
  if ((*command == TEditorCommand::Delete || *command == TEditorCommand::Unmark) && ToolBusy()) return;
  Key = 0;
  Execute(*command);
}

void TEditorForm::BoxKeyUp(vx::plat::TObject*, std::uint16_t&, TShiftState) { RequestStatus(); }

void TEditorForm::BoxKeyPress(vx::plat::TObject*, char16_t& Key) {
  if (const auto command = CommandForChar(Key)) {
    Key = 0;
    Execute(*command);
  }
}

// The box fires its mouse events before the tool handles the input.
void TEditorForm::BoxMouseButton(vx::plat::TObject*, vx::plat::TMouseButton, TShiftState, int, int) {
  RequestStatus();
}

void TEditorForm::BoxMouseMove(vx::plat::TObject*, TShiftState, int, int) { RequestStatus(); }

void TEditorForm::BoxMouseWheel(vx::plat::TObject*, TShiftState Shift, int WheelDelta, vx::plat::TPoint MousePos,
                                bool& Handled) {
  Handled = true;
  Wheel(Shift, WheelDelta, MousePos);
}

void TEditorForm::ObjectMarkChanged(TvxObject*) { RequestStatus(); }

void TEditorForm::ObjectsDeleting(vx::plat::TObject*) {
  // The marked objects the store frees carry isDeleted now.
  const TCapList& marked = *FStore->MarkCase();
  const auto gone = [&marked](const TvxObject* Obj) {
    for (std::int32_t i = 0; i < marked.Count(); ++i)
      if (marked.GetItems(i) == Obj) return Obj->State.Contains(isDeleted);
    return false;
  };
  for (std::vector<TvxObject*>* list : {&FDrawing.Rooms, &FDrawing.Tables, &FDrawing.Desks})
    std::erase_if(*list, gone);
  if (gone(FDrawing.Lamp)) FDrawing.Lamp = nullptr;
  RequestStatus();
}

bool TEditorForm::Execute(TEditorCommand Command) {
  bool changed = true;
  switch (Command) {
    case TEditorCommand::ScrollLeft: FBox->LeftScroll(); break;
    case TEditorCommand::ScrollRight: FBox->RightScroll(); break;
    case TEditorCommand::ScrollUp: FBox->TopScroll(); break;
    case TEditorCommand::ScrollDown: FBox->BottomScroll(); break;
    case TEditorCommand::ZoomIn: changed = ZoomBy(2.0); break;
    case TEditorCommand::ZoomOut: changed = ZoomBy(0.5); break;
    case TEditorCommand::Fit: FBox->SetScale(0); break;
    case TEditorCommand::Home:
      FBox->ScrollTo_Log(TCoordPnt{0, 0}, FBox->ScaleSetting()->GetOrigin());
      break;
    case TEditorCommand::ToggleGrid: FBox->Grid()->SetVisible(!FBox->Grid()->Visible()); break;
    // A tool that is moving or drawing holds on to what it works with.
    case TEditorCommand::Delete:
      changed = !ToolBusy() && FStore->MarkCase()->Count() > 0;
      if (changed) FStore->DeleteObjects();
      break;
    case TEditorCommand::Unmark:
      changed = !ToolBusy() && FStore->MarkCase()->Count() > 0;
      if (changed) FStore->UnmarkAll();
      break;
    case TEditorCommand::ZoomBack: FZoom->ZoomUndo(); break;
    case TEditorCommand::Quit: Close(); return true;
  }
  UpdateStatus();
  return changed;
}

bool TEditorForm::ZoomBy(double Factor) {
  TScaleSetting& map = *FBox->ScaleSetting();
  const double scale = std::clamp(map.GetScale() * Factor, kMinScale, kMaxScale);
  if (scale == map.GetScale()) return false;
  const TCoordPnt centre = FBox->DeviceToLog(TCoordPnt{FBox->ClientWidth() / 2, FBox->ClientHeight() / 2});
  FBox->SetScale(scale);
  FBox->ScrollTo_Log(centre, Center);
  return true;
}

bool TEditorForm::ZoomAt(double Factor, vx::plat::TPoint At) {
  TScaleSetting& map = *FBox->ScaleSetting();
  const double scale = std::clamp(map.GetScale() * Factor, kMinScale, kMaxScale);
  if (scale == map.GetScale()) return false;
  // Logical points are whole millimetres, many pixels apart when zoomed in,
  // and a unit's pixels are the extents' ratio, a little off the scale asked
  // for: the mapping is measured as drawn (the origin's pixel and the pixels
  // of a far point), so that the very point under the mouse stays, not the
  // millimetre nearest it.
  struct TAxis {
    double Origin, Unit;
  };
  const auto measure = [this](std::int32_t TCoordPnt::*Along) {
    constexpr std::int32_t kFar = 1 << 20;  // far enough for sub-pixel units, near enough for 32:1
    const double origin = FBox->LogToDevice(TCoordPnt{0, 0}).*Along;
    return TAxis{origin, (FBox->LogToDevice(TCoordPnt{kFar, kFar}).*Along - origin) / kFar};
  };
  const TAxis xWas = measure(&TCoordPnt::x), yWas = measure(&TCoordPnt::y);
  FBox->SetScale(scale);
  const TAxis xNow = measure(&TCoordPnt::x), yNow = measure(&TCoordPnt::y);
  // Where the point under the mouse lands now, less the mouse: the scroll.
  const auto scroll = [](TAxis Was, TAxis Now, std::int32_t Mouse) {
    const double logical = (Mouse - Was.Origin) / Was.Unit;
    return static_cast<std::int32_t>(std::lround(Now.Origin + logical * Now.Unit)) - Mouse;
  };
  FBox->ScrollTo(vx::plat::TPoint{scroll(xWas, xNow, At.x), scroll(yWas, yNow, At.y)}, LeftTop);
  return true;
}

bool TEditorForm::ToolBusy() const {
  const TMouseTool* tool = FBox->Tool();
  return tool && (tool->ToolState.Contains(tsWorking) || tool->ToolState.Contains(tsMoving));
}

bool TEditorForm::Wheel(TShiftState Shift, int Delta, vx::plat::TPoint At) {
  using namespace vx::plat;
  if (Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle) || ToolBusy()) return false;
  FWheelRest += Delta;
  const int notches = FWheelRest / WHEEL_DELTA;
  FWheelRest -= notches * WHEEL_DELTA;
  if (notches == 0) return false;
  bool changed = true;
  if (Shift.Contains(ssCtrl)) {
    changed = ZoomAt(std::pow(kWheelZoomFactor, notches), At);
  } else {
    // Away from the user shows what lies above (with Shift: on the left).
    const std::int32_t pixels = -notches * kScrollStep;
    FBox->ScrollTo(Shift.Contains(ssShift) ? TPoint{pixels, 0} : TPoint{0, pixels}, LeftTop);
  }
  UpdateStatus();
  return changed;
}

namespace {

// A ratio term with at most two decimals and no trailing zeros: 2, 1.28.
String RatioTerm(double Value) {
  const long hundredths = std::lround(Value * 100);
  String text = vx::plat::IntToStr(static_cast<int>(hundredths / 100));
  if (const long rest = hundredths % 100; rest != 0) {
    text += rest % 10 == 0 ? u"." + vx::plat::IntToStr(static_cast<int>(rest / 10))
                           : (rest < 10 ? u".0" : u".") + vx::plat::IntToStr(static_cast<int>(rest));
  }
  return text;
}

}  // namespace

String ScaleText(double Scale) {
  if (!(Scale > 0)) return u"?";
  return Scale >= 1 ? RatioTerm(Scale) + u":1" : u"1:" + RatioTerm(1 / Scale);
}

String TEditorForm::KindOf(const TvxObject* Obj) const {
  const TvxCreator* creator = Obj ? Obj->Tool() : nullptr;
  const std::pair<const TvxCreator*, const char16_t*> kinds[] = {
      {FCreators.Rooms, u"room"},   {FCreators.Tables, u"table"}, {FCreators.Desks, u"desk"},
      {FCreators.Lamps, u"lamp"},   {FCreators.Plants, u"plant"}, {FCreators.Walls, u"wall"},
  };
  for (const auto& [made, name] : kinds)
    if (creator && creator == made) return name;
  return u"object";
}

String TEditorForm::MarkedText() {
  const TCapList& marked = *FStore->MarkCase();
  std::vector<TvxObject*> objects;
  for (std::int32_t i = 0; i < marked.Count(); ++i)
    if (TvxObject* obj = marked.GetItems(i)) objects.push_back(obj);
  if (objects.empty()) return String();
  if (objects.size() > 1) return vx::plat::IntToStr(static_cast<std::int64_t>(objects.size())) + u" objects marked";
  const TLimRec l = objects.front()->GetLimits();
  using vx::plat::IntToStr;
  return u"1 object marked: " + KindOf(objects.front()) + u", " + IntToStr(std::int64_t{l.Xmax} - l.Xmin) + u" x " +
         IntToStr(std::int64_t{l.Ymax} - l.Ymin) + u" mm at " + IntToStr(l.Xmin) + u", " + IntToStr(l.Ymin) + u" mm";
}

String TEditorForm::StatusText() {
  if (String marked = MarkedText(); !marked.empty()) return marked;
  const String ratio = ScaleText(FBox->ScaleSetting()->GetScale());
  const TCoordPnt corner = FBox->DeviceToLog(TCoordPnt{0, 0});
  return u"Scale " + ratio + u"   view at " + vx::plat::IntToStr(corner.x) + u", " +
         vx::plat::IntToStr(corner.y) + u" mm   grid " + (FBox->Grid()->Visible() ? u"on" : u"off");
}

void TEditorForm::UpdateStatus() {
  // Current now: a later request posts anew, even if the posted one was lost.
  FStatusDue = false;
  // Tools activate while the form is still being built.
  if (!FStatus || !FBox) return;
  const std::optional<TEditorTool> tool = ActiveTool();
  const String toolText = tool ? String(u"   tool: ") + ToolCaption(*tool) : String();
  const String caption = u"  " + StatusText() + toolText +
                        u"      arrows scroll   +/- zoom   0 fit   Home origin   G grid   Del delete   Esc unmark"
                        u"   Ctrl+Q quit";
  if (caption != FStatus->Caption()) FStatus->SetCaption(caption);
}

void TEditorForm::RequestStatus() {
  if (FStatusDue || !HandleAllocated()) return;
  FStatusDue = vx::plat::PostMessageW(Handle(), kStatusDueMessage, 0, 0) != 0;
}

void TEditorForm::WndProc(vx::plat::TMessage& Message) {
  if (Message.Msg == kStatusDueMessage) {
    UpdateStatus();
    return;
  }
  TForm::WndProc(Message);
}

}  // namespace vx::vexdraw
