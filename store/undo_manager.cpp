// TUndoStream and TUndoManager: the ring of undo backups and the position of
// Undo and Redo in it.
#include "store/undo_manager.h"

#include <algorithm>

namespace vx {

void TUndoStream::InitChangeMoveMode() {
  if (FBackupMode != bkMove) return;
  Clear();
  FBackupMode = bkCreate;
  FExMoveMode = true;
}

// Steps is clamped to 0..MaxSteps and one is added, so the capacity always fits the byte: Steps
// 300 gives 255, and Steps -3 gives 1.
TUndoManager::TUndoManager(TUndo Undo, std::int32_t Steps)
    : FUndo(Undo), FSteps(static_cast<std::uint8_t>(std::clamp(Steps, 0, MaxSteps) + 1)) {}

TUndoManager::~TUndoManager() = default;

void TUndoManager::Clear() {
  FCurrentBackup.reset();
  FBackupList.clear();
  FUndoPosition = 0;
}

void TUndoManager::InitBackup(TBackupMode Mode) { FCurrentBackup = std::make_unique<TUndoStream>(Mode); }

void TUndoManager::DiscardBackup() { FCurrentBackup.reset(); }

void TUndoManager::CloseBackup() {
  if (!FCurrentBackup) return;
  if (FUndoPosition > 0) {
    // The redo snapshot and the undone steps lead to states a new
    // operation has made unreachable.
    DropNewest(FUndoPosition + 1);
  } else if (!FBackupList.empty() && FBackupList.front()->BackupMode() == bkUndo) {
    // The redo snapshot of a state that was fully redone.
    DropNewest(1);
  }
  // The new backup becomes index 0 and the position returns to the present; the resize then cuts
  // the ring to FSteps entries, dropping the oldest ones at the end.
  FBackupList.insert(FBackupList.begin(), std::move(FCurrentBackup));
  FUndoPosition = 0;
  if (FBackupList.size() > FSteps) FBackupList.resize(FSteps);
}

void TUndoManager::DropNewest(std::int32_t N) {
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(N), FBackupList.size());
  FBackupList.erase(FBackupList.begin(), FBackupList.begin() + static_cast<std::ptrdiff_t>(n));
}

bool TUndoManager::NeedRedoMem() const {
  return !FBackupList.empty() && FUndoPosition == 0 && FBackupList.front()->BackupMode() != bkUndo;
}

TUndoStream* TUndoManager::GetNextUndoMem(std::int32_t& Steps) {
  // Undo needs an entry beyond the position. With Count 3 and position 1, it moves to 2 and
  // returns entry 2 with 0 steps left; from position 2 it returns nullptr.
  if (FUndoPosition >= Count() - 1) {
    Steps = 0;
    return nullptr;
  }
  ++FUndoPosition;
  Steps = UndoStepsLeft();
  return FBackupList[FUndoPosition].get();
}

TUndoStream* TUndoManager::GetNextRedoMem(std::int32_t& Steps) {
  TUndoStream* mem = nullptr;
  // Redo moves toward index 0, and Steps is the position after the move. From position 1 it
  // returns entry 0 with 0 redo steps left; at the present it returns nullptr with Steps 0.
  if (FUndoPosition > 0) {
    --FUndoPosition;
    mem = FBackupList[FUndoPosition].get();
  }
  Steps = FUndoPosition;
  return mem;
}

bool TUndoManager::LastUndoMemIsMove() const {
  // Entry FUndoPosition - 1 is the backup the next Redo would restore.
  return FUndoPosition > 0 && FBackupList[FUndoPosition - 1]->BackupMode() == bkMove;
}

TUndoStream* TUndoManager::ChangeLastUndoMem() {
  if (!LastUndoMemIsMove()) return nullptr;
  TUndoStream* mem = FBackupList[FUndoPosition - 1].get();
  mem->InitChangeMoveMode();
  return mem;
}

void TUndoManager::CancelUndoStep() {
  if (FUndoPosition > 0) --FUndoPosition;
}

void TUndoManager::CancelRedoStep() {
  // Bounded by Count() - 1 like GetNextUndoMem, so the position never points past the oldest
  // entry.
  if (FUndoPosition < Count() - 1) ++FUndoPosition;
}

TUndoStream* TUndoManager::Items(std::int32_t Index) const {
  return Index >= 0 && Index < Count() ? FBackupList[Index].get() : nullptr;
}

// The clamp gives 0 for an empty ring (Count 0, position 0) instead of -1.
std::int32_t TUndoManager::UndoStepsLeft() const { return std::max(Count() - FUndoPosition - 1, 0); }

}  // namespace vx
