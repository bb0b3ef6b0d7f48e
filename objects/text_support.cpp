/*
 * Low-level helpers for text objects: guards that select a font or switch to the reference mapping
 * and undo it on destruction, wrappers that measure and draw strings, and functions that clean
 * strings before storing. The guards restore exactly what they saved, so the device context is
 * left as they found it.
 */
#include "objects/text_support_private.h"

#include <cstdlib>

#include "platform/graphics/canvas.h"
#include "surface/scale_setting.h"

namespace vx::text_detail {

using vx::plat::HDC;
using vx::plat::HFONT;
using vx::plat::String;

TSelectedFont::TSelectedFont(HDC DC, HFONT Font, bool OwnsFont)
    : FDC(DC), FFont(Font), FPrevious(nullptr), FOwnsFont(OwnsFont) {
  // The previous font is saved only when something was selected, and the destructor restores only
  // that.
  if (FDC && FFont) FPrevious = vx::plat::SelectObject(FDC, FFont);
}

TSelectedFont::~TSelectedFont() {
  if (FDC && FPrevious) vx::plat::SelectObject(FDC, FPrevious);
  // Only an owned font is deleted, after the previous one has been selected back.
  if (FOwnsFont && FFont) vx::plat::DeleteObject(FFont);
}

TReferenceMapping::TReferenceMapping(TScaleSetting* Scale, bool Active) {
  if (!Active || !Scale || !Scale->GetCanvas()) return;
  FScale = Scale;
  FDC = Scale->GetCanvas()->GetHandle();
  // The flag is restored only if it was unset, so a nested mapping does not clear an outer one's
  // flag.
  FHadRefScale = Scale->State.Contains(scRefScale);
  FMapMode = vx::plat::GetMapMode(FDC);
  vx::plat::GetWindowExtEx(FDC, &FWindowExt);
  vx::plat::GetViewportExtEx(FDC, &FViewportExt);
  vx::plat::GetWindowOrgEx(FDC, &FWindowOrg);
  vx::plat::GetViewportOrgEx(FDC, &FViewportOrg);
  Scale->State.Include(scRefScale);
  Scale->SetMap(FDC);
}

TReferenceMapping::~TReferenceMapping() {
  if (!FScale) return;
  vx::plat::SetMapMode(FDC, FMapMode);
  vx::plat::SetWindowExtEx(FDC, FWindowExt.cx, FWindowExt.cy, nullptr);
  vx::plat::SetViewportExtEx(FDC, FViewportExt.cx, FViewportExt.cy, nullptr);
  vx::plat::SetWindowOrgEx(FDC, FWindowOrg.x, FWindowOrg.y, nullptr);
  vx::plat::SetViewportOrgEx(FDC, FViewportOrg.x, FViewportOrg.y, nullptr);
  if (!FHadRefScale) FScale->State.Exclude(scRefScale);
}

vx::plat::SIZE MeasureText(HDC DC, const String& Text) {
  vx::plat::SIZE size{};
  if (!DC || Text.empty()) {
    // An empty line is as high as the font, as wide as nothing.
    vx::plat::GetTextExtentPoint32W(DC, u" ", 1, &size);
    size.cx = 0;
  } else {
    vx::plat::GetTextExtentPoint32W(DC, Text.data(), static_cast<int>(Text.size()), &size);
  }
  // The width and height are kept non-negative.
  size.cx = std::abs(size.cx);
  size.cy = std::abs(size.cy);
  return size;
}

void OutputText(HDC DC, std::int32_t X, std::int32_t Y, const String& Text) {
  if (Text.empty()) return;
  vx::plat::TextOutW(DC, X, Y, Text.data(), static_cast<int>(Text.size()));
}

bool HasPrintableChar(const String& S) {
  for (char16_t c : S)
    if (c > 31) return true;
  return false;
}

String ReplaceUnpairedSurrogates(const String& S) {
  String out = S;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char16_t c = out[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // Example: a high unit followed by a low unit is kept as a pair; a lone high or low unit
    // becomes U+FFFD.
    if (high && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF) {
      ++i;  // a whole pair
    } else if (high || low) {
      out[i] = 0xFFFD;
    }
  }
  return out;
}

String NormalizeLineBreaks(const String& S) {
  String out;
  out.reserve(S.size() + 8);
  for (std::size_t i = 0; i < S.size(); ++i) {
    const char16_t c = S[i];
    if (c != u'\r' && c != u'\n') {
      out.push_back(c);
      continue;
    }
    // Example: "a\nb\n\rc" becomes "a\r\nb\r\nc".
    out += u"\r\n";
    // The other half of a CR LF or LF CR pair belongs to the same break.
    const char16_t partner = c == u'\r' ? u'\n' : u'\r';
    if (i + 1 < S.size() && S[i + 1] == partner) ++i;
  }
  return out;
}

String TrimTrailingControls(const String& S) {
  std::size_t n = S.size();
  while (n > 0 && S[n - 1] <= 32) --n;
  return S.substr(0, n);
}

}  // namespace vx::text_detail
