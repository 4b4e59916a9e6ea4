// Picture files: the fixtures are one 3 x 2 pixel map (top row red, green, blue; bottom row white, black,
// grey 128) written by netpbm: `pnmtotiff six.ppm > six.tif`, `pnmtojpeg --quality=100 six.ppm > six.jpg`;
// photo.jpg and photo-progressive.jpg are a 96 x 64 picture of waves in a black frame written by
// `pnmtojpeg --quality=90` without and with `--progressive`.
#include "rasterkit.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Fixture(const char* name) { return std::string(QD_FIXTURES) + "/" + name; }

std::vector<BYTE> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

std::string Scratch(const char* name) { return ::testing::TempDir() + "rasterkit_" + name; }

void Put(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write((const char*)bytes.data(), (long)bytes.size());
}

// Pixel (x, y) of a 24-bit bottom-up picture, y counted from the top, as RGB.
COLORREF Pixel(HDIB dib, int x, int y) {
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(dib));
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(p);
    const int stride = (h->biWidth * 24 + 31) / 32 * 4;
    const BYTE* px = p + h->biSize + (h->biHeight - 1 - y) * stride + 3 * x;
    const COLORREF c = RGB(px[2], px[1], px[0]);
    GlobalUnlock(dib);
    return c;
}

TEST(ImageFile, TiffAndJpegBecomeBottomUpPicturesOfTheirPixels) {
    HDIB tif = GetImageDIB(Fixture("six.tif").c_str(), 0);
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(DIBSizes(tif), CSize(3, 2));
    const COLORREF want[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                 {RGB(255, 255, 255), RGB(0, 0, 0), RGB(128, 128, 128)}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++)
            EXPECT_EQ(Pixel(tif, x, y), want[y][x]) << x << "," << y;
    GlobalFree(tif);

    // JPEG keeps the brightness of each pixel; its colours are shared between neighbours.
    HDIB jpg = GetImageDIB(Fixture("six.jpg").c_str(), 0);
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(DIBSizes(jpg), CSize(3, 2));
    auto luma = [](COLORREF c) { return (30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c)) / 100; };
    EXPECT_GT(luma(Pixel(jpg, 0, 1)), 180);
    EXPECT_LT(luma(Pixel(jpg, 1, 1)), 70);
    GlobalFree(jpg);
}

TEST(ImageFile, BitmapsAndWhatIsNoPicture) {
    HDIB dib = CreateNullDIB(5, 4, 2, RGB(0, 0, 0));
    ASSERT_NE(dib, nullptr);
    std::vector<BYTE> file(sizeof(BITMAPFILEHEADER));
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(dib));
    file.insert(file.end(), p, p + GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    BITMAPFILEHEADER head{};
    head.bfType = 0x4D42;
    head.bfSize = (DWORD)file.size();
    head.bfOffBits = sizeof head + sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
    memcpy(file.data(), &head, sizeof head);
    const std::string bmp = Scratch("a.jpg"); // the name does not decide the kind
    Put(bmp, file);
    HDIB read = GetImageDIB(bmp.c_str(), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(DIBSizes(read), CSize(5, 4));
    GlobalFree(read);

    const std::string png = Scratch("b.bmp");
    Put(png, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    EXPECT_EQ(GetImageDIB(png.c_str(), 0), nullptr);
    EXPECT_EQ(GetImageDIB(Scratch("missing.tif").c_str(), 0), nullptr);
    EXPECT_EQ(GetImageDIB(nullptr, 0), nullptr);
    std::remove(bmp.c_str());
    std::remove(png.c_str());
}

// Cuts of both fixtures and random bytes behind each magic give a picture or null, never more.
TEST(ImageFile, CutAndDamagedFilesGiveAPictureOrNothing) {
    const std::string path = Scratch("cut");
    for (const char* name : {"six.tif", "six.jpg"}) {
        const std::vector<BYTE> whole = Bytes(Fixture(name));
        ASSERT_GT(whole.size(), 100u);
        // Every length through the heads, then a spread of lengths through the pixels.
        for (size_t n = 0; n < whole.size(); n += n < 160 ? 1 : 11) {
            Put(path, std::vector<BYTE>(whole.begin(), whole.begin() + (long)n));
            if (HDIB dib = GetImageDIB(path.c_str(), 0)) {
                EXPECT_EQ(DIBSizes(dib), CSize(3, 2)) << name << " " << n;
                GlobalFree(dib);
            }
        }
        // A damaged size may claim a large picture: narrowed limits keep such a claim cheap.
        const ScopedDibLimits limits(DibLimits{1ull << 26, 1ull << 28});
        std::mt19937 random(110);
        for (int round = 0; round < 60; round++) {
            std::vector<BYTE> bytes = whole;
            for (int k = 0; k < 4; k++)
                bytes[8 + random() % (bytes.size() - 8)] = (BYTE)random();
            Put(path, bytes);
            if (HDIB dib = GetImageDIB(path.c_str(), 0)) {
                const CSize s = DIBSizes(dib);
                EXPECT_TRUE(DibWithinLimits(s.cx, s.cy, 24));
                GlobalFree(dib);
            }
        }
    }
    std::remove(path.c_str());
}

// A JPEG stream cut short is refused, baseline or progressive, wherever the cut falls in its scans:
// the decoder would fill the missing part with grey and pass it off as the picture.
TEST(ImageFile, TruncatedJpegsAreRefused) {
    const std::string path = Scratch("truncated.jpg");
    for (const char* name : {"photo.jpg", "photo-progressive.jpg"}) {
        const std::vector<BYTE> whole = Bytes(Fixture(name));
        ASSERT_GT(whole.size(), 1000u) << name;
        Put(path, whole);
        HDIB dib = GetImageDIB(path.c_str(), 0);
        ASSERT_NE(dib, nullptr) << name;
        EXPECT_EQ(DIBSizes(dib), CSize(96, 64)) << name;
        GlobalFree(dib);
        for (int percent : {30, 70, 99}) {
            Put(path, std::vector<BYTE>(whole.begin(), whole.begin() + (long)(whole.size() * percent / 100)));
            EXPECT_EQ(GetImageDIB(path.c_str(), 0), nullptr) << name << " cut at " << percent << " %";
        }
    }
    std::remove(path.c_str());
}

TEST(ImageFile, DrawImageFitsThePictureKeepingItsProportions) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(40, 40, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 40, 40, RGB(1, 2, 3));
    EXPECT_TRUE(DrawImage(Fixture("six.tif").c_str(), &dc, 0, 0, 30, 10));
    // 3 x 2 into 30 x 10: 15 x 10, centred.
    EXPECT_EQ(dc.GetPixel(6, 5), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(8, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(21, 8), RGB(128, 128, 128));
    EXPECT_EQ(dc.GetPixel(23, 5), RGB(1, 2, 3));
    EXPECT_FALSE(DrawImage(Scratch("missing.bmp").c_str(), &dc, 0, 0, 30, 10));
    EXPECT_FALSE(DrawImage(Fixture("six.tif").c_str(), &dc, 0, 0, 0, 10));
}

} // namespace
