// The creators of the demo editor and the small floor plan it draws in
// code. Every creator is one of the library's own: point creators for
// rooms (rectangles), tables (ellipses), desks (round rectangles), lamps
// (circles hung on tables) and plants (the bundled picture), and a line
// creator for walls. The tool bar's tools are these same creators, so what
// a user clicks into the drawing looks like what the code drew.
#pragma once

#include <vector>

#include "foundation/vxtypes.h"
#include "platform/graphics/color.h"

namespace vx::plat {
class TComponent;
class TBitmap;
}  // namespace vx::plat

namespace vx {
class TCustomDrawBox;
class TvxObject;
class TvxPoints;
class TvxLines;
}  // namespace vx

namespace vx::vexdraw {

// The creators of the demo drawing, owned by the form that holds them.
struct TDemoCreators {
  TvxPoints* Rooms = nullptr;   // pale 120 x 80 mm rectangles with shadows, behind the rest
  TvxPoints* Tables = nullptr;  // green 40 x 24 mm ellipses with shadows
  TvxPoints* Desks = nullptr;   // blue 50 x 24 mm rounded rectangles that can be turned
  TvxPoints* Lamps = nullptr;   // red 10 mm circles, slaves in the middle of tables
  TvxPoints* Plants = nullptr;  // the plant picture, 16 x 16 mm, transparent
  TvxLines* Walls = nullptr;    // dark lines
};

// Colours of the demo drawing (tests look for them on screen).
inline constexpr vx::plat::TColor kRoomColor = vx::plat::RGB(255, 236, 170);
inline constexpr vx::plat::TColor kTableColor = vx::plat::RGB(90, 170, 90);
inline constexpr vx::plat::TColor kDeskColor = vx::plat::RGB(70, 120, 200);
inline constexpr vx::plat::TColor kLampColor = vx::plat::RGB(220, 50, 40);
inline constexpr vx::plat::TColor kOutlineColor = vx::plat::RGB(40, 50, 70);
inline constexpr vx::plat::TColor kWallColor = vx::plat::RGB(120, 40, 110);

// Size of a plant on the drawing, in millimetres.
inline constexpr std::int32_t kPlantSize = 16;

// Makes the creators on Owner, bound to Box; the plants draw a copy of
// Picture. Call before the form's components are loaded, so that they load
// with it.
TDemoCreators CreateDemoCreators(vx::plat::TComponent* Owner, TCustomDrawBox* Box, const vx::plat::TBitmap& Picture);

// The objects of the demo drawing, in creation order.
struct TDemoDrawing {
  std::vector<TvxObject*> Rooms;
  std::vector<TvxObject*> Tables;
  std::vector<TvxObject*> Desks;
  TvxObject* Lamp = nullptr;  // a slave of Tables[0]
  // Every object, in creation order.
  std::vector<TvxObject*> All() const;
};

// Adds a small floor plan in millimetres (three rooms, two tables, a lamp
// bound to the first table, two desks) to the store of the creators' draw
// box, made as clicks of the creators would make them. Call once the
// form's components are loaded.
TDemoDrawing AddDemoDrawing(const TDemoCreators& Creators);

}  // namespace vx::vexdraw
