// Drawing calls and the standard records each becomes: the recording tests
// check the records' fields, the independent-reader test hands the same
// recordings to another program.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <vector>

#include "tests/emf/emf_test_util.h"

namespace vx::plat::emftest {

// A drawing call made on a recording DC, the record types it must produce and an optional check of
// their fields. The check is nullptr where the types alone are checked. Offsets count from the
// record's start: standard EMF records begin with a type and a size, so record fields start at 8.
struct CallCase {
  const char* Name;
  std::function<void(HDC)> Draw;
  std::vector<DWORD> Expected;                               // record types, in order
  std::function<void(const std::vector<Record>&)> CheckFields;  // key fields of those records
};

// Lets parameterised test output show a case by its name.
inline void PrintTo(const CallCase& c, std::ostream* os) { *os << c.Name; }

inline const POINT kTriangle[] = {{10, 10}, {50, 12}, {30, 40}};

inline std::vector<CallCase> CallCases() {
  return {
      {"MoveToLineTo",
       [](HDC dc) {
         MoveToEx(dc, 3, 4, nullptr);
         LineTo(dc, 30, -7);
       },
       {EMR_MOVETOEX, EMR_LINETO},
       [](const std::vector<Record>& r) {
         // The point sits at offset 8: x at 8 and y at 12.
         EXPECT_EQ(r[0].I32(8), 3);
         EXPECT_EQ(r[0].I32(12), 4);
         EXPECT_EQ(r[1].I32(8), 30);
         EXPECT_EQ(r[1].I32(12), -7);
       }},
      {"PolygonIs32Bit",  // small coordinates still give the 32-bit record, so it can be turned
       [](HDC dc) { Polygon(dc, kTriangle, 3); },
       {EMR_POLYGON},
       [](const std::vector<Record>& r) {
         // 28 bytes of type, size, 16-byte bounds and point count come before the points, followed
         // by 8 bytes per point.
         ASSERT_EQ(r[0].Bytes.size(), 28u + 3 * 8);
         EXPECT_EQ(r[0].U32(24), 3u);
         EXPECT_EQ(r[0].I32(28), 10);
         EXPECT_EQ(r[0].I32(28 + 8), 50);
         // 28 + 16 + 4 is the y of the third point, 40.
         EXPECT_EQ(r[0].I32(28 + 16 + 4), 40);
       }},
      {"Polyline",
       [](HDC dc) { Polyline(dc, kTriangle, 3); },
       {EMR_POLYLINE},
       [](const std::vector<Record>& r) { EXPECT_EQ(r[0].U32(24), 3u); }},
      {"PolyPolyline",
       [](HDC dc) {
         const POINT pts[] = {{0, 0}, {5, 5}, {10, 0}, {20, 20}, {25, 30}};
         const DWORD counts[] = {3, 2};
         PolyPolyline(dc, pts, counts, 2);
       },
       {EMR_POLYPOLYLINE},
       [](const std::vector<Record>& r) {
         EXPECT_EQ(r[0].U32(24), 2u);  // polylines
         EXPECT_EQ(r[0].U32(28), 5u);  // points
         // The counts start at 32 and take 4 bytes each, so with two polylines the points begin at
         // 40.
         EXPECT_EQ(r[0].U32(32), 3u);
         EXPECT_EQ(r[0].U32(36), 2u);
         // The fifth point (index 4) is at 40 + 4 * 8, and its x is 25.
         EXPECT_EQ(r[0].I32(40 + 4 * 8), 25);  // the last point follows the counts
       }},
      {"PolyPolygon",
       [](HDC dc) {
         const POINT pts[] = {{0, 0}, {9, 0}, {9, 9}, {20, 20}, {29, 20}, {29, 29}};
         const int counts[] = {3, 3};
         PolyPolygon(dc, pts, counts, 2);
       },
       {EMR_POLYPOLYGON},
       [](const std::vector<Record>& r) { EXPECT_EQ(r[0].U32(28), 6u); }},
      {"PolyBezier",
       [](HDC dc) {
         const POINT pts[] = {{0, 0}, {10, 20}, {20, 20}, {30, 0}};
         PolyBezier(dc, pts, 4);
       },
       {EMR_POLYBEZIER},
       [](const std::vector<Record>& r) { EXPECT_EQ(r[0].U32(24), 4u); }},
      {"Rectangle",
       [](HDC dc) { Rectangle(dc, 1, 2, 30, 40); },
       {EMR_RECTANGLE},
       [](const std::vector<Record>& r) {
         // The box follows the 16-byte bounds, at offset 8.
         EXPECT_EQ(r[0].At<RECT>(8), (RECT{1, 2, 30, 40}));
       }},
      {"Ellipse",
       [](HDC dc) { Ellipse(dc, 5, 6, 25, 16); },
       {EMR_ELLIPSE},
       [](const std::vector<Record>& r) { EXPECT_EQ(r[0].At<RECT>(8), (RECT{5, 6, 25, 16})); }},
      {"RoundRect",
       [](HDC dc) { RoundRect(dc, 0, 0, 40, 30, 8, 6); },
       {EMR_ROUNDRECT},
       [](const std::vector<Record>& r) {
         // The corner size follows the 16-byte box, at offset 24.
         EXPECT_EQ(r[0].I32(24), 8);
         EXPECT_EQ(r[0].I32(28), 6);
       }},
      {"Arc",
       [](HDC dc) { Arc(dc, 0, 0, 40, 40, 40, 20, 0, 20); },
       {EMR_ARC},
       [](const std::vector<Record>& r) {
         // The start and end points follow the box, at offsets 24 and 32.
         EXPECT_EQ(r[0].At<POINT>(24), (POINT{40, 20}));
         EXPECT_EQ(r[0].At<POINT>(32), (POINT{0, 20}));
       }},
      {"Chord", [](HDC dc) { Chord(dc, 0, 0, 40, 40, 40, 20, 0, 20); }, {EMR_CHORD}, nullptr},
      {"Pie", [](HDC dc) { Pie(dc, 0, 0, 40, 40, 40, 20, 0, 20); }, {EMR_PIE}, nullptr},
      {"ArcTo", [](HDC dc) { ArcTo(dc, 0, 0, 40, 40, 40, 20, 0, 20); }, {EMR_ARCTO}, nullptr},
      {"SetPixel",
       [](HDC dc) { SetPixel(dc, 7, 8, 0x123456); },
       {EMR_SETPIXELV},
       [](const std::vector<Record>& r) {
         EXPECT_EQ(r[0].At<POINT>(8), (POINT{7, 8}));
         // The colour comes after the point, at offset 16.
         EXPECT_EQ(r[0].U32(16), 0x123456u);
       }},
      {"Modes",
       [](HDC dc) {
         SetROP2(dc, R2_NOTXORPEN);
         SetBkMode(dc, TRANSPARENT);
         SetBkColor(dc, 0x00FF00);
         SetTextColor(dc, 0x0000FF);
         SetTextAlign(dc, TA_BASELINE | TA_CENTER);
         SetPolyFillMode(dc, WINDING);
         SetStretchBltMode(dc, COLORONCOLOR);
         SetBrushOrgEx(dc, 3, 5, nullptr);
       },
       {EMR_SETROP2, EMR_SETBKMODE, EMR_SETBKCOLOR, EMR_SETTEXTCOLOR, EMR_SETTEXTALIGN, EMR_SETPOLYFILLMODE,
        EMR_SETSTRETCHBLTMODE, EMR_SETBRUSHORGEX},
       [](const std::vector<Record>& r) {
         // Each of these records holds its single value at offset 8. The polygon fill and stretch
         // modes are checked by type only.
         EXPECT_EQ(r[0].U32(8), static_cast<DWORD>(R2_NOTXORPEN));
         EXPECT_EQ(r[1].U32(8), static_cast<DWORD>(TRANSPARENT));
         EXPECT_EQ(r[2].U32(8), 0x00FF00u);
         EXPECT_EQ(r[3].U32(8), 0x0000FFu);
         EXPECT_EQ(r[4].U32(8), TA_BASELINE | TA_CENTER);
         EXPECT_EQ(r[7].At<POINT>(8), (POINT{3, 5}));
       }},
      {"Mapping",
       [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 100, 200, nullptr);
         SetViewportExtEx(dc, 50, -50, nullptr);
         SetWindowOrgEx(dc, 7, 8, nullptr);
         SetViewportOrgEx(dc, 9, 10, nullptr);
         OffsetWindowOrgEx(dc, 1, 2, nullptr);  // no offset record exists: the new origin is recorded
         ScaleViewportExtEx(dc, 2, 1, 3, 1, nullptr);
       },
       {EMR_SETMAPMODE, EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX, EMR_SETWINDOWORGEX, EMR_SETVIEWPORTORGEX,
        EMR_SETWINDOWORGEX, EMR_SCALEVIEWPORTEXTEX},
       [](const std::vector<Record>& r) {
         EXPECT_EQ(r[0].U32(8), static_cast<DWORD>(MM_ANISOTROPIC));
         EXPECT_EQ(r[2].At<POINT>(8), (POINT{50, -50}));
         // Offsetting the origin (7,8) by (1,2) is recorded as the absolute origin (8,10).
         EXPECT_EQ(r[5].At<POINT>(8), (POINT{8, 10}));
         // The scale record holds x numerator, x denominator, y numerator and y denominator in
         // that order, so offset 16 holds the y numerator, 3.
         EXPECT_EQ(r[6].I32(16), 3);
       }},
      {"SaveRestore",
       [](HDC dc) {
         SaveDC(dc);
         SaveDC(dc);
         RestoreDC(dc, -2);
         SaveDC(dc);
         SaveDC(dc);
         SaveDC(dc);
         RestoreDC(dc, 2);  // an absolute level is written relative to the depth: 3 saved, back to 2
       },
       {EMR_SAVEDC, EMR_SAVEDC, EMR_RESTOREDC, EMR_SAVEDC, EMR_SAVEDC, EMR_SAVEDC, EMR_RESTOREDC},
       [](const std::vector<Record>& r) {
         // The relative restore is written as given.
         EXPECT_EQ(r[2].I32(8), -2);
         // Restoring to level 2 from a depth of 3 pops two saved states, so it is written as the
         // same -2.
         EXPECT_EQ(r[6].I32(8), -2);
       }},
      {"Clipping",
       [](HDC dc) {
         IntersectClipRect(dc, 1, 2, 50, 60);
         ExcludeClipRect(dc, 5, 5, 10, 10);
         OffsetClipRgn(dc, 3, 4);
         HRGN rgn = CreateRectRgn(0, 0, 20, 30);
         SelectClipRgn(dc, rgn);
         // The clip region was already written into the record at selection, so deleting the
         // handle does not change the recording.
         DeleteObject(rgn);
         SelectClipRgn(dc, nullptr);
       },
       {EMR_INTERSECTCLIPRECT, EMR_EXCLUDECLIPRECT, EMR_OFFSETCLIPRGN, EMR_EXTSELECTCLIPRGN, EMR_EXTSELECTCLIPRGN},
       [](const std::vector<Record>& r) {
         EXPECT_EQ(r[0].At<RECT>(8), (RECT{1, 2, 50, 60}));
         // The record has the region data size at 8 and the mode at 12, then the region data at
         // 16: a 32-byte header followed by its rectangles.
         EXPECT_EQ(r[3].U32(12), static_cast<DWORD>(RGN_COPY));
         const auto header = r[3].At<RGNDATAHEADER>(16);
         EXPECT_EQ(header.nCount, 1u);
         EXPECT_EQ(r[3].At<RECT>(16 + 32), (RECT{0, 0, 20, 30}));
         // A cleared clip region is written with a data size of 0.
         EXPECT_EQ(r[4].U32(8), 0u);  // no region: clipping removed
       }},
      {"PatBltHasNoBitmap",
       [](HDC dc) { PatBlt(dc, 1, 2, 10, 20, PATCOPY); },
       {EMR_BITBLT},
       [](const std::vector<Record>& r) {
         // PatBlt is recorded as a BitBlt record with no source bitmap. offsetof takes the offsets
         // from the record structure itself.
         EXPECT_EQ(r[0].U32(offsetof(EMRBITBLT, dwRop)), PATCOPY);
         EXPECT_EQ(r[0].U32(offsetof(EMRBITBLT, cbBmiSrc)), 0u);
         EXPECT_EQ(r[0].I32(offsetof(EMRBITBLT, cxDest)), 10);
       }},
  };
}

}  // namespace vx::plat::emftest
