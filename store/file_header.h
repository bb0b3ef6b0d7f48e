// The header of drawing files and streams, the format and application
// versions, and the process-wide state of the persistence machinery: the
// header of the stream read or written last (every version test reads it),
// the paste identity table and the active tool-number map.
#pragma once

#include <cstdint>

#include "foundation/reclist.h"
#include "platform/core/stream.h"
#include "platform/core/unicode.h"

namespace vx {

// 16 bytes at the start of a drawing file.
struct TvxFileHeader {
  std::int16_t Vexalith = 0;    // the library format version, negated (nibble-coded)
  std::uint16_t Reserved = 0;
  std::uint32_t AppID = 0;      // the host application that wrote the file
  std::uint32_t AppVersion = 0; // its version, byte-coded (major.minor.release.build)
  std::int32_t HostVersion = 0; // byte-coded version of the host environment
};
static_assert(sizeof(TvxFileHeader) == 16);

// The 8-byte header of files before format 4.5.0.0.
struct TOldHeader {
  std::int16_t Vexalith = 0;
  std::int16_t AppID = 0;
  std::int16_t AppVersion = 0;   // nibble-coded
  std::int16_t HostVersion = 0;  // nibble-coded
};
static_assert(sizeof(TOldHeader) == 8);

class TMapper;

// The format version this library writes: 4.6.3.1, nibble-coded.
extern std::int16_t ThisVersion;
// The host application's identity written into headers (-1 while a form is read).
extern std::int32_t ThisAppID;
// The host application's byte-coded version written into headers.
extern std::uint32_t ThisAppVersion;
// The header of the stream being read or about to be written.
extern TvxFileHeader FileHeader;
// The active tool-number map while a load is retried, else nullptr.
extern TMapper* Mapper;
// Set by the host to stop saving a layer after the current object.
extern bool Userbreak;
// While objects are pasted: records of (creator number Int16, stored
// number UInt16, new number UInt16); nullptr otherwise. Not owned here.
extern TRecordList* PasteTable;

// The host environment version this library writes into headers (20.0.0.0).
inline constexpr std::int32_t HostVersionWritten = 0x14000000;

// Format versions (nibble-coded) from which the frame of drawings changed.
inline constexpr std::int32_t VersionWithoutHeader = 0x1200;     // assumed for files without header
inline constexpr std::int32_t VersionFirstHeader = 0x2004;       // a header, named layers
inline constexpr std::int32_t VersionCreatorMap = 0x3002;        // a creator map section follows the header
inline constexpr std::int32_t VersionCountedCounters = 0x3040;   // the counters carry their count
inline constexpr std::int32_t VersionLongHeader = 0x4500;        // the 16-byte header
// Files written under host environments before 9.0.0.0 hold ANSI text.
inline constexpr std::int32_t UnicodeHostVersion = 0x09000000;

// Prepares FileHeader for writing with this library's and the host's versions.
void SetFileHeader();
// Whether the stream's format version is V or later / earlier than V.
bool vxFileVersionSince(std::int32_t V);
bool vxFileVersionBefore(std::int32_t V);
// Whether the stream was written under a host environment older than V.
bool bdsFileVersionBefore(std::int32_t V);
// Reads an 8-byte old header into Header, converting nibble- to byte-coded versions.
void ReadOldFileHeader(vx::plat::TStream& Stream, TvxFileHeader& Header);
// Reads the header of the drawing in Stream from position 0 into FileHeader
// and leaves the stream where the data after it start: 16 bytes, 8 before
// format 4.5.0.0, none before 2.0.0.4 (the data start at byte 0 and are read
// as format 1.2.0.0 of an old host). False, with FileHeader untouched and
// the stream at 0, when the stream is too short for its header.
bool ReadDrawingHeader(vx::plat::TStream& Stream);
// A nibble-coded 16-bit version as a byte-coded 32-bit one (0x2104 -> 0x02010004).
std::uint32_t NibbleToByteVersion(std::uint16_t V);
std::uint16_t GetMajorVersion(std::int32_t V);
std::uint16_t GetMinorVersion(std::int32_t V);
std::uint16_t GetVersionRelease(std::int32_t V);
std::uint16_t GetVersionBuild(std::int32_t V);
// "4.6.3.1" from a byte-coded 32-bit version (its absolute value) or from
// the four nibbles of a 16-bit version as they stand (pass ThisVersion, or
// the negated header field, not the header field itself).
vx::plat::String GetVersionString(std::int32_t V);
vx::plat::String GetVersionString(std::int16_t V);

// A stored creator number translated through the active tool-number map
// (Mapper); Nr itself while no map is active.
std::int32_t MapCreatorNumber(std::int32_t Nr);

}  // namespace vx
