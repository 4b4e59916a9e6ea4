// How large a picture may be: every maker and conversion of the library at the layer's limit and one pixel
// (or one byte) past it, in both depths the conversions make (1 and 8 bits a pixel). At the limit the
// picture is made right and every reader takes it; past it nothing is made and nothing is written. The
// limits are narrowed for the tests, so that "past the limit" costs no gigabytes.
#include "picturefiles.h"
#include "rasterkit.h"
#include "winport/diblimits.h"
#include "winport/globalmem.h"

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
        EXPECT_EQ(PictureFileTooLarge(), "");
        {
            // Within the limits, but the picture's memory cannot be had: that is said, with its size.
            const ScopedDibLimits limits(DibLimits{6, kRoomyBytes});
            winport::FailNextGlobalAlloc(1);
            EXPECT_EQ(GetImageDIB(file.c_str(), 0), nullptr);
            winport::FailNextGlobalAlloc(0);
            EXPECT_EQ(std::string(PictureFileTooLarge()),
                      "there was not enough memory to read its picture of 3 x 2 pixels at 24 bits a pixel (1 MB); "
                      "a smaller picture or more free memory helps");
        }
        const ScopedDibLimits limits(DibLimits{5, kRoomyBytes});
        EXPECT_EQ(GetImageDIB(file.c_str(), 0), nullptr);
        // The refusal names the picture's size and the limits.
        const std::string why = "its picture is 3 x 2 pixels at 24 bits a pixel; a picture may have at most 5 "
                                "pixels and 1 MB";
        EXPECT_EQ(std::string(PictureFileTooLarge()), why);
        EXPECT_EQ(GetImageDIB((file + ".none").c_str(), 0), nullptr);
        EXPECT_EQ(PictureFileTooLarge(), ""); // another reason: none named
        if (file.ends_with(".jpg"))
            continue;
        CFile open;
        ASSERT_TRUE(open.Open(file.c_str(), CFile::modeRead));
        EXPECT_EQ(file.ends_with(".tif") ? setTIFFDIBData(open) : setBMPDIBData(open), nullptr);
        EXPECT_EQ(std::string(PictureFileTooLarge()), why);
    }
    // A picture file may hold twice the picture bytes the limits allow and 1 MiB (here 3 MiB): a bitmap
    // file padded to that is read, one byte more is not.
    {
        const ScopedDibLimits limits(DibLimits{kPixels, 1 << 20});
        ASSERT_EQ(ImageFileMaxBytes(), 3ull << 20);
        std::vector<BYTE> padded = picturefiles::BmpFile(picturefiles::PackedDib(3, 2, 24, {}, [](int, int) { return 0u; }));
        padded.resize(3u << 20, 0);
        ASSERT_TRUE(picturefiles::WriteBytes(bmp, padded));
        Made read{GetImageDIB(bmp.c_str(), 0)};
        EXPECT_EQ(ShapeOf(read.dib), (Shape{3, 2, 24}));
        padded.push_back(0);
        ASSERT_TRUE(picturefiles::WriteBytes(bmp, padded));
        EXPECT_EQ(GetImageDIB(bmp.c_str(), 0), nullptr);
    }
    std::remove(bmp.c_str());
}

// Every form a picture's pixels are stored in (1, 4, 8 bits; 16 bits 5-5-5 and 5-6-5; 24; 32 bits plain
// and masked) is read by every conversion and by the planes at the limit, the same pixels in each, and
// refused one pixel past it.
TEST(DibLimits, EveryFormIsReadUpToTheLimitAndRefusedOnePixelPast) {
    const ScopedDibLimits limits(DibLimits{kPixels, kRoomyBytes});
    for (const picturefiles::Form& f : picturefiles::Forms()) {
        SCOPED_TRACE(f.name);
        Made at{picturefiles::BlankPicture(64, 64, f)};
        for (int y = 0; y < 64; ++y)
            picturefiles::WhiteRun(at.dib, f, y, 0, 32); // the left half white
        Made past{picturefiles::BlankPicture(65, 64, f)};
        // Each 1-bit result: the left half white (1), the right half black.
        auto halves = [](HDIB dib) {
            if (ShapeOf(dib) != (Shape{64, 64, 1}))
                return false;
            const BYTE* bits = FindDIBBits(GlobalLock(dib));
            bool ok = true;
            for (int y = 0; y < 64; ++y)
                for (int b = 0; b < 8; ++b)
                    ok = ok && bits[y * 8 + b] == (b < 4 ? 0xFF : 0x00);
            GlobalUnlock(dib);
            return ok;
        };
        for (auto* convert :
             {+[](HDIB d) { return ChangeDIBBayerBW(d, 1); }, +[](HDIB d) { return ChangeDIBBayerBW(d, 0); },
              +[](HDIB d) { return ChangeDIBStretchBW(d); },
              +[](HDIB d) { return ChangeDIBBW(d, 0, 0, 4, 8, 4); },
              +[](HDIB d) { return StretchDIBBayerBW(d, 64, 64, 0, 0, 0); }}) {
            Made fromAt{convert(at.dib)};
            EXPECT_TRUE(halves(fromAt.dib));
            EXPECT_EQ(convert(past.dib), nullptr);
        }
        Made grey{StretchDIB(at.dib, 64, 64, 0, 0, 0, 0)};
        ASSERT_EQ(ShapeOf(grey.dib), (Shape{64, 64, 8}));
        const BYTE* levels = FindDIBBits(GlobalLock(grey.dib));
        EXPECT_EQ(levels[0], 255);
        EXPECT_EQ(levels[63], 0);
        GlobalUnlock(grey.dib);
        EXPECT_EQ(StretchDIB(past.dib, 64, 64, 0, 0, 0, 0), nullptr);

        CDWordArray colours, counts;
        CWordArray planes;
        ASSERT_EQ(GetTrueColorIndex(colours, counts, planes, at.dib), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(counts[i], 2048u);
        HGLOBAL cells = GlobalAlloc(GHND, 66 * 66);
        const int whitePlane = (colours[0] & 0xFFFFFF) == 0xFFFFFF ? 0 : 1;
        ASSERT_TRUE(GetBmpData(cells, at.dib, 64, 64, planes[whitePlane], 7));
        const BYTE* marked = static_cast<const BYTE*>(GlobalLock(cells));
        EXPECT_EQ(marked[66 + 1], 7);
        EXPECT_EQ(marked[66 + 1 + 32], 0);
        GlobalUnlock(cells);
        EXPECT_FALSE(GetBmpData(cells, past.dib, 65, 64, 0, 7));
        GlobalFree(cells);
        EXPECT_EQ(GetTrueColorIndex(colours, counts, planes, past.dib), 0);
    }
}

// The pictures of the report: 16385 x 16384 pixels (2^28 + 16384, beyond the 2^28 pixels of the layer's
// drawing surfaces) in every form, within the machine's limits, are stretched and dithered for an engraving
// and their planes counted, read a row at a time from their own bytes. The blocks are zero-filled and
// written only in the rows the stretch samples, so they cost no more memory than those rows.
TEST(DibLimits, PicturesPastTheDrawingSurfacesBoundAreReadRowByRow) {
    constexpr int w = 16385, h = 16384, out = 100;
    static_assert((long long)w * h > (1LL << 28));
    for (const picturefiles::Form& f : picturefiles::Forms()) {
        SCOPED_TRACE(f.name);
        if (!DibWithinLimits(w, h, f.bits, picturefiles::FormHead(f))) {
            ADD_FAILURE() << "this machine's limits hold no such picture";
            continue;
        }
        Made source{picturefiles::BlankPicture(w, h, f)};
        ASSERT_NE(source.dib, nullptr);
        // The nearest stretch samples the source row under each result row's centre (counted from the
        // bottom): those rows' left halves white.
        for (int y = 0; y < out; ++y)
            picturefiles::WhiteRun(source.dib, f, h - 1 - (int)((2LL * y + 1) * h / (2 * out)), 0, w / 2);
        Made engraving{StretchDIBBayerBW(source.dib, out, out, 0, 0, 0)};
        ASSERT_EQ(ShapeOf(engraving.dib), (Shape{out, out, 1}));
        const BYTE* bits = FindDIBBits(GlobalLock(engraving.dib));
        const size_t rowBytes = DibRowBytes(out, 1);
        int wrong = 0;
        for (int y = 0; y < out; ++y)
            for (int x = 0; x < out; ++x)
                wrong += (int)((bits[y * rowBytes + x / 8] >> (7 - x % 8)) & 1) != (x < 50 ? 1 : 0);
        GlobalUnlock(engraving.dib);
        EXPECT_EQ(wrong, 0);
        if (f.bits == 16 || f.compression == BI_BITFIELDS) {
            // The forms that went through a drawing surface before: every pixel read.
            CDWordArray colours, counts;
            CWordArray planes;
            ASSERT_EQ(GetTrueColorIndex(colours, counts, planes, source.dib), 2);
            EXPECT_EQ(colours[0], 0u);
            EXPECT_EQ(counts[0], (DWORD)((long long)w * h - out * (w / 2)));
            EXPECT_EQ(counts[1], (DWORD)(out * (w / 2)));
        }
    }
}

} // namespace
