/*
 * Registers the select tool class and makes it the default tool, shown with the arrow cursor.
 */
#include "examples/vexdraw/select_tool.h"

namespace vx::vexdraw {

VX_DEFINE_CLASS(TSelectTool, TSaveTool)

TSelectTool::TSelectTool(vx::plat::TComponent* AOwner) : TSaveTool(AOwner) {
  SetOptions(TToolOptions{toDefaultTool});
  SetCursor(vx::plat::crArrow);
}

}  // namespace vx::vexdraw
