// Device contexts. Every DC draws into a 32-bit bitmap: a memory DC into the bitmap selected into it,
// a window DC into the window's client bitmap (CreateBitmapSurfaceDC), a screen or printer DC into a
// bitmap of its device's size, made when first drawn on. The GDI rules the drawing code relies on hold:
// lines leave out their last pixel, raster operations combine pen and screen bit by bit, rectangles
// leave out their right and bottom edge, logical coordinates go through the mapping mode, and all
// output is clipped to the selected clip region.
//
// A DC can also record the calls it receives, each with its arguments and the state that decides how
// it draws (pen, brush, raster operation, origins), and can be told to fail a named call, so a test can
// check what was drawn without comparing pixels and can exercise a caller's fall-back path.
#pragma once

#include "winport/font.h"
#include "winport/gdiobj.h"
#include "winport/glyph.h"

#include <string>
#include <vector>

// ---- mapping modes
#define MM_TEXT 1
// Modes 2 to 6 have fixed scales: 0.1 mm, 0.01 mm, 0.01 inch, 0.001 inch and 1/1440 inch per
// logical unit. Their y axis points up, so with both origins at zero a point further down the page
// has a negative y, and a rectangle's top is the larger number.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// The last two modes take their scale from the window and viewport extents. The isotropic one
// shrinks one viewport extent so that x and y units stay equally long; the anisotropic one scales
// each axis by itself.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// ---- raster operations for lines and fills
#define R2_BLACK 1
// A code minus one is a truth table indexed by pen bit * 2 + screen bit. R2_COPYPEN is 13, so its
// table is 12, binary 1100: set exactly where the pen bit is 1. R2_XORPEN is 7, table 0110: set
// where pen and screen differ.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
// Drawing the same figure twice with this operation brings the old pixels back, since D ^ P ^ P is
// D. Rubber-band lines depend on that, and on pen, origin and mapping being the same for both
// passes.
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
// Also undone by a second pass, but its table is 1001: a black pen inverts what is under it and a
// white pen leaves it alone, the reverse of R2_XORPEN.
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// ---- raster operations for block transfers: bits 16..23 are the truth table over pattern, source, dest
#define SRCCOPY 0x00CC0020u
// The table index is pattern * 4 + source * 2 + dest. 0xEE is binary 11101110, clear only at 0 and
// 4, where source and dest are both 0, which makes it source OR dest.
#define SRCPAINT 0x00EE0086u
// 0x88 sets bits 3 and 7, so a pixel keeps its value only where the source is 1. A masked image is
// drawn in two steps: SRCAND with a mask that is black inside the shape, then SRCPAINT with an
// image that is black outside it.
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
// 0xFB is clear only at index 2 (pattern 0, source 1, dest 0), so this is pattern OR NOT source OR
// dest. It reads the source in spite of its name and needs a block transfer with a source DC, not
// PatBlt.
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
// 0x55 is set at the even indices, where dest is 0. Pattern and source do not matter, so no brush
// or source DC has a say in the result.
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// The background mode decides whether the gaps around text, between hatch lines and in dashed pens
// are filled with the background colour (OPAQUE) or left as they are.
#define TRANSPARENT 1
#define OPAQUE 2

// These modes matter when a stretch shrinks the image. BLACKONWHITE ANDs dropped pixels into the
// kept ones, so black detail survives; WHITEONBLACK ORs them, so white detail survives;
// COLORONCOLOR just drops them.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// ---- text alignment
#define TA_NOUPDATECP 0
// With this flag the text functions start at the current position instead of the x and y passed to
// them, and move that position on past the text.
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// 6 contains the bit of TA_RIGHT (2), so `align & TA_RIGHT` is also true for centred text. Mask
// with TA_CENTER and compare: (align & 6) == 2 is right, == 6 is centre, == 0 is left.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
// 24 contains the bit of TA_BOTTOM (8), so the vertical part needs the same masked comparison:
// (align & 24) == 8 is bottom, == 24 is baseline, == 0 is top.
#define TA_BASELINE 24

// Fills the rectangle passed to ExtTextOut with the background colour before the text is drawn,
// whatever the background mode is.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// ---- DrawText
#define DT_TOP 0x00000000
// DT_LEFT and DT_TOP are zero and cannot be tested with `&`; they hold when the centre, right and
// bottom flags are absent.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Vertical centring and DT_BOTTOM take effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing: the rectangle is resized to fit the text. With DT_WORDBREAK its
// width is the limit that lines are broken at, so set it before the call.
#define DT_CALCRECT 0x00000400
// Without this flag a single '&' is not shown but underlines the next character, and '&&' shows
// one '&'. Text that comes from data, such as a file name, needs the flag to show its ampersands.
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
// Lets the ellipsis flags write the shortened text back into the caller's buffer, so that text
// must then be writable and not a literal, although the parameter is declared constant.
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000

// ---- DrawEdge
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
// An edge is one outer and one inner line. Raised is 1 | 4 = 5 and sunken 2 | 8 = 10; mixing the
// two directions gives a groove (etched, 2 | 4 = 6) or a ridge (bump, 1 | 8 = 9).
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// Shrinks the caller's rectangle to the area inside the edge, which is why DrawEdge takes a
// writable rectangle.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// ---- GetDeviceCaps
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define RASTERCAPS 38
// Used to turn point sizes into font heights: points * dpi / 72. A 12 point font at 96 dpi is 16
// pixels high; LOGFONT takes that as a negative height to mean the character height without
// internal leading.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
// The whole sheet in device units, including margins the printer cannot reach. HORZRES and VERTRES
// cover the printable part, and the offsets tell how far that part's corner lies from the sheet's
// corner.
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
// These are bits of the RASTERCAPS value and are tested with `&`, unlike the DT_ values of
// TECHNOLOGY, which are compared whole.
#define RC_BITBLT 0x0001
#define RC_STRETCHBLT 0x0800
#define RC_DI_BITMAP 0x0080
#define RC_STRETCHDIB 0x2000

// The devices a DC can stand for and what GetDeviceCaps reports for them; a test may change them.
enum class DeviceKind { Screen, Printer };
struct DeviceProfile {
    // Millimetres, pixels and dots per inch are separate fields with nothing here tying them
    // together, so keep them consistent when changing one: 1920 pixels over 508 mm (20 inches) is
    // 96 dots per inch.
    int horzSizeMm; // HORZSIZE
    int vertSizeMm; // VERTSIZE
    int horzRes;    // HORZRES, pixels
    int vertRes;    // VERTRES, pixels
    int logPixelsX; // LOGPIXELSX, dots per inch
    int logPixelsY; // LOGPIXELSY
    int bitsPixel;  // BITSPIXEL
    int technology; // DT_RASDISPLAY or DT_RASPRINTER
};
// Replaces the whole profile of a device kind, not of one DC. To change a single field, read the
// profile with GetDeviceProfile, alter it and set it back; to leave no trace in later tests,
// restore the old one.
WINPORT_API void SetDeviceProfile(DeviceKind kind, const DeviceProfile& profile);
WINPORT_API DeviceProfile GetDeviceProfile(DeviceKind kind);

// One recorded call: its name as in the class form ("LineTo", "PolyPolygon" ...), its integer arguments
// in logical units as passed, its point lists and text, whether it was made to fail, and the state that
// decided how it drew.
struct DcCall {
    std::string name;
    // Kept as passed, before any mapping, so an expected value in a test is the number the drawing
    // code used and not a pixel position.
    std::vector<long> args;
    std::vector<POINT> points;
    // Splits `points` into runs: counts {3, 4} with seven points means points 0 to 2 are the first
    // figure and 3 to 6 the second.
    std::vector<INT> counts; // points per polygon or polyline of a Poly-Poly call
    std::string text;        // code page bytes of a text call
    BOOL failed = FALSE;
    // Pen and brush are held as descriptions rather than handles, so a record can still be read
    // after the drawing code has deleted its objects. A pattern brush's description can itself
    // carry a handle, which has no such guarantee.
    LOGPEN pen{};
    LOGBRUSH brush{};
    // These defaults are also the attributes a new GDI device context starts with.
    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    // In MM_TEXT the device position is logical - windowOrg + viewportOrg: x 30 with window origin
    // 10 and viewport origin 5 lands on pixel 25. The extents are not recorded, so in the scaled
    // modes the origins alone do not give the pixel.
    POINT windowOrg{};
    POINT viewportOrg{};
};

// ---- the handle form
WINPORT_API HDC CreateCompatibleDC(HDC reference);
WINPORT_API HDC CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init);
WINPORT_API HDC CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init);
// A DC that draws straight onto target without selecting it: the DC of a window's client bitmap.
WINPORT_API HDC CreateBitmapSurfaceDC(HBITMAP target);
// Select the earlier objects back before this call; a bitmap or pen still selected into a DC must
// not be deleted.
WINPORT_API BOOL DeleteDC(HDC dc);
WINPORT_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Returns the object that was selected before. Callers keep it and select it back before deleting
// their own object. For a region the result is a region type and not a handle, so it must not be
// selected back.
WINPORT_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
WINPORT_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// The region is in device units and is not moved by the mapping mode, unlike the rectangles of
// IntersectClipRect. A null region removes the clipping.
WINPORT_API int SelectClipRgn(HDC dc, HRGN rgn);
WINPORT_API int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
// Can only make the clip smaller. To widen it again, bracket the change with SaveDC and RestoreDC
// or select a new region.
WINPORT_API int IntersectClipRect(HDC dc, int l, int t, int r, int b);
WINPORT_API int ExcludeClipRect(HDC dc, int l, int t, int r, int b);
WINPORT_API int OffsetClipRgn(HDC dc, int dx, int dy);
WINPORT_API int GetClipBox(HDC dc, LPRECT box);
// Copies into `out`, which must already be a valid region. Returns 1 when a clip region is set, 0
// when there is none and -1 on an error, not a region type as GetClipBox does.
WINPORT_API int GetClipRgn(HDC dc, HRGN out);
WINPORT_API BOOL PtVisible(HDC dc, int x, int y);
WINPORT_API BOOL RectVisible(HDC dc, LPCRECT r);
WINPORT_API int GetDeviceCaps(HDC dc, int index);
WINPORT_API int SaveDC(HDC dc);
// A positive number is what SaveDC returned and also drops states saved after it; -1 means the
// latest one. With saves 1, 2 and 3 on the stack, restoring 2 discards 3 as well.
WINPORT_API BOOL RestoreDC(HDC dc, int saved);
WINPORT_API HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL background);
WINPORT_API UINT RealizePalette(HDC dc);

WINPORT_API COLORREF SetBkColor(HDC dc, COLORREF c);
WINPORT_API COLORREF GetBkColor(HDC dc);
WINPORT_API int SetBkMode(HDC dc, int mode);
WINPORT_API int GetBkMode(HDC dc);
WINPORT_API COLORREF SetTextColor(HDC dc, COLORREF c);
WINPORT_API COLORREF GetTextColor(HDC dc);
WINPORT_API int SetROP2(HDC dc, int rop2);
WINPORT_API int GetROP2(HDC dc);
WINPORT_API int SetPolyFillMode(HDC dc, int mode);
WINPORT_API int GetPolyFillMode(HDC dc);
WINPORT_API int SetStretchBltMode(HDC dc, int mode);
WINPORT_API int GetStretchBltMode(HDC dc);
WINPORT_API UINT SetTextAlign(HDC dc, UINT align);
WINPORT_API UINT GetTextAlign(HDC dc);
WINPORT_API int SetArcDirection(HDC dc, int dir);
WINPORT_API int GetArcDirection(HDC dc);
WINPORT_API BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
WINPORT_API int SetTextCharacterExtra(HDC dc, int extra);

WINPORT_API int SetMapMode(HDC dc, int mode);
WINPORT_API int GetMapMode(HDC dc);
WINPORT_API BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
WINPORT_API BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
// Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC. Window extent 1000 with viewport extent
// 500 makes two logical units one pixel. In the isotropic mode set the window extent before the
// viewport extent, since the latter is adjusted to fit it.
WINPORT_API BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE old);
WINPORT_API BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE old);
WINPORT_API BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
WINPORT_API BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
WINPORT_API BOOL GetWindowOrgEx(HDC dc, LPPOINT p);
WINPORT_API BOOL GetViewportOrgEx(HDC dc, LPPOINT p);
WINPORT_API BOOL GetWindowExtEx(HDC dc, LPSIZE s);
WINPORT_API BOOL GetViewportExtEx(HDC dc, LPSIZE s);
// Converts the points in place, so keep a copy if the logical values are needed later.
WINPORT_API BOOL LPtoDP(HDC dc, LPPOINT pts, int count);
WINPORT_API BOOL DPtoLP(HDC dc, LPPOINT pts, int count);

WINPORT_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
WINPORT_API BOOL GetCurrentPositionEx(HDC dc, LPPOINT p);
// Draws from the current position and moves it to (x, y). From (0, 0) to (10, 0) it sets x 0 to 9;
// the next line starts at 10, so in a chain drawn with R2_XORPEN a joint is not hit twice.
WINPORT_API BOOL LineTo(HDC dc, int x, int y);
WINPORT_API BOOL Polyline(HDC dc, const POINT* pts, int count);
// Starts at the current position and leaves it at the last point; Polyline neither uses nor moves
// it.
WINPORT_API BOOL PolylineTo(HDC dc, const POINT* pts, DWORD count);
WINPORT_API BOOL PolyPolyline(HDC dc, const POINT* pts, const DWORD* counts, DWORD polylines);
WINPORT_API BOOL Polygon(HDC dc, const POINT* pts, int count);
WINPORT_API BOOL PolyPolygon(HDC dc, const POINT* pts, const INT* counts, int polygons);
// Takes one start point and three points per curve, so 1 + 3n: two curves need 7. PolyBezierTo
// starts at the current position and takes 3n.
WINPORT_API BOOL PolyBezier(HDC dc, const POINT* pts, DWORD count);
WINPORT_API BOOL PolyBezierTo(HDC dc, const POINT* pts, DWORD count);
// Outlined with the pen and filled with the brush. (0, 0, 10, 10) covers pixels 0 to 9 each way;
// select a null brush to get the outline alone.
WINPORT_API BOOL Rectangle(HDC dc, int l, int t, int r, int b);
WINPORT_API BOOL RoundRect(HDC dc, int l, int t, int r, int b, int w, int h);
WINPORT_API BOOL Ellipse(HDC dc, int l, int t, int r, int b);
// The two end points only give directions from the ellipse's centre; the arc starts and ends where
// those rays cross the ellipse, so they need not lie on it. The arc direction decides which of the
// two parts is drawn.
WINPORT_API BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
WINPORT_API BOOL ArcTo(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
WINPORT_API BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
WINPORT_API BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
WINPORT_API int FillRect(HDC dc, LPCRECT r, HBRUSH brush);
WINPORT_API int FrameRect(HDC dc, LPCRECT r, HBRUSH brush);
WINPORT_API BOOL InvertRect(HDC dc, LPCRECT r);
// Drawn by XOR, so a second call with the same rectangle removes it. Calls must therefore come in
// pairs, with nothing repainted between them.
WINPORT_API BOOL DrawFocusRect(HDC dc, LPCRECT r);
WINPORT_API BOOL DrawEdge(HDC dc, LPRECT r, UINT edge, UINT flags);
WINPORT_API BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
WINPORT_API BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
WINPORT_API BOOL InvertRgn(HDC dc, HRGN rgn);
WINPORT_API BOOL PaintRgn(HDC dc, HRGN rgn);
WINPORT_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
WINPORT_API BOOL SetPixelV(HDC dc, int x, int y, COLORREF c);
WINPORT_API COLORREF GetPixel(HDC dc, int x, int y);
WINPORT_API BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
WINPORT_API BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
WINPORT_API BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                            DWORD rop);

// The count is in bytes, not characters: a double-byte character counts as two, and a count that
// ends between them cuts it in half.
WINPORT_API BOOL TextOut(HDC dc, int x, int y, LPCTSTR text, int count);
WINPORT_API BOOL ExtTextOut(HDC dc, int x, int y, UINT options, LPCRECT r, LPCTSTR text, UINT count,
                            const INT* dx);
WINPORT_API int DrawText(HDC dc, LPCTSTR text, int count, LPRECT r, UINT format);
WINPORT_API BOOL GetTextExtentPoint32(HDC dc, LPCTSTR text, int count, LPSIZE size);
WINPORT_API BOOL GetTextExtentPoint(HDC dc, LPCTSTR text, int count, LPSIZE size);
WINPORT_API BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC tm);
WINPORT_API int GetTextFace(HDC dc, int size, LPTSTR face);
WINPORT_API BOOL GetCharWidth(HDC dc, UINT first, UINT last, LPINT widths);
WINPORT_API BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths);
WINPORT_API BOOL GetCharABCWidths(HDC dc, UINT first, UINT last, LPABC abc);
// Outline, bitmap or metrics of one character (a code page 936 code: a byte, or lead * 256 + trail) or,
// with GGO_GLYPH_INDEX, of one glyph index of the selected font, in device units.
WINPORT_API DWORD GetGlyphOutline(HDC dc, UINT ch, UINT format, LPGLYPHMETRICS gm, DWORD size, LPVOID buffer,
                                  const MAT2* mat);

// With this flag a character the font lacks gives index 0xFFFF instead of the font's default
// glyph.
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001
// Glyph indices of the selected font's first face for code page 936 text, one per character.
WINPORT_API DWORD GetGlyphIndices(HDC dc, LPCTSTR text, int count, LPWORD indices, DWORD flags);

// ---- printing: a printer DC's page is its surface; StartPage clears it to white
#define SP_ERROR (-1)
struct DOCINFO {
    int cbSize;
    LPCTSTR lpszDocName;
    LPCTSTR lpszOutput;
    LPCTSTR lpszDatatype;
    DWORD fwType;
};
typedef DOCINFO* LPDOCINFO;
// A job runs StartDoc, then StartPage and EndPage around each page, then EndDoc. AbortDoc ends the
// job in place of EndDoc.
WINPORT_API int StartDoc(HDC dc, const DOCINFO* info); // a job number > 0, or <= 0 on failure
WINPORT_API int EndDoc(HDC dc);
WINPORT_API int AbortDoc(HDC dc);
WINPORT_API int StartPage(HDC dc);
WINPORT_API int EndPage(HDC dc);

// ---- recording and failing calls
WINPORT_API void DcStartRecording(HDC dc, BOOL drawPixels);
WINPORT_API void DcStopRecording(HDC dc);
// The result is a reference, not a copy. Copy it before making or clearing further calls if the
// earlier list is still needed.
WINPORT_API const std::vector<DcCall>& DcRecordedCalls(HDC dc);
WINPORT_API void DcClearRecordedCalls(HDC dc);
// Makes the next `times` calls of that name fail (times < 0: every call until set to 0 again).
WINPORT_API void DcFailCall(HDC dc, LPCSTR name, int times);
// Lets the next `skip` calls of that name through, then fails `times` of them as DcFailCall does.
WINPORT_API void DcFailCallAfter(HDC dc, LPCSTR name, int skip, int times);

// Object form of the handle functions above: the inline methods forward to the global function of
// the same name, and the `::` prefix is needed there because the member name would otherwise hide
// it.
class WINPORT_API CDC {
public:
    HDC m_hDC = nullptr;
    // The inline methods here, queries and measurements included, all go through m_hDC; setting
    // this handle does not redirect them.
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

    CDC() = default;
    // Copying is barred because two objects would then hold the same handle and both could delete
    // it.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    // ---- creation
    BOOL CreateCompatibleDC(CDC* reference) {
        // A null reference is allowed and is passed on as a null handle, which stands for the
        // screen. The new handle goes straight to Attach, whose result tells the caller whether
        // creation worked.
        return Attach(::CreateCompatibleDC(reference ? reference->m_hDC : nullptr));
    }
    BOOL CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init);
    BOOL CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init) {
        return Attach(::CreateIC(driver, device, output, init));
    }
    BOOL DeleteDC();
    BOOL Attach(HDC dc);
    // Gives up the handle without deleting it, so the caller has to see to it from then on.
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL IsPrinting() const { return m_bPrinting; }
    static CDC* FromHandle(HDC dc);

    // ---- objects
    CPen* SelectObject(CPen* pen) { return (CPen*)SelectGdiObject(pen); }
    // The cast holds because selecting an object returns the previous one of the same kind: a
    // brush comes back for a brush.
    CBrush* SelectObject(CBrush* brush) { return (CBrush*)SelectGdiObject(brush); }
    CFont* SelectObject(CFont* font) { return (CFont*)SelectGdiObject(font); }
    CBitmap* SelectObject(CBitmap* bitmap) { return (CBitmap*)SelectGdiObject(bitmap); }
    CGdiObject* SelectObject(CGdiObject* obj) { return SelectGdiObject(obj); }
    // Selecting a region sets the clip and returns the region type, so the old clip cannot be
    // restored from the result as a pen can. Use SaveDC for that.
    int SelectObject(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? (HRGN)rgn->m_hObject : nullptr); }
    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    CGdiObject* SelectStockObject(int index) {
        return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
    }
    CPen* GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
    CBrush* GetCurrentBrush() const {
        return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH));
    }
    CFont* GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
    CBitmap* GetCurrentBitmap() const {
        return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP));
    }
    CPalette* SelectPalette(CPalette* pal, BOOL background) {
        return CPalette::FromHandle(
            ::SelectPalette(m_hDC, pal ? (HPALETTE)pal->m_hObject : nullptr, background));
    }
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    virtual int SaveDC() { return ::SaveDC(m_hDC); }
    virtual BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

    // ---- attributes
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    int SetROP2(int rop2) { return ::SetROP2(m_hDC, rop2); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    int GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetArcDirection(int dir) { return ::SetArcDirection(m_hDC, dir); }
    int GetArcDirection() const { return ::GetArcDirection(m_hDC); }
    CPoint SetBrushOrg(int x, int y) {
        // Zeroed first, so the result is (0, 0) rather than garbage when the call leaves it
        // unwritten. The other wrappers that return a point or size do the same, which means a
        // failure looks like a zero origin.
        POINT o{};
        ::SetBrushOrgEx(m_hDC, x, y, &o);
        return o;
    }
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    int SetTextCharacterExtra(int extra) { return ::SetTextCharacterExtra(m_hDC, extra); }

    // ---- mapping
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    CPoint SetWindowOrg(int x, int y) {
        POINT o{};
        ::SetWindowOrgEx(m_hDC, x, y, &o);
        return o;
    }
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint OffsetWindowOrg(int dx, int dy) {
        POINT o{};
        ::OffsetWindowOrgEx(m_hDC, dx, dy, &o);
        return o;
    }
    CPoint GetWindowOrg() const {
        POINT p{};
        ::GetWindowOrgEx(m_hDC, &p);
        return p;
    }
    CPoint SetViewportOrg(int x, int y) {
        POINT o{};
        ::SetViewportOrgEx(m_hDC, x, y, &o);
        return o;
    }
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy) {
        POINT o{};
        ::OffsetViewportOrgEx(m_hDC, dx, dy, &o);
        return o;
    }
    CPoint GetViewportOrg() const {
        POINT p{};
        ::GetViewportOrgEx(m_hDC, &p);
        return p;
    }
    CSize SetWindowExt(int x, int y) {
        SIZE o{};
        ::SetWindowExtEx(m_hDC, x, y, &o);
        return o;
    }
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const {
        SIZE s{};
        ::GetWindowExtEx(m_hDC, &s);
        return s;
    }
    CSize SetViewportExt(int x, int y) {
        SIZE o{};
        ::SetViewportExtEx(m_hDC, x, y, &o);
        return o;
    }
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const {
        SIZE s{};
        ::GetViewportExtEx(m_hDC, &s);
        return s;
    }
    void LPtoDP(LPPOINT pts, int count = 1) const { ::LPtoDP(m_hDC, pts, count); }
    // A RECT is laid out as two points, left/top then right/bottom, so it is converted as an array
    // of two. In a mode whose y axis points up, the result can have top below bottom; normalise it
    // before testing or filling.
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, (LPPOINT)r, 2); }
    void LPtoDP(LPSIZE s) const;
    void DPtoLP(LPPOINT pts, int count = 1) const { ::DPtoLP(m_hDC, pts, count); }
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, (LPPOINT)r, 2); }
    void DPtoLP(LPSIZE s) const;

    // ---- clipping
    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
    int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? (HRGN)rgn->m_hObject : nullptr); }
    int SelectClipRgn(CRgn* rgn, int mode) {
        return ::ExtSelectClipRgn(m_hDC, rgn ? (HRGN)rgn->m_hObject : nullptr, mode);
    }
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    // Reads the rectangle directly, so it must not be null; the same goes for the other overloads
    // that unpack a rectangle into four numbers.
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL PtVisible(POINT p) const { return PtVisible(p.x, p.y); }
    BOOL RectVisible(LPCRECT r) const { return ::RectVisible(m_hDC, r); }

    // ---- lines and curves
    CPoint GetCurrentPosition() const {
        POINT p{};
        ::GetCurrentPositionEx(m_hDC, &p);
        return p;
    }
    CPoint MoveTo(int x, int y) {
        POINT o{};
        ::MoveToEx(m_hDC, x, y, &o);
        return o;
    }
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
    // The count turns into an unsigned DWORD in the call, so it must not be negative: -1 would
    // become 4294967295.
    BOOL PolylineTo(const POINT* pts, int count) { return ::PolylineTo(m_hDC, pts, count); }
    BOOL PolyPolyline(const POINT* pts, const DWORD* counts, int n) {
        return ::PolyPolyline(m_hDC, pts, counts, n);
    }
    BOOL PolyBezier(const POINT* pts, int count) { return ::PolyBezier(m_hDC, pts, count); }
    BOOL PolyBezierTo(const POINT* pts, int count) { return ::PolyBezierTo(m_hDC, pts, count); }
    BOOL Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
        return ::Arc(m_hDC, l, t, r, b, xs, ys, xe, ye);
    }
    BOOL Arc(LPCRECT r, POINT s, POINT e) {
        return Arc(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
    }
    BOOL ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
        return ::ArcTo(m_hDC, l, t, r, b, xs, ys, xe, ye);
    }
    BOOL ArcTo(LPCRECT r, POINT s, POINT e) {
        return ArcTo(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
    }

    // ---- filled shapes
    BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }
    BOOL PolyPolygon(const POINT* pts, const INT* counts, int n) {
        return ::PolyPolygon(m_hDC, pts, counts, n);
    }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL RoundRect(LPCRECT r, POINT p) { return RoundRect(r->left, r->top, r->right, r->bottom, p.x, p.y); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
        return ::Chord(m_hDC, l, t, r, b, xs, ys, xe, ye);
    }
    BOOL Chord(LPCRECT r, POINT s, POINT e) {
        return Chord(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
    }
    BOOL Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
        return ::Pie(m_hDC, l, t, r, b, xs, ys, xe, ye);
    }
    BOOL Pie(LPCRECT r, POINT s, POINT e) {
        return Pie(r->left, r->top, r->right, r->bottom, s.x, s.y, e.x, e.y);
    }
    void FillRect(LPCRECT r, CBrush* brush) {
        ::FillRect(m_hDC, r, brush ? (HBRUSH)brush->m_hObject : nullptr);
    }
    void FrameRect(LPCRECT r, CBrush* brush) {
        ::FrameRect(m_hDC, r, brush ? (HBRUSH)brush->m_hObject : nullptr);
    }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    // Sets the background colour to c and leaves it so, as the class library does.
    void FillSolidRect(LPCRECT r, COLORREF c);
    // Takes a width and height, while FillRect and the rectangle form take right and bottom: x 10
    // with w 20 ends before x 30.
    void FillSolidRect(int x, int y, int w, int h, COLORREF c);
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight);
    BOOL FillRgn(CRgn* rgn, CBrush* brush) {
        // Region and brush are both read without a check and must not be null, unlike the brush of
        // FillRect, which may be.
        return ::FillRgn(m_hDC, (HRGN)rgn->m_hObject, (HBRUSH)brush->m_hObject);
    }
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int w, int h) {
        return ::FrameRgn(m_hDC, (HRGN)rgn->m_hObject, (HBRUSH)brush->m_hObject, w, h);
    }
    BOOL InvertRgn(CRgn* rgn) { return ::InvertRgn(m_hDC, (HRGN)rgn->m_hObject); }
    BOOL PaintRgn(CRgn* rgn) { return ::PaintRgn(m_hDC, (HRGN)rgn->m_hObject); }

    // ---- pixels and blocks
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
        // A null source is passed on as a null handle, which suits operations that ignore the
        // source, such as BLACKNESS or DSTINVERT.
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }

    // ---- text (code page 936 bytes; -1 as count means up to the terminating zero)
    virtual BOOL TextOut(int x, int y, LPCTSTR text, int count) {
        return ::TextOut(m_hDC, x, y, text, count);
    }
    BOOL TextOut(int x, int y, LPCTSTR text);
    virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCTSTR text, UINT count, LPINT dx) {
        return ::ExtTextOut(m_hDC, x, y, options, r, text, count, dx);
    }
    virtual int DrawText(LPCTSTR text, int count, LPRECT r, UINT format) {
        return ::DrawText(m_hDC, text, count, r, format);
    }
    // Goes through the virtual form with -1 for the count, so a derived class that overrides that
    // one also catches these calls.
    int DrawText(LPCTSTR text, LPRECT r, UINT format) { return DrawText(text, -1, r, format); }
    CSize GetTextExtent(LPCTSTR text, int count) const;
    CSize GetTextExtent(LPCTSTR text) const;
    // Same as GetTextExtent, because output and measurement share one handle here.
    CSize GetOutputTextExtent(LPCTSTR text, int count) const { return GetTextExtent(text, count); }
    CSize GetOutputTextExtent(LPCTSTR text) const { return GetTextExtent(text); }
    BOOL GetTextExtentPoint32(LPCTSTR text, int count, LPSIZE s) const {
        return ::GetTextExtentPoint32(m_hDC, text, count, s);
    }
    BOOL GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
    BOOL GetOutputTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetrics(m_hDC, tm); }
    int GetTextFace(int size, LPTSTR face) const { return ::GetTextFace(m_hDC, size, face); }
    BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const {
        return ::GetCharWidth(m_hDC, first, last, widths);
    }
    BOOL GetCharABCWidths(UINT first, UINT last, LPABC abc) const {
        return ::GetCharABCWidths(m_hDC, first, last, abc);
    }
    DWORD GetGlyphOutline(UINT ch, UINT format, LPGLYPHMETRICS gm, DWORD size, LPVOID buffer,
                          const MAT2* mat) const {
        return ::GetGlyphOutline(m_hDC, ch, format, gm, size, buffer, mat);
    }

    // ---- printing
    int StartDoc(LPCTSTR name) {
        // cbSize tells the callee which structure it was given. The null output name sends the job
        // to the device instead of a file. The structure lives on the stack and holds just a
        // pointer to the name, so both are good for the duration of the call only.
        DOCINFO di{sizeof(DOCINFO), name, nullptr, nullptr, 0};
        return ::StartDoc(m_hDC, &di);
    }
    int StartDoc(LPDOCINFO info) { return ::StartDoc(m_hDC, info); }
    int EndDoc() { return ::EndDoc(m_hDC); }
    int AbortDoc() { return ::AbortDoc(m_hDC); }
    int StartPage() { return ::StartPage(m_hDC); }
    int EndPage() { return ::EndPage(m_hDC); }

    // ---- recording (see the top of this file)
    void StartRecording(BOOL drawPixels = TRUE) { DcStartRecording(m_hDC, drawPixels); }
    void StopRecording() { DcStopRecording(m_hDC); }
    const std::vector<DcCall>& GetRecordedCalls() const { return DcRecordedCalls(m_hDC); }
    void ClearRecordedCalls() { DcClearRecordedCalls(m_hDC); }
    // With the default of -1 the named call keeps failing until FailCall(name, 0). The name is the
    // one DcCall records, such as "LineTo".
    void FailCall(LPCSTR name, int times = -1) { DcFailCall(m_hDC, name, times); }

protected:
    // The typed SelectObject overloads for pen, brush, font and bitmap meet here, so a change to
    // how wrapped objects are selected belongs in this method. Regions and raw handles bypass it.
    CGdiObject* SelectGdiObject(CGdiObject* obj);
};
