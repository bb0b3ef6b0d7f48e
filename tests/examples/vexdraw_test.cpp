// The demo program: its editor window driven in-process on the headless
// host (drawing, screenshot, keys that scroll, zoom, fit, go home, toggle
// the grid, delete, unmark and quit; the wheel that scrolls and zooms; the
// status bar's account of what is marked), its tool bar and tools, scripts
// of mouse and key steps (parsing and replay, modifiers held through mouse
// steps), its command line, and the program itself run as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "examples/vexdraw/command_line.h"
#include "examples/vexdraw/demo_drawing.h"
#include "examples/vexdraw/editor_app.h"
#include "examples/vexdraw/demo_picture.h"
#include "examples/vexdraw/editor_form.h"
#include "examples/vexdraw/script.h"
#include "examples/vexdraw/script_player.h"
#include "examples/vexdraw/tool_bar.h"
#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "objects/vxobject.h"
#include "platform/controls/messages.h"
#include "platform/controls/stdctrls.h"
#include "platform/controls/winuser.h"
#include "platform/graphics/bitmap.h"
#include "platform/host/headless.h"
#include "platform/imaging/image.h"
#include "platform/imaging/png.h"
#include "store/caplist.h"
#include "store/layer_module.h"
#include "surface/drawbox.h"
#include "surface/grid.h"
#include "surface/scale_setting.h"
#include "tests/examples/program_runner.h"
#include "tests/examples/vexdraw_test_support.h"
#include "tools/lines.h"
#include "tools/points.h"
#include "tools/text_creators.h"

namespace vx::vexdraw {
namespace {

using test_support::At;
using test_support::TempFile;

namespace fs = std::filesystem;
using vx::plat::TColor;
using vx::plat::TPoint;
using vx::plat::TShiftState;

// Every grid line is expected to paint exactly this colour on the paper. The probe at logical x =
// 0 and the G-key test compare screen pixels with it for equality, so any change to the grid's pen
// colour must be made here too.
constexpr TColor kGridColor = vx::plat::RGB(215, 225, 240);

// The screen colour of a picture's pixel.
TColor ColorOf(std::uint32_t Pixel) {
  namespace im = vx::plat::imaging;
  // Rebuilds a colour from the picture pixel's red, green and blue channels. A PNG pixel read back
  // from disk can then be compared directly with Host.ScreenPixel results and with the drawing's
  // colour constants.
  return vx::plat::RGB(im::PixelRed(Pixel), im::PixelGreen(Pixel), im::PixelBlue(Pixel));
}


// The editor shown on the headless host and painted once.
class EditorTest : public ::testing::Test {
protected:
  // The headless host is one object for the whole process and outlives every fixture. Anything
  // SetUp changes on it (clock step, mouse position) must be put back in TearDown, or the change
  // leaks into the next test.
  vx::plat::THeadlessHost& Host = vx::plat::HeadlessHost();
  std::unique_ptr<TEditorForm> Form;

  void SetUp() override {
    // Sets the clock step to 0 here and back to 1 in TearDown. Time between inputs then moves only
    // when a test moves it, through AdvanceClock or a script's wait step, which keeps double-click
    // timing predictable.
    Host.SetClockStep(0);
    Host.MoveMouse(TPoint{1000, 740});  // away from the window
    // The form is shown and the host drained before any test runs. The demo drawing and the first
    // paint only exist after the message queue is idle, so every screen probe relies on this
    // order.
    Form = std::make_unique<TEditorForm>(nullptr);
    Form->Show();
    Host.RunUntilIdle();
  }
  void TearDown() override {
    // Destroys the form first and then drains the queue, so its windows are gone before the clock
    // step is restored. The next test's form then starts on an empty screen.
    Form.reset();
    Host.RunUntilIdle();
    Host.SetClockStep(1);
  }

  // The form's drawing surface. It is dereferenced without a check, so it is valid only while Form
  // lives.
  TvxDrawbox& Box() { return *Form->Box(); }
  // The client pixel of a logical point, and the screen colour there.
  TCoordPnt Device(TCoordPnt P) { return Box().LogToDevice(P); }
  // Maps a client pixel of the box to screen coordinates and reads the host's screen there. The
  // result is what was actually painted, not what the drawing model says.
  TColor ColorAtDevice(TCoordPnt D) {
    const TPoint s = Box().ClientToScreen(TPoint{D.x, D.y});
    return Host.ScreenPixel(s.x, s.y);
  }
  TColor ColorAt(TCoordPnt P) { return ColorAtDevice(Device(P)); }
  // Midpoint of the object's limits by integer division, which rounds toward zero. For limits
  // 140..260 by 10..90 this gives 200, 50.
  static TCoordPnt Centre(TvxObject* Obj) {
    const TLimRec l = Obj->GetLimits();
    return TCoordPnt{(l.Xmin + l.Xmax) / 2, (l.Ymin + l.Ymax) / 2};
  }
  // Pixels of Color along the client row through logical P.
  int RunOfColor(TCoordPnt P, TColor Color) {
    // Counts every pixel of Color across the full client row through P, not one contiguous run. It
    // measures an object's width only when nothing else of that colour crosses the row.
    const TCoordPnt d = Device(P);
    int count = 0;
    for (int x = 0; x < Box().ClientWidth(); ++x)
      if (ColorAtDevice(TCoordPnt{x, d.y}) == Color) ++count;
    return count;
  }
  void Type(std::uint16_t Key, char16_t Ch = 0, TShiftState Shift = {}) {
    // Sends the key and its typed character (0 for none) together, then drains the queue. Commands
    // and repaints have then finished before the caller asserts.
    Host.TypeKey(Key, Ch, Shift);
    Host.RunUntilIdle();
  }
};

TEST_F(EditorTest, FirstPaintMakesTheDemoDrawingOfElevenObjectsWithALampOnTheFirstTable) {
  // The drawing is made on the first paint, so it already exists here through the fixture's SetUp.
  const TDemoDrawing& d = Form->Drawing();
  ASSERT_EQ(d.All().size(), 11u);  // three rooms with their names, two tables, a lamp, two desks
  EXPECT_EQ(Form->Store()->GetCount(), 11);
  // The box must draw from the form's own store. Otherwise objects counted in the store could
  // differ from those painted.
  EXPECT_EQ(Box().DataModule(), Form->Store());  // the form's store stays bound
  ASSERT_NE(d.Lamp, nullptr);
  EXPECT_TRUE(d.Lamp->State.Contains(isSlave));
  // The lamp is a slave whose master is the first table, and it sits centred on it.
  EXPECT_EQ(d.Lamp->GetMaster(), d.Tables[0]);
  EXPECT_EQ(Centre(d.Lamp), Centre(d.Tables[0]));
  EXPECT_TRUE(Box().Grid()->Visible());
  EXPECT_TRUE(Box().Focused());
  // A new window carries no file name, so the caption starts with "Untitled - ".
  EXPECT_EQ(Form->Caption(), vx::plat::String(u"Untitled - ") + TEditorForm::kCaption);
}

TEST_F(EditorTest, ObjectsShowInTheirColoursWhereTheMappingPutsThem) {
  const TDemoDrawing& d = Form->Drawing();
  struct Probe {
    const char* What;
    TCoordPnt At;  // logical, mm
    TColor Expected;
  };
  // Each probe pairs a logical point in millimetres with the colour expected there after the first
  // paint. This covers fills, a room's grey shadow 1 mm below its edge, a grid line and bare
  // paper.
  const Probe probes[] = {
      {"room A inside", {20, 20}, kRoomColor},
      {"table 0 left of its lamp", {55, 50}, kTableColor},
      {"lamp centre", Centre(d.Lamp), kLampColor},
      {"room A shadow below its bottom edge", {60, 91}, vx::plat::RGB(128, 128, 128)},
      {"grid line x = 0", {0, 95}, kGridColor},
      {"paper between the rooms", {135, 95}, vx::plat::clWhite},
  };
  // Streaming What names the failing probe in the report.
  for (const Probe& p : probes) EXPECT_EQ(ColorAt(p.At), p.Expected) << p.What;
  // Millimetres at their true size on the 96 pixels-per-inch screen, which
  // the mapping takes as 3750 pixels per metre.
  EXPECT_EQ(Box().ScaleSetting()->GetPixPerM(), 3750);
  // Worked example: 3750 pixels per metre is 3.75 pixels per millimetre. So logical 100, 200 maps
  // to 375, 750 with the view at its origin and scale 1.
  EXPECT_EQ(Device(TCoordPnt{100, 200}), (TCoordPnt{375, 750}));
}

TEST_F(EditorTest, ScreenshotIsThePngOfTheWindowAsShown) {
  TempFile file("editor.png");
  // The picture covers the whole window frame, not just the client area. Its size is therefore
  // checked against GetWindowRect, and screen points are shifted by the frame's left and top to
  // index it.
  SaveWindowPicture(*Form, file.Path());
  const auto image = vx::plat::imaging::ReadPngFile(file.Path());
  vx::plat::RECT frame;
  ASSERT_TRUE(vx::plat::GetWindowRect(Form->Handle(), &frame));
  ASSERT_EQ(image.Width, frame.Right - frame.Left);
  ASSERT_EQ(image.Height, frame.Bottom - frame.Top);
  const TCoordPnt lamp = Device(Centre(Form->Drawing().Lamp));
  const TPoint onScreen = Box().ClientToScreen(TPoint{lamp.x, lamp.y});
  // The lamp centre is first mapped logical to box client to screen. It is then made relative to
  // the frame's corner to find the same pixel in the picture.
  EXPECT_EQ(ColorOf(image.Pixel(onScreen.x - frame.Left, onScreen.y - frame.Top)), kLampColor);
  // Every pixel of the picture is the screen's.
  int differing = 0;
  // Compares every pixel of the picture with the screen, so anything shown that the screenshot
  // missed or changed is counted.
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (ColorOf(image.Pixel(x, y)) != Host.ScreenPixel(frame.Left + x, frame.Top + y)) ++differing;
  EXPECT_EQ(differing, 0);
}

// One arrow key and the device-pixel shift it should cause in every logical point.
struct ScrollCase {
  const char* Name;
  std::uint16_t Key;
  int Dx, Dy;  // how the picture moves, in pixels
};

class EditorScrollTest : public EditorTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(EditorScrollTest, ArrowKeyMovesThePictureOneStepTheOtherWay) {
  const ScrollCase& c = GetParam();
  const TCoordPnt lamp = Centre(Form->Drawing().Lamp);
  const TCoordPnt before = Device(lamp);
  // Guards the probe: if the lamp were not under this pixel to begin with, the later check that it
  // left would prove nothing.
  ASSERT_EQ(ColorAtDevice(before), kLampColor);
  Type(c.Key);
  const TCoordPnt after = Device(lamp);
  // Dx and Dy are measured through the mapping. The pixel checks that follow confirm the painted
  // picture moved with it.
  EXPECT_EQ(after.x - before.x, c.Dx);
  EXPECT_EQ(after.y - before.y, c.Dy);
  // The pixels moved with the mapping: the lamp is where it now maps, and
  // gone from where it was (a step is wider than the lamp).
  EXPECT_EQ(ColorAtDevice(after), kLampColor);
  EXPECT_NE(ColorAtDevice(before), kLampColor);
}

// One scroll step in pixels, shared by the arrow-key and wheel tables.
constexpr int kStep = TEditorForm::kScrollStep;
// The picture moves opposite to the key. Left shows what lies left, so every point's device x
// grows by one step; Down shows what lies below, so device y shrinks.
INSTANTIATE_TEST_SUITE_P(Keys, EditorScrollTest,
                         ::testing::Values(ScrollCase{"Left", vx::plat::VK_LEFT, kStep, 0},
                                           ScrollCase{"Right", vx::plat::VK_RIGHT, -kStep, 0},
                                           ScrollCase{"Up", vx::plat::VK_UP, 0, kStep},
                                           ScrollCase{"Down", vx::plat::VK_DOWN, 0, -kStep}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Key and character are both sent. The key table maps no zoom command (VK_ADD gives none), so the
// zoom is triggered by the typed character.
struct ZoomCase {
  const char* Name;
  char16_t Ch;
  std::uint16_t Key;
  double Factor;
};

class EditorZoomTest : public EditorTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(EditorZoomTest, ZoomKeyScalesTheDrawingAboutTheWindowCentre) {
  const ZoomCase& c = GetParam();
  // The window centre in pixels and the logical point under it. After the zoom that same logical
  // point must map back to within 2 pixels of the centre.
  const TCoordPnt centre{Box().ClientWidth() / 2, Box().ClientHeight() / 2};
  const TCoordPnt centreLog = Box().DeviceToLog(centre);
  const TCoordPnt lamp = Centre(Form->Drawing().Lamp);
  const int lampBefore = RunOfColor(lamp, kLampColor);
  // At 3.75 pixels per millimetre the 10 mm lamp is about 37 pixels across. More than 30 leaves
  // room for its outline.
  ASSERT_GT(lampBefore, 30);  // 10 mm less its outline

  Type(c.Key, c.Ch);

  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), c.Factor);
  const int lampAfter = RunOfColor(lamp, kLampColor);
  // Worked example: a 37-pixel lamp at factor 2.0 should measure about 74 pixels, or about 18 at
  // 0.5. Three pixels absorb rounding at the shape's edges.
  EXPECT_NEAR(lampAfter, lampBefore * c.Factor, 3) << "the lamp's width on screen follows the scale";
  const TCoordPnt kept = Device(centreLog);
  EXPECT_NEAR(kept.x, centre.x, 2);
  EXPECT_NEAR(kept.y, centre.y, 2);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorZoomTest,
                         ::testing::Values(ZoomCase{"Plus", u'+', vx::plat::VK_ADD, 2.0},
                                           ZoomCase{"EqualsKeyOfPlus", u'=', vx::plat::VK_OEM_PLUS, 2.0},
                                           ZoomCase{"Minus", u'-', vx::plat::VK_SUBTRACT, 0.5}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorTest, ZoomStopsAtTheScaleLimits) {
  int steps = 0;
  while (Form->Execute(TEditorCommand::ZoomIn)) ASSERT_LT(++steps, 20);
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), TEditorForm::kMaxScale);
  steps = 0;
  while (Form->Execute(TEditorCommand::ZoomOut)) ASSERT_LT(++steps, 40);
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), TEditorForm::kMinScale);
}

TEST_F(EditorTest, ZeroFitsTheWholeDrawingWithoutScrollBars) {
  // Fit is reached through the typed character '0'; the key code is also '0'.
  Type(u'0', u'0');
  Host.RunUntilIdle();
  // Reads the box's window style: after fitting, neither scroll bar flag may remain set.
  const auto style = static_cast<vx::plat::DWORD>(vx::plat::GetWindowLongPtrW(Box().Handle(), vx::plat::GWL_STYLE));
  EXPECT_EQ(style & (vx::plat::WS_HSCROLL | vx::plat::WS_VSCROLL), 0u);
  const double fitted = Box().ScaleSetting()->GetScale();
  // The demo drawing is larger than the window at 1:1, so fitting must zoom out.
  EXPECT_LT(fitted, 1.0);
  EXPECT_NE(Form->StatusText().find(u"Scale " + ScaleText(fitted)), vx::plat::String::npos);
  // Makes sure the fitted scale does not print as 1:1, so the status check above really tells a
  // fitted view apart from the default one.
  EXPECT_NE(ScaleText(fitted), vx::plat::String(u"1:1"));
  for (TvxObject* obj : Form->Drawing().All()) {
    const TLimRec l = obj->GetLimits();
    // Only the two opposite corners of each object's limits are checked. They must map inside the
    // client area, with its width and height allowed as the outer bound.
    for (TCoordPnt corner : {TCoordPnt{l.Xmin, l.Ymin}, TCoordPnt{l.Xmax, l.Ymax}}) {
      const TCoordPnt d = Device(corner);
      EXPECT_GE(d.x, 0);
      EXPECT_GE(d.y, 0);
      EXPECT_LE(d.x, Box().ClientWidth());
      EXPECT_LE(d.y, Box().ClientHeight());
    }
  }
  // Every object shows: its centre has its creator's colour (the lamp
  // covers its table's centre).
  EXPECT_EQ(ColorAt(Centre(Form->Drawing().Lamp)), kLampColor);
  EXPECT_EQ(ColorAt(Centre(Form->Drawing().Tables[1])), kTableColor);
  for (TvxObject* desk : Form->Drawing().Desks) EXPECT_EQ(ColorAt(Centre(desk)), kDeskColor);
}

TEST_F(EditorTest, HomeBringsTheDrawingOriginBackToTheWindowCorner) {
  for (int i = 0; i < 3; ++i) Type(vx::plat::VK_RIGHT);
  Type(vx::plat::VK_DOWN);
  // Precondition: the scroll must really have moved the origin, or the check after Home would pass
  // with Home doing nothing.
  ASSERT_NE(Device(TCoordPnt{0, 0}), (TCoordPnt{0, 0}));
  Type(vx::plat::VK_HOME);
  EXPECT_EQ(Device(TCoordPnt{0, 0}), (TCoordPnt{0, 0}));
  // Room A's inside is back under the same pixel it had after the first paint.
  EXPECT_EQ(ColorAt(TCoordPnt{20, 20}), kRoomColor);
}

TEST_F(EditorTest, GKeyHidesAndShowsTheGrid) {
  const TCoordPnt onLine{0, 95};
  ASSERT_EQ(ColorAt(onLine), kGridColor);
  // Both the unshifted and the shifted G toggle the grid, because the character table maps both
  // 'g' and 'G' to the command.
  Type('G', u'g');
  EXPECT_FALSE(Box().Grid()->Visible());
  EXPECT_EQ(ColorAt(onLine), vx::plat::clWhite);
  // The status bar reports the grid state in words.
  EXPECT_NE(Form->StatusText().find(u"grid off"), vx::plat::String::npos);
  Type('G', u'G', TShiftState{vx::plat::ssShift});
  EXPECT_TRUE(Box().Grid()->Visible());
  EXPECT_EQ(ColorAt(onLine), kGridColor);
}

TEST_F(EditorTest, StatusBarShowsScaleViewAndGrid) {
  // The status line's parts are separated by three spaces. Tests compare the whole string, so the
  // format is fixed.
  EXPECT_EQ(Form->StatusText(), vx::plat::String(u"Scale 1:1   view at 0, 0 mm   grid on"));
  // Scale goes 1 to 2 with '+', then 2 to 1 to 0.5 with two '-', printed as 2:1 and then 1:2.
  Type(vx::plat::VK_ADD, u'+');
  EXPECT_NE(Form->StatusText().find(u"Scale 2:1"), vx::plat::String::npos);
  Type(vx::plat::VK_SUBTRACT, u'-');
  Type(vx::plat::VK_SUBTRACT, u'-');
  EXPECT_NE(Form->StatusText().find(u"Scale 1:2"), vx::plat::String::npos);
  // Checks both the form's computed text and the label actually shown.
  EXPECT_NE(Form->StatusBar()->Caption().find(u"Scale 1:2"), vx::plat::String::npos);
}

struct QuitCase {
  const char* Name;
  std::uint16_t Key;
  TShiftState Shift;
};

class EditorQuitTest : public EditorTest, public ::testing::WithParamInterface<QuitCase> {};

// Quitting only hides the form. The object stays, so the fixture's TearDown still destroys it.
TEST_P(EditorQuitTest, KeyClosesTheWindow) {
  ASSERT_TRUE(Form->Visible());
  Type(GetParam().Key, 0, GetParam().Shift);
  EXPECT_FALSE(Form->Visible());
}

INSTANTIATE_TEST_SUITE_P(Keys, EditorQuitTest,
                         ::testing::Values(QuitCase{"CtrlQ", 'Q', TShiftState{vx::plat::ssCtrl}},
                                           QuitCase{"CtrlShiftQ", 'Q', TShiftState{vx::plat::ssCtrl, vx::plat::ssShift}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorTest, PlainQAndOtherKeysLeaveTheViewAlone) {
  const TCoordPnt before = Device(TCoordPnt{0, 0});
  Type('Q', u'q');
  // F1 and X have no command. They must neither scroll nor zoom.
  Type(vx::plat::VK_F1);
  Type('X', u'x');
  Type(vx::plat::VK_ESCAPE, u'\x1b');  // unmarks; no longer quits
  EXPECT_TRUE(Form->Visible());
  // The origin's device pixel and the scale prove the view is exactly as it was.
  EXPECT_EQ(Device(TCoordPnt{0, 0}), before);
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), 1.0);
}

TEST(EditorStatus, ScaleTextStatesTheRatioWithTheLargerTermFirstOrLast) {
  // The larger term is printed as the integer part and the smaller as 1. Up to two decimals are
  // shown, with trailing zeros dropped: 0.4 gives 1:2.5 because 1/0.4 is 2.5, while 1/1.999 gives
  // 1:2 because 1.999 rounds to 2.00.
  const std::pair<double, const char16_t*> cases[] = {
      {1.0, u"1:1"},   {2.0, u"2:1"},   {32.0, u"32:1"},        {0.5, u"1:2"},         {1.0 / 64, u"1:64"},
      {0.4, u"1:2.5"}, {1.25, u"1.25:1"}, {1 / 1.28, u"1:1.28"}, {1 / 1.05, u"1:1.05"}, {1 / 1.999, u"1:2"},
  };
  for (const auto& [scale, text] : cases) EXPECT_EQ(ScaleText(scale), vx::plat::String(text)) << scale;
}

// --- key and name tables ---------------------------------------------------------------

TEST(EditorCommands, KeysAndCharactersMapToCommands) {
  using vx::plat::ssCtrl;
  using vx::plat::ssShift;
  struct KeyCase {
    std::uint16_t Key;
    TShiftState Shift;
    std::optional<TEditorCommand> Expected;
  };
  // Ctrl with Delete or Left maps to nothing, and VK_ADD has no key command. Shift does not stop
  // Home. Only Ctrl+Q quits.
  const KeyCase keys[] = {
      {vx::plat::VK_LEFT, {}, TEditorCommand::ScrollLeft},  {vx::plat::VK_RIGHT, {}, TEditorCommand::ScrollRight},
      {vx::plat::VK_UP, {}, TEditorCommand::ScrollUp},      {vx::plat::VK_DOWN, {}, TEditorCommand::ScrollDown},
      {vx::plat::VK_HOME, {}, TEditorCommand::Home},        {vx::plat::VK_ESCAPE, {}, TEditorCommand::Unmark},
      {vx::plat::VK_DELETE, {}, TEditorCommand::Delete},    {vx::plat::VK_DELETE, TShiftState{ssCtrl}, std::nullopt},
      {'Q', TShiftState{ssCtrl}, TEditorCommand::Quit},     {'Q', {}, std::nullopt},
      {vx::plat::VK_LEFT, TShiftState{ssCtrl}, std::nullopt}, {vx::plat::VK_ADD, {}, std::nullopt},
      {vx::plat::VK_HOME, TShiftState{ssShift}, TEditorCommand::Home},
  };
  for (const KeyCase& k : keys) EXPECT_EQ(CommandForKey(k.Key, k.Shift), k.Expected) << "key " << k.Key;

  // Zoom, fit and grid come from characters. The escape character maps to nothing, so Esc's Unmark
  // arrives only through its key code.
  const std::pair<char16_t, std::optional<TEditorCommand>> chars[] = {
      {u'+', TEditorCommand::ZoomIn},     {u'=', TEditorCommand::ZoomIn},     {u'-', TEditorCommand::ZoomOut},
      {u'0', TEditorCommand::Fit},        {u'g', TEditorCommand::ToggleGrid}, {u'G', TEditorCommand::ToggleGrid},
      {u'q', std::nullopt},               {u'1', std::nullopt},               {u'\x1b', std::nullopt},
  };
  for (const auto& [ch, expected] : chars) EXPECT_EQ(CommandForChar(ch), expected) << "char " << int(ch);
}

TEST(EditorCommands, EveryCommandHasADistinctNameThatReadsBack) {
  std::vector<std::string_view> names;
  // Walks every value from 0 up to Quit. This assumes the enumeration is contiguous with Quit
  // last; a command added after Quit would go unchecked.
  for (int i = 0; i <= static_cast<int>(TEditorCommand::Quit); ++i) {
    const auto command = static_cast<TEditorCommand>(i);
    const std::string_view name = CommandName(command);
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_EQ(CommandFromName(name), command);
    // Compares each name with every earlier one, so duplicates are caught in either direction.
    for (std::string_view other : names) EXPECT_NE(name, other);
    names.push_back(name);
  }
  EXPECT_EQ(CommandFromName("zoom-in"), TEditorCommand::ZoomIn);
  // Names are matched case-sensitively. The empty string names no command.
  EXPECT_EQ(CommandFromName("Zoom-In"), std::nullopt);
  EXPECT_EQ(CommandFromName(""), std::nullopt);
}

// --- the drawing's objects ------------------------------------------------------------------

TEST_F(EditorTest, TheDrawingIsMadeOfTheLibrarysPointObjectsByItsPointCreators) {
  const TDemoDrawing& d = Form->Drawing();
  const TDemoCreators& c = Form->Creators();
  for (TvxObject* obj : d.All()) {
    // Every object, room names included, is a point object.
    EXPECT_NE(dynamic_cast<TPointObj*>(obj), nullptr);
    // The room names come from the library's text creator, itself a point creator.
    const bool name = std::find(d.RoomNames.begin(), d.RoomNames.end(), obj) != d.RoomNames.end();
    // A room name's creator is a text creator. Every other object's creator is a point creator.
    if (name)
      EXPECT_NE(dynamic_cast<TvxText*>(obj->Tool()), nullptr);
    else
      EXPECT_NE(dynamic_cast<TvxPoints*>(obj->Tool()), nullptr);
  }
  for (TvxObject* room : d.Rooms) EXPECT_EQ(room->Tool(), c.Rooms);
  for (TvxObject* table : d.Tables) EXPECT_EQ(table->Tool(), c.Tables);
  for (TvxObject* desk : d.Desks) EXPECT_EQ(desk->Tool(), c.Desks);
  EXPECT_EQ(d.Lamp->Tool(), c.Lamps);
  // Placed as clicks place them: the click point is the object's corner.
  EXPECT_EQ(d.Rooms[1]->GetPos(), (TCoordPnt{140, 10}));
  EXPECT_EQ(d.Rooms[1]->GetLimits(), (TLimRec{140, 10, 260, 90}));
}

TEST(DemoPicture, PlantIsASixteenPixelSquareOnItsTransparentBackground) {
  const auto plant = MakePlantPicture();
  // The picture is kPlantPictureSize pixels square.
  ASSERT_EQ(plant->GetWidth(), kPlantPictureSize);
  ASSERT_EQ(plant->GetHeight(), kPlantPictureSize);
  // The corner pixel holds the background colour that the picture's drawing treats as transparent.
  EXPECT_EQ(plant->GetPixel(0, 0), kPlantBackground);  // the transparent colour
  EXPECT_EQ(plant->GetPixel(8, 8), kLeafColor);
  EXPECT_EQ(plant->GetPixel(8, 12), kPotColor);
  EXPECT_EQ(plant->GetPixel(8, 9), kPotRimColor);
}

// --- the tool bar ----------------------------------------------------------------------------

TCoordPnt Offset(TCoordPnt P, TCoordPnt By) { return TCoordPnt{P.x + By.x, P.y + By.y}; }

// The editor with helpers to click its tool bar, replay scripts and find
// the objects they make.
class EditorToolsTest : public EditorTest {
protected:
  TToolGlyphButton* ButtonOf(TEditorTool Tool) { return Form->ToolBar()->Button(Tool); }
  void ClickButton(TEditorTool Tool) {
    // Moves the host clock past the double-click time, so this press is never paired with an
    // earlier one into a double click. It then presses the button's centre.
    Host.AdvanceClock(vx::plat::kDoubleClickTime + 1);  // a click of its own
    const TToolGlyphButton* b = ButtonOf(Tool);
    Host.Click(vx::plat::mbLeft, b->ClientToScreen(TPoint{b->Width() / 2, b->Height() / 2}));
    Host.RunUntilIdle();
  }
  // The window client pixel where logical P shows.
  TPoint FormPoint(TCoordPnt P) {
    const TCoordPnt d = Device(P);
    return Form->ScreenToClient(Box().ClientToScreen(TPoint{d.x, d.y}));
  }
  // The logical point a click at the window client pixel C stands for.
  TCoordPnt LogicalAt(TPoint C) {
    const TPoint b = Box().ScreenToClient(Form->ClientToScreen(C));
    return Box().DeviceToLog(TCoordPnt{b.x, b.y});
  }
  // Parses and replays Script; a failure is reported with its errors.
  ::testing::AssertionResult Play(const std::string& Script) {
    std::vector<TScriptError> errors;
    const auto steps = ParseScript(Script, errors);
    if (steps && PlayScript(*Form, *steps, errors)) return ::testing::AssertionSuccess();
    std::string text;
    for (const TScriptError& e : errors) text += e.Text() + "\n";
    return ::testing::AssertionFailure() << text;
  }
  std::vector<TvxObject*> StoredObjects() {
    std::vector<TvxObject*> all;
    // Collects objects in the order the store visits them. Tests compare these vectors for
    // equality, so that order matters.
    Form->Store()->AllObjects(TAllObjectsProc([&all](TvxObject* Obj, void*) { all.push_back(Obj); }), nullptr);
    return all;
  }
  // The objects stored now that were not in Before.
  std::vector<TvxObject*> NewObjects(const std::vector<TvxObject*>& Before) {
    std::vector<TvxObject*> made;
    for (TvxObject* obj : StoredObjects())
      if (std::find(Before.begin(), Before.end(), obj) == Before.end()) made.push_back(obj);
    return made;
  }
  // The colour in the window's saved picture where logical P shows.
  TColor PictureColorAt(TCoordPnt P) {
    // Saves the whole window to a temporary PNG on every call. It then indexes the picture with
    // screen coordinates shifted by the frame, exactly as the screenshot test does.
    TempFile file("tools.png");
    SaveWindowPicture(*Form, file.Path());
    const auto image = vx::plat::imaging::ReadPngFile(file.Path());
    vx::plat::RECT frame;
    vx::plat::GetWindowRect(Form->Handle(), &frame);
    const TCoordPnt d = Device(P);
    const TPoint s = Box().ClientToScreen(TPoint{d.x, d.y});
    return ColorOf(image.Pixel(s.x - frame.Left, s.y - frame.Top));
  }
};

TEST_F(EditorToolsTest, EveryToolIsBoundToItsButtonAndOnlySelectIsTheDefault) {
  // Casts each index below kEditorToolCount to a tool, so the tool enumeration must run from 0
  // without gaps.
  for (std::size_t i = 0; i < kEditorToolCount; ++i) {
    const auto tool = static_cast<TEditorTool>(i);
    ASSERT_NE(Form->Tool(tool), nullptr) << ToolName(tool);
    EXPECT_EQ(Form->Tool(tool)->Button(), ButtonOf(tool)) << ToolName(tool);
    EXPECT_EQ(ButtonOf(tool)->GroupIndex(), TEditorToolBar::kGroupIndex);
    EXPECT_EQ(ButtonOf(tool)->Caption(), vx::plat::String(ToolCaption(tool)));
    // Exactly one tool, Select, carries toDefaultTool. That is the tool the editor falls back to.
    EXPECT_EQ(Form->Tool(tool)->Options().Contains(toDefaultTool), tool == TEditorTool::Select) << ToolName(tool);
  }
  const TDemoCreators& c = Form->Creators();
  // The drawing tools are the same creators that made the demo drawing, so new objects share the
  // demo's colours.
  EXPECT_EQ(Form->Tool(TEditorTool::Rectangle), c.Rooms);
  EXPECT_EQ(Form->Tool(TEditorTool::Ellipse), c.Tables);
  EXPECT_EQ(Form->Tool(TEditorTool::RoundRect), c.Desks);
  EXPECT_EQ(Form->Tool(TEditorTool::Picture), c.Plants);
  EXPECT_EQ(Form->Tool(TEditorTool::Line), c.Walls);
  // After loading the default tool is active, and its button down.
  EXPECT_EQ(Form->ActiveTool(), TEditorTool::Select);
  EXPECT_TRUE(ButtonOf(TEditorTool::Select)->Down());
}

TEST_F(EditorToolsTest, ClickingAButtonActivatesItsToolAndPutsEveryOtherButtonUp) {
  // Every tool once, in an order that never follows the bar.
  for (TEditorTool tool : {TEditorTool::Line, TEditorTool::Rectangle, TEditorTool::Picture, TEditorTool::Ellipse,
                           TEditorTool::Select, TEditorTool::RoundRect, TEditorTool::RoundRect}) {
    ClickButton(tool);
    EXPECT_EQ(Form->ActiveTool(), tool) << ToolName(tool);
    EXPECT_EQ(Box().Tool(), Form->Tool(tool)) << ToolName(tool);
    // Buttons share one group index, so exactly the active tool's button is down after each click.
    for (std::size_t i = 0; i < kEditorToolCount; ++i)
      EXPECT_EQ(ButtonOf(static_cast<TEditorTool>(i))->Down(), static_cast<TEditorTool>(i) == tool)
          << "after " << ToolName(tool) << ", button " << i;
    // The status bar names the active tool by its button caption.
    EXPECT_NE(Form->StatusBar()->Caption().find(u"tool: " + vx::plat::String(ToolCaption(tool))),
              vx::plat::String::npos);
  }
}

TEST_F(EditorToolsTest, RightClickInTheDrawingReturnsToTheSelectToolAndItsButton) {
  ClickButton(TEditorTool::Ellipse);
  ASSERT_EQ(Form->ActiveTool(), TEditorTool::Ellipse);
  const int count = Form->Store()->GetCount();
  // A right click in the drawing, away from the demo objects.
  Host.Click(vx::plat::mbRight, Box().ClientToScreen(TPoint{500, 380}));
  Host.RunUntilIdle();
  EXPECT_EQ(Form->ActiveTool(), TEditorTool::Select);
  EXPECT_TRUE(ButtonOf(TEditorTool::Select)->Down());
  EXPECT_FALSE(ButtonOf(TEditorTool::Ellipse)->Down());
  // The unchanged count shows the ellipse tool made nothing from the right click.
  EXPECT_EQ(Form->Store()->GetCount(), count);
}

// --- editing by hand ------------------------------------------------------------------------

TCoordPnt Minus(TCoordPnt A, TCoordPnt B) { return TCoordPnt{A.x - B.x, A.y - B.y}; }

TEST_F(EditorToolsTest, TheSelectToolMarksMovesAndUnmarks) {
  const TDemoDrawing& d = Form->Drawing();
  TvxObject* table = d.Tables[1];
  TvxObject* desk = d.Desks[0];
  // Fitting first puts the whole plan in view, so every point computed below lies inside the
  // drawing.
  ASSERT_TRUE(Play("command fit\n"));  // the whole plan in view
  const TCoordPnt tableAt = table->GetPos();
  const TCoordPnt deskAt = desk->GetPos();
  // 20, 12 from the table's corner is the middle of its 40 by 24 mm shape.
  const TPoint onTable = FormPoint(Offset(tableAt, {20, 12}));
  const TPoint to = FormPoint(Offset(tableAt, {45, 30}));
  // A plain click marks the table. Shift with the click adds the desk instead of replacing the
  // mark.
  ASSERT_TRUE(Play("click " + At(onTable) + "\nshift+click " + At(FormPoint(Offset(deskAt, {25, 12}))) + "\n"));
  EXPECT_EQ(Form->Store()->MarkCase()->Count(), 2);
  EXPECT_NE(Form->StatusBar()->Caption().find(u"2 objects marked"), vx::plat::String::npos);
  // The 600 ms wait separates the drag's press in time from the last click, as ClickButton's clock
  // advance does.
  ASSERT_TRUE(Play("wait 600\ndrag " + At(onTable) + " " + At(to) + "\n"));
  // The expected shift is taken from the pixels actually dragged. Both marked objects must move by
  // exactly that.
  const TCoordPnt moved = Minus(LogicalAt(to), LogicalAt(onTable));
  EXPECT_EQ(table->GetPos(), Offset(tableAt, moved));
  EXPECT_EQ(desk->GetPos(), Offset(deskAt, moved));
  EXPECT_EQ(ColorAt(Centre(table)), kTableColor) << "shown at its new place";
  ASSERT_TRUE(Play("key escape\n"));
  EXPECT_EQ(Form->Store()->MarkCase()->Count(), 0);
  EXPECT_EQ(Form->ActiveTool(), TEditorTool::Select);
}

TEST_F(EditorToolsTest, TheSelectToolTurnsADeskAndSizesAWallByItsHandles) {
  TvxObject* desk = Form->Drawing().Desks[1];
  const TCoordPnt deskAt = desk->GetPos();
  ASSERT_TRUE(Play("command fit\n"));  // the whole plan in view
  // Marked alone, the desk shows its turning handle at its lower right corner.
  ASSERT_TRUE(Play("click " + At(FormPoint(Offset(deskAt, {10, 12}))) + "\nwait 600\n"));
  // Marked alone, the desk shows its handles, which is what makes the next drag turn it instead of
  // moving it.
  ASSERT_TRUE(desk->GetSizing());
  // The desk is 50 by 24 mm, so 49, 23 is its lower right corner, where the turning handle sits.
  // Dragging it toward 30, 45 turns the desk.
  ASSERT_TRUE(Play("drag " + At(FormPoint(Offset(deskAt, {49, 23}))) + " " + At(FormPoint(Offset(deskAt, {30, 45}))) +
                   "\nwait 600\n"));
  auto* turned = dynamic_cast<TPointObj*>(desk);
  ASSERT_NE(turned, nullptr);
  // The angle must have grown clearly past 0.3 for the drag to count as a turn.
  EXPECT_GT(turned->GetAlpha(), 0.3);
  EXPECT_EQ(desk->GetPos(), deskAt) << "turning keeps the desk where it is";

  // A wall drawn with the line tool, then lengthened by its end handle.
  const TPoint a = FormPoint({20, 170}), b = FormPoint({100, 170}), c = FormPoint({130, 170});
  ASSERT_TRUE(Play("tool line\ndrag " + At(a) + " " + At(b) + "\ntool select\nclick " + At(FormPoint({60, 170})) +
                   "\nwait 600\ndrag " + At(b) + " " + At(c) + "\n"));
  TLineObj* wall = nullptr;
  // Only one wall exists: the demo drawing has no object made by the wall creator.
  for (TvxObject* obj : StoredObjects())
    if (obj->Tool() == Form->Creators().Walls) wall = dynamic_cast<TLineObj*>(obj);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->GetPos(), LogicalAt(a));
  EXPECT_EQ(wall->GetPos2(), LogicalAt(c));
}

TEST_F(EditorToolsTest, ZoomByFrameAndBackspaceGoesBack) {
  const double scale = Box().ScaleSetting()->GetScale();
  // Frames 140, 10 to 200, 50, a 60 by 40 mm area.
  ASSERT_TRUE(Play("tool zoom\ndrag " + At(FormPoint({140, 10})) + " " + At(FormPoint({200, 50})) + "\n"));
  // The frame is much smaller than the window, so the new scale must be more than double the old.
  EXPECT_GT(Box().ScaleSetting()->GetScale(), 2 * scale);
  // After one frame the zoom tool hands control back to the tool used before it.
  EXPECT_EQ(Form->ActiveTool(), TEditorTool::Select) << "back to the tool used before";
  const TCoordPnt corner = Box().DeviceToLog(TCoordPnt{0, 0});
  // The frame's top-left corner becomes the view's corner, to within a millimetre.
  EXPECT_NEAR(corner.x, 140, 1);
  EXPECT_NEAR(corner.y, 10, 1);
  // Backspace goes back to the scale before the frame zoom.
  ASSERT_TRUE(Play("key backspace\n"));
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), scale);
}

TEST_F(EditorToolsTest, TheFrameToolMarksWhatTheFrameFinds) {
  const TDemoDrawing& d = Form->Drawing();
  // Around the second desk only (the room under it reaches beyond the frame
  // but is found where the frame crosses it).
  ASSERT_TRUE(Play("command fit\n"));  // the whole plan in view
  // A 60 by 33 mm frame around the second desk.
  ASSERT_TRUE(Play("tool frame\ndrag " + At(FormPoint({155, 115})) + " " + At(FormPoint({215, 148})) + "\n"));
  std::vector<TvxObject*> marked;
  // Reads the marks through the store's mark list, by index.
  for (std::int32_t i = 0; i < Form->Store()->MarkCase()->Count(); ++i) marked.push_back(Form->Store()->MarkCase()->GetItems(i));
  EXPECT_NE(std::find(marked.begin(), marked.end(), d.Desks[1]), marked.end());
  // The first desk and the first table lie outside the frame and must stay unmarked.
  EXPECT_EQ(std::find(marked.begin(), marked.end(), d.Desks[0]), marked.end());
  EXPECT_EQ(std::find(marked.begin(), marked.end(), d.Tables[0]), marked.end());
  EXPECT_EQ(Form->ActiveTool(), TEditorTool::Select);
}

TEST_F(EditorToolsTest, AConnectorJoinsTwoTablesAndFollowsThem) {
  const TDemoDrawing& d = Form->Drawing();
  TvxObject* left = d.Tables[0];
  TvxObject* right = d.Tables[1];
  // 8, 12 from each table's corner is inside the table, left of centre. The first click starts the
  // connector and the second ends it.
  ASSERT_TRUE(Play("tool connector\nclick " + At(FormPoint(Offset(left->GetPos(), {8, 12}))) + "\nclick " +
                   At(FormPoint(Offset(right->GetPos(), {8, 12}))) + "\n"));
  std::vector<TLineObj*> connectors;
  for (TvxObject* obj : StoredObjects())
    if (obj->Tool() == Form->Tool(TEditorTool::Connector)) connectors.push_back(dynamic_cast<TLineObj*>(obj));
  ASSERT_EQ(connectors.size(), 1u);
  TLineObj* line = connectors[0];
  ASSERT_NE(line, nullptr);
  // The connector's master is the first table. Its end lands on the second table's position, its
  // corner, not on the click point.
  EXPECT_EQ(line->GetMaster(), left);
  EXPECT_EQ(line->GetPos2(), right->GetPos());
  // Moved with the select tool, the table takes the connector's end along.
  const TPoint from = FormPoint(Offset(right->GetPos(), {30, 12}));
  const TPoint to = FormPoint(Offset(right->GetPos(), {30, 60}));
  ASSERT_TRUE(Play("tool select\nclick " + At(from) + "\nwait 600\ndrag " + At(from) + " " + At(to) + "\n"));
  // The connector's end follows the moved table, and its start stays on the unmoved one.
  EXPECT_EQ(line->GetPos2(), right->GetPos());
  EXPECT_EQ(line->GetPos(), left->GetPos());
}

// --- replaying scripts: shapes and lines --------------------------------------------------------

struct PointToolCase {
  const char* Name;
  TEditorTool Tool;
  // A member pointer into the form's creators, compared with the new object's creator for each
  // case.
  TvxPoints* TDemoCreators::*Creator;
  // The Inside offset must land on the shape's fill, away from its outline.
  TCoordPnt Inside;  // a point inside the new object, from its corner (mm)
  TColor Color;      // the colour there
};

// Lets gtest print a case by its name instead of raw bytes.
void PrintTo(const PointToolCase& c, std::ostream* os) { *os << c.Name; }

class EditorPointToolTest : public EditorToolsTest, public ::testing::WithParamInterface<PointToolCase> {};

TEST_P(EditorPointToolTest, ScriptedClicksOnTheToolAndTheDrawingMakeItsObjectWhereClicked) {
  const PointToolCase& c = GetParam();
  // An empty spot right of the lower room.
  const TPoint click = FormPoint(TCoordPnt{145, 95});
  const TCoordPnt expected = LogicalAt(click);
  const std::vector<TvxObject*> before = StoredObjects();
  // The colour there before the click, to show it differs from the expected colour and the new
  // object is really what changed.
  const TColor background = ColorAt(Offset(expected, c.Inside));

  // A leading comment line checks that comments are skipped. The tool step picks the tool by its
  // script name.
  ASSERT_TRUE(Play("# one " + std::string(ToolName(c.Tool)) + "\ntool " + std::string(ToolName(c.Tool)) +
                   "\nclick " + At(click) + "\n"));

  const std::vector<TvxObject*> made = NewObjects(before);
  ASSERT_EQ(made.size(), 1u);
  TvxObject* obj = made[0];
  EXPECT_EQ(obj->Tool(), Form->Creators().*c.Creator);
  EXPECT_NE(dynamic_cast<TPointObj*>(obj), nullptr);
  // The object's corner is the clicked point, as a click places it.
  EXPECT_EQ(obj->GetPos(), expected);
  EXPECT_TRUE(obj->GetVisible());
  // The saved picture shows it there, where there was only paper and grid.
  EXPECT_NE(background, c.Color);
  // Checked in the saved picture, not on screen, so saving includes new objects.
  EXPECT_EQ(PictureColorAt(Offset(expected, c.Inside)), c.Color);
  // The tool stays active for the next object.
  EXPECT_EQ(Form->ActiveTool(), c.Tool);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, EditorPointToolTest,
    ::testing::Values(PointToolCase{"Rectangle", TEditorTool::Rectangle, &TDemoCreators::Rooms, {3, 3}, kRoomColor},
                      PointToolCase{"Ellipse", TEditorTool::Ellipse, &TDemoCreators::Tables, {20, 12}, kTableColor},
                      PointToolCase{"RoundRect", TEditorTool::RoundRect, &TDemoCreators::Desks, {25, 12}, kDeskColor},
                      // The picture's pixel (8, 8) of 16 in a 16 mm square: a leaf.
                      PointToolCase{"Picture", TEditorTool::Picture, &TDemoCreators::Plants, {8, 8}, kLeafColor}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorToolsTest, ThePictureIsTransparentAroundThePlant) {
  const TPoint click = FormPoint(TCoordPnt{145, 95});
  const TCoordPnt corner = LogicalAt(click);
  // The paper colour is read before the plant is placed, 1 mm inside its corner.
  const TColor paper = ColorAt(Offset(corner, {1, 1}));
  ASSERT_TRUE(Play("tool picture\nclick " + At(click) + "\n"));
  // The picture's top-left pixels are its background: the paper shows through.
  EXPECT_EQ(ColorAt(Offset(corner, {1, 1})), paper);
  // At 1 mm per picture pixel, logical offset 8, 12 is the picture's pixel 8, 12, the pot.
  EXPECT_EQ(ColorAt(Offset(corner, {8, 12})), kPotColor);
}

struct LineScriptCase {
  const char* Name;
  // The script after "tool line", for a line from A to B (window client pixels).
  std::string (*Steps)(TPoint A, TPoint B);
};

void PrintTo(const LineScriptCase& c, std::ostream* os) { *os << c.Name; }

class EditorLineToolTest : public EditorToolsTest, public ::testing::WithParamInterface<LineScriptCase> {};

TEST_P(EditorLineToolTest, ScriptedLineToolMakesAWallFromTheFirstToTheLastPoint) {
  const TPoint a = FormPoint(TCoordPnt{140, 95});
  const TPoint b = FormPoint(TCoordPnt{200, 115});
  const std::vector<TvxObject*> before = StoredObjects();
  // The tool step comes first in every gesture, and the gesture steps follow it.
  ASSERT_TRUE(Play("tool line\n" + GetParam().Steps(a, b)));

  const std::vector<TvxObject*> made = NewObjects(before);
  ASSERT_EQ(made.size(), 1u);
  auto* line = dynamic_cast<TLineObj*>(made[0]);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->Tool(), Form->Creators().Walls);
  EXPECT_EQ(line->GetPos(), LogicalAt(a));
  // The second end is the last point of the gesture, taken through LogicalAt as the first end is.
  EXPECT_EQ((TCoordPnt{line->GetX2(), line->GetY2()}), LogicalAt(b));
  // Idle again: the next click starts a new line.
  EXPECT_FALSE(Form->Creators().Walls->ToolState.Contains(tsWorking));
  EXPECT_EQ(Form->ActiveTool(), TEditorTool::Line);
  // The wall shows halfway along, in its colour (a pen two units wide).
  const TCoordPnt middle{(line->GetX() + line->GetX2()) / 2, (line->GetY() + line->GetY2()) / 2};
  EXPECT_EQ(PictureColorAt(middle), kWallColor);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, EditorLineToolTest,
    ::testing::Values(LineScriptCase{"PressDragRelease",
                                     [](TPoint A, TPoint B) {
                                       // Press at A, move halfway along A's row while the button
                                       // is held, release at B.
                                       return "down left " + At(A) + "\nmove " +
                                              At(TPoint{(A.x + B.x) / 2, A.y}) + "\nup left " +
                                              At(B) + "\n";
                                     }},
                      LineScriptCase{"DragStep",
                                     [](TPoint A, TPoint B) {
                                       // A single drag step from A to B.
                                       return "drag " + At(A) + " " + At(B) + "\n";
                                     }},
                      LineScriptCase{"ClickMoveClick",
                                     [](TPoint A, TPoint B) {
                                       // A click starts the line, two moves give it the row
                                       // through A and then B, and a second click at B ends it.
                                       return "click " + At(A) + "\nmove " +
                                              At(TPoint{B.x, A.y}) + "\nmove " +
                                              At(B) + "\nclick " + At(B) + "\n";
                                     }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorToolsTest, RightClickDuringALineEndsItWithoutALineOrATrace) {
  const TPoint a = FormPoint(TCoordPnt{140, 95});
  const TPoint b = FormPoint(TCoordPnt{200, 115});
  const std::vector<TvxObject*> before = StoredObjects();
  // The band's row before anything was drawn.
  std::vector<TColor> row;
  // Samples 62 pixels of the row through the line's start: 2 before it and 60 after, before
  // anything is drawn.
  const TCoordPnt start = Device(TCoordPnt{140, 95});
  for (int x = start.x - 2; x < start.x + 60; ++x) row.push_back(ColorAtDevice(TCoordPnt{x, start.y}));

  // Clicking once starts the line. The move along the same row stretches the band, so it crosses
  // the sampled pixels.
  ASSERT_TRUE(Play("tool line\nclick " + At(a) + "\nmove " + At(TPoint{b.x, a.y}) + "\n"));
  ASSERT_TRUE(Form->Creators().Walls->ToolState.Contains(tsWorking));
  // The band is on screen along the row.
  int changed = 0;
  for (int x = start.x - 2, i = 0; x < start.x + 60; ++x, ++i)
    if (ColorAtDevice(TCoordPnt{x, start.y}) != row[i]) ++changed;
  // More than 40 of the 62 sampled pixels must show the band.
  EXPECT_GT(changed, 40);

  // Right-clicking at form client 400, 300 ends the line without making one.
  ASSERT_TRUE(Play("rclick 400 300\n"));
  EXPECT_TRUE(NewObjects(before).empty());
  EXPECT_FALSE(Form->Creators().Walls->ToolState.Contains(tsWorking));
  EXPECT_EQ(Form->ActiveTool(), TEditorTool::Line);  // ending a line keeps the tool
  // Every sampled pixel must be back to its original colour, so the band left no trace.
  for (int x = start.x - 2, i = 0; x < start.x + 60; ++x, ++i)
    EXPECT_EQ(ColorAtDevice(TCoordPnt{x, start.y}), row[i]) << "x " << x;
}

// While a line is drawn the mouse is held in the drawing, and resting on
// its edge scrolls the view until it moves on, which no script step can
// do: the replay would never end. Such steps stop the script instead.
TEST_F(EditorToolsTest, StepsThatWouldScrollWithoutEndDuringALineStopTheScript) {
  const TPoint a = FormPoint(TCoordPnt{140, 95});
  // The box's top-left corner in form client pixels, so edge points can be built from it.
  const TPoint boxCorner = Form->ScreenToClient(Box().ClientToScreen(TPoint{0, 0}));
  const int right = boxCorner.x + Box().ClientWidth();
  struct RiskCase {
    std::string Step;
    std::string Message;  // part of the error
  };
  // A tool pick, a point on the box's left, right or top edge, and a drag ending 10 pixels above
  // the box. Each must be refused while a line is drawn.
  const RiskCase cases[] = {
      {"tool select", "the tool bar cannot be reached while a line is being drawn"},
      {"move " + At(TPoint{boxCorner.x + 1, boxCorner.y + 100}), "lies on the edge of the drawing"},
      {"move " + At(TPoint{right - 2, boxCorner.y + 100}), "lies on the edge of the drawing"},
      {"click " + At(TPoint{boxCorner.x + 100, boxCorner.y}), "lies on the edge of the drawing"},
      {"drag " + At(a) + " " + At(TPoint{boxCorner.x + 100, boxCorner.y - 10}), "lies outside the drawing"},
  };
  const std::vector<TvxObject*> before = StoredObjects();
  for (const RiskCase& c : cases) {
    ASSERT_TRUE(Play("tool line\nclick " + At(a) + "\n"));
    ASSERT_TRUE(Form->Creators().Walls->ToolState.Contains(tsWorking));
    std::vector<TScriptError> errors;
    const auto steps = ParseScript("move " + At(TPoint{a.x + 30, a.y}) + "\n" + c.Step + "\n", errors);
    ASSERT_TRUE(steps.has_value()) << c.Step;
    EXPECT_FALSE(PlayScript(*Form, *steps, errors)) << c.Step;
    ASSERT_EQ(errors.size(), 1u) << c.Step;
    EXPECT_EQ(errors[0].Line, 2) << c.Step;
    EXPECT_NE(errors[0].Message.find(c.Message), std::string::npos) << errors[0].Message;
    // The line is still being drawn; a right click ends it.
    EXPECT_EQ(Form->ActiveTool(), TEditorTool::Line);
    // A right click ends the line, so the next case starts from idle.
    ASSERT_TRUE(Play("rclick " + At(a) + "\n"));
  }
  EXPECT_TRUE(NewObjects(before).empty());
  // Without a line in progress the edge is an ordinary place.
  ASSERT_TRUE(Play("move " + At(TPoint{boxCorner.x + 1, boxCorner.y + 100}) + "\ntool select\n"));
  EXPECT_EQ(Form->ActiveTool(), TEditorTool::Select);
}

TEST_F(EditorToolsTest, ScriptKeysCharsCommandsAndWaitsReachTheEditor) {
  // Picking a tool leaves the keyboard with the drawing.
  ASSERT_TRUE(Play("tool ellipse\nkey g\ncommand zoom-in\nchar -\nchar -\nkey ctrl+q\n"));
  EXPECT_FALSE(Form->Visible());  // ctrl+q closed it
  // The form was only hidden by Ctrl+Q, so the box is still there to read.
  EXPECT_FALSE(Box().Grid()->Visible());
  // Zoom-in doubles the scale to 2, then two '-' halve it to 0.5.
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), 0.5);
  const std::uint32_t clock = Host.Clock();
  ASSERT_TRUE(Play("wait 1234\n"));
  // A wait advances the host clock by at least its milliseconds.
  EXPECT_GE(Host.Clock(), clock + 1234);
}

// --- replaying scripts: what stops a replay ----------------------------------------------------

TEST_F(EditorToolsTest, APointOutsideTheWindowStopsTheScriptBeforeItsFirstStep) {
  const std::vector<TvxObject*> before = StoredObjects();
  // The client area runs from 0 to width - 1, so x equal to width is outside.
  const int width = Form->ClientWidth();
  const struct {
    std::string Script;
    int Line;
  } cases[] = {
      {"tool rectangle\nclick 300 300\nclick " + std::to_string(width) + " 10\n", 3},
      {"tool ellipse\n\n# fine so far\nmove -1 40\n", 4},
      {"tool line\ndrag 100 100 100 " + std::to_string(Form->ClientHeight()) + "\n", 2},
  };
  for (const auto& c : cases) {
    std::vector<TScriptError> errors;
    const auto steps = ParseScript(c.Script, errors);
    ASSERT_TRUE(steps.has_value());
    EXPECT_FALSE(PlayScript(*Form, *steps, errors));
    ASSERT_EQ(errors.size(), 1u) << c.Script;
    EXPECT_EQ(errors[0].Line, c.Line) << c.Script;
    EXPECT_NE(errors[0].Message.find("outside the window's client area"), std::string::npos) << errors[0].Message;
    // Nothing ran: not even the tool pick of the first line.
    EXPECT_EQ(Form->ActiveTool(), TEditorTool::Select);
    EXPECT_EQ(StoredObjects(), before);
  }
}

TEST_F(EditorToolsTest, AStepAfterTheWindowClosedStopsTheScript) {
  std::vector<TScriptError> errors;
  const auto steps = ParseScript("key g\nkey ctrl+q\n# gone\nclick 100 100\nkey g\n", errors);
  ASSERT_TRUE(steps.has_value());
  EXPECT_FALSE(PlayScript(*Form, *steps, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Text(), "line 4: the editor window was closed by line 2");
  EXPECT_FALSE(Box().Grid()->Visible());  // line 1 ran, line 5 did not
}

// --- script parsing -----------------------------------------------------------------------------

TEST(VexdrawScript, ReadsEveryKindOfStepWithItsLine) {
  using A = TScriptAction;
  // Step names and buttons are read case-insensitively. Leading blanks, a CR before the newline, a
  // '+' sign on a number and a last line with no newline are all accepted.
  const std::string text =
      "# a comment\n"
      "move 10 20\n"
      "\n"
      "  DOWN Right 1 2\r\n"
      "up middle -3 +4\n"
      "click 5 6\n"
      "dblclick 7 8\n"
      "rclick 9 10\n"
      "drag 1 2 300 400\n"
      "key ctrl+q\n"
      "key Shift+G\n"
      "key f5\n"
      "key 7\n"
      "char +\n"
      "char #\n"
      "char \xC3\xA9\n"  // e acute, in UTF-8
      "tool RoundRect\n"
      "command zoom-in\n"
      "wait 250\n"
      "\t# indented comment";
  std::vector<TScriptError> errors;
  const auto steps = ParseScript(text, errors);
  ASSERT_TRUE(steps.has_value()) << (errors.empty() ? "" : errors[0].Text());
  // Twenty lines give 17 steps, because comments and blank lines make no step.
  ASSERT_EQ(steps->size(), 17u);
  const auto& s = *steps;
  auto expectMouse = [](const TScriptStep& st, A action, int line, TPoint at) {
    EXPECT_EQ(st.Action, action) << line;
    EXPECT_EQ(st.Line, line);
    EXPECT_EQ(st.At.x, at.x) << line;
    EXPECT_EQ(st.At.y, at.y) << line;
  };
  expectMouse(s[0], A::Move, 2, {10, 20});
  expectMouse(s[1], A::Down, 4, {1, 2});
  EXPECT_EQ(s[1].Button, vx::plat::mbRight);
  expectMouse(s[2], A::Up, 5, {-3, 4});
  EXPECT_EQ(s[2].Button, vx::plat::mbMiddle);
  expectMouse(s[3], A::Click, 6, {5, 6});
  expectMouse(s[4], A::DoubleClick, 7, {7, 8});
  expectMouse(s[5], A::RightClick, 8, {9, 10});
  expectMouse(s[6], A::Drag, 9, {1, 2});
  EXPECT_EQ(s[6].To.x, 300);
  EXPECT_EQ(s[6].To.y, 400);

  EXPECT_EQ(s[7].Action, A::Key);
  EXPECT_EQ(s[7].Key, 'Q');
  EXPECT_EQ(s[7].Shift, TShiftState{vx::plat::ssCtrl});
  // With Ctrl held, the key types no character.
  EXPECT_EQ(s[7].Char, 0);  // ctrl types nothing
  EXPECT_EQ(s[8].Key, 'G');
  EXPECT_EQ(s[8].Shift, TShiftState{vx::plat::ssShift});
  EXPECT_EQ(s[8].Char, u'G');
  // F5 is the fifth function key after F1.
  EXPECT_EQ(s[9].Key, vx::plat::VK_F1 + 4);
  EXPECT_EQ(s[9].Char, 0);
  EXPECT_EQ(s[10].Key, '7');
  EXPECT_EQ(s[10].Char, u'7');

  EXPECT_EQ(s[11].Action, A::Char);
  EXPECT_EQ(s[11].Char, u'+');
  EXPECT_EQ(s[12].Char, u'#');
  // The UTF-8 bytes are decoded into one UTF-16 character.
  EXPECT_EQ(s[13].Char, u'\u00e9');
  // Step line numbers count every text line, comments and blank lines included.
  EXPECT_EQ(s[13].Line, 16);
  EXPECT_EQ(s[14].Action, A::Tool);
  EXPECT_EQ(s[14].Tool, TEditorTool::RoundRect);
  EXPECT_EQ(s[15].Action, A::Command);
  EXPECT_EQ(s[15].Command, TEditorCommand::ZoomIn);
  EXPECT_EQ(s[16].Action, A::Wait);
  EXPECT_EQ(s[16].Milliseconds, 250u);
  EXPECT_EQ(s[16].Line, 19);
  EXPECT_TRUE(errors.empty());
}

TEST(VexdrawScript, EachKindOfBadLineIsReportedWithItsNumber) {
  struct BadCase {
    std::string Line;
    std::string Message;  // the whole message
  };
  const BadCase cases[] = {
      {"clik 1 2",
       "unknown step 'clik' (move, down, up, click, dblclick, rclick, drag, wheel, key, char, tool, command, wait, "
       "save, open, type, enter)"},
      {"shift+clik 1 2",
       "unknown step 'shift+clik' (move, down, up, click, dblclick, rclick, drag, wheel, key, char, tool, command, "
       "wait, save, open, type, enter)"},
      {"hyper+click 1 2", "unknown modifier 'hyper' in 'hyper+click' (shift, ctrl or alt)"},
      {"Ctrl+Meta+drag 1 2 3 4", "unknown modifier 'Meta' in 'Ctrl+Meta+drag' (shift, ctrl or alt)"},
      {"+click 1 2", "unknown modifier '' in '+click' (shift, ctrl or alt)"},
      {"shift+ctrl+Shift+wheel 1 2 1", "the modifier 'shift' comes twice in 'shift+ctrl+Shift+wheel'"},
      {"shift+tool line",
       "'tool' takes no modifiers (mouse steps do: move, down, up, click, dblclick, rclick, drag, wheel)"},
      {"ctrl+key q",
       "'key' takes no modifiers (mouse steps do: move, down, up, click, dblclick, rclick, drag, wheel; a key names "
       "them itself: key ctrl+q)"},
      {"alt+wait 5",
       "'wait' takes no modifiers (mouse steps do: move, down, up, click, dblclick, rclick, drag, wheel)"},
      {"ctrl+wheel 1 2", "'wheel' expects: wheel X Y STEPS"},
      {"wheel 1 2 0", "a wheel step turns at least one notch (STEPS is not 0)"},
      {"wheel 1 2 101", "'101' is out of range (-100 to 100)"},
      {"shift+wheel 1 2 -1.5", "'-1.5' is not a whole number"},
      {"shift+down lft 1 2", "unknown mouse button 'lft' (left, right or middle)"},
      {"move 1", "'move' expects: move X Y"},
      {"click 1 2 3", "'click' expects: click X Y"},
      {"down 1 2", "'down' expects: down BUTTON X Y"},
      {"drag 1 2 3", "'drag' expects: drag X1 Y1 X2 Y2"},
      {"wait", "'wait' expects: wait MS"},
      {"move 1x 2", "'1x' is not a whole number"},
      {"move 1.5 2", "'1.5' is not a whole number"},
      {"click 3 ", "'click' expects: click X Y"},
      {"click 99999999999 1", "'99999999999' is out of range (-100000 to 100000)"},
      {"click 1 -100001", "'-100001' is out of range (-100000 to 100000)"},
      {"down lft 1 2", "unknown mouse button 'lft' (left, right or middle)"},
      {"key foo", "unknown key 'foo'"},
      {"key ctrl+ctrl+a", "unknown key 'ctrl+ctrl+a'"},
      {"key f13", "unknown key 'f13'"},
      {"key", "'key' expects: key NAME"},
      {"char ab", "'char' takes exactly one character (use 'key space' for a space)"},
      {"char", "'char' takes exactly one character (use 'key space' for a space)"},
      {"tool circle",
       "unknown tool 'circle' (select, rectangle, ellipse, roundrect, picture, line, zoom, frame, connector, text, "
       "label, label2)"},
      {"command zoom",
       "unknown command 'zoom' (scroll-left, scroll-right, scroll-up, scroll-down, zoom-in, zoom-out, fit, home, "
       "grid, delete, unmark, zoom-back, undo, redo, new, open, save, save-as, new-layer, quit)"},
      {"wait -5", "'-5' is out of range (0 to 60000)"},
      {"wait 60001", "'60001' is out of range (0 to 60000)"},
  };
  // Each bad line alone, after two good ones and a comment: line 4.
  for (const BadCase& c : cases) {
    std::vector<TScriptError> errors;
    EXPECT_FALSE(ParseScript("tool line\nclick 1 2\n# next\n" + c.Line + "\nclick 3 4\n", errors).has_value())
        << c.Line;
    ASSERT_EQ(errors.size(), 1u) << c.Line;
    EXPECT_EQ(errors[0].Line, 4) << c.Line;
    EXPECT_EQ(errors[0].Text(), "line 4: " + c.Message);
  }
  // All at once: every bad line is reported, in order, and only those.
  std::string all = "click 1 1\n";
  for (const BadCase& c : cases) all += c.Line + "\nmove 2 2\n";
  std::vector<TScriptError> errors;
  EXPECT_FALSE(ParseScript(all, errors).has_value());
  ASSERT_EQ(errors.size(), std::size(cases));
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_EQ(errors[i].Line, static_cast<int>(2 + 2 * i));
    EXPECT_EQ(errors[i].Message, cases[i].Message);
  }
}

TEST(VexdrawScript, KeyNamesGiveTheKeyTheModifiersAndTheTypedCharacter) {
  using vx::plat::ssAlt;
  using vx::plat::ssCtrl;
  using vx::plat::ssShift;
  struct KeyCase {
    const char* Name;
    std::uint16_t Key;
    TShiftState Shift;
    char16_t Char;
  };
  const KeyCase cases[] = {
      {"a", 'A', {}, u'a'},
      {"shift+a", 'A', TShiftState{ssShift}, u'A'},
      {"ALT+Shift+a", 'A', TShiftState{ssShift, ssAlt}, 0},
      {"ctrl+shift+z", 'Z', TShiftState{ssShift, ssCtrl}, 0},
      {"0", '0', {}, u'0'},
      {"shift+1", '1', TShiftState{ssShift}, 0},
      {"escape", vx::plat::VK_ESCAPE, {}, u'\x1b'},
      {"Esc", vx::plat::VK_ESCAPE, {}, u'\x1b'},
      {"enter", vx::plat::VK_RETURN, {}, u'\r'},
      {"space", vx::plat::VK_SPACE, {}, u' '},
      {"plus", vx::plat::VK_ADD, {}, u'+'},
      {"minus", vx::plat::VK_SUBTRACT, {}, u'-'},
      {"home", vx::plat::VK_HOME, {}, 0},
      {"pagedown", vx::plat::VK_NEXT, {}, 0},
      {"f1", vx::plat::VK_F1, {}, 0},
      {"f12", vx::plat::VK_F12, {}, 0},
  };
  for (const KeyCase& c : cases) {
    const auto key = KeyFromName(c.Name);
    ASSERT_TRUE(key.has_value()) << c.Name;
    EXPECT_EQ(key->Key, c.Key) << c.Name;
    EXPECT_EQ(key->Shift, c.Shift) << c.Name;
    EXPECT_EQ(key->Char, c.Char) << c.Name;
  }
  // The empty name, a bare modifier, a repeated modifier, out-of-range function keys, two letters,
  // a dash for a plus and a non-ASCII letter are all refused.
  for (const char* bad : {"", "shift+", "ctrl+", "shift+shift+a", "f0", "f13", "f1x", "ab", "+", "ctrl-q", "é"})
    EXPECT_FALSE(KeyFromName(bad).has_value()) << bad;
}

TEST(VexdrawScript, AScriptFileThatCannotBeReadIsAnErrorOfTheWholeFile) {
  std::vector<TScriptError> errors;
  EXPECT_FALSE(ReadScriptFile("/nonexistent-folder/steps.txt", errors).has_value());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Line, 0);
  EXPECT_EQ(errors[0].Text(), "cannot read the script '/nonexistent-folder/steps.txt'");

  // A file far larger than a script is refused before it is parsed.
  TempFile big("big-script.txt");
  {
    std::ofstream out(big.Path(), std::ios::binary);
    const std::string line = "move 1 1\n";
    // Writes 9-byte lines while the count is at most 2^20. That is 116509 lines, or 1048581 bytes,
    // just over 1 MiB.
    for (std::size_t written = 0; written <= (1u << 20); written += line.size()) out << line;
  }
  errors.clear();
  EXPECT_FALSE(ReadScriptFile(big.Path(), errors).has_value());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].Message.find("larger than 1 MB"), std::string::npos) << errors[0].Message;

  TempFile good("good-script.txt");
  // A file with CRLF endings reads into two steps.
  std::ofstream(good.Path()) << "tool line\r\nclick 1 2\r\n";
  errors.clear();
  const auto steps = ReadScriptFile(good.Path(), errors);
  ASSERT_TRUE(steps.has_value());
  EXPECT_EQ(steps->size(), 2u);
}

TEST(VexdrawScript, ToolNamesReadBackAndHelpNamesEveryStep) {
  for (std::size_t i = 0; i < kEditorToolCount; ++i) {
    const auto tool = static_cast<TEditorTool>(i);
    // Every tool's script name reads back to the same tool.
    EXPECT_EQ(ToolFromName(ToolName(tool)), tool);
  }
  EXPECT_EQ(ToolFromName("Line"), std::nullopt);  // the parser lowers case first
  const std::string help = ScriptHelp();
  // The help must show every step's form, a tool name, a command name and the comment sign.
  for (const char* part : {"move X Y", "down BUTTON X Y", "up BUTTON X Y", "click X Y", "dblclick X Y", "rclick X Y",
                           "drag X1 Y1 X2 Y2", "key NAME", "char C", "tool NAME", "command NAME", "wait MS",
                           "roundrect", "zoom-in", "'#'"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

// --- the command line -----------------------------------------------------------------------

struct ParseCase {
  std::vector<std::string_view> Args;
  bool Ok;
  bool Help, Headless;
  std::string Screenshot;
  // Only a substring of the error is expected, so its wording around it may change.
  std::string ErrorPart;  // part of the error for a mistake
};

TEST(VexdrawCommandLine, ParsesOptionsAndRejectsMistakes) {
  const ParseCase cases[] = {
      {{}, true, false, false, "", ""},
      {{"--help"}, true, true, false, "", ""},
      {{"-h"}, true, true, false, "", ""},
      {{"--headless"}, true, false, true, "", ""},
      {{"--headless", "--screenshot", "out.png"}, true, false, true, "out.png", ""},
      {{"--screenshot=a b.png"}, true, false, true, "a b.png", ""},  // implies headless
      {{"--screenshot"}, false, false, false, "", "--screenshot needs a file name"},
      {{"--screenshot="}, false, false, false, "", "--screenshot needs a file name"},
      {{"--headless=yes"}, false, false, false, "", "--headless takes no value"},
      {{"--window"}, false, false, false, "", "unknown argument '--window'"},
      {{"-x"}, false, false, false, "", "unknown argument '-x'"},
      {{"plan.vxd", "other.vxd"}, false, false, false, "", "only one drawing can be opened ('plan.vxd' and 'other.vxd')"},
      {{"plan.vxd", "--open", "x.vxd"}, false, false, false, "", "only one drawing can be opened"},
  };
  for (const ParseCase& c : cases) {
    std::string error;
    const auto parsed = ParseCommandLine(c.Args, error);
    // Names a failing case by its first argument.
    const std::string what = c.Args.empty() ? "(none)" : std::string(c.Args[0]);
    ASSERT_EQ(parsed.has_value(), c.Ok) << what << ": " << error;
    if (!c.Ok) {
      EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(parsed->Help, c.Help) << what;
    EXPECT_EQ(parsed->Headless, c.Headless) << what;
    EXPECT_EQ(parsed->Screenshot, c.Screenshot) << what;
  }
}

TEST(VexdrawCommandLine, ScriptTakesAFileAndImpliesHeadless) {
  std::string error;
  // Script and screenshot can be given together. Either one implies headless.
  const auto both = ParseCommandLine({"--script", "steps.txt", "--screenshot=out.png"}, error);
  ASSERT_TRUE(both.has_value()) << error;
  EXPECT_EQ(both->Script, "steps.txt");
  EXPECT_EQ(both->Screenshot, "out.png");
  EXPECT_TRUE(both->Headless);
  const auto alone = ParseCommandLine({"--script=my steps.txt"}, error);
  ASSERT_TRUE(alone.has_value()) << error;
  EXPECT_EQ(alone->Script, "my steps.txt");
  EXPECT_TRUE(alone->Headless);
  // A trailing --script with no name is refused with this exact message.
  EXPECT_FALSE(ParseCommandLine({"--headless", "--script"}, error).has_value());
  EXPECT_EQ(error, "--script needs a file name");
}

TEST(VexdrawCommandLine, UsageExplainsTheScriptFormat) {
  const std::string usage = Usage();
  for (const char* part : {"--script FILE", "move X Y", "tool NAME", "wait MS", "line"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
}

TEST(VexdrawCommandLine, UsageNamesEveryOptionAndTheKeys) {
  const std::string usage = Usage();
  for (const char* part : {"--help", "--headless", "--screenshot FILE", "arrows scroll", "Ctrl+Q"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
}

// --- the program itself ------------------------------------------------------------------------

// The vexdraw program built next to this test.
std::string ProgramPath() { return vx::examples_test::ProgramBeside("vexdraw"); }

using vx::examples_test::RunResult;

// Runs vexdraw with Args (already quoted for the shell) and the environment
// settings in Env ("NAME=value" or "-u NAME").
RunResult RunProgram(const std::string& Args, const std::string& Env = "") {
  // Each path is wrapped in single quotes for the shell, so names with spaces work. A path holding
  // a single quote would break the command.
  return vx::examples_test::RunCommand("env " + Env + " '" + ProgramPath() + "' " + Args);
}

class VexdrawProgram : public ::testing::Test {
protected:
  void SetUp() override {
    // A missing program fails the test rather than skipping it.
    if (!fs::exists(ProgramPath())) GTEST_FAIL() << "build the vexdraw program first: " << ProgramPath();
  }
};

TEST_F(VexdrawProgram, HeadlessScreenshotWritesThePictureOfTheEditorAndExitsZero) {
  TempFile file("program shot.png");
  // The file name contains a space, which tests the quoting end to end.
  const RunResult run = RunProgram("--headless --screenshot '" + file.Path() + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_NE(run.Output.find("saved the editor window"), std::string::npos) << run.Output;
  const auto image = vx::plat::imaging::ReadPngFile(file.Path());

  // The same window made in this process: same size, same pixels.
  vx::plat::THeadlessHost& host = vx::plat::HeadlessHost();
  host.SetClockStep(0);
  host.SetDesktopColor(vx::plat::RGB(58, 110, 140));
  auto form = std::make_unique<TEditorForm>(nullptr);
  form->Show();
  host.RunUntilIdle();
  vx::plat::RECT frame;
  ASSERT_TRUE(vx::plat::GetWindowRect(form->Handle(), &frame));
  ASSERT_EQ(image.Width, frame.Right - frame.Left);
  ASSERT_EQ(image.Height, frame.Bottom - frame.Top);
  // The lamp centre is computed here by hand, since Centre belongs to EditorTest.
  const TCoordPnt lamp = form->Box()->LogToDevice(
      TCoordPnt{(form->Drawing().Lamp->GetMinX() + form->Drawing().Lamp->GetMaxX()) / 2,
                (form->Drawing().Lamp->GetMinY() + form->Drawing().Lamp->GetMaxY()) / 2});
  const TPoint s = form->Box()->ClientToScreen(TPoint{lamp.x, lamp.y});
  EXPECT_EQ(ColorOf(image.Pixel(s.x - frame.Left, s.y - frame.Top)), kLampColor);
  // Cleans up as EditorTest::TearDown does, so later tests find the host as usual.
  form.reset();
  host.RunUntilIdle();
  host.SetClockStep(1);
}

TEST_F(VexdrawProgram, WithoutDisplayItRunsHeadlessSaysSoAndEnds) {
  // Clears the display variables and VX_HOST from the child's environment. The program must then
  // choose the headless host on its own and exit cleanly.
  const RunResult run = RunProgram("", "-u DISPLAY -u WAYLAND_DISPLAY -u VX_HOST");
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_NE(run.Output.find("headless host"), std::string::npos) << run.Output;
}

TEST_F(VexdrawProgram, HelpAndMistakes) {
  const RunResult help = RunProgram("--help");
  EXPECT_EQ(help.ExitCode, 0);
  // The help must begin with the usage line.
  EXPECT_EQ(help.Output.rfind("usage: vexdraw", 0), 0u) << help.Output;

  // A mistake is named, with a pointer to the help instead of the whole help.
  const std::pair<const char*, const char*> mistakes[] = {
      {"--bogus", "unknown argument '--bogus'"},
      {"--screenshot", "--screenshot needs a file name"},
      {"--screenshot --headless", "--screenshot needs a file name"},
  };
  for (const auto& [args, expected] : mistakes) {
    const RunResult wrong = RunProgram(args);
    // A command line mistake exits with 2. It names the mistake and points to --help without
    // printing the whole usage.
    EXPECT_EQ(wrong.ExitCode, 2) << args;
    EXPECT_NE(wrong.Output.find(expected), std::string::npos) << wrong.Output;
    EXPECT_NE(wrong.Output.find("vexdraw --help"), std::string::npos) << wrong.Output;
    EXPECT_EQ(wrong.Output.find("usage: vexdraw"), std::string::npos) << wrong.Output;
  }
}

TEST_F(VexdrawProgram, AScreenshotThatCannotBeWrittenFailsWithAMessage) {
  const RunResult run = RunProgram("--headless --screenshot /nonexistent-folder/shot.png");
  // A write failure exits with 1 and a prefixed message. It must not claim that anything was
  // saved.
  EXPECT_EQ(run.ExitCode, 1) << run.Output;
  EXPECT_NE(run.Output.find("vexdraw: "), std::string::npos) << run.Output;
  EXPECT_EQ(run.Output.find("saved"), std::string::npos) << run.Output;
}

// The program run with a script, beside the same editor made in this
// process (same window, same place) to say where things show.
class VexdrawScriptProgram : public EditorToolsTest {
protected:
  void SetUp() override {
    // The program's presence is checked before the editor is built. GTEST_FAIL returns from SetUp,
    // so no form is made when the check fails.
    if (!fs::exists(ProgramPath())) GTEST_FAIL() << "build the vexdraw program first: " << ProgramPath();
    EditorToolsTest::SetUp();
  }
};

TEST_F(VexdrawScriptProgram, HeadlessScriptThenScreenshotShowsWhatTheScriptDrew) {
  // Points are computed from the in-process editor, which shows the same window in the same place
  // as the program.
  const TPoint corner = FormPoint(TCoordPnt{145, 95});
  const TPoint a = FormPoint(TCoordPnt{140, 125});
  const TPoint b = FormPoint(TCoordPnt{200, 125});
  TempFile script("steps.txt");
  std::ofstream(script.Path()) << "# a room and a wall below it\n"
                                  "tool rectangle\n"
                                  "click " << At(corner) << "\n"
                                  "tool line\n"
                                  "drag " << At(a) << " " << At(b) << "\n";
  TempFile shot("script shot.png");
  const RunResult run = RunProgram("--headless --script '" + script.Path() + "' --screenshot '" + shot.Path() + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_NE(run.Output.find("saved the editor window"), std::string::npos) << run.Output;

  const auto image = vx::plat::imaging::ReadPngFile(shot.Path());
  vx::plat::RECT frame;
  ASSERT_TRUE(vx::plat::GetWindowRect(Form->Handle(), &frame));
  ASSERT_EQ(image.Width, frame.Right - frame.Left);
  auto pictureColor = [&](TCoordPnt P) {
    const TCoordPnt d = Device(P);
    const TPoint s = Box().ClientToScreen(TPoint{d.x, d.y});
    return ColorOf(image.Pixel(s.x - frame.Left, s.y - frame.Top));
  };
  const TCoordPnt room = LogicalAt(corner);
  EXPECT_EQ(pictureColor(Offset(room, {3, 3})), kRoomColor);
  // The in-process editor never ran the script, so the room's colour there comes only from the
  // program.
  EXPECT_NE(ColorAt(Offset(room, {3, 3})), kRoomColor);  // not there without the script
  const TCoordPnt wallStart = LogicalAt(a);
  const TCoordPnt wallEnd = LogicalAt(b);
  EXPECT_EQ(pictureColor(TCoordPnt{(wallStart.x + wallEnd.x) / 2, wallStart.y}), kWallColor);
}

TEST_F(VexdrawScriptProgram, AnEditingSessionReplaysToTheSamePictureAsInTheEditor) {
  // Marks a table and a desk, moves them, turns the other desk, draws a
  // connector between the tables, then zooms by frame: the saved picture is
  // the editor window after the same steps replayed here.
  ASSERT_TRUE(Play("command fit\n"));
  const TDemoDrawing& d = Form->Drawing();
  const TCoordPnt table = d.Tables[1]->GetPos(), desk = d.Desks[0]->GetPos(), other = d.Desks[1]->GetPos();
  const std::string script =
      "command fit\n"
      "click " + At(FormPoint(Offset(table, {20, 12}))) + "\n"
      "shift+click " + At(FormPoint(Offset(desk, {25, 12}))) + "\nwait 600\n"
      "drag " + At(FormPoint(Offset(table, {20, 12}))) + " " + At(FormPoint(Offset(table, {30, 40}))) + "\nwait 600\n"
      "click " + At(FormPoint(Offset(other, {10, 12}))) + "\nwait 600\n"
      "drag " + At(FormPoint(Offset(other, {49, 23}))) + " " + At(FormPoint(Offset(other, {30, 45}))) + "\n"
      "key escape\n"
      "tool connector\n"
      "click " + At(FormPoint(Offset(d.Tables[0]->GetPos(), {8, 12}))) + "\n"
      "click " + At(FormPoint(Offset(table, {18, 40}))) + "\n"
      "tool zoom\n"
      "drag " + At(FormPoint({0, 0})) + " " + At(FormPoint({200, 120})) + "\n";
  TempFile steps("session.txt");
  std::ofstream(steps.Path()) << script;
  TempFile shot("session.png");
  const RunResult run = RunProgram("--headless --script '" + steps.Path() + "' --screenshot '" + shot.Path() + "'");
  ASSERT_EQ(run.ExitCode, 0) << run.Output;

  // Replays the script without its first line, since the fit has already been done here.
  ASSERT_TRUE(Play(script.substr(script.find('\n') + 1)));
  int connectors = 0;
  // Each comparison adds 1 for a connector.
  for (TvxObject* obj : StoredObjects()) connectors += obj->Tool() == Form->Tool(TEditorTool::Connector);
  EXPECT_EQ(connectors, 1);
  // The second desk was turned by the replay.
  EXPECT_NE(dynamic_cast<TPointObj*>(d.Desks[1])->GetAlpha(), 0.0);

  const auto image = vx::plat::imaging::ReadPngFile(shot.Path());
  vx::plat::RECT frame;
  ASSERT_TRUE(vx::plat::GetWindowRect(Form->Handle(), &frame));
  ASSERT_EQ(image.Width, frame.Right - frame.Left);
  ASSERT_EQ(image.Height, frame.Bottom - frame.Top);
  int different = 0;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      different += ColorOf(image.Pixel(x, y)) != Host.ScreenPixel(frame.Left + x, frame.Top + y);
  // Every pixel of the program's picture must match this editor's screen after the same steps.
  EXPECT_EQ(different, 0);
}

TEST_F(VexdrawScriptProgram, ABadScriptLineFailsWithItsNumberAndSavesNothing) {
  struct BadRun {
    std::string Script;
    std::vector<std::string> Expected;  // parts of the output
  };
  const BadRun runs[] = {
      {"tool rectangle\nclick 10 nine\n", {", line 2: 'nine' is not a whole number"}},
      {"# steps\ntool rectangle\nclick 10 40\n\nclick 100000 40\n", {", line 5: the point 100000 40 lies outside"}},
      // Every wrong line at once, points outside the window among them, and
      // a NUL byte that does not cut the report short.
      {std::string("click 100000 40\nclick 10 nine\nclik\0x 3\nmove 5 -1\n", 49),
       {", line 1: the point 100000 40 lies outside", ", line 2: 'nine' is not a whole number",
        ", line 3: unknown step 'clik\\x00x'", ", line 4: the point 5 -1 lies outside"}},
  };
  for (const BadRun& r : runs) {
    TempFile script("bad-steps.txt");
    std::ofstream(script.Path()) << r.Script;
    TempFile shot("bad-shot.png");
    const RunResult run =
        RunProgram("--headless --script '" + script.Path() + "' --screenshot '" + shot.Path() + "'");
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    // Each expected part must appear after the previous one, so errors are reported in line order.
    std::size_t previous = 0;
    for (const std::string& part : r.Expected) {
      const std::size_t at = run.Output.find(part);
      EXPECT_NE(at, std::string::npos) << part << " in:\n" << run.Output;
      EXPECT_TRUE(at == std::string::npos || at >= previous) << part << " out of line order in:\n" << run.Output;
      if (at != std::string::npos) previous = at;
    }
    // A bad script stops the program before the screenshot is taken, and no file is created.
    EXPECT_NE(run.Output.find("nothing was saved"), std::string::npos) << run.Output;
    EXPECT_FALSE(fs::exists(shot.Path()));
  }
}


// --- the mouse wheel -----------------------------------------------------------------------------

struct WheelScrollCase {
  const char* Name;
  // Each delta is sent as its own wheel message.
  std::vector<int> Turns;  // wheel deltas, one message each
  TShiftState Shift;
  int Dx, Dy;  // how the picture moves, in pixels
};

void PrintTo(const WheelScrollCase& C, std::ostream* Os) { *Os << C.Name; }

class EditorWheelScrollTest : public EditorTest, public ::testing::WithParamInterface<WheelScrollCase> {};

TEST_P(EditorWheelScrollTest, WheelOverTheDrawingScrollsItStepsTheWayItTurns) {
  const WheelScrollCase& c = GetParam();
  const TCoordPnt lamp = Centre(Form->Drawing().Lamp);
  const TCoordPnt before = Device(lamp);
  ASSERT_EQ(ColorAtDevice(before), kLampColor);
  // Box client 300, 200 is well inside the drawing.
  const TPoint mouse = Box().ClientToScreen(TPoint{300, 200});
  for (int delta : c.Turns) Host.Wheel(delta, mouse, c.Shift);
  Host.RunUntilIdle();
  const TCoordPnt after = Device(lamp);
  EXPECT_EQ(after.x - before.x, c.Dx);
  EXPECT_EQ(after.y - before.y, c.Dy);
  EXPECT_EQ(ColorAtDevice(after), kLampColor);
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), 1.0);
  // The status bar reports the logical point now at the box's corner.
  const TCoordPnt corner = Box().DeviceToLog(TCoordPnt{0, 0});
  EXPECT_NE(Form->StatusBar()->Caption().find(u"view at " + vx::plat::IntToStr(corner.x) + u", " +
                                              vx::plat::IntToStr(corner.y) + u" mm"),
            vx::plat::String::npos);
}

// One notch of the wheel.
constexpr int kNotch = vx::plat::WHEEL_DELTA;
const TShiftState kShift{vx::plat::ssShift};
INSTANTIATE_TEST_SUITE_P(
    Turns, EditorWheelScrollTest,
    ::testing::Values(WheelScrollCase{"AwayShowsWhatIsAbove", {kNotch}, {}, 0, kStep},
                      WheelScrollCase{"TowardsShowsWhatIsBelow", {-kNotch}, {}, 0, -kStep},
                      WheelScrollCase{"ThreeNotchesInOneTurn", {3 * kNotch}, {}, 0, 3 * kStep},
                      WheelScrollCase{"HalfNotchesAddUp", {kNotch / 2, kNotch / 2, -kNotch / 4}, {}, 0, kStep},
                      WheelScrollCase{"ShiftAwayShowsWhatIsLeft", {kNotch}, kShift, kStep, 0},
                      WheelScrollCase{"ShiftTowardsShowsWhatIsRight", {-kNotch, -kNotch}, kShift, -2 * kStep, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EditorTest, CtrlWheelZoomsAboutTheMouseKeepingThePointUnderIt) {
  struct Case {
    TPoint Mouse;  // box client pixels
    int Notches;
  };
  // Mouse points between whole millimetres, so that keeping the nearest
  // millimetre instead of the very point would show at high zoom; the last
  // two turns go past the scale limits.
  const Case cases[] = {{{301, 202}, 1}, {{123, 77}, 3},   {{450, 333}, -2},
                        {{57, 410}, 14}, {{200, 150}, 20}, {{333, 111}, -20}};
  // At 1:1 a millimetre is 3.75 pixels: multiples of 4 mm fall on whole
  // pixels, so the offsets measured before the turn are exact.
  const TCoordPnt probes[] = {{0, 0}, {140, 12}, {60, 48}, {248, 100}};
  // Pixels a millimetre takes as drawn: the extents' ratio, a little off the
  // nominal scale where the extents round.
  const auto pixelsPerUnit = [this] {
    const TScaleSetting& map = *Box().ScaleSetting();
    return static_cast<double>(map.GetVPExt()) / map.GetWndExt();
  };
  for (const Case& c : cases) {
    // Each case starts at 1:1 with the origin at the corner, so its offsets are measured from the
    // same view.
    Box().SetScale(1.0);
    Form->Execute(TEditorCommand::Home);
    Host.RunUntilIdle();
    std::vector<TCoordPnt> offsets;  // of each probe from the mouse, in pixels
    for (TCoordPnt p : probes) {
      const TCoordPnt d = Device(p);
      // At 3.75 = 15/4 pixels per millimetre, each probe must fall on a whole pixel. For example,
      // 140 mm maps to 525 pixels, and 525 × 4 = 140 × 15.
      ASSERT_EQ(d.x * 4, p.x * 15);
      offsets.push_back(TCoordPnt{d.x - c.Mouse.x, d.y - c.Mouse.y});
    }
    const double unitBefore = pixelsPerUnit();
    Host.Wheel(c.Notches * kNotch, Box().ClientToScreen(c.Mouse), TShiftState{vx::plat::ssCtrl});
    Host.RunUntilIdle();
    // Each notch multiplies the scale by the wheel factor, clamped to the limits. Turns of 20 and
    // -20 notches reach them.
    const double expected = std::clamp(std::pow(TEditorForm::kWheelZoomFactor, c.Notches), TEditorForm::kMinScale,
                                       TEditorForm::kMaxScale);
    const double scale = Box().ScaleSetting()->GetScale();
    EXPECT_NEAR(scale, expected, expected * 1e-9) << c.Notches;
    const double ratio = pixelsPerUnit() / unitBefore;
    // The drawn ratio must follow the scale to within 1%.
    EXPECT_NEAR(ratio, scale, scale * 0.01) << c.Notches;
    // Every point keeps its offset from the mouse, to scale: the point under
    // the mouse stays under it (within the rounding to whole pixels).
    for (std::size_t i = 0; i < std::size(probes); ++i) {
      const TCoordPnt d = Device(probes[i]);
      // One pixel is allowed for rounding. Without it, keeping the nearest millimetre under the
      // mouse would show as a larger shift at high zoom.
      EXPECT_NEAR(d.x - c.Mouse.x, offsets[i].x * ratio, 1.0) << "notches " << c.Notches << ", probe " << i;
      EXPECT_NEAR(d.y - c.Mouse.y, offsets[i].y * ratio, 1.0) << "notches " << c.Notches << ", probe " << i;
    }
    EXPECT_NE(Form->StatusBar()->Caption().find(u"Scale " + ScaleText(scale)), vx::plat::String::npos);
  }
  // At a limit further turns that way change nothing.
  ASSERT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), TEditorForm::kMinScale);
  const TCoordPnt before = Device(TCoordPnt{0, 0});
  // Another turn toward the limit reports no change and leaves the origin where it was.
  EXPECT_FALSE(Form->Wheel(TShiftState{vx::plat::ssCtrl}, -kNotch, TPoint{100, 100}));
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), TEditorForm::kMinScale);
  EXPECT_EQ(Device(TCoordPnt{0, 0}), before);
}

TEST_F(EditorTest, WheelAwayFromTheDrawingOrWithAButtonHeldLeavesTheViewAlone) {
  const TCoordPnt before = Device(TCoordPnt{0, 0});
  // Over the tool bar: the turn is the bar's, then the form's.
  const TEditorToolBar* bar = Form->ToolBar();
  // Plain and Ctrl turns over the tool bar must not scroll or zoom the drawing.
  Host.Wheel(kNotch, bar->ClientToScreen(TPoint{bar->Width() - 20, 10}));
  Host.Wheel(kNotch, bar->ClientToScreen(TPoint{bar->Width() - 20, 10}), TShiftState{vx::plat::ssCtrl});
  // With the left button down in the drawing a tool may be dragging.
  const TPoint inside = Box().ClientToScreen(TPoint{300, 200});
  // With the left button held, neither a plain turn nor a Ctrl turn changes the view.
  Host.PressButton(vx::plat::mbLeft, inside);
  Host.Wheel(-kNotch, inside);
  Host.Wheel(kNotch, inside, TShiftState{vx::plat::ssCtrl});
  Host.ReleaseButton(vx::plat::mbLeft, inside);
  Host.RunUntilIdle();
  EXPECT_EQ(Device(TCoordPnt{0, 0}), before);
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), 1.0);
  // Once the button is up the same turn scrolls.
  Host.Wheel(-kNotch, inside);
  Host.RunUntilIdle();
  // Turning toward the user shows what is below, so the origin moves up one step.
  EXPECT_EQ(Device(TCoordPnt{0, 0}).y, before.y - kStep);
}

// --- marked objects: Delete, Esc and the status bar ----------------------------------------------

class EditorMarkTest : public EditorToolsTest {
protected:
  // Marks the objects through the store, as the mark tool will.
  void MarkByCode(const std::vector<TvxObject*>& Objects) {
    // Marks through the store and drains the queue. The status bar then updates through the
    // store's events.
    for (TvxObject* obj : Objects) Form->Store()->Mark(obj);
    Host.RunUntilIdle();
  }
  int Marked() { return Form->Store()->MarkCase()->Count(); }
  vx::plat::String StatusBarText() { return Form->StatusBar()->Caption(); }
};

TEST_F(EditorMarkTest, StatusBarSaysWhatIsMarked) {
  const TDemoDrawing& d = Form->Drawing();
  struct Case {
    const char* Name;
    std::vector<TvxObject*> Marks;
    std::u16string Expected;  // StatusText
  };
  const Case cases[] = {
      {"nothing", {}, u"Scale 1:1   view at 0, 0 mm   grid on"},
      {"a room", {d.Rooms[1]}, u"1 object marked: room, 120 x 80 mm at 140, 10 mm"},
      {"a table", {d.Tables[1]}, u"1 object marked: table, 40 x 24 mm at 180, 38 mm"},
      {"a desk", {d.Desks[0]}, u"1 object marked: desk, 50 x 24 mm at 30, 130 mm"},
      {"two rooms", {d.Rooms[0], d.Rooms[2]}, u"2 objects marked"},
      {"four things", {d.Rooms[0], d.Tables[1], d.Desks[0], d.Desks[1]}, u"4 objects marked"},
  };
  for (const Case& c : cases) {
    Form->Execute(TEditorCommand::Unmark);
    MarkByCode(c.Marks);
    ASSERT_EQ(Marked(), static_cast<int>(c.Marks.size())) << c.Name;
    EXPECT_EQ(Form->StatusText(), vx::plat::String(c.Expected)) << c.Name;
    // The bar caught up through the store's events alone.
    EXPECT_NE(StatusBarText().find(c.Expected), vx::plat::String::npos) << c.Name;
  }
  // The lamp's size comes from its limits: a 10 mm circle.
  Form->Execute(TEditorCommand::Unmark);
  MarkByCode({d.Lamp});
  const TLimRec l = d.Lamp->GetLimits();
  // The lamp's size and position come from its limits, not from its stored position.
  EXPECT_EQ(Form->StatusText(), u"1 object marked: lamp, 10 x 10 mm at " + vx::plat::IntToStr(l.Xmin) + u", " +
                                    vx::plat::IntToStr(l.Ymin) + u" mm");
}

TEST_F(EditorMarkTest, StatusBarFollowsAMoveOfTheMarkedObjectAtTheNextInput) {
  TvxObject* room = Form->Drawing().Rooms[1];
  MarkByCode({room});
  ASSERT_NE(StatusBarText().find(u"at 140, 10 mm"), vx::plat::String::npos);
  // As a tool moves what is marked: no event of the store tells.
  ActScaleSet = Box().ScaleSetting();
  room->StartMove();
  room->MovePos(TCoordPnt{15, 25});
  room->EndMove();
  // Worked example: a 15, 25 mm shift moves limits 140, 10, 260, 90 to 155, 35, 275, 115.
  ASSERT_EQ(room->GetLimits(), (TLimRec{155, 35, 275, 115}));
  // No store event follows the code move. A mouse move inside the box is the next input, and the
  // bar catches up then.
  Host.MoveMouse(Box().ClientToScreen(TPoint{400, 300}));
  Host.RunUntilIdle();
  EXPECT_NE(StatusBarText().find(u"1 object marked: room, 120 x 80 mm at 155, 35 mm"), vx::plat::String::npos)
      << vx::plat::StringToUtf8(StatusBarText());
}

TEST_F(EditorMarkTest, DeleteRemovesTheMarkedObjectsWithTheirSlaves) {
  const TDemoDrawing d = Form->Drawing();  // a copy: the form's list forgets what goes
  const TCoordPnt roomPoint{20, 20}, tablePoint{190, 45}, lampPoint = Centre(d.Lamp);
  ASSERT_EQ(ColorAt(roomPoint), kRoomColor);
  ASSERT_EQ(ColorAt(lampPoint), kLampColor);
  MarkByCode({d.Rooms[0], d.Tables[0], d.Tables[1]});
  Type(vx::plat::VK_DELETE);
  // The lamp hangs on the first table and goes with it.
  const std::vector<TvxObject*> left = StoredObjects();
  // So does the first room's name with its room.
  EXPECT_EQ(left, (std::vector<TvxObject*>{d.Rooms[1], d.Rooms[2], d.Desks[0], d.Desks[1], d.RoomNames[1],
                                           d.RoomNames[2]}));
  EXPECT_EQ(Form->Drawing().All(), left);
  // The form's list drops the deleted lamp.
  EXPECT_EQ(Form->Drawing().Lamp, nullptr);
  EXPECT_EQ(Marked(), 0);
  EXPECT_NE(ColorAt(roomPoint), kRoomColor);
  EXPECT_NE(ColorAt(tablePoint), kTableColor);
  EXPECT_NE(ColorAt(lampPoint), kLampColor);
  EXPECT_EQ(Form->StatusText(), vx::plat::String(u"Scale 1:1   view at 0, 0 mm   grid on"));
  EXPECT_NE(StatusBarText().find(u"Scale 1:1"), vx::plat::String::npos);
  // With nothing marked the key deletes nothing.
  EXPECT_FALSE(Form->Execute(TEditorCommand::Delete));
  Type(vx::plat::VK_DELETE);
  EXPECT_EQ(StoredObjects(), left);
  EXPECT_TRUE(Form->Visible());
}

TEST_F(EditorMarkTest, EscRemovesEveryMarkAndKeepsTheObjectsAndTheWindow) {
  const TDemoDrawing& d = Form->Drawing();
  const std::vector<TvxObject*> before = StoredObjects();
  MarkByCode({d.Rooms[1], d.Desks[1]});
  ASSERT_NE(StatusBarText().find(u"2 objects marked"), vx::plat::String::npos);
  Type(vx::plat::VK_ESCAPE, u'\x1b');
  EXPECT_EQ(Marked(), 0);
  // No object is left selected, and all are kept.
  for (TvxObject* obj : before) EXPECT_FALSE(obj->GetSelected());
  EXPECT_EQ(StoredObjects(), before);
  EXPECT_TRUE(Form->Visible());
  EXPECT_EQ(StatusBarText().find(u"marked"), vx::plat::String::npos);
  EXPECT_NE(StatusBarText().find(u"Scale 1:1   view at 0, 0 mm   grid on"), vx::plat::String::npos);
  // Unmark with nothing marked reports no change.
  EXPECT_FALSE(Form->Execute(TEditorCommand::Unmark));
}

TEST_F(EditorMarkTest, ScriptKeysAndCommandsDeleteAndUnmark) {
  const TDemoDrawing d = Form->Drawing();
  MarkByCode({d.Desks[0]});
  ASSERT_TRUE(Play("key delete\n"));
  // One desk goes, 11 to 10.
  EXPECT_EQ(StoredObjects().size(), d.All().size() - 1);
  MarkByCode({d.Desks[1], d.Rooms[2]});
  ASSERT_TRUE(Play("command unmark\n"));
  EXPECT_EQ(Marked(), 0);
  MarkByCode({d.Desks[1], d.Rooms[2]});
  // Esc clears both marks before delete runs, so nothing is removed.
  ASSERT_TRUE(Play("key esc\nkey g\ncommand delete\n"));
  EXPECT_EQ(StoredObjects().size(), d.All().size() - 1);  // nothing was marked any more
  MarkByCode({d.Rooms[2]});
  ASSERT_TRUE(Play("command delete\n"));
  // The room goes together with its name, 11 to 8.
  EXPECT_EQ(StoredObjects().size(), d.All().size() - 3);  // the room took its name along
  EXPECT_TRUE(Form->Visible());
}

TEST_F(EditorMarkTest, WhileALineIsDrawnDelEscAndTheWheelWait) {
  const TDemoDrawing d = Form->Drawing();
  const std::vector<TvxObject*> before = StoredObjects();
  const TPoint a = FormPoint(TCoordPnt{140, 95});
  // Starts a line and stretches it, leaving the line tool busy.
  ASSERT_TRUE(Play("tool line\nclick " + At(a) + "\nmove " + At(TPoint{a.x + 60, a.y}) + "\n"));
  ASSERT_TRUE(Form->ToolBusy());
  MarkByCode({d.Rooms[0], d.Desks[1]});
  const TCoordPnt origin = Device(TCoordPnt{0, 0});
  // While the tool is busy, delete, escape and both wheel turns change nothing: objects, marks,
  // origin and scale all stay.
  ASSERT_TRUE(Play("key delete\nkey escape\nwheel " + At(TPoint{a.x + 60, a.y}) + " 1\nctrl+wheel " +
                   At(TPoint{a.x + 60, a.y}) + " 1\n"));
  EXPECT_EQ(StoredObjects(), before);
  EXPECT_EQ(Marked(), 2);
  EXPECT_EQ(Device(TCoordPnt{0, 0}), origin);
  EXPECT_DOUBLE_EQ(Box().ScaleSetting()->GetScale(), 1.0);
  // Once the line is ended the same keys act.
  ASSERT_TRUE(Play("rclick 400 300\nkey delete\n"));
  EXPECT_FALSE(Form->ToolBusy());
  EXPECT_EQ(StoredObjects().size(), before.size() - 3);  // the room's name went with it
}

// --- mouse steps with modifiers and the wheel in scripts -----------------------------------------

TEST(VexdrawScript, MouseStepsTakeModifiersAndTheWheelItsNotches) {
  using A = TScriptAction;
  using vx::plat::ssAlt;
  using vx::plat::ssCtrl;
  using vx::plat::ssShift;
  struct Case {
    std::string Line;
    A Action;
    TShiftState Shift;
    TPoint At;
    int Notches = 0;
    TPoint To{};
    vx::plat::TMouseButton Button = vx::plat::mbLeft;
  };
  // Modifiers are read in any order and case. Wheel notch counts may be signed up to ±100.
  const Case cases[] = {
      {"wheel 10 20 3", A::Wheel, {}, {10, 20}, 3},
      {"wheel 10 20 -2", A::Wheel, {}, {10, 20}, -2},
      {"wheel 1 2 +100", A::Wheel, {}, {1, 2}, 100},
      {"ctrl+wheel 10 20 1", A::Wheel, {ssCtrl}, {10, 20}, 1},
      {"shift+wheel 5 6 -1", A::Wheel, {ssShift}, {5, 6}, -1},
      {"ctrl+shift+wheel 7 8 -100", A::Wheel, {ssCtrl, ssShift}, {7, 8}, -100},
      {"shift+click 5 6", A::Click, {ssShift}, {5, 6}},
      {"ctrl+click 5 6", A::Click, {ssCtrl}, {5, 6}},
      {"CTRL+Click 5 6", A::Click, {ssCtrl}, {5, 6}},
      {"alt+shift+dblclick 7 8", A::DoubleClick, {ssAlt, ssShift}, {7, 8}},
      {"ctrl+rclick 9 10", A::RightClick, {ssCtrl}, {9, 10}},
      {"shift+drag 1 2 30 40", A::Drag, {ssShift}, {1, 2}, 0, {30, 40}},
      {"ctrl+shift+alt+drag 1 2 3 4", A::Drag, {ssCtrl, ssShift, ssAlt}, {1, 2}, 0, {3, 4}},
      {"shift+down left 1 2", A::Down, {ssShift}, {1, 2}},
      {"ctrl+up right 3 4", A::Up, {ssCtrl}, {3, 4}, 0, {}, vx::plat::mbRight},
      {"shift+ctrl+move 3 4", A::Move, {ssShift, ssCtrl}, {3, 4}},
      {"move 3 4", A::Move, {}, {3, 4}},
  };
  for (const Case& c : cases) {
    std::vector<TScriptError> errors;
    const auto steps = ParseScript("# one step\n" + c.Line + "\n", errors);
    ASSERT_TRUE(steps.has_value()) << c.Line << ": " << (errors.empty() ? "" : errors[0].Text());
    ASSERT_EQ(steps->size(), 1u);
    const TScriptStep& s = steps->front();
    EXPECT_EQ(s.Line, 2);
    EXPECT_EQ(s.Action, c.Action) << c.Line;
    EXPECT_EQ(s.Shift, c.Shift) << c.Line;
    EXPECT_EQ(s.At, c.At) << c.Line;
    EXPECT_EQ(s.Notches, c.Notches) << c.Line;
    if (c.Action == A::Drag) {
      EXPECT_EQ(s.To, c.To) << c.Line;
    }
    if (c.Action == A::Down || c.Action == A::Up) {
      EXPECT_EQ(s.Button, c.Button) << c.Line;
    }
    // Every one of these steps, move and wheel included, is a mouse step.
    EXPECT_TRUE(IsMouseAction(s.Action));
  }
  // Keys keep their own modifier syntax, read by the same rules.
  EXPECT_EQ(KeyFromName("alt+ctrl+delete")->Shift, (TShiftState{ssAlt, ssCtrl}));
  const std::string help = ScriptHelp();
  for (const char* part : {"wheel X Y STEPS", "shift+click X Y", "ctrl+wheel X Y 1"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

TEST_F(EditorToolsTest, ScriptedModifiersAreHeldThroughTheWholeMouseStep) {
  using vx::plat::ssAlt;
  using vx::plat::ssCtrl;
  using vx::plat::ssShift;
  // The box's own mouse events see the modifiers; the form's handlers stay.
  struct Seen {
    std::string Kind;
    TShiftState Modifiers;
  };
  std::vector<Seen> seen;
  // Keeps only Shift, Ctrl and Alt from the shift state, so button flags in the mouse events do
  // not spoil the comparison.
  const auto modifiers = [](TShiftState s) {
    TShiftState m;
    for (auto item : {ssShift, ssCtrl, ssAlt})
      if (s.Contains(item)) m.Include(item);
    return m;
  };
  // The form's handlers are saved and called from the wrappers, so the editor still reacts while
  // the box's events are recorded.
  const auto down = Box().OnMouseDown, up = Box().OnMouseUp;
  const auto move = Box().OnMouseMove;
  Box().OnMouseDown = [&](vx::plat::TObject* s, vx::plat::TMouseButton b, TShiftState sh, int x, int y) {
    seen.push_back({"down", modifiers(sh)});
    down(s, b, sh, x, y);
  };
  Box().OnMouseUp = [&](vx::plat::TObject* s, vx::plat::TMouseButton b, TShiftState sh, int x, int y) {
    seen.push_back({"up", modifiers(sh)});
    up(s, b, sh, x, y);
  };
  Box().OnMouseMove = [&](vx::plat::TObject* s, TShiftState sh, int x, int y) {
    seen.push_back({"move", modifiers(sh)});
    move(s, sh, x, y);
  };
  struct Case {
    std::string Script;
    TShiftState Expected;
  };
  const Case cases[] = {
      {"shift+click 300 300", {ssShift}},
      {"ctrl+drag 300 300 340 320", {ssCtrl}},
      {"alt+shift+dblclick 310 310", {ssAlt, ssShift}},
      {"ctrl+rclick 320 300", {ssCtrl}},
      {"ctrl+shift+down left 300 300\nctrl+shift+move 330 330\nctrl+shift+up left 330 330", {ssCtrl, ssShift}},
      {"click 300 300\nmove 320 320", {}},
  };
  for (const Case& c : cases) {
    seen.clear();
    // Puts each case's first press past the double-click time from the previous case.
    Host.AdvanceClock(vx::plat::kDoubleClickTime + 1);
    ASSERT_TRUE(Play(c.Script + "\n"));
    ASSERT_FALSE(seen.empty()) << c.Script;
    // Every recorded down, move and up event of the step must carry exactly the script's
    // modifiers.
    for (const Seen& s : seen) EXPECT_EQ(s.Modifiers, c.Expected) << c.Script << ": " << s.Kind;
    // A negative key state means the key is down. So after each script all three modifiers must be
    // released again.
    EXPECT_GE(vx::plat::GetKeyState(vx::plat::VK_SHIFT), 0) << c.Script;
    EXPECT_GE(vx::plat::GetKeyState(vx::plat::VK_CONTROL), 0) << c.Script;
    EXPECT_GE(vx::plat::GetKeyState(vx::plat::VK_MENU), 0) << c.Script;
  }
}

TEST_F(EditorToolsTest, ScriptedWheelScrollsAndZoomsAboutItsPoint) {
  const TPoint mouse{333, 222};  // window client pixels, in the drawing
  const TCoordPnt lamp = Centre(Form->Drawing().Lamp);
  const TCoordPnt start = Device(lamp);
  // Two notches toward the user move the picture up two steps. One Shift notch away moves it right
  // one step.
  ASSERT_TRUE(Play("wheel " + At(mouse) + " -2\nshift+wheel " + At(mouse) + " 1\n"));
  EXPECT_EQ(Device(lamp), (TCoordPnt{start.x + kStep, start.y - 2 * kStep}));
  // The wheel's point in box client pixels, the centre of the zoom.
  const TPoint boxMouse = Box().ScreenToClient(Form->ClientToScreen(mouse));
  const TCoordPnt probe{60, 48};  // on a whole pixel at 1:1 (4 mm are 15 pixels)
  const TCoordPnt before = Device(probe);
  // 60 mm at 3.75 pixels per millimetre is exactly 225 pixels from the origin.
  ASSERT_EQ(before.x - Device(TCoordPnt{0, 0}).x, 225);
  ASSERT_TRUE(Play("ctrl+wheel " + At(mouse) + " 3\n"));
  const double ratio = std::pow(TEditorForm::kWheelZoomFactor, 3);
  EXPECT_NEAR(Box().ScaleSetting()->GetScale(), ratio, 1e-9);
  const TCoordPnt after = Device(probe);
  // The probe keeps its offset from the wheel's point, multiplied by the zoom ratio, to within a
  // pixel.
  EXPECT_NEAR(after.x - boxMouse.x, (before.x - boxMouse.x) * ratio, 1.0);
  EXPECT_NEAR(after.y - boxMouse.y, (before.y - boxMouse.y) * ratio, 1.0);
  // The mouse went to the wheel's point first.
  vx::plat::POINT cursor;
  // The cursor was moved to the wheel's point before the turn.
  vx::plat::GetCursorPos(&cursor);
  EXPECT_EQ(cursor, Form->ClientToScreen(mouse));
}

TEST(VexdrawScript, EveryWrongModifierLineIsReportedAtOnce) {
  std::vector<TScriptError> errors;
  std::vector<TScriptStep> readable;
  const auto steps = ParseScript(
      "shift+click 1 2\nsuper+click 1 2\nctrl+ctrl+wheel 1 2 1\nctrl+wheel 1 2 1\nshift+char a\nwheel 1 2 0\n", errors,
      &readable);
  EXPECT_FALSE(steps.has_value());
  // Four lines are wrong: an unknown modifier, a doubled modifier, a modifier on char, and a wheel
  // of 0 notches.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].Text(), "line 2: unknown modifier 'super' in 'super+click' (shift, ctrl or alt)");
  EXPECT_EQ(errors[1].Text(), "line 3: the modifier 'ctrl' comes twice in 'ctrl+ctrl+wheel'");
  EXPECT_EQ(errors[2].Line, 5);
  EXPECT_NE(errors[2].Message.find("'char' takes no modifiers"), std::string::npos) << errors[2].Message;
  EXPECT_EQ(errors[3].Line, 6);
  ASSERT_EQ(readable.size(), 2u);
  EXPECT_EQ(readable[1].Line, 4);
  EXPECT_EQ(readable[1].Shift, TShiftState{vx::plat::ssCtrl});
}

}  // namespace
}  // namespace vx::vexdraw
