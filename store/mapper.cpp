// Tool-number maps: reading map files and creator map sections, the active
// map's translation, and writing the identity map of a form.
#include "store/mapper.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "platform/controls/dialogs.h"
#include "platform/core/component.h"
#include "platform/core/exceptions.h"
#include "platform/core/stream.h"
#include "platform/core/textfile.h"
#include "store/file_header.h"
#include "store/mapper_private.h"
#include "tools/creator.h"

namespace vx {

using vx::plat::String;
using vx::plat::TStream;
using vx::plat::TTextFile;

namespace {

// The name column of a map entry.
constexpr std::size_t NameWidth = 20;
constexpr std::size_t NumberWidth = 5;
// "map not found" has no system error code: the file was read, it just holds no map.
constexpr int NoMapCode = 0;

bool IsBlank(char16_t c) { return c <= u' '; }

// A decimal integer (optional sign; "$" for hexadecimal, as text files read
// numbers) that fits Int32.
std::optional<std::int32_t> ParseInteger(std::u16string_view Token) {
  std::string text;
  for (char16_t c : Token) {
    if (c > 0x7F) return std::nullopt;
    text.push_back(static_cast<char>(c));
  }
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    base = 16;
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits[0] == '-' || digits[0] == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// The next blank-separated word of Text, which loses it; empty at the end.
std::u16string_view NextWord(std::u16string_view& Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  std::size_t length = 0;
  while (length < Text.size() && !IsBlank(Text[length])) ++length;
  const std::u16string_view word = Text.substr(0, length);
  Text.remove_prefix(length);
  return word;
}

// The first two words of Text as (from, to); what follows them is ignored.
std::optional<TMapElem> TwoNumbers(std::u16string_view Text) {
  const auto from = ParseInteger(NextWord(Text));
  const auto to = ParseInteger(NextWord(Text));
  if (!from || !to) return std::nullopt;
  return TMapElem{*from, *to};
}

// One entry line: the name in its 20 columns, then the old and the new number.
// A name longer than its column was written whole, so the numbers then follow
// the first word. Either way the numbers are read from this line only, so an
// incomplete entry cannot take the next entry's numbers.
TMapElem ParseEntry(std::u16string_view Line) {
  if (auto entry = TwoNumbers(Line.substr(std::min(Line.size(), NameWidth)))) return *entry;
  std::u16string_view rest = Line;
  NextWord(rest);
  if (auto entry = TwoNumbers(rest)) return *entry;
  throw vx::plat::EInOutError("Invalid numeric input", vx::plat::ioInvalidInput);
}

bool StartsWith(std::u16string_view Line, std::u16string_view Mark) { return Line.substr(0, 6) == Mark.substr(0, 6); }

// Moves past the "map***" line. A map line that is the file's last line has
// no entries after it and counts as missing, like no map line at all.
void FindMapLine(TTextFile& File) {
  for (;;) {
    const String line = File.ReadLine();
    if (File.Eof()) throw vx::plat::EInOutError("map not found", NoMapCode);
    if (StartsWith(line, mapfile::MapLine)) return;
  }
}

// A number in its 5 columns. Numbers that fill the column get a blank in
// front: without it, a five-digit number or a sign would run into the field
// before it and the line could not be read back.
String NumberField(std::int32_t Number) {
  const String text = vx::plat::IntToStr(Number);
  if (text.size() >= NumberWidth) return u" " + text;
  return mapfile::RightAligned(text, NumberWidth);
}

void RequireBytes(TStream& Stream, std::int64_t Count, std::int64_t SectionEnd) {
  if (Count < 0 || Stream.GetPosition() + Count > SectionEnd)
    throw vx::plat::EReadError("Damaged creator map in the drawing: an entry runs past the end of the map");
}

}  // namespace

// --- shared with datamod_maps.cpp --------------------------------------------------------

namespace mapfile {

std::vector<TStoredCreator> ReadCreatorMapSection(TStream& Stream) {
  if (Stream.Remaining() < 4) throw vx::plat::EReadError("Damaged creator map in the drawing: the map is missing");
  const std::int32_t length = Stream.ReadValue<std::int32_t>();
  if (length < 0 || length > Stream.Remaining())
    throw vx::plat::EReadError("Damaged creator map in the drawing: the map is longer than the drawing");
  const std::int64_t sectionEnd = Stream.GetPosition() + length;
  const bool ansi = bdsFileVersionBefore(UnicodeHostVersion);
  std::vector<TStoredCreator> stored;
  while (Stream.GetPosition() < sectionEnd) {
    RequireBytes(Stream, 4, sectionEnd);
    const std::int32_t characters = std::max(Stream.ReadValue<std::int32_t>(), 0);
    const std::int64_t nameBytes = std::int64_t{characters} * (ansi ? 1 : 2);
    RequireBytes(Stream, nameBytes + 4, sectionEnd);  // the name and the number after it
    TStoredCreator entry;
    if (ansi) {
      std::string bytes(static_cast<std::size_t>(characters), '\0');
      Stream.ReadBuffer(bytes.data(), nameBytes);
      entry.Name = vx::plat::AnsiToString(bytes);
    } else {
      entry.Name.resize(static_cast<std::size_t>(characters));
      Stream.ReadBuffer(entry.Name.data(), nameBytes);
    }
    entry.Number = Stream.ReadValue<std::int32_t>();
    stored.push_back(std::move(entry));
  }
  return stored;
}

TvxCreator* CreatorNamed(vx::plat::TComponent* Owner, std::u16string_view Name) {
  if (!Owner || Name.empty()) return nullptr;
  for (std::int32_t i = Owner->ComponentCount() - 1; i >= 0; --i) {
    auto* creator = dynamic_cast<TvxCreator*>(Owner->Components(i));
    if (creator && vx::plat::SameText(creator->Name(), Name)) return creator;
  }
  return nullptr;
}

String RightAligned(std::u16string_view Text, std::size_t Width) {
  String result(Width > Text.size() ? Width - Text.size() : 0, u' ');
  result += Text;
  return result;
}

void WriteHeaderLines(TTextFile& File, std::u16string_view AppName, std::u16string_view FormName,
                      std::u16string_view FromVersion, std::u16string_view ToVersion) {
  File.WriteLine(u"Component Map for files Created with: " + String(AppName));
  File.WriteLine(u"      C++ form: " + String(FormName));
  File.WriteLine(u"  From version: " + String(FromVersion));
  File.WriteLine(u"    To version: " + String(ToVersion));
  File.WriteLine(u"        C++20, Vexalith for C++");
  File.WriteLine(u"      Vexalith: " + GetVersionString(ThisVersion));
  File.WriteLine();
  File.WriteLine(MapLine);
  File.WriteLine();
}

void WriteEntry(TTextFile& File, std::u16string_view Name, std::int32_t FromNr, std::int32_t ToNr) {
  File.WriteLine(RightAligned(Name, NameWidth) + NumberField(FromNr) + NumberField(ToNr));
}

void WriteErrorEntry(TTextFile& File, std::u16string_view Name, std::int32_t FromNr) {
  File.WriteLine(RightAligned(Name, NameWidth) + NumberField(FromNr) + RightAligned(u"Error", 8));
}

void WriteErrorTrailer(TTextFile& File, vx::plat::TComponent* Form, std::u16string_view CurrentVersion) {
  File.WriteLine();
  File.WriteLine(EndLine);
  File.WriteLine();
  File.WriteLine(u"Replace the Error marks with Tool IDs from Version " + String(CurrentVersion));
  if (!Form) return;
  for (std::int32_t i = 0; i < Form->ComponentCount(); ++i)
    if (auto* creator = dynamic_cast<TvxCreator*>(Form->Components(i)))
      File.WriteLine(RightAligned(creator->Name(), NameWidth) + NumberField(creator->GetID()));
}

}  // namespace mapfile

// --- TMapper -----------------------------------------------------------------------------

TMapper::TMapper(const String& FileName) {
  TTextFile file;
  file.Reset(vx::plat::StringToUtf8(FileName));
  FindMapLine(file);
  file.SkipLine();
  // One pass: the table grows with the entries actually read, so neither a
  // huge file nor one that changes while it is read can outgrow it.
  while (!file.Eof()) {
    const String line = file.ReadLine();
    if (line.empty() || StartsWith(line, mapfile::EndLine)) break;
    TheMap.push_back(ParseEntry(line));
  }
  file.Close();
  Valid = true;
}

TMapper::TMapper(vx::plat::TComponent* Owner, TStream* Stream) {
  if (!Stream || !ReadDrawingHeader(*Stream)) return;
  if (!vxFileVersionSince(VersionCreatorMap)) return;
  for (const mapfile::TStoredCreator& stored : mapfile::ReadCreatorMapSection(*Stream)) {
    TvxCreator* creator = mapfile::CreatorNamed(Owner, stored.Name);
    if (!creator) vx::plat::Abort();  // the form lost a creator the drawing needs
    TheMap.push_back(TMapElem{stored.Number, creator->GetID()});
  }
  Valid = true;
}

TMapper::~TMapper() {
  // Only the active map: freeing another map must not orphan the active one.
  if (Mapper == this) Mapper = nullptr;
}

std::int32_t TMapper::MapClassNr(std::int32_t Nr) const {
  const auto found = std::find_if(TheMap.begin(), TheMap.end(), [Nr](const TMapElem& E) { return E.FromNr == Nr; });
  return found != TheMap.end() ? found->ToNr : Nr;
}

// --- free functions ----------------------------------------------------------------------

bool LoadMapFile() {
  vx::plat::TOpenDialog dialog(nullptr);
  dialog.SetTitle(u"Load Map File");
  dialog.SetFilter(String(mapfile::Filter));
  if (!dialog.Execute()) return false;
  // Read before replacing, so a map file that cannot be read keeps the active map.
  auto map = std::make_unique<TMapper>(dialog.FileName());
  delete Mapper;
  Mapper = map.release();
  return Mapper != nullptr;
}

bool CreateMapFile(vx::plat::TComponent* Form, const String& AppName) {
  if (!Form) return false;
  vx::plat::TSaveDialog dialog(nullptr);
  dialog.SetTitle(String(mapfile::CreateTitle));
  dialog.SetDefaultExt(String(mapfile::DefaultExt));
  dialog.SetFilter(String(mapfile::Filter));
  dialog.SetFileName(AppName + u".map");
  if (!dialog.Execute()) return false;

  TTextFile file;  // written beside the target, which it replaces only on Close
  file.Rewrite(vx::plat::StringToUtf8(dialog.FileName()));
  mapfile::WriteHeaderLines(file, AppName, Form->Name(), GetVersionString(static_cast<std::int32_t>(ThisAppVersion)),
                            u"0.0.0.0");
  for (std::int32_t i = 0; i < Form->ComponentCount(); ++i)
    if (auto* creator = dynamic_cast<TvxCreator*>(Form->Components(i)))
      mapfile::WriteEntry(file, creator->Name(), creator->GetID(), creator->GetID());
  file.Close();
  return true;
}

}  // namespace vx
