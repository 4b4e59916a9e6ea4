/*
 * Turns a raw scanned frame into one contiguous block of header, colour table and pixel rows.
 * PackFrame first checks the format, depth, stride and data length, then the picture limit, and
 * only then allocates, so the copying loops can index both buffers without checks of their own.
 * PictureBits decides the pixel size for the packing and for a caller that measures a picture
 * before it is packed. An empty vector is the one sign of failure, and nothing is kept between
 * calls.
 */
#include "dibpack.h"
#include "winport/diblimits.h"
#include "wholenumber.h"

#include <cstring>

namespace {

// An inch is 0.0254 m, so this is about 39.37; 300 dpi becomes 11811.02, stored as 11811.
constexpr double kInchesPerMetre = 10000.0 / 254.0;

// The index counts samples, not bytes. A 16-bit sample is read in host order, so 0x1234 gives 0x12
// on any machine.
BYTE Sample(const BYTE* row, size_t index, int depth) {
    if (depth == 16) {
        uint16_t v = 0;
        memcpy(&v, row + index * 2, 2);
        return (BYTE)(v >> 8);
    }
    return row[index];
}

} // namespace

int twaindsm::PictureBits(const ScanFrame& f) {
    return f.format == ScanFormat::Rgb ? 24 : f.depth == 1 ? 1 : 8;
}

std::vector<BYTE> twaindsm::PackFrame(const ScanFrame& f) {
    const bool bw = f.format == ScanFormat::Gray && f.depth == 1;
    if (f.width <= 0 || f.lines <= 0 || f.bytesPerLine <= 0 || (!bw && f.depth != 8 && f.depth != 16) ||
        (f.format == ScanFormat::Rgb && f.depth == 1))
        return {};
    const int samples = f.format == ScanFormat::Rgb ? 3 : 1;
    // The bits of a line are rounded up to whole bytes: 10 pixels at 1 bit need (10 + 7) / 8 = 2.
    // A longer stride is accepted as padding.
    if ((long long)f.bytesPerLine < ((long long)f.width * samples * f.depth + 7) / 8 ||
        f.data.size() < (size_t)f.bytesPerLine * (size_t)f.lines)
        return {};
    const int bitCount = PictureBits(f);
    const int colours = bw ? 2 : samples == 3 ? 0 : 256;
    const size_t headerBytes = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
    // The layer's rule of how large a picture may be: a scan beyond it gives no picture.
    if (!DibWithinLimits(f.width, f.lines, bitCount, headerBytes))
        return {};
    // Rows are padded to 4 bytes, so 10 pixels at 1 bit take 4 bytes here against 2 in the scan.
    const size_t rowBytes = DibRowSize(f.width, (WORD)bitCount);
    std::vector<BYTE> dib(headerBytes + rowBytes * (size_t)f.lines, 0);

    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = f.width;
    h.biHeight = f.lines;
    h.biPlanes = 1;
    h.biBitCount = (WORD)bitCount;
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)(rowBytes * (size_t)f.lines);
    // A half up; a resolution the field cannot hold is written as unknown (0).
    LONG perMetre = 0;
    if (!WholeFits<LONG>(f.dpi * kInchesPerMetre + 0.5, WHOLE_TRUNCATE, perMetre))
        perMetre = 0;
    h.biXPelsPerMeter = h.biYPelsPerMeter = perMetre;
    h.biClrUsed = (DWORD)colours;
    memcpy(dib.data(), &h, sizeof h);
    for (int i = 0; i < colours; ++i) {
        const BYTE level = bw ? (BYTE)(i * 255) : (BYTE)i;
        RGBQUAD q{level, level, level, 0};
        memcpy(dib.data() + sizeof h + i * sizeof q, &q, sizeof q);
    }

    BYTE* bits = dib.data() + headerBytes;
    for (int y = 0; y < f.lines; ++y) {
        const BYTE* src = f.data.data() + (size_t)f.bytesPerLine * y;
        BYTE* dst = bits + (size_t)rowBytes * (f.lines - 1 - y);
        if (bw) {
            // A set bit is black in the scan and white (colour 1) in the bitmap; bits past the width stay 0.
            for (int x = 0; x < f.width; ++x)
                if (!(src[x / 8] & (0x80 >> (x % 8))))
                    dst[x / 8] |= (BYTE)(0x80 >> (x % 8));
        } else if (samples == 1) {
            for (int x = 0; x < f.width; ++x)
                dst[x] = Sample(src, (size_t)x, f.depth);
        } else {
            for (int x = 0; x < f.width; ++x) {
                const size_t at = (size_t)x * 3;
                dst[at + 0] = Sample(src, at + 2, f.depth);
                dst[at + 1] = Sample(src, at + 1, f.depth);
                dst[at + 2] = Sample(src, at + 0, f.depth);
            }
        }
    }
    return dib;
}
