// The host application's identity: the values a form gives the draw box's
// App become the identity every drawing header carries.
#include <gtest/gtest.h>

#include "platform/core/stream.h"
#include "store/application.h"
#include "store/file_header.h"
#include "tests/store/store_test_support.h"

namespace vx {
namespace {

// Every test starts and ends with the process's initial identity.
class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    ThisAppID = 0;
    ThisAppVersion = 0x01000000;
  }
  void TearDown() override {
    ThisAppID = 0;
    ThisAppVersion = 0x01000000;
  }
};

TEST_F(ApplicationTest, ValuesReadFromAFormWaitUntilTheyAreActivated) {
  TvxApplication app;
  EXPECT_EQ(ThisAppID, -1) << "the form's values are being read";
  app.SetAppID(4711);
  app.SetVersionMajor(2);
  app.SetVersionBuild(9);
  EXPECT_EQ(ThisAppVersion, 0x01000000u) << "only the object's own copy changes while reading";
  EXPECT_EQ(app.TmpAppVersion(), 0x02000009);
  EXPECT_EQ(app.Version(), u"2.0.0.9");

  app.Activate();
  EXPECT_EQ(ThisAppID, 4711);
  EXPECT_EQ(ThisAppVersion, 0x02000009u);
  // Now the properties reach the process's identity directly.
  app.SetVersionMinor(3);
  EXPECT_EQ(ThisAppVersion, 0x02030009u);
  EXPECT_EQ(app.VersionMinor(), 3);
}

TEST_F(ApplicationTest, VersionHexTakesSmallValuesAsNibbleCodedAndPartsStayBelow128) {
  TvxApplication app;
  app.Activate();
  app.SetVersionHex(0x1234);
  EXPECT_EQ(ThisAppVersion, 0x01020304u);
  app.SetVersionHex(0x05060708);
  EXPECT_EQ(ThisAppVersion, 0x05060708u);
  app.SetVersionRelease(300);
  EXPECT_EQ(app.VersionRelease(), 127);
}

TEST_F(ApplicationTest, TheDestructorPutsTheInitialIdentityBack) {
  {
    TvxApplication app;
    app.SetAppID(12);
    app.Activate();
    EXPECT_EQ(ThisAppID, 12);
  }
  EXPECT_EQ(ThisAppID, 0);
  EXPECT_EQ(ThisAppVersion, 0x01000000u);
}

TEST_F(ApplicationTest, AHeaderWrittenBeforeTheFirstPaintCarriesTheFormsIdentityNotTheMarker) {
  TvxApplication app;
  app.SetAppID(77);
  app.SetVersionMajor(3);
  SetFileHeader();
  EXPECT_EQ(FileHeader.AppID, 77u);
  EXPECT_EQ(FileHeader.AppVersion, 0x03000000u);
  EXPECT_EQ(ThisAppID, 77);
}

class DrawBoxIdentityTest : public storetest::StoreTest {};

TEST_F(DrawBoxIdentityTest, TheFirstPaintMakesTheBoxsIdentityTheProcesss) {
  // A new box reads its App from the form; the identity waits for its paint.
  auto* box = new TvxDrawbox(Form.get());
  box->SetParent(Form.get());
  box->SetBounds(0, 0, 50, 50);
  box->App()->SetAppID(31);
  box->App()->SetVersionMajor(2);
  EXPECT_EQ(ThisAppID, -1);
  box->Repaint();
  vx::plat::HeadlessHost().RunUntilIdle();
  EXPECT_EQ(ThisAppID, 31);
  EXPECT_EQ(GetMajorVersion(static_cast<std::int32_t>(ThisAppVersion)), 2);
}

}  // namespace
}  // namespace vx
