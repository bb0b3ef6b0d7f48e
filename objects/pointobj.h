// TPointObj: the drawing object placed by one point. It is a rectangle,
// square, ellipse, circle, round rectangle, round square, diagonal line or
// framed region, or a picture (bitmap, icon, metafile, JPEG image) in such a
// frame. The point is the object's hot spot; size, shape, hot-spot offset,
// pen, brush and picture come from the creator's generator, so every object
// of one creator looks the same.
//
// With the generator option goRotation an object turns about its hot spot:
// it then draws its outline as a turned polygon (objects/rotation.h), offers
// a rotation handle and keeps its angle in thousandths of a radian (FAlpha,
// 0 to 6283), which drawing files hold. Without goRotation the angle is kept
// but has no effect. A point object can hang on a master as a slave at a
// fixed offset.
//
// Geometry is object-local: the object covers (0, 0) to (W, H), W and H
// being GetWidth and GetHeight, its hot spot is (FHotspotX, FHotspotY), and
// local (0, 0) is absolute (GetMinX, GetMinY) = (GetX - FHotspotX, GetY -
// FHotspotY).
//
// Line objects, turned pictures, text objects and text labels derive from it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/vxtypes.h"
#include "objects/vxobject.h"
#include "platform/gdi/gdi.h"

namespace vx {

class TPointList;

class TPointObj : public TvxObject {
  VX_DECLARE_CLASS(TPointObj)
public:
  explicit TPointObj(TvxCreator* Creator);

  // --- overrides of TvxObject, in slot order -----------------------------------
  // Master assigned: a slave at the generator's slave offset (16 bits).
  // nullptr: a free object that stays where it was. A master that is this
  // object or hangs (through its masters) on it would make a loop of
  // positions and raises an exception, leaving the object as it was.
  void SetMaster(TvxObject* Master) override;
  // GetX - FHotspotX, GetY - FHotspotY.
  std::int32_t GetMinX() override;
  std::int32_t GetMinY() override;
  // Unturned: (GetMinX, GetMinY, GetMaxX, GetMaxY). Turned: the bounding box
  // of the turned outline, (0, 0, 0, 0) for stLine, which has none.
  TLimRec GetLimits() override;
  // |FHeight|, |FWidth| of the generator.
  std::int32_t GetHeight() override;
  std::int32_t GetWidth() override;
  // The rotation handle (the only handle a point object has), with goRotation only.
  bool SizingHandles(TCoordPnt P, TSizeMode Mode) override;
  // Turned: the polygon region of the turned outline (winding rule). Else
  // the base region.
  TRegionHandle CreateShapeRgn(TRgnMode Mode) override;
  // The base record, then the angle as Int16 (2 bytes). Files before format
  // 0x2004 hold no angle; a read that finds too few bytes for the whole
  // record raises EReadError and changes nothing.
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override;
  // The fine hit test of R (absolute): the creator's OnObjectCheckShape, the
  // rotation handle, the shape region, or the diagonal of stLine.
  bool CheckShape(const TLimRec& R) override;
  // A drag of the rotation handle turns the object; any other moves it.
  void MovePos(TCoordPnt Delta) override;
  // Turns the angle by Angle (with goRotation) and the point about Center.
  void Rotate(TCoordPnt Center, double Angle) override;
  // The outline with the canvas's pen and brush, turned when GetRotated.
  void Shape() override;
  void Print() override;
  // Shadow, then the creator's OnObjectDraw, the outline or the picture.
  void Draw() override;
  // The dragged outline; rectangles and squares draw each corner pixel once
  // (inverting pens), and a rotation drag adds a cross at the hot spot.
  void DrawShadow() override;

  // --- introduced -------------------------------------------------------------------
  // Draws the stLine diagonal: (0, 0)-(W, H) when FWidth and FHeight are
  // both >= 0, else (0, H)-(W, 0).
  virtual void ShapeLine();
  // Whether the diagonal enters R (local). A one-unit click probe is first
  // widened by Lin_prec div 2 on every side.
  virtual bool CheckLineShape(const TLimRec& R);
  // The angle in radians; a slave of a generator with goNoSizing answers its
  // master's angle.
  virtual double GetAlpha();
  // Stores a (radians) with goRotation, brought into 0 .. 2pi (2pi itself is
  // kept as 6283); ignored without goRotation and for a non-finite a.
  virtual void SetAlpha(double a);

  // --- angle accessors ---------------------------------------------------------------
  // FAlpha as stored, and written without checks.
  std::int16_t GetAlphaPlain() const { return FAlpha; }
  void SetAlphaPlain(std::int16_t v) {
    TLimitsJournal::Note(this);
    FAlpha = v;
  }
  // Degrees (real); the setter works like SetAlpha (0 .. 360).
  double GetAlpha_DEG();
  void SetAlpha_DEG(double d);
  // Tenths of a degree, rounded; the setter works like SetAlpha (0 .. 3600).
  std::int32_t GetAlpha_DEG10();
  void SetAlpha_DEG10(std::int32_t t);
  // goRotation and an angle that rounds to at least a tenth of a degree.
  bool GetRotated();
  // 1 below pi/2, 2 below pi, 3 below 3pi/2, else 4.
  std::int32_t GetQuadrant();

  // --- outline and drawing ------------------------------------------------------------
  // The turned outline (RotatedShape draws it).
  void RotatedShape();
  // The picture in the object's frame, clipped to its shape.
  void DrawGraphic();
  // The metafile picture, turned about the hot spot when GetRotated; a turned
  // picture that fails to draw beeps and leaves the area empty.
  void DrawMetafile(vx::plat::HDC DC);
  // DrawGraphic for the printer: a JPEG image goes as a bitmap; graphic
  // classes other than bitmaps, icons, JPEG images and metafiles print nothing.
  void PrintGraphic();
  // The turned outline in local coordinates in a new buffer of exactly the
  // returned count (release it with DeletePoly); 0 and no buffer for stLine.
  std::int32_t CreatePolyPntsEx(pPointArray& Pts);
  // The turned outline as a point list (local), nullptr for stLine: the
  // polygon of regions and limits.
  std::unique_ptr<TPointList> RotatedOutline();

  // --- the rotation handle --------------------------------------------------------------
  // The handle's local position before turning: (W, H div 2) for ellipses
  // and circles, the middle of the lower right corner arc for round shapes,
  // (W, H) for the rest.
  TCoordPnt RotateHandlePos();
  // Draws the handle (smShape, result false) or tests the local point P
  // against it (smCheck): a hit shows the rotate cursor and sets
  // SizingHandle to szRotate.
  bool SizingRotate(TCoordPnt P, TSizeMode Mode);
  // A drag of the rotation handle by Delta: the angle follows the handle.
  void MoveRotate(TCoordPnt Delta);

  // The record bytes Persist reads in Mode under the current file version:
  // the base record (creator number not included) and the angle.
  static std::int64_t RecordBytes(TPstMode Mode);

protected:
  // Rotation angle in thousandths of a radian (0 to 6283); written to files.
  std::int16_t FAlpha = 0;

private:
  // The region of an unturned square, circle or round square: s x s.
  TRegionHandle CreateEqualSidedRgn(TRgnMode Mode);
  // The canvas cursor rule of SizingHandles and CheckShape.
  void ShowFoundCursor();
  void ShowCursor(std::int16_t Cursor);
  // The frame of an stRegion outline (three pixels wide).
  void FrameRegion();
  // Puts the mapping back unmirrored for pictures (DrawGraphic's step 4);
  // returns whether it did, and the hot spot in device units in HotSpot.
  bool UnmirrorPicture(vx::plat::HDC DC, TCoordPnt& HotSpot, bool& HotSpotInDevice, bool& OddMirror);
  // Draws the picture for the screen (Print false) or the printer (true).
  void DrawPicture(bool Print);
};

// The class reference of TPointObj.
using TPointObjClass = TPointObj::TClassRef;

}  // namespace vx
