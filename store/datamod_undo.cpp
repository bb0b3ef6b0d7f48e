// TvxDataMod and the undo ring: backups, undo, redo and restoring moves.
#include "store/datamod.h"

#include "store/undo_manager.h"

namespace vx {

// Until the undo ring exists (it arrives with the undo support) no store has
// one, so every backup call does nothing and there is no stream to write into.
void TvxDataMod::InitBackup(TBackupMode Mode) {}

void TvxDataMod::CloseBackup() {}

void TvxDataMod::Backup(TBackupMode Mode) {}

vx::plat::TStream* TvxDataMod::GetBackupMem() { return nullptr; }

std::int32_t TvxDataMod::Undo() { return 0; }
std::int32_t TvxDataMod::Redo() { return 0; }
void TvxDataMod::UnMove(vx::plat::TStream* Mem) {}

}  // namespace vx
