// Internals shared by the drawing sources: object records behind the GDI handles, surfaces, regions
// and the DC record. Not installed; only src/ includes it.
#pragma once

#include "winport/dc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace winport_gdi {

// Pixels are 0x00RRGGBB words, the memory order of a 32-bit DIB (blue, green, red, unused).
inline uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ToColor(uint32_t p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
// PALETTEINDEX and PALETTERGB colours lose their flag byte; an index of the default palette is not kept.
inline COLORREF PlainColor(COLORREF c) {
    return c & 0x00FFFFFF;
}

struct Surface {
    int width = 0;
    int height = 0;
    int bitsPixel = 32; // 1 for a monochrome bitmap: pixels are then black or white only
    std::vector<uint32_t> px;
    Surface(int w, int h, int bpp) : width(w), height(h), bitsPixel(bpp), px((size_t)w * h, 0) {}
    uint32_t Quantize(uint32_t v) const {
        if (bitsPixel != 1)
            return v & 0xFFFFFF;
        const int lum = ((v >> 16) & 0xFF) * 30 + ((v >> 8) & 0xFF) * 59 + (v & 0xFF) * 11;
        return lum >= 128 * 100 ? 0xFFFFFF : 0;
    }
};

// A set of pixels as disjoint rectangles, sorted by top then left. Rectangles are half-open.
class Region {
public:
    std::vector<RECT> rects;

    static Region FromRect(int l, int t, int r, int b);
    // Polygons in pixel-edge coordinates (a pixel (x, y) is the square [x, x+1) x [y, y+1)), filled by
    // pixel centres with the given rule.
    static Region FromPolygons(const std::vector<std::vector<double>>& xy, int fillMode);
    static Region Combine(const Region& a, const Region& b, int mode);
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;
    bool Empty() const { return rects.empty(); }
    RECT Box() const;
    int Kind() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
    bool operator==(const Region& o) const;
};

struct Obj {
    DWORD type = 0;
    bool stock = false;
    virtual ~Obj() = default;
};
struct PenObj : Obj {
    LOGPEN lp{};
};
struct BrushObj : Obj {
    LOGBRUSH lb{};
    std::shared_ptr<Surface> pattern; // BS_PATTERN: a copy of the bitmap at creation
};
struct FontObj : Obj {
    LOGFONT lf{};
};
struct BitmapObj : Obj {
    std::shared_ptr<Surface> surf;
    HDC selectedInto = nullptr;
};
struct RegionObj : Obj {
    Region rgn;
};
struct PaletteObj : Obj {
    std::vector<PALETTEENTRY> entries;
};

HGDIOBJ Register(std::shared_ptr<Obj> obj, DWORD type);
std::shared_ptr<Obj> Lookup(HGDIOBJ h);
template <class T> std::shared_ptr<T> LookupAs(HGDIOBJ h, DWORD type) {
    auto o = Lookup(h);
    if (!o || o->type != type)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
std::shared_ptr<Surface> NewSurface(int w, int h, int bpp);
HBITMAP DefaultBitmap(); // the 1 x 1 monochrome bitmap of a new memory DC

// What a DC records and which calls it fails; the DCs of one window share theirs.
struct DcLog {
    bool recording = false;
    bool drawPixels = true;
    std::vector<DcCall> calls;
    std::vector<std::pair<std::string, int>> failing;
    std::vector<std::pair<std::string, int>> sparing; // calls let through before failing ones
};

// Everything SaveDC keeps.
struct DcState {
    HGDIOBJ penH = nullptr, brushH = nullptr, fontH = nullptr, bitmapH = nullptr, paletteH = nullptr;
    std::shared_ptr<PenObj> pen;
    std::shared_ptr<BrushObj> brush;
    std::shared_ptr<FontObj> font;
    std::shared_ptr<BitmapObj> bitmap;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    int arcDirection = AD_COUNTERCLOCKWISE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int charExtra = 0;
    POINT brushOrg{0, 0};
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0}, viewportOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    POINT current{0, 0}; // logical
    bool hasClip = false;
    Region clip; // device units
};

struct DcObj {
    DWORD type = OBJ_DC;
    bool memory = false;
    DeviceKind device = DeviceKind::Screen;
    std::shared_ptr<Surface> ownSurface; // surface DCs and device DCs
    bool lazySurface = false;            // device DCs make theirs on first use
    DcState st;
    std::vector<DcState> saved;
    std::shared_ptr<DcLog> log = std::make_shared<DcLog>(); // shared by all DCs of one window
    std::unique_ptr<CDC> wrapper;                           // FromHandle's wrapper for a DC no CDC owns

    Surface* Target();
    DeviceProfile Profile() const { return GetDeviceProfile(device); }
};

DcObj* LookupDc(HDC h);
// A DC drawing straight onto a surface, writing its record into log (a window's DCs share one).
HDC NewSurfaceDc(std::shared_ptr<Surface> surface, std::shared_ptr<DcLog> log);

// Logical to device and back, with the DC's mapping mode; rounding to the nearest pixel.
POINT ToDevice(const DcState& s, POINT p);
POINT ToLogical(const DcState& s, POINT p);
double ScaleX(const DcState& s); // device units per logical unit
double ScaleY(const DcState& s);

// Scan-converts polygons given as flat x, y lists in pixel-edge coordinates: fn(y, x0, x1) receives
// every run of pixels whose centres lie inside, rows top to bottom, x1 exclusive.
void ScanPolygons(const std::vector<std::vector<double>>& xy, int fillMode, int rowFrom, int rowTo,
                  const std::function<void(int, int, int)>& fn);

// ---- raster operations
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t Rop3(BYTE code, uint32_t pat, uint32_t src, uint32_t dst);

// The clipped drawing target of one call: the surface and the rectangles output may touch.
struct Canvas {
    Surface* s = nullptr;
    std::vector<RECT> clip;
    RECT box{0, 0, 0, 0};
    bool Visible(int x, int y) const;
    // Calls fn(x0, x1) for the visible parts of the row y between x0 and x1 (exclusive).
    template <class F> void Spans(int y, int x0, int x1, F&& fn) const {
        if (y < box.top || y >= box.bottom)
            return;
        for (const RECT& r : clip) {
            if (y < r.top || y >= r.bottom)
                continue;
            const int a = x0 > r.left ? x0 : r.left, b = x1 < r.right ? x1 : r.right;
            if (a < b)
                fn(a, b);
        }
    }
};
Canvas MakeCanvas(DcObj& dc);

// Stretches a source into the DC with a ternary raster operation; source(x, y, pixel) returns false
// outside the source. Destination and source rectangles are in device units.
bool Transfer(DcObj& dst, int dx, int dy, int dw, int dh, double sx, double sy, double sw, double sh,
              DWORD rop, const std::function<bool(int, int, uint32_t&)>& source);

// The colour a brush gives at device pixel (x, y); false where it leaves the pixel alone.
bool BrushPixel(const DcState& st, const BrushObj* brush, int x, int y, uint32_t& out);

// ---- recording: returns false when the call must not draw (failed or recording only); failed says why
struct CallGuard {
    DcObj* dc;
    bool failed = false;
    bool draw = true;
    DcCall* rec = nullptr;
    CallGuard(DcObj* dc, const char* name, std::initializer_list<long> args);
};

// ---- text, implemented with FreeType
struct TextRun;
bool TextExtent(DcObj& dc, const char* text, int count, SIZE& out);
bool DrawTextLine(DcObj& dc, int x, int y, UINT options, const RECT* r, const char* text, int count,
                  const INT* dx);
bool TextMetrics(DcObj& dc, TEXTMETRIC& tm);
DWORD GlyphOutline(DcObj& dc, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD size, void* buffer,
                   const MAT2* mat);
int TextFace(DcObj& dc, int size, char* face);
bool CharAbc(DcObj& dc, UINT ch, ABC& abc);
// Decodes code page 936 bytes to code points, one per character.
std::vector<uint32_t> DecodeText(const char* text, int count);

} // namespace winport_gdi
