/*
 * Unit tests for the generator classes. They check the defaults each class gets when created
 * through its class reference, what the setters store, how word break and rotation exclude each
 * other, the font-scalability check on device contexts, the single font handle a generator keeps,
 * TTextAlign streaming, Assign, and form text streaming through a host component. Several tests
 * share the global ActScaleSet: they either clear it or point it at a fixture's scale setting and
 * reset it afterwards. Recorded beeps and the count of live GDI objects serve to see side effects
 * and leaks.
 */
#include "tools/generator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/winuser.h"
#include "platform/core/component.h"
#include "platform/core/exceptions.h"
#include "platform/core/form_stream.h"
#include "platform/core/properties.h"
#include "platform/core/stream.h"
#include "platform/gdi/gdi.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "surface/scale_setting.h"

namespace vx {
namespace {

using namespace vx::plat;

// A picture holding a bitmap of the given size.
std::unique_ptr<TPicture> PictureOfSize(int width, int height) {
  // Setting the bitmap's size gives the picture a graphic of exactly that size.
  auto picture = std::make_unique<TPicture>();
  picture->GetBitmap().SetSize(width, height);
  return picture;
}

// The caller owns the returned font until it hands the font to a generator through SetFontHandle.
// The charset argument 1 is DEFAULT_CHARSET.
HFONT MakeFont(int height) { return CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, u"Arial"); }

// GetObjectType returns 0 for a handle that no longer names a GDI object, so a false result means
// the handle was deleted.
bool HandleAlive(HGDIOBJ h) { return GetObjectType(h) != 0; }

// --- construction ---------------------------------------------------------------------

struct DefaultsCase {
  // The expected values for one class. Slave covers both slave offsets and Size both width and
  // height.
  const char* ClassName;
  TShapetype Shape;
  std::int32_t Slave;
  std::int32_t Size;
  bool HasText;
  std::int16_t Frame;
};

TEST(GeneratorDefaults, EachClassThroughItsClassReference) {
  const DefaultsCase cases[] = {
      {"TCustomGenerator", stRectangle, 0, 0, false, 0}, {"TGenerator", stRectangle, 0, 0, false, 0},
      {"TPtGenerator", stRectangle, 10, 20, false, 0},   {"TCustomTxtGenerator", stRectangle, 0, 0, true, 0},
      {"TTxtGenerator", stEllipse, 0, 0, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ClassName);
    // FindClass looks the class up by its published name, and the cast to the generator metaclass
    // lets Create build it without naming the type. A null result means the name is unknown or
    // names a class that is not a generator.
    const auto* cls = dynamic_cast<const TCustomGenerator::MetaClass*>(FindClass(c.ClassName));
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<TCustomGenerator> g(cls->Create());
    EXPECT_EQ(g->ClassName(), c.ClassName);
    EXPECT_EQ(g->FShape, c.Shape);
    EXPECT_EQ(g->FSlaveX, c.Slave);
    EXPECT_EQ(g->FSlaveY, c.Slave);
    EXPECT_EQ(g->FWidth, c.Size);
    EXPECT_EQ(g->FHeight, c.Size);
    EXPECT_EQ(g->FInstance, 0);
    EXPECT_EQ(g->FCounter, 0);
    EXPECT_EQ(g->FzOrder, 0);
    EXPECT_EQ(g->FLayer, 0);
    EXPECT_EQ(g->FHotspotX, 0);
    EXPECT_EQ(g->FHotspotY, 0);
    EXPECT_TRUE(g->FOptions.Empty());
    EXPECT_TRUE(g->FRTOptions.Empty());
    EXPECT_EQ(g->FCurrFontHeight, 0);
    EXPECT_EQ(g->FFontHandle, nullptr);
    EXPECT_EQ(g->FontBackup, 0);
    // Platform defaults of the owned attribute objects.
    EXPECT_EQ(g->FPen->GetColor(), clBlack);
    EXPECT_EQ(g->FBrush->GetColor(), clWhite);
    EXPECT_EQ(g->FFont->GetName(), u"Tahoma");
    EXPECT_FALSE(g->FPicture->HasGraphic());
    auto* text = dynamic_cast<TCustomTxtGenerator*>(g.get());
    // Only the two text classes derive from TCustomTxtGenerator, and only they get a TextAlign
    // object.
    ASSERT_EQ(text != nullptr, c.HasText);
    if (text) {
      ASSERT_NE(text->FTextAlign, nullptr);
      EXPECT_EQ(text->FTextAlign->FHorz, haLeft);
      EXPECT_EQ(text->FTextAlign->FVert, vaTop);
      EXPECT_EQ(text->FWordBreak, 0);
      // Only TTxtGenerator defaults its frame to 1. The other text class keeps 0.
      EXPECT_EQ(text->FFrameDX, c.Frame);
      EXPECT_EQ(text->FFrameDY, c.Frame);
    }
  }
}

// --- setters --------------------------------------------------------------------------

TEST(GeneratorSetFont, RenamesRasterFacesInTheCallersFontAndBeepsEveryTime) {
  struct Case {
    const char16_t* Given;
    const char16_t* Expected;
  };
  // Only these exact names are replaced. A lower-case "system" and outline faces keep their names.
  const Case cases[] = {
      {u"MS Sans Serif", u"Arial"},
      {u"System", u"Arial"},
      {u"MS Serif", u"Times New Roman"},
      {u"Courier", u"Times New Roman"},
      {u"Arial", u"Arial"},
      {u"Times New Roman", u"Times New Roman"},
      {u"system", u"system"},            // exact names only
      {u"Courier New", u"Courier New"},  // a real outline face stays
  };
  TGenerator g;
  // Beeps left by earlier tests are cleared so that exactly this loop's beeps are counted.
  ClearRecordedBeeps();
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Given));
    TFont font;
    font.SetName(c.Given);
    font.SetHeight(-17);
    font.SetColor(clRed);
    g.SetFont(font);
    // SetFont renames the face in the font it is given as well as in its own copy.
    EXPECT_EQ(font.GetName(), c.Expected);  // the caller's own font
    EXPECT_EQ(g.FFont->GetName(), c.Expected);
    EXPECT_EQ(g.FFont->GetHeight(), -17);
    EXPECT_EQ(g.FFont->GetColor(), clRed);
    // The generator keeps its own font object, not the caller's.
    EXPECT_NE(g.FFont.get(), &font);
  }
  // One beep per SetFont call, whether or not the name changed. Each recorded value is 1.
  EXPECT_EQ(RecordedBeeps(), std::vector<UINT>(std::size(cases), 1u));
  ClearRecordedBeeps();
}

TEST(GeneratorSetters, PenBrushShapeAndOptionsAreStoredAsGiven) {
  TPtGenerator g;
  TPen pen;
  pen.SetColor(clBlue);
  pen.SetWidth(3);
  TBrush brush;
  brush.SetStyle(bsCross);
  g.SetPen(pen);
  g.SetBrush(brush);
  g.SetShape(stRoundSquare);
  g.SetOptions(TGeneratorOptions{goShadows, goNoSizing});
  // Pen and brush are copied into the generator's own objects.
  EXPECT_NE(g.FPen.get(), &pen);
  EXPECT_EQ(g.FPen->GetColor(), clBlue);
  EXPECT_EQ(g.FPen->GetWidth(), 3);
  EXPECT_EQ(g.FBrush->GetStyle(), bsCross);
  EXPECT_EQ(g.FShape, stRoundSquare);
  // 0x104 has exactly two bits set, bits 2 and 8, one for each option given.
  EXPECT_EQ(g.FOptions.Bits(), 0x104);
  // Nothing else moved.
  EXPECT_EQ(g.FWidth, 20);
  EXPECT_EQ(g.FSlaveX, 10);
}

TEST(GeneratorSetPicture, TakesThePictureSizeUnlessStretchingAndAlwaysARectangle) {
  auto picture = PictureOfSize(30, 17);
  struct Case {
    bool Stretch;
    std::int32_t Width, Height;
  };
  // Without goStretchPicture the generator takes the picture's 30 x 17. With it the default 20 x
  // 20 stays. Either way an ellipse shape becomes a rectangle.
  for (const Case c : {Case{false, 30, 17}, Case{true, 20, 20}}) {
    SCOPED_TRACE(c.Stretch ? "stretched" : "own size");
    TPtGenerator g;
    g.SetShape(stEllipse);
    if (c.Stretch) g.SetOptions(TGeneratorOptions{goStretchPicture});
    g.SetPicture(*picture);
    EXPECT_EQ(g.FWidth, c.Width);
    EXPECT_EQ(g.FHeight, c.Height);
    EXPECT_EQ(g.FShape, stRectangle);
    ASSERT_TRUE(g.FPicture->HasGraphic());
    // The generator holds its own copy of the graphic, yet that copy keeps the picture's own size.
    EXPECT_NE(g.FPicture->GetGraphic(), picture->GetGraphic());  // a copy
    EXPECT_EQ(g.FPicture->GetWidth(), 30);
    EXPECT_EQ(g.FPicture->GetHeight(), 17);
  }
  // An empty picture empties the generator's and, unstretched, sizes it 0 x 0.
  TPtGenerator g;
  g.SetPicture(*picture);
  // An empty picture clears the graphic, and without stretching the size becomes 0 x 0.
  g.SetPicture(TPicture());
  EXPECT_FALSE(g.FPicture->HasGraphic());
  EXPECT_EQ(g.FWidth, 0);
  EXPECT_EQ(g.FHeight, 0);
}

TEST(TextGenerator, WordBreakAndRotationExcludeEachOther) {
  TTxtGenerator g;
  // A word break set while rotation is on removes goRotation and keeps goShadows.
  g.SetTxtOptions(TGeneratorOptions{goRotation, goShadows});
  g.SetWordBreak(50);
  EXPECT_EQ(g.FWordBreak, 50);
  EXPECT_EQ(g.FOptions, (TGeneratorOptions{goShadows}));

  // Rotation set while a word break is held clears the word break to 0.
  g.SetTxtOptions(TGeneratorOptions{goRotation});
  EXPECT_EQ(g.FWordBreak, 0);
  EXPECT_TRUE(g.FOptions.Contains(goRotation));

  // A width of 0 (no word break) leaves rotation alone; options without
  // rotation leave the word break alone.
  g.SetWordBreak(0);
  EXPECT_TRUE(g.FOptions.Contains(goRotation));
  g.SetTxtOptions(TGeneratorOptions{goNoSizing});
  g.SetWordBreak(40);
  // Options without goRotation leave the word break of 40 alone.
  g.SetTxtOptions(TGeneratorOptions{goNoSizing, goShadows});
  EXPECT_EQ(g.FWordBreak, 40);
}

// --- font scalability -----------------------------------------------------------------

class FontScalability : public ::testing::Test {
protected:
  void SetUp() override {
    // With no active scale setting, the one-argument check measures on a context of its own.
    ActScaleSet = nullptr;
    FDC = CreateRasterDC(50, 50);
    ASSERT_NE(FDC, nullptr);
  }
  void TearDown() override { DeleteDC(FDC); }
  HDC FDC = nullptr;
};

TEST_F(FontScalability, SystemIsNeverScalableWhateverTheCase) {
  for (const char16_t* name : {u"System", u"system", u"SYSTEM"}) {
    TFont font;
    font.SetName(name);
    // Case does not matter here, unlike the exact-name renaming in SetFont. The answer is the same
    // with a given context and without one.
    EXPECT_FALSE(TCustomGenerator::FontIsScalable(font, FDC));
    EXPECT_FALSE(TCustomGenerator::FontIsScalable(font));
  }
}

TEST_F(FontScalability, OutlineFacesAreScalableAndTheContextIsLeftAsItWas) {
  HFONT own = MakeFont(-9);
  // A font of the test's own is selected into the context, so the test can check it is back after
  // each measurement.
  HGDIOBJ original = SelectObject(FDC, own);
  const std::size_t before = GdiObjectCount();
  // Negative, positive and zero heights, all with bold and italic, are each scalable for an
  // outline face.
  for (std::int32_t height : {-11, 24, 0}) {
    TFont font;
    font.SetName(u"Arial");
    font.SetHeight(height);
    font.SetStyle(TFontStyles{fsBold, fsItalic});
    EXPECT_TRUE(TCustomGenerator::FontIsScalable(font, FDC)) << height;
    EXPECT_EQ(GetCurrentObject(FDC, OBJ_FONT), own);
  }
  // An unchanged GDI object count shows the measuring fonts were deleted.
  EXPECT_EQ(GdiObjectCount(), before);  // both measuring fonts deleted, none left pending
  TFont arial;
  arial.SetName(u"Arial");
  EXPECT_TRUE(TCustomGenerator::FontIsScalable(arial));  // on a context of its own
  EXPECT_EQ(GdiObjectCount(), before);                   // measuring fonts and context are gone
  SelectObject(FDC, original);
  DeleteObject(own);
}

TEST_F(FontScalability, TheGeneratorAnswerIsCachedPerFaceName) {
  TGenerator g;
  g.FFont->SetName(u"Arial");
  EXPECT_TRUE(g.FontIsScalable());
  EXPECT_TRUE(g.FontIsScalable());
  // The font renamed behind the generator's back: the old answer no longer applies.
  g.FFont->SetName(u"System");
  EXPECT_FALSE(g.FontIsScalable());
}

// --- the shared font handle -----------------------------------------------------------

TEST(GeneratorFontHandle, KeepsTheSmallestHeightAndDeletesTheOther) {
  // No active canvas, so a replaced handle is deleted without any deselecting.
  ActScaleSet = nullptr;
  const std::size_t before = GdiObjectCount();
  TTxtGenerator g;
  HFONT h12 = MakeFont(-12);
  HFONT h10 = MakeFont(-10);
  HFONT h14 = MakeFont(-14);

  g.SetFontHandle(h12, -12);
  EXPECT_EQ(g.FFontHandle, h12);
  EXPECT_EQ(g.FCurrFontHeight, -12);

  // -10 is smaller in absolute value than -12, so it replaces the held handle and -12 is deleted.
  g.SetFontHandle(h10, -10);
  EXPECT_EQ(g.FFontHandle, h10);
  EXPECT_EQ(g.FCurrFontHeight, -10);
  EXPECT_FALSE(HandleAlive(h12));

  // -14 is larger than the held -10, so the offered handle is deleted and the held one stays.
  g.SetFontHandle(h14, -14);
  EXPECT_EQ(g.FFontHandle, h10);
  EXPECT_EQ(g.FCurrFontHeight, -10);
  EXPECT_FALSE(HandleAlive(h14));

  // The held handle offered again is neither deleted nor replaced.
  g.SetFontHandle(h10, -10);
  EXPECT_TRUE(HandleAlive(h10));

  // Release deletes the handle and clears it, but the last height stays recorded.
  g.ReleaseFontHandle();
  EXPECT_EQ(g.FFontHandle, nullptr);
  EXPECT_EQ(g.FCurrFontHeight, -10);
  EXPECT_FALSE(HandleAlive(h10));
  // All three fonts made here are gone again.
  EXPECT_EQ(GdiObjectCount(), before);
}

TEST(GeneratorFontHandle, EqualHeightsKeepTheHeldFontAndTheGeneratorFreesWhatItHolds) {
  ActScaleSet = nullptr;
  const std::size_t before = GdiObjectCount();
  // 12 and -12 have the same absolute height, so the held font stays and the offered one is
  // deleted.
  HFONT first = MakeFont(12);
  HFONT second = MakeFont(-12);  // the same absolute height
  {
    TGenerator g;
    g.SetFontHandle(first, 12);
    g.SetFontHandle(second, -12);
    EXPECT_EQ(g.FFontHandle, first);
    EXPECT_FALSE(HandleAlive(second));
  }
  // The generator's destructor deleted the handle it held.
  EXPECT_FALSE(HandleAlive(first));
  EXPECT_EQ(GdiObjectCount(), before);
}

// Points ActScaleSet at a scale setting drawing on a raster canvas for the
// length of a test.
class ActiveCanvas : public ::testing::Test {
protected:
  void SetUp() override {
    // FCanvas is declared before FScale, so it already exists when FScale is built from its
    // address.
    FDC = CreateRasterDC(40, 40);
    ASSERT_NE(FDC, nullptr);
    FCanvas.SetHandle(FDC);
    ActScaleSet = &FScale;
  }
  void TearDown() override {
    // The global pointer is cleared before the canvas lets go of the context, so no generator
    // meets a scale setting whose context is gone.
    ActScaleSet = nullptr;
    FCanvas.SetHandle(nullptr);
    DeleteDC(FDC);
  }
  HDC FDC = nullptr;
  TCanvas FCanvas;
  TScaleSetting FScale{&FCanvas};
};

TEST_F(ActiveCanvas, AReplacedOrReleasedFontInUseOnTheCanvasIsDeselectedAndDeletedAtOnce) {
  TTxtGenerator g;
  HFONT h12 = MakeFont(-12);
  HFONT h10 = MakeFont(-10);
  g.SetFontHandle(h12, -12);
  // Selecting the held font into the active canvas's context makes it the font in use, as after
  // drawing text.
  SelectObject(FDC, g.FFontHandle);  // a text object drew with it
  g.SetFontHandle(h10, -10);
  // A font in use on the active canvas is deselected for stock object 12 and deleted right away.
  EXPECT_FALSE(HandleAlive(h12));  // deleted now, not merely left for later
  EXPECT_EQ(GetCurrentObject(FDC, OBJ_FONT), GetStockObject(12));

  // Release handles a font in use in the same way.
  SelectObject(FDC, g.FFontHandle);
  g.ReleaseFontHandle();
  EXPECT_FALSE(HandleAlive(h10));
  EXPECT_EQ(GetCurrentObject(FDC, OBJ_FONT), GetStockObject(12));
}

TEST_F(ActiveCanvas, ScalabilityIsMeasuredOnTheActiveContextAndLeavesItsFont) {
  HFONT own = MakeFont(-9);
  // The context's own font must still be selected after both checks.
  SelectObject(FDC, own);
  TGenerator g;
  g.FFont->SetName(u"Arial");
  EXPECT_TRUE(g.FontIsScalable());
  g.FFont->SetName(u"SYSTEM");
  EXPECT_FALSE(g.FontIsScalable());
  EXPECT_EQ(GetCurrentObject(FDC, OBJ_FONT), own);
  // Stock object 12 is selected first so the test's font is no longer in use when it is deleted.
  SelectObject(FDC, GetStockObject(12));
  DeleteObject(own);
}

// --- TTextAlign -----------------------------------------------------------------------

TEST(TextAlign, SaveWritesTwoOrdinalBytesAndLoadReadsThemBack) {
  TTextAlign a;
  a.FHorz = haRight;
  a.FVert = vaCenter;
  TMemoryStream s;
  // Saving writes the horizontal and then the vertical ordinal, one byte each: haRight gives 2 and
  // vaCenter gives 1.
  a.Persist(&s, pstSave);
  ASSERT_EQ(s.Bytes(), (std::vector<std::uint8_t>{2, 1}));

  TTextAlign b;
  s.SetPosition(0);
  b.Persist(&s, pstLoad);
  EXPECT_EQ(b.FHorz, haRight);
  EXPECT_EQ(b.FVert, vaCenter);
  // A load reads exactly those two bytes.
  EXPECT_EQ(s.GetPosition(), 2);
}

TEST(TextAlign, OtherModesNeitherReadNorWrite) {
  TTextAlign a;
  a.FHorz = haCenter;
  a.FVert = vaBottom;
  TMemoryStream s;
  s.WriteValue<std::uint8_t>(0);
  s.WriteValue<std::uint8_t>(0);
  s.SetPosition(0);
  // These modes do not touch the stream, not even a null one, nor the fields: position, size and
  // values all stay.
  for (TPstMode mode : {pstConnect, pstCopy, pstPaste, pstConnectCopy}) {
    a.Persist(&s, mode);
    a.Persist(nullptr, mode);
    EXPECT_EQ(s.GetPosition(), 0) << int(mode);
    EXPECT_EQ(s.GetSize(), 2) << int(mode);
    EXPECT_EQ(a.FHorz, haCenter) << int(mode);
    EXPECT_EQ(a.FVert, vaBottom) << int(mode);
  }
}

TEST(TextAlign, ABadRecordRaisesAndChangesNothing) {
  // An empty record and a one-byte record are too short. 3 and 255 are outside both ranges.
  const std::vector<std::vector<std::uint8_t>> records = {{}, {1}, {3, 0}, {0, 3}, {255, 255}};
  for (const auto& record : records) {
    SCOPED_TRACE(record.size());
    TTextAlign a;
    a.FHorz = haCenter;
    a.FVert = vaBottom;
    TMemoryStream s;
    if (!record.empty()) s.WriteBuffer(record.data(), static_cast<std::int64_t>(record.size()));
    s.SetPosition(0);
    // The fields keep their values after the exception, so both bytes are checked before anything
    // is assigned.
    EXPECT_THROW(a.Persist(&s, pstLoad), EReadError);
    EXPECT_EQ(a.FHorz, haCenter);
    EXPECT_EQ(a.FVert, vaBottom);
  }
}

// --- Assign ---------------------------------------------------------------------------

void FillTextGenerator(TTxtGenerator& g) {
  // Every field gets a value different from each class's default, so a field that is not copied or
  // not streamed shows up as a mismatch.
  g.FPen->SetColor(clRed);
  g.FBrush->SetStyle(bsClear);
  g.FFont->SetName(u"Arial");
  g.FFont->SetHeight(-20);
  g.FPicture->GetBitmap().SetSize(7, 5);
  g.FShape = stRoundRect;
  g.FOptions = TGeneratorOptions{goShadows, goDontFind};
  g.FRTOptions = TRuntimeOptions{roNosy};
  g.FzOrder = 4;
  g.FLayer = 2;
  g.FCounter = 3;
  g.FHotspotX = 5;
  g.FHotspotY = 6;
  g.FSlaveX = 7;
  g.FSlaveY = 8;
  g.FWidth = 9;
  g.FHeight = 11;
  g.FTextAlign->FHorz = haRight;
  g.FTextAlign->FVert = vaBottom;
  g.FWordBreak = 80;
  g.FFrameDX = 3;
  g.FFrameDY = 4;
}

// The attributes every generator class publishes.
void ExpectSamePublished(const TCustomGenerator& a, const TCustomGenerator& b) {
  // The published attributes. Width and height are not among them, since text generators do not
  // publish them.
  EXPECT_EQ(a.FPen->GetColor(), b.FPen->GetColor());
  EXPECT_EQ(a.FBrush->GetStyle(), b.FBrush->GetStyle());
  EXPECT_EQ(a.FFont->GetName(), b.FFont->GetName());
  EXPECT_EQ(a.FFont->GetHeight(), b.FFont->GetHeight());
  EXPECT_EQ(a.FPicture->GetWidth(), b.FPicture->GetWidth());
  EXPECT_EQ(a.FPicture->GetHeight(), b.FPicture->GetHeight());
  EXPECT_EQ(a.FShape, b.FShape);
  EXPECT_EQ(a.FOptions, b.FOptions);
  EXPECT_EQ(a.FzOrder, b.FzOrder);
  EXPECT_EQ(a.FLayer, b.FLayer);
  EXPECT_EQ(a.FCounter, b.FCounter);
  EXPECT_EQ(a.FHotspotX, b.FHotspotX);
  EXPECT_EQ(a.FHotspotY, b.FHotspotY);
  EXPECT_EQ(a.FSlaveX, b.FSlaveX);
  EXPECT_EQ(a.FSlaveY, b.FSlaveY);
}

// Everything Assign copies from a generator.
void ExpectSameBase(const TCustomGenerator& a, const TCustomGenerator& b) {
  ExpectSamePublished(a, b);
  // Run-time options and size are copied by Assign, though not streamed.
  EXPECT_EQ(a.FRTOptions, b.FRTOptions);
  EXPECT_EQ(a.FWidth, b.FWidth);
  EXPECT_EQ(a.FHeight, b.FHeight);
}

void ExpectSameText(const TCustomTxtGenerator& a, const TCustomTxtGenerator& b) {
  EXPECT_EQ(a.FTextAlign->FHorz, b.FTextAlign->FHorz);
  EXPECT_EQ(a.FTextAlign->FVert, b.FTextAlign->FVert);
  EXPECT_EQ(a.FWordBreak, b.FWordBreak);
  EXPECT_EQ(a.FFrameDX, b.FFrameDX);
  EXPECT_EQ(a.FFrameDY, b.FFrameDY);
}

TEST(GeneratorAssign, CopiesAttributesButNotCountsCachesOrBackup) {
  ActScaleSet = nullptr;
  TTxtGenerator source;
  FillTextGenerator(source);
  // These, the font handle and its height must not travel with Assign.
  source.FInstance = 12;
  source.FontBackup = -20;
  HFONT cached = MakeFont(-8);
  source.SetFontHandle(cached, -8);

  TTxtGenerator dest;
  ClearRecordedBeeps();
  // No beep is recorded during Assign.
  dest.Assign(&source);
  ExpectSameBase(dest, source);
  ExpectSameText(dest, source);
  // Pen, graphic and text alignment are separate copies, not shared objects.
  EXPECT_NE(dest.FPen.get(), source.FPen.get());
  EXPECT_NE(dest.FPicture->GetGraphic(), source.FPicture->GetGraphic());
  EXPECT_NE(dest.FTextAlign.get(), source.FTextAlign.get());
  EXPECT_EQ(dest.FInstance, 0);
  EXPECT_EQ(dest.FontBackup, 0);
  EXPECT_EQ(dest.FFontHandle, nullptr);
  EXPECT_EQ(dest.FCurrFontHeight, 0);
  EXPECT_TRUE(RecordedBeeps().empty());

  // Between a text and a plain generator only the common attributes travel.
  TGenerator plain;
  plain.Assign(&source);
  ExpectSameBase(plain, source);
  TTxtGenerator back;
  // Assigned from a plain generator, a text generator keeps its own text defaults: frame 1 and
  // left alignment.
  back.Assign(&plain);
  ExpectSameBase(back, plain);
  EXPECT_EQ(back.FFrameDX, 1);
  EXPECT_EQ(back.FTextAlign->FHorz, haLeft);

  TPen pen;
  // A source that is not a generator, or none at all, raises EConvertError.
  EXPECT_THROW(plain.Assign(&pen), EConvertError);
  EXPECT_THROW(plain.Assign(nullptr), EConvertError);
}

// --- form streaming -------------------------------------------------------------------

// A component owning one generator of each published class, as creators do.
class TGeneratorHost : public TComponent {
  // Holds the three generators as sub-objects the way creators do, so the form text names their
  // properties with dotted paths such as "Plain.ZOrder".
  VX_DECLARE_CLASS(TGeneratorHost)
  friend class TPropertyRegistry<TGeneratorHost>;

public:
  explicit TGeneratorHost(TComponent* AOwner) : TComponent(AOwner) {}
  TGenerator Plain;
  TPtGenerator Point;
  TTxtGenerator Text;

private:
  // Each generator is registered as an object property reached through the host. The registry uses
  // these names as prefixes when writing and reading.
  static void RegisterProperties(TPropertyRegistry<TGeneratorHost>& r) {
    r.Object("Plain", [](TGeneratorHost& h) { return &h.Plain; });
    r.Object("Point", [](TGeneratorHost& h) { return &h.Point; });
    r.Object("Text", [](TGeneratorHost& h) { return &h.Text; });
  }
};
// VX_PUBLISH makes the host findable by class name when form text is read back. The form class is
// not published because readers are handed an instance of it.
VX_DEFINE_CLASS(TGeneratorHost, TComponent)
VX_PUBLISH(TGeneratorHost)

class TGeneratorForm : public TComponent {
  VX_DECLARE_CLASS(TGeneratorForm)
public:
  explicit TGeneratorForm(TComponent* AOwner) : TComponent(AOwner) {}
};
VX_DEFINE_CLASS(TGeneratorForm, TComponent)

bool HasLine(const std::string& text, const std::string& line) {
  // The line must be framed by CRLF on both sides, so a longer line that merely begins with the
  // same text does not match.
  return text.find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST(GeneratorForm, PropertiesRoundTripWithTheirDefaultsLeftOut) {
  TGeneratorForm form(nullptr);
  form.SetName(u"Form1");
  auto* host = new TGeneratorHost(&form);
  host->SetName(u"Creator1");
  FillTextGenerator(host->Text);
  // A field at its default is not written, and here stEllipse is the default.
  host->Text.FShape = stEllipse;  // the default of text generators: not written
  host->Point.FHotspotX = -3;
  host->Point.SetOptions(TGeneratorOptions{goStretchPicture});
  // Stretched, so the point generator's size stays 20 x 20 while the picture keeps 6 x 4.
  host->Point.SetPicture(*PictureOfSize(6, 4));  // stretched: the size stays 20 x 20
  host->Plain.FOptions = TGeneratorOptions{goStretchPicture, goMasterFont};
  host->Plain.FzOrder = -5;

  // Top-level properties are indented four spaces, as the expected lines below show.
  const std::string text = FormToText(&form);
  // Fields without a declared default are always written; defaults are not.
  EXPECT_TRUE(HasLine(text, "    Plain.ZOrder = -5")) << text;
  // Shape is written for the plain generator even at stRectangle, while the text generator's
  // default shape is left out.
  EXPECT_TRUE(HasLine(text, "    Plain.Shape = stRectangle")) << text;
  EXPECT_TRUE(HasLine(text, "    Plain.Options = [goStretchPicture, goMasterFont]")) << text;
  EXPECT_TRUE(HasLine(text, "    Point.Options = [goStretchPicture]")) << text;
  // HotspotY is written even though it is 0.
  EXPECT_TRUE(HasLine(text, "    Point.HotspotY = 0")) << text;
  EXPECT_EQ(text.find("Point.SlaveX"), std::string::npos) << text;
  EXPECT_EQ(text.find("Point.Width"), std::string::npos) << text;
  EXPECT_EQ(text.find("Plain.SlaveX"), std::string::npos) << text;
  EXPECT_EQ(text.find("Text.Shape"), std::string::npos) << text;
  EXPECT_TRUE(HasLine(text, "    Text.TextAlign.Horz = haRight")) << text;
  EXPECT_TRUE(HasLine(text, "    Text.FrameDX = 3")) << text;
  EXPECT_TRUE(HasLine(text, "    Text.WordBreak = 80")) << text;
  EXPECT_NE(text.find("Point.Picture.Data = {"), std::string::npos) << text;
  // Picture data is written only when a graphic is present.
  EXPECT_EQ(text.find("Plain.Picture.Data"), std::string::npos) << text;

  TGeneratorForm copy(nullptr);
  // Reading the text into a fresh form must rebuild the host by class name and restore every
  // published attribute.
  FormFromText(text, &copy);
  auto* read = dynamic_cast<TGeneratorHost*>(copy.FindComponent(u"Creator1"));
  ASSERT_NE(read, nullptr);
  ExpectSamePublished(read->Plain, host->Plain);
  ExpectSamePublished(read->Point, host->Point);
  ExpectSamePublished(read->Text, host->Text);
  ExpectSameText(read->Text, host->Text);
  EXPECT_EQ(read->Point.FWidth, 20);
  EXPECT_EQ(read->Point.FHeight, 20);
  EXPECT_EQ(read->Point.FPicture->GetWidth(), 6);
  // Not published for text generators, and run-time options are never stored.
  EXPECT_EQ(read->Text.FWidth, 0);
  EXPECT_EQ(read->Text.FRTOptions, TRuntimeOptions{});
}

TEST(GeneratorForm, ReadingTextOptionsKeepsWordBreakAndRotationApart) {
  TGeneratorForm form(nullptr);
  // WordBreak is read before Options. goRotation then clears the word break, just as SetTxtOptions
  // does at run time.
  FormFromText(
      "object Form1: TGeneratorForm\r\n"
      "  object Creator1: TGeneratorHost\r\n"
      "    Text.WordBreak = 60\r\n"
      "    Text.Options = [goRotation]\r\n"
      "  end\r\n"
      "end\r\n",
      &form);
  auto* host = dynamic_cast<TGeneratorHost*>(form.FindComponent(u"Creator1"));
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->Text.FOptions.Contains(goRotation));
  EXPECT_EQ(host->Text.FWordBreak, 0);
}

}  // namespace
}  // namespace vx
