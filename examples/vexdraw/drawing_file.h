// TDrawingFile: the editor's drawing as a file on disk - the file's name
// (none until the drawing was saved or opened) and whether the drawing in
// memory differs from what was last saved or opened there.
//
// "Differs" is decided exactly: the store's data (SaveToStream, as a file
// holds it after its header) is compared with the data kept at the last
// save or open. Marks, the view and hidden layers are not part of a file
// and so never count as changes; an edit that was undone again does not
// count either. The comparison costs one SaveToStream, so the editor asks
// only after input that may have changed the drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/unicode.h"

namespace vx {
class TvxDataMod;
}

namespace vx::vexdraw {

class TDrawingFile {
public:
  // The extension of the editor's drawings, and the file dialogs' filter.
  static const char16_t* const kExtension;  // "vxd"
  static const char16_t* const kFilter;     // "Vexdraw drawings (*.vxd)|*.vxd|All files (*.*)|*.*"
  // What a drawing without a file is called.
  static const char16_t* const kUntitled;   // "Untitled"

  explicit TDrawingFile(TvxDataMod& Store) : FStore(Store) {}

  // The full name of the file, empty while the drawing has none.
  const vx::plat::String& FileName() const { return FFileName; }
  // The file's name without its folder, or "Untitled".
  vx::plat::String DisplayName() const;

  // The store now holds what FileName holds (it was just saved there or
  // opened from there); an empty name: a new drawing without a file.
  void Remember(const vx::plat::String& FileName);
  // Whether the store's data differs from what was remembered.
  bool Differs() const;

private:
  std::vector<std::uint8_t> StoreData() const;

  TvxDataMod& FStore;
  vx::plat::String FFileName;
  std::vector<std::uint8_t> FSaved;
};

// The window title for a drawing: "plan.vxd - Vexdraw", with a "*" after the
// name while it has unsaved changes ("Untitled* - Vexdraw").
vx::plat::String DrawingTitle(const vx::plat::String& DisplayName, bool Modified);

}  // namespace vx::vexdraw
