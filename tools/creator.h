// TvxCreator: the tool that makes one kind of drawing object and stays
// responsible for it: every object keeps a reference to its creator and
// reaches through it its generator (attributes), draw box, store and the
// creator's events. The base creator makes nothing interactively; point,
// line, text and ruler creators derive from it.
#pragma once

#include <cstdint>

#include "foundation/vxtypes.h"
#include "tools/generator.h"
#include "tools/mousetool.h"

namespace vx {

class TvxCreator : public TSaveTool {
  VX_DECLARE_CLASS(TvxCreator)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxCreator>& r);
  // Creates the generator (CreateGenerator: a TGenerator) and sets the cross cursor.
  explicit TvxCreator(vx::plat::TComponent* AOwner);
  // Frees the generator. Before that, the objects of this creator leave the
  // stores that know it (its owner's and its box's) and, when the whole form
  // goes, the form's stores are emptied: objects read their creator's
  // generator while they go.
  ~TvxCreator() override;
  // At run time: FontBackup := the font height; screen cursor 12 := the rotate cursor.
  void Loaded() override;
  // Takes a bkCreate undo backup when the store backs up creations, then activates.
  void Activate(vx::plat::TObject* Sender) override;
  // Grid snap, SetNewObj(P), then the store repaints what changed.
  void LMouseDown(vx::plat::TShiftState Shift, TCoordPnt P) override;

  // --- virtual operations (slot order after ObjectFound) ----------------------
  // Replaces the generator by a new one of the creator's generator class
  // (TGenerator unless a descendant's constructor names another). While the
  // base constructor runs, C++ calls this base version even for a descendant
  // that overrides it; such a descendant calls CreateGenerator again at the
  // end of its own constructor.
  virtual void CreateGenerator();
  // The scale changed: the cached font must be rebuilt.
  virtual void CheckScaling();
  // Deletes the generator's cached font handle.
  virtual void ReleaseResources();
  // OnObjectSetData, or SetDefaultData without a handler.
  virtual void ObjectSetData(TvxObject* Obj);
  // Fills a new object's data when the host gives none; the base does nothing.
  virtual void SetDefaultData(TvxObject* Obj);
  // The class CreateObject makes unless OnObjectSetClass chooses another:
  // TPointObj.
  virtual TCapClass DefaultClass();
  // Creates an object for a click at logical P; the base creates nothing.
  virtual TvxObject* SetNewObj(TCoordPnt P);
  // Selects Obj's font into ActScaleSet's canvas.
  virtual void ObjectFont(TvxObject* Obj);

  // --- identity ----------------------------------------------------------------
  // The creator number: ChangeID's answer, else the component index.
  std::int16_t GetID();

  // --- objects -----------------------------------------------------------------
  // OnObjectSetClass's choice, else DefaultClass.
  TCapClass GetObjectClass();
  // A new object of GetObjectClass, not yet numbered, placed, shown or stored.
  TvxObject* CreateObject();
  // A numbered, visible, stored object bound to Master, in the generator's
  // layer. Raises Exception (and makes nothing) without a Master or when the
  // creator's box has no data module.
  TvxObject* CreateSlave(TvxObject* Master);
  // The same, placed at Master's minimum corner + (DX, DY).
  TvxObject* CreateSlaveAt(TvxObject* Master, std::int32_t DX, std::int32_t DY);

  // --- per-object callbacks ----------------------------------------------------
  // Generator pen and brush into ActScaleSet's canvas, ObjectFont, OnObjectSetColors.
  void ObjectColors(TvxObject* Obj);
  void ObjectShape(TvxObject* Obj);
  bool ObjectCheckShape(TvxObject* Obj, const TLimRec& Lim);

  // The owned generator (published Generator, stored inline); never nullptr.
  TCustomGenerator* Generator() const { return FGenerator; }
  // Copies the attributes of G into the owned generator.
  void SetGenerator(TCustomGenerator* G);

  // While true, new objects are neither numbered nor stored (the draw box's own rulers).
  bool FCreateBoxObjects = false;
  TCustomGenerator* FGenerator = nullptr;  // owned

  TObjectClassEvent OnObjectSetClass;
  TObjectEvent OnObjectShape;
  TObjectEvent OnObjectDraw;
  TObjectEvent OnObjectSetColors;
  TObjectCheckEvent OnObjectCheckShape;
  TObjectEvent OnObjectSetData;
  TObjectRefPointEvent OnCalcRefPoint;
  TChangeIDEvent ChangeID;
  TObjectShapeRgnEvent OnObjectShapeRgn;

protected:
  // For descendants whose objects need another generator class (point
  // creators: TPtGenerator); the base CreateGenerator makes one of that class.
  TvxCreator(vx::plat::TComponent* AOwner, TGeneratorClass GeneratorClass);
  // Frees the current generator and owns G instead (CreateGenerator overrides use it).
  void InstallGenerator(TCustomGenerator* G);

private:
  // While the owner is being freed: empties the owner's stores so that no
  // object outlives the creators it reads its attributes from.
  void ClearStoresOfDestroyedOwner();
  // Has the stores of the owner's components, the owner itself and the box
  // free this creator's objects while it is still a whole creator.
  void FreeOwnObjects();
  // CreateSlave (Offset nullptr) and CreateSlaveAt in one.
  TvxObject* CreateSlaveAt(TvxObject* Master, const TCoordPnt* Offset);

  TGeneratorClass FGeneratorClass;
};

// The creator with number ID among Owner's components: for ID >= 0 the
// component at that index when it is a creator; for a negative ID the last
// creator (searching from the end) whose GetID equals it; nullptr when none.
TvxCreator* FindCreator(vx::plat::TComponent* Owner, std::int16_t ID);

}  // namespace vx
