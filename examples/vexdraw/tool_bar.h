// The editor's tool bar: a row of speed buttons above the draw box, one per
// tool, all in one group so that exactly one is down - the button of the
// active tool. Each button shows a small picture of what its tool makes
// beside its caption, and is as wide as these need, so that every tool fits
// the window's width. The tools bind themselves to the buttons (a tool's
// Button), so a click on a button activates its tool.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/controls/buttons.h"
#include "platform/controls/custom_control.h"

namespace vx::plat {
class TBitmap;
}

namespace vx::vexdraw {

// The tools of the editor, in tool bar order.
enum class TEditorTool : std::uint8_t {
  Select,     // the default tool: marks, moves, sizes and turns objects
  Rectangle,  // a room at the clicked point
  Ellipse,    // a table
  RoundRect,  // a desk
  Picture,    // a plant (the bundled picture)
  Line,       // a wall from the pressed to the released point, or by two clicks
  Zoom,       // zooms to a frame drawn by two clicks (or press, drag, release)
  Frame,      // marks every object a frame finds
  Connector,  // a connector between two tables (new tables on empty space)
  Text,       // a text of several lines at the clicked point, asked for in the input box
  Label,      // a framed one-line label at the clicked point, asked for likewise
  Label2,     // a label framed between the pressed and the released point, likewise
};
inline constexpr std::size_t kEditorToolCount = 12;

// The tool's name as a script writes it ("select", "rectangle", "ellipse",
// "roundrect", "picture", "line", "zoom", "frame", "connector", "text",
// "label", "label2") and back (exact, lower case; none for an unknown name).
std::string_view ToolName(TEditorTool Tool);
std::optional<TEditorTool> ToolFromName(std::string_view Name);
// The caption of the tool's button.
const char16_t* ToolCaption(TEditorTool Tool);

// A speed button of the tool bar: its tool's little picture, then the caption.
class TToolGlyphButton : public vx::plat::TSpeedButton {
  VX_DECLARE_CLASS(TToolGlyphButton)
public:
  explicit TToolGlyphButton(vx::plat::TComponent* AOwner);
  ~TToolGlyphButton() override;

  TEditorTool Tool() const { return FTool; }
  // Which tool the button stands for (its caption and picture). The picture
  // tool's button shows a copy of Picture (none when nullptr).
  void SetTool(TEditorTool Tool, const vx::plat::TBitmap* Picture);

protected:
  void Paint() override;

private:
  // The tool's picture in the 16 x 16 square at (X, Y).
  void PaintGlyph(int X, int Y);

  TEditorTool FTool = TEditorTool::Select;
  std::unique_ptr<vx::plat::TBitmap> FPicture;
};

// The bar: aligned to the top of its parent, its buttons in a row.
class TEditorToolBar : public vx::plat::TCustomControl {
  VX_DECLARE_CLASS(TEditorToolBar)
public:
  static constexpr int kHeight = 32;
  static constexpr int kButtonHeight = 26;
  // A button's width besides its caption: the margins and the picture.
  static constexpr int kButtonFrameWidth = 31;
  // The buttons' group.
  static constexpr std::int32_t kGroupIndex = 1;

  explicit TEditorToolBar(vx::plat::TComponent* AOwner);

  // Makes the button of Tool (owned by the bar's owner, so that it loads
  // with the form), right of the buttons made before, as wide as its
  // caption needs.
  TToolGlyphButton* AddButton(TEditorTool Tool, const vx::plat::TBitmap* Picture);
  // The button of Tool; nullptr before AddButton.
  TToolGlyphButton* Button(TEditorTool Tool) const { return FButtons[static_cast<std::size_t>(Tool)]; }

protected:
  // The button face colour with a dividing line at the bottom.
  void Paint() override;

private:
  std::array<TToolGlyphButton*, kEditorToolCount> FButtons{};
  int FNextLeft = 4;
};

}  // namespace vx::vexdraw
