// Drawn menus: popup windows that list a menu item's children and track the
// mouse and keys until the user picks an item, and the bar a form shows for
// its main menu. They are windows of our own window system, so they run on
// either host: on the headless host they are composed onto the virtual
// screen and driven by injected input like any form.
//
//   TMenuItem* picked = TrackPopupMenu(*menu.Items(), TPoint{x, y});
//   if (picked) picked->Click();
#pragma once

#include <cstdint>
#include <vector>

#include "platform/controls/custom_control.h"
#include "platform/controls/menus.h"

namespace vx::plat {

// How a menu was opened: with the mouse nothing is highlighted at first;
// from the keyboard the first item is.
enum TMenuStart : std::uint8_t { msMouse, msKeyboard };

// Shows the visible children of Parent as a popup menu at screen point Pos
// (its left edge, right edge or centre there, by Alignment; kept on the
// screen) and tracks mouse and keys until an enabled item without children
// is picked (returned; the caller clicks it) or the menu is dismissed by
// Escape, a click outside or the application running out of input (nil).
// Items with children open their submenus beside them. The focus is back
// where it was when this returns. Nil at once when no child is visible.
TMenuItem* TrackPopupMenu(TMenuItem& Parent, TPoint Pos, TPopupAlignment Alignment = paLeft,
                          TMenuStart Start = msMouse);

// One open level of the menu being tracked, as tests and automation see it.
struct TOpenMenuLevel {
  HWND Window = nullptr;
  TMenuItem* Parent = nullptr;      // whose children the level lists
  std::vector<TMenuItem*> Items;    // the rows, separators included
  std::vector<TRect> ItemRects;     // the screen rectangle of each row
  int HotIndex = -1;                // the highlighted row, -1 for none
};
// The levels open now, outermost first; empty when no menu is tracked.
std::vector<TOpenMenuLevel> OpenMenuLevels();

// The strip that shows a form's main menu: the visible top-level items side
// by side. Pressing one with children drops them as a popup below it (moving
// to another item, or Left/Right, switches menus); one without children is
// clicked when released over it. The form creates and places it
// (TCustomForm::SetMenu); it never takes the focus.
class TMenuBar : public TCustomControl {
  VX_DECLARE_CLASS(TMenuBar)
public:
  explicit TMenuBar(TComponent* AOwner);
  ~TMenuBar() override;

  // The menu shown (nil: an empty bar).
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  // The height the bar needs with its font.
  int BarHeight();
  // The visible top-level items, left to right.
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Item(int Index) const;
  // The client rectangle of a visible top-level item (empty outside the range).
  TRect ItemRect(int Index);
  // The visible top-level item under a client point, or -1.
  int ItemAt(TPoint Pos);
  // The item shown pressed or dropped (-1: none).
  int HotIndex() const { return FHot; }
  // Opens the enabled top-level item whose accelerator is Key, as Alt+Key
  // does (its menu drops with the first item highlighted; an item without
  // children is clicked). False when no item has that accelerator.
  bool OpenByHotkey(char16_t Key);

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CMFontChanged(TMessage& Message) override;

private:
  // Hears the menu's changes for the bar.
  class TViewLink : public IMenuView {
  public:
    explicit TViewLink(TMenuBar& Bar) : FBar(Bar) {}
    void MenuTreeChanged() override { FBar.Rebuild(); }

  private:
    TMenuBar& FBar;
  };

  void Rebuild();
  void Layout();
  void SetHot(int Index);
  // Drops the menus from Index on until one is picked (clicked) or the
  // tracking ends.
  void Track(int Index, TMenuStart Start);

  TMainMenu* FMenu = nullptr;
  TViewLink FLink{*this};
  std::vector<TMenuItem*> FItems;
  std::vector<TRect> FRects;
  bool FLaidOut = false;
  int FLayoutHeight = 0;
  int FHot = -1;
  int FPressed = -1;  // an item without children held down
};

}  // namespace vx::plat
