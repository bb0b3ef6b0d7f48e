// Drawn menus: the popup levels, the tracking loop that runs them, and the
// menu bar of a form.
#include "platform/controls/menu_window.h"

#include <algorithm>
#include <memory>

#include "platform/controls/application.h"
#include "platform/controls/screen.h"
#include "platform/controls/ui_paint.h"
#include "platform/gdi/dc_guards.h"

namespace vx::plat {

VX_DEFINE_CLASS(TMenuBar, TCustomControl)

namespace {

// --- measures and drawing ------------------------------------------------------------

constexpr int kFrame = 3;            // the raised edge of a popup and a pixel of air
constexpr int kCheckColumn = 20;     // check marks and radio bullets
constexpr int kArrowColumn = 16;     // the submenu arrow
constexpr int kTextGap = 12;         // between a caption and the arrow column
constexpr int kSeparatorHeight = 9;
constexpr int kMinPopupWidth = 80;
constexpr int kBarItemPad = 7;       // either side of a bar caption
constexpr int kBarLeft = 2;

std::vector<TMenuItem*> VisibleChildren(const TMenuItem& Parent) {
  std::vector<TMenuItem*> out;
  for (std::int32_t i = 0; i < Parent.Count(); ++i)
    if (TMenuItem* item = Parent.Items(i); item->Visible()) out.push_back(item);
  return out;
}

bool HasVisibleChildren(const TMenuItem& Item) {
  for (std::int32_t i = 0; i < Item.Count(); ++i)
    if (Item.Items(i)->Visible()) return true;
  return false;
}

// Whether choosing the item does something: enabled and not a separator.
bool CanChoose(const TMenuItem* Item) { return Item && !Item->IsLine() && Item->Enabled(); }

char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Text measures in a font, taken on a memory context so that no window
// needs to exist yet.
class TTextMeasure {
public:
  explicit TTextMeasure(const TFont& Font) : FDC(CreateCompatibleDC(nullptr)) {
    if (FDC) SelectObject(FDC, Font.GetHandle());
  }
  ~TTextMeasure() {
    if (FDC) DeleteDC(FDC);
  }
  TTextMeasure(const TTextMeasure&) = delete;
  TTextMeasure& operator=(const TTextMeasure&) = delete;

  int Width(const String& Text) const {
    SIZE size{};
    if (FDC && !Text.empty()) GetTextExtentPoint32W(FDC, Text.c_str(), static_cast<int>(Text.size()), &size);
    return size.cx;
  }
  int Height() const {
    TEXTMETRICW tm;
    return FDC && GetTextMetricsW(FDC, &tm) ? tm.tmHeight : 16;
  }

private:
  HDC FDC;
};

// Draws a caption without its "&" marks, vertically centred in R, with the
// accelerator character underlined.
void DrawMenuCaption(HDC DC, const TFont& Font, const String& Caption, const TRect& R, TColor Color) {
  const String text = StripHotkey(Caption);
  if (text.empty()) return;
  SavedDC saved(DC);
  SelectObject(DC, Font.GetHandle());
  SetTextColor(DC, ColorToRGB(Color));
  SetBkMode(DC, TRANSPARENT);
  TEXTMETRICW tm;
  if (!GetTextMetricsW(DC, &tm)) return;
  const int top = R.Top + (R.Height() - tm.tmHeight) / 2;
  TextOutW(DC, R.Left, top, text.c_str(), static_cast<int>(text.size()));
  const int index = HotkeyIndex(Caption);
  if (index < 0 || index >= static_cast<int>(text.size())) return;
  SIZE before{}, mark{};
  if (index > 0) GetTextExtentPoint32W(DC, text.c_str(), index, &before);
  GetTextExtentPoint32W(DC, text.c_str() + index, 1, &mark);
  const int underline = top + tm.tmAscent + 1;
  ui::FillSolid(DC, TRect{R.Left + before.cx, underline, R.Left + before.cx + mark.cx, underline + 1}, Color);
}

// The classic check mark, seven pixels wide, centred at (CX, CY).
void DrawCheckMark(HDC DC, int CX, int CY, TColor Color) {
  static constexpr int kColumnTops[] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) {
    const int x = CX - 3 + i, y = CY - 3 + kColumnTops[i];
    ui::FillSolid(DC, TRect{x, y, x + 1, y + 3}, Color);
  }
}

// A round bullet six pixels across, centred at (CX, CY).
void DrawRadioBullet(HDC DC, int CX, int CY, TColor Color) {
  static constexpr int kRowHalfWidths[] = {1, 2, 3, 3, 2, 1};
  for (int i = 0; i < 6; ++i) {
    const int y = CY - 3 + i;
    ui::FillSolid(DC, TRect{CX - kRowHalfWidths[i], y, CX + kRowHalfWidths[i], y + 1}, Color);
  }
}

// A small solid triangle pointing right, centred at (CX, CY).
void DrawSubmenuArrow(HDC DC, int CX, int CY, TColor Color) {
  for (int i = 0; i < 4; ++i) {
    const int half = 3 - i;
    ui::FillSolid(DC, TRect{CX - 2 + i, CY - half, CX - 1 + i, CY + half + 1}, Color);
  }
}

bool Inside(const TRect& R, TPoint P) { return P.x >= R.Left && P.x < R.Right && P.y >= R.Top && P.y < R.Bottom; }

TRect Offset(const TRect& R, TPoint By) { return TRect{R.Left + By.x, R.Top + By.y, R.Right + By.x, R.Bottom + By.y}; }

// --- one popup level ------------------------------------------------------------------

class TMenuTracker;

// A borderless top-level window listing the visible children of one item.
// It never handles input itself: the tracker gets the mouse (the first
// level holds the capture) and the keys (it holds the focus).
class TMenuLevel : public TCustomControl {
public:
  TMenuLevel(TMenuTracker& Tracker, TMenuItem& Parent);

  TMenuItem* ParentItem() const { return FParentItem; }
  const std::vector<TMenuItem*>& Rows() const { return FRows; }
  TMenuItem* Row(int Index) const {
    return Index >= 0 && Index < static_cast<int>(FRows.size()) ? FRows[static_cast<std::size_t>(Index)] : nullptr;
  }
  int Hot() const { return FHot; }
  void SetHot(int Index) {
    if (Index == FHot) return;
    FHot = Index;
    Invalidate();
  }
  // The row under a screen point (separators included), or -1.
  int RowAt(TPoint Screen) const {
    const TPoint p{Screen.x - FLeft, Screen.y - FTop};
    for (int i = 0; i < static_cast<int>(FRows.size()); ++i)
      if (Inside(RowRect(i), p)) return i;
    return -1;
  }
  bool Contains(TPoint Screen) const { return Inside(TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}, Screen); }
  TRect RowRect(int Index) const {
    return TRect{kFrame, FRowTops[static_cast<std::size_t>(Index)], FWidth - kFrame,
                 FRowTops[static_cast<std::size_t>(Index) + 1]};
  }
  TRect RowScreenRect(int Index) const { return Offset(RowRect(Index), TPoint{FLeft, FTop}); }
  TRect ScreenRect() const { return TRect{FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  // The next row from From in Step's direction (wrapping) that is not a
  // separator; -1 when there is none. From -1 starts before the first row.
  int NextRow(int From, int Step) const {
    const int n = static_cast<int>(FRows.size());
    if (n == 0) return -1;
    int i = From < 0 ? (Step > 0 ? -1 : n) : From;
    for (int tries = 0; tries < n; ++tries) {
      i = ((i + Step) % n + n) % n;
      if (FRows[static_cast<std::size_t>(i)] && !FRows[static_cast<std::size_t>(i)]->IsLine()) return i;
    }
    return -1;
  }
  // The first enabled row whose accelerator is Key (any case), or -1.
  int RowOfHotkey(char16_t Key) const {
    Key = UpperAscii(Key);
    for (int i = 0; i < static_cast<int>(FRows.size()); ++i)
      if (CanChoose(FRows[static_cast<std::size_t>(i)]) && GetHotkey(FRows[static_cast<std::size_t>(i)]->Caption()) == Key)
        return i;
    return -1;
  }

  // Places the level with its left edge, right edge or centre at Pos (by
  // Alignment) and its top there; one that does not fit below goes above
  // FlipBottom; always on the screen.
  void PlaceAt(TPoint Pos, TPopupAlignment Alignment, int FlipBottom) {
    int x = Alignment == paLeft ? Pos.x : Alignment == paRight ? Pos.x - FWidth : Pos.x - FWidth / 2;
    int y = Pos.y;
    if (y + FHeight > Screen->Height() && FlipBottom - FHeight >= 0) y = FlipBottom - FHeight;
    SetBounds(ClampX(x), ClampY(y), FWidth, FHeight);
  }
  // Places the level to the right of a parent level's row, or to its left
  // when the screen ends first.
  void PlaceBeside(const TRect& ParentWindow, const TRect& ParentRow) {
    int x = ParentWindow.Right - kFrame;
    if (x + FWidth > Screen->Width()) x = ParentWindow.Left - FWidth + kFrame;
    SetBounds(ClampX(x), ClampY(ParentRow.Top - kFrame), FWidth, FHeight);
  }
  // Shows the window without taking the activation from anyone.
  void ShowQuietly() {
    HandleNeeded();  // while still invisible: creating a visible top level would activate it
    FVisible = true;
    ShowWindow(Handle(), SW_SHOWNA);
  }

protected:
  bool IsTopLevel() const override { return true; }
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_CLIPSIBLINGS;
    Params.ExStyle = WS_EX_TOPMOST;
    Params.WndParent = nullptr;
    Params.WindowClass.style = 0;  // a quick second press is a press, not a double click
    Params.X = FLeft;
    Params.Y = FTop;
  }
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void Measure();
  int ClampX(int x) const { return std::max(0, std::min(x, Screen->Width() - FWidth)); }
  int ClampY(int y) const { return std::max(0, std::min(y, Screen->Height() - FHeight)); }

  TMenuTracker& FTracker;
  TMenuItem* FParentItem;
  std::vector<TMenuItem*> FRows;
  std::vector<int> FRowTops;  // client y of each row, then the bottom of the last
  int FHot = -1;
};

// --- the tracking loop -------------------------------------------------------------------

// How a tracking session ended.
struct TTrackResult {
  TMenuItem* Chosen = nullptr;      // picked (not clicked yet)
  int SwitchTo = -1;                // the bar item whose menu drops next
  TMenuStart SwitchStart = msMouse;
};

// Runs the open levels of one menu until an item is picked, the menu is
// dismissed or (for a menu dropped from a bar) another bar item is wanted.
class TMenuTracker {
public:
  TMenuTracker(TMenuBar* Bar, int BarIndex) : FBar(Bar), FBarIndex(BarIndex) {}
  TMenuTracker(const TMenuTracker&) = delete;
  TMenuTracker& operator=(const TMenuTracker&) = delete;

  TTrackResult Run(TMenuItem& Parent, TPoint Pos, TPopupAlignment Alignment, int FlipBottom, TMenuStart Start);

  // Input the first level received (Screen: the cursor in screen pixels).
  void Mouse(std::uint32_t Msg, TPoint Screen);
  void Key(std::uint16_t Key);
  void Char(char16_t Ch);
  // The capture or the focus went to another window (nil: nowhere).
  void InputLost(HWND To) {
    if (FState == TState::Running && !IsOwnWindow(To)) FState = TState::Cancelled;
  }
  // An item a level shows is being freed.
  void ItemFreed(const TComponent* Item) {
    if (Item == FChosen) FChosen = nullptr;  // also while the session winds down
    if (FState == TState::Running) FState = TState::Cancelled;
  }
  std::vector<TOpenMenuLevel> Describe() const;

  // The innermost session running now, or nil.
  static TMenuTracker*& Current() {
    static TMenuTracker* current = nullptr;
    return current;
  }

private:
  enum class TState : std::uint8_t { Running, Picked, Cancelled, Switching };

  bool IsOwnWindow(HWND Window) const {
    if (!Window) return false;
    return std::any_of(FLevels.begin(), FLevels.end(),
                       [&](TMenuLevel* l) { return l->HandleAllocated() && l->Handle() == Window; });
  }
  int Deepest() const { return static_cast<int>(FLevels.size()) - 1; }
  int LevelAt(TPoint Screen) const {
    for (int i = Deepest(); i >= 0; --i)
      if (FLevels[static_cast<std::size_t>(i)]->Contains(Screen)) return i;
    return -1;
  }
  TMenuLevel& Level(int Index) const { return *FLevels[static_cast<std::size_t>(Index)]; }
  // Closes every level deeper than Keep.
  void CloseAbove(int Keep) {
    while (Deepest() > Keep) {
      TMenuLevel* level = FLevels.back();
      FLevels.pop_back();
      Free(level);
    }
  }
  void OpenSubmenu(int LevelIndex, int Row, TMenuStart Start);
  void Hover(int LevelIndex, int Row);
  void Choose(int LevelIndex, int Row, TMenuStart Start);
  // A bar item whose menu can drop: enabled with visible children.
  bool CanDrop(int BarIndex) const;
  // The next droppable bar item in Step's direction (wrapping), or -1.
  int NextBarItem(int Step) const;
  void SwitchTo(int BarIndex, TMenuStart Start) {
    FSwitchTo = BarIndex;
    FSwitchStart = Start;
    FState = TState::Switching;
  }
  void CloseAll();

  TMenuBar* FBar;
  int FBarIndex;
  std::vector<TMenuLevel*> FLevels;  // outermost first
  TState FState = TState::Running;
  TMenuItem* FChosen = nullptr;
  int FSwitchTo = -1;
  TMenuStart FSwitchStart = msMouse;
  bool FArmed = false;  // a release picks only after a press or a move in the menu
  TPoint FStartCursor;
};

TMenuLevel::TMenuLevel(TMenuTracker& Tracker, TMenuItem& Parent)
    : TCustomControl(nullptr), FTracker(Tracker), FParentItem(&Parent), FRows(VisibleChildren(Parent)) {
  FVisible = false;
  FColor = clMenu;
  FParentColor = false;
  FControlStyle = TControlStyle{csOpaque};
  FreeNotification(&Parent);
  for (TMenuItem* item : FRows) FreeNotification(item);
  Measure();
}

void TMenuLevel::Measure() {
  const TTextMeasure measure(Font());
  const int rowHeight = std::max(measure.Height() + 6, 18);
  int textWidth = 0;
  FRowTops.assign(1, kFrame);
  for (const TMenuItem* item : FRows) {
    textWidth = std::max(textWidth, measure.Width(StripHotkey(item->Caption())));
    FRowTops.push_back(FRowTops.back() + (item->IsLine() ? kSeparatorHeight : rowHeight));
  }
  FWidth = std::max(kMinPopupWidth, 2 * kFrame + kCheckColumn + textWidth + kTextGap + kArrowColumn);
  FHeight = FRowTops.back() + kFrame;
}

void TMenuLevel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
      FTracker.Mouse(Message.Msg, ClientToScreen(TWMMouse(Message).Pos));
      Message.Result = 0;
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      FTracker.Key(TWMKey(Message).CharCode);
      Message.Result = 0;
      return;
    case WM_CHAR:
    case WM_SYSCHAR:
      FTracker.Char(static_cast<char16_t>(Message.WParam));
      Message.Result = 0;
      return;
    case WM_GETDLGCODE:
      // Return and Escape are the menu's, not a form's dialog keys.
      Message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_CAPTURECHANGED: FTracker.InputLost(reinterpret_cast<HWND>(Message.LParam)); break;
    case WM_KILLFOCUS: FTracker.InputLost(reinterpret_cast<HWND>(Message.WParam)); break;
    case WM_ACTIVATE:
      if (Message.WParam == 0) FTracker.InputLost(reinterpret_cast<HWND>(Message.LParam));
      break;
    default: break;
  }
  TCustomControl::WndProc(Message);
}

void TMenuLevel::Paint() {
  const HDC dc = Canvas().GetHandle();
  const TRect client{0, 0, FWidth, FHeight};
  ui::FillSolid(dc, client, clMenu);
  ui::ButtonEdge(dc, client, ui::bvRaised);
  for (int i = 0; i < static_cast<int>(FRows.size()); ++i) {
    const TMenuItem* item = FRows[static_cast<std::size_t>(i)];
    if (!item) continue;
    const TRect row = RowRect(i);
    if (item->IsLine()) {
      const int mid = (row.Top + row.Bottom) / 2;
      ui::FillSolid(dc, TRect{row.Left + 1, mid - 1, row.Right - 1, mid}, clBtnShadow);
      ui::FillSolid(dc, TRect{row.Left + 1, mid, row.Right - 1, mid + 1}, clBtnHighlight);
      continue;
    }
    const bool hot = i == FHot;
    if (hot) ui::FillSolid(dc, row, clHighlight);
    const TColor ink = !item->Enabled() ? clGrayText : hot ? clHighlightText : clMenuText;
    const int midY = (row.Top + row.Bottom) / 2;
    const int checkX = row.Left + kCheckColumn / 2;
    if (item->Checked()) {
      if (item->RadioItem())
        DrawRadioBullet(dc, checkX, midY, ink);
      else
        DrawCheckMark(dc, checkX, midY, ink);
    }
    DrawMenuCaption(dc, Font(), item->Caption(),
                    TRect{row.Left + kCheckColumn, row.Top, row.Right - kArrowColumn, row.Bottom}, ink);
    if (HasVisibleChildren(*item)) DrawSubmenuArrow(dc, row.Right - kArrowColumn / 2, midY, ink);
  }
}

void TMenuLevel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  bool shown = AComponent == FParentItem;
  if (shown) FParentItem = nullptr;
  for (TMenuItem*& row : FRows)
    if (row == AComponent) {
      row = nullptr;
      shown = true;
    }
  if (shown) FTracker.ItemFreed(AComponent);
}

TTrackResult TMenuTracker::Run(TMenuItem& Parent, TPoint Pos, TPopupAlignment Alignment, int FlipBottom,
                               TMenuStart Start) {
  if (!HasVisibleChildren(Parent)) return {};
  POINT cursor;
  GetCursorPos(&cursor);
  FStartCursor = cursor;
  {
    // Whatever happens, the focus returns to where it was, then the windows
    // go (they keep watching the picked item until then) and the capture
    // with them.
    struct TSession {
      TMenuTracker& Tracker;
      TMenuTracker* Outer = Current();
      HWND Focus = GetFocus();
      HWND Active = GetActiveWindow();
      ~TSession() {
        if (Tracker.FState == TState::Running) Tracker.FState = TState::Cancelled;
        if (Focus && IsWindow(Focus))
          SetFocus(Focus);
        else if (Active && IsWindow(Active))
          SetActiveWindow(Active);
        Tracker.CloseAll();
        Current() = Outer;
      }
    } session{*this};
    Current() = this;

    auto* first = new TMenuLevel(*this, Parent);
    FLevels.push_back(first);
    first->PlaceAt(Pos, Alignment, FlipBottom);
    first->ShowQuietly();
    SetFocus(first->Handle());
    SetCapture(first->Handle());
    if (Start == msKeyboard) first->SetHot(first->NextRow(-1, 1));

    while (FState == TState::Running) {
      Application->HandleMessage();
      if (FState == TState::Running && (Application->Terminated() || Application->Starved()))
        FState = TState::Cancelled;
    }
  }
  TTrackResult result;
  if (FState == TState::Picked) result.Chosen = FChosen;
  if (FState == TState::Switching) {
    result.SwitchTo = FSwitchTo;
    result.SwitchStart = FSwitchStart;
  }
  return result;
}

void TMenuTracker::CloseAll() {
  if (!FLevels.empty() && FLevels.front()->HandleAllocated() && GetCapture() == FLevels.front()->Handle())
    ReleaseCapture();
  CloseAbove(-1);
}

void TMenuTracker::Mouse(std::uint32_t Msg, TPoint Screen) {
  if (FState != TState::Running) return;
  const bool press = Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDOWN ||
                     Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONDBLCLK;
  const bool release = Msg == WM_LBUTTONUP || Msg == WM_RBUTTONUP || Msg == WM_MBUTTONUP;
  // The release of the press that opened the menu must not pick what lies
  // under the cursor; a release after a press or a move in the menu does.
  if (press || (Msg == WM_MOUSEMOVE && Screen != FStartCursor)) FArmed = true;
  const int levelIndex = LevelAt(Screen);
  if (levelIndex >= 0) {
    const int row = Level(levelIndex).RowAt(Screen);
    if (release) {
      if (FArmed && row >= 0) Choose(levelIndex, row, msMouse);
    } else {
      Hover(levelIndex, row);
    }
    return;
  }
  const int barItem = FBar ? FBar->ItemAt(FBar->ScreenToClient(Screen)) : -1;
  const bool otherBarMenu = barItem >= 0 && barItem != FBarIndex && CanDrop(barItem);
  if (Msg == WM_MOUSEMOVE) {
    if (otherBarMenu)
      SwitchTo(barItem, msMouse);
    else
      FLevels.back()->SetHot(-1);
  } else if (press) {
    // A press outside dismisses the menu (a press on its own bar item too).
    if (otherBarMenu)
      SwitchTo(barItem, msMouse);
    else
      FState = TState::Cancelled;
  }
}

void TMenuTracker::Hover(int LevelIndex, int Row) {
  TMenuLevel& level = Level(LevelIndex);
  TMenuItem* item = level.Row(Row);
  if (!item || item->IsLine()) {
    // Over the frame or a separator: an open submenu stays.
    if (LevelIndex == Deepest()) level.SetHot(-1);
    return;
  }
  level.SetHot(Row);
  if (LevelIndex < Deepest() && Level(LevelIndex + 1).ParentItem() == item) return;
  CloseAbove(LevelIndex);
  if (item->Enabled() && HasVisibleChildren(*item)) OpenSubmenu(LevelIndex, Row, msMouse);
}

void TMenuTracker::OpenSubmenu(int LevelIndex, int Row, TMenuStart Start) {
  TMenuLevel& parent = Level(LevelIndex);
  TMenuItem* item = parent.Row(Row);
  if (!item) return;
  CloseAbove(LevelIndex);
  auto* level = new TMenuLevel(*this, *item);
  FLevels.push_back(level);
  level->PlaceBeside(parent.ScreenRect(), parent.RowScreenRect(Row));
  level->ShowQuietly();
  if (Start == msKeyboard) level->SetHot(level->NextRow(-1, 1));
}

void TMenuTracker::Choose(int LevelIndex, int Row, TMenuStart Start) {
  TMenuLevel& level = Level(LevelIndex);
  TMenuItem* item = level.Row(Row);
  if (!item || item->IsLine()) return;
  level.SetHot(Row);
  if (!item->Enabled()) return;  // greyed: the menu stays open
  if (HasVisibleChildren(*item)) {
    const bool open = LevelIndex < Deepest() && Level(LevelIndex + 1).ParentItem() == item;
    if (!open)
      OpenSubmenu(LevelIndex, Row, Start);
    else if (Start == msKeyboard && Level(LevelIndex + 1).Hot() < 0)
      Level(LevelIndex + 1).SetHot(Level(LevelIndex + 1).NextRow(-1, 1));
    return;
  }
  FChosen = item;
  FState = TState::Picked;
}

void TMenuTracker::Key(std::uint16_t Key) {
  if (FState != TState::Running) return;
  const int deepest = Deepest();
  TMenuLevel& level = Level(deepest);
  switch (Key) {
    case VK_DOWN: level.SetHot(level.NextRow(level.Hot(), 1)); break;
    case VK_UP: level.SetHot(level.NextRow(level.Hot(), -1)); break;
    case VK_RIGHT: {
      const TMenuItem* item = level.Row(level.Hot());
      if (item && item->Enabled() && HasVisibleChildren(*item))
        Choose(deepest, level.Hot(), msKeyboard);
      else if (const int next = NextBarItem(1); next >= 0)
        SwitchTo(next, msKeyboard);
      break;
    }
    case VK_LEFT:
      if (deepest > 0)
        CloseAbove(deepest - 1);
      else if (const int previous = NextBarItem(-1); previous >= 0)
        SwitchTo(previous, msKeyboard);
      break;
    case VK_RETURN:
      if (level.Hot() >= 0) Choose(deepest, level.Hot(), msKeyboard);
      break;
    case VK_ESCAPE:
      if (deepest > 0)
        CloseAbove(deepest - 1);
      else
        FState = TState::Cancelled;
      break;
    default: break;
  }
}

void TMenuTracker::Char(char16_t Ch) {
  if (FState != TState::Running) return;
  const int deepest = Deepest();
  if (const int row = Level(deepest).RowOfHotkey(Ch); row >= 0) Choose(deepest, row, msKeyboard);
}

bool TMenuTracker::CanDrop(int BarIndex) const {
  const TMenuItem* item = FBar ? FBar->Item(BarIndex) : nullptr;
  return item && item->Enabled() && HasVisibleChildren(*item);
}

int TMenuTracker::NextBarItem(int Step) const {
  if (!FBar || FBarIndex < 0) return -1;
  const int n = FBar->ItemCount();
  for (int i = 1; i < n; ++i) {
    const int candidate = ((FBarIndex + Step * i) % n + n) % n;
    if (CanDrop(candidate)) return candidate;
  }
  return -1;
}

std::vector<TOpenMenuLevel> TMenuTracker::Describe() const {
  std::vector<TOpenMenuLevel> out;
  for (TMenuLevel* level : FLevels) {
    TOpenMenuLevel info;
    info.Window = level->HandleAllocated() ? level->Handle() : nullptr;
    info.Parent = level->ParentItem();
    info.Items = level->Rows();
    for (int i = 0; i < static_cast<int>(info.Items.size()); ++i) info.ItemRects.push_back(level->RowScreenRect(i));
    info.HotIndex = level->Hot();
    out.push_back(std::move(info));
  }
  return out;
}

}  // namespace

// --- the public calls ----------------------------------------------------------------------

TMenuItem* TrackPopupMenu(TMenuItem& Parent, TPoint Pos, TPopupAlignment Alignment, TMenuStart Start) {
  TMenuTracker tracker(nullptr, -1);
  return tracker.Run(Parent, Pos, Alignment, Pos.y, Start).Chosen;
}

std::vector<TOpenMenuLevel> OpenMenuLevels() {
  const TMenuTracker* tracker = TMenuTracker::Current();
  return tracker ? tracker->Describe() : std::vector<TOpenMenuLevel>{};
}

// --- the menu bar ------------------------------------------------------------------------------

TMenuBar::TMenuBar(TComponent* AOwner) : TCustomControl(AOwner) {
  // No capture and no clicks of its own: pressing an item runs its menu.
  FControlStyle = TControlStyle{csOpaque};
  FColor = clMenu;
  FParentColor = false;
  FHeight = BarHeight();
}

TMenuBar::~TMenuBar() { SetMenu(nullptr); }

void TMenuBar::SetMenu(TMainMenu* Value) {
  if (Value == FMenu) return;
  if (FMenu) {
    FMenu->RemoveView(&FLink);
    RemoveFreeNotification(FMenu);
  }
  FMenu = Value;
  if (FMenu) {
    FMenu->AddView(&FLink);
    FreeNotification(FMenu);
  }
  Rebuild();
}

void TMenuBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMenu) {
    FMenu = nullptr;  // it is being freed: no view to remove
    Rebuild();
  }
}

void TMenuBar::Rebuild() {
  FItems = FMenu ? VisibleChildren(*FMenu->Items()) : std::vector<TMenuItem*>{};
  FLaidOut = false;
  if (FHot >= ItemCount()) FHot = -1;
  if (FPressed >= ItemCount()) FPressed = -1;
  Invalidate();
}

void TMenuBar::CMFontChanged(TMessage& Message) {
  TCustomControl::CMFontChanged(Message);
  FLaidOut = false;
  // The form places the bar; a new height moves what lies below it.
  if (FParent) FParent->Realign();
}

int TMenuBar::BarHeight() { return TTextMeasure(Font()).Height() + 8; }

TMenuItem* TMenuBar::Item(int Index) const {
  return Index >= 0 && Index < ItemCount() ? FItems[static_cast<std::size_t>(Index)] : nullptr;
}

void TMenuBar::Layout() {
  if (FLaidOut && FLayoutHeight == FHeight) return;
  const TTextMeasure measure(Font());
  FRects.clear();
  int x = kBarLeft;
  for (const TMenuItem* item : FItems) {
    const int width = measure.Width(StripHotkey(item->Caption())) + 2 * kBarItemPad;
    FRects.push_back(TRect{x, 1, x + width, std::max(2, FHeight - 2)});
    x += width;
  }
  FLaidOut = true;
  FLayoutHeight = FHeight;
}

TRect TMenuBar::ItemRect(int Index) {
  Layout();
  return Index >= 0 && Index < static_cast<int>(FRects.size()) ? FRects[static_cast<std::size_t>(Index)] : TRect{};
}

int TMenuBar::ItemAt(TPoint Pos) {
  Layout();
  for (int i = 0; i < static_cast<int>(FRects.size()); ++i)
    if (Inside(FRects[static_cast<std::size_t>(i)], Pos)) return i;
  return -1;
}

void TMenuBar::SetHot(int Index) {
  if (Index == FHot) return;
  FHot = Index;
  Invalidate();
}

void TMenuBar::Paint() {
  Layout();
  const HDC dc = Canvas().GetHandle();
  const TRect r = ClientRect();
  ui::FillSolid(dc, r, clMenu);
  ui::FillSolid(dc, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, clBtnShadow);
  for (int i = 0; i < ItemCount(); ++i) {
    const TMenuItem* item = FItems[static_cast<std::size_t>(i)];
    const TRect box = FRects[static_cast<std::size_t>(i)];
    const bool hot = i == FHot || i == FPressed;
    if (hot) ui::FillSolid(dc, box, clHighlight);
    const TColor ink = !item->Enabled() ? clGrayText : hot ? clHighlightText : clMenuText;
    DrawMenuCaption(dc, Font(), item->Caption(), TRect{box.Left + kBarItemPad, box.Top, box.Right, box.Bottom}, ink);
  }
}

void TMenuBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int index = ItemAt(TPoint{X, Y});
  const TMenuItem* item = Item(index);
  if (!item || !item->Enabled()) return;
  if (HasVisibleChildren(*item)) {
    Track(index, msMouse);
    return;
  }
  // An item without children is clicked when released over it.
  FPressed = index;
  SetCapture(Handle());
  Invalidate();
}

void TMenuBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || FPressed < 0) return;
  const int pressed = FPressed;
  FPressed = -1;
  if (GetCapture() == Handle()) ReleaseCapture();
  Invalidate();
  if (ItemAt(TPoint{X, Y}) == pressed) Item(pressed)->Click();
}

bool TMenuBar::OpenByHotkey(char16_t Key) {
  Key = UpperAscii(Key);
  for (int i = 0; i < ItemCount(); ++i) {
    TMenuItem* item = FItems[static_cast<std::size_t>(i)];
    if (!item->Enabled() || GetHotkey(item->Caption()) != Key) continue;
    if (HasVisibleChildren(*item))
      Track(i, msKeyboard);
    else
      item->Click();
    return true;
  }
  return false;
}

void TMenuBar::Track(int Index, TMenuStart Start) {
  TMenuItem* chosen = nullptr;
  while (Index >= 0 && !chosen) {
    TMenuItem* item = Item(Index);
    if (!item) break;
    SetHot(Index);
    Update();
    const TRect box = ItemRect(Index);
    const TPoint below = ClientToScreen(TPoint{box.Left, box.Bottom});
    const TPoint above = ClientToScreen(TPoint{box.Left, box.Top});
    TMenuTracker tracker(this, Index);
    const TTrackResult result = tracker.Run(*item, below, paLeft, above.y, Start);
    chosen = result.Chosen;
    Index = result.SwitchTo;
    Start = result.SwitchStart;
  }
  SetHot(-1);
  // Last: the click may free the form and the bar with it.
  if (chosen) chosen->Click();
}

}  // namespace vx::plat
