// TIFF files into pictures (libtiff): the one TIFF reader, behind both setTIFFDIBData and GetImageDIB.
// The file's bytes are read whole and handed to libtiff from memory; its messages go nowhere (a damaged
// file simply gives no picture), and one allocation is bounded by the largest picture the caller allows.
#include "picturefile.h"
#include "rasterplanes.h"
#include "winport/diblimits.h"

#include <tiffio.h>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// The least that one of libtiff's allocations may take (its directory and tag tables), whatever the picture.
constexpr unsigned long long kTiffLeastAlloc = 1ull << 20;

struct Memory {
    const BYTE* data;
    toff_t size;
    toff_t at;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size) {
    auto* m = static_cast<Memory*>(h);
    if (size <= 0 || m->at >= m->size)
        return 0;
    const toff_t n = std::min<toff_t>((toff_t)size, m->size - m->at);
    std::memcpy(buffer, m->data + m->at, (size_t)n);
    m->at += n;
    return (tmsize_t)n;
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return 0;
}
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<Memory*>(h);
    toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    if (offset > std::numeric_limits<toff_t>::max() - base)
        return (toff_t)-1;
    m->at = base + offset;
    return m->at;
}
int CloseProc(thandle_t) {
    return 0;
}
toff_t SizeProc(thandle_t h) {
    return static_cast<Memory*>(h)->size;
}
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// value x times / per rounded half up, for a float the file stored (above 0, at most 1e6) read as the
// shortest decimal that reads back as it: 118.115 pixels a centimetre are 11812 a metre, where the float
// 118.11499786 in binary gives 11811. The decimal's digits are scaled in integers.
LONG RoundedOfStored(float value, long long times, long long per) {
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (end.ec != std::errc())
        return 0;
    // "d.ddde[+-]x": at most 9 digits and an exponent within +-45.
    long long digits = 0;
    int fraction = 0, exponent = 0;
    bool point = false;
    const char* p = text;
    for (; p < end.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            point = true;
            continue;
        }
        digits = digits * 10 + (*p - '0');
        fraction += point ? 1 : 0;
    }
    if (p < end.ptr && std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end.ptr, exponent).ec != std::errc())
        return 0;
    exponent -= fraction;
    if (exponent < -20) // below 10^-7 pixels a metre
        return 0;
    __extension__ typedef __int128 Wide;
    Wide num = (Wide)digits * times, den = per;
    for (; exponent > 0; --exponent)
        num *= 10;
    for (; exponent < 0; ++exponent)
        den *= 10;
    return (LONG)((2 * num + den) / (2 * den));
}

// Pixels per metre of a resolution tag; 0 for none or an unknown unit.
LONG PelsPerMeter(TIFF* tif, ttag_t tag) {
    float value = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tif, tag, &value) || !(value > 0) || value > 1e6f)
        return 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_INCH)
        return RoundedOfStored(value, 10000, 254); // an inch is 0.0254 m
    if (unit == RESUNIT_CENTIMETER)
        return RoundedOfStored(value, 100, 1);
    return 0;
}

HDIB FromTiff(TIFF* tif) {
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        return nullptr;
    if (!DibWithinLimits(w, h, 24)) {
        rasterkit::NoteTooLarge(w, h, 24);
        return nullptr;
    }
    // Left uninitialised: the reader fills every pixel or fails, and a file that only claims a large
    // picture costs no more than the pages the reader touches.
    std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[(size_t)w * h]);
    if (!raster) {
        rasterkit::NoteNoMemory(w, h, 24);
        return nullptr;
    }
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.get(), ORIENTATION_BOTLEFT, 1))
        return nullptr;
    const DWORD rowBytes = (DWORD)DibRowSize((LONG)w, 24);
    const size_t total = sizeof(BITMAPINFOHEADER) + (size_t)rowBytes * h;
    HDIB dib = GlobalAlloc(GHND, total);
    BYTE* p = dib ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
    if (!p) {
        if (dib)
            GlobalFree(dib);
        rasterkit::NoteNoMemory(w, h, 24);
        return nullptr;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = (LONG)w;
    header.biHeight = (LONG)h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = rowBytes * h;
    header.biXPelsPerMeter = PelsPerMeter(tif, TIFFTAG_XRESOLUTION);
    header.biYPelsPerMeter = PelsPerMeter(tif, TIFFTAG_YRESOLUTION);
    std::memcpy(p, &header, sizeof header);
    // Rows bottom first, as the bottom-left orientation gives them; a transparent pixel shows white.
    for (uint32_t y = 0; y < h; ++y) {
        BYTE* row = p + sizeof header + (size_t)y * rowBytes;
        const uint32_t* src = raster.get() + (size_t)y * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = src[x];
            const unsigned a = TIFFGetA(v);
            auto over = [a](unsigned c) { return (BYTE)((c * a + 255 * (255 - a) + 127) / 255); };
            row[3 * x] = over(TIFFGetB(v));
            row[3 * x + 1] = over(TIFFGetG(v));
            row[3 * x + 2] = over(TIFFGetR(v));
        }
    }
    GlobalUnlock(dib);
    return dib;
}

} // namespace

HDIB rasterkit::TiffPicture(const std::vector<BYTE>& bytes) {
    Memory memory{bytes.data(), (toff_t)bytes.size(), 0};
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                       TIFFOpenOptionsFree);
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    // libtiff's own buffers (strips, tiles) hold at most a picture's samples: up to 16 bits for each of
    // four channels a pixel.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                        (tmsize_t)std::max(GetDibLimits().pixels * 8, kTiffLeastAlloc));
    TIFF* tif = TIFFClientOpenExt("picture", "rm", &memory, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  MapProc, UnmapProc, options.get());
    if (!tif)
        return nullptr;
    HDIB dib = FromTiff(tif);
    TIFFClose(tif);
    return dib;
}

HDIB setTIFFDIBData(CFile& file) {
    return rasterkit::ReadPictureFile(file, rasterkit::TiffPicture);
}
