// The scrolling control on the headless host: ranges, positions and the
// window scroll bars, scrolling that moves the picture and repaints only what
// it uncovers, non-scrolling strips, the border, child-control ranges and
// bringing a child into view, and the published settings.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/controls/forms.h"
#include "platform/controls/screen.h"
#include "platform/controls/winuser.h"
#include "platform/core/form_stream.h"
#include "platform/host/headless.h"
#include "surface/scroll_control.h"

namespace vx::plat {
inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
}  // namespace vx::plat

namespace vx {
namespace {

using namespace vx::plat;

// The colour of the 10 x 10 document cell that holds document pixel (x, y).
TColor DocColor(int x, int y) {
  // The cell index is the pixel coordinate divided by 10, so pixels 0..9 share a cell. Red holds
  // the low 8 bits of the column and green the low 8 bits of the row. Blue holds the top bit plus
  // bits 8..14 of the column, which keeps far-apart columns distinct. For example, x = 99605 gives
  // column 9960, red 232 and blue 0x80 | 38.
  const int cx = x / 10, cy = y / 10;
  return RGB(static_cast<std::uint8_t>(cx & 0xFF), static_cast<std::uint8_t>(cy & 0xFF),
             static_cast<std::uint8_t>(0x80 | ((cx >> 8) & 0x7F)));
}

// A box that paints a document of 10-pixel cells scrolled by its bars'
// positions, and its non-scrolling strips in a colour of their own.
class TDocBox : public TScrollPaint {
public:
  using TScrollPaint::TScrollPaint;

  // Records the clip rectangle of every Paint call in order. Tests clear it after the first full
  // paint, so it then holds only the areas that scrolling left for repainting.
  std::vector<TRect> PaintClips;
  // Device mapping applied to every context the control hands out.
  int MapMode = MM_TEXT;
  // Applied as the viewport origin in every mapping mode.
  TPoint ViewportOrg;
  // Logical-to-device scale used only under MM_ANISOTROPIC. With window extent 2 and viewport
  // extent 1, two logical units make one device pixel.
  TSize WindowExt{1, 1};
  TSize ViewportExt{1, 1};

  // Its blue is 0, while every DocColor has the 0x80 blue bit set, so a strip pixel can never be
  // mistaken for a document pixel.
  static constexpr TColor StripColor = RGB(0, 200, 0);

  // Takes the base class's context and then sets the mapping. The mode is set before the extents,
  // because Win32 ignores extents unless the mode is anisotropic or isotropic. The strip
  // conversions go through this context, so they follow the mapping set here.
  HDC GetDeviceContext(HWND& WindowHandle) override {
    const HDC dc = TScrollPaint::GetDeviceContext(WindowHandle);
    SetMapMode(dc, MapMode);
    if (MapMode == MM_ANISOTROPIC) {
      SetWindowExtEx(dc, WindowExt.cx, WindowExt.cy, nullptr);
      SetViewportExtEx(dc, ViewportExt.cx, ViewportExt.cy, nullptr);
    }
    SetViewportOrgEx(dc, ViewportOrg.x, ViewportOrg.y, nullptr);
    return dc;
  }

protected:
  // Draws only the cells that touch the clip rectangle, each shifted back by the bar positions.
  // The strips are filled last, so they cover any document cells beneath them.
  void Paint() override {
    const TRect clip = Canvas().GetClipRect();
    PaintClips.push_back(clip);
    const int hpos = HorzScrollBar()->Position(), vpos = VertScrollBar()->Position();
    // Rounds the first document coordinate down to a cell edge. For example, clip top 253 with
    // vpos 30 gives 283 and then 280, so the first cell starts at device y 250 and is partly
    // clipped.
    const int firstX = (clip.Left + hpos) / 10 * 10, firstY = (clip.Top + vpos) / 10 * 10;
    for (int dy = firstY; dy - vpos < clip.Bottom; dy += 10)
      for (int dx = firstX; dx - hpos < clip.Right; dx += 10) {
        Canvas().GetBrush().SetColor(DocColor(dx, dy));
        Canvas().FillRect(TRect{dx - hpos, dy - vpos, dx - hpos + 10, dy - vpos + 10});
      }
    Canvas().GetBrush().SetColor(StripColor);
    // A strip is painted only when the control has one set; the optional is empty otherwise.
    if (NonScrollH()) Canvas().FillRect(*NonScrollH());
    if (NonScrollV()) Canvas().FillRect(*NonScrollV());
  }
};

class ScrollControlTest : public ::testing::Test {
protected:
  THeadlessHost& Host = HeadlessHost();

  // The mouse moves to (1000, 700), outside the form, which spans 20..720 by 20..520. Idle runs
  // let the capture release and the move settle before a test starts.
  void SetUp() override {
    ReleaseCapture();
    Host.SetClockStep(0);
    Host.MoveMouse(TPoint{1000, 700});
    Host.RunUntilIdle();
  }
  // The form is freed first so its boxes go with it. The idle run then processes the destruction
  // before the clock step is restored.
  void TearDown() override {
    FForm.reset();
    Host.RunUntilIdle();
    Host.SetClockStep(1);
  }
  // Creates the 700 x 500 form at (20, 20) on first use and keeps it for the rest of the test.
  TForm* Form() {
    if (!FForm) {
      FForm = std::make_unique<TForm>(nullptr);
      FForm->SetBounds(20, 20, 700, 500);
      FForm->Show();
      Host.RunUntilIdle();
    }
    return FForm.get();
  }
  // A box with a single border whose client area is 400 x 300 before any bar shows.
  template <class Box = TDocBox>
  Box* MakeBox(TBorderStyle border = bsSingle, int clientWidth = 400, int clientHeight = 300) {
    // A single border takes one pixel on each side, so the bounds are 2 larger than the requested
    // client size. For example, 400 x 300 becomes 402 x 302.
    auto* box = new Box(Form());
    box->SetBorderStyle(border);
    const int frame = border == bsSingle ? 2 : 0;
    box->SetBounds(10, 10, clientWidth + frame, clientHeight + frame);
    box->SetParent(Form());
    Host.RunUntilIdle();
    return box;
  }
  // Reads the screen, not Paint's output, so it also checks pixels that scrolling copied without
  // repainting.
  TColor PixelAt(const TControl* c, int x, int y) {
    const TPoint p = c->ClientToScreen(TPoint{x, y});
    return Host.ScreenPixel(p.x, p.y);
  }
  // Tests a window-style bit; it is also used with WS_BORDER to check the border.
  static bool BarShown(TWinControl* c, DWORD bit) { return (GetWindowLongPtrW(c->Handle(), GWL_STYLE) & bit) != 0; }
  static SCROLLINFO Info(TWinControl* c, int bar) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(c->Handle(), bar, &si);
    return si;
  }
  // Sends lParam 0, which marks the message as coming from the window's own bar rather than a bar
  // control.
  static void Scroll(TWinControl* c, std::uint32_t msg, int code, int pos = 0) {
    c->Perform(msg, MakeScrollWParam(code, pos), 0);
  }

  std::unique_ptr<TForm> FForm;
};

// --- positions, the window bar and the picture -------------------------------------

TEST_F(ScrollControlTest, PositionBeyondTheRangeStopsAtRangeLessViewAndThePictureFollows) {
  TDocBox* box = MakeBox();
  box->HorzScrollBar()->SetRange(1000);
  Host.RunUntilIdle();
  ASSERT_EQ(box->ClientWidth(), 400);
  // The scrollable range is the range less the view width, 1000 - 400 = 600. No vertical bar
  // shows, so the full width is the view.
  EXPECT_EQ(box->HorzScrollBar()->CalcRange(), 600);

  // 900 exceeds the 600 limit and is clamped to it.
  box->HorzScrollBar()->SetPosition(900);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 600);
  EXPECT_EQ(GetScrollPos(box->Handle(), SB_HORZ), 600);
  EXPECT_TRUE(box->State.Contains(bsHScrolling));
  Host.RunUntilIdle();
  // Each client x shows document x + 600.
  for (int x : {0, 5, 237, 399}) EXPECT_EQ(PixelAt(box, x, 5), DocColor(x + 600, 5)) << "x " << x;
}

TEST_F(ScrollControlTest, ScrollingMovesThePixelsAndRepaintsOnlyWhatItUncovers) {
  struct Case {
    int From, To;
    TRect Uncovered;
  };
  // From 0 to 100 the picture shifts 100 to the left, leaving x 300..400 uncovered. From 250 to
  // 130 it shifts 120 to the right, leaving 0..120 uncovered. A jump of 600 exceeds the 400 width,
  // so everything is repainted. The height is 283 because the horizontal bar takes 17 of 300.
  const Case cases[] = {{0, 100, Rect(300, 0, 400, 283)}, {250, 130, Rect(0, 0, 120, 283)}, {0, 600, Rect(0, 0, 400, 283)}};
  for (const Case& c : cases) {
    TDocBox* box = MakeBox();
    box->HorzScrollBar()->SetRange(1000);
    box->HorzScrollBar()->SetPosition(c.From);
    Host.RunUntilIdle();
    box->PaintClips.clear();

    box->HorzScrollBar()->SetPosition(c.To);
    Host.RunUntilIdle();
    // Exactly one paint, clipped to the uncovered area alone.
    EXPECT_EQ(box->PaintClips, std::vector<TRect>{c.Uncovered}) << c.From << " -> " << c.To;
    for (int x : {0, 119, 120, 299, 300, 399}) EXPECT_EQ(PixelAt(box, x, 42), DocColor(x + c.To, 42)) << "x " << x;
    // A fresh box per case keeps earlier positions and clips from carrying over.
    delete box;
  }
}

TEST_F(ScrollControlTest, VerticalPositionScrollsThePictureVertically) {
  TDocBox* box = MakeBox();
  box->VertScrollBar()->SetRange(700);
  box->VertScrollBar()->SetPosition(250);
  Host.RunUntilIdle();
  // Only the vertical bar shows, taking 17 pixels of width: 400 - 17 = 383.
  EXPECT_EQ(box->ClientRect(), Rect(0, 0, 383, 300));
  EXPECT_EQ(box->VertScrollBar()->Position(), 250);
  EXPECT_TRUE(box->State.Contains(bsVScrolling));
  EXPECT_FALSE(box->State.Contains(bsHScrolling));
  for (int y : {0, 49, 299}) EXPECT_EQ(PixelAt(box, 20, y), DocColor(20, y + 250)) << "y " << y;
}

TEST_F(ScrollControlTest, ScrollCodesStepThePositionThroughTheBar) {
  struct Case {
    int Code;
    int Pos;
    bool Tracking;
    int Expected;
  };
  // Range 1000 over a 400-pixel view: positions 0..600, starting at 100.
  const Case cases[] = {
      {SB_LINEUP, 0, false, 92},        {SB_LINEDOWN, 0, false, 108},   {SB_PAGEUP, 0, false, 0},
      {SB_PAGEDOWN, 0, false, 500},     {SB_TOP, 0, false, 0},          {SB_BOTTOM, 0, false, 600},
      {SB_THUMBTRACK, 450, false, 100}, {SB_THUMBTRACK, 450, true, 450}, {SB_THUMBPOSITION, 450, false, 450},
      {SB_THUMBPOSITION, 9999, false, 600}, {SB_ENDSCROLL, 0, false, 100},
  };
  // The line step is the default increment 8, giving 92 and 108. A page is the 400-pixel view: 100
  // + 400 = 500, and 100 - 400 clamps to 0. A thumb track moves the position only when tracking is
  // on. 9999 clamps to 600. An end-scroll leaves the position alone.
  TDocBox* box = MakeBox();
  box->HorzScrollBar()->SetRange(1000);
  for (const Case& c : cases) {
    // Every case starts again from position 100 with its own tracking setting.
    box->HorzScrollBar()->SetPosition(100);
    box->HorzScrollBar()->SetTracking(c.Tracking);
    Scroll(box, WM_HSCROLL, c.Code, c.Pos);
    EXPECT_EQ(box->HorzScrollBar()->Position(), c.Expected) << "code " << c.Code << " tracking " << c.Tracking;
    EXPECT_EQ(GetScrollPos(box->Handle(), SB_HORZ), c.Expected) << "code " << c.Code;
  }
}

TEST_F(ScrollControlTest, ScrollMessagesOfAnInvisibleBarOrOfAnotherBarAreNotTaken) {
  TDocBox* box = MakeBox();
  box->HorzScrollBar()->SetRange(1000);
  box->HorzScrollBar()->SetPosition(100);
  // A bar control's message carries its handle: not this window's own bar.
  box->Perform(WM_HSCROLL, MakeScrollWParam(SB_LINEDOWN, 0), 1);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 100);

  // The hidden bar reports no scrollable range and a window position of 0. Its own Position still
  // holds 100 and does not move on a line-down.
  box->HorzScrollBar()->SetVisible(false);
  EXPECT_EQ(box->HorzScrollBar()->CalcRange(), 0);
  EXPECT_EQ(box->HorzScrollBar()->GetScrollPos(), 0);
  EXPECT_FALSE(BarShown(box, WS_HSCROLL));
  Scroll(box, WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 100);
}

// The horizontal bar of a 402 x 302 box with a single border lies at client
// y 283..300; its arrows take 17 pixels at each end and the thumb of a huge
// range has the minimum length of 8 pixels, starting at client x 17.
TEST_F(ScrollControlTest, DraggingTheThumbReachesRangesBeyond16Bits) {
  for (bool tracking : {false, true}) {
    TDocBox* box = MakeBox();
    // The scrollable range is 100000 - 400 = 99600, far beyond 32767.
    box->HorzScrollBar()->SetRange(100000);
    box->HorzScrollBar()->SetTracking(tracking);
    Host.RunUntilIdle();
    ASSERT_EQ(box->HorzScrollBar()->CalcRange(), 99600);

    Host.PressButton(mbLeft, box->ClientToScreen(TPoint{20, 291}));
    Host.MoveMouse(box->ClientToScreen(TPoint{200, 291}));
    Host.RunUntilIdle();
    // The 16-bit position field of the message cannot carry this value. The position is read from
    // the bar's track position instead.
    const int midway = Info(box, SB_HORZ).nTrackPos;
    EXPECT_GT(midway, 32767);
    // Without tracking the position stays 0 until the button is released.
    EXPECT_EQ(box->HorzScrollBar()->Position(), tracking ? midway : 0) << "tracking " << tracking;

    // Releasing the button beyond the bar's right end leaves the thumb at the far end, so the
    // position becomes the full 99600.
    Host.MoveMouse(box->ClientToScreen(TPoint{420, 291}));
    Host.ReleaseButton(mbLeft, box->ClientToScreen(TPoint{420, 291}));
    Host.RunUntilIdle();
    EXPECT_EQ(box->HorzScrollBar()->Position(), 99600);
    EXPECT_EQ(GetScrollPos(box->Handle(), SB_HORZ), 99600);
    EXPECT_EQ(PixelAt(box, 5, 5), DocColor(99605, 5));
    delete box;
  }
}

TEST_F(ScrollControlTest, ReturningToPositionZeroRestoresTheDataRange) {
  TDocBox* box = MakeBox();
  box->HorzScrollBar()->SetRange(1000);
  // A negative origin of -700 scrolls to position 700. The size 1500 enlarges Range but leaves
  // DataRange at 1000, so the scrollable range is 1500 - 400 = 1100.
  box->SyncScrollbars(TSize{1500, 0}, TPoint{-700, 0});
  EXPECT_EQ(box->HorzScrollBar()->Range(), 1500);
  EXPECT_EQ(box->HorzScrollBar()->DataRange(), 1000);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 700);
  EXPECT_EQ(box->HorzScrollBar()->CalcRange(), 1100);

  // A non-zero position keeps the enlarged range.
  box->HorzScrollBar()->SetPosition(300);
  EXPECT_EQ(box->HorzScrollBar()->Range(), 1500);
  // Returning to 0 drops Range back to DataRange.
  box->HorzScrollBar()->SetPosition(0);
  EXPECT_EQ(box->HorzScrollBar()->Range(), 1000);
  EXPECT_EQ(box->HorzScrollBar()->DataRange(), 1000);
}

TEST_F(ScrollControlTest, SyncDataRangesMakesTheRangesTheOnesToFallBackTo) {
  TDocBox* box = MakeBox();
  box->HorzScrollBar()->SetRange(1000);
  // Unlike SyncScrollbars, this sets DataRange as well as Range. The origin 700 is taken as
  // position 700 without negation.
  box->SyncDataRanges(TSize{1500, 0}, TPoint{700, 0});
  EXPECT_EQ(box->HorzScrollBar()->Range(), 1500);
  EXPECT_EQ(box->HorzScrollBar()->DataRange(), 1500);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 700);
  // Enlarges Range to 1800 while DataRange stays 1500.
  box->SyncScrollbars(TSize{1800, 0}, TPoint{1300, 0});  // enlarged by scrolling on
  box->HorzScrollBar()->SetPosition(0);
  // Position 0 falls back to 1500, not to the original 1000. That still exceeds the 400 view, so
  // the bar stays.
  EXPECT_EQ(box->HorzScrollBar()->Range(), 1500);
  EXPECT_TRUE(BarShown(box, WS_HSCROLL));
}

TEST_F(ScrollControlTest, RangesBelowOneBecomeZeroAndResetThePosition) {
  TDocBox* box = MakeBox();
  box->HorzScrollBar()->SetRange(1000);
  box->HorzScrollBar()->SetPosition(100);
  // A range below 1 is stored as 0 in both Range and DataRange. It also resets the position and
  // hides the bar.
  box->HorzScrollBar()->SetRange(-5);
  EXPECT_EQ(box->HorzScrollBar()->Range(), 0);
  EXPECT_EQ(box->HorzScrollBar()->DataRange(), 0);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 0);
  EXPECT_FALSE(BarShown(box, WS_HSCROLL));
}

// --- non-scrolling strips ----------------------------------------------------------

TEST_F(ScrollControlTest, AStripStaysInPlaceWhileTheRestScrollsAlongItsAxis) {
  struct Case {
    bool Horizontal;
    TRect Strip;
    TRect Uncovered;
  };
  // The column scrolls horizontally with only the horizontal bar shown, so the client is 400 x
  // 283. The row scrolls vertically with only the vertical bar shown, so the client is 383 x 300.
  // A 100-pixel shift uncovers the last 100 pixels along the scrolling axis. The strip is not
  // repainted.
  const Case cases[] = {
      {true, Rect(0, 0, 50, 283), Rect(300, 0, 400, 283)},   // a column at the left, scrolling horizontally
      {false, Rect(0, 0, 383, 40), Rect(0, 200, 383, 300)},  // a row at the top, scrolling vertically
  };
  for (const Case& c : cases) {
    TDocBox* box = MakeBox();
    TvxScrollBar* bar = c.Horizontal ? box->HorzScrollBar() : box->VertScrollBar();
    bar->SetRange(1000);
    if (c.Horizontal)
      box->SetNonScrollH_Log(c.Strip);
    else
      box->SetNonScrollV_Log(c.Strip);
    // A full paint draws the strip before scrolling, so the later clip shows only what the scroll
    // itself uncovered.
    box->Invalidate();
    Host.RunUntilIdle();
    box->PaintClips.clear();

    bar->SetPosition(100);
    Host.RunUntilIdle();
    EXPECT_EQ(box->PaintClips, std::vector<TRect>{c.Uncovered});
    // The strip still shows its own colour, the rest the scrolled document.
    EXPECT_EQ(PixelAt(box, c.Strip.Left + 3, c.Strip.Top + 3), TDocBox::StripColor);
    EXPECT_EQ(PixelAt(box, c.Strip.Right - 3, c.Strip.Bottom - 3), TDocBox::StripColor);
    // Takes a point 5 pixels past the strip's far edge, at 17 on the other axis. The document
    // there is offset by the 100-pixel scroll.
    const TPoint outside = c.Horizontal ? TPoint{c.Strip.Right + 5, 17} : TPoint{17, c.Strip.Bottom + 5};
    const TPoint doc = c.Horizontal ? TPoint{outside.x + 100, outside.y} : TPoint{outside.x, outside.y + 100};
    EXPECT_EQ(PixelAt(box, outside.x, outside.y), DocColor(doc.x, doc.y));
    delete box;
  }
}

TEST_F(ScrollControlTest, StripsScrollAlongTheOtherAxis) {
  TDocBox* box = MakeBox();
  box->HorzScrollBar()->SetRange(1000);
  // Both bars show, leaving a 383 x 283 client area.
  box->VertScrollBar()->SetRange(1000);
  box->SetNonScrollH_Log(Rect(0, 0, 50, 283));
  Host.RunUntilIdle();
  box->PaintClips.clear();
  // A 30-pixel vertical scroll uncovers rows 253..283 across the full width.
  box->VertScrollBar()->SetPosition(30);
  Host.RunUntilIdle();
  // Scrolling vertically moves the whole client area, the column included.
  EXPECT_EQ(box->PaintClips, std::vector<TRect>{Rect(0, 253, 383, 283)});
}

TEST_F(ScrollControlTest, StripsConvertWithTheCanvasMapping) {
  struct Case {
    TPoint Org;
    TSize WindowExt, ViewportExt;
    TRect Logical, Device;
  };
  // Device = origin + logical * viewport extent / window extent. In the second case, (0, 0, 100,
  // 200) halves and shifts by (10, 20), giving (10, 20, 60, 120). In the third case, y = 280 -
  // logical / 2 maps 0 to 280 and 200 to 180, which are stored as top 180 and bottom 280.
  const Case cases[] = {
      {{0, 0}, {1, 1}, {1, 1}, Rect(0, 0, 50, 283), Rect(0, 0, 50, 283)},
      {{10, 20}, {2, 2}, {1, 1}, Rect(0, 0, 100, 200), Rect(10, 20, 60, 120)},
      // y upwards: the device corners come out ordered, and so do the logical ones.
      {{10, 280}, {2, 2}, {1, -1}, Rect(0, 0, 100, 200), Rect(10, 180, 60, 280)},
  };
  for (const Case& c : cases) {
    TDocBox* box = MakeBox();
    // The mapping is set before the strips, because they are converted through the context when
    // they are set.
    box->MapMode = MM_ANISOTROPIC;
    box->ViewportOrg = c.Org;
    box->WindowExt = c.WindowExt;
    box->ViewportExt = c.ViewportExt;
    // With no strip set, the logical getter returns an empty rectangle.
    EXPECT_EQ(box->GetNonScrollH_Log(), TRect{});
    box->SetNonScrollH_Log(c.Logical);
    box->SetNonScrollV_Log(c.Logical);
    ASSERT_TRUE(box->NonScrollH().has_value());
    EXPECT_EQ(*box->NonScrollH(), c.Device);
    EXPECT_EQ(*box->NonScrollV(), c.Device);
    // Converting back from device coordinates gives the logical rectangle as it was set.
    EXPECT_EQ(box->GetNonScrollH_Log(), c.Logical);
    EXPECT_EQ(box->GetNonScrollV_Log(), c.Logical);
    delete box;
  }
}

// --- border ------------------------------------------------------------------------

TEST_F(ScrollControlTest, BorderStyleNoneRemovesTheBorderByRecreatingTheWindow) {
  TDocBox* box = MakeBox(bsSingle);
  box->HorzScrollBar()->SetRange(1000);
  box->HorzScrollBar()->SetPosition(100);
  Host.RunUntilIdle();
  EXPECT_TRUE(BarShown(box, WS_BORDER));
  // The bar takes 17 of the 300 client pixels: 283.
  EXPECT_EQ(box->ClientRect(), Rect(0, 0, 400, 283));

  int destroyed = 0;
  // Only a real change of style recreates the window. The repeated bsNone keeps its handle, so two
  // of the three steps destroy a window.
  for (TBorderStyle style : {bsNone, bsNone, bsSingle}) {
    const HWND before = box->Handle();
    const bool change = style != box->BorderStyle();
    box->SetBorderStyle(style);
    Host.RunUntilIdle();
    destroyed += IsWindow(before) ? 0 : 1;
    EXPECT_EQ(IsWindow(before) == FALSE, change) << "style " << int(style);
    EXPECT_EQ(BarShown(box, WS_BORDER), style == bsSingle);
    const int frame = style == bsSingle ? 2 : 0;
    // The new window takes up the bar again from the first size message.
    EXPECT_TRUE(BarShown(box, WS_HSCROLL));
    // The bounds stay 402 x 302. The client area loses the frame (2 or 0) and 17 for the
    // horizontal bar.
    EXPECT_EQ(box->ClientRect(), Rect(0, 0, 402 - frame, 302 - frame - 17));
    // Position 100 survives the recreation, so client x 2 shows document x 102.
    EXPECT_EQ(PixelAt(box, 2, 2), DocColor(102, 2));
  }
  EXPECT_EQ(destroyed, 2);
}

// --- showing and hiding bars -------------------------------------------------------

TEST_F(ScrollControlTest, UpdateScrollBarsShowsExactlyTheBarsTheRangesNeed) {
  struct Case {
    int H, V;
    bool HShown, VShown;
    int HCalc, VCalc;
  };
  // A borderless 200 x 150 box; a bar takes 17 pixels from the other's view.
  const Case cases[] = {
      {100, 100, false, false, 0, 0},  {300, 100, true, false, 100, 0}, {190, 140, false, false, 0, 0},
      {190, 160, true, true, 7, 27},   {300, 140, true, true, 117, 7},  {0, 0, false, false, 0, 0},
      {200, 150, false, false, 0, 0},  {201, 150, true, true, 18, 17},
  };
  for (const Case& c : cases) {
    // The result must not depend on which range is set first.
    for (bool horizontalFirst : {true, false}) {
      auto* box = MakeBox<TScrollBx>(bsNone, 200, 150);
      if (horizontalFirst) box->HorzScrollBar()->SetRange(c.H);
      box->VertScrollBar()->SetRange(c.V);
      if (!horizontalFirst) box->HorzScrollBar()->SetRange(c.H);
      const std::string what = std::to_string(c.H) + " x " + std::to_string(c.V);
      EXPECT_EQ(BarShown(box, WS_HSCROLL), c.HShown) << what;
      EXPECT_EQ(BarShown(box, WS_VSCROLL), c.VShown) << what;
      EXPECT_EQ(box->HorzScrollBar()->CalcRange(), c.HCalc) << what;
      EXPECT_EQ(box->VertScrollBar()->CalcRange(), c.VCalc) << what;
      EXPECT_EQ(box->ClientWidth(), c.VShown ? 183 : 200) << what;
      if (c.HShown) {
        const SCROLLINFO si = Info(box, SB_HORZ);
        EXPECT_EQ(si.nMax, c.H) << what;
        // The window bar gets the full range as nMax and a page one wider than the view.
        EXPECT_EQ(static_cast<int>(si.nPage), box->ClientWidth() + 1) << what;
      }
      // Without ranges both bars go again and the client area is whole.
      box->HorzScrollBar()->SetRange(0);
      box->VertScrollBar()->SetRange(0);
      EXPECT_EQ(box->ClientRect(), Rect(0, 0, 200, 150)) << what;
      delete box;
    }
  }
}

TEST_F(ScrollControlTest, ResizingRechecksTheBarsAndFiresOnResize) {
  auto* box = MakeBox<TScrollBx>(bsNone, 200, 150);
  box->HorzScrollBar()->SetRange(300);
  int resized = 0;
  box->OnResize = [&](TObject* Sender) {
    EXPECT_EQ(Sender, box);
    ++resized;
  };
  // At width 320 the range 300 fits, so the bar hides. At 250 it shows, with 300 - 250 = 50 to
  // scroll.
  box->SetBounds(10, 10, 320, 150);
  EXPECT_FALSE(BarShown(box, WS_HSCROLL));
  EXPECT_GE(resized, 1);
  box->SetBounds(10, 10, 250, 150);
  EXPECT_TRUE(BarShown(box, WS_HSCROLL));
  EXPECT_EQ(box->HorzScrollBar()->CalcRange(), 50);
}

// --- child controls ----------------------------------------------------------------

TWinControl* Child(TWinControl* parent, TRect bounds, TAlign align = alNone) {
  // Bounds are set before the alignment, so aligned children take their aligned place from these
  // bounds.
  auto* c = new TWinControl(parent);
  c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  c->SetParent(parent);
  c->SetAlign(align);
  return c;
}

TEST_F(ScrollControlTest, AutomaticRangeHoldsEveryVisibleChildPlusAlignedSizesAndMargin) {
  auto* box = MakeBox<TScrollBx>(bsNone, 200, 150);
  // Horizontal range: the rightmost plain child edge 250, plus the right-aligned width 30, plus
  // margin 5 = 285. Vertical range: edge 180 plus the bottom-aligned height 25 = 205. The hidden
  // child at 500..600 counts for nothing.
  Child(box, Rect(150, 20, 250, 50));
  Child(box, Rect(10, 120, 50, 180));
  Child(box, Rect(0, 0, 30, 10), alRight);
  Child(box, Rect(0, 0, 10, 25), alBottom);
  Child(box, Rect(500, 500, 600, 600))->SetVisible(false);
  box->HorzScrollBar()->SetMargin(5);

  // While disabled, CalcAutoRange leaves the range at 0. Enabling recomputes it at once.
  box->DisableAutoRange();
  box->CalcAutoRange();
  EXPECT_EQ(box->HorzScrollBar()->Range(), 0);
  box->EnableAutoRange();
  EXPECT_EQ(box->HorzScrollBar()->Range(), 250 + 30 + 5);
  EXPECT_EQ(box->VertScrollBar()->Range(), 180 + 25);
  EXPECT_TRUE(box->AutoScrollRange());

  // Scrolling moves the children, and the range they give stays the same.
  box->HorzScrollBar()->SetPosition(40);
  // The plain child at 150 moves left by the 40-pixel position to 110.
  EXPECT_EQ(box->Controls(0)->Left(), 110);
  EXPECT_EQ(box->Controls(2)->Left(), 0);  // aligned children keep their place
  // The range stays 285, so the scroll position is added back to the moved children's edges.
  box->CalcAutoRange();
  EXPECT_EQ(box->HorzScrollBar()->Range(), 285);

  // An explicit range ends the automatic one; turning it off clears both.
  box->VertScrollBar()->SetRange(900);
  EXPECT_FALSE(box->AutoScrollRange());
  box->CalcAutoRange();
  EXPECT_EQ(box->VertScrollBar()->Range(), 900);
  // Switching the automatic range back on recomputes it from the children, replacing 900 with 205.
  box->SetAutoScrollRange(true);
  EXPECT_EQ(box->VertScrollBar()->Range(), 205);
  box->SetAutoScrollRange(false);
  EXPECT_EQ(box->HorzScrollBar()->Range(), 0);
  EXPECT_EQ(box->VertScrollBar()->Range(), 0);
}

TEST_F(ScrollControlTest, ScrollInViewBringsAChildIntoTheClientArea) {
  auto* box = MakeBox<TScrollBx>(bsNone, 200, 150);
  box->HorzScrollBar()->SetRange(1000);
  box->VertScrollBar()->SetRange(1000);
  // Both bars show: 200 - 17 by 150 - 17.
  ASSERT_EQ(box->ClientRect(), Rect(0, 0, 183, 133));
  TWinControl* right = Child(box, Rect(300, 40, 350, 70));
  TWinControl* below = Child(box, Rect(20, 400, 60, 420));
  TWinControl* wide = Child(box, Rect(600, 10, 900, 30));

  box->ScrollInView(right);  // right edge at the client's right edge
  // The right edge 350 lines up with the view's right edge 183, at position 167.
  EXPECT_EQ(box->HorzScrollBar()->Position(), 350 - 183);
  EXPECT_EQ(right->BoundsRect(), Rect(183 - 50, 40, 183, 70));

  box->VertScrollBar()->SetMargin(7);
  box->ScrollInView(below);  // bottom edge plus margin at the client's bottom
  // 420 + 7 - 133 = 294, which leaves a 7-pixel margin below the child.
  EXPECT_EQ(box->VertScrollBar()->Position(), 420 + 7 - 133);
  EXPECT_EQ(below->Top() + below->Height(), 133 - 7);

  box->ScrollInView(wide);  // wider than the view: its left edge first
  EXPECT_EQ(wide->Left(), 0);
  // The child is 300 wide, more than the 183 view, so its left edge 600 goes to 0 and the position
  // becomes 600.
  EXPECT_EQ(box->HorzScrollBar()->Position(), 600);

  box->ScrollInView(right);  // left of the view now: its left edge at the left
  EXPECT_EQ(right->Left(), 0);
  // The child's left edge 300 lies before position 600, so the view moves back to 300.
  EXPECT_EQ(box->HorzScrollBar()->Position(), 300);
  box->AutoScrollInView(nullptr);
  EXPECT_EQ(box->HorzScrollBar()->Position(), 300);
}

// --- scaling, copying and the published settings ----------------------------------

TEST_F(ScrollControlTest, ChangeScaleScalesExplicitRangesOnlyAndResetsPositions) {
  auto* box = MakeBox<TScrollBx>(bsNone, 200, 150);
  box->HorzScrollBar()->SetRange(1001);
  box->HorzScrollBar()->SetPosition(100);
  // The explicit range 1001 scales by 3/2. The width 200 becomes 300, and the position returns to
  // 0.
  box->ChangeScale(3, 2);
  EXPECT_EQ(box->HorzScrollBar()->Range(), 1502);  // 1501.5 rounds away from zero
  EXPECT_EQ(box->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(box->Width(), 300);

  auto* automatic = MakeBox<TScrollBx>(bsNone, 200, 150);
  Child(automatic, Rect(0, 0, 400, 20));
  // The automatic range comes from the 400-wide child; after ChangeScale(2, 1) the test expects it
  // to stay 400.
  automatic->CalcAutoRange();
  automatic->ChangeScale(2, 1);
  EXPECT_EQ(automatic->HorzScrollBar()->Range(), 400);
}

TEST_F(ScrollControlTest, AssignCopiesAnotherBarAndRefusesOtherSources) {
  auto* a = MakeBox<TScrollBx>(bsNone, 200, 150);
  auto* b = MakeBox<TScrollBx>(bsNone, 200, 150);
  a->HorzScrollBar()->SetRange(800);
  a->HorzScrollBar()->SetPosition(300);
  a->HorzScrollBar()->SetIncrement(24);
  // Copies the range, position and increment. Because the range comes across as explicit,
  // AutoScrollRange turns off. The Kind stays the bar's own.
  b->SetHorzScrollBar(a->HorzScrollBar());
  EXPECT_EQ(b->HorzScrollBar()->Range(), 800);
  EXPECT_EQ(b->HorzScrollBar()->Position(), 300);
  EXPECT_EQ(b->HorzScrollBar()->Increment(), 24);
  EXPECT_FALSE(b->AutoScrollRange());
  EXPECT_EQ(b->HorzScrollBar()->Kind(), sbHorizontal);
  // A source that is not a scroll bar throws EConvertError.
  EXPECT_THROW(b->HorzScrollBar()->Assign(&a->Font()), EConvertError);
}

TEST_F(ScrollControlTest, PublishedSettingsGoThroughAFormAndBack) {
  auto* box = MakeBox<TScrollBx>(bsNone, 200, 150);
  box->SetName(u"Box1");
  // Written while the ranges are still automatic, with no range set explicitly.
  const std::string untouched = FormToText(Form());
  EXPECT_EQ(untouched.find("Range"), std::string::npos) << "no range is stored while it is automatic";
  EXPECT_NE(untouched.find("AutoScroll = False"), std::string::npos) << "AutoScroll has no default";
  EXPECT_NE(untouched.find("BorderStyle = bsNone"), std::string::npos);

  box->HorzScrollBar()->SetRange(5000);
  box->HorzScrollBar()->SetPosition(1234);
  box->HorzScrollBar()->SetIncrement(16);
  box->HorzScrollBar()->SetTracking(true);
  // Each setting differs from the default shown in ANewBoxHasItsDefaults, so each must be written
  // to be read back.
  box->VertScrollBar()->SetVisible(false);
  box->VertScrollBar()->SetMargin(3);
  box->SetAutoScroll(true);
  const std::string text = FormToText(Form());
  EXPECT_NE(text.find("HorzScrollBar.Range = 5000"), std::string::npos) << text;

  TForm copy(nullptr);
  FormFromText(text, &copy);
  auto* read = dynamic_cast<TScrollBx*>(copy.FindComponent(u"Box1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->HorzScrollBar()->Range(), 5000);
  // Read without a window to clamp against: the position is taken as stored.
  EXPECT_EQ(read->HorzScrollBar()->Position(), 1234);
  EXPECT_EQ(read->HorzScrollBar()->Increment(), 16);
  EXPECT_TRUE(read->HorzScrollBar()->Tracking());
  EXPECT_FALSE(read->VertScrollBar()->Visible());
  EXPECT_EQ(read->VertScrollBar()->Margin(), 3);
  EXPECT_EQ(read->BorderStyle(), bsNone);
  EXPECT_TRUE(read->AutoScroll());
  EXPECT_FALSE(read->AutoScrollRange());
}

TEST_F(ScrollControlTest, ANewBoxHasItsDefaults) {
  TScrollBx box(nullptr);
  // A new box starts 185 x 41 with a single border, automatic ranges and both bars visible with
  // increment 8.
  EXPECT_EQ(box.Width(), 185);
  EXPECT_EQ(box.Height(), 41);
  EXPECT_EQ(box.BorderStyle(), bsSingle);
  EXPECT_TRUE(box.AutoScrollRange());
  EXPECT_FALSE(box.AutoScroll());
  EXPECT_TRUE(box.ControlStyle().Contains(csDoubleClicks));
  for (TvxScrollBar* bar : {box.HorzScrollBar(), box.VertScrollBar()}) {
    EXPECT_EQ(bar->Increment(), 8);
    EXPECT_TRUE(bar->Visible());
    EXPECT_FALSE(bar->Tracking());
    EXPECT_EQ(bar->Range(), 0);
    EXPECT_EQ(bar->Control(), &box);
  }
  EXPECT_EQ(box.VertScrollBar()->Kind(), sbVertical);
  // Without a window nothing is shown, and nothing fails.
  box.HorzScrollBar()->SetRange(500);
  box.UpdateScrollBars();
  EXPECT_FALSE(box.HandleAllocated());
}

}  // namespace
}  // namespace vx
