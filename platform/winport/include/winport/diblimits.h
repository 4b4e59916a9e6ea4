// How large a picture may be: the one rule of the layer's picture code, apart from dib.h so that only the
// code that makes or reads pictures depends on it.
#pragma once

#include "winport.h"

// The one rule that every maker of pictures (the layer's, the picture
// library's, the scanner source's) and the packed-DIB parser keep to, so that a picture made is a picture
// every reader takes. A picture may have at most `pixels` pixels, and its packed form (header, colour table
// and padded rows) at most `bytes` bytes.
struct DibLimits {
    unsigned long long pixels;
    unsigned long long bytes;
};
// The machine's limits, from its physical memory: a quarter of it for the work on one picture, in which a
// conversion may keep DIB_WORK_BYTES_PER_PIXEL bytes for each pixel; the bytes also stay within what the
// 32-bit size fields of a stored picture can state.
inline constexpr unsigned DIB_WORK_BYTES_PER_PIXEL = 8;
WINPORT_API DibLimits MachineDibLimits();
// The limits in force: the machine's unless SetDibLimits narrowed them (tests do, so that a picture one
// pixel past the limit costs no gigabytes). Both are held to the machine's and to at least 1.
WINPORT_API DibLimits GetDibLimits();
WINPORT_API void SetDibLimits(const DibLimits& limits);
// Sets the limits while it lives and puts back the ones before it.
class ScopedDibLimits {
public:
    explicit ScopedDibLimits(const DibLimits& limits) : m_before(GetDibLimits()) { SetDibLimits(limits); }
    ~ScopedDibLimits() { SetDibLimits(m_before); }
    ScopedDibLimits(const ScopedDibLimits&) = delete;
    ScopedDibLimits& operator=(const ScopedDibLimits&) = delete;

private:
    DibLimits m_before;
};
// Bytes of the packed picture of width x height pixels (height of either sign) at bitCount bits a pixel
// with headBytes of header and colour table before its rows; 0 for a width or height below 1 or above
// 2^31 - 1, or a bit count above 32; the most a 64-bit count holds for a size beyond it.
WINPORT_API unsigned long long PackedDibBytes(long long width, long long height, int bitCount,
                                              unsigned long long headBytes);
// True when that picture keeps to the limits in force.
WINPORT_API bool DibWithinLimits(long long width, long long height, int bitCount,
                                 unsigned long long headBytes = sizeof(BITMAPINFOHEADER));

// Bytes of one row (padded to 32 bits), counted in 64 bits, for a width given in 64 bits (DibRowBytes takes
// a header's LONG width).
inline size_t DibRowSize(long long width, int bitCount) {
    return (size_t)(((unsigned long long)width * (unsigned)bitCount + 31) / 32 * 4);
}
