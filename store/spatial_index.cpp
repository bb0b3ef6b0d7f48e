// TSpatialIndex: the grid of a layer's objects and the questions it answers.
#include "store/spatial_index.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "objects/limits_journal.h"
#include "objects/lineobj.h"
#include "objects/pointobj.h"
#include "store/caplist.h"
#include "surface/drawbox.h"
#include "surface/scale_setting.h"
#include "surface/shadows.h"
#include "tools/creator.h"
#include "tools/generator.h"

namespace vx {

namespace {

// Appends beyond this many since the last build make the next question rebuild.
constexpr std::size_t MaxAppended = 1024;
// Moved objects kept beside the grid before the next question rebuilds it.
constexpr std::size_t MaxMoved = 1024;
// Objects reaching over more cells than this stay aside.
constexpr std::int64_t MaxSpanCells = 4;
// An area whose candidates exceed this share of the list is walked plainly.
constexpr std::int32_t WalkShareDivisor = 4;

// Whether Limits meet Area grown by Margin on every side (borders included).
bool Meets(const TLimRec& Limits, const TLimRec& Area, std::int64_t Margin) {
  return std::int64_t{Limits.Xmax} >= std::int64_t{std::min(Area.Xmin, Area.Xmax)} - Margin &&
         std::int64_t{Limits.Xmin} <= std::int64_t{std::max(Area.Xmin, Area.Xmax)} + Margin &&
         std::int64_t{Limits.Ymax} >= std::int64_t{std::min(Area.Ymin, Area.Ymax)} - Margin &&
         std::int64_t{Limits.Ymin} <= std::int64_t{std::max(Area.Ymin, Area.Ymax)} + Margin;
}

}  // namespace

void TSpatialIndex::Appended(std::int32_t Index) {
  if (!FValid || Index != FCount || FAppended.size() >= MaxAppended) {
    FValid = false;
    return;
  }
  FAppended.push_back(Index);
  FAside.push_back(Index);  // appends come last: FAside stays ascending
  ++FCount;
}

std::size_t TSpatialIndex::HeapBytes() const {
  return FCellStart.capacity() * sizeof(std::uint32_t) + FEntries.capacity() * sizeof(std::int32_t) +
         (FAside.capacity() + FAppended.capacity()) * sizeof(std::int32_t) + FMoved.capacity() * sizeof(TMovedEntry) +
         FCreators.capacity() * sizeof(TCreatorShape);
}

bool TSpatialIndex::Indexable(TvxObject* Obj) {
  // Only these two classes are known to take their limits from their own
  // points and their creator's shape alone; a descendant may measure text,
  // pictures or the scale.
  const vx::plat::TClass& cls = Obj->ClassType();
  if (&cls != &TPointObj::StaticClass() && &cls != &TLineObj::StaticClass()) return false;
  const TIndividualState& s = Obj->State;
  return !s.Contains(isSlave) && !s.Contains(isP1Slave) && !s.Contains(isP2Slave) && !s.Contains(isConnect);
}

TSpatialIndex::TCreatorShape TSpatialIndex::ShapeOf(TvxCreator* Creator) {
  const TCustomGenerator* g = Creator->FGenerator;
  if (!g) return TCreatorShape{Creator, nullptr, 0, 0, 0, 0, 0, Creator->Tag()};
  return TCreatorShape{Creator,      g,           g->FWidth, g->FHeight, g->FHotspotX,
                       g->FHotspotY, g->FShape,   Creator->Tag()};
}

std::int64_t TSpatialIndex::Margin() const {
  // As TvxObject::GetMaxLimits grows the limits, taken at its largest.
  std::int64_t margin = ActScaleSet ? std::llabs(ActScaleSet->GetTempFrame()) : 0;
  std::int64_t widest = 0;
  for (const TCreatorShape& c : FCreators) {
    const TCustomGenerator* g = c.Creator->FGenerator;
    if (!g) continue;
    std::int64_t m = 3 * std::llabs(g->GetPen()->GetWidth());
    const TCustomDrawBox* box = c.Creator->DrawForm();
    if (g->FOptions.Contains(goShadows) && box && box->Shadows())
      m += std::max(std::llabs(box->Shadows()->FdX), std::llabs(box->Shadows()->FdY));
    widest = std::max(widest, m);
  }
  return margin + widest + 1;
}

bool TSpatialIndex::FollowJournal(const TCapList& List) {
  const std::uint64_t now = TLimitsJournal::Sequence();
  if (now == FJournalSeen) return true;
  if (now - FJournalSeen > TLimitsJournal::Capacity) return false;
  // The noted objects, each once (a move notes its object several times).
  // They are only compared until the list shows they are alive: one freed
  // from another list may be gone.
  std::vector<const TvxObject*> noted;
  noted.reserve(static_cast<std::size_t>(now - FJournalSeen));
  for (std::uint64_t nr = FJournalSeen; nr < now; ++nr) noted.push_back(TLimitsJournal::At(nr));
  std::sort(noted.begin(), noted.end());
  noted.erase(std::unique(noted.begin(), noted.end()), noted.end());

  // The entries followed already, by object: appended ones (handed out
  // always, so their moves change nothing) and moved ones.
  struct TFollowed {
    const TvxObject* Obj;
    std::int32_t Moved;  // position in FMoved, -1 for an appended entry
    bool operator<(const TFollowed& Other) const { return Obj < Other.Obj; }
  };
  std::vector<TFollowed> followed;
  followed.reserve(FAppended.size() + FMoved.size());
  for (const std::int32_t i : FAppended)
    if (i < List.Count()) followed.push_back(TFollowed{List.GetItems(i), -1});
  for (std::size_t m = 0; m < FMoved.size(); ++m)
    if (FMoved[m].Index < List.Count())
      followed.push_back(TFollowed{List.GetItems(FMoved[m].Index), static_cast<std::int32_t>(m)});
  std::sort(followed.begin(), followed.end());

  std::vector<std::int32_t> movedAgain;  // positions in FMoved
  std::vector<const TvxObject*> unknown;
  for (const TvxObject* obj : noted) {
    const auto hit = std::lower_bound(followed.begin(), followed.end(), TFollowed{obj, 0});
    if (hit == followed.end() || hit->Obj != obj)
      unknown.push_back(obj);
    else if (hit->Moved >= 0)
      movedAgain.push_back(hit->Moved);
  }
  for (const std::int32_t m : movedAgain) FMoved[static_cast<std::size_t>(m)].Limits = CurrentLimits(List, FMoved[static_cast<std::size_t>(m)].Index);
  if (!unknown.empty()) {
    // One pass over the list finds every object moved for the first time.
    for (std::int32_t i = 0; i < List.Count(); ++i) {
      if (!std::binary_search(unknown.begin(), unknown.end(), List.GetItems(i))) continue;
      if (std::binary_search(FAside.begin(), FAside.end(), i)) continue;
      if (FMoved.size() >= MaxMoved) return false;
      FMoved.push_back(TMovedEntry{i, CurrentLimits(List, i)});
    }
  }
  FJournalSeen = now;
  return true;
}

TLimRec TSpatialIndex::CurrentLimits(const TCapList& List, std::int32_t Index) {
  TvxObject* obj = List.GetItems(Index);
  // An object whose limits the index cannot follow meets every area.
  return Indexable(obj) ? obj->GetLimits() : TLimRec{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
}

bool TSpatialIndex::UpToDate(const TCapList& List) {
  if (!FValid || FCount != List.Count()) return false;
  if (!FollowJournal(List)) return false;
  for (const TCreatorShape& c : FCreators)
    if (!(ShapeOf(c.Creator) == c)) return false;
  return true;
}

void TSpatialIndex::Rebuild(const TCapList& List) {
  struct TPlaced {
    std::int32_t Index;
    TLimRec Limits;
  };
  std::vector<TPlaced> placed;
  FAside.clear();
  FAppended.clear();
  FMoved.clear();
  FCreators.clear();
  std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  TvxCreator* lastCreator = nullptr;
  for (std::int32_t i = 0; i < List.Count(); ++i) {
    TvxObject* obj = List.GetItems(i);
    if (!obj) continue;
    const TLimRec L = Indexable(obj) ? obj->GetLimits() : TLimRec{1, 1, 0, 0};
      if (L.Xmin > L.Xmax || L.Ymin > L.Ymax) {
      FAside.push_back(i);
      continue;
    }
    placed.push_back(TPlaced{i, L});
    minX = std::min<std::int64_t>(minX, L.Xmin);
    minY = std::min<std::int64_t>(minY, L.Ymin);
    maxX = std::max<std::int64_t>(maxX, L.Xmin);
    maxY = std::max<std::int64_t>(maxY, L.Ymin);
    if (obj->Tool() != lastCreator) {
      lastCreator = obj->Tool();
      if (std::none_of(FCreators.begin(), FCreators.end(),
                       [&](const TCreatorShape& c) { return c.Creator == lastCreator; }))
        FCreators.push_back(ShapeOf(lastCreator));
    }
  }
  FEntries.clear();
  FCellStart.clear();
  FCols = FRows = 0;
  FMaxWidth = FMaxHeight = 0;
  if (!placed.empty()) {
    // About two objects per cell; cells are square.
    const double spanX = static_cast<double>(maxX - minX + 1);
    const double spanY = static_cast<double>(maxY - minY + 1);
    const double target = std::max(1.0, static_cast<double>(placed.size()) / 2);
    FCellSize = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(std::sqrt(spanX * spanY / target))), 16,
                                         16384);
    // Not more cells than a few per object, whatever the spread.
    while (static_cast<double>((maxX - minX) / FCellSize + 1) * static_cast<double>((maxY - minY) / FCellSize + 1) >
           4 * target + 16)
      FCellSize *= 2;
    FOrgX = minX;
    FOrgY = minY;
    FCols = static_cast<std::int32_t>((maxX - minX) / FCellSize + 1);
    FRows = static_cast<std::int32_t>((maxY - minY) / FCellSize + 1);
    const std::int64_t maxSpan = MaxSpanCells * FCellSize;
    FCellStart.assign(static_cast<std::size_t>(FCols) * FRows + 1, 0);
    auto cellOf = [&](const TLimRec& L) {
      return static_cast<std::size_t>((L.Ymin - FOrgY) / FCellSize) * FCols +
             static_cast<std::size_t>((L.Xmin - FOrgX) / FCellSize);
    };
    std::vector<TPlaced> kept;
    kept.reserve(placed.size());
    for (const TPlaced& p : placed) {
      if (std::int64_t{p.Limits.Xmax} - p.Limits.Xmin > maxSpan || std::int64_t{p.Limits.Ymax} - p.Limits.Ymin > maxSpan)
        FAside.push_back(p.Index);
      else
        kept.push_back(p);
    }
    placed.swap(kept);
    std::sort(FAside.begin(), FAside.end());
    for (const TPlaced& p : placed) ++FCellStart[cellOf(p.Limits) + 1];
    for (std::size_t c = 1; c < FCellStart.size(); ++c) FCellStart[c] += FCellStart[c - 1];
    FEntries.resize(placed.size());
    std::vector<std::uint32_t> next(FCellStart.begin(), FCellStart.end() - 1);
    for (const TPlaced& p : placed) {
      FEntries[next[cellOf(p.Limits)]++] = p.Index;
      FMaxWidth = std::max<std::int32_t>(FMaxWidth, p.Limits.Xmax - p.Limits.Xmin);
      FMaxHeight = std::max<std::int32_t>(FMaxHeight, p.Limits.Ymax - p.Limits.Ymin);
    }
  }
  FCount = List.Count();
  FJournalSeen = TLimitsJournal::Sequence();
  FValid = true;
}

bool TSpatialIndex::CollectCells(const TLimRec& Area, std::int64_t Margin, std::int32_t Limit,
                                 std::vector<std::int32_t>& Out) const {
  const std::int64_t ax0 = std::min(Area.Xmin, Area.Xmax) - Margin;
  const std::int64_t ax1 = std::max(Area.Xmin, Area.Xmax) + Margin;
  const std::int64_t ay0 = std::min(Area.Ymin, Area.Ymax) - Margin;
  const std::int64_t ay1 = std::max(Area.Ymin, Area.Ymax) + Margin;
  if (FCols == 0 || ax1 < FOrgX || ay1 < FOrgY) return true;
  // An entry lies in the cell of its corner: reach back by the widest entry.
  const std::int64_t cx0 = std::max<std::int64_t>(0, (ax0 - FMaxWidth - FOrgX) / FCellSize);
  const std::int64_t cy0 = std::max<std::int64_t>(0, (ay0 - FMaxHeight - FOrgY) / FCellSize);
  const std::int64_t cx1 = std::min<std::int64_t>(FCols - 1, (ax1 - FOrgX) / FCellSize);
  const std::int64_t cy1 = std::min<std::int64_t>(FRows - 1, (ay1 - FOrgY) / FCellSize);
  if (cx0 > cx1 || cy0 > cy1) return true;
  if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > FCols * static_cast<std::int64_t>(FRows) / WalkShareDivisor + 16)
    return false;
  for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
    // The cells of a row lie side by side: one run of entries.
    const std::size_t row = static_cast<std::size_t>(cy) * FCols;
    const std::uint32_t from = FCellStart[row + static_cast<std::size_t>(cx0)];
    const std::uint32_t to = FCellStart[row + static_cast<std::size_t>(cx1) + 1];
    Out.insert(Out.end(), FEntries.begin() + from, FEntries.begin() + to);
    if (static_cast<std::int32_t>(Out.size()) > Limit) return false;
  }
  return true;
}

bool TSpatialIndex::Candidates(const TCapList& List, std::span<const TLimRec> Areas, std::vector<std::int32_t>& Out) {
  if (!UpToDate(List)) Rebuild(List);
  Out.clear();
  const std::int64_t margin = Margin();
  const std::int32_t limit = List.Count() / WalkShareDivisor + 64;
  for (const TLimRec& area : Areas)
    if (!CollectCells(area, margin, limit, Out)) return false;
  for (const TMovedEntry& m : FMoved)
    if (std::any_of(Areas.begin(), Areas.end(), [&](const TLimRec& a) { return Meets(m.Limits, a, margin); }))
      Out.push_back(m.Index);
  std::sort(Out.begin(), Out.end());
  // Areas side by side share the cells along their common edge, and a moved
  // object may also lie in its old cell.
  if (Areas.size() > 1 || !FMoved.empty()) Out.erase(std::unique(Out.begin(), Out.end()), Out.end());
  const std::size_t gridCount = Out.size();
  Out.insert(Out.end(), FAside.begin(), FAside.end());
  std::inplace_merge(Out.begin(), Out.begin() + static_cast<std::ptrdiff_t>(gridCount), Out.end());
  return static_cast<std::int32_t>(Out.size()) <= limit;
}

}  // namespace vx
