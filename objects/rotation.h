// Turned drawing primitives: the platform's rectangles, round rectangles,
// ellipses, circles, arcs, chords, pies, text and whole metafiles drawn
// turned by any angle about any centre, which the platform's own shape calls
// cannot do. Each shape first becomes a polygon of logical points
// (RotatedPnts_..., a TPointList the caller owns), which the Rotated_...
// procedures then draw with the platform's polygon or polyline call, using
// the device context's current pen and brush. Rotated point objects, turned
// pictures and turned text draw through here; the point lists also give
// turned objects their limits.
//
// Conventions: R is a platform rectangle (Left, Top, Right, Bottom) in
// logical units, C the centre of rotation, a the angle in radians, positive
// from +x towards +y (clockwise on a y-down screen), as RotatePnt turns. A
// point (x, y) of reals turns to
//   T(x, y) = (C.x + round((x - C.x)cos a - (y - C.y)sin a),
//              C.y + round((x - C.x)sin a + (y - C.y)cos a)),
// rounded to the nearest integer with halves to the even neighbour; sine and
// cosine are computed once per call. Curves get Rot_OutlineDiv segments per
// half turn (16; a value below 1 counts as 1).
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/reclist.h"
#include "foundation/vxtypes.h"
#include "platform/core/unicode.h"
#include "platform/gdi/gdi.h"

namespace vx::plat {
class TBitmap;
class TFont;
class TGraphic;
class TMetafile;
}  // namespace vx::plat

namespace vx {

// ---------------------------------------------------------------------------
// TPointList

// A growable list of points (8-byte records) held contiguously, so that
// (Data(), Count()) can go straight to the platform's polygon calls.
class TPointList : public TRecordList {
  VX_DECLARE_CLASS(TPointList)
public:
  // An empty list (no block yet).
  TPointList();
  // An empty list with room for Capacity points before it first grows.
  explicit TPointList(std::int32_t Capacity);

  // Appends P; returns its index.
  std::int32_t Add(TCoordPnt P);
  // Point i; a missing index (negative or at/after the count) reads ZeroPoint.
  TCoordPnt GetPoints(std::int32_t i) const;
  // Writes point i, first growing the count to i + 1 (new points (0, 0)) when
  // i is at or beyond it. A negative i raises the list-index error.
  void SetPoints(std::int32_t i, TCoordPnt P);
  // One coordinate of point i; 0 for a missing index.
  std::int32_t GetPointX(std::int32_t i) const;
  std::int32_t GetPointY(std::int32_t i) const;
  // One coordinate of point i, growing the list like SetPoints.
  void SetPointX(std::int32_t i, std::int32_t x);
  void SetPointY(std::int32_t i, std::int32_t y);
  // The first and last point; an empty list raises the list-index error.
  TCoordPnt First() const;
  TCoordPnt Last() const;
  // The index of the first point equal to P, or -1.
  std::int32_t IndexOf(TCoordPnt P) const;
  // Inserts P before index i (i = Count appends); i outside 0 .. Count
  // raises the list-index error.
  void Insert(std::int32_t i, TCoordPnt P);

  // The points, contiguous (nullptr while the list has no block).
  TCoordPnt* Data() const { return reinterpret_cast<TCoordPnt*>(FList); }
};

// ---------------------------------------------------------------------------
// Point lists (logical units; the caller owns the list)

// 4 points: T(Left, Top), T(Right, Top), T(Right, Bottom), T(Left, Bottom).
std::unique_ptr<TPointList> RotatedPnts_Rectangle(const TCoordRect& R, TCoordPnt C, double a);
// 16 points of a rectangle whose corners are quarter ellipses w wide and h
// high, each approximated by its two ends and its points at 30 and 60 degrees.
std::unique_ptr<TPointList> RotatedPnts_RoundRect(const TCoordRect& R, std::int32_t w, std::int32_t h, TCoordPnt C,
                                                  double a);
// 2n points on the ellipse inscribed in R, from its right end in the sense of
// increasing angle (32 with the default n = 16).
std::unique_ptr<TPointList> RotatedPnts_Ellipse(const TCoordRect& R, TCoordPnt C, double a);
// Points on the ellipse inscribed in R from the ray (from R's centre) through
// P1 to the ray through P2, counter-clockwise on a y-down screen like the
// platform's arc. The list runs from the P2 ray to the P1 ray in increasing
// parameter and always holds at least the end point on the P1 ray; P1 and P2
// on one ray give that single point.
std::unique_ptr<TPointList> RotatedPnts_Arc(const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a);
// The points of RotatedPnts_Arc (the polygon call closes the chord).
std::unique_ptr<TPointList> RotatedPnts_Chord(const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a);
// The points of RotatedPnts_Arc, then T(centre of R).
std::unique_ptr<TPointList> RotatedPnts_Pie(const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a);

// ---------------------------------------------------------------------------
// Drawing on DC with its current pen and brush

// Filled polygon of RotatedPnts_Rectangle.
void Rotated_Rectangle(vx::plat::HDC DC, const TCoordRect& R, TCoordPnt C, double a);
// Filled polygon of RotatedPnts_RoundRect.
void Rotated_RoundRect(vx::plat::HDC DC, const TCoordRect& R, std::int32_t w, std::int32_t h, TCoordPnt C, double a);
// A square R is drawn as a circle (Rotated_Circle with M = R's centre,
// integer halves, and D = its side); any other R as the filled polygon of
// RotatedPnts_Ellipse.
void Rotated_Ellipse(vx::plat::HDC DC, const TCoordRect& R, TCoordPnt C, double a);
// A circle of diameter D about M turned about C: the platform ellipse in
// (M' - D div 2, M' + D - D div 2) with M' = M turned. No polygon is needed.
void Rotated_Circle(vx::plat::HDC DC, TCoordPnt M, std::int32_t D, TCoordPnt C, double a);
// Open polyline of RotatedPnts_Arc.
void Rotated_Arc(vx::plat::HDC DC, const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a);
// Filled polygon of RotatedPnts_Chord.
void Rotated_Chord(vx::plat::HDC DC, const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a);
// Filled polygon of RotatedPnts_Pie.
void Rotated_Pie(vx::plat::HDC DC, const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a);

// The logical font Rotated_TextOut draws with: Font's attributes with the
// escapement -round(a * 1800 / pi) (tenths of a degree, counter-clockwise on
// the device, hence the opposite sign), orientation 0, weight 700 for bold
// else 400, and the face "Default" (any case) replaced by the platform's
// default face name (at most 31 characters).
vx::plat::LOGFONTW RotatedLogFont(const vx::plat::TFont& Font, double a);
// Text at P turned about C, in Font turned by a, in the font's colour. The
// device context's font is put back and the turned font deleted on every
// path; the text colour stays the font's.
void Rotated_TextOut(vx::plat::HDC DC, const vx::plat::String& Text, const vx::plat::TFont& Font, TCoordPnt P,
                     TCoordPnt C, double a);

// Plays every record of MF into the frame (0, 0, MF.Width, MF.Height) of DC,
// turned about C (device units of DC) by a: lines, polylines, polygons,
// poly-polylines, boxes, arcs, chords and pies are drawn turned; a font
// record is played with its escapement lowered by round(a / pi * 1800) and
// the face "MS Sans Serif" (any case) replaced by "ARIAL"; a wide-text
// record is played with its reference point turned; every other record
// (16-bit point records included) plays unchanged. Metafiles loaded from
// old-style files are held as enhanced ones and are turned the same way. An
// empty metafile draws nothing.
void Rotated_Metafile(vx::plat::HDC DC, vx::plat::TMetafile& MF, TCoordPnt C, double a);

// ---------------------------------------------------------------------------
// Bitmaps

// A new bitmap holding a bitmap or JPEG picture turned by a about C, or
// nullptr for any other graphic (or an empty one). The source's pixel (x, y)
// covers the logical square (x, y)-(x + 1, y + 1), C is a point in those
// same pixel coordinates, and the ONE centre of the turn for both the frame
// and the pixels. The result is the bounding box of the turned source:
// Offset receives the logical position of its top-left corner, so that a
// source pixel lands at its turned place when the result is drawn at
// Offset. Every result pixel takes the source pixel under its centre turned
// back; pixels outside the source take the source's transparent colour
// when the source is transparent (the result is then transparent with that
// colour), white otherwise.
std::unique_ptr<vx::plat::TBitmap> CreateRotatedBitmap(const vx::plat::TGraphic& Graphic, TCoordPnt C, double a,
                                                       TCoordPnt& Offset);

}  // namespace vx
