// The creators of the demo editor and the small floor plan it draws in
// code. Every creator is one of the library's own: point creators for
// rooms (rectangles), tables (ellipses), desks (round rectangles), lamps
// (circles hung on tables) and plants (the bundled picture), a line
// creator for walls, and text creators for texts, labels and the names of
// the rooms (text_tools.h: the library's text creators asking for their
// text). The tool bar's tools are these same creators, so what a user clicks
// into the drawing looks like what the code drew.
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

class TTextTool;
class TLabelTool;
class TLabel2Tool;

// The creators of the demo drawing, owned by the form that holds them.
struct TDemoCreators {
  TvxPoints* Rooms = nullptr;   // pale 120 x 80 mm rectangles with shadows, behind the rest
  TvxPoints* Tables = nullptr;  // green 40 x 24 mm ellipses with shadows
  TvxPoints* Desks = nullptr;   // blue 50 x 24 mm rounded rectangles that can be turned
  TvxPoints* Lamps = nullptr;   // red 10 mm circles, slaves in the middle of tables
  TvxPoints* Plants = nullptr;  // the plant picture, 16 x 16 mm, transparent
  TvxLines* Walls = nullptr;    // dark lines
  TTextTool* Texts = nullptr;      // dark blue texts of several lines, 5 mm high
  TLabelTool* Labels = nullptr;    // one line in a white rounded frame
  TLabel2Tool* Labels2 = nullptr;  // one line in a pale blue frame spanned by two points
  TTextTool* RoomNames = nullptr;  // bold dark red names, 6 mm high, bound to their rooms
};

// Colours of the demo drawing (tests look for them on screen).
inline constexpr vx::plat::TColor kRoomColor = vx::plat::RGB(255, 236, 170);
inline constexpr vx::plat::TColor kTableColor = vx::plat::RGB(90, 170, 90);
inline constexpr vx::plat::TColor kDeskColor = vx::plat::RGB(70, 120, 200);
inline constexpr vx::plat::TColor kLampColor = vx::plat::RGB(220, 50, 40);
inline constexpr vx::plat::TColor kOutlineColor = vx::plat::RGB(40, 50, 70);
inline constexpr vx::plat::TColor kWallColor = vx::plat::RGB(120, 40, 110);
inline constexpr vx::plat::TColor kTextColor = vx::plat::RGB(20, 40, 140);
inline constexpr vx::plat::TColor kLabelColor = vx::plat::clWhite;
inline constexpr vx::plat::TColor kLabel2Color = vx::plat::RGB(200, 225, 250);
inline constexpr vx::plat::TColor kRoomNameColor = vx::plat::RGB(150, 30, 20);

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
  // RoomNames[i] names Rooms[i] (a slave of it, inside its lower left corner).
  std::vector<TvxObject*> RoomNames;
  // Every object, in creation order.
  std::vector<TvxObject*> All() const;
};

// The names of the demo drawing's rooms, in the order of its rooms.
inline constexpr const char16_t* kRoomNames[] = {u"Office", u"Meeting room", u"Studio"};

// Adds a small floor plan in millimetres (three rooms, two tables, a lamp
// bound to the first table, two desks, the rooms' names) to the store of
// the creators' draw box, made as clicks of the creators would make them.
// Call once the form's components are loaded.
TDemoDrawing AddDemoDrawing(const TDemoCreators& Creators);

}  // namespace vx::vexdraw
