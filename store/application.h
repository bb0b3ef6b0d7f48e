// TvxApplication: the host application's identity and version that every
// drawing file's header carries. A draw box owns one (its App property);
// the values it reads from a form become the process's identity (ThisAppID,
// ThisAppVersion) when the box first paints or a header is first written.
#pragma once

#include <cstdint>

#include "platform/core/persistent.h"
#include "platform/core/properties.h"
#include "platform/core/unicode.h"

namespace vx {

class TvxApplication : public vx::plat::TPersistent {
  VX_DECLARE_CLASS(TvxApplication)
public:
  static void RegisterProperties(vx::plat::TPropertyRegistry<TvxApplication>& r);
  // Keeps the process's identity as this object's own and marks the global
  // one as being read (-1), so that the form's values land here.
  TvxApplication();
  // Puts the process's identity back to its initial values (0, 1.0.0.0).
  ~TvxApplication() override;
  TvxApplication(const TvxApplication&) = delete;
  TvxApplication& operator=(const TvxApplication&) = delete;

  std::int32_t AppID() const;
  void SetAppID(std::int32_t Value);
  // "major.minor.release.build" of the process's version; not stored.
  vx::plat::String Version() const;
  // The four bytes of the version, 0..127 each.
  std::int32_t VersionMajor() const { return VersionByte(3); }
  void SetVersionMajor(std::int32_t Value) { SetVersionByte(3, Value); }
  std::int32_t VersionMinor() const { return VersionByte(2); }
  void SetVersionMinor(std::int32_t Value) { SetVersionByte(2, Value); }
  std::int32_t VersionRelease() const { return VersionByte(1); }
  void SetVersionRelease(std::int32_t Value) { SetVersionByte(1, Value); }
  std::int32_t VersionBuild() const { return VersionByte(0); }
  void SetVersionBuild(std::int32_t Value) { SetVersionByte(0, Value); }
  // The whole byte-coded version; a value below 0x10000 is taken as
  // nibble-coded (0x1234 stores 1.2.3.4).
  std::uint32_t VersionHex() const;
  void SetVersionHex(std::uint32_t Value);

  // While the process's identity is still being read (negative), the values
  // read into this object become the process's.
  void Activate();
  std::int32_t TmpAppID() const { return FTmpAppID; }
  std::int32_t TmpAppVersion() const { return FTmpAppVersion; }

private:
  std::int32_t VersionByte(int Byte) const;
  void SetVersionByte(int Byte, std::int32_t Value);

  std::int32_t FTmpAppID;
  std::int32_t FTmpAppVersion;
};

// Settles the process's identity before a header is written: when it is
// still marked as being read, the newest application object's values are
// taken, so that no file ever carries the marker -1.
void SettleApplicationIdentity();

}  // namespace vx
