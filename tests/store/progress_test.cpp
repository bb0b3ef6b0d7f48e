// The progress display: messages, counting, closing, and a saved layer
// reporting through a real label and progress bar.
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/comctrls.h"
#include "platform/controls/stdctrls.h"
#include "store/progress.h"
#include "store_test_support.h"

namespace vx::storetest {
namespace {

// Adds a label captioned "idle" and a progress bar, both owned by the fixture's form. The bar's
// maximum of 100 and position of 0 mark it as untouched.
class ProgressTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Label = new vx::plat::TLabel(Form.get());
    Label->SetParent(Form.get());
    Label->SetCaption(u"idle");
    Bar = new vx::plat::TProgressBar(Form.get());
    Bar->SetParent(Form.get());
  }
  void TearDown() override {
    // Closes the display before the base teardown frees the form, so no test leaves Infobox open
    // for the next one.
    InfoClose();
    StoreTest::TearDown();
  }
  vx::plat::TLabel* Label = nullptr;
  vx::plat::TProgressBar* Bar = nullptr;
};

TEST_F(ProgressTest, WithoutAnOpenDisplayReportsDoNothing) {
  // With no display open, every report is dropped.
  ASSERT_EQ(Infobox, nullptr);
  InfoMessage(icLoading, 500);
  InfoMessage(icLayerName, u"Walls");
  InfoCount(7);
  EXPECT_EQ(Label->Caption(), u"idle");
  EXPECT_EQ(Bar->Max(), 100);
  EXPECT_EQ(Bar->Position(), 0);
}

TEST_F(ProgressTest, EachCodeSetsItsTextAndMaximum) {
  struct Case {
    std::int32_t Code;
    std::int64_t Value;
    const char16_t* Text;
    const char16_t* Shown;
    std::int32_t Max;
  };
  // icLayerCount only sets the maximum, and the unknown code 999 changes nothing. A value past 32
  // bits, 5000000000, is held at the largest maximum, 2147483647.
  const Case cases[] = {
      {icLoading, 1234, u"", u"Loading...", 1234},
      {icSaving, 0, u"plan.vxd", u"Saving...", 100},
      {icLayerCount, 57, u"", u"idle", 57},
      {icLayerName, 0, u"Walls", u"Saving Walls", 100},
      {icPrinting, 9, u"", u"Printing...", 9},
      {icText, 0, u"Hello", u"Hello", 100},
      {999, 5, u"nope", u"idle", 100},
      {icLoading, 5000000000LL, u"", u"Loading...", 2147483647},  // a file beyond the bar's range
  };
  InfoOpen(Label, Bar);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    // Reset for each case, so a control that a code leaves alone still shows "idle" and 100.
    Label->SetCaption(u"idle");
    Bar->SetMax(100);
    if (c.Code == icSaving || c.Code == icLayerName || c.Code == icText || c.Code == 999)
      InfoMessage(c.Code, c.Text);
    else
      InfoMessage(c.Code, c.Value);
    EXPECT_EQ(Label->Caption(), c.Shown);
    EXPECT_EQ(Bar->Max(), c.Max);
  }
}

TEST_F(ProgressTest, ALabelAloneGetsTextsAndCodeZeroEmptiesIt) {
  // Without a bar, texts still show; the bar was never given, so its maximum stays 100.
  InfoOpen(Label, nullptr);
  InfoMessage(icLoading, 300);
  EXPECT_EQ(Label->Caption(), u"Loading...");
  EXPECT_EQ(Bar->Max(), 100);
  InfoCount(5);  // no bar: nothing to count
  InfoMessage(icClear, 0);
  EXPECT_EQ(Label->Caption(), u"");
}

TEST_F(ProgressTest, CountSetsOrStepsThePosition) {
  InfoOpen(nullptr, Bar);
  // A positive count sets the position, while zero or less steps it by one: 57, then 58, then 59.
  InfoCount(57);
  EXPECT_EQ(Bar->Position(), 57);
  InfoCount(0);
  EXPECT_EQ(Bar->Position(), 58);
  InfoCount(-3);
  EXPECT_EQ(Bar->Position(), 59);
}

TEST_F(ProgressTest, CloseClearsTheDisplayAndUserbreak) {
  InfoOpen(Label, Bar);
  InfoMessage(icLoading, 100);
  InfoCount(40);
  Userbreak = true;
  InfoClose();
  EXPECT_EQ(Infobox, nullptr);
  EXPECT_FALSE(Userbreak);
  EXPECT_EQ(Label->Caption(), u"");
  EXPECT_EQ(Bar->Position(), 0);
  InfoClose();  // closing twice is harmless
}

TEST_F(ProgressTest, OpeningAgainKeepsTheOpenDisplay) {
  InfoOpen(Label, nullptr);
  TInfobox* first = Infobox;
  // A second open keeps the first display and its controls, and the bar passed now is ignored.
  InfoOpen(nullptr, Bar);
  EXPECT_EQ(Infobox, first);
  EXPECT_EQ(Infobox->ProgBar(), nullptr);
}

TEST_F(ProgressTest, AControlFreedWhileOpenIsForgotten) {
  InfoOpen(Label, Bar);
  // Freeing the label of an open display clears the display's reference to it, so messages reach
  // only the bar.
  vx::plat::Free(Label);
  Label = nullptr;
  EXPECT_EQ(Infobox->Label(), nullptr);
  InfoMessage(icLoading, 80);  // reaches only the bar
  EXPECT_EQ(Bar->Max(), 80);
}

TEST_F(ProgressTest, SavingANamedLayerReportsItsNameAndCountsItsObjects) {
  Store->ObjCase()->SetName(u"Walls");
  for (int i = 0; i < 3; ++i) Make(Creators[0], 10 * i, 0);
  InfoOpen(Label, Bar);
  vx::plat::TMemoryStream s;
  // Saving the three-object layer Walls shows its name, sets the maximum to the object count and
  // counts each object.
  Store->SaveToStream(&s);
  EXPECT_EQ(Label->Caption(), u"Saving Walls");
  EXPECT_EQ(Bar->Max(), 3);
  EXPECT_EQ(Bar->Position(), 3);

  // Loading counts the stream position; link resolution steps once per object.
  Bar->SetMax(1000);
  Bar->SetPosition(0);
  s.SetPosition(0);
  Store->LoadFromStream(&s);
  EXPECT_EQ(Store->GetCount(), 3);
  // Loading last reports the stream position after the last object, two bytes short of the size;
  // link resolution then steps once per object.
  EXPECT_EQ(Bar->Position(), s.GetSize() - 2 + 3);  // after the last object, then three steps
}

}  // namespace
}  // namespace vx::storetest
