/*
 * Sets the initial values of the process-wide variables, allocates point buffers and converts TPos
 * to and from its 16-byte little-endian file image. ToBytes writes either the stored link or the
 * free position into bytes 0 to 7, then RelX and RelY at bytes 8 and 10. FromBytes reads bytes 0
 * to 7 both ways, so the state flags can decide later which reading applies.
 */
#include "foundation/vxtypes.h"

#include <new>

#include "platform/core/byte_order.h"
#include "platform/core/exceptions.h"

namespace vx {

std::uint16_t Lin_prec = 8;
std::int16_t FrameRgn_W = 3;
vx::plat::TColor clShadowPen = vx::plat::clBlack;
std::uint8_t RoundRectX3 = 2;
std::int32_t MaxCoord = 32767;
std::uint16_t AutoScrollTime = 50;
std::uint16_t FrameSpace = 3;
TSizingHandle SizingHandle = szNone;
TCoordPnt ZeroPoint{0, 0};
std::int32_t noParam = 0;
std::uint16_t Rot_OutlineDiv = 16;
TScaleSetting* ActScaleSet = nullptr;

pPointArray NewPoly(std::int32_t Count) {
  if (Count <= 0) return nullptr;
  // The nothrow form reports failure as nullptr, which is turned into the library's EOutOfMemory.
  auto* points = new (std::nothrow) TCoordPnt[static_cast<std::size_t>(Count)];
  if (!points) throw vx::plat::EOutOfMemory();
  return points;
}

// delete[] on nullptr does nothing, so buffers from a Count <= 0 call can be released too.
void DeletePoly(pPointArray P, std::int32_t /*Count*/) { delete[] P; }

namespace {

// StoreLE and LoadLE fix little-endian order whatever the host's byte order; every offset used
// stays within the 16 bytes.
void PutInt16(TPosImage& image, std::size_t at, std::uint16_t v) { vx::plat::StoreLE(&image[at], v); }
void PutInt32(TPosImage& image, std::size_t at, std::uint32_t v) { vx::plat::StoreLE(&image[at], v); }
std::uint16_t GetInt16(const TPosImage& image, std::size_t at) { return vx::plat::LoadLE<std::uint16_t>(&image[at]); }
std::uint32_t GetInt32(const TPosImage& image, std::size_t at) { return vx::plat::LoadLE<std::uint32_t>(&image[at]); }

}  // namespace

TPosImage TPos::ToBytes(TPosLayout Layout) const {
  // Value-initialised, so bytes 4 to 7 of a stored link and bytes 12 to 15 are zero.
  TPosImage image{};
  if (Layout == plStoredLink) {
    PutInt16(image, 0, static_cast<std::uint16_t>(Con.ConType));
    PutInt16(image, 2, Con.ConID);
  } else {
    // The unsigned cast keeps the bit pattern, so negative coordinates round-trip.
    PutInt32(image, 0, static_cast<std::uint32_t>(x));
    PutInt32(image, 4, static_cast<std::uint32_t>(y));
  }
  PutInt16(image, 8, static_cast<std::uint16_t>(RelX));
  PutInt16(image, 10, static_cast<std::uint16_t>(RelY));
  return image;
}

TPos TPos::FromBytes(const TPosImage& Image) {
  TPos pos;
  // A stored link with ConType 3 and ConID 7 reads back as x = 0x00070003 = 458755 as well, and
  // RelPos always equals y.
  pos.x = static_cast<std::int32_t>(GetInt32(Image, 0));
  pos.y = static_cast<std::int32_t>(GetInt32(Image, 4));
  pos.Con.ConType = static_cast<std::int16_t>(GetInt16(Image, 0));
  pos.Con.ConID = GetInt16(Image, 2);
  pos.Con.RelPos = static_cast<std::int32_t>(GetInt32(Image, 4));
  pos.RelX = static_cast<std::int16_t>(GetInt16(Image, 8));
  pos.RelY = static_cast<std::int16_t>(GetInt16(Image, 10));
  return pos;
}

}  // namespace vx
