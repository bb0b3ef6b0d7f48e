// TCustomLineDepends / TLineDepends: the connector creator. It draws lines
// whose two ends are bound to point objects, so that a line follows when
// either object moves. A click on a point object that the tool accepts (by
// default, an object of its master creator MasterObject) takes that object
// as an end; a click on empty space lets the master creator make a new
// point object there, which becomes the end. The line is a slave of both
// ends (SetMaster, SetMaster2) and goes with either of them.
//
// Clicks, the rubber band, PolyShape chains ended by a right click and
// automatic scrolling are those of the line creator (tools/lines.h).
#pragma once

#include "foundation/vxtypes.h"
#include "tools/lines.h"

namespace vx {

class TCustomLineDepends : public TCustomLines {
  VX_DECLARE_CLASS(TCustomLineDepends)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TCustomLineDepends>& r);
  explicit TCustomLineDepends(vx::plat::TComponent* AOwner);

  // Without a master creator and without an OnObjectFound handler the error
  // box "MasterObject property undefined" shows and the tool stays inactive.
  void Activate(vx::plat::TObject* Sender) override;
  // The band of the line creator; then the object under the mouse is
  // tracked (always, unlike the point creator), releasing the one left.
  void MouseMove(vx::plat::TShiftState Shift, TCoordPnt P) override;
  // OnObjectFound decides; without it only the master creator's objects are
  // accepted, and the box then shows the master creator's cursor.
  bool ObjectFound(TvxObject* Obj) override;
  // One click at logical P. The end is the accepted object under the mouse
  // (at its reference point) unless that is the line's own start; otherwise
  // a new object of the master creator at P. The first click starts the
  // band; the second makes the connector bound to both ends and returns it.
  // No end object (no master creator, or one that makes nothing there): no
  // connector, and a line in progress ends with its band removed. An object
  // class that is no line: "wrong class definition", no connector.
  TvxObject* SetNewObj(TCoordPnt P) override;

  // A click in code at P: the topmost accepted object there is the end.
  TvxObject* LinkNewObj(TCoordPnt P);
  // A click in code on Obj.
  TvxObject* LinkNewObjTo(TvxObject* Obj);

  // The master creator (not owned; forgotten when it is freed).
  TCustomPoints* MasterObject() const { return FPointTool; }
  void SetMasterObject(TCustomPoints* Value);

  // The objects at the ends of the line being drawn (valid while drawing).
  TvxObject* P1 = nullptr;
  TvxObject* P2 = nullptr;

protected:
  // The handling of the point creator; then a freed master creator is forgotten.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;

  TCustomPoints* FPointTool = nullptr;  // not owned

private:
  // The error box that says the master creator is missing.
  static void ReportMasterUndefined();
  // Ends a line in progress without a connector: the band goes.
  void DropLine();
  // The line from P1 to P2 bound to both; nullptr when the class is no line.
  TvxObject* MakeConnector();
};

// The published connector creator.
class TLineDepends : public TCustomLineDepends {
  VX_DECLARE_CLASS(TLineDepends)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TLineDepends>& r);
  explicit TLineDepends(vx::plat::TComponent* AOwner);
};

}  // namespace vx
