/*
 * Turns the argument list into a TCommandLine record and builds the usage text, with both driven
 * by one static table of options. ParseCommandLine looks up each argument in that table, splits a
 * '--name=value' form, and takes the following argument as the value when that argument is not
 * itself an option. It then calls the row's Apply to fill the record. Usage walks the same rows to
 * print their names and help. A bare argument names the drawing to open, and parsing stops at the
 * first mistake with Error set.
 */
#include "examples/vexdraw/command_line.h"

#include <algorithm>
#include <array>
#include <functional>

#include "examples/vexdraw/script.h"

namespace vx::vexdraw {

namespace {

// One row of the option table. Apply writes the parsed value into the record; for options that
// take no value, that value is an empty view.
struct TOption {
  std::string_view Long;
  std::string_view Short;  // empty: none
  bool TakesValue;
  std::string_view Help;
  std::function<void(TCommandLine&, std::string_view Value)> Apply;
};

// Built on the first call and shared by FindOption and Usage; the help lists the options in row
// order.
const std::array<TOption, 5>& Options() {
  static const std::array<TOption, 5> options{{
      {"--help", "-h", false, "print this help and exit",
       [](TCommandLine& c, std::string_view) { c.Help = true; }},
      {"--headless", "", false, "draw on the headless host; never open a window",
       [](TCommandLine& c, std::string_view) { c.Headless = true; }},
      {"--screenshot", "", true, "save the window as a PNG file and exit (headless)",
       [](TCommandLine& c, std::string_view v) {
         // --screenshot and --script also set Headless, so either one alone runs without a window.
         c.Screenshot = std::string(v);
         c.Headless = true;
       }},
      {"--script", "", true, "replay the mouse and key steps in FILE first (headless)",
       [](TCommandLine& c, std::string_view v) {
         c.Script = std::string(v);
         c.Headless = true;
       }},
      {"--open", "", true, "open the drawing FILE at the start (also: FILE alone)",
       [](TCommandLine& c, std::string_view v) { c.Open = std::string(v); }},
  }};
  return options;
}

// Skipping an empty Short matters: otherwise an empty argument would match --headless, whose short
// name is empty.
const TOption* FindOption(std::string_view Name) {
  for (const TOption& o : Options())
    if (Name == o.Long || (!o.Short.empty() && Name == o.Short)) return &o;
  return nullptr;
}

}  // namespace

std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string_view>& Args, std::string& Error) {
  TCommandLine result;
  for (std::size_t i = 0; i < Args.size(); ++i) {
    std::string_view arg = Args[i];
    std::optional<std::string_view> inlineValue;
    // Only a '--' argument is split, at its first '=': '--open=a=b.vxd' gives the name '--open'
    // and the value 'a=b.vxd'. A short form like '-h=x' stays whole and is reported as unknown.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const TOption* option = FindOption(arg);
    // An argument that is no option and does not start with '-' is the drawing's file name; a
    // second one is an error.
    if (!option && !arg.empty() && arg.front() != '-') {
      if (!result.Open.empty()) {
        Error = "only one drawing can be opened ('" + result.Open + "' and '" + std::string(arg) + "')";
        return std::nullopt;
      }
      result.Open = std::string(arg);
      continue;
    }
    if (!option) {
      Error = "unknown argument '" + std::string(Args[i]) + "'";
      return std::nullopt;
    }
    std::string_view value;
    // The next argument is taken only when it is no option, so '--open --help' reports a missing
    // file name rather than opening a file called '--help'.
    if (option->TakesValue) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < Args.size() && !FindOption(Args[i + 1])) {
        value = Args[++i];  // an option's name is never taken for a file name
      }
      // An empty value, as from '--script=' or a missing next argument, is rejected.
      if (value.empty()) {
        Error = std::string(option->Long) + " needs a file name";
        return std::nullopt;
      }
      // --open after a bare file name, or a second --open, is refused; a bare name after --open is
      // caught by the check above.
      if (option->Long == "--open" && !result.Open.empty()) {
        Error = "only one drawing can be opened ('" + result.Open + "' and '" + std::string(value) + "')";
        return std::nullopt;
      }
    } else if (inlineValue) {
      Error = std::string(option->Long) + " takes no value";
      return std::nullopt;
    }
    option->Apply(result, value);
  }
  return result;
}

std::string Usage() {
  std::string text =
      "usage: vexdraw [--headless] [--open FILE | FILE] [--script FILE] [--screenshot OUT.png] [--help]\n"
      "\n"
      "Opens the demo editor: a floor plan drawn in code (or the drawing FILE),\n"
      "in a real window when a display is available, else on the headless host\n"
      "(then it exits).\n"
      "The tool bar's tools (select, rectangle, ellipse, round rect, picture,\n"
      "line, ...) click shapes and lines into the drawing; a right click ends a\n"
      "tool. Text, Label and Two-point label ask for their text first; a double\n"
      "click on a text with Select edits it.\n"
      "\n";
  for (const TOption& o : Options()) {
    std::string name(o.Long);
    if (!o.Short.empty()) name += ", " + std::string(o.Short);
    if (o.TakesValue) name += " FILE";
    // Pads the name column to 22 characters, or to two spaces past a longer name. For example,
    // '--screenshot FILE' (17 characters) is padded to 22.
    name.resize(std::max<std::size_t>(name.size() + 2, 22), ' ');
    text += "  " + name + std::string(o.Help) + "\n";
  }
  text +=
      "\n"
      "Keys: arrows scroll, + and - zoom, 0 fits the drawing, Home shows its\n"
      "origin, G shows or hides the grid, Del deletes the marked objects, Esc\n"
      "unmarks them, Ctrl+Z undoes, Ctrl+Y redoes, Ctrl+N starts a new drawing,\n"
      "Ctrl+O opens one, Ctrl+S saves it (Ctrl+Shift+S under another name),\n"
      "Ctrl+Q quits. The wheel scrolls (with Shift sideways; with Ctrl it zooms\n"
      "about the mouse). Drawings are files ending in .vxd.\n"
      "\n";
  text += ScriptHelp();
  text +=
      "Example: vexdraw --headless --script steps.txt --screenshot out.png\n"
      "         vexdraw --headless --open plan.vxd --screenshot out.png\n"
      "A wrong script line is reported with its number; nothing is saved then.\n";
  return text;
}

}  // namespace vx::vexdraw
