/*
 * Reads the editor's test scripts. Text is split into lines, and each non-blank, non-comment line
 * is split into words. The first word, with optional shift/ctrl/alt prefixes, picks an entry of a
 * fixed syntax table, and that entry's reader fills a TScriptStep. Readers throw std::string
 * messages; ParseScript catches them line by line, so every bad line is reported. It then checks
 * that typed text is followed by enter or escape, sorts the new errors by line, and returns the
 * steps only when no error was added. Key names, tool and command lists and the help text come
 * from the same tables.
 */
#include "examples/vexdraw/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <functional>

#include "platform/core/unicode.h"

namespace vx::vexdraw {

using vx::plat::TShiftState;

namespace {

// Points further out than this cannot be on any window; a wait longer than
// a minute is a mistake, not a pause.
constexpr int kMaxCoordinate = 100000;
constexpr int kMaxWait = 60000;
// More notches than a hand turns at once is a typing mistake.
constexpr int kMaxNotches = 100;
// A script is a page of text; a larger file is the wrong file.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Script text quoted in a message, with control bytes (a NUL among them)
// written out as \xNN so that the whole message reaches the terminal.
std::string Printable(std::string_view S) {
  // Bytes from 0x20 up, except 0x7F, pass as they are, so UTF-8 text survives; any other byte
  // becomes four characters, high nibble then low nibble: a tab (0x09) is written \x09.
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : S) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Only ASCII A-Z are folded and the length never changes, so offsets into the result also fit the
// original word (SplitModifiers relies on that).
std::string Lower(std::string_view S) {
  std::string out(S);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// '\r' counts as blank so that lines of a file with CRLF endings lose it in Trim; '\n' is not
// needed here because ParseScript splits on it first.
bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r'; }

std::string_view Trim(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

// Runs of blanks separate words and blanks at either end give no empty word: "  move  10 20 "
// gives move, 10, 20; an empty or all-blank string gives no words.
std::vector<std::string_view> SplitWords(std::string_view S) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && IsBlank(S[i])) ++i;
    const std::size_t start = i;
    while (i < S.size() && !IsBlank(S[i])) ++i;
    if (i > start) words.push_back(S.substr(start, i - start));
  }
  return words;
}

// A line being read; a method that finds a mistake throws it as a string.
struct TLineReader {
  // Words[0] is the step's keyword with its modifiers; argument words follow from index 1.
  std::vector<std::string_view> Words;  // the step's own word first

  // Index must lie inside Words, which ReadStep ensures by checking the word count first. A
  // leading '+' is removed because from_chars rejects it, but a lone "+" is kept so that it fails.
  // Trailing characters ("12px") leave end short of the word and count as not a number. An
  // overflow gets the range message: "+40" in -100000..100000 gives 40, "200000" is out of range.
  int Integer(std::size_t Index, int Min, int Max) const {
    const std::string_view word = Words[Index];
    std::string_view digits = word;
    if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::invalid_argument || end != digits.data() + digits.size())
      throw "'" + std::string(word) + "' is not a whole number";
    if (ec == std::errc::result_out_of_range || value < Min || value > Max)
      throw "'" + std::string(word) + "' is out of range (" + std::to_string(Min) + " to " + std::to_string(Max) + ")";
    return value;
  }
  // X comes from word Index and Y from Index + 1; a braced list is evaluated left to right, so a
  // bad X is reported before Y is looked at.
  vx::plat::TPoint Point(std::size_t Index) const {
    return vx::plat::TPoint{Integer(Index, -kMaxCoordinate, kMaxCoordinate),
                            Integer(Index + 1, -kMaxCoordinate, kMaxCoordinate)};
  }
};

// A name with modifiers before it: "ctrl+shift+click" is ctrl and shift,
// then "click". Error says what is wrong with the modifiers (empty: nothing).
struct TModifiedName {
  TShiftState Shift;
  std::string Name;  // lower case
  std::string Error;
};

// Each part before a '+' that is not the word's last character is a modifier. "Ctrl+Shift+Click"
// gives ctrl, shift and "click". "ctrl++" gives ctrl and the name "+", and "+" alone is just the
// name "+". A leading "+click" has an empty part, which is an unknown modifier.
TModifiedName SplitModifiers(std::string_view Word) {
  const std::pair<std::string_view, vx::plat::TShiftStateItem> modifiers[] = {
      {"shift", vx::plat::ssShift}, {"ctrl", vx::plat::ssCtrl}, {"alt", vx::plat::ssAlt}};
  const std::string word = Lower(Word);
  TModifiedName out;
  std::size_t start = 0;
  // A '+' at the very end is part of the name, not a separator.
  for (std::size_t plus; (plus = word.find('+', start)) != std::string::npos && plus + 1 < word.size();
       start = plus + 1) {
    const std::string_view part = std::string_view(word).substr(start, plus - start);
    const auto* found = std::find_if(std::begin(modifiers), std::end(modifiers),
                                     [part](const auto& m) { return m.first == part; });
    // After the first mistake the remaining parts are not checked, but the loop still advances
    // start so that Name is still the last part; only the first mistake is reported.
    if (!out.Error.empty()) continue;
    if (found == std::end(modifiers))
      out.Error = "unknown modifier '" + std::string(Word.substr(start, plus - start)) + "' in '" + std::string(Word) +
                  "' (shift, ctrl or alt)";
    else if (out.Shift.Contains(found->second))
      out.Error = "the modifier '" + std::string(part) + "' comes twice in '" + std::string(Word) + "'";
    else
      out.Shift.Include(found->second);
  }
  out.Name = word.substr(start);
  return out;
}

// The steps that may hold modifiers: the mouse steps.
constexpr std::array<std::string_view, 8> kMouseKeywords{"move",   "down", "up",   "click",
                                                         "dblclick", "rclick", "drag", "wheel"};

bool IsMouseKeyword(std::string_view Keyword) {
  return std::find(kMouseKeywords.begin(), kMouseKeywords.end(), Keyword) != kMouseKeywords.end();
}

std::string MouseStepList() {
  std::string list;
  for (std::string_view k : kMouseKeywords) list += (list.empty() ? "" : ", ") + std::string(k);
  return list;
}

// Button names are matched without regard to case; an unknown one throws a std::string, which
// ParseScript reports for the line.
vx::plat::TMouseButton ButtonFromName(std::string_view Name) {
  const std::string name = Lower(Name);
  if (name == "left") return vx::plat::mbLeft;
  if (name == "right") return vx::plat::mbRight;
  if (name == "middle") return vx::plat::mbMiddle;
  throw "unknown mouse button '" + std::string(Name) + "' (left, right or middle)";
}

// Each index below kEditorToolCount is cast to a TEditorTool, so the list follows the enum's
// order.
std::string ToolList() {
  std::string list;
  for (std::size_t i = 0; i < kEditorToolCount; ++i)
    list += (i ? ", " : "") + std::string(ToolName(static_cast<TEditorTool>(i)));
  return list;
}

// Quit is the enum's last value, so counting up to it names every command.
std::string CommandList() {
  std::string list;
  for (int i = 0; i <= static_cast<int>(TEditorCommand::Quit); ++i)
    list += (i ? ", " : "") + std::string(CommandName(static_cast<TEditorCommand>(i)));
  return list;
}

// 'char C': the one character after the keyword, written in UTF-8.
void ReadChar(std::string_view Rest, TScriptStep& Step) {
  // RestOfLine has trimmed the blanks, so 'char' followed only by a space has an empty rest and
  // fails here, hence the hint to use 'key space'.
  const vx::plat::String text = vx::plat::Utf8ToString(Rest);
  if (text.size() != 1) throw std::string("'char' takes exactly one character (use 'key space' for a space)");
  Step.Action = TScriptAction::Char;
  Step.Char = text[0];
}

// 'save FILE', 'open FILE': the rest of the line is the file name.
std::function<void(std::string_view, TScriptStep&)> ReadFileStep(TScriptAction Action, std::string_view Keyword) {
  // Keyword is held as a view inside the returned reader, so it must outlive it; the syntax table
  // passes string literals. The rest of the line is kept as it stands, inner spaces included.
  return [Action, Keyword](std::string_view Rest, TScriptStep& Step) {
    if (Rest.empty()) throw "'" + std::string(Keyword) + "' expects: " + std::string(Keyword) + " FILE";
    Step.Action = Action;
    Step.File = std::string(Rest);
  };
}

// 'type TEXT': the rest of the line is the text.
void ReadType(std::string_view Rest, TScriptStep& Step) {
  if (Rest.empty()) throw std::string("'type' expects: type TEXT");
  Step.Action = TScriptAction::Type;
  Step.Text = std::string(Rest);
}

// One kind of step: its keyword, the words after it, and how it is read.
// Steps whose argument is the rest of the line (a character that may be
// '#', a file name with spaces) are read by ReadRest instead of Read.
struct TStepSyntax {
  std::string_view Keyword;
  std::string_view Arguments;  // as the usage shows them; empty: none
  // ReadStep requires exactly Count + 1 words for steps read by Read; for ReadRest steps Count is
  // not checked.
  std::size_t Count;           // words after the keyword
  std::function<void(const TLineReader&, TScriptStep&)> Read;
  // Each entry sets exactly one of Read and ReadRest, and ReadStep tries ReadRest first.
  std::function<void(std::string_view Rest, TScriptStep&)> ReadRest = nullptr;
};

// Built once on first call. Its order is the order StepList gives in messages. The array's size
// must equal the number of entries, or the spare entries would have an empty keyword.
const std::array<TStepSyntax, 17>& Syntax() {
  using A = TScriptAction;
  static const std::array<TStepSyntax, 17> syntax{{
      {"move", "X Y", 2, [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::Move;
         s.At = r.Point(1);
       }},
      {"down", "BUTTON X Y", 3,
       [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::Down;
         s.Button = ButtonFromName(r.Words[1]);
         s.At = r.Point(2);
       }},
      {"up", "BUTTON X Y", 3,
       [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::Up;
         s.Button = ButtonFromName(r.Words[1]);
         s.At = r.Point(2);
       }},
      {"click", "X Y", 2, [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::Click;
         s.At = r.Point(1);
       }},
      {"dblclick", "X Y", 2,
       [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::DoubleClick;
         s.At = r.Point(1);
       }},
      {"rclick", "X Y", 2, [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::RightClick;
         s.At = r.Point(1);
       }},
      {"drag", "X1 Y1 X2 Y2", 4,
       [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::Drag;
         s.At = r.Point(1);
         s.To = r.Point(3);
       }},
      {"wheel", "X Y STEPS", 3,
       [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::Wheel;
         s.At = r.Point(1);
         // STEPS is the fourth word, after X and Y; zero passes the range check but is rejected on
         // its own, since such a step would do nothing.
         s.Notches = r.Integer(3, -kMaxNotches, kMaxNotches);
         if (s.Notches == 0) throw std::string("a wheel step turns at least one notch (STEPS is not 0)");
       }},
      {"key", "NAME", 1,
       [](const TLineReader& r, TScriptStep& s) {
         // KeyFromName reads modifiers inside the word ("ctrl+q"), which is why ReadStep refuses
         // modifiers before the keyword 'key'. Since 'key' is no mouse action, the Shift set here
         // is not overwritten afterwards.
         const auto key = KeyFromName(r.Words[1]);
         if (!key) throw "unknown key '" + std::string(r.Words[1]) + "'";
         s.Action = A::Key;
         s.Key = key->Key;
         s.Shift = key->Shift;
         s.Char = key->Char;
       }},
      {"char", "C", 1, nullptr, ReadChar},
      {"tool", "NAME", 1,
       [](const TLineReader& r, TScriptStep& s) {
         // The name is lowered first, so tool names, like command names below, are matched without
         // regard to case.
         const auto tool = ToolFromName(Lower(r.Words[1]));
         if (!tool) throw "unknown tool '" + std::string(r.Words[1]) + "' (" + ToolList() + ")";
         s.Action = A::Tool;
         s.Tool = *tool;
       }},
      {"command", "NAME", 1,
       [](const TLineReader& r, TScriptStep& s) {
         const auto command = CommandFromName(Lower(r.Words[1]));
         if (!command) throw "unknown command '" + std::string(r.Words[1]) + "' (" + CommandList() + ")";
         s.Action = A::Command;
         s.Command = *command;
       }},
      {"wait", "MS", 1,
       [](const TLineReader& r, TScriptStep& s) {
         s.Action = A::Wait;
         // The range keeps the value non-negative, so the unsigned cast leaves it unchanged.
         s.Milliseconds = static_cast<std::uint32_t>(r.Integer(1, 0, kMaxWait));
       }},
      {"save", "FILE", 1, nullptr, ReadFileStep(A::Save, "save")},
      {"open", "FILE", 1, nullptr, ReadFileStep(A::Open, "open")},
      {"type", "TEXT", 1, nullptr, ReadType},
      {"enter", "", 0, [](const TLineReader&, TScriptStep& s) { s.Action = A::Enter; }},
  }};
  return syntax;
}

// The keyword is lowered, so "Click" and "CLICK" find the same entry; the search is linear over
// the seventeen entries.
const TStepSyntax* FindSyntax(std::string_view Keyword) {
  const std::string keyword = Lower(Keyword);
  for (const TStepSyntax& s : Syntax())
    if (s.Keyword == keyword) return &s;
  return nullptr;
}

std::string StepList() {
  std::string list;
  for (const TStepSyntax& s : Syntax()) list += (list.empty() ? "" : ", ") + std::string(s.Keyword);
  return list;
}

// The line after its first word, without the blanks around it.
std::string_view RestOfLine(std::string_view Line) {
  // Line is already trimmed. Without a blank, find_first_of gives npos, the min clamps it to the
  // size, and the rest is empty. "save my file.vxd" gives "my file.vxd".
  const std::size_t blank = std::min(Line.find_first_of(" \t"), Line.size());
  return Trim(Line.substr(blank));
}

// The step of one non-blank, non-comment line; throws the mistake.
TScriptStep ReadStep(std::string_view Line, int Number) {
  // Line is non-empty after ParseScript's trim, so Words[0] exists. An unknown step is reported
  // before a modifier mistake, so "ctrl+foo 1 2" is an unknown step.
  TLineReader reader{SplitWords(Line)};
  const TModifiedName keyword = SplitModifiers(reader.Words[0]);
  const TStepSyntax* syntax = FindSyntax(keyword.Name);
  if (!syntax) throw "unknown step '" + std::string(reader.Words[0]) + "' (" + StepList() + ")";
  if (!keyword.Error.empty()) throw keyword.Error;
  if (!keyword.Shift.Empty() && !IsMouseKeyword(syntax->Keyword))
    throw "'" + std::string(syntax->Keyword) + "' takes no modifiers (mouse steps do: " + MouseStepList() +
        (syntax->Keyword == "key" ? "; a key names them itself: key ctrl+q)" : ")");
  TScriptStep step;
  step.Line = Number;
  // Steps read from the rest of the line are never mouse steps, so their modifiers were already
  // refused above and nothing is copied into them.
  if (syntax->ReadRest) {
    syntax->ReadRest(RestOfLine(Line), step);
    return step;
  }
  if (reader.Words.size() != syntax->Count + 1)
    throw "'" + std::string(syntax->Keyword) + "' expects: " + std::string(syntax->Keyword) +
        (syntax->Arguments.empty() ? "" : " " + std::string(syntax->Arguments));
  syntax->Read(reader, step);
  // Modifiers written before the keyword go into Shift only for mouse actions; other steps keep
  // what their reader set.
  if (IsMouseAction(step.Action)) step.Shift = keyword.Shift;
  return step;
}

// --- key names -------------------------------------------------------------------------

struct TNamedKey {
  std::string_view Name;
  std::uint16_t Key;
  char16_t Char;  // typed without ctrl and alt
};

// Several names stand for one key: esc and escape, enter and return, delete and del. Char is what
// the key types without ctrl and alt, 0 when it types nothing; plus and minus use the numeric
// keypad's keys.
constexpr std::array<TNamedKey, 20> kNamedKeys{{
    {"left", vx::plat::VK_LEFT, 0},       {"right", vx::plat::VK_RIGHT, 0},     {"up", vx::plat::VK_UP, 0},
    {"down", vx::plat::VK_DOWN, 0},       {"home", vx::plat::VK_HOME, 0},       {"end", vx::plat::VK_END, 0},
    {"pageup", vx::plat::VK_PRIOR, 0},    {"pagedown", vx::plat::VK_NEXT, 0},   {"insert", vx::plat::VK_INSERT, 0},
    {"delete", vx::plat::VK_DELETE, 0},   {"backspace", vx::plat::VK_BACK, u'\b'}, {"tab", vx::plat::VK_TAB, u'\t'},
    {"enter", vx::plat::VK_RETURN, u'\r'}, {"escape", vx::plat::VK_ESCAPE, u'\x1b'}, {"esc", vx::plat::VK_ESCAPE, u'\x1b'},
    {"space", vx::plat::VK_SPACE, u' '},  {"plus", vx::plat::VK_ADD, u'+'},     {"minus", vx::plat::VK_SUBTRACT, u'-'},
    {"return", vx::plat::VK_RETURN, u'\r'}, {"del", vx::plat::VK_DELETE, 0},
}};

// The key of a name without modifiers: named keys, a-z, 0-9, f1-f12.
std::optional<TNamedKey> PlainKey(std::string_view Name) {
  // Name is expected in lower case, as SplitModifiers leaves it. A letter's virtual key is its
  // upper-case code: "q" gives 'Q' and types 'q'. A digit's key is its own code. "f5" gives VK_F1
  // + 4, while "f0", "f13" and "f1x" give none. For letters, digits and f-keys the returned Name
  // is a view of the argument.
  for (const TNamedKey& k : kNamedKeys)
    if (k.Name == Name) return k;
  if (Name.size() == 1 && Name[0] >= 'a' && Name[0] <= 'z')
    return TNamedKey{Name, static_cast<std::uint16_t>(Name[0] - 'a' + 'A'), static_cast<char16_t>(Name[0])};
  if (Name.size() == 1 && Name[0] >= '0' && Name[0] <= '9')
    return TNamedKey{Name, static_cast<std::uint16_t>(Name[0]), static_cast<char16_t>(Name[0])};
  if (Name.size() >= 2 && Name[0] == 'f') {
    int n = 0;
    const auto [end, ec] = std::from_chars(Name.data() + 1, Name.data() + Name.size(), n);
    if (ec == std::errc() && end == Name.data() + Name.size() && n >= 1 && n <= 12)
      return TNamedKey{Name, static_cast<std::uint16_t>(vx::plat::VK_F1 + n - 1), 0};
  }
  return std::nullopt;
}

// A run of 'type' steps ends in the 'enter' or 'key escape' that settles
// its box; an error for the last 'type' of every run that does not.
void CheckTypedTextIsSettled(const std::vector<TScriptStep>& Steps, std::vector<TScriptError>& Errors) {
  for (std::size_t i = 0; i < Steps.size(); ++i) {
    if (Steps[i].Action != TScriptAction::Type) continue;
    const bool settled = i + 1 < Steps.size() && AnswersInputBox(Steps[i + 1]);
    if (!settled)
      Errors.push_back(TScriptError{Steps[i].Line,
                                    "the text typed here is neither confirmed nor cancelled: follow it with "
                                    "'enter' (OK) or 'key escape' (Cancel)"});
  }
}

}  // namespace

// Only Escape without modifiers counts as cancelling; shift+escape does not.
bool AnswersInputBox(const TScriptStep& Step) {
  return Step.Action == TScriptAction::Type || Step.Action == TScriptAction::Enter ||
         (Step.Action == TScriptAction::Key && Step.Key == vx::plat::VK_ESCAPE && Step.Shift.Empty());
}

bool IsMouseAction(TScriptAction Action) {
  switch (Action) {
    case TScriptAction::Move:
    case TScriptAction::Down:
    case TScriptAction::Up:
    case TScriptAction::Click:
    case TScriptAction::DoubleClick:
    case TScriptAction::RightClick:
    case TScriptAction::Drag:
    case TScriptAction::Wheel: return true;
    default: return false;
  }
}

// A modifier mistake and an unknown name both give none, so the caller reports only an unknown
// key. With ctrl or alt held, Char keeps TScriptKey's default. Otherwise shift+q types 'Q', while
// shift+5 types nothing, since its symbol depends on the layout.
std::optional<TScriptKey> KeyFromName(std::string_view Name) {
  // Modifiers come first, each once: shift+, ctrl+, alt+.
  const TModifiedName split = SplitModifiers(Name);
  if (!split.Error.empty()) return std::nullopt;
  TScriptKey key;
  key.Shift = split.Shift;
  const auto plain = PlainKey(split.Name);
  if (!plain) return std::nullopt;
  key.Key = plain->Key;
  if (!key.Shift.Contains(vx::plat::ssCtrl) && !key.Shift.Contains(vx::plat::ssAlt)) {
    key.Char = plain->Char;
    const bool letter = key.Char >= u'a' && key.Char <= u'z';
    if (letter && key.Shift.Contains(vx::plat::ssShift)) key.Char = static_cast<char16_t>(key.Char - u'a' + u'A');
    // Shifted digits type symbols that depend on the keyboard layout.
    if (key.Char >= u'0' && key.Char <= u'9' && key.Shift.Contains(vx::plat::ssShift)) key.Char = 0;
  }
  return key;
}

std::string TScriptError::Text() const {
  return Line > 0 ? "line " + std::to_string(Line) + ": " + Message : Message;
}

// Errors may already hold entries from the caller; only those added here are sorted and decide the
// result. Readable receives the steps that could be read even when errors were found.
std::optional<std::vector<TScriptStep>> ParseScript(std::string_view Text, std::vector<TScriptError>& Errors,
                                                    std::vector<TScriptStep>* Readable) {
  std::vector<TScriptStep> steps;
  const std::size_t errorsBefore = Errors.size();
  int number = 0;
  std::size_t start = 0;
  // The condition admits start == size, so a last line without '\n' is still read; a text ending
  // in '\n' yields one more empty line, which is skipped. Line numbers count every line from 1,
  // blanks and comments included.
  while (start <= Text.size()) {
    const std::size_t end = std::min(Text.find('\n', start), Text.size());
    const std::string_view line = Trim(Text.substr(start, end - start));
    ++number;
    start = end + 1;
    // Only a '#' at the start of the trimmed line makes a comment; later on a line it belongs to
    // the step, as in "char #".
    if (line.empty() || line.front() == '#') continue;
    try {
      steps.push_back(ReadStep(line, number));
    } catch (const std::string& message) {
      Errors.push_back(TScriptError{number, Printable(message)});
    }
  }
  // Those errors concern the steps read; they go in among the others by line.
  CheckTypedTextIsSettled(steps, Errors);
  std::stable_sort(Errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore), Errors.end(),
                   [](const TScriptError& A, const TScriptError& B) { return A.Line < B.Line; });
  if (Readable) *Readable = steps;
  if (Errors.size() != errorsBefore) return std::nullopt;
  return steps;
}

std::optional<std::vector<TScriptStep>> ReadScriptFile(const std::string& FileName,
                                                       std::vector<TScriptError>& Errors,
                                                       std::vector<TScriptStep>* Readable) {
  // Binary mode keeps '\r' bytes, which Trim removes later. One byte more than the limit is
  // requested, so an oversized file shows itself without being read whole.
  std::ifstream in(FileName, std::ios::binary);
  std::string text;
  if (in) {
    text.resize(kMaxScriptBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  // A short read sets eof as well as failbit and is accepted; a file that did not open has neither
  // text nor eof and is reported. A 100-byte file gives gcount 100 with eof set. A file of exactly
  // 1 MiB also ends at eof and is parsed. A full read of 1,048,577 bytes leaves the stream good
  // and fails the size check below.
  if (!in && !in.eof()) {
    Errors.push_back(TScriptError{0, "cannot read the script '" + FileName + "'"});
    return std::nullopt;
  }
  if (text.size() > kMaxScriptBytes) {
    Errors.push_back(TScriptError{0, "the script '" + FileName + "' is larger than 1 MB; is it the right file?"});
    return std::nullopt;
  }
  return ParseScript(text, Errors, Readable);
}

// ToolList and CommandList are inserted, so the help follows the enums.
std::string ScriptHelp() {
  return "Script steps (one a line; '#' starts a comment line; X Y are pixels of the\n"
         "window's client area, (0, 0) at its top-left corner, the tool bar included):\n"
         "  move X Y              move the mouse (a held button drags)\n"
         "  down BUTTON X Y       press BUTTON (left, right, middle) at X Y\n"
         "  up BUTTON X Y         release it\n"
         "  click X Y             left click         dblclick X Y   left double click\n"
         "  rclick X Y            right click        drag X1 Y1 X2 Y2   left press, move, release\n"
         "  wheel X Y STEPS       turn the wheel STEPS notches at X Y (-100 to 100, not 0;\n"
         "                        positive away from you: up, or with ctrl zoom in)\n"
         "  Mouse steps hold modifiers written before them for the whole step:\n"
         "                        shift+click X Y, ctrl+wheel X Y 1, ctrl+shift+drag ...\n"
         "  key NAME              press a key: a-z 0-9 f1-f12 left right up down home end\n"
         "                        pageup pagedown insert delete backspace tab enter escape\n"
         "                        space plus minus, with shift+ ctrl+ alt+ before it\n"
         "  char C                type the character C\n"
         "  tool NAME             click a tool's button:\n"
         "                        " + ToolList() + "\n"
         "  command NAME          run an editor command:\n"
         "                        " + CommandList() + "\n"
         "  wait MS               let MS milliseconds (0 to 60000) pass\n"
         "  save FILE             save the drawing to FILE (the rest of the line)\n"
         "  open FILE             open the drawing FILE (unsaved changes are dropped)\n"
         "  type TEXT             type TEXT (the rest of the line) into the input box\n"
         "  enter                 confirm the input box (OK)\n"
         "A step that opens an input box (a click with the text or label tools, a\n"
         "double click on a text) is answered by the steps right after it: 'type'\n"
         "steps replace the proposed text (in a box of several lines each further one\n"
         "starts a new line), then 'enter' confirms or 'key escape' cancels; without\n"
         "such steps the box is cancelled.\n"
         "Two clicks within 500 ms and 4 pixels of each other make a double click.\n";
}

}  // namespace vx::vexdraw
