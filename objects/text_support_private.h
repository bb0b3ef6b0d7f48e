// Helpers shared by the text objects: guards that put a font or the
// reference mapping on a device context and take it off again on every path,
// and the string rules of texts (printable test, line breaks, trimming).
#pragma once

#include <cstdint>

#include "platform/core/unicode.h"
#include "platform/gdi/gdi.h"

namespace vx {
class TScaleSetting;
}

namespace vx::text_detail {

// Selects Font into DC for the guard's lifetime; the previous font goes back
// afterwards and, with OwnsFont, Font is deleted then.
class TSelectedFont {
public:
  TSelectedFont(vx::plat::HDC DC, vx::plat::HFONT Font, bool OwnsFont);
  ~TSelectedFont();
  TSelectedFont(const TSelectedFont&) = delete;
  TSelectedFont& operator=(const TSelectedFont&) = delete;

private:
  vx::plat::HDC FDC;
  vx::plat::HFONT FFont;
  vx::plat::HGDIOBJ FPrevious;
  bool FOwnsFont;
};

// While active, Scale's device context carries the mapping of the reference
// scale (scRefScale), so that WYSIWYG boxes are measured in the same logical
// size at every zoom. The previous mapping mode, extents and origins come back
// afterwards; selected objects are left alone. Inactive: changes nothing.
class TReferenceMapping {
public:
  TReferenceMapping(TScaleSetting* Scale, bool Active);
  ~TReferenceMapping();
  TReferenceMapping(const TReferenceMapping&) = delete;
  TReferenceMapping& operator=(const TReferenceMapping&) = delete;

private:
  TScaleSetting* FScale = nullptr;
  vx::plat::HDC FDC = nullptr;
  bool FHadRefScale = false;
  int FMapMode = 0;
  vx::plat::SIZE FWindowExt{}, FViewportExt{};
  vx::plat::POINT FWindowOrg{}, FViewportOrg{};
};

// The extent of Text with DC's font, logical units, both never negative.
vx::plat::SIZE MeasureText(vx::plat::HDC DC, const vx::plat::String& Text);
// Text output of a whole string at (X, Y) with DC's font.
void OutputText(vx::plat::HDC DC, std::int32_t X, std::int32_t Y, const vx::plat::String& Text);

// Whether S holds a character above code 31.
bool HasPrintableChar(const vx::plat::String& S);
// S with every unpaired surrogate replaced by U+FFFD, so that text from a
// damaged file or clipboard can be measured and drawn.
vx::plat::String ReplaceUnpairedSurrogates(const vx::plat::String& S);
// S with every CR, LF, CR LF and LF CR turned into one CR LF.
vx::plat::String NormalizeLineBreaks(const vx::plat::String& S);
// S without its trailing characters of code 32 or less.
vx::plat::String TrimTrailingControls(const vx::plat::String& S);

}  // namespace vx::text_detail

namespace vx::text_detail {

// Moves DC's window origin for the guard's lifetime (object-local drawing).
class TWindowOrgGuard {
public:
  TWindowOrgGuard(vx::plat::HDC DC, std::int32_t X, std::int32_t Y) : FDC(DC) {
    vx::plat::SetWindowOrgEx(FDC, X, Y, &FPrevious);
  }
  ~TWindowOrgGuard() { vx::plat::SetWindowOrgEx(FDC, FPrevious.x, FPrevious.y, nullptr); }
  TWindowOrgGuard(const TWindowOrgGuard&) = delete;
  TWindowOrgGuard& operator=(const TWindowOrgGuard&) = delete;

private:
  vx::plat::HDC FDC;
  vx::plat::POINT FPrevious{};
};

}  // namespace vx::text_detail
