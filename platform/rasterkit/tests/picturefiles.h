// Pictures and picture files made by tests: packed DIBs of any bit count with a resolution, .bmp files,
// and small uncompressed TIFF files written byte by byte (so that tests can also damage them).
#pragma once

#include "rasterdib.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace picturefiles {

// A bottom-up packed DIB of w x h pixels. bitCount 1, 4 or 8: pixel(x, y) gives table indexes; 24: it
// gives COLORREF values. y counts from the top row.
inline std::vector<BYTE> PackedDib(int w, int h, WORD bitCount, const std::vector<COLORREF>& table,
                                   const std::function<DWORD(int, int)>& pixel, LONG xPelsPerMeter = 0,
                                   LONG yPelsPerMeter = 0) {
    const DWORD rowBytes = DibRowBytes(w, bitCount);
    const size_t head = sizeof(BITMAPINFOHEADER) + table.size() * sizeof(RGBQUAD);
    std::vector<BYTE> dib(head + (size_t)rowBytes * h, 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = BI_RGB;
    header.biSizeImage = rowBytes * (DWORD)h;
    header.biXPelsPerMeter = xPelsPerMeter;
    header.biYPelsPerMeter = yPelsPerMeter;
    header.biClrUsed = (DWORD)table.size();
    std::memcpy(dib.data(), &header, sizeof header);
    for (size_t i = 0; i < table.size(); ++i) {
        const RGBQUAD q{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
        std::memcpy(dib.data() + sizeof header + i * sizeof q, &q, sizeof q);
    }
    for (int y = 0; y < h; ++y) {
        BYTE* row = dib.data() + head + (size_t)(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            const DWORD v = pixel(x, y);
            if (bitCount == 24) {
                row[3 * x] = GetBValue(v);
                row[3 * x + 1] = GetGValue(v);
                row[3 * x + 2] = GetRValue(v);
            } else {
                const int bit = x * bitCount;
                row[bit / 8] |= (BYTE)(v << (8 - bitCount - bit % 8));
            }
        }
    }
    return dib;
}

inline HDIB ToGlobal(const std::vector<BYTE>& bytes) {
    HDIB h = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

inline bool WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The .bmp file of a packed DIB.
inline std::vector<BYTE> BmpFile(const std::vector<BYTE>& dib) {
    std::vector<BYTE> file;
    BmpFileFromPackedDIB(dib.data(), dib.size(), file);
    return file;
}

// An uncompressed 8-bit grey TIFF (black is 0), one strip, with a resolution in dots per inch.
inline std::vector<BYTE> GreyTiff(int w, int h, const std::function<BYTE(int, int)>& grey, unsigned dpi = 300,
                                  unsigned declaredWidth = 0) {
    std::vector<BYTE> out{'I', 'I', 42, 0};
    auto u16 = [&](unsigned v) { out.push_back((BYTE)v), out.push_back((BYTE)(v >> 8)); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    const unsigned tags = 12, ifdEnd = 8 + 2 + tags * 12 + 4, pixels = ifdEnd + 16;
    u32(8);
    u16(tags);
    auto entry = [&](unsigned tag, unsigned type, unsigned count, unsigned value) {
        u16(tag), u16(type), u32(count), u32(value);
    };
    entry(256, 4, 1, declaredWidth ? declaredWidth : (unsigned)w); // width
    entry(257, 4, 1, (unsigned)h);                                 // length
    entry(258, 3, 1, 8);                                           // bits per sample
    entry(259, 3, 1, 1);                                           // no compression
    entry(262, 3, 1, 1);                                           // black is zero
    entry(273, 4, 1, pixels);                                      // strip offset
    entry(277, 3, 1, 1);                                           // samples per pixel
    entry(278, 4, 1, (unsigned)h);                                 // rows per strip
    entry(279, 4, 1, (unsigned)(w * h));                           // strip bytes
    entry(282, 5, 1, ifdEnd);                                      // x resolution
    entry(283, 5, 1, ifdEnd + 8);                                  // y resolution
    entry(296, 3, 1, 2);                                           // inches
    u32(0);
    u32(dpi), u32(1), u32(dpi), u32(1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(grey(x, y));
    return out;
}

// The forms pixels are stored in, for tests that go through each: bits a pixel, compression, the masks of
// BI_BITFIELDS (behind a 40-byte header), and the stored value of white. Pictures of 1 to 8 bits have a
// table from black (entry 0) to white (the last entry).
struct Form {
    const char* name;
    WORD bits;
    DWORD compression;
    DWORD masks[3];
    DWORD white;
};
inline const std::vector<Form>& Forms() {
    static const std::vector<Form> forms = {
        {"1 bit", 1, BI_RGB, {}, 1},
        {"4 bits", 4, BI_RGB, {}, 15},
        {"8 bits", 8, BI_RGB, {}, 255},
        {"16 bits 5-5-5", 16, BI_RGB, {}, 0x7FFF},
        {"16 bits 5-6-5 masks", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0xFFFF},
        {"24 bits", 24, BI_RGB, {}, 0xFFFFFF},
        {"32 bits", 32, BI_RGB, {}, 0xFFFFFF},
        {"32 bits 10-10-10 masks", 32, BI_BITFIELDS, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FFFFFFF},
    };
    return forms;
}

// Bytes of the header and table (or masks) of a picture in that form.
inline size_t FormHead(const Form& f) {
    return sizeof(BITMAPINFOHEADER) + (f.bits <= 8 ? ((size_t)1 << f.bits) * sizeof(RGBQUAD) : 0) +
           (f.compression == BI_BITFIELDS ? sizeof f.masks : 0);
}

// A black bottom-up picture of w x h pixels in that form, its rows left as the zero-filled block gives them:
// the pages of a large picture cost nothing until something is written in them. Null when no block is
// given.
inline HDIB BlankPicture(long long w, long long h, const Form& f) {
    const size_t rowBytes = (size_t)((w * f.bits + 31) / 32 * 4);
    HDIB dib = GlobalAlloc(GHND, FormHead(f) + rowBytes * (size_t)h);
    BYTE* p = dib ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
    if (!p)
        return dib;
    const DWORD colours = f.bits <= 8 ? 1u << f.bits : 0;
    BITMAPINFOHEADER header{sizeof header, (LONG)w, (LONG)h, 1, f.bits, f.compression, 0, 0, 0, colours, 0};
    std::memcpy(p, &header, sizeof header);
    for (DWORD i = 0; i < colours; ++i) {
        const BYTE v = (BYTE)(i * 255 / (colours - 1));
        const RGBQUAD q{v, v, v, 0};
        std::memcpy(p + sizeof header + i * sizeof q, &q, sizeof q);
    }
    if (f.compression == BI_BITFIELDS)
        std::memcpy(p + sizeof header, f.masks, sizeof f.masks);
    GlobalUnlock(dib);
    return dib;
}

// Pixels x0 .. x1 - 1 of row y (counted from the top) of such a picture made white.
inline void WhiteRun(HDIB dib, const Form& f, int y, int x0, int x1) {
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(p);
    const size_t rowBytes = DibRowBytes(header->biWidth, f.bits);
    BYTE* row = p + FormHead(f) + (size_t)(header->biHeight - 1 - y) * rowBytes;
    for (int x = x0; x < x1; ++x) {
        if (f.bits < 8) {
            const size_t bit = (size_t)x * f.bits;
            row[bit / 8] |= (BYTE)(f.white << (8 - f.bits - bit % 8));
        } else {
            std::memcpy(row + (size_t)x * (f.bits / 8), &f.white, f.bits / 8);
        }
    }
    GlobalUnlock(dib);
}

} // namespace picturefiles
