// TLayerModule: the store of drawings with named layers. Layers are painted
// in list order (layer 1 at the back), can be hidden, and one of them is the
// active layer that receives new objects unless a creator names its own. The
// module can keep two menus of the host up to date: check items that show
// and hide each layer, and radio items that choose the active layer.
//
// Layers are addressed by number, 1 = the first layer of the list. A layer
// "takes part" in counts, limits, iterations and searches when it is visible,
// or when dmNeedAll is in State (which those operations then clear).
#pragma once

#include <cstdint>

#include "platform/core/events.h"
#include "platform/core/list.h"
#include "platform/core/properties.h"
#include "store/datamod.h"
#include "store/layer.h"

namespace vx::plat {
class TMenuItem;
}

namespace vx {

class TLayerModule;

// Callback of TLayerList::ForAll / ForAllBack.
using TAllLayerProc = vx::plat::TEvent<void(TvxLayer* AnyLayer, void* Params)>;

// The layers of a layer module, in painting order. It owns its layers:
// freeing the list frees every layer and so every object.
class TLayerList : public vx::plat::TList {
  VX_DECLARE_CLASS(TLayerList)
public:
  TLayerList() = default;
  ~TLayerList() override;

  // Layer Index (0-based); outside 0..Count-1 raises the list-index error.
  TvxLayer* Items(std::int32_t Index) const { return static_cast<TvxLayer*>(Get(Index)); }

  // Proc for every layer, first to last / last to first.
  void ForAll(TAllLayerProc Proc, void* Params);
  void ForAllBack(TAllLayerProc Proc, void* Params);
  // Int32 count of the layers without lsDontSave, then their layer records in order.
  void SaveToStream(vx::plat::TStream* Stream);
  // Int32 count, then that many layer records, each read into a new, unnamed
  // layer of DataMod's layer class and appended. A count the rest of the
  // stream cannot hold aborts silently before anything is made.
  void LoadFromStream(vx::plat::TStream* Stream, vx::plat::TComponent* Owner, TvxDataMod* DataMod);
  // Frees every layer and empties the list.
  void Clear() override;
};

class TLayerModule : public TvxDataMod {
  VX_DECLARE_CLASS(TLayerModule)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TLayerModule>& r);
  // No layers yet (Loaded makes the first at run time); layer 1 active.
  explicit TLayerModule(vx::plat::TComponent* AOwner);
  // Frees every layer with its objects.
  ~TLayerModule() override;
  // At run time: OnInitLayers, then "Layer_1" when the host made no layer,
  // then the active layer is activated.
  void Loaded() override;
  // Base Assign; from another layer module also Capacity, both menu
  // references, the active number, OnInitLayers and OnChangeActiveLayer.
  void Assign(const vx::plat::TPersistent* Source) override;

  // --- layers ---------------------------------------------------------------------
  // Appends a layer of the store's layer class; an empty Name becomes
  // "Layer_" + its number. The layer gets its items in both menus.
  TvxLayer* AddLayer(const vx::plat::String& Name, std::int32_t Capacity);
  // Frees Layer with its objects, unless it is the only layer or has
  // lsDontRemove. Objects elsewhere that hang on its objects go with them.
  // Removing the active layer activates layer 1; the active number otherwise
  // stays (a layer above then takes its place), but never beyond the count.
  void RemoveLayer(TvxLayer* Layer);
  std::int32_t LayerCount() const { return FLayers.Count(); }
  // Layer N (1-based); outside 1..count raises the list-index error.
  TvxLayer* LayerByNumber(std::int32_t N) const;
  // The first layer named exactly Name (case-sensitive), or nullptr.
  TvxLayer* LayerByName(const vx::plat::String& Name) const;
  // The number of the first layer named Name, -1 when none.
  std::int32_t LayerNameToNumber(const vx::plat::String& Name) const;
  // The name of layer N; outside 1..count raises the list-index error.
  vx::plat::String LayerNumberToName(std::int32_t N) const;
  // Layer's number, 0 when it is not one of the module's layers.
  std::int32_t LayerNumber(const TvxLayer* Layer) const;
  TLayerList* Layers() { return &FLayers; }

  // Makes layer N active (1 <= N <= count; other values are ignored), checks
  // its active-menu item and fires OnChangeActiveLayer.
  void SetActiveLayer(std::int32_t N);
  std::int32_t ActiveLayer() const { return FActiveLayer; }
  // Click handler of the active-layer menu: a menu item activates the layer
  // named like its caption (with or without its first "&"), a layer itself.
  void ActivateLayer(vx::plat::TObject* Sender);
  void AllLayers(TAllLayerProc Proc, void* Params) { FLayers.ForAll(Proc, Params); }
  void AllLayersBack(TAllLayerProc Proc, void* Params) { FLayers.ForAllBack(Proc, Params); }

  // --- storage interface --------------------------------------------------------------
  std::int32_t GetMaxX() override;
  std::int32_t GetminX() override;
  std::int32_t GetmaxY() override;
  std::int32_t GetminY() override;
  // (MaxCoord, MaxCoord, -MaxCoord, -MaxCoord) widened by every layer that takes part.
  TLimRec GetLimits() override;
  // Objects of the layers that take part.
  std::int32_t GetCount() override;
  // Frees every object of every layer; the layers stay. Counters restart.
  void Clear() override;
  // Every object of every layer, hidden ones included, is asked Involved.
  void CheckLinks(TInvolve Involve) override;
  void CheckLimits(TvxObject* Obj, bool Inclusive) override;
  // Object Index of layer LayerNr; out of range raises the list-index error.
  TvxObject* ObjectAt(std::int32_t Index, std::int32_t LayerNr) override;
  // (index, layer number) in any layer; (-1, layer count) when none.
  TObjIndex IndexOf(TvxObject* Obj) override;
  void AllObjects(TAllObjectsProc Proc, void* Params) override;
  void AllObjectsBack(TAllObjectsProc Proc, void* Params) override;
  TvxObject* FirstObjectWith(TFirstObjectFunc Func, void* Params) override;
  TvxObject* LastObjectWith(TFirstObjectFunc Func, void* Params) override;
  // (index, layer number) of the match, or (-1, 0).
  TObjIndex FirstIndexWith(TFirstObjectFunc Func, void* Params) override;
  TObjIndex LastIndexWith(TFirstObjectFunc Func, void* Params) override;
  TvxObject* FirstObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) override;
  TvxObject* LastObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params) override;
  void AllObjectsInAny(std::span<const TLimRec> Areas, TAllObjectsProc Proc, void* Params) override;
  void InitLimits() override;
  void RecalcLimits() override;
  // For a drawing object: to the front / back of its layer (its new index).
  // For a layer: to the front (its new list index) / back (0) of the layer
  // list, the active layer staying the same layer. -1 otherwise.
  std::int32_t BringToFront(vx::plat::TObject* Item, bool UseZOrder) override;
  std::int32_t SendToBack(vx::plat::TObject* Item, bool UseZOrder) override;
  // LayerNr 0 (or below): the active layer. Missing layers up to LayerNr are added.
  void Add(TvxObject* Obj, std::int32_t LayerNr) override;
  void Remove(TvxObject* Obj) override;
  void RemoveAll(const TObjectSet& Objects) override;
  void DeleteObjects() override;
  // No layer, or every layer (hidden ones too) without objects.
  bool Empty() override;
  // Counters, then the layers without lsDontSave.
  void SaveToStream(vx::plat::TStream* Stream) override;
  // Reads the store data into a new layer list that replaces the old one only
  // on success; the active number stays, the menus are rebuilt.
  bool LoadFromStream(vx::plat::TStream* Stream) override;

  // --- menus ------------------------------------------------------------------------
  // The parent item of the layers' visibility check items; setting it adds one
  // item per layer (earlier items of another menu stay where they are).
  vx::plat::TMenuItem* MenuVisibleLay() const { return FVisibleMenu; }
  void SetVisibleMenu(vx::plat::TMenuItem* Item);
  // The parent item of the active-layer radio items (group 9).
  vx::plat::TMenuItem* MenuActiveLay() const { return FActiveMenu; }
  void SetActiveMenu(vx::plat::TMenuItem* Item);
  // Deletes Layer's items from both menus (TAllLayerProc form).
  void RemoveMenuItem(TvxLayer* Layer, void* Params);
  // Checks exactly the active-menu items of the active layer.
  void CheckActiveMenu();
  // Orders the visibility items like the layers and sets their check marks.
  void UpdateVisibleMenu();
  // Orders the active-layer items like the layers.
  void UpdateActiveMenu();

  std::uint32_t Capacity() const { return FCapacity; }
  void SetCapacity(std::uint32_t Value) { FCapacity = Value; }

  vx::plat::TNotifyEvent OnInitLayers;
  vx::plat::TNotifyEvent OnChangeActiveLayer;

protected:
  // Forgets a menu parent that is being freed.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;

private:
  class TLayerListReader;
  // Items for one layer in each menu that is set.
  void LayerMenuAddItem(TvxLayer* Layer);
  void LayVisibleAddItem(TvxLayer* Layer);
  void LayActiveAddItem(TvxLayer* Layer);
  // Whether Item was made for Layer or, made by the host, is named like it.
  bool ItemBelongsTo(const vx::plat::TMenuItem* Item, const TvxLayer* Layer) const;
  // Puts the item of each layer at the layer's position in Menu.
  void ReorderMenu(vx::plat::TMenuItem* Menu);
  // The layer taking part in counts and iterations (visible, or dmNeedAll).
  bool TakesPart(const TvxLayer* Layer) const;
  // The layer the active number names, nullptr when there is none.
  TvxLayer* ActiveLayerOrNil() const;
  // Front or back of its own layer for an object, of the list for a layer;
  // the new index, or -1 when the item is not in the module.
  std::int32_t MoveObjectInLayer(TvxObject* Obj, bool ToFront, bool UseZOrder);
  std::int32_t MoveLayer(TvxLayer* Layer, bool ToFront);
  // Brings the active number back into 1..count after layers went.
  void KeepActiveInRange();
  // Frees the objects of other layers that hang on Layer's objects, and
  // takes Layer's objects out of the selection and the mouse.
  void ReleaseObjectsOf(TvxLayer* Layer);
  // Adds Area to the area to repaint.
  void WidenRestoreRect(const TLimRec& Area);
  // Searches layers for Search(layer, start index), which answers whether it
  // found something; the layer number of the find, 0 when none.
  template <class LayerSearch>
  std::int32_t SearchLayers(bool Backward, LayerSearch Search);
  // Capacity as a list capacity.
  std::int32_t InitialCapacity() const;

  TLayerList FLayers;
  std::uint32_t FCapacity = 100;
  vx::plat::TMenuItem* FVisibleMenu = nullptr;
  vx::plat::TMenuItem* FActiveMenu = nullptr;
  std::int32_t FActiveLayer = 1;
};

}  // namespace vx
