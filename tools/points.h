// TCustomPoints / TvxPoints: the point creator. One left click makes one
// object at the clicked logical point (snapped to the grid while it
// captures). With an OnObjectFound handler it makes objects only on top of
// an object the handler accepts, as that object's slaves; with SlaveObject
// set, every object it makes gets a slave from that other creator.
//
// Text creators and the ruler creator build on it, and so does the line
// creator (tools/lines.h).
#pragma once

#include <cstdint>

#include "foundation/vxtypes.h"
#include "tools/creator.h"

namespace vx {

class TCustomPoints : public TvxCreator {
  VX_DECLARE_CLASS(TCustomPoints)
public:
  // A creator with a TPtGenerator (20 x 20 objects, slave offset 10, 10).
  explicit TCustomPoints(vx::plat::TComponent* AOwner);

  // TPointObj. (Turned pictures are to be made when the generator has
  // goRotation and its picture holds a bitmap, JPEG image or icon; that
  // object class is not part of the library yet, so TPointObj it is.)
  TCapClass DefaultClass() override;
  // One click at logical P (already snapped): with an OnObjectFound handler
  // a slave of the accepted object under the mouse, or nothing (nullptr)
  // when there is none; otherwise a free object at P. A line object also
  // gets its second point at P + (generator Width, Height). The new object
  // is registered (RegisterNewObj). Raises Exception, and makes nothing,
  // when the creator's box has no store to keep the object.
  TvxObject* SetNewObj(TCoordPnt P) override;
  // With an OnObjectFound handler: tracks the object under the mouse (the
  // first in the store's order that contains P and the handler accepts),
  // releasing the one left (ObjectRelease). Without a handler, nothing.
  void MouseMove(vx::plat::TShiftState Shift, TCoordPnt P) override;

  // Registers a new object: numbers it, OnObjectSetData, adds it to the
  // generator's layer (neither numbered nor stored while FCreateBoxObjects),
  // widens the repaint area, makes it visible, then lets SlaveObject make
  // its slave. Takes Obj over: when a step before storing fails, Obj is
  // freed and the error raised; a failing slave leaves Obj stored.
  void RegisterNewObj(TvxObject* Obj);
  // The search predicate of the tracking (Data points to a TLimRec): Obj
  // contains the rectangle and ObjectFound accepts it.
  bool MouseFind(TvxObject* Obj, void* Data);

  // The creator that makes a slave for every new object (not owned;
  // forgotten when it is freed); nullptr = none.
  TvxCreator* SlaveObject() const { return FSlaveObject; }
  void SetSlaveObject(TvxCreator* Value);

  // The TSaveTool events under their published names.
  const TObjectFoundEvent& OnObjectFound() const { return FOnObjectFound; }
  void SetOnObjectFound(const TObjectFoundEvent& Value) { FOnObjectFound = Value; }
  const TObjectEvent& OnObjectRelease() const { return FOnObjectRelease; }
  void SetOnObjectRelease(const TObjectEvent& Value) { FOnObjectRelease = Value; }

protected:
  // For descendants with another generator class (line creators: TGenerator).
  TCustomPoints(vx::plat::TComponent* AOwner, TGeneratorClass GeneratorClass);
  // The tool's handling; then a removed slave creator is forgotten.
  void Notification(vx::plat::TComponent* AComponent, vx::plat::TOperation Operation) override;

  TvxCreator* FSlaveObject = nullptr;  // not owned
};

// The published point creator: SlaveObject, OnObjectFound, OnObjectRelease
// besides the creator's and tool's properties.
class TvxPoints : public TCustomPoints {
  VX_DECLARE_CLASS(TvxPoints)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxPoints>& r);
  explicit TvxPoints(vx::plat::TComponent* AOwner);
};

}  // namespace vx
