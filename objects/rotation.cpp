/*
 * Turns shapes, text, metafile pictures and bitmaps about a centre C by an angle a in radians. The
 * shape functions build a TPointList of turned points through the local TTurn helper, and the
 * Rotated_* functions draw that list as a polygon or polyline. Text is drawn with a logical font
 * whose escapement carries the angle, at a turned reference point. A metafile is played record by
 * record from a private copy: figure records are redrawn turned, font records get the escapement,
 * and text records get a turned reference point. A bitmap is resampled into a new bitmap the size
 * of its turned frame, whose top-left corner is returned in Offset.
 */
#include "objects/rotation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "foundation/vxprocs.h"
#include "platform/emf/emf_format.h"
#include "platform/emf/enhmetafile.h"
#include "platform/gdi/font_resolver.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/jpeg.h"
#include "platform/graphics/metafile.h"

namespace vx {

using vx::plat::HDC;
using vx::plat::POINT;

VX_DEFINE_CLASS(TPointList, TRecordList)

// ---------------------------------------------------------------------------
// TPointList

TPointList::TPointList() : TRecordList(sizeof(TCoordPnt)) {}

// A Capacity of zero or less keeps the list's default capacity; each record is sizeof(TCoordPnt)
// bytes.
TPointList::TPointList(std::int32_t Capacity) : TRecordList(sizeof(TCoordPnt)) {
  if (Capacity > 0) SetCapacity(Capacity);
}

std::int32_t TPointList::Add(TCoordPnt P) { return TRecordList::Add(&P); }

// An index outside 0 .. FCount - 1 answers ZeroPoint instead of raising, and the record bytes are
// copied out with memcpy.
TCoordPnt TPointList::GetPoints(std::int32_t i) const {
  if (i < 0 || i >= FCount) return ZeroPoint;
  TCoordPnt p;
  std::memcpy(&p, RecordAt(i), sizeof p);
  return p;
}

// A negative index raises SListIndexError; an index at or past the end grows the count to i + 1
// first, so SetPoints(5, P) on a three-point list leaves six points.
void TPointList::SetPoints(std::int32_t i, TCoordPnt P) {
  if (i < 0) Error(SListIndexError, i);
  if (i >= FCount) SetCount(i + 1);
  std::memcpy(RecordAt(i), &P, sizeof P);
}

std::int32_t TPointList::GetPointX(std::int32_t i) const { return GetPoints(i).x; }
std::int32_t TPointList::GetPointY(std::int32_t i) const { return GetPoints(i).y; }

// Through GetPoints, an index past the end reads ZeroPoint, so SetPointX(4, 7) on a two-point list
// makes point 4 (7, 0) and the count 5; SetPointY works the same way.
void TPointList::SetPointX(std::int32_t i, std::int32_t x) {
  TCoordPnt p = GetPoints(i);
  p.x = x;
  SetPoints(i, p);
}

void TPointList::SetPointY(std::int32_t i, std::int32_t y) {
  TCoordPnt p = GetPoints(i);
  p.y = y;
  SetPoints(i, p);
}

TCoordPnt TPointList::First() const {
  TCoordPnt p;
  TRecordList::First(&p);
  return p;
}

TCoordPnt TPointList::Last() const {
  TCoordPnt p;
  TRecordList::Last(&p);
  return p;
}

std::int32_t TPointList::IndexOf(TCoordPnt P) const { return TRecordList::IndexOf(&P); }

void TPointList::Insert(std::int32_t i, TCoordPnt P) { TRecordList::Insert(i, &P); }

// ---------------------------------------------------------------------------
// Point lists

namespace {

constexpr double Pi = std::numbers::pi;

// Segments per half turn; a zero setting would never finish an arc.
std::int32_t OutlineDiv() { return std::max<std::int32_t>(Rot_OutlineDiv, 1); }

// T(x, y): a point of reals turned about C, with sine and cosine computed once.
class TTurn {
public:
  // Cosine and sine are computed once here, so turning many points costs two multiplications per
  // coordinate and no extra trigonometry.
  TTurn(TCoordPnt C, double a) : FC(C), FCos(std::cos(a)), FSin(std::sin(a)) {}
  // The centre is added after rounding, so halves go to the even offset
  // (RotatePnt's rule) wherever the centre lies.
  TCoordPnt operator()(double x, double y) const {
    // The point is taken relative to C and turned by the usual rotation matrix; with C = (10, 10)
    // and a = pi/2, the point (12, 10) gives dx = 2, dy = 0, and so (10, 12).
    const double dx = x - FC.x;
    const double dy = y - FC.y;
    return TCoordPnt{Offset(FC.x, dx * FCos - dy * FSin), Offset(FC.y, dx * FSin + dy * FCos)};
  }

private:
  // The sum is formed in 64 bits and clamped to the int32 range, so a far point saturates at
  // INT32_MIN or INT32_MAX instead of wrapping; with Base 3 and Delta 2.5 the result is 3 + 2 = 5.
  static std::int32_t Offset(std::int32_t Base, double Delta) {
    const std::int64_t v = Base + RoundEven64(Delta);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  }

  TCoordPnt FC;
  double FCos;
  double FSin;
};

// Radii and centre of the ellipse inscribed in R (reals).
struct TEllipseFrame {
  // For R = (0, 0, 10, 4) this gives rx = 5, ry = 2 and centre (5, 2); an inverted R (Right <
  // Left) gives a negative radius, and the centre is still the midpoint.
  double rx, ry, cx, cy;
  explicit TEllipseFrame(const TCoordRect& R)
      : rx((static_cast<double>(R.Right) - R.Left) / 2.0),
        ry((static_cast<double>(R.Bottom) - R.Top) / 2.0),
        cx(R.Left + rx),
        cy(R.Top + ry) {}
};

// The arc points of the ellipse in R from the P2 ray to the P1 ray, added to List.
void AddArcPoints(TPointList& List, const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, const TTurn& T) {
  const TEllipseFrame f(R);
  // The arc is cut into segments of pi / OutlineDiv each, the same spacing as RotatedPnts_Ellipse
  // uses.
  const double step = Pi / OutlineDiv();
  // Scaling the ray by the other radius turns the ray angle into the
  // ellipse's parameter.
  double s = GetAngle((P1.x - f.cx) * f.ry, (P1.y - f.cy) * f.rx);
  const double e = GetAngle((P2.x - f.cx) * f.ry, (P2.y - f.cy) * f.rx);
  // The loop runs upward from e, so a start angle not above e is lifted by a full turn; when both
  // rays have the same angle the loop adds nothing and only the single point at s is added.
  if (e > s) s += 2 * Pi;
  for (double t = e; t < s; t += step) List.Add(T(f.cx + f.rx * std::cos(t), f.cy + f.ry * std::sin(t)));
  // The point at s is added on its own, so the arc always ends exactly on the P1 ray and not on
  // the last step before it.
  List.Add(T(f.cx + f.rx * std::cos(s), f.cy + f.ry * std::sin(s)));
}

}  // namespace

// The four corners go top-left, top-right, bottom-right, bottom-left, each turned about C.
std::unique_ptr<TPointList> RotatedPnts_Rectangle(const TCoordRect& R, TCoordPnt C, double a) {
  const TTurn T(C, a);
  auto list = std::make_unique<TPointList>(4);
  list->Add(T(R.Left, R.Top));
  list->Add(T(R.Right, R.Top));
  list->Add(T(R.Right, R.Bottom));
  list->Add(T(R.Left, R.Bottom));
  return list;
}

// w and h are the corner ellipse's width and height, and each corner arc is approximated by four
// points at 0, 30, 60 and 90 degrees; with w = h = 20, dx = 10, A = D = 1.34 and B = Cc = 5, so
// the top-left corner runs (L, Tp + 10), (L + 1.34, Tp + 5), (L + 5, Tp + 1.34), (L + 10, Tp).
std::unique_ptr<TPointList> RotatedPnts_RoundRect(const TCoordRect& R, std::int32_t w, std::int32_t h, TCoordPnt C,
                                                  double a) {
  const TTurn T(C, a);
  const double dx = w / 2.0;
  const double dy = h / 2.0;
  const double A = dx * (1 - std::cos(Pi / 6));
  const double B = dx * (1 - std::cos(Pi / 3));
  const double Cc = dy * (1 - std::sin(Pi / 6));
  const double D = dy * (1 - std::sin(Pi / 3));
  const double L = R.Left, Tp = R.Top, Rr = R.Right, Bb = R.Bottom;
  auto list = std::make_unique<TPointList>(16);
  const TCoordPnt pts[16] = {
      T(L, Tp + dy),       T(L + A, Tp + Cc),  T(L + B, Tp + D),   T(L + dx, Tp),
      T(Rr - dx, Tp),      T(Rr - B, Tp + D),  T(Rr - A, Tp + Cc), T(Rr, Tp + dy),
      T(Rr, Bb - dy),      T(Rr - A, Bb - Cc), T(Rr - B, Bb - D),  T(Rr - dx, Bb),
      T(L + dx, Bb),       T(L + B, Bb - D),   T(L + A, Bb - Cc),  T(L, Bb - dy),
  };
  for (const TCoordPnt& p : pts) list->Add(p);
  return list;
}

// The ellipse outline has 2n points spaced pi / n apart, starting at angle 0; with a setting of 8
// that is 16 points, 22.5 degrees apart.
std::unique_ptr<TPointList> RotatedPnts_Ellipse(const TCoordRect& R, TCoordPnt C, double a) {
  const TTurn T(C, a);
  const TEllipseFrame f(R);
  const std::int32_t n = OutlineDiv();
  const double step = Pi / n;
  auto list = std::make_unique<TPointList>(2 * n);
  // (R.Right, f.cy) equals cx + rx at angle 0, so the first point is exact and takes no cosine.
  list->Add(T(R.Right, f.cy));
  for (std::int32_t i = 1; i < 2 * n; ++i)
    list->Add(T(f.cx + f.rx * std::cos(i * step), f.cy + f.ry * std::sin(i * step)));
  return list;
}

std::unique_ptr<TPointList> RotatedPnts_Arc(const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a) {
  auto list = std::make_unique<TPointList>(OutlineDiv());
  AddArcPoints(*list, R, P1, P2, TTurn(C, a));
  return list;
}

// The chord uses the arc's points, and Rotated_Chord draws them as a polygon, whose closing edge
// is the chord.
std::unique_ptr<TPointList> RotatedPnts_Chord(const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C,
                                              double a) {
  return RotatedPnts_Arc(R, P1, P2, C, a);
}

// The ellipse centre is added after the arc, so the closed polygon runs back through the centre
// and forms the pie.
std::unique_ptr<TPointList> RotatedPnts_Pie(const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a) {
  const TTurn T(C, a);
  auto list = std::make_unique<TPointList>(OutlineDiv() + 2);
  AddArcPoints(*list, R, P1, P2, T);
  const TEllipseFrame f(R);
  list->Add(T(f.cx, f.cy));
  return list;
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

// An empty list draws nothing, so the platform call never receives a zero count.
void DrawPolygon(HDC DC, const TPointList& List) {
  if (List.Count() > 0) vx::plat::Polygon(DC, List.Data(), List.Count());
}

void DrawPolyline(HDC DC, const TPointList& List) {
  if (List.Count() > 0) vx::plat::Polyline(DC, List.Data(), List.Count());
}

}  // namespace

void Rotated_Rectangle(HDC DC, const TCoordRect& R, TCoordPnt C, double a) {
  DrawPolygon(DC, *RotatedPnts_Rectangle(R, C, a));
}

void Rotated_RoundRect(HDC DC, const TCoordRect& R, std::int32_t w, std::int32_t h, TCoordPnt C, double a) {
  DrawPolygon(DC, *RotatedPnts_RoundRect(R, w, h, C, a));
}

void Rotated_Ellipse(HDC DC, const TCoordRect& R, TCoordPnt C, double a) {
  // Width and height are taken in 64 bits, so a rectangle spanning most of the int32 range cannot
  // overflow the subtraction.
  const std::int64_t w = std::abs(static_cast<std::int64_t>(R.Right) - R.Left);
  const std::int64_t h = std::abs(static_cast<std::int64_t>(R.Bottom) - R.Top);
  if (w != h) {
    DrawPolygon(DC, *RotatedPnts_Ellipse(R, C, a));
    return;
  }
  // A circle looks the same at every angle: only its centre moves.
  const TCoordPnt M{static_cast<std::int32_t>((static_cast<std::int64_t>(R.Right) + R.Left) / 2),
                    static_cast<std::int32_t>((static_cast<std::int64_t>(R.Bottom) + R.Top) / 2)};
  // The diameter is clamped to INT32_MAX before it is narrowed to int32.
  Rotated_Circle(DC, M, static_cast<std::int32_t>(std::min<std::int64_t>(w, INT32_MAX)), C, a);
}

// M is a copy, so turning it leaves the caller's point unchanged; with D = 11 the box runs from
// M.x - 5 to M.x + 6, since D / 2 truncates.
void Rotated_Circle(HDC DC, TCoordPnt M, std::int32_t D, TCoordPnt C, double a) {
  RotatePnt(M, C, a);
  const std::int32_t left = M.x - D / 2;
  const std::int32_t top = M.y - D / 2;
  vx::plat::Ellipse(DC, left, top, left + D, top + D);
}

void Rotated_Arc(HDC DC, const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a) {
  DrawPolyline(DC, *RotatedPnts_Arc(R, P1, P2, C, a));
}

void Rotated_Chord(HDC DC, const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a) {
  DrawPolygon(DC, *RotatedPnts_Chord(R, P1, P2, C, a));
}

void Rotated_Pie(HDC DC, const TCoordRect& R, TCoordPnt P1, TCoordPnt P2, TCoordPnt C, double a) {
  DrawPolygon(DC, *RotatedPnts_Pie(R, P1, P2, C, a));
}

// ---------------------------------------------------------------------------
// Text

namespace {

// Only ASCII A to Z are folded to lower case; every other character must match exactly.
bool SameTextIgnoringCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; };
    if (lower(A[i]) != lower(B[i])) return false;
  }
  return true;
}

// Copies Name into a logical font's face-name field (31 characters and a zero).
void SetFaceName(vx::plat::LOGFONTW& Lf, std::u16string_view Name) {
  // The whole field is zeroed before the copy, so no bytes from an earlier, longer name are left
  // behind the new one.
  const std::size_t n = std::min<std::size_t>(Name.size(), vx::plat::LF_FACESIZE - 1);
  std::fill(std::begin(Lf.lfFaceName), std::end(Lf.lfFaceName), u'\0');
  std::copy_n(Name.begin(), n, Lf.lfFaceName);
}

std::u16string_view FaceNameOf(const vx::plat::LOGFONTW& Lf) {
  // Without any zero in the field, the view covers the whole field.
  const auto* end = std::find(std::begin(Lf.lfFaceName), std::end(Lf.lfFaceName), u'\0');
  return std::u16string_view(Lf.lfFaceName, static_cast<std::size_t>(end - std::begin(Lf.lfFaceName)));
}

// Tenths of a degree of a radian angle, rounded.
std::int32_t Tenths(double a) { return RoundEven(a * 1800.0 / Pi); }

// A font selected into a DC for a scope: the previous font goes back and
// this one is deleted on every path.
class TSelectedFont {
public:
  // When font creation failed (null handle), nothing is selected and the destructor neither
  // restores nor deletes anything.
  TSelectedFont(HDC DC, vx::plat::HFONT Font) : FDC(DC), FFont(Font) {
    if (FFont) FOld = vx::plat::SelectObject(FDC, FFont);
  }
  ~TSelectedFont() {
    // The previous font is selected back before the delete, because a font still selected into a
    // DC must not be deleted.
    if (FOld) vx::plat::SelectObject(FDC, FOld);
    if (FFont) vx::plat::DeleteObject(FFont);
  }
  TSelectedFont(const TSelectedFont&) = delete;
  TSelectedFont& operator=(const TSelectedFont&) = delete;

private:
  HDC FDC;
  vx::plat::HFONT FFont;
  vx::plat::HGDIOBJ FOld = nullptr;
};

}  // namespace

// The logical font carries the angle in its escapement, in tenths of a degree with the sign
// reversed: a = pi/2 gives Tenths 900 and lfEscapement -900; lfWidth 0 and the zero precision and
// quality fields leave those choices to the font mapper.
vx::plat::LOGFONTW RotatedLogFont(const vx::plat::TFont& Font, double a) {
  using namespace vx::plat;
  LOGFONTW lf;
  lf.lfHeight = Font.GetHeight();
  lf.lfWidth = 0;
  lf.lfEscapement = -Tenths(a);
  lf.lfOrientation = 0;
  const TFontStyles style = Font.GetStyle();
  lf.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = style.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = style.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = Font.GetCharset();
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 0;
  lf.lfPitchAndFamily = FontPitchToLogical(Font.GetPitch());
  const String& name = Font.GetName();
  // A face named "Default", in any case, is replaced by the platform's default face name.
  SetFaceName(lf, SameTextIgnoringCase(name, u"Default") ? String(gdi::PlatformDefaultFaceName()) : name);
  return lf;
}

// The turned font stays selected only for this call, while the text colour set here stays on the
// DC; the reference point P is turned about C, and the glyphs are turned by the font's escapement.
void Rotated_TextOut(HDC DC, const vx::plat::String& Text, const vx::plat::TFont& Font, TCoordPnt P, TCoordPnt C,
                     double a) {
  const vx::plat::LOGFONTW lf = RotatedLogFont(Font, a);
  TSelectedFont font(DC, vx::plat::CreateFontIndirectW(&lf));
  vx::plat::SetTextColor(DC, vx::plat::ColorToRGB(Font.GetColor()));
  RotatePnt(P, C, a);
  vx::plat::TextOutW(DC, P.x, P.y, Text.data(), static_cast<int>(Text.size()));
}

// ---------------------------------------------------------------------------
// Metafiles

namespace {

using vx::plat::ENHMETARECORD;
using vx::plat::HANDLETABLE;

// Little-endian fields of a record at byte offsets.
std::int32_t I32At(const std::uint8_t* R, std::size_t At) {
  // memcpy reads the field at any alignment, so a record field need not lie on a four-byte
  // boundary.
  std::int32_t v;
  std::memcpy(&v, R + At, sizeof v);
  return v;
}
std::uint32_t U32At(const std::uint8_t* R, std::size_t At) {
  std::uint32_t v;
  std::memcpy(&v, R + At, sizeof v);
  return v;
}
TCoordPnt PointAt(const std::uint8_t* R, std::size_t At) { return TCoordPnt{I32At(R, At), I32At(R, At + 4)}; }
// The four int32 fields are read as Left, Top, Right, Bottom.
TCoordRect RectAt(const std::uint8_t* R, std::size_t At) {
  return TCoordRect{I32At(R, At), I32At(R, At + 4), I32At(R, At + 8), I32At(R, At + 12)};
}

// What every record of one turned playback needs.
struct TTurnedPlayback {
  double Angle;
  TCoordPnt Center;  // device units of the playing DC
};

// Count points of a record from byte PointsAt on, turned; empty when the
// record cannot hold them.
std::vector<POINT> TurnedRecordPoints(const std::uint8_t* R, std::size_t Size, std::size_t PointsAt,
                                      std::uint64_t Count, TCoordPnt C, double a) {
  // The limit is checked by division rather than multiplication, so a huge Count cannot overflow;
  // with Size 44 and PointsAt 28 there is room for two eight-byte POINTs, and a Count of 3 gives
  // an empty vector, as does a Count of 0.
  if (PointsAt > Size || Count > (Size - PointsAt) / sizeof(POINT)) return {};
  std::vector<POINT> pts(static_cast<std::size_t>(Count));
  if (!pts.empty()) std::memcpy(pts.data(), R + PointsAt, pts.size() * sizeof(POINT));
  // Only the copied points are turned; the record bytes stay untouched.
  RotatePoints(pts.data(), static_cast<std::int32_t>(pts.size()), C, a);
  return pts;
}

// Draws a figure record turned; false when the record is no turned figure.
// A figure record too short for its counts is skipped.
bool PlayTurnedFigure(HDC DC, const std::uint8_t* R, std::size_t Size, std::uint32_t Type, TCoordPnt C, double a) {
  using namespace vx::plat;
  // Each record starts with an 8-byte type and size and a 16-byte bounds rectangle, so a point
  // count sits at byte 24 and figure data starts at byte 8 or 24 to 32.
  switch (Type) {
    case EMR_POLYGON:
    case EMR_POLYLINE: {
      // A record too short for its fields still returns true, so it is dropped and not played
      // unturned by the caller.
      if (Size < 28) return true;
      const auto pts = TurnedRecordPoints(R, Size, 28, U32At(R, 24), C, a);
      if (pts.empty()) return true;
      if (Type == EMR_POLYGON)
        Polygon(DC, pts.data(), static_cast<int>(pts.size()));
      else
        Polyline(DC, pts.data(), static_cast<int>(pts.size()));
      return true;
    }
    case EMR_POLYPOLYLINE: {
      if (Size < 32) return true;
      const std::uint64_t polys = U32At(R, 24);
      const std::uint64_t total = U32At(R, 28);
      // Each polyline count takes four bytes, so more counts than the remaining bytes could hold
      // marks the record as broken.
      if (polys > (Size - 32) / 4) return true;
      std::vector<DWORD> counts(static_cast<std::size_t>(polys));
      if (!counts.empty()) std::memcpy(counts.data(), R + 32, counts.size() * sizeof(DWORD));
      std::uint64_t sum = 0;
      for (DWORD c : counts) sum += c;
      // The counts must add up to the record's total, or PolyPolyline would read past the points
      // it is given.
      if (sum != total) return true;
      const auto pts = TurnedRecordPoints(R, Size, 32 + 4 * static_cast<std::size_t>(polys), total, C, a);
      // An empty points vector, which is what a short record produces, fails the size test, so the
      // record is skipped.
      if (pts.size() != total || counts.empty()) return true;
      PolyPolyline(DC, pts.data(), counts.data(), static_cast<DWORD>(counts.size()));
      return true;
    }
    case EMR_MOVETOEX:
    case EMR_LINETO: {
      if (Size < 16) return true;
      TCoordPnt p = PointAt(R, 8);
      RotatePnt(p, C, a);
      if (Type == EMR_MOVETOEX)
        MoveToEx(DC, p.x, p.y, nullptr);
      else
        LineTo(DC, p.x, p.y);
      return true;
    }
    case EMR_ELLIPSE:
    case EMR_RECTANGLE:
      if (Size < 24) return true;
      if (Type == EMR_ELLIPSE)
        Rotated_Ellipse(DC, RectAt(R, 8), C, a);
      else
        Rotated_Rectangle(DC, RectAt(R, 8), C, a);
      return true;
    case EMR_ROUNDRECT:
      if (Size < 32) return true;
      Rotated_RoundRect(DC, RectAt(R, 8), I32At(R, 24), I32At(R, 28), C, a);
      return true;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE: {
      if (Size < 40) return true;
      const TCoordRect box = RectAt(R, 8);
      const TCoordPnt s = PointAt(R, 24);
      const TCoordPnt e = PointAt(R, 32);
      if (Type == EMR_ARC)
        Rotated_Arc(DC, box, s, e, C, a);
      else if (Type == EMR_CHORD)
        Rotated_Chord(DC, box, s, e, C, a);
      else
        Rotated_Pie(DC, box, s, e, C, a);
      return true;
    }
    default:
      // A record that is no figure goes back to PlayTurnedRecord, which turns font or text records
      // and plays the rest unchanged.
      return false;
  }
}

// The font record played with its escapement turned, and the raster face
// "MS Sans Serif" (which has no turned glyphs) replaced by "ARIAL".
void PlayTurnedFont(HDC DC, HANDLETABLE* Table, const ENHMETARECORD* Record, int Objects, double a) {
  using namespace vx::plat;
  EMREXTCREATEFONTINDIRECTW copy;
  static_assert(sizeof copy == 332);
  // The caller has checked that the record holds at least 332 bytes; only that fixed part is
  // copied, and nSize is set to the copy's size so playback reads no further than the copy.
  std::memcpy(static_cast<void*>(&copy), Record, sizeof copy);
  copy.emr.nSize = sizeof copy;
  // The angle is subtracted with the same sign as in RotatedLogFont: escapement 0 and a = pi/4
  // give -450.
  copy.elfw.lfEscapement -= Tenths(a);
  if (SameTextIgnoringCase(FaceNameOf(copy.elfw), u"MS Sans Serif")) SetFaceName(copy.elfw, u"ARIAL");
  PlayEnhMetaFileRecord(DC, Table, reinterpret_cast<const ENHMETARECORD*>(&copy), static_cast<UINT>(Objects));
}

// The wide-text record played at its turned reference point; the record's
// own point is put back afterwards.
void PlayTurnedText(HDC DC, HANDLETABLE* Table, const ENHMETARECORD* Record, int Objects, TCoordPnt C, double a) {
  using namespace vx::plat;
  // A text record is followed by its string and spacing data and has no fixed length, so it is
  // changed in place at this offset instead of being copied like a font record.
  constexpr std::size_t ReferenceAt = offsetof(EMREXTTEXTOUTW, emrtext) + offsetof(EMRTEXT, ptlReference);
  auto* bytes = reinterpret_cast<std::uint8_t*>(const_cast<ENHMETARECORD*>(Record));
  const TCoordPnt previous = PointAt(bytes, ReferenceAt);
  TCoordPnt p = previous;
  RotatePnt(p, C, a);
  std::memcpy(bytes + ReferenceAt, &p, sizeof p);
  PlayEnhMetaFileRecord(DC, Table, Record, static_cast<UINT>(Objects));
  std::memcpy(bytes + ReferenceAt, &previous, sizeof previous);
}

// The centre is converted again for each record because mapping records played earlier in the
// stream can change the DC's mapping between records.
int PlayTurnedRecord(HDC DC, HANDLETABLE* Table, const ENHMETARECORD* Record, int Objects,
                     const TTurnedPlayback& Turn) {
  using namespace vx::plat;
  // The centre in the record's logical units, under the playback mapping
  // that is in force while the records play.
  POINT c = Turn.Center;
  DPtoLP(DC, &c, 1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(Record);
  const std::size_t size = Record->nSize;
  const std::uint32_t type = Record->iType;
  if (PlayTurnedFigure(DC, bytes, size, type, c, Turn.Angle)) return 1;
  // These size tests keep PlayTurnedFont and PlayTurnedText from reading past a short record; a
  // short font or text record plays unchanged.
  if (type == EMR_EXTCREATEFONTINDIRECTW && size >= sizeof(EMREXTCREATEFONTINDIRECTW)) {
    PlayTurnedFont(DC, Table, Record, Objects, Turn.Angle);
  } else if (type == EMR_EXTTEXTOUTW && size >= kEmrExtTextOutFixed) {
    PlayTurnedText(DC, Table, Record, Objects, c, Turn.Angle);
  } else {
    PlayEnhMetaFileRecord(DC, Table, Record, static_cast<UINT>(Objects));
  }
  // Returning 1 keeps the enumeration going, even after a skipped record.
  return 1;  // always go on
}

// Owns a metafile handle for a scope.
class TMetafileCopy {
public:
  // The handle may be null, for example when the copy failed; the destructor then deletes nothing.
  explicit TMetafileCopy(vx::plat::HENHMETAFILE Handle) : FHandle(Handle) {}
  ~TMetafileCopy() {
    if (FHandle) vx::plat::DeleteEnhMetaFile(FHandle);
  }
  TMetafileCopy(const TMetafileCopy&) = delete;
  TMetafileCopy& operator=(const TMetafileCopy&) = delete;
  vx::plat::HENHMETAFILE Get() const { return FHandle; }

private:
  vx::plat::HENHMETAFILE FHandle;
};

}  // namespace

// An empty metafile, or one with no handle, draws nothing. The records play into the frame (0, 0)
// to (width, height) of the picture, while C is given in device units.
void Rotated_Metafile(HDC DC, vx::plat::TMetafile& MF, TCoordPnt C, double a) {
  if (MF.GetEmpty() || !MF.GetHandle()) return;
  const TTurnedPlayback turn{a, C};
  const vx::plat::RECT frame{0, 0, MF.GetWidth(), MF.GetHeight()};
  // The records are enumerated from a private copy, so a picture changed
  // during the playback cannot pull the records away underneath.
  TMetafileCopy copy(vx::plat::CopyEnhMetaFileW(MF.GetHandle(), nullptr));
  // When copying fails, nothing is drawn.
  if (!copy.Get()) return;
  vx::plat::emf::EnumEnhMetaFile(
      DC, copy.Get(),
      [&turn](HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objects) {
        // turn is captured by reference; this holds because EnumEnhMetaFile has returned before
        // turn goes out of scope.
        return PlayTurnedRecord(dc, table, record, objects, turn);
      },
      &frame);
}

// ---------------------------------------------------------------------------
// Bitmaps

std::unique_ptr<vx::plat::TBitmap> CreateRotatedBitmap(const vx::plat::TGraphic& Graphic, TCoordPnt C, double a,
                                                       TCoordPnt& Offset) {
  using vx::plat::TBitmap;
  // 1. The source: a bitmap as it is, a JPEG image decoded into a temporary bitmap.
  std::unique_ptr<TBitmap> temporary;
  const TBitmap* source = nullptr;
  // Any graphic that is neither a bitmap nor a JPEG image leaves source null, and the function
  // returns nullptr.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&Graphic)) {
    source = bitmap;
  } else if (dynamic_cast<const vx::plat::TJPEGImage*>(&Graphic)) {
    temporary = std::make_unique<TBitmap>();
    temporary->Assign(&Graphic);
    source = temporary.get();
  }
  // For a null or empty source the function returns nullptr and Offset keeps its old value.
  if (!source || source->GetEmpty()) return nullptr;
  const std::int32_t W = source->GetWidth();
  const std::int32_t H = source->GetHeight();

  // 2. The frame: the source's corners turned about C.
  TCoordPnt corners[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  RotatePoints(corners, 4, C, a);
  const TLimRec L = GetPolygonLimits(corners, 4);
  Offset = TCoordPnt{L.Xmin, L.Ymin};
  // The frame is the bounding box of the turned corners; for W = 100, H = 50, C = (0, 0) and a =
  // pi, the corners become (0, 0), (-100, 0), (-100, -50) and (0, -50), so Offset = (-100, -50), w
  // = 100 and h = 50.
  const std::int32_t w = L.Xmax - L.Xmin;
  const std::int32_t h = L.Ymax - L.Ymin;

  // 3. The result: the source's format and transparency, the frame's size.
  auto result = std::make_unique<TBitmap>();
  // Assign takes over the source's format and transparency settings, and SetSize then gives the
  // bitmap the frame's size; the transparent colour is set again after the resize.
  result->Assign(source);
  const bool transparent = source->GetTransparent();
  // Result pixels that show no source pixel get this colour: the transparent colour, so they drop
  // out when the bitmap is drawn transparently, or white otherwise.
  const vx::plat::TColor background = transparent ? source->GetTransparentColor() : vx::plat::clWhite;
  result->SetSize(w, h);
  if (transparent) result->SetTransparentColor(background);

  // 4. Every result pixel shows the source pixel under its centre turned
  // back about the same C.
  const double cosB = std::cos(-a);
  const double sinB = std::sin(-a);
  const std::uint32_t fill = vx::plat::ColorToPixel(vx::plat::ColorToRGB(background));
  for (std::int32_t ty = 0; ty < h; ++ty) {
    std::uint32_t* row = result->GetScanLine(ty);
    if (!row) continue;
    for (std::int32_t tx = 0; tx < w; ++tx) {
      // The pixel centre (+0.5) is taken in the source's coordinates relative to C; in the a = pi
      // example, pixel (0, 0) gives x = -99.5 and y = -49.5.
      const double x = Offset.x + tx + 0.5 - C.x;
      const double y = Offset.y + ty + 0.5 - C.y;
      // floor picks the source pixel that contains the turned-back centre (nearest neighbour); in
      // the example this gives sx = 99 and sy = 49, the source's bottom-right pixel.
      const double sx = std::floor(C.x + x * cosB - y * sinB);
      const double sy = std::floor(C.y + x * sinB + y * cosB);
      if (sx >= 0 && sy >= 0 && sx < W && sy < H)
        row[tx] = source->GetScanLine(static_cast<std::int32_t>(sy))[static_cast<std::int32_t>(sx)];
      else
        row[tx] = fill;
    }
  }
  // The bitmap is flagged as modified after its pixels have been written directly.
  result->SetModified(true);
  return result;
}

}  // namespace vx
