// The editor's menu bar: File (new, open, save, save as, quit), Edit (undo,
// redo) and Layers (the layer module's "Visible" check items and "Active"
// radio items, and a new layer). Every item runs an editor command, so the
// menu, the keys and scripts do the same thing.
#pragma once

#include <cstdint>
#include <functional>

namespace vx::plat {
class TComponent;
class TMainMenu;
class TMenuItem;
}  // namespace vx::plat

namespace vx::vexdraw {

enum class TEditorCommand : std::uint8_t;  // editor_form.h

struct TEditorMenu {
  vx::plat::TMainMenu* Bar = nullptr;
  vx::plat::TMenuItem* File = nullptr;
  vx::plat::TMenuItem* Edit = nullptr;
  vx::plat::TMenuItem* Layers = nullptr;
  vx::plat::TMenuItem* Undo = nullptr;
  vx::plat::TMenuItem* Redo = nullptr;
  // The parents the layer module fills with one item per layer.
  vx::plat::TMenuItem* VisibleLayers = nullptr;
  vx::plat::TMenuItem* ActiveLayer = nullptr;
};

// Builds the menu on Owner (which owns every item); a click on an item runs
// its command through Run. The layer parents are left empty for the store.
TEditorMenu BuildEditorMenu(vx::plat::TComponent* Owner, std::function<void(TEditorCommand)> Run);

}  // namespace vx::vexdraw
