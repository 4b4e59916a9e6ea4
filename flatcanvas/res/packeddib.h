// Pictures of the resource library, drawn in code: rows of colours to a packed 24-bit DIB.
#pragma once

#include "winport.h"

#include <cstring>
#include <vector>

namespace flatcanvasres {

// The packed DIB (header, then bottom-up rows padded to 4 bytes) of width x height colours given row by
// row from the top.
inline std::vector<BYTE> PackedDib24(int width, int height, const std::vector<COLORREF>& pixels) {
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + (size_t)stride * height, 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    memcpy(bytes.data(), &header, sizeof header);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixels[(size_t)y * width + x];
            BYTE* p = bytes.data() + sizeof header + (size_t)(height - 1 - y) * stride + x * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return bytes;
}

} // namespace flatcanvasres
