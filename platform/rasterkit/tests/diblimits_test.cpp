// How large a picture may be: every maker and conversion of the library at the layer's limit and one pixel
// (or one byte) past it, in both depths the conversions make (1 and 8 bits a pixel). At the limit the
// picture is made right and every reader takes it; past it nothing is made and nothing is written. The
// limits are narrowed for the tests, so that "past the limit" costs no gigabytes.
#include "picturefiles.h"
#include "rasterkit.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr unsigned long long kPixels = 4096; // the narrowed pixel limit: 64 x 64
constexpr unsigned long long kRoomyBytes = 1 << 20;

// Head bytes of the pictures the library makes at each depth.
unsigned long long Head(int bits) {
    return sizeof(BITMAPINFOHEADER) + (bits == 1 ? 2 : bits == 8 ? 256 : 0) * sizeof(RGBQUAD);
}

// Width, height and bits a pixel of a picture; 0 x 0 x 0 when no reader takes it.
struct Shape {
    int width = 0, height = 0, bits = 0;
    bool operator==(const Shape&) const = default;
};
Shape ShapeOf(HDIB dib) {
    Shape s;
    LPVOID p = dib ? GlobalLock(dib) : nullptr;
    if (p && FindDIBBits(p)) {
        s.width = (int)DIBWidth(p);
        s.height = (int)DIBHeight(p);
        s.bits = static_cast<const BITMAPINFOHEADER*>(p)->biBitCount;
    }
    if (p)
        GlobalUnlock(dib);
    return s;
}

// A small grey source with levels across it.
HDIB GreySource() {
    return picturefiles::ToGlobal(picturefiles::PackedDib(
        8, 8, 8,
        [] {
            std::vector<COLORREF> t;
            for (int i = 0; i < 256; ++i)
                t.push_back(RGB(i, i, i));
            return t;
        }(),
        [](int x, int y) { return (DWORD)(x * 32 + y * 3); }));
}

// A block holding the header of a w x h picture and room for all its bits, made by hand: what a picture
// beyond the limits would be if something made one.
HDIB HandMade(int w, int h, WORD bits) {
    const DWORD colours = bits <= 8 ? 1u << bits : 0;
    const size_t bytes =
        sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + (size_t)DibRowBytes(w, bits) * h;
    HDIB dib = GlobalAlloc(GHND, bytes);
    auto* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER header{sizeof header, w, h, 1, bits, BI_RGB, 0, 0, 0, colours, 0};
    std::memcpy(p, &header, sizeof header);
    auto* table = reinterpret_cast<RGBQUAD*>(p + sizeof header);
    for (DWORD i = 0; i < colours; ++i)
        table[i] = RGBQUAD{(BYTE)(i * 255 / (colours - 1)), (BYTE)(i * 255 / (colours - 1)),
                           (BYTE)(i * 255 / (colours - 1)), 0};
    GlobalUnlock(dib);
    return dib;
}

struct Made {
    HDIB dib;
    ~Made() {
        if (dib)
            GlobalFree(dib);
    }
};

TEST(DibLimits, TheMachinesLimitsHoldTheLargestEngravingAndRefuseWhatCannotBeStated) {
    const DibLimits machine = MachineDibLimits();
    EXPECT_EQ(GetDibLimits().pixels, machine.pixels);
    // A 1-bit 20000 x 14020 picture (a 200 x 140.2 mm placement at 0.01 mm) is 35 MB: within the limits of
    // any machine of a few gigabytes.
    EXPECT_TRUE(DibWithinLimits(20000, 14020, 1, Head(1)));
    EXPECT_LE(machine.bytes, 0x7FFFFFFFull);
    EXPECT_FALSE(DibWithinLimits(70000, 70000, 1, Head(1)));
    EXPECT_FALSE(DibWithinLimits(0x7FFFFFFF, 0x7FFFFFFF, 32));
    EXPECT_GT(PackedDibBytes(0x7FFFFFFF, 0x7FFFFFFF, 32, 40), 1ull << 63);
    EXPECT_EQ(PackedDibBytes(2, 2, 32, ~0ull - 4), ~0ull); // saturates instead of wrapping
    // The result of a conversion too large is refused before any work: no 4.9 G pixel stretch is tried.
    Made source{GreySource()};
    EXPECT_EQ(StretchDIBBayerBW(source.dib, 70000, 70000, 0, 0, 1), nullptr);
    EXPECT_EQ(StretchDIB(source.dib, 70000, 70000, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(StretchDIB(source.dib, 0x7FFFFFFF, 1, 0, 0, 0, 0), nullptr);
}

// CreateNullDIB at the pixel limit and at the byte limit, and one past each, at every depth it makes.
TEST(DibLimits, CreateNullDibMakesUpToTheLimitAndNothingPastIt) {
    const struct { int colours, bits; } depths[] = {{2, 1}, {16, 4}, {256, 8}, {0, 24}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.bits);
        {
            const ScopedDibLimits limits(DibLimits{kPixels, kRoomyBytes});
            Made at{CreateNullDIB(64, 64, d.colours, RGB(10, 20, 30))};
            EXPECT_EQ(ShapeOf(at.dib), (Shape{64, 64, d.bits}));
            Made row{CreateNullDIB((int)kPixels, 1, d.colours, RGB(10, 20, 30))};
            EXPECT_EQ(ShapeOf(row.dib), (Shape{(int)kPixels, 1, d.bits}));
            EXPECT_EQ(CreateNullDIB((int)kPixels + 1, 1, d.colours, 0), nullptr);
            EXPECT_EQ(CreateNullDIB(65, 64, d.colours, 0), nullptr);
        }
        // The bytes: a 100 x 10 picture whose packed form is exactly the limit, then one byte less.
        const unsigned long long head =
            sizeof(BITMAPINFOHEADER) + (d.colours ? d.colours : 0) * sizeof(RGBQUAD);
        const unsigned long long exact = PackedDibBytes(100, 10, d.bits, head);
        {
            const ScopedDibLimits limits(DibLimits{kRoomyBytes, exact});
            Made at{CreateNullDIB(100, 10, d.colours, 0)};
            EXPECT_EQ(ShapeOf(at.dib), (Shape{100, 10, d.bits}));
            EXPECT_EQ(GlobalSize(at.dib), exact);
        }
        {
            const ScopedDibLimits limits(DibLimits{kRoomyBytes, exact - 1});
            EXPECT_EQ(CreateNullDIB(100, 10, d.colours, 0), nullptr);
        }
    }
}

// The stretches make their result at the limit (8 bits for StretchDIB, 1 bit for StretchDIBBayerBW) and
// refuse one pixel or one byte past it.
TEST(DibLimits, StretchesMakeTheirResultAtTheLimitAndRefuseOnePast) {
    Made source{GreySource()};
    const struct {
        int bits;
        std::function<HDIB(int, int)> stretch;
    } cases[] = {
        {8, [&](int w, int h) { return StretchDIB(source.dib, w, h, 1, 0, 0, 1); }},
        {1, [&](int w, int h) { return StretchDIBBayerBW(source.dib, w, h, 1, 1, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        Made unbound{c.stretch(64, 64)}; // at the machine's limits
        {
            const ScopedDibLimits limits(DibLimits{kPixels, kRoomyBytes});
            Made at{c.stretch(64, 64)};
            EXPECT_EQ(ShapeOf(at.dib), (Shape{64, 64, c.bits}));
            // Made right: the same bytes as without the narrowed limit.
            ASSERT_EQ(GlobalSize(at.dib), GlobalSize(unbound.dib));
            EXPECT_EQ(0, std::memcmp(GlobalLock(at.dib), GlobalLock(unbound.dib), GlobalSize(at.dib)));
            GlobalUnlock(at.dib);
            GlobalUnlock(unbound.dib);
            Made row{c.stretch((int)kPixels, 1)};
            EXPECT_EQ(ShapeOf(row.dib), (Shape{(int)kPixels, 1, c.bits}));
            EXPECT_EQ(c.stretch((int)kPixels + 1, 1), nullptr);
            EXPECT_EQ(c.stretch(64, 65), nullptr);
        }
        // (The source, 1128 bytes, stays within the byte limits.)
        const unsigned long long exact = PackedDibBytes(333, 30, c.bits, Head(c.bits));
        {
            const ScopedDibLimits limits(DibLimits{kRoomyBytes, exact});
            Made at{c.stretch(333, 30)};
            EXPECT_EQ(ShapeOf(at.dib), (Shape{333, 30, c.bits}));
        }
        {
            const ScopedDibLimits limits(DibLimits{kRoomyBytes, exact - 1});
            EXPECT_EQ(c.stretch(333, 30), nullptr);
        }
    }
}

// The conversions of a whole picture: a source at the limit (1 and 8 bits) gives its 1-bit result (and the
// relief works in place); a source one pixel past the limit (made by hand, since nothing here makes one)
// is no picture to any reader, and every conversion gives nothing without writing.
TEST(DibLimits, ConversionsTakeSourcesAtTheLimitAndRefuseOnePixelPast) {
    const ScopedDibLimits limits(DibLimits{kPixels, kRoomyBytes});
    for (const WORD bits : {(WORD)1, (WORD)8}) {
        SCOPED_TRACE(bits);
        Made at{CreateNullDIB((int)kPixels, 1, bits == 1 ? 2 : 256, RGB(90, 90, 90))};
        Made past{HandMade((int)kPixels + 1, 1, bits)};
        for (auto* convert :
             {+[](HDIB d) { return ChangeDIBBayerBW(d, 1); }, +[](HDIB d) { return ChangeDIBBayerBW(d, 0); },
              +[](HDIB d) { return ChangeDIBStretchBW(d); },
              +[](HDIB d) { return ChangeDIBBW(d, 0, 0, 4, 8, 4); },
              +[](HDIB d) { return StretchDIB(d, 10, 10, 0, 0, 0, 0); },
              +[](HDIB d) { return StretchDIBBayerBW(d, 10, 10, 0, 0, 0); }}) {
            Made fromAt{convert(at.dib)};
            EXPECT_NE(ShapeOf(fromAt.dib), Shape{});
            EXPECT_EQ(convert(past.dib), nullptr);
        }
        EXPECT_EQ(ShapeOf(past.dib), Shape{});
        EXPECT_EQ(DIBSizes(past.dib), CSize(0, 0));
        EXPECT_EQ(DIBNumColors(GlobalLock(past.dib)), 0);
        GlobalUnlock(past.dib);
        CDWordArray colours, counts;
        CWordArray planes;
        EXPECT_EQ(GetTrueColorIndex(colours, counts, planes, past.dib), 0);
        CPalette palette;
        EXPECT_FALSE(CreateDIBPalette(past.dib, &palette));
        if (bits == 8) {
            EXPECT_TRUE(ChangeDIBSlop(at.dib, 0, 0, 3, 200, 50));
            EXPECT_FALSE(ChangeDIBSlop(past.dib, 0, 0, 3, 200, 50));
        }
    }
}

// Picture files: a bitmap, a TIFF and a JPEG file of 3 x 2 pixels are read at a limit of 6 pixels and
// refused at 5, before their pixels are decoded.
TEST(DibLimits, PictureFilesAreReadUpToTheLimitAndRefusedPastIt) {
    const std::string bmp = ::testing::TempDir() + "rasterkit_limits.bmp";
    ASSERT_TRUE(picturefiles::WriteBytes(bmp, picturefiles::BmpFile(picturefiles::PackedDib(
                                                  3, 2, 24, {}, [](int x, int) { return (DWORD)x; }))));
    const std::string files[] = {bmp, std::string(QD_FIXTURES) + "/six.tif",
                                 std::string(QD_FIXTURES) + "/six.jpg"};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        {
            const ScopedDibLimits limits(DibLimits{6, kRoomyBytes});
            Made read{GetImageDIB(file.c_str(), 0)};
            EXPECT_EQ(ShapeOf(read.dib), (Shape{3, 2, 24}));
        }
        const ScopedDibLimits limits(DibLimits{5, kRoomyBytes});
        EXPECT_EQ(GetImageDIB(file.c_str(), 0), nullptr);
        if (file.ends_with(".jpg"))
            continue;
        CFile open;
        ASSERT_TRUE(open.Open(file.c_str(), CFile::modeRead));
        EXPECT_EQ(file.ends_with(".tif") ? setTIFFDIBData(open) : setBMPDIBData(open), nullptr);
    }
    std::remove(bmp.c_str());
}

} // namespace
