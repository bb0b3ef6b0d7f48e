#include "surface/scale_setting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/int32_math.h"
#include "foundation/vxprocs.h"
#include "platform/graphics/canvas.h"

namespace vx {

using vx::plat::TPersistent;
using vx::plat::TPoint;
using vx::plat::TRect;

VX_DEFINE_CLASS(TScaleSetting, TPersistent)
VX_PUBLISH(TScaleSetting)

namespace {


// MaxCoord is a writable global; a bound below 1 would make every extent 0.
double CoordBound() { return static_cast<double>(std::max<std::int32_t>(MaxCoord, 1)); }

// Pixels per metre of a device that cannot be asked: 96 pixels per inch.
std::int32_t ScreenPixPerM() { return CalcPixPerM(0, 0, 0, 0).x; }

}  // namespace

double MinLenOf(TLenUnits U) {
  switch (U) {
    case Meter: return 1.0;
    case dm: return 0.1;
    case cm: return 0.01;
    case mm: return 0.001;
    case mm_10: return 0.0001;
    case Pixel: return 1.0;
  }
  return 1.0;
}

double MeasureFactOf(TLenUnits U) {
  switch (U) {
    case Meter: return 1;
    case dm: return 10;
    case cm: return 100;
    case mm: return 1000;
    case mm_10: return 10000;
    case Pixel: return 1;
  }
  return 1;
}

// --- Construction, copying, publishing ------------------------------------------------

TScaleSetting::TScaleSetting(vx::plat::TCanvas* Canvas) : FCanvas(Canvas) {}

void TScaleSetting::RegisterProperties(vx::plat::TPropertyRegistry<TScaleSetting>& r) {
  using T = TScaleSetting;
  r.Integer("BlankZone", &T::FBlankZone, &T::FBlankZone, 0);
  r.Enum("MinUnit", &T::FMinUnit, &T::SetMinUnit, {"Meter", "dm", "cm", "mm", "mm_10", "Pixel"}, mm_10);
  r.Enum("Measure", &T::FMeasure, &T::FMeasure, {"Meter", "dm", "cm", "mm", "mm_10", "Pixel"}, Meter);
  r.Integer("Rcp_Limit", &T::Getrcp_Limit, &T::Setrcp_Limit, 0);
  r.Enum("Origin", &T::FOrigin, &T::FOrigin, {"LeftTop", "LeftBottom", "RightTop", "RightBottom", "Center"},
         LeftTop);
  // Derived from MinUnit and Measure: setting it coarsens MinUnit, so it is never written.
  r.Float("MaxWorld", &T::GetMaxWorld, &T::SetMaxWorld, 0.0).NeverStored();
  r.Integer("Rcp_Scale", &T::Frcp_Scale, &T::SetRcp_Scale, 1);
  r.Event("OnScaleChange", &T::FOnScaleChange, &T::FOnScaleChange);
}

void TScaleSetting::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TScaleSetting*>(Source);
  if (!src) return;
  if (!FCanvas) FCanvas = src->FCanvas;
  FVPHome = src->FVPHome;
  FVPOrg = src->FVPOrg;
  FVPExt = src->FVPExt;
  FWndExt = src->FWndExt;
  FMinUnit = src->FMinUnit;
  FScale = src->FScale;
  FmaxScale = src->FmaxScale;
  FMeasure = src->FMeasure;
  FPixPerM = src->FPixPerM;
  FBlankZone = src->FBlankZone;
  FOrigin = src->FOrigin;
  State = src->State + scChanged;
}

// --- Units and directions -----------------------------------------------------------

void TScaleSetting::SetMinUnit(TLenUnits Value) {
  if (Value == FMinUnit) return;
  FMinUnit = Value;
  if (State.Contains(scDesigning)) {
    if (Value == Pixel) {
      FMeasure = Pixel;
    } else {
      // A logical unit is never drawn larger than 0.1 mm.
      const double u = GetMinLen();
      FmaxScale = 1 / u / 10000;
      if (FScale > FmaxScale) SetRcp_Scale(RoundEven(u * 10000));
    }
  } else if (FPixPerM > 0) {
    // The conversions use the new unit at once; keep the mapping in step with them.
    CorrectContext();
  }
}

std::int32_t TScaleSetting::GetDirHorz() const { return GetRightOrigin() ? -1 : 1; }
std::int32_t TScaleSetting::GetDirVert() const { return GetBottomOrigin() ? -1 : 1; }
bool TScaleSetting::GetRightOrigin() const { return FOrigin == RightTop || FOrigin == RightBottom; }
bool TScaleSetting::GetBottomOrigin() const { return FOrigin == LeftBottom || FOrigin == RightBottom; }

// --- World conversions ------------------------------------------------------------------

double TScaleSetting::LogToWorld(std::int32_t n) const {
  if (FMinUnit == Pixel) return n;
  return n * GetMinLen() * GetMeasureFact();
}

std::int32_t TScaleSetting::WorldToLog(double w) const {
  if (FMinUnit == Pixel) return RoundEven(w);
  return RoundEven(w / GetMinLen() / GetMeasureFact());
}

TPoint TScaleSetting::WldToLogPnt(double x, double y) const { return TPoint{WorldToLog(x), WorldToLog(y)}; }

std::int32_t TScaleSetting::WorldDcls() const {
  double v = LogToWorld(1);
  if (!(v > 0)) return 0;
  std::int32_t n = 0;
  // The tolerance keeps a product that lands a hair below 1 from counting one place more.
  while (v < 1 - 1e-9 && n < 30) {
    v *= 10;
    ++n;
  }
  return n;
}

double TScaleSetting::GetMaxWorld() const {
  if (FMinUnit == Pixel) return CoordBound();
  return CoordBound() * GetMinLen() * GetMeasureFact();
}

void TScaleSetting::SetMaxWorld(double w) {
  if (FMinUnit == Pixel) return;
  const double t = w / CoordBound() / GetMeasureFact();  // metres per logical unit that w needs
  while (t > GetMinLen() && FMinUnit != Meter) SetMinUnit(static_cast<TLenUnits>(FMinUnit - 1));
}

// --- Device conversions ---------------------------------------------------------------

std::int32_t TScaleSetting::LogToPix(std::int32_t n) const {
  if (n == 0) return 0;
  if (FMinUnit == Pixel) return RoundEven(n * GetScale());
  return RoundEven(n * GetMinLen() * FPixPerM * GetScale());
}

std::int64_t TScaleSetting::LogToPix64(double n) const {
  if (n == 0) return 0;
  if (FMinUnit == Pixel) return RoundEven64(n * GetScale());
  return RoundEven64(n * GetMinLen() * FPixPerM * GetScale());
}

std::int32_t TScaleSetting::PixToLog(std::int32_t d) const {
  if (d == 0) return 0;
  if (FMinUnit == Pixel) return RoundEven(d / GetScale());
  const double pixelsPerUnit = FPixPerM * GetMinLen() * GetScale();
  if (!(pixelsPerUnit > 0)) return 0;  // no device yet: no length to convert
  return RoundEven(d / pixelsPerUnit);
}

std::int32_t TScaleSetting::MMToPix(double MM) const {
  if (MM == 0) return 0;
  return RoundEven(FPixPerM / 1000.0 * MM);
}

double TScaleSetting::PixToMM(std::int32_t d) const {
  if (d == 0 || FPixPerM == 0) return 0;
  return 1000.0 / FPixPerM * d;
}

std::int32_t TScaleSetting::MMToLog(double MM) const {
  if (MM == 0) return 0;
  if (FMinUnit == Pixel) return RoundEven(MM / GetScale() / 1000 * FPixPerM);
  return RoundEven(MM / GetScale() / 1000 / GetMinLen());
}

std::int32_t TScaleSetting::GetTempFrame() const { return PixToLog(FrameSpace); }

// --- Scale ------------------------------------------------------------------------------

double TScaleSetting::GetScale() const { return FScale > 0 ? FScale : 1.0; }

void TScaleSetting::SetScale(double v) {
  if (v == FScale) return;
  if (!(v > 0) || !std::isfinite(v))
    FScale = 1.0;
  else if (FmaxScale > 0 && v > FmaxScale)
    FScale = FmaxScale;
  else
    FScale = v;
  // Scales of 2 and more store 0 (0.5 rounds to the even 0).
  Frcp_Scale = RoundEven(1 / FScale);
  CorrectContext();
  if (FOnScaleChange) FOnScaleChange(this);
  State += scChanged;
}

void TScaleSetting::SetRcp_Scale(std::int32_t n) {
  Frcp_Scale = n > 0 ? n : 1;
  FScale = 1.0 / Frcp_Scale;
}

std::int32_t TScaleSetting::Getrcp_Limit() const { return FmaxScale == 0 ? 0 : RoundEven(1 / FmaxScale); }

void TScaleSetting::Setrcp_Limit(std::int32_t n) { FmaxScale = n > 0 ? 1.0 / n : 0.0; }

void TScaleSetting::SetPixPerM(std::int32_t n) {
  // A value below 1 always asks the device, also while p is still 0.
  if (n >= 1 && n == FPixPerM) return;
  FPixPerM = n >= 1 ? n : FCanvas ? CalcPixPerM(FCanvas->GetHandle()).x : ScreenPixPerM();
  CorrectContext();
}

void TScaleSetting::CorrectContext() {
  const double raised = FitExtents(fmAskToRaise);
  if (raised == 0) return;
  // The smallest scale the mapping can draw wins over Rcp_Limit: honouring a
  // limit below it would lower the scale again, and the two would take
  // turns for ever.
  FScale = raised;
  Frcp_Scale = RoundEven(1 / FScale);
  FitExtents(fmStoreAnyway);
  if (FOnScaleChange) FOnScaleChange(this);
  State += scChanged;
}

double TScaleSetting::FitExtents(TFitMode Mode) {
  const double s = GetScale();
  const double M = CoordBound();
  if (FMinUnit == Pixel) {
    double w = M * s;
    while (w < 1) w *= 10;
    if (Mode == fmAskToRaise && w / M > s) return w / M;
    StoreExtents(w, w / s);
    return 0;
  }
  const double up = GetMinLen() * FPixPerM;  // pixels per logical unit at 1:1
  if (!(up > 0)) {
    // No pixels per metre yet (design time): the mapping is not set up.
    FVPExt = 0;
    FWndExt = 0;
    return 0;
  }
  double w = 1 / s > up ? M * s : M / up;
  if (RoundEven(up * w) == 0) {
    // Too small to draw one pixel: find the smallest scale that can.
    while (RoundEven(up * w) < 1 && std::isfinite(w)) w *= 10;
    if (Mode == fmAskToRaise && w / M > s) return w / M;
  }
  StoreExtents(up * w, w / s);
  return 0;
}

void TScaleSetting::StoreExtents(double VPExt, double WndExt) {
  // At more than 2·MaxCoord pixels per logical unit the window extent would
  // round to 0: the device context refuses that and divisions by it fail.
  FVPExt = std::max(RoundEven(VPExt), 1);
  FWndExt = std::max(RoundEven(WndExt), 1);
}

// --- Viewport and limits ----------------------------------------------------------------

void TScaleSetting::SetTopLeft_Log(TPoint P) {
  FVPOrg.x = SaturateToInt32(-std::int64_t{LogToPix(P.x)} * GetDirHorz());
  FVPOrg.y = SaturateToInt32(-std::int64_t{LogToPix(P.y)} * GetDirVert());
}

TPoint TScaleSetting::GetTopLeft_Log() const {
  return TPoint{SaturateToInt32(-(std::int64_t{PixToLog(FVPOrg.x)} * GetDirHorz())),
                SaturateToInt32(-(std::int64_t{PixToLog(FVPOrg.y)} * GetDirVert()))};
}

TPoint TScaleSetting::GetClientMin_Log() const {
  const TRect& r = FClientRect_Log;
  return TPoint{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)};
}

TPoint TScaleSetting::GetClientMax_Log() const {
  const TRect& r = FClientRect_Log;
  return TPoint{std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

TPoint TScaleSetting::TopLeft(const TLimRec& Lim) const {
  return TPoint{GetRightOrigin() ? Lim.Xmax : Lim.Xmin, GetBottomOrigin() ? Lim.Ymax : Lim.Ymin};
}

TPoint TScaleSetting::TopRight(const TLimRec& Lim) const {
  return TPoint{GetRightOrigin() ? Lim.Xmin : Lim.Xmax, GetBottomOrigin() ? Lim.Ymax : Lim.Ymin};
}

TPoint TScaleSetting::BottomLeft(const TLimRec& Lim) const {
  return TPoint{GetRightOrigin() ? Lim.Xmax : Lim.Xmin, GetBottomOrigin() ? Lim.Ymin : Lim.Ymax};
}

TPoint TScaleSetting::BottomRight(const TLimRec& Lim) const {
  return TPoint{GetRightOrigin() ? Lim.Xmin : Lim.Xmax, GetBottomOrigin() ? Lim.Ymin : Lim.Ymax};
}

void TScaleSetting::CalcVPHome(const TRect& R, const TLimRec& Lim) {
  // Sums in 64 bits: the empty limits of a store are +-MaxInt.
  std::int64_t x = GetRightOrigin() ? std::int64_t{R.Left} + LogToPix(Lim.Xmax)
                                    : std::int64_t{R.Left} - LogToPix(Lim.Xmin);
  std::int64_t y = GetBottomOrigin() ? std::int64_t{R.Top} + LogToPix(Lim.Ymax)
                                     : std::int64_t{R.Top} - LogToPix(Lim.Ymin);
  if (State.Contains(scCenterH))
    x += (std::int64_t{R.Right} - R.Left - LogToPix64(double(Lim.Xmax) - Lim.Xmin)) / 2;
  if (State.Contains(scCenterV))
    y += (std::int64_t{R.Bottom} - R.Top - LogToPix64(double(Lim.Ymax) - Lim.Ymin)) / 2;
  FVPHome = TPoint{SaturateToInt32(x), SaturateToInt32(y)};
}

void TScaleSetting::ScaleToFit(const TRect& R, const TLimRec& Lim) {
  if (Lim.Xmin == Lim.Xmax || Lim.Ymin == Lim.Ymax) return;
  double unitsX = double(Lim.Xmax) - Lim.Xmin;
  double unitsY = double(Lim.Ymax) - Lim.Ymin;
  if (FMinUnit != Pixel) {
    const double up = GetMinLen() * FPixPerM;
    if (!(up > 0)) return;  // without pixels per metre there is nothing to fit to
    unitsX *= up;
    unitsY *= up;
  }
  const double sx = (double(R.Right) - R.Left) / unitsX;
  const double sy = (double(R.Bottom) - R.Top) / unitsY;
  SetScale(std::min(sx, sy));
}

// --- Device context ------------------------------------------------------------------------

void TScaleSetting::SetMap(vx::plat::HDC DC) {
  using namespace vx::plat;
  SetMapMode(DC, MM_ANISOTROPIC);
  SetViewportOrgEx(DC, FVPOrg.x, FVPOrg.y, nullptr);
  SetWindowOrgEx(DC, 0, 0, nullptr);
  if (State.Contains(scRefScale)) {
    SetWindowExtEx(DC, FRefScale.WndExt, FRefScale.WndExt, nullptr);
    SetViewportExtEx(DC, FRefScale.VPExt, FRefScale.VPExt, nullptr);
  } else {
    SetWindowExtEx(DC, FWndExt, FWndExt, nullptr);
    SetViewportExtEx(DC, GetDirHorz() * FVPExt, GetDirVert() * FVPExt, nullptr);
  }
  State -= scMMScaled;
}

void TScaleSetting::SetupScale() {
  if (!FCanvas) throw vx::plat::ECanvasError("Canvas does not allow drawing");
  SetMap(FCanvas->GetHandle());
}

void TScaleSetting::ScaleToMM() {
  using namespace vx::plat;
  if (!FCanvas) throw ECanvasError("Canvas does not allow drawing");
  const HDC dc = FCanvas->GetHandle();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 10000, 10000, nullptr);
  SetViewportExtEx(dc, FPixPerM, FPixPerM, nullptr);
  State += scMMScaled;
}

}  // namespace vx
