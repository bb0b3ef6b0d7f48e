#include "examples/vexdraw/editor_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "examples/vexdraw/demo_picture.h"
#include "examples/vexdraw/text_tools.h"
#include "objects/vxobject.h"
#include "platform/controls/comctrls.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/menu_window.h"
#include "platform/controls/menus.h"
#include "platform/controls/messages.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/winuser.h"
#include "platform/core/form_stream.h"
#include "platform/core/stream.h"
#include "platform/core/unicode.h"
#include "platform/graphics/bitmap.h"
#include "store/caplist.h"
#include "store/layer_module.h"
#include "store/progress.h"
#include "store/undo_manager.h"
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

const char16_t* const TEditorForm::kCaption = u"Vexdraw";

// --- commands -------------------------------------------------------------------------

namespace {

// Posted to the form when the status bar is due for a refresh.
constexpr std::uint32_t kStatusDueMessage = vx::plat::WM_USER + 1;

constexpr std::array<std::pair<TEditorCommand, std::string_view>, 20> kCommandNames{{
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
    {TEditorCommand::Undo, "undo"},
    {TEditorCommand::Redo, "redo"},
    {TEditorCommand::New, "new"},
    {TEditorCommand::Open, "open"},
    {TEditorCommand::Save, "save"},
    {TEditorCommand::SaveAs, "save-as"},
    {TEditorCommand::NewLayer, "new-layer"},
    {TEditorCommand::Quit, "quit"},
}};

}  // namespace

std::optional<TEditorCommand> CommandForKey(std::uint16_t Key, TShiftState Shift) {
  using namespace vx::plat;
  if (Shift.Contains(ssCtrl)) {
    const bool shift = Shift.Contains(ssShift);
    switch (Key) {
      case 'Q': return TEditorCommand::Quit;
      case 'Z': return shift ? TEditorCommand::Redo : TEditorCommand::Undo;
      case 'Y': return TEditorCommand::Redo;
      case 'N': return TEditorCommand::New;
      case 'O': return TEditorCommand::Open;
      case 'S': return shift ? TEditorCommand::SaveAs : TEditorCommand::Save;
      default: return std::nullopt;
    }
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

// Any change of the menu tree (a layer shown, hidden, added or made active)
// may change the drawing or what the status bar says.
class TEditorForm::TMenuWatch : public vx::plat::IMenuView {
public:
  explicit TMenuWatch(TEditorForm& Form) : FForm(Form) {}
  void MenuTreeChanged() override { FForm.RequestChangeCheck(); }

private:
  TEditorForm& FForm;
};

TEditorForm::TEditorForm(vx::plat::TComponent* AOwner) : TForm(AOwner) {
  SetName(u"EditorForm");
  BuildComponents();
  // The menu bar comes on top of the window's former height, so that the
  // drawing keeps its size.
  SetBounds(40, 40, 880, 560 + MenuBar()->BarHeight());
  // As reading a stored form would: every component's Loaded in component
  // order (the box sets up its mapping, keeps the empty store bound and
  // activates the default tool; the store makes its first layer and its
  // undo ring).
  vx::plat::FinishLoading(this);
  FFile = std::make_unique<TDrawingFile>(*FStore);
  FFile->Remember(vx::plat::String());
  FMenuWatch = std::make_unique<TMenuWatch>(*this);
  FMenu.Bar->AddView(FMenuWatch.get());
  UpdateStatus();
}

TEditorForm::~TEditorForm() {
  // The menu outlives this body (the form's components go later).
  FMenu.Bar->RemoveView(FMenuWatch.get());
  OnCloseQuery = nullptr;
}

void TEditorForm::PredefineObjects(vx::plat::TObject*) {
  // A drawing opened before the window first painted stays alone.
  if (FDemoDue) {
    FDemoDue = false;
    FDrawing = AddDemoDrawing(FCreators);
    // The demo drawing is where the editor starts: nothing to save or undo yet.
    FFile->Remember(vx::plat::String());
    if (TUndoManager* ring = FStore->UndoManager()) ring->Clear();
  }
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

  // Shown only while a drawing loads or saves (above the status bar).
  FProgress = new vx::plat::TProgressBar(this);
  FProgress->SetName(u"ProgressBar");
  FProgress->SetVisible(false);
  FProgress->SetParent(this);
  FProgress->SetHeight(14);
  FProgress->SetAlign(vx::plat::alBottom);

  FStore = new TLayerModule(this);
  FStore->SetName(u"Store");
  // The undo ring is made when the store is loaded: set it up before.
  FStore->SetUndoFunction(TUndo{unMove, unCreate, unDelete});
  FStore->SetUndoSteps(kUndoSteps);
  FStore->OnBackup = TBackupEvent(this, &TEditorForm::StoreBackup);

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
  OnCloseQuery = vx::plat::TCloseQueryEvent(this, &TEditorForm::CloseQuestion);

  BuildMenu();
  BuildTools();
  FocusControl(FBox);
}

void TEditorForm::BuildMenu() {
  FMenu = BuildEditorMenu(this, [this](TEditorCommand Command) { Execute(Command); });
  // The bar goes above every aligned control, the tool bar included.
  SetMenu(FMenu.Bar);
  // The store fills these with one item per layer as layers come and go.
  FStore->SetVisibleMenu(FMenu.VisibleLayers);
  FStore->SetActiveMenu(FMenu.ActiveLayer);
  FStore->OnChangeActiveLayer = vx::plat::TNotifyEvent([this](vx::plat::TObject*) { RequestStatus(); });
}

void TEditorForm::BuildTools() {
  const std::unique_ptr<vx::plat::TBitmap> plant = MakePlantPicture();
  auto* select = new TMarkMove(this);
  select->SetName(u"SelectTool");
  select->SetDrawForm(FBox);
  select->OnObjectDblClick = TObjectEvent(this, &TEditorForm::ObjectDoubleClicked);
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
  FTools = {select, FCreators.Rooms, FCreators.Tables, FCreators.Desks, FCreators.Plants,  FCreators.Walls,
            FZoom,  frame,           connector,         FCreators.Texts, FCreators.Labels, FCreators.Labels2};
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
  RequestChangeCheck();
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
  RequestChangeCheck();
}

// Only a drag (a button held) moves or makes objects.
void TEditorForm::BoxMouseMove(vx::plat::TObject*, TShiftState Shift, int, int) {
  using namespace vx::plat;
  if (Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle))
    RequestChangeCheck();
  else
    RequestStatus();
}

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
  for (std::vector<TvxObject*>* list : {&FDrawing.Rooms, &FDrawing.Tables, &FDrawing.Desks, &FDrawing.RoomNames})
    std::erase_if(*list, gone);
  if (gone(FDrawing.Lamp)) FDrawing.Lamp = nullptr;
  RequestChangeCheck();
}

void TEditorForm::StoreBackup(vx::plat::TObject*, TBackupMode) { RequestChangeCheck(); }

void TEditorForm::ObjectDoubleClicked(TvxObject* Obj) {
  if (Obj) EditText(Obj);
}

bool TEditorForm::EditText(TvxObject* Obj) {
  // A busy tool holds objects that the undo snapshot would not see as they end up.
  if (ToolBusy() || !EditObjectText(*FStore, *Obj)) return false;
  RequestChangeCheck();
  return true;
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
    case TEditorCommand::Undo: changed = StepBack(false); break;
    case TEditorCommand::Redo: changed = StepBack(true); break;
    case TEditorCommand::New: changed = NewDrawing(); break;
    case TEditorCommand::Open: changed = OpenDrawing(); break;
    case TEditorCommand::Save: changed = SaveDrawing(); break;
    case TEditorCommand::SaveAs: changed = SaveDrawingAs(); break;
    case TEditorCommand::NewLayer:
      FStore->AddLayer(vx::plat::String(), static_cast<std::int32_t>(FStore->Capacity()));
      FStore->SetActiveLayer(FStore->LayerCount());
      break;
    case TEditorCommand::Quit: Close(); return true;
  }
  FChangeCheckDue = true;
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
      {FCreators.Texts, u"text"},   {FCreators.Labels, u"label"}, {FCreators.Labels2, u"label"},
      {FCreators.RoomNames, u"room name"},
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
  if (!FStatus || !FBox || !FFile) return;
  const std::optional<TEditorTool> tool = ActiveTool();
  const String toolText = tool ? String(u"   tool: ") + ToolCaption(*tool) : String();
  const std::int32_t active = FStore->ActiveLayer();
  const String layerText = active >= 1 && active <= FStore->LayerCount()
                               ? u"   layer: " + FStore->LayerNumberToName(active)
                               : String();
  const String caption = u"  " + StatusText() + toolText + layerText +
                        u"      arrows scroll   +/- zoom   0 fit   Home origin   G grid   Del delete   Esc unmark"
                        u"   Ctrl+Z undo   Ctrl+Y redo   Ctrl+S save   Ctrl+Q quit";
  if (caption != FStatus->Caption()) FStatus->SetCaption(caption);

  if (FChangeCheckDue) {
    // A tool at work holds objects half moved or half made: until it is
    // done the drawing counts as changed, and is compared then.
    if (ToolBusy()) {
      FModified = true;
    } else {
      FChangeCheckDue = false;
      FModified = FFile->Differs();
    }
  }
  const String title = DrawingTitle(FFile->DisplayName(), FModified);
  if (title != Caption()) SetCaption(title);
  // Set only on a change: a changed item makes the menu ask for a refresh.
  if (FMenu.Undo->Enabled() != CanUndo()) FMenu.Undo->SetEnabled(CanUndo());
  if (FMenu.Redo->Enabled() != CanRedo()) FMenu.Redo->SetEnabled(CanRedo());
}

void TEditorForm::RequestChangeCheck() {
  FChangeCheckDue = true;
  RequestStatus();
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

// --- undo and redo ----------------------------------------------------------------------

bool TEditorForm::CanUndo() const {
  const TUndoManager* ring = FStore->UndoManager();
  // The first Undo after an edit first keeps the present state for Redo, so
  // a single backup is one step to take.
  return ring && (ring->NeedRedoMem() || ring->UndoStepsLeft() > 0);
}

bool TEditorForm::CanRedo() const {
  const TUndoManager* ring = FStore->UndoManager();
  return ring && ring->RedoStepsLeft() > 0;
}

bool TEditorForm::StepBack(bool Forward) {
  // A busy tool holds objects that a restored drawing would replace.
  if (ToolBusy() || !(Forward ? CanRedo() : CanUndo())) return false;
  Forward ? FStore->Redo() : FStore->Undo();
  DrawingReplaced();
  return true;
}

void TEditorForm::DrawingReplaced() {
  FDemoDue = false;
  FDrawing = TDemoDrawing{};
  FBox->Invalidate();
  RequestChangeCheck();
}

// --- the drawing as a file ----------------------------------------------------------------

namespace {

// Loading and saving report to the status bar and a progress bar, which
// shows only while they run.
class TProgressShown {
public:
  TProgressShown(vx::plat::TLabel* Label, vx::plat::TProgressBar* Bar) : FBar(Bar) {
    FBar->SetPosition(0);
    FBar->SetVisible(true);
    InfoOpen(Label, Bar);
  }
  ~TProgressShown() {
    InfoClose();
    FBar->SetVisible(false);
  }
  TProgressShown(const TProgressShown&) = delete;
  TProgressShown& operator=(const TProgressShown&) = delete;

private:
  vx::plat::TProgressBar* FBar;
};

}  // namespace

bool TEditorForm::Modified() {
  FChangeCheckDue = false;
  FModified = FFile->Differs();
  return FModified;
}

bool TEditorForm::ConfirmDiscard() {
  if (!Modified()) return true;
  const int answer = vx::plat::MessageDlg(u"Save the changes to " + FFile->DisplayName() + u"?",
                                          vx::plat::mtConfirmation, vx::plat::mbYesNoCancel);
  if (answer == vx::plat::mrYes) return SaveDrawing();
  return answer == vx::plat::mrNo;
}

void TEditorForm::CloseQuestion(vx::plat::TObject*, bool& CanClose) { CanClose = ConfirmDiscard(); }

bool TEditorForm::OpenFile(const String& FileName) {
  // A tool at work holds objects that the opened drawing would free.
  if (ToolBusy()) {
    FLastFileError = u"Cannot open " + FileName + u" while a tool is at work; finish or cancel it first.";
    return false;
  }
  if (!vx::plat::FileExists(vx::plat::StringToUtf8(FileName))) {
    FLastFileError = u"Cannot open " + FileName + u": there is no such file.";
    return false;
  }
  bool loaded = false;
  try {
    const TProgressShown progress(FStatus, FProgress);
    loaded = FStore->LoadFromFile(FileName);
  } catch (const std::exception& e) {
    FLastFileError = u"Cannot open " + FileName + u": " + vx::plat::Utf8ToString(e.what());
    return false;
  }
  if (!loaded) {
    FLastFileError = u"Cannot open " + FileName + u": it is not a Vexdraw drawing, or it is damaged.";
    return false;
  }
  FFile->Remember(FileName);
  // A file without layers would leave new objects nowhere (the file itself
  // is unchanged, so the drawing then differs from it).
  if (FStore->LayerCount() == 0) FStore->AddLayer(String(), static_cast<std::int32_t>(FStore->Capacity()));
  if (FStore->ActiveLayer() > FStore->LayerCount()) FStore->SetActiveLayer(1);
  DrawingReplaced();
  if (!FStore->Empty()) FBox->SetScale(0);  // the whole drawing in view
  UpdateStatus();
  return true;
}

bool TEditorForm::SaveFile(const String& FileName) {
  // Objects half moved or half made are no drawing to keep.
  if (ToolBusy()) {
    FLastFileError = u"Cannot save " + FileName + u" while a tool is at work; finish or cancel it first.";
    return false;
  }
  try {
    const TProgressShown progress(FStatus, FProgress);
    FStore->SaveToFile(FileName);
  } catch (const std::exception& e) {
    FLastFileError = u"Cannot save " + FileName + u": " + vx::plat::Utf8ToString(e.what()) +
                     u". The drawing was not saved; a file of that name was left as it was.";
    return false;
  }
  FFile->Remember(FileName);
  RequestChangeCheck();
  UpdateStatus();
  return true;
}

void TEditorForm::ShowFileError() {
  vx::plat::MessageDlg(FLastFileError, vx::plat::mtError, vx::plat::TMsgDlgButtons{vx::plat::mbOK});
}

bool TEditorForm::NewDrawing() {
  if (ToolBusy() || !ConfirmDiscard()) return false;
  // One visible, empty layer, as the editor starts without its demo.
  for (std::int32_t n = FStore->LayerCount(); n > 1; --n) FStore->RemoveLayer(FStore->LayerByNumber(n));
  FStore->Clear();
  for (std::int32_t n = 1; n <= FStore->LayerCount(); ++n) FStore->LayerByNumber(n)->SetVisible(true);
  FStore->UpdateVisibleMenu();
  FStore->SetActiveLayer(1);
  if (TUndoManager* ring = FStore->UndoManager()) ring->Clear();
  FFile->Remember(String());
  DrawingReplaced();
  UpdateStatus();
  return true;
}

bool TEditorForm::OpenDrawing() {
  if (ToolBusy() || !ConfirmDiscard()) return false;
  vx::plat::TOpenDialog dialog(nullptr);
  dialog.SetTitle(u"Open a drawing");
  dialog.SetFilter(TDrawingFile::kFilter);
  dialog.SetDefaultExt(TDrawingFile::kExtension);
  dialog.SetOptions(vx::plat::TOpenOptions{vx::plat::ofHideReadOnly, vx::plat::ofFileMustExist});
  if (!dialog.Execute()) return false;
  if (OpenFile(dialog.FileName())) return true;
  ShowFileError();
  return false;
}

bool TEditorForm::SaveDrawing() {
  if (FFile->FileName().empty()) return SaveDrawingAs();
  if (SaveFile(FFile->FileName())) return true;
  ShowFileError();
  return false;
}

bool TEditorForm::SaveDrawingAs() {
  vx::plat::TSaveDialog dialog(nullptr);
  dialog.SetTitle(u"Save the drawing as");
  dialog.SetFilter(TDrawingFile::kFilter);
  dialog.SetDefaultExt(TDrawingFile::kExtension);
  dialog.SetFileName(FFile->FileName());
  dialog.SetOptions(vx::plat::TOpenOptions{vx::plat::ofHideReadOnly, vx::plat::ofOverwritePrompt});
  if (!dialog.Execute()) return false;
  if (SaveFile(dialog.FileName())) return true;
  ShowFileError();
  return false;
}

}  // namespace vx::vexdraw
