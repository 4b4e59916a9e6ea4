// New pictures: read from a bitmap file, or made blank with a colour ramp.
#include "picturefile.h"
#include "rasterdib.h"
#include "winport/diblimits.h"

#include <cstring>
#include <new>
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

// A bitmap file the layer refused or that memory ran out for: when the size its header states is beyond
// the limits, that is noted; when memory ran out, the size it states.
void NoteBmpTooLarge(const std::vector<BYTE>& bytes, bool noMemory = false) {
    const size_t at = sizeof(BITMAPFILEHEADER);
    DWORD headSize = 0;
    if (bytes.size() < at + sizeof headSize)
        return;
    std::memcpy(&headSize, bytes.data() + at, sizeof headSize);
    long long width = 0, height = 0;
    int bits = 0;
    unsigned long long head = 0;
    if (headSize == 12 && bytes.size() >= at + 12) { // the OS/2 form: 16-bit sizes
        WORD w = 0, h = 0, b = 0;
        std::memcpy(&w, bytes.data() + at + 4, 2);
        std::memcpy(&h, bytes.data() + at + 6, 2);
        std::memcpy(&b, bytes.data() + at + 10, 2);
        width = w, height = h, bits = b, head = sizeof(BITMAPINFOHEADER);
    } else if (headSize >= sizeof(BITMAPINFOHEADER) && bytes.size() >= at + sizeof(BITMAPINFOHEADER)) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, bytes.data() + at, sizeof h);
        width = h.biWidth, height = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight, bits = h.biBitCount;
        head = h.biSize;
    }
    if (width < 1 || height < 1 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return;
    head += bits <= 8 ? (1ull << bits) * sizeof(RGBQUAD) : 0;
    if (!DibWithinLimits(width, height, bits, head))
        rasterkit::NoteTooLarge(width, height, bits);
    else if (noMemory)
        rasterkit::NoteNoMemory(width, height, bits);
}

} // namespace

HDIB rasterkit::BmpPicture(const std::vector<BYTE>& bytes) {
    std::vector<BYTE> dib;
    bool made = false;
    try {
        made = PackedDIBFromBmpFile(bytes.data(), bytes.size(), dib);
    } catch (const std::bad_alloc&) {
        NoteBmpTooLarge(bytes, true);
        return nullptr;
    }
    if (made) {
        HDIB copy = GlobalCopy(dib);
        if (!copy)
            NoteBmpTooLarge(bytes, true);
        return copy;
    }
    NoteBmpTooLarge(bytes);
    return nullptr;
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
