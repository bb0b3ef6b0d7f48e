// The text creators: their generators when new, raster font names replaced
// on loading, new objects showing their number, the generator check of a
// text class made by another creator, and the palette registration.
#include <gtest/gtest.h>

#include <string>

#include "objects/text_label_obj.h"
#include "objects/text_wbrk_obj.h"
#include "platform/core/exceptions.h"
#include "platform/design/design_host.h"
#include "platform/graphics/brush.h"
#include "platform/graphics/font.h"
#include "tools/text_creators.h"
#include "../objects/object_fixture.h"

namespace vx::testing {
namespace {

using vx::plat::String;

class TextCreatorTest : public ObjectTest {};

TEST_F(TextCreatorTest, NewCreatorsHaveTheirTextGenerators) {
  auto* text = new TvxText(Form.get());
  auto* labels = new TvxTextlabs(Form.get());
  auto* labels2 = new TvxTextlabs2D(Form.get());
  // Each creator has its own generator class with its own defaults; TvxText's is a TTxtGenerator2
  // using 30-high Arial and a clear brush.
  auto* g = dynamic_cast<TTxtGenerator2*>(text->Generator());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetFont()->GetName(), u"Arial");
  EXPECT_EQ(g->GetFont()->GetHeight(), 30);
  EXPECT_EQ(g->FShape, stRectangle);
  EXPECT_EQ(g->GetBrush()->GetStyle(), vx::plat::bsClear);
  EXPECT_EQ(g->FWordBreak, 0);
  EXPECT_FALSE(g->FWYSIWYG);
  EXPECT_EQ(g->FWhileMoving, DispOutline);
  auto* l = dynamic_cast<TTxtLabGenerator*>(labels->Generator());
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->FShape, stEllipse);
  EXPECT_EQ(l->FFrameDX, 1);
  EXPECT_EQ(l->FFrameDY, 1);
  EXPECT_EQ(l->GetFont()->GetName(), u"Arial");
  EXPECT_EQ(l->GetFont()->GetHeight(), 30);
  auto* l2 = dynamic_cast<TTxtLab2Generator*>(labels2->Generator());
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->FShape, stEllipse);
  EXPECT_EQ(l2->FTextHandling, thAdjustWordbrk);
  EXPECT_EQ(l2->GetFont()->GetHeight(), 30);
  // Each creator's DefaultClass matches its generator: word-break text, label, and 2D label
  // objects.
  EXPECT_EQ(text->DefaultClass(), &TTextWbrkObj::StaticClass());
  EXPECT_EQ(labels->DefaultClass(), &TTxtLabObj::StaticClass());
  EXPECT_EQ(labels2->DefaultClass(), &TTxtLab2Obj::StaticClass());
}

TEST_F(TextCreatorTest, LoadingReplacesRasterFontNamesExactly) {
  struct Case {
    String Stored, Loaded;
  };
  // Replacement matches exactly and is case-sensitive: "Courier" becomes Times New Roman while
  // "courier" and an unknown name are kept.
  const Case cases[] = {{u"Courier", u"Times New Roman"}, {u"courier", u"courier"},
                        {u"MS Sans Serif", u"Arial"},      {u"System", u"Arial"},
                        {u"MS Serif", u"Times New Roman"},  {u"DejaVu Sans", u"DejaVu Sans"}};
  for (const Case& c : cases) {
    // Fresh creators for each case, so no replaced name carries over into the next case.
    auto* text = new TvxText(Form.get());
    auto* labels2 = new TvxTextlabs2D(Form.get());
    for (TvxCreator* creator : {static_cast<TvxCreator*>(text), static_cast<TvxCreator*>(labels2)}) {
      creator->Generator()->GetFont()->SetName(c.Stored);
      // The raster-name replacement happens in Loaded, as reading a form would call it.
      creator->Loaded();
      EXPECT_EQ(creator->Generator()->GetFont()->GetName(), c.Loaded);
    }
  }
}

TEST_F(TextCreatorTest, AClickPlacesATextShowingItsNumber) {
  auto* text = new TvxText(Form.get());
  text->SetDrawForm(Box);
  // Loaded runs before the first object is made, as it would after reading a form.
  text->Loaded();
  for (int i = 1; i <= 10; ++i) text->SetNewObj(TCoordPnt{100 * i, 200});
  ASSERT_EQ(Store->GetCount(), 10);
  for (int i = 0; i < 10; ++i) {
    TvxObject* obj = Store->ObjectAt(i, 1);
    ASSERT_NE(dynamic_cast<TTextWbrkObj*>(obj), nullptr);
    const std::string id = std::to_string(obj->GetObjID());
    // Each text object shows its own ObjID in decimal.
    EXPECT_EQ(obj->GetText(), String(id.begin(), id.end()));
  }
  // The last of the ten objects shows "10", so the tenth ID given out is 10.
  EXPECT_EQ(Store->ObjectAt(9, 1)->GetText(), u"10");
}

TEST_F(TextCreatorTest, ATextClassFromAnotherCreatorFailsWithTheDesignedMessage) {
  Rects->OnObjectSetClass = [](TCapClass& Class) { Class = &TTextWbrkObj::StaticClass(); };
  try {
    // The delete frees the object if CreateObject returns one instead of throwing.
    delete Rects->CreateObject();
    FAIL() << "a text was made on a generator without text settings";
  } catch (const vx::plat::Exception& e) {
    // The message has to match word for word.
    EXPECT_STREQ(e.what(), "Tool.Generator must be of Type TCustomTxtGenerator2 or derived!");
  }
}

TEST_F(TextCreatorTest, RegisterPutsTheThreeCreatorsOnTheDevelopPage) {
  vx::plat::TDesignHost host;
  // RunRegistration runs the callback on this design host, so the pages it creates can be looked
  // up afterwards.
  host.RunRegistration([](vx::plat::TDesignHost&) { RegisterTextCreators(); });
  const vx::plat::TPalettePage* page = host.FindPage(u"Vexalith Develop");
  ASSERT_NE(page, nullptr);
  // Exactly three classes, in the order they were registered.
  ASSERT_EQ(page->Classes.size(), 3u);
  EXPECT_EQ(page->Classes[0], &TvxText::StaticClass());
  EXPECT_EQ(page->Classes[1], &TvxTextlabs::StaticClass());
  EXPECT_EQ(page->Classes[2], &TvxTextlabs2D::StaticClass());
}

}  // namespace
}  // namespace vx::testing
