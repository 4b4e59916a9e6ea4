// Device context records: creation, selected objects, attributes, SaveDC/RestoreDC, the mapping from
// logical to device units, the clip region, recording of calls, and the CDC class.
//
// Mapping: device = (logical - window origin) x viewport extent / window extent + viewport origin, per
// axis, rounded to the nearest unit. The metric modes take their extents from the device's size in
// millimetres and pixels, with y growing upwards; MM_ISOTROPIC keeps one scale for both axes by
// shrinking the viewport extent on the axis that would scale more.
#include "gdi_internal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <utility>

using namespace winport_gdi;

namespace {

// A clip base that stands for "everything" when no clip region is selected.
constexpr int kHuge = 1 << 29;

// One table holds the live DCs, the CDC objects attached to them and the two device profiles, all
// guarded by mu. The mutex covers the table, not the records in it: LookupDc hands out a plain
// pointer after unlocking, so that pointer is good until DeleteDC takes the record out.
struct DcTable {
    std::mutex mu;
    std::unordered_map<HDC, std::unique_ptr<DcObj>> dcs;
    std::unordered_map<HDC, CDC*> owners;
    // Indexed by kind, 0 for the screen and 1 for the printer, so the order of the rows matters to
    // SetDeviceProfile and GetDeviceProfile.
    DeviceProfile profiles[2] = {
        {508, 286, 1920, 1080, 96, 96, 32, DT_RASDISPLAY},   // a 96 dpi screen
        {210, 297, 2480, 3508, 300, 300, 32, DT_RASPRINTER}, // A4 at 300 dpi
    };
};

// The table is allocated once and stays allocated, so a CDC destroyed while static objects are
// torn down at exit can still find it.
DcTable& D() {
    static DcTable* t = new DcTable;
    return *t;
}

// Selected objects are kept twice: the handle is what SelectObject returns as the previous one,
// the shared pointer is what drawing reads and what keeps the object alive. The palette has a
// handle alone. A memory DC starts with the default bitmap; the other kinds have no bitmap
// selected.
void InitDefaults(DcObj& dc) {
    DcState& s = dc.st;
    s.penH = GetStockObject(BLACK_PEN);
    s.pen = LookupAs<PenObj>(s.penH, OBJ_PEN);
    s.brushH = GetStockObject(WHITE_BRUSH);
    s.brush = LookupAs<BrushObj>(s.brushH, OBJ_BRUSH);
    s.fontH = GetStockObject(SYSTEM_FONT);
    s.font = LookupAs<FontObj>(s.fontH, OBJ_FONT);
    s.paletteH = GetStockObject(DEFAULT_PALETTE);
    if (dc.memory) {
        s.bitmapH = DefaultBitmap();
        s.bitmap = LookupAs<BitmapObj>(s.bitmapH, OBJ_BITMAP);
    }
}

// Takes ownership of the record and makes it known. The defaults are filled in before the lock, so
// looking up the stock objects does not run under the table's mutex.
HDC AddDc(std::unique_ptr<DcObj> dc) {
    InitDefaults(*dc);
    // The handle is the address of the record, read before the move below empties dc.
    // ReleaseBitmap relies on this when it compares a record's address with a handle.
    HDC h = (HDC)(void*)dc.get();
    std::lock_guard<std::mutex> lock(D().mu);
    D().dcs[h] = std::move(dc);
    return h;
}

// No names at all count as the screen; otherwise one of the two being DISPLAY, in any letter case,
// is enough. Whatever else is named becomes a printer.
bool IsDisplay(LPCTSTR driver, LPCTSTR device) {
    if (!driver && !device)
        return true;
    return (driver && strcasecmp(driver, "DISPLAY") == 0) || (device && strcasecmp(device, "DISPLAY") == 0);
}

// The page is not allocated here: lazySurface makes DcObj::Target create it when something first
// needs the pixels, so a DC used just for measuring stays small.
HDC NewDeviceDc(LPCTSTR driver, LPCTSTR device) {
    auto dc = std::make_unique<DcObj>();
    dc->device = IsDisplay(driver, device) ? DeviceKind::Screen : DeviceKind::Printer;
    dc->lazySurface = true;
    return AddDc(std::move(dc));
}

// Halves go upwards, also below zero: 2.5 gives 3 but -2.5 gives -2. Callers that want both signs
// treated alike round the magnitude and put the sign back, as CDC::LPtoDP does.
long Round(double v) {
    return WholeWithin<long>(v + 0.5, WHOLE_FLOOR, 0); // a pixel far off the surface at the end
}

// Maps the two corners, not the width and height. On an axis with a negative extent the mapped
// corners change order, so FromRect can be given a top that is greater than the bottom.
Region DeviceRect(const DcState& s, int l, int t, int r, int b) {
    POINT a = ToDevice(s, POINT{l, t}), c = ToDevice(s, POINT{r, b});
    return Region::FromRect(a.x, a.y, c.x, c.y);
}

// Combining needs a real region to start from. Without a clip, excluding a rectangle has to mean
// everything but that rectangle, which is the difference between the huge square and it.
Region ClipBase(const DcState& s) {
    return s.hasClip ? s.clip : Region::FromRect(-kHuge, -kHuge, kHuge, kHuge);
}

// Fills in both extents for the fixed modes and leaves them alone for the others. perMm is the
// number of logical units in a millimetre, for example 1440 twips to an inch of 25.4 mm.
void SetMetricExtents(DcObj& dc, int mode) {
    const DeviceProfile p = dc.Profile();
    double perMm = 0;
    switch (mode) {
    case MM_LOMETRIC:
        perMm = 10;
        break;
    case MM_HIMETRIC:
        perMm = 100;
        break;
    case MM_LOENGLISH:
        perMm = 100 / 25.4;
        break;
    case MM_HIENGLISH:
        perMm = 1000 / 25.4;
        break;
    case MM_TWIPS:
        perMm = 1440 / 25.4;
        break;
    default:
        return;
    }
    // The window spans the device's size in logical units and the viewport its size in pixels. For
    // MM_LOMETRIC on the default screen that is 5080 units to 1920 pixels, so 254 units (one inch)
    // come out as 96 pixels. The minus on the height makes y grow upwards.
    dc.st.windowExt = SIZE{(LONG)Round(p.horzSizeMm * perMm), (LONG)Round(p.vertSizeMm * perMm)};
    dc.st.viewportExt = SIZE{p.horzRes, -p.vertRes};
}

// Brings the larger scale down to the smaller one, keeping the sign of the changed extent. With a
// window of 100 x 100 and a viewport of 200 x 100 the scales are 2 and 1, so the viewport becomes
// 100 x 100. The window extents must not be 0 here.
void FixIsotropic(DcState& s) {
    if (s.mapMode != MM_ISOTROPIC)
        return;
    const double sx = std::fabs((double)s.viewportExt.cx / s.windowExt.cx);
    const double sy = std::fabs((double)s.viewportExt.cy / s.windowExt.cy);
    if (sx > sy)
        s.viewportExt.cx = (LONG)((s.viewportExt.cx < 0 ? -1 : 1) * Round(sy * std::abs(s.windowExt.cx)));
    else if (sy > sx)
        s.viewportExt.cy = (LONG)((s.viewportExt.cy < 0 ? -1 : 1) * Round(sx * std::abs(s.windowExt.cy)));
}

// Clears the mark that a bitmap is in use, but only when this DC set it. A bitmap marked by
// another DC is left as it is, so calling this for a bitmap that was only part of a saved state
// does no harm.
void ReleaseBitmap(DcObj* dc, const std::shared_ptr<BitmapObj>& bm) {
    if (bm && bm->selectedInto == (HDC)(void*)dc)
        bm->selectedInto = nullptr;
}

} // namespace

namespace winport_gdi {

// The handle is looked up by value and not dereferenced, so null, a deleted DC or a stray value
// gives nullptr, which the callers turn into their own failure result.
DcObj* LookupDc(HDC h) {
    if (!h)
        return nullptr;
    std::lock_guard<std::mutex> lock(D().mu);
    auto it = D().dcs.find(h);
    return it == D().dcs.end() ? nullptr : it->second.get();
}

// Wraps a surface that exists already. When a log is passed, both DCs write to the same one, so
// their calls form one sequence and share the failures set for tests. It is not a memory DC, so
// SelectObject refuses bitmaps for it.
HDC NewSurfaceDc(std::shared_ptr<Surface> surface, std::shared_ptr<DcLog> log) {
    auto dc = std::make_unique<DcObj>();
    dc->ownSurface = std::move(surface);
    if (log)
        dc->log = std::move(log);
    return AddDc(std::move(dc));
}

// The surface drawing goes to, or nullptr when there is none. A memory DC draws on whatever bitmap
// is selected at that moment, so the result must not be kept across a SelectObject or RestoreDC.
Surface* DcObj::Target() {
    if (memory)
        return st.bitmap ? st.bitmap->surf.get() : nullptr;
    if (!ownSurface && lazySurface) {
        const DeviceProfile p = Profile();
        ownSurface = NewSurface(p.horzRes, p.vertRes, 32);
        if (ownSurface)
            std::fill(ownSurface->px.begin(), ownSurface->px.end(), 0xFFFFFFu);
        // Cleared even when the allocation failed, so the attempt is made once and later calls
        // return nullptr. GetClipBox and StartPage read this flag as "no page made yet".
        lazySurface = false;
    }
    return ownSurface.get();
}

// MM_TEXT is a plain shift and stays in whole numbers. The other modes scale in double and round
// before the viewport origin is added. On the default screen in MM_LOMETRIC y = 100 gives 100 *
// -1080 / 2860 = -37.8, so -38: above the surface until an origin is moved.
POINT ToDevice(const DcState& s, POINT p) {
    if (s.mapMode == MM_TEXT)
        return POINT{p.x - s.windowOrg.x + s.viewportOrg.x, p.y - s.windowOrg.y + s.viewportOrg.y};
    return POINT{
        (LONG)(Round((double)(p.x - s.windowOrg.x) * s.viewportExt.cx / s.windowExt.cx) + s.viewportOrg.x),
        (LONG)(Round((double)(p.y - s.windowOrg.y) * s.viewportExt.cy / s.windowExt.cy) + s.viewportOrg.y)};
}

// The inverse of ToDevice except for rounding. On the default screen in MM_LOMETRIC x = 100 maps
// to pixel 38, and pixel 38 maps back to 101. It divides by the viewport extents, which is one
// reason SetExtent refuses 0.
POINT ToLogical(const DcState& s, POINT p) {
    if (s.mapMode == MM_TEXT)
        return POINT{p.x - s.viewportOrg.x + s.windowOrg.x, p.y - s.viewportOrg.y + s.windowOrg.y};
    return POINT{
        (LONG)(Round((double)(p.x - s.viewportOrg.x) * s.windowExt.cx / s.viewportExt.cx) + s.windowOrg.x),
        (LONG)(Round((double)(p.y - s.viewportOrg.y) * s.windowExt.cy / s.viewportExt.cy) + s.windowOrg.y)};
}

// Pixels per logical unit, with a sign: negative where the axis runs the other way. SetMapMode
// sets the extents to 1 for MM_TEXT, so the scale is then 1 without a special case.
double ScaleX(const DcState& s) {
    return (double)s.viewportExt.cx / s.windowExt.cx;
}
double ScaleY(const DcState& s) {
    return (double)s.viewportExt.cy / s.windowExt.cy;
}

// The codes start at 1, hence the minus one. R2_XORPEN is 7, so t is 6: bits 1 and 2 are set,
// which gives (~pen & dst) | (pen & ~dst), an exclusive or. R2_COPYPEN is 13, so t is 12 and the
// result is the pen.
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst) {
    // rop2 - 1 is a truth table over (pen bit, destination bit): bit index pen * 2 + dst.
    const int t = (rop2 - 1) & 15;
    uint32_t r = 0;
    if (t & 1)
        r |= ~pen & ~dst;
    if (t & 2)
        r |= ~pen & dst;
    if (t & 4)
        r |= pen & ~dst;
    if (t & 8)
        r |= pen & dst;
    // The complements above also set the top byte; the mask brings the result back to a 24-bit
    // colour.
    return r & 0xFFFFFF;
}

// The code is a truth table over three bits, with index pattern * 4 + source * 2 + destination.
// SRCCOPY has the code 0xCC, bits 2, 3, 6 and 7: exactly the rows where the source bit is 1, so
// the result is the source.
uint32_t Rop3(BYTE code, uint32_t pat, uint32_t src, uint32_t dst) {
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code >> i & 1)
            r |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
    return r & 0xFFFFFF;
}

// The bounding box turns away most far-off points before the rectangles are walked. Right and
// bottom edges lie outside, as in the rectangles themselves.
bool Canvas::Visible(int x, int y) const {
    if (x < box.left || x >= box.right || y < box.top || y >= box.bottom)
        return false;
    for (const RECT& r : clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

// Pairs the target surface with the part of it that may be drawn on, in device units. The clip is
// cut to the surface, so a point that passes Visible can be used as a pixel position. With no
// target, s is null and the clip is empty, so nothing is visible. Calling this can create the lazy
// page.
Canvas MakeCanvas(DcObj& dc) {
    Canvas c;
    c.s = dc.Target();
    if (!c.s)
        return c;
    Region whole = Region::FromRect(0, 0, c.s->width, c.s->height);
    c.clip =
        dc.st.hasClip ? std::move(Region::Combine(dc.st.clip, whole, RGN_AND).rects) : std::move(whole.rects);
    if (!c.clip.empty()) {
        c.box = c.clip[0];
        for (const RECT& r : c.clip)
            c.box = RECT{std::min(c.box.left, r.left), std::min(c.box.top, r.top),
                         std::max(c.box.right, r.right), std::max(c.box.bottom, r.bottom)};
    }
    return c;
}

// Put at the start of a call on a DC: it decides whether the call is to fail, records it and tells
// the caller through draw whether to touch pixels. It acts on nothing itself; the caller has to
// look at failed and draw. The DC must not be null.
CallGuard::CallGuard(DcObj* d, const char* name, std::initializer_list<long> args) : dc(d) {
    bool spared = false;
    for (auto& s : dc->log->sparing)
        if (s.first == name && s.second > 0) {
            // A spared call uses up one skip and leaves the failure count below untouched.
            --s.second;
            spared = true;
            break;
        }
    for (auto& f : dc->log->failing) {
        if (spared)
            break;
        if (f.first == name && f.second != 0) {
            failed = true;
            // A positive count runs down to 0, which means no more failures. A negative count is
            // left alone, so the call goes on failing.
            if (f.second > 0)
                --f.second;
            break;
        }
    }
    // The attributes are taken before the caller changes anything, so a recorded SetROP2 shows the
    // old mode in rop2 and the new one in args. Failed calls are recorded too, marked as such.
    if (dc->log->recording) {
        DcCall c;
        c.name = name;
        c.args = args;
        c.failed = failed;
        const DcState& s = dc->st;
        if (s.pen)
            c.pen = s.pen->lp;
        if (s.brush)
            c.brush = s.brush->lb;
        c.rop2 = s.rop2;
        c.bkMode = s.bkMode;
        c.polyFillMode = s.polyFillMode;
        c.mapMode = s.mapMode;
        c.windowOrg = s.windowOrg;
        c.viewportOrg = s.viewportOrg;
        dc->log->calls.push_back(std::move(c));
        // Points into the vector, so it holds only until the next call is recorded on the same
        // log. Use it at once, as StartDoc does, and not after a nested call that has a guard of
        // its own.
        rec = &dc->log->calls.back();
    }
    draw = !failed && (!dc->log->recording || dc->log->drawPixels);
}

} // namespace winport_gdi

// ---- device profiles

void SetDeviceProfile(DeviceKind kind, const DeviceProfile& profile) {
    std::lock_guard<std::mutex> lock(D().mu);
    D().profiles[kind == DeviceKind::Printer ? 1 : 0] = profile;
}

// Returns a copy, so the caller keeps one consistent set of values even when the profile is
// replaced right afterwards.
DeviceProfile GetDeviceProfile(DeviceKind kind) {
    std::lock_guard<std::mutex> lock(D().mu);
    return D().profiles[kind == DeviceKind::Printer ? 1 : 0];
}

// ---- creation

HDC CreateCompatibleDC(HDC reference) {
    // Only the kind of device comes from the reference; pen, brush, attributes and mapping start
    // from the defaults. A null reference is allowed, an unknown handle is not.
    auto dc = std::make_unique<DcObj>();
    dc->memory = true;
    if (reference) {
        DcObj* ref = LookupDc(reference);
        if (!ref)
            return nullptr;
        dc->device = ref->device;
    }
    return AddDc(std::move(dc));
}

HDC CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR, const void*) {
    return NewDeviceDc(driver, device);
}
// The same record as CreateDC gives. Since the page is made on first use, asking for device
// figures alone does not allocate it.
HDC CreateIC(LPCTSTR driver, LPCTSTR device, LPCTSTR, const void*) {
    return NewDeviceDc(driver, device);
}

// Draws straight on the bitmap's pixels without selecting it: the surface is shared and the bitmap
// is not marked as in use, so it can still be selected into a memory DC.
HDC CreateBitmapSurfaceDC(HBITMAP target) {
    auto bm = LookupAs<BitmapObj>(target, OBJ_BITMAP);
    if (!bm)
        return nullptr;
    auto dc = std::make_unique<DcObj>();
    dc->ownSurface = bm->surf;
    return AddDc(std::move(dc));
}

// The record leaves the table under the lock and is taken apart after it is released, so no other
// lookup can find it half destroyed.
BOOL DeleteDC(HDC h) {
    std::unique_ptr<DcObj> dc;
    {
        std::lock_guard<std::mutex> lock(D().mu);
        auto it = D().dcs.find(h);
        if (it == D().dcs.end())
            return FALSE;
        dc = std::move(it->second);
        D().dcs.erase(it);
        D().owners.erase(h);
    }
    ReleaseBitmap(dc.get(), dc->st.bitmap);
    for (auto& s : dc->saved)
        ReleaseBitmap(dc.get(), s.bitmap);
    // The wrapper is destroyed with the record, and ~CDC deletes the DC it still names. Clearing
    // the handles first keeps it from calling DeleteDC again from inside this one.
    if (dc->wrapper)
        dc->wrapper->m_hDC = dc->wrapper->m_hAttribDC = nullptr;
    return TRUE;
}

// The new bitmap has 1 bit per pixel only for a memory DC that holds such a bitmap; otherwise it
// has 32. To get a colour bitmap, pass the screen DC rather than a memory DC with a 1-bit bitmap
// in it.
HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return nullptr;
    const Surface* s = dc->memory ? dc->Target() : nullptr;
    const int bpp = s && s->bitsPixel == 1 ? 1 : 32;
    // An empty size is not an error; it yields the shared default bitmap instead of a new one.
    if (width == 0 || height == 0)
        return DefaultBitmap();
    auto surf = NewSurface(width, height, bpp);
    if (!surf)
        return nullptr;
    auto bm = std::make_shared<BitmapObj>();
    bm->surf = surf;
    return (HBITMAP)Register(bm, OBJ_BITMAP);
}

// Returns the handle that was selected before, for the caller to put back later, or nullptr when
// nothing changed.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    DcObj* dc = LookupDc(h);
    auto o = Lookup(obj);
    if (!dc || !o)
        return nullptr;
    // A region is copied into the clip instead of being selected, so the result is the kind of the
    // region and not a handle. This comes before the guard, so the call is recorded once, as
    // SelectClipRgn.
    if (o->type == OBJ_REGION)
        return (HGDIOBJ)(intptr_t)SelectClipRgn(h, (HRGN)obj);
    CallGuard g(dc, "SelectObject", {(long)o->type});
    if (g.failed)
        return nullptr;
    DcState& s = dc->st;
    HGDIOBJ prev = nullptr;
    switch (o->type) {
    case OBJ_PEN:
        prev = s.penH, s.penH = obj, s.pen = std::static_pointer_cast<PenObj>(o);
        break;
    case OBJ_BRUSH:
        prev = s.brushH, s.brushH = obj, s.brush = std::static_pointer_cast<BrushObj>(o);
        break;
    case OBJ_FONT:
        prev = s.fontH, s.fontH = obj, s.font = std::static_pointer_cast<FontObj>(o);
        break;
    case OBJ_BITMAP: {
        if (!dc->memory)
            return nullptr;
        auto bm = std::static_pointer_cast<BitmapObj>(o);
        if (!bm->stock && bm->selectedInto && bm->selectedInto != h)
            return nullptr; // a bitmap is selected into one DC at a time
        // Released before the new one is marked, so selecting the bitmap that is already selected
        // ends with its mark set.
        ReleaseBitmap(dc, s.bitmap);
        prev = s.bitmapH, s.bitmapH = obj, s.bitmap = bm;
        // Stock bitmaps can sit in many DCs at once and therefore carry no mark.
        if (!bm->stock)
            bm->selectedInto = h;
        break;
    }
    case OBJ_PAL:
        prev = s.paletteH, s.paletteH = obj;
        break;
    default:
        return nullptr;
    }
    return prev;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->st.penH;
    case OBJ_BRUSH:
        return dc->st.brushH;
    case OBJ_FONT:
        return dc->st.fontH;
    case OBJ_BITMAP:
        return dc->st.bitmapH;
    case OBJ_PAL:
        return dc->st.paletteH;
    default:
        return nullptr;
    }
}

// Only the handle is kept, and the background flag has no effect. Something that is not a palette
// is refused and leaves the old one selected.
HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL) {
    DcObj* dc = LookupDc(h);
    if (!dc || !LookupAs<PaletteObj>(pal, OBJ_PAL))
        return nullptr;
    HPALETTE prev = (HPALETTE)dc->st.paletteH;
    dc->st.paletteH = pal;
    return prev;
}

// No entries are ever remapped, so a valid DC reports 0 changed.
UINT RealizePalette(HDC h) {
    return LookupDc(h) ? 0 : GDI_ERROR;
}

int GetDeviceCaps(HDC h, int index) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return 0;
    const DeviceProfile p = dc->Profile();
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return p.technology;
    case HORZSIZE:
        return p.horzSizeMm;
    case VERTSIZE:
        return p.vertSizeMm;
    case HORZRES:
        return p.horzRes;
    case VERTRES:
        return p.vertRes;
    // The sheet is as large as the printable area and the offsets below are 0, so a printer here
    // has no unprintable margin. For a screen these figures are 0.
    case PHYSICALWIDTH:
        return p.technology == DT_RASPRINTER ? p.horzRes : 0;
    case PHYSICALHEIGHT:
        return p.technology == DT_RASPRINTER ? p.vertRes : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    // A memory DC with a 1-bit bitmap reports that depth; otherwise the profile's depth counts.
    case BITSPIXEL: {
        const Surface* s = dc->memory ? dc->Target() : nullptr;
        return s && s->bitsPixel == 1 ? 1 : p.bitsPixel;
    }
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case LOGPIXELSX:
        return p.logPixelsX;
    case LOGPIXELSY:
        return p.logPixelsY;
    // The pixel is square, 36 by 36; ASPECTXY is its diagonal, 36 * 1.414 = 50.9, rounded to 51.
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_STRETCHDIB;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

// Copies the whole state, including shared pointers, so objects selected now stay alive while the
// copy exists. The result is the level, counted from 1, that RestoreDC takes.
int SaveDC(HDC h) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->st);
    return (int)dc->saved.size();
}

BOOL RestoreDC(HDC h, int saved) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return FALSE;
    const int depth = (int)dc->saved.size();
    // A negative number counts back from the newest copy. With three saved, -1 gives level 3 and
    // -3 gives level 1; 0 and -4 fall outside and are refused.
    const int level = saved < 0 ? depth + 1 + saved : saved;
    if (level < 1 || level > depth)
        return FALSE;
    auto prevBitmap = dc->st.bitmap;
    dc->st = dc->saved[(size_t)level - 1];
    // Drops the restored level and those above it: restoring level 2 of 3 leaves one copy. The
    // state has to be copied out first.
    dc->saved.resize((size_t)level - 1);
    // The in-use mark follows the selection: the bitmap that leaves is freed for other DCs and the
    // one that returns is marked again.
    if (prevBitmap != dc->st.bitmap) {
        ReleaseBitmap(dc, prevBitmap);
        if (dc->st.bitmap && !dc->st.bitmap->stock)
            dc->st.bitmap->selectedInto = h;
    }
    return TRUE;
}

// ---- attributes

#define WINPORT_DC_ATTR(Type, SetName, GetName, field, Name)                                                 \
    Type SetName(HDC h, Type v) {                                                                            \
        DcObj* dc = LookupDc(h);                                                                             \
        if (!dc)                                                                                             \
            return 0;                                                                                        \
        CallGuard g(dc, Name, {(long)v});                                                                    \
        Type prev = (Type)dc->st.field;                                                                      \
        dc->st.field = v;                                                                                    \
        return prev;                                                                                         \
    }                                                                                                        \
    Type GetName(HDC h) {                                                                                    \
        DcObj* dc = LookupDc(h);                                                                             \
        return dc ? (Type)dc->st.field : 0;                                                                  \
    }

// Each line defines a setter and a getter. The setter records the call and returns the old value,
// without checking the new one; the getter is not recorded. Both give 0 for an unknown DC, which
// can also be a real value, such as black.
WINPORT_DC_ATTR(COLORREF, SetBkColor, GetBkColor, bkColor, "SetBkColor")
WINPORT_DC_ATTR(COLORREF, SetTextColor, GetTextColor, textColor, "SetTextColor")
WINPORT_DC_ATTR(int, SetStretchBltMode, GetStretchBltMode, stretchMode, "SetStretchBltMode")
WINPORT_DC_ATTR(UINT, SetTextAlign, GetTextAlign, textAlign, "SetTextAlign")

int SetBkMode(HDC h, int mode) {
    DcObj* dc = LookupDc(h);
    // A mode that is refused is not recorded either, since the guard comes later. 0 can stand for
    // failure because neither valid mode is 0.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    CallGuard g(dc, "SetBkMode", {mode});
    return std::exchange(dc->st.bkMode, mode);
}
int GetBkMode(HDC h) {
    return LookupDc(h) ? LookupDc(h)->st.bkMode : 0;
}

int SetROP2(HDC h, int rop2) {
    DcObj* dc = LookupDc(h);
    // Checked here because Rop2 uses only the low four bits of the code less one and would turn an
    // out-of-range code into some other operation.
    if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    CallGuard g(dc, "SetROP2", {rop2});
    return std::exchange(dc->st.rop2, rop2);
}
int GetROP2(HDC h) {
    return LookupDc(h) ? LookupDc(h)->st.rop2 : 0;
}

int SetPolyFillMode(HDC h, int mode) {
    DcObj* dc = LookupDc(h);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    CallGuard g(dc, "SetPolyFillMode", {mode});
    return std::exchange(dc->st.polyFillMode, mode);
}
int GetPolyFillMode(HDC h) {
    return LookupDc(h) ? LookupDc(h)->st.polyFillMode : 0;
}

int SetArcDirection(HDC h, int dir) {
    DcObj* dc = LookupDc(h);
    if (!dc || (dir != AD_COUNTERCLOCKWISE && dir != AD_CLOCKWISE))
        return 0;
    // Not recorded and not open to test failures, as there is no guard here; the same goes for the
    // brush origin and the character spacing.
    return std::exchange(dc->st.arcDirection, dir);
}
int GetArcDirection(HDC h) {
    return LookupDc(h) ? LookupDc(h)->st.arcDirection : 0;
}

BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->st.brushOrg;
    dc->st.brushOrg = POINT{x, y};
    return TRUE;
}

int SetTextCharacterExtra(HDC h, int extra) {
    DcObj* dc = LookupDc(h);
    // 0 and small negative numbers are possible earlier values, so failure needs a value outside
    // them.
    if (!dc)
        return 0x80000000;
    return std::exchange(dc->st.charExtra, extra);
}

// ---- mapping

namespace {

// Sets one origin of the mapping and hands back the previous one.
BOOL SetOrigin(HDC h, const char* call, POINT DcState::*origin, int x, int y, LPPOINT old) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return FALSE;
    CallGuard g(dc, call, {x, y});
    if (old)
        *old = dc->st.*origin;
    dc->st.*origin = POINT{x, y};
    return TRUE;
}

// Sets one extent of the mapping and hands back the previous one. Only the isotropic and anisotropic
// modes take it (the fixed modes ignore it); neither side may be 0.
BOOL SetExtent(HDC h, const char* call, SIZE DcState::*extent, int x, int y, LPSIZE old) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return FALSE;
    CallGuard g(dc, call, {x, y});
    if (old)
        *old = dc->st.*extent;
    // Still counts as success, with the unchanged extent handed back in old.
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC)
        return TRUE;
    // The mapping divides by the window extent one way and by the viewport extent the other, so 0
    // must not get in.
    if (x == 0 || y == 0)
        return FALSE;
    dc->st.*extent = SIZE{x, y};
    // In MM_ISOTROPIC the viewport is shrunk after each change and does not grow back, so set the
    // window extent first. From a window of 1 x 1, a viewport of 200 x 100 becomes 100 x 100, and
    // a window of 200 x 100 set afterwards cuts it to 100 x 50. The other order keeps 200 x 100.
    FixIsotropic(dc->st);
    return TRUE;
}

// Reads one origin or extent, chosen by a pointer to the member, so the four getters share the
// checks for an unknown DC and a null result.
template <typename T> BOOL GetMapping(HDC h, T* out, T DcState::*field) {
    DcObj* dc = LookupDc(h);
    if (!dc || !out)
        return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

} // namespace

// MM_TEXT and the fixed modes set their own extents; the isotropic and anisotropic modes carry on
// with those of the mode before. The origins are kept in every case.
int SetMapMode(HDC h, int mode) {
    DcObj* dc = LookupDc(h);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    CallGuard g(dc, "SetMapMode", {mode});
    const int prev = dc->st.mapMode;
    dc->st.mapMode = mode;
    if (mode == MM_TEXT)
        dc->st.windowExt = dc->st.viewportExt = SIZE{1, 1};
    else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
        SetMetricExtents(*dc, mode);
    // Extents carried over can have unequal scales. Going from MM_LOMETRIC on the default screen
    // to MM_ISOTROPIC, the scales are 0.37795 and 0.37762, so the viewport width goes from 1920 to
    // 1918.
    FixIsotropic(dc->st);
    return prev;
}
int GetMapMode(HDC h) {
    return LookupDc(h) ? LookupDc(h)->st.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
    return SetOrigin(h, "SetWindowOrg", &DcState::windowOrg, x, y, old);
}

BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
    return SetOrigin(h, "SetViewportOrg", &DcState::viewportOrg, x, y, old);
}

// Recorded as SetWindowOrg with the resulting origin, not with the offsets. OffsetViewportOrgEx
// works the same way.
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, LPPOINT old) {
    DcObj* dc = LookupDc(h);
    return dc && SetWindowOrgEx(h, dc->st.windowOrg.x + dx, dc->st.windowOrg.y + dy, old);
}

BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old) {
    DcObj* dc = LookupDc(h);
    return dc && SetViewportOrgEx(h, dc->st.viewportOrg.x + dx, dc->st.viewportOrg.y + dy, old);
}

BOOL SetWindowExtEx(HDC h, int x, int y, LPSIZE old) {
    return SetExtent(h, "SetWindowExt", &DcState::windowExt, x, y, old);
}

BOOL SetViewportExtEx(HDC h, int x, int y, LPSIZE old) {
    return SetExtent(h, "SetViewportExt", &DcState::viewportExt, x, y, old);
}

BOOL GetWindowOrgEx(HDC h, LPPOINT p) {
    return GetMapping(h, p, &DcState::windowOrg);
}

BOOL GetViewportOrgEx(HDC h, LPPOINT p) {
    return GetMapping(h, p, &DcState::viewportOrg);
}

BOOL GetWindowExtEx(HDC h, LPSIZE s) {
    return GetMapping(h, s, &DcState::windowExt);
}

BOOL GetViewportExtEx(HDC h, LPSIZE s) {
    return GetMapping(h, s, &DcState::viewportExt);
}

// Converts the points in place. A count of 0 or less succeeds without touching pts, which may then
// be null.
BOOL LPtoDP(HDC h, LPPOINT pts, int count) {
    DcObj* dc = LookupDc(h);
    if (!dc || (!pts && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        pts[i] = ToDevice(dc->st, pts[i]);
    return TRUE;
}

BOOL DPtoLP(HDC h, LPPOINT pts, int count) {
    DcObj* dc = LookupDc(h);
    if (!dc || (!pts && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        pts[i] = ToLogical(dc->st, pts[i]);
    return TRUE;
}

// ---- clipping

int SelectClipRgn(HDC h, HRGN rgn) {
    return ExtSelectClipRgn(h, rgn, RGN_COPY);
}

// Every mode is recorded under the name SelectClipRgn, with the mode as its argument, so that is
// also the name to give DcFailCall.
int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
    DcObj* dc = LookupDc(h);
    if (!dc || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    CallGuard g(dc, "SelectClipRgn", {mode});
    auto r = LookupAs<RegionObj>(rgn, OBJ_REGION);
    if (g.failed || (!r && mode != RGN_COPY))
        return ERROR;
    DcState& s = dc->st;
    // No region with RGN_COPY removes the clip, leaving the whole surface open. This differs from
    // an empty region, which lets nothing through.
    if (!r) {
        s.hasClip = false;
        s.clip = Region();
        return SIMPLEREGION;
    }
    // The region is in device units, relative to the surface; the DC keeps its own copy.
    s.clip = mode == RGN_COPY ? r->rgn : Region::Combine(ClipBase(s), r->rgn, mode);
    s.hasClip = true;
    return s.clip.Kind();
}

// Takes logical units and maps them now; the clip is stored in device units, so a later change of
// the mapping does not move it.
int IntersectClipRect(HDC h, int l, int t, int r, int b) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return ERROR;
    CallGuard g(dc, "IntersectClipRect", {l, t, r, b});
    DcState& s = dc->st;
    s.clip = Region::Combine(ClipBase(s), DeviceRect(s, l, t, r, b), RGN_AND);
    s.hasClip = true;
    return s.clip.Kind();
}

// With no clip selected this cuts the hole out of the huge base square, so everything else stays
// visible.
int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return ERROR;
    CallGuard g(dc, "ExcludeClipRect", {l, t, r, b});
    DcState& s = dc->st;
    s.clip = Region::Combine(ClipBase(s), DeviceRect(s, l, t, r, b), RGN_DIFF);
    s.hasClip = true;
    return s.clip.Kind();
}

int OffsetClipRgn(HDC h, int dx, int dy) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return ERROR;
    DcState& s = dc->st;
    if (!s.hasClip)
        return SIMPLEREGION;
    // Offsets are scaled but no origin is added. The sign of the scale counts: in MM_LOMETRIC on
    // the default screen dy = 100 moves the clip by -38, towards the top. Without a clip there is
    // nothing to move.
    s.clip.Offset((int)Round(dx * ScaleX(s)), (int)Round(dy * ScaleY(s)));
    return s.clip.Kind();
}

int GetClipBox(HDC h, LPRECT box) {
    DcObj* dc = LookupDc(h);
    if (!dc || !box)
        return ERROR;
    Canvas c;
    if (dc->lazySurface) { // a device page not drawn on yet: its size is known without making it
        const DeviceProfile p = dc->Profile();
        const Region whole = Region::FromRect(0, 0, p.horzRes, p.vertRes);
        c.clip = dc->st.hasClip ? Region::Combine(dc->st.clip, whole, RGN_AND).rects : whole.rects;
        c.box = Region{c.clip}.Box();
    } else {
        c = MakeCanvas(*dc);
        if (!c.s) {
            *box = RECT{0, 0, 0, 0};
            return NULLREGION;
        }
    }
    // On an axis that runs the other way the mapped corners change places, so the smaller and
    // larger values are sorted out again below.
    POINT a = ToLogical(dc->st, POINT{c.box.left, c.box.top}),
          b = ToLogical(dc->st, POINT{c.box.right, c.box.bottom});
    *box = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return c.clip.empty() ? NULLREGION : c.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Gives 1 with a copy of the clip in device units, 0 when no clip is selected (out is then
// unchanged) and -1 for a bad handle.
int GetClipRgn(HDC h, HRGN out) {
    DcObj* dc = LookupDc(h);
    auto r = LookupAs<RegionObj>(out, OBJ_REGION);
    if (!dc || !r)
        return -1;
    if (!dc->st.hasClip)
        return 0;
    r->rgn = dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC h, int x, int y) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return FALSE;
    // The point is compared in device units with the clip cut to the surface, so a point off the
    // surface is not visible even without a clip.
    POINT p = ToDevice(dc->st, POINT{x, y});
    return MakeCanvas(*dc).Visible(p.x, p.y);
}

// True as soon as some part of the rectangle is left after clipping, not only when all of it is.
BOOL RectVisible(HDC h, LPCRECT r) {
    DcObj* dc = LookupDc(h);
    if (!dc || !r)
        return FALSE;
    Canvas c = MakeCanvas(*dc);
    return !Region::Combine(Region{c.clip}, DeviceRect(dc->st, r->left, r->top, r->right, r->bottom), RGN_AND)
                .Empty();
}

// ---- recording

void DcStartRecording(HDC h, BOOL drawPixels) {
    // Adds to the calls recorded earlier; use DcClearRecordedCalls for a fresh list. With
    // drawPixels FALSE the drawing is left out, while attributes and selections still change.
    if (DcObj* dc = LookupDc(h)) {
        dc->log->recording = true;
        dc->log->drawPixels = drawPixels != FALSE;
    }
}

void DcStopRecording(HDC h) {
    if (DcObj* dc = LookupDc(h))
        dc->log->recording = false;
}

// A reference to the live list, not a copy: it grows with further calls and must not be used after
// the log is gone. An unknown DC gives a shared empty list.
const std::vector<DcCall>& DcRecordedCalls(HDC h) {
    static const std::vector<DcCall> none;
    DcObj* dc = LookupDc(h);
    return dc ? dc->log->calls : none;
}

void DcClearRecordedCalls(HDC h) {
    if (DcObj* dc = LookupDc(h))
        dc->log->calls.clear();
}

// Makes the next calls of this name fail: a positive number of times, without end when negative,
// not at all when 0. A second request for the same name replaces the first. This works whether or
// not recording is on.
void DcFailCall(HDC h, LPCSTR name, int times) {
    DcObj* dc = LookupDc(h);
    if (!dc || !name)
        return;
    for (auto& f : dc->log->failing)
        if (f.first == name) {
            f.second = times;
            return;
        }
    dc->log->failing.push_back({name, times});
}

// With skip 2 and times 1 for StartPage, the first two pages start, the third fails and the fourth
// starts again.
void DcFailCallAfter(HDC h, LPCSTR name, int skip, int times) {
    DcObj* dc = LookupDc(h);
    if (!dc || !name)
        return;
    DcFailCall(h, name, times);
    for (auto& s : dc->log->sparing)
        if (s.first == name) {
            s.second = skip;
            return;
        }
    dc->log->sparing.push_back({name, skip});
}

// ---- CDC

CDC::~CDC() {
    if (m_hDC)
        DeleteDC();
}

BOOL CDC::CreateDC(LPCTSTR driver, LPCTSTR device, LPCTSTR output, const void* init) {
    // The new DC is made before Attach gives up the old one, so when creation fails the object
    // keeps the DC it had.
    if (!Attach(::CreateDC(driver, device, output, init)))
        return FALSE;
    m_bPrinting = LookupDc(m_hDC)->device == DeviceKind::Printer;
    return TRUE;
}

BOOL CDC::DeleteDC() {
    // Detaching first means this object no longer names the DC when the record is destroyed.
    HDC h = Detach();
    return h ? ::DeleteDC(h) : FALSE;
}

// The object becomes the owner and will delete the DC in its destructor, unless Detach is called
// before that.
BOOL CDC::Attach(HDC dc) {
    if (!dc)
        return FALSE;
    if (m_hDC)
        DeleteDC();
    m_hDC = m_hAttribDC = dc;
    // Taken after DeleteDC above, which locks the same mutex; locking earlier would block the
    // thread on itself.
    std::lock_guard<std::mutex> lock(D().mu);
    D().owners[dc] = this;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    if (h) {
        std::lock_guard<std::mutex> lock(D().mu);
        auto it = D().owners.find(h);
        // Another object may have attached the same handle since; its entry must stay.
        if (it != D().owners.end() && it->second == this)
            D().owners.erase(it);
    }
    return h;
}

// An attached object comes first, so callers get the very CDC that owns the DC. Otherwise a
// wrapper is made once and kept in the record, so repeated calls return the same pointer, which is
// good until the DC is deleted.
CDC* CDC::FromHandle(HDC h) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(D().mu);
        auto it = D().owners.find(h);
        if (it != D().owners.end())
            return it->second;
    }
    if (!dc->wrapper) {
        dc->wrapper = std::make_unique<CDC>();
        dc->wrapper->m_hDC = dc->wrapper->m_hAttribDC = h; // not an owner: it never deletes the DC
        dc->wrapper->m_bPrinting = dc->device == DeviceKind::Printer;
    }
    return dc->wrapper.get();
}

CGdiObject* CDC::SelectGdiObject(CGdiObject* obj) {
    if (!obj)
        return nullptr;
    return CGdiObject::FromHandle(::SelectObject(m_hDC, obj->m_hObject));
}

// A size has no position, so the origins are left out and the sign of the input is kept even where
// the axis is flipped. In MM_LOMETRIC on the default screen a height of 100 gives 38, not -38.
// Rounding the magnitude makes -100 give exactly -38.
void CDC::LPtoDP(LPSIZE s) const {
    DcObj* dc = LookupDc(m_hDC);
    if (!dc || !s)
        return;
    s->cx = (LONG)Round(std::fabs(s->cx * ScaleX(dc->st))) * (s->cx < 0 ? -1 : 1);
    s->cy = (LONG)Round(std::fabs(s->cy * ScaleY(dc->st))) * (s->cy < 0 ? -1 : 1);
}

void CDC::DPtoLP(LPSIZE s) const {
    DcObj* dc = LookupDc(m_hDC);
    if (!dc || !s)
        return;
    s->cx = (LONG)Round(std::fabs(s->cx / ScaleX(dc->st))) * (s->cx < 0 ? -1 : 1);
    s->cy = (LONG)Round(std::fabs(s->cy / ScaleY(dc->st))) * (s->cy < 0 ? -1 : 1);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
    DcObj* dc = LookupDc(m_hDC);
    if (!dc || !r)
        return;
    // Recorded as one call; the background colour stays set, as the class library leaves it.
    CallGuard g(dc, "FillSolidRect", {r->left, r->top, r->right, r->bottom, (long)c});
    // Set before drawing, because the rectangle is filled as the opaque background of an empty
    // line of text.
    dc->st.bkColor = c;
    if (g.draw)
        DrawTextLine(*dc, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF c) {
    RECT r{x, y, x + w, y + h};
    FillSolidRect(&r, c);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

// Draws four strips, recorded as four calls. For a 10 x 5 frame at 0, 0 the right strip runs from
// x = 10 back to 9, meaning column 9, so the fill has to accept swapped edges. The right and
// bottom strips come last and are full length, so the top right and bottom left corners take
// bottomRight.
void CDC::Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight) {
    FillSolidRect(x, y, w - 1, 1, topLeft);
    FillSolidRect(x, y, 1, h - 1, topLeft);
    FillSolidRect(x + w, y, -1, h, bottomRight);
    FillSolidRect(x, y + h, w, -1, bottomRight);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR text) {
    return TextOut(x, y, text, text ? (int)std::strlen(text) : 0);
}

CSize CDC::GetTextExtent(LPCTSTR text, int count) const {
    // Starts at 0 x 0, so the result is an empty size when the measuring call writes nothing.
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hDC, text, count, &s);
    return s;
}

CSize CDC::GetTextExtent(LPCTSTR text) const {
    return GetTextExtent(text, text ? (int)std::strlen(text) : 0);
}

// ---- printing

int StartDoc(HDC h, const DOCINFO* info) {
    // One count for all DCs: each successful start gets the next number from 1 on, and a failed
    // one uses none up.
    static int jobs = 0;
    DcObj* dc = LookupDc(h);
    if (!dc || !info)
        return SP_ERROR;
    CallGuard g(dc, "StartDoc", {});
    // rec is null unless the DC is recording.
    if (g.rec && info->lpszDocName)
        g.rec->text = info->lpszDocName;
    return g.failed ? SP_ERROR : ++jobs;
}

int EndDoc(HDC h) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return SP_ERROR;
    CallGuard g(dc, "EndDoc", {});
    return g.failed ? SP_ERROR : 1;
}

int AbortDoc(HDC h) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return SP_ERROR;
    CallGuard g(dc, "AbortDoc", {});
    return 1;
}

// A memory DC's bitmap is not wiped, and a page not made yet is left unmade, as Target will create
// it white. With pixel drawing off, the old page stays.
int StartPage(HDC h) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return SP_ERROR;
    CallGuard g(dc, "StartPage", {});
    if (g.failed)
        return SP_ERROR;
    if (g.draw && !dc->memory && !dc->lazySurface) // a page that was drawn on starts white again
        if (Surface* s = dc->Target())
            std::fill(s->px.begin(), s->px.end(), 0xFFFFFFu);
    return 1;
}

// Leaves the pixels alone, so the finished page can be read until the next StartPage wipes it.
int EndPage(HDC h) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return SP_ERROR;
    CallGuard g(dc, "EndPage", {});
    return g.failed ? SP_ERROR : 1;
}
