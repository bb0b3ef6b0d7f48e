// Region handles and the DC operations on regions: filling, framing,
// painting and inverting (regions given in logical units, mapped by the DC)
// and clipping (clip regions kept in device units).
#include <algorithm>
#include <cstring>

#include "platform/gdi/dc_private.h"

namespace vx::plat::gdi {
namespace {

// Region handles wrap a Region in a RegionObj registered through AddObject and found again through
// FindRgn, which every call here uses to check its handles. Region calls build or edit that Region
// in place. DC calls validate their handles, pass the call to the DC's recorder if it has one, and
// then draw. Drawing maps the logical region to device pixels and fills its spans clipped to the
// target. Clipping keeps a device-unit Region in State.Clip, where null means no clipping; each
// change stores a newly allocated Region instead of editing the shared one.
struct RegionObj : GdiObject {
  RegionObj() : GdiObject(ObjKind::Region) {}
  Region Rgn;
};

// Looks the handle up as a Region object; every caller treats a null result as a failed call.
RegionObj* FindRgn(HRGN h) { return FindAs<RegionObj>(h, ObjKind::Region); }

// The returned handle is the value AddObject gives the registered object, cast to HRGN.
HRGN NewRegion(Region r) {
  auto obj = std::make_shared<RegionObj>();
  obj->Rgn = std::move(r);
  return reinterpret_cast<HRGN>(AddObject(std::move(obj)));
}

// The region's complexity, as an int, is the region-type result the calls below return.
int Kind(const Region& r) { return static_cast<int>(r.Complexity()); }

// Equal window and viewport extents mean the mapping is only a translation.
bool IsIdentityScale(const DcState& s) {
  return s.WindowExt.cx == s.ViewportExt.cx && s.WindowExt.cy == s.ViewportExt.cy;
}

// The device pixels of a region given in logical units: every band rectangle
// goes through the mapping (axis flips reorder its corners).
Region ToDeviceRegion(const DcState& s, const Region& logical) {
  // Translation only: shift by viewport origin minus window origin, computed in 64 bits and
  // saturated; e.g. WindowOrg (10,0) and ViewportOrg (0,5) give an offset of (-10,5).
  if (IsIdentityScale(s)) {
    Region r = logical;
    r.Offset(Saturate32(std::int64_t{s.ViewportOrg.x} - s.WindowOrg.x),
             Saturate32(std::int64_t{s.ViewportOrg.y} - s.WindowOrg.y));
    return r;
  }
  // Scaled mapping: each band rectangle is mapped on its own and the region is rebuilt from the
  // results.
  std::vector<TRect> rects = logical.Rects();
  for (TRect& r : rects) r = RectToDevice(s, r);
  return Region::FromRects(rects.data(), rects.size());
}

// The device area of a DC without clipping (its surface, or its device size).
Region WholeDevice(const Dc& dc) {
  // Without a surface, the device size from Desc stands in as the drawable area.
  if (dc.Surf()) return Region::FromRect(dc.DeviceBounds());
  return Region::FromRect(TRect{0, 0, dc.Desc.Width, dc.Desc.Height});
}

// The current clip combined with `region` (device units) by `op`.
int CombineClip(Dc& dc, const Region* region, RegionOp op) {
  // RGN_COPY replaces the clip with a copy of the region, and a null region removes clipping; the
  // other modes need a region and combine with the current clip, or with the whole device when
  // there is none.
  if (op == RegionOp::Copy) {
    dc.State.Clip = region ? std::make_shared<const Region>(*region) : nullptr;
  } else {
    if (!region) return ERROR;
    const Region current = dc.State.Clip ? *dc.State.Clip : WholeDevice(dc);
    dc.State.Clip = std::make_shared<const Region>(Region::Combine(current, *region, op));
  }
  // No clip reports SIMPLEREGION, since the whole device is one rectangle.
  return dc.State.Clip ? Kind(*dc.State.Clip) : SIMPLEREGION;
}

void PaintRegion(Dc& dc, const Region& logical, const Paint& paint, int rop2) {
  const Target t = TargetOf(dc);
  // An invisible target draws nothing; callers have already notified the recorder.
  if (!t.Visible()) return;
  const Region device = ToDeviceRegion(dc.State, logical);
  FillSpans(t, ClipToTarget(t, device.Spans(t.Bounds)), paint, rop2);
}

}  // namespace
}  // namespace vx::plat::gdi

namespace vx::plat {

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region::FromRect(TRect{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->Left, rect->Top, rect->Right, rect->Bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(Region::FromEllipse(TRect{left, top, right, bottom}));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
  return rect ? CreateEllipticRgn(rect->Left, rect->Top, rect->Right, rect->Bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // A count of zero is allowed with null points; a negative count, missing points or an unknown
  // fill mode gives no handle.
  if (count < 0 || (count > 0 && !points) || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  return NewRegion(Region::FromPolygon(points, static_cast<std::size_t>(count), static_cast<FillMode>(fillMode)));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const int* counts, int polygons, int fillMode) {
  if (polygons < 0 || (polygons > 0 && (!points || !counts)) || (fillMode != ALTERNATE && fillMode != WINDING))
    return nullptr;
  // Every per-polygon count is checked before any region is built.
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 0) return nullptr;
  return NewRegion(Region::FromPolyPolygon(points, counts, static_cast<std::size_t>(polygons),
                                           static_cast<FillMode>(fillMode)));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  return NewRegion(Region::FromRoundRect(TRect{left, top, right, bottom}, width, height));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  RegionObj* d = FindRgn(dest);
  RegionObj* a = FindRgn(src1);
  // src2 is looked up only after the mode check, because RGN_COPY never reads it.
  if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // Copy ignores src2, so a null or stale src2 still succeeds here.
  if (mode == RGN_COPY) {
    d->Rgn = a->Rgn;
    return Kind(d->Rgn);
  }
  RegionObj* b = FindRgn(src2);
  if (!b) return ERROR;
  d->Rgn = Region::Combine(a->Rgn, b->Rgn, static_cast<RegionOp>(mode));
  return Kind(d->Rgn);
}

int OffsetRgn(HRGN region, int dx, int dy) {
  RegionObj* r = FindRgn(region);
  if (!r) return ERROR;
  r->Rgn.Offset(dx, dy);
  return Kind(r->Rgn);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  RegionObj* r = FindRgn(region);
  if (!r) return FALSE;
  r->Rgn = Region::FromRect(TRect{left, top, right, bottom});
  return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
  RegionObj* r = FindRgn(region);
  return r && r->Rgn.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  RegionObj* r = FindRgn(region);
  return r && rect && r->Rgn.IntersectsRect(*rect) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box) {
  RegionObj* r = FindRgn(region);
  if (!r || !box) return ERROR;
  *box = r->Rgn.Bounds();
  return Kind(r->Rgn);
}

// With null data, returns the byte size needed: the header plus one RECT per band rectangle, e.g.
// 3 rectangles need sizeof(RGNDATAHEADER) + 3 * sizeof(RECT). A buffer smaller than that gives 0
// and writes nothing.
DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data) {
  RegionObj* r = FindRgn(region);
  if (!r) return 0;
  const std::vector<TRect> rects = r->Rgn.Rects();
  const std::size_t rectBytes = rects.size() * sizeof(RECT);
  const std::size_t needed = sizeof(RGNDATAHEADER) + rectBytes;
  // The result must fit in a DWORD.
  if (needed > UINT32_MAX) return 0;
  if (!data) return static_cast<DWORD>(needed);
  if (count < needed) return 0;
  RGNDATAHEADER header;
  header.nCount = static_cast<DWORD>(rects.size());
  header.nRgnSize = static_cast<DWORD>(rectBytes);
  // An empty region reports an all-zero bounding box.
  header.rcBound = rects.empty() ? RECT{} : r->Rgn.Bounds();
  std::memcpy(data, &header, sizeof header);
  if (!rects.empty()) std::memcpy(reinterpret_cast<char*>(data) + sizeof header, rects.data(), rectBytes);
  return static_cast<DWORD>(needed);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObj* ra = FindRgn(a);
  RegionObj* rb = FindRgn(b);
  if (!ra || !rb) return ERROR;
  return ra->Rgn == rb->Rgn ? TRUE : FALSE;
}

BOOL FillRgn(HDC dcHandle, HRGN region, HBRUSH brush) {
  Dc* dc = FindDc(dcHandle);
  RegionObj* r = FindRgn(region);
  auto* b = FindAs<BrushObj>(brush, ObjKind::Brush);
  if (!dc || !r || !b) return FALSE;
  // The recorder gets the caller's handles before anything is drawn. FillRgn always copies the
  // brush, while PaintRgn uses the DC's brush and ROP2.
  if (dc->Recorder) dc->Recorder->FillRgn(region, brush);
  PaintRegion(*dc, r->Rgn, BrushPaint(dc->State, *b), R2_COPYPEN);
  return TRUE;
}

BOOL FrameRgn(HDC dcHandle, HRGN region, HBRUSH brush, int width, int height) {
  Dc* dc = FindDc(dcHandle);
  RegionObj* r = FindRgn(region);
  auto* b = FindAs<BrushObj>(brush, ObjKind::Brush);
  if (!dc || !r || !b) return FALSE;
  if (dc->Recorder) dc->Recorder->FrameRgn(region, brush, width, height);
  const Target t = TargetOf(*dc);
  // Still succeeds when nothing can be drawn, because the call was recorded.
  if (!t.Visible()) return TRUE;
  const Region device = ToDeviceRegion(dc->State, r->Rgn);
  // The frame's width and height are logical lengths, at least one pixel.
  const int w = static_cast<int>(std::clamp<std::int64_t>(LengthToDeviceX(dc->State, width), 1, 1 << 20));
  const int h = static_cast<int>(std::clamp<std::int64_t>(LengthToDeviceY(dc->State, height), 1, 1 << 20));
  FillSpans(t, ClipToTarget(t, device.FrameSpans(w, h, t.Bounds)), BrushPaint(dc->State, *b), R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC dcHandle, HRGN region) {
  Dc* dc = FindDc(dcHandle);
  RegionObj* r = FindRgn(region);
  if (!dc || !r) return FALSE;
  if (dc->Recorder) dc->Recorder->PaintRgn(region);
  PaintRegion(*dc, r->Rgn, BrushPaint(dc->State, dc->State.BrushRef()), dc->State.Rop2);
  return TRUE;
}

BOOL InvertRgn(HDC dcHandle, HRGN region) {
  Dc* dc = FindDc(dcHandle);
  RegionObj* r = FindRgn(region);
  if (!dc || !r) return FALSE;
  if (dc->Recorder) dc->Recorder->InvertRgn(region);
  // R2_NOT inverts the destination, so the solid colour is never seen.
  PaintRegion(*dc, r->Rgn, SolidPaint(0), R2_NOT);
  return TRUE;
}

// Replacing the clip is ExtSelectClipRgn with RGN_COPY.
int SelectClipRgn(HDC dcHandle, HRGN region) { return ExtSelectClipRgn(dcHandle, region, RGN_COPY); }

int ExtSelectClipRgn(HDC dcHandle, HRGN region, int mode) {
  Dc* dc = FindDc(dcHandle);
  if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // A null region is valid only with RGN_COPY, where it clears clipping; a non-null handle that is
  // not found is an error.
  RegionObj* r = region ? FindRgn(region) : nullptr;
  if (region && !r) return ERROR;
  if (!r && mode != RGN_COPY) return ERROR;
  // The recorder sees only calls that passed validation.
  if (dc->Recorder) dc->Recorder->ExtSelectClipRgn(region, mode);
  return CombineClip(*dc, r ? &r->Rgn : nullptr, static_cast<RegionOp>(mode));
}

int IntersectClipRect(HDC dcHandle, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(dcHandle);
  if (!dc) return ERROR;
  if (dc->Recorder) dc->Recorder->IntersectClipRect(left, top, right, bottom);
  // The rectangle is mapped to device units because the clip is kept in device units.
  const Region r = Region::FromRect(RectToDevice(dc->State, TRect{left, top, right, bottom}));
  return CombineClip(*dc, &r, RegionOp::And);
}

int ExcludeClipRect(HDC dcHandle, int left, int top, int right, int bottom) {
  Dc* dc = FindDc(dcHandle);
  if (!dc) return ERROR;
  if (dc->Recorder) dc->Recorder->ExcludeClipRect(left, top, right, bottom);
  const Region r = Region::FromRect(RectToDevice(dc->State, TRect{left, top, right, bottom}));
  // Diff removes the rectangle from the current clip, or from the whole device when there is no
  // clip.
  return CombineClip(*dc, &r, RegionOp::Diff);
}

int OffsetClipRgn(HDC dcHandle, int dx, int dy) {
  Dc* dc = FindDc(dcHandle);
  if (!dc) return ERROR;
  if (dc->Recorder) dc->Recorder->OffsetClipRgn(dx, dy);
  // Without a clip there is nothing to move.
  if (!dc->State.Clip) return SIMPLEREGION;
  Region moved = *dc->State.Clip;
  // dx and dy are logical lengths scaled by the viewport-to-window extent ratio with rounding;
  // e.g. dx 10 with ViewportExt.cx 2 and WindowExt.cx 1 moves the clip 20 pixels.
  moved.Offset(Saturate32(MulDivRound(dx, dc->State.ViewportExt.cx, dc->State.WindowExt.cx)),
               Saturate32(MulDivRound(dy, dc->State.ViewportExt.cy, dc->State.WindowExt.cy)));
  dc->State.Clip = std::make_shared<const Region>(std::move(moved));
  return Kind(*dc->State.Clip);
}

int GetClipBox(HDC dcHandle, RECT* rect) {
  Dc* dc = FindDc(dcHandle);
  if (!dc || !rect) return ERROR;
  // The visible area is the device area intersected with the clip, if there is one.
  Region visible = WholeDevice(*dc);
  if (dc->State.Clip) visible = Region::Combine(visible, *dc->State.Clip, RegionOp::And);
  const TRect box = visible.Bounds();
  // The logical images of the device box's top-left and bottom-right corners:
  // with a flipped axis the logical Top lies below Bottom, as callers expect.
  const TPoint a = ToLogical(dc->State, box.Left, box.Top);
  const TPoint b = ToLogical(dc->State, box.Right, box.Bottom);
  *rect = TRect{a.x, a.y, b.x, b.y};
  return Kind(visible);
}

int GetClipRgn(HDC dcHandle, HRGN region) {
  Dc* dc = FindDc(dcHandle);
  RegionObj* r = FindRgn(region);
  if (!dc || !r) return -1;
  // With no clip, returns 0 and leaves the region unchanged; otherwise copies the clip in device
  // units, unmapped, and returns 1.
  if (!dc->State.Clip) return 0;
  r->Rgn = *dc->State.Clip;
  return 1;
}

BOOL PtVisible(HDC dcHandle, int x, int y) {
  Dc* dc = FindDc(dcHandle);
  if (!dc) return FALSE;
  const DPoint d = ToDevice(dc->State, TPoint{x, y});
  // A point that maps outside the Int32 range cannot lie on the device.
  if (d.x < INT32_MIN || d.x > INT32_MAX || d.y < INT32_MIN || d.y > INT32_MAX) return FALSE;
  const auto px = static_cast<std::int32_t>(d.x), py = static_cast<std::int32_t>(d.y);
  if (!WholeDevice(*dc).Contains(px, py)) return FALSE;
  // The point must lie on the device and, when there is a clip, inside it.
  return !dc->State.Clip || dc->State.Clip->Contains(px, py) ? TRUE : FALSE;
}

BOOL RectVisible(HDC dcHandle, const RECT* rect) {
  Dc* dc = FindDc(dcHandle);
  if (!dc || !rect) return FALSE;
  Region visible = WholeDevice(*dc);
  if (dc->State.Clip) visible = Region::Combine(visible, *dc->State.Clip, RegionOp::And);
  // The logical rectangle is mapped to device units before the test.
  return visible.IntersectsRect(RectToDevice(dc->State, *rect)) ? TRUE : FALSE;
}

}  // namespace vx::plat
