// Drawing-file header, version encodings and the persistence globals.
#include "store/file_header.h"

#include <algorithm>
#include <cstdlib>

#include "store/application.h"
#include "store/mapper.h"

namespace vx {

// Written negated into the header by SetFileHeader.
std::int16_t ThisVersion = 0x4631;
std::int32_t ThisAppID = 0;
std::uint32_t ThisAppVersion = 0x01000000;
TvxFileHeader FileHeader{};
// While set, MapCreatorNumber translates creator numbers through it.
TMapper* Mapper = nullptr;
bool Userbreak = false;
TRecordList* PasteTable = nullptr;

void SetFileHeader() {
  SettleApplicationIdentity();
  // Negated so that vxFileVersionSince and vxFileVersionBefore compare a later version as a
  // smaller stored value.
  FileHeader.Vexalith = static_cast<std::int16_t>(-ThisVersion);
  FileHeader.Reserved = 0;
  FileHeader.AppID = static_cast<std::uint32_t>(ThisAppID);
  FileHeader.AppVersion = ThisAppVersion;
  FileHeader.HostVersion = HostVersionWritten;
}

// The header stores the format version negated, so later versions are smaller.
bool vxFileVersionSince(std::int32_t V) { return std::int32_t{FileHeader.Vexalith} <= -V; }

// With a stored -0x4631, V = 0x4632 gives -0x4631 > -0x4632, true; V = 0x4631 gives false.
bool vxFileVersionBefore(std::int32_t V) { return std::int32_t{FileHeader.Vexalith} > -V; }

// The host version is stored as is, not negated.
bool bdsFileVersionBefore(std::int32_t V) { return FileHeader.HostVersion < V; }

std::uint32_t NibbleToByteVersion(std::uint16_t V) {
  // Each nibble moves to its own byte: 0x1234 becomes 0x01020304.
  return ((std::uint32_t{V} & 0xF000u) << 12) + ((std::uint32_t{V} & 0x0F00u) << 8) +
         ((std::uint32_t{V} & 0x00F0u) << 4) + (std::uint32_t{V} & 0x000Fu);
}

void ReadOldFileHeader(vx::plat::TStream& Stream, TvxFileHeader& Header) {
  // Read completely before touching Header, so a short stream leaves it as it was.
  const TOldHeader old = Stream.ReadValue<TOldHeader>();
  TvxFileHeader converted;
  converted.Vexalith = old.Vexalith;
  // Going through int32 sign-extends the old AppID before it becomes unsigned.
  converted.AppID = static_cast<std::uint32_t>(std::int32_t{old.AppID});
  converted.AppVersion = NibbleToByteVersion(static_cast<std::uint16_t>(old.AppVersion));
  converted.HostVersion = static_cast<std::int32_t>(NibbleToByteVersion(static_cast<std::uint16_t>(old.HostVersion)));
  Header = converted;
}

bool ReadDrawingHeader(vx::plat::TStream& Stream) {
  // The header is always read from the stream's start, whatever its position was.
  Stream.SetPosition(0);
  const std::int64_t size = Stream.Remaining();
  if (size < 2) return false;
  TvxFileHeader header;
  Stream.ReadBuffer(&header, std::min<std::int64_t>(size, sizeof header));
  // Kept so that a stream too short for its header kind leaves FileHeader as it was.
  const TvxFileHeader previous = FileHeader;
  FileHeader = header;
  if (vxFileVersionBefore(VersionFirstHeader)) {
    // Drawings before 2.0.0.4 start with their data.
    FileHeader = TvxFileHeader{static_cast<std::int16_t>(-VersionWithoutHeader), 0, 0, 0, static_cast<std::int32_t>(0xFFFFE000)};
    Stream.SetPosition(0);
    return true;
  }
  const bool oldHeader = vxFileVersionBefore(VersionLongHeader);
  // Only the first two bytes were needed to pick the header kind; now the stream must hold the
  // whole header of that kind.
  if (size < static_cast<std::int64_t>(oldHeader ? sizeof(TOldHeader) : sizeof(TvxFileHeader))) {
    FileHeader = previous;
    Stream.SetPosition(0);
    return false;
  }
  if (oldHeader) {
    // The old header is read again from 0 and converted to the current layout.
    Stream.SetPosition(0);
    ReadOldFileHeader(Stream, FileHeader);
  }
  // The stream is left just after the header bytes that were read.
  return true;
}

namespace {

// |V| of a signed 32-bit value; the smallest Int32 stays representable.
std::uint32_t Magnitude(std::int32_t V) { return static_cast<std::uint32_t>(std::llabs(std::int64_t{V})); }

}  // namespace

// Negative values use their magnitude: -0x01020304 gives major 1, like 0x01020304.
std::uint16_t GetMajorVersion(std::int32_t V) { return static_cast<std::uint16_t>(Magnitude(V) >> 24); }
std::uint16_t GetMinorVersion(std::int32_t V) { return static_cast<std::uint16_t>((Magnitude(V) >> 16) & 0xFFu); }
std::uint16_t GetVersionRelease(std::int32_t V) { return static_cast<std::uint16_t>((Magnitude(V) >> 8) & 0xFFu); }
std::uint16_t GetVersionBuild(std::int32_t V) { return static_cast<std::uint16_t>(Magnitude(V) & 0xFFu); }

vx::plat::String GetVersionString(std::int32_t V) {
  using vx::plat::IntToStr;
  return IntToStr(GetMajorVersion(V)) + u"." + IntToStr(GetMinorVersion(V)) + u"." + IntToStr(GetVersionRelease(V)) +
         u"." + IntToStr(GetVersionBuild(V));
}

vx::plat::String GetVersionString(std::int16_t V) {
  using vx::plat::IntToStr;
  const auto bits = static_cast<std::uint16_t>(V);
  return IntToStr((bits >> 12) & 0xF) + u"." + IntToStr((bits >> 8) & 0xF) + u"." + IntToStr((bits >> 4) & 0xF) +
         u"." + IntToStr(bits & 0xF);
}

// Without a Mapper every number maps to itself.
std::int32_t MapCreatorNumber(std::int32_t Nr) { return Mapper ? Mapper->MapClassNr(Nr) : Nr; }

}  // namespace vx
