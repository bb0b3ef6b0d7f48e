// TSelectTool: the editor's default tool. It stands where the tool that
// marks and moves objects will be: it is active when the editor starts and
// whenever another tool ends (a right click), and it leaves the drawing
// alone, so clicking with it changes nothing.
#pragma once

#include "tools/mousetool.h"

namespace vx::vexdraw {

class TSelectTool : public TSaveTool {
  VX_DECLARE_CLASS(TSelectTool)
public:
  // A default tool (toDefaultTool) with the arrow cursor.
  explicit TSelectTool(vx::plat::TComponent* AOwner);
};

}  // namespace vx::vexdraw
