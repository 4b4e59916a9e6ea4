// Resolution, place and colour planes of pictures.
//
// Pixels are read through the layer's checked packed-DIB parser, a row at a time: pictures with a colour
// table and 24 or 32-bit pictures from their own bytes, 16-bit and masked ones through the layer's row
// reader (no drawing surface: every picture the parser takes is read).
#include "rasterplanes.h"
#include "wholenumber.h"

#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

COLORREF Colour(const RGBQUAD& q) {
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// A picture's pixels as table indexes (indexed) or COLORREF values, row by row from the top.
class PixelReader {
public:
    explicit PixelReader(HDIB dib) : m_dib(dib) {
        m_data = dib ? GlobalLock(dib) : nullptr;
        if (!m_data)
            return;
        const SIZE_T size = GlobalSize(dib);
        if (!ParsePackedDIB(m_data, size, m_l) || m_l.width <= 0 || m_l.height <= 0)
            return;
        const WORD bits = m_l.header->biBitCount;
        if (bits == 16 || m_l.header->biCompression == BI_BITFIELDS) {
            try {
                m_colours.emplace(m_l);
            } catch (...) {
                GlobalUnlock(dib); // no destructor runs for a constructor that throws
                throw;
            }
        }
        m_ok = true;
    }
    ~PixelReader() {
        if (m_data)
            GlobalUnlock(m_dib);
    }
    PixelReader(const PixelReader&) = delete;
    PixelReader& operator=(const PixelReader&) = delete;

    bool ok() const { return m_ok; }
    bool indexed() const { return m_l.header->biBitCount <= 8; }
    int width() const { return m_l.width; }
    int height() const { return m_l.height; }
    COLORREF TableColour(int index) const {
        return index < (int)m_l.colorCount ? Colour(m_l.colors[index]) : 0;
    }
    // The row's values, row 0 the top one.
    void Row(int y, std::vector<DWORD>& out) const {
        out.resize((size_t)m_l.width);
        if (m_colours) {
            m_colours->Row(y, out.data());
            for (DWORD& c : out)
                c = RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
            return;
        }
        const BYTE* src = m_l.bits + (size_t)(m_l.topDown ? y : m_l.height - 1 - y) * m_l.rowBytes;
        const WORD bits = m_l.header->biBitCount;
        if (bits <= 8) {
            const int mask = (1 << bits) - 1;
            for (int x = 0; x < m_l.width; ++x) {
                const size_t bit = (size_t)x * bits;
                out[(size_t)x] = (DWORD)((src[bit >> 3] >> (8 - bits - (int)(bit & 7))) & mask);
            }
            return;
        }
        const int step = bits / 8;
        for (int x = 0; x < m_l.width; ++x, src += step)
            out[(size_t)x] = RGB(src[2], src[1], src[0]);
    }

private:
    HDIB m_dib;
    LPVOID m_data = nullptr;
    PackedDibLayout m_l{};
    std::optional<DibRowReader> m_colours; // 16 bits and masks
    bool m_ok = false;
};

// Walks the distinct colours of a picture without a table in the order of their first appearance;
// visit(colour, plane) sees each new one until it answers false. Returns the pixels' planes through
// plane numbers only for the first DIB_MAX_PLANES colours.
template <typename Visit> void DistinctColours(const PixelReader& r, std::vector<DWORD>& counts, Visit visit) {
    std::unordered_map<DWORD, int> planes;
    std::vector<DWORD> row;
    DWORD last = 0;
    int lastPlane = -1;
    for (int y = 0; y < r.height(); ++y) {
        r.Row(y, row);
        for (DWORD v : row) {
            if (lastPlane >= 0 && v == last) {
                ++counts[(size_t)lastPlane];
                continue;
            }
            auto it = planes.find(v);
            if (it == planes.end()) {
                if ((int)planes.size() >= DIB_MAX_PLANES)
                    continue;
                it = planes.emplace(v, (int)planes.size()).first;
                counts.push_back(0);
                if (!visit(v, it->second))
                    return;
            }
            last = v;
            lastPlane = it->second;
            ++counts[(size_t)lastPlane];
        }
    }
}

} // namespace

int DIBResolution(LPCVOID dib) {
    if (!dib)
        return 0;
    HGLOBAL block = GlobalHandle(dib);
    if (!block)
        return 0;
    LPVOID base = GlobalLock(block);
    if (!base)
        return 0;
    const SIZE_T total = GlobalSize(block);
    const size_t skip = (size_t)((const BYTE*)dib - (const BYTE*)base);
    PackedDibLayout l{};
    int dpi = 0;
    if (skip < total && ParsePackedDIB(dib, total - skip, l) && l.header->biXPelsPerMeter > 0)
        dpi = WholeWithin<int>(l.header->biXPelsPerMeter * 0.0254, WHOLE_ROUND, 0); // below 5.5e7
    GlobalUnlock(block);
    return dpi;
}

BOOL GetPicRect(HDIB dib, CRect& rect, int& xPelsPerMeter, int& yPelsPerMeter) {
    LPVOID data = dib ? GlobalLock(dib) : nullptr;
    if (!data)
        return FALSE;
    PackedDibLayout l{};
    const bool ok = ParsePackedDIB(data, GlobalSize(dib), l) && l.width > 0 && l.height > 0;
    if (ok) {
        rect.SetRect(0, 0, l.width, l.height);
        const LONG x = l.header->biXPelsPerMeter, y = l.header->biYPelsPerMeter;
        xPelsPerMeter = x > 0 ? (int)x : DIB_DEFAULT_PELS_PER_METER;
        yPelsPerMeter = y > 0 ? (int)y : DIB_DEFAULT_PELS_PER_METER;
    }
    GlobalUnlock(dib);
    return ok ? TRUE : FALSE;
}

namespace {
int ListPlanes(CDWordArray& colours, CDWordArray& counts, CWordArray& planes, HDIB dib);
BOOL MarkPlane(HGLOBAL cells, HDIB dib, int width, int height, int plane, int mark);
} // namespace

// Memory that runs out while the planes are counted or marked gives none, not an exception through the
// caller.
int GetTrueColorIndex(CDWordArray& colours, CDWordArray& counts, CWordArray& planes, HDIB dib) {
    try {
        return ListPlanes(colours, counts, planes, dib);
    } catch (const std::bad_alloc&) {
        colours.RemoveAll();
        counts.RemoveAll();
        planes.RemoveAll();
        return 0;
    }
}

BOOL GetBmpData(HGLOBAL cells, HDIB dib, int width, int height, int plane, int mark) {
    try {
        return MarkPlane(cells, dib, width, height, plane, mark);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

namespace {

int ListPlanes(CDWordArray& colours, CDWordArray& counts, CWordArray& planes, HDIB dib) {
    colours.RemoveAll();
    counts.RemoveAll();
    planes.RemoveAll();
    PixelReader r(dib);
    if (!r.ok())
        return 0;
    std::vector<DWORD> count;
    if (r.indexed()) {
        count.assign(256, 0);
        std::vector<DWORD> row;
        for (int y = 0; y < r.height(); ++y) {
            r.Row(y, row);
            for (DWORD v : row)
                ++count[v];
        }
        for (int i = 0; i < 256; ++i)
            if (count[(size_t)i]) {
                colours.Add(r.TableColour(i));
                counts.Add(count[(size_t)i]);
                planes.Add((WORD)i);
            }
        return (int)colours.GetSize();
    }
    std::vector<DWORD> found;
    DistinctColours(r, count, [&](DWORD colour, int) {
        found.push_back(colour);
        return true;
    });
    for (size_t i = 0; i < found.size(); ++i) {
        colours.Add(found[i]);
        counts.Add(count[i]);
        planes.Add((WORD)i);
    }
    return (int)colours.GetSize();
}

BOOL MarkPlane(HGLOBAL cells, HDIB dib, int width, int height, int plane, int mark) {
    if (!cells || mark == 0 || width < 1 || height < 1 || plane < 0)
        return FALSE;
    PixelReader r(dib);
    if (!r.ok() || r.width() != width || r.height() != height)
        return FALSE;
    const size_t stride = (size_t)width + 2;
    if (GlobalSize(cells) < stride * ((size_t)height + 2))
        return FALSE;
    // The value that marks: the table index, or the colour of that plane.
    DWORD value = (DWORD)plane;
    bool any = r.indexed();
    if (!r.indexed()) {
        std::vector<DWORD> count;
        DistinctColours(r, count, [&](DWORD colour, int p) {
            if (p != plane)
                return true;
            value = colour;
            any = true;
            return false;
        });
    }
    std::vector<DWORD> row((size_t)width);
    BYTE* out = static_cast<BYTE*>(GlobalLock(cells));
    if (!out)
        return FALSE;
    for (int y = 0; y < height; ++y) {
        r.Row(y, row);
        BYTE* dst = out + (size_t)(y + 1) * stride + 1;
        for (int x = 0; x < width; ++x)
            dst[x] = any && row[(size_t)x] == value ? (BYTE)mark : 0;
    }
    GlobalUnlock(cells);
    return TRUE;
}

} // namespace
