// Base types of the Windows layer: the integer types with their 32-bit Windows widths, handles,
// the point/size/rectangle records and their class forms, and the small macros the system code uses.
#pragma once

#include <cstddef>
#include <cstdint>

// Marks a symbol for export from a shared library even when the build hides symbols by default. On
// a class it covers the out-of-line members too, so CRect callers elsewhere can link to
// IntersectRect and its siblings.
#define WINPORT_API __attribute__((visibility("default")))

typedef uint8_t BYTE;
typedef uint16_t WORD;
// Fixed at 32 bits, unlike the system's u_long, which is 64 bits wide here. A DWORD* therefore
// cannot stand in for a u_long*, which is why winsock.h has a separate ioctlsocket overload that
// copies the value through a u_long.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
// An integer, not bool: any nonzero value counts as true, so test it against zero or FALSE.
// Comparing with TRUE misses values such as 2.
typedef int32_t BOOL;
typedef uint32_t COLORREF;
typedef char CHAR;
// Text is narrow throughout: TCHAR is char, so the LPCTSTR and LPCSTR forms are the same type and
// cannot be overloaded against each other.
typedef char TCHAR;
typedef unsigned char UCHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef float FLOAT;
typedef double DOUBLE;
// The 64-bit Windows types are `long long`, not int64_t (`long` here), so that overloads can keep the
// 64-bit types apart from `long`, which is 32 bits on Windows.
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
typedef long long __int64;
typedef long long INT64;
typedef unsigned long long UINT64;
typedef unsigned long long DWORD64;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int16_t INT16;
typedef uint16_t UINT16;
typedef int8_t INT8;
typedef uint8_t UINT8;
typedef char16_t WCHAR; // 16 bits, as on Windows

// Message arguments and handles are pointer-sized.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef LONG_PTR SSIZE_T;
typedef UINT_PTR WPARAM;
// Signed, while WPARAM is unsigned. Widening a negative 32-bit value to LPARAM fills the upper
// half with ones, which the MAKELPARAM family avoids by casting through DWORD.
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef int* LPINT;
typedef UINT* LPUINT;
typedef UINT* PUINT;

// 64-bit integers in two 32-bit halves, little-endian as on Windows.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        // Signed, so the sign of QuadPart lives here while LowPart stays unsigned. QuadPart
        // 0x100000002 reads as HighPart 1 and LowPart 2; QuadPart -1 reads as HighPart -1 and
        // LowPart 0xFFFFFFFF.
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;
typedef ULARGE_INTEGER* PULARGE_INTEGER;
// Both halves must overlay QuadPart exactly; padding or a wider LONG would break that and stops
// the build here.
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
// Untyped on purpose of use: a pen, brush, font or bitmap handle converts to it implicitly, but
// going back to the typed handle needs a cast in C++.
typedef void* HGDIOBJ;
typedef void* HGLOBAL;
typedef void* HLOCAL;
// Gives each handle a pointer to its own dummy struct, so the compiler rejects an HPEN where an
// HBRUSH is expected. The struct only makes the types distinct; its member carries no data.
#define WINPORT_DECLARE_HANDLE(name)                                                                         \
    struct name##__ {                                                                                        \
        int unused;                                                                                          \
    };                                                                                                       \
    typedef struct name##__* name
WINPORT_DECLARE_HANDLE(HWND);
WINPORT_DECLARE_HANDLE(HDC);
WINPORT_DECLARE_HANDLE(HPEN);
WINPORT_DECLARE_HANDLE(HBRUSH);
WINPORT_DECLARE_HANDLE(HFONT);
WINPORT_DECLARE_HANDLE(HBITMAP);
WINPORT_DECLARE_HANDLE(HRGN);
WINPORT_DECLARE_HANDLE(HPALETTE);
WINPORT_DECLARE_HANDLE(HINSTANCE);
WINPORT_DECLARE_HANDLE(HICON);
WINPORT_DECLARE_HANDLE(HMENU);
WINPORT_DECLARE_HANDLE(HACCEL);
WINPORT_DECLARE_HANDLE(HKEY);
WINPORT_DECLARE_HANDLE(HRSRC);
WINPORT_DECLARE_HANDLE(HIMAGELIST);
WINPORT_DECLARE_HANDLE(HTREEITEM);
// A plain alias, as is HCURSOR for HICON below: the two names are one type, so they mix freely and
// overloads cannot tell them apart.
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define CALLBACK
#define WINAPI
#define APIENTRY
#define PASCAL
#define afx_msg
#define AFXAPI

#define MAX_PATH 260
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
#define INFINITE 0xFFFFFFFFu
// All bits set, so it is not null: a plain null test does not catch it. The step through intptr_t
// widens -1 to pointer size before the cast.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Literals pass through unchanged because TCHAR is char; an L or u prefix here would no longer
// match LPCTSTR.
#define _T(x) x
#define TEXT(x) x
#define UNREFERENCED_PARAMETER(p) ((void)(p))

// The first argument is the low byte: MAKEWORD(0x34, 0x12) is 0x1234. Each argument is cut to 8
// bits first, so stray high bits cannot spill into the other half.
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// The low word comes first, and both are cut to 16 bits. The high word is widened to DWORD before
// the shift so that it never shifts into the sign bit of an int.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// The DWORD cast drops the sign before widening to 64 bits. For the pair (5, -1) MAKELONG is
// negative; the cast keeps the result at 0xFFFF0005 instead of 0xFFFFFFFFFFFF0005.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// Goes through short so that negative coordinates survive: a low word of 0xFFFF gives -1, where
// LOWORD alone would give 65535. Screen coordinates can be negative.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Red is the lowest byte: RGB(1, 2, 3) is 0x030201. Each component is cut to 8 bits, so 256
// becomes 0 rather than carrying into the next one.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// Works on real arrays only. On a pointer, including an array parameter, it divides the pointer's
// size instead and gives a meaningless count.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct POINTS {
    SHORT x;
    SHORT y;
};
typedef POINT* LPPOINT;
typedef const POINT* LPCPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
// Pins the record layouts. CRect::TopLeft and BottomRight also count on RECT being two POINT-sized
// pairs in a row.
static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16 && sizeof(POINTS) == 4);

class CSize;
class CRect;

// Adds no data and no virtual functions to POINT, so the two share a layout. Keep it that way:
// CRect views pairs of its edges as CPoint objects.
class WINPORT_API CPoint : public POINT {
public:
    // Starts at zero, unlike a local POINT declared without an initializer.
    CPoint() : POINT{0, 0} {}
    CPoint(int ix, int iy) : POINT{ix, iy} {}
    CPoint(POINT pt) : POINT(pt) {}
    CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    // Takes x from the low word and y from the high word, both sign-extended: 0xFFFF0005 becomes
    // (5, -1). Being explicit, it keeps a plain number from silently turning into a point.
    explicit CPoint(DWORD packed) : POINT{(SHORT)LOWORD(packed), (SHORT)HIWORD(packed)} {}

    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int ix, int iy) { x = ix, y = iy; }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    // Two CPoints compare through these: with the POINT forms alone, C++20's reversed comparison
    // would make a == b and b == a equally good candidates.
    bool operator==(const CPoint& p) const { return *this == static_cast<const POINT&>(p); }
    bool operator!=(const CPoint& p) const { return !(*this == p); }
    void operator+=(SIZE s) { Offset(s); }
    void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
    void operator+=(POINT p) { Offset(p); }
    void operator-=(POINT p) { Offset(-p.x, -p.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a distance, hence a CSize, while point minus SIZE stays a
    // point. Only declared here because CSize is still incomplete; the body follows that class.
    inline CSize operator-(POINT p) const;
    // Lets a CPoint go straight to functions that take an LPPOINT. The pointer is to this object,
    // so whatever the callee writes changes it.
    operator LPPOINT() { return this; }
};

class WINPORT_API CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}
    CSize(POINT p) : SIZE{p.x, p.y} {}
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    // Present for the same C++20 reason as in CPoint. The cast to SIZE selects the other overload;
    // without it this operator would call itself forever.
    bool operator==(const CSize& s) const { return *this == static_cast<const SIZE&>(s); }
    bool operator!=(const CSize& s) const { return !(*this == s); }
    void operator+=(SIZE s) { cx += s.cx, cy += s.cy; }
    void operator-=(SIZE s) { cx -= s.cx, cy -= s.cy; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    void SetSize(int x, int y) { cx = x, cy = y; }
};

inline CSize CPoint::operator-(POINT p) const { return CSize(x - p.x, y - p.y); }

// The right and bottom edges lie just outside the rectangle: {10, 20, 30, 50} is 20 wide and 30
// high and covers x from 10 to 29. Nothing keeps the edges in order, so a reversed rectangle is
// possible and has a negative Width or Height.
class WINPORT_API CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // Dereferences at once, so the pointer must not be null.
    CRect(LPCRECT r) : RECT(*r) {}
    CRect(POINT pt, SIZE sz) : RECT{pt.x, pt.y, pt.x + sz.cx, pt.y + sz.cy} {}
    CRect(POINT tl, POINT br) : RECT{tl.x, tl.y, br.x, br.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // A live view of left and top, not a copy: assigning through it moves this corner only, and
    // the size changes because the opposite corner stays.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division rounds toward zero: edges 1 and 4 give 2, edges -4 and -1 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Reversed edges count as empty too. IsRectNull is narrower: {5, 5, 5, 5} is empty but not
    // null.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top are inside, right and bottom are not: {0, 0, 10, 10} holds (9, 9) but not (10,
    // 9). Adjacent rectangles thus never both claim a point, and an empty one holds none.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRect(POINT tl, POINT br) { SetRect(tl.x, tl.y, br.x, br.y); }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT r) { *static_cast<RECT*>(this) = *r; }
    BOOL EqualRect(LPCRECT r) const {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }
    // Each side moves outward, so the width grows by twice x: {10, 10, 20, 20} inflated by (2, 3)
    // becomes {8, 7, 22, 23}.
    void InflateRect(int x, int y) { left -= x, top -= y, right += x, bottom += y; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // The argument is not an area here: its four fields are the amounts by which the matching
    // sides move outward.
    void InflateRect(LPCRECT r) { left -= r->left, top -= r->top, right += r->right, bottom += r->bottom; }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    // Nothing stops at zero size: {0, 0, 10, 10} deflated by 6 becomes {6, 6, 4, 4}, with reversed
    // edges, which IsRectEmpty reports as empty.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(LPCRECT r) { left += r->left, top += r->top, right -= r->right, bottom -= r->bottom; }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int x, int y) { left += x, right += x, top += y, bottom += y; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // The right edge must be set first, while Width still sees the old left. Moving left 10, right
    // 30 to 5 gives right 25, then left 5; the other order would lose the width. MoveToY depends
    // on the same order.
    void MoveToX(int x) { right = x + Width(), left = x; }
    void MoveToY(int y) { bottom = y + Height(), top = y; }
    void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    void NormalizeRect();
    // Windows rules: an empty result is set to all zeros and reported as FALSE.
    BOOL IntersectRect(LPCRECT a, LPCRECT b);
    BOOL UnionRect(LPCRECT a, LPCRECT b);
    BOOL SubtractRect(LPCRECT a, LPCRECT b);

    operator LPRECT() { return this; }
    // Const rectangles convert only to the read-only pointer; the non-const conversion above lets
    // the callee write into this object.
    operator LPCRECT() const { return this; }
    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    // Without this form, comparing two CRects would be a tie between the RECT form and its C++20
    // reversed twin.
    bool operator==(const CRect& r) const { return EqualRect(&r); }
    bool operator!=(const CRect& r) const { return !EqualRect(&r); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator+=(SIZE s) { OffsetRect(s); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    // This object is both the destination and the first source, so IntersectRect must finish
    // reading its inputs before it stores a result; UnionRect is used the same way below.
    void operator&=(const RECT& r) { IntersectRect(this, &r); }
    void operator|=(const RECT& r) { UnionRect(this, &r); }
    CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
    CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
    CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(this, &o); return r; }
    CRect operator|(const RECT& o) const { CRect r; r.UnionRect(this, &o); return r; }
};

// The Win32 rectangle functions, with the same rules as the class members.
WINPORT_API BOOL SetRect(LPRECT r, int l, int t, int rt, int b);
WINPORT_API BOOL SetRectEmpty(LPRECT r);
WINPORT_API BOOL CopyRect(LPRECT dst, LPCRECT src);
// Inside CRect and classes derived from it the members hide these free functions, so calling one
// there needs the :: prefix.
WINPORT_API BOOL IsRectEmpty(LPCRECT r);
WINPORT_API BOOL EqualRect(LPCRECT a, LPCRECT b);
WINPORT_API BOOL PtInRect(LPCRECT r, POINT p);
WINPORT_API BOOL OffsetRect(LPRECT r, int dx, int dy);
WINPORT_API BOOL InflateRect(LPRECT r, int dx, int dy);
WINPORT_API BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
WINPORT_API BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
WINPORT_API BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b);
