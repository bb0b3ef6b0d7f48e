// The host application's identity written into drawing headers.
#include "store/application.h"

#include <algorithm>

#include "store/file_header.h"

namespace vx {

VX_DEFINE_CLASS(TvxApplication, vx::plat::TPersistent)
VX_PUBLISH(TvxApplication)

namespace {

constexpr std::uint32_t InitialAppVersion = 0x01000000;
// The application object whose values wait to become the process's.
TvxApplication* PendingIdentity = nullptr;

// ThisAppID below 0 marks the process's identity as still being read; the constructor sets it to
// -1, and Activate or SettleApplicationIdentity clears it.
bool IdentityBeingRead() { return ThisAppID < 0; }

}  // namespace

// Version is registered with a getter only; the four parts go through SetVersionByte, so values
// set through them are clamped to 0..127.
void TvxApplication::RegisterProperties(vx::plat::TPropertyRegistry<TvxApplication>& r) {
  r.Integer("AppID", &TvxApplication::AppID, &TvxApplication::SetAppID, 0);
  r.Str("Version", &TvxApplication::Version);
  r.Integer("VersionMajor", &TvxApplication::VersionMajor, &TvxApplication::SetVersionMajor, 1);
  r.Integer("VersionMinor", &TvxApplication::VersionMinor, &TvxApplication::SetVersionMinor, 0);
  r.Integer("VersionRelease", &TvxApplication::VersionRelease, &TvxApplication::SetVersionRelease, 0);
  r.Integer("VersionBuild", &TvxApplication::VersionBuild, &TvxApplication::SetVersionBuild, 0);
}

TvxApplication::TvxApplication()
    : FTmpAppID(ThisAppID), FTmpAppVersion(static_cast<std::int32_t>(ThisAppVersion)) {
  // A second box created while the first one's identity is still pending
  // keeps that pending identity rather than the marker.
  if (IdentityBeingRead() && PendingIdentity) {
    FTmpAppID = PendingIdentity->FTmpAppID;
    FTmpAppVersion = PendingIdentity->FTmpAppVersion;
  }
  ThisAppID = -1;
  // The newest object becomes the pending one, so SettleApplicationIdentity activates it;
  // destroying it clears the pointer.
  PendingIdentity = this;
}

TvxApplication::~TvxApplication() {
  if (PendingIdentity == this) PendingIdentity = nullptr;
  ThisAppID = 0;
  ThisAppVersion = InitialAppVersion;
}

// While the identity is being read, the getters and setters use this object's temporaries,
// otherwise the process's globals.
std::int32_t TvxApplication::AppID() const { return IdentityBeingRead() ? FTmpAppID : ThisAppID; }

void TvxApplication::SetAppID(std::int32_t Value) {
  if (!IdentityBeingRead())
    ThisAppID = Value;
  else
    FTmpAppID = Value;
}

vx::plat::String TvxApplication::Version() const { return GetVersionString(static_cast<std::int32_t>(VersionHex())); }

std::uint32_t TvxApplication::VersionHex() const {
  return IdentityBeingRead() ? static_cast<std::uint32_t>(FTmpAppVersion) : ThisAppVersion;
}

void TvxApplication::SetVersionHex(std::uint32_t Value) {
  if (Value < 0x10000) Value = NibbleToByteVersion(static_cast<std::uint16_t>(Value));
  if (IdentityBeingRead())
    FTmpAppVersion = static_cast<std::int32_t>(Value);
  else
    ThisAppVersion = Value;
}

std::int32_t TvxApplication::VersionByte(int Byte) const {
  // Byte 3 is the most significant: for 0x01020304, VersionByte(2) shifts right by 16 and masks to
  // 2.
  return static_cast<std::int32_t>((VersionHex() >> (8 * Byte)) & 0xFFu);
}

void TvxApplication::SetVersionByte(int Byte, std::int32_t Value) {
  // Each part is 0..127, so the version stays positive as a signed number.
  const auto part = static_cast<std::uint32_t>(std::clamp(Value, 0, 127));
  // Example: with 0x01000000 and SetVersionByte(1, 200), the part clamps to 127 and the mask is
  // 0xFF00, giving 0x01007F00.
  const std::uint32_t mask = 0xFFu << (8 * Byte);
  const std::uint32_t updated = (VersionHex() & ~mask) | (part << (8 * Byte));
  if (IdentityBeingRead())
    FTmpAppVersion = static_cast<std::int32_t>(updated);
  else
    ThisAppVersion = updated;
}

void TvxApplication::Activate() {
  if (!IdentityBeingRead()) return;
  // A negative temporary, such as the -1 copied when the object was built during a read, becomes
  // 0, so the marker never reaches the process's identity.
  ThisAppID = std::max(FTmpAppID, 0);
  ThisAppVersion = static_cast<std::uint32_t>(FTmpAppVersion);
  if (PendingIdentity == this) PendingIdentity = nullptr;
}

void SettleApplicationIdentity() {
  if (!IdentityBeingRead()) return;
  // Without a pending object only the ID is reset to 0; ThisAppVersion keeps whatever it holds.
  if (PendingIdentity)
    PendingIdentity->Activate();
  else
    ThisAppID = 0;
}

}  // namespace vx
