// Playing records on a device context.
#include "platform/emf/emf_player_private.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/core/exceptions.h"
#include "platform/core/unicode.h"
#include "platform/emf/emf_records_private.h"
#include "platform/emf/enhmetafile.h"
#include "platform/imaging/bmp.h"

namespace vx::plat::emf {
namespace {

// File playbacks live on this thread, newest last: the constructor pushes, Cleanup erases, and
// Find searches from the end so a playback nested on the same DC and table is found before the
// outer one.
thread_local std::vector<Playback*> tActive;

// 2^28 bytes, the largest zero-padded bit buffer set-DIB-to-device will allocate; a larger image
// or record makes the record fail.
constexpr std::int64_t kMaxPatchedBits = std::int64_t{1} << 28;  // bytes a padded DIB may take

// Readers of a fixed field at a byte offset from the record's start; every record type reads its
// fields through these.
std::uint32_t U32(const std::uint8_t* r, std::size_t offset) { return LoadRecord<std::uint32_t>(r + offset); }
std::int32_t I32(const std::uint8_t* r, std::size_t offset) { return LoadRecord<std::int32_t>(r + offset); }
POINT PointAt(const std::uint8_t* r, std::size_t offset) { return LoadRecord<POINT>(r + offset); }
RECT RectAt(const std::uint8_t* r, std::size_t offset) { return LoadRecord<RECT>(r + offset); }
// Saturates a 64-bit coordinate into Int32, e.g. 3,000,000,000 becomes 2,147,483,647 and
// −3,000,000,000 becomes −2,147,483,648.
LONG SaturateLong(std::int64_t v) { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Halves go away from zero: 2.5 gives 3, −2.5 gives −3, −2.4 gives −2; the sign is split off so
// both directions round the same way.
std::int64_t RoundAway(long double v) {
  return static_cast<std::int64_t>(v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L));
}

// A count of 0 gives an empty vector without touching the record bytes.
std::vector<POINT> Points32(const std::uint8_t* r, std::size_t offset, std::size_t count) {
  std::vector<POINT> pts(count);
  if (count) std::memcpy(pts.data(), r + offset, count * sizeof(POINT));
  return pts;
}

// Each 16-bit pair is read on its own and widened into a POINT, keeping the sign of each
// coordinate.
std::vector<POINT> Points16(const std::uint8_t* r, std::size_t offset, std::size_t count) {
  std::vector<POINT> pts(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto p = LoadRecord<POINTS>(r + offset + i * sizeof(POINTS));
    pts[i] = POINT{p.x, p.y};
  }
  return pts;
}

// An aligned copy of a BITMAPINFO (header and colour table); a colour table
// shorter than the header announces is filled up with black.
std::vector<std::uint32_t> CopyInfo(const std::uint8_t* r, std::uint32_t off, std::uint32_t size) {
  // The result holds one zero word more than the rounded-up byte size, e.g. 41 bytes give 11 + 1 =
  // 12 words; 32-bit words give the copy the alignment a BITMAPINFO is read with.
  const std::vector<std::uint8_t> bytes = DibInfoFilledUp(r + off, size);
  std::vector<std::uint32_t> info((bytes.size() + 3) / 4 + 1, 0);
  std::memcpy(info.data(), bytes.data(), bytes.size());
  return info;
}

// A NaN or infinity in any of the six terms rejects the whole transform.
bool FiniteTransform(const XFORM32& x) {
  return std::isfinite(x.eM11) && std::isfinite(x.eM12) && std::isfinite(x.eM21) && std::isfinite(x.eM22) &&
         std::isfinite(x.eDx) && std::isfinite(x.eDy);
}

// The six terms are copied in order: M11, M12, M21, M22, Dx, Dy.
WorldTransform FromXform(const XFORM32& x) {
  return WorldTransform{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

// A pattern brush from a device-independent bitmap; a monochrome brush keeps
// one bit per pixel so that text and background colours paint it.
HBRUSH PatternBrush(const std::uint8_t* r, std::size_t size, bool mono) {
  // Offsets and sizes of the header and the bits, both relative to the record start, at bytes 16
  // to 31.
  const std::uint32_t offBmi = U32(r, 16), cbBmi = U32(r, 20), offBits = U32(r, 24), cbBits = U32(r, 28);
  // No header means no pattern; the caller then stores a hollow brush.
  if (cbBmi == 0) return nullptr;
  try {
    const imaging::Image image = imaging::ReadDib(std::span<const std::uint8_t>(r + offBmi, cbBmi),
                                                  std::span<const std::uint8_t>(r + offBits, cbBits));
    // Empty images and images larger than 4096 on either side are refused, which bounds the pixel
    // loops below.
    if (image.Empty() || image.Width > 4096 || image.Height > 4096) return nullptr;
    HBITMAP bitmap = nullptr;
    if (mono) {
      // Rows are padded to 16 bits: a width of 20 gives (20 + 15) / 16 = 2 words, 4 bytes.
      const std::size_t rowBytes = ((static_cast<std::size_t>(image.Width) + 15) / 16) * 2;
      std::vector<std::uint8_t> bits(rowBytes * static_cast<std::size_t>(image.Height), 0);
      for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
          const std::uint32_t p = image.Pixel(x, y);
          const int sum = imaging::PixelRed(p) + imaging::PixelGreen(p) + imaging::PixelBlue(p);
          // A bit is set, most significant bit first, when red + green + blue is at least 384, an
          // average of 128 per channel.
          if (sum >= 384) bits[static_cast<std::size_t>(y) * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
        }
      bitmap = CreateBitmap(image.Width, image.Height, 1, 1, bits.data());
    } else {
      std::vector<std::uint32_t> pixels(image.Pixels);
      // Only the low 24 colour bits are kept for the 32-bit-per-pixel bitmap; the top byte of
      // every pixel is cleared.
      for (std::uint32_t& p : pixels) p &= 0x00FFFFFFu;
      bitmap = CreateBitmap(image.Width, image.Height, 1, 32, pixels.data());
    }
    if (!bitmap) return nullptr;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
  } catch (const Exception&) {
    return nullptr;  // an undecodable pattern: the brush stays empty
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// World transforms
// ---------------------------------------------------------------------------

WorldTransform WorldTransform::Then(const WorldTransform& o) const {
  // The result applies this transform first and o second with points as row vectors: Dx = 10 then
  // o.M11 = 2 gives r.Dx = 20, so x = 1 goes to (1 + 10) × 2 = 22 = 1 × 2 + 20.
  WorldTransform r;
  r.M11 = M11 * o.M11 + M12 * o.M21;
  r.M12 = M11 * o.M12 + M12 * o.M22;
  r.M21 = M21 * o.M11 + M22 * o.M21;
  r.M22 = M21 * o.M12 + M22 * o.M22;
  r.Dx = Dx * o.M11 + Dy * o.M21 + o.Dx;
  r.Dy = Dx * o.M12 + Dy * o.M22 + o.Dy;
  return r;
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

Playback::Playback(HDC dc, const std::vector<std::uint8_t>& bytes, const RECT& dest) : FDc(dc) {
  // Registered before Begin, so Find already sees it; if Begin throws, Cleanup restores the DC,
  // frees what was made and unregisters before the exception leaves.
  tActive.push_back(this);
  try {
    Begin(bytes, dest);
  } catch (...) {
    Cleanup();
    throw;
  }
}

// Loose records on the caller's table: no own table, shadow DC or mapping, nothing registered, and
// Cleanup does nothing.
Playback::Playback(HDC dc, HANDLETABLE* table, std::uint32_t handles)
    : FDc(dc), FDirect(true), FTable(table), FHandles(handles) {}

Playback::~Playback() { Cleanup(); }

// The DC is first restored to the level Begin saved, so the table's objects are no longer selected
// when deleted; slot 0 is skipped because Store never fills it.
void Playback::Cleanup() {
  if (!FDirect) {
    if (FBaseLevel > 0) RestoreDC(FDc, FBaseLevel);
    for (std::uint32_t i = 1; i < FOwnTable.size(); ++i)
      if (FOwnTable[i]) DeleteObject(FOwnTable[i]);
    FOwnTable.clear();
    for (HGDIOBJ o : FDeferred) DeleteObject(o);
    FDeferred.clear();
    for (Saved& s : FSaves)
      if (s.MetaClip) DeleteObject(s.MetaClip);
    FSaves.clear();
    if (FMetaClip) DeleteObject(FMetaClip);
    if (FInitialClip) DeleteObject(FInitialClip);
    FMetaClip = FInitialClip = nullptr;
    if (FShadow) DeleteDC(FShadow);
    FShadow = nullptr;
    FBaseLevel = 0;
    std::erase(tActive, this);
  }
}

// Both the DC and the table must match; the newest matching playback wins.
Playback* Playback::Find(HDC dc, const HANDLETABLE* table) {
  for (auto it = tActive.rbegin(); it != tActive.rend(); ++it)
    if ((*it)->FTable == table && (*it)->FDc == dc) return *it;
  return nullptr;
}

void Playback::Begin(const std::vector<std::uint8_t>& bytes, const RECT& dest) {
  const ENHMETAHEADER h = ReadEmfHeader(bytes.data());
  // At least one slot, so the table exists even for a header that claims no handles.
  FHandles = std::max<std::uint32_t>(h.nHandles, 1);
  FOwnTable.assign(FHandles, nullptr);
  // The owned vector is viewed as a handle table, so ObjectAt and Store index FTable the same way
  // for file and direct playback.
  FTable = reinterpret_cast<HANDLETABLE*>(FOwnTable.data());

  // Frame -> reference-device pixels (micrometres when the header has them:
  // whole millimetres are too coarse to give pixels back exactly).
  const bool haveMicrometres = h.szlMicrometers.cx > 0 && h.szlMicrometers.cy > 0;
  // Reference pixels per 0.01 mm, the frame's unit: 1920 pixels over 508000 µm give 1920 / 50800 ≈
  // 0.0378; without sizes, 96 / 2540 is 96 pixels per inch.
  auto pxPer01mm = [&](LONG pixels, LONG mm, LONG um) -> long double {
    if (pixels > 0 && haveMicrometres) return pixels / (um / 10.0L);
    if (pixels > 0 && mm > 0) return pixels / (mm * 100.0L);
    return 96.0L / 2540.0L;
  };
  const long double kx = pxPer01mm(h.szlDevice.cx, h.szlMillimeters.cx, h.szlMicrometers.cx);
  const long double ky = pxPer01mm(h.szlDevice.cy, h.szlMillimeters.cy, h.szlMicrometers.cy);
  // Each edge is rounded on its own and the extent is their difference, so a frame of 0..1000 at
  // 0.0378 gives origin 0 and extent 38.
  FX.FrameOrg = RoundAway(h.rclFrame.Left * kx);
  FX.FrameExt = RoundAway(h.rclFrame.Right * kx) - FX.FrameOrg;
  FY.FrameOrg = RoundAway(h.rclFrame.Top * ky);
  FY.FrameExt = RoundAway(h.rclFrame.Bottom * ky) - FY.FrameOrg;
  // The bounds are inclusive, hence the + 1: bounds 10..109 give an extent of 100.
  if (FX.FrameExt == 0 || FY.FrameExt == 0) {  // no frame: the drawn bounds, edge to edge
    FX.FrameOrg = h.rclBounds.Left;
    FX.FrameExt = std::int64_t{h.rclBounds.Right} - h.rclBounds.Left + 1;
    FY.FrameOrg = h.rclBounds.Top;
    FY.FrameExt = std::int64_t{h.rclBounds.Bottom} - h.rclBounds.Top + 1;
  }
  FX.DestOrg = dest.Left;
  FX.DestExt = std::int64_t{dest.Right} - dest.Left;
  FY.DestOrg = dest.Top;
  FY.DestExt = std::int64_t{dest.Bottom} - dest.Top;
  // A non-positive frame or a zero-sized destination leaves the playback empty, and Play then
  // fails every record; a negative destination extent is kept and mirrors.
  if (FX.FrameExt <= 0 || FY.FrameExt <= 0 || FX.DestExt == 0 || FY.DestExt == 0) {
    FEmpty = true;
    return;
  }
  POINT wo{}, vo{};
  SIZE we{1, 1}, ve{1, 1};
  // The caller's own mapping is read before SetDefaults and ApplyMapping change it; a zero extent
  // on any axis makes both axes 1:1.
  GetWindowOrgEx(FDc, &wo);
  GetWindowExtEx(FDc, &we);
  GetViewportOrgEx(FDc, &vo);
  GetViewportExtEx(FDc, &ve);
  if (we.cx == 0 || we.cy == 0 || ve.cx == 0 || ve.cy == 0) we = ve = SIZE{1, 1};
  FX.WinOrg = wo.x, FX.WinExt = we.cx, FX.VpOrg = vo.x, FX.VpExt = ve.cx;
  FY.WinOrg = wo.y, FY.WinExt = we.cy, FY.VpOrg = vo.y, FY.VpExt = ve.cy;

  // The shadow DC stands in for the reference device: records' mapping calls go to it and
  // ApplyMapping reads the page mapping back; 1920 × 1080 is used when the header gives no size.
  DeviceDesc desc;
  desc.Width = h.szlDevice.cx > 0 ? h.szlDevice.cx : 1920;
  desc.Height = h.szlDevice.cy > 0 ? h.szlDevice.cy : 1080;
  desc.WidthMM = h.szlMillimeters.cx > 0 ? h.szlMillimeters.cx : 0;
  desc.HeightMM = h.szlMillimeters.cy > 0 ? h.szlMillimeters.cy : 0;
  if (haveMicrometres) {
    // Pixels × 25400 / micrometres: 1920 pixels over 508000 µm give 96, clamped to 1..100000.
    desc.DpiX = static_cast<int>(std::clamp<std::int64_t>(RoundAway(desc.Width * 25400.0L / h.szlMicrometers.cx), 1, 100000));
    desc.DpiY = static_cast<int>(std::clamp<std::int64_t>(RoundAway(desc.Height * 25400.0L / h.szlMicrometers.cy), 1, 100000));
  }
  desc.Surface = SurfaceKind::None;
  FShadow = CreateDeviceDC(desc);

  // The level Cleanup returns to; a failed save leaves the playback empty before any state on the
  // DC is changed.
  FBaseLevel = SaveDC(FDc);
  if (FBaseLevel <= 0) {
    FEmpty = true;
    return;
  }
  // A copy of the caller's clip, kept only when GetClipRgn reports one (result 1); ApplyClip
  // intersects every record clip with it and selects it back when the record clip goes.
  FInitialClip = CreateRectRgn(0, 0, 0, 0);
  if (FInitialClip && GetClipRgn(FDc, FInitialClip) != 1) {
    DeleteObject(FInitialClip);
    FInitialClip = nullptr;
  }
  // Defaults first, then the playback mapping, then the current position is put at logical 0,0 of
  // that new mapping.
  SetDefaults();
  ApplyMapping();
  MoveToEx(FDc, 0, 0, nullptr);
}

// A fresh DC's objects and modes, read from the shadow DC (which is one).
void Playback::SetDefaults() {
  // Without a shadow DC the caller's objects and modes are left as they are.
  if (!FShadow) return;
  SelectObject(FDc, GetCurrentObject(FShadow, OBJ_PEN));
  SelectObject(FDc, GetCurrentObject(FShadow, OBJ_BRUSH));
  SelectObject(FDc, GetCurrentObject(FShadow, OBJ_FONT));
  SetBkMode(FDc, GetBkMode(FShadow));
  SetBkColor(FDc, GetBkColor(FShadow));
  SetTextColor(FDc, GetTextColor(FShadow));
  SetTextAlign(FDc, GetTextAlign(FShadow));
  SetROP2(FDc, GetROP2(FShadow));
  SetPolyFillMode(FDc, GetPolyFillMode(FShadow));
  SetStretchBltMode(FDc, GetStretchBltMode(FShadow));
  // The brush origin is the device pixel of reference-device 0,0, clamped to ±2^30.
  SetBrushOrgEx(FDc, static_cast<int>(std::clamp<std::int64_t>(FX.DeviceOf(0), -(1 << 30), 1 << 30)),
                static_cast<int>(std::clamp<std::int64_t>(FY.DeviceOf(0), -(1 << 30), 1 << 30)), nullptr);
}

void Playback::ApplyMapping() {
  // Direct playback never remaps, and without a shadow DC there is no page mapping to read back.
  if (FDirect || !FShadow) return;
  POINT wo{}, vo{};
  SIZE we{1, 1}, ve{1, 1};
  GetWindowOrgEx(FShadow, &wo);
  GetWindowExtEx(FShadow, &we);
  GetViewportOrgEx(FShadow, &vo);
  GetViewportExtEx(FShadow, &ve);
  // A zero extent on the shadow DC leaves the playing DC's last mapping in place.
  if (we.cx == 0 || we.cy == 0 || ve.cx == 0 || ve.cy == 0) return;
  // Only the diagonal scale and offset of the world transform reach each axis; the shear terms M12
  // and M21 are not passed on.
  const AxisDc x = RealiseAxis(FX, AxisPage{wo.x, we.cx, vo.x, ve.cx}, AxisWorld{FWorld.M11, FWorld.Dx});
  const AxisDc y = RealiseAxis(FY, AxisPage{wo.y, we.cy, vo.y, ve.cy}, AxisWorld{FWorld.M22, FWorld.Dy});
  // Anisotropic mode comes first so each axis keeps its own window/viewport ratio; extents are set
  // before origins.
  SetMapMode(FDc, MM_ANISOTROPIC);
  SetWindowExtEx(FDc, x.WinExt, y.WinExt, nullptr);
  SetViewportExtEx(FDc, x.VpExt, y.VpExt, nullptr);
  SetWindowOrgEx(FDc, x.WinOrg, y.WinOrg, nullptr);
  SetViewportOrgEx(FDc, x.VpOrg, y.VpOrg, nullptr);
}

// Three device sizes wide, centred on the device: an 800 × 600 device gives (−800, −600)–(1600,
// 1200); region rectangles and clip rectangles are cut to it.
RECT Playback::Reachable() const {
  const std::int64_t w = std::max(GetDeviceCaps(FDc, HORZRES), 1);
  const std::int64_t h = std::max(GetDeviceCaps(FDc, VERTRES), 1);
  return RECT{static_cast<LONG>(-w), static_cast<LONG>(-h), static_cast<LONG>(2 * w), static_cast<LONG>(2 * h)};
}

void Playback::ApplyClip() {
  // With no record clip the caller's clip is selected again, or none when it had none.
  if (!FMetaClip) {
    SelectClipRgn(FDc, FInitialClip);
    return;
  }
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  if (!clip) return;
  CombineRgn(clip, FMetaClip, nullptr, RGN_COPY);
  // The record clip is copied into a temporary region, cut by the caller's clip, selected and
  // deleted; FMetaClip itself stays unclipped for later combines.
  if (FInitialClip) CombineRgn(clip, clip, FInitialClip, RGN_AND);
  SelectClipRgn(FDc, clip);
  DeleteObject(clip);
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

HGDIOBJ Playback::ObjectAt(std::uint32_t ih) const {
  // Stock indexes resolve to stock objects; index 0 and indexes past the table give null, which
  // the callers treat as failure.
  if (IsStockIndex(ih)) return GetStockObject(StockIndexOf(ih));
  if (ih == 0 || ih >= FHandles) return nullptr;
  return FTable->objectHandle[ih];
}

void Playback::Free(HGDIOBJ object) {
  // A delete that fails keeps the handle in FDeferred, to be tried again after the next
  // select-object record.
  if (object && !DeleteObject(object)) FDeferred.push_back(object);
}

void Playback::RetryDeferred() {
  // A handle leaves the list once it is deleted or no longer names any object (type 0).
  std::erase_if(FDeferred, [](HGDIOBJ o) { return DeleteObject(o) != FALSE || GetObjectType(o) == 0; });
}

void Playback::Store(std::uint32_t ih, HGDIOBJ object) {
  // An unusable slot gets nothing, and the new object is deleted at once rather than kept unowned.
  if (ih == 0 || ih >= FHandles || IsStockIndex(ih)) {
    if (object) DeleteObject(object);
    return;
  }
  // Whatever the slot held is freed first, so a file reusing an index without deleting does not
  // pile up objects.
  Free(FTable->objectHandle[ih]);
  FTable->objectHandle[ih] = object;
}

bool Playback::PlayObject(const std::uint8_t* r, std::size_t size, std::uint32_t type) {
  // The handle index sits at offset 8 in every record this method handles.
  const std::uint32_t ih = U32(r, 8);
  switch (type) {
    case EMR_SELECTOBJECT: {
      HGDIOBJ object = ObjectAt(ih);
      if (!object) return false;
      const bool ok = SelectObject(FDc, object) != nullptr;
      RetryDeferred();
      return ok;
    }
    case EMR_DELETEOBJECT:
      if (IsStockIndex(ih) || ih == 0 || ih >= FHandles) return true;
      Free(FTable->objectHandle[ih]);
      FTable->objectHandle[ih] = nullptr;
      return true;
    case EMR_CREATEPEN: {
      const auto p = LoadRecord<LOGPEN32>(r + 12);
      LOGPEN pen{p.lopnStyle, p.lopnWidth, p.lopnColor};
      HPEN h = CreatePenIndirect(&pen);
      if (!h) {
        // Cap and join bits (old-style files carry them here): a geometric
        // pen when wide, else the plain style.
        LOGBRUSH solid;
        solid.lbColor = p.lopnColor;
        // Fallback when the plain pen fails: style, end-cap and join bits are kept, a width above
        // 1 becomes a geometric pen with a solid brush of the pen colour, and otherwise a plain
        // pen with the base style, any style past PS_ALTERNATE or user-style becoming 0.
        const UINT shape = p.lopnStyle & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK);
        if (p.lopnWidth.x > 1) h = ExtCreatePen(PS_GEOMETRIC | shape, static_cast<DWORD>(p.lopnWidth.x), &solid, 0, nullptr);
        const UINT base = p.lopnStyle & PS_STYLE_MASK;
        if (!h) h = CreatePen(base <= PS_ALTERNATE && base != PS_USERSTYLE ? static_cast<int>(base) : 0, p.lopnWidth.x, p.lopnColor);
      }
      Store(ih, h);
      return h != nullptr;
    }
    case EMR_EXTCREATEPEN: {
      const auto e = LoadRecord<EMREXTCREATEPEN>(r);
      LOGBRUSH brush;
      // Only hatched and null styles survive; every other brush style becomes a solid brush of the
      // record colour.
      brush.lbStyle = e.elpBrushStyle == BS_HATCHED || e.elpBrushStyle == BS_NULL ? e.elpBrushStyle : BS_SOLID;
      brush.lbColor = e.elpColor;
      brush.lbHatch = e.elpHatch;
      // elpNumEntries 32-bit style entries follow the fixed part of the record.
      std::vector<DWORD> entries(e.elpNumEntries);
      if (!entries.empty()) std::memcpy(entries.data(), r + kEmrExtCreatePenFixed, entries.size() * 4);
      HPEN h = ExtCreatePen(e.elpPenStyle, e.elpWidth, &brush, static_cast<DWORD>(entries.size()),
                            entries.empty() ? nullptr : entries.data());
      // If the extended pen is refused, a plain pen with the base style, width and colour takes
      // its place.
      if (!h) h = CreatePen(static_cast<int>(e.elpPenStyle & PS_STYLE_MASK), static_cast<int>(e.elpWidth), e.elpColor);
      Store(ih, h);
      return h != nullptr;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      const auto b = LoadRecord<LOGBRUSH32>(r + 12);
      LOGBRUSH brush;
      // Same style rule as extended pens: hatched and null kept, anything else solid.
      brush.lbStyle = b.lbStyle == BS_HATCHED || b.lbStyle == BS_NULL ? b.lbStyle : BS_SOLID;
      brush.lbColor = b.lbColor;
      brush.lbHatch = b.lbHatch;
      HBRUSH h = CreateBrushIndirect(&brush);
      Store(ih, h);
      return h != nullptr;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
      HBRUSH h = PatternBrush(r, size, type == EMR_CREATEMONOBRUSH);
      if (!h) {  // an undecodable pattern paints nothing rather than something wrong
        LOGBRUSH hollow;
        hollow.lbStyle = BS_NULL;
        h = CreateBrushIndirect(&hollow);
      }
      Store(ih, h);
      return h != nullptr;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      // Shorter records from elsewhere are read as if zero-filled to 332 bytes.
      EMREXTCREATEFONTINDIRECTW font;
      // The record is zeroed first and copied in up to the struct size; the face name's last
      // character is forced to 0 so it always ends.
      std::memset(static_cast<void*>(&font), 0, sizeof font);
      std::memcpy(&font, r, std::min(size, sizeof font));
      font.elfw.lfFaceName[LF_FACESIZE - 1] = 0;
      HFONT h = CreateFontIndirectW(&font.elfw);
      Store(ih, h);
      return h != nullptr;
    }
    // Palettes are not made: the slot is emptied (freeing what it held), so selecting it later
    // fails.
    case EMR_CREATEPALETTE: Store(ih, nullptr); return true;
    default: return true;
  }
}

// ---------------------------------------------------------------------------
// Mapping, save/restore, world transform
// ---------------------------------------------------------------------------

bool Playback::PlayMapping(const std::uint8_t* r, std::uint32_t type) {
  // File playback sends mapping records to the shadow DC, whose result ApplyMapping carries over;
  // direct playback sets them on the DC itself.
  HDC target = FDirect ? FDc : FShadow;
  if (!target) return false;
  // x and y at offsets 8 and 12; the scale records hold x numerator, x denominator, y numerator, y
  // denominator at 8, 12, 16 and 20.
  const LONG a = I32(r, 8), b = I32(r, 12);
  BOOL ok = TRUE;
  switch (type) {
    case EMR_SETMAPMODE: ok = SetMapMode(target, a) != 0; break;
    case EMR_SETWINDOWEXTEX: ok = SetWindowExtEx(target, a, b, nullptr); break;
    case EMR_SETWINDOWORGEX: ok = SetWindowOrgEx(target, a, b, nullptr); break;
    case EMR_SETVIEWPORTEXTEX: ok = SetViewportExtEx(target, a, b, nullptr); break;
    case EMR_SETVIEWPORTORGEX: ok = SetViewportOrgEx(target, a, b, nullptr); break;
    case EMR_SCALEVIEWPORTEXTEX: ok = ScaleViewportExtEx(target, a, b, I32(r, 16), I32(r, 20), nullptr); break;
    case EMR_SCALEWINDOWEXTEX: ok = ScaleWindowExtEx(target, a, b, I32(r, 16), I32(r, 20), nullptr); break;
    default: return true;
  }
  // The mapping is rebuilt after every mapping record, even one that failed.
  ApplyMapping();
  return ok != FALSE;
}

bool Playback::PlaySaveRestore(const std::uint8_t* r, std::uint32_t type) {
  // Direct playback saves and restores the DC with the record's level as it stands.
  if (FDirect) return type == EMR_SAVEDC ? SaveDC(FDc) != 0 : RestoreDC(FDc, I32(r, 8)) != FALSE;
  if (type == EMR_SAVEDC) {
    // Beyond kMaxSaveDepth saves are only counted; relative restores use up that count before
    // touching real saves.
    if (FSaves.size() >= static_cast<std::size_t>(kMaxSaveDepth)) {
      ++FIgnoredSaves;  // bounded nesting: deeper saves and their restores are no-ops
      return true;
    }
    Saved s;
    // Both DCs are saved together so one restore returns drawing state and the page mapping in
    // step; the world transform and a copy of the record clip are kept beside them.
    s.DcLevel = SaveDC(FDc);
    s.ShadowLevel = FShadow ? SaveDC(FShadow) : 0;
    s.World = FWorld;
    if (FMetaClip) {
      s.MetaClip = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(s.MetaClip, FMetaClip, nullptr, RGN_COPY);
    }
    // A failed save discards the clip copy and pushes nothing.
    if (s.DcLevel <= 0) {
      if (s.MetaClip) DeleteObject(s.MetaClip);
      return false;
    }
    FSaves.push_back(s);
    return true;
  }
  const LONG n = I32(r, 8);
  std::size_t target;
  // Relative restore: with 3 real and 2 ignored saves, −3 first uses the 2 ignored, leaving k = 1,
  // so target 2, the newest real save, is restored.
  if (n < 0) {
    std::int64_t k = -std::int64_t{n};
    const std::int64_t ignored = std::min<std::int64_t>(k, FIgnoredSaves);
    FIgnoredSaves -= static_cast<int>(ignored);
    k -= ignored;
    if (k == 0) return true;
    if (k > static_cast<std::int64_t>(FSaves.size())) return false;
    target = FSaves.size() - static_cast<std::size_t>(k);
  } else {
    // Absolute 1-based index into the saves; everything deeper goes, so the ignored count is
    // cleared as well.
    if (n == 0 || static_cast<std::size_t>(n) > FSaves.size()) return false;
    target = static_cast<std::size_t>(n) - 1;
    FIgnoredSaves = 0;
  }
  // The target and every save above it are popped; the target's clip copy becomes FMetaClip and
  // deeper copies are deleted.
  Saved& s = FSaves[target];
  RestoreDC(FDc, s.DcLevel);
  if (FShadow) RestoreDC(FShadow, s.ShadowLevel);
  FWorld = s.World;
  if (FMetaClip) DeleteObject(FMetaClip);
  FMetaClip = s.MetaClip;
  s.MetaClip = nullptr;
  for (std::size_t i = target + 1; i < FSaves.size(); ++i)
    if (FSaves[i].MetaClip) DeleteObject(FSaves[i].MetaClip);
  FSaves.resize(target);
  return true;
}

bool Playback::PlayWorld(const std::uint8_t* r, std::uint32_t type) {
  if (FDirect) return true;  // a loose record has no playback mapping to change
  const auto xf = LoadRecord<XFORM32>(r + 8);
  // A non-finite transform leaves the world and the mapping unchanged and fails the record.
  if (!FiniteTransform(xf)) return false;
  if (type == EMR_SETWORLDTRANSFORM) {
    FWorld = FromXform(xf);
  } else {
    switch (U32(r, 32)) {
      case MWT_IDENTITY: FWorld = WorldTransform{}; break;
      // Left multiply applies the record's transform before the current one, right multiply after
      // it.
      case MWT_LEFTMULTIPLY: FWorld = FromXform(xf).Then(FWorld); break;
      case MWT_RIGHTMULTIPLY: FWorld = FWorld.Then(FromXform(xf)); break;
      case MWT_SET: FWorld = FromXform(xf); break;
      default: return false;
    }
  }
  ApplyMapping();
  return true;
}

// ---------------------------------------------------------------------------
// Clipping and regions
// ---------------------------------------------------------------------------

RECT Playback::DeviceRectOfRef(const RECT& r) const {
  // Direct playback has no chain, so the rectangle is taken as device pixels already.
  if (FDirect) return r;
  const std::int64_t l = FX.DeviceOf(r.Left), rr = FX.DeviceOf(r.Right);
  const std::int64_t t = FY.DeviceOf(r.Top), b = FY.DeviceOf(r.Bottom);
  auto clamp = [](std::int64_t v) {
    return static_cast<LONG>(std::clamp<std::int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
  };
  // Corners are reordered after mapping, so a mirrored destination still gives left ≤ right, then
  // saturated into LONG.
  return RECT{clamp(std::min(l, rr)), clamp(std::min(t, b)), clamp(std::max(l, rr)), clamp(std::max(t, b))};
}

HRGN Playback::RegionFromData(const std::uint8_t* data, std::size_t size, RegionUnits units) const {
  // Rectangles are cut to what drawing can reach, so that no region grows
  // beyond the device however large the file's rectangles are.
  RECT reach = Reachable();
  if (units == RegionUnits::Logical) {
    POINT corners[2] = {{reach.Left, reach.Top}, {reach.Right, reach.Bottom}};
    DPtoLP(FDc, corners, 2);
    // One unit more each way; saturated, as the corners may already be at the Int32 limits.
    const auto widen = [](LONG v, int by) {
      return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{v} + by, INT32_MIN, INT32_MAX));
    };
    reach = RECT{widen(std::min(corners[0].x, corners[1].x), -1), widen(std::min(corners[0].y, corners[1].y), -1),
                 widen(std::max(corners[0].x, corners[1].x), 1), widen(std::max(corners[0].y, corners[1].y), 1)};
  }
  std::vector<POINT> points;
  std::vector<int> counts;
  for (const RECT& ref : ReadRegionRects(data, size)) {
    // Device-unit rectangles are reference-device pixels and go through the chain; logical ones
    // are left for the DC to map.
    RECT d = units == RegionUnits::Device ? DeviceRectOfRef(ref) : ref;
    d.Left = std::max(d.Left, reach.Left);
    d.Top = std::max(d.Top, reach.Top);
    d.Right = std::min(d.Right, reach.Right);
    d.Bottom = std::min(d.Bottom, reach.Bottom);
    if (d.IsEmpty()) continue;
    points.insert(points.end(), {POINT{d.Left, d.Top}, POINT{d.Right, d.Top}, POINT{d.Right, d.Bottom},
                                 POINT{d.Left, d.Bottom}});
    counts.push_back(4);
  }
  // Nothing left gives an empty region, not null, so the callers still succeed and a clip to it
  // clips everything.
  if (counts.empty()) return CreateRectRgn(0, 0, 0, 0);
  // One rectangle needs no polygon; points 0 and 2 are its top-left and bottom-right corners.
  if (counts.size() == 1) return CreateRectRgn(points[0].x, points[0].y, points[2].x, points[2].y);
  // One four-point polygon per rectangle; winding fill makes overlapping rectangles a union.
  return CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int>(counts.size()), WINDING);
}

bool Playback::PlayClip(const std::uint8_t* r, std::size_t size, std::uint32_t type) {
  // Direct playback clips the DC itself: rectangles in its logical units, region data as device
  // pixels.
  if (FDirect) {
    switch (type) {
      case EMR_INTERSECTCLIPRECT: {
        const RECT b = RectAt(r, 8);
        return IntersectClipRect(FDc, b.Left, b.Top, b.Right, b.Bottom) != ERROR;
      }
      case EMR_EXCLUDECLIPRECT: {
        const RECT b = RectAt(r, 8);
        return ExcludeClipRect(FDc, b.Left, b.Top, b.Right, b.Bottom) != ERROR;
      }
      case EMR_OFFSETCLIPRGN: return OffsetClipRgn(FDc, I32(r, 8), I32(r, 12)) != ERROR;
      default: {
        const std::uint32_t cb = U32(r, 8);
        const int mode = I32(r, 12);
        // An empty region is valid only with copy mode, where it removes the clip.
        if (cb == 0) return mode == RGN_COPY && SelectClipRgn(FDc, nullptr) != ERROR;
        HRGN region = RegionFromData(r + sizeof(EMREXTSELECTCLIPRGN), cb, RegionUnits::Device);
        const int kind = region ? ExtSelectClipRgn(FDc, region, mode) : ERROR;
        if (region) DeleteObject(region);
        return kind != ERROR;
      }
    }
  }
  // File playback keeps its own clip in FMetaClip, in device pixels of the playing DC, and selects
  // it through ApplyClip.
  const RECT reach = Reachable();
  HRGN operand = nullptr;
  int mode = RGN_AND;
  switch (type) {
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
      const RECT b = RectAt(r, 8);
      POINT corners[2] = {{b.Left, b.Top}, {b.Right, b.Bottom}};
      // Rectangles are mapped through the DC's current mapping, so they land where drawing in
      // those logical units would.
      LPtoDP(FDc, corners, 2);
      RECT d{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
             std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
      d.Left = std::max(d.Left, reach.Left);
      d.Top = std::max(d.Top, reach.Top);
      // Right and bottom are raised to left and top, so a rectangle wholly outside the reach
      // becomes empty instead of inverted.
      d.Right = std::max(std::min(d.Right, reach.Right), d.Left);
      d.Bottom = std::max(std::min(d.Bottom, reach.Bottom), d.Top);
      operand = CreateRectRgn(d.Left, d.Top, d.Right, d.Bottom);
      mode = type == EMR_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF;
      break;
    }
    case EMR_OFFSETCLIPRGN: {
      if (!FMetaClip) return true;
      // The offset is mapped as the difference of two mapped points, so the origins cancel: with a
      // scale of 2, (5, 0) moves the clip by (10, 0).
      POINT v[2] = {{0, 0}, {I32(r, 8), I32(r, 12)}};
      LPtoDP(FDc, v, 2);
      OffsetRgn(FMetaClip, v[1].x - v[0].x, v[1].y - v[0].y);
      ApplyClip();
      return true;
    }
    default: {
      const std::uint32_t cb = U32(r, 8);
      mode = I32(r, 12);
      // Only the modes from RGN_AND through RGN_COPY are accepted.
      if (mode < RGN_AND || mode > RGN_COPY) return false;
      if (cb == 0) {
        if (mode != RGN_COPY) return false;
        if (FMetaClip) DeleteObject(FMetaClip);
        FMetaClip = nullptr;
        ApplyClip();
        return true;
      }
      // The region length is cut to the bytes the record holds after its fixed part.
      operand = RegionFromData(r + sizeof(EMREXTSELECTCLIPRGN), std::min<std::size_t>(cb, size - sizeof(EMREXTSELECTCLIPRGN)),
                               RegionUnits::Device);
      break;
    }
  }
  if (!operand) return false;
  CombineMetaClip(operand, mode);
  return true;
}

void Playback::CombineMetaClip(HRGN operand, int mode) {
  // The operand is taken over in every branch: kept as the clip, deleted, or combined into the
  // clip and then deleted.
  if (mode == RGN_COPY) {
    if (FMetaClip) DeleteObject(FMetaClip);
    FMetaClip = operand;
  } else if (mode == RGN_OR && !FMetaClip) {
    DeleteObject(operand);  // everything or'ed with anything stays everything
  } else {
    const RECT reach = Reachable();
    // With no record clip yet, the clip counts as the whole reachable area, so AND gives the
    // operand and DIFF gives the reach minus it.
    HRGN base = FMetaClip ? FMetaClip : CreateRectRgn(reach.Left, reach.Top, reach.Right, reach.Bottom);
    CombineRgn(base, base, operand, mode);
    DeleteObject(operand);
    FMetaClip = base;
  }
  ApplyClip();
}

bool Playback::PlayRegion(const std::uint8_t* r, std::size_t size, std::uint32_t type) {
  // Region length at 24; the brush index at 28 and the frame's stroke size at 32 are read only by
  // the records that have them.
  const std::uint32_t cb = U32(r, 24);
  const std::size_t fixed = type == EMR_FRAMERGN ? sizeof(EMRFRAMERGN)
                            : type == EMR_FILLRGN ? sizeof(EMRFILLRGN)
                                                  : sizeof(EMRINVERTRGN);
  // These regions are in logical units, since the fill and frame calls map them through the DC
  // like any drawing.
  HRGN region = RegionFromData(r + fixed, std::min<std::size_t>(cb, size - fixed), RegionUnits::Logical);
  if (!region) return false;
  BOOL ok = FALSE;
  switch (type) {
    case EMR_FILLRGN:
      // An unknown brush index draws nothing and fails the record.
      if (HGDIOBJ brush = ObjectAt(U32(r, 28))) ok = FillRgn(FDc, region, static_cast<HBRUSH>(brush));
      break;
    case EMR_FRAMERGN: {
      // The stroke is logical, like the region: the DC maps both.
      if (HGDIOBJ brush = ObjectAt(U32(r, 28))) {
        const auto stroke = LoadRecord<SIZE>(r + 32);
        ok = FrameRgn(FDc, region, static_cast<HBRUSH>(brush), stroke.cx, stroke.cy);
      }
      break;
    }
    case EMR_INVERTRGN: ok = InvertRgn(FDc, region); break;
    case EMR_PAINTRGN: ok = PaintRgn(FDc, region); break;
    default: break;
  }
  // The region is deleted whatever the outcome.
  DeleteObject(region);
  return ok != FALSE;
}

// ---------------------------------------------------------------------------
// Figures
// ---------------------------------------------------------------------------

bool Playback::PlayFigure(const std::uint8_t* r, std::size_t size, std::uint32_t type) {
  switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
      const std::uint32_t count = U32(r, 24);
      // The 16-bit types follow the 32-bit ones in numbering with the same spacing, so any type
      // below EMR_POLYBEZIER16 has 32-bit points and subtracting the gap maps a 16-bit type to its
      // 32-bit twin.
      const bool wide = type < EMR_POLYBEZIER16;
      const std::vector<POINT> pts = wide ? Points32(r, kEmrPolylineFixed, count) : Points16(r, kEmrPolylineFixed, count);
      // Calls taking an int count get the count saturated at INT_MAX; the Bézier and "to" calls
      // take the unsigned count.
      const int n = static_cast<int>(std::min<std::uint32_t>(count, std::numeric_limits<int>::max()));
      switch (wide ? type : type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER)) {
        case EMR_POLYBEZIER: return PolyBezier(FDc, pts.data(), count);
        case EMR_POLYGON: return Polygon(FDc, pts.data(), n);
        case EMR_POLYLINE: return Polyline(FDc, pts.data(), n);
        case EMR_POLYBEZIERTO: return PolyBezierTo(FDc, pts.data(), count);
        default: return PolylineTo(FDc, pts.data(), count);
      }
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
      const std::uint32_t polys = U32(r, 24), count = U32(r, 28);
      const bool wide = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON;
      // polys counts of points come first, then count points; poly-polyline takes the counts as
      // they are, while poly-polygon needs ints and fails on any count above INT_MAX.
      std::vector<DWORD> counts(polys);
      if (polys) std::memcpy(counts.data(), r + kEmrPolyPolylineFixed, polys * 4);
      const std::size_t at = kEmrPolyPolylineFixed + std::size_t{polys} * 4;
      const std::vector<POINT> pts = wide ? Points32(r, at, count) : Points16(r, at, count);
      if (type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYLINE16) return PolyPolyline(FDc, pts.data(), counts.data(), polys);
      std::vector<int> icounts;
      for (DWORD c : counts) {
        if (c > static_cast<DWORD>(std::numeric_limits<int>::max())) return false;
        icounts.push_back(static_cast<int>(c));
      }
      return PolyPolygon(FDc, pts.data(), icounts.data(), static_cast<int>(icounts.size()));
    }
    // Point records carry x and y at offsets 8 and 12, and set-pixel its colour at 16.
    case EMR_MOVETOEX: return MoveToEx(FDc, I32(r, 8), I32(r, 12), nullptr);
    case EMR_LINETO: return LineTo(FDc, I32(r, 8), I32(r, 12));
    case EMR_SETPIXELV: return SetPixel(FDc, I32(r, 8), I32(r, 12), U32(r, 16)) != CLR_INVALID;
    case EMR_RECTANGLE:
    case EMR_ELLIPSE: {
      const RECT b = RectAt(r, 8);
      return type == EMR_RECTANGLE ? Rectangle(FDc, b.Left, b.Top, b.Right, b.Bottom)
                                   : Ellipse(FDc, b.Left, b.Top, b.Right, b.Bottom);
    }
    case EMR_ROUNDRECT: {
      const RECT b = RectAt(r, 8);
      // Corner width and height follow the box, at 24 and 28.
      return RoundRect(FDc, b.Left, b.Top, b.Right, b.Bottom, I32(r, 24), I32(r, 28));
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
      const RECT b = RectAt(r, 8);
      // Start and end radial points follow the box, at 24 and 32.
      const POINT s = PointAt(r, 24), e = PointAt(r, 32);
      switch (type) {
        case EMR_ARC: return Arc(FDc, b.Left, b.Top, b.Right, b.Bottom, s.x, s.y, e.x, e.y);
        case EMR_CHORD: return Chord(FDc, b.Left, b.Top, b.Right, b.Bottom, s.x, s.y, e.x, e.y);
        case EMR_PIE: return Pie(FDc, b.Left, b.Top, b.Right, b.Bottom, s.x, s.y, e.x, e.y);
        default: return ArcTo(FDc, b.Left, b.Top, b.Right, b.Bottom, s.x, s.y, e.x, e.y);
      }
    }
    // Unknown record types are accepted with no effect.
    default: (void)size; return true;
  }
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

namespace {

// An 8-bit code of a text record: an ANSI character, or a glyph number as it is.
char16_t Narrow(std::uint8_t code, UINT options) {
  // With glyph indexes the byte is a glyph number as it stands; otherwise it is converted from the
  // ANSI code page.
  return (options & ETO_GLYPH_INDEX) ? char16_t(code) : AnsiCharToUnicode(code);
}

}  // namespace

bool Playback::PlayText(const std::uint8_t* r, std::size_t size, std::uint32_t type) {
  POINT ref{};
  UINT options = 0;
  RECT rect{};
  std::u16string text;
  std::vector<int> dx;
  if (type == EMR_SMALLTEXTOUT) {
    const auto t = LoadRecord<EMRSMALLTEXTOUT>(r);
    ref = POINT{t.x, t.y};
    options = t.fuOptions;
    std::size_t at = kEmrSmallTextOutFixed;
    // The clipping rectangle is present only when ETO_NO_RECT is clear, and the characters follow
    // it.
    if (!(options & ETO_NO_RECT)) {
      rect = RectAt(r, at);
      at += sizeof(RECT);
    }
    text.resize(t.cChars);
    for (std::uint32_t i = 0; i < t.cChars; ++i)
      text[i] = (options & ETO_SMALL_CHARS) ? Narrow(r[at + i], options) : LoadRecord<char16_t>(r + at + 2 * i);
  } else {
    const auto t = LoadRecord<EMREXTTEXTOUTW>(r);
    const EMRTEXT& e = t.emrtext;
    ref = e.ptlReference;
    options = e.fOptions;
    rect = e.rcl;
    text.resize(e.nChars);
    for (std::uint32_t i = 0; i < e.nChars; ++i)
      text[i] = type == EMR_EXTTEXTOUTA ? Narrow(r[e.offString + i], options)
                                        : LoadRecord<char16_t>(r + e.offString + 2 * std::size_t{i});
    if (e.offDx != 0 && e.nChars) {
      // With ETO_PDY the spacing holds x,y pairs of 8 bytes; only each x is kept.
      const std::size_t step = (options & ETO_PDY) ? 8 : 4;
      dx.resize(e.nChars);
      for (std::uint32_t i = 0; i < e.nChars; ++i) dx[i] = I32(r, e.offDx + i * step);
    }
  }
  (void)size;
  // Glyph numbers are drawn with the face the selected font resolves to; when
  // the writer's face is the same they are its letters.
  const UINT drawOptions = options & (ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX);
  // The rectangle is passed only when opaque or clipped uses it.
  const bool withRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
  return ExtTextOutW(FDc, ref.x, ref.y, drawOptions, withRect ? &rect : nullptr, text.data(),
                     static_cast<UINT>(text.size()), dx.empty() ? nullptr : dx.data()) != FALSE;
}

// ---------------------------------------------------------------------------
// Bitmaps
// ---------------------------------------------------------------------------

bool Playback::PlayBitmap(const std::uint8_t* r, std::size_t size, std::uint32_t type) {
  (void)size;
  if (type == EMR_BITBLT || type == EMR_STRETCHBLT) {
    const auto b = LoadRecord<EMRBITBLT>(r);
    // No source bitmap: the raster operation works on the destination alone.
    if (b.cbBmiSrc == 0) return PatBlt(FDc, b.xDest, b.yDest, b.cxDest, b.cyDest, b.dwRop);
    // A plain BitBlt copies a source the size of the destination; a stretch record has its own
    // source size.
    LONG cxSrc = b.cxDest, cySrc = b.cyDest;
    if (type == EMR_STRETCHBLT) {
      cxSrc = I32(r, offsetof(EMRSTRETCHBLT, cxSrc));
      cySrc = I32(r, offsetof(EMRSTRETCHBLT, cySrc));
    }
    // The source rectangle through the source's transform gives pixels of the stored bitmap.
    const XFORM32& x = b.xformSrc;
    // A transform that is non-finite or has a zero diagonal term is replaced by the identity; only
    // scale and offset are applied.
    const bool usable = FiniteTransform(x) && x.eM11 != 0 && x.eM22 != 0;
    const long double m11 = usable ? x.eM11 : 1, m22 = usable ? x.eM22 : 1, dx = usable ? x.eDx : 0,
                      dy = usable ? x.eDy : 0;
    auto toInt = [](long double v) {
      // Halves round away from zero and results are clamped to ±2^30: xSrc 10 with m11 2 and dx
      // 0.5 gives 20.5, so 21.
      return static_cast<int>(std::clamp<long double>(v < 0 ? -std::floor(-v + 0.5L) : std::floor(v + 0.5L), -(1 << 30), 1 << 30));
    };
    const std::vector<std::uint32_t> info = CopyInfo(r, b.offBmiSrc, b.cbBmiSrc);
    return StretchDIBits(FDc, b.xDest, b.yDest, b.cxDest, b.cyDest, toInt(b.xSrc * m11 + dx), toInt(b.ySrc * m22 + dy),
                         toInt(cxSrc * m11), toInt(cySrc * m22), r + b.offBitsSrc, b.cbBitsSrc,
                         reinterpret_cast<const BITMAPINFO*>(info.data()), b.iUsageSrc, b.dwRop) != 0;
  }
  if (type == EMR_STRETCHDIBITS) {
    const auto s = LoadRecord<EMRSTRETCHDIBITS>(r);
    if (s.cbBmiSrc == 0) return PatBlt(FDc, s.xDest, s.yDest, s.cxDest, s.cyDest, s.dwRop);
    const std::vector<std::uint32_t> info = CopyInfo(r, s.offBmiSrc, s.cbBmiSrc);
    return StretchDIBits(FDc, s.xDest, s.yDest, s.cxDest, s.cyDest, s.xSrc, s.ySrc, s.cxSrc, s.cySrc,
                         r + s.offBitsSrc, s.cbBitsSrc, reinterpret_cast<const BITMAPINFO*>(info.data()), s.iUsageSrc,
                         s.dwRop) != 0;
  }
  // Set-DIB-to-device: the bits are copied into a buffer as large as the
  // header's image, so that a record holding only some scan lines is read safely.
  const auto s = LoadRecord<EMRSETDIBITSTODEVICE>(r);
  if (s.cbBmiSrc == 0) return false;
  const std::vector<std::uint32_t> info = CopyInfo(r, s.offBmiSrc, s.cbBmiSrc);
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
  // The larger of the header's image size and the record's byte count: a 100-line image of
  // 400-byte rows with 4000 bytes stored gives a 40000-byte buffer, zero past the first 4000.
  const std::uint64_t need = std::max<std::uint64_t>(DibBitsSize(bmi->bmiHeader), s.cbBitsSrc);
  if (need > static_cast<std::uint64_t>(kMaxPatchedBits)) return false;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(need), 0);
  std::memcpy(bits.data(), r + s.offBitsSrc, s.cbBitsSrc);
  return SetDIBitsToDevice(FDc, s.xDest, s.yDest, static_cast<DWORD>(s.cxSrc), static_cast<DWORD>(s.cySrc), s.xSrc,
                           s.ySrc, s.iStartScan, s.cScans, bits.data(), bmi, s.iUsageSrc) != 0;
}

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

ArcSense Playback::CurrentArcSense() const {
  // Unit vectors 2^16 long are mapped through the DC; exactly one reversed axis mirrors the sense,
  // while two reversed axes are a half turn that keeps it.
  POINT p[3] = {{0, 0}, {1 << 16, 0}, {0, 1 << 16}};
  LPtoDP(FDc, p, 3);
  const bool flipX = p[1].x < p[0].x, flipY = p[2].y < p[0].y;
  return flipX == flipY ? ArcSense::DeviceCounterClockwise : ArcSense::Mirrored;
}

bool Playback::CapturePath(const std::uint8_t* r, std::uint32_t type) {
  // Only read by the poly cases, where types below EMR_POLYBEZIER16 have 32-bit points.
  const bool wide = type < EMR_POLYBEZIER16;
  switch (type) {
    // Path records change only the builder, never the DC's current position; end-path moves the DC
    // at the end.
    case EMR_MOVETOEX: FPath.MoveTo(PointAt(r, 8)); return true;
    case EMR_LINETO: FPath.LineTo(PointAt(r, 8)); return true;
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: {
      const std::uint32_t count = U32(r, 24);
      std::vector<POINT> pts = wide ? Points32(r, kEmrPolylineFixed, count) : Points16(r, kEmrPolylineFixed, count);
      switch (wide ? type : type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER)) {
        // Polygons become closed figures of their own, polylines open ones; neither joins the
        // current figure.
        case EMR_POLYGON: FPath.AddFigure(pts, true); break;
        case EMR_POLYLINE: FPath.AddFigure(pts, false); break;
        case EMR_POLYBEZIERTO: FPath.BezierTo(pts); break;
        case EMR_POLYLINETO:
          for (const POINT& p : pts) FPath.LineTo(p);
          break;
        default:  // poly-bezier: a new figure from its first point
          if (pts.empty()) break;
          FPath.MoveTo(pts.front());
          FPath.BezierTo(std::vector<POINT>(pts.begin() + 1, pts.end()));
          break;
      }
      return true;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
      const std::uint32_t polys = U32(r, 24), count = U32(r, 28);
      const bool wideCounts = type == EMR_POLYPOLYLINE || type == EMR_POLYPOLYGON;
      const std::size_t at = kEmrPolyPolylineFixed + std::size_t{polys} * 4;
      const std::vector<POINT> pts = wideCounts ? Points32(r, at, count) : Points16(r, at, count);
      const bool closed = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
      // Figures are cut from the point list in the order of the counts: counts 3 and 4 take points
      // 0–2 and 3–6.
      std::size_t next = 0;
      for (std::uint32_t i = 0; i < polys; ++i) {
        const std::uint32_t n = U32(r, kEmrPolyPolylineFixed + 4 * std::size_t{i});
        FPath.AddFigure(std::vector<POINT>(pts.begin() + static_cast<std::ptrdiff_t>(next),
                                           pts.begin() + static_cast<std::ptrdiff_t>(next + n)),
                        closed);
        next += n;
      }
      return true;
    }
    case EMR_RECTANGLE: {
      const RECT b = RectAt(r, 8);
      FPath.AddFigure({{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}}, true);
      return true;
    }
    case EMR_ROUNDRECT: {
      // The corners as quarter ellipses of the corner size. A file may put
      // the box and the corner size anywhere in 32 bits: the arithmetic is
      // 64-bit and the corners saturate.
      const RECT b = RectAt(r, 8);
      const std::int64_t left = b.Left, top = b.Top, right = b.Right, bottom = b.Bottom;
      // The corner size is held to the box size: a corner 300 wide in a box 100 wide becomes 100.
      const std::int64_t w = std::min(std::llabs(I32(r, 24)), std::llabs(right - left));
      const std::int64_t h = std::min(std::llabs(I32(r, 28)), std::llabs(bottom - top));
      const auto at = [](std::int64_t x, std::int64_t y) { return POINT{SaturateLong(x), SaturateLong(y)}; };
      const auto box = [](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
        return RECT{SaturateLong(x0), SaturateLong(y0), SaturateLong(x1), SaturateLong(y1)};
      };
      // The sense is read once and used for all four corners.
      const ArcSense sense = CurrentArcSense();
      // Starts on the right edge and runs through the top-right, top-left, bottom-left and
      // bottom-right corners; each connected arc joins the previous one with a line, which draws
      // the straight edges.
      FPath.MoveTo(at(right, top + h / 2));
      FPath.ArcTo(box(right - w, top, right, top + h), at(right, top + h / 2), at(right - w / 2, top), sense, true);
      FPath.ArcTo(box(left, top, left + w, top + h), at(left + w / 2, top), at(left, top + h / 2), sense, true);
      FPath.ArcTo(box(left, bottom - h, left + w, bottom), at(left, bottom - h / 2), at(left + w / 2, bottom), sense,
                  true);
      FPath.ArcTo(box(right - w, bottom - h, right, bottom), at(right - w / 2, bottom), at(right, bottom - h / 2),
                  sense, true);
      FPath.CloseFigure();
      return true;
    }
    case EMR_ELLIPSE: FPath.AddEllipse(RectAt(r, 8)); return true;
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE: {
      const RECT b = RectAt(r, 8);
      // Only arc-to joins the current figure; arc, chord and pie start a new figure at the arc's
      // start.
      FPath.ArcTo(b, PointAt(r, 24), PointAt(r, 32), CurrentArcSense(), type == EMR_ARCTO);
      // Pie adds a line to the box centre, taken from 64-bit sums so extreme boxes do not
      // overflow; chord and pie are then closed.
      if (type == EMR_PIE)
        FPath.LineTo(POINT{static_cast<LONG>((std::int64_t{b.Left} + b.Right) / 2),
                           static_cast<LONG>((std::int64_t{b.Top} + b.Bottom) / 2)});
      if (type == EMR_CHORD || type == EMR_PIE) FPath.CloseFigure();
      return true;
    }
    // Other records are not captured and go through normal dispatch, so colours and objects still
    // change while a path is open.
    default: return false;
  }
}

bool Playback::PlayPath(const std::uint8_t* r, std::uint32_t type) {
  switch (type) {
    case EMR_BEGINPATH: {
      POINT current{};
      // The path begins at the DC's current position, which records outside a path have moved.
      GetCurrentPositionEx(FDc, &current);
      FPath.Begin(current);
      FInPath = true;
      return true;
    }
    case EMR_ENDPATH:
      // Records inside the path did not move the DC, so end-path puts its current position where
      // the path left off.
      if (FInPath) MoveToEx(FDc, FPath.Current().x, FPath.Current().y, nullptr);
      FInPath = false;
      return true;
    case EMR_ABORTPATH:
      FInPath = false;
      FPath.Clear();
      return true;
    case EMR_CLOSEFIGURE:
      if (FInPath) FPath.CloseFigure();
      return true;
    default: break;
  }
  // The path is used up by filling, stroking or clipping.
  std::vector<POINT> points;
  std::vector<int> counts;
  // The figures are copied out and the builder cleared first, so the path is used up even when
  // drawing fails.
  std::vector<PathBuilder::Figure> figures = FPath.Figures();
  FPath.Clear();
  FInPath = false;
  for (PathBuilder::Figure& f : figures) {
    // Figures of fewer than two points are dropped.
    if (f.Points.size() < 2) continue;
    points.insert(points.end(), f.Points.begin(), f.Points.end());
    counts.push_back(static_cast<int>(f.Points.size()));
  }
  // Nothing drawable counts as success.
  if (counts.empty()) return true;
  if (type == EMR_SELECTCLIPPATH) {
    // Device points, held within a few device sizes so the region stays small.
    const RECT reach = Reachable();
    // Converted to device pixels and clamped to twice the reach: on an 800-pixel-wide device x
    // stays within −1600..3200.
    LPtoDP(FDc, points.data(), static_cast<int>(points.size()));
    for (POINT& p : points) {
      p.x = std::clamp(p.x, 2 * reach.Left, 2 * reach.Right);
      p.y = std::clamp(p.y, 2 * reach.Top, 2 * reach.Bottom);
    }
    const int mode = I32(r, 8);
    // Mode validated like clip regions; the region takes the DC's current polygon fill mode.
    if (mode < RGN_AND || mode > RGN_COPY) return false;
    HRGN region = CreatePolyPolygonRgn(points.data(), counts.data(), static_cast<int>(counts.size()), GetPolyFillMode(FDc));
    if (!region) return false;
    CombineMetaClip(region, mode);
    return true;
  }
  bool ok = true;
  if (type == EMR_FILLPATH || type == EMR_STROKEANDFILLPATH) {
    // Filled with the null pen so no outline is drawn; the previous pen is selected back
    // afterwards.
    HGDIOBJ pen = SelectObject(FDc, GetStockObject(NULL_PEN));
    ok = PolyPolygon(FDc, points.data(), counts.data(), static_cast<int>(counts.size())) != FALSE;
    SelectObject(FDc, pen);
  }
  if (type == EMR_STROKEPATH || type == EMR_STROKEANDFILLPATH) {
    for (PathBuilder::Figure& f : figures) {
      if (f.Points.size() < 2) continue;
      // Closed figures repeat their first point so the closing edge is stroked.
      if (f.Closed) f.Points.push_back(f.Points.front());
      // Every figure is stroked even after a failure; the result is false if any stroke failed.
      ok = Polyline(FDc, f.Points.data(), static_cast<int>(f.Points.size())) != FALSE && ok;
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------

bool Playback::Play(const std::uint8_t* r, std::size_t size) {
  // Without a DC, or once Begin left the playback empty, every record fails.
  if (!FDc || FEmpty) return false;
  const std::uint32_t type = U32(r, 0);
  // Inside a path, geometry records go to the builder; anything CapturePath refuses falls through
  // to the normal dispatch below.
  if (FInPath && CapturePath(r, type)) return true;
  switch (type) {
    case EMR_BEGINPATH:
    case EMR_ENDPATH:
    case EMR_ABORTPATH:
    case EMR_CLOSEFIGURE:
    case EMR_FILLPATH:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_SELECTCLIPPATH: return PlayPath(r, type);
    case EMR_HEADER:
    case EMR_EOF:
    // The header, end-of-file and comment records are accepted with no effect.
    case EMR_GDICOMMENT: return true;
    case EMR_SETMAPMODE:
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: return PlayMapping(r, type);
    case EMR_SAVEDC:
    case EMR_RESTOREDC: return PlaySaveRestore(r, type);
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: return PlayWorld(r, type);
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT:
    case EMR_OFFSETCLIPRGN:
    case EMR_EXTSELECTCLIPRGN: return PlayClip(r, size, type);
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEPALETTE: return PlayObject(r, size, type);
    case EMR_SETBKMODE: return SetBkMode(FDc, I32(r, 8)) != 0;
    case EMR_SETBKCOLOR: return SetBkColor(FDc, U32(r, 8)) != CLR_INVALID;
    case EMR_SETTEXTCOLOR: return SetTextColor(FDc, U32(r, 8)) != CLR_INVALID;
    case EMR_SETTEXTALIGN: return SetTextAlign(FDc, U32(r, 8)) != static_cast<UINT>(GDI_ERROR);
    case EMR_SETROP2: return SetROP2(FDc, I32(r, 8)) != 0;
    case EMR_SETPOLYFILLMODE: return SetPolyFillMode(FDc, I32(r, 8)) != 0;
    case EMR_SETSTRETCHBLTMODE: return SetStretchBltMode(FDc, I32(r, 8)) != 0;
    case EMR_SETBRUSHORGEX: {
      // File playback takes the origin as reference-device pixels and maps it through the chain;
      // direct playback uses it as given, both clamped to ±2^30.
      const std::int64_t x = FDirect ? I32(r, 8) : FX.DeviceOf(I32(r, 8));
      const std::int64_t y = FDirect ? I32(r, 12) : FY.DeviceOf(I32(r, 12));
      return SetBrushOrgEx(FDc, static_cast<int>(std::clamp<std::int64_t>(x, -(1 << 30), 1 << 30)),
                           static_cast<int>(std::clamp<std::int64_t>(y, -(1 << 30), 1 << 30)), nullptr);
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: return PlayRegion(r, size, type);
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA:
    case EMR_SMALLTEXTOUT: return PlayText(r, size, type);
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE: return PlayBitmap(r, size, type);
    // Everything else goes to PlayFigure, which accepts types it does not know.
    default: return PlayFigure(r, size, type);
  }
}

}  // namespace vx::plat::emf
