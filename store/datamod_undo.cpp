// TvxDataMod and the undo ring: backups, undo, redo and restoring moves.
#include "store/datamod.h"

#include <memory>
#include <vector>

#include "objects/vxobject.h"
#include "platform/core/exceptions.h"
#include "store/undo_manager.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"

namespace vx {

using vx::plat::TStream;

namespace {

// A move backup ends with the store's restore rectangle.
constexpr std::int64_t RestoreRectSize = sizeof(TLimRec);
static_assert(RestoreRectSize == 16);

// A live object of the store and a temporary one that read its backed-up
// record (nullptr Live: the object no longer exists).
struct TMovedObject {
  TvxObject* Live = nullptr;
  std::unique_ptr<TvxObject> Saved;
};

// Reads every object record of Records (which holds those records and
// nothing else) into temporary objects made by the box's creators. False when
// a record cannot be read: then nothing may be restored, since a record's
// length is known only to its class.
bool ReadMoveRecords(TvxDataMod& Store, TStream& Records, std::vector<TMovedObject>& Moved) {
  TCustomDrawBox* box = Store.DrawForm();
  if (!box) return false;
  try {
    while (Records.Remaining() > 0) {
      if (Records.Remaining() < 4) return false;
      const auto creatorNr = Records.ReadValue<std::int16_t>();
      const auto objectNr = Records.ReadValue<std::uint16_t>();
      Records.Seek(-2, vx::plat::TSeekOrigin::soCurrent);  // the object reads from its number on
      std::unique_ptr<TvxObject> saved(box->CreateObject(creatorNr));
      if (!saved) return false;
      saved->Persist(&Records, pstLoad);
      Moved.push_back(TMovedObject{Store.FindObject(TContype{creatorNr, objectNr, 0}), std::move(saved)});
    }
  } catch (const vx::plat::Exception&) {
    return false;
  }
  return true;
}

// Puts the objects of a move backup back where they were. All records are
// read before any object moves, so a damaged backup changes nothing (false).
bool RestoreMove(TvxDataMod& Store, TStream& Mem) {
  const std::int64_t end = Mem.GetSize() - RestoreRectSize;
  if (end < 0) return false;
  // The records alone, so that a damaged one cannot read into the rectangle.
  vx::plat::TMemoryStream records;
  if (end > 0) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end));
    Mem.SetPosition(0);
    Mem.ReadBuffer(bytes.data(), end);
    records.WriteBuffer(bytes.data(), end);
    records.SetPosition(0);
  }
  TLimRec restoreRect{};
  Mem.SetPosition(end);
  Mem.ReadBuffer(&restoreRect, RestoreRectSize);

  SetFileHeader();  // backups are always in this library's format
  if (TCustomDrawBox* box = Store.DrawForm()) ActScaleSet = box->ScaleSetting();
  std::vector<TMovedObject> moved;
  if (!ReadMoveRecords(Store, records, moved)) return false;

  // Only positions come back; objects that no longer exist are skipped.
  Store.RestoreRect() = restoreRect;
  for (TMovedObject& m : moved) {
    if (!m.Live) continue;
    Store.CheckLimits(m.Live, true);
    m.Live->Invalidate();
    m.Live->AssignPos(m.Saved.get());
    m.Live->Invalidate();
    Store.CheckLimits(m.Live, false);
  }
  Store.InvalidateRestoreRect();  // the old and the restored places
  return true;
}

// A snapshot holds store data only. It is loaded inside the frame of a
// drawing file that carries this form's own creator map, so that the second
// attempt of a failed load maps every creator to itself and ends silently,
// instead of reading the backup as a creator map or asking the user for a
// map file.
bool LoadSnapshot(TvxDataMod& Store, TUndoStream& Mem) {
  vx::plat::TMemoryStream framed;
  SetFileHeader();
  framed.WriteValue(FileHeader);
  Store.SaveCreatorMap(&framed);
  const std::int64_t dataStart = framed.GetPosition();
  if (Mem.GetSize() > 0) framed.WriteBuffer(Mem.Memory(), Mem.GetSize());
  framed.SetPosition(dataStart);
  return Store.LoadFromStream(&framed);
}

// Restores the drawing from Mem by its mode. False when it could not be
// restored: the drawing is then exactly as it was.
bool RestoreBackup(TvxDataMod& Store, TUndoStream& Mem) {
  SetFileHeader();
  Mem.SetPosition(0);
  switch (Mem.BackupMode()) {
    case bkMove:
      return RestoreMove(Store, Mem);
    case bkCreate:
    case bkUndo:
    case bkPaste:
      Store.Invalidate();  // the present drawing's area
      return LoadSnapshot(Store, Mem);
    case bkDelete:
      return LoadSnapshot(Store, Mem);
    case bkEmpty:
      return true;
  }
  return false;
}

// When the entry just above the undo target is a move backup, it could only
// put objects back, never forward: it becomes a snapshot of the present
// state, which Redo restores. The snapshot is written aside first, so that a
// failure keeps the move backup whole.
void TurnMoveBackupIntoSnapshot(TvxDataMod& Store, TUndoManager& Ring) {
  if (!Ring.LastUndoMemIsMove()) return;
  vx::plat::TMemoryStream present;
  SetFileHeader();
  Store.SaveToStream(&present);
  Ring.ChangeLastUndoMem()->LoadFromStream(present);
}

}  // namespace

void TvxDataMod::InitBackup(TBackupMode Mode) {
  if (!FUndoManager) return;
  if (OnBackup) OnBackup(this, Mode);
  FUndoManager->InitBackup(Mode);
  SetFileHeader();
}

void TvxDataMod::CloseBackup() {
  if (!FUndoManager) return;
  TUndoStream* current = FUndoManager->CurrentBackup();
  if (!current) return;
  if (current->BackupMode() == bkMove) {
    current->Seek(0, vx::plat::TSeekOrigin::soEnd);
    current->WriteValue(FRestoreRect);
  }
  FUndoManager->CloseBackup();
}

void TvxDataMod::Backup(TBackupMode Mode) {
  if (!FUndoManager) return;
  InitBackup(Mode);
  try {
    TStream* mem = FUndoManager->CurrentBackup();
    if (Mode == bkMove) {
      if (FMarkCase->Count() > 0) FMarkCase->SaveToStream(mem);
    } else if (Mode != bkEmpty) {
      SaveToStream(mem);
    }
  } catch (...) {
    // Half a backup would restore half a drawing: it never enters the ring.
    FUndoManager->DiscardBackup();
    throw;
  }
  CloseBackup();
}

TStream* TvxDataMod::GetBackupMem() { return FUndoManager ? FUndoManager->CurrentBackup() : nullptr; }

std::int32_t TvxDataMod::Undo() {
  if (!FUndoManager) return 0;
  TUndoManager& ring = *FUndoManager;
  if (ring.NeedRedoMem()) Backup(bkUndo);  // the present state, to be redone
  std::int32_t steps = 0;
  TUndoStream* mem = ring.GetNextUndoMem(steps);
  if (!mem) return steps;
  bool restored = false;
  try {
    TurnMoveBackupIntoSnapshot(*this, ring);
    restored = RestoreBackup(*this, *mem);
  } catch (...) {
    ring.CancelUndoStep();
    throw;
  }
  if (restored) return steps;
  // The drawing stayed: so does the position, and the redo snapshot with it.
  ring.CancelUndoStep();
  return ring.UndoStepsLeft();
}

std::int32_t TvxDataMod::Redo() {
  if (!FUndoManager) return 0;
  TUndoManager& ring = *FUndoManager;
  std::int32_t steps = 0;
  TUndoStream* mem = ring.GetNextRedoMem(steps);
  if (!mem) return steps;
  bool restored = false;
  try {
    restored = RestoreBackup(*this, *mem);
  } catch (...) {
    ring.CancelRedoStep();
    throw;
  }
  if (restored) return steps;
  ring.CancelRedoStep();
  return ring.RedoStepsLeft();
}

void TvxDataMod::UnMove(TStream* Mem) {
  // A damaged backup moves nothing.
  if (Mem) RestoreMove(*this, *Mem);
}

}  // namespace vx
