// TvxDataMod and tool-number maps: the second attempt of a failed load and
// map files written from a drawing's creator map.
#include <memory>

#include "platform/controls/application.h"
#include "platform/controls/dialogs.h"
#include "platform/core/exceptions.h"
#include "platform/core/textfile.h"
#include "store/application.h"
#include "store/datamod.h"
#include "store/mapper.h"
#include "store/mapper_private.h"
#include "surface/drawbox.h"
#include "tools/creator.h"

namespace vx {

using vx::plat::String;
using vx::plat::TStream;

namespace {

enum class TSectionMap : std::uint8_t {
  Active,     // Mapper holds the drawing's own map; the stream is at the data
  NoSection,  // the stream has no usable creator map: ask for a map file
  Refused,    // a stored creator is not on the form: the load ends silently
};

// Builds the active map from the creator map section of the drawing in
// Stream, which is read from position 0 as in a file. A host may embed the
// store data elsewhere in its stream, so the data are read again from
// DataStart, under the header the load was started with, whatever the
// section's position and header were.
TSectionMap MapFromCreatorSection(vx::plat::TComponent* Owner, TStream& Stream, std::int64_t DataStart) {
  const TvxFileHeader loadedHeader = FileHeader;
  std::unique_ptr<TMapper> map;
  TSectionMap result = TSectionMap::NoSection;
  try {
    map = std::make_unique<TMapper>(Owner, &Stream);
    if (map->Valid) result = TSectionMap::Active;
  } catch (const vx::plat::EAbort&) {
    result = TSectionMap::Refused;
  } catch (const vx::plat::Exception&) {
    // a damaged section: as if there were none
  }
  FileHeader = loadedHeader;
  Stream.SetPosition(DataStart);
  if (result == TSectionMap::Active) Mapper = map.release();
  return result;
}

// The host application's version as the draw box's App shows it.
std::uint32_t CurrentAppVersion(TCustomDrawBox* Box) {
  return Box && Box->App() ? Box->App()->VersionHex() : ThisAppVersion;
}

void SetCurrentAppVersion(TCustomDrawBox* Box, std::uint32_t Value) {
  if (Box && Box->App())
    Box->App()->SetVersionHex(Value);
  else
    ThisAppVersion = Value;
}

// The program's file name without its extension (when it has one).
String ProgramNameWithoutExtension(const String& ExeName) {
  const std::size_t slash = ExeName.find_last_of(u"/\\");
  const std::size_t dot = ExeName.rfind(u'.');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return ExeName;
  return ExeName.substr(0, dot);
}

String ReleaseAndBuild(std::uint32_t Version) {
  const auto v = static_cast<std::int32_t>(Version);
  return vx::plat::IntToStr(GetVersionRelease(v)) + vx::plat::IntToStr(GetVersionBuild(v));
}

}  // namespace

bool TvxDataMod::PrepareMapRetry(TStream* Stream, std::int64_t DataStart) {
  if (!Stream) return false;
  if (vxFileVersionSince(VersionCreatorMap)) {
    switch (MapFromCreatorSection(Owner(), *Stream, DataStart)) {
      case TSectionMap::Active: return true;
      case TSectionMap::Refused: return false;
      case TSectionMap::NoSection: break;
    }
  }
  if (vx::plat::MessageDlg(u"wrong file version - load map file?", vx::plat::mtError,
                           vx::plat::TMsgDlgButtons{vx::plat::mbYes, vx::plat::mbCancel}) != vx::plat::mrYes)
    return false;
  if (!LoadMapFile()) return false;
  Stream->SetPosition(DataStart);
  return Mapper != nullptr && Mapper->Valid;
}

void TvxDataMod::ReleaseMap() {
  delete Mapper;  // its destructor clears Mapper
}

String TvxDataMod::CreateMapFile(TStream* Stream) {
  if (!Stream) return {};
  const String appName = vx::plat::Application->ExeName();
  if (!ReadDrawingHeader(*Stream) || !vxFileVersionSince(VersionCreatorMap))
    return {};  // no creator map to translate
  // All of the section is read and checked before anything is asked or written.
  const std::vector<mapfile::TStoredCreator> stored = mapfile::ReadCreatorMapSection(*Stream);
  const std::uint32_t drawingVersion = FileHeader.AppVersion;

  // Maps translate from an older version to a newer one, so the program's
  // version must differ from the drawing's.
  if (drawingVersion == CurrentAppVersion(FDrawForm)) {
    SetCurrentAppVersion(FDrawForm, CurrentAppVersion(FDrawForm) + 1);
    vx::plat::MessageDlg(
        u"Changing current version to " + GetVersionString(static_cast<std::int32_t>(CurrentAppVersion(FDrawForm))),
        vx::plat::mtConfirmation, vx::plat::TMsgDlgButtons{vx::plat::mbOK});
  }
  const std::uint32_t currentVersion = CurrentAppVersion(FDrawForm);

  vx::plat::TSaveDialog dialog(nullptr);
  dialog.SetTitle(String(mapfile::CreateTitle));
  dialog.SetDefaultExt(String(mapfile::DefaultExt));
  dialog.SetFilter(String(mapfile::Filter));
  dialog.SetFileName(ProgramNameWithoutExtension(appName) + ReleaseAndBuild(drawingVersion) + u"_" +
                     ReleaseAndBuild(currentVersion) + u".map");
  if (!dialog.Execute()) return {};
  const String fileName = dialog.FileName();

  vx::plat::TComponent* form = Owner();
  bool errors = false;
  vx::plat::TTextFile file;  // written beside the target, which it replaces only on Close
  file.Rewrite(vx::plat::StringToUtf8(fileName));
  mapfile::WriteHeaderLines(file, appName, form ? form->Name() : String(),
                            GetVersionString(static_cast<std::int32_t>(drawingVersion)),
                            GetVersionString(static_cast<std::int32_t>(currentVersion)));
  for (const mapfile::TStoredCreator& entry : stored) {
    if (TvxCreator* creator = mapfile::CreatorNamed(form, entry.Name)) {
      mapfile::WriteEntry(file, entry.Name, entry.Number, creator->GetID());
    } else {
      mapfile::WriteErrorEntry(file, entry.Name, entry.Number);
      errors = true;
    }
  }
  if (errors) mapfile::WriteErrorTrailer(file, form, GetVersionString(static_cast<std::int32_t>(currentVersion)));
  file.Close();

  if (!errors) return fileName;
  // The file is complete before the user is told to edit it.
  vx::plat::MessageDlg(u"Automatic creation of " + fileName + u" with Errors! Edit manually.", vx::plat::mtError,
                       vx::plat::TMsgDlgButtons{vx::plat::mbOK});
  return {};
}

}  // namespace vx
