// TUndoStream and TUndoManager: the bounded ring of undo backups a store
// keeps when UndoSteps > 0. A backup is a memory stream in the store's own
// stream format: the records of the objects about to move (bkMove) or a
// snapshot of the whole store (every other mode). The store (datamod_undo.cpp)
// decides what goes into a backup and how it is restored; the manager only
// keeps the list and the position of Undo and Redo in it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/stream.h"
#include "store/datamod.h"

namespace vx {

// One backup: a memory stream that knows what it holds.
class TUndoStream : public vx::plat::TMemoryStream {
public:
  explicit TUndoStream(TBackupMode Mode = bkEmpty) : FBackupMode(Mode) {}

  TBackupMode BackupMode() const { return FBackupMode; }
  // Set when a move backup was turned into a snapshot; nothing reads it.
  bool ExMoveMode() const { return FExMoveMode; }
  // Empties a bkMove backup so that it can take a snapshot instead: it
  // becomes bkCreate with ExMoveMode set. Other backups stay as they are.
  void InitChangeMoveMode();

private:
  TBackupMode FBackupMode;
  bool FExMoveMode = false;
};

// The ring: closed backups, newest first, at most UndoSteps + 1 of them (the
// newest may be the redo snapshot taken by the first Undo), plus the backup
// being written. It owns every stream it holds.
class TUndoManager {
public:
  // The capacity is held in a byte: larger step counts are reduced to this.
  static constexpr std::int32_t MaxSteps = 254;

  // Undo: the store's options; Steps: UndoSteps, reduced to 0..MaxSteps.
  TUndoManager(TUndo Undo, std::int32_t Steps);
  virtual ~TUndoManager();
  TUndoManager(const TUndoManager&) = delete;
  TUndoManager& operator=(const TUndoManager&) = delete;

  // Frees every backup and the one being written (a new drawing was loaded).
  void Clear();

  // Starts a new backup of Mode; an unfinished one is discarded.
  void InitBackup(TBackupMode Mode);
  // Frees the backup being written without keeping it (writing it failed).
  void DiscardBackup();
  // Puts the backup being written into the ring as its newest entry. Undone
  // steps and a fully redone redo snapshot become obsolete and are freed;
  // beyond the capacity the oldest entries go. Nothing without a backup.
  void CloseBackup();
  // The backup being written, or nullptr.
  TUndoStream* CurrentBackup() const { return FCurrentBackup.get(); }

  // Whether the first Undo must first snapshot the present state: the ring
  // is not empty, nothing is undone and the newest entry is no redo snapshot.
  bool NeedRedoMem() const;
  // One step back: the backup to restore, Steps := undo steps left after it;
  // nullptr and Steps := 0 when there is nothing to undo.
  TUndoStream* GetNextUndoMem(std::int32_t& Steps);
  // One step forward: the backup to restore, or nullptr; Steps := redo steps left.
  TUndoStream* GetNextRedoMem(std::int32_t& Steps);
  // Whether the entry just above the undo position is a move backup, which
  // cannot lead forward again and must become a snapshot (ChangeLastUndoMem).
  bool LastUndoMemIsMove() const;
  // That move backup, emptied and turned into a bkCreate snapshot for the
  // store to fill with its present state; nullptr when there is none.
  TUndoStream* ChangeLastUndoMem();
  // Takes back the last GetNextUndoMem / GetNextRedoMem after its backup
  // could not be restored, so that the position matches the drawing again.
  void CancelUndoStep();
  void CancelRedoStep();

  TUndo UndoFunction() const { return FUndo; }
  // The capacity of the ring: UndoSteps + 1.
  std::int32_t Steps() const { return FSteps; }
  std::int32_t Count() const { return static_cast<std::int32_t>(FBackupList.size()); }
  // Entry Index (0 = newest), or nullptr beyond the list.
  TUndoStream* Items(std::int32_t Index) const;
  // How many entries Undo has stepped back; 0 = at the present.
  std::int32_t UndoPosition() const { return FUndoPosition; }
  std::int32_t UndoStepsLeft() const;
  std::int32_t RedoStepsLeft() const { return FUndoPosition; }

private:
  // Frees the first N entries (the newest).
  void DropNewest(std::int32_t N);

  TUndo FUndo;
  std::uint8_t FSteps;
  std::unique_ptr<TUndoStream> FCurrentBackup;
  std::vector<std::unique_ptr<TUndoStream>> FBackupList;  // index 0 = newest
  std::uint8_t FUndoPosition = 0;
};

}  // namespace vx
