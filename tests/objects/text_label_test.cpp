// Text labels: frames fitted around their text by shape and margins, the
// two-point label's placement and its three ways of handling its text when
// resized, degenerate frames, and records that load to identical bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <vector>

#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "text_fixture.h"

namespace vx::testing {
namespace {

using vx::plat::String;
using vx::plat::TMemoryStream;
using Bytes = std::vector<std::uint8_t>;

// Adds a creator for one-point labels and one for two-point labels to the text fixture. The tests
// write generator fields through LabGen before making a label, and the expectations rely on the
// new label following those fields.
class LabelTest : public TextTest {
protected:
  void SetUp() override {
    TextTest::SetUp();
    // Created after TextTest::SetUp, because MakeTextCreator needs the fixture's form and draw
    // box.
    Labels = MakeTextCreator<TvxTextlabs>();
    Labels2 = MakeTextCreator<TvxTextlabs2D>();
  }
  // The static_cast is unchecked, so it is valid only for Labels and Labels2, whose generators the
  // tests use as label generators.
  TCustomTxtLabGenerator& LabGen(TvxCreator* C) { return *static_cast<TCustomTxtLabGenerator*>(C->Generator()); }

  // A label whose text box is exactly Width x Height.
  TTxtLabObj* LabelWithBox(TShapetype Shape, std::int32_t Width, std::int32_t Height, std::int16_t DX, std::int16_t DY) {
    LabGen(Labels).FShape = Shape;
    LabGen(Labels).FFrameDX = DX;
    LabGen(Labels).FFrameDY = DY;
    auto* label = Make<TTxtLabObj>(Labels);
    label->SetText(u"x");
    // The measured extent of "x" is overwritten with the exact size, and SetTextPosition refits
    // the frame to it, so frame sizes follow from the given numbers rather than from font metrics.
    label->TextObj()->SetTextExtent(vx::plat::SIZE{Width, Height});
    label->SetTextPosition();
    return label;
  }

  // A two-point label spanning (X1, Y1)-(X2, Y2) with the text Text.
  TTxtLab2Obj* Span(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, const String& Text) {
    auto* label = Make<TTxtLab2Obj>(Labels2, X1, Y1);
    label->SetPos2(TCoordPnt{X2, Y2});
    label->SetText(Text);
    return label;
  }

  // Drags the second point to P as the mark-and-move tool does, and ends the drag.
  void DragCorner(TTxtLab2Obj* Label, TCoordPnt P) {
    // SizingHandle is shared state that EndMove reads. It is put back to szNone so later calls do
    // not act as if a corner were still being dragged.
    SizingHandle = szX2Y2;
    Label->SetPos2(P);
    Label->EndMove();
    SizingHandle = szNone;
  }

  TvxTextlabs* Labels = nullptr;
  TvxTextlabs2D* Labels2 = nullptr;
};

TEST_F(LabelTest, FramesFitAroundTheTextByShape) {
  struct Case {
    TShapetype Shape;
    std::int32_t TW, TH;
    std::int16_t DX, DY;
    std::int32_t W, H, RelX, RelY;
  };
  // A 50 x 12 rectangle with margins 1 gets 52 x 14 and the text at (1, 1). A 30 x 40 circle gets
  // the diagonal, sqrt(900 + 1600) = 50, with the text centred at ((50-30)/2, (50-40)/2) = (10,
  // 5). A 30 x 40 square with margins 2 gets 40 + 2*2 = 44 per side and the text at ((44-30)/2, 2)
  // = (7, 2).
  const Case cases[] = {
      {stRectangle, 50, 12, 1, 1, 52, 14, 1, 1},
      {stCircle, 30, 40, 0, 0, 50, 50, 10, 5},
      {stSquare, 30, 40, 2, 2, 44, 44, 7, 2},
  };
  for (const Case& c : cases) {
    TTxtLabObj* label = LabelWithBox(c.Shape, c.TW, c.TH, c.DX, c.DY);
    EXPECT_EQ(label->GetWidth(), c.W) << int(c.Shape);
    EXPECT_EQ(label->GetHeight(), c.H) << int(c.Shape);
    EXPECT_EQ(label->TextObj()->GetPosRecord().RelX, c.RelX);
    EXPECT_EQ(label->TextObj()->GetPosRecord().RelY, c.RelY);
  }
  // An ellipse holds the text box's corners inside it.
  TTxtLabObj* e = LabelWithBox(stEllipse, 60, 20, 1, 1);
  // The corner of the half text box plus the margin, (30+1, 10+1), measured from the centre, must
  // satisfy the ellipse equation. The 5% slack allows for rounding of the frame size.
  const double a = e->GetWidth() / 2.0, b = e->GetHeight() / 2.0;
  const double x = 30 + 1, y = 10 + 1;
  EXPECT_LE(x * x / (a * a) + y * y / (b * b), 1.05);
}

TEST_F(LabelTest, TheHotSpotAddsToTheReportedHeight) {
  // With a hot spot of 4, the reported height is the 14 of the fitted rectangle plus 2 * 4.
  LabGen(Labels).FHotspotY = 4;
  TTxtLabObj* label = LabelWithBox(stRectangle, 50, 12, 1, 1);
  EXPECT_EQ(label->GetHeight(), 14 + 8);
}

TEST_F(LabelTest, ALineShapeCannotFrameALabel) {
  LabGen(Labels).FShape = stLine;
  try {
    // The constructor must throw. FAIL is reached only if it returns, and the message is compared
    // word for word.
    TTxtLabObj label(Labels);
    FAIL();
  } catch (const vx::plat::Exception& e) {
    EXPECT_EQ(e.Message(), "stLine is not allowed as shape type");
  }
}

TEST_F(LabelTest, DraggingASideWidensTheFrameByTheDrag) {
  LabGen(Labels).FWordBreak = 20;
  TTxtLabObj* label = LabelWithBox(stRectangle, 80, 20, 1, 1);
  // Each vertical side is dragged 10 units in turn. After each pass the sizing state is cleared
  // and the text reset to 80 x 20, so the second side starts from the same frame.
  for (TSizingHandle handle : {szVLine1, szVLine2}) {
    const std::int32_t before = label->GetWidth();
    const std::int32_t height = label->GetHeight();
    // isSizing together with a side handle makes MovePos resize the frame instead of moving it.
    label->State.Include(isSizing);
    SizingHandle = handle;
    label->MovePos(TCoordPnt{10, 0});
    const std::int32_t wider = before + 10;
    // The expected width is before + 10, lowered by one when it differs by an odd amount from the
    // text width derived from it, sqrt(wider² - height²) rounded.
    const std::int32_t textWidth = static_cast<std::int32_t>(std::nearbyint(std::sqrt(std::fabs(double(wider) * wider - double(height) * height))));
    EXPECT_EQ(label->GetWidth(), (wider - textWidth) % 2 ? wider - 1 : wider);
    label->State.Exclude(isSizing);
    SizingHandle = szNone;
    label->TextObj()->SetTextExtent(vx::plat::SIZE{80, 20});
    label->SetTextPosition();
  }
}

TEST_F(LabelTest, ATwoPointLabelAlignsItsTextInsideTheMargins) {
  LabGen(Labels2).FShape = stRectangle;
  LabGen(Labels2).GetTextAlign()->FHorz = haRight;
  LabGen(Labels2).GetTextAlign()->FVert = vaBottom;
  // Right and bottom alignment push the text to the far corner. The frame keeps the spanned 300 x
  // 120, and the text ends one unit inside its right and bottom edges.
  TTxtLab2Obj* label = Span(0, 0, 300, 120, u"Room");
  TTextWbrkObj& text = *label->TextObj();
  EXPECT_EQ(label->GetWidth(), 300);
  EXPECT_EQ(label->GetHeight(), 120);
  EXPECT_EQ(text.GetMinX() + text.GetWidth(), 300 - 1);
  EXPECT_EQ(text.GetMinY() + text.GetHeight(), 120 - 1);
}

TEST_F(LabelTest, ASquareFrameGrowsToTheTextAndStaysSquare) {
  LabGen(Labels2).FShape = stSquare;
  TTxtLab2Obj* label = Span(0, 0, 40, 10, u"x");
  label->TextObj()->SetTextExtent(vx::plat::SIZE{18, 28});
  label->Pos2Record().x = 40;  // the frame was 40 x 10 before the text got its size
  label->Pos2Record().y = 10;
  // The text grew to 18 x 28, so the frame grows to the larger side plus 2 in both directions: 28
  // + 2 = 30.
  label->SetTextPosition();
  EXPECT_EQ(label->GetWidth(), 30);
  EXPECT_EQ(label->GetHeight(), 30);
}

TEST_F(LabelTest, EachTextHandlingAfterAResize) {
  LabGen(Labels2).FShape = stRectangle;
  LabGen(Labels2).FWordBreak = 40;
  struct Case {
    TTextHandling Handling;
    bool TextNarrowed;
  };
  // Only thAdjustWordbrk re-wraps the text to the narrower frame, giving a narrower text of more
  // than one line. Outline adjusting and clipping keep the text's width and its single line.
  for (const Case c : {Case{thAdjustWordbrk, true}, Case{thAdjustOutline, false}, Case{thClipping, false}}) {
    LabGen(Labels2).FTextHandling = c.Handling;
    TTxtLab2Obj* label = Span(0, 0, 600, 200, u"a label with a few words");
    const std::int32_t textWidth = label->TextObj()->GetWidth();
    // Dragging the corner to half the text's width makes the frame narrower than the text, which
    // forces each handling to act.
    DragCorner(label, TCoordPnt{textWidth / 2, 200});
    TTextWbrkObj& text = *label->TextObj();
    // The frame always holds the text and its margins at the end of the drag.
    EXPECT_GE(label->GetWidth(), text.GetWidth() + 2) << int(c.Handling);
    EXPECT_GE(label->GetHeight(), text.GetHeight() + 2) << int(c.Handling);
    EXPECT_EQ(text.GetWidth() < textWidth, c.TextNarrowed) << int(c.Handling);
    EXPECT_EQ(text.GetLineCount() > 1, c.TextNarrowed) << int(c.Handling);
  }
}

TEST_F(LabelTest, DegenerateFramesPlaceTheTextWithoutWildPositions) {
  for (TShapetype shape : {stEllipse, stCircle, stRoundRect, stRectangle}) {
    LabGen(Labels2).FShape = shape;
    // For each shape, a frame of zero size, one of zero width and one of zero height are spanned
    // at (100, 100). The text must fit in the frame and stay within 1000 units of that point.
    for (const TCoordPnt corner : {TCoordPnt{0, 0}, TCoordPnt{0, 80}, TCoordPnt{80, 0}}) {
      TTxtLab2Obj* label = Span(100, 100, 100 + corner.x, 100 + corner.y, u"Hi");
      TTextWbrkObj& text = *label->TextObj();
      EXPECT_GE(label->GetWidth(), text.GetWidth()) << int(shape);
      EXPECT_GE(label->GetHeight(), text.GetHeight()) << int(shape);
      EXPECT_LT(std::abs(text.GetMinX() - 100), 1000) << int(shape);
      EXPECT_LT(std::abs(text.GetMinY() - 100), 1000) << int(shape);
      SizingHandle = szX2Y2;
      label->EndMove();  // the chord of a frame without height
      SizingHandle = szNone;
      // Ending the corner drag must not send the second point far away either.
      EXPECT_LT(std::abs(label->GetX2() - 100), 10000) << int(shape);
    }
  }
}

TEST_F(LabelTest, BothLabelClassesSaveAndLoadToIdenticalBytes) {
  LabGen(Labels).FWordBreak = 6;
  TTxtLabObj* one = Make<TTxtLabObj>(Labels, 30, 40);
  one->SetText(u"first label text");
  TTxtLab2Obj* two = Span(5, 6, 300, 200, u"second label");
  // Each label is saved, loaded into a fresh object of the same class, and saved again. The second
  // save must equal the first byte for byte.
  for (TvxObject* original : std::initializer_list<TvxObject*>{one, two}) {
    TMemoryStream s;
    original->Persist(&s, pstSave);
    const Bytes first = s.Bytes();
    // Only the first label has the first label's text, so this comparison picks the class of the
    // copy.
    TvxObject* copy = original->GetText() == one->GetText() ? static_cast<TvxObject*>(new TTxtLabObj(Labels))
                                                             : new TTxtLab2Obj(Labels2);
    Objects.emplace_back(copy);
    // Position 2 skips the two-byte creator number at the start of the record, which the store
    // reads before the object's own Persist.
    s.SetPosition(2);
    copy->Persist(&s, pstLoad);
    TMemoryStream again;
    copy->Persist(&again, pstSave);
    EXPECT_EQ(again.Bytes(), first);
    EXPECT_EQ(copy->GetText(), original->GetText());
    EXPECT_EQ(copy->GetWidth(), original->GetWidth());
    EXPECT_EQ(copy->GetHeight(), original->GetHeight());
  }
}

TEST_F(LabelTest, ALabelDrawsItsFrameAndItsText) {
  LabGen(Labels).FShape = stRectangle;
  LabGen(Labels).GetPen()->SetColor(vx::plat::clRed);
  TTxtLabObj* label = Make<TTxtLabObj>(Labels, 50, 50);
  label->SetText(u"Kitchen");
  // Paint moves the window origin so the label's minimum corner lands on pixel (50, 50), where the
  // red frame starts.
  Paint(label);
  EXPECT_EQ(View->Pixel(50, 50), vx::plat::clRed);  // the frame's corner
  const vx::plat::TRect ink = InkBounds();
  // The frame is the widest thing drawn, so the inked width equals the label width.
  EXPECT_EQ(ink.Right - ink.Left, label->GetWidth());
  // Non-white pixels strictly inside the frame come from the text. More than 20 of them shows the
  // text was drawn.
  int black = 0;
  for (int y = 51; y < 50 + label->GetHeight() - 1; ++y)
    for (int x = 51; x < 50 + label->GetWidth() - 1; ++x) black += View->Pixel(x, y) != vx::plat::clWhite;
  EXPECT_GT(black, 20);
}

}  // namespace
}  // namespace vx::testing
