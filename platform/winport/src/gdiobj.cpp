// The handle table of GDI objects, the stock objects, system colours, bitmap resources and the class
// wrappers. A handle is the address of its record; the table holds a shared reference to it, which
// DeleteObject drops, while a DC that selected the object keeps its own reference.
#include "gdi_internal.h"

#include "winport/dib.h"
#include "wholenumber.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

using namespace winport_gdi;

namespace {

// Largest bitmap the layer makes: keeps a bad size from a file or caller from exhausting memory.
constexpr long long kMaxBitmapPixels = 1LL << 28;

// One mutex guards all four maps and is not recursive, so code holding it must not call Register,
// Lookup or the global DeleteObject. owners points at the class objects that attached a handle;
// wrappers owns the ones FromHandle made.
struct Table {
    std::mutex mu;
    std::unordered_map<HGDIOBJ, std::shared_ptr<Obj>> objects;
    std::unordered_map<HGDIOBJ, CGdiObject*> owners;
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> wrappers;
    std::map<std::string, std::vector<BYTE>> bitmapResources;
};

Table& T() {
    static Table* t = new Table; // outlives every static CGdiObject destructor
    return *t;
}

// Integer ids become "#" plus the decimal number, so id 101 and the string "#101" reach the same
// entry. Names are upper-cased, which makes the lookup ignore ASCII case.
std::string ResourceKey(LPCTSTR nameOrId) {
    if (IS_INTRESOURCE(nameOrId))
        return "#" + std::to_string((unsigned)(ULONG_PTR)nameOrId);
    std::string k(nameOrId);
    // The lambda takes unsigned char because toupper is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return (char)std::toupper(c); });
    return k;
}

HGDIOBJ MakeStockPen(int style, COLORREF c) {
    auto p = std::make_shared<PenObj>();
    p->lp = LOGPEN{(UINT)style, POINT{0, 0}, c};
    // Set before Register publishes the handle, so DeleteObject can't meet a stock pen that still
    // looks deletable.
    p->stock = true;
    return Register(p, OBJ_PEN);
}

HGDIOBJ MakeStockBrush(UINT style, COLORREF c) {
    auto b = std::make_shared<BrushObj>();
    b->lb = LOGBRUSH{style, c, 0};
    b->stock = true;
    return Register(b, OBJ_BRUSH);
}

HGDIOBJ MakeStockFont(LONG height, LONG weight, BYTE pitch, BYTE charset, const char* face) {
    auto f = std::make_shared<FontObj>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfPitchAndFamily = pitch;
    f->lf.lfCharSet = charset;
    // Copies at most LF_FACESIZE - 1 characters; the last byte stays zero from the
    // value-initialised LOGFONT, so a long name is still terminated.
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    f->stock = true;
    return Register(f, OBJ_FONT);
}

// Built once, on the first call of S(). Slots the constructor leaves unset stay null, and
// GetStockObject returns that null for them. sysBrushes starts empty and is filled on demand by
// GetSysColorBrush.
struct Stock {
    HGDIOBJ objects[20] = {};
    HGDIOBJ defaultBitmap = nullptr;
    HGDIOBJ sysBrushes[31] = {};
    Stock() {
        objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
        objects[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
        objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
        objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
        objects[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
        objects[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
        objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
        objects[OEM_FIXED_FONT] =
            MakeStockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, OEM_CHARSET, "Terminal");
        objects[ANSI_FIXED_FONT] =
            MakeStockFont(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Courier");
        objects[ANSI_VAR_FONT] =
            MakeStockFont(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "MS Sans Serif");
        objects[SYSTEM_FONT] =
            MakeStockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, GB2312_CHARSET, "System");
        // Shares the handle instead of registering a second font, so both indices give equal
        // handles.
        objects[DEVICE_DEFAULT_FONT] = objects[SYSTEM_FONT];
        objects[SYSTEM_FIXED_FONT] =
            MakeStockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, GB2312_CHARSET, "Fixedsys");
        // "宋体" (SimSun) in code page 936, 9 points at 96 dots per inch
        objects[DEFAULT_GUI_FONT] =
            MakeStockFont(-12, FW_NORMAL, DEFAULT_PITCH, GB2312_CHARSET, "\xCB\xCE\xCC\xE5");
        auto pal = std::make_shared<PaletteObj>();
        static const BYTE vga[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                        {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                        {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (const auto& c : vga)
            pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        pal->stock = true;
        objects[DEFAULT_PALETTE] = Register(pal, OBJ_PAL);
        auto bm = std::make_shared<BitmapObj>();
        bm->surf = NewSurface(1, 1, 1);
        bm->stock = true;
        defaultBitmap = Register(bm, OBJ_BITMAP);
    }
};

Stock& S() {
    // The constructor registers objects and so takes the table lock; the first call of S() must
    // not come while that lock is held. The instance is not freed, which keeps stock handles valid
    // during static destruction.
    static Stock* s = new Stock;
    return *s;
}

// The classic Windows colour scheme.
const COLORREF kSysColors[31] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200)};

std::shared_ptr<Surface> CopySurface(const Surface& s) {
    return std::make_shared<Surface>(s);
}

} // namespace

namespace winport_gdi {

// The type is written before the record enters the table, so a concurrent Lookup sees it complete.
// The address is read before obj is moved from, since the pointer is empty afterwards.
HGDIOBJ Register(std::shared_ptr<Obj> obj, DWORD type) {
    obj->type = type;
    HGDIOBJ h = obj.get();
    std::lock_guard<std::mutex> lock(T().mu);
    T().objects[h] = std::move(obj);
    return h;
}

std::shared_ptr<Obj> Lookup(HGDIOBJ h) {
    if (!h)
        return nullptr;
    // The result is a shared reference taken under the lock, so the record stays alive for the
    // caller even if another thread deletes the handle right after.
    std::lock_guard<std::mutex> lock(T().mu);
    auto it = T().objects.find(h);
    return it == T().objects.end() ? nullptr : it->second;
}

std::shared_ptr<Surface> NewSurface(int w, int h, int bpp) {
    // The product is formed in 64 bits: 65536 x 65536 would overflow an int before the comparison.
    // The limit itself is allowed, so 16384 x 16384 passes. Callers must handle the null result.
    if (w <= 0 || h <= 0 || (long long)w * h > kMaxBitmapPixels)
        return nullptr;
    // Storage knows two depths, 1 and 32. A bitmap requested with 24 bits per pixel is kept as 32,
    // and GetObject later reports 32 for it.
    auto s = std::make_shared<Surface>(w, h, bpp == 1 ? 1 : 32);
    if (bpp == 1)
        std::fill(s->px.begin(), s->px.end(), 0u);
    return s;
}

HBITMAP DefaultBitmap() {
    return (HBITMAP)S().defaultBitmap;
}

} // namespace winport_gdi

HPEN CreatePen(int style, int width, COLORREF color) {
    // Styles above PS_INSIDEFRAME, such as PS_USERSTYLE, are refused. Bits outside the mask don't
    // affect this test and are stored with the style.
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME)
        return nullptr;
    auto p = std::make_shared<PenObj>();
    // The width travels in the x member of the point and y stays 0. Negative widths become 0.
    p->lp = LOGPEN{(UINT)style, POINT{width < 0 ? 0 : width, 0}, color};
    return (HPEN)Register(p, OBJ_PEN);
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
}

// Reduces an extended pen to a plain one: the mask drops the type, end cap and join bits, and the
// custom dash array is ignored. A user-defined dash style therefore fails in CreatePen.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD, const DWORD*) {
    if (!lb)
        return nullptr;
    return CreatePen((int)(style & PS_STYLE_MASK), (int)width, lb->lbStyle == BS_NULL ? 0 : lb->lbColor);
}

// The other brush functions fill a LOGBRUSH and come through here, so style checks belong in this
// switch. Returning early leaves nothing behind, because the record is registered as the last
// step.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb)
        return nullptr;
    auto b = std::make_shared<BrushObj>();
    b->lb = *lb;
    switch (lb->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
        break;
    case BS_HATCHED:
        // lbHatch is unsigned, so a negative value given to CreateHatchBrush arrives as a huge
        // number and fails the same test.
        if (lb->lbHatch > HS_DIAGCROSS)
            return nullptr;
        break;
    case BS_PATTERN: {
        // For a pattern brush lbHatch carries a bitmap handle. The pixels are copied, so drawing
        // into the bitmap or deleting it later does not change the brush; lb still holds the
        // original handle value.
        auto bm = LookupAs<BitmapObj>((HGDIOBJ)lb->lbHatch, OBJ_BITMAP);
        if (!bm)
            return nullptr;
        b->pattern = CopySurface(*bm->surf);
        break;
    }
    default:
        return nullptr;
    }
    return (HBRUSH)Register(b, OBJ_BRUSH);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH lb{BS_SOLID, color, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    LOGBRUSH lb{BS_HATCHED, color, (ULONG_PTR)hatch};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    LOGBRUSH lb{BS_PATTERN, 0, (ULONG_PTR)bitmap};
    return CreateBrushIndirect(&lb);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // A zero dimension yields the shared stock 1 x 1 monochrome bitmap, whatever depth or bits
    // were passed. Passing it to DeleteObject succeeds and leaves it in place.
    if (width == 0 || height == 0)
        return DefaultBitmap();
    if (planes != 1)
        return nullptr;
    auto surf = NewSurface(width, height, (int)bitsPerPixel);
    if (!surf)
        return nullptr;
    if (bits) {
        // Device-dependent rows: top-down, each padded to an even number of bytes.
        const BYTE* src = static_cast<const BYTE*>(bits);
        // Uses the caller's depth, not the stored one, since it describes the input. A 17-pixel
        // monochrome row gives (17 + 15) / 16 * 2 = 4 bytes; a 3-pixel 24-bit row needs 9 bytes
        // and takes 10.
        const int stride = ((width * (int)bitsPerPixel + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const BYTE* row = src + (size_t)y * stride;
            for (int x = 0; x < width; ++x) {
                uint32_t v = 0;
                // In monochrome rows the highest bit is the leftmost pixel: x = 10 reads bit 5 of
                // byte 1. Wider pixels are stored blue, green, red, which matches the surface
                // word, and the fourth byte of a 32-bit pixel is dropped.
                if (bitsPerPixel == 1)
                    v = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
                else if (bitsPerPixel == 24)
                    v = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
                else if (bitsPerPixel == 32)
                    v = (row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16));
                surf->px[(size_t)y * width + x] = v;
            }
        }
    }
    auto bm = std::make_shared<BitmapObj>();
    bm->surf = surf;
    return (HBITMAP)Register(bm, OBJ_BITMAP);
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp || lp->palNumEntries == 0)
        return nullptr;
    auto p = std::make_shared<PaletteObj>();
    // The caller's structure must really be followed by palNumEntries entries; the count is taken
    // from it unchecked against any buffer size.
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return (HPALETTE)Register(p, OBJ_PAL);
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* out) {
    auto p = LookupAs<PaletteObj>(pal, OBJ_PAL);
    if (!p)
        return 0;
    // Without a buffer the answer is the full palette size, regardless of start and count.
    if (!out)
        return (UINT)p->entries.size();
    UINT n = 0;
    // Stops at whichever end comes first: with 20 entries, start 18 and count 5 copy 2. A start
    // past the end copies none and returns 0.
    for (; n < count && start + n < p->entries.size(); ++n)
        out[n] = p->entries[start + n];
    return n;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* in) {
    auto p = LookupAs<PaletteObj>(pal, OBJ_PAL);
    // Stock palettes are shared by the whole process, so writing to one is refused and reported as
    // 0 entries set.
    if (!p || !in || p->stock)
        return 0;
    UINT n = 0;
    for (; n < count && start + n < p->entries.size(); ++n)
        p->entries[start + n] = in[n];
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c) {
    auto p = LookupAs<PaletteObj>(pal, OBJ_PAL);
    if (!p)
        return CLR_INVALID;
    UINT best = 0;
    long bestD = -1;
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const auto& e = p->entries[i];
        const long dr = e.peRed - GetRValue(c), dg = e.peGreen - GetGValue(c), db = e.peBlue - GetBValue(c);
        const long d = dr * dr + dg * dg + db * db;
        // A bestD of -1 means nothing was compared yet. The strict comparison lets the lowest
        // index win a tie. In the default palette RGB(200, 200, 200) picks index 7, (192, 192,
        // 192), at 3 * 64 = 192; index 8 is at 64 + 400 + 64 = 528.
        if (bestD < 0 || d < bestD)
            bestD = d, best = i;
    }
    return best;
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= (int)_countof(S().objects))
        return nullptr;
    return S().objects[index];
}

BOOL DeleteObject(HGDIOBJ obj) {
    if (!obj)
        return FALSE;
    std::lock_guard<std::mutex> lock(T().mu);
    auto it = T().objects.find(obj);
    if (it == T().objects.end())
        return FALSE;
    // Deleting a stock object reports success but changes nothing, so callers need not tell stock
    // handles from their own.
    if (it->second->stock)
        return TRUE;
    // Drops the table's reference. A DC that still has the object selected keeps the record alive,
    // though Lookup no longer finds the handle.
    T().objects.erase(it);
    T().owners.erase(obj);
    auto w = T().wrappers.find(obj);
    // The wrapper is emptied but stays in the map, so pointers FromHandle handed out earlier
    // remain valid and simply hold no object.
    if (w != T().wrappers.end())
        w->second->m_hObject = nullptr;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
    // DCs are kept apart from the object table, so a handle not found here is tried as a DC before
    // the result becomes 0.
    if (auto o = Lookup(obj))
        return o->type;
    if (LookupDc((HDC)obj))
        return LookupDc((HDC)obj)->memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

int GetObject(HGDIOBJ obj, int size, LPVOID out) {
    auto o = Lookup(obj);
    if (!o)
        return 0;
    // Without a buffer it returns the size needed. Otherwise it copies at most size bytes,
    // truncating the structure if need be, and returns the number copied; a size of zero or less
    // copies nothing.
    auto put = [&](const void* src, int n) {
        if (!out)
            return n;
        n = std::min(n, size);
        if (n <= 0)
            return 0;
        std::memcpy(out, src, (size_t)n);
        return n;
    };
    switch (o->type) {
    case OBJ_PEN:
        return put(&static_cast<PenObj*>(o.get())->lp, sizeof(LOGPEN));
    case OBJ_BRUSH:
        return put(&static_cast<BrushObj*>(o.get())->lb, sizeof(LOGBRUSH));
    case OBJ_FONT:
        return put(&static_cast<FontObj*>(o.get())->lf, sizeof(LOGFONT));
    case OBJ_BITMAP: {
        const Surface& s = *static_cast<BitmapObj*>(o.get())->surf;
        // The row size is rounded up to 2 bytes: 10 pixels take 2 bytes at depth 1 and 40 at depth
        // 32. The bits pointer is null because the surface's own pixel layout is not exposed.
        BITMAP bm{0, s.width,           s.height, ((s.width * s.bitsPixel + 15) / 16) * 2,
                  1, (WORD)s.bitsPixel, nullptr};
        return put(&bm, sizeof(BITMAP));
    }
    case OBJ_PAL: {
        // A palette answers with its entry count as a WORD, which CPalette::GetEntryCount relies
        // on.
        const WORD n = (WORD) static_cast<PaletteObj*>(o.get())->entries.size();
        return put(&n, sizeof(WORD));
    }
    default:
        return 0;
    }
}

DWORD GetSysColor(int index) {
    // An index out of range gives 0, which callers can't tell from a black entry such as index 7.
    return index >= 0 && index < (int)_countof(kSysColors) ? kSysColors[index] : 0;
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= (int)_countof(kSysColors))
        return nullptr;
    // A separate mutex guards the cache because MakeStockBrush takes the table lock through
    // Register. The brushes are marked stock, so a caller's DeleteObject can't invalidate the
    // cached handle.
    static std::mutex mu;
    std::lock_guard<std::mutex> lock(mu);
    HGDIOBJ& b = S().sysBrushes[index];
    if (!b)
        b = MakeStockBrush(BS_SOLID, kSysColors[index]);
    return (HBRUSH)b;
}

// ---- regions

namespace {
std::shared_ptr<RegionObj> Rgn(HRGN h) {
    return LookupAs<RegionObj>(h, OBJ_REGION);
}

HRGN NewRegion(Region g) {
    auto r = std::make_shared<RegionObj>();
    r->rgn = std::move(g);
    return (HRGN)Register(r, OBJ_REGION);
}

// The points of all polygons follow one another in pts, and the pointer runs on across them:
// counts {3, 4} use points 0 to 2, then 3 to 6. The array must hold as many points as the counts
// add up to.
std::vector<std::vector<double>> EdgePolygons(const POINT* pts, const INT* counts, int polygons) {
    std::vector<std::vector<double>> xy;
    for (int k = 0; k < polygons; ++k) {
        std::vector<double> p;
        for (int i = 0; i < counts[k]; ++i, ++pts)
            p.push_back(pts->x), p.push_back(pts->y);
        xy.push_back(std::move(p));
    }
    return xy;
}
} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return NewRegion(Region::FromRect(left, top, right, bottom));
}

HRGN CreateRectRgnIndirect(LPCRECT r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double a = std::abs(right - left) / 2.0, b = std::abs(bottom - top) / 2.0;
    std::vector<double> p;
    // The ellipse is approximated by a polygon whose vertex count grows with its size: 100 x 60
    // gives a + b = 80 and 160 vertices, while small ones get at least 16. The INT_MAX / 2 bound
    // leaves room for the doubling.
    const int n = std::max(16, WholeWithin<int>(a + b, WHOLE_TRUNCATE, 0, INT_MAX / 2, 0) * 2);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / n;
        p.push_back(cx + a * std::cos(t)), p.push_back(cy + b * std::sin(t));
    }
    return NewRegion(Region::FromPolygons({p}, ALTERNATE));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
    if (!pts || count < 0)
        return nullptr;
    return NewRegion(Region::FromPolygons(EdgePolygons(pts, &count, 1), fillMode));
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode) {
    if (!pts || !counts || polygons < 0)
        return nullptr;
    // Counts are checked before EdgePolygons walks the points, so one negative count refuses the
    // whole call.
    for (int k = 0; k < polygons; ++k)
        if (counts[k] < 0)
            return nullptr;
    return NewRegion(Region::FromPolygons(EdgePolygons(pts, counts, polygons), fillMode));
}

// The destination must already be a region; its content is replaced and its handle stays. It may
// also be one of the sources, since Combine builds a separate result before the assignment. ERROR
// is distinct from NULLREGION, which reports a valid empty result.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    auto d = Rgn(dst), ra = Rgn(a);
    if (!d || !ra || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // Copying is settled before b is looked up, so b may be null in this mode.
    if (mode == RGN_COPY) {
        d->rgn = ra->rgn;
        return d->rgn.Kind();
    }
    auto rb = Rgn(b);
    if (!rb)
        return ERROR;
    d->rgn = Region::Combine(ra->rgn, rb->rgn, mode);
    return d->rgn.Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    auto r = Rgn(rgn);
    if (!r)
        return ERROR;
    r->rgn.Offset(dx, dy);
    return r->rgn.Kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    auto r = Rgn(rgn);
    return r && r->rgn.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, LPCRECT rc) {
    auto r = Rgn(rgn);
    if (!r || !rc)
        return FALSE;
    // Tests whether the intersection has any pixels. Rectangles are half-open, so one starting at
    // x = 10 does not meet a region whose right edge is 10.
    return !Region::Combine(r->rgn, Region::FromRect(rc->left, rc->top, rc->right, rc->bottom), RGN_AND)
                .Empty();
}

int GetRgnBox(HRGN rgn, LPRECT box) {
    auto r = Rgn(rgn);
    if (!r || !box)
        return ERROR;
    *box = r->rgn.Box();
    return r->rgn.Kind();
}

BOOL EqualRgn(HRGN a, HRGN b) {
    auto ra = Rgn(a), rb = Rgn(b);
    return ra && rb && ra->rgn == rb->rgn;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    auto r = Rgn(rgn);
    if (!r)
        return FALSE;
    r->rgn = Region::FromRect(left, top, right, bottom);
    return TRUE;
}

// ---- bitmap resources

BOOL RegisterBitmapResource(LPCTSTR nameOrId, const void* packedDib, size_t bytes) {
    // Checks just that a header could fit; the content is not examined until LoadBitmap converts
    // it.
    if (!nameOrId || !packedDib || bytes < sizeof(BITMAPINFOHEADER))
        return FALSE;
    const BYTE* p = static_cast<const BYTE*>(packedDib);
    std::lock_guard<std::mutex> lock(T().mu);
    // The bytes are copied, so the caller's buffer may go away afterwards. Registering the same
    // name again replaces the earlier data.
    T().bitmapResources[ResourceKey(nameOrId)].assign(p, p + bytes);
    return TRUE;
}

void UnregisterBitmapResource(LPCTSTR nameOrId) {
    if (!nameOrId)
        return;
    std::lock_guard<std::mutex> lock(T().mu);
    T().bitmapResources.erase(ResourceKey(nameOrId));
}

HBITMAP LoadBitmap(HINSTANCE, LPCTSTR nameOrId) {
    if (!nameOrId)
        return nullptr;
    // The data is copied out so the lock can be released before the conversion: registering a new
    // object takes the same lock, and another thread may unregister the resource meanwhile.
    std::vector<BYTE> dib;
    {
        std::lock_guard<std::mutex> lock(T().mu);
        auto it = T().bitmapResources.find(ResourceKey(nameOrId));
        if (it == T().bitmapResources.end())
            return nullptr;
        dib = it->second;
    }
    return CreateBitmapFromPackedDIB(dib.data(), dib.size());
}

// ---- the class wrappers

CGdiObject::~CGdiObject() {
    // The object goes with its wrapper unless Detach took it out first. A stock handle survives
    // this, as the global DeleteObject leaves it alone.
    if (m_hObject)
        DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
    // A null handle leaves the current object untouched, so the Create and Load members can pass a
    // failed result straight in and return FALSE.
    if (!h)
        return FALSE;
    // Must run before the lock below is taken, because deleting the old handle locks the table
    // itself.
    if (m_hObject)
        DeleteObject();
    m_hObject = h;
    std::lock_guard<std::mutex> lock(T().mu);
    T().owners[h] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    if (h) {
        std::lock_guard<std::mutex> lock(T().mu);
        auto it = T().owners.find(h);
        // The entry is removed only if it names this object: another one may have attached the
        // same handle since, and a wrapper holding a stock object has no entry of its own.
        if (it != T().owners.end() && it->second == this)
            T().owners.erase(it);
    }
    return h;
}

BOOL CGdiObject::DeleteObject() {
    // Detaching first empties this object and clears its owner entry, so it holds no handle once
    // the object is deleted.
    HGDIOBJ h = Detach();
    return h ? ::DeleteObject(h) : FALSE;
}

BOOL CGdiObject::CreateStockObject(int index) {
    HGDIOBJ h = ::GetStockObject(index);
    if (!h)
        return FALSE;
    m_hObject = h; // stock objects are never deleted, so the wrapper does not enter the owner table
    return TRUE;
}

// Prefers the class object that attached the handle, then a wrapper made earlier, and otherwise
// builds one. The result belongs to the table or to its owner, so callers must not delete it.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
    if (!h)
        return nullptr;
    DWORD type = 0;
    {
        std::lock_guard<std::mutex> lock(T().mu);
        auto o = T().owners.find(h);
        if (o != T().owners.end())
            return o->second;
        auto w = T().wrappers.find(h);
        auto obj = T().objects.find(h);
        if (obj != T().objects.end())
            type = obj->second->type;
        if (w != T().wrappers.end()) {
            w->second->m_hObject = h;
            return w->second.get();
        }
    }
    std::unique_ptr<CGdiObject> wrap;
    // The wrapper's class follows the record's type so that callers can cast the result to CPen,
    // CBrush and so on. A handle the table doesn't know still gets a plain CGdiObject.
    switch (type) {
    case OBJ_PEN:
        wrap.reset(new CPen);
        break;
    case OBJ_BRUSH:
        wrap.reset(new CBrush);
        break;
    case OBJ_FONT:
        wrap.reset(new CFont);
        break;
    case OBJ_BITMAP:
        wrap.reset(new CBitmap);
        break;
    case OBJ_REGION:
        wrap.reset(new CRgn);
        break;
    case OBJ_PAL:
        wrap.reset(new CPalette);
        break;
    default:
        wrap.reset(new CGdiObject);
        break;
    }
    wrap->m_hObject = h;
    // Taken now because wrap gives up its pointer when it is moved into the map.
    CGdiObject* p = wrap.get();
    std::lock_guard<std::mutex> lock(T().mu);
    auto [it, fresh] = T().wrappers.emplace(h, std::move(wrap));
    if (!fresh)
        it->second->m_hObject = h;
    // A wrapper never deletes its handle: it is cleared before the table could destroy it.
    return fresh ? p : it->second.get();
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    return bitmap ? Attach(::CreatePatternBrush((HBITMAP)bitmap->m_hObject)) : FALSE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::LoadBitmap(UINT id) {
    return Attach(::LoadBitmap(nullptr, MAKEINTRESOURCE(id)));
}
BOOL CBitmap::LoadBitmap(LPCTSTR name) {
    return Attach(::LoadBitmap(nullptr, name));
}

int CPalette::GetEntryCount() const {
    // Starts at 0 because GetObject writes nothing for a null or unknown handle, which then counts
    // as an empty palette.
    WORD n = 0;
    ::GetObject(m_hObject, sizeof(n), &n);
    return n;
}
