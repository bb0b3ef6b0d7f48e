// What a font request and a string mean when other programs wrote them: a
// character width is the face's average character width (a font asked for at
// its natural width draws as one asked for at width 0), glyph numbers draw
// the glyphs they name, and text in the Symbol face's codes shows the Greek
// letters and signs that face would show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "tests/gdi/dc_test_support.h"

namespace vx::plat {
namespace {

using testing::RasterDC;

HFONT MakeFont(const char16_t* face, int height, int width = 0) {
  return CreateFontW(height, width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// Draws `text` at (x, y) in a font, selected for the call only.
void DrawIn(HDC dc, HFONT font, int x, int y, std::u16string_view text, UINT options = 0) {
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  ExtTextOutW(dc, x, y, options, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  SelectObject(dc, old);
  DeleteObject(font);
}

TEST(FontWidth, AFontAskedForAtItsNaturalWidthDrawsAsOneAskedForAtWidthZero) {
  for (const char16_t* face : {u"Arial", u"DejaVu Sans", u"Times New Roman", u"Courier New"})
    for (int height : {-7, -9, -12, -13, -20, -33, -57}) {
      SCOPED_TRACE(std::to_string(height) + " " + std::string(face, face + 5));
      RasterDC probe(10, 10);
      HGDIOBJ old = SelectObject(probe, MakeFont(face, height));
      TEXTMETRICW tm{};
      ASSERT_TRUE(GetTextMetricsW(probe, &tm));
      DeleteObject(SelectObject(probe, old));

      RasterDC natural(420, 80), asked(420, 80);
      DrawIn(natural, MakeFont(face, height), 4, 4, u"Nombre de valeurs propres");
      DrawIn(asked, MakeFont(face, height, tm.tmAveCharWidth), 4, 4, u"Nombre de valeurs propres");
      EXPECT_GT(natural.InkCount(), 20);
      EXPECT_EQ(natural.Snapshot(), asked.Snapshot());
    }
}

TEST(FontWidth, TheAverageIsTheLowerCaseMeanTheRequestWidthWasMeasuredAgainst) {
  // A face metric-compatible with Arial: a writer that measured Arial asks for
  // 0.44 em (its table's average), which must draw this face at its natural
  // width, not condensed. Its newer table's field is the mean of all glyphs.
  const auto font = gdi::AcquireFont(gdi::FontSpec{.FaceName = u"Arial", .Height = -100});
  EXPECT_NEAR(font->Metrics().AveCharWidth, 44, 1);
  for (int height : {-20, -100}) {
    gdi::FontSpec asked{.FaceName = u"Arial", .Height = height, .Width = (-height * 904 + 1024) / 2048};
    gdi::FontSpec natural{.FaceName = u"Arial", .Height = height};
    const std::u16string text = u"Variables actives seules";
    EXPECT_NEAR(gdi::AcquireFont(asked)->TextWidth(text), gdi::AcquireFont(natural)->TextWidth(text),
                text.size() / 2);
  }
}

TEST(GlyphIndexText, DrawsTheGlyphsItNamesInTheSelectedFont) {
  for (const char16_t* face : {u"Arial", u"DejaVu Serif"}) {
    const std::u16string text = u"Glyphs, 42!";
    const auto instance = gdi::AcquireFont(gdi::FontSpec{.FaceName = face, .Height = -24});
    const std::vector<std::uint16_t> glyphs = instance->GlyphIndices(text);
    ASSERT_EQ(glyphs.size(), text.size());
    const std::u16string indices(glyphs.begin(), glyphs.end());
    EXPECT_NE(indices, text);

    RasterDC characters(260, 40), numbers(260, 40);
    DrawIn(characters, MakeFont(face, -24), 4, 4, text);
    DrawIn(numbers, MakeFont(face, -24), 4, 4, indices, ETO_GLYPH_INDEX);
    EXPECT_GT(numbers.InkCount(), 100);
    EXPECT_EQ(characters.Snapshot(), numbers.Snapshot());
  }
}

TEST(SymbolFontText, ShowsGreekLettersAndSignsInAFaceThatHasThem) {
  struct Case {
    const char* name;
    std::u16string symbolCodes;
    std::u16string shown;
  };
  const std::vector<Case> cases = {
      {"codes as they are", u"abgpSW", u"\u03B1\u03B2\u03B3\u03C0\u03A3\u03A9"},
      {"codes in the private-use page", u"\uF063\uF03D\uF0B1\uF0A5", u"\u03C7=\u00B1\u221E"},
      {"signs", u"\u00B3\u00B9\u00D6\u00E5\u00F2\u00AE", u"\u2265\u2260\u221A\u2211\u222B\u2192"},
      {"digits and brackets stay", u"(12)", u"(12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RasterDC symbol(300, 50), unicode(300, 50);
    DrawIn(symbol, MakeFont(u"Symbol", -28), 4, 4, c.symbolCodes);
    DrawIn(unicode, MakeFont(u"DejaVu Sans", -28), 4, 4, c.shown);
    EXPECT_GT(symbol.InkCount(), 60);
    EXPECT_EQ(symbol.Snapshot(), unicode.Snapshot());
    // Measured as drawn.
    SIZE a{}, b{};
    HGDIOBJ old = SelectObject(symbol, MakeFont(u"Symbol", -28));
    GetTextExtentPoint32W(symbol, c.symbolCodes.data(), static_cast<int>(c.symbolCodes.size()), &a);
    DeleteObject(SelectObject(symbol, old));
    old = SelectObject(unicode, MakeFont(u"DejaVu Sans", -28));
    GetTextExtentPoint32W(unicode, c.shown.data(), static_cast<int>(c.shown.size()), &b);
    DeleteObject(SelectObject(unicode, old));
    EXPECT_EQ(a.cx, b.cx);
  }
}

TEST(SymbolFontText, OtherFacesKeepTheirCharacters) {
  RasterDC plain(200, 50), again(200, 50);
  DrawIn(plain, MakeFont(u"Symbolic Sans", -28), 4, 4, u"abc");
  DrawIn(again, MakeFont(u"DejaVu Sans", -28), 4, 4, u"abc");
  EXPECT_EQ(plain.Snapshot(), again.Snapshot());
}

}  // namespace
}  // namespace vx::plat
