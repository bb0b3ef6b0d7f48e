// The picture the editor's picture tool places: a small potted plant drawn
// from a pixel map in code, so that the program needs no file beside it and
// finds its picture from any working directory and after installation.
#pragma once

#include <memory>

#include "platform/graphics/color.h"

namespace vx::plat {
class TBitmap;
}

namespace vx::vexdraw {

// The plant's colours (tests look for them on screen). The background is
// the bitmap's transparent colour: its pixel (0, 0).
inline constexpr vx::plat::TColor kPlantBackground = vx::plat::RGB(255, 255, 255);
inline constexpr vx::plat::TColor kLeafColor = vx::plat::RGB(46, 139, 64);
inline constexpr vx::plat::TColor kLeafEdgeColor = vx::plat::RGB(120, 190, 90);
inline constexpr vx::plat::TColor kPotColor = vx::plat::RGB(196, 104, 52);
inline constexpr vx::plat::TColor kPotRimColor = vx::plat::RGB(140, 70, 30);

// Side of the square picture in pixels.
inline constexpr int kPlantPictureSize = 16;

// A new 16 x 16 bitmap of the plant.
std::unique_ptr<vx::plat::TBitmap> MakePlantPicture();

}  // namespace vx::vexdraw
