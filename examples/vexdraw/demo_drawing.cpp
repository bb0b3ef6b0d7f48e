#include "examples/vexdraw/demo_drawing.h"

#include <iterator>

#include "examples/vexdraw/text_tools.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen.h"
#include "platform/graphics/picture.h"
#include "tools/generator.h"
#include "tools/lines.h"
#include "tools/points.h"

namespace vx::vexdraw {

namespace {

constexpr std::int32_t kTextLineLength = 60;

// The look of every object of one point creator (size in millimetres).
struct TLook {
  TShapetype Shape = stRectangle;
  std::int32_t Width = 10;
  std::int32_t Height = 10;
  vx::plat::TColor Pen = vx::plat::clBlack;
  vx::plat::TColor Brush = vx::plat::clWhite;
  bool Shadows = false;
  std::int32_t ZOrder = 0;  // higher lies further back
};

void SetLook(TCustomGenerator& Gen, const TLook& Look) {
  Gen.SetShape(Look.Shape);
  Gen.FWidth = Look.Width;
  Gen.FHeight = Look.Height;
  Gen.FzOrder = Look.ZOrder;
  Gen.GetPen()->SetColor(Look.Pen);
  Gen.GetBrush()->SetColor(Look.Brush);
  Gen.GetBrush()->SetStyle(vx::plat::bsSolid);
  TGeneratorOptions options = Gen.FOptions;
  if (Look.Shadows)
    options.Include(goShadows);
  else
    options.Exclude(goShadows);
  Gen.SetOptions(options);
}

template <class Creator>
Creator* MakeCreator(vx::plat::TComponent* Owner, TCustomDrawBox* Box, const char16_t* Name) {
  auto* creator = new Creator(Owner);
  creator->SetName(Name);
  creator->SetDrawForm(Box);
  return creator;
}

TvxPoints* MakePoints(vx::plat::TComponent* Owner, TCustomDrawBox* Box, const char16_t* Name, const TLook& Look) {
  auto* creator = MakeCreator<TvxPoints>(Owner, Box, Name);
  SetLook(*creator->Generator(), Look);
  return creator;
}

// The plant picture, stretched into its square and transparent where the
// picture shows its background; no frame.
TvxPoints* MakePlants(vx::plat::TComponent* Owner, TCustomDrawBox* Box, const vx::plat::TBitmap& Picture) {
  auto* creator = MakeCreator<TvxPoints>(Owner, Box, u"Plants");
  TCustomGenerator& gen = *creator->Generator();
  gen.SetOptions(TGeneratorOptions{goStretchPicture});
  vx::plat::TPicture picture;
  picture.SetGraphic(&Picture);
  gen.SetPicture(picture);
  gen.FWidth = kPlantSize;
  gen.FHeight = kPlantSize;
  gen.GetBrush()->SetStyle(vx::plat::bsClear);
  gen.GetPen()->SetStyle(vx::plat::psClear);
  return creator;
}

TvxLines* MakeWalls(vx::plat::TComponent* Owner, TCustomDrawBox* Box) {
  auto* creator = MakeCreator<TvxLines>(Owner, Box, u"Walls");
  TCustomGenerator& gen = *creator->Generator();
  gen.GetPen()->SetColor(kWallColor);
  gen.GetPen()->SetWidth(2);
  return creator;
}

// The look of the texts of one text creator: WYSIWYG, so that a text keeps
// its size on the plan (its box in millimetres) at every zoom. Texts of
// several lines break where their lines do (and beyond kTextLineLength
// characters); labels hold one line.
void SetTextLook(TCustomTxtGenerator2& Gen, std::int32_t Height, vx::plat::TColor Color, bool Bold,
                 bool SeveralLines) {
  Gen.FWYSIWYG = true;
  Gen.FWordBreak = SeveralLines ? kTextLineLength : 0;
  Gen.GetFont()->SetName(u"Arial");
  Gen.GetFont()->SetHeight(Height);
  Gen.GetFont()->SetColor(Color);
  Gen.GetFont()->SetStyle(Bold ? vx::plat::TFontStyles{vx::plat::fsBold} : vx::plat::TFontStyles{});
}

// A label's frame: outline, fill and shape.
void SetFrameLook(TCustomTxtLabGenerator& Gen, TShapetype Shape, vx::plat::TColor Fill) {
  Gen.SetShape(Shape);
  Gen.GetPen()->SetColor(kOutlineColor);
  Gen.GetBrush()->SetColor(Fill);
  Gen.GetBrush()->SetStyle(vx::plat::bsSolid);
  Gen.FFrameDX = 2;
  Gen.FFrameDY = 1;
}

template <class Tool>
TCustomTxtGenerator2& TextGenerator(Tool& Creator) {
  return *static_cast<TCustomTxtGenerator2*>(Creator.Generator());
}

}  // namespace

TDemoCreators CreateDemoCreators(vx::plat::TComponent* Owner, TCustomDrawBox* Box, const vx::plat::TBitmap& Picture) {
  TDemoCreators c;
  // A higher z-order lies further back: the rooms under everything else.
  c.Rooms = MakePoints(Owner, Box, u"Rooms", {stRectangle, 120, 80, kOutlineColor, kRoomColor, true, 1});
  c.Tables = MakePoints(Owner, Box, u"Tables", {stEllipse, 40, 24, kOutlineColor, kTableColor, true, 0});
  c.Desks = MakePoints(Owner, Box, u"Desks", {stRoundRect, 50, 24, kOutlineColor, kDeskColor, false, 0});
  // Desks can be turned by the handle they show when marked alone.
  TGeneratorOptions deskOptions = c.Desks->Generator()->FOptions;
  deskOptions.Include(goRotation);
  c.Desks->Generator()->SetOptions(deskOptions);
  c.Lamps = MakePoints(Owner, Box, u"Lamps", {stCircle, 10, 10, kOutlineColor, kLampColor, false, 0});
  // A lamp sits in the middle of its table.
  c.Lamps->Generator()->FSlaveX = (40 - 10) / 2;
  c.Lamps->Generator()->FSlaveY = (24 - 10) / 2;
  c.Plants = MakePlants(Owner, Box, Picture);
  c.Walls = MakeWalls(Owner, Box);
  c.Texts = MakeCreator<TTextTool>(Owner, Box, u"Texts");
  SetTextLook(TextGenerator(*c.Texts), 5, kTextColor, false, true);
  c.Labels = MakeCreator<TLabelTool>(Owner, Box, u"Labels");
  SetTextLook(TextGenerator(*c.Labels), 5, kOutlineColor, false, false);
  SetFrameLook(static_cast<TCustomTxtLabGenerator&>(TextGenerator(*c.Labels)), stRoundRect, kLabelColor);
  c.Labels2 = MakeCreator<TLabel2Tool>(Owner, Box, u"Labels2");
  SetTextLook(TextGenerator(*c.Labels2), 5, kOutlineColor, false, false);
  SetFrameLook(static_cast<TCustomTxtLabGenerator&>(TextGenerator(*c.Labels2)), stRectangle, kLabel2Color);
  c.RoomNames = MakeCreator<TTextTool>(Owner, Box, u"RoomNames");
  SetTextLook(TextGenerator(*c.RoomNames), 6, kRoomNameColor, true, true);
  return c;
}

std::vector<TvxObject*> TDemoDrawing::All() const {
  std::vector<TvxObject*> all = Rooms;
  all.insert(all.end(), Tables.begin(), Tables.end());
  all.insert(all.end(), Desks.begin(), Desks.end());
  if (Lamp) all.push_back(Lamp);
  all.insert(all.end(), RoomNames.begin(), RoomNames.end());
  return all;
}

TDemoDrawing AddDemoDrawing(const TDemoCreators& Creators) {
  TDemoDrawing d;
  for (TCoordPnt p : {TCoordPnt{10, 10}, TCoordPnt{140, 10}, TCoordPnt{10, 100}})
    d.Rooms.push_back(Creators.Rooms->SetNewObj(p));
  for (TCoordPnt p : {TCoordPnt{50, 38}, TCoordPnt{180, 38}}) d.Tables.push_back(Creators.Tables->SetNewObj(p));
  for (TCoordPnt p : {TCoordPnt{30, 130}, TCoordPnt{160, 120}}) d.Desks.push_back(Creators.Desks->SetNewObj(p));
  d.Lamp = Creators.Lamps->CreateSlave(d.Tables[0]);
  // Each name inside its room's lower left corner, clear of what stands in the room.
  for (std::size_t i = 0; i < d.Rooms.size() && i < std::size(kRoomNames); ++i)
    d.RoomNames.push_back(Creators.RoomNames->PlaceTextOn(d.Rooms[i], 4, 68, kRoomNames[i]));
  return d;
}

}  // namespace vx::vexdraw
