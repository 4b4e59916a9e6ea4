// Pictures for tracing: resolution and place, colour planes marked into cell buffers, TIFF files.
#include "picturefiles.h"
#include "qdtesttmp.h"
#include "rasterkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace picturefiles;

class Locked {
public:
    explicit Locked(HDIB dib) : dib(dib), p(GlobalLock(dib)) {}
    ~Locked() { GlobalUnlock(dib); }
    HDIB dib;
    LPVOID p;
};

// A picture of 6 x 4 pixels: column x has colour x % 3 (red, white, blue), the top row all black.
DWORD ThreeColourIndex(int x, int y) {
    return y == 0 ? 3 : (DWORD)(x % 3);
}
const std::vector<COLORREF> kTable = {RGB(255, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 0, 0)};

TEST(DibPlanes, ResolutionAndPlace) {
    const struct {
        LONG x, y;
        int dpi, rectX, rectY;
    } cases[] = {
        {23622, 23622, 600, 23622, 23622}, // 600 dots per inch
        {0, 0, 0, DIB_DEFAULT_PELS_PER_METER, DIB_DEFAULT_PELS_PER_METER},
        {3937, -5, 100, 3937, DIB_DEFAULT_PELS_PER_METER},
    };
    for (const auto& c : cases) {
        HDIB dib = ToGlobal(PackedDib(6, 4, 8, kTable, ThreeColourIndex, c.x, c.y));
        {
            Locked l(dib);
            EXPECT_EQ(DIBResolution(l.p), c.dpi);
        }
        CRect rect;
        int x = -1, y = -1;
        ASSERT_TRUE(GetPicRect(dib, rect, x, y));
        EXPECT_EQ(rect, CRect(0, 0, 6, 4));
        EXPECT_EQ(x, c.rectX);
        EXPECT_EQ(y, c.rectY);
        GlobalFree(dib);
    }
    CRect rect;
    int x = 7, y = 7;
    EXPECT_FALSE(GetPicRect(nullptr, rect, x, y));
    HGLOBAL junk = GlobalAlloc(GHND, 30);
    EXPECT_FALSE(GetPicRect(junk, rect, x, y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(DIBResolution(nullptr), 0);
    GlobalFree(junk);
}

TEST(DibPlanes, PlanesOfIndexedAndTrueColourPictures) {
    // The same picture with a table of 4 and 8 bits, and as 24 bits: planes by table entry, or by first
    // appearance from the top row (black first, then red, white, blue).
    const struct {
        WORD bits;
        std::vector<COLORREF> colours;
        std::vector<WORD> planes;
    } cases[] = {
        {4, {RGB(255, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 0, 0)}, {0, 1, 2, 3}},
        {8, {RGB(255, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255), RGB(0, 0, 0)}, {0, 1, 2, 3}},
        {24, {RGB(0, 0, 0), RGB(255, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255)}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        auto pixel = [&](int x, int y) { return c.bits == 24 ? kTable[ThreeColourIndex(x, y)] : ThreeColourIndex(x, y); };
        HDIB dib = ToGlobal(PackedDib(6, 4, c.bits, c.bits == 24 ? std::vector<COLORREF>{} : kTable, pixel));
        CDWordArray colours, counts;
        CWordArray planes;
        ASSERT_EQ(GetTrueColorIndex(colours, counts, planes, dib), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(colours[i], c.colours[(size_t)i]) << i;
            EXPECT_EQ(planes[i], c.planes[(size_t)i]) << i;
            EXPECT_EQ(counts[i], 6u) << i;
        }

        // Each plane's cells, the border untouched (a stale mark stays there) and other cells cleared.
        HGLOBAL cells = GlobalAlloc(GHND, 8 * 6);
        auto* p = static_cast<BYTE*>(GlobalLock(cells));
        std::memset(p, 9, 8 * 6);
        GlobalUnlock(cells);
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(GetBmpData(cells, dib, 6, 4, planes[i], 1));
            p = static_cast<BYTE*>(GlobalLock(cells));
            EXPECT_EQ(p[0], 9);
            EXPECT_EQ(p[8 * 6 - 1], 9);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    EXPECT_EQ(p[(y + 1) * 8 + x + 1], kTable[ThreeColourIndex(x, y)] == colours[i] ? 1 : 0)
                        << x << ", " << y;
            GlobalUnlock(cells);
        }
        // Sizes that do not fit the picture or the buffer are refused.
        EXPECT_FALSE(GetBmpData(cells, dib, 5, 4, 0, 1));
        EXPECT_FALSE(GetBmpData(cells, dib, 6, 4, 0, 0));
        HGLOBAL small = GlobalAlloc(GHND, 8 * 6 - 1);
        EXPECT_FALSE(GetBmpData(small, dib, 6, 4, 0, 1));
        GlobalFree(small);
        GlobalFree(cells);
        GlobalFree(dib);
    }
    CDWordArray colours, counts;
    CWordArray planes;
    colours.Add(1);
    EXPECT_EQ(GetTrueColorIndex(colours, counts, planes, nullptr), 0);
    EXPECT_EQ(colours.GetSize(), 0);
}

class TiffFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("rasterkit-tiff-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    HDIB Read(const std::vector<BYTE>& bytes, bool tiff = true) {
        const std::string path = folder + "/picture";
        EXPECT_TRUE(WriteBytes(path, bytes));
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead))
            return nullptr;
        HDIB dib = tiff ? setTIFFDIBData(file) : setBMPDIBData(file);
        file.Close();
        return dib;
    }
    std::string folder;
};

TEST_F(TiffFiles, GreyPictureWithItsResolution) {
    auto grey = [](int x, int y) { return (BYTE)(y == 0 ? 0 : x < 2 ? 128 : 255); };
    HDIB dib = Read(GreyTiff(5, 3, grey, 300));
    ASSERT_NE(dib, nullptr);
    CRect rect;
    int x = 0, y = 0;
    ASSERT_TRUE(GetPicRect(dib, rect, x, y));
    EXPECT_EQ(rect, CRect(0, 0, 5, 3));
    EXPECT_EQ(x, 11811); // 300 dots per inch
    {
        Locked l(dib);
        EXPECT_EQ(DIBResolution(l.p), 300);
    }
    CDWordArray colours, counts;
    CWordArray planes;
    ASSERT_EQ(GetTrueColorIndex(colours, counts, planes, dib), 3);
    EXPECT_EQ(colours[0], RGB(0, 0, 0));
    EXPECT_EQ(counts[0], 5u);
    EXPECT_EQ(colours[1], RGB(128, 128, 128));
    EXPECT_EQ(counts[1], 4u);
    EXPECT_EQ(colours[2], RGB(255, 255, 255));
    GlobalFree(dib);
}

// A resolution the file stores as a float is taken as the decimal it stands for: 118.115 pixels a
// centimetre are 11812 a metre (the float 118.11499786 would give 11811), 300.5 an inch 11831.
TEST_F(TiffFiles, StoredResolutionsAreReadOnTheirDecimals) {
    struct Case {
        unsigned numerator, denominator, unit; // 2 inches, 3 centimetres
        int pelsPerMetre;
    };
    const Case cases[] = {{118115, 1000, 3, 11812}, {300, 1, 2, 11811}, {3005, 10, 2, 11831}, {1, 3, 3, 33}};
    auto grey = [](int, int) { return (BYTE)0; };
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = GreyTiff(2, 2, grey, 1);
        // The unit's entry (the 12th) and the two rationals after the directory.
        const size_t unit = 8 + 2 + 11 * 12 + 8, rationals = 8 + 2 + 12 * 12 + 4;
        bytes[unit] = (BYTE)c.unit;
        for (size_t r = 0; r < 2; ++r)
            for (int b = 0; b < 4; ++b) {
                bytes[rationals + 8 * r + b] = (BYTE)(c.numerator >> (8 * b));
                bytes[rationals + 8 * r + 4 + b] = (BYTE)(c.denominator >> (8 * b));
            }
        HDIB dib = Read(bytes);
        ASSERT_NE(dib, nullptr) << c.numerator;
        CRect rect;
        int x = 0, y = 0;
        ASSERT_TRUE(GetPicRect(dib, rect, x, y));
        EXPECT_EQ(x, c.pelsPerMetre) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(y, c.pelsPerMetre) << c.numerator << "/" << c.denominator;
        GlobalFree(dib);
    }
}

TEST_F(TiffFiles, DamagedAndHostileFilesGiveNoPicture) {
    auto grey = [](int x, int) { return (BYTE)(x * 40); };
    const std::vector<BYTE> good = GreyTiff(6, 4, grey);
    std::vector<BYTE> truncated(good.begin(), good.begin() + 60);
    std::vector<BYTE> noPixels(good.begin(), good.end() - 20);
    std::vector<BYTE> badMagic = good;
    badMagic[2] = 43;
    std::vector<BYTE> stripOutside = good;
    stripOutside[8 + 2 + 5 * 12 + 8] = 0xFF; // the strip offset's high byte
    stripOutside[8 + 2 + 5 * 12 + 11] = 0x7F;
    const std::vector<std::vector<BYTE>> cases = {
        {},
        truncated,
        noPixels,
        badMagic,
        stripOutside,
        GreyTiff(6, 4, grey, 300, 100000) /* a width far beyond the data */,
        GreyTiff(6, 4, grey, 300, 0xFFFFFFFF),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        HDIB dib = Read(cases[i]);
        EXPECT_EQ(dib, nullptr) << i;
        if (dib)
            GlobalFree(dib);
        // The picture file front end reads TIFF files with the same reader and refuses them too.
        dib = GetImageDIB((folder + "/picture").c_str(), 0);
        EXPECT_EQ(dib, nullptr) << i;
        if (dib)
            GlobalFree(dib);
    }
    // A bitmap file that claims more rows than it holds is no picture either.
    std::vector<BYTE> bmp = BmpFile(PackedDib(6, 4, 8, kTable, ThreeColourIndex));
    ASSERT_FALSE(bmp.empty());
    bmp[14 + 8] = 0x40; // biHeight 0x40 rows
    EXPECT_EQ(Read(bmp, false), nullptr);
    EXPECT_EQ(Read(std::vector<BYTE>(good.begin(), good.end()), false), nullptr);
}

} // namespace
