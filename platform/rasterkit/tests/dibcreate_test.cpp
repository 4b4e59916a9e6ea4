/*
 * Makes blank pictures, paints one and reads bitmap files back, comparing bytes or pixels with
 * values worked out by hand. CreateNullDIB supplies the block in each test; it is then checked in
 * place, drawn through CreateDIBPalette and PaintDIB, or turned into file bytes that setBMPDIBData
 * must restore exactly. A block is locked while its bytes are used, and the test that receives a
 * handle frees it.
 */
#include "rasterdib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(DibCreate, NullPicturesByColourCount) {
    const COLORREF colour = RGB(200, 100, 0);
    const struct {
        int width, height, colours;
        WORD bitCount;
        // Rows are padded to 4 bytes: 33 pixels at 1 bit need 5 bytes and take 8, and 2 pixels at
        // 24 bits need 6 and take 8. Counts of 0 and 300 get no table.
        DWORD rowBytes, table;
    } cases[] = {
        {3, 2, 256, 8, 4, 256}, {5, 1, 16, 4, 4, 16},  {33, 2, 2, 1, 8, 2},
        {2, 2, 0, 24, 8, 0},    {2, 2, 300, 24, 8, 0},
    };
    for (const auto& c : cases) {
        HDIB dib = CreateNullDIB(c.width, c.height, c.colours, colour);
        ASSERT_NE(dib, nullptr) << c.colours;
        BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
        const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(p);
        EXPECT_EQ(DIBWidth(p), (DWORD)c.width);
        EXPECT_EQ(DIBHeight(p), (DWORD)c.height);
        EXPECT_EQ(hdr->biBitCount, c.bitCount) << c.colours;
        EXPECT_GT(hdr->biHeight, 0) << "bottom-up";
        BYTE* bits = FindDIBBits(p);
        // Pixels start after the 40-byte header and 4 bytes for each table entry, so at 40 + 16 *
        // 4 = 104 for 16 colours.
        EXPECT_EQ(bits, p + 40 + c.table * 4) << c.colours;
        EXPECT_EQ(GlobalSize(dib), 40 + c.table * 4 + c.rowBytes * c.height) << c.colours;
        if (c.table) {
            const auto* q = reinterpret_cast<const RGBQUAD*>(p + 40);
            EXPECT_EQ(q[0].rgbRed, 200);
            EXPECT_EQ(q[0].rgbGreen, 100);
            EXPECT_EQ(q[0].rgbBlue, 0);
            EXPECT_EQ(q[c.table - 1].rgbRed, 255);
            EXPECT_EQ(q[c.table - 1].rgbBlue, 255);
            // Zero in every byte, padding included, makes each pixel index 0, the table entry that
            // holds the requested colour.
            for (DWORD i = 0; i < c.rowBytes * c.height; ++i)
                ASSERT_EQ(bits[i], 0) << c.colours;
        } else {
            EXPECT_EQ(bits[0], 0);   // blue
            EXPECT_EQ(bits[1], 100); // green
            EXPECT_EQ(bits[2], 200); // red
            // Byte 3 is already the second pixel's blue, since a 24-bit pixel has no fourth byte.
            EXPECT_EQ(bits[3], 0);
        }
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    EXPECT_EQ(CreateNullDIB(0, 5, 256, colour), nullptr);
    EXPECT_EQ(CreateNullDIB(5, -1, 256, colour), nullptr);
    EXPECT_EQ(CreateNullDIB(100000, 100000, 0, colour), nullptr); // more than one block can hold
    EXPECT_EQ(FindDIBBits(nullptr), nullptr);
    // Sixteen bytes cannot hold the 40-byte header, so a pointer that is not null must still be
    // refused.
    HGLOBAL junk = GlobalAlloc(GHND, 16);
    EXPECT_EQ(FindDIBBits(GlobalLock(junk)), nullptr);
    GlobalUnlock(junk);
    GlobalFree(junk);
}

// The ramp shows level 0 in the colour and level 255 in white once painted with its palette.
TEST(DibCreate, NullPicturePaintsThroughItsRamp) {
    HDIB dib = CreateNullDIB(2, 1, 256, RGB(0, 0, 100));
    BYTE* bits = FindDIBBits(GlobalLock(dib));
    // Pixel 0 keeps index 0 from creation, so the two pixels show both ends of the ramp.
    bits[1] = 255;
    GlobalUnlock(dib);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(2, 1, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    CPalette pal;
    ASSERT_TRUE(CreateDIBPalette(dib, &pal));
    RECT r{0, 0, 2, 1};
    EXPECT_TRUE(PaintDIB(dc, &r, dib, &r, &pal));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 100));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(255, 255, 255));
    // bm is destroyed before dc at the end of the scope, so it must be out of the DC by then.
    dc.SelectObject(old);
    GlobalFree(dib);
}

TEST(DibCreate, BitmapFilesFromTheCurrentPosition) {
    HDIB source = CreateNullDIB(7, 3, 256, RGB(10, 20, 30));
    BYTE* locked = static_cast<BYTE*>(GlobalLock(source));
    // One pixel unlike the zero fill lets the comparison notice shifted pixel data.
    FindDIBBits(locked)[5] = 77;
    const std::vector<BYTE> dib(locked, locked + GlobalSize(source));
    GlobalUnlock(source);
    std::vector<BYTE> bmp;
    ASSERT_TRUE(BmpFileFromPackedDIB(dib.data(), dib.size(), bmp));

    const std::string path = ::testing::TempDir() + "rasterkit_setbmp.bin";
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        ULONGLONG seek;
        bool readable;
    } cases[] = {
        {"whole file", bmp, 0, true},
        {"after a prefix",
         [&] {
             std::vector<BYTE> b(9 + bmp.size(), 0xAB);
             std::copy(bmp.begin(), bmp.end(), b.begin() + 9);
             return b;
         }(),
         9, true},
        {"cut short", std::vector<BYTE>(bmp.begin(), bmp.end() - 10), 0, false},
        {"empty", {}, 0, false},
        {"not a bitmap", std::vector<BYTE>(200, 0x42), 0, false},
    };
    for (const auto& c : cases) {
        FILE* f = std::fopen(path.c_str(), "wb");
        // The empty case still creates a file, so opening it succeeds and the reader itself meets
        // the missing bytes.
        if (!c.bytes.empty())
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        file.Seek((LONGLONG)c.seek, CFile::begin);
        HDIB read = setBMPDIBData(file);
        EXPECT_EQ(read != nullptr, c.readable) << c.name;
        // The file stays open after success and failure alike; closing it is left to the caller.
        EXPECT_TRUE(file.IsOpen()) << c.name;
        if (read) {
            // Sizes must agree first, or memcmp could run past the end of the smaller block.
            ASSERT_EQ(GlobalSize(read), dib.size()) << c.name;
            EXPECT_EQ(std::memcmp(GlobalLock(read), dib.data(), dib.size()), 0) << c.name;
            GlobalUnlock(read);
            GlobalFree(read);
        }
    }
    std::remove(path.c_str());
    GlobalFree(source);
}

} // namespace
