// Face resolution through fontconfig, with the Windows face names a drawing
// may carry mapped to metric-compatible installed families first.
#include "platform/gdi/font_resolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>

#include "platform/core/exceptions.h"

namespace vx::plat::gdi {
namespace {

constexpr char16_t kDefaultFace[] = u"DejaVu Sans";
constexpr char16_t kDefaultMonoFace[] = u"DejaVu Sans Mono";

// Both views point at string literals, so the alias tables can be constexpr and need no storage of
// their own.
struct FaceAlias {
  std::u16string_view From;
  std::u16string_view To;
};

// Windows faces (and generic names) -> the installed family that stands in for them.
// The Liberation families keep the advance widths of the faces they replace.
constexpr std::array kFaceAliases{
    FaceAlias{u"Default", kDefaultFace},
    FaceAlias{u"Arial", u"Liberation Sans"},
    FaceAlias{u"MS Sans Serif", u"Liberation Sans"},
    FaceAlias{u"Helvetica", u"Liberation Sans"},
    FaceAlias{u"Tahoma", u"Liberation Sans"},
    FaceAlias{u"Verdana", u"Liberation Sans"},
    FaceAlias{u"Segoe UI", u"Liberation Sans"},
    FaceAlias{u"System", u"Liberation Sans"},
    FaceAlias{u"Times New Roman", u"Liberation Serif"},
    FaceAlias{u"MS Serif", u"Liberation Serif"},
    FaceAlias{u"Times", u"Liberation Serif"},
    FaceAlias{u"Courier New", u"Liberation Mono"},
    FaceAlias{u"Courier", u"Liberation Mono"},
    FaceAlias{u"sans-serif", kDefaultFace},
    FaceAlias{u"sans", kDefaultFace},
    FaceAlias{u"serif", u"DejaVu Serif"},
    FaceAlias{u"monospace", kDefaultMonoFace},
    FaceAlias{u"mono", kDefaultMonoFace},
};

// Where a substituted family goes when it is not installed.
constexpr std::array kAliasFallbacks{
    FaceAlias{u"Liberation Sans", kDefaultFace},
    FaceAlias{u"Liberation Serif", u"DejaVu Serif"},
    FaceAlias{u"Liberation Mono", kDefaultMonoFace},
};

// What the Symbol face shows for its codes 0x20..0xFE (0: no character).
constexpr std::array<char16_t, 0xFF - 0x20> kSymbolCharacters{
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0x0000, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,
};

// Any code unit at or below U+0020 counts as a blank, so control characters around a face name are
// stripped as well as spaces.
std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

// Keeps weights in 1..1000 as the FontSpec comment describes: 0 or a negative weight becomes 400,
// and 1200 becomes 1000.
std::int32_t NormalisedWeight(std::int32_t weight) {
  if (weight <= 0) return 400;
  return std::min(weight, 1000);
}

// Owns the fontconfig configuration so that it is released at exit.
class FcConfigHolder {
public:
  // Loads the configuration on first use. If loading fails, the pointer stays null and the next
  // call tries again.
  FcConfig* Get() {
    if (!FConfig) FConfig = FcInitLoadConfigAndFonts();
    return FConfig;
  }
  // After Release, the next Get loads a fresh configuration, so the holder can be reused.
  void Release() {
    if (FConfig) FcConfigDestroy(FConfig);
    FConfig = nullptr;
  }
  ~FcConfigHolder() { Release(); }

private:
  FcConfig* FConfig = nullptr;
};

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The best installed face of `family` for the request, or nothing when no
// installed family carries that name (fontconfig always answers something,
// so the family names of its answer are compared with the one asked for).
bool MatchFamily(FcConfig* config, const String& family, const FaceRequest& request, ResolvedFace& out) {
  // The pattern asks for the family together with the requested weight and slant. The scalable
  // flag keeps bitmap-only faces out of the match.
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return false;
  const std::string familyUtf8 = StringToUtf8(family);
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
  const int fcWeight = FcWeightFromOpenType(NormalisedWeight(request.Weight));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, fcWeight);
  const bool wantItalic = request.Slant == FontSlant::Italic;
  FcPatternAddInteger(pattern.get(), FC_SLANT, wantItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Configuration rules and defaults have to be applied before FcFontMatch, which expects a fully
  // substituted pattern.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(config, pattern.get(), &result));
  if (!match) return false;

  bool familyFound = false;
  String matchedFamily;
  FcChar8* value = nullptr;
  // A face may list several family names. It counts as found only when one of them equals the
  // requested family, ignoring case.
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    const String name = Utf8ToString(reinterpret_cast<const char*>(value));
    if (i == 0) matchedFamily = name;
    if (SameText(name, family)) {
      familyFound = true;
      matchedFamily = name;
      break;
    }
  }
  FcChar8* file = nullptr;
  // Returning false here lets Resolve move on to the next family in its chain instead of accepting
  // an unrelated face.
  if (!familyFound || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return false;

  int index = 0;
  // If the match has no index, index stays 0, the first face in the file.
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  // The match has been prepared for rendering (synthetic-style rules may already
  // claim bold or oblique), so the face's own style is read from the file.
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  int count = 0;
  // If the file cannot be queried, the style falls back to the match pattern itself.
  PatternPtr own(FcFreeTypeQuery(file, unsigned(index), nullptr, &count));
  const FcPattern* styleSource = own ? own.get() : match.get();
  FcPatternGetInteger(styleSource, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(styleSource, FC_SLANT, 0, &slant);

  out.FilePath = reinterpret_cast<const char*>(file);
  out.FaceIndex = index;
  out.Family = matchedFamily;
  // Bold is synthesised only when the request is at least demibold and the file is lighter. For
  // example, Weight 700 on a regular file sets the flag, while Weight 0 (read as 400) never does.
  out.SynthesizeBold = fcWeight >= FC_WEIGHT_DEMIBOLD && weight < FC_WEIGHT_DEMIBOLD;
  // Only an upright (roman) face needs synthetic slant; a face that is already italic or oblique
  // is used as it is.
  out.SynthesizeItalic = wantItalic && slant == FC_SLANT_ROMAN;
  return true;
}

// Whatever fontconfig considers its default face: the last resort.
bool MatchAnything(FcConfig* config, const FaceRequest& request, ResolvedFace& out) {
  // An empty pattern, after substitution, yields fontconfig's own default choice. The request's
  // family, weight and slant play no part in the match.
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return false;
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(config, pattern.get(), &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return false;
  FcChar8* family = nullptr;
  int index = 0;
  FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  out.FilePath = reinterpret_cast<const char*>(file);
  out.FaceIndex = index;
  out.Family = FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch
                   ? Utf8ToString(reinterpret_cast<const char*>(family))
                   : String();
  // The face's own style is not examined here, so both flags come from the request alone. The 600
  // bold threshold is the one FontSpec documents.
  out.SynthesizeBold = NormalisedWeight(request.Weight) >= 600;
  out.SynthesizeItalic = request.Slant == FontSlant::Italic;
  return true;
}

// A Liberation family maps to its own DejaVu counterpart. Any other family falls back by pitch:
// fixed pitch gets the mono default, everything else the proportional default.
String FallbackFor(const String& family, FontPitch pitch) {
  for (const FaceAlias& alias : kAliasFallbacks)
    if (SameText(family, alias.From)) return String(alias.To);
  return String(pitch == FontPitch::Fixed ? kDefaultMonoFace : kDefaultFace);
}

// Each step is tried in order until one finds an installed face. For example, "Tahoma" becomes
// "Liberation Sans". If that is missing, FallbackFor gives DejaVu Sans. The third step is then
// skipped because the fallback already is the default, and MatchAnything comes last. With a null
// config every step is skipped and Resolve throws.
ResolvedFace Resolve(FcConfig* config, const FaceRequest& request) {
  String family = SubstituteFaceName(request.Name);
  if (family.empty()) family = request.Pitch == FontPitch::Fixed ? kDefaultMonoFace : kDefaultFace;
  ResolvedFace face;
  if (config && MatchFamily(config, family, request, face)) return face;
  const String fallback = FallbackFor(family, request.Pitch);
  if (config && MatchFamily(config, fallback, request, face)) return face;
  if (config && fallback != kDefaultFace && MatchFamily(config, kDefaultFace, request, face)) return face;
  if (config && MatchAnything(config, request, face)) return face;
  throw Exception("No usable font is installed (fontconfig found no scalable face)");
}

using CacheKey = std::tuple<String, std::int32_t, int, int, int>;

// The configuration and the cache of answers live together in one object.
struct ResolverState {
  FcConfigHolder Config;
  std::map<CacheKey, ResolvedFace> Cache;
};

// A function-local static is built on first use. When it is destroyed at exit, ~FcConfigHolder
// releases the configuration.
ResolverState& State() {
  static ResolverState state;
  return state;
}

}  // namespace

String PlatformDefaultFaceName() { return String(kDefaultFace); }

String SubstituteFaceName(std::u16string_view name) {
  const std::u16string_view trimmed = TrimBlanks(name);
  for (const FaceAlias& alias : kFaceAliases)
    if (SameText(trimmed, alias.From)) return String(alias.To);
  return String(trimmed);
}

const ResolvedFace& ResolveFace(const FaceRequest& request) {
  ResolverState& state = State();
  // The name is trimmed and upper-cased, and the weight normalised, so "arial ", "ARIAL" and
  // weight 0 versus 400 all share one cache entry.
  const CacheKey key{UpperCase(TrimBlanks(request.Name)), NormalisedWeight(request.Weight), int(request.Slant),
                     int(request.Pitch), int(request.Charset)};
  auto it = state.Cache.find(key);
  if (it != state.Cache.end()) return it->second;
  ResolvedFace face = Resolve(state.Config.Get(), request);
  // std::map entries do not move on later inserts. The returned reference therefore stays valid
  // until ReleaseFontResolverCache clears the map.
  return state.Cache.emplace(key, std::move(face)).first->second;
}

// The cache is cleared before the configuration goes. The next ResolveFace loads a new
// configuration and resolves faces again.
void ReleaseFontResolverCache() {
  ResolverState& state = State();
  state.Cache.clear();
  state.Config.Release();
}

// This is true when the caller asked for Symbol but resolution landed on a different family, so
// the characters must be remapped before drawing.
bool IsSymbolStandIn(std::u16string_view requestedName, const ResolvedFace& face) {
  return SameText(TrimBlanks(requestedName), u"Symbol") && !SameText(face.Family, u"Symbol");
}

// Each code unit is replaced in place, so the length never changes. Code units above 0xFE,
// including surrogates, are left alone unless they fall in U+F020..U+F0FE.
String SymbolTextToUnicode(std::u16string_view text) {
  String out(text);
  for (char16_t& c : out) {
    // Programs hand a symbol font its codes either as they are or moved into
    // the private-use page U+F000.
    const char16_t code = (c >= 0xF020 && c <= 0xF0FE) ? char16_t(c - 0xF000) : c;
    // For example, U+F041 becomes code 0x41 and is looked up at index 0x21. Codes below 0x20, and
    // entries of 0 in the table, leave the unit as it was.
    if (code < 0x20 || code > 0xFE) continue;
    if (const char16_t shown = kSymbolCharacters[code - 0x20]; shown != 0) c = shown;
  }
  return out;
}

}  // namespace vx::plat::gdi
