/*
 * Checks the size reported for a picture and the exact area a stretched drawing covers, with null
 * handles refused.
 */
#include "rasterdib.h"

#include <gtest/gtest.h>

namespace {

TEST(DibDraw, SizesOfAWholePictureAndOfNone) {
    HDIB dib = CreateNullDIB(7, 5, 0, RGB(10, 20, 30));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DIBSizes(dib), CSize(7, 5));
    EXPECT_EQ(DIBSizes(nullptr), CSize(0, 0));
    // Eight bytes are too few for a header, so the size is 0 x 0 as for null.
    HGLOBAL junk = GlobalAlloc(GHND, 8);
    EXPECT_EQ(DIBSizes(junk), CSize(0, 0));
    GlobalFree(junk);
    GlobalFree(dib);
}

TEST(DibDraw, StretchesTheWholePictureIntoTheRectangle) {
    HDIB dib = CreateNullDIB(4, 4, 0, RGB(200, 10, 10));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(30, 30, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 30, 30, RGB(255, 255, 255));
    EXPECT_TRUE(DrawDIB(dc.m_hDC, 5, 6, 20, 10, dib));
    EXPECT_EQ(dc.GetPixel(5, 6), RGB(200, 10, 10));
    // The last pixel inside is (5 + 20 - 1, 6 + 10 - 1) = (24, 15); one step right or down must
    // still be white.
    EXPECT_EQ(dc.GetPixel(24, 15), RGB(200, 10, 10));
    EXPECT_EQ(dc.GetPixel(25, 15), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(5, 16), RGB(255, 255, 255));
    EXPECT_FALSE(DrawDIB(dc.m_hDC, 0, 0, 10, 10, nullptr));
    EXPECT_FALSE(DrawDIB(nullptr, 0, 0, 10, 10, dib));
    dc.SelectObject(old);
    GlobalFree(dib);
}

} // namespace
