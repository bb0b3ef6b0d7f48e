/*
 * Draws through a device context with an owned pen, brush and font, and tracks in FState which of
 * them the context holds. Each drawing call fires Changing, has RequiredState realise only those
 * listed parts whose bits are clear, makes the GDI call and fires Changed. A change to the pen,
 * brush or font reaches ObjectChanged. ObjectChanged clears that bit and, unless the same device
 * object survived, deselects the object through Unrealise. The FSelected fields remember only what
 * the canvas itself selected, so objects that other code selected stay in place.
 */
#include "platform/graphics/canvas.h"

#include "platform/graphics/graphic.h"

namespace vx::plat {

VX_DEFINE_CLASS(TCanvas, TPersistent)

void CanvasDoesNotAllowDrawing() { throw ECanvasError("Canvas does not allow drawing"); }

// Each owned object reports its changes to this canvas, and the objects are destroyed with the
// canvas.
TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()), FFont(std::make_unique<TFont>()) {
  FPen->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
  FBrush->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
  FFont->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
}

// The body runs before the pen, brush and font members are destroyed, so their device objects are
// deselected from the context while the canvas still holds it.
TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::GetHandle() {
  RequiredState(csHandleValid);
  return FHandle;
}

void TCanvas::SetHandle(HDC value) {
  if (value == FHandle) return;
  if (FHandle) DeselectHandles();
  FHandle = value;
  // A new context holds none of the canvas's objects, so every part is marked unrealised and the
  // next drawing call selects all it needs.
  FState = value ? csHandleValid : 0;
}

HDC TCanvas::GetPreparedHandle() {
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  return FHandle;
}

void TCanvas::RequiredState(std::uint8_t parts) {
  // Only missing bits are handled. Asking for csHandleValid|csPenValid|csBrushValid (13) with
  // FState 5 (handle and pen) leaves needed at 8, so only the brush is realised.
  const std::uint8_t needed = parts & ~FState;
  if (!needed) return;
  if (needed & csHandleValid) {
    // The handle comes first because each Realise call works on FHandle. An override that acquires
    // it through SetHandle also resets FState to csHandleValid.
    CreateHandle();
    if (!FHandle) CanvasDoesNotAllowDrawing();
  }
  if (needed & csPenValid) RealisePen();
  if (needed & csBrushValid) RealiseBrush();
  if (needed & csFontValid) RealiseFont();
}

void TCanvas::SelectUnlessCurrent(HGDIOBJ object, UINT kind) {
  if (GetCurrentObject(FHandle, kind) != object) SelectObject(FHandle, object);
}

void TCanvas::RealisePen() {
  FSelectedPen = FPen->GetHandle();
  SelectUnlessCurrent(FSelectedPen, OBJ_PEN);
  // The raster mode is context state, not part of the pen handle, so it is set again on every
  // realise.
  SetROP2(FHandle, PenModeToROP2(FPen->GetMode()));
  FState |= csPenValid;
}

void TCanvas::RealiseBrush() {
  FSelectedBrush = FBrush->GetHandle();
  SelectUnlessCurrent(FSelectedBrush, OBJ_BRUSH);
  // A solid brush is also the background of text and of dashed-pen gaps; any
  // other style lets what lies below show through.
  if (FBrush->GetStyle() == bsSolid) {
    SetBkColor(FHandle, ColorToRGB(FBrush->GetColor()));
    SetBkMode(FHandle, OPAQUE);
  } else {
    SetBkMode(FHandle, TRANSPARENT);
  }
  FState |= csBrushValid;
}

void TCanvas::RealiseFont() {
  FSelectedFont = FFont->GetHandle();
  SelectUnlessCurrent(FSelectedFont, OBJ_FONT);
  SetTextColor(FHandle, ColorToRGB(FFont->GetColor()));
  FState |= csFontValid;
}

void TCanvas::Unrealise(TCanvasState part, HGDIOBJ& selected, int stock) {
  FState &= std::uint8_t(~part);
  if (FHandle && selected) {
    const UINT kind = part == csPenValid ? OBJ_PEN : part == csBrushValid ? OBJ_BRUSH : OBJ_FONT;
    // Code may have selected its own object meanwhile: that one stays.
    if (GetCurrentObject(FHandle, kind) == selected) SelectObject(FHandle, GetStockObject(stock));
  }
  // The handle is forgotten even when other code's object stayed selected, so a later comparison
  // never matches a handle its owner may have freed.
  selected = nullptr;
}

void TCanvas::ObjectChanged(TCanvasState part, HGDIOBJ& selected, HGDIOBJ kept, int stock) {
  // Assigning an equal brush keeps its handle, so KeptHandle returns the one already selected and
  // only the bit is cleared. The next RealiseBrush then finds it current and only sets the
  // background colour and mode again.
  if (selected && kept == selected) {
    FState &= std::uint8_t(~part);
    return;
  }
  Unrealise(part, selected, stock);
}

void TCanvas::DeselectHandles() {
  Unrealise(csPenValid, FSelectedPen, BLACK_PEN);
  Unrealise(csBrushValid, FSelectedBrush, HOLLOW_BRUSH);
  Unrealise(csFontValid, FSelectedFont, SYSTEM_FONT);
}

namespace {
// The handle a pen, brush or font still holds, without making one.
template <class T>
HGDIOBJ KeptHandle(const T& object) {
  // HandleAllocated is checked first so that a change does not create a device object just to
  // compare it. Without a handle this gives nullptr, which never matches.
  return object.HandleAllocated() ? object.GetHandle() : nullptr;
}
}  // namespace

void TCanvas::PenChanged(TObject*) { ObjectChanged(csPenValid, FSelectedPen, KeptHandle(*FPen), BLACK_PEN); }
void TCanvas::BrushChanged(TObject*) { ObjectChanged(csBrushValid, FSelectedBrush, KeptHandle(*FBrush), HOLLOW_BRUSH); }
void TCanvas::FontChanged(TObject*) { ObjectChanged(csFontValid, FSelectedFont, KeptHandle(*FFont), SYSTEM_FONT); }

void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

bool TCanvas::TryLock() {
  if (FLockCount > 0) return false;
  Lock();
  return true;
}

TPoint TCanvas::GetPenPos() {
  RequiredState(csHandleValid);
  TPoint p;
  GetCurrentPositionEx(FHandle, &p);
  return p;
}

void TCanvas::MoveTo(int x, int y) {
  RequiredState(csHandleValid);
  MoveToEx(FHandle, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  // Changing fires before RequiredState, so when no context can be had, OnChanging has fired but
  // OnChange does not. The brush is realised for lines too, because it sets the background of
  // dashed-pen gaps.
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::LineTo(FHandle, x, y);
  Changed();
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::Polyline(FHandle, points.data(), int(points.size()));
  Changed();
}

void TCanvas::PolyBezier(std::span<const TPoint> points) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::PolyBezier(FHandle, points.data(), DWORD(points.size()));
  Changed();
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::Polygon(FHandle, points.data(), int(points.size()));
  Changed();
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::Rectangle(FHandle, x1, y1, x2, y2);
  Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::Ellipse(FHandle, x1, y1, x2, y2);
  Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::RoundRect(FHandle, x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::Arc(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::Chord(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Changing();
  RequiredState(csHandleValid | csPenValid | csBrushValid);
  plat::Pie(FHandle, x1, y1, x2, y2, x3, y3, x4, y4);
  Changed();
}

void TCanvas::FillRect(const TRect& r) {
  Changing();
  // No pen is needed: FillRect takes the brush handle directly and draws no outline.
  RequiredState(csHandleValid | csBrushValid);
  plat::FillRect(FHandle, &r, FBrush->GetHandle());
  Changed();
}

void TCanvas::FrameRect(const TRect& r) {
  Changing();
  RequiredState(csHandleValid | csBrushValid);
  plat::FrameRect(FHandle, &r, FBrush->GetHandle());
  Changed();
}

void TCanvas::TextOut(int x, int y, const String& text) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  TextOutW(FHandle, x, y, text.data(), int(text.size()));
  SIZE extent{};
  GetTextExtentPoint32W(FHandle, text.data(), int(text.size()), &extent);
  // This leaves the position at the text's right end: text 40 units wide written at x = 10 leaves
  // the pen at (50, y).
  MoveToEx(FHandle, x + extent.cx, y, nullptr);
  Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const String& text) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  UINT options = ETO_CLIPPED;
  // ETO_OPAQUE fills r with the context's background colour, which RealiseBrush sets to the brush
  // colour only for solid brushes.
  if (FBrush->GetStyle() != bsClear) options |= ETO_OPAQUE;
  ExtTextOutW(FHandle, x, y, options, &r, text.data(), UINT(text.size()), nullptr);
  Changed();
}

TSize TCanvas::TextExtent(const String& text) {
  RequiredState(csHandleValid | csFontValid);
  SIZE extent{};
  GetTextExtentPoint32W(FHandle, text.data(), int(text.size()), &extent);
  return extent;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  StretchDraw(Rect(x, y, x + graphic->GetWidth(), y + graphic->GetHeight()), graphic);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  Changing();
  RequiredState(csHandleValid);
  graphic->Draw(*this, r);
  Changed();
}

TColor TCanvas::GetPixels(int x, int y) {
  RequiredState(csHandleValid);
  const COLORREF c = GetPixel(FHandle, x, y);
  // CLR_INVALID is reported as -1, and any other result is the pixel's colour.
  return c == CLR_INVALID ? TColor(-1) : TColor(c);
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  Changing();
  RequiredState(csHandleValid | csPenValid);
  SetPixel(FHandle, x, y, ColorToRGB(color));
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source) {
  Changing();
  RequiredState(csHandleValid | csFontValid | csBrushValid);
  // Getting the source's context may acquire it through that canvas's CreateHandle or raise
  // ECanvasError, after this canvas's OnChanging has already fired.
  HDC src = canvas.GetHandle();
  StretchBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), src, source.Left, source.Top,
             source.Width(), source.Height(), FCopyMode);
  Changed();
}

TRect TCanvas::GetClipRect() {
  RequiredState(csHandleValid);
  TRect r;
  GetClipBox(FHandle, &r);
  return r;
}

}  // namespace vx::plat
