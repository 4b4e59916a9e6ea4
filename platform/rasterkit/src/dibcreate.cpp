// New pictures: read from a bitmap file, or made blank with a colour ramp.
#include "picturefile.h"
#include "rasterdib.h"
#include "winport/diblimits.h"

#include <cstring>
#include <vector>

namespace {

// A moveable block holding these bytes; null when no memory is left.
HDIB GlobalCopy(const std::vector<BYTE>& bytes) {
    HDIB h = GlobalAlloc(GHND, bytes.size());
    void* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h)
            GlobalFree(h);
        return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

} // namespace

HDIB rasterkit::BmpPicture(const std::vector<BYTE>& bytes) {
    std::vector<BYTE> dib;
    return PackedDIBFromBmpFile(bytes.data(), bytes.size(), dib) ? GlobalCopy(dib) : nullptr;
}

HDIB setBMPDIBData(CFile& file) {
    return rasterkit::ReadPictureFile(file, rasterkit::BmpPicture);
}

HDIB CreateNullDIB(int width, int height, int colours, COLORREF colour) {
    if (width < 1 || height < 1)
        return nullptr;
    const bool indexed = colours >= 1 && colours <= 256;
    const WORD bitCount = !indexed ? 24 : colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    const DWORD tableEntries = indexed ? (DWORD)colours : 0;
    const unsigned long long headBytes = sizeof(BITMAPINFOHEADER) + tableEntries * sizeof(RGBQUAD);
    // The layer's rule: a picture made here is one that every reader of pictures takes.
    if (!DibWithinLimits(width, height, bitCount, headBytes))
        return nullptr;
    const size_t rowBytes = DibRowSize(width, bitCount);
    const size_t total = (size_t)PackedDibBytes(width, height, bitCount, headBytes);
    const size_t bitsBytes = total - (size_t)headBytes;
    HDIB h = GlobalAlloc(GHND, total);
    if (!h)
        return nullptr;
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = width;
    hdr.biHeight = height;
    hdr.biPlanes = 1;
    hdr.biBitCount = bitCount;
    hdr.biCompression = BI_RGB;
    hdr.biSizeImage = (DWORD)bitsBytes;
    hdr.biClrUsed = tableEntries;
    std::memcpy(p, &hdr, sizeof hdr);
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(p + sizeof hdr);
    for (DWORD i = 0; i < tableEntries; ++i) {
        // Evenly from the colour (entry 0) to white (the last entry).
        const int last = (int)tableEntries - 1;
        auto ramp = [&](int c) { return (BYTE)(last ? c + (255 - c) * (int)i / last : c); };
        table[i] = RGBQUAD{ramp(b), ramp(g), ramp(r), 0};
    }
    if (!indexed) {
        BYTE* bits = p + sizeof hdr;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                BYTE* px = bits + (size_t)y * rowBytes + (size_t)x * 3;
                px[0] = (BYTE)b, px[1] = (BYTE)g, px[2] = (BYTE)r;
            }
    }
    GlobalUnlock(h);
    return h;
}
