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

// What a stored packed picture (a block kept in a file, read back on this or another machine) is here:
// one the layer reads; one whose header and sizes are sound and fit its bytes but that is past the limits
// in force (made on a machine with more memory: its bytes can be kept and written back, not read); or
// damaged (a header of no form the layer reads, or sizes beyond the bytes it has).
enum class StoredDib { Readable, PastLimits, Damaged };
// The size the header of a sound block states: width, height (positive), bits a pixel, and the bytes of
// header, table and rows.
struct StoredDibSize {
    long long width = 0;
    long long height = 0;
    int bitCount = 0;
    unsigned long long bytes = 0;
};
WINPORT_API StoredDib ClassifyStoredDib(const void* dib, size_t bytes, StoredDibSize* size = nullptr);
// How large such a picture is against the limits in force, to follow "its picture of ": "20000 x 15000
// pixels (300000000 pixels, 37500062 bytes) is past this machine's limit of 268435456 pixels and 2048 MB".
WINPORT_API CString StoredDibPastLimitsText(const StoredDibSize& size);

// Bytes of one row (padded to 32 bits), counted in 64 bits, for a width given in 64 bits (DibRowBytes takes
// a header's LONG width).
inline size_t DibRowSize(long long width, int bitCount) {
    return (size_t)(((unsigned long long)width * (unsigned)bitCount + 31) / 32 * 4);
}
