/*
 * Builds the editor's menu bar in code. BuildEditorMenu creates a TMainMenu on Owner, adds the
 * File, Edit and Layers headings under its root item, and adds command items whose click handlers
 * pass a fixed TEditorCommand to Run. The items the form needs later are returned in a
 * TEditorMenu.
 */
#include "examples/vexdraw/editor_menu.h"

#include <utility>

#include "examples/vexdraw/editor_form.h"
#include "platform/controls/menus.h"

namespace vx::vexdraw {

namespace {

using vx::plat::TMenuItem;

// The item is created on Owner and appended to Parent, so items appear in the order of the calls
// below.
TMenuItem* AddItem(vx::plat::TComponent* Owner, TMenuItem* Parent, const char16_t* Caption) {
  auto* item = new TMenuItem(Owner);
  item->SetCaption(Caption);
  Parent->Add(item);
  return item;
}

}  // namespace

TEditorMenu BuildEditorMenu(vx::plat::TComponent* Owner, std::function<void(TEditorCommand)> Run) {
  TEditorMenu menu;
  menu.Bar = new vx::plat::TMainMenu(Owner);
  menu.Bar->SetName(u"MainMenu");
  TMenuItem* root = menu.Bar->Items();
  const auto command = [&](TMenuItem* Parent, const char16_t* Caption, TEditorCommand Command) {
    TMenuItem* item = AddItem(Owner, Parent, Caption);
    // Run and Command are captured by value because the click comes long after BuildEditorMenu has
    // returned and its locals are gone.
    item->OnClick = vx::plat::TNotifyEvent([Run, Command](vx::plat::TObject*) { Run(Command); });
    return item;
  };

  menu.File = AddItem(Owner, root, u"&File");
  command(menu.File, u"&New", TEditorCommand::New);
  command(menu.File, u"&Open...", TEditorCommand::Open);
  command(menu.File, u"&Save", TEditorCommand::Save);
  command(menu.File, u"Save &As...", TEditorCommand::SaveAs);
  AddItem(Owner, menu.File, u"-");
  command(menu.File, u"&Quit", TEditorCommand::Quit);

  menu.Edit = AddItem(Owner, root, u"&Edit");
  menu.Undo = command(menu.Edit, u"&Undo", TEditorCommand::Undo);
  menu.Redo = command(menu.Edit, u"&Redo", TEditorCommand::Redo);

  menu.Layers = AddItem(Owner, root, u"&Layers");
  menu.VisibleLayers = AddItem(Owner, menu.Layers, u"&Visible");
  menu.ActiveLayer = AddItem(Owner, menu.Layers, u"&Active");
  AddItem(Owner, menu.Layers, u"-");
  command(menu.Layers, u"&New layer", TEditorCommand::NewLayer);
  return menu;
}

}  // namespace vx::vexdraw
