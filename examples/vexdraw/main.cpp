// vexdraw: the demo program. It opens the editor window (a tool bar over a
// draw box with a small floor plan drawn in code; its tools click shapes,
// pictures and lines into the drawing, the keyboard scrolls and zooms) or,
// on the headless host, draws it, replays a script of mouse and key steps
// and can save it as a picture.
//
//   vexdraw                               the editor in a window (headless without a display)
//   vexdraw --headless --screenshot OUT.png   the editor window saved as PNG
//   vexdraw --headless --script FILE --screenshot OUT.png   ... after replaying FILE
//   vexdraw --help
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "examples/vexdraw/command_line.h"
#include "examples/vexdraw/editor_app.h"

int main(int argc, char** argv) {
  using namespace vx::vexdraw;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string error;
  const auto options = ParseCommandLine(args, error);
  if (!options) {
    std::fprintf(stderr, "vexdraw: %s\nTry 'vexdraw --help' for the options.\n", error.c_str());
    return 2;
  }
  if (options->Help) {
    std::printf("%s", Usage().c_str());
    return 0;
  }
  try {
    return RunEditor(*options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexdraw: %s\n", e.what());
    return 1;
  }
}
