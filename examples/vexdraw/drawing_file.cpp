/*
 * Keeps the drawing's file name and a byte copy of the store's data taken at the last Remember;
 * Differs serialises the store again and compares the two.
 */
#include "examples/vexdraw/drawing_file.h"

#include <filesystem>

#include "platform/core/stream.h"
#include "store/datamod.h"
#include "store/file_header.h"

namespace vx::vexdraw {

using vx::plat::String;

const char16_t* const TDrawingFile::kExtension = u"vxd";
const char16_t* const TDrawingFile::kFilter = u"Vexdraw drawings (*.vxd)|*.vxd|All files (*.*)|*.*";
const char16_t* const TDrawingFile::kUntitled = u"Untitled";

String TDrawingFile::DisplayName() const {
  if (FFileName.empty()) return kUntitled;
  // Only the last path component is shown: 'plans/plan.vxd' gives 'plan.vxd'.
  const std::filesystem::path path(vx::plat::StringToUtf8(FFileName));
  return vx::plat::Utf8ToString(path.filename().string());
}

// Call this after the save or open has finished, so that the snapshot matches the file; Differs is
// false right afterwards.
void TDrawingFile::Remember(const String& FileName) {
  FFileName = FileName;
  FSaved = StoreData();
}

bool TDrawingFile::Differs() const { return StoreData() != FSaved; }

std::vector<std::uint8_t> TDrawingFile::StoreData() const {
  // Objects write their fields by the format version of FileHeader: the
  // current one, as for a file being saved.
  SetFileHeader();
  vx::plat::TMemoryStream data;
  FStore.SaveToStream(&data);
  const auto* bytes = static_cast<const std::uint8_t*>(data.Memory());
  return std::vector<std::uint8_t>(bytes, bytes + data.GetSize());
}

String DrawingTitle(const String& DisplayName, bool Modified) {
  // Adds '*' only when Modified: 'plan.vxd' becomes 'plan.vxd* - Vexdraw'.
  return DisplayName + (Modified ? u"*" : u"") + u" - Vexdraw";
}

}  // namespace vx::vexdraw
