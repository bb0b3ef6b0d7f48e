/*
 * Builds the plant bitmap by reading the kPlantPixels rows top to bottom, one character per pixel,
 * and turning each character into a colour through ColorOfPixel.
 */
#include "examples/vexdraw/demo_picture.h"

#include <array>
#include <string_view>

#include "platform/graphics/bitmap.h"

namespace vx::vexdraw {

namespace {

// One character a pixel: '.' background, 'G' leaf, 'L' leaf edge, 'P' pot,
// 'D' the pot's rim.
constexpr std::array<std::string_view, kPlantPictureSize> kPlantPixels{{
    "......LL.LL.....",
    "....LLGGLGGL....",
    "...LGGGLGGGGL...",
    "..LGGLGGGLGGGL..",
    "..LGGGGLGGGLGL..",
    "...LGGLGGLGGL...",
    "....LGGGGGGL....",
    "......LGGL......",
    ".......GG.......",
    "....DDDDDDDD....",
    "....PPPPPPPP....",
    ".....PPPPPP.....",
    ".....PPPPPP.....",
    ".....PPPPPP.....",
    "......PPPP......",
    "................",
}};

// Any character other than G, L, P or D, the '.' included, gives the background colour, which the
// header names as the bitmap's transparent colour.
vx::plat::TColor ColorOfPixel(char Code) {
  switch (Code) {
    case 'G': return kLeafColor;
    case 'L': return kLeafEdgeColor;
    case 'P': return kPotColor;
    case 'D': return kPotRimColor;
    default: return kPlantBackground;
  }
}

}  // namespace

std::unique_ptr<vx::plat::TBitmap> MakePlantPicture() {
  auto bitmap = std::make_unique<vx::plat::TBitmap>(kPlantPictureSize, kPlantPictureSize);
  // Each row must hold at least kPlantPictureSize characters, because x runs up to that size and
  // indexes the row without a check.
  for (int y = 0; y < kPlantPictureSize; ++y)
    for (int x = 0; x < kPlantPictureSize; ++x) bitmap->SetPixel(x, y, ColorOfPixel(kPlantPixels[y][x]));
  return bitmap;
}

}  // namespace vx::vexdraw
