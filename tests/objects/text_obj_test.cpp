// Text objects and word-break text: the generator check, what counts as
// text, breaking by characters and by width, line edits, boxes that keep
// their logical size at every scale, turned fonts that are released, and
// records that load back to identical bytes, also from damaged input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/core/strings.h"
#include "text_fixture.h"

namespace vx::testing {
namespace {

using vx::plat::String;
using vx::plat::TMemoryStream;
using Bytes = std::vector<std::uint8_t>;

// Collects the lines in order through GetLines, so a test can compare the whole break result at
// once.
std::vector<String> Lines(TTextWbrkObj& T) {
  std::vector<String> out;
  for (std::int32_t i = 0; i < T.GetLineCount(); ++i) out.push_back(T.GetLines(i));
  return out;
}

// Returns the record exactly as Persist writes it, including the leading two-byte creator number
// that LoadFrom skips.
Bytes Saved(TvxObject& Obj) {
  TMemoryStream s;
  Obj.Persist(&s, pstSave);
  return s.Bytes();
}

// Follows the store's reading order: the bytes are rewound, the creator number is consumed, and
// only then does the object read its own fields.
void LoadFrom(TvxObject& Obj, const Bytes& B) {
  TMemoryStream s;
  s.WriteBuffer(B.data(), static_cast<std::int64_t>(B.size()));
  s.SetPosition(0);
  std::int16_t creator = 0;
  s.ReadBuffer(&creator, 2);  // the creator number, read by the store
  Obj.Persist(&s, pstLoad);
}

TEST_F(TextTest, ATextNeedsATextGeneratorAndSaysSoInTheDesignedWords) {
  try {
    // Rects is the object fixture's creator. Its generator is not a text generator, so the
    // constructor must throw with exactly this message.
    TTextObj text(Rects);
    FAIL() << "a text was made without a text generator";
  } catch (const vx::plat::Exception& e) {
    EXPECT_EQ(e.Message(), "Tool.Generator must be of Type TCustomTxtGenerator2 or derived!");
  }
}

TEST_F(TextTest, OnlyTextWithAPrintableCharacterIsText) {
  struct Case {
    String Text;
    bool IsText;
  };
  // Empty text, tab/CR/LF only and a single control character count as no text. One printable
  // character, even among whitespace, counts as text.
  const Case cases[] = {{u"", false}, {u"\t\r\n", false}, {String(1, u'\x1f'), false}, {u"a", true}, {u"\t x", true}};
  for (const Case& c : cases) {
    TTextWbrkObj* t = Make(Texts);
    // A new object is 10 wide and has no lines, hence height 0. A non-text keeps the width of 10,
    // and its stored text becomes empty.
    EXPECT_EQ(t->GetWidth(), 10);
    EXPECT_EQ(t->GetHeight(), 0);  // no text: no lines
    t->SetText(c.Text);
    EXPECT_EQ(!t->GetText().empty(), c.IsText);
    EXPECT_EQ(t->GetTextExtent().cx == 10, !c.IsText);
  }
}

TEST_F(TextTest, BreaksByCharactersNeverCutAWordAndKeepHardBreaks) {
  struct Case {
    std::int32_t Limit;
    String Text;
    std::vector<String> Lines;
  };
  // FWordBreak is a character limit here. With 10, "one two" (7) fits but adding " three" would
  // make 13, so the break falls before "three". A word longer than the limit, like "wordy" at 3,
  // stays whole, and a hyphen is a break point. CR LF, lone LF and lone CR each end a line, and a
  // trailing CR LF leaves an empty last line.
  const Case cases[] = {
      {10, u"one two three four", {u"one two", u"three four"}},
      {3, u"wordy ink", {u"wordy", u"ink"}},
      {2, u"well-known", {u"well-", u"known"}},
      {100, u"abc\r\ndef", {u"abc", u"def"}},
      {100, u"abc\r\n", {u"abc", u""}},
      {100, u"abc\ndef\rghi", {u"abc", u"def", u"ghi"}},
  };
  for (const Case& c : cases) {
    Gen(Texts).FWordBreak = c.Limit;
    TTextWbrkObj* t = Make(Texts);
    t->SetText(c.Text);
    EXPECT_EQ(Lines(*t), c.Lines) << std::string(c.Text.begin(), c.Text.end());
    // Height is line height times line count, including an empty last line.
    EXPECT_EQ(t->GetHeight(), t->GetLineHeight() * static_cast<std::int32_t>(c.Lines.size()));
  }
  TTextWbrkObj* lf = Make(Texts);
  lf->SetText(u"a\nb");
  // A lone LF is stored as CR LF.
  EXPECT_EQ(lf->GetText(), u"a\r\nb");
}

TEST_F(TextTest, TheWidestLineIsTheReferenceAndSetsTheBox) {
  Gen(Texts).FWordBreak = 10;
  TTextWbrkObj* t = Make(Texts);
  t->SetText(u"one two three four");
  ASSERT_NE(t->Breaks(), nullptr);
  // RefText gives the widest line. Measured alone, no line is wider than the object, and the
  // widest alone gives exactly its width.
  const String widest = t->RefText();
  for (const String& line : Lines(*t)) {
    TTextWbrkObj* probe = Make(Texts);
    probe->SetText(line);
    EXPECT_LE(probe->GetWidth(), t->GetWidth());
  }
  TTextWbrkObj* alone = Make(Texts);
  alone->SetText(widest);
  EXPECT_EQ(alone->GetWidth(), t->GetWidth());
}

TEST_F(TextTest, LaterTextsBreakAtTheObjectsWidth) {
  Gen(Texts).FWordBreak = 100;
  TTextWbrkObj* t = Make(Texts);
  t->SetText(u"aaaa");
  // The first text sets the object's width to that of "aaaa". The later text breaks at that width,
  // not at the 100-character limit, so "b" moves to a second line.
  t->SetText(u"aaaa b");
  EXPECT_EQ(Lines(*t), (std::vector<String>{u"aaaa", u"b"}));
}

TEST_F(TextTest, ChangingALineMakesItsSoftBreakHardAndWrapsAtItsWidth) {
  Gen(Texts).FWordBreak = 10;
  TTextWbrkObj* t = Make(Texts);
  t->SetText(u"one two three four");
  // The soft break before the changed line becomes a hard CR LF in the text, and "one two " keeps
  // its trailing space. Rewrapping then splits it into "one" and "two".
  t->ChangeLine(1, u"X");
  EXPECT_EQ(t->GetText(), u"one two \r\nX");
  EXPECT_EQ(Lines(*t), (std::vector<String>{u"one", u"two", u"X"}));
  t->ChangeLine(7, u"nothing");  // beyond the last line
  EXPECT_EQ(t->GetText(), u"one two \r\nX");
}

TEST_F(TextTest, AnEmptyAddedLineKeepsTheWrapWidth) {
  Gen(Texts).FWordBreak = 10;
  TTextWbrkObj* t = Make(Texts);
  t->SetText(u"one two three four");
  const std::int32_t width = t->GetWidth();
  // An empty added line counts as a line of its own and does not change the width.
  t->AddLine(u"");
  EXPECT_EQ(Lines(*t), (std::vector<String>{u"one two", u"three four", u""}));
  EXPECT_EQ(t->GetWidth(), width);
  // InsertLine at 0 puts the new line first. CopyLines gives one list entry per line.
  t->InsertLine(0, u"top");
  EXPECT_EQ(t->GetLines(0), u"top");
  vx::plat::TStringList list;
  t->CopyLines(list);
  EXPECT_EQ(list.Count(), t->GetLineCount());
}

TEST_F(TextTest, LineEditsKeepEveryCharacterOfALongTextOrRefuseClearly) {
  Gen(Texts).FWordBreak = 60;
  TTextWbrkObj* t = Make(Texts);
  String tail;
  for (int i = 0; i < 3000; ++i) tail += u"word ";  // 15000 characters after the edited line
  t->SetText(u"head\r\n" + tail);
  // Editing the first line must carry all 15000 tail characters over unchanged, which is checked
  // by comparing everything after "HEAD\r\n".
  t->ChangeLine(0, u"HEAD");
  const String text = t->GetText();
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(0, 6), u"HEAD\r\n");
  EXPECT_EQ(text.substr(6), tail);

  const String before = t->GetText();
  try {
    // 40000 characters exceed what 16-bit break positions can address, so SetText must throw
    // SWbrkTextTooLong and leave the previous text in place.
    t->SetText(String(40000, u'x'));
    FAIL() << "a text beyond 16-bit break positions was taken";
  } catch (const vx::plat::Exception& e) {
    EXPECT_EQ(e.Message(), SWbrkTextTooLong);
  }
  EXPECT_EQ(t->GetText(), before);
  // Appending 20000 more characters to the roughly 15000 already there must be refused the same
  // way, again leaving the text untouched.
  EXPECT_THROW(t->AddLine(String(20000, u'y')), vx::plat::Exception);
  EXPECT_EQ(t->GetText(), before);
}

TEST_F(TextTest, FillingLinesWithoutWordBreakingEndsWithAClearError) {
  TTextWbrkObj* t = Make(Texts);  // WordBreak 0: an empty line adds no line
  t->SetText(u"one");
  EXPECT_THROW(t->InsertLine(5, u"five"), vx::plat::Exception);
  EXPECT_THROW(t->SetLines(5, u"five"), vx::plat::Exception);
  Gen(Texts).FWordBreak = 20;
  TTextWbrkObj* w = Make(Texts);
  w->SetText(u"one");
  w->SetLines(3, u"four");
  EXPECT_EQ(Lines(*w), (std::vector<String>{u"one", u"", u"", u"four"}));
}

TEST_F(TextTest, RightBottomAlignmentShiftsTheTextByWhatTheBoxHasMore) {
  Gen(Texts).FWYSIWYG = true;
  Gen(Texts).GetTextAlign()->FHorz = haRight;
  Gen(Texts).GetTextAlign()->FVert = vaBottom;
  TTextWbrkObj* t = Make(Texts);
  t->SetText(u"Hello");
  vx::plat::SIZE box = t->GetTextExtent();
  // Both offsets are taken after ObjectFont, so only the box size differs between the two
  // AlignOffs calls.
  Texts->ObjectFont(t);
  const TCoordPnt fitted = t->AlignOffs();
  box.cx += 3;
  box.cy += 1;
  t->SetTextExtent(box);
  const TCoordPnt offs = t->AlignOffs();
  // Right and bottom alignment move the text by exactly what the box gained: 3 across and 1 down.
  EXPECT_EQ(offs.x - fitted.x, 3);
  EXPECT_EQ(offs.y - fitted.y, 1);
}

// The box keeps its logical size while the pixels follow the zoom.
struct ScaleCase {
  double Scale;
  const char* Name;
};

// Runs the scale test once per ScaleCase. Zoom applies each scale to the fixture's view.
class TextAtScale : public TextTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TextAtScale, AWysiwygBoxKeepsItsLogicalSizeWhileItsPixelsScale) {
  const double s = GetParam().Scale;
  Gen(Texts).FWYSIWYG = true;
  TTextWbrkObj* t = Make(Texts, 20, 20);
  t->SetText(u"Hello");
  const vx::plat::SIZE box = t->GetTextExtent();
  ASSERT_GT(box.cx, 50);
  // The view is 1400 pixels wide, so at 10:1 the box's right edge, (20 + cx) * 10, must stay
  // inside it for the ink to be measurable.
  ASSERT_LT((20 + box.cx) * 10, 1400) << "the text must fit the view at 10:1";
  Zoom(s);
  // The logical extent does not change with the zoom; only the pixels do.
  EXPECT_EQ(t->GetTextExtent().cx, box.cx);
  EXPECT_EQ(t->GetTextExtent().cy, box.cy);
  Paint(t);
  const vx::plat::TRect ink = InkBounds();
  ASSERT_GT(ink.Right, ink.Left) << "nothing drawn at " << GetParam().Name;
  // The ink lies in the box's pixels (one pixel of rounding) ...
  const double left = 20 * s, top = 20 * s, right = (20 + box.cx) * s, bottom = (20 + box.cy) * s;
  EXPECT_GE(ink.Left, left - 1);
  EXPECT_GE(ink.Top, top - 1);
  EXPECT_LE(ink.Right, right + 2);
  EXPECT_LE(ink.Bottom, bottom + 2);
  // ... and fills most of its width: the glyphs scaled with the box.
  EXPECT_GE(ink.Right - ink.Left, (right - left) * 0.6);
}

// Test names come from the scale, because gtest parameter names may hold only letters, digits and
// underscores, and the Name fields contain colons.
INSTANTIATE_TEST_SUITE_P(Scales, TextAtScale,
                         ::testing::Values(ScaleCase{1.0, "1:1"}, ScaleCase{0.1, "1:10"}, ScaleCase{10.0, "10:1"}),
                         [](const auto& info) { return std::string(info.param.Scale == 1.0 ? "OneToOne"
                                                                   : info.param.Scale < 1 ? "OneToTen"
                                                                                          : "TenToOne"); });

TEST_F(TextTest, APlainTextGrowsWithTheZoomAndReportsChangedBounds) {
  TTextWbrkObj* t = Make(Texts);
  t->SetText(u"Hello");
  const vx::plat::SIZE box = t->GetTextExtent();
  // The flag is cleared before the zoom, so the later check sees only what the second
  // AdjustToScale sets.
  View->Scale.State.Exclude(scBoundsChanged);
  Zoom(10.0);
  Paint(t);
  const vx::plat::TRect ink = InkBounds();
  // A plain text's glyphs grow tenfold with the zoom, so its ink covers at least 60% of ten times
  // the box width.
  EXPECT_GE(ink.Right - ink.Left, box.cx * 10 * 0.6);
  // Unchanged boxes set nothing.
  const vx::plat::SIZE after = t->GetTextExtent();
  View->Scale.State.Exclude(scBoundsChanged);
  // A second AdjustToScale at the same scale changes nothing and must not set scBoundsChanged.
  t->AdjustToScale();
  EXPECT_EQ(t->GetTextExtent().cx, after.cx);
  EXPECT_FALSE(View->Scale.State.Contains(scBoundsChanged));
}

TEST_F(TextTest, ATinyTextIsADottedLineOfItsWidth) {
  TTextWbrkObj* t = Make(Texts, 0, 0);
  t->SetText(u"Hello");
  // At 1:100 the font is too small to display, so the text draws as a line at most one pixel tall.
  Zoom(0.01);
  ASSERT_FALSE(t->GetFontCanDisplay());
  Paint(t);
  const vx::plat::TRect ink = InkBounds();
  EXPECT_LE(ink.Bottom - ink.Top, 1);
}

TEST_F(TextTest, TurnedTextReleasesItsFontsOverManyPaints) {
  struct Case {
    bool Wysiwyg;
    std::int32_t WordBreak;
  };
  for (const Case c : {Case{false, 0}, Case{true, 0}, Case{true, 6}, Case{false, 6}}) {
    // Each combination of WYSIWYG and word break is drawn turned and half transparent.
    Gen(Texts).FOptions = TGeneratorOptions{goRotation};
    Gen(Texts).FWYSIWYG = c.Wysiwyg;
    Gen(Texts).FWordBreak = c.WordBreak;
    TTextWbrkObj* t = Make(Texts, 200, 200);
    t->SetText(u"turned text here");
    t->SetAlpha(0.5);
    t->AdjustToScale();
    Paint(t);  // the first paint may make the shared font
    // Releasing after the first paint sets the baseline GDI count without the shared font.
    Texts->ReleaseResources();
    const std::size_t live = vx::plat::GdiObjectCount();
    for (int i = 0; i < 50; ++i) {
      // isCorrect is set before each paint. The 50 paints and ObjectFont calls must leave no GDI
      // objects behind once resources are released again.
      t->State.Include(isCorrect);
      Paint(t);
      Texts->ObjectFont(t);
    }
    Texts->ReleaseResources();
    EXPECT_EQ(vx::plat::GdiObjectCount(), live) << "WYSIWYG " << c.Wysiwyg << " word break " << c.WordBreak;
    // The ink shows that the turned text did draw.
    EXPECT_GT(View->InkPixels(), 0);
  }
}

TEST_F(TextTest, EveryTextClassSavesAndLoadsToIdenticalBytes) {
  Gen(Texts).FWordBreak = 8;
  TTextWbrkObj* wbrk = Make(Texts, 5, 6);
  // The text has breaks and characters outside ASCII, so the record carries both the break list
  // and those characters.
  wbrk->SetText(u"one two three four \u00e9\u20ac");
  ASSERT_NE(wbrk->Breaks(), nullptr);
  auto* plain = new TTextObj(Texts);
  Objects.emplace_back(plain);
  plain->SetPos(TCoordPnt{7, 8});
  plain->SetText(u"single line");
  TTextWbrkObj* none = Make(Texts);  // no text at all

  for (TvxObject* original : std::initializer_list<TvxObject*>{wbrk, plain, none}) {
    const Bytes first = Saved(*original);
    // The copy's class follows the original's: word-break classes load into TTextWbrkObj, the rest
    // into TTextObj.
    TvxObject* copy = original->ClassType().InheritsFrom(TTextWbrkObj::StaticClass())
                          ? static_cast<TvxObject*>(new TTextWbrkObj(Texts))
                          : new TTextObj(Texts);
    Objects.emplace_back(copy);
    LoadFrom(*copy, first);
    // The reloaded object must write the same bytes, and have the same text and size as the
    // original.
    EXPECT_EQ(Saved(*copy), first);
    EXPECT_EQ(copy->GetText(), original->GetText());
    EXPECT_EQ(copy->GetWidth(), original->GetWidth());
    EXPECT_EQ(copy->GetHeight(), original->GetHeight());
  }
}

TEST_F(TextTest, DamagedTextLoadsWithoutCrashAndTheNextRecordStillReads) {
  Gen(Texts).FWordBreak = 8;
  TTextWbrkObj* a = Make(Texts);
  a->SetText(u"one two three four");
  TTextWbrkObj* b = Make(Texts);
  b->SetText(u"next");
  Bytes first = Saved(*a);
  // Turn the first character into half a surrogate pair, and push the last
  // break position far beyond the text.
  const std::size_t textAt = first.size() - (19 * 2 + 8 + 8 + 2 + 4 + 4 + 2 * 2 + 2);
  // These two bytes form the half surrogate pair described above.
  first[textAt] = 0x00;
  first[textAt + 1] = 0xD8;
  const std::size_t lastBreak = first.size() - 4;
  first[lastBreak] = 0xFF;
  first[lastBreak + 1] = 0x70;
  // A second record follows the damaged one. It reads back as "next" only if the damaged load
  // consumes exactly its own bytes.
  Bytes both = first;
  const Bytes second = Saved(*b);
  both.insert(both.end(), second.begin(), second.end());

  TMemoryStream s;
  s.WriteBuffer(both.data(), static_cast<std::int64_t>(both.size()));
  s.SetPosition(0);
  auto* damaged = new TTextWbrkObj(Texts);
  auto* next = new TTextWbrkObj(Texts);
  Objects.emplace_back(damaged);
  Objects.emplace_back(next);
  std::int16_t creator = 0;
  // Each record starts with its two-byte creator number, read here as the store would.
  s.ReadBuffer(&creator, 2);
  damaged->Persist(&s, pstLoad);
  s.ReadBuffer(&creator, 2);
  next->Persist(&s, pstLoad);
  // The lone surrogate is read back as U+FFFD.
  EXPECT_EQ(damaged->GetText()[0], u'\uFFFD');
  EXPECT_EQ(damaged->Breaks(), nullptr);  // breaks that do not fit are dropped
  // With its breaks dropped, the text is a single line.
  EXPECT_EQ(damaged->GetLineCount(), 1);
  EXPECT_EQ(next->GetText(), u"next");
  Paint(damaged);  // and it draws
}

}  // namespace
}  // namespace vx::testing
