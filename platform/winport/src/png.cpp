// PNG encoding and decoding with libpng's simplified interface: pictures are written as 8-bit RGB and
// read as RGB composed over white, with a size check before the pixels are allocated.
#include "gdi_internal.h"

#include "winport/paths.h"
#include "winport/png.h"

#include <cstring>
#include <png.h>

using namespace winport_gdi;

namespace {

// The shift gives 268,435,456 pixels, for example 16384 x 16384, and a picture of exactly that
// size still passes. At three bytes a pixel the RGB buffer in FinishRead therefore stays at or
// below 805,306,368 bytes.
constexpr long long kMaxPngPixels = 1LL << 28;

// Each pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x00112233
// becomes the bytes 11 22 33 and the top byte is dropped. The rows are packed without padding,
// which is why the writers can pass a row stride of 0.
std::vector<BYTE> ToRgb(const Surface& s) {
    std::vector<BYTE> rgb((size_t)s.width * s.height * 3);
    for (size_t i = 0; i < s.px.size(); ++i) {
        rgb[3 * i] = (BYTE)(s.px[i] >> 16);
        rgb[3 * i + 1] = (BYTE)(s.px[i] >> 8);
        rgb[3 * i + 2] = (BYTE)s.px[i];
    }
    return rgb;
}

png_image Image(const Surface& s) {
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)s.width;
    img.height = (png_uint_32)s.height;
    img.format = PNG_FORMAT_RGB;
    return img;
}

bool SaveSurface(const Surface* s, LPCTSTR path) {
    if (!s || !path)
        return false;
    png_image img = Image(*s);
    const std::vector<BYTE> rgb = ToRgb(*s);
    const int ok =
        png_image_write_to_file(&img, winport::NativePath(path).c_str(), 0, rgb.data(), 0, nullptr);
    png_image_free(&img);
    return ok != 0;
}

// Expects an image whose header one of the begin_read calls has already read, and takes over
// releasing it.
HBITMAP FinishRead(png_image& img) {
    // Widening the width first makes the product 64-bit, so two large sides cannot wrap round to a
    // small count.
    if ((long long)img.width * img.height > kMaxPngPixels || img.width == 0 || img.height == 0) {
        png_image_free(&img);
        return nullptr;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    img.format = PNG_FORMAT_RGB;
    std::vector<BYTE> rgb(PNG_IMAGE_SIZE(img));
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&img, &white, rgb.data(), 0, nullptr)) {
        png_image_free(&img);
        return nullptr;
    }
    auto s = NewSurface((int)img.width, (int)img.height, 32);
    if (!s)
        return nullptr;
    for (size_t i = 0; i < s->px.size(); ++i)
        s->px[i] = (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    auto bm = std::make_shared<BitmapObj>();
    bm->surf = s;
    return (HBITMAP)Register(bm, OBJ_BITMAP);
}

} // namespace

BOOL SaveBitmapPng(HBITMAP bitmap, LPCTSTR path) {
    auto bm = LookupAs<BitmapObj>(bitmap, OBJ_BITMAP);
    return bm && SaveSurface(bm->surf.get(), path);
}

BOOL SaveDCPng(HDC h, LPCTSTR path) {
    DcObj* dc = LookupDc(h);
    return dc && SaveSurface(dc->Target(), path);
}

BOOL EncodeBitmapPng(HBITMAP bitmap, std::vector<BYTE>& png) {
    auto bm = LookupAs<BitmapObj>(bitmap, OBJ_BITMAP);
    if (!bm)
        return FALSE;
    png_image img = Image(*bm->surf);
    const std::vector<BYTE> rgb = ToRgb(*bm->surf);
    // The first call has no buffer and only reports the size needed; the second fills the buffer
    // and updates the size to the bytes written, hence the second resize.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return FALSE;
    png.resize(size);
    const int ok = png_image_write_to_memory(&img, png.data(), &size, 0, rgb.data(), 0, nullptr);
    png.resize(size);
    return ok != 0;
}

HBITMAP LoadBitmapPng(LPCTSTR path) {
    if (!path)
        return nullptr;
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, winport::NativePath(path).c_str()))
        return nullptr;
    return FinishRead(img);
}

HBITMAP DecodeBitmapPng(const void* png, size_t bytes) {
    if (!png || !bytes)
        return nullptr;
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, png, bytes))
        return nullptr;
    return FinishRead(img);
}
