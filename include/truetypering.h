// Letter outlines from TrueType fonts: the characters of a text become rings of line and cubic Bezier
// figures, taken from the native glyph outlines of the font selected into a device context; further
// functions hand out the raw outline or bitmap data of one glyph.
//
// Coordinates: a glyph point (fx, fy) placed at the pen (X, Y), Y being the baseline, becomes the point
// (X + fx, Y - fy) in the DC's logical units; glyph y grows upwards, ring y downwards. Text is code page
// 936: a byte below 0x80 is one character, a high-bit byte and the (non-zero) byte after it are one
// double-byte character with the code lead x 256 + trail. Every glyph request uses the identity matrix.
#pragma once

#include "geomshape_api.h"
#include "intersect.h"
#include "ringarray.h"
#include "winport.h"

// Size of the outline buffer the text conversion starts with; it only grows from there.
inline constexpr ULONG TTF_OUTLINE_BUFFER_SIZE = 8192;

// ---- Contours of a text ----

// Appends the rings of every character of text, placed from origin (the top left of the text cell)
// rightwards by each glyph's advance. 1 when every character was converted (an empty text too); 0 when
// a glyph gave no outline (or no DC, or no memory): the rings of the characters before it stay.
GEOMSHAPE_API int GetTTFTextBorder(CRingArray& rings, CDC* dc, POINT origin, unsigned char* text, int length);
// The same with every byte taken as one character.
GEOMSHAPE_API int GetEnglishTTFTextBorder(CRingArray& rings, CDC* dc, POINT origin, char* text, int length);
// GetTTFTextBorder of the string's bytes.
GEOMSHAPE_API int GetTTFStringBorder(CRingArray& rings, CDC* dc, POINT origin, CString text);
// Appends one ring per polygon of a native outline buffer of size bytes, placed at pen (on the
// baseline). Every polygon header and curve record is checked against the buffer: the walk ends at a
// header that is zero, shorter than a header or longer than what is left, and at a polygon whose first
// curve has no point; a curve record running past its polygon ends that polygon, whose curves read so
// far still make its ring.
GEOMSHAPE_API void GetTrueType(CRingArray& rings, POINT pen, ULONG size, char* buffer);

// ---- Raw data of one glyph ----
// The three outline functions clear bufferSize bytes of the caller's buffer first when one is given.
// Results: 0 for a length (count) of 0 or less or a glyph without outline; minus the needed size when
// the buffer is too small (nothing fetched); the needed size without a buffer; else the bytes fetched.

// The native outline of the first character (double-byte when it is a lead byte followed by another).
GEOMSHAPE_API LONG GetTTFTextBorder(char* buffer, ULONG bufferSize, CDC* dc, unsigned char* text, int length);
// The native outline of the first byte as a single-byte character.
GEOMSHAPE_API LONG GetEnglishTTFTextBorder(char* buffer, ULONG bufferSize, CDC* dc, char* text, int length);
// The native outline of a glyph chosen by its index in the font (shaped text such as Arabic).
GEOMSHAPE_API LONG GetArabTTFTextBorder(char* buffer, ULONG bufferSize, CDC* dc, unsigned glyph, int count);
// The size of the 1-bit bitmap of the first character (double-byte as above); 0 when there is none (or
// length is 0 or less).
GEOMSHAPE_API LONG GetTTFTextBmpLength(CDC* dc, char* text, int length);
// The 1-bit bitmap of the first character (rows padded to 32 bits); the result is GetGlyphOutline's (-1
// for a glyph without bitmap or a buffer too small). height and width receive the glyph's black box.
GEOMSHAPE_API LONG GetTTFTextBmp(char* buffer, int bufferSize, int& height, int& width, CDC* dc, char* text,
                                 int length);

// ---- Conversion helpers ----

// Appends the figures of one curve through count points: curve type TT_PRIM_LINE gives one line per
// pair of consecutive points (carrying the control points of the equal straight cubic at the thirds);
// TT_PRIM_CSPLINE gives the cubic Beziers it holds (from the first point, three points per curve, points
// left over joined by lines); every other type is taken as a quadratic B-spline and gives cubic Beziers.
// Fewer than two points add nothing.
GEOMSHAPE_API void GetSpline(CFigureArray& figures, POINT pen, POINTFX* points, unsigned count,
                             unsigned type);
// out = the cubic control points of the quadratic B-spline through the points: its first point, then three
// per quadratic piece (pieces join at the midpoints of consecutive control points); 1 + 3 (count - 2)
// points for three points or more, 4 for two (a straight piece), the point itself for one.
GEOMSHAPE_API void GetSplineRing(CDPointArray& out, POINT pen, POINTFX* points, unsigned count);
// out = the points converted to ring coordinates at pen.
GEOMSHAPE_API void GetLineRing(CDPointArray& out, POINT pen, POINTFX* points, unsigned count);
// The quadratic Bezier in (p0, q, p2) raised to the cubic out (4 points).
GEOMSHAPE_API void GetSpline3Points(CDPoint* out, CDPoint* in);
// GetSpline of start, the count points and start again.
GEOMSHAPE_API void GetTTF(CFigureArray& figures, POINT pen, POINTFX start, unsigned count, POINTFX* points,
                          unsigned type);
// GetSpline of start and the count points.
GEOMSHAPE_API void GetHeadTTF(CFigureArray& figures, POINT pen, POINTFX start, unsigned count,
                              POINTFX* points, unsigned type);
// GetSpline of start, the count points and end.
GEOMSHAPE_API void GetHeadTailTTF(CFigureArray& figures, POINT pen, POINTFX start, POINTFX end,
                                  unsigned count, POINTFX* points, unsigned type);
