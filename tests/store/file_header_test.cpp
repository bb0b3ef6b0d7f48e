// The drawing-file header, the version encodings and tests, and the
// initial values of the persistence globals.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "store/file_header.h"

namespace vx {
namespace {

// Runs first in this program: nothing has touched the globals yet.
TEST(FileHeaderGlobals, StartWithTheirDocumentedValues) {
  EXPECT_EQ(ThisVersion, 0x4631);
  EXPECT_EQ(ThisAppID, 0);
  EXPECT_EQ(ThisAppVersion, 0x01000000u);
  EXPECT_EQ(FileHeader.Vexalith, 0);
  EXPECT_EQ(FileHeader.HostVersion, 0);
  // Mapper, Userbreak and PasteTable start empty; the map-creator test at the end of this file
  // asserts again that Mapper is still null.
  EXPECT_EQ(Mapper, nullptr);
  EXPECT_FALSE(Userbreak);
  EXPECT_EQ(PasteTable, nullptr);
}

TEST(FileHeader, SetFileHeaderWritesTheDocumentedBytes) {
  // The app globals are saved here and put back at the end, so the tests that follow see their
  // starting values again.
  const std::int32_t savedID = ThisAppID;
  const std::uint32_t savedVersion = ThisAppVersion;
  ThisAppID = 0x0A0B0C0D;
  ThisAppVersion = 0x02030405;
  // SetFileHeader fills FileHeader from ThisVersion, ThisAppID and ThisAppVersion; distinct values
  // for the ID and version make each field's place in the written bytes checkable.
  SetFileHeader();
  vx::plat::TMemoryStream s;
  s.WriteValue(FileHeader);
  EXPECT_EQ(s.Bytes(), (std::vector<std::uint8_t>{0xCF, 0xB9, 0x00, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x05, 0x04, 0x03,
                                                  0x02, 0x00, 0x00, 0x00, 0x14}));
  ThisAppID = savedID;
  ThisAppVersion = savedVersion;
}

TEST(FileHeader, VersionTestsCompareTheNegatedFormatVersion) {
  struct Case {
    std::int16_t Stored;  // the header's negated version
    std::int32_t V;
    bool Since, Before;
  };
  // Example: Stored -0x3040 stands for version 0x3040, so it is since 0x3040 but before 0x4500. A
  // stored value of zero or above counts as before every version tested.
  const Case cases[] = {
      {-0x4631, 0x4631, true, false}, {-0x4631, 0x4632, false, true}, {-0x4631, 0x2004, true, false},
      {-0x3040, 0x4500, false, true}, {-0x3040, 0x3040, true, false}, {0, 0x2004, false, true},
      {0x10, 0x2004, false, true},
  };
  for (const Case& c : cases) {
    FileHeader.Vexalith = c.Stored;
    EXPECT_EQ(vxFileVersionSince(c.V), c.Since) << std::hex << c.Stored << " " << c.V;
    EXPECT_EQ(vxFileVersionBefore(c.V), c.Before) << std::hex << c.Stored << " " << c.V;
  }
  // After SetFileHeader the header carries ThisVersion, so ThisVersion itself passes Since and the
  // next version up does not.
  SetFileHeader();
  EXPECT_TRUE(vxFileVersionSince(0x4631));
  EXPECT_FALSE(vxFileVersionBefore(0x4631));
  EXPECT_FALSE(vxFileVersionSince(0x4632));
}

TEST(FileHeader, HostVersionTestIsSigned) {
  FileHeader.HostVersion = 0x14000000;
  EXPECT_FALSE(bdsFileVersionBefore(0x09000000));
  FileHeader.HostVersion = 0x08FFFFFF;
  EXPECT_TRUE(bdsFileVersionBefore(0x09000000));
  // Read as signed this value is negative, so it lies before 0x09000000; an unsigned compare would
  // put it after.
  FileHeader.HostVersion = static_cast<std::int32_t>(0xFFFFE000);  // files without header
  EXPECT_TRUE(bdsFileVersionBefore(0x09000000));
}

TEST(FileHeader, VersionComponentsAndStrings) {
  // An int32 version prints one byte per part and an int16 version one nibble per part: 0x2104
  // gives 2, 1, 0 and 4.
  EXPECT_EQ(GetVersionString(std::int32_t{0x01020304}), u"1.2.3.4");
  EXPECT_EQ(GetVersionString(std::int16_t{0x2104}), u"2.1.0.4");
  EXPECT_EQ(GetVersionString(std::int16_t{0x4631}), u"4.6.3.1");
  EXPECT_EQ(GetVersionString(ThisVersion), u"4.6.3.1");
  EXPECT_EQ(GetVersionString(std::int32_t{0x7F00FF01}), u"127.0.255.1");
  // The component getters work on the absolute value: -0x01020304 yields 1, 2, 3 and 4.
  EXPECT_EQ(GetMajorVersion(-0x01000000), 1);
  EXPECT_EQ(GetMinorVersion(-0x01020304), 2);
  EXPECT_EQ(GetVersionRelease(-0x01020304), 3);
  EXPECT_EQ(GetVersionBuild(-0x01020304), 4);
  // INT32_MIN has magnitude 0x80000000, whose top byte is 0x80, that is 128.
  EXPECT_EQ(GetMajorVersion(INT32_MIN), 128);  // |V| stays representable
}

TEST(FileHeader, NibbleCodedVersionsBecomeByteCoded) {
  const struct {
    std::uint16_t Nibbles;
    std::uint32_t Bytes;
  } cases[] = {{0x2104, 0x02010004}, {0x4631, 0x04060301}, {0xFFFF, 0x0F0F0F0F}, {0, 0}};
  // Each nibble moves to its own byte, high to low: 0x4631 becomes 0x04060301, and 0xFFFF puts
  // 0x0F in every byte.
  for (const auto& c : cases) EXPECT_EQ(NibbleToByteVersion(c.Nibbles), c.Bytes) << std::hex << c.Nibbles;
}

TEST(FileHeader, OldHeaderIsConvertedAndATruncatedOneChangesNothing) {
  vx::plat::TMemoryStream s;
  // The old header is four 16-bit fields: the negated format version, the app ID, a nibble-coded
  // app version and a nibble-coded host version.
  s.WriteValue<std::int16_t>(-0x3040);
  s.WriteValue<std::int16_t>(-2);  // AppID, sign-extended
  s.WriteValue<std::uint16_t>(0x2104);
  s.WriteValue<std::uint16_t>(0x7000);
  s.SetPosition(0);
  TvxFileHeader h;
  ReadOldFileHeader(s, h);
  EXPECT_EQ(h.Vexalith, -0x3040);
  EXPECT_EQ(h.AppID, 0xFFFFFFFEu);
  EXPECT_EQ(h.AppVersion, 0x02010004u);
  // The host version goes through the same nibble conversion: 0x7000 becomes 0x07000000.
  EXPECT_EQ(h.HostVersion, 0x07000000);
  EXPECT_EQ(s.Remaining(), 0);

  // Only six of the eight bytes remain, so the last field cannot be read; the read must throw
  // before anything reaches the target header.
  s.SetSize(6);
  s.SetPosition(0);
  TvxFileHeader untouched;
  untouched.AppID = 77;
  EXPECT_THROW(ReadOldFileHeader(s, untouched), vx::plat::EReadError);
  EXPECT_EQ(untouched.AppID, 77u);
  EXPECT_EQ(untouched.Vexalith, 0);
}

TEST(FileHeader, WithoutAnActiveMapCreatorNumbersStandForThemselves) {
  ASSERT_EQ(Mapper, nullptr);
  // With Mapper null each number comes back unchanged, zero, negative and large values included.
  for (std::int32_t nr : {0, 3, -5, 32767}) EXPECT_EQ(MapCreatorNumber(nr), nr);
}

}  // namespace
}  // namespace vx
