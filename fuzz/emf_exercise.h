// The enhanced-metafile exercise: bytes are validated and loaded; what loads
// is played onto a small surface, enumerated with records turned and played
// in place (as the library's rotated pictures do), turned into a bitmap at
// its own size (under a small pixel budget), and written as an old-style
// file that must load again. Only EInvalidGraphic may come out of the load;
// playback raises nothing.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/exercise_common.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/emf/enhmetafile.h"
#include "platform/emf/wmf_convert.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"

namespace vx::fuzz {

namespace emf_detail {

using namespace vx::plat;

// The playback surface: small, so that a run is spent on the records and not
// on filling pixels.
inline constexpr int kSurfaceSide = 24;
// A bitmap made from a picture at its own size is held to this budget.
inline constexpr std::int64_t kBitmapBudget = 4096;

// Turns points of the records the library turns by a quarter and plays the
// changed copy; every other record is played as it is.
inline int TurnAndPlay(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, void*) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(const_cast<ENHMETARECORD*>(record));
  if ((record->iType == EMR_LINETO || record->iType == EMR_MOVETOEX) && record->nSize >= 16) {
    std::int32_t p[2];
    std::memcpy(p, bytes + 8, 8);
    // Saturated: a file may hold any coordinate.
    const std::int32_t turned[2] = {p[1] == INT32_MIN ? INT32_MAX : -p[1], p[0]};
    std::memcpy(bytes + 8, turned, 8);
    PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
    std::memcpy(bytes + 8, p, 8);
    return 1;
  }
  if (record->iType == EMR_EXTCREATEFONTINDIRECTW) {
    std::uint8_t copy[332];
    std::memcpy(copy, bytes, sizeof copy);  // always at least 332 bytes here
    std::int32_t escapement;
    std::memcpy(&escapement, copy + 20, 4);
    escapement = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{escapement} - 900, INT32_MIN));
    std::memcpy(copy + 20, &escapement, 4);
    PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(copy), static_cast<UINT>(handles));
    return 1;
  }
  PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
  return 1;
}

// Plays a loaded metafile every way the library does.
inline void PlayEveryWay(TMetafile& picture) {
  HDC dc = CreateRasterDC(kSurfaceSide, kSurfaceSide);
  const RECT dest{0, 0, kSurfaceSide, kSurfaceSide};
  const RECT mirrored{kSurfaceSide, kSurfaceSide, 0, 0};
  PlayEnhMetaFile(dc, picture.GetHandle(), &dest);
  EnumEnhMetaFile(dc, picture.GetHandle(), TurnAndPlay, nullptr, &mirrored);
  DeleteDC(dc);

  // At its own size: refused above the budget, drawn below it.
  TPixelBudget budget(kBitmapBudget);
  TBitmap bitmap;
  try {
    bitmap.Assign(&picture);
    Expect(std::int64_t{bitmap.GetWidth()} * bitmap.GetHeight() <= kBitmapBudget,
           "a bitmap made from a metafile keeps to the pixel budget");
  } catch (const EInvalidGraphic&) {
  }
}

// Written as an old-style file, the picture loads again: a picture the old
// format cannot hold may be refused by the writer, but what the writer
// writes must read.
inline void WriteOldStyle(TMetafile& picture) {
  TMemoryStream old;
  try {
    picture.SetEnhanced(false);
    picture.SaveToStream(old);
  } catch (const EInvalidGraphic&) {
    return;
  }
  old.SetPosition(0);
  TMetafile again;
  try {
    again.LoadFromStream(old);
  } catch (const EInvalidGraphic& e) {
    throw TBrokenPromise("a written WMF file loads again: " + e.Message());
  }
}

// An enhanced picture saves exactly the bytes it was loaded from.
inline void SavesWhatItLoaded(TMetafile& picture, std::span<const std::uint8_t> data) {
  TMemoryStream saved;
  picture.SaveToStream(saved);
  Expect(saved.Bytes().size() <= data.size() &&
             std::equal(saved.Bytes().begin(), saved.Bytes().end(), data.begin()),
         "an enhanced metafile saves the bytes it was loaded from");
}

}  // namespace emf_detail

inline void ExerciseEmf(std::span<const std::uint8_t> data) {
  using namespace emf_detail;
  if (emf::LooksLikeWmf(data)) return;  // the old-style exercise's business
  TMemoryStream stream;
  FillStream(stream, data);
  TMetafile picture;
  try {
    picture.LoadFromStream(stream);
  } catch (const EInvalidGraphic&) {
    Expect(stream.GetPosition() == 0, "a refused metafile leaves the stream where it was");
    return;
  }
  SavesWhatItLoaded(picture, data);
  PlayEveryWay(picture);
  WriteOldStyle(picture);
}

}  // namespace vx::fuzz
