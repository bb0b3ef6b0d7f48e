// Layout checks of single records, region data and bitmap sizes.
#include "platform/emf/emf_records_private.h"

#include <algorithm>
#include <cstring>

namespace vx::plat::emf {
namespace {

// Checks that a span of `length` bytes from `offset` lies within `size` bytes. It subtracts only
// after checking `offset <= size`, so a large offset cannot wrap round. For example, offset 10
// with length 5 in 12 bytes fails because 5 > 12 - 10.
bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Reads a 32-bit field at a byte offset with no bounds check, so each caller first confirms the
// record is long enough to hold that field.
std::uint32_t U32At(const std::uint8_t* record, std::size_t offset) { return LoadRecord<std::uint32_t>(record + offset); }

// Index 0 is never accepted once a table size is known; with `handles` 4 only 1, 2 and 3 pass.
bool ObjectIndexOk(std::uint32_t ih, std::uint32_t handles) {
  if (handles == 0) return true;  // no table size known: playback checks against its own table
  return ih >= 1 && ih < handles;
}

// Stock object indices pass whatever the table size, so records may select or delete stock objects
// by index.
bool SelectIndexOk(std::uint32_t ih, std::uint32_t handles) {
  return IsStockIndex(ih) || ObjectIndexOk(ih, handles);
}

// Records of points: bounds, count, then `count` points of `pointSize` bytes.
const char* CheckPoints(const std::uint8_t* r, std::size_t size, std::uint64_t pointSize) {
  // The point count sits at offset 24, after the 8-byte type and size and the 16-byte bounds. The
  // product is taken in 64 bits, so a huge count cannot wrap past the size test. With 16 bytes
  // after the fixed part and 8-byte points, a count of 2 passes and 3 fails.
  if (size < kEmrPolylineFixed) return "is too short for its point count";
  const std::uint64_t count = U32At(r, 24);
  if (count * pointSize > size - kEmrPolylineFixed) return "holds fewer points than its count";
  return nullptr;
}

// Poly-polygons: bounds, polygon count, point count, counts, points.
const char* CheckPolyPoints(const std::uint8_t* r, std::size_t size, std::uint64_t pointSize) {
  // The polygon count is at 24 and the point count at 28. The per-polygon counts follow the fixed
  // part, then the points, and both must fit before any count is read.
  if (size < kEmrPolyPolylineFixed) return "is too short for its counts";
  const std::uint64_t polys = U32At(r, 24);
  const std::uint64_t points = U32At(r, 28);
  if (polys * 4 + points * pointSize > size - kEmrPolyPolylineFixed) return "holds fewer points than its counts";
  std::uint64_t sum = 0;
  // These reads stay inside the record because the check above already ensured that `polys * 4`
  // bytes follow the fixed part.
  for (std::uint64_t i = 0; i < polys; ++i) sum += U32At(r, kEmrPolyPolylineFixed + 4 * i);
  if (sum != points) return "has polygon counts that disagree with its point count";
  return nullptr;
}

// `cb` is the length of the region data that starts at `fixed`. A zero length is accepted as an
// empty region without parsing a header.
const char* CheckRegion(const std::uint8_t* r, std::size_t size, std::size_t fixed, std::size_t cbOffset) {
  if (size < fixed) return "is too short for its region";
  const std::uint32_t cb = U32At(r, cbOffset);
  if (cb > size - fixed) return "has region data running past its end";
  if (cb != 0 && !RegionDataFits(r + fixed, cb)) return "has malformed region data";
  return nullptr;
}

// All offsets are from the record start: the character count is at 44, the string offset at 48,
// the options at 52 and the advances offset at 72. An offset below 8 would overlap the type and
// size fields, so it is refused.
const char* CheckText(const std::uint8_t* r, std::size_t size, std::uint64_t charSize) {
  if (size < kEmrExtTextOutFixed) return "is too short for a text record";
  const std::uint64_t chars = U32At(r, 44);
  const std::uint64_t offString = U32At(r, 48);
  const std::uint32_t options = U32At(r, 52);
  const std::uint64_t offDx = U32At(r, 72);
  // Without characters, neither the string offset nor the advances offset is read by the player,
  // so neither is checked.
  if (chars == 0) return nullptr;
  if (!Fits(offString, chars * charSize, size) || offString < 8) return "has its string outside the record";
  // With ETO_PDY each character has an x and a y advance. For 3 characters that is 3 * 4 * 2 = 24
  // bytes instead of 12.
  const std::uint64_t dxSize = chars * 4 * ((options & ETO_PDY) ? 2 : 1);
  if (offDx != 0 && (!Fits(offDx, dxSize, size) || offDx < 8)) return "has its advances outside the record";
  return nullptr;
}

// The character count is at 16 and the options at 20. The clip rectangle and the characters follow
// the fixed part, and their sizes depend on two option flags.
const char* CheckSmallText(const std::uint8_t* r, std::size_t size) {
  if (size < kEmrSmallTextOutFixed) return "is too short for a text record";
  const std::uint64_t chars = U32At(r, 16);
  const std::uint32_t options = U32At(r, 20);
  const std::uint64_t rect = (options & ETO_NO_RECT) ? 0 : 16;
  const std::uint64_t charSize = (options & ETO_SMALL_CHARS) ? 1 : 2;
  // For 5 two-byte characters with a rectangle, 16 + 10 = 26 bytes must follow the fixed part.
  if (rect + chars * charSize > size - kEmrSmallTextOutFixed) return "has its string outside the record";
  return nullptr;
}

// `offBmiAt` names four consecutive 32-bit fields: the info offset, the info size, the bits offset
// and the bits size. `wholeImage` false skips the check that the bits cover every scan line.
const char* CheckDib(const std::uint8_t* r, std::size_t size, std::size_t fixed, std::size_t offBmiAt,
                     bool wholeImage = true) {
  if (size < fixed) return "is too short for a bitmap record";
  if (!DibFits(r, size, U32At(r, offBmiAt), U32At(r, offBmiAt + 4), U32At(r, offBmiAt + 8), U32At(r, offBmiAt + 12),
               wholeImage))
    return "has a bitmap that does not fit the record";
  return nullptr;
}

const char* MinSize(std::size_t size, std::size_t min) {
  return size < min ? "is shorter than its fixed fields" : nullptr;
}

}  // namespace

// Gives the size of record types whose layout has nothing of variable length: 8 for a bare type
// and size, 12 for one extra 32-bit field, 16 for two. Zero marks every other type, meaning no
// fixed size is known.
std::size_t FixedRecordSize(std::uint32_t type) {
  switch (type) {
    case EMR_SAVEDC:
    case EMR_REALIZEPALETTE:
    case EMR_BEGINPATH:
    case EMR_ENDPATH:
    case EMR_CLOSEFIGURE:
    case EMR_ABORTPATH: return 8;
    case EMR_SETMAPMODE:
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_RESTOREDC:
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_SETARCDIRECTION:
    case EMR_SETMITERLIMIT: return 12;
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SETBRUSHORGEX:
    case EMR_MOVETOEX:
    case EMR_LINETO: return 16;
    default: return 0;
  }
}

// Returns nullptr when the record is acceptable, otherwise a phrase starting with a verb that
// describes what is wrong. `handles` is the object table size, or 0 when it is unknown.
const char* CheckRecordLayout(const std::uint8_t* r, std::size_t size, std::uint32_t handles) {
  // Every record starts with its 32-bit type and 32-bit size and is padded to 4 bytes, which is
  // why 8 is the minimum.
  if (size < 8 || size % 4 != 0) return "has a size that is not a multiple of 4 of at least 8 bytes";
  const std::uint32_t type = U32At(r, 0);
  switch (type) {
    case EMR_HEADER: return MinSize(size, kEmfHeaderBaseSize);
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    // Points are 8 bytes here (two 32-bit coordinates) and 4 bytes in the 16-bit variants below.
    case EMR_POLYLINETO: return CheckPoints(r, size, 8);
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: return CheckPoints(r, size, 4);
    // Each drawn point also carries a one-byte type, so the per-point size is 8 + 1, or 4 + 1 for
    // the 16-bit form.
    case EMR_POLYDRAW: return CheckPoints(r, size, 9);
    case EMR_POLYDRAW16: return CheckPoints(r, size, 5);
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON: return CheckPolyPoints(r, size, 8);
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: return CheckPolyPoints(r, size, 4);
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SETBRUSHORGEX:
    case EMR_OFFSETCLIPRGN:
    case EMR_MOVETOEX:
    case EMR_LINETO: return MinSize(size, 16);
    case EMR_EOF: {
      if (size < sizeof(EMREOF)) return "is shorter than its fixed fields";
      // The palette entry count is at 8 and the entries' offset at 12, with each entry 4 bytes.
      const std::uint64_t entries = U32At(r, 8);
      if (entries != 0 && !Fits(U32At(r, 12), entries * 4, size)) return "has palette entries outside the record";
      return nullptr;
    }
    case EMR_SETPIXELV: return MinSize(size, sizeof(EMRSETPIXELV));
    case EMR_SETMAPPERFLAGS:
    case EMR_SETMAPMODE:
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_RESTOREDC:
    case EMR_SETARCDIRECTION:
    case EMR_SETMITERLIMIT:
    case EMR_SELECTPALETTE:
    case EMR_SELECTCLIPPATH:
    case EMR_SETICMMODE:
    case EMR_SETLAYOUT: return MinSize(size, 12);
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT:
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
    case EMR_EXTFLOODFILL: return MinSize(size, 24);
    case EMR_ANGLEARC: return MinSize(size, 28);
    case EMR_ROUNDRECT: return MinSize(size, sizeof(EMRROUNDRECT));
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: return MinSize(size, sizeof(EMRARC));
    case EMR_SETWORLDTRANSFORM: return MinSize(size, sizeof(EMRSETWORLDTRANSFORM));
    case EMR_MODIFYWORLDTRANSFORM: return MinSize(size, sizeof(EMRMODIFYWORLDTRANSFORM));
    // The same index rule serves both selection and deletion, so deleting a stock index passes
    // here.
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
      if (size < 12) return "is shorter than its fixed fields";
      return SelectIndexOk(U32At(r, 8), handles) ? nullptr : "names an object outside the object table";
    case EMR_CREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
      if (size < (type == EMR_CREATEPEN ? sizeof(EMRCREATEPEN) : sizeof(EMRCREATEBRUSHINDIRECT)))
        return "is shorter than its fixed fields";
      return ObjectIndexOk(U32At(r, 8), handles) ? nullptr : "names an object outside the object table";
    // The dash entry count is at 48, and each entry is 4 bytes after the fixed part. The pen's
    // bitmap fields start at 12.
    case EMR_EXTCREATEPEN: {
      if (size < kEmrExtCreatePenFixed) return "is shorter than its fixed fields";
      if (!ObjectIndexOk(U32At(r, 8), handles)) return "names an object outside the object table";
      const std::uint64_t entries = U32At(r, 48);
      if (entries * 4 > size - kEmrExtCreatePenFixed) return "holds fewer dash entries than its count";
      return CheckDib(r, size, kEmrExtCreatePenFixed, 12);
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
      if (size < sizeof(EMRCREATEDIBPATTERNBRUSHPT)) return "is shorter than its fixed fields";
      if (!ObjectIndexOk(U32At(r, 8), handles)) return "names an object outside the object table";
      // The brush record holds the object index at 8 and the usage at 12, so its bitmap fields
      // start at 16.
      return CheckDib(r, size, sizeof(EMRCREATEDIBPATTERNBRUSHPT), 16);
    case EMR_EXTCREATEFONTINDIRECTW:
      // Shorter font records are accepted: readers zero-fill them to 332 bytes.
      // Without a whole logical font there is no font to make.
      if (size < kEmrCreateFontMinSize) return "is too short for a logical font";
      return ObjectIndexOk(U32At(r, 8), handles) ? nullptr : "names an object outside the object table";
    // The logical palette starts at 12 with a 16-bit version, then a 16-bit entry count at 14. Its
    // 4-byte entries follow from 16.
    case EMR_CREATEPALETTE: {
      if (size < 16) return "is shorter than its fixed fields";
      if (!ObjectIndexOk(U32At(r, 8), handles)) return "names an object outside the object table";
      const std::uint64_t entries = LoadRecord<std::uint16_t>(r + 14);
      return entries * 4 > size - 16 ? "holds fewer palette entries than its count" : nullptr;
    }
    case EMR_GDICOMMENT:
      if (size < sizeof(EMRGDICOMMENT)) return "is shorter than its fixed fields";
      // The comment's data length is at 8 and must fit after the fixed part.
      return U32At(r, 8) > size - sizeof(EMRGDICOMMENT) ? "has comment data running past its end" : nullptr;
    case EMR_FILLRGN:
      if (const char* e = CheckRegion(r, size, sizeof(EMRFILLRGN), 24)) return e;
      // The region data length is at 24 and the brush index at 28. The brush may be a table object
      // or a stock object.
      return ObjectIndexOk(U32At(r, 28), handles) || IsStockIndex(U32At(r, 28))
                 ? nullptr
                 : "names an object outside the object table";
    case EMR_FRAMERGN:
      if (const char* e = CheckRegion(r, size, sizeof(EMRFRAMERGN), 24)) return e;
      return ObjectIndexOk(U32At(r, 28), handles) || IsStockIndex(U32At(r, 28))
                 ? nullptr
                 : "names an object outside the object table";
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: return CheckRegion(r, size, sizeof(EMRINVERTRGN), 24);
    // In a clip region record the data length comes straight after the type and size.
    case EMR_EXTSELECTCLIPRGN: return CheckRegion(r, size, sizeof(EMREXTSELECTCLIPRGN), 8);
    case EMR_BITBLT: return CheckDib(r, size, sizeof(EMRBITBLT), offsetof(EMRBITBLT, offBmiSrc));
    // The stretch record has the same layout as the bit-block record up to and including the
    // source bitmap fields, so the same offset serves.
    case EMR_STRETCHBLT: return CheckDib(r, size, sizeof(EMRSTRETCHBLT), offsetof(EMRBITBLT, offBmiSrc));
    case EMR_SETDIBITSTODEVICE:
      // Its bits may hold only the scan lines it sets; the player pads them.
      return CheckDib(r, size, sizeof(EMRSETDIBITSTODEVICE), offsetof(EMRSETDIBITSTODEVICE, offBmiSrc), false);
    case EMR_STRETCHDIBITS:
      return CheckDib(r, size, sizeof(EMRSTRETCHDIBITS), offsetof(EMRSTRETCHDIBITS, offBmiSrc));
    case EMR_EXTTEXTOUTA: return CheckText(r, size, 1);
    case EMR_EXTTEXTOUTW: return CheckText(r, size, 2);
    case EMR_SMALLTEXTOUT: return CheckSmallText(r, size);
    default: return nullptr;  // unknown or unplayed records: the generic size checks suffice
  }
}

// Searches the stock object ids from WHITE_BRUSH to DEFAULT_GUI_FONT for one whose handle equals
// `object`. A null handle or one that matches none gives -1.
int StockIndexOfHandle(HGDIOBJ object) {
  if (!object) return -1;
  for (int i = WHITE_BRUSH; i <= DEFAULT_GUI_FONT; ++i)
    if (GetStockObject(i) == object) return i;
  return -1;
}

// `dwSize` is the header's own length, and the rectangles begin right after it. Only rectangle
// lists are accepted. A 32-byte header with two 16-byte rectangles needs 64 bytes.
bool RegionDataFits(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(RGNDATAHEADER)) return false;
  const auto header = LoadRecord<RGNDATAHEADER>(data);
  if (header.dwSize < sizeof(RGNDATAHEADER) || header.dwSize > size || header.iType != RDH_RECTANGLES) return false;
  return std::uint64_t{header.nCount} * sizeof(RECT) <= size - header.dwSize;
}

// Yields nothing for malformed data. Otherwise each rectangle is reordered so left <= right and
// top <= bottom, and rectangles that are then empty are dropped.
std::vector<RECT> ReadRegionRects(const std::uint8_t* data, std::size_t size) {
  std::vector<RECT> rects;
  if (!RegionDataFits(data, size)) return rects;
  const auto header = LoadRecord<RGNDATAHEADER>(data);
  rects.reserve(header.nCount);
  for (std::uint32_t i = 0; i < header.nCount; ++i) {
    RECT r = LoadRecord<RECT>(data + header.dwSize + std::size_t{i} * sizeof(RECT));
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    if (!r.IsEmpty()) rects.push_back(r);
  }
  return rects;
}

// Builds region data as a header followed by the rectangles. The bound is the union of all
// rectangles, and with no rectangles it stays as the header was constructed.
std::vector<std::uint8_t> MakeRegionData(const std::vector<RECT>& rects) {
  std::vector<std::uint8_t> out;
  TByteWriter w(out);
  RGNDATAHEADER header;
  header.nCount = static_cast<DWORD>(rects.size());
  header.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  if (!rects.empty()) {
    header.rcBound = rects.front();
    for (const RECT& r : rects) {
      header.rcBound.Left = std::min(header.rcBound.Left, r.Left);
      header.rcBound.Top = std::min(header.rcBound.Top, r.Top);
      header.rcBound.Right = std::max(header.rcBound.Right, r.Right);
      header.rcBound.Bottom = std::max(header.rcBound.Bottom, r.Bottom);
    }
  }
  w.Put(header);
  for (const RECT& r : rects) w.Put(r);
  return out;
}

// Decides how many header fields the record really holds. It starts from the record size at offset
// 4. A description or pixel format placed inside the record cuts that length at its offset, so
// those bytes are not read as header fields. An offset below the base size is ignored. The result
// is rounded down to one of the three known header sizes.
std::size_t EmfHeaderFieldsSize(const std::uint8_t* p) {
  std::uint64_t end = U32At(p, 4);
  // A description or pixel format inside the record ends the fields before it.
  const std::uint32_t nDescription = U32At(p, offsetof(ENHMETAHEADER, nDescription));
  const std::uint32_t offDescription = U32At(p, offsetof(ENHMETAHEADER, offDescription));
  if (nDescription != 0 && offDescription >= kEmfHeaderBaseSize) end = std::min<std::uint64_t>(end, offDescription);
  if (end >= kEmfHeaderExt1Size) {
    const std::uint32_t cbPixelFormat = U32At(p, offsetof(ENHMETAHEADER, cbPixelFormat));
    const std::uint32_t offPixelFormat = U32At(p, offsetof(ENHMETAHEADER, offPixelFormat));
    if (cbPixelFormat != 0 && offPixelFormat >= kEmfHeaderBaseSize) end = std::min<std::uint64_t>(end, offPixelFormat);
  }
  if (end >= kEmfHeaderExt2Size) return kEmfHeaderExt2Size;
  if (end >= kEmfHeaderExt1Size) return kEmfHeaderExt1Size;
  return kEmfHeaderBaseSize;
}

// Zero-fills first, so extension fields the record does not hold read as zero. `p` must have at
// least `EmfHeaderFieldsSize(p)` readable bytes.
ENHMETAHEADER ReadEmfHeader(const std::uint8_t* p) {
  ENHMETAHEADER h;
  std::memset(static_cast<void*>(&h), 0, sizeof h);
  std::memcpy(&h, p, EmfHeaderFieldsSize(p));
  return h;
}

// Gives the header plus the three 4-byte colour masks that follow a plain info header with
// BI_BITFIELDS. This leaves out the colour table. An invalid header gives 0.
std::size_t DibHeaderAndMasksSize(const BITMAPINFOHEADER& h) {
  if (DibInfoSize(h) == 0) return 0;
  return h.biSize + (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0);
}

// Copies the info block and pads it with zeros up to its full size, so a colour table cut short
// reads as zero entries. It never shrinks the block. A block shorter than an info header is copied
// as it is.
std::vector<std::uint8_t> DibInfoFilledUp(const std::uint8_t* info, std::size_t cbBmi) {
  std::vector<std::uint8_t> out(info, info + cbBmi);
  if (cbBmi >= sizeof(BITMAPINFOHEADER)) out.resize(std::max(cbBmi, DibInfoSize(LoadRecord<BITMAPINFOHEADER>(info))), 0);
  return out;
}

// Returns 0 for an unusable header. Otherwise it returns the header, the 4-byte colour entries and
// any masks. For 8 bits with no colours used and a 40-byte header, that is 40 + 256 * 4 = 1064.
// For 24 bits it is 40.
std::size_t DibInfoSize(const BITMAPINFOHEADER& h) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096 || h.biWidth < 0) return 0;
  switch (h.biBitCount) {
    case 0:
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return 0;
  }
  std::uint64_t colours = h.biClrUsed;
  if (colours == 0 && h.biBitCount >= 1 && h.biBitCount <= 8) colours = std::uint64_t{1} << h.biBitCount;
  // A table larger than 256 entries is refused, even when `biClrUsed` asks for it.
  if (colours > 256) return 0;
  std::size_t size = h.biSize + static_cast<std::size_t>(colours) * 4;
  if (h.biCompression == BI_BITFIELDS && h.biSize == sizeof(BITMAPINFOHEADER)) size += 12;
  return size;
}

// Gives 0 for compressed images, meaning no minimum is known. Rows round up to 4 bytes, and
// negative (top-down) heights count by magnitude. Width 10 at 24 bits gives (240 + 31) / 32 * 4 =
// 32 bytes per row, so height -5 gives 160.
std::uint64_t DibBitsSize(const BITMAPINFOHEADER& h) {
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  const std::uint64_t stride = ((std::uint64_t(std::max<LONG>(h.biWidth, 0)) * h.biBitCount + 31) / 32) * 4;
  const std::int64_t height = h.biHeight;
  return stride * static_cast<std::uint64_t>(height < 0 ? -height : height);
}

// A zero info size means the record carries no bitmap, and then the bits fields are not checked.
// Only the header and masks must lie inside `cbBmi`, not the whole colour table.
bool DibFits(const std::uint8_t* record, std::size_t size, std::uint32_t offBmi, std::uint32_t cbBmi,
             std::uint32_t offBits, std::uint32_t cbBits, bool wholeImage) {
  if (cbBmi == 0) return true;
  if (offBmi < 8 || !Fits(offBmi, cbBmi, size) || cbBmi < sizeof(BITMAPINFOHEADER)) return false;
  const auto header = LoadRecord<BITMAPINFOHEADER>(record + offBmi);
  const std::size_t info = DibHeaderAndMasksSize(header);
  if (info == 0 || info > cbBmi) return false;
  if (offBits < 8 || !Fits(offBits, cbBits, size)) return false;
  return !wholeImage || DibBitsSize(header) <= cbBits;
}

// Overwrites the header fields that depend on layout and keeps the caller's others, such as bounds
// and frame. The description follows the header structure, padded to 4 bytes: 5 characters take 10
// bytes, padded to 12. The record count adds 2, for this header and the end-of-file record.
// `records` must already be 4-byte aligned for `nBytes` to match the output.
std::vector<std::uint8_t> AssembleEnhMetaFile(ENHMETAHEADER h, std::u16string_view description,
                                              std::span<const std::uint8_t> records, std::uint32_t recordCount) {
  const std::size_t descBytes = description.size() * sizeof(char16_t);
  const std::size_t headerSize = sizeof(ENHMETAHEADER) + ((descBytes + 3) & ~std::size_t{3});
  h.iType = EMR_HEADER;
  h.nSize = static_cast<DWORD>(headerSize);
  h.dSignature = ENHMETA_SIGNATURE;
  h.nVersion = ENHMETA_VERSION;
  h.nRecords = recordCount + 2;
  h.nDescription = static_cast<DWORD>(description.size());
  h.offDescription = description.empty() ? 0 : static_cast<DWORD>(sizeof(ENHMETAHEADER));
  h.nBytes = static_cast<DWORD>(headerSize + records.size() + sizeof(EMREOF));
  std::vector<std::uint8_t> out;
  out.reserve(h.nBytes);
  TByteWriter w(out);
  w.Put(h);
  w.PutBytes(description.data(), descBytes);
  w.PadFrom(0, 4);
  w.PutBytes(records.data(), records.size());
  w.Put(EMREOF{});
  return out;
}

// Pads the record to a multiple of 4 and rewrites its size field at offset 4 with the padded
// length, whatever the caller put there. A 22-byte record becomes 24 bytes with size 24. `size`
// must be at least 8, so the patched field lies within the record.
void AppendRecord(std::vector<std::uint8_t>& records, const void* record, std::size_t size) {
  TByteWriter w(records);
  const std::size_t start = w.Size();
  w.PutBytes(record, size);
  w.PadFrom(start, 4);
  w.PatchAt(start + 4, static_cast<DWORD>(w.Size() - start));
}

// Gives readable names for the record types named in messages. Any other type shows as its number,
// for example "type 84".
std::string RecordName(std::uint32_t type) {
  switch (type) {
    case EMR_HEADER: return "header";
    case EMR_POLYBEZIER: return "poly-bezier";
    case EMR_POLYGON: return "polygon";
    case EMR_POLYLINE: return "polyline";
    case EMR_POLYBEZIERTO: return "poly-bezier-to";
    case EMR_POLYLINETO: return "polyline-to";
    case EMR_POLYPOLYLINE: return "poly-polyline";
    case EMR_POLYPOLYGON: return "poly-polygon";
    case EMR_EOF: return "end-of-file";
    case EMR_SAVEDC: return "save-DC";
    case EMR_RESTOREDC: return "restore-DC";
    case EMR_SELECTOBJECT: return "select-object";
    case EMR_CREATEPEN: return "create-pen";
    case EMR_CREATEBRUSHINDIRECT: return "create-brush";
    case EMR_DELETEOBJECT: return "delete-object";
    case EMR_ELLIPSE: return "ellipse";
    case EMR_RECTANGLE: return "rectangle";
    case EMR_ROUNDRECT: return "round-rectangle";
    case EMR_ARC: return "arc";
    case EMR_CHORD: return "chord";
    case EMR_PIE: return "pie";
    case EMR_LINETO: return "line-to";
    case EMR_MOVETOEX: return "move-to";
    case EMR_FILLRGN: return "fill-region";
    case EMR_FRAMERGN: return "frame-region";
    case EMR_EXTSELECTCLIPRGN: return "select-clip-region";
    case EMR_BITBLT: return "bit-block-transfer";
    case EMR_STRETCHBLT: return "stretch-block-transfer";
    case EMR_STRETCHDIBITS: return "stretch-DIB";
    case EMR_SETDIBITSTODEVICE: return "set-DIB-to-device";
    case EMR_EXTCREATEFONTINDIRECTW: return "create-wide-font";
    case EMR_EXTTEXTOUTA: return "text-out";
    case EMR_EXTTEXTOUTW: return "wide-text-out";
    case EMR_POLYGON16: return "16-bit polygon";
    case EMR_POLYLINE16: return "16-bit polyline";
    case EMR_POLYPOLYGON16: return "16-bit poly-polygon";
    case EMR_POLYPOLYLINE16: return "16-bit poly-polyline";
    case EMR_EXTCREATEPEN: return "extended-pen";
    case EMR_CREATEDIBPATTERNBRUSHPT: return "pattern-brush";
    case EMR_GDICOMMENT: return "comment";
    default: return "type " + std::to_string(type);
  }
}

}  // namespace vx::plat::emf
