// What the map readers and writers of mapper.cpp and datamod_maps.cpp share:
// the creator map section of a drawing and the lines of a map file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/unicode.h"

namespace vx::plat {
class TComponent;
class TStream;
class TTextFile;
}  // namespace vx::plat

namespace vx {

class TvxCreator;

namespace mapfile {

inline constexpr std::u16string_view MapLine = u"map*******************from**to******************************";
inline constexpr std::u16string_view EndLine = u"end*********************************************************";
inline constexpr std::u16string_view Filter = u"Map files (*.map)|*.MAP";
inline constexpr std::u16string_view DefaultExt = u"*.map";
inline constexpr std::u16string_view CreateTitle = u"Create Map File";

// One entry of a drawing's creator map section: a creator's name and the
// number it had when the drawing was saved.
struct TStoredCreator {
  vx::plat::String Name;
  std::int32_t Number = 0;
};

// Reads the creator map section at the stream's position (Int32 byte length,
// then name and number pairs; names in ANSI for hosts before 9.0.0.0) and
// leaves the stream after it. A section that overruns the stream or whose
// entries overrun the section raises EReadError before anything is kept.
std::vector<TStoredCreator> ReadCreatorMapSection(vx::plat::TStream& Stream);
// The last creator among Owner's components whose name equals Name ignoring
// case; nullptr when none (an empty name names no creator).
TvxCreator* CreatorNamed(vx::plat::TComponent* Owner, std::u16string_view Name);

// Text right-aligned in Width characters; longer text stays whole.
vx::plat::String RightAligned(std::u16string_view Text, std::size_t Width);
// Lines 1 to 9 of a map file.
void WriteHeaderLines(vx::plat::TTextFile& File, std::u16string_view AppName, std::u16string_view FormName,
                      std::u16string_view FromVersion, std::u16string_view ToVersion);
// "name from to": the name in 20 columns, the numbers in 5 each.
void WriteEntry(vx::plat::TTextFile& File, std::u16string_view Name, std::int32_t FromNr, std::int32_t ToNr);
// The entry of a stored name the form no longer has: "Error" for the new number.
void WriteErrorEntry(vx::plat::TTextFile& File, std::u16string_view Name, std::int32_t FromNr);
// After entries with errors: the end line and the current creators of Form,
// to replace the Error marks with by hand.
void WriteErrorTrailer(vx::plat::TTextFile& File, vx::plat::TComponent* Form, std::u16string_view CurrentVersion);

}  // namespace mapfile
}  // namespace vx
