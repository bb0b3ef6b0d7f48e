// TvxDataMod and drawing files: the load frame both stores share, saving and
// loading whole files (header, creator map, store data, host data) and the
// creator map section.
#include "store/datamod.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/controls/dialogs.h"
#include "platform/core/exceptions.h"
#include "store/progress.h"
#include "store/undo_manager.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "tools/creator.h"

namespace vx {

using vx::plat::String;
using vx::plat::TStream;

namespace {

// Restores the store's loading flag on every path, unless it was already
// set by an enclosing load (a file load around the store data).
class TLoadingFlag {
public:
  explicit TLoadingFlag(TDataModState& State) : FState(State), FWasSet(State.Contains(dmLoading)) {
    FState.Include(dmLoading);
  }
  ~TLoadingFlag() {
    if (!FWasSet) FState.Exclude(dmLoading);
  }
  TLoadingFlag(const TLoadingFlag&) = delete;
  TLoadingFlag& operator=(const TLoadingFlag&) = delete;

private:
  TDataModState& FState;
  const bool FWasSet;
};

TLimRec UnionOf(const TLimRec& A, const TLimRec& B) {
  return TLimRec{std::min(A.Xmin, B.Xmin), std::min(A.Ymin, B.Ymin), std::max(A.Xmax, B.Xmax),
                 std::max(A.Ymax, B.Ymax)};
}

// Skips the creator map section; it is read only when a load needs a map.
void SkipCreatorMap(TStream& Stream) {
  if (Stream.Remaining() < 4) vx::plat::Abort();
  const std::int32_t length = Stream.ReadValue<std::int32_t>();
  if (length < 0 || length > Stream.Remaining()) vx::plat::Abort();
  Stream.Seek(length, vx::plat::TSeekOrigin::soCurrent);
}

// Opens FileName for reading; when it cannot be opened the user may pick
// another file. Nullptr when the user cancelled.
std::unique_ptr<vx::plat::TFileStream> OpenDrawingFile(String FileName) {
  for (;;) {
    const std::string name = vx::plat::StringToUtf8(FileName);
    if (vx::plat::FileExists(name)) {
      try {
        return std::make_unique<vx::plat::TFileStream>(name, vx::plat::fmOpenRead);
      } catch (const vx::plat::EFOpenError&) {
        // unreadable: ask like for a missing file
      }
    }
    vx::plat::TOpenDialog dialog(nullptr);
    dialog.SetTitle(u"File " + FileName + u" not found");
    dialog.SetFileName(FileName);
    if (!dialog.Execute()) return nullptr;
    FileName = dialog.FileName();
  }
}

}  // namespace

// --- store data ----------------------------------------------------------------------

void TvxDataMod::WriteCounters(TStream& Stream) const {
  // The count is 16 bits: a counter number of 65535 would make 65536
  // counters, which cannot be stored; the last one is then left out.
  const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(FCounters.size(), 0xFFFF));
  Stream.WriteValue<std::uint16_t>(count);
  if (count > 0) Stream.WriteBuffer(FCounters.data(), std::int64_t{count} * 2);
}

TCounters TvxDataMod::ReadCounters(TStream& Stream) {
  std::int64_t count = 6;  // files before 3.0.4.0 hold exactly six, without a count
  if (!vxFileVersionBefore(VersionCountedCounters)) {
    if (Stream.Remaining() < 2) vx::plat::Abort();
    count = Stream.ReadValue<std::uint16_t>();
  }
  if (Stream.Remaining() < count * 2) vx::plat::Abort();
  TCounters counters(static_cast<std::size_t>(count));
  if (count > 0) Stream.ReadBuffer(counters.data(), count * 2);
  return counters;
}

bool TvxDataMod::LoadStoreData(TStream* Stream, TStoreDataReader& Reader) {
  const TLoadingFlag loading(State);
  struct MapRelease {
    TvxDataMod& Store;
    ~MapRelease() { Store.ReleaseMap(); }
  } const releaseMapAtEnd{*this};

  if (FDrawForm) ActScaleSet = FDrawForm->ScaleSetting();
  const TCounters oldCounters = FCounters;
  const TLimRec oldLimits = GetLimits();
  Invalidate();  // the current drawing's area

  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::int64_t dataStart = Stream->GetPosition();
    try {
      TCounters counters = ReadCounters(*Stream);
      Reader.ReadLists(*Stream);
      // Links resolve against the new objects, so the new lists are the
      // store's while they do.
      FCounters = std::move(counters);
      Reader.Install();
      State.Include(dmNeedAll);
      AllObjects(TAllObjectsProc(this, &TvxDataMod::ConnectObjects), nullptr);
    } catch (...) {
      // The previous drawing comes back untouched; the partly read lists
      // go with their objects.
      Reader.Restore();
      FCounters = oldCounters;
      State.Exclude(dmNeedAll);
      ReleaseMap();
      if (!PrepareMapRetry(Stream, dataStart)) return false;
      continue;
    }
    RecalcLimits();
    FRestoreRect = UnionOf(oldLimits, GetLimits());
    InvalidateRestoreRect();
    if (FDrawForm) FDrawForm->State.Include(bsNewRange);
    ForgetMouseObject(nullptr);
    MarkCase()->Clear();
    Reader.Finish();
    return true;
  }
  return false;
}

// --- files ---------------------------------------------------------------------------

void TvxDataMod::SaveCreatorMap(TStream* Stream) {
  vx::plat::TMemoryStream entries;
  if (vx::plat::TComponent* form = Owner()) {
    for (std::int32_t i = 0; i < form->ComponentCount(); ++i) {
      auto* creator = dynamic_cast<TvxCreator*>(form->Components(i));
      if (!creator) continue;
      const String& name = creator->Name();
      entries.WriteValue<std::int32_t>(static_cast<std::int32_t>(name.size()));
      if (!name.empty()) entries.WriteBuffer(name.data(), static_cast<std::int64_t>(name.size()) * 2);
      entries.WriteValue<std::int32_t>(std::int32_t{creator->GetID()});
    }
  }
  Stream->WriteValue<std::int32_t>(static_cast<std::int32_t>(entries.GetSize()));
  if (entries.GetSize() > 0) Stream->WriteBuffer(entries.Memory(), entries.GetSize());
}

void TvxDataMod::SaveToFile(const String& FileName) {
  InfoMessage(icSaving, FileName);
  struct ProgressEnd {
    ~ProgressEnd() { InfoMessage(icClear, 0); }
  } const clearProgress;
  // Written beside the target and renamed over it only when complete, so a
  // failure (disk full, no permission, the host's handler) keeps the old file.
  vx::plat::TSafeFileStream file(vx::plat::StringToUtf8(FileName));
  SetFileHeader();
  file.WriteValue(FileHeader);
  SaveCreatorMap(&file);
  SaveToStream(&file);
  FileStream(&file, false);
  file.Commit();
}

bool TvxDataMod::LoadFromFile(const String& FileName) {
  // The whole file is read at once: the drawing is held in memory anyway,
  // and the readers' checks of the bytes left cost nothing on memory.
  auto file = std::make_unique<vx::plat::TMemoryStream>();
  {
    std::unique_ptr<vx::plat::TFileStream> disk = OpenDrawingFile(FileName);
    if (!disk) return false;
    file->LoadFromStream(*disk);
  }
  struct ProgressEnd {
    ~ProgressEnd() { InfoMessage(icClear, 0); }
  } const clearProgress;
  InfoMessage(icLoading, file->GetSize());
  const TLoadingFlag loading(State);

  try {
    if (!ReadDrawingHeader(*file)) return false;  // too short to be a drawing
    if (WrongFileVersion()) return false;
    if (vxFileVersionSince(VersionCreatorMap)) SkipCreatorMap(*file);
  } catch (const vx::plat::EAbort&) {
    return false;  // a creator map longer than the file: nothing was read
  }
  if (!LoadFromStream(file.get())) return false;
  // A new drawing: the backups of the previous one must not come back.
  if (FUndoManager) FUndoManager->Clear();
  FileStream(file.get(), true);
  return true;
}

}  // namespace vx
