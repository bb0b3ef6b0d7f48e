// TLineObj: the drawing object defined by two points. With the generator's
// shape stLine it is a line from the first point to the second; with any
// other shape it is that outline spanned between the two points as opposite
// corners (squares, circles and round squares are kept equal-sided).
//
// Either end can be attached to another object: the first point to a master
// (isP1Slave, link in Pos), the second to a second master (isP2Slave, link in
// Pos2). An attached end is its master's point and follows it, so lines work
// as connectors. A line with an attached end does not move by itself; it is
// reshaped only through its masters. Free lines move as a whole or are
// reshaped with their sizing handles. A line is never a plain slave
// (isSlave).
//
// Extent: a line whose ends differ by at most Lin_prec (8) in x gets an
// x-extent of 2 * Lin_prec centred on its first point, so that it can be
// hit; the same in y. Only stLine is widened: the other shapes are drawn
// from the object's minimum corner, which must then be their true corner.
// GetWidth and GetHeight are never widened. Object-local (0, 0) is
// (GetMinX, GetMinY), as for every object.
//
// An attached end whose stored master is not found when links are resolved
// becomes free at its offset pair (RelX, RelY), as the object base does for
// the first point; a master that would make a loop of positions is refused.
//
// Two-point text labels derive from it.
#pragma once

#include <cstdint>

#include "foundation/vxtypes.h"
#include "objects/pointobj.h"

namespace vx {

class TLineObj : public TPointObj {
  VX_DECLARE_CLASS(TLineObj)
public:
  explicit TLineObj(TvxCreator* Creator);

  // --- overrides, in slot order ---------------------------------------------------
  // Attaches the first point to Master (isP1Slave; the offset pair is not
  // used). nullptr detaches it where the master's point was. A master that
  // is this line or hangs (through its masters) on its first point raises
  // an exception and leaves the line as it was.
  void SetMaster(TvxObject* Master) override;
  // The first point in world units of ActScaleSet.
  double GetX_World() override;
  double GetY_World() override;
  // The first point: the master's point with isP1Slave (the offset pair while
  // the link waits for its connect pass), else Pos.x, Pos.y.
  std::int32_t GetX() override;
  std::int32_t GetY() override;
  // The widened extent (see above).
  std::int32_t GetMaxX() override;
  std::int32_t GetMinX() override;
  std::int32_t GetMaxY() override;
  std::int32_t GetMinY() override;
  // The widened extent for stLine even with goRotation: a line's direction
  // is its points, not a turn, so it never loses its limits. Other shapes as
  // point objects.
  TLimRec GetLimits() override;
  // |GetY2 - GetY| and |GetX2 - GetX| (saturated), never widened.
  std::int32_t GetHeight() override;
  std::int32_t GetWidth() override;
  // Draws the handles of the shape (smShape) or tests the local point P
  // against them (smCheck): a hit sets SizingHandle and the sizing cursor;
  // a miss in smCheck sets szNone and the found or arrow cursor. stLine has
  // the two end handles, ellipses and circles the four edge middles, the
  // other shapes the four corners and, undrawn, the four edge lines.
  bool SizingHandles(TCoordPnt P, TSizeMode Mode) override;
  // The first point as the object base copies it, then the second: all of
  // Pos2 when free, only the offset pair when attached. A Source that is no
  // line gives the first point only.
  void AssignPos(TvxObject* Source) override;
  // The store's link check before a move, delete or copy of the selection:
  // a connector joins the move of a selected master, keeps the masters it
  // hangs on from being deleted while it stays, and is copied only with
  // both its masters. Returns 0.
  std::int32_t Involved(TInvolve Mode) override;
  // The point object record, then the second point as a 16-byte position
  // block (free: x, y, RelX, RelY, 4 zero bytes; attached: the second
  // master's creator number and number, 4 zero bytes, RelX, RelY, 4 zero
  // bytes). Files before format 0x2000 hold 4 more bytes after it. A read
  // that finds too few bytes for the whole record raises EReadError and
  // changes nothing. The connect modes also resolve the second link.
  void Persist(vx::plat::TStream* Stream, TPstMode Mode) override;
  // Nothing for a line with an attached end. A drag of a sizing handle
  // reshapes the line (equal-sided shapes stay equal-sided); any other moves
  // both points, except along axes the generator forbids.
  void MovePos(TCoordPnt Delta) override;
  // Turns the free ends about Center; the angle FAlpha stays.
  void Rotate(TCoordPnt Center, double Angle) override;
  // The line itself for stLine (even with goRotation), else as point objects.
  void Shape() override;
  // Select(Mode), and the same for the masters of attached ends.
  void SelectComplete(TSelectMode Mode) override;
  // The segment between the two points, in the canvas's window origin.
  void ShapeLine() override;
  // Whether the segment enters R (local). A probe whose corner lies on the
  // master of an attached end misses (the master is found instead); a
  // one-unit probe is first widened by Lin_prec div 2 on every side.
  bool CheckLineShape(const TLimRec& R) override;
  // stLine: the line's direction (GetLineAlpha); other shapes: FAlpha.
  double GetAlpha() override;

  // --- introduced -------------------------------------------------------------------
  // The second point: the second master's point with isP2Slave (the offset
  // pair while the link waits), else Pos2.x, Pos2.y.
  virtual std::int32_t GetX2();
  virtual std::int32_t GetY2();
  // Attaches the second point to Master (isP2Slave). nullptr detaches it
  // where the master's point was. A master may be this line itself (the end
  // then follows the first point); nothing can loop through the second end.
  virtual void SetMaster2(TvxObject* Master);

  // --- the second point ---------------------------------------------------------------
  TCoordPnt GetPos2();
  // Ignored with isP2Slave. For stCircle, stSquare and stRoundSquare the
  // point is moved onto a diagonal through the first point, keeping the
  // longer of its two distances from it: (10, 3) from (0, 0) stores (10, 10).
  void SetPos2(TCoordPnt P);
  // Ignored with isP2Slave.
  void SetX2(std::int32_t x);
  void SetY2(std::int32_t y);
  double GetX2_World();
  double GetY2_World();
  // Ignored with isP2Slave.
  void SetX2_World(double w);
  void SetY2_World(double w);
  // The second master with isP2Slave, else the line itself.
  TvxObject* GetMaster2() const;
  // The raw record of the second point (files and tools read it).
  const TPos& GetPos2Record() const { return Pos2; }
  TPos& Pos2Record() {
    TLimitsJournal::Note(this);
    return Pos2;
  }

  // The direction from the first to the second point in [0, 2pi): pi/2 for a
  // vertical line whichever way it points (and for two equal points).
  double GetLineAlpha();

  // The record bytes Persist reads in Mode under the current file version
  // (the creator number not included for reads).
  static std::int64_t RecordBytes(TPstMode Mode);

protected:
  // Position or link of the second point.
  TPos Pos2;

private:
  // The cursor of the draw box.
  void ShowCursor(std::int16_t Cursor);
  // Draws one handle square (smShape) or tests P against it (smCheck).
  bool SizingSquare(TCoordPnt P, TSizeMode Mode, TCoordPnt Centre, std::int16_t Cursor, TSizingHandle Handle);
  // Tests P against an undrawn edge line at x = X (Vertical) or y = Y.
  bool SizingEdge(TCoordPnt P, TSizeMode Mode, bool Vertical, std::int32_t At, TSizingHandle Handle);
  // The corner cursors: whether the line runs north-west to south-east on screen.
  bool RunsNWSE();
  // A drag of handle Handle by Delta (MovePos step 2).
  void MoveHandle(TSizingHandle Handle, TCoordPnt Delta);
  void MoveHandleEqualSided(TSizingHandle Handle, TCoordPnt Delta);
  // An attached second end whose master is missing becomes free at its offset pair.
  void MakeEnd2FreeAtOffset();
};

// The class reference of TLineObj.
using TLineObjClass = TLineObj::TClassRef;

}  // namespace vx
