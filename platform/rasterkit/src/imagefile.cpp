// Picture files read into packed pictures.
//
// The file is read whole (the readers' shared front end, picturefile.h) and its kind comes from its first
// bytes: "BM" a Windows bitmap and "II*\0" or "MM\0*" a TIFF file, each read by the library's one reader
// of that kind (the one setBMPDIBData and setTIFFDIBData use), FF D8 FF a JPEG stream (libjpeg, decoded to
// RGB). JPEG and TIFF pictures become 24-bit bottom-up pictures. The sizes a JPEG or TIFF file states are
// checked against the layer's limits (DibWithinLimits) before any pixel memory is taken, and both libraries
// report errors back here instead of ending the program or printing. A JPEG stream that ends before its last
// scan is done is no picture: libjpeg only warns and fills the rest with grey, which would pass for a
// picture.
#include "imagefile.h"
#include "picturefile.h"
#include "winport/diblimits.h"
#include "wholenumber.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

// The layer has its own INT32; this keeps libjpeg's configuration header from declaring another.
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>

namespace {

// A bottom-up 24-bit picture of width x height; fill receives the row stride and the first stored row
// (the bottom one) and writes the pixels as B, G, R. Null when it is too large or memory is short.
template <class Fill> HDIB New24(unsigned width, unsigned height, Fill fill) {
    if (width > (unsigned)INT32_MAX || height > (unsigned)INT32_MAX)
        return nullptr;
    HDIB h = CreateNullDIB((int)width, (int)height, 0, RGB(0, 0, 0));
    if (!h)
        return nullptr;
    BYTE* bits = FindDIBBits(GlobalLock(h));
    const bool ok = bits && fill(DibRowSize((LONG)width, 24), bits);
    GlobalUnlock(h);
    if (!ok) {
        GlobalFree(h);
        return nullptr;
    }
    return h;
}

// ---- JPEG

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf back;
    bool endedEarly;
};

void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1);
}
// Warnings are not printed; the one that says the data ran out marks the picture as cut short.
void JpegQuiet(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegError*>(info->err)->endedEarly = true;
}

// Decodes into rgb (width x height x 3, top row first); false on any error the library reports and for
// data that ends early.
bool DecodeJpeg(const std::vector<BYTE>& bytes, std::vector<BYTE>& rgb, unsigned& width, unsigned& height) {
    jpeg_decompress_struct info;
    JpegError err;
    err.endedEarly = false;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
    // Nothing with a destructor lives between here and the last library call: a jump back skips none.
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), (unsigned long)bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&info);
    width = info.output_width;
    height = info.output_height;
    if (!DibWithinLimits(width, height, 24)) {
        rasterkit::NoteTooLarge(width, height, 24);
        jpeg_destroy_decompress(&info);
        return false;
    }
    bool room = true;
    try {
        rgb.resize((size_t)width * height * 3);
    } catch (const std::bad_alloc&) {
        room = false;
    }
    if (!room) {
        rasterkit::NoteNoMemory(width, height, 24);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + (size_t)info.output_scanline * width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return !err.endedEarly;
}

HDIB JpegDIB(const std::vector<BYTE>& bytes) {
    std::vector<BYTE> rgb;
    unsigned width = 0, height = 0;
    if (!DecodeJpeg(bytes, rgb, width, height))
        return nullptr;
    HDIB dib = New24(width, height, [&](size_t stride, BYTE* bits) {
        for (unsigned y = 0; y < height; y++) {
            const BYTE* src = rgb.data() + (size_t)(height - 1 - y) * width * 3;
            BYTE* dst = bits + y * stride;
            for (unsigned x = 0; x < width; x++)
                dst[3 * x] = src[3 * x + 2], dst[3 * x + 1] = src[3 * x + 1], dst[3 * x + 2] = src[3 * x];
        }
        return true;
    });
    if (!dib) // the size was within the limits: the picture's memory could not be had
        rasterkit::NoteNoMemory(width, height, 24);
    return dib;
}

bool Starts(const std::vector<BYTE>& b, const char* magic, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// The size noted for the last file read on this thread that was refused as beyond the limits, or that
// memory ran out for (a picture's size, or only the file's bytes).
struct TooLarge {
    long long width = 0, height = 0;
    int bitCount = 0;
    bool noMemory = false;
    unsigned long long fileBytes = 0;
};
thread_local TooLarge t_tooLarge;

} // namespace

void rasterkit::NoteTooLarge(long long width, long long height, int bitCount) {
    t_tooLarge = TooLarge{width, height < 0 ? -height : height, bitCount, false, 0};
}

void rasterkit::NoteNoMemory(long long width, long long height, int bitCount) {
    t_tooLarge = TooLarge{width, height < 0 ? -height : height, bitCount, true, 0};
}

void rasterkit::NoteFileNoMemory(unsigned long long fileBytes) {
    if (t_tooLarge.bitCount == 0 && !t_tooLarge.noMemory)
        t_tooLarge = TooLarge{0, 0, 0, true, fileBytes};
}

void rasterkit::ClearTooLarge() {
    t_tooLarge = TooLarge{};
}

unsigned long long ImageFileMaxBytes() {
    constexpr unsigned long long kMiB = 1ull << 20;
    return (2 * GetDibLimits().bytes + kMiB + kMiB - 1) / kMiB * kMiB; // whole MiB, as messages name it
}

CString PictureFileTooLarge() {
    CString text;
    if (t_tooLarge.noMemory) {
        if (t_tooLarge.bitCount == 0) {
            text.Format("there was not enough memory to read it (the file has %I64u MB); a smaller picture or "
                        "more free memory helps",
                        (t_tooLarge.fileBytes + (1ull << 20) - 1) >> 20);
            return text;
        }
        const unsigned long long bytes =
            PackedDibBytes(t_tooLarge.width, t_tooLarge.height, t_tooLarge.bitCount, sizeof(BITMAPINFOHEADER));
        text.Format("there was not enough memory to read its picture of %I64d x %I64d pixels at %d bit%s a pixel "
                    "(%I64u MB); a smaller picture or more free memory helps",
                    t_tooLarge.width, t_tooLarge.height, t_tooLarge.bitCount, t_tooLarge.bitCount == 1 ? "" : "s",
                    (bytes + (1ull << 20) - 1) >> 20);
        return text;
    }
    if (t_tooLarge.bitCount == 0)
        return text;
    const DibLimits limits = GetDibLimits();
    text.Format(
        "its picture is %lld x %lld pixels at %d bit%s a pixel; a picture may have at most %llu pixels "
        "and %llu MB",
        t_tooLarge.width, t_tooLarge.height, t_tooLarge.bitCount, t_tooLarge.bitCount == 1 ? "" : "s",
        (unsigned long long)limits.pixels, (unsigned long long)(limits.bytes >> 20));
    return text;
}

HDIB GetImageDIB(LPCTSTR path, int) {
    rasterkit::ClearTooLarge();
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return nullptr;
    return rasterkit::ReadPictureFile(file, [](const std::vector<BYTE>& bytes) -> HDIB {
        if (Starts(bytes, "BM", 2))
            return rasterkit::BmpPicture(bytes);
        if (Starts(bytes, "\xFF\xD8\xFF", 3))
            return JpegDIB(bytes);
        if (Starts(bytes, "II*\0", 4) || Starts(bytes, "MM\0*", 4))
            return rasterkit::TiffPicture(bytes);
        return nullptr;
    });
}

BOOL DrawImage(LPCTSTR path, CDC* dc, int left, int top, int right, int bottom) {
    if (!dc || right <= left || bottom <= top)
        return FALSE;
    HDIB dib = GetImageDIB(path, 0);
    if (!dib)
        return FALSE;
    const CSize size = DIBSizes(dib);
    BOOL drawn = FALSE;
    if (size.cx > 0 && size.cy > 0) {
        const double s = std::min(double(right - left) / size.cx, double(bottom - top) / size.cy);
        const int w = WholeWithin<int>(size.cx * s + 0.5, WHOLE_TRUNCATE, 1, INT_MAX, 1),
                  h = WholeWithin<int>(size.cy * s + 0.5, WHOLE_TRUNCATE, 1, INT_MAX, 1);
        drawn = DrawDIB(dc->GetSafeHdc(), left + (right - left - w) / 2, top + (bottom - top - h) / 2, w, h, dib);
    }
    GlobalFree(dib);
    return drawn;
}
