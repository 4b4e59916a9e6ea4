// Sizes, palettes and painting of packed DIBs in global memory.
//
// A locked picture reaches DIBWidth and DIBHeight as a bare address. The block it lies in is found with
// GlobalHandle, so the header is still checked against the bytes that really follow it; an address
// outside every global block reads as no picture.
#include "rasterconvert.h"
#include "rasterdib.h"

#include <vector>

namespace {

// Parses the packed DIB that starts at dib and runs to the end of its global block.
bool ParseLockedDib(LPCVOID dib, PackedDibLayout& out) {
    if (!dib)
        return false;
    HGLOBAL block = GlobalHandle(dib);
    if (!block)
        return false;
    LPVOID base = GlobalLock(block);
    if (!base)
        return false;
    const SIZE_T total = GlobalSize(block);
    const size_t skip = (size_t)((const BYTE*)dib - (const BYTE*)base);
    bool ok = skip < total && ParsePackedDIB(dib, total - skip, out);
    GlobalUnlock(block);
    return ok;
}

// Locks the picture for one reader; the destructor unlocks it.
class LockedDib {
public:
    explicit LockedDib(HDIB dib) : m_dib(dib), m_data(dib ? GlobalLock(dib) : nullptr) {
        m_ok = m_data && ParsePackedDIB(m_data, GlobalSize(dib), m_layout);
    }
    ~LockedDib() {
        if (m_data)
            GlobalUnlock(m_dib);
    }
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;
    bool ok() const { return m_ok; }
    const PackedDibLayout& layout() const { return m_layout; }

private:
    HDIB m_dib;
    LPVOID m_data;
    PackedDibLayout m_layout{};
    bool m_ok = false;
};

} // namespace

DWORD DIBWidth(LPCVOID dib) {
    PackedDibLayout l{};
    return ParseLockedDib(dib, l) ? (DWORD)l.width : 0;
}

DWORD DIBHeight(LPCVOID dib) {
    PackedDibLayout l{};
    return ParseLockedDib(dib, l) ? (DWORD)l.height : 0;
}

WORD DIBNumColors(LPCVOID dib) {
    PackedDibLayout l{};
    return ParseLockedDib(dib, l) && l.header->biBitCount <= 8 ? (WORD)l.colorCount : 0;
}

LPBYTE FindDIBBits(LPVOID dib) {
    PackedDibLayout l{};
    return ParseLockedDib(dib, l) ? const_cast<LPBYTE>(l.bits) : nullptr;
}

BOOL CreateDIBPalette(HDIB dib, CPalette* palette) {
    if (!palette)
        return FALSE;
    LockedDib locked(dib);
    if (!locked.ok())
        return FALSE;
    const PackedDibLayout& l = locked.layout();
    // Only pictures of up to 8 bits per pixel carry a colour table of their own; the masks of a
    // BI_BITFIELDS picture are no colours.
    if (l.header->biBitCount > 8 || l.colorCount == 0)
        return FALSE;
    std::vector<BYTE> store(sizeof(LOGPALETTE) + l.colorCount * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(store.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)l.colorCount;
    for (DWORD i = 0; i < l.colorCount; ++i) {
        lp->palPalEntry[i].peRed = l.colors[i].rgbRed;
        lp->palPalEntry[i].peGreen = l.colors[i].rgbGreen;
        lp->palPalEntry[i].peBlue = l.colors[i].rgbBlue;
        lp->palPalEntry[i].peFlags = 0;
    }
    return palette->CreatePalette(lp);
}

BOOL PaintDIB(HDC dc, LPRECT destination, HDIB dib, LPRECT source, CPalette* palette) {
    if (!dc || !destination || !source)
        return FALSE;
    LockedDib locked(dib);
    if (!locked.ok())
        return FALSE;
    const PackedDibLayout& l = locked.layout();
    HPALETTE old = nullptr;
    if (palette && palette->m_hObject) {
        old = SelectPalette(dc, (HPALETTE)palette->m_hObject, TRUE);
        RealizePalette(dc);
    }
    const int sw = source->right - source->left, sh = source->bottom - source->top;
    // The source rectangle counts rows from the top; a bottom-up picture counts them from the bottom.
    const int sy = l.topDown ? source->top : l.height - source->top - sh;
    SetStretchBltMode(dc, COLORONCOLOR);
    int rows = StretchDIBits(dc, destination->left, destination->top, destination->right - destination->left,
                             destination->bottom - destination->top, source->left, sy, sw, sh, l.bits,
                             reinterpret_cast<const BITMAPINFO*>(l.header), DIB_RGB_COLORS, SRCCOPY);
    if (old)
        SelectPalette(dc, old, TRUE);
    return rows != 0;
}
