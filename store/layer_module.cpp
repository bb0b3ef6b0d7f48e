// TLayerModule: the store with named layers, its layer list and the two
// layer menus it keeps for the host.
#include "store/layer_module.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "objects/vxobject.h"
#include "platform/controls/menus.h"
#include "platform/core/exceptions.h"
#include "store/file_header.h"
#include "store/object_links_private.h"
#include "surface/drawbox.h"

namespace vx {

using vx::plat::String;
using vx::plat::TMenuItem;

VX_DEFINE_CLASS(TLayerList, vx::plat::TList)
VX_DEFINE_CLASS(TLayerModule, TvxDataMod)
VX_PUBLISH(TLayerModule)

namespace {

// Radio items of the active-layer menu form one group.
constexpr std::uint8_t ActiveMenuGroup = 9;

// Whether a menu caption names a layer: the caption itself, or the caption
// without its first "&" (the accelerator mark a host may have added).
bool CaptionNames(const String& Caption, const String& Name) {
  // Only the first "&" is removed. For example, the caption "&Walls" matches the name "Walls" once
  // its mark at position 0 is erased, and "Walls" matches itself directly.
  if (Caption == Name) return true;
  const std::size_t amp = Caption.find(u'&');
  if (amp == String::npos) return false;
  String stripped = Caption;
  stripped.erase(amp, 1);
  return stripped == Name;
}

// The smallest number of bytes one layer record takes: its name length (from
// format 2.0.0.4 on) and the end mark (16 bits from 2.0.9.0 on, before 32).
std::int64_t MinLayerRecordSize() {
  return (vxFileVersionSince(0x2004) ? 4 : 0) + (vxFileVersionSince(0x2090) ? 2 : 4);
}

}  // namespace

// --- TLayerList ----------------------------------------------------------------------

TLayerList::~TLayerList() { Clear(); }

// The list owns its layers: each is deleted (its destructor frees its objects) before the entries
// are emptied.
void TLayerList::Clear() {
  for (std::int32_t i = 0; i < Count(); ++i) delete Items(i);
  TList::Clear();
}

void TLayerList::ForAll(TAllLayerProc Proc, void* Params) {
  for (std::int32_t i = 0; i < Count(); ++i) Proc(Items(i), Params);
}

// The index is checked again on every step because Proc may take layers out of the list.
void TLayerList::ForAllBack(TAllLayerProc Proc, void* Params) {
  for (std::int32_t i = Count() - 1; i >= 0; --i)
    if (i < Count()) Proc(Items(i), Params);
}

// The count written first must equal the number of records that follow, so lsDontSave layers are
// skipped in both passes. For example, three layers with one marked lsDontSave write 2, then two
// records.
void TLayerList::SaveToStream(vx::plat::TStream* Stream) {
  std::int32_t saved = 0;
  for (std::int32_t i = 0; i < Count(); ++i)
    if (!Items(i)->State.Contains(lsDontSave)) ++saved;
  Stream->WriteValue<std::int32_t>(saved);
  for (std::int32_t i = 0; i < Count(); ++i)
    if (!Items(i)->State.Contains(lsDontSave)) Items(i)->SaveToStream(Stream);
}

// Each layer is made through the store's layer class with an empty name and capacity 0; its record
// supplies the name. Layers read before a failing one stay in this list, which owns them.
void TLayerList::LoadFromStream(vx::plat::TStream* Stream, vx::plat::TComponent* Owner, TvxDataMod* DataMod) {
  if (Stream->Remaining() < 4) vx::plat::Abort();
  const std::int32_t count = Stream->ReadValue<std::int32_t>();
  // Every announced layer needs at least its name length and end mark.
  if (count < 0 || count > Stream->Remaining() / MinLayerRecordSize()) vx::plat::Abort();
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TvxLayer> layer(DataMod->LayerSetClass()->Create(u"", 0));
    layer->LoadFromStream(Stream, Owner);
    // The unique_ptr holds the layer until Add has returned, so a throwing Add or a record that
    // aborts the load still frees it.
    Add(layer.get());
    layer.release();
  }
}

// --- construction and properties -------------------------------------------------------

void TLayerModule::RegisterProperties(vx::plat::TPropertyRegistry<TLayerModule>& r) {
  // Defaults: an empty undo set, 0 undo steps and a capacity of 100. The strings name the set's
  // elements as they are stored.
  r.Set("UndoFunction", &TLayerModule::UndoFunction, &TLayerModule::SetUndoFunction,
        {"unMove", "unCreate", "unDelete", "unUndo", "unPaste"}, TUndo{});
  r.Integer("UndoSteps", &TLayerModule::UndoSteps, &TLayerModule::SetUndoSteps, 0);
  r.Event("OnBackup", &TLayerModule::OnBackup);
  r.Event("OnDeleteObjects", &TLayerModule::OnDeleteObjects);
  r.Event("OnSelectObject", &TLayerModule::OnSelectObject);
  r.Event("OnUnselectObject", &TLayerModule::OnUnselectObject);
  r.Event("OnMarkObject", &TLayerModule::OnMarkObject);
  r.Event("OnLayerSetClass", &TLayerModule::OnLayerSetClass);
  r.Event("OnCheckFileVersion", &TLayerModule::OnCheckFileVersion);
  r.Event("OnFileStream", &TLayerModule::OnFileStream);
  r.Component("MenuVisibleLay", &TLayerModule::MenuVisibleLay, &TLayerModule::SetVisibleMenu);
  r.Component("MenuActiveLay", &TLayerModule::MenuActiveLay, &TLayerModule::SetActiveMenu);
  r.Integer("Capacity", &TLayerModule::Capacity, &TLayerModule::SetCapacity, 100u);
  r.Event("OnInitLayers", &TLayerModule::OnInitLayers);
  r.Event("OnChangeActiveLayer", &TLayerModule::OnChangeActiveLayer);
}

TLayerModule::TLayerModule(vx::plat::TComponent* AOwner) : TvxDataMod(AOwner) {}

// Deletes every layer together with its objects while the module is still intact.
TLayerModule::~TLayerModule() { FLayers.Clear(); }

// At design time no layer is made. OnInitLayers may add layers; only when it added none is one
// default layer (named "Layer_1") made. The active number is then clamped, and SetActiveLayer
// checks the menu and reports the change.
void TLayerModule::Loaded() {
  TvxDataMod::Loaded();
  if (IsDesigning()) return;
  if (OnInitLayers) OnInitLayers(this);
  if (FLayers.Count() == 0) AddLayer(u"", InitialCapacity());
  KeepActiveInRange();
  SetActiveLayer(FActiveLayer);
}

// Only settings, menus and events are copied, not layers. The shared menus are registered for free
// notification, so that this module also drops its pointers when they are freed.
void TLayerModule::Assign(const vx::plat::TPersistent* Source) {
  TvxDataMod::Assign(Source);
  const auto* other = dynamic_cast<const TLayerModule*>(Source);
  if (!other) return;
  FCapacity = other->FCapacity;
  FVisibleMenu = other->FVisibleMenu;
  FActiveMenu = other->FActiveMenu;
  if (FVisibleMenu) FreeNotification(FVisibleMenu);
  if (FActiveMenu) FreeNotification(FActiveMenu);
  FActiveLayer = other->FActiveLayer;
  KeepActiveInRange();
  OnInitLayers = other->OnInitLayers;
  OnChangeActiveLayer = other->OnChangeActiveLayer;
}

// When a menu is freed elsewhere, the matching pointer is cleared through its setter, which does
// nothing more for nullptr.
void TLayerModule::Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) {
  TvxDataMod::Notification(AComponent, Operation);
  if (Operation != vx::plat::opRemove) return;
  if (AComponent == FVisibleMenu) SetVisibleMenu(nullptr);
  if (AComponent == FActiveMenu) SetActiveMenu(nullptr);
}

std::int32_t TLayerModule::InitialCapacity() const {
  // FCapacity is unsigned; clamping it to MaxListSize first keeps the Int32 result from going
  // negative.
  return static_cast<std::int32_t>(std::min<std::uint32_t>(FCapacity, TvxLayer::MaxListSize));
}

// --- layers ----------------------------------------------------------------------------

TvxLayer* TLayerModule::AddLayer(const String& Name, std::int32_t Capacity) {
  // An empty name becomes "Layer_" plus the new layer's number; for example, with two layers the
  // third is named "Layer_3".
  const String name = Name.empty() ? u"Layer_" + vx::plat::IntToStr(FLayers.Count() + 1) : Name;
  std::unique_ptr<TvxLayer> layer(LayerSetClass()->Create(name, Capacity));
  FLayers.Add(layer.get());
  TvxLayer* added = layer.release();
  // The menu items are added only once the layer is in the list and owned by it.
  LayerMenuAddItem(added);
  return added;
}

void TLayerModule::RemoveLayer(TvxLayer* Layer) {
  const std::int32_t number = LayerNumber(Layer);
  // Nothing happens for a layer that is not in the module (number 0), for the last remaining
  // layer, or for a layer marked lsDontRemove.
  if (number == 0 || FLayers.Count() <= 1 || Layer->State.Contains(lsDontRemove)) return;
  TvxLayer* activeBefore = ActiveLayerOrNil();
  ReleaseObjectsOf(Layer);
  // The layer's area is added to the restore rectangle while its limits are still known; hidden or
  // empty layers add nothing.
  if (Layer->GetVisible() && Layer->Count() > 0) WidenRestoreRect(Layer->GetLimits());
  FLayers.Delete(number - 1);
  if (number == FActiveLayer) {
    SetActiveLayer(1);
  } else {
    // The number stays, so a layer above may now be the active one, and the
    // last layer going must not leave the number beyond the count.
    KeepActiveInRange();
    // Example: with four layers, number 3 active and layer 2 removed, number 3 now names the
    // former fourth layer. That is not the layer active before, so SetActiveLayer(3) reports the
    // change. Removing the active layer itself makes layer 1 active.
    if (ActiveLayerOrNil() != activeBefore) SetActiveLayer(FActiveLayer);
  }
  // The menu items must go before the delete, because ItemBelongsTo compares their click target
  // with this layer pointer.
  RemoveMenuItem(Layer, nullptr);
  delete Layer;
  InvalidateRestoreRect();
}

// Only objects outside the layer are freed here; the layer's own objects go when the layer is
// deleted.
void TLayerModule::ReleaseObjectsOf(TvxLayer* Layer) {
  // Objects elsewhere that follow an object of the layer would keep a
  // pointer to it: they go with it, as slaves go with a deleted master.
  std::unordered_set<const TvxObject*> doomed;
  for (std::int32_t i = 0; i < Layer->Count(); ++i)
    if (TvxObject* obj = Layer->GetItems(i)) doomed.insert(obj);
  std::vector<TvxObject*> followers;
  // Passes repeat until one adds nothing, because a follower of a follower may be met before its
  // master was marked. For example, if C follows B, B follows A in the layer, and C comes first, C
  // is only caught on the second pass.
  for (bool grew = true; grew;) {
    grew = false;
    ForEveryObject([&](TvxObject* Obj) {
      if (doomed.count(Obj)) return;
      bool follows = false;
      ForEachMasterOf(Obj, [&](TvxObject* Master) { follows = follows || doomed.count(Master) > 0; });
      if (!follows) return;
      doomed.insert(Obj);
      followers.push_back(Obj);
      grew = true;
    });
  }
  // Slaves read their position through their master: all are repainted
  // before any goes.
  for (TvxObject* obj : followers) obj->Invalidate();
  EraseAll(followers);
  // The freed followers may have set some layer's limits, so all limits are rebuilt by the next
  // pass.
  if (!followers.empty()) InitLimits();
  TObjectSet going;
  for (std::int32_t i = 0; i < Layer->Count(); ++i)
    if (TvxObject* obj = Layer->GetItems(i)) going.insert(obj);
  // The layer's objects leave the mark set, and the mouse object is forgotten when it is one of
  // them, so no pointer to them survives the delete.
  MarkCase()->RemoveAll(going);
  if (FDrawForm && going.count(FDrawForm->MouseFnd())) ForgetMouseObject(nullptr);
}

void TLayerModule::WidenRestoreRect(const TLimRec& Area) {
  // The union of the two rectangles. For example, {0,0,10,10} and {5,-5,20,8} give {0,-5,20,10}.
  FRestoreRect = TLimRec{std::min(FRestoreRect.Xmin, Area.Xmin), std::min(FRestoreRect.Ymin, Area.Ymin),
                         std::max(FRestoreRect.Xmax, Area.Xmax), std::max(FRestoreRect.Ymax, Area.Ymax)};
}

TvxLayer* TLayerModule::LayerByNumber(std::int32_t N) const {
  // Layer numbers are 1-based; a number outside 1..Count is reported through ListIndexError.
  if (N < 1 || N > FLayers.Count()) vx::plat::ListIndexError(N);
  return FLayers.Items(N - 1);
}

TvxLayer* TLayerModule::LayerByName(const String& Name) const {
  for (std::int32_t i = 0; i < FLayers.Count(); ++i)
    if (FLayers.Items(i)->GetName() == Name) return FLayers.Items(i);
  return nullptr;
}

std::int32_t TLayerModule::LayerNameToNumber(const String& Name) const {
  // With equal names the first layer wins. An unknown name gives -1, not the 0 that LayerNumber
  // gives.
  const std::int32_t number = LayerNumber(LayerByName(Name));
  return number > 0 ? number : -1;
}

String TLayerModule::LayerNumberToName(std::int32_t N) const { return LayerByNumber(N)->GetName(); }

std::int32_t TLayerModule::LayerNumber(const TvxLayer* Layer) const {
  if (!Layer) return 0;
  // IndexOf gives -1 for a layer of another store, so 0 means "not in this module" for nullptr and
  // foreign layers alike.
  return FLayers.IndexOf(Layer) + 1;
}

void TLayerModule::SetActiveLayer(std::int32_t N) {
  // An out-of-range number is ignored without an event; setting the current number again still
  // checks the menu and fires OnChangeActiveLayer.
  if (N < 1 || N > FLayers.Count()) return;
  FActiveLayer = N;
  CheckActiveMenu();
  if (OnChangeActiveLayer) OnChangeActiveLayer(this);
}

void TLayerModule::ActivateLayer(vx::plat::TObject* Sender) {
  if (auto* item = dynamic_cast<TMenuItem*>(Sender)) {
    // Captions are compared with the layer names in list order, so with equal names the first
    // layer becomes active. A foreign layer as Sender gives number 0, which SetActiveLayer
    // ignores.
    for (std::int32_t i = 0; i < FLayers.Count(); ++i)
      if (CaptionNames(item->Caption(), FLayers.Items(i)->GetName())) return SetActiveLayer(i + 1);
  } else if (auto* layer = dynamic_cast<TvxLayer*>(Sender)) {
    SetActiveLayer(LayerNumber(layer));
  }
}

TvxLayer* TLayerModule::ActiveLayerOrNil() const {
  // nullptr while the number is out of range, for example before any layer exists.
  return FActiveLayer >= 1 && FActiveLayer <= FLayers.Count() ? FLayers.Items(FActiveLayer - 1) : nullptr;
}

void TLayerModule::KeepActiveInRange() {
  // With no layers the number is left as it stands; otherwise it is clamped to 1..Count.
  if (FLayers.Count() > 0) FActiveLayer = std::clamp(FActiveLayer, 1, FLayers.Count());
}

bool TLayerModule::TakesPart(const TvxLayer* Layer) const {
  // Hidden layers count toward the extent and the object count only under dmNeedAll; unlike the
  // passes, these readers leave the flag set.
  return Layer->GetVisible() || State.Contains(dmNeedAll);
}

// --- extent and counts -------------------------------------------------------------------

std::int32_t TLayerModule::GetMaxX() { return GetLimits().Xmax; }
std::int32_t TLayerModule::GetminX() { return GetLimits().Xmin; }
std::int32_t TLayerModule::GetmaxY() { return GetLimits().Ymax; }
std::int32_t TLayerModule::GetminY() { return GetLimits().Ymin; }

TLimRec TLayerModule::GetLimits() {
  // With no layer taking part, the result is this inverted rectangle: minimum MaxCoord, maximum
  // -MaxCoord.
  TLimRec limits{MaxCoord, MaxCoord, -MaxCoord, -MaxCoord};
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) {
    const TvxLayer* layer = FLayers.Items(i);
    if (!TakesPart(layer)) continue;
    limits.Xmin = std::min(limits.Xmin, layer->GetminX());
    limits.Ymin = std::min(limits.Ymin, layer->GetminY());
    limits.Xmax = std::max(limits.Xmax, layer->GetMaxX());
    limits.Ymax = std::max(limits.Ymax, layer->GetmaxY());
  }
  return limits;
}

std::int32_t TLayerModule::GetCount() {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < FLayers.Count(); ++i)
    if (TakesPart(FLayers.Items(i))) count += FLayers.Items(i)->Count();
  return count;
}

// Hidden layers are looked at as well, unlike in GetCount.
bool TLayerModule::Empty() {
  for (std::int32_t i = 0; i < FLayers.Count(); ++i)
    if (FLayers.Items(i)->Count() > 0) return false;
  return true;
}

void TLayerModule::Clear() {
  TvxDataMod::Clear();
  // Taken before any object is freed: afterwards the limits are empty.
  FRestoreRect = GetLimits();  // the whole old drawing is repainted
  // The marks and the mouse object are dropped before the objects go, so neither points to a freed
  // object.
  MarkCase()->Clear();
  ForgetMouseObject(nullptr);
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) {
    TvxLayer* layer = FLayers.Items(i);
    // FreeAll leaves the freed entries in place, so the list is cleared next. RecalcLimits then
    // sets the empty limits and ends the rebuild state.
    layer->FreeAll();
    layer->Clear();
    layer->RecalcLimits();
  }
  InvalidateRestoreRect();
}

void TLayerModule::InitLimits() {
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) FLayers.Items(i)->InitLimits();
}

void TLayerModule::RecalcLimits() {
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) FLayers.Items(i)->RecalcLimits();
}

// Only the first layer holding Obj is looked at, and a layer already due for a rebuild is passed
// over. Example: X limits 0..100 and Obj's Xmax 100: with Inclusive false, 100 >= 100 counts as
// outside and the layer's limits are reset for the next pass to rebuild; with Inclusive true they
// stay.
void TLayerModule::CheckLimits(TvxObject* Obj, bool Inclusive) {
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) {
    TvxLayer* layer = FLayers.Items(i);
    if (layer->IndexOf(Obj) < 0 || layer->State.Contains(lsNewLimits)) continue;
    if (!layer->IsOutsideLimits(Obj, Inclusive)) continue;
    layer->InitLimits();
    return;
  }
}

void TLayerModule::CheckLinks(TInvolve Involve) {
  // dmNeedAll makes the pass reach hidden layers too; AllObjects clears it afterwards.
  State.Include(dmNeedAll);
  AllObjects(TAllObjectsProc(static_cast<TvxDataMod*>(this), &TvxDataMod::AnyLink), &Involve);
}

// --- objects -----------------------------------------------------------------------------

TvxObject* TLayerModule::ObjectAt(std::int32_t Index, std::int32_t LayerNr) {
  return LayerByNumber(LayerNr)->GetItems(Index);
}

TObjIndex TLayerModule::IndexOf(TvxObject* Obj) {
  // Every layer is searched, hidden or not, and dmNeedAll is cleared. When Obj is not found the
  // result is index -1 with the layer count as the number.
  State.Exclude(dmNeedAll);
  for (std::int32_t i = 0; i < FLayers.Count(); ++i)
    if (const std::int32_t index = FLayers.Items(i)->IndexOf(Obj); index >= 0) return TObjIndex{index, i + 1};
  return TObjIndex{-1, FLayers.Count()};
}

void TLayerModule::Add(TvxObject* Obj, std::int32_t LayerNr) {
  // A module without layers (not loaded yet, or loaded from a drawing that
  // kept none) makes the layers it needs rather than losing the object.
  const std::int32_t number = LayerNr > 0 ? LayerNr : FActiveLayer;
  while (FLayers.Count() < number) AddLayer(u"", InitialCapacity());
  LayerByNumber(number)->Add(Obj);
}

void TLayerModule::Remove(TvxObject* Obj) {
  // Only the first layer holding Obj loses it; the object is not freed.
  for (std::int32_t i = 0; i < FLayers.Count(); ++i)
    if (FLayers.Items(i)->Remove(Obj) >= 0) return;
}

void TLayerModule::RemoveAll(const TObjectSet& Objects) {
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) FLayers.Items(i)->RemoveAll(Objects);
}

void TLayerModule::DeleteObjects() {
  // The per-layer deletion runs as the step handed to DeleteSelection.
  DeleteSelection([this] {
    for (std::int32_t i = 0; i < FLayers.Count(); ++i) FLayers.Items(i)->DeleteObjects();
  });
}

void TLayerModule::AllObjects(TAllObjectsProc Proc, void* Params) {
  // Read once: Proc may run searches that clear the flag.
  const bool all = State.Contains(dmNeedAll);
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) {
    TvxLayer* layer = FLayers.Items(i);
    if (all || layer->GetVisible()) layer->AllObjects(Proc, Params);
  }
  // Cleared so that the next pass reaches only visible layers unless the flag is set again.
  State.Exclude(dmNeedAll);
}

void TLayerModule::AllObjectsBack(TAllObjectsProc Proc, void* Params) {
  // Hidden layers are reached under dmNeedAll in this direction as well, so
  // that a caller asking for every object gets every object.
  const bool all = State.Contains(dmNeedAll);
  for (std::int32_t i = FLayers.Count() - 1; i >= 0; --i) {
    if (i >= FLayers.Count()) continue;
    TvxLayer* layer = FLayers.Items(i);
    if (all || layer->GetVisible()) layer->AllObjectsBack(Proc, Params);
  }
  State.Exclude(dmNeedAll);
}

// --- searches ----------------------------------------------------------------------------

template <class LayerSearch>
std::int32_t TLayerModule::SearchLayers(bool Backward, LayerSearch Search) {
  // The result is the 1-based number of the layer whose Search succeeded, or 0. Every call ends
  // with the module's start index reset and dmNeedAll cleared.
  const std::int32_t count = FLayers.Count();
  const std::int32_t start = StartIndex().LayerNr;
  const bool all = State.Contains(dmNeedAll);
  std::int32_t found = 0;
  if (start >= 1 && start <= count) {
    // The start layer continues from the start object; only under dmNeedAll
    // do the other layers follow, each once, going round from the start.
    TvxLayer* first = FLayers.Items(start - 1);
    // The start layer is searched from the start object even when it is hidden.
    first->SetStartIndex(StartIndex().Index);
    if (Search(first)) {
      found = start;
    } else if (all) {
      for (std::int32_t step = 1; step < count && found == 0; ++step) {
        // Example with count 4 and start 2: forward, steps 1..3 give layers 3, 4, 1; backward,
        // (2-1-1+4)%4+1 = 1, then 4, then 3.
        const std::int32_t number = Backward ? (start - 1 - step + count) % count + 1 : (start - 1 + step) % count + 1;
        TvxLayer* layer = FLayers.Items(number - 1);
        layer->SetStartIndex(0);
        if (Search(layer)) found = number;
      }
    }
  } else {
    // Without a valid start layer the search runs from the first layer (or from the last layer
    // when Backward), skipping hidden layers unless dmNeedAll is set.
    for (std::int32_t step = 0; step < count && found == 0; ++step) {
      const std::int32_t number = Backward ? count - step : step + 1;
      TvxLayer* layer = FLayers.Items(number - 1);
      if (!all && !layer->GetVisible()) continue;
      layer->SetStartIndex(0);
      if (Search(layer)) found = number;
    }
  }
  InitStartIndex();
  State.Exclude(dmNeedAll);
  return found;
}

TvxObject* TLayerModule::FirstObjectWith(TFirstObjectFunc Func, void* Params) {
  TvxObject* result = nullptr;
  // The lambda keeps the layer's answer in result and tells the round whether to stop.
  SearchLayers(false, [&](TvxLayer* Layer) { return (result = Layer->FirstObjectWith(Func, Params)) != nullptr; });
  return result;
}

TvxObject* TLayerModule::LastObjectWith(TFirstObjectFunc Func, void* Params) {
  TvxObject* result = nullptr;
  SearchLayers(true, [&](TvxLayer* Layer) { return (result = Layer->LastObjectWith(Func, Params)) != nullptr; });
  return result;
}

TObjIndex TLayerModule::FirstIndexWith(TFirstObjectFunc Func, void* Params) {
  std::int32_t index = -1;
  const std::int32_t layer =
      SearchLayers(false, [&](TvxLayer* Layer) { return (index = Layer->FirstIndexWith(Func, Params)) >= 0; });
  // When nothing is found the layer number is 0, not the layer count that IndexOf gives.
  return layer > 0 ? TObjIndex{index, layer} : TObjIndex{-1, 0};
}

TObjIndex TLayerModule::LastIndexWith(TFirstObjectFunc Func, void* Params) {
  std::int32_t index = -1;
  const std::int32_t layer =
      SearchLayers(true, [&](TvxLayer* Layer) { return (index = Layer->LastIndexWith(Func, Params)) >= 0; });
  return layer > 0 ? TObjIndex{index, layer} : TObjIndex{-1, 0};
}

TvxObject* TLayerModule::FirstObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) {
  TvxObject* result = nullptr;
  SearchLayers(false, [&](TvxLayer* Layer) {
    const std::int32_t found = Layer->FirstIndexIn(Area, Func, Params);
    // The layer's start index goes back to 0 after its search, found or not.
    Layer->SetStartIndex(0);
    return (result = found >= 0 ? Layer->GetItems(found) : nullptr) != nullptr;
  });
  return result;
}

TvxObject* TLayerModule::LastObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) {
  TvxObject* result = nullptr;
  SearchLayers(true, [&](TvxLayer* Layer) {
    const std::int32_t found = Layer->LastIndexIn(Area, Func, Params);
    return (result = found >= 0 ? Layer->GetItems(found) : nullptr) != nullptr;
  });
  return result;
}

void TLayerModule::AllObjectsInAny(std::span<const TLimRec> Areas, TAllObjectsProc Proc, void* Params) {
  // As AllObjects, layer by layer.
  const bool all = State.Contains(dmNeedAll);
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) {
    TvxLayer* layer = FLayers.Items(i);
    // Each layer reports the objects meeting any of Areas once, in its list order; hidden layers
    // take part only under dmNeedAll.
    if (all || layer->GetVisible()) layer->AllObjectsIn(Areas, Proc, Params);
  }
  State.Exclude(dmNeedAll);
}

// --- front and back ------------------------------------------------------------------------

std::int32_t TLayerModule::BringToFront(vx::plat::TObject* Item, bool UseZOrder) {
  if (auto* obj = dynamic_cast<TvxObject*>(Item)) return MoveObjectInLayer(obj, true, UseZOrder);
  auto* layer = dynamic_cast<TvxLayer*>(Item);
  // An object moves within its own layer, a layer moves in the layer order, and anything else
  // gives -1.
  return layer ? MoveLayer(layer, true) : -1;
}

std::int32_t TLayerModule::SendToBack(vx::plat::TObject* Item, bool UseZOrder) {
  if (auto* obj = dynamic_cast<TvxObject*>(Item)) return MoveObjectInLayer(obj, false, UseZOrder);
  auto* layer = dynamic_cast<TvxLayer*>(Item);
  return layer ? MoveLayer(layer, false) : -1;
}

std::int32_t TLayerModule::MoveObjectInLayer(TvxObject* Obj, bool ToFront, bool UseZOrder) {
  // IndexOf searches hidden layers too, so hidden objects can be moved.
  const TObjIndex where = IndexOf(Obj);
  if (where.Index < 0) return -1;
  TvxLayer* layer = LayerByNumber(where.LayerNr);
  const std::int32_t index = ToFront ? layer->BringToFront(Obj, UseZOrder) : layer->SendToBack(Obj, UseZOrder);
  InvalidateRestoreRect();
  return index;
}

std::int32_t TLayerModule::MoveLayer(TvxLayer* Layer, bool ToFront) {
  if (LayerNumber(Layer) == 0) return -1;
  // The active layer stays active under its new number.
  TvxLayer* active = ActiveLayerOrNil();
  FLayers.Remove(Layer);
  if (ToFront)
    FLayers.Add(Layer);
  else
    FLayers.Insert(0, Layer);
  UpdateVisibleMenu();
  UpdateActiveMenu();
  // Example: with B active as number 2 in A, B, C, moving A to the front gives B, C, A, and B
  // becomes active as number 1.
  if (active) SetActiveLayer(LayerNumber(active));
  Layer->Invalidate();
  // The result is a 0-based list index, one less than the layer number. For example, moving the
  // first of three layers to the front returns 2.
  return ToFront ? FLayers.Count() - 1 : 0;
}

// --- store data ------------------------------------------------------------------------------

void TLayerModule::SaveToStream(vx::plat::TStream* Stream) {
  State.Include(dmSaving);
  // The guard clears dmSaving when the method leaves, also when writing throws.
  struct SavingFlag {
    TDataModState& S;
    ~SavingFlag() { S.Exclude(dmSaving); }
  } const clearOnExit{State};
  // The store data are the counters, then the layer count and one record per saved layer.
  WriteCounters(*Stream);
  FLayers.SaveToStream(Stream);
}

// One attempt of a load reads the layer records into a layer list of its own;
// the module's list is set aside until the load has succeeded.
class TLayerModule::TLayerListReader : public TvxDataMod::TStoreDataReader {
public:
  explicit TLayerListReader(TLayerModule& Store) : FStore(Store) {}

  // The layers are read into a fresh list; the module's own layers are not touched yet.
  void ReadLists(vx::plat::TStream& Stream) override {
    FNew = std::make_unique<TLayerList>();
    FNew->LoadFromStream(&Stream, FStore.Owner(), &FStore);
  }
  void Install() override {
    FOld = std::make_unique<TLayerList>();
    // The old layers go out first, since MoveLayers needs an empty target.
    MoveLayers(FStore.FLayers, *FOld);
    MoveLayers(*FNew, FStore.FLayers);
  }
  // This works whether or not Install ran: without it only the partly read list is freed; after it
  // the new layers are deleted and the old ones return.
  void Restore() override {
    if (FOld) {
      FStore.FLayers.Clear();  // the partly connected new layers
      MoveLayers(*FOld, FStore.FLayers);
      FOld.reset();
    }
    FNew.reset();
  }
  void Finish() override {
    // The old layers' items are removed before items for the new layers are made. Active-menu
    // items are matched by caption, so doing this later would also remove new items whose names
    // equal old ones. The old layers themselves are deleted by the reset below.
    for (std::int32_t i = 0; i < FOld->Count(); ++i) FStore.RemoveMenuItem(FOld->Items(i), nullptr);
    FOld.reset();
    FStore.KeepActiveInRange();
    if (FStore.FVisibleMenu) FStore.SetVisibleMenu(FStore.FVisibleMenu);
    if (FStore.FActiveMenu) FStore.SetActiveMenu(FStore.FActiveMenu);
  }

private:
  // Hands every layer of From to To (To must be empty).
  static void MoveLayers(TLayerList& From, TLayerList& To) {
    // Capacity is reserved first. The entries are then emptied through TList::Clear, which, unlike
    // TLayerList::Clear, does not delete the layers now held by To.
    To.SetCapacity(std::max(To.Capacity(), From.Count()));
    for (std::int32_t i = 0; i < From.Count(); ++i) To.Add(From.Items(i));
    From.TList::Clear();
  }

  TLayerModule& FStore;
  std::unique_ptr<TLayerList> FNew;
  std::unique_ptr<TLayerList> FOld;
};

bool TLayerModule::LoadFromStream(vx::plat::TStream* Stream) {
  TLayerListReader reader(*this);
  return LoadStoreData(Stream, reader);
}

// --- menus ---------------------------------------------------------------------------------

void TLayerModule::SetVisibleMenu(TMenuItem* Item) {
  FVisibleMenu = Item;
  if (!Item) return;
  FreeNotification(Item);
  // One item is appended for each layer, in list order.
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) LayVisibleAddItem(FLayers.Items(i));
}

void TLayerModule::SetActiveMenu(TMenuItem* Item) {
  FActiveMenu = Item;
  if (!Item) return;
  FreeNotification(Item);
  for (std::int32_t i = 0; i < FLayers.Count(); ++i) LayActiveAddItem(FLayers.Items(i));
  // The check marks are set once all items exist.
  CheckActiveMenu();
}

void TLayerModule::LayerMenuAddItem(TvxLayer* Layer) {
  if (FVisibleMenu) LayVisibleAddItem(Layer);
  if (FActiveMenu) LayActiveAddItem(Layer);
}

void TLayerModule::LayVisibleAddItem(TvxLayer* Layer) {
  auto* item = new TMenuItem(this);
  item->SetCaption(Layer->GetName());
  item->SetChecked(Layer->GetVisible());
  // The click goes to the layer itself, so Switch toggles that layer and sets this item's check
  // mark. The module owns the item.
  item->OnClick = vx::plat::TNotifyEvent(Layer, &TvxLayer::Switch);
  FVisibleMenu->Add(item);
}

void TLayerModule::LayActiveAddItem(TvxLayer* Layer) {
  auto* item = new TMenuItem(this);
  item->SetCaption(Layer->GetName());
  item->SetGroupIndex(ActiveMenuGroup);
  item->SetRadioItem(true);
  // Every active item is a radio item of one group and reports to ActivateLayer, which finds the
  // layer by caption.
  item->OnClick = vx::plat::TNotifyEvent(this, &TLayerModule::ActivateLayer);
  FActiveMenu->Add(item);
}

bool TLayerModule::ItemBelongsTo(const TMenuItem* Item, const TvxLayer* Layer) const {
  // A visibility item switches the very layer it was made for, whatever its
  // caption says now; one made for another layer of the module is that
  // layer's, even when the names are equal.
  if (const void* target = Item->OnClick.Target()) {
    if (target == Layer) return true;
    for (std::int32_t i = 0; i < FLayers.Count(); ++i)
      if (target == FLayers.Items(i)) return false;
  }
  return CaptionNames(Item->Caption(), Layer->GetName());
}

void TLayerModule::RemoveMenuItem(TvxLayer* Layer, void* Params) {
  for (TMenuItem* menu : {FVisibleMenu, FActiveMenu}) {
    if (!menu) continue;
    // The walk goes downward, so deleting an item does not shift the items still to be visited.
    for (std::int32_t i = menu->Count() - 1; i >= 0; --i) {
      if (i >= menu->Count()) continue;
      TMenuItem* item = menu->Items(i);
      if (!ItemBelongsTo(item, Layer)) continue;
      menu->Delete(i);
      delete item;
    }
  }
}

void TLayerModule::CheckActiveMenu() {
  if (!FActiveMenu) return;
  const TvxLayer* active = ActiveLayerOrNil();
  const String name = active ? active->GetName() : String();
  // Unchecking first: checking a radio item unchecks its group.
  for (std::int32_t i = 0; i < FActiveMenu->Count(); ++i)
    if (!active || !CaptionNames(FActiveMenu->Items(i)->Caption(), name)) FActiveMenu->Items(i)->SetChecked(false);
  if (!active) return;
  for (std::int32_t i = 0; i < FActiveMenu->Count(); ++i)
    if (CaptionNames(FActiveMenu->Items(i)->Caption(), name)) FActiveMenu->Items(i)->SetChecked(true);
}

void TLayerModule::ReorderMenu(TMenuItem* Menu) {
  if (!Menu) return;
  // The walk stops at whichever runs out first, the layers or the menu items.
  for (std::int32_t i = 0; i < FLayers.Count() && i < Menu->Count(); ++i) {
    // Items already placed for earlier layers stay where they are, so layers
    // with equal names keep one item each.
    TvxLayer* layer = FLayers.Items(i);
    // Example: layers A, B and items for B, A: for layer 1 the search from position 0 finds A's
    // item at 1 and moves it to 0; for layer 2 B's item is already at 1.
    for (std::int32_t j = i; j < Menu->Count(); ++j) {
      TMenuItem* item = Menu->Items(j);
      if (!ItemBelongsTo(item, layer)) continue;
      item->SetMenuIndex(i);
      if (Menu == FVisibleMenu) item->SetChecked(layer->GetVisible());
      break;
    }
  }
}

void TLayerModule::UpdateVisibleMenu() { ReorderMenu(FVisibleMenu); }

void TLayerModule::UpdateActiveMenu() { ReorderMenu(FActiveMenu); }

}  // namespace vx
