/*
 * Checks the size, palette and painting functions for packed DIBs held in global memory. The tests
 * share one builder whose grey ramp gives blue, green and red values one apart, so a swapped
 * channel shows up. A table of cases covers depths and row orders, a second test passes input that
 * holds no usable picture, and the last paints into a memory bitmap and reads pixels back.
 */
#include "rasterdib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A packed DIB in a moveable block: header, a colour table of `colours` entries (grey levels i * 40) and
// rows of zero bits.
HDIB MakeDib(LONG width, LONG height, WORD bitCount, DWORD colours, DWORD cutBytes = 0) {
    const DWORD table = colours * sizeof(RGBQUAD);
    const DWORD bits = DibRowBytes(width, bitCount) * (DWORD)(height < 0 ? -height : height);
    // The header still claims the full picture when bytes are cut: 10 x 4 at 8 bits needs 4 rows
    // of 12 bytes, and a cut of 8 leaves 40 of those 48.
    const DWORD bytes = sizeof(BITMAPINFOHEADER) + table + bits - cutBytes;
    HDIB h = GlobalAlloc(GHND, bytes);
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof(BITMAPINFOHEADER);
    hdr.biWidth = width;
    hdr.biHeight = height;
    hdr.biPlanes = 1;
    hdr.biBitCount = bitCount;
    // For indexed depths a count of 0 would mean a full table, so the short table's real length
    // has to be written here.
    hdr.biClrUsed = bitCount <= 8 ? colours : 0;
    std::memcpy(p, &hdr, sizeof hdr);
    RGBQUAD* q = reinterpret_cast<RGBQUAD*>(p + sizeof hdr);
    // RGBQUAD runs blue, green, red, so entry 2 is blue 80, green 81, red 82. From entry 7 on
    // (280) the BYTE casts wrap.
    for (DWORD i = 0; i < colours; ++i)
        q[i] = RGBQUAD{(BYTE)(i * 40), (BYTE)(i * 40 + 1), (BYTE)(i * 40 + 2), 0};
    GlobalUnlock(h);
    return h;
}

TEST(RasterDib, SizesAndPalettes) {
    struct Case {
        const char* name;
        LONG width, height;
        WORD bitCount;
        DWORD colours, cut;
        DWORD wantWidth, wantHeight;
        BOOL palette;
        int entries;
    } cases[] = {
        {"1 bit", 17, 5, 1, 2, 0, 17, 5, TRUE, 2},
        {"4 bits", 9, 3, 4, 6, 0, 9, 3, TRUE, 6},
        {"8 bits top-down", 33, -7, 8, 5, 0, 33, 7, TRUE, 5},
        {"24 bits", 10, 4, 24, 0, 0, 10, 4, FALSE, 0},
        {"truncated bits", 10, 4, 8, 4, 8, 0, 0, FALSE, 0},
    };
    for (const Case& c : cases) {
        HDIB dib = MakeDib(c.width, c.height, c.bitCount, c.colours, c.cut);
        LPVOID locked = GlobalLock(dib);
        EXPECT_EQ(DIBWidth(locked), c.wantWidth) << c.name;
        EXPECT_EQ(DIBHeight(locked), c.wantHeight) << c.name;
        GlobalUnlock(dib);
        CPalette pal;
        EXPECT_EQ(CreateDIBPalette(dib, &pal), c.palette) << c.name;
        if (c.palette) {
            ASSERT_EQ(pal.GetEntryCount(), c.entries) << c.name;
            // Room for 8 entries, so a case with a longer colour table needs a larger array.
            PALETTEENTRY e[8]{};
            pal.GetPaletteEntries(0, (UINT)c.entries, e);
            for (int i = 0; i < c.entries; ++i) {
                EXPECT_EQ(e[i].peBlue, i * 40) << c.name;
                EXPECT_EQ(e[i].peGreen, i * 40 + 1) << c.name;
                EXPECT_EQ(e[i].peRed, i * 40 + 2) << c.name;
            }
        } else {
            // A refused DIB must leave the palette object with no GDI handle attached.
            EXPECT_EQ(pal.m_hObject, nullptr) << c.name;
        }
        GlobalFree(dib);
    }
}

TEST(RasterDib, AddressesThatHoldNoPicture) {
    EXPECT_EQ(DIBWidth(nullptr), 0u);
    EXPECT_EQ(DIBHeight(nullptr), 0u);
    BITMAPINFOHEADER onStack{};
    onStack.biSize = sizeof onStack;
    onStack.biWidth = 1000000;
    onStack.biHeight = 1000000;
    onStack.biPlanes = 1;
    onStack.biBitCount = 24;
    EXPECT_EQ(DIBWidth(&onStack), 0u); // not inside a global block: its size cannot be checked
    // 16 bytes cannot hold even the 40-byte header.
    HGLOBAL junk = GlobalAlloc(GHND, 16);
    EXPECT_EQ(DIBWidth(GlobalLock(junk)), 0u);
    GlobalUnlock(junk);
    CPalette pal;
    EXPECT_FALSE(CreateDIBPalette(junk, &pal));
    EXPECT_FALSE(CreateDIBPalette(nullptr, &pal));
    // The DIB is valid here, so the missing palette is the only reason to refuse.
    HDIB dib = MakeDib(2, 2, 8, 2);
    EXPECT_FALSE(CreateDIBPalette(dib, nullptr));
    GlobalFree(dib);
    GlobalFree(junk);
}

// Painting a part of a bottom-up picture: the source rectangle counts rows from the top.
TEST(RasterDib, PaintsTheSourcePartStretched) {
    // 2 x 2, 8 bits: top row colours 1, 2; bottom row 3, 0.
    HDIB dib = MakeDib(2, 2, 8, 4);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BYTE* bits = p + sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD);
    // A positive height stores the bottom row first, and the 2-byte rows are padded to 4, so the
    // top row starts at offset 4.
    bits[0] = 3, bits[1] = 0; // bottom row
    bits[4] = 1, bits[5] = 2; // top row
    GlobalUnlock(dib);
    auto colour = [](int i) { return RGB(i * 40 + 2, i * 40 + 1, i * 40); };

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(20, 20, 1, 32, nullptr);
    // The old bitmap is selected back at the end because bm is destroyed before dc.
    CBitmap* old = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    // Each source pixel becomes a 5 x 5 square, so (7, 2) samples column 1 of the top row.
    RECT whole{0, 0, 2, 2}, to{0, 0, 10, 10};
    CPalette pal;
    ASSERT_TRUE(CreateDIBPalette(dib, &pal));
    EXPECT_TRUE(PaintDIB(dc, &to, dib, &whole, &pal));
    EXPECT_EQ(dc.GetPixel(2, 2), colour(1));
    EXPECT_EQ(dc.GetPixel(7, 2), colour(2));
    EXPECT_EQ(dc.GetPixel(2, 7), colour(3));
    EXPECT_EQ(dc.GetPixel(7, 7), colour(0));
    EXPECT_EQ(dc.GetPixel(12, 12), RGB(255, 255, 255));
    // The bottom-right pixel alone, without a palette, into (10, 10)-(20, 20).
    RECT one{1, 1, 2, 2}, corner{10, 10, 20, 20};
    EXPECT_TRUE(PaintDIB(dc, &corner, dib, &one, nullptr));
    EXPECT_EQ(dc.GetPixel(15, 15), colour(0));
    EXPECT_FALSE(PaintDIB(dc, &corner, nullptr, &one, nullptr));
    dc.SelectObject(old);
    GlobalFree(dib);
}

} // namespace
