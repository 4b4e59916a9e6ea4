// Picture conversions for engraving.
//
// Every conversion first reads its source as grey levels, one byte a pixel, rows in stored order (bottom
// row first), through the layer's checked packed-DIB parser: 1, 4 and 8-bit pictures through their colour
// table, 24 and 32-bit ones from their bytes, 16-bit and masked ones through the layer's row reader; never
// through a drawing surface, so any picture the parser takes is read. The luma is (30 R + 59 G + 11 B) /
// 100, rounded, as the layer's own grey conversion computes it.
//
// The hot loops (stretch, dithering) work a row at a time with precomputed column tables so that a
// picture of tens of millions of pixels converts in well under a second.
#include "rasterconvert.h"
#include "winport/diblimits.h"
#include "wholenumber.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Reads the grey levels of a layout row by row, one row at a time into a buffer of the caller's, for every
// form the parser takes: 1, 4 and 8 bits through their colour table, 24 and 32 bits from their bytes, 16
// bits and masks through the layer's row reader (no drawing surface, so no bound but the picture's own).
class GreyRows {
public:
    // False for a layout without pixels.
    bool Open(const PackedDibLayout& l) {
        if (l.width <= 0 || l.height <= 0)
            return false;
        m_l = l;
        m_bits = l.header->biBitCount;
        m_colours.reset();
        if (m_bits == 16 || l.header->biCompression == BI_BITFIELDS) {
            m_colours.emplace(l);
            m_row.resize((size_t)l.width);
        }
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
        if (m_colours) {
            m_colours->Row(m_l.height - 1 - y, m_row.data());
            for (int x = 0; x < m_l.width; ++x) {
                const DWORD c = m_row[(size_t)x];
                dst[x] = (BYTE)Luma((int)(c >> 16) & 0xFF, (int)(c >> 8) & 0xFF, (int)c & 0xFF);
            }
            return;
        }
        const BYTE* src = m_l.bits + (size_t)(m_l.topDown ? m_l.height - 1 - y : y) * m_l.rowBytes;
        if (m_bits == 8) {
            for (int x = 0; x < m_l.width; ++x)
                dst[x] = m_table[src[x]];
        } else if (m_bits < 8) {
            const int mask = (1 << m_bits) - 1;
            for (int x = 0; x < m_l.width; ++x) {
                const size_t bit = (size_t)x * (size_t)m_bits;
                dst[x] = m_table[(src[bit >> 3] >> (8 - m_bits - (int)(bit & 7))) & mask];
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
    std::optional<DibRowReader> m_colours; // 16 bits and masks
    mutable std::vector<DWORD> m_row;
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
    PackedDibLayout l{};
    bool ok = false;
    try {
        ok = ParsePackedDIB(data, GlobalSize(dib), l) && ReadLayoutGrey(l, out);
    } catch (...) {
        GlobalUnlock(dib); // memory that ran out leaves the source as it found it
        throw;
    }
    GlobalUnlock(dib);
    return ok;
}

// Runs a conversion; memory that runs out in its working copies gives its "nothing made" result instead of
// an exception through the caller (each conversion takes its result block after its working copies).
template <typename Convert> auto Guarded(Convert convert) -> decltype(convert()) {
    try {
        return convert();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// The colour table entries of the pictures made here.
DWORD TableEntries(WORD bitCount) {
    return bitCount == 1 ? 2 : 256;
}

// True when a result of width x height (both 1 or more) at bitCount keeps to the layer's limits: checked
// before any work on a result, so that one too large costs nothing.
bool ResultFits(int width, int height, WORD bitCount) {
    return width >= 1 && height >= 1 &&
           DibWithinLimits(width, height, bitCount,
                           sizeof(BITMAPINFOHEADER) + TableEntries(bitCount) * sizeof(RGBQUAD));
}

// A new blank bottom-up picture of 1 or 8 bits a pixel with its table (black and white, or greys: the
// blank picture's ramp from black), locked; bits and rowBytes tell where its rows lie. Null (nothing left
// locked) when it cannot be made or its bits cannot be found.
HDIB NewDib(int width, int height, WORD bitCount, BYTE*& bits, DWORD& rowBytes) {
    HDIB h = CreateNullDIB(width, height, (int)TableEntries(bitCount), RGB(0, 0, 0));
    if (!h)
        return nullptr;
    bits = FindDIBBits(GlobalLock(h));
    if (!bits) {
        GlobalUnlock(h);
        GlobalFree(h);
        return nullptr;
    }
    rowBytes = (DWORD)DibRowSize(width, bitCount);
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

// The ordered dither in level terms: a pixel at column k of a row whose matrix row is r stays white when
// its level is at least cut[r][k], the least level that the level map takes to its threshold (4 m + 2)
// or above. The map is nondecreasing and reaches 255 (the identity of a flat picture reaches it too),
// above every threshold, so each cut is a level.
struct BayerCuts {
    BYTE cut[8][16]; // each row's eight cuts twice, for sixteen pixels at a time
    explicit BayerCuts(const BYTE (&map)[256]) {
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 8; ++k) {
                const int threshold = kBayer8[r][k] * 4 + 2;
                int v = 0;
                while (v < 255 && map[v] < threshold)
                    ++v;
                cut[r][k] = cut[r][k + 8] = (BYTE)v;
            }
    }
};

// The level map of the ordered dither: option 1 spreads lo..hi over 0..255 (a flat picture stays as it is).
void LevelMap(int lo, int hi, BYTE (&map)[256]) {
    for (int v = 0; v < 256; ++v)
        map[v] = hi > lo ? (BYTE)std::clamp((v - lo) * 255 / (hi - lo), 0, 255) : (BYTE)v;
}

// Each byte's bits in the opposite order.
constexpr std::array<BYTE, 256> kReversed = [] {
    std::array<BYTE, 256> r{};
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b))
                r[(size_t)i] |= (BYTE)(0x80 >> b);
    return r;
}();

// One row of width levels dithered against the row's cuts into packed bits, the first pixel in the top bit.
void DitherRow(const BYTE* levels, int width, const BYTE* cut, BYTE* dst) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cut));
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + x));
        const unsigned keep = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, c), v));
        dst[x >> 3] = kReversed[keep & 0xFF];
        dst[(x >> 3) + 1] = kReversed[keep >> 8];
    }
#endif
    for (; x < width; x += 8) {
        unsigned byte = 0;
        const int n = std::min(8, width - x);
        for (int k = 0; k < n; ++k)
            byte |= (unsigned)(levels[x + k] >= cut[k]) << (7 - k);
        dst[x >> 3] = (BYTE)byte;
    }
}

} // namespace

namespace {

// The grey levels of a readable picture a row at a time, read from its bytes (no copy of the whole
// picture). The picture stays locked while this lives.
class SourceLevels {
public:
    SourceLevels() = default;
    SourceLevels(const SourceLevels&) = delete;
    SourceLevels& operator=(const SourceLevels&) = delete;
    ~SourceLevels() {
        if (m_dib)
            GlobalUnlock(m_dib);
    }
    // False for a null or unreadable picture.
    bool Open(HDIB dib) {
        if (!dib)
            return false;
        LPVOID data = GlobalLock(dib);
        if (!data)
            return false;
        m_dib = dib;
        PackedDibLayout l{};
        if (!ParsePackedDIB(data, GlobalSize(dib), l) || !m_rows.Open(l))
            return false;
        m_width = l.width;
        m_height = l.height;
        return true;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Row y counted from the bottom, Width() levels: where the picture holds them, or read into buffer.
    const BYTE* Row(int y, BYTE* buffer) const { return m_rows.Levels(y, buffer); }

private:
    HDIB m_dib = nullptr;
    int m_width = 0, m_height = 0;
    GreyRows m_rows;
};

// The picture stretched to width x height grey levels (StretchDIB's result), made a row at a time from
// the source's rows, each source row read once while the rows rise.
class StretchRows {
public:
    StretchRows(const SourceLevels& src, int width, int height, int stretchOption, bool border)
        : m_src(src), m_width(width), m_height(height), m_bilinear(stretchOption != 0), m_border(border),
          m_out((size_t)width), m_zero(border ? (size_t)width : 0, 0) {
        const int sw = src.Width(), sh = src.Height();
        m_colFrac.assign((size_t)width, 0);
        m_rowFrac.assign((size_t)height, 0);
        if (!m_bilinear) {
            // Pixel centres mapped onto the source: column and row of the nearest source pixel.
            m_col.resize((size_t)width);
            for (int x = 0; x < width; ++x)
                m_col[x] = (int)std::min<long long>(((long long)2 * x + 1) * sw / (2LL * width), sw - 1);
            m_row.resize((size_t)height);
            for (int y = 0; y < height; ++y)
                m_row[y] = (int)std::min<long long>(((long long)2 * y + 1) * sh / (2LL * height), sh - 1);
        } else {
            // Bilinear: weights in 1/256 steps between the two nearest columns and rows.
            auto axis = [](int out, int in, std::vector<int>& at, std::vector<int>& frac) {
                at.resize((size_t)out);
                frac.resize((size_t)out);
                for (int i = 0; i < out; ++i) {
                    const double c = std::clamp((i + 0.5) * in / out - 0.5, 0.0, (double)(in - 1));
                    at[i] = WholeWithin<int>(c, WHOLE_TRUNCATE, 0, in - 1, 0);
                    frac[i] = WholeWithin<int>((c - at[i]) * 256.0 + 0.5, WHOLE_TRUNCATE, 0, 256, 0);
                }
            };
            axis(width, sw, m_col, m_colFrac);
            axis(height, sh, m_row, m_rowFrac);
        }
        for (auto& b : m_buffer)
            b.resize((size_t)sw);
    }

    // Row y counted from the bottom, width levels; valid until the next call.
    const BYTE* Row(int y) {
        if (m_border && (y == 0 || y == m_height - 1))
            return m_zero.data();
        if (m_bilinear || m_row[y] != m_made) { // an enlarged row repeats the one below it
            Make(y, m_out.data());
            m_made = m_bilinear ? -1 : m_row[y];
            if (m_border)
                m_out[0] = m_out[m_width - 1] = 0;
        }
        return m_out.data();
    }

    // The darkest and lightest level of the whole result. A level is a nondecreasing function of the
    // column weight among the columns between the same two source columns (and of the row weight among
    // such rows), so only the columns and rows of the smallest and largest weight of each such run decide
    // it.
    void Range(int& lo, int& hi) {
        const int x0 = m_border ? 1 : 0, x1 = m_border ? m_width - 1 : m_width;
        const int y0 = m_border ? 1 : 0, y1 = m_border ? m_height - 1 : m_height;
        lo = 255, hi = 0;
        if (m_border)
            lo = hi = 0;
        const std::vector<int> xs = Deciding(m_col, m_colFrac, x0, x1), ys = Deciding(m_row, m_rowFrac, y0, y1);
        for (int y : ys) {
            const BYTE *r0 = nullptr, *r1 = nullptr;
            Sources(y, r0, r1);
            for (int x : xs) {
                const int v = Level(r0, r1, m_rowFrac[y], x);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }

private:
    // The indexes from..to - 1 where the weight is smallest or largest within each run of the same place.
    static std::vector<int> Deciding(const std::vector<int>& at, const std::vector<int>& frac, int from, int to) {
        std::vector<int> out;
        for (int i = from; i < to;) {
            int j = i, least = i, most = i;
            for (; j < to && at[j] == at[i]; ++j) {
                if (frac[j] < frac[least])
                    least = j;
                if (frac[j] > frac[most])
                    most = j;
            }
            out.push_back(least);
            if (most != least)
                out.push_back(most);
            i = j;
        }
        return out;
    }

    // Source row sy's levels, kept in one of two buffers; keep names a buffer not to reuse (-1 none).
    const BYTE* Source(int sy, int keep, int& slot) {
        for (slot = 0; slot < 2; ++slot)
            if (m_held[slot] == sy)
                return m_heldAt[slot];
        slot = keep == 0 ? 1 : keep == 1 ? 0 : m_next;
        m_next = 1 - slot;
        m_held[slot] = sy;
        m_heldAt[slot] = m_src.Row(sy, m_buffer[slot].data());
        return m_heldAt[slot];
    }

    // The source rows of output row y: r0 the row at or below it, r1 the one above (bilinear only).
    void Sources(int y, const BYTE*& r0, const BYTE*& r1) {
        int slot0 = -1, slot1 = -1;
        if (!m_bilinear) {
            r0 = r1 = Source(m_row[y], -1, slot0);
            return;
        }
        const int above = std::min(m_row[y] + 1, m_src.Height() - 1);
        const int aboveHeld = m_held[0] == above ? 0 : m_held[1] == above ? 1 : -1;
        r0 = Source(m_row[y], aboveHeld, slot0);
        r1 = Source(above, slot0, slot1);
    }

    // The level of output column x between the source rows r0 and r1 at row weight wy.
    BYTE Level(const BYTE* r0, const BYTE* r1, int wy, int x) const {
        if (!m_bilinear)
            return r0[m_col[x]];
        const int c0 = m_col[x], c1 = std::min(c0 + 1, m_src.Width() - 1), wx = m_colFrac[x];
        const int top = r0[c0] * (256 - wx) + r0[c1] * wx;
        const int bottom = r1[c0] * (256 - wx) + r1[c1] * wx;
        return (BYTE)((top * (256 - wy) + bottom * wy + 32768) >> 16);
    }

    // Levels of row y, all its columns, into d.
    void Make(int y, BYTE* d) {
        const BYTE *r0 = nullptr, *r1 = nullptr;
        Sources(y, r0, r1);
        if (!m_bilinear) {
            for (int x = 0; x < m_width; ++x)
                d[x] = r0[m_col[x]];
            return;
        }
        const int wy = m_rowFrac[y], last = m_src.Width() - 1;
        for (int x = 0; x < m_width; ++x) {
            const int c0 = m_col[x], c1 = std::min(c0 + 1, last), wx = m_colFrac[x];
            const int top = r0[c0] * (256 - wx) + r0[c1] * wx;
            const int bottom = r1[c0] * (256 - wx) + r1[c1] * wx;
            d[x] = (BYTE)((top * (256 - wy) + bottom * wy + 32768) >> 16);
        }
    }

    const SourceLevels& m_src;
    const int m_width, m_height;
    const bool m_bilinear, m_border;
    std::vector<int> m_col, m_colFrac, m_row, m_rowFrac;
    std::vector<BYTE> m_out, m_zero;
    int m_made = -1; // source row m_out was sampled from (nearest)
    std::vector<BYTE> m_buffer[2];
    int m_held[2] = {-1, -1};
    const BYTE* m_heldAt[2] = {nullptr, nullptr};
    int m_next = 0;
};

// The ordered dither of width x height levels, row y (from the bottom) given by levels(y), the levels
// lo..hi spread over 0..255 first: a new one-bit picture, made a row at a time; null when it cannot be made.
template <typename Levels> HDIB Dithered(int width, int height, int lo, int hi, Levels levels) {
    BYTE map[256];
    LevelMap(lo, hi, map);
    const BayerCuts cuts(map);
    BYTE* bits = nullptr;
    DWORD rowBytes = 0;
    HDIB h = NewDib(width, height, 1, bits, rowBytes);
    if (!h)
        return nullptr;
    for (int y = 0; y < height; ++y)
        DitherRow(levels(y), width, cuts.cut[y & 7], bits + (size_t)y * rowBytes);
    GlobalUnlock(h);
    return h;
}

} // namespace

HDIB StretchDIB(HDIB dib, int width, int height, int stretchOption, int, int, int borderOption) {
    return Guarded([&]() -> HDIB {
        SourceLevels src;
        if (!ResultFits(width, height, 8) || !src.Open(dib))
            return nullptr;
        StretchRows rows(src, width, height, stretchOption, borderOption != 0);
        BYTE* bits = nullptr;
        DWORD rowBytes = 0;
        HDIB h = NewDib(width, height, 8, bits, rowBytes);
        if (!h)
            return nullptr;
        for (int y = 0; y < height; ++y)
            std::memcpy(bits + (size_t)y * rowBytes, rows.Row(y), (size_t)width);
        GlobalUnlock(h);
        return h;
    });
}

HDIB ChangeDIBBayerBW(HDIB dib, int option) {
    return Guarded([&]() -> HDIB {
        // A row at a time from the picture's bytes: no copy of the whole picture's levels.
        SourceLevels src;
        if (!src.Open(dib))
            return nullptr;
        const int width = src.Width(), height = src.Height();
        std::vector<BYTE> row((size_t)width + 8, 0);
        int lo = 0, hi = 255;
        if (option == 1) {
            lo = 255, hi = 0;
            for (int y = 0; y < height; ++y) {
                const BYTE* levels = src.Row(y, row.data());
                const auto [a, b] = std::minmax_element(levels, levels + width);
                lo = std::min(lo, (int)*a);
                hi = std::max(hi, (int)*b);
            }
        }
        return Dithered(width, height, lo, hi, [&](int y) { return src.Row(y, row.data()); });
    });
}

HDIB StretchDIBBayerBW(HDIB dib, int width, int height, int stretchOption, int borderOption, int bayerOption) {
    return Guarded([&]() -> HDIB {
        SourceLevels src;
        if (!ResultFits(width, height, 1) || !src.Open(dib))
            return nullptr;
        StretchRows rows(src, width, height, stretchOption, borderOption != 0);
        int lo = 0, hi = 255;
        if (bayerOption == 1)
            rows.Range(lo, hi);
        return Dithered(width, height, lo, hi, [&](int y) { return rows.Row(y); });
    });
}

HDIB ChangeDIBStretchBW(HDIB dib) {
    return Guarded([&]() -> HDIB {
        Grey g;
        if (!ReadGrey(dib, g))
            return nullptr;
        int lo = 0, hi = 0;
        MinMax(g, lo, hi);
        const int threshold = hi > lo ? (lo + hi + 1) / 2 : kMid;
        return ToOneBit(g, [&](int, int, BYTE v) { return v >= threshold; });
    });
}

HDIB ChangeDIBBW(HDIB dib, int, int, int right, int below, int belowRight) {
    return Guarded([&]() -> HDIB {
        Grey g;
        if (!ReadGrey(dib, g) || !ResultFits(g.width, g.height, 1))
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
    });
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
    std::vector<int> dist;
    try {
        dist.resize((size_t)w * (size_t)h);
    } catch (const std::bad_alloc&) {
        GlobalUnlock(dib);
        return FALSE;
    }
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
