// Device contexts: creation over a raster surface or none, device
// capabilities, the state stack of SaveDC/RestoreDC, and the simple modes
// and colours of the state.
#include <algorithm>
#include <cmath>

#include "platform/core/exceptions.h"
#include "platform/gdi/dc_private.h"

namespace vx::plat::gdi {

Dc::~Dc() = default;

// Returns the surface of the selected bitmap, or null when no bitmap is selected; the cast relies
// on the Bitmap slot holding only BitmapObj objects.
Surface* Dc::Surf() const {
  if (!Bitmap.Object) return nullptr;
  return static_cast<BitmapObj&>(*Bitmap.Object).Surf.get();
}

// Intersects the surface bounds with the Visible rectangle, when one is set, and moves the result
// into view coordinates. For example, surface 0,0,100,100, Visible 10,10,50,50 and ViewOrigin
// 10,10 give 0,0,40,40. An empty intersection returns an empty rectangle rather than a shifted
// one.
TRect Dc::DeviceBounds() const {
  const Surface* s = Surf();
  if (!s) return {};
  TRect r = s->Bounds();
  if (Visible) {
    r.Left = std::max(r.Left, Visible->Left);
    r.Top = std::max(r.Top, Visible->Top);
    r.Right = std::min(r.Right, Visible->Right);
    r.Bottom = std::min(r.Bottom, Visible->Bottom);
  }
  if (r.IsEmpty()) return {};
  return TRect{r.Left - ViewOrigin.x, r.Top - ViewOrigin.y, r.Right - ViewOrigin.x, r.Bottom - ViewOrigin.y};
}

// Gathers what a drawing call needs: the surface, the view origin and the drawable bounds in view
// coordinates. A complex clip region is kept for per-pixel tests, while a rectangular one is
// folded into the bounds. With no surface, or with empty bounds, the target is returned without a
// clip.
Target TargetOf(const Dc& dc) {
  Target t;
  t.Surf = dc.Surf();
  if (!t.Surf) return t;
  t.Origin = dc.ViewOrigin;
  t.Bounds = dc.DeviceBounds();
  if (!dc.State.Clip || t.Bounds.IsEmpty()) return t;
  const Region& clip = *dc.State.Clip;
  if (clip.Complexity() == RegionComplexity::Complex) {
    t.Bounds = clip.BoundsWithin(t.Bounds);
    // Clip is set only when some of the region lies in the bounds, so Clipped() on the result
    // implies a non-empty area.
    if (!t.Bounds.IsEmpty()) t.Clip = dc.State.Clip;
    return t;
  }
  // A rectangle (or nothing) just narrows the bounds.
  const TRect r = clip.Bounds();
  t.Bounds = TRect{std::max(t.Bounds.Left, r.Left), std::max(t.Bounds.Top, r.Top), std::min(t.Bounds.Right, r.Right),
                   std::min(t.Bounds.Bottom, r.Bottom)};
  // An empty region empties the bounds even when its Bounds() rectangle still overlaps them.
  if (clip.IsEmpty() || t.Bounds.IsEmpty()) t.Bounds = {};
  return t;
}

namespace {

// Gives a new state its default selections through Reselect: a black pen, a white brush and the
// system font.
void InitState(DcState& s) {
  Reselect(s.Pen, Selected{StockObject(BLACK_PEN), FindShared(StockObject(BLACK_PEN))});
  Reselect(s.Brush, Selected{StockObject(WHITE_BRUSH), FindShared(StockObject(WHITE_BRUSH))});
  Reselect(s.Font, Selected{StockObject(SYSTEM_FONT), FindShared(StockObject(SYSTEM_FONT))});
}

HDC Register(std::shared_ptr<Dc> dc) {
  // The raw pointer is taken before the move because AddObject takes ownership; the state is set
  // up only once a handle exists.
  Dc* raw = dc.get();
  const std::uintptr_t handle = AddObject(std::move(dc));
  if (!handle) return nullptr;
  InitState(raw->State);
  return reinterpret_cast<HDC>(handle);
}

// The area is multiplied in 64 bits, so two sides at the side limit cannot overflow int before
// they are compared with kMaxBitmapPixels.
bool ValidSize(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
         std::int64_t{width} * height <= kMaxBitmapPixels;
}

// Gives the DC a white surface of its own, selected and deleted with it.
bool GiveOwnSurface(HDC handle, Dc& dc, int width, int height) {
  HBITMAP bitmap = RegisterBitmap(Surface::Make(width, height, 32, 0x00FFFFFF), false);
  if (!bitmap) return false;
  SelectObject(handle, bitmap);
  // Remembered so that DeleteDC deletes this bitmap after unselecting it.
  dc.OwnBitmap = bitmap;
  return true;
}

// Default description for CreateCompatibleDC when no reference DC is given: 1920 by 1080, with
// every other field left at its default.
DeviceDesc ScreenDesc() {
  DeviceDesc d;
  d.Width = 1920;
  d.Height = 1080;
  return d;
}

}  // namespace

}  // namespace vx::plat::gdi

namespace vx::plat {

using namespace gdi;

HDC CreateCompatibleDC(HDC reference) {
  auto dc = std::make_shared<Dc>();
  dc->ObjectType = OBJ_MEMDC;
  // A null reference means the screen, but a non-null handle that does not name a DC fails.
  Dc* ref = reference ? FindDc(reference) : nullptr;
  if (reference && !ref) return nullptr;
  dc->Desc = ref ? ref->Desc : ScreenDesc();
  // A memory DC always draws into a bitmap, so a description copied from a surface-less device is
  // switched to Raster.
  if (dc->Desc.Surface == SurfaceKind::None) dc->Desc.Surface = SurfaceKind::Raster;
  HDC handle = Register(std::move(dc));
  // Starts with the stock bitmap selected, so Surf() returns that bitmap's surface until the
  // caller selects one of its own.
  if (handle) SelectObject(handle, StockBitmap());
  return handle;
}

HDC CreateRasterDC(int width, int height) {
  if (!ValidSize(width, height)) return nullptr;
  DeviceDesc desc;
  desc.Width = width;
  desc.Height = height;
  return CreateDeviceDC(desc);
}

HDC CreateDeviceDC(const DeviceDesc& desc) {
  // Zero sizes are allowed for devices without a raster surface. The DPI must be positive because
  // GetDeviceCaps divides by it.
  if (desc.Width < 0 || desc.Height < 0 || desc.DpiX <= 0 || desc.DpiY <= 0) return nullptr;
  if (desc.Surface == SurfaceKind::Raster && !ValidSize(desc.Width, desc.Height)) return nullptr;
  auto dc = std::make_shared<Dc>();
  dc->Desc = desc;
  // Metafile technology gives OBJ_ENHMETADC, a raster display gives OBJ_MEMDC, and every other
  // technology gives OBJ_DC.
  dc->ObjectType = desc.Technology == DT_METAFILE ? OBJ_ENHMETADC : desc.Technology == DT_RASDISPLAY ? OBJ_MEMDC : OBJ_DC;
  Dc* raw = dc.get();
  HDC handle = Register(std::move(dc));
  if (!handle) return nullptr;
  if (desc.Surface == SurfaceKind::Raster && !GiveOwnSurface(handle, *raw, desc.Width, desc.Height)) {
    // DeleteDC releases the registered handle and the initial selections before the failure is
    // reported.
    DeleteDC(handle);
    return nullptr;
  }
  return handle;
}

BOOL DeleteDC(HDC handle) {
  Dc* dc = FindDc(handle);
  if (!dc) return FALSE;
  auto keep = FindShared(handle);  // alive until the end of this call
  // Selection counts are held only by the current state, because RestoreDC moves them across, so
  // saved copies are emptied without Reselect.
  for (DcState& saved : dc->Saved) {
    saved.Pen = {};
    saved.Brush = {};
    saved.Font = {};
  }
  dc->Saved.clear();
  Reselect(dc->State.Pen, {});
  Reselect(dc->State.Brush, {});
  Reselect(dc->State.Font, {});
  // The bitmap's back link to this DC is cleared before the bitmap is unselected.
  if (auto* b = dc->Bitmap.Object ? static_cast<BitmapObj*>(dc->Bitmap.Object.get()) : nullptr) b->SelectedIn = nullptr;
  Reselect(dc->Bitmap, {});
  // The DC's own bitmap is deleted only after it has been unselected above.
  if (dc->OwnBitmap) DeleteObject(dc->OwnBitmap);
  dc->Recorder.reset();
  RemoveObject(dc);
  return TRUE;
}

BOOL SetDCRecorder(HDC handle, std::unique_ptr<DcRecorder> recorder) {
  Dc* dc = FindDc(handle);
  if (!dc) return FALSE;
  dc->Recorder = std::move(recorder);
  return TRUE;
}

DcRecorder* GetDCRecorder(HDC handle) {
  Dc* dc = FindDc(handle);
  return dc ? dc->Recorder.get() : nullptr;
}

BOOL SetDCDeviceView(HDC handle, TPoint origin, const RECT& visible) {
  Dc* dc = FindDc(handle);
  if (!dc) return FALSE;
  dc->ViewOrigin = origin;
  dc->Visible = visible;
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
  Dc* dc = FindDc(handle);
  if (!dc) return 0;
  const DeviceDesc& d = dc->Desc;
  // A memory DC reports the size of the bitmap it holds; other DCs their device.
  const int width = d.Width, height = d.Height;
  // Converts pixels to millimetres and rounds; for example, 1920 pixels at 96 dpi gives 1920 *
  // 25.4 / 96 = 508.
  auto mm = [](int pixels, int dpi) { return static_cast<int>(std::lround(pixels * 25.4 / dpi)); };
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return d.Technology;
    // A positive WidthMM or HeightMM from the description takes precedence over the value derived
    // from the DPI.
    case HORZSIZE: return d.WidthMM > 0 ? d.WidthMM : mm(width, d.DpiX);
    case VERTSIZE: return d.HeightMM > 0 ? d.HeightMM : mm(height, d.DpiY);
    case HORZRES: return width;
    case VERTRES: return height;
    case BITSPIXEL: {
      const Surface* s = dc->Surf();
      // Reports 1 only for a monochrome surface; a colour surface, or no surface at all, reports
      // 32.
      return s && s->IsMono() ? 1 : 32;
    }
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB | RC_DI_BITMAP;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: return d.DpiX;
    case LOGPIXELSY: return d.DpiY;
    // Physical page values are reported only for printers, and a zero physical size falls back to
    // the resolution.
    case PHYSICALWIDTH: return d.Technology == DT_RASPRINTER ? (d.PhysicalWidth > 0 ? d.PhysicalWidth : width) : 0;
    case PHYSICALHEIGHT: return d.Technology == DT_RASPRINTER ? (d.PhysicalHeight > 0 ? d.PhysicalHeight : height) : 0;
    case PHYSICALOFFSETX: return d.Technology == DT_RASPRINTER ? d.PhysicalOffsetX : 0;
    case PHYSICALOFFSETY: return d.Technology == DT_RASPRINTER ? d.PhysicalOffsetY : 0;
    default: return 0;
  }
}

int SaveDC(HDC handle) {
  Dc* dc = FindDc(handle);
  if (!dc) return 0;
  // The recorder sees the save before the state is copied; the whole state, selections included,
  // is pushed.
  if (dc->Recorder) dc->Recorder->SaveDC();
  dc->Saved.push_back(dc->State);
  // Returns the new depth, so the first save returns 1; that is the absolute level RestoreDC
  // accepts. Returns 0 for an unknown handle.
  return static_cast<int>(dc->Saved.size());
}

BOOL RestoreDC(HDC handle, int savedDC) {
  Dc* dc = FindDc(handle);
  if (!dc) return FALSE;
  const int depth = static_cast<int>(dc->Saved.size());
  // A negative value counts back from the top. With depth 3, -1 gives level 3 and -3 gives level
  // 1, while -4 gives level 0, which fails, as does 0.
  const int level = savedDC < 0 ? depth + 1 + savedDC : savedDC;
  if (level < 1 || level > depth) return FALSE;
  // Metafiles hold only relative restores: -1 is the most recent save.
  if (dc->Recorder) dc->Recorder->RestoreDC(level - depth - 1);
  DcState restored = std::move(dc->Saved[static_cast<std::size_t>(level - 1)]);
  // Drops the restored entry and every later save; restoring level 2 from depth 3 leaves one saved
  // state.
  dc->Saved.resize(static_cast<std::size_t>(level - 1));
  // Move the selection counts from the current objects to the restored ones.
  Reselect(dc->State.Pen, restored.Pen);
  Reselect(dc->State.Brush, restored.Brush);
  Reselect(dc->State.Font, restored.Font);
  // The slots that Reselect just updated are copied back into restored, so the state moved in
  // below keeps the counted selections.
  restored.Pen = dc->State.Pen;
  restored.Brush = dc->State.Brush;
  restored.Font = dc->State.Font;
  dc->State = std::move(restored);
  return TRUE;
}

// --- modes and colours -----------------------------------------------------

namespace {
template <class T, class Rec>
T SetField(HDC handle, T DcState::*field, T value, T failure, Rec record) {
  Dc* dc = FindDc(handle);
  if (!dc) return failure;
  if (dc->Recorder) record(*dc->Recorder);
  T previous = dc->State.*field;
  dc->State.*field = value;
  return previous;
}
template <class T>
T GetField(HDC handle, T DcState::*field, T failure) {
  Dc* dc = FindDc(handle);
  return dc ? dc->State.*field : failure;
}
}  // namespace

int SetROP2(HDC dc, int rop2) {
  // An out-of-range mode returns 0 without recording or changing anything.
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return SetField(dc, &DcState::Rop2, rop2, 0, [&](DcRecorder& r) { r.SetROP2(rop2); });
}
int GetROP2(HDC dc) { return GetField(dc, &DcState::Rop2, 0); }

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return SetField(dc, &DcState::BkMode, mode, 0, [&](DcRecorder& r) { r.SetBkMode(mode); });
}
int GetBkMode(HDC dc) { return GetField(dc, &DcState::BkMode, 0); }

COLORREF SetBkColor(HDC dc, COLORREF color) {
  // The recorder gets the colour as passed, while the state stores the CleanColor result.
  return SetField(dc, &DcState::BkColor, CleanColor(color), CLR_INVALID, [&](DcRecorder& r) { r.SetBkColor(color); });
}
COLORREF GetBkColor(HDC dc) { return GetField(dc, &DcState::BkColor, CLR_INVALID); }

COLORREF SetTextColor(HDC dc, COLORREF color) {
  return SetField(dc, &DcState::TextColor, CleanColor(color), CLR_INVALID,
                  [&](DcRecorder& r) { r.SetTextColor(color); });
}
COLORREF GetTextColor(HDC dc) { return GetField(dc, &DcState::TextColor, CLR_INVALID); }

UINT SetTextAlign(HDC dc, UINT align) {
  // The alignment is stored without any check of its flags.
  return SetField(dc, &DcState::TextAlign, align, static_cast<UINT>(GDI_ERROR),
                  [&](DcRecorder& r) { r.SetTextAlign(align); });
}
UINT GetTextAlign(HDC dc) { return GetField(dc, &DcState::TextAlign, static_cast<UINT>(GDI_ERROR)); }

int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return SetField(dc, &DcState::PolyFillMode, mode, 0, [&](DcRecorder& r) { r.SetPolyFillMode(mode); });
}
int GetPolyFillMode(HDC dc) { return GetField(dc, &DcState::PolyFillMode, 0); }

int SetStretchBltMode(HDC dc, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return SetField(dc, &DcState::StretchMode, mode, 0, [&](DcRecorder& r) { r.SetStretchBltMode(mode); });
}
int GetStretchBltMode(HDC dc) { return GetField(dc, &DcState::StretchMode, 0); }

BOOL SetBrushOrgEx(HDC handle, int x, int y, POINT* previous) {
  Dc* dc = FindDc(handle);
  if (!dc) return FALSE;
  if (dc->Recorder) dc->Recorder->SetBrushOrgEx(x, y);
  // The previous origin is optional; a null pointer just skips reporting it.
  if (previous) *previous = dc->State.BrushOrg;
  dc->State.BrushOrg = TPoint{x, y};
  return TRUE;
}

BOOL GetBrushOrgEx(HDC handle, POINT* origin) {
  Dc* dc = FindDc(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->State.BrushOrg;
  return TRUE;
}

}  // namespace vx::plat
