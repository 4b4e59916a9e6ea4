// GDI objects: pens, brushes, bitmaps, regions, palettes and the stock objects, in their handle form
// (CreatePen, SelectObject, DeleteObject ...) and in their class form (CPen, CBrush, CBitmap, CRgn ...).
// A handle stays valid until DeleteObject; a device context keeps the data of what it has selected, so
// deleting a selected object never leaves the context drawing from freed memory.
#pragma once

#include "winport/winmsg.h"
#include "winport/wintypes.h"

// ---- pen styles
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
// The low four bits hold the line style, while the type, end cap and join flags sit above them.
// Mask before comparing: PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH is 0x10201, and with the mask it
// gives 1, PS_DASH.
#define PS_STYLE_MASK 0x0000000F
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
// Round caps, round joins and PS_COSMETIC are zero, so no bit test can find them; they hold when
// the other flags of their group are absent.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000

// ---- brush styles and hatches
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERN 5
#define HS_HORIZONTAL 0
// Hatches count from 0, so a zero lbHatch in a BS_HATCHED brush means horizontal lines, not a
// missing hatch.
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// ---- stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// Index 9 has no name here, so the stock indexes are not a gapless range.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// ---- object types (GetObjectType)
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A memory context has a type of its own, so a test for "is this a device context" has to accept
// both OBJ_DC and OBJ_MEMDC.
#define OBJ_MEMDC 10

// ---- regions
#ifndef ERROR
#define ERROR 0
#endif
// Region calls that return int answer with one of these codes or ERROR (0). The combine modes
// below reuse the same small numbers (RGN_OR and SIMPLEREGION are both 2), so the compiler will
// not notice a mix-up.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
// Polygon fill modes. With two nested squares drawn in the same direction, ALTERNATE leaves the
// inner one as a hole because its points are enclosed twice, an even number; WINDING fills it.
#define ALTERNATE 1
#define WINDING 2

// The top byte is 0xFF, while a plain RGB colour has 0 there, so this value cannot be mistaken for
// white (0x00FFFFFF).
#define CLR_INVALID 0xFFFFFFFFu
// The top byte 2 marks a colour to be matched against the palette; the low three bytes stay an
// ordinary RGB value. PALETTERGB(255, 0, 0) is 0x020000FF.
#define PALETTERGB(r, g, b) (0x02000000u | RGB(r, g, b))
// The WORD cast keeps the index to 16 bits so that it cannot spill into the marker byte: 5 gives
// 0x01000005, and -1 gives 0x0100FFFF instead of overwriting the 1.
#define PALETTEINDEX(i) ((COLORREF)(0x01000000u | (DWORD)(WORD)(i)))

// ---- system colours (GetSysColor): the classic Windows scheme
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
// 25 is skipped, so a table indexed by these values needs an unused slot there.
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
// The names from here on are second names for indexes above. A switch cannot list both names of a
// pair, since the case values would be equal.
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

struct LOGPEN {
    UINT lopnStyle;     // PS_* style, offset 0
    POINT lopnWidth;    // width in logical units in x; y unused, offset 4
    COLORREF lopnColor; // offset 12
};
// 4 bytes of style, 8 of POINT and 4 of colour; this holds only while POINT is two 32-bit values.
static_assert(sizeof(LOGPEN) == 16);

// The last field is as wide as a pointer, so the record takes 16 bytes in a 64-bit build and 12 in
// a 32-bit one. It therefore has no fixed size to assert.
struct LOGBRUSH {
    UINT lbStyle;      // BS_*, offset 0
    COLORREF lbColor;  // offset 4
    ULONG_PTR lbHatch; // HS_* for BS_HATCHED; a bitmap handle for BS_PATTERN, offset 8
};

// GetObject of a bitmap. bmBits is a pointer on Windows, so the record is not a file record here.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;      // pixels
    LONG bmHeight;     // pixels
    // Round up when computing it: a 24-bit row of 5 pixels holds 15 bytes of colour and takes 16.
    LONG bmWidthBytes; // bytes per scan line, even
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Red comes first in memory, unlike the RGBQUAD entries of a DIB colour table, which start with
// blue. Copying one to the other needs a swap of red and blue.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

// A header followed by a variable number of entries; the declared array only marks where they
// start. Allocate sizeof(LOGPALETTE) + (n - 1) * sizeof(PALETTEENTRY) bytes: for 256 entries that
// is 8 + 255 * 4 = 1028.
struct LOGPALETTE {
    WORD palVersion;             // 0x300, offset 0
    WORD palNumEntries;          // offset 2
    PALETTEENTRY palPalEntry[1]; // palNumEntries entries, offset 4
};
static_assert(sizeof(LOGPALETTE) == 8);
typedef LOGPALETTE* LPLOGPALETTE;

WINPORT_API HPEN CreatePen(int style, int width, COLORREF color);
WINPORT_API HPEN CreatePenIndirect(const LOGPEN* lp);
WINPORT_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD styleCount,
                              const DWORD* styles);
WINPORT_API HBRUSH CreateSolidBrush(COLORREF color);
WINPORT_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
WINPORT_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
WINPORT_API HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
WINPORT_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
WINPORT_API HPALETTE CreatePalette(const LOGPALETTE* lp);
WINPORT_API UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out);
WINPORT_API UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in);
WINPORT_API UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
WINPORT_API HGDIOBJ GetStockObject(int index);
WINPORT_API BOOL DeleteObject(HGDIOBJ obj);
WINPORT_API DWORD GetObjectType(HGDIOBJ obj);
// Fills a LOGPEN, LOGBRUSH, LOGFONT, BITMAP or WORD (palette entry count); returns the bytes written,
// or the size needed when out is null.
WINPORT_API int GetObject(HGDIOBJ obj, int size, LPVOID out);
WINPORT_API DWORD GetSysColor(int index);
WINPORT_API HBRUSH GetSysColorBrush(int index);

// ---- regions (device units)
WINPORT_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
WINPORT_API HRGN CreateRectRgnIndirect(LPCRECT r);
WINPORT_API HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
WINPORT_API HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
// The polygons lie one after another in pts, and counts gives the points of each. With counts {4,
// 3}, pts holds 7 points and the second polygon starts at pts[4].
WINPORT_API HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode);
WINPORT_API int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
WINPORT_API int OffsetRgn(HRGN rgn, int dx, int dy);
WINPORT_API BOOL PtInRegion(HRGN rgn, int x, int y);
WINPORT_API BOOL RectInRegion(HRGN rgn, LPCRECT r);
WINPORT_API int GetRgnBox(HRGN rgn, LPRECT box);
WINPORT_API BOOL EqualRgn(HRGN a, HRGN b);
WINPORT_API BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);

class CDC;

// The class form. A wrapper owns its handle (the destructor deletes it) unless it was made by FromHandle,
// which hands out a wrapper kept by the layer for handles that no class object owns.
class WINPORT_API CGdiObject {
public:
    // The only state of a wrapper; null means it holds no object. It is public, and a direct
    // assignment bypasses Attach and Detach.
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    // Two wrappers holding the same handle would both delete it, so copying is ruled out; pass
    // wrappers by pointer or reference.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Lends the handle without giving up ownership: it must not be used after the wrapper has
    // deleted its object.
    operator HGDIOBJ() const { return m_hObject; }
    // The inline Create members of the derived classes pass the new handle straight in here, a
    // null one from a failed creation included, and return this result as their own.
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    BOOL CreateStockObject(int index);
    // The leading :: is needed here and in the similar members below, because the member of the
    // same name hides the global function.
    int GetObject(int size, LPVOID out) const { return ::GetObject(m_hObject, size, out); }
    UINT GetObjectType() const { return ::GetObjectType(m_hObject); }
    static CGdiObject* FromHandle(HGDIOBJ h);
    // Compares handles, not contents: two pens of equal style, width and colour differ, while two
    // empty wrappers are equal.
    BOOL operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
    BOOL operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }
};

// Like the other derived classes, it adds no fields, only typed creation and access over
// m_hObject. FromHandle casts without checking the object's type, so the caller must pass a handle
// of the right kind.
class WINPORT_API CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor cannot return the result of the creation; check GetSafeHandle() where a
    // failure matters.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    BOOL CreatePenIndirect(const LOGPEN* lp) { return Attach(::CreatePenIndirect(lp)); }
    int GetLogPen(LOGPEN* lp) const { return ::GetObject(m_hObject, sizeof(LOGPEN), lp); }
    operator HPEN() const { return (HPEN)m_hObject; }
    static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
};

class WINPORT_API CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit because COLORREF is a plain integer, and any number would otherwise convert
    // silently to a brush.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    // The hatch comes first. Both parameters are integers, so swapped arguments still compile.
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
    // Naming the class in the parameter also declares it, as CBitmap is defined only further down;
    // the body cannot stand here, since it needs the complete type.
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
    // Makes a new brush from the colour's present value instead of wrapping the handle of
    // GetSysColorBrush, so the wrapper has a brush of its own to delete. A later change of the
    // system colour does not reach it.
    BOOL CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(::GetSysColor(index))); }
    int GetLogBrush(LOGBRUSH* lb) const { return ::GetObject(m_hObject, sizeof(LOGBRUSH), lb); }
    operator HBRUSH() const { return (HBRUSH)m_hObject; }
    static CBrush* FromHandle(HBRUSH h) { return static_cast<CBrush*>(CGdiObject::FromHandle(h)); }
};

class WINPORT_API CBitmap : public CGdiObject {
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL LoadBitmap(UINT id);
    // An id wrapped by MAKEINTRESOURCE is a pointer and takes this overload, while a plain number
    // takes the one above. A literal 0 fits both equally and does not compile.
    BOOL LoadBitmap(LPCTSTR name);
    int GetBitmap(BITMAP* bm) const { return ::GetObject(m_hObject, sizeof(BITMAP), bm); }
    operator HBITMAP() const { return (HBITMAP)m_hObject; }
    static CBitmap* FromHandle(HBITMAP h) { return static_cast<CBitmap*>(CGdiObject::FromHandle(h)); }
};

class WINPORT_API CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    // Reads the rectangle here, so r must not be null.
    BOOL CreateEllipticRgnIndirect(LPCRECT r) {
        return CreateEllipticRgn(r->left, r->top, r->right, r->bottom);
    }
    BOOL CreatePolygonRgn(const POINT* pts, int count, int mode) {
        return Attach(::CreatePolygonRgn(pts, count, mode));
    }
    BOOL CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int mode) {
        return Attach(::CreatePolyPolygonRgn(pts, counts, polygons, mode));
    }
    // Stores the result in this region, which must already exist, and returns its kind. Only b may
    // be null, for RGN_COPY. With a = (0, 0, 10, 10) and b = (5, 5, 15, 15), RGN_AND leaves the
    // rectangle (5, 5, 10, 10), a SIMPLEREGION; RGN_DIFF leaves a without that corner, an L shape
    // and so a COMPLEXREGION.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode) {
        return ::CombineRgn((HRGN)m_hObject, (HRGN)a->GetSafeHandle(), b ? (HRGN)b->GetSafeHandle() : nullptr,
                            mode);
    }
    int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn((HRGN)m_hObject, dx, dy); }
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion((HRGN)m_hObject, r); }
    int GetRgnBox(LPRECT box) const { return ::GetRgnBox((HRGN)m_hObject, box); }
    BOOL EqualRgn(const CRgn* o) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)o->GetSafeHandle()); }
    // Drops the BOOL of the global function; call ::SetRectRgn where a failure has to be noticed.
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn((HRGN)m_hObject, l, t, r, b); }
    void SetRectRgn(LPCRECT r) { SetRectRgn(r->left, r->top, r->right, r->bottom); }
    operator HRGN() const { return (HRGN)m_hObject; }
    static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
};

class WINPORT_API CPalette : public CGdiObject {
public:
    BOOL CreatePalette(LPLOGPALETTE lp) { return Attach(::CreatePalette(lp)); }
    int GetEntryCount() const;
    // out needs room for count entries; start is the index of the first one read, so start 10 and
    // count 3 ask for entries 10 to 12.
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const {
        return ::GetPaletteEntries((HPALETTE)m_hObject, start, count, out);
    }
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* in) {
        return ::SetPaletteEntries((HPALETTE)m_hObject, start, count, in);
    }
    UINT GetNearestPaletteIndex(COLORREF c) const { return ::GetNearestPaletteIndex((HPALETTE)m_hObject, c); }
    operator HPALETTE() const { return (HPALETTE)m_hObject; }
    static CPalette* FromHandle(HPALETTE h) { return static_cast<CPalette*>(CGdiObject::FromHandle(h)); }
};

// Bitmap resources: a program registers its bitmaps (a packed DIB: BITMAPINFOHEADER, colour table,
// bits) under an id or a name; LoadBitmap finds them there.
WINPORT_API BOOL RegisterBitmapResource(LPCTSTR nameOrId, const void* packedDib, size_t bytes);
// Takes a registered bitmap back (a resource library being unloaded).
WINPORT_API void UnregisterBitmapResource(LPCTSTR nameOrId);
// An id travels in the pointer parameter as a small number (MAKEINTRESOURCE), so nameOrId must not
// be read as a string before that case is ruled out.
WINPORT_API HBITMAP LoadBitmap(HINSTANCE inst, LPCTSTR nameOrId);
