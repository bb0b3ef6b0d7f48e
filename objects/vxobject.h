// TvxObject: the abstract base of every drawing object.
//
// An object carries only a reference to the creator that made it, its
// position (free, or relative to a master object), a 16-bit number and a
// 16-bit state word. Pen, brush, font, shape, picture and options live in the
// creator's generator and are read through FTool whenever they are needed, so
// changing a generator changes every object of that creator at once.
//
// Objects draw and hit-test through the global ActScaleSet: its canvas is the
// surface drawn on and its mapping converts logical to device units. Every
// entry point (draw box paint and input, printer, tools, the free procedures
// at the end of this header) sets ActScaleSet before it calls into objects.
// Pure position logic (positions, slaves, limits, moves, hit tests, Persist)
// also works while ActScaleSet is nullptr (the sizing frame then adds no
// margin and the axes run as with a left-top origin); drawing, world
// conversions and CreateShapeRgn(rmDev) need it, and drawing without a
// canvas or converting without a mapping raises an exception instead of crashing.
// Objects draw in object-local coordinates: the canvas's window origin is
// moved to (-GetMinX, -GetMinY) before an object draws, and put back after
// it; the mapping itself stays in the viewport origin and extents.
//
// Links that cannot be resolved: a slave or point slave whose stored master
// is not found in the connect pass (pstConnect, or pstConnectCopy when the
// master was not pasted with it, which also marks it isDeleted) becomes a
// free object at (RelX, RelY), its master-relative offset taken as an
// absolute position, with isSlave, isP1Slave and isConnect cleared, so no
// position query ever needs a missing master.
#pragma once

#include <cstdint>

#include "foundation/vxtypes.h"
#include "objects/limits_journal.h"
#include "platform/core/object.h"
#include "platform/core/stream.h"
#include "platform/core/unicode.h"
#include "platform/gdi/gdi.h"
#include "store/persistence.h"

namespace vx::plat {
class TFont;
class TPen;
class TBrush;
class TPicture;
}  // namespace vx::plat

namespace vx {

class TvxCreator;
class TvxDataMod;
class TCustomGenerator;
class TCustomDrawBox;

class TvxObject : public vx::plat::TObject {
public:
  // The class reference type with the virtual constructor Create(Creator):
  // StaticClass() of TvxObject and of every descendant is one.
  using MetaClass = vx::plat::TMetaClass<TvxObject, TvxCreator*>;
  VX_DECLARE_CLASS(TvxObject)
public:
  using TClassRef = MetaClass;

  // Records the creator and counts the object in its generator's FInstance.
  // Position, ObjID and State start zero: invisible, free, at (0, 0).
  explicit TvxObject(TvxCreator* Creator);
  // Uncounts the object from its generator (an error doing so beeps and is
  // swallowed). The store frees objects; nobody else does.
  ~TvxObject() override;
  TvxObject(const TvxObject&) = delete;
  TvxObject& operator=(const TvxObject&) = delete;

  // --- the 49 virtual operations, in their historical slot order -----------
  // Binds the object to a master; the base does nothing (point and line
  // objects override it).
  virtual void SetMaster(TvxObject* Master);
  // GetX / GetY in world units of ActScaleSet.
  virtual double GetX_World();
  virtual double GetY_World();
  // Text hooks: the base has no text.
  virtual vx::plat::String GetText();
  virtual void SetText(const vx::plat::String& S);
  // The generator's font, or the master's with goMasterFont on a slave.
  virtual vx::plat::TFont* GetFont();
  virtual void SetFont(vx::plat::TFont* F);
  // The generator's FontBackup (or the master's, as GetFont).
  virtual std::int32_t GetFontHeightBk();
  virtual void SetPicture(vx::plat::TPicture* P);
  // The generator's picture.
  virtual vx::plat::TPicture* GetPicture();
  // The (first) point in logical units; slaves resolve through their master.
  virtual std::int32_t GetX();
  virtual std::int32_t GetY();
  virtual std::int32_t GetMaxX();
  virtual std::int32_t GetMinX();
  virtual std::int32_t GetMaxY();
  virtual std::int32_t GetMinY();
  // (GetMinX, GetMinY, GetMaxX, GetMaxY).
  virtual TLimRec GetLimits();
  virtual std::int32_t GetHeight();
  virtual std::int32_t GetWidth();
  virtual void SetWidth(std::int32_t W);
  // Draws the sizing handles (smShape) or tests P against them (smCheck);
  // the base has none and returns false.
  virtual bool SizingHandles(TCoordPnt P, TSizeMode Mode);
  // Copies the position of Source: all of it for a free object, only the
  // offset (RelX, RelY) for a slave, whose link stays.
  virtual void AssignPos(TvxObject* Source);
  // The outline as a region the caller owns and deletes, or nullptr.
  virtual TRegionHandle CreateShapeRgn(TRgnMode Mode);
  // (slot 24 is the virtual constructor)
  // Asked by the store before a move, delete or copy of the selection so
  // that slaves travel with their masters; the result is not used.
  virtual std::int32_t Involved(TInvolve Mode);
  // Marks the object isDeleted, or unselects a slave whose master stays.
  virtual void CanDelete();
  // Writes or reads the base fields (22 bytes with the creator number);
  // descendants call it first and then handle their own fields. A read
  // drops the session flags (isMarked, isDeleted, isSelected, isSizing) from
  // the stored state and changes nothing when the stream is too short.
  // pstPaste keeps the number the object got from Count and adds (creator
  // number, stored number, that number) to PasteTable when there is one.
  virtual void Persist(vx::plat::TStream* Stream, TPstMode Mode);
  // The full hit test: visible, outer limits overlap R, and CheckShape(R).
  virtual bool Found(const TLimRec& R);
  // The fine hit test; the base accepts everything inside the limits.
  virtual bool CheckShape(const TLimRec& R);
  virtual void StartMove();
  // Moves by a logical offset unless isCantMove (or the generator forbids an axis).
  virtual void MovePos(TCoordPnt Delta);
  virtual void EndMove();
  // Turns the object about Center by Angle radians; the base cannot turn.
  virtual void Rotate(TCoordPnt Center, double Angle);
  // Widens the store's restore rectangle by GetMaxLimits; paints nothing.
  virtual void Invalidate();
  // Hooks for a changed scale or font height of the draw box.
  virtual void AdjustToScale();
  virtual void AdjustToFontHeight();
  // Draws the outline with the canvas's current pen and brush in
  // object-local coordinates; the base draws nothing.
  virtual void Shape();
  // Draws for the printer when visible.
  virtual void Print();
  // Shadow, then the creator's OnObjectDraw or Shape.
  virtual void Draw();
  // Paints the object (and its marks) in object-local coordinates and makes
  // it visible; the canvas's window origin is restored afterwards.
  virtual void Show();
  // Makes the object invisible, repaints its area now and unselects it.
  virtual void Hide();
  // The mark: the outline drawn again in the mark colour.
  virtual void ShapeMark();
  virtual void Drawmark();
  // Select(Mode); lines extend it to their masters.
  virtual void SelectComplete(TSelectMode Mode);
  // Adds to or removes from the store's selection.
  virtual void Select(TSelectMode Mode);
  // Draws the marks of a selected object, or selects it and marks the selection.
  virtual void Mark();
  // Draws the outline at the current place (tools use an inverting pen);
  // HideShadow draws it again, which erases it.
  virtual void DrawShadow();
  virtual void HideShadow();
  // Messages from the draw box (200) and printer (300); the base ignores them.
  virtual void ObjectMessage(TObjMessage& Message);

  // --- identity ---------------------------------------------------------------
  // The creator that made the object; never nullptr for a living object.
  TvxCreator* Tool() const { return FTool; }
  // The creator's generator.
  TCustomGenerator* Generator() const;
  // The creator's draw box (may be nullptr for a creator not bound yet).
  TCustomDrawBox* DrawBox() const;
  // The creator number (the creator's GetID): component index, or negative.
  std::int16_t ClassNr() const;
  // Gives the object the next number of its generator's store counter;
  // raises an exception when the creator has no draw box with a store.
  void Count();
  std::uint16_t GetObjID() const { return ObjID; }
  void SetObjID(std::uint16_t Value) { ObjID = Value; }
  // The store of the creator's draw box.
  TvxDataMod* GetDataModule() const;
  // The generator's hot spot.
  TCoordPnt GetHotSpot() const;
  // Divisor of the corner size of round rectangles: the creator's Tag when
  // it is 1 or more, else RoundRectX3.
  std::int32_t GetDRoundRect() const;

  // --- position -----------------------------------------------------------------
  void SetX(std::int32_t x);
  void SetY(std::int32_t y);
  TCoordPnt GetPos();
  void SetPos(TCoordPnt P);
  // Slave position measured from the creator's OnCalcRefPoint point.
  std::int32_t GetXRef();
  std::int32_t GetYRef();
  void SetXRef(std::int32_t x);
  void SetYRef(std::int32_t y);
  void SetX_World(double w);
  void SetY_World(double w);
  // The master of a slave or point slave, else the object itself.
  TvxObject* GetMaster() const;
  // The raw position record (files, tools and descendants read it); the
  // writable one counts as a change of the limits.
  const TPos& GetPosRecord() const { return Pos; }
  TPos& PosRecord() {
    TLimitsJournal::Note(this);
    return Pos;
  }

  // --- extent ---------------------------------------------------------------------
  // The limits grown by shadow, sizing frame and pen: the repaint and coarse hit area.
  TLimRec GetMaxLimits();
  // (|Xmax - Xmin|, |Ymax - Ymin|) of GetLimits.
  TCoordPnt GetExtent();
  // The object's rectangle oriented like the screen (logical), and the same
  // in object-local coordinates.
  TCoordRect GetRect();
  TCoordRect GetRect_Lcl();
  std::int32_t GetLeft();
  std::int32_t Gettop();
  std::int32_t Getright();
  std::int32_t Getbottom();

  // --- state --------------------------------------------------------------------------
  // isVisible set and the creator not roHidden.
  bool GetVisible() const;
  void SetVisible(bool Value);
  bool GetSelected() const { return State.Contains(isSelected); }
  void SetSelected(bool Value);
  // Clears isSelected; a marked object repaints and loses isMarked and isSizing.
  void RemoveSelectFlag();
  bool GetSizing() const { return State.Contains(isSizing); }
  void SetSizing(bool Value);

  // Coarse test of Arg against GetMaxLimits, borders included: Arg is a
  // TCoordPnt (cfPoint, inside), a TCoordRect oriented like the screen
  // (cfRect, overlap, whatever the origin corner) or a TLimRec (cfLimRec,
  // overlap).
  bool CheckFrame(const void* Arg, TCheckFrame Mode);
  // Repaints the area of GetMaxLimits now (the draw box's UpdateRect).
  void Update();
  // Draws the shadow: the outline displaced by the draw box's shadow offsets.
  void DrawShade();

  // --- persistence -------------------------------------------------------------------
  void LoadFromStream(vx::plat::TStream* Stream) { Persist(Stream, pstLoad); }
  void SaveToStream(vx::plat::TStream* Stream) { Persist(Stream, pstSave); }
  // Resolves stored links after a load (the argument is not used).
  void Connect(TvxDataMod* DataMod);
  // Turns a linked object whose master is missing into a free object at
  // (RelX, RelY) and clears isSlave, isP1Slave and isConnect.
  void MakeFreeAtOffset();

  // The persistence primitives every object class uses in its Persist
  // (store/persistence.h tells their layouts and errors).
  static void RegisterData(vx::plat::TStream* Stream, void* Data, std::int32_t Size, TPstMode Mode) {
    persist::RegisterData(Stream, Data, Size, Mode);
  }
  static void RegisterString(vx::plat::TStream* Stream, vx::plat::String& S, TPstMode Mode) {
    persist::RegisterString(Stream, S, Mode);
  }
  static void RegisterPChar(vx::plat::TStream* Stream, char16_t*& P, TPstMode Mode) {
    persist::RegisterPChar(Stream, P, Mode);
  }
  static void RegisterFont(vx::plat::TStream* Stream, vx::plat::TFont& F, TPstMode Mode) {
    persist::RegisterFont(Stream, F, Mode);
  }
  static void RegisterPen(vx::plat::TStream* Stream, vx::plat::TPen& P, TPstMode Mode) {
    persist::RegisterPen(Stream, P, Mode);
  }
  static void RegisterBrush(vx::plat::TStream* Stream, vx::plat::TBrush& B, TPstMode Mode) {
    persist::RegisterBrush(Stream, B, Mode);
  }
  static void RegisterPicture(vx::plat::TStream* Stream, vx::plat::TPicture& Pic, TPstMode Mode) {
    persist::RegisterPicture(Stream, Pic, Mode);
  }
  // A link to another object (Link.ConObj): 8 bytes in files; read modes
  // leave the stored (creator number, object number) in Link.Con and set
  // isConnect on this object; the connect modes turn it into a reference
  // again (Link.ConObj is nullptr when the target is missing; pstConnectCopy
  // marks this object isDeleted when the target was not pasted).
  void RegisterLink(vx::plat::TStream* Stream, TPos& Link, TPstMode Mode);
  // Another object's complete record (its creator number first).
  static void RegisterObject(vx::plat::TStream* Stream, TvxObject* Obj, TPstMode Mode);

  // The state flags (the store and rulers write some of them directly).
  TIndividualState State;

protected:
  // Position or link of the (first) point.
  TPos Pos;
  // Object number, unique per store counter.
  std::uint16_t ObjID = 0;

  // Whether the object follows a master (slave or point slave).
  bool IsLinked() const { return State.Contains(isSlave) || State.Contains(isP1Slave); }
  // The reference point of a slave: the creator's OnCalcRefPoint result.
  TCoordPnt CalcRefPoint();
  // Sets the canvas's window origin so local (0, 0) is the object's minimum corner.
  void SetLocalOrigin();

private:
  TvxCreator* FTool;
};

// The class reference of TvxObject and descendants (TCapClass points to one).
using TvxObjectClass = TvxObject::TClassRef;

// Whether following the (first-point) masters from Start reaches Target:
// binding Target to Start would make a loop. A loop elsewhere in the chain
// (from a damaged file) ends the walk.
bool MasterChainReaches(TvxObject* Start, const TvxObject* Target);

// --- free procedures for hosts that move or mark one object without a tool.
// Each sets ActScaleSet from the object's draw box and never lets an
// exception escape; a failed move leaves what moved so far where it is.

// Moves Obj (with what SelectComplete and the store's links pull in) by
// Delta, with undo backup and grid snap; leaves nothing selected.
void MoveObject(TvxObject* Obj, TCoordPnt Delta);
// MoveObject by the offset that puts Obj's point at P.
void MoveObjectTo(TvxObject* Obj, TCoordPnt P);
// Selects Obj (and its SelectComplete partners) and marks the selection.
void MarkObject(TvxObject* Obj);
void UnMarkObject(TvxObject* Obj);
// Makes Obj invisible (visible) and repaints its area.
void HideObject(TvxObject* Obj);
void ShowObject(TvxObject* Obj);

}  // namespace vx
