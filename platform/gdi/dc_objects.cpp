// Drawing objects behind handles: the handle table (stale handles are
// recognised by a generation count), stock objects, creation, selection,
// deletion and description of pens, brushes, fonts and bitmaps.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dc_private.h"

namespace vx::plat::gdi {
namespace {

// Handle value = ((generation << 28) | (index + 1)) << 4: never null, never a
// small integer, and a freed slot's old handles stop matching at once.
constexpr int kIndexBits = 28;
// This masks the 28-bit index field that sits below the generation in a handle.
constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kIndexBits) - 1;

// A slot's generation is the one current handles must carry. It starts at 1 and is bumped each
// time the slot is freed.
struct Slot {
  std::shared_ptr<GdiObject> Object;
  std::uint32_t Generation = 1;
};

// Free is a stack of reusable slot indices, so the most recently freed slot is reused first.
// LiveNonStock counts registered objects that are not stock.
struct HandleTable {
  std::vector<Slot> Slots;
  std::vector<std::uint32_t> Free;
  std::size_t LiveNonStock = 0;
  // The live DCs, kept apart so that deleting an object tells their
  // recorders without walking every slot (there are few DCs, many objects).
  std::vector<Dc*> Dcs;
};

// A function-local static, created on first use.
HandleTable& Table() {
  static HandleTable table;
  return table;
}

// Rejects null, values with any of the low four bits set, and an index field of 0. The range and
// generation are checked by callers. For example, index 0 with generation 1 is ((1 << 28) | 1) <<
// 4, which decodes back to index 0 and generation 1.
bool DecodeHandle(const void* handle, std::size_t& index, std::uint32_t& generation) {
  const auto v = reinterpret_cast<std::uintptr_t>(handle);
  if (v == 0 || (v & 0xF) != 0) return false;
  const std::uintptr_t body = v >> 4;
  const std::uintptr_t idx = body & kIndexMask;
  if (idx == 0) return false;
  index = idx - 1;
  generation = static_cast<std::uint32_t>(body >> kIndexBits);
  return true;
}

// Converts a shared_ptr to a derived object into shared_ptr<GdiObject> for AddObject.
template <class T>
std::uintptr_t Register(std::shared_ptr<T> object) {
  return AddObject(std::move(object));
}

HGDIOBJ AsHandle(std::uintptr_t v) { return reinterpret_cast<HGDIOBJ>(v); }

}  // namespace

// Stores the object, writes its new handle into object->Handle, and returns that handle. DC
// objects are also added to Dcs. A return of 0 means the table is full, and the creators turn it
// into a null handle.
std::uintptr_t AddObject(std::shared_ptr<GdiObject> object) {
  HandleTable& t = Table();
  std::uint32_t index;
  if (!t.Free.empty()) {
    index = t.Free.back();
    t.Free.pop_back();
  } else {
    // This limit keeps index + 1 within the 28-bit field and never all ones.
    if (t.Slots.size() >= kIndexMask - 1) return 0;  // table full: creation fails
    index = static_cast<std::uint32_t>(t.Slots.size());
    t.Slots.emplace_back();
  }
  Slot& slot = t.Slots[index];
  // Generations wrap within 32 bits; the handle keeps 28 index bits below them.
  const std::uintptr_t value = ((std::uintptr_t{slot.Generation} << kIndexBits) | (index + 1)) << 4;
  object->Handle = value;
  if (!object->Stock) ++t.LiveNonStock;
  if (object->Kind == ObjKind::Dc) t.Dcs.push_back(static_cast<Dc*>(object.get()));
  slot.Object = std::move(object);
  return value;
}

// The result is a raw pointer owned by the slot. It stays valid only until RemoveObject frees the
// slot, unless someone holds a shared_ptr from FindShared.
GdiObject* FindObject(const void* handle) {
  std::size_t index;
  std::uint32_t generation;
  if (!DecodeHandle(handle, index, generation)) return nullptr;
  HandleTable& t = Table();
  if (index >= t.Slots.size()) return nullptr;
  Slot& slot = t.Slots[index];
  if (!slot.Object || slot.Generation != generation) return nullptr;
  return slot.Object.get();
}

// Decoding again cannot fail here, because FindObject already validated the handle.
std::shared_ptr<GdiObject> FindShared(const void* handle) {
  GdiObject* o = FindObject(handle);
  if (!o) return nullptr;
  std::size_t index = 0;
  std::uint32_t generation = 0;
  DecodeHandle(handle, index, generation);
  return Table().Slots[index].Object;
}

// Only the object currently occupying its slot is removed, so a stale or foreign pointer is
// ignored. The object is destroyed when keep goes out of scope, after the generation and free list
// are updated.
void RemoveObject(GdiObject* object) {
  std::size_t index;
  std::uint32_t generation;
  if (!object || !DecodeHandle(reinterpret_cast<const void*>(object->Handle), index, generation)) return;
  HandleTable& t = Table();
  if (index >= t.Slots.size() || t.Slots[index].Object.get() != object) return;
  Slot& slot = t.Slots[index];
  if (!object->Stock) --t.LiveNonStock;
  if (object->Kind == ObjKind::Dc) std::erase(t.Dcs, static_cast<Dc*>(object));
  object->Handle = 0;
  auto keep = std::move(slot.Object);  // freed after the slot is consistent again
  slot.Object.reset();
  // Generations wrap within 28 bits and skip 0. For example, 0xFFFFFFF becomes 0 and then 1.
  slot.Generation = (slot.Generation + 1) & 0xFFFFFFFu;
  if (slot.Generation == 0) slot.Generation = 1;
  t.Free.push_back(static_cast<std::uint32_t>(index));
}

const std::vector<Dc*>& LiveDcs() { return Table().Dcs; }

Dc* FindDc(HDC dc) { return FindAs<Dc>(dc, ObjKind::Dc); }

// The new object is counted before the old one is uncounted, so reselecting the same object leaves
// its count unchanged. The Selected value holds a shared_ptr, which keeps a selected object alive.
// DeleteObject refuses objects whose SelectCount is above zero.
void Reselect(Selected& slot, Selected next) {
  if (next.Object) ++next.Object->SelectCount;
  if (slot.Object) --slot.Object->SelectCount;
  slot = std::move(next);
}

namespace {

// A negative width is stored as 0.
std::shared_ptr<PenObj> MakePen(UINT style, std::int32_t width, COLORREF color) {
  auto pen = std::make_shared<PenObj>();
  pen->Style = style;
  pen->Width = width < 0 ? 0 : width;
  pen->Color = CleanColor(color);
  return pen;
}

std::shared_ptr<BrushObj> MakeBrush(UINT style, COLORREF color, int hatch) {
  auto brush = std::make_shared<BrushObj>();
  brush->Style = style;
  brush->Color = CleanColor(color);
  brush->Hatch = hatch;
  return brush;
}

std::shared_ptr<FontObj> MakeFont(std::int32_t height, std::int32_t weight, BYTE pitch, std::u16string_view face) {
  auto font = std::make_shared<FontObj>();
  font->Log.lfHeight = height;
  font->Log.lfWeight = weight;
  font->Log.lfPitchAndFamily = pitch;
  // At most LF_FACESIZE - 1 code units are copied. The rest of lfFaceName is left as the FontObj
  // was constructed.
  std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), font->Log.lfFaceName);
  return font;
}

// Indexes with no case here return nullptr, and StockObject then returns a null handle. Indexes
// that share a description still get separate objects.
std::shared_ptr<GdiObject> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return MakeBrush(BS_SOLID, 0xFFFFFF, 0);
    case LTGRAY_BRUSH: return MakeBrush(BS_SOLID, 0xC0C0C0, 0);
    case GRAY_BRUSH: return MakeBrush(BS_SOLID, 0x808080, 0);
    case DKGRAY_BRUSH: return MakeBrush(BS_SOLID, 0x404040, 0);
    case BLACK_BRUSH: return MakeBrush(BS_SOLID, 0, 0);
    case NULL_BRUSH: return MakeBrush(BS_NULL, 0, 0);
    case WHITE_PEN: return MakePen(PS_SOLID, 0, 0xFFFFFF);
    case BLACK_PEN: return MakePen(PS_SOLID, 0, 0);
    case NULL_PEN: return MakePen(PS_NULL, 0, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return MakeFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, u"Courier New");
    case ANSI_VAR_FONT: return MakeFont(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, u"MS Sans Serif");
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return MakeFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, u"System");
    case DEFAULT_GUI_FONT: return MakeFont(-11, FW_NORMAL, DEFAULT_PITCH, u"Tahoma");
    default: return nullptr;
  }
}

}  // namespace

// Each index's object is created on first request and its handle cached. It is created again if
// the cached handle no longer resolves. Stock is set before AddObject, so stock objects are never
// counted in LiveNonStock.
HGDIOBJ StockObject(int index) {
  static std::uintptr_t handles[DEFAULT_GUI_FONT + 1] = {};
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  if (handles[index] == 0 || !FindObject(AsHandle(handles[index]))) {
    auto object = MakeStock(index);
    if (!object) return nullptr;
    object->Stock = true;
    handles[index] = AddObject(std::move(object));
  }
  return AsHandle(handles[index]);
}

// A single 1x1 stock bitmap is created lazily in the same way as the other stock objects.
HGDIOBJ StockBitmap() {
  static std::uintptr_t handle = 0;
  if (handle == 0 || !FindObject(AsHandle(handle))) {
    auto bitmap = std::make_shared<BitmapObj>();
    bitmap->Surf = Surface::Make(1, 1, 1, 0x00FFFFFF);
    bitmap->Stock = true;
    handle = AddObject(std::move(bitmap));
  }
  return AsHandle(handle);
}

}  // namespace vx::plat::gdi

namespace vx::plat {

using namespace gdi;

// Maps a pen mode index 0..15 to the ROP2 code in the order listed. Any other value falls back to
// R2_COPYPEN.
int PenModeToROP2(int mode) {
  // pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot,
  // pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask,
  // pmNotMask, pmXor, pmNotXor
  static constexpr int kRop2[16] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                    R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                    R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                    R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  return mode >= 0 && mode < 16 ? kRop2[mode] : R2_COPYPEN;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // Plain styles only; caps, joins and user styles need ExtCreatePen.
  if (style < 0 || style > static_cast<int>(PS_ALTERNATE) || style == static_cast<int>(PS_USERSTYLE)) return nullptr;
  const UINT s = static_cast<UINT>(style);
  return static_cast<HPEN>(AsHandle(Register(MakePen(s, width, color))));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  // Only lopnWidth.x is used as the width.
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// The full style is stored, including the type bits, and only the base style is range-checked.
// Widths above the Int32 maximum are refused. The Extended flag makes GetObject report an
// EXTLOGPEN and GetObjectType report OBJ_EXTPEN.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush) return nullptr;
  const UINT base = style & PS_STYLE_MASK;
  if (base > PS_ALTERNATE) return nullptr;
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // Cosmetic extended pens are one pixel wide; user styles are drawn solid.
  if (!geometric && width != 1) return nullptr;
  if (width > 0x7FFFFFFFu) return nullptr;
  auto pen = MakePen(style, static_cast<std::int32_t>(width), brush->lbColor);
  pen->Extended = true;
  pen->BrushStyle = brush->lbStyle;
  pen->BrushHatch = brush->lbHatch;
  // A null brush replaces only the base style with PS_NULL and keeps the type and other flag bits.
  if (brush->lbStyle == BS_NULL) pen->Style = (style & ~PS_STYLE_MASK) | PS_NULL;
  (void)styleCount;
  (void)styles;
  return static_cast<HPEN>(AsHandle(Register(std::move(pen))));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return static_cast<HBRUSH>(AsHandle(Register(MakeBrush(BS_SOLID, color, 0))));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // Hatch styles outside HS_HORIZONTAL..HS_DIAGCROSS are refused.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  return static_cast<HBRUSH>(AsHandle(Register(MakeBrush(BS_HATCHED, color, hatch))));
}

// The bitmap must resolve and have a surface. The brush keeps its own Clone of the surface plus
// the bitmap handle, which GetObject returns in lbHatch.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto* b = FindAs<BitmapObj>(bitmap, ObjKind::Bitmap);
  if (!b || !b->Surf) return nullptr;
  auto brush = MakeBrush(BS_PATTERN, 0, 0);
  brush->Pattern = b->Surf->Clone();
  brush->PatternHandle = reinterpret_cast<std::uintptr_t>(bitmap);
  return static_cast<HBRUSH>(AsHandle(Register(std::move(brush))));
}

// For BS_PATTERN, lbHatch carries the bitmap handle. Styles not listed return null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(AsHandle(Register(MakeBrush(BS_NULL, brush->lbColor, 0))));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
  }
}

// The whole LOGFONTW is copied, and then the last face-name element is forced to 0.
HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  auto f = std::make_shared<FontObj>();
  f->Log = *font;
  f->Log.lfFaceName[LF_FACESIZE - 1] = 0;  // a full name without terminator is cut, not overrun
  return static_cast<HFONT>(AsHandle(Register(std::move(f))));
}

// Flag arguments collapse to 0 or 1, and the other DWORD arguments are truncated to a BYTE.
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const WCHAR* faceName) {
  LOGFONTW lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strikeOut ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName)
    for (int i = 0; i < LF_FACESIZE - 1 && faceName[i]; ++i) lf.lfFaceName[i] = faceName[i];
  return CreateFontIndirectW(&lf);
}

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

namespace {

// A DC without a surface cannot take a bitmap. A non-stock bitmap may be selected into only one DC
// at a time, while a stock bitmap may be selected into many. The old bitmap's owner link is
// cleared before the new one is set, so reselecting the same bitmap keeps its link.
HGDIOBJ SelectBitmap(Dc& dc, HGDIOBJ handle, BitmapObj& bitmap) {
  if (dc.Desc.Surface == SurfaceKind::None) return nullptr;
  if (!bitmap.Stock && bitmap.SelectedIn && bitmap.SelectedIn != &dc) return nullptr;
  if (dc.Recorder) dc.Recorder->SelectObject(handle);
  HGDIOBJ previous = dc.Bitmap.Handle;
  if (auto* old = dc.Bitmap.Object ? static_cast<BitmapObj*>(dc.Bitmap.Object.get()) : nullptr) old->SelectedIn = nullptr;
  Reselect(dc.Bitmap, Selected{handle, FindShared(handle)});
  if (!bitmap.Stock) bitmap.SelectedIn = &dc;
  return previous;
}

}  // namespace

// Pens, brushes and fonts swap into their state slot and return the previous handle. Bitmaps go to
// SelectBitmap. Regions go to SelectClipRgn and return the region kind encoded as a handle value,
// or HGDI_ERROR. DC objects cannot be selected.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ object) {
  Dc* dc = FindDc(dcHandle);
  GdiObject* o = FindObject(object);
  if (!dc || !o) return nullptr;
  Selected* slot = nullptr;
  switch (o->Kind) {
    case ObjKind::Pen: slot = &dc->State.Pen; break;
    case ObjKind::Brush: slot = &dc->State.Brush; break;
    case ObjKind::Font: slot = &dc->State.Font; break;
    case ObjKind::Bitmap: return SelectBitmap(*dc, object, static_cast<BitmapObj&>(*o));
    case ObjKind::Region: {
      const int kind = SelectClipRgn(dcHandle, static_cast<HRGN>(object));
      return kind == ERROR ? HGDI_ERROR() : reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(kind));
    }
    case ObjKind::Dc: return nullptr;
  }
  if (dc->Recorder) dc->Recorder->SelectObject(object);
  HGDIOBJ previous = slot->Handle;
  Reselect(*slot, Selected{object, FindShared(object)});
  return previous;
}

// Stock objects report success but are never removed. An object still selected anywhere is
// refused. Every DC's recorder is told before the object is removed, while its handle still
// resolves. DCs are not deleted here.
BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = FindObject(object);
  if (!o || o->Kind == ObjKind::Dc) return FALSE;
  if (o->Stock) return TRUE;
  if (o->SelectCount > 0) return FALSE;
  const std::vector<Dc*>& dcs = LiveDcs();
  for (std::size_t i = 0; i < dcs.size(); ++i)  // by index: stays valid even if a recorder makes a DC
    if (dcs[i]->Recorder) dcs[i]->Recorder->DeleteObject(object);
  RemoveObject(o);
  return TRUE;
}

namespace {

// A null buffer returns the size needed. A nonpositive size returns 0. Otherwise it copies the
// smaller of the two sizes and returns the count copied, so a short buffer receives a truncated
// structure.
int CopyOut(const void* source, int needed, int size, void* buffer) {
  if (!buffer) return needed;
  if (size <= 0) return 0;
  const int n = std::min(size, needed);
  std::memcpy(buffer, source, static_cast<std::size_t>(n));
  return n;
}

BITMAP DescribeBitmap(const BitmapObj& b) {
  BITMAP bm;
  const Surface& s = *b.Surf;
  bm.bmWidth = s.Width;
  bm.bmHeight = s.Height;
  bm.bmBitsPixel = static_cast<WORD>(s.BitsPerPixel);
  // Monochrome rows are padded to 16-bit words, so width 17 gives (17 + 15) / 16 = 2 words = 4
  // bytes. Every other surface reports 4 bytes per pixel.
  bm.bmWidthBytes = s.IsMono() ? ((s.Width + 15) / 16) * 2 : s.Width * 4;
  bm.bmPlanes = 1;
  // Bits are exposed only for DIB sections.
  bm.bmBits = b.DibSection ? static_cast<void*>(b.Surf->Store.data()) : nullptr;
  return bm;
}

}  // namespace

// Fills the description that matches the object's kind. Unknown handles, regions and DCs return 0.
int GetObject(HGDIOBJ object, int size, void* buffer) {
  GdiObject* o = FindObject(object);
  if (!o) return 0;
  switch (o->Kind) {
    case ObjKind::Pen: {
      auto& p = static_cast<PenObj&>(*o);
      if (p.Extended) {
        EXTLOGPEN e;
        e.elpPenStyle = p.Style;
        e.elpWidth = static_cast<DWORD>(p.Width);
        e.elpBrushStyle = p.BrushStyle;
        e.elpColor = p.Color;
        e.elpHatch = p.BrushHatch;
        return CopyOut(&e, static_cast<int>(sizeof e), size, buffer);
      }
      LOGPEN lp;
      lp.lopnStyle = p.Style;
      lp.lopnWidth = TPoint{p.Width, 0};
      lp.lopnColor = p.Color;
      return CopyOut(&lp, static_cast<int>(sizeof lp), size, buffer);
    }
    case ObjKind::Brush: {
      auto& b = static_cast<BrushObj&>(*o);
      LOGBRUSH lb;
      lb.lbStyle = b.Style;
      lb.lbColor = b.Color;
      // Pattern brushes report the bitmap handle they were created from instead of a hatch index.
      lb.lbHatch = b.Style == BS_PATTERN ? b.PatternHandle : static_cast<std::uintptr_t>(b.Hatch);
      return CopyOut(&lb, static_cast<int>(sizeof lb), size, buffer);
    }
    case ObjKind::Font:
      return CopyOut(&static_cast<FontObj&>(*o).Log, static_cast<int>(sizeof(LOGFONTW)), size, buffer);
    case ObjKind::Bitmap: {
      const BITMAP bm = DescribeBitmap(static_cast<BitmapObj&>(*o));
      return CopyOut(&bm, static_cast<int>(sizeof bm), size, buffer);
    }
    case ObjKind::Region:
    case ObjKind::Dc: return 0;
  }
  return 0;
}

UINT GetObjectType(HGDIOBJ object) {
  GdiObject* o = FindObject(object);
  if (!o) return 0;
  switch (o->Kind) {
    case ObjKind::Pen: return static_cast<PenObj&>(*o).Extended ? OBJ_EXTPEN : OBJ_PEN;
    case ObjKind::Brush: return OBJ_BRUSH;
    case ObjKind::Font: return OBJ_FONT;
    case ObjKind::Bitmap: return OBJ_BITMAP;
    case ObjKind::Region: return OBJ_REGION;
    // A DC reports the type stored in its own ObjectType field.
    case ObjKind::Dc: return static_cast<Dc&>(*o).ObjectType;
  }
  return 0;
}

// OBJ_PEN and OBJ_EXTPEN both return the one pen slot. Unknown types return null.
HGDIOBJ GetCurrentObject(HDC dcHandle, UINT type) {
  Dc* dc = FindDc(dcHandle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->State.Pen.Handle;
    case OBJ_BRUSH: return dc->State.Brush.Handle;
    case OBJ_FONT: return dc->State.Font.Handle;
    case OBJ_BITMAP: return dc->Bitmap.Handle;
    default: return nullptr;
  }
}

// Counts every registered non-stock object, including DC objects added through AddObject.
std::size_t GdiObjectCount() { return Table().LiveNonStock; }

}  // namespace vx::plat
