// TScaleSetting: the mapping between logical coordinates (the Int32 values
// objects store), world coordinates (real lengths in a unit of measure) and
// device pixels of one canvas, and the anisotropic mapping it puts on a
// device context so that objects draw in logical coordinates directly.
//
// Notation used below: u = metres per logical unit (GetMinLen), f = units of
// measure per metre (GetMeasureFact), p = device pixels per metre
// (GetPixPerM), s = the scale (GetScale), M = MaxCoord. Every real result is
// rounded to the nearest integer with halves to the even neighbour.
#pragma once

#include <cstdint>

#include "foundation/vxtypes.h"
#include "platform/core/events.h"
#include "platform/core/object.h"
#include "platform/core/persistent.h"
#include "platform/core/properties.h"
#include "platform/core/set.h"
#include "platform/core/types.h"
#include "platform/gdi/gdi.h"

namespace vx::plat {
class TCanvas;
class TControl;
}  // namespace vx::plat

namespace vx {

class TvxDataMod;
class TvxObject;

// A length: the size of one logical unit (MinUnit) or the unit world values
// are given in (Measure). One byte; the ordinals are stored in forms.
enum TLenUnits : std::uint8_t {
  Meter,  // 1 m
  dm,     // 0.1 m
  cm,     // 0.01 m
  mm,     // 0.001 m
  mm_10,  // 0.0001 m, the default logical unit
  Pixel,  // one device pixel: no real length; conversions use the scale only
};

// Metres per logical unit when U is the logical unit (1.0 for Pixel, which no
// formula uses).
double MinLenOf(TLenUnits U);
// Units per metre when U is the unit of measure (1 for Meter and Pixel).
double MeasureFactOf(TLenUnits U);

// Where the logical origin lies on screen and so which way the axes run.
// One byte; the ordinals are stored in forms.
enum TOrigin : std::uint8_t {
  LeftTop,      // x to the right, y downwards
  LeftBottom,   // x to the right, y upwards
  RightTop,     // x to the left, y downwards
  RightBottom,  // x to the left, y upwards
  Center,       // maps as LeftTop; only scrolling to a point treats it apart
};

// One flag of a scale setting's State; the ordinal is its bit.
enum TScaleFlag : std::uint8_t {
  scChanged,        // the scale changed: objects and the box adjust at the next paint
  scFontChanged,    // a legacy label changed a font: labels refresh their font data
  scMMScaled,       // the canvas holds the fixed 0.1 mm mapping of ScaleToMM
  scRefScale,       // SetMap applies the reference extents instead of the current ones
  scPrinting,       // this (temporary) setting prints: objects draw for print
  scNewLimits,      // an object pushed the data limits outwards (a record only)
  scBoundsChanged,  // an object's extent changed while adjusting: the fit is repeated
  scCenterH,        // CalcVPHome centres the drawing horizontally
  scCenterV,        // CalcVPHome centres the drawing vertically
  scMovingObjects,  // objects are being dragged: the box keeps its scroll range
  scDesigning,      // the owning box is being designed: SetMinUnit also limits the scale
};
// The flags of a scale setting: 11 flags in a 16-bit word.
using TScaleState = plat::TSet<TScaleFlag, std::uint16_t, scDesigning>;
static_assert(sizeof(TScaleState) == 2);

// The extents captured at the reference scale (when the owning box loads);
// text measured "at the reference scale" uses them (scRefScale).
struct TRefScale {
  std::int32_t VPExt = 0;   // viewport extent, device units
  std::int32_t WndExt = 0;  // window extent, logical units
  bool operator==(const TRefScale&) const = default;
};

// The logical/world/device mapping of one canvas. A draw box owns one on its
// own canvas; the printer and the metafile output make temporary ones.
class TScaleSetting : public vx::plat::TPersistent {
public:
  // Class references of scale settings: Create(Canvas) makes an instance of
  // exactly the referenced class.
  using MetaClass = vx::plat::TMetaClass<TScaleSetting, vx::plat::TCanvas*>;
  VX_DECLARE_CLASS(TScaleSetting)

public:
  // A setting on Canvas (not owned; may be nil): MinUnit mm_10, Rcp_Scale 1,
  // scale 1.0, everything else zero. The mapping is not usable until the
  // owner sets the pixels per metre (SetPixPerM) and the extents follow.
  explicit TScaleSetting(vx::plat::TCanvas* Canvas);
  TScaleSetting(const TScaleSetting&) = delete;
  TScaleSetting& operator=(const TScaleSetting&) = delete;

  // Publishes BlankZone, MinUnit, Measure, Rcp_Limit, Origin, MaxWorld (never
  // stored), Rcp_Scale and OnScaleChange, in this order, with their defaults.
  static void RegisterProperties(vx::plat::TPropertyRegistry<TScaleSetting>& r);

  // Copies another TScaleSetting: origins, extents, units, scale and its
  // limit, pixels per metre, blank zone, origin and State, then adds
  // scChanged; takes its canvas only when this one has none. The reference
  // extents, Rcp_Scale, the logical client rectangle and the event stay.
  // Any other source is ignored without an error.
  void Assign(const vx::plat::TPersistent* Source) override;

  // --- Canvas -----------------------------------------------------------------

  // The canvas whose device context SetupScale and ScaleToMM map (not owned).
  vx::plat::TCanvas* GetCanvas() const { return FCanvas; }
  void SetCanvas(vx::plat::TCanvas* Canvas) { FCanvas = Canvas; }

  // --- Units and directions ---------------------------------------------------

  // The length of one logical unit. At run time (pixels per metre known) the
  // extents follow at once; while designing, see SetMinUnit.
  TLenUnits GetMinUnit() const { return FMinUnit; }
  // Changes the logical unit. While designing (scDesigning) Pixel also makes
  // Pixel the unit of measure, and any other unit limits the scale so that one
  // logical unit is never drawn larger than 0.1 mm (the scale itself is
  // lowered to that limit through Rcp_Scale when it is above it).
  void SetMinUnit(TLenUnits Value);
  // The unit world values are given in.
  TLenUnits GetMeasure() const { return FMeasure; }
  void SetMeasure(TLenUnits Value) { FMeasure = Value; }
  // Metres per logical unit (u).
  double GetMinLen() const { return MinLenOf(FMinUnit); }
  // Units of measure per metre (f).
  double GetMeasureFact() const { return MeasureFactOf(FMeasure); }

  // Where the logical origin lies; changing it recomputes nothing (the owner
  // sets the viewport origin again).
  TOrigin GetOrigin() const { return FOrigin; }
  void SetOrigin(TOrigin Value) { FOrigin = Value; }
  // +1 when logical x grows to the right on screen, -1 when to the left.
  std::int32_t GetDirHorz() const;
  // +1 when logical y grows downwards on screen, -1 when upwards.
  std::int32_t GetDirVert() const;
  // True when the origin lies at the right (x runs to the left).
  bool GetRightOrigin() const;
  // True when the origin lies at the bottom (y runs upwards).
  bool GetBottomOrigin() const;

  // --- World conversions (lengths in the unit of measure) ---------------------

  // n logical units as a world value: n·u·f (Pixel: n).
  double LogToWorld(std::int32_t n) const;
  // A world value as logical units: round(w / u / f) (Pixel: round(w)).
  std::int32_t WorldToLog(double w) const;
  // A world point as a logical point.
  vx::plat::TPoint WldToLogPnt(double x, double y) const;
  // Decimal places that show one logical unit in the unit of measure
  // (4 for mm_10 in metres, 0 when a unit is 1 or more); rulers format with it.
  std::int32_t WorldDcls() const;
  // The world value of MaxCoord logical units: M·u·f (Pixel: M).
  double GetMaxWorld() const;
  // Coarsens the logical unit (mm_10 -> mm -> ... -> Meter) until MaxCoord
  // units reach w in the unit of measure; never finer. Nothing for Pixel.
  void SetMaxWorld(double w);

  // --- Device conversions (lengths, no origin involved) -----------------------

  // Logical units as pixels: round(n·u·p·s) (Pixel: round(n·s)); 0 for 0.
  std::int32_t LogToPix(std::int32_t n) const;
  // Pixels as logical units: round(d / (p·u·s)) (Pixel: round(d / s)); 0 for
  // 0, and 0 while the pixels per metre are unknown (p = 0, design time).
  std::int32_t PixToLog(std::int32_t d) const;
  // Millimetres of the device as pixels: round(p / 1000 · mm); 0 for 0.
  std::int32_t MMToPix(double MM) const;
  // Pixels as millimetres of the device: 1000 / p · d; 0 for 0 and while p = 0.
  double PixToMM(std::int32_t d) const;
  // Millimetres drawn at the current scale as logical units:
  // round(mm / s / 1000 / u) (Pixel: round(mm / s / 1000 · p)); 0 for 0.
  std::int32_t MMToLog(double MM) const;
  // The tolerance of FrameSpace pixels in logical units (sizing, outer limits).
  std::int32_t GetTempFrame() const;

  // --- Scale ------------------------------------------------------------------

  // The drawing scale (0.01 is 1:100); never 0 or less (an unset scale is 1.0).
  double GetScale() const;
  // Sets the scale: 0 or less (or not a finite number) means 1.0, a value above
  // the limit (Rcp_Limit) is lowered to it. Rcp_Scale follows (0 for scales of
  // 2 and more), the extents are recomputed, OnScaleChange fires and scChanged
  // is added. The value already held changes nothing and fires nothing.
  // A scale too small for the mapping to represent is raised to the smallest
  // representable one (see CorrectContext); that raise wins over the limit.
  void SetScale(double v);
  // 1:n, the rounded reciprocal of the scale: the form stores the scale so.
  std::int32_t GetRcp_Scale() const { return Frcp_Scale; }
  // Sets the scale to 1/n (n of 0 or less stores 1). No extents, no event: the
  // owning box applies it when it loads.
  void SetRcp_Scale(std::int32_t n);
  // The largest scale allowed as 1:n; 0 = no limit.
  std::int32_t Getrcp_Limit() const;
  // Limits the scale to 1/n (n of 0 or less removes the limit); the current
  // scale is not changed until it is set again.
  void Setrcp_Limit(std::int32_t n);
  // The largest scale allowed; 0 = no limit.
  double GetMaxScale() const { return FmaxScale; }

  // Device pixels per metre of the canvas (p); 0 until the owner sets it.
  std::int32_t GetPixPerM() const { return FPixPerM; }
  // Sets p and recomputes the extents when n differs from it. n below 1
  // always measures the canvas's device instead, even while p is still 0
  // (3750, 96 pixels per inch, when there is no canvas or the device does
  // not know its size); a canvas without a device context raises ECanvasError.
  void SetPixPerM(std::int32_t n);
  // Recomputes the viewport and window extents from u, p and s: the larger
  // is about MaxCoord (so device extents keep within 16 bits) and their
  // ratio approximates the pixels per logical unit. A scale too small to
  // draw one pixel from a logical unit is raised to the smallest that can
  // (with OnScaleChange and scChanged, whatever Rcp_Limit says). The window
  // extent is never 0: at huge scales it stays 1. Without pixels per metre
  // (p = 0, design time) both extents are 0: the mapping is not set up.
  void CorrectContext();

  // Viewport extent (device units) of the current scale.
  std::int32_t GetVPExt() const { return FVPExt; }
  // Window extent (logical units) of the current scale.
  std::int32_t GetWndExt() const { return FWndExt; }
  // The extents at the reference scale (the owning box captures them when it loads).
  TRefScale GetRefScale() const { return FRefScale; }
  void SetRefScale(TRefScale Value) { FRefScale = Value; }

  // Millimetres kept free on every side when the drawing is fitted into a window.
  std::int32_t GetBlankZone() const { return FBlankZone; }
  void SetBlankZone(std::int32_t Value) { FBlankZone = Value; }

  // Fired after every change of the scale, with this setting as Sender.
  const vx::plat::TNotifyEvent& GetOnScaleChange() const { return FOnScaleChange; }
  void SetOnScaleChange(const vx::plat::TNotifyEvent& Value) { FOnScaleChange = Value; }

  // --- Viewport and limits -----------------------------------------------------

  // The current viewport origin in device pixels; scrolling moves it away
  // from the home origin.
  vx::plat::TPoint GetVPOrg() const { return FVPOrg; }
  void SetVPOrg(vx::plat::TPoint Value) { FVPOrg = Value; }
  std::int32_t GetVPOrgX() const { return FVPOrg.x; }
  std::int32_t GetVPOrgY() const { return FVPOrg.y; }
  void SetVPOrgX(std::int32_t Value) { FVPOrg.x = Value; }
  void SetVPOrgY(std::int32_t Value) { FVPOrg.y = Value; }
  // The home viewport origin: where the data limits lie at the top-left of
  // the client area (CalcVPHome); the scroll position is home - current.
  vx::plat::TPoint GetVPHome() const { return FVPHome; }
  void SetVPHome(vx::plat::TPoint Value) { FVPHome = Value; }
  std::int32_t GetVPHomeX() const { return FVPHome.x; }
  std::int32_t GetVPHomeY() const { return FVPHome.y; }
  void SetVPHomeX(std::int32_t Value) { FVPHome.x = Value; }
  void SetVPHomeY(std::int32_t Value) { FVPHome.y = Value; }

  // Puts logical point P at device (0, 0) by moving the viewport origin.
  void SetTopLeft_Log(vx::plat::TPoint P);
  // The logical point at device (0, 0).
  vx::plat::TPoint GetTopLeft_Log() const;

  // The box's client area in logical coordinates as its last paint left it;
  // with a right or bottom origin it is inverted (Left > Right, Top > Bottom).
  vx::plat::TRect GetClientRect_Log() const { return FClientRect_Log; }
  void SetClientRect_Log(const vx::plat::TRect& Value) { FClientRect_Log = Value; }
  // The smaller logical x and y of the client area, whatever the origin.
  vx::plat::TPoint GetClientMin_Log() const;
  // The larger logical x and y of the client area, whatever the origin.
  vx::plat::TPoint GetClientMax_Log() const;

  // The corner of Lim that lies at the top-left of the screen.
  vx::plat::TPoint TopLeft(const TLimRec& Lim) const;
  // The corner of Lim that lies at the top-right of the screen.
  vx::plat::TPoint TopRight(const TLimRec& Lim) const;
  // The corner of Lim that lies at the bottom-left of the screen.
  vx::plat::TPoint BottomLeft(const TLimRec& Lim) const;
  // The corner of Lim that lies at the bottom-right of the screen.
  vx::plat::TPoint BottomRight(const TLimRec& Lim) const;

  // Sets the home viewport origin so that the screen top-left corner of Lim
  // lies at R's top-left (R in device pixels); with scCenterH / scCenterV
  // the drawing is centred in R on that axis instead.
  void CalcVPHome(const vx::plat::TRect& R, const TLimRec& Lim);
  // Sets the largest scale at which Lim fits into R (device pixels). A
  // drawing of zero width or height, or a setting without pixels per metre,
  // leaves the scale as it is; an R of no size (or a Lim not normalised)
  // gives a scale of 0 or less and so 1.0.
  void ScaleToFit(const vx::plat::TRect& R, const TLimRec& Lim);

  // Fits the whole drawing of DataMod into Control's client area, less the
  // blank zone on every side, centred, and moves the view home (the current
  // viewport origin becomes the home origin). When the scale changed,
  // objects adjust to it (on the canvas, with the new mapping applied) and
  // the fit is repeated while objects report changed bounds, at most
  // FullScreenPasses fits in all; scChanged is cleared at the end.
  void SetFullScreen(TvxDataMod& DataMod, vx::plat::TControl& Control);
  // As above into R (device pixels, less the blank zone); centres only when
  // the caller has set scCenterH / scCenterV, and clears them on every path.
  void SetFullScreen(TvxDataMod& DataMod, vx::plat::TRect R);
  // The per-object step of SetFullScreen: Obj adjusts to the scale. Data is ignored.
  void SetDrawRect(TvxObject* Obj, void* Data);
  // The most fits SetFullScreen makes, so that objects whose bounds change at
  // every fit cannot keep it running; scBoundsChanged then stays set, so the
  // box still recomputes its scroll range.
  static constexpr int FullScreenPasses = 8;

  // --- Device context -----------------------------------------------------------

  // Puts the mapping on DC: anisotropic mode, viewport origin = the current
  // viewport origin, window origin (0, 0), extents (window, window) and
  // (±viewport, ±viewport) signed by the axis directions; with scRefScale the
  // reference extents, both positive. Removes scMMScaled. Zero extents (a
  // setting never set up) are refused by the device context, which keeps its
  // own.
  void SetMap(vx::plat::HDC DC);
  // SetMap on the canvas's device context.
  void SetupScale();
  // Puts a fixed mapping of one logical unit = 0.1 mm on the canvas's device
  // context, whatever the scale and origin (origins left as they are); adds
  // scMMScaled.
  void ScaleToMM();

  // The flags of this setting (see TScaleFlag).
  TScaleState State;

private:
  // Whether FitExtents may give up on a scale it cannot represent.
  enum TFitMode : std::uint8_t { fmAskToRaise, fmStoreAnyway };
  // Computes the extents for the current scale and stores them; returns 0.
  // When one logical unit cannot become a pixel at this scale, returns the
  // smallest representable scale instead (fmAskToRaise, nothing stored) or
  // stores the extents of that scale (fmStoreAnyway).
  double FitExtents(TFitMode Mode);
  // Stores the rounded extents; neither becomes 0, so no conversion through
  // them divides by zero.
  void StoreExtents(double VPExt, double WndExt);
  // The step of SetFullScreen after each fit: the store's limits start
  // anew, the canvas gets the new mapping and every object adjusts to it.
  void AdjustObjectsToScale(TvxDataMod& DataMod);
  // n logical units (any real count) as pixels, rounded: LogToPix without
  // its Int32 argument, for differences of far-apart coordinates.
  std::int64_t LogToPix64(double n) const;

  vx::plat::TCanvas* FCanvas = nullptr;
  vx::plat::TPoint FVPHome{};
  vx::plat::TPoint FVPOrg{};
  std::int32_t FVPExt = 0;
  std::int32_t FWndExt = 0;
  TLenUnits FMinUnit = mm_10;
  double FScale = 0.0;
  double FmaxScale = 0.0;
  TLenUnits FMeasure = Meter;
  std::int32_t FPixPerM = 0;
  std::int32_t FBlankZone = 0;
  TOrigin FOrigin = LeftTop;
  TRefScale FRefScale{};
  std::int32_t Frcp_Scale = 1;
  vx::plat::TRect FClientRect_Log{};
  vx::plat::TNotifyEvent FOnScaleChange;
};

}  // namespace vx
