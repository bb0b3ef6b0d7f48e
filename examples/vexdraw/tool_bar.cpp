/*
 * Builds the editor's tool bar. One table maps each tool to its script name, caption and button
 * component name, and every lookup indexes that table by the tool's enum value. AddButton creates
 * one glyph button per call, sizes it to its measured caption plus a fixed frame, places it right
 * of the buttons made before and records it by tool. Buttons therefore appear in the order they
 * are added. Each button paints its own face, a hand-drawn picture of its tool and its caption,
 * shifting them a pixel when sunk. The bar paints only its background and a dividing line.
 */
#include "examples/vexdraw/tool_bar.h"

#include <utility>

#include "platform/controls/ui_paint.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"

namespace vx::vexdraw {

using vx::plat::TRect;

VX_DEFINE_CLASS(TToolGlyphButton, TSpeedButton)
VX_DEFINE_CLASS(TEditorToolBar, TCustomControl)

namespace {

struct TToolText {
  TEditorTool Tool;
  std::string_view Name;
  const char16_t* Caption;
  const char16_t* ButtonName;  // the component name of its button
};

// ToolName, ToolCaption and AddButton index this table by the tool's enum value, so each row must
// sit at its Tool's position: the rows follow the enum's order.
constexpr std::array<TToolText, kEditorToolCount> kToolTexts{{
    {TEditorTool::Select, "select", u"Select", u"SelectButton"},
    {TEditorTool::Rectangle, "rectangle", u"Rectangle", u"RectangleButton"},
    {TEditorTool::Ellipse, "ellipse", u"Ellipse", u"EllipseButton"},
    {TEditorTool::RoundRect, "roundrect", u"Round rect", u"RoundRectButton"},
    {TEditorTool::Picture, "picture", u"Picture", u"PictureButton"},
    {TEditorTool::Line, "line", u"Line", u"LineButton"},
    {TEditorTool::Zoom, "zoom", u"Zoom", u"ZoomButton"},
    {TEditorTool::Frame, "frame", u"Frame", u"FrameButton"},
    {TEditorTool::Connector, "connector", u"Connector", u"ConnectorButton"},
    {TEditorTool::Text, "text", u"Text", u"TextButton"},
    {TEditorTool::Label, "label", u"Label", u"LabelButton"},
    {TEditorTool::Label2, "label2", u"Two-point label", u"Label2Button"},
}};

// The picture's side: every PaintGlyph case draws within a square of this size.
constexpr int kGlyphSize = 16;
// The picture's distance from the button's left edge, and the caption's from the picture.
constexpr int kGlyphLeft = 5;
constexpr int kCaptionGap = 4;
// The frame width of 31 covers the left margin of 5, the 16-pixel picture and the gap of 4, which
// is 25 in all, leaving 6 pixels right of the caption.
static_assert(TEditorToolBar::kButtonFrameWidth > kGlyphLeft + kGlyphSize + kCaptionGap,
              "room for the caption's right margin");

// The caption's width in the button's font, measured as it is drawn.
int CaptionWidth(const vx::plat::TFont& Font, const vx::plat::String& Caption) {
  // A 1 x 1 bitmap gives a canvas that takes a copy of the button's font, so the caption can be
  // measured without drawing on the button.
  vx::plat::TBitmap scratch;
  scratch.SetWidth(1);
  scratch.SetHeight(1);
  scratch.GetCanvas().GetFont().Assign(&Font);
  return scratch.GetCanvas().TextWidth(Caption);
}

}  // namespace

// There is no range check, so Tool must be one of the enum's values, each of which has a row.
std::string_view ToolName(TEditorTool Tool) { return kToolTexts[static_cast<std::size_t>(Tool)].Name; }

// A linear search with an exact comparison, so "Select" or " select" gives none.
std::optional<TEditorTool> ToolFromName(std::string_view Name) {
  for (const TToolText& t : kToolTexts)
    if (t.Name == Name) return t.Tool;
  return std::nullopt;
}

const char16_t* ToolCaption(TEditorTool Tool) { return kToolTexts[static_cast<std::size_t>(Tool)].Caption; }

// --- TToolGlyphButton -------------------------------------------------------------------

TToolGlyphButton::TToolGlyphButton(vx::plat::TComponent* AOwner) : TSpeedButton(AOwner) {}

TToolGlyphButton::~TToolGlyphButton() = default;

// The button keeps its own bitmap, assigned from Picture, in place of any earlier one. With
// nullptr it keeps none, and the Picture case then draws nothing.
void TToolGlyphButton::SetTool(TEditorTool Tool, const vx::plat::TBitmap* Picture) {
  FTool = Tool;
  FPicture.reset();
  if (Picture) {
    FPicture = std::make_unique<vx::plat::TBitmap>();
    FPicture->Assign(Picture);
  }
  // The tool's caption becomes both the button's text and its hint.
  SetCaption(ToolCaption(Tool));
  SetHint(ToolCaption(Tool));
  Invalidate();
}

void TToolGlyphButton::Paint() {
  namespace ui = vx::plat::ui;
  const vx::plat::HDC dc = Canvas().GetHandle();
  const TRect r = ClientRect();
  // Sunk while the mouse holds the button down and while it is the group's down button.
  const bool sunk = Pressed() || Down();
  // The same face as a plain speed button, so the bar reads as one group.
  ui::FillSolid(dc, r, sunk && !Pressed() ? vx::plat::cl3DLight : Color());
  // A sunk button gets a lowered edge, and a raised edge is drawn only when the button is not
  // flat, so a flat button at rest has no edge.
  if (sunk)
    ui::ButtonEdge(dc, r, ui::bvLowered);
  else if (!Flat())
    ui::ButtonEdge(dc, r, ui::bvRaised);
  // When sunk, the picture and caption move one pixel right and down, so they look pressed in.
  const int shift = sunk ? 1 : 0;
  const int glyphLeft = kGlyphLeft + shift;
  // The picture is centred vertically: on a 26-pixel-high button it sits (26 - 16) / 2 = 5 pixels
  // from the top, or 6 when sunk.
  PaintGlyph(glyphLeft, (r.Height() - kGlyphSize) / 2 + shift);
  // The caption starts after the picture and the gap, at 5 + 16 + 4 = 25 pixels in (26 when sunk),
  // with 2 pixels kept free at the top, bottom and right.
  const TRect text{glyphLeft + kGlyphSize + kCaptionGap, r.Top + 2 + shift, r.Right - 2 + shift,
                   r.Bottom - 2 + shift};
  // The caption is gray when the button is disabled, and drawn on one line, left-aligned and
  // vertically centred.
  ui::DrawCaption(dc, Caption(), text, Font(), Enabled() ? vx::plat::clBtnText : vx::plat::clGrayText,
                  vx::plat::DT_LEFT | vx::plat::DT_VCENTER | vx::plat::DT_SINGLELINE);
}

// Pen and brush are set first, one-pixel black and solid white, so that no earlier state of the
// canvas leaks into a picture.
void TToolGlyphButton::PaintGlyph(int X, int Y) {
  vx::plat::TCanvas& c = Canvas();
  c.GetPen().SetColor(vx::plat::clBlack);
  c.GetPen().SetStyle(vx::plat::psSolid);
  c.GetPen().SetWidth(1);
  c.GetBrush().SetStyle(vx::plat::bsSolid);
  c.GetBrush().SetColor(vx::plat::clWhite);
  // Zoom, Frame and Label2 change the pen or brush inside their case; the setup above resets them
  // on the next call.
  switch (FTool) {
    case TEditorTool::Select: {
      // An arrow pointing up-left.
      const vx::plat::TPoint arrow[] = {{X + 3, Y + 1},  {X + 3, Y + 13}, {X + 6, Y + 10},
                                        {X + 9, Y + 15}, {X + 11, Y + 14}, {X + 8, Y + 9}, {X + 12, Y + 9}};
      c.Polygon(arrow);
      break;
    }
    case TEditorTool::Rectangle: c.Rectangle(X + 1, Y + 3, X + 15, Y + 13); break;
    case TEditorTool::Ellipse: c.Ellipse(X + 1, Y + 3, X + 15, Y + 13); break;
    case TEditorTool::RoundRect: c.RoundRect(X + 1, Y + 3, X + 15, Y + 13, 6, 6); break;
    case TEditorTool::Picture:
      // The picture is stretched over the whole square; without a picture nothing is drawn.
      if (FPicture) c.StretchDraw(TRect{X, Y, X + kGlyphSize, Y + kGlyphSize}, FPicture.get());
      break;
    case TEditorTool::Line:
      c.MoveTo(X + 1, Y + 14);
      c.LineTo(X + 15, Y + 2);
      break;
    case TEditorTool::Zoom:
      // A magnifying glass.
      c.Ellipse(X + 1, Y + 1, X + 11, Y + 11);
      // The handle is drawn with a 2-pixel pen, from the lens's lower right outward.
      c.GetPen().SetWidth(2);
      c.MoveTo(X + 10, Y + 10);
      c.LineTo(X + 15, Y + 15);
      break;
    case TEditorTool::Frame:
      c.GetPen().SetStyle(vx::plat::psDot);
      // The clear brush leaves the dotted rectangle unfilled.
      c.GetBrush().SetStyle(vx::plat::bsClear);
      c.Rectangle(X + 1, Y + 2, X + 15, Y + 14);
      break;
    case TEditorTool::Connector:
      // Two tables and the line between them.
      c.MoveTo(X + 4, Y + 12);
      c.LineTo(X + 12, Y + 4);
      c.Ellipse(X + 1, Y + 9, X + 7, Y + 15);
      c.Ellipse(X + 9, Y + 1, X + 15, Y + 7);
      break;
    case TEditorTool::Text:
      // A capital A with a text cursor beside it.
      c.MoveTo(X + 1, Y + 14);
      c.LineTo(X + 6, Y + 2);
      c.LineTo(X + 11, Y + 14);
      c.MoveTo(X + 3, Y + 10);
      c.LineTo(X + 10, Y + 10);
      c.MoveTo(X + 14, Y + 2);
      c.LineTo(X + 14, Y + 15);
      break;
    case TEditorTool::Label:
      // An oval frame around a line of text.
      c.Ellipse(X + 1, Y + 3, X + 15, Y + 13);
      c.MoveTo(X + 5, Y + 8);
      c.LineTo(X + 11, Y + 8);
      break;
    case TEditorTool::Label2:
      // A frame spanned between two points, a line of text inside.
      c.Rectangle(X + 1, Y + 3, X + 15, Y + 13);
      c.MoveTo(X + 4, Y + 8);
      c.LineTo(X + 12, Y + 8);
      // With a black brush, FillRect marks the frame's two corner points with 3 x 3 squares.
      c.GetBrush().SetColor(vx::plat::clBlack);
      c.FillRect(TRect{X, Y + 2, X + 3, Y + 5});
      c.FillRect(TRect{X + 13, Y + 11, X + 16, Y + 14});
      break;
  }
}

// --- TEditorToolBar ---------------------------------------------------------------------

TEditorToolBar::TEditorToolBar(vx::plat::TComponent* AOwner) : TCustomControl(AOwner) {
  // Aligned to its parent's top at the fixed 32-pixel height, which the buttons are centred in.
  SetAlign(vx::plat::alTop);
  SetHeight(kHeight);
  SetColor(vx::plat::clBtnFace);
}

TToolGlyphButton* TEditorToolBar::AddButton(TEditorTool Tool, const vx::plat::TBitmap* Picture) {
  // Owned by the bar's owner rather than the bar; the bar is only its parent, which places it on
  // the bar.
  auto* button = new TToolGlyphButton(Owner());
  button->SetName(kToolTexts[static_cast<std::size_t>(Tool)].ButtonName);
  button->SetParent(this);
  // The width is measured in the button's own font: a caption 40 pixels wide gives a button 31 +
  // 40 = 71 wide.
  const int width = kButtonFrameWidth + CaptionWidth(button->Font(), ToolCaption(Tool));
  // Centred vertically: (32 - 26) / 2 = 3 pixels from the top.
  button->SetBounds(FNextLeft, (kHeight - kButtonHeight) / 2, width, kButtonHeight);
  // All buttons share one group index, so pressing one releases the button that was down.
  button->SetGroupIndex(kGroupIndex);
  button->SetTool(Tool, Picture);
  // The next button starts 2 pixels to the right; the first starts at FNextLeft's initial 4.
  // Adding a tool twice makes a second button, and the record then points at the later one.
  FNextLeft += width + 2;
  FButtons[static_cast<std::size_t>(Tool)] = button;
  return button;
}

void TEditorToolBar::Paint() {
  namespace ui = vx::plat::ui;
  const vx::plat::HDC dc = Canvas().GetHandle();
  const TRect r = ClientRect();
  // Everything but the bottom row gets the control's colour, then a one-pixel shadow line divides
  // the bar from what lies below.
  ui::FillSolid(dc, TRect{r.Left, r.Top, r.Right, r.Bottom - 1}, Color());
  ui::FillSolid(dc, TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, vx::plat::clBtnShadow);
}

}  // namespace vx::vexdraw
