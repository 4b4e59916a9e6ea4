// Picture conversions for engraving.
//
// Every conversion first reads its source as grey levels, one byte a pixel, rows in stored order (bottom
// row first), through the layer's checked packed-DIB parser: 1, 4 and 8-bit pictures through their colour
// table, 24 and 32-bit ones from their bytes, any other readable form through the layer's GDI. The luma
// is (30 R + 59 G + 11 B) / 100, rounded, as the layer's own grey conversion computes it.
//
// The hot loops (stretch, dithering) work a row at a time with precomputed column tables so that a
// picture of tens of millions of pixels converts in well under a second.
#include "rasterconvert.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int kMid = 128; // levels below it count as dark

// The 8 x 8 dispersed-dot ordered dither matrix (entries 0..63).
constexpr BYTE kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

int Luma(int r, int g, int b) {
    return (r * 30 + g * 59 + b * 11 + 50) / 100;
}

// A picture's grey levels, rows bottom-up.
struct Grey {
    int width = 0, height = 0;
    std::vector<BYTE> px;
    BYTE* Row(int y) { return px.data() + (size_t)y * (size_t)width; }
    const BYTE* Row(int y) const { return px.data() + (size_t)y * (size_t)width; }
};

// Reads the grey levels of a layout row by row: the forms read from their bytes (1, 4 and 8 bits through
// their colour table, 24 and 32 bits), one row at a time into a buffer of the caller's.
class GreyRows {
public:
    // False for a form that is not read from its bytes.
    bool Open(const PackedDibLayout& l) {
        m_l = l;
        m_bits = l.header->biBitCount;
        if (l.header->biCompression != BI_RGB || !(m_bits <= 8 || m_bits == 24 || m_bits == 32))
            return false;
        if (m_bits <= 8)
            for (DWORD i = 0; i < l.colorCount && i < 256; ++i)
                m_table[i] = (BYTE)Luma(l.colors[i].rgbRed, l.colors[i].rgbGreen, l.colors[i].rgbBlue);
        // An 8-bit picture whose table is the grey ramp holds its levels as they are.
        m_asStored = m_bits == 8;
        for (int i = 0; i < 256 && m_asStored; ++i)
            m_asStored = m_table[i] == i;
        return true;
    }
    // Row y counted from the bottom: its levels where the picture holds them as they are, else read into
    // buffer (width levels).
    const BYTE* Levels(int y, BYTE* buffer) const {
        if (m_asStored)
            return m_l.bits + (size_t)(m_l.topDown ? m_l.height - 1 - y : y) * m_l.rowBytes;
        Read(y, buffer);
        return buffer;
    }
    // Row y counted from the bottom, width levels into dst.
    void Read(int y, BYTE* dst) const {
        const BYTE* src = m_l.bits + (size_t)(m_l.topDown ? m_l.height - 1 - y : y) * m_l.rowBytes;
        if (m_bits == 8) {
            for (int x = 0; x < m_l.width; ++x)
                dst[x] = m_table[src[x]];
        } else if (m_bits < 8) {
            const int mask = (1 << m_bits) - 1;
            for (int x = 0; x < m_l.width; ++x) {
                const int bit = x * m_bits;
                dst[x] = m_table[(src[bit >> 3] >> (8 - m_bits - (bit & 7))) & mask];
            }
        } else {
            const int step = m_bits / 8;
            for (int x = 0; x < m_l.width; ++x, src += step)
                dst[x] = (BYTE)Luma(src[2], src[1], src[0]);
        }
    }

private:
    PackedDibLayout m_l{};
    int m_bits = 0;
    bool m_asStored = false;
    BYTE m_table[256] = {};
};

bool ReadLayoutGrey(const PackedDibLayout& l, Grey& out) {
    GreyRows rows;
    if (!rows.Open(l))
        return false;
    out.width = l.width;
    out.height = l.height;
    out.px.assign((size_t)l.width * (size_t)l.height, 0);
    for (int y = 0; y < l.height; ++y)
        rows.Read(y, out.Row(y));
    return true;
}

// The grey levels of any readable picture; false for a null or unreadable one.
bool ReadGrey(HDIB dib, Grey& out) {
    if (!dib)
        return false;
    LPVOID data = GlobalLock(dib);
    if (!data)
        return false;
    const SIZE_T size = GlobalSize(dib);
    PackedDibLayout l{};
    bool ok = ParsePackedDIB(data, size, l) && l.width > 0 && l.height > 0;
    if (ok && !ReadLayoutGrey(l, out)) {
        // Other forms (16 bits, masks, run-length) through the layer's drawing surface.
        std::vector<BYTE> grey;
        HBITMAP bm = CreateBitmapFromPackedDIB(data, size);
        ok = bm && PackedDIBFromBitmap(bm, 8, grey);
        if (bm)
            DeleteObject(bm);
        PackedDibLayout g{};
        ok = ok && ParsePackedDIB(grey.data(), grey.size(), g) && ReadLayoutGrey(g, out);
    }
    GlobalUnlock(dib);
    return ok;
}

// A new blank bottom-up picture of 1 or 8 bits a pixel with its table (black and white, or greys: the
// blank picture's ramp from black), locked; bits and rowBytes tell where its rows lie.
HDIB NewDib(int width, int height, WORD bitCount, BYTE*& bits, DWORD& rowBytes) {
    HDIB h = CreateNullDIB(width, height, bitCount == 1 ? 2 : 256, RGB(0, 0, 0));
    if (!h)
        return nullptr;
    bits = FindDIBBits(GlobalLock(h));
    rowBytes = DibRowBytes(width, bitCount);
    return h;
}

// The grey levels as a new one-bit picture: keep(x, y, level) true leaves the pixel white (bit 1).
template <typename Keep> HDIB ToOneBit(const Grey& g, Keep keep) {
    BYTE* bits = nullptr;
    DWORD rowBytes = 0;
    HDIB h = NewDib(g.width, g.height, 1, bits, rowBytes);
    if (!h)
        return nullptr;
    for (int y = 0; y < g.height; ++y) {
        const BYTE* src = g.Row(y);
        BYTE* dst = bits + (size_t)y * rowBytes;
        for (int x = 0; x < g.width; x += 8) {
            BYTE byte = 0;
            const int n = std::min(8, g.width - x);
            for (int k = 0; k < n; ++k)
                if (keep(x + k, y, src[x + k]))
                    byte |= (BYTE)(0x80 >> k);
            dst[x >> 3] = byte;
        }
    }
    GlobalUnlock(h);
    return h;
}

void MinMax(const Grey& g, int& lo, int& hi) {
    const auto [a, b] = std::minmax_element(g.px.begin(), g.px.end());
    lo = *a;
    hi = *b;
}

} // namespace

HDIB StretchDIB(HDIB dib, int width, int height, int stretchOption, int, int, int borderOption) {
    Grey src;
    if (width < 1 || height < 1 || !ReadGrey(dib, src))
        return nullptr;
    BYTE* bits = nullptr;
    DWORD rowBytes = 0;
    HDIB h = NewDib(width, height, 8, bits, rowBytes);
    if (!h)
        return nullptr;
    if (stretchOption == 0) {
        // Pixel centres mapped onto the source: column and row of the nearest source pixel.
        std::vector<int> column((size_t)width);
        for (int x = 0; x < width; ++x)
            column[x] = (int)std::min<long long>(((long long)2 * x + 1) * src.width / (2LL * width), src.width - 1);
        int lastRow = -1;
        for (int y = 0; y < height; ++y) {
            const int sy = (int)std::min<long long>(((long long)2 * y + 1) * src.height / (2LL * height),
                                                    src.height - 1);
            BYTE* d = bits + (size_t)y * rowBytes;
            if (sy == lastRow) { // an enlarged row repeats the one below it
                std::memcpy(d, d - rowBytes, (size_t)width);
                continue;
            }
            lastRow = sy;
            const BYTE* s = src.Row(sy);
            for (int x = 0; x < width; ++x)
                d[x] = s[column[x]];
        }
    } else {
        // Bilinear: weights in 1/256 steps between the two nearest columns and rows.
        auto axis = [](int out, int in, std::vector<int>& at, std::vector<int>& frac) {
            at.resize((size_t)out);
            frac.resize((size_t)out);
            for (int i = 0; i < out; ++i) {
                const double c = std::clamp((i + 0.5) * in / out - 0.5, 0.0, (double)(in - 1));
                at[i] = std::min((int)c, in - 1);
                frac[i] = (int)((c - at[i]) * 256.0 + 0.5);
            }
        };
        std::vector<int> cx, fx, cy, fy;
        axis(width, src.width, cx, fx);
        axis(height, src.height, cy, fy);
        for (int y = 0; y < height; ++y) {
            const BYTE* r0 = src.Row(cy[y]);
            const BYTE* r1 = src.Row(std::min(cy[y] + 1, src.height - 1));
            const int wy = fy[y];
            BYTE* d = bits + (size_t)y * rowBytes;
            for (int x = 0; x < width; ++x) {
                const int x0 = cx[x], x1 = std::min(x0 + 1, src.width - 1), wx = fx[x];
                const int top = r0[x0] * (256 - wx) + r0[x1] * wx;
                const int bottom = r1[x0] * (256 - wx) + r1[x1] * wx;
                d[x] = (BYTE)((top * (256 - wy) + bottom * wy + 32768) >> 16);
            }
        }
    }
    if (borderOption) {
        std::memset(bits, 0, (size_t)width);
        std::memset(bits + (size_t)(height - 1) * rowBytes, 0, (size_t)width);
        for (int y = 0; y < height; ++y)
            bits[(size_t)y * rowBytes] = bits[(size_t)y * rowBytes + width - 1] = 0;
    }
    GlobalUnlock(h);
    return h;
}

namespace {

// The ordered dither of a picture read from its bytes, a row at a time: no copy of the whole picture's
// levels (the same result as through ReadGrey and ToOneBit). Null when the picture is not such a form.
HDIB BayerFromRows(HDIB dib, int option, bool& done) {
    done = false;
    if (!dib)
        return nullptr;
    LPVOID data = GlobalLock(dib);
    if (!data)
        return nullptr;
    PackedDibLayout l{};
    GreyRows rows;
    if (!ParsePackedDIB(data, GlobalSize(dib), l) || l.width <= 0 || l.height <= 0 || !rows.Open(l)) {
        GlobalUnlock(dib);
        return nullptr;
    }
    done = true;
    std::vector<BYTE> row((size_t)l.width + 8, 0);
    int lo = 0, hi = 255;
    if (option == 1) {
        lo = 255, hi = 0;
        for (int y = 0; y < l.height; ++y) {
            const BYTE* levels = rows.Levels(y, row.data());
            const auto [a, b] = std::minmax_element(levels, levels + l.width);
            lo = std::min(lo, (int)*a);
            hi = std::max(hi, (int)*b);
        }
    }
    BYTE map[256];
    for (int v = 0; v < 256; ++v)
        map[v] = hi > lo ? (BYTE)std::clamp((v - lo) * 255 / (hi - lo), 0, 255) : (BYTE)v;
    BYTE* bits = nullptr;
    DWORD rowBytes = 0;
    HDIB h = NewDib(l.width, l.height, 1, bits, rowBytes);
    if (!h) {
        GlobalUnlock(dib);
        return nullptr;
    }
    const int full = l.width & ~7;
    for (int y = 0; y < l.height; ++y) {
        const BYTE* src = rows.Levels(y, row.data());
        int threshold[8];
        for (int k = 0; k < 8; ++k)
            threshold[k] = kBayer8[y & 7][k] * 4 + 2;
        BYTE* dst = bits + (size_t)y * rowBytes;
        for (int x = 0; x < full; x += 8) {
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k)
                byte |= (unsigned)(map[src[x + k]] >= threshold[k]) << (7 - k);
            dst[x >> 3] = (BYTE)byte;
        }
        if (full < l.width) {
            unsigned byte = 0;
            for (int k = 0; full + k < l.width; ++k)
                byte |= (unsigned)(map[src[full + k]] >= threshold[k]) << (7 - k);
            dst[full >> 3] = (BYTE)byte;
        }
    }
    GlobalUnlock(h);
    GlobalUnlock(dib);
    return h;
}

} // namespace

HDIB ChangeDIBBayerBW(HDIB dib, int option) {
    bool done = false;
    HDIB fast = BayerFromRows(dib, option, done);
    if (done)
        return fast;
    Grey g;
    if (!ReadGrey(dib, g))
        return nullptr;
    BYTE map[256];
    int lo = 0, hi = 255;
    if (option == 1)
        MinMax(g, lo, hi);
    for (int v = 0; v < 256; ++v)
        map[v] = hi > lo ? (BYTE)std::clamp((v - lo) * 255 / (hi - lo), 0, 255) : (BYTE)v;
    return ToOneBit(g, [&](int x, int y, BYTE v) { return map[v] >= kBayer8[y & 7][x & 7] * 4 + 2; });
}

HDIB ChangeDIBStretchBW(HDIB dib) {
    Grey g;
    if (!ReadGrey(dib, g))
        return nullptr;
    int lo = 0, hi = 0;
    MinMax(g, lo, hi);
    const int threshold = hi > lo ? (lo + hi + 1) / 2 : kMid;
    return ToOneBit(g, [&](int, int, BYTE v) { return v >= threshold; });
}

HDIB ChangeDIBBW(HDIB dib, int, int, int right, int below, int belowRight) {
    Grey g;
    if (!ReadGrey(dib, g))
        return nullptr;
    const int sum = std::max(0, right) + std::max(0, below) + std::max(0, belowRight);
    // Each row's levels with the error it received, one spare column for the right-hand shares.
    std::vector<int> cur((size_t)g.width + 1), next((size_t)g.width + 2, 0);
    std::vector<BYTE> white((size_t)g.width * (size_t)g.height);
    for (int y = g.height - 1; y >= 0; --y) {
        const BYTE* row = g.Row(y);
        for (int x = 0; x < g.width; ++x)
            cur[x] = row[x] + next[x];
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < g.width; ++x) {
            const bool keep = cur[x] >= kMid;
            white[(size_t)y * g.width + x] = keep;
            if (sum == 0)
                continue;
            const int error = cur[x] - (keep ? 255 : 0);
            cur[x + 1] += error * std::max(0, right) / sum;
            next[x] += error * std::max(0, below) / sum;
            next[x + 1] += error * std::max(0, belowRight) / sum;
        }
    }
    return ToOneBit(g, [&](int x, int y, BYTE) { return white[(size_t)y * g.width + x] != 0; });
}

BOOL ChangeDIBSlop(HDIB dib, int, int, int edge, int highLevel, int lowLevel) {
    if (!dib || edge < 1)
        return FALSE;
    LPVOID data = GlobalLock(dib);
    if (!data)
        return FALSE;
    PackedDibLayout l{};
    if (!ParsePackedDIB(data, GlobalSize(dib), l) || l.header->biBitCount != 8 ||
        l.header->biCompression != BI_RGB) {
        GlobalUnlock(dib);
        return FALSE;
    }
    BYTE* bits = const_cast<BYTE*>(l.bits);
    const int w = l.width, h = l.height;
    auto level = [&](int x, int y) -> BYTE& { return bits[(size_t)y * l.rowBytes + x]; };
    // Chamfer distances (3 along an axis, 4 diagonally) of the dark pixels from the nearest light pixel
    // or the border, in two passes; 3 is a distance of one pixel.
    const int far = std::numeric_limits<int>::max() / 2;
    std::vector<int> dist((size_t)w * (size_t)h);
    auto d = [&](int x, int y) -> int& { return dist[(size_t)y * w + x]; };
    auto get = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : d(x, y); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = level(x, y) < kMid ? far : 0;
            if (v)
                v = std::min({v, get(x - 1, y) + 3, get(x, y - 1) + 3, get(x - 1, y - 1) + 4, get(x + 1, y - 1) + 4});
            d(x, y) = v;
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
            if (d(x, y))
                d(x, y) = std::min({d(x, y), get(x + 1, y) + 3, get(x, y + 1) + 3, get(x + 1, y + 1) + 4,
                                    get(x - 1, y + 1) + 4});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int steps = (d(x, y) + 1) / 3; // 1 on the edge
            if (steps < 1 || steps > edge)
                continue;
            const int beam = edge == 1 ? lowLevel : lowLevel + (highLevel - lowLevel) * (steps - 1) / (edge - 1);
            level(x, y) = (BYTE)(255 - std::clamp(beam, 0, 255));
        }
    GlobalUnlock(dib);
    return TRUE;
}
