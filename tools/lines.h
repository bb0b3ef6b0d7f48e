// TCustomLines / TvxLines: the line creator. It makes two-point objects
// (TLineObj) with the mouse: a first left click fixes the start, a rubber
// band follows the mouse, a second left click fixes the end and makes the
// line. Press, drag and release does the same in one gesture: the press
// fixes the start and a release away from it ends the line as a second
// click there would. A plain click (released where it was pressed) only
// fixes its point, and a drag back to the start makes no line.
//
// With PolyShape every line starts the next one at its end (a polyline)
// until a right click ends the chain; a right click while idle returns to
// the draw box's default tool. OrthoMode keeps lines horizontal or
// vertical; while the grid captures, points snap to the grid instead (the
// grid wins). SetPolyObj / SetPolyObjA make a chain from points in code.
//
// The rubber band is drawn with the DynaLine pen in not-xor mode straight on
// the draw box, so drawing it again removes it without repainting the
// drawing. The creator keeps track of whether the band is on screen, and
// takes it off while the area of a new line repaints, during a scroll step
// and when the tool ends, so that none of these leaves a trace of it.
//
// The dependent-line creator builds on it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/vxtypes.h"
#include "platform/controls/control.h"
#include "platform/core/properties.h"
#include "platform/graphics/pen.h"
#include "tools/points.h"

namespace vx {

class TCustomLines : public TCustomPoints {
  VX_DECLARE_CLASS(TCustomLines)
public:
  // A creator with a TGenerator of shape stLine and a black not-xor band pen.
  explicit TCustomLines(vx::plat::TComponent* AOwner);
  // Abandons a line in progress: its band goes and the cursor is freed.
  ~TCustomLines() override;

  // A new TGenerator whose shape is stLine.
  void CreateGenerator() override;
  // TLineObj.
  TCapClass DefaultClass() override;
  // One click at logical P (already snapped or made orthogonal). Idle: P
  // starts the line (both points := P, a zero-length band, OnDynaShapeStart,
  // tsWorking, and unless toDontScroll tsCanScroll with the cursor confined
  // to the box); the result is nullptr. Drawing: the band goes,
  // OnDynaShapeEnd fires, and a new object from the first point to P is
  // registered (an object class that is no line object only gets the first
  // point); with PolyShape the next line starts at P, otherwise the creator
  // is idle again. The result is the new object. When registering fails
  // (no store to keep the object) the line is abandoned (idle) and the
  // error raised.
  TvxObject* SetNewObj(TCoordPnt P) override;
  // While drawing, P is made orthogonal (OrthoMode, unless the grid
  // captures); then grid snap, SetNewObj and the repaint of what changed.
  void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // The release of a drag: when a line is in progress and the mouse moved
  // while the left button was held, a release at another point than the
  // line's start (after snap or ortho) ends the line as a click there
  // would. A release where the button was pressed does nothing.
  void LMouseUp(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // While drawing: the band follows P (snapped while the grid captures,
  // else orthogonal with OrthoMode) and OnDynaShapeMove fires. Idle:
  // nothing (no object tracking).
  void MouseMove(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // Drawing: removes the band and ends the line or chain; idle: activates
  // the default tool. No line is made either way.
  void RMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // One automatic scroll step while drawing: the band goes, the view
  // scrolls, pending messages are handled (the uncovered area repaints; a
  // button release may end the line), and when the drag goes on the band
  // comes back ending at P (snapped or orthogonal) and OnDynaShapeMove fires.
  void Scroll(TScrollProc ScrollProc, TCoordPnt P) override;
  // A line in progress is abandoned (its band removed) when the tool ends,
  // so another tool never finds a band on the box; then the tool's Terminate.
  void Terminate() override;
  // A repaint wiped the band where it painted: the band is drawn there again.
  void BoxPainted() override;

  // Draws the band on the box's canvas with the canvas's current pen: a
  // line from P1 to P2 for stLine, otherwise the outline of the rectangle
  // P1-P2, each pixel drawn once so that not-xor drawing removes it again.
  virtual void DynShape();

  // The start and the current end of the line being drawn (logical).
  TCoordPnt GetPosP1() const { return FPosP1; }
  TCoordPnt GetPosP2() const { return FPosP2; }
  // Draws the band with the DynaLine pen and a clear brush; drawing it a
  // second time removes it. Nothing while the box has no window.
  void DrawDynLin();
  // Moves the band's end to P and fires OnDynaShapeMove with the extent
  // P2 - P1 in X and Y.
  void MoveDynLin(vx::plat::TShiftState Shift, TCoordPnt P);
  // Fire OnDynaShapeStart / OnDynaShapeEnd (Sender = the creator).
  void DynaShapeStart();
  void DynaShapeEnd();
  // Makes the line P1-P horizontal (when |dx| >= |dy|, so equal distances
  // give a horizontal line) or vertical, by moving P.
  void OrthoCoords(TCoordPnt& P) const;
  // Ends drawing: tsWorking and tsCanScroll go, nothing is under the mouse,
  // the cursor is free. The band is left as it is.
  void BreakPolyline();

  // Make a chain of lines through Points in code, as clicks with PolyShape
  // would (no snap, no ortho), then end it; PolyShape is kept. A line in
  // progress is abandoned first. The result is the last line made (nullptr
  // for fewer than two points). SetPolyObj takes Count points of the fixed
  // array: a Count above its 1025 points raises Exception and makes
  // nothing. SetPolyObjA takes the High + 1 points from Points[0] on.
  TvxObject* SetPolyObj(const TPointArray& Points, std::int32_t Count);
  TvxObject* SetPolyObjA(const TCoordPnt* Points, std::int32_t High);

  // After each line the next one starts at its end.
  bool PolyShape() const { return FPolyShape; }
  void SetPolyShape(bool Value) { FPolyShape = Value; }
  // Lines are made horizontal or vertical.
  bool OrthoMode() const { return FOrthoMode; }
  void SetOrthoMode(bool Value) { FOrthoMode = Value; }
  // The pen of the rubber band (owned; not-xor mode when new).
  vx::plat::TPen* DynaLine() const { return FDynaLine.get(); }
  void SetDynaLine(const vx::plat::TPen& Value) { FDynaLine->Assign(&Value); }

  // Fired when a band starts (first point fixed, and after each line of a chain).
  vx::plat::TNotifyEvent OnDynaShapeStart;
  // Fired when the band's end moves; X and Y carry the extent P2 - P1.
  vx::plat::TMouseMoveEvent OnDynaShapeMove;
  // Fired when a band ends in a line (not when it is abandoned).
  vx::plat::TNotifyEvent OnDynaShapeEnd;

protected:
  // Put the band on screen / take it off, whatever it is now.
  void ShowBand();
  void HideBand();

  TCoordPnt FPosP1{};
  TCoordPnt FPosP2{};
  bool FPolyShape = false;
  bool FOrthoMode = false;
  std::unique_ptr<vx::plat::TPen> FDynaLine;

private:
  // The point a click or move at P stands for: snapped while the grid
  // captures, else made orthogonal while drawing with OrthoMode.
  TCoordPnt ConstrainedPoint(TCoordPnt P) const;
  // SetNewObj at the constrained point, then the repaint of what changed
  // (the band is off screen while the drawing repaints under it).
  void ClickAt(TCoordPnt P);
  // Moves the band's end to P (off and on again).
  void MoveBandEnd(TCoordPnt P);
  // Removes the band of a line in progress and ends drawing.
  void AbandonLine();
  // Fires OnDynaShapeMove with the current extent.
  void DynaShapeMove(vx::plat::TShiftState Shift);
  // Where the band is: on screen or not.
  bool FBandShown = false;
  // The left button is down since a press in the box, and the mouse moved
  // since (a drag), starting at FPressedAt (logical).
  bool FLeftHeld = false;
  bool FDragged = false;
  TCoordPnt FPressedAt{};
};

// The properties every published line creator shares: SlaveObject,
// OrthoMode, PolyShape, DynaLine, OnDynaShapeStart, OnDynaShapeMove,
// OnDynaShapeEnd.
template <class T>
void RegisterLineProperties(vx::plat::TPropertyRegistry<T>& r) {
  r.Component("SlaveObject", &T::SlaveObject, &T::SetSlaveObject);
  r.Bool("OrthoMode", &T::OrthoMode, &T::SetOrthoMode);
  r.Bool("PolyShape", &T::PolyShape, &T::SetPolyShape);
  r.Object("DynaLine", &T::DynaLine);
  r.Event("OnDynaShapeStart", &T::OnDynaShapeStart);
  r.Event("OnDynaShapeMove", &T::OnDynaShapeMove);
  r.Event("OnDynaShapeEnd", &T::OnDynaShapeEnd);
}

// The published line creator: the line properties besides the creator's and
// tool's properties.
class TvxLines : public TCustomLines {
  VX_DECLARE_CLASS(TvxLines)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxLines>& r);
  explicit TvxLines(vx::plat::TComponent* AOwner);
};

}  // namespace vx
