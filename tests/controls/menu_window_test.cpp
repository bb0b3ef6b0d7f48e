// Drawn menus on the headless host: a popup shows where it was asked and is
// driven by injected mouse and keys (pick, dismiss, disabled items,
// keyboard, accelerators, submenus), and a form's main menu shows as a bar
// whose items drop their menus and run the picked item's click.
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/dialog_script.h"
#include "platform/controls/menu_window.h"
#include "platform/controls/menus.h"
#include "tests/controls/controls_test_support.h"

namespace vx::plat::testing {
namespace {

// Integer halves round toward zero, so a rect {100, 120, 181, 201} gives (140, 160); the point
// lands inside the rect as long as it is at least one pixel wide and tall.
TPoint Centre(const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The item is created with no owner and handed to `parent`, which lists children in the order they
// were added; the fixture's indexes rely on that order.
TMenuItem* AddItem(TMenuItem* parent, const char16_t* caption) {
  auto* item = NewComponent<TMenuItem>(nullptr);
  item->SetCaption(caption);
  parent->Add(item);
  return item;
}

// Runs one step each time the loop would wait for input; when none is left
// the loop gives up, which ends an open menu unpicked.
class Steps {
public:
  // The idle script captures `this`, so a Steps object has to stay where it was built for as long
  // as it is installed. Each time the loop waits, the script runs the next step and returns true;
  // once the steps are used up it returns false.
  Steps(THeadlessHost& host, std::vector<std::function<void()>> steps) : FHost(host), FSteps(std::move(steps)) {
    FHost.SetIdleScript([this] {
      if (FNext >= FSteps.size()) return false;
      FSteps[FNext++]();
      return true;
    });
  }
  // Clearing the script keeps a loop that starts after this object is gone from calling into its
  // vector; each test builds its Steps inside the scope it checks.
  ~Steps() { FHost.SetIdleScript(nullptr); }
  // The number of steps run so far, which shows how many times the loop waited while the menu was
  // open.
  std::size_t Run() const { return FNext; }

private:
  THeadlessHost& FHost;
  std::vector<std::function<void()>> FSteps;
  std::size_t FNext = 0;
};

// The levels open now; fails the test when there are not `count` of them.
std::vector<TOpenMenuLevel> Levels(std::size_t count) {
  // The levels come back even when the count is wrong, so callers check the size before indexing
  // or use `at`.
  auto levels = OpenMenuLevels();
  EXPECT_EQ(levels.size(), count);
  return levels;
}

// How many screen pixels in r lie within `tolerance` of a colour on every channel.
int CountNear(THeadlessHost& host, const TRect& r, TColor color, int tolerance = 40) {
  // A COLORREF holds one channel in each of its low three bytes, and the shifts 0, 8 and 16
  // compare them one at a time. With `want` 0x000000 and a tolerance of 10, a pixel 0x080808
  // counts and 0x0C0000 does not. The Right and Bottom edges are excluded.
  const COLORREF want = ColorToRGB(color);
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const COLORREF got = ColorToRGB(host.ScreenPixel(x, y));
      bool near = true;
      for (int shift : {0, 8, 16})
        near = near && std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) <= tolerance;
      n += near;
    }
  return n;
}

// A popup menu "&Open", "&Save", "-", "E&xit" whose clicks are counted.
class PopupTest : public HeadlessTest {
protected:
  // Resetting the dialog script before turning on ShowForms starts each test from a known script.
  // Every item, the separator included, records its sender when clicked.
  void SetUp() override {
    HeadlessTest::SetUp();
    DialogScript().Reset();
    DialogScript().SetShowForms(true);  // nothing answers alone: the menu is drawn
    Popup = NewComponent<TPopupMenu>(&Owner);
    // The "-" caption sits at index 2, so Exit is Item(3) and the keyboard cases count past it.
    for (const char16_t* caption : {u"&Open", u"&Save", u"-", u"E&xit"}) {
      TMenuItem* item = AddItem(Popup->Items(), caption);
      item->OnClick = [this](TObject* sender) { Clicked.push_back(static_cast<TMenuItem*>(sender)); };
    }
  }
  // The reset here keeps ShowForms from carrying over into other tests.
  void TearDown() override {
    DialogScript().Reset();
    HeadlessTest::TearDown();
  }
  // The index counts the separator like any other item.
  TMenuItem* Item(int index) const { return Popup->Items()->Items(index); }

  TComponent Owner{nullptr};
  TPopupMenu* Popup = nullptr;
  std::vector<TMenuItem*> Clicked;
};

// The single step runs while the popup waits for input. It reads the window rect, samples the
// pixels, then clicks the second item.
TEST_F(PopupTest, ShowsAtThePointAndAClickOnTheSecondItemPicksAndClicksIt) {
  const TColor desktop = Host.ScreenPixel(0, 0);
  TRect shown;
  bool drawn = false;
  Steps steps(Host, {[&] {
    const auto levels = Levels(1);
    ASSERT_EQ(levels.size(), 1u);
    RECT r;
    GetWindowRect(levels[0].Window, &r);
    shown = r;
    // The centre and a pixel just inside the bottom-left corner must differ from the desktop.
    // (Right, Bottom) must still show the desktop because a rect excludes its right and bottom
    // edges.
    drawn = Host.ScreenPixel(Centre(shown).x, Centre(shown).y) != desktop &&
            Host.ScreenPixel(shown.Left + 1, shown.Bottom - 2) != desktop &&
            Host.ScreenPixel(shown.Right, shown.Bottom) == desktop;
    EXPECT_EQ(levels[0].Items.size(), 4u);
    Host.Click(mbLeft, Centre(levels[0].ItemRects[1]));
  }});
  // Popup returns only after the menu loop ends, so everything the step recorded can be checked
  // below.
  Popup->Popup(100, 120);
  EXPECT_EQ(shown.Left, 100);
  EXPECT_EQ(shown.Top, 120);
  EXPECT_GT(shown.Width(), 40);
  EXPECT_GT(shown.Height(), 40);
  EXPECT_TRUE(drawn) << "the popup's pixels differ from the desktop inside its rectangle only";
  EXPECT_EQ(Clicked, std::vector<TMenuItem*>{Item(1)});
  // No level is open once the pick returns. The window's pixels are checked only after
  // RunUntilIdle has let the screen repaint.
  EXPECT_TRUE(OpenMenuLevels().empty());
  Host.RunUntilIdle();
  EXPECT_EQ(Host.ScreenPixel(Centre(shown).x, Centre(shown).y), desktop) << "the window is gone";
}

// The step records the window rect and escapes without picking. The paLeft case at (1020, 760) is
// placed near the screen's far corner, so only the bounds checks apply to it.
TEST_F(PopupTest, AlignmentPlacesTheRightEdgeOrTheCentreAtThePointAndTheScreenKeepsIt) {
  struct Case {
    TPopupAlignment Alignment;
    TPoint At;
    const char* What;
  };
  const Case cases[] = {{paRight, {400, 300}, "right edge at x"},
                        {paCenter, {400, 300}, "centre at x"},
                        {paLeft, {1020, 760}, "pushed back onto the screen"}};
  for (const Case& c : cases) {
    Popup->SetAlignment(c.Alignment);
    TRect r;
    // A fresh Steps per case is destroyed at the end of each iteration, which clears the idle
    // script before the next case installs its own.
    Steps steps(Host, {[&] {
      const auto levels = Levels(1);
      // Returning here leaves the menu open with no further steps, so the loop gives up and the
      // case ends unpicked; Levels has already failed the test.
      if (levels.empty()) return;
      RECT wr;
      GetWindowRect(levels[0].Window, &wr);
      r = wr;
      Host.TypeKey(VK_ESCAPE);
    }});
    Popup->Popup(c.At.x, c.At.y);
    SCOPED_TRACE(c.What);
    if (c.Alignment == paRight) {
      EXPECT_EQ(r.Right, c.At.x);
    } else if (c.Alignment == paCenter) {
      // A tolerance of 1 allows for integer halving when the width is odd.
      EXPECT_LE(std::abs((r.Left + r.Right) / 2 - c.At.x), 1);
    }
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Right, Host.ScreenSize().cx);
    EXPECT_LE(r.Bottom, Host.ScreenSize().cy);
    EXPECT_FALSE(r.IsEmpty());
  }
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(PopupTest, EscapeAClickOutsideOrNoMoreInputDismissWithoutAPick) {
  struct Case {
    const char* What;
    std::function<void()> Gesture;  // nil: no input at all
  };
  const Case cases[] = {
      {"escape", [&] { Host.TypeKey(VK_ESCAPE); }},
      {"click outside", [&] { Host.Click(mbLeft, TPoint{20, 20}); }},
      {"right click outside", [&] { Host.Click(mbRight, TPoint{700, 600}); }},
      {"no input", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::function<void()>> script;
    // For "no input" the script is empty, so the very first wait finds no step and the menu ends
    // unpicked.
    if (c.Gesture) script.push_back(c.Gesture);
    Steps steps(Host, script);
    // TrackPopupMenu returns the picked item, or nullptr when the menu is dismissed.
    EXPECT_EQ(TrackPopupMenu(*Popup->Items(), TPoint{200, 200}), nullptr) << c.What;
    EXPECT_TRUE(OpenMenuLevels().empty()) << c.What;
  }
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(PopupTest, ReleasingThePressThatOpenedTheMenuPicksNothing) {
  // A right press opens the menu a little above and left of the cursor; the
  // release lands on the first item and must not pick it.
  const TPoint cursor{300, 300};
  // The press is delivered and processed before the menu opens, so the button is still down when
  // TrackPopupMenu starts.
  Host.PressButton(mbRight, cursor);
  Host.RunUntilIdle();
  bool onFirstItem = false;
  int levelsAfterRelease = -1;
  Steps steps(Host, {[&] {
                       const TRect first = Levels(1).at(0).ItemRects.at(0);
                       // A half-open test that matches how rects exclude their right and bottom
                       // edges.
                       onFirstItem = cursor.x >= first.Left && cursor.x < first.Right && cursor.y >= first.Top &&
                                     cursor.y < first.Bottom;
                       Host.ReleaseButton(mbRight, cursor);
                     },
                     [&] {
                       // This second step runs only if the loop waited again after the release,
                       // which means the menu stayed open.
                       levelsAfterRelease = static_cast<int>(OpenMenuLevels().size());
                       Host.TypeKey(VK_ESCAPE);
                     }});
  // Opening at the cursor minus 10 on each axis puts the cursor inside the first item.
  EXPECT_EQ(TrackPopupMenu(*Popup->Items(), TPoint{cursor.x - 10, cursor.y - 10}), nullptr);
  EXPECT_TRUE(onFirstItem);
  EXPECT_EQ(levelsAfterRelease, 1) << "still open after the release";
}

TEST_F(PopupTest, DisabledItemCannotBeChosenByMouseKeysOrAccelerator) {
  Item(1)->SetEnabled(false);
  int stillOpen = 0;
  // Each call adds one when exactly one level is open at that moment.
  auto countOpen = [&] { stillOpen += OpenMenuLevels().size() == 1; };
  // The first step clicks the disabled Save. Each later step runs only because the menu is still
  // waiting, so the counts come to 4 steps and 3 observations of an open menu.
  Steps steps(Host, {[&] { Host.Click(mbLeft, Centre(Levels(1).at(0).ItemRects.at(1))); },
                     [&] {
                       countOpen();
                       Host.TypeKey('S', u's');
                     },
                     [&] {
                       countOpen();
                       Host.TypeKey(VK_DOWN);  // from Save (the click highlighted it) to Exit
                       Host.TypeKey(VK_UP);    // back to Save: greyed but reachable
                       Host.TypeKey(VK_RETURN);
                     },
                     [&] {
                       countOpen();
                       // A highlight still on row 1 shows that Return on the greyed Save neither
                       // picked it nor moved the highlight.
                       EXPECT_EQ(Levels(1).at(0).HotIndex, 1);
                       Host.TypeKey(VK_ESCAPE);
                     }});
  EXPECT_EQ(TrackPopupMenu(*Popup->Items(), TPoint{200, 200}), nullptr);
  EXPECT_EQ(steps.Run(), 4u);
  EXPECT_EQ(stillOpen, 3);
  EXPECT_TRUE(Clicked.empty());
}

TEST_F(PopupTest, KeysMoveOverSeparatorsAndPick) {
  struct Case {
    std::vector<std::uint16_t> Keys;
    char16_t Typed;  // an accelerator typed after the keys (0: none)
    int Expected;    // the item picked
  };
  // Three Downs go Open (0), Save (1), then past the separator at 2 to Exit (3). Up from no
  // highlight lands on the last item.
  const Case cases[] = {
      {{VK_DOWN, VK_RETURN}, 0, 0},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, 0, 1},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 0, 3},  // the separator is skipped
      {{VK_UP, VK_RETURN}, 0, 3},                      // up from nothing: the last
      {{VK_UP, VK_DOWN, VK_RETURN}, 0, 0},             // down from the last wraps
      {{}, u's', 1},
      {{}, u'X', 3},
  };
  for (const Case& c : cases) {
    Steps steps(Host, {[&] {
      for (std::uint16_t key : c.Keys) Host.TypeKey(key);
      // The typed letter matches the underlined character without regard to case: 's' picks &Save
      // and 'X' picks E&xit.
      if (c.Typed) Host.TypeText(String(1, c.Typed));
    }});
    EXPECT_EQ(TrackPopupMenu(*Popup->Items(), TPoint{200, 200}), Item(c.Expected)) << "case picking " << c.Expected;
  }
  EXPECT_TRUE(Clicked.empty()) << "TrackPopupMenu leaves the click to its caller";
}

TEST_F(PopupTest, SubmenuOpensBesideItsItemAndItsItemsArePicked) {
  TMenuItem* more = AddItem(Popup->Items(), u"&More");
  TMenuItem* first = AddItem(more, u"&First");
  TMenuItem* second = AddItem(more, u"S&econd");
  // More is appended after the four fixture items, the separator included, so its row is 4.
  const int moreRow = 4;
  TRect parentWindow, childWindow;
  int moreTop = 0;
  // Hovering More opens its submenu. The second step then expects two levels and clicks the
  // submenu's second item.
  Steps mouse(Host, {[&] { Host.MoveMouse(Centre(Levels(1).at(0).ItemRects.at(moreRow))); },
                     [&] {
                       const auto levels = Levels(2);
                       // Leaving without a pick lets the loop end the menu, so the comparison with
                       // `second` below fails as well.
                       if (levels.size() != 2) return;
                       EXPECT_EQ(levels[1].Parent, more);
                       EXPECT_EQ(levels[0].HotIndex, moreRow);
                       RECT a, b;
                       GetWindowRect(levels[0].Window, &a);
                       GetWindowRect(levels[1].Window, &b);
                       parentWindow = a;
                       childWindow = b;
                       moreTop = levels[0].ItemRects[moreRow].Top;
                       Host.Click(mbLeft, Centre(levels[1].ItemRects[1]));
                     }});
  EXPECT_EQ(TrackPopupMenu(*Popup->Items(), TPoint{100, 100}), second);
  // The 4-pixel slack allows the levels' borders to touch or overlap slightly.
  EXPECT_GE(childWindow.Left, parentWindow.Right - 4) << "to the right of its parent level";
  EXPECT_NEAR(childWindow.Top, moreTop, 4) << "level with its item";

  // The keyboard: Right opens the submenu with its first item highlighted,
  // Left closes it again, Return picks.
  std::vector<std::size_t> depths;
  Steps keys(Host, {[&] {
                      // Up from no highlight reaches the last item, which is More.
                      Host.TypeKey(VK_UP);  // More, the last item
                      Host.TypeKey(VK_RIGHT);
                    },
                    [&] {
                      depths.push_back(OpenMenuLevels().size());
                      Host.TypeKey(VK_LEFT);
                    },
                    [&] {
                      depths.push_back(OpenMenuLevels().size());
                      Host.TypeKey(VK_RIGHT);
                      Host.TypeKey(VK_RETURN);
                    }});
  EXPECT_EQ(TrackPopupMenu(*Popup->Items(), TPoint{100, 100}), first);
  // Right opens a second level and Left closes it again. The next Right opens it with First
  // highlighted, so Return picks First.
  EXPECT_EQ(depths, (std::vector<std::size_t>{2, 1}));
}

TEST_F(PopupTest, FreeingAShownItemEndsTheMenuUnpicked) {
  // Freeing a shown item must end the loop at once; the second step fails the test only if the
  // loop waits again.
  Steps steps(Host, {[&] { Free(Item(0)); }, [&] { ADD_FAILURE() << "the menu should have ended"; }});
  EXPECT_EQ(TrackPopupMenu(*Popup->Items(), TPoint{200, 200}), nullptr);
  EXPECT_TRUE(OpenMenuLevels().empty());
}

TEST_F(PopupTest, ChecksBulletsArrowsAndGreyedCaptionsAreDrawn) {
  Item(0)->SetChecked(true);
  Item(1)->SetRadioItem(true);
  Item(1)->SetChecked(true);
  Item(3)->SetEnabled(false);
  TMenuItem* more = AddItem(Popup->Items(), u"More");
  AddItem(more, u"Inner");
  AddItem(Popup->Items(), u"Plain");
  struct Row {
    int Index;
    bool Mark;   // ink in the square at the row's left end
    bool Arrow;  // ink in the square at its right end
    TColor Ink;  // the caption's colour
  };
  // Row 2 is the separator and is skipped. Exit (3) is disabled and greyed, More (4) has a child
  // and so draws an arrow, and Plain (5) has neither a mark nor an arrow.
  const Row rows[] = {{0, true, false, clMenuText}, {1, true, false, clMenuText}, {3, false, false, clGrayText},
                      {4, false, true, clMenuText}, {5, false, false, clMenuText}};
  std::vector<TRect> rects;
  int checkInk = 0, bulletInk = 0;
  Steps steps(Host, {[&] {
    const auto levels = Levels(1);
    if (levels.empty()) return;
    rects = levels[0].ItemRects;
    for (const Row& row : rows) {
      const TRect r = rects[static_cast<std::size_t>(row.Index)];
      // Each end square is taken to be 16 pixels wide, and the caption test covers what lies
      // between them.
      const int side = 16;  // the ends of a row hold the mark and the arrow
      const TRect left{r.Left, r.Top, r.Left + side, r.Bottom};
      const TRect right{r.Right - side, r.Top, r.Right, r.Bottom};
      const TRect caption{r.Left + side, r.Top, r.Right - side, r.Bottom};
      // Mark and arrow ink must sit within 10 of clMenuText. The caption check below uses a looser
      // 60 and asks for more than 3 matching pixels.
      const int mark = CountNear(Host, left, clMenuText, 10);
      EXPECT_EQ(mark > 0, row.Mark) << "row " << row.Index;
      EXPECT_EQ(CountNear(Host, right, clMenuText, 10) > 0, row.Arrow) << "row " << row.Index;
      EXPECT_GT(CountNear(Host, caption, row.Ink, 60), 3) << "row " << row.Index;
      if (row.Index == 0) checkInk = mark;
      if (row.Index == 1) bulletInk = mark;
    }
    // Over the whole greyed row, nothing may come close to the normal text colour.
    EXPECT_EQ(CountNear(Host, rects[3], clMenuText, 10), 0) << "a greyed row has no black ink";
    Host.TypeKey(VK_ESCAPE);
  }});
  EXPECT_EQ(TrackPopupMenu(*Popup->Items(), TPoint{200, 200}), nullptr);
  // A check and a bullet are told apart only by how many pixels of ink each draws.
  EXPECT_NE(checkInk, bulletInk) << "a radio item shows a bullet, not a check mark";
}

TEST_F(PopupTest, HeadlessHostWithoutShowFormsPicksNothingAndShowsNothing) {
  DialogScript().SetShowForms(false);
  bool asked = false;
  Steps steps(Host, {[&] { asked = true; }});
  // With ShowForms off, Popup returns without running a menu loop, so the single step never runs.
  Popup->Popup(100, 100);
  EXPECT_FALSE(asked) << "no loop waited for input";
  EXPECT_TRUE(Clicked.empty());
}

TEST(MenuCaptions, HotkeyIndexPointsIntoTheStrippedCaption) {
  struct Case {
    const char16_t* Caption;
    int Index;
  };
  // "Save && &quit" strips to "Save & quit", with the q at index 7. A trailing "&", an escaped
  // "&&" and an empty caption all give -1.
  const Case cases[] = {{u"&File", 0},  {u"E&xit", 1},   {u"Save && &quit", 7}, {u"No mark", -1},
                        {u"Tail&", -1}, {u"&&Both", -1}, {u"", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(HotkeyIndex(c.Caption), c.Index) << StringToUtf8(c.Caption);
    if (c.Index < 0) continue;
    char16_t shown = StripHotkey(c.Caption)[static_cast<std::size_t>(c.Index)];
    // Only ASCII a–z are folded to upper case, so the x in E&xit compares as 'X' against
    // GetHotkey.
    if (shown >= u'a' && shown <= u'z') shown = static_cast<char16_t>(shown - u'a' + u'A');
    EXPECT_EQ(shown, GetHotkey(c.Caption)) << "the underlined character is the accelerator";
  }
}

// A shown form with a main menu: "&File" (New, Open), "&Edit" (Undo) and a
// "&Help" item without children; an aligned probe fills the rest.
class MenuBarTest : public HeadlessTest {
protected:
  // The probe is aligned to the client area before the menu is attached. RunUntilIdle then lets
  // the layout settle before the bar is read back from the form.
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(50, 40, 400, 300);
    Menu = NewComponent<TMainMenu>(Form);
    File = AddItem(Menu->Items(), u"&File");
    New = AddItem(File, u"&New");
    Open = AddItem(File, u"&Open");
    Edit = AddItem(Menu->Items(), u"&Edit");
    Undo = AddItem(Edit, u"&Undo");
    Help = AddItem(Menu->Items(), u"&Help");
    for (TMenuItem* item : {New, Open, Undo, Help})
      item->OnClick = [this](TObject* sender) { Clicked.push_back(static_cast<TMenuItem*>(sender)); };
    Probe = new TProbe(Form);
    Probe->SetAlign(alClient);
    Probe->SetParent(Form);
    // Attaching the menu after the probe is placed lets the test see the probe pushed below the
    // bar.
    Form->SetMenu(Menu);
    Host.RunUntilIdle();
    Bar = Form->MenuBar();
  }
  // The screen centre of a top-level item on the bar.
  TPoint BarItem(int index) const { return Bar->ClientToScreen(Centre(Bar->ItemRect(index))); }

  TForm* Form = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem *File = nullptr, *New = nullptr, *Open = nullptr, *Edit = nullptr, *Undo = nullptr, *Help = nullptr;
  TProbe* Probe = nullptr;
  TMenuBar* Bar = nullptr;
  std::vector<TMenuItem*> Clicked;
};

TEST_F(MenuBarTest, BarTakesTheTopOfTheClientAreaAndDrawsItsCaptions) {
  ASSERT_NE(Bar, nullptr);
  EXPECT_TRUE(Bar->Showing());
  EXPECT_EQ(Bar->BoundsRect(), (TRect{0, 0, Form->ClientWidth(), Bar->BarHeight()}));
  EXPECT_EQ(Probe->Top(), Bar->Height()) << "aligned controls start below the bar";
  EXPECT_EQ(Probe->Height(), Form->ClientHeight() - Bar->Height());
  ASSERT_EQ(Bar->ItemCount(), 3);
  for (int i = 0; i < Bar->ItemCount(); ++i) {
    const TRect r = Bar->ItemRect(i);
    // Both corners are converted separately, giving the item's rect in screen coordinates to
    // compare against screen pixels.
    const TRect onScreen{Bar->ClientToScreen(TPoint{r.Left, r.Top}).x, Bar->ClientToScreen(TPoint{r.Left, r.Top}).y,
                         Bar->ClientToScreen(TPoint{r.Right, r.Bottom}).x, Bar->ClientToScreen(TPoint{r.Right, r.Bottom}).y};
    EXPECT_GT(CountNear(Host, onScreen, clMenuText, 10), 5) << "caption " << i;
  }
  const TRect last = Bar->ItemRect(2);
  // From 2 pixels past the last item to the bar's right edge, no caption ink may appear.
  const TPoint emptyFrom = Bar->ClientToScreen(TPoint{last.Right + 2, last.Top});
  const TPoint emptyTo = Bar->ClientToScreen(TPoint{Bar->ClientWidth(), last.Bottom});
  EXPECT_EQ(CountNear(Host, TRect{emptyFrom.x, emptyFrom.y, emptyTo.x, emptyTo.y}, clMenuText, 10), 0);
}

TEST_F(MenuBarTest, ClickingATopItemThenAChildRunsTheChildsClick) {
  TRect dropped;
  // The step runs while File's dropped menu waits for input. It records the menu window and clicks
  // Open, row 1.
  Steps steps(Host, {[&] {
    const auto levels = Levels(1);
    if (levels.empty()) return;
    EXPECT_EQ(levels[0].Parent, File);
    EXPECT_EQ(Bar->HotIndex(), 0);
    RECT r;
    GetWindowRect(levels[0].Window, &r);
    dropped = r;
    Host.Click(mbLeft, Centre(levels[0].ItemRects[1]));
  }});
  Host.Click(mbLeft, BarItem(0));
  Host.RunUntilIdle();
  EXPECT_EQ(Clicked, std::vector<TMenuItem*>{Open});
  const TPoint below = Bar->ClientToScreen(TPoint{Bar->ItemRect(0).Left, Bar->ItemRect(0).Bottom});
  // The dropped menu's top-left corner matches the screen point of its bar item's bottom-left
  // corner.
  EXPECT_EQ((TPoint{dropped.Left, dropped.Top}), below) << "the menu drops below its item";
  EXPECT_EQ(Bar->HotIndex(), -1);
  EXPECT_TRUE(OpenMenuLevels().empty());
  EXPECT_TRUE(Form->Active()) << "the form has the keyboard again";
}

TEST_F(MenuBarTest, MovingToAnotherTopItemSwitchesMenusAndAClickOnItsOwnItemCloses) {
  std::vector<TMenuItem*> parents;
  // Hovering Edit while File is dropped switches menus. Left moves back to File, and clicking
  // File's own bar item closes its menu, so the fourth step must never run.
  Steps steps(Host, {[&] { Host.MoveMouse(BarItem(1)); },
                     [&] {
                       for (const auto& level : OpenMenuLevels()) parents.push_back(level.Parent);
                       Host.TypeKey(VK_LEFT);  // back to File by the keyboard
                     },
                     [&] {
                       for (const auto& level : OpenMenuLevels()) parents.push_back(level.Parent);
                       Host.Click(mbLeft, BarItem(0));  // File's own item: closes
                     },
                     [&] { ADD_FAILURE() << "the menu should have closed"; }});
  Host.Click(mbLeft, BarItem(0));
  Host.RunUntilIdle();
  // One parent per step confirms that a single level was open each time: Edit first, then File.
  EXPECT_EQ(parents, (std::vector<TMenuItem*>{Edit, File}));
  EXPECT_TRUE(Clicked.empty());
  EXPECT_TRUE(OpenMenuLevels().empty());
}

TEST_F(MenuBarTest, TopItemWithoutChildrenIsClickedOnRelease) {
  Host.Click(mbLeft, BarItem(2));
  Host.RunUntilIdle();
  EXPECT_EQ(Clicked, std::vector<TMenuItem*>{Help});
  // Released elsewhere: no click.
  Host.PressButton(mbLeft, BarItem(2));
  Host.ReleaseButton(mbLeft, BarItem(1));
  Host.RunUntilIdle();
  EXPECT_EQ(Clicked.size(), 1u);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MenuBarTest, AltAcceleratorDropsTheMenuWithItsFirstItemHighlighted) {
  int hot = -2;
  Steps steps(Host, {[&] {
    const auto levels = Levels(1);
    if (levels.empty()) return;
    hot = levels[0].HotIndex;
    EXPECT_EQ(levels[0].Parent, Edit);
    Host.TypeKey(VK_RETURN);
  }});
  // The key code 'E' with the character 'e' and Alt held matches "&Edit".
  Host.TypeKey('E', u'e', TShiftState{ssAlt});
  Host.RunUntilIdle();
  // Alt-dropping the menu highlights its first item, so Return picks Undo.
  EXPECT_EQ(hot, 0);
  EXPECT_EQ(Clicked, std::vector<TMenuItem*>{Undo});
}

TEST_F(MenuBarTest, BarFollowsTheMenuAndGoesWithIt) {
  TMenuItem* view = AddItem(Menu->Items(), u"&View");
  EXPECT_EQ(Bar->ItemCount(), 4);
  EXPECT_EQ(Bar->Item(3), view);
  // A hidden item leaves the bar at once, and Help moves from index 2 to index 1.
  Edit->SetVisible(false);
  EXPECT_EQ(Bar->ItemCount(), 3);
  EXPECT_EQ(Bar->Item(1), Help);
  // Freeing the menu detaches it from the form and empties and hides the bar immediately. The
  // probe moves up only after the idle pass re-runs the layout.
  Free(Menu);
  EXPECT_EQ(Form->Menu(), nullptr);
  EXPECT_FALSE(Bar->Visible());
  EXPECT_EQ(Bar->ItemCount(), 0);
  Host.RunUntilIdle();
  EXPECT_EQ(Probe->Top(), 0) << "the probe takes the bar's place";
}

}  // namespace
}  // namespace vx::plat::testing
