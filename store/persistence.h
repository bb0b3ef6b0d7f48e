// The persistence primitives: how drawing objects write and read their
// fields in drawing files, clipboard data and undo backups. Write modes
// (pstSave, pstCopy) write, read modes (pstLoad, pstPaste) read, the connect
// modes do nothing here. The byte layouts are those of drawing files and
// must not change. A read that finds too few bytes raises EReadError before
// it changes anything (counts are checked against the bytes left before
// anything is allocated); an out-of-range pen, brush or font ordinal raises
// EReadError; a picture of an unknown kind or with a damaged image raises
// EInvalidGraphic and leaves the picture as it was. Writing an empty picture
// raises EInvalidGraphic.
#pragma once

#include <cstdint>

#include "foundation/vxtypes.h"
#include "platform/core/stream.h"
#include "platform/core/unicode.h"

namespace vx::plat {
class TFont;
class TPen;
class TBrush;
class TPicture;
}  // namespace vx::plat

namespace vx::persist {

inline bool IsWriteMode(TPstMode Mode) { return Mode == pstSave || Mode == pstCopy; }
inline bool IsReadMode(TPstMode Mode) { return Mode == pstLoad || Mode == pstPaste; }

// The stream of a read or write mode; only the connect modes go without one.
vx::plat::TStream& RequireStream(vx::plat::TStream* Stream, TPstMode Mode);
// Refuses a record the stream cannot hold completely ("What needs N bytes").
void RequireBytes(vx::plat::TStream& Stream, std::int64_t Bytes, const char* What);

void RegisterData(vx::plat::TStream* Stream, void* Data, std::int32_t Size, TPstMode Mode);
// Int32 count of UTF-16 code units, then the units; ANSI bytes in files of
// host versions before 9.0.0.0.
void RegisterString(vx::plat::TStream* Stream, vx::plat::String& S, TPstMode Mode);
// A zero-terminated UTF-16 string in its own heap block (new char16_t[]); a
// read replaces P with a new block and releases the old one; a stored count
// below 1 leaves P as it is. An empty text is written like nullptr (a count
// of 0 and nothing else), so readers stay in step with the stream.
void RegisterPChar(vx::plat::TStream* Stream, char16_t*& P, TPstMode Mode);
void RegisterFont(vx::plat::TStream* Stream, vx::plat::TFont& F, TPstMode Mode);
void RegisterPen(vx::plat::TStream* Stream, vx::plat::TPen& P, TPstMode Mode);
void RegisterBrush(vx::plat::TStream* Stream, vx::plat::TBrush& B, TPstMode Mode);
void RegisterPicture(vx::plat::TStream* Stream, vx::plat::TPicture& Pic, TPstMode Mode);

// The 8-byte link record: creator number, object number, 4 reserved bytes;
// all zero means no link.
void WriteLinkRecord(vx::plat::TStream& Stream, const TContype* Target);
TContype ReadLinkRecord(vx::plat::TStream& Stream);
inline bool IsNilLink(const TContype& Con) { return Con.ConType == 0 && Con.ConID == 0; }

// The paste identity table (PasteTable, while objects are pasted): 6-byte
// records of creator number, the number an object was stored with and the
// number it received.
struct TPasteRecord {
  std::int16_t ClassNr = 0;
  std::uint16_t StoredID = 0;
  std::uint16_t NewID = 0;
};
// The first record of (ClassNr, StoredID); false when none or no table.
bool FindPasteRecord(std::int16_t ClassNr, std::uint16_t StoredID, TPasteRecord& Found);
// Appends a record when a table is open.
void AddPasteRecord(const TPasteRecord& Record);

}  // namespace vx::persist
