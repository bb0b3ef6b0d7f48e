// The command line of vexdraw. Options are read into one record first and
// acted on afterwards, so that a new option is one table row and one field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::vexdraw {

struct TCommandLine {
  bool Help = false;      // --help, -h: print the usage and exit
  bool Headless = false;  // --headless: draw on the headless host, never open a window
  std::string Screenshot; // --screenshot FILE: save the window as PNG and exit (implies --headless)
  std::string Script;     // --script FILE: replay its mouse and key steps first (implies --headless)
  std::string Open;       // --open FILE, or FILE alone: the drawing to open at the start
};

// Reads the arguments after the program's name. A value may follow its
// option as the next argument or after '=' (--screenshot=out.png). An
// argument that is no option names the drawing to open (at most one). On a
// mistake the result is empty and Error says what was wrong.
std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string_view>& Args, std::string& Error);

// The usage text printed by --help and after a mistake.
std::string Usage();

}  // namespace vx::vexdraw
