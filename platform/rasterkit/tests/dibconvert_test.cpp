// The engraving conversions: sizes, bit depths and the marked-pixel rule of each, the stretch options,
// the Bayer threshold pattern on flat greys, error diffusion's coverage, the relief edge, and sources
// that are no picture.
#include "rasterkit.h"

#include "picturefiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A bottom-up 24-bit picture whose pixel (x, y) (y counted from the top) has grey level level(x, y).
HDIB GreyPicture24(int w, int h, const std::function<int(int, int)>& level) {
    const DWORD row = DibRowBytes(w, 24);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + (size_t)row * h);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, w, h, 1, 24, BI_RGB, row * (DWORD)h, 0, 0, 0, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* px = p + sizeof hdr + (size_t)(h - 1 - y) * row + 3 * x;
            px[0] = px[1] = px[2] = (BYTE)level(x, y);
        }
    GlobalUnlock(dib);
    return dib;
}

// A two-colour (1-bit) picture, black where dark(x, y) (y from the top).
HDIB TwoColourPicture(int w, int h, const std::function<bool(int, int)>& dark) {
    const DWORD row = DibRowBytes(w, 1);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 8 + (size_t)row * h);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, w, h, 1, 1, BI_RGB, row * (DWORD)h, 0, 0, 2, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    const RGBQUAD table[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::memcpy(p + sizeof hdr, table, sizeof table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!dark(x, y))
                p[sizeof hdr + 8 + (size_t)(h - 1 - y) * row + x / 8] |= (BYTE)(0x80 >> (x % 8));
    GlobalUnlock(dib);
    return dib;
}

struct Info {
    int width = 0, height = 0, bits = 0, colours = 0;
};
Info Describe(HDIB dib) {
    Info i;
    LPVOID p = GlobalLock(dib);
    const auto* hdr = static_cast<const BITMAPINFOHEADER*>(p);
    i.width = (int)DIBWidth(p);
    i.height = (int)DIBHeight(p);
    i.bits = hdr->biBitCount;
    i.colours = DIBNumColors(p);
    GlobalUnlock(dib);
    return i;
}

// Pixel (x, y), y from the top: the grey level (8 bits) or 0 / 1 (1 bit: 0 marked).
int Pixel(HDIB dib, int x, int y) {
    LPVOID p = GlobalLock(dib);
    const auto* hdr = static_cast<const BITMAPINFOHEADER*>(p);
    const int h = hdr->biHeight;
    const BYTE* row = FindDIBBits(p) + (size_t)(h - 1 - y) * DibRowBytes(hdr->biWidth, hdr->biBitCount);
    const int v = hdr->biBitCount == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
    GlobalUnlock(dib);
    return v;
}

// A flat grey picture of level v, w x h, made by stretching one pixel.
HDIB FlatGrey(int level, int w, int h) {
    HDIB one = GreyPicture24(1, 1, [&](int, int) { return level; });
    HDIB flat = StretchDIB(one, w, h, 0, 0, 0, 0);
    GlobalFree(one);
    return flat;
}

int Marked(HDIB dib) {
    const Info i = Describe(dib);
    int n = 0;
    for (int y = 0; y < i.height; ++y)
        for (int x = 0; x < i.width; ++x)
            n += Pixel(dib, x, y) == 0;
    return n;
}

TEST(DibConvert, EveryConversionGivesItsSizeAndDepth) {
    HDIB src = GreyPicture24(40, 30, [](int x, int) { return x * 255 / 39; });
    const struct {
        const char* name;
        std::function<HDIB(HDIB)> convert;
        int bits;
    } cases[] = {
        {"stretch nearest", [](HDIB s) { return StretchDIB(s, 100, 50, 0, 0, 0, 0); }, 8},
        {"stretch bilinear", [](HDIB s) { return StretchDIB(s, 100, 50, 1, 0, 0, 1); }, 8},
        {"bayer 1", [](HDIB s) { return ChangeDIBBayerBW(s, 1); }, 1},
        {"bayer 0", [](HDIB s) { return ChangeDIBBayerBW(s, 0); }, 1},
        {"threshold", [](HDIB s) { return ChangeDIBStretchBW(s); }, 1},
        {"diffusion", [](HDIB s) { return ChangeDIBBW(s, 100, 50, 4, 8, 4); }, 1},
    };
    HDIB stretched = StretchDIB(src, 100, 50, 0, 0, 0, 0);
    ASSERT_NE(stretched, nullptr);
    for (const auto& c : cases) {
        HDIB out = c.convert(c.bits == 8 ? src : stretched);
        ASSERT_NE(out, nullptr) << c.name;
        const Info i = Describe(out);
        EXPECT_EQ(i.width, 100) << c.name;
        EXPECT_EQ(i.height, 50) << c.name;
        EXPECT_EQ(i.bits, c.bits) << c.name;
        EXPECT_EQ(i.colours, 1 << c.bits) << c.name;
        if (c.bits == 1) {
            // Black at the left (marked, bit 0), white at the right.
            EXPECT_EQ(Pixel(out, 0, 10), 0) << c.name;
            EXPECT_EQ(Pixel(out, 99, 10), 1) << c.name;
        }
        GlobalFree(out);
    }
    GlobalFree(stretched);
    GlobalFree(src);
}

TEST(DibConvert, NoPictureGivesNothing) {
    HGLOBAL junk = GlobalAlloc(GHND, 16);
    HDIB src = GreyPicture24(4, 4, [](int, int) { return 0; });
    EXPECT_EQ(StretchDIB(nullptr, 10, 10, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(StretchDIB(junk, 10, 10, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(StretchDIB(src, 0, 10, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(StretchDIB(src, 10, -1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(ChangeDIBBayerBW(junk, 1), nullptr);
    EXPECT_EQ(ChangeDIBStretchBW(nullptr), nullptr);
    EXPECT_EQ(ChangeDIBBW(junk, 1, 1, 4, 8, 4), nullptr);
    EXPECT_FALSE(ChangeDIBSlop(junk, 1, 1, 2, 200, 50));
    EXPECT_FALSE(ChangeDIBSlop(src, 4, 4, 2, 200, 50)); // 24 bits: no relief
    EXPECT_EQ(DIBNumColors(GlobalLock(junk)), 0);
    EXPECT_EQ(DIBNumColors(GlobalLock(src)), 0); // no colour table
    GlobalUnlock(junk);
    GlobalUnlock(src);
    GlobalFree(junk);
    GlobalFree(src);
}

TEST(DibConvert, StretchSamplesNearestOrBlendsAndDrawsTheBorder) {
    // 2 x 1: black, white.
    HDIB src = GreyPicture24(2, 1, [](int x, int) { return x ? 255 : 0; });
    HDIB nearest = StretchDIB(src, 8, 2, 0, 0, 0, 0);
    HDIB smooth = StretchDIB(src, 8, 2, 1, 0, 0, 0);
    HDIB framed = StretchDIB(src, 8, 3, 0, 0, 0, 1);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(nearest, x, 0), x < 4 ? 0 : 255) << x;
    EXPECT_EQ(Pixel(smooth, 0, 0), 0);
    EXPECT_EQ(Pixel(smooth, 7, 1), 255);
    EXPECT_GT(Pixel(smooth, 4, 0), 0);
    EXPECT_LT(Pixel(smooth, 4, 0), 255);
    EXPECT_EQ(Pixel(framed, 7, 1), 0); // the frame
    EXPECT_EQ(Pixel(framed, 6, 1), 255);
    EXPECT_EQ(Pixel(framed, 6, 0), 0);
    for (HDIB d : {src, nearest, smooth, framed})
        GlobalFree(d);
}

// On a flat grey of level v the 8 x 8 cell marks exactly the entries whose threshold exceeds v, the
// same cell pattern repeated; option 1 leaves a flat picture as it is.
TEST(DibConvert, BayerThresholdPatternOnFlatGrey) {
    for (int level : {0, 64, 128, 200, 255}) {
        HDIB src = FlatGrey(level, 16, 16);
        for (int option : {0, 1}) {
            HDIB bw = ChangeDIBBayerBW(src, option);
            ASSERT_NE(bw, nullptr);
            const int marked = Marked(bw);
            int expect = 0;
            for (int m = 0; m < 64; ++m)
                expect += level < 4 * m + 2;
            EXPECT_EQ(marked, 4 * expect) << level << " option " << option;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(Pixel(bw, x, y), Pixel(bw, x + 8, y + 8));
            GlobalFree(bw);
        }
        GlobalFree(src);
    }
    // Half grey gives half the cell.
    HDIB half = FlatGrey(128, 8, 8);
    HDIB bw = ChangeDIBBayerBW(half, 0);
    EXPECT_EQ(Marked(bw), 32);
    GlobalFree(bw);
    GlobalFree(half);
}

TEST(DibConvert, OptionOneSpreadsTheLevelsFirst) {
    // Levels 100 and 150 only: as they stand nearly everything is half marked; spread, the dark half is
    // all marked and the light half all white.
    HDIB src = GreyPicture24(16, 8, [](int x, int) { return x < 8 ? 100 : 150; });
    HDIB spread = ChangeDIBBayerBW(src, 1);
    HDIB plain = ChangeDIBBayerBW(src, 0);
    EXPECT_EQ(Marked(spread), 64);
    EXPECT_EQ(Pixel(spread, 15, 0), 1);
    EXPECT_GT(Marked(plain), 40);
    EXPECT_LT(Marked(plain), 88);
    for (HDIB d : {src, spread, plain})
        GlobalFree(d);
}

TEST(DibConvert, ThresholdHalfwayBetweenDarkestAndLightest) {
    HDIB src = GreyPicture24(4, 1, [](int x, int) { return 200 + x * 10; }); // 200..230, halfway 215
    HDIB bw = ChangeDIBStretchBW(src);
    EXPECT_EQ(Pixel(bw, 0, 0), 0);
    EXPECT_EQ(Pixel(bw, 1, 0), 0);
    EXPECT_EQ(Pixel(bw, 2, 0), 1);
    EXPECT_EQ(Pixel(bw, 3, 0), 1);
    HDIB flat = GreyPicture24(2, 1, [](int, int) { return 127; });
    HDIB flatBw = ChangeDIBStretchBW(flat);
    EXPECT_EQ(Marked(flatBw), 2);
    for (HDIB d : {src, bw, flat, flatBw})
        GlobalFree(d);
}

TEST(DibConvert, DiffusionKeepsTheCoverageOfGrey) {
    for (int level : {0, 64, 128, 192, 255}) {
        HDIB src = GreyPicture24(64, 64, [&](int, int) { return level; });
        HDIB bw = ChangeDIBBW(src, 64, 64, 4, 8, 4);
        const double white = 1.0 - Marked(bw) / 4096.0;
        EXPECT_NEAR(white, level / 255.0, 0.04) << level;
        GlobalFree(bw);
        GlobalFree(src);
    }
}

// A 12 x 12 black square inside white, relief 3 pixels from 51 (edge) to 204.
TEST(DibConvert, SlopeReliefOfATwoColourPicture) {
    HDIB two = TwoColourPicture(16, 16, [](int x, int y) { return x >= 2 && x < 14 && y >= 2 && y < 14; });
    {
        LPVOID p = GlobalLock(two);
        EXPECT_EQ(DIBNumColors(p), 2);
        GlobalUnlock(two);
    }
    HDIB grey = StretchDIB(two, 16, 16, 0, 0, 0, 0);
    ASSERT_TRUE(ChangeDIBSlop(grey, 16, 16, 3, 204, 51));
    EXPECT_EQ(Pixel(grey, 0, 0), 255);        // light stays
    EXPECT_EQ(Pixel(grey, 2, 7), 255 - 51);   // on the edge
    EXPECT_EQ(Pixel(grey, 3, 7), 255 - 127);  // one in
    EXPECT_EQ(Pixel(grey, 4, 7), 255 - 204);  // the slope's width
    EXPECT_EQ(Pixel(grey, 7, 7), 0);          // deeper inside: as it was
    EXPECT_EQ(Pixel(grey, 13, 8), 255 - 51);
    EXPECT_FALSE(ChangeDIBSlop(grey, 16, 16, 0, 204, 51));
    GlobalFree(grey);
    GlobalFree(two);
}

} // namespace

// Every pixel of the ordered dither by the rule, for pictures of several forms and widths that end in a
// part byte (the dither reads them a row at a time), and every pixel of an enlarging nearest stretch
// (where rows repeat).
TEST(DibConvert, BayerAndNearestStretchPixelByPixel) {
    static const int kBayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
        {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
    };
    auto level = [](int x, int y) { return 40 + (x * 37 + y * 11) % 180; };
    for (int w : {8, 13, 21}) {
        const int h = 11;
        HDIB rgb = GreyPicture24(w, h, level);
        HDIB grey = StretchDIB(rgb, w, h, 0, 0, 0, 0); // the same levels as an 8-bit picture
        HDIB two = TwoColourPicture(w, h, [](int x, int y) { return (x + y) % 3 == 0; });
        const struct {
            const char* name;
            HDIB src;
            std::function<int(int, int)> level;
        } sources[] = {
            {"24 bits", rgb, level},
            {"8 bits", grey, level},
            {"1 bit", two, [](int x, int y) { return (x + y) % 3 == 0 ? 0 : 255; }},
        };
        for (const auto& s : sources)
            for (int option : {0, 1}) {
                int lo = 0, hi = 255;
                if (option == 1) {
                    lo = 255, hi = 0;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            lo = std::min(lo, s.level(x, y)), hi = std::max(hi, s.level(x, y));
                }
                HDIB bw = ChangeDIBBayerBW(s.src, option);
                ASSERT_NE(bw, nullptr);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const int v = s.level(x, y);
                        const int mapped = hi > lo ? std::clamp((v - lo) * 255 / (hi - lo), 0, 255) : v;
                        const int bottomRow = h - 1 - y;
                        ASSERT_EQ(Pixel(bw, x, y), mapped >= kBayer[bottomRow & 7][x & 7] * 4 + 2 ? 1 : 0)
                            << s.name << " option " << option << " width " << w << " at " << x << "," << y;
                    }
                GlobalFree(bw);
            }
        HDIB big = StretchDIB(rgb, 3 * w + 1, 4 * h + 3, 0, 0, 0, 0);
        ASSERT_NE(big, nullptr);
        for (int y = 0; y < 4 * h + 3; ++y) {
            const int by = 4 * h + 3 - 1 - y; // the stretch maps rows counted from the bottom
            const int sy = std::min((2 * by + 1) * h / (2 * (4 * h + 3)), h - 1);
            for (int x = 0; x < 3 * w + 1; ++x) {
                const int sx = std::min((2 * x + 1) * w / (2 * (3 * w + 1)), w - 1);
                ASSERT_EQ(Pixel(big, x, y), level(sx, h - 1 - sy)) << x << "," << y;
            }
        }
        GlobalFree(big);
        GlobalFree(rgb);
        GlobalFree(grey);
        GlobalFree(two);
    }
}

namespace {

// The grey levels of a picture, rows from the bottom (its stretch to its own size takes every pixel).
std::vector<std::vector<int>> LevelsOf(HDIB dib) {
    const Info i = Describe(dib);
    HDIB same = StretchDIB(dib, i.width, i.height, 0, 0, 0, 0);
    std::vector<std::vector<int>> rows((size_t)i.height, std::vector<int>((size_t)i.width));
    for (int y = 0; y < i.height; ++y)
        for (int x = 0; x < i.width; ++x)
            rows[(size_t)y][(size_t)x] = Pixel(same, x, i.height - 1 - y);
    GlobalFree(same);
    return rows;
}

// The stretch by its rule from the source's levels: pixel centres mapped onto the source, nearest or
// bilinear in 1/256 steps, the frame black; rows from the bottom.
std::vector<std::vector<int>> StretchByRule(const std::vector<std::vector<int>>& src, int w, int h,
                                            bool bilinear, bool border) {
    const int sw = (int)src[0].size(), sh = (int)src.size();
    auto place = [](int i, int out, int in, int& at, int& frac) {
        const double c = std::clamp((i + 0.5) * in / out - 0.5, 0.0, (double)(in - 1));
        at = std::min((int)c, in - 1);
        frac = (int)((c - at) * 256.0 + 0.5);
    };
    std::vector<std::vector<int>> out((size_t)h, std::vector<int>((size_t)w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v;
            if (!bilinear) {
                v = src[(size_t)std::min((2 * y + 1) * sh / (2 * h), sh - 1)]
                       [(size_t)std::min((2 * x + 1) * sw / (2 * w), sw - 1)];
            } else {
                int cx, fx, cy, fy;
                place(x, w, sw, cx, fx);
                place(y, h, sh, cy, fy);
                const auto& r0 = src[(size_t)cy];
                const auto& r1 = src[(size_t)std::min(cy + 1, sh - 1)];
                const int cx1 = std::min(cx + 1, sw - 1);
                const int top = r0[(size_t)cx] * (256 - fx) + r0[(size_t)cx1] * fx;
                const int bottom = r1[(size_t)cx] * (256 - fx) + r1[(size_t)cx1] * fx;
                v = (top * (256 - fy) + bottom * fy + 32768) >> 16;
            }
            if (border && (x == 0 || y == 0 || x == w - 1 || y == h - 1))
                v = 0;
            out[(size_t)y][(size_t)x] = v;
        }
    return out;
}

// A packed DIB of the pixels (COLORREF, y from the top) in one of the forms a picture file holds:
// 16 bits (5-5-5, read through the layer's drawing surface) or 24 bits stored top-down.
HDIB OddForm(int w, int h, bool sixteen, const std::function<COLORREF(int, int)>& colour) {
    const WORD bits = sixteen ? 16 : 24;
    const DWORD row = DibRowBytes(w, bits);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + (size_t)row * h);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, w, sixteen ? h : -h, 1, bits, BI_RGB, row * (DWORD)h, 0, 0, 0, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            BYTE* at = p + sizeof hdr + (size_t)(sixteen ? h - 1 - y : y) * row + (size_t)x * bits / 8;
            if (sixteen) {
                const WORD v =
                    (WORD)((GetRValue(c) >> 3) << 10 | (GetGValue(c) >> 3) << 5 | GetBValue(c) >> 3);
                std::memcpy(at, &v, sizeof v);
            } else {
                at[0] = GetBValue(c), at[1] = GetGValue(c), at[2] = GetRValue(c);
            }
        }
    GlobalUnlock(dib);
    return dib;
}

bool SameBytes(HDIB a, HDIB b) {
    if (!a || !b || GlobalSize(a) != GlobalSize(b))
        return false;
    const bool same = std::memcmp(GlobalLock(a), GlobalLock(b), GlobalSize(a)) == 0;
    GlobalUnlock(a);
    GlobalUnlock(b);
    return same;
}

} // namespace

// The stretch gives every pixel by its rule for each source form, size (enlarged, reduced, one pixel
// wide or high), stretch option and frame; and the stretch and dither at once give the same picture, byte
// for byte, as the stretch followed by the dither, for both dither options.
TEST(DibConvert, StretchByRuleAndStretchWithDitherAtOnce) {
    const int sw = 23, sh = 17;
    auto colour = [](int x, int y) {
        return RGB((x * 53 + y * 7) % 256, (x * 11 + y * 29) % 200 + 30, (x * y * 5) % 256);
    };
    std::vector<COLORREF> palette, greyRamp;
    for (int i = 0; i < 16; ++i)
        palette.push_back(RGB(i * 16, 255 - i * 9, (i * 40) % 256));
    for (int i = 0; i < 256; ++i)
        greyRamp.push_back(RGB(i, i, i));
    const struct {
        const char* name;
        HDIB dib;
    } sources[] = {
        {"24 bits", GreyPicture24(sw, sh, [](int x, int y) { return 30 + (x * 37 + y * 11) % 190; })},
        {"24 bits top-down", OddForm(sw, sh, false, colour)},
        {"16 bits", OddForm(sw, sh, true, colour)},
        {"8-bit grey ramp",
         picturefiles::ToGlobal(picturefiles::PackedDib(
             sw, sh, 8, greyRamp, [](int x, int y) { return (DWORD)(x * 9 + y * 4) % 256; }))},
        {"4-bit palette", picturefiles::ToGlobal(picturefiles::PackedDib(
                              sw, sh, 4, palette, [](int x, int y) { return (DWORD)(x + 2 * y) % 16; }))},
        {"1 bit", TwoColourPicture(sw, sh, [](int x, int y) { return (x * y) % 5 == 1; })},
        {"flat", GreyPicture24(sw, sh, [](int, int) { return 77; })},
    };
    const int sizes[][2] = {{sw, sh}, {61, 45}, {9, 7}, {1, 1}, {1, 5}, {40, 2}, {2, 40}, {100, 3}, {37, 64}};
    for (const auto& s : sources) {
        ASSERT_NE(s.dib, nullptr) << s.name;
        const auto levels = LevelsOf(s.dib);
        for (const auto& size : sizes)
            for (int stretch : {0, 1})
                for (int border : {0, 1}) {
                    const int w = size[0], h = size[1];
                    const std::string what = std::string(s.name) + " to " + std::to_string(w) + "x" +
                                             std::to_string(h) + " stretch " + std::to_string(stretch) +
                                             " border " + std::to_string(border);
                    HDIB grey = StretchDIB(s.dib, w, h, stretch, 0, 0, border);
                    ASSERT_NE(grey, nullptr) << what;
                    const auto expect = StretchByRule(levels, w, h, stretch != 0, border != 0);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            ASSERT_EQ(Pixel(grey, x, h - 1 - y), expect[(size_t)y][(size_t)x])
                                << what << " at " << x << "," << y;
                    for (int option : {0, 1}) {
                        HDIB twoSteps = ChangeDIBBayerBW(grey, option);
                        HDIB atOnce = StretchDIBBayerBW(s.dib, w, h, stretch, border, option);
                        EXPECT_TRUE(SameBytes(twoSteps, atOnce)) << what << " dither " << option;
                        GlobalFree(twoSteps);
                        GlobalFree(atOnce);
                    }
                    GlobalFree(grey);
                }
        GlobalFree(s.dib);
    }
    // No picture, no size: nothing.
    HGLOBAL junk = GlobalAlloc(GHND, 16);
    HDIB src = GreyPicture24(4, 4, [](int, int) { return 0; });
    EXPECT_EQ(StretchDIBBayerBW(nullptr, 10, 10, 0, 0, 1), nullptr);
    EXPECT_EQ(StretchDIBBayerBW(junk, 10, 10, 0, 0, 1), nullptr);
    EXPECT_EQ(StretchDIBBayerBW(src, 0, 10, 0, 0, 1), nullptr);
    EXPECT_EQ(StretchDIBBayerBW(src, 10, -1, 1, 0, 0), nullptr);
    GlobalFree(junk);
    GlobalFree(src);
}
