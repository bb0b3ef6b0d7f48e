// TSpatialIndex: a uniform grid over the outer limits of one layer's
// objects, so that painting and searches near a point or an area visit the
// few objects there instead of every object of the layer.
//
// The index answers with candidates: list indices in ascending (drawing)
// order of every object whose outer limits may meet an area, never missing
// one (the grid's answer is by cell, so some lie a little off). Callers
// still test each candidate as the plain walk would, so the answers are the
// plain walk's. Objects the limits journal names as moved are kept beside
// the grid with their new limits (their old grid entry only adds a
// candidate the caller rejects). The grid is rebuilt lazily, on the first
// question after a change it cannot follow: a list change other than an
// append, more moved objects than it keeps beside it, a journal it fell
// behind, or a creator whose shape, size or hot spot changed. Objects whose limits do not
// depend only on their own position and their creator (slaves, connectors,
// classes other than TPointObj and TLineObj, objects larger than a few
// cells) are kept aside and handed out with every answer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/vxtypes.h"

namespace vx {

class TCapList;
class TvxCreator;
class TvxObject;

class TSpatialIndex {
public:
  // The list changed in a way the index does not follow: rebuild before the next answer.
  void Invalidate() { FValid = false; }
  // Obj was appended to the list at Index (its new last entry).
  void Appended(std::int32_t Index);

  // Fills Out with the ascending list indices of every object of List whose
  // outer limits may meet Area (borders included; Area in any corner order).
  // False, with Out unspecified, when the area holds so much of the layer
  // that walking the whole list is cheaper.
  bool Candidates(const TCapList& List, const TLimRec& Area, std::vector<std::int32_t>& Out) {
    return Candidates(List, std::span<const TLimRec>(&Area, 1), Out);
  }
  // The same for the objects that may meet any of Areas, each index once.
  bool Candidates(const TCapList& List, std::span<const TLimRec> Areas, std::vector<std::int32_t>& Out);

  // Heap bytes the index holds (for the memory figures).
  std::size_t HeapBytes() const;

private:
  // What a creator's objects' limits are made of, to see it change.
  struct TCreatorShape {
    TvxCreator* Creator;
    const void* Generator;
    std::int32_t Width, Height, HotspotX, HotspotY, Shape, Tag;
    bool operator==(const TCreatorShape&) const = default;
  };

  bool UpToDate(const TCapList& List);
  // Takes the journal's new notes in: objects of the list that moved are
  // kept beside the grid with their limits. False when that is not possible
  // (the journal ran ahead, too many moved objects): rebuild.
  bool FollowJournal(const TCapList& List);
  // The limits of the list's entry Index as the index keeps them.
  static TLimRec CurrentLimits(const TCapList& List, std::int32_t Index);
  // Appends the grid entries of the cells near Area to Out; false when the
  // area covers so much of the grid, or Out grew beyond Limit, that walking
  // the whole list is cheaper.
  bool CollectCells(const TLimRec& Area, std::int64_t Margin, std::int32_t Limit, std::vector<std::int32_t>& Out) const;
  void Rebuild(const TCapList& List);
  // The largest amount any object's outer limits may exceed its limits now
  // (pen, shadow, sizing frame).
  std::int64_t Margin() const;
  static bool Indexable(TvxObject* Obj);
  static TCreatorShape ShapeOf(TvxCreator* Creator);

  bool FValid = false;
  std::int32_t FCount = 0;            // list count the grid was built for, appends included
  std::uint64_t FJournalSeen = 0;     // limits-journal notes already taken into account
  std::int64_t FOrgX = 0, FOrgY = 0;  // logical corner of cell (0, 0)
  std::int64_t FCellSize = 1;
  std::int32_t FCols = 0, FRows = 0;
  std::int32_t FMaxWidth = 0, FMaxHeight = 0;  // of the entries, to reach back from an area
  std::vector<std::uint32_t> FCellStart;       // FCols * FRows + 1 offsets into FEntries
  // List indices grouped by the cell of the object's limits' minimum
  // corner, row by row. Only indices are kept (4 bytes an object): the
  // callers test the objects anyway, and cells hold about two each.
  std::vector<std::int32_t> FEntries;
  std::vector<std::int32_t> FAside;            // ascending list indices handed out always
  std::vector<std::int32_t> FAppended;         // indices appended since the build (also in FAside)
  // Grid entries that moved since the build, with their limits now.
  struct TMovedEntry {
    std::int32_t Index;
    TLimRec Limits;
  };
  std::vector<TMovedEntry> FMoved;
  std::vector<TCreatorShape> FCreators;        // creators of the entries as they were
};

}  // namespace vx
