// TvxDataMod: the abstract object store of a drawing. It owns every object
// a draw box shows (through its layers), keeps the selection, hands out
// object numbers, answers searches and iterations, collects the area that
// must be repainted (FRestoreRect, logical) and resolves stored links. The
// concrete stores are TvxDataModule (one layer, store/datamodule.h) and the
// layer module (many layers).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "foundation/vxtypes.h"
#include "platform/core/events.h"
#include "platform/core/set.h"
#include "platform/core/stream.h"
#include "store/caplist.h"
#include "store/file_header.h"
#include "store/layer.h"
#include "tools/environment.h"

namespace vx {

// Where an object sits in a store: list index and 1-based layer number (0 in
// a single-list store).
struct TObjIndex {
  std::int32_t Index = 0;
  std::int32_t LayerNr = 0;
  bool operator==(const TObjIndex&) const = default;
};

enum TDataModStateItem : std::uint8_t {
  dmNeedAll,         // the next search includes hidden layers
  dmLoading,         // a load is running (the draw box refuses to close)
  dmSaving,          // a save is running (likewise)
  dmIgnoreZ,         // reserved
  dmMovingObjects,   // reserved
};
using TDataModState = vx::plat::TSet<TDataModStateItem, std::uint8_t, dmMovingObjects>;

// What an undo backup holds.
enum TBackupMode : std::uint8_t { bkEmpty, bkMove, bkCreate, bkDelete, bkUndo, bkPaste };
// Which operations are backed up for undo.
enum TUndoOptions : std::uint8_t { unMove, unCreate, unDelete, unUndo, unPaste };
using TUndo = vx::plat::TSet<TUndoOptions, std::uint8_t, unPaste>;

class TUndoManager;
class TvxCreator;

using TBackupEvent = vx::plat::TEvent<void(vx::plat::TObject* Sender, TBackupMode BackupMode)>;
using TLayerClassEvent = vx::plat::TEvent<void(TLayerClass& NewLayerClass)>;
using TFileVersionEvent = vx::plat::TEvent<void(const TvxFileHeader& Header, bool& Abort)>;
using TFileStreamEvent = vx::plat::TEvent<void(vx::plat::TStream* Stream, bool Loading)>;

class TvxDataMod : public TEnvironment {
  VX_DECLARE_CLASS(TvxDataMod)
public:
  explicit TvxDataMod(vx::plat::TComponent* AOwner);
  ~TvxDataMod() override;
  // Creates the undo manager when UndoSteps > 0 (run time only).
  void Loaded() override;
  // Copies the undo options and six handlers from another store.
  void Assign(const vx::plat::TPersistent* Source) override;

  // --- storage interface (slot order) ----------------------------------------
  virtual std::int32_t GetMaxX();
  virtual std::int32_t GetminX();
  virtual std::int32_t GetmaxY();
  virtual std::int32_t GetminY();
  virtual TLimRec GetLimits() = 0;
  virtual std::int32_t GetCount() = 0;
  // Sets every counter to 0 (their number is kept); concrete stores also free all objects.
  virtual void Clear();
  // Asks every object Involved(Involve).
  virtual void CheckLinks(TInvolve Involve) = 0;
  // Resets the limits when Obj touches (Inclusive false) or exceeds (true) them.
  virtual void CheckLimits(TvxObject* Obj, bool Inclusive) = 0;
  virtual TvxObject* ObjectAt(std::int32_t Index, std::int32_t LayerNr) = 0;
  virtual TObjIndex IndexOf(TvxObject* Obj) = 0;
  // Back to front.
  virtual void AllObjects(TAllObjectsProc Proc, void* Params) = 0;
  // Front to back.
  virtual void AllObjectsBack(TAllObjectsProc Proc, void* Params) = 0;
  virtual TvxObject* FirstObjectWith(TFirstObjectFunc Func, void* Params) = 0;
  virtual TvxObject* LastObjectWith(TFirstObjectFunc Func, void* Params) = 0;
  virtual TObjIndex FirstIndexWith(TFirstObjectFunc Func, void* Params) = 0;
  virtual TObjIndex LastIndexWith(TFirstObjectFunc Func, void* Params) = 0;
  virtual void InitLimits() = 0;
  virtual void RecalcLimits() = 0;
  virtual std::int32_t BringToFront(vx::plat::TObject* Obj, bool UseZOrder) = 0;
  virtual std::int32_t SendToBack(vx::plat::TObject* Obj, bool UseZOrder) = 0;
  virtual void Add(TvxObject* Obj, std::int32_t LayerNr) = 0;
  // Takes Obj out of its list without freeing it.
  virtual void Remove(TvxObject* Obj) = 0;
  // Takes every object of Objects out of its list in one pass per list.
  virtual void RemoveAll(const TObjectSet& Objects) = 0;
  // Deletes the selection (with the slaves that go with it).
  virtual void DeleteObjects() = 0;
  virtual bool Empty() = 0;
  // The store data without header and creator map; the version tests read
  // FileHeader, so a host embedding a drawing calls SetFileHeader first.
  virtual void SaveToStream(vx::plat::TStream* Stream) = 0;
  // True when the stream's drawing replaced the store's. False when the load
  // ended silently (unreadable data, no valid tool-number map): then the
  // drawing, counters, selection and undo ring are exactly as they were.
  virtual bool LoadFromStream(vx::plat::TStream* Stream) = 0;

  // --- searches limited to an area -------------------------------------------------
  // FirstObjectWith, LastObjectWith and AllObjects for callbacks that accept
  // or act on only objects whose outer limits meet Area (borders included),
  // as Found and CheckFrame do: the stores skip the other objects through
  // their layers' spatial indexes, with the same answers. The base class
  // walks everything.
  virtual TvxObject* FirstObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params);
  virtual TvxObject* LastObjectIn(const TLimRec& Area, TFirstObjectFunc Func, void* Params);
  void AllObjectsIn(const TLimRec& Area, TAllObjectsProc Proc, void* Params) {
    AllObjectsInAny(std::span<const TLimRec>(&Area, 1), Proc, Params);
  }
  // AllObjectsIn for the objects meeting any of Areas (the rectangles of an
  // update region), each visited once, in drawing order.
  virtual void AllObjectsInAny(std::span<const TLimRec> Areas, TAllObjectsProc Proc, void* Params);

  // --- files ----------------------------------------------------------------------------
  // Writes header, creator map, store data and the host's data to a
  // temporary file beside FileName and renames it over FileName only when
  // all of it was written; any failure leaves an existing file untouched and
  // raises the error.
  void SaveToFile(const vx::plat::String& FileName);
  // Reads a drawing file; false when nothing was loaded (the user cancelled
  // the dialog for a missing file, the host refused the header, the data
  // could not be read): the store is then unchanged.
  bool LoadFromFile(const vx::plat::String& FileName);
  // The creator map section: Int32 byte length, then (name, creator number)
  // of every creator on the store's form, in component order.
  void SaveCreatorMap(vx::plat::TStream* Stream);
  // Writes a tool-number map file that translates the creator map section of
  // the drawing in Stream to the creators of this store's form; returns the
  // map file's name when every creator was found, else the empty string.
  vx::plat::String CreateMapFile(vx::plat::TStream* Stream);

  // --- extent -------------------------------------------------------------------
  std::int32_t GetWidth() { return GetMaxX() - GetminX(); }
  std::int32_t GetHeight() { return GetmaxY() - GetminY(); }
  TCoordPnt GetExtent() { return TCoordPnt{GetWidth(), GetHeight()}; }
  bool CompareLimits(const TLimRec& L);
  // Whether the restore rectangle reaches beyond the limits on any side.
  bool RangeChanged();

  // --- repaint area ----------------------------------------------------------------
  void InitRestoreRect();
  // Objects widen this in their Invalidate; InvalidateRestoreRect flushes it.
  TLimRec& RestoreRect() { return FRestoreRect; }
  // Asks the draw box to repaint the collected area, then empties it.
  void InvalidateRestoreRect();
  // Repaints the whole drawing.
  void Invalidate();

  // --- object numbers -------------------------------------------------------------
  // Grows the counters to include Nr, increments counter Nr (wrapping) and returns it.
  std::uint16_t IncCounter(std::uint16_t Nr);
  std::uint16_t DecCounter(std::uint16_t Nr);
  TCounters& Counters() { return FCounters; }

  // --- selection ------------------------------------------------------------------
  // Adds Obj to the selection (fires OnSelectObject); nullptr re-flags the selection.
  void Select(TvxObject* Obj);
  // Removes Obj (nullptr: all) from the selection and repaints.
  void UnSelect(TvxObject* Obj);
  void UnmarkAll() { UnSelect(nullptr); }
  // Selects and marks Obj (nullptr: every selected object) and repaints.
  void Mark(TvxObject* Obj);
  TCapList* MarkCase() const { return FMarkCase.get(); }

  // --- searches and links --------------------------------------------------------
  // Callback for CheckLinks: Obj->Involved(*(TInvolve*)Params).
  void AnyLink(TvxObject* Obj, void* Params);
  // The object with a stored link's (creator number, object number), on all
  // layers, through the active tool-number map; nullptr when none.
  TvxObject* FindObject(const TContype& Link);
  // Search callback: Obj has the creator number and object number of *(TContype*)Params.
  bool ObjectFromID(TvxObject* Obj, void* Params);
  void InitStartIndex() { FStartIndex = TObjIndex{}; }
  TObjIndex& StartIndex() { return FStartIndex; }

  // --- deletion ----------------------------------------------------------------------
  // Backup (when unDelete), OnDeleteObjects, selection cleared.
  void DoDeleteObjects();
  // Removes Obj from its list and the selection and frees it.
  void Erase(TvxObject* Obj);
  // Erase for many objects at once, in time linear in the store's size;
  // they are freed in the order given.
  void EraseAll(const std::vector<TvxObject*>& Objects);

  // Frees the objects made by Creator, with the slaves and connectors that
  // hang on them (every one, also in hidden layers), and renews the limits.
  // A creator calls it while it is being destroyed and still whole, since
  // objects read their creator as they go.
  void FreeObjectsOf(const vx::plat::TComponent* Creator);

  // --- loading hooks -----------------------------------------------------------------
  // The class every new layer is made from: TvxLayer unless OnLayerSetClass replaces it.
  TLayerClass LayerSetClass();
  // Whether OnCheckFileVersion rejects the header just read (FileHeader).
  bool WrongFileVersion();
  // Lets the host read or write its own data right after the store's (OnFileStream).
  void FileStream(vx::plat::TStream* Stream, bool Loading);
  // Callback after a load: resolves Obj's stored links (pstConnect).
  void ConnectObjects(TvxObject* Obj, void* Params);

  // --- undo (without an undo manager every call does nothing and
  //     GetBackupMem is nullptr) ---------------------------------------------------------
  void InitBackup(TBackupMode Mode);
  void CloseBackup();
  // A complete backup of Mode: the selection (bkMove) or the whole store.
  void Backup(TBackupMode Mode);
  vx::plat::TStream* GetBackupMem();
  // One step back / forward; the number of steps left in that direction.
  std::int32_t Undo();
  std::int32_t Redo();
  // Puts the objects of a move backup back where they were.
  void UnMove(vx::plat::TStream* Mem);
  TUndoManager* UndoManager() const { return FUndoManager.get(); }

  TUndo UndoFunction() const { return FUndo; }
  void SetUndoFunction(TUndo Value);
  std::int32_t UndoSteps() const { return FUndoSteps; }
  void SetUndoSteps(std::int32_t Value) { FUndoSteps = Value; }

  TBackupEvent OnBackup;
  vx::plat::TNotifyEvent OnDeleteObjects;
  TObjectEvent OnSelectObject;
  TObjectEvent OnUnselectObject;
  TObjectEvent OnMarkObject;
  TLayerClassEvent OnLayerSetClass;
  TFileVersionEvent OnCheckFileVersion;
  TFileStreamEvent OnFileStream;

  TDataModState State;

protected:
  // Frees the objects of a component that leaves the form and was their
  // creator (with their slaves), since no object can live without its creator.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;
  // The draw box forgets Obj as the object under the mouse (nullptr: whatever it holds).
  void ForgetMouseObject(const TvxObject* Obj);
  // The deletion of the selection both stores share: slaves of selected
  // objects join it, each selected object is asked CanDelete, slaves and
  // masters that a staying object needs stay; when anything is left,
  // DoDeleteObjects, then FreeDeleted frees the flagged objects of every
  // list, then the area is repainted.
  void DeleteSelection(const std::function<void()>& FreeDeleted);
  // Visits every object, hidden layers included, without the limit
  // rebuilding that an AllObjects pass may do.
  void ForEveryObject(const std::function<void(TvxObject*)>& Visit);
  // What a concrete store reads in one attempt of a load, and how it swaps
  // the result in and out. LoadStoreData runs the attempts.
  class TStoreDataReader {
  public:
    virtual ~TStoreDataReader() = default;
    // Reads the object lists that follow the counters into new lists of its
    // own, leaving the store untouched; throws on any failure.
    virtual void ReadLists(vx::plat::TStream& Stream) = 0;
    // Makes the new lists the store's, so that links resolve against them.
    virtual void Install() = 0;
    // After a failure: the previous lists come back, the new ones are freed.
    virtual void Restore() = 0;
    // After success: the previous lists are freed.
    virtual void Finish() = 0;
  };
  // The load frame both stores share: counters and lists are read (twice at
  // most: the second attempt through a tool-number map), links resolved,
  // limits renewed, the selection cleared; on failure everything stays.
  bool LoadStoreData(vx::plat::TStream* Stream, TStoreDataReader& Reader);
  // The counters of the store data: a UInt16 count (exactly six before
  // format 3.0.4.0) and the values; a count beyond the stream aborts silently.
  static TCounters ReadCounters(vx::plat::TStream& Stream);
  // The counters as the store data begin: a UInt16 count and the values.
  void WriteCounters(vx::plat::TStream& Stream) const;
  // Readies the second attempt of a failed load, which reads the store data
  // again from DataStart through a tool-number map; false ends the load.
  bool PrepareMapRetry(vx::plat::TStream* Stream, std::int64_t DataStart);
  // Frees the active tool-number map when a load ends.
  void ReleaseMap();

  TCounters FCounters;
  TLimRec FRestoreRect;

private:
  // After the deletion flags are set: slaves flagged while their master was
  // selected stay (unselected) when that master stays.
  void KeepSlavesOfSurvivors();
  // Masters flagged for deletion that a staying object follows stay too
  // (unselected); true when one was kept.
  bool KeepMastersOfSurvivors();

  std::unique_ptr<TCapList> FMarkCase;
  TObjIndex FStartIndex;
  TUndo FUndo;
  std::int32_t FUndoSteps = 0;
  std::unique_ptr<TUndoManager> FUndoManager;
};

}  // namespace vx
