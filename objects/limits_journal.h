// The journal of objects whose outer limits may have changed. Objects note
// themselves whenever their position, turn or links change; the layers'
// spatial indexes (store/spatial_index.h) read the journal before they
// answer, so a moved object is never looked for where it was.
#pragma once

#include <array>
#include <cstdint>

namespace vx {

class TvxObject;

class TLimitsJournal {
public:
  // How many notes are kept; a reader that fell further behind starts over.
  // (Enough for a drag of a large selection: every object notes each step.)
  static constexpr std::uint64_t Capacity = 4096;

  // Records that Obj's limits may have changed. Cheap: called on every move.
  static void Note(const TvxObject* Obj) {
    FNotes[FSequence % Capacity] = Obj;
    ++FSequence;
  }
  // The number of notes made so far (never decreases).
  static std::uint64_t Sequence() { return FSequence; }
  // The object of note Nr; only meaningful while Sequence() - Nr <= Capacity.
  // The pointer is compared, never followed: the object may be gone.
  static const TvxObject* At(std::uint64_t Nr) { return FNotes[Nr % Capacity]; }

private:
  static inline std::array<const TvxObject*, Capacity> FNotes{};
  static inline std::uint64_t FSequence = 0;
};

}  // namespace vx
