// Glyph outlines and bitmaps in the Windows buffer layouts (GetGlyphOutline): 16.16 fixed-point
// coordinates, polygon headers followed by line and spline records, 1-bit glyph bitmaps with rows
// padded to 32 bits.
#pragma once

#include "winport/wintypes.h"

#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_BEZIER 3
#define GGO_GRAY2_BITMAP 4
#define GGO_GRAY4_BITMAP 5
#define GGO_GRAY8_BITMAP 6
#define GGO_GLYPH_INDEX 0x0080
#define GGO_UNHINTED 0x0100

#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3

#define GDI_ERROR 0xFFFFFFFFu

#pragma pack(push, 1)
struct FIXED {
    WORD fract;  // 1/65536 units, offset 0
    SHORT value; // integer part, offset 2
};
struct MAT2 {
    FIXED eM11; // offset 0
    FIXED eM12; // offset 4
    FIXED eM21; // offset 8
    FIXED eM22; // offset 12
};
struct POINTFX {
    FIXED x; // offset 0
    FIXED y; // y grows upwards from the baseline, offset 4
};
struct TTPOLYCURVE {
    WORD wType;      // TT_PRIM_*, offset 0
    WORD cpfx;       // number of points that follow, offset 2
    POINTFX apfx[1]; // offset 4
};
struct TTPOLYGONHEADER {
    DWORD cb;         // bytes of this polygon, header and curves, offset 0
    DWORD dwType;     // TT_POLYGON_TYPE, offset 4
    POINTFX pfxStart; // offset 8
};
#pragma pack(pop)
static_assert(sizeof(FIXED) == 4 && sizeof(MAT2) == 16 && sizeof(POINTFX) == 8);
static_assert(sizeof(TTPOLYCURVE) == 12 && offsetof(TTPOLYCURVE, apfx) == 4);
static_assert(sizeof(TTPOLYGONHEADER) == 16 && offsetof(TTPOLYGONHEADER, pfxStart) == 8);
typedef TTPOLYGONHEADER* LPTTPOLYGONHEADER;
typedef TTPOLYCURVE* LPTTPOLYCURVE;

struct GLYPHMETRICS {
    UINT gmBlackBoxX;      // device units, offset 0
    UINT gmBlackBoxY;      // offset 4
    POINT gmptGlyphOrigin; // black box's upper left corner from the origin, y up, offset 8
    SHORT gmCellIncX;      // advance, offset 16
    SHORT gmCellIncY;      // offset 18
};
static_assert(sizeof(GLYPHMETRICS) == 20 && offsetof(GLYPHMETRICS, gmCellIncX) == 16);
typedef GLYPHMETRICS* LPGLYPHMETRICS;

struct ABC {
    int abcA;  // offset 0
    UINT abcB; // offset 4
    int abcC;  // offset 8
};
static_assert(sizeof(ABC) == 12);
typedef ABC* LPABC;

// v in 16.16 fixed point, the nearest step (a half away from zero); past +-32768 the largest or smallest
// the word holds, NaN 0.
WINPORT_API FIXED FixedFromDouble(double v);
inline double FixedToDouble(FIXED f) {
    return f.value + f.fract / 65536.0;
}
