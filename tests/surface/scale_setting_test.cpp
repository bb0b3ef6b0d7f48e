/*
 * Checks TScaleSetting, which maps logical drawing units to device pixels from a minimum unit, a
 * pixels-per-metre value and a scale. Most tests bring a setting to its run-time state with
 * LoadOnScreen, then change one input and compare scale, reciprocal scale, extents, conversions or
 * the events that fire. Without pixels per metre the mapping counts as not set up, and several
 * tests check that nothing divides by zero in that state. Device-context tests call SetMap or
 * SetupScale on a raster DC and read back extents, origins and converted points. The form tests
 * stream a host component that owns a setting, to check which properties are written, in what
 * order, and how they are read back.
 */
#include "surface/scale_setting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vxprocs.h"
#include "platform/core/component.h"
#include "platform/core/form_stream.h"
#include "platform/core/properties.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/pen.h"

namespace vx {
namespace {

using plat::HDC;
using plat::POINT;
using plat::SIZE;
using plat::TPoint;
using plat::TRect;

// A device context that is deleted at scope end.
class OwnedDC {
public:
  explicit OwnedDC(HDC dc) : FDC(dc) {}
  ~OwnedDC() { plat::DeleteDC(FDC); }
  // Copying is deleted so that each handle reaches DeleteDC exactly once.
  OwnedDC(const OwnedDC&) = delete;
  OwnedDC& operator=(const OwnedDC&) = delete;
  // The implicit conversion lets an OwnedDC go straight to plat calls and TCanvas::SetHandle while
  // ownership stays here.
  operator HDC() const { return FDC; }

private:
  HDC FDC;
};

// A device of width x height pixels that is widthMM millimetres wide.
HDC DeviceWithSize(int width, int height, int widthMM, int heightMM) {
  // The millimetre sizes let CalcPixPerM derive pixels per metre; for example, 400 pixels over 100
  // mm gives 4000.
  plat::DeviceDesc d;
  d.Width = width;
  d.Height = height;
  d.WidthMM = widthMM;
  d.HeightMM = heightMM;
  return plat::CreateDeviceDC(d);
}

// The value LoadOnScreen yields for 96 ppi. It is also what CalcPixPerM returns when there is no
// device to ask.
constexpr std::int32_t ScreenPixPerM = 3750;  // 96 pixels per inch

// What the owning draw box does when it loads at run time on a screen of Ppi
// pixels per inch: the streamed scale takes effect, then the extents follow.
void LoadOnScreen(TScaleSetting& s, int Ppi = 96) {
  // Setting the reciprocal to itself turns the streamed Rcp_Scale into Scale before any extent is
  // computed.
  s.SetRcp_Scale(s.GetRcp_Scale());
  s.SetPixPerM(RoundEven(InchPerMeter() * Ppi));
  // The extents need the pixels per metre, so CorrectContext must follow SetPixPerM. The reference
  // is taken last, so it holds the corrected extents, such as 12288 over 32767 for mm_10 at 3750.
  s.CorrectContext();
  s.SetRefScale(TRefScale{s.GetVPExt(), s.GetWndExt()});
}

// Counts OnScaleChange calls and remembers the scale each call saw.
struct ScaleEvents {
  std::vector<double> Seen;
  void Attach(TScaleSetting& s) {
    // This captures this and s by reference, so the ScaleEvents object must outlive any event s
    // fires. Each call also checks that the sender is the setting itself.
    s.SetOnScaleChange([this, &s](plat::TObject* Sender) {
      EXPECT_EQ(Sender, &s);
      Seen.push_back(s.GetScale());
    });
  }
};

// --- construction -------------------------------------------------------------------

TEST(ScaleSetting, NewInstanceHasUnsetMappingAndDefaults) {
  // With no canvas and no pixels per metre, both extents are 0, which marks the mapping as not set
  // up.
  TScaleSetting s(nullptr);
  EXPECT_EQ(s.GetMinUnit(), mm_10);
  EXPECT_EQ(s.GetMeasure(), Meter);
  EXPECT_EQ(s.GetOrigin(), LeftTop);
  EXPECT_EQ(s.GetRcp_Scale(), 1);
  EXPECT_EQ(s.Getrcp_Limit(), 0);
  EXPECT_EQ(s.GetScale(), 1.0);
  EXPECT_EQ(s.GetPixPerM(), 0);
  EXPECT_EQ(s.GetVPExt(), 0);
  EXPECT_EQ(s.GetWndExt(), 0);
  EXPECT_EQ(s.GetBlankZone(), 0);
  EXPECT_TRUE(s.State.Empty());
  // These checks pin the storage sizes of the set and the two enums, so any change of layout fails
  // here.
  EXPECT_EQ(sizeof(TScaleState), 2u);
  EXPECT_EQ(sizeof(TLenUnits), 1u);
  EXPECT_EQ(sizeof(TOrigin), 1u);
}

TEST(ScaleSetting, DefaultInstanceOnA96PpiScreen) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s, 96);
  EXPECT_EQ(s.GetPixPerM(), 3750);
  EXPECT_EQ(s.LogToPix(10000), 3750);  // one metre at 1:1
  EXPECT_EQ(s.WorldToLog(1.0), 10000);
  // One mm_10 unit under the Meter measure is 0.0001 m, which gives four decimals. 32767 units
  // give the MaxWorld of 3.2767.
  EXPECT_EQ(s.WorldDcls(), 4);
  EXPECT_DOUBLE_EQ(s.GetMaxWorld(), 3.2767);
  // Below one pixel per unit, the window extent takes the 32767 bound and the viewport extent gets
  // 32767 × 0.375.
  EXPECT_EQ(s.GetVPExt(), 12288);  // round(12287.625)
  EXPECT_EQ(s.GetWndExt(), 32767);
  EXPECT_EQ(s.GetTempFrame(), 8);  // three pixels of 0.375 pixels per unit
}

// This class is registered through the same macros, so the metaclass test can tell whether Create
// builds the most derived class.
class DerivedScaleSetting : public TScaleSetting {
  VX_DECLARE_CLASS(DerivedScaleSetting)
public:
  using TScaleSetting::TScaleSetting;
};
VX_DEFINE_CLASS(DerivedScaleSetting, TScaleSetting)

TEST(ScaleSetting, ClassReferenceConstructsTheReferencedClassOnACanvas) {
  plat::TCanvas canvas;
  const TScaleSetting::MetaClass& base = TScaleSetting::StaticClass();
  const TScaleSetting::MetaClass& derived = DerivedScaleSetting::StaticClass();
  // Create receives the canvas and returns a new object that unique_ptr then owns.
  std::unique_ptr<TScaleSetting> a(base.Create(&canvas));
  std::unique_ptr<TScaleSetting> b(derived.Create(&canvas));
  EXPECT_EQ(a->ClassName(), "TScaleSetting");
  EXPECT_EQ(b->ClassName(), "DerivedScaleSetting");
  EXPECT_NE(dynamic_cast<DerivedScaleSetting*>(b.get()), nullptr);
  EXPECT_EQ(b->GetCanvas(), &canvas);
  EXPECT_TRUE(b->InheritsFrom(plat::TPersistent::StaticClass()));
  // FindClass by name returns the very metaclass object that StaticClass gives.
  EXPECT_EQ(plat::FindClass("TScaleSetting"), &base);
}

// --- units ---------------------------------------------------------------------------

struct UnitCase {
  TLenUnits MinUnit;
  TLenUnits Measure;
  // One unit of MinUnit expressed in Measure. MaxWorld is 32767 of these.
  double OneUnitInWorld;  // LogToWorld(1)
  std::int32_t Decimals;  // WorldDcls
  double MaxWorld;
};

class UnitsAndMeasures : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitsAndMeasures, WorldValuesFollowUnitAndMeasure) {
  const UnitCase& c = GetParam();
  TScaleSetting s(nullptr);
  s.SetMinUnit(c.MinUnit);
  s.SetMeasure(c.Measure);
  EXPECT_DOUBLE_EQ(s.LogToWorld(1), c.OneUnitInWorld);
  EXPECT_EQ(s.WorldDcls(), c.Decimals);
  EXPECT_DOUBLE_EQ(s.GetMaxWorld(), c.MaxWorld);
  // A round trip of 250 units, then a point with a negative coordinate, must come back exact for
  // every unit.
  EXPECT_EQ(s.WorldToLog(c.OneUnitInWorld * 250), 250);
  EXPECT_EQ(s.WldToLogPnt(-c.OneUnitInWorld * 3, c.OneUnitInWorld * 7), (TPoint{-3, 7}));
}

// Decimals are the digits needed to show one unit in the measure. For example, a cm unit in mm is
// 10.0 with 0 decimals, and 32767 × 10 gives 327670.
INSTANTIATE_TEST_SUITE_P(Table, UnitsAndMeasures,
                         ::testing::Values(UnitCase{mm_10, Meter, 0.0001, 4, 3.2767},
                                           UnitCase{mm_10, mm, 0.1, 1, 3276.7},
                                           UnitCase{mm_10, cm, 0.01, 2, 327.67},
                                           UnitCase{mm, cm, 0.1, 1, 3276.7},
                                           UnitCase{cm, mm, 10.0, 0, 327670.0},
                                           UnitCase{dm, Meter, 0.1, 1, 3276.7},
                                           UnitCase{Meter, Meter, 1.0, 0, 32767.0},
                                           // Pixel counts units whatever the measure.
                                           UnitCase{Pixel, mm, 1.0, 0, 32767.0}));

TEST(ScaleSetting, WorldToLogRoundsHalvesToEven) {
  TScaleSetting s(nullptr);
  s.SetMinUnit(Pixel);
  // Halves go to the even neighbour, and -2.5 gives -2, so rounding is symmetric about zero.
  EXPECT_EQ(s.WorldToLog(2.5), 2);
  EXPECT_EQ(s.WorldToLog(3.5), 4);
  EXPECT_EQ(s.WorldToLog(-2.5), -2);
}

TEST(ScaleSetting, OriginsGiveDirectionsAndSides) {
  // The table checks that a Right origin reverses the horizontal direction and a Bottom origin the
  // vertical one. Center behaves like LeftTop.
  struct Case {
    TOrigin Origin;
    std::int32_t DirH, DirV;
    bool Right, Bottom;
  };
  const Case cases[] = {{LeftTop, 1, 1, false, false},
                        {LeftBottom, 1, -1, false, true},
                        {RightTop, -1, 1, true, false},
                        {RightBottom, -1, -1, true, true},
                        {Center, 1, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Origin));
    TScaleSetting s(nullptr);
    s.SetOrigin(c.Origin);
    EXPECT_EQ(s.GetDirHorz(), c.DirH);
    EXPECT_EQ(s.GetDirVert(), c.DirV);
    EXPECT_EQ(s.GetRightOrigin(), c.Right);
    EXPECT_EQ(s.GetBottomOrigin(), c.Bottom);
  }
}

// --- device conversions -------------------------------------------------------------

struct ConversionCase {
  const char* Name;
  TLenUnits MinUnit;
  double Scale;
  // At the 96 ppi screen, LogToPix multiplies by pixels per unit times Scale and PixToLog divides
  // by it.
  std::int32_t Log, Pix;        // LogToPix(Log) = Pix
  std::int32_t PixIn, LogOut;   // PixToLog(PixIn) = LogOut
  double MM;
  // MMToLog depends only on the unit, not on the device.
  std::int32_t MMAsLog;         // MMToLog(MM)
};

class DeviceConversions : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(DeviceConversions, LengthsRoundHalvesToEven) {
  const ConversionCase& c = GetParam();
  TScaleSetting s(nullptr);
  s.SetMinUnit(c.MinUnit);
  // LoadOnScreen comes before SetScale, so the new scale is applied on top of 3750 pixels per
  // metre.
  LoadOnScreen(s);
  s.SetScale(c.Scale);
  EXPECT_EQ(s.LogToPix(c.Log), c.Pix);
  // Negative lengths mirror positive ones, which only holds with symmetric half-to-even rounding.
  EXPECT_EQ(s.LogToPix(-c.Log), -c.Pix);
  EXPECT_EQ(s.PixToLog(c.PixIn), c.LogOut);
  EXPECT_EQ(s.MMToLog(c.MM), c.MMAsLog);
  EXPECT_EQ(s.LogToPix(0), 0);
  EXPECT_EQ(s.PixToLog(0), 0);
  EXPECT_EQ(s.MMToLog(0), 0);
}

// For mm the rate is 3.75 pixels per unit: 2 units are 7.5, giving 8, and 15 pixels are 4 units.
// For Pixel at scale 0.5, 4 mm are 15 pixels, and 15 / 0.5 gives 30 units.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceConversions,
    ::testing::Values(
        // 0.375 pixels per unit: 4 units are 1.5 pixels -> 2; 3 pixels are 8 units.
        ConversionCase{"mm10_1to1", mm_10, 1.0, 4, 2, 3, 8, 1.0, 10},
        ConversionCase{"mm10_halfDown", mm_10, 1.0, 12, 4, 3750, 10000, 0.25, 2},  // 4.5 -> 4, 2.5 -> 2
        ConversionCase{"mm10_1to100", mm_10, 0.01, 1000000, 3750, 3750, 1000000, 1.0, 1000},
        ConversionCase{"mm_1to1", mm, 1.0, 2, 8, 15, 4, 3.0, 3},                   // 7.5 -> 8, 4
        ConversionCase{"pixel_double", Pixel, 2.0, 3, 6, 5, 2, 2.0, 4},            // 2.5 -> 2; 7.5/2 = 3.75
        ConversionCase{"pixel_half", Pixel, 0.5, 3, 2, 3, 6, 4.0, 30}),            // 1.5 -> 2; 4/0.5*3.75
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ScaleSetting, MillimetresOfTheDevice) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  // The rate is 3.75 pixels per millimetre at 3750 pixels per metre, so 1 mm rounds to 4.
  EXPECT_EQ(s.MMToPix(1.0), 4);    // 3.75
  EXPECT_EQ(s.MMToPix(10.0), 38);  // 37.5 -> even 38
  EXPECT_EQ(s.MMToPix(-1.0), -4);
  EXPECT_EQ(s.MMToPix(0.0), 0);
  EXPECT_DOUBLE_EQ(s.PixToMM(3750), 1000.0);
  EXPECT_DOUBLE_EQ(s.PixToMM(0), 0.0);
  // Device millimetres do not depend on the scale.
  s.SetScale(0.01);
  EXPECT_EQ(s.MMToPix(1.0), 4);
}

TEST(ScaleSetting, WithoutPixelsPerMetreNothingDividesByZero) {
  // Design time: the owner never set the pixels per metre.
  TScaleSetting s(nullptr);
  // Every conversion that needs pixels per metre returns 0 instead of dividing by it.
  EXPECT_EQ(s.PixToLog(5), 0);
  EXPECT_EQ(s.LogToPix(5), 0);
  EXPECT_EQ(s.GetTempFrame(), 0);
  EXPECT_EQ(s.MMToPix(5.0), 0);
  EXPECT_EQ(s.PixToMM(5), 0.0);
  EXPECT_EQ(s.MMToLog(1.0), 10);  // no device involved
  s.CorrectContext();             // must end: no pixel can ever be reached
  EXPECT_EQ(s.GetVPExt(), 0);
  EXPECT_EQ(s.GetWndExt(), 0);
  s.SetScale(0.5);
  EXPECT_EQ(s.GetScale(), 0.5);
  // ScaleToFit needs pixels to compare, so here it leaves the scale untouched.
  s.ScaleToFit(TRect{0, 0, 100, 100}, LimRec(0, 0, 1000, 1000));
  EXPECT_EQ(s.GetScale(), 0.5);
}

// --- scale -----------------------------------------------------------------------------

TEST(ScaleSetting, SetScaleEventRules) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  ScaleEvents events;
  events.Attach(s);

  // A changed scale fires OnScaleChange once and sets scChanged. The reciprocal 1/0.5 gives 2.
  s.SetScale(0.5);
  ASSERT_EQ(events.Seen, (std::vector<double>{0.5}));
  EXPECT_TRUE(s.State.Contains(scChanged));
  EXPECT_EQ(s.GetRcp_Scale(), 2);

  // The flag is cleared first, so the next check shows whether the repeat sets it again.
  s.State -= scChanged;
  s.SetScale(0.5);  // the value already held
  EXPECT_EQ(events.Seen.size(), 1u);
  EXPECT_FALSE(s.State.Contains(scChanged));

  // A negative scale is replaced by 1.0. That differs from the 0.5 held, so it counts as a change
  // and fires.
  s.SetScale(-1);
  EXPECT_EQ(s.GetScale(), 1.0);
  EXPECT_EQ(s.GetRcp_Scale(), 1);
  EXPECT_EQ(events.Seen, (std::vector<double>{0.5, 1.0}));
  EXPECT_TRUE(s.State.Contains(scChanged));

  s.SetScale(0.25);
  s.SetScale(std::nan(""));  // not a number: taken as 1.0 like any unusable scale
  EXPECT_EQ(s.GetScale(), 1.0);
  EXPECT_EQ(events.Seen.back(), 1.0);
}

TEST(ScaleSetting, ReciprocalScaleRoundsHalvesToEven) {
  struct Case {
    double Scale;
    std::int32_t Rcp;
  };
  // Rcp is 1/Scale rounded half to even. 1/1.5 gives 1.5, which rounds to 2, and 1/3.5 gives 3.5,
  // which rounds to 4. Scales above 1 give 0.
  const Case cases[] = {{4.0, 0}, {2.0, 0}, {0.4, 2}, {1 / 1.5, 2}, {1 / 3.5, 4}, {0.01, 100}, {1.0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Scale);
    TScaleSetting s(nullptr);
    LoadOnScreen(s);
    s.SetScale(0.123);  // so that every case is a change
    s.SetScale(c.Scale);
    EXPECT_EQ(s.GetRcp_Scale(), c.Rcp);
    EXPECT_DOUBLE_EQ(s.GetScale(), c.Scale);
  }
}

TEST(ScaleSetting, RcpLimitCapsTheScale) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  // A limit of 10 caps the scale at 1/10, so 0.5 becomes 0.1 with reciprocal 10.
  s.Setrcp_Limit(10);
  EXPECT_EQ(s.Getrcp_Limit(), 10);
  EXPECT_DOUBLE_EQ(s.GetMaxScale(), 0.1);
  s.SetScale(0.5);
  EXPECT_DOUBLE_EQ(s.GetScale(), 0.1);
  EXPECT_EQ(s.GetRcp_Scale(), 10);
  s.SetScale(0.05);  // below the limit: kept
  EXPECT_DOUBLE_EQ(s.GetScale(), 0.05);
  // A negative limit is stored as 0, which sets no cap; the scale 3.0 is then kept.
  s.Setrcp_Limit(-3);
  EXPECT_EQ(s.Getrcp_Limit(), 0);
  s.SetScale(3.0);
  EXPECT_DOUBLE_EQ(s.GetScale(), 3.0);
}

TEST(ScaleSetting, RcpScaleSetsTheScaleWithoutEventOrExtents) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  ScaleEvents events;
  events.Attach(s);
  // The scale becomes 1/250. The viewport extent keeps its value, and no event fires.
  s.SetRcp_Scale(250);
  EXPECT_DOUBLE_EQ(s.GetScale(), 0.004);
  EXPECT_EQ(s.GetVPExt(), 12288);
  EXPECT_TRUE(events.Seen.empty());
  // A zero or negative reciprocal falls back to 1, which keeps 1/Rcp defined.
  s.SetRcp_Scale(0);
  EXPECT_EQ(s.GetRcp_Scale(), 1);
  EXPECT_EQ(s.GetScale(), 1.0);
  s.SetRcp_Scale(-7);
  EXPECT_EQ(s.GetRcp_Scale(), 1);
}

// SetScale recomputes the extents. When pixels per unit times Scale is below 1, the window extent
// is 32767. Otherwise the viewport extent is 32767 × that ratio and the window extent is 32767.
TEST(ScaleSetting, ExtentsKeepTheirRatioNearThePixelsPerUnit) {
  struct Case {
    TLenUnits Unit;
    std::int32_t PixPerM;
    double Scale;
    std::int32_t VPExt, WndExt;
  };
  // The mm row at 1.0 is 3.75 pixels per unit, and 32767 / 3.75 = 8737.87 gives 8738. The Pixel
  // row at 2.0 shows the viewport extent may exceed 32767. The mm_10 row at 0.01 gives 32767 ×
  // 0.00375 = 122.88, which rounds to 123.
  const Case cases[] = {
      {mm_10, 3750, 1.0, 12288, 32767},  // 0.375 pixels per unit: window extent is the bound
      {mm_10, 3750, 0.01, 123, 32767},     // below a pixel per unit: w = 327.67
      {mm_10, 4000, 1.0, 13107, 32767},   // 13106.8
      {mm, 3750, 1.0, 32767, 8738},       // 3.75 pixels per unit: viewport extent is the bound
      {mm, 3750, 0.1, 12288, 32767},      // 0.375 again
      {Pixel, 3750, 1.0, 32767, 32767},
      {Pixel, 3750, 0.5, 16384, 32767},   // 16383.5 -> even 16384
      {Pixel, 3750, 2.0, 65534, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Unit) << " " << c.PixPerM << " " << c.Scale);
    TScaleSetting s(nullptr);
    s.SetMinUnit(c.Unit);
    s.SetPixPerM(c.PixPerM);
    s.SetScale(c.Scale);
    EXPECT_EQ(s.GetVPExt(), c.VPExt);
    EXPECT_EQ(s.GetWndExt(), c.WndExt);
  }
}

TEST(ScaleSetting, TooSmallScaleIsRaisedToTheSmallestRepresentable) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  ScaleEvents events;
  events.Attach(s);
  // 1:1,000,000 cannot draw a single pixel from one mm_10 unit at 3750 pixels
  // per metre; 1:10,000 can (0.375 · 3.2767 rounds to 1).
  s.SetRcp_Scale(1000000);
  // CorrectContext raises the scale by tens until the viewport extent rounds to at least one
  // pixel. 1e-5 gives 0.12, which rounds to 0, so it stops at 1e-4.
  s.CorrectContext();
  EXPECT_DOUBLE_EQ(s.GetScale(), 1e-4);
  EXPECT_EQ(s.GetRcp_Scale(), 10000);
  EXPECT_EQ(s.GetVPExt(), 1);
  EXPECT_EQ(s.GetWndExt(), 32767);
  // The raise fires a single event, even though SetRcp_Scale fired none.
  EXPECT_EQ(events.Seen.size(), 1u);
  EXPECT_TRUE(s.State.Contains(scChanged));
}

TEST(ScaleSetting, LimitBelowTheSmallestRepresentableScaleEndsAtThatScale) {
  // The limit 1:100,000 lies below the smallest scale the mapping can draw
  // (1:10,000): the representable minimum wins, and nothing recurses.
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  ScaleEvents events;
  events.Attach(s);
  // The limit would force a scale below 1e-4, the smallest scale that still reaches a pixel.
  s.Setrcp_Limit(100000);
  s.SetScale(0.5);
  EXPECT_DOUBLE_EQ(s.GetScale(), 1e-4);
  EXPECT_EQ(s.GetRcp_Scale(), 10000);
  EXPECT_EQ(s.GetVPExt(), 1);
  ASSERT_FALSE(events.Seen.empty());
  EXPECT_DOUBLE_EQ(events.Seen.back(), 1e-4);
  // A pixel setting with the same trap.
  TScaleSetting p(nullptr);
  p.SetMinUnit(Pixel);
  p.Setrcp_Limit(1000000000);
  p.SetScale(0.5);
  // The pixel setting hits the same bound: 32767 × 1e-9 is raised by tens until it reaches 3.2767.
  EXPECT_DOUBLE_EQ(p.GetScale(), 1e-4);  // w = 32767 · 1e-9, times 10 until >= 1: 3.2767
}

TEST(ScaleSetting, HugeScaleNeverLeavesAZeroWindowExtent) {
  for (TLenUnits unit : {mm_10, mm, Meter}) {
    SCOPED_TRACE(int(unit));
    TScaleSetting s(nullptr);
    s.SetMinUnit(unit);
    LoadOnScreen(s);
    // At 1e7 one unit covers millions of pixels. The window extent bottoms out at 1, so 100 pixels
    // round to 0 units.
    s.SetScale(1e7);
    EXPECT_EQ(s.GetWndExt(), 1);
    EXPECT_GE(s.GetVPExt(), 1);
    EXPECT_EQ(s.PixToLog(100), 0);
    OwnedDC dc(plat::CreateRasterDC(10, 10));
    // SetMap writes the extents into the DC, and the check confirms that the DC kept an extent of
    // 1.
    s.SetMap(dc);
    SIZE wnd{};
    plat::GetWindowExtEx(dc, &wnd);
    EXPECT_EQ(wnd, (SIZE{1, 1}));  // accepted by the device context
  }
}

TEST(ScaleSetting, PixPerMBelowOneMeasuresTheCanvasDevice) {
  OwnedDC device(DeviceWithSize(400, 300, 100, 75));  // 4000 pixels per metre
  plat::TCanvas canvas;
  canvas.SetHandle(device);
  TScaleSetting s(&canvas);
  ScaleEvents events;
  events.Attach(s);
  // Zero asks the canvas device: 400 pixels over 100 mm give 4000. The viewport extent becomes
  // round(32767 × 0.4) = 13107.
  s.SetPixPerM(0);
  EXPECT_EQ(s.GetPixPerM(), 4000);
  EXPECT_EQ(s.GetVPExt(), 13107);
  EXPECT_EQ(CalcPixPerM(device), (TCoordPnt{4000, 4000}));
  OwnedDC wide(DeviceWithSize(400, 300, 100, 100));
  // Each axis is measured on its own: 300 pixels over 100 mm give 3000 vertically.
  EXPECT_EQ(CalcPixPerM(wide), (TCoordPnt{4000, 3000}));
  EXPECT_EQ(CalcPixPerM(HDC{}), (TCoordPnt{ScreenPixPerM, ScreenPixPerM}));  // no device to ask

  s.SetPixPerM(3750);
  EXPECT_EQ(s.GetVPExt(), 12288);
  // A negative value also measures the device. The scale never changes, so no event fires during
  // any of this.
  s.SetPixPerM(-5);
  EXPECT_EQ(s.GetPixPerM(), 4000);
  EXPECT_TRUE(events.Seen.empty());  // the scale itself never changed

  TScaleSetting noCanvas(nullptr);
  // Without a canvas, the fallback is the screen value.
  noCanvas.SetPixPerM(0);
  EXPECT_EQ(noCanvas.GetPixPerM(), ScreenPixPerM);
  // This detaches the device context from the canvas before either is destroyed.
  canvas.SetHandle(nullptr);
}

// --- units at design and run time ----------------------------------------------------

TEST(ScaleSetting, SetMinUnitWhileDesigningLimitsTheScale) {
  struct Case {
    TLenUnits Unit;
    double MaxScale;
    std::int32_t Rcp;  // the scale 1.0 is lowered to 1/Rcp
  };
  const Case cases[] = {{mm, 0.1, 10}, {cm, 0.01, 100}, {dm, 0.001, 1000}, {Meter, 0.0001, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Unit));
    TScaleSetting s(nullptr);
    s.State += scDesigning;
    s.SetRcp_Scale(1);
    s.SetMinUnit(c.Unit);
    EXPECT_DOUBLE_EQ(s.GetMaxScale(), c.MaxScale);
    EXPECT_EQ(s.GetRcp_Scale(), c.Rcp);
    EXPECT_DOUBLE_EQ(s.GetScale(), 1.0 / c.Rcp);
    EXPECT_EQ(s.GetMeasure(), Meter);
  }
  // mm_10 allows 1:1; a scale already below the limit stays.
  TScaleSetting s(nullptr);
  s.State += scDesigning;
  s.SetMinUnit(mm);
  s.SetRcp_Scale(500);
  // Going back to mm_10 raises the cap to 1.0 but never raises the scale, so 1:500 stays.
  s.SetMinUnit(mm_10);
  EXPECT_DOUBLE_EQ(s.GetMaxScale(), 1.0);
  EXPECT_EQ(s.GetRcp_Scale(), 500);
  // Pixel makes Pixel the measure and leaves the limit alone.
  s.SetMinUnit(Pixel);
  EXPECT_EQ(s.GetMeasure(), Pixel);
  EXPECT_DOUBLE_EQ(s.GetMaxScale(), 1.0);
}

TEST(ScaleSetting, SetMinUnitOutsideDesignOnlyChangesTheUnitAndItsMapping) {
  TScaleSetting unset(nullptr);
  unset.SetMinUnit(Meter);
  EXPECT_EQ(unset.GetMinUnit(), Meter);
  // Outside design no cap is set, so MaxScale stays 0 and the reciprocal stays 1.
  EXPECT_EQ(unset.GetMaxScale(), 0.0);
  EXPECT_EQ(unset.GetRcp_Scale(), 1);
  EXPECT_EQ(unset.GetVPExt(), 0);  // no pixels per metre: still not set up

  // At run time the extents follow the unit, so drawing and conversions agree.
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  s.SetMinUnit(mm);
  // At run time the new unit recomputes the extents. An mm unit at 3.75 pixels makes the viewport
  // extent the bound, and 1000 mm convert to 3750 pixels.
  EXPECT_EQ(s.GetVPExt(), 32767);
  EXPECT_EQ(s.GetWndExt(), 8738);
  EXPECT_EQ(s.LogToPix(1000), 3750);
}

// SetMaxWorld only ever coarsens the unit, one step at a time, until 32767 units cover the
// requested length. It never goes finer, never past Meter, and never away from Pixel.
TEST(ScaleSetting, SetMaxWorldCoarsensTheUnitUntilItReaches) {
  struct Case {
    TLenUnits From, Measure;
    double World;
    TLenUnits To;
  };
  // 1000 m over 32767 is about 0.0305 m, so dm, at 0.1 m, is the first unit that reaches.
  const Case cases[] = {
      {mm_10, Meter, 5.0, mm},       // t = 0.000153 > 0.0001, then mm is enough
      {mm_10, Meter, 3.0, mm_10},    // 3.2767 m already reach
      {mm_10, Meter, 1000.0, dm},
      {mm_10, Meter, 1e9, Meter},    // never beyond a metre
      {mm_10, mm, 5000.0, mm},
      {cm, Meter, 0.001, cm},        // never finer
      {Pixel, Meter, 1e9, Pixel},    // pixels have no length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.World);
    TScaleSetting s(nullptr);
    s.SetMinUnit(c.From);
    s.SetMeasure(c.Measure);
    s.SetMaxWorld(c.World);
    EXPECT_EQ(s.GetMinUnit(), c.To);
  }
}

// --- fitting and viewport ---------------------------------------------------------------

TEST(ScaleSetting, ScaleToFitTakesTheSmallerRatio) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  // 10000 units are 3750 pixels at 1:1.
  s.ScaleToFit(TRect{0, 0, 375, 750}, LimRec(0, 0, 10000, 10000));
  EXPECT_DOUBLE_EQ(s.GetScale(), 0.1);
  // The rectangle is 1875 by 7500 pixels. The limits need 3750 by 7500 pixels, so the ratios are
  // 0.5 and 1.0.
  s.ScaleToFit(TRect{10, 10, 1885, 7510}, LimRec(-5000, 0, 5000, 20000));
  EXPECT_DOUBLE_EQ(s.GetScale(), 0.5);

  TScaleSetting px(nullptr);
  px.SetMinUnit(Pixel);
  // For Pixel, one unit is one pixel at 1:1: 200 / 50 = 4 and 100 / 100 = 1 give 1, while 300 /
  // 100 = 3 gives 3.
  px.ScaleToFit(TRect{0, 0, 200, 100}, LimRec(0, 0, 50, 100));
  EXPECT_DOUBLE_EQ(px.GetScale(), 1.0);
  px.ScaleToFit(TRect{0, 0, 200, 300}, LimRec(0, 0, 50, 100));
  EXPECT_DOUBLE_EQ(px.GetScale(), 3.0);
}

TEST(ScaleSetting, ScaleToFitLeavesAFlatDrawingAlone) {
  // Each of these limits has zero width, zero height, or both.
  const TLimRec flat[] = {LimRec(100, 0, 100, 5000), LimRec(0, 7, 5000, 7), LimRec(3, 3, 3, 3)};
  for (const TLimRec& lim : flat) {
    TScaleSetting s(nullptr);
    LoadOnScreen(s);
    s.SetScale(0.25);
    ScaleEvents events;
    events.Attach(s);
    // With an empty extent there is no ratio to take, so the scale stays and no event fires.
    s.ScaleToFit(TRect{0, 0, 800, 600}, lim);
    EXPECT_DOUBLE_EQ(s.GetScale(), 0.25);
    EXPECT_TRUE(events.Seen.empty());
  }
}

TEST(ScaleSetting, CornersOfALimitRectangleOnScreen) {
  const TLimRec lim = LimRec(1, 2, 30, 40);
  struct Case {
    TOrigin Origin;
    TPoint TL, TR, BL, BR;
  };
  // The corner on screen swaps Xmin/Xmax and Ymin/Ymax by the origin's directions. With LeftBottom
  // the top-left corner shows (Xmin, Ymax).
  const Case cases[] = {
      {LeftTop, {1, 2}, {30, 2}, {1, 40}, {30, 40}},
      {Center, {1, 2}, {30, 2}, {1, 40}, {30, 40}},
      {LeftBottom, {1, 40}, {30, 40}, {1, 2}, {30, 2}},
      {RightTop, {30, 2}, {1, 2}, {30, 40}, {1, 40}},
      {RightBottom, {30, 40}, {1, 40}, {30, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Origin));
    TScaleSetting s(nullptr);
    s.SetOrigin(c.Origin);
    EXPECT_EQ(s.TopLeft(lim), c.TL);
    EXPECT_EQ(s.TopRight(lim), c.TR);
    EXPECT_EQ(s.BottomLeft(lim), c.BL);
    EXPECT_EQ(s.BottomRight(lim), c.BR);
  }
}

TEST(ScaleSetting, ClientMinAndMaxAreTheTrueCornersOfAnInvertedRectangle) {
  TScaleSetting s(nullptr);
  // The stored rectangle is inverted; Min and Max take the smaller and larger coordinate on each
  // axis.
  s.SetClientRect_Log(TRect{500, 900, -100, 300});  // right and bottom origin
  EXPECT_EQ(s.GetClientMin_Log(), (TPoint{-100, 300}));
  EXPECT_EQ(s.GetClientMax_Log(), (TPoint{500, 900}));
}

TEST(ScaleSetting, CalcVPHomePutsTheScreenTopLeftCornerAtTheRectangle) {
  const TRect r{10, 20, 810, 620};
  const TLimRec lim = LimRec(1000, 2000, 11000, 12000);  // 375 x 375 pixels at 1:1
  // For every origin, the limits' on-screen top-left corner, sent through the DC, must land on the
  // rectangle's top-left.
  for (TOrigin origin : {LeftTop, LeftBottom, RightTop, RightBottom, Center}) {
    SCOPED_TRACE(int(origin));
    TScaleSetting s(nullptr);
    s.SetOrigin(origin);
    LoadOnScreen(s);
    s.CalcVPHome(r, lim);
    s.SetVPOrg(s.GetVPHome());
    OwnedDC dc(plat::CreateRasterDC(10, 10));
    s.SetMap(dc);
    const TPoint corner = s.TopLeft(lim);
    POINT p{corner.x, corner.y};
    plat::LPtoDP(dc, &p, 1);
    EXPECT_EQ(p, (POINT{r.Left, r.Top}));
  }
  // RightBottom: Xmax and Ymax lie at R's left and top.
  TScaleSetting s(nullptr);
  s.SetOrigin(RightBottom);
  LoadOnScreen(s);
  s.CalcVPHome(r, lim);
  // With both directions reversed, device x is VPHome.x - 0.375 × x, so Xmax = 11000 sits at 10
  // when VPHome.x = 10 + 4125.
  EXPECT_EQ(s.GetVPHome(), (TPoint{10 + 4125, 20 + 4500}));
}

TEST(ScaleSetting, CalcVPHomeCentresWithTruncatingHalves) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  s.SetScale(0.1);  // 10000 units are 375 pixels
  s.State += scCenterH;
  s.State += scCenterV;
  s.CalcVPHome(TRect{0, 0, 800, 600}, LimRec(0, 0, 10000, 10000));
  // Spare width is 800 - 375 = 425 and spare height is 600 - 375 = 225. Each is halved by integer
  // division.
  EXPECT_EQ(s.GetVPHome(), (TPoint{212, 112}));  // 425 / 2, 225 / 2
  s.CalcVPHome(TRect{0, 0, 100, 375}, LimRec(0, 0, 10000, 10000));
  // A screen narrower than the drawing gives negative spare room, -275, which halves to -137.
  EXPECT_EQ(s.GetVPHome(), (TPoint{-137, 0}));  // -275 / 2 truncates toward zero
  s.State -= scCenterV;
  s.CalcVPHome(TRect{0, 0, 100, 1000}, LimRec(0, 0, 10000, 10000));
  // With scCenterV cleared, the vertical home stays at the rectangle's top, even though there is
  // room to centre.
  EXPECT_EQ(s.GetVPHome().y, 0);
}

TEST(ScaleSetting, CalcVPHomeSurvivesTheEmptyLimitsOfAStore) {
  TScaleSetting s(nullptr);
  LoadOnScreen(s);
  s.State += scCenterH;
  s.State += scCenterV;
  // Limits with min above max, as an empty store leaves them, must not overflow the centring sums.
  s.CalcVPHome(TRect{0, 0, 800, 600}, LimRec(2147483647, 2147483647, -2147483647, -2147483647));
  // Exact sums: -805306368 + (800 + 1610612735) / 2 (a 32-bit difference
  // of the limits would wrap to 2 and give -805305969).
  EXPECT_EQ(s.GetVPHome(), (TPoint{399, 299}));
}

// SetTopLeft_Log puts logical P at device (0, 0): VPOrg = -dir × P × 0.375. For LeftTop that gives
// (-7500, 3000) for P = (20000, -8000).
TEST(ScaleSetting, TopLeftLogMovesTheViewportOrigin) {
  struct Case {
    TOrigin Origin;
    TPoint VPOrg;
  };
  const Case cases[] = {{LeftTop, {-7500, 3000}},
                        {LeftBottom, {-7500, -3000}},
                        {RightTop, {7500, 3000}},
                        {RightBottom, {7500, -3000}}};
  const TPoint p{20000, -8000};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Origin));
    TScaleSetting s(nullptr);
    s.SetOrigin(c.Origin);
    LoadOnScreen(s);
    s.SetTopLeft_Log(p);
    EXPECT_EQ(s.GetVPOrg(), c.VPOrg);
    EXPECT_EQ(s.GetTopLeft_Log(), p);
    // The device context agrees: device (0, 0) shows P.
    OwnedDC dc(plat::CreateRasterDC(10, 10));
    s.SetMap(dc);
    POINT zero{0, 0};
    plat::DPtoLP(dc, &zero, 1);
    // A tolerance of 2 units allows for the DC rounding the inverse conversion.
    EXPECT_NEAR(zero.x, p.x, 2);
    EXPECT_NEAR(zero.y, p.y, 2);
  }
}

// --- device context --------------------------------------------------------------------

class MappingOnADevice : public ::testing::TestWithParam<TOrigin> {};

// SetMap sets the anisotropic mode, both extents, a zero window origin and VPOrg. It also clears
// scMMScaled, which was set here beforehand to check that.
TEST_P(MappingOnADevice, DevicePositionsFollowTheMappingFormula) {
  TScaleSetting s(nullptr);
  s.SetOrigin(GetParam());
  LoadOnScreen(s);
  s.SetScale(0.5);
  s.SetVPOrg(TPoint{100, 200});
  s.State += scMMScaled;
  OwnedDC dc(plat::CreateRasterDC(50, 50));
  s.SetMap(dc);
  EXPECT_FALSE(s.State.Contains(scMMScaled));
  EXPECT_EQ(plat::GetMapMode(dc), plat::MM_ANISOTROPIC);

  SIZE wnd{}, vp{};
  POINT org{}, vporg{};
  plat::GetWindowExtEx(dc, &wnd);
  plat::GetViewportExtEx(dc, &vp);
  plat::GetWindowOrgEx(dc, &org);
  plat::GetViewportOrgEx(dc, &vporg);
  EXPECT_EQ(wnd, (SIZE{s.GetWndExt(), s.GetWndExt()}));
  // The origin's directions are carried by the sign of the viewport extents.
  EXPECT_EQ(vp, (SIZE{s.GetDirHorz() * s.GetVPExt(), s.GetDirVert() * s.GetVPExt()}));
  EXPECT_EQ(org, (POINT{0, 0}));
  EXPECT_EQ(vporg, (POINT{100, 200}));

  const TPoint logical[] = {{0, 0}, {10000, 0}, {0, 10000}, {-2000, 3001}, {123457, -98765}};
  for (TPoint l : logical) {
    SCOPED_TRACE(testing::Message() << l.x << "," << l.y);
    POINT d{l.x, l.y};
    plat::LPtoDP(dc, &d, 1);
    // The check recomputes the device position from the extents the DC holds, device = VPOrg + dir
    // × l × VPExt / WndExt, rounded.
    const double perUnit = double(s.GetVPExt()) / s.GetWndExt();
    EXPECT_EQ(d.x, 100 + std::lround(s.GetDirHorz() * l.x * perUnit));
    EXPECT_EQ(d.y, 200 + std::lround(s.GetDirVert() * l.y * perUnit));
    // Which agrees with the length conversion to within its rounding.
    EXPECT_NEAR(d.x - 100, s.GetDirHorz() * s.LogToPix(l.x), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(AllOrigins, MappingOnADevice,
                         ::testing::Values(LeftTop, LeftBottom, RightTop, RightBottom, Center));

TEST(ScaleSetting, RightBottomPassesNegativeViewportExtents) {
  TScaleSetting s(nullptr);
  s.SetOrigin(RightBottom);
  LoadOnScreen(s);
  OwnedDC dc(plat::CreateRasterDC(10, 10));
  s.SetMap(dc);
  SIZE vp{};
  plat::GetViewportExtEx(dc, &vp);
  // RightBottom negates both viewport extents.
  EXPECT_EQ(vp, (SIZE{-12288, -12288}));
}

// With scRefScale set, SetMap uses the reference extents captured by LoadOnScreen, positive on
// every axis. It ignores both the current scale 0.01 and the origin.
TEST(ScaleSetting, ReferenceScaleMapsWithPositiveExtentsOnEveryOrigin) {
  TScaleSetting s(nullptr);
  s.SetOrigin(RightBottom);
  LoadOnScreen(s);  // the reference extents are 12288 / 32767
  s.SetScale(0.01);
  s.State += scRefScale;
  OwnedDC dc(plat::CreateRasterDC(10, 10));
  s.SetMap(dc);
  SIZE wnd{}, vp{};
  plat::GetWindowExtEx(dc, &wnd);
  plat::GetViewportExtEx(dc, &vp);
  EXPECT_EQ(wnd, (SIZE{32767, 32767}));
  EXPECT_EQ(vp, (SIZE{12288, 12288}));
}

TEST(ScaleSetting, OneMetreAtFullSizeCoversItsPixels) {
  OwnedDC dc(plat::CreateRasterDC(4000, 20));
  plat::TCanvas canvas;
  canvas.SetHandle(dc);
  TScaleSetting s(&canvas);
  LoadOnScreen(s);
  ASSERT_EQ(s.GetPixPerM(), 3750);
  s.SetupScale();
  // The line's y of 16 units maps to device row 16 × 0.375 = 6, where the pixels are read.
  canvas.MoveTo(0, 16);  // device row round(16 · 0.375) = 6
  canvas.LineTo(10000, 16);
  plat::SetMapMode(dc, plat::MM_TEXT);  // read device pixels, not logical ones
  int covered = 0, first = -1, last = -1;
  for (int x = 0; x < 4000; ++x) {
    if (plat::GetPixel(dc, x, 6) == 0x000000) {
      ++covered;
      if (first < 0) first = x;
      last = x;
    }
  }
  // 10000 units at 0.375 cover 3750 pixels, from 0 to 3749.
  EXPECT_EQ(covered, 3750);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 3749);  // a line leaves out its end point
  canvas.SetHandle(nullptr);
}

// ScaleToMM maps logical units as tenths of millimetres, using 10000 window to 3750 viewport at
// 3750 pixels per metre. It ignores unit, scale and origin direction, and it marks the state with
// scMMScaled.
TEST(ScaleSetting, ScaleToMMMapsTenthsOfMillimetresWhateverTheUnit) {
  for (TLenUnits unit : {mm_10, Pixel}) {
    SCOPED_TRACE(int(unit));
    OwnedDC dc(plat::CreateRasterDC(10, 10));
    plat::TCanvas canvas;
    canvas.SetHandle(dc);
    TScaleSetting s(&canvas);
    s.SetMinUnit(unit);
    s.SetOrigin(RightBottom);
    LoadOnScreen(s);
    s.SetScale(0.02);
    s.ScaleToMM();
    EXPECT_TRUE(s.State.Contains(scMMScaled));
    SIZE wnd{}, vp{};
    plat::GetWindowExtEx(dc, &wnd);
    plat::GetViewportExtEx(dc, &vp);
    EXPECT_EQ(plat::GetMapMode(dc), plat::MM_ANISOTROPIC);
    EXPECT_EQ(wnd, (SIZE{10000, 10000}));
    EXPECT_EQ(vp, (SIZE{3750, 3750}));
    POINT tenCm{1000, 0};
    plat::LPtoDP(dc, &tenCm, 1);
    // 1000 tenths of a millimetre are 10 cm, which is 375 pixels at 3750 per metre.
    EXPECT_EQ(tenCm.x, 375);
    // SetupScale returns to the setting's own mapping and clears the mark.
    s.SetupScale();
    EXPECT_FALSE(s.State.Contains(scMMScaled));
    canvas.SetHandle(nullptr);
  }
}

TEST(ScaleSetting, CanvasOperationsWithoutACanvasRaise) {
  TScaleSetting s(nullptr);
  // Both calls need the canvas's device context, so a null canvas raises ECanvasError.
  EXPECT_THROW(s.SetupScale(), plat::ECanvasError);
  EXPECT_THROW(s.ScaleToMM(), plat::ECanvasError);
}

// --- copying -------------------------------------------------------------------------------

TEST(ScaleSetting, AssignCopiesTheMappingButNotStreamedOrOwnedParts) {
  plat::TCanvas canvasA, canvasB;
  TScaleSetting src(&canvasA);
  src.SetMinUnit(mm);
  src.SetMeasure(cm);
  src.SetOrigin(LeftBottom);
  src.SetBlankZone(7);
  LoadOnScreen(src);
  src.Setrcp_Limit(2);
  src.SetScale(0.25);
  src.SetVPOrg(TPoint{5, 6});
  src.SetVPHome(TPoint{7, 8});
  src.SetClientRect_Log(TRect{1, 2, 3, 4});
  src.State = TScaleState{scPrinting, scCenterH};
  ScaleEvents srcEvents;
  // Attaching an event to the source lets the test show that the event is not copied.
  srcEvents.Attach(src);

  TScaleSetting dst(nullptr);
  // These values are set before Assign, so the checks can show which fields it leaves alone.
  dst.SetRcp_Scale(40);
  dst.SetRefScale(TRefScale{11, 22});
  dst.Assign(&src);
  EXPECT_EQ(dst.GetCanvas(), &canvasA);  // it had none
  EXPECT_EQ(dst.GetMinUnit(), mm);
  EXPECT_EQ(dst.GetMeasure(), cm);
  EXPECT_EQ(dst.GetOrigin(), LeftBottom);
  EXPECT_EQ(dst.GetBlankZone(), 7);
  EXPECT_EQ(dst.GetPixPerM(), 3750);
  EXPECT_DOUBLE_EQ(dst.GetScale(), 0.25);
  EXPECT_DOUBLE_EQ(dst.GetMaxScale(), 0.5);
  EXPECT_EQ(dst.GetVPExt(), src.GetVPExt());
  EXPECT_EQ(dst.GetWndExt(), src.GetWndExt());
  EXPECT_EQ(dst.GetVPOrg(), (TPoint{5, 6}));
  EXPECT_EQ(dst.GetVPHome(), (TPoint{7, 8}));
  EXPECT_EQ(dst.State, (TScaleState{scPrinting, scCenterH, scChanged}));
  EXPECT_EQ(dst.GetRcp_Scale(), 40);                    // not copied
  EXPECT_EQ(dst.GetRefScale(), (TRefScale{11, 22}));    // not copied
  EXPECT_EQ(dst.GetClientRect_Log(), TRect{});          // not copied
  EXPECT_FALSE(static_cast<bool>(dst.GetOnScaleChange()));  // not copied

  TScaleSetting own(&canvasB);
  own.Assign(&src);
  EXPECT_EQ(own.GetCanvas(), &canvasB);  // keeps its own canvas

  // Other classes are ignored without an error.
  plat::TPen pen;
  TScaleSetting untouched(nullptr);
  // A non-setting source or a null source is ignored, and the defaults stay.
  untouched.Assign(&pen);
  untouched.Assign(nullptr);
  EXPECT_EQ(untouched.GetMinUnit(), mm_10);
  EXPECT_TRUE(untouched.State.Empty());
}

// --- form streaming -----------------------------------------------------------------------

// A component that owns a scale setting and publishes it, as the draw box does.
class TScaleHost : public plat::TComponent {
  VX_DECLARE_CLASS(TScaleHost)
public:
  explicit TScaleHost(plat::TComponent* AOwner) : TComponent(AOwner), FScaleSetting(new TScaleSetting(nullptr)) {}
  TScaleSetting* GetScaleSetting() const { return FScaleSetting.get(); }
  static void RegisterProperties(plat::TPropertyRegistry<TScaleHost>& r) {
    r.Object("ScaleSetting", &TScaleHost::GetScaleSetting);
  }

private:
  std::unique_ptr<TScaleSetting> FScaleSetting;
};
VX_DEFINE_CLASS(TScaleHost, TComponent)
VX_PUBLISH(TScaleHost)

class TScaleForm : public plat::TComponent {
  VX_DECLARE_CLASS(TScaleForm)
public:
  explicit TScaleForm(plat::TComponent* AOwner) : TComponent(AOwner) {}
  // Counts calls, so the test can tell which form the streamed event was bound to.
  void BoxScaleChange(plat::TObject* Sender) { ++Changes; }
  int Changes = 0;
  static void RegisterProperties(plat::TPropertyRegistry<TScaleForm>& r) {
    r.Method("BoxScaleChange", &TScaleForm::BoxScaleChange);
  }
};
VX_DEFINE_CLASS(TScaleForm, TComponent)
VX_PUBLISH(TScaleForm)

TEST(ScaleSettingForm, PublishedPropertiesInOrder) {
  // The order checked here is the order FormToText writes properties in.
  const auto& props = plat::PublishedInfo(TScaleSetting::StaticClass()).Properties();
  std::vector<std::string> names;
  for (const auto& p : props) names.push_back(p->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"BlankZone", "MinUnit", "Measure", "Rcp_Limit", "Origin", "MaxWorld",
                                             "Rcp_Scale", "OnScaleChange"}));
}

TEST(ScaleSettingForm, DefaultsAreNotWritten) {
  TScaleForm form(nullptr);
  form.SetName(u"Form1");
  auto* host = new TScaleHost(&form);
  host->SetName(u"Box1");
  // MaxWorld is never stored, and 1.0 keeps mm_10, so the text must hold no ScaleSetting line at
  // all.
  host->GetScaleSetting()->SetMaxWorld(1.0);  // changes nothing, and is never stored anyway
  const std::string text = plat::FormToText(&form);
  EXPECT_EQ(text.find("ScaleSetting."), std::string::npos) << text;
}

TEST(ScaleSettingForm, RoundTripOfThePublishedProperties) {
  TScaleForm form(nullptr);
  form.SetName(u"Form1");
  auto* host = new TScaleHost(&form);
  host->SetName(u"Box1");
  TScaleSetting& s = *host->GetScaleSetting();
  s.SetBlankZone(5);
  s.SetMinUnit(mm);
  s.SetMeasure(cm);
  s.Setrcp_Limit(50);
  s.SetOrigin(RightBottom);
  s.SetRcp_Scale(200);
  s.SetOnScaleChange(plat::TNotifyEvent(&form, &TScaleForm::BoxScaleChange, "BoxScaleChange"));

  const std::string text = plat::FormToText(&form);
  const char* lines[] = {"ScaleSetting.BlankZone = 5", "ScaleSetting.MinUnit = mm",
                         "ScaleSetting.Measure = cm", "ScaleSetting.Rcp_Limit = 50",
                         "ScaleSetting.Origin = RightBottom", "ScaleSetting.Rcp_Scale = 200",
                         "ScaleSetting.OnScaleChange = BoxScaleChange"};
  // Each search starts where the previous line was found, so the lines must appear in the
  // published order.
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found;  // in the published order
  }
  EXPECT_EQ(text.find("MaxWorld"), std::string::npos);

  TScaleForm copy(nullptr);
  // Reading the text creates a new host owned by copy and sets its properties; 1/200 gives the
  // scale 0.005.
  plat::FormFromText(text, &copy);
  ASSERT_EQ(copy.ComponentCount(), 1);
  auto* readHost = dynamic_cast<TScaleHost*>(copy.Components(0));
  ASSERT_NE(readHost, nullptr);
  const TScaleSetting& r = *readHost->GetScaleSetting();
  EXPECT_EQ(r.GetBlankZone(), 5);
  EXPECT_EQ(r.GetMinUnit(), mm);
  EXPECT_EQ(r.GetMeasure(), cm);
  EXPECT_EQ(r.Getrcp_Limit(), 50);
  EXPECT_EQ(r.GetOrigin(), RightBottom);
  EXPECT_EQ(r.GetRcp_Scale(), 200);
  EXPECT_DOUBLE_EQ(r.GetScale(), 0.005);
  ASSERT_TRUE(static_cast<bool>(r.GetOnScaleChange()));
  // The streamed handler is bound by name to the reading form, so only copy counts the call.
  r.GetOnScaleChange()(nullptr);
  EXPECT_EQ(copy.Changes, 1);
  EXPECT_EQ(form.Changes, 0);
}

}  // namespace
}  // namespace vx
