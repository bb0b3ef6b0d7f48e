// Tool-number maps: old creator numbers of a drawing translated into the
// creator numbers of the current form, read from a map file or from the
// creator map section of a drawing. The active map is the global Mapper
// (file_header.h); while it is set, the layer reader and FindObject translate
// every stored creator number through it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/unicode.h"

namespace vx::plat {
class TComponent;
class TStream;
}  // namespace vx::plat

namespace vx {

// One translation: objects stored with FromNr belong to creator ToNr now.
struct TMapElem {
  std::int32_t FromNr = 0;
  std::int32_t ToNr = 0;
};

class TMapper {
public:
  // Reads a map file: the entries that follow the "map***" line and the line
  // after it, up to an empty line, an "end***" line or the end of the file.
  // Raises EInOutError "map not found" when there is no map line (or it is
  // the file's last line), "File not found" for a missing file and "Invalid
  // numeric input" (code 106) for an entry without two numbers, such as a
  // left "Error" mark. Valid once the whole map was read.
  explicit TMapper(const vx::plat::String& FileName);
  // Reads the creator map section of the drawing in Stream (header read again
  // from position 0 into FileHeader) and matches every stored creator name,
  // ignoring case, against Owner's creators. A stored name that is on no
  // creator of Owner raises the silent abort, and so does a damaged section.
  // Valid when the drawing has such a section (format 3.0.0.2 on); the
  // stream is then left at the start of the store data.
  TMapper(vx::plat::TComponent* Owner, vx::plat::TStream* Stream);
  // Clears the global Mapper when this map is the active one.
  ~TMapper();
  TMapper(const TMapper&) = delete;
  TMapper& operator=(const TMapper&) = delete;

  // The ToNr of the first entry whose FromNr is Nr; Nr itself when none.
  std::int32_t MapClassNr(std::int32_t Nr) const;
  // The entries in the order they were read.
  const std::vector<TMapElem>& Entries() const { return TheMap; }
  std::int32_t GetCount() const { return static_cast<std::int32_t>(TheMap.size()); }

  // The map was read completely.
  bool Valid = false;

protected:
  std::vector<TMapElem> TheMap;
};

// The open dialog "Load Map File"; a confirmed, readable map replaces the
// active Mapper and the result is true. Cancelling returns false and keeps
// the active map; a map file that cannot be read raises its error and keeps
// the active map too.
bool LoadMapFile();

// The save dialog "Create Map File" proposing AppName + ".map"; when
// confirmed, writes the identity map of Form's creators (a template to edit
// by hand) and returns true. False when cancelled.
bool CreateMapFile(vx::plat::TComponent* Form, const vx::plat::String& AppName);

}  // namespace vx
