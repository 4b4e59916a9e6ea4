// Block transfers. A ternary raster operation combines pattern (the destination DC's brush), source and
// destination bit by bit through the truth table in bits 16..23 of the code. Stretching picks, for every
// destination pixel, the source pixel under its centre; negative extents mirror.
//
// Between a monochrome and a colour bitmap the Windows conversions apply: a colour source becomes white
// where it equals the source DC's background colour and black elsewhere; a monochrome source becomes the
// destination DC's text colour for black and its background colour for white.
#include "gdi_internal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

using namespace winport_gdi;

namespace {

bool NeedsSource(BYTE code) {
    return ((code >> 2) ^ code) & 0x33;
}
bool NeedsPattern(BYTE code) {
    return ((code >> 4) ^ code) & 0x0F;
}

RECT Normal(POINT a, POINT b) {
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace

namespace winport_gdi {

// Copies (stretching) a source of pixels into the destination DC with a raster operation. The source
// is given as a function of a source device pixel that returns false outside it.
bool Transfer(DcObj& dst, int dx, int dy, int dw, int dh, double sx, double sy, double sw, double sh,
              DWORD rop, const std::function<bool(int, int, uint32_t&)>& source) {
    Canvas c = MakeCanvas(dst);
    if (!c.s)
        return false;
    const BYTE code = (BYTE)(rop >> 16);
    const BrushObj* brush = dst.st.brush.get();
    const bool needPattern = NeedsPattern(code), needSource = NeedsSource(code);
    if (needPattern && (!brush || brush->lb.lbStyle == BS_NULL))
        return true;
    const int x0 = std::min(dx, dx + dw), x1 = std::max(dx, dx + dw);
    const int y0 = std::min(dy, dy + dh), y1 = std::max(dy, dy + dh);
    for (int y = std::max(y0, c.box.top); y < std::min(y1, c.box.bottom); ++y) {
        c.Spans(y, x0, x1, [&](int a, int b) {
            uint32_t* row = &c.s->px[(size_t)y * c.s->width];
            for (int x = a; x < b; ++x) {
                uint32_t s = 0, p = 0;
                if (needSource) {
                    // Position of the pixel centre within the destination, as a fraction, mirrored by sign.
                    const double fx = dw ? (x - dx + (dw < 0 ? -0.5 : 0.5)) / dw : 0;
                    const double fy = dh ? (y - dy + (dh < 0 ? -0.5 : 0.5)) / dh : 0;
                    // A source pixel far out is off the source, as one not a number is.
                    const int px = WholeWithin<int>(sx + fx * sw, WHOLE_FLOOR, INT_MIN),
                              py = WholeWithin<int>(sy + fy * sh, WHOLE_FLOOR, INT_MIN);
                    if (!source(px, py, s))
                        continue;
                }
                if (needPattern)
                    BrushPixel(dst.st, brush, x, y, p);
                row[x] = c.s->Quantize(Rop3(code, p, s, row[x]));
            }
        });
    }
    return true;
}

} // namespace winport_gdi

BOOL PatBlt(HDC h, int x, int y, int w, int hh, DWORD rop) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return FALSE;
    CallGuard g(dc, "PatBlt", {x, y, w, hh, (long)rop});
    if (g.failed)
        return FALSE;
    if (NeedsSource((BYTE)(rop >> 16)))
        return FALSE;
    if (!g.draw)
        return TRUE;
    const RECT r = Normal(ToDevice(dc->st, POINT{x, y}), ToDevice(dc->st, POINT{x + w, y + hh}));
    Transfer(*dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 0, 0, rop,
             [](int, int, uint32_t&) { return false; });
    return TRUE;
}

BOOL StretchBlt(HDC h, int x, int y, int w, int hh, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return FALSE;
    CallGuard g(dc, "StretchBlt", {x, y, w, hh, sx, sy, sw, sh, (long)rop});
    if (g.failed)
        return FALSE;
    const BYTE code = (BYTE)(rop >> 16);
    DcObj* s = NeedsSource(code) ? LookupDc(src) : nullptr;
    if (NeedsSource(code) && !s)
        return FALSE;
    if (!g.draw)
        return TRUE;
    const POINT d0 = ToDevice(dc->st, POINT{x, y}), d1 = ToDevice(dc->st, POINT{x + w, y + hh});
    if (!s) {
        Transfer(*dc, d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, 0, 0, 0, 0, rop,
                 [](int, int, uint32_t&) { return false; });
        return TRUE;
    }
    const POINT s0 = ToDevice(s->st, POINT{sx, sy}), s1 = ToDevice(s->st, POINT{sx + sw, sy + sh});
    Surface* ss = s->Target();
    if (!ss)
        return FALSE;
    const Surface* ds = dc->Target();
    const bool monoToColor = ss->bitsPixel == 1 && ds && ds->bitsPixel != 1;
    const bool colorToMono = ss->bitsPixel != 1 && ds && ds->bitsPixel == 1;
    const uint32_t fg = ToPixel(PlainColor(dc->st.textColor)), bg = ToPixel(PlainColor(dc->st.bkColor));
    const uint32_t srcBk = ToPixel(PlainColor(s->st.bkColor));
    // A copy keeps a transfer within one surface from reading pixels it has already written.
    std::vector<uint32_t> copy;
    const std::vector<uint32_t>* pixels = &ss->px;
    if (ss == ds) {
        copy = ss->px;
        pixels = &copy;
    }
    const int sWidth = ss->width, sHeight = ss->height;
    Transfer(*dc, d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, s0.x, s0.y, s1.x - s0.x, s1.y - s0.y, rop,
             [&](int px, int py, uint32_t& out) {
                 if (px < 0 || py < 0 || px >= sWidth || py >= sHeight)
                     return false;
                 out = (*pixels)[(size_t)py * sWidth + px];
                 if (monoToColor)
                     out = out ? bg : fg;
                 else if (colorToMono)
                     out = out == srcBk ? 0xFFFFFF : 0;
                 return true;
             });
    return TRUE;
}

BOOL BitBlt(HDC h, int x, int y, int w, int hh, HDC src, int sx, int sy, DWORD rop) {
    DcObj* dc = LookupDc(h);
    DcObj* s = LookupDc(src);
    if (!dc)
        return FALSE;
    // The source extent is the destination's, measured in the source's own units.
    int sw = w, sh = hh;
    if (s) {
        const POINT d0 = ToDevice(dc->st, POINT{x, y}), d1 = ToDevice(dc->st, POINT{x + w, y + hh});
        const POINT o = ToDevice(s->st, POINT{sx, sy});
        const POINT e = ToLogical(s->st, POINT{o.x + (d1.x - d0.x), o.y + (d1.y - d0.y)});
        sw = e.x - sx, sh = e.y - sy;
    }
    // Recorded under its own name: a caller's BitBlt is one call, not a StretchBlt.
    const bool wasRecording = dc->log->recording;
    if (wasRecording) {
        CallGuard g(dc, "BitBlt", {x, y, w, hh, sx, sy, (long)rop});
        if (g.failed)
            return FALSE;
        if (!g.draw)
            return TRUE;
        dc->log->recording = false;
    } else {
        CallGuard g(dc, "BitBlt", {});
        if (g.failed)
            return FALSE;
    }
    const BOOL ok = StretchBlt(h, x, y, w, hh, src, sx, sy, sw, sh, rop);
    dc->log->recording = wasRecording;
    return ok;
}
