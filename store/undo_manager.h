// TUndoManager: the ring of undo backups a store keeps when UndoSteps > 0.
// Only its shell exists so far: stores hold it by pointer and never create
// one, so every undo call of a store does nothing until the ring arrives.
#pragma once

namespace vx {

class TUndoManager {
public:
  virtual ~TUndoManager() = default;
  // Frees every backup (a new drawing was loaded).
  void Clear() {}
};

}  // namespace vx
