// The one-bit raster import of the design document, against the netpbm tools on a real picture, and fed
// hostile heads.
#include "edit2ddoc.h"
#include "filebytes.h"
#include "flatcanvastestdir.h"
#include "winport/diblimits.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The raster file: the 8-byte head, then the rows as given.
std::vector<BYTE> RasterFile(int32_t width, int32_t height, const std::vector<BYTE>& rows) {
    std::vector<BYTE> out(8 + rows.size());
    memcpy(out.data(), &width, 4);
    memcpy(out.data() + 4, &height, 4);
    std::copy(rows.begin(), rows.end(), out.begin() + 8);
    return out;
}

// A raw PBM: its size and its packed rows (bit 1 black, first row on top).
struct Pbm {
    int width = 0, height = 0;
    std::vector<BYTE> rows;
};
Pbm ParsePbm(const std::vector<BYTE>& bytes) {
    Pbm pbm;
    std::string text(bytes.begin(), bytes.end());
    std::istringstream in(text);
    std::string magic;
    in >> magic >> pbm.width >> pbm.height;
    EXPECT_EQ(magic, "P4");
    const size_t start = (size_t)in.tellg() + 1; // one white space after the height
    pbm.rows.assign(bytes.begin() + (long)start, bytes.end());
    EXPECT_EQ(pbm.rows.size(), size_t((pbm.width + 7) / 8 * pbm.height));
    return pbm;
}

// The pixels of a PNG as a 32-bit packed bitmap.
std::vector<BYTE> PngPixels(const std::string& path) {
    HBITMAP bitmap = LoadBitmapPng(path.c_str());
    EXPECT_NE(bitmap, nullptr) << path;
    std::vector<BYTE> dib;
    if (bitmap) {
        EXPECT_TRUE(PackedDIBFromBitmap(bitmap, 32, dib));
        DeleteObject(bitmap);
    }
    return dib;
}

class PrintImage : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        CObject* made = RUNTIME_CLASS(CEdit2DDoc)->CreateObject();
        m_doc.reset(dynamic_cast<CEdit2DDoc*>(made));
        ASSERT_NE(m_doc, nullptr);
    }
    std::string Native(const char* name) const { return m_native + "/" + name; }
    CString Path(const char* name) const { return Folder() + "\\" + name; }
    // Reads a raster file written under name; the locked bitmap's bytes, or empty for a null handle.
    std::vector<BYTE> Read(const std::vector<BYTE>& file, int dpi = 300, const char* name = "image.bin") {
        WriteAll(Native(name), file);
        HDIB dib = m_doc->ReadPrintImageData(dpi, Path(name));
        if (!dib)
            return {};
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(dib));
        std::vector<BYTE> bytes(p, p + GlobalSize(dib));
        GlobalUnlock(dib);
        GlobalFree(dib);
        return bytes;
    }
    int Run(const std::string& command) { return std::system(command.c_str()); }

    std::unique_ptr<CEdit2DDoc> m_doc;
};

// File bit 1 is white and the file's first row is the bitmap's first (bottom) row: shown upright, the
// picture is the PBM inverted and turned top to bottom.
TEST_F(PrintImage, ARealPictureReadsAsNetpbmInvertsAndFlipsIt) {
    const std::string pbm = Native("text.pbm");
    ASSERT_EQ(Run("pbmtext -builtin fixed 'F5 q!' > " + pbm), 0) << "netpbm is missing (scripts/install-deps)";
    ASSERT_EQ(Run("pnminvert " + pbm + " | pnmflip -tb | pnmtopng > " + Native("expected.png")), 0);
    const Pbm picture = ParsePbm(ReadAll(pbm));
    ASSERT_NE(picture.width % 8, 0); // rows with padding bits in both forms

    WriteAll(Native("text.bin"), RasterFile(picture.width, picture.height, picture.rows));
    HDIB dib = m_doc->ReadPrintImageData(96, Path("text.bin"));
    ASSERT_NE(dib, nullptr);
    HBITMAP bitmap = BitmapFromGlobalDIB(dib);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(SaveBitmapPng(bitmap, Native("ours.png").c_str()));
    DeleteObject(bitmap);
    GlobalFree(dib);
    const std::vector<BYTE> ours = PngPixels(Native("ours.png"));
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, PngPixels(Native("expected.png")));
}

TEST_F(PrintImage, BitmapHeadPaletteRowsAndResolution) {
    // Width 1: one byte a row from the file, four in the bitmap.
    const std::vector<BYTE> bytes = Read(RasterFile(1, 3, {0x80, 0x00, 0xFF}), 254);
    ASSERT_EQ(bytes.size(), 48u + 3 * 4);
    BITMAPINFOHEADER info;
    memcpy(&info, bytes.data(), sizeof info);
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 1);
    EXPECT_EQ(info.biHeight, 3);
    EXPECT_EQ(info.biPlanes, 1);
    EXPECT_EQ(info.biBitCount, 1);
    EXPECT_EQ(info.biCompression, (DWORD)BI_RGB);
    EXPECT_EQ(info.biSizeImage, 0u);
    EXPECT_EQ(info.biXPelsPerMeter, 10000);
    EXPECT_EQ(info.biYPelsPerMeter, 10000);
    EXPECT_EQ(info.biClrUsed, 0u);
    EXPECT_EQ(info.biClrImportant, 0u);
    const std::vector<BYTE> palette(bytes.begin() + 40, bytes.begin() + 48);
    EXPECT_EQ(palette, (std::vector<BYTE>{0, 0, 0, 0, 255, 255, 255, 0}));
    const std::vector<BYTE> rows(bytes.begin() + 48, bytes.end());
    EXPECT_EQ(rows, (std::vector<BYTE>{0x80, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0}));

    // 300 dpi: truncated, 11811 pixels a metre.
    const std::vector<BYTE> wide = Read(RasterFile(33, 1, {1, 2, 3, 4, 5}), 300);
    ASSERT_EQ(wide.size(), 48u + 8);
    memcpy(&info, wide.data(), sizeof info);
    EXPECT_EQ(info.biXPelsPerMeter, 11811);
    EXPECT_EQ(std::vector<BYTE>(wide.begin() + 48, wide.end()), (std::vector<BYTE>{1, 2, 3, 4, 5, 0, 0, 0}));
}

// The print picture keeps to the layer's limit of how large a picture may be: at the limit it is read,
// one pixel past it there is no picture (not one that no reader of pictures would take).
TEST_F(PrintImage, PicturesUpToTheLimitAreReadAndOnePixelPastItAreNot) {
    const ScopedDibLimits limits(DibLimits{64, MachineDibLimits().bytes});
    const std::vector<BYTE> at = Read(RasterFile(16, 4, std::vector<BYTE>(8, 0xA5)));
    ASSERT_EQ(at.size(), 48u + 4 * 4);
    PackedDibLayout layout{};
    EXPECT_TRUE(ParsePackedDIB(at.data(), at.size(), layout));
    EXPECT_TRUE(Read(RasterFile(65, 1, std::vector<BYTE>(9, 0xA5))).empty());
}

TEST_F(PrintImage, HostileHeadsAndShortFiles) {
    struct Case {
        const char* name;
        std::vector<BYTE> file;
    };
    const Case refused[] = {
        {"negative width", RasterFile(-8, 2, {1, 2})},
        {"negative height", RasterFile(8, -2, {1, 2})},
        {"zero width", RasterFile(0, 2, {})},
        {"zero height", RasterFile(8, 0, {})},
        {"beyond 32-bit sizes", RasterFile(100000, 400000, {0xFF})},
        {"largest head", RasterFile(0x7FFFFFFF, 0x7FFFFFFF, {})},
        {"head cut short", {8, 0, 0, 0, 1, 0}},
        {"empty file", {}},
        // Heads that announce more rows than the file holds.
        {"65536 x 65536 in 18 bytes", RasterFile(65536, 65536, std::vector<BYTE>(10, 0xFF))},
        {"rows cut short", RasterFile(16, 4, {0xAA, 0xBB, 0xCC})},
        {"last row one byte short", RasterFile(16, 2, {1, 2, 3})},
        {"one row, no bytes", RasterFile(1, 1, {})},
    };
    for (const Case& c : refused)
        EXPECT_TRUE(Read(c.file).empty()) << c.name;
    EXPECT_EQ(m_doc->ReadPrintImageData(300, Path("missing.bin")), nullptr);

    // A lying head is refused before memory is taken for its picture: the failing allocation would
    // otherwise be the one used up here.
    winport::FailNextGlobalAlloc();
    EXPECT_TRUE(Read(RasterFile(65536, 65536, std::vector<BYTE>(10, 0xFF))).empty());
    EXPECT_TRUE(Read(RasterFile(8, 1, {0x0F})).empty());
    // Every row there, bytes behind them ignored.
    const std::vector<BYTE> whole = Read(RasterFile(16, 2, {1, 2, 3, 4, 5}));
    ASSERT_EQ(whole.size(), 48u + 2 * 4);
    EXPECT_EQ(std::vector<BYTE>(whole.begin() + 48, whole.end()), (std::vector<BYTE>{1, 2, 0, 0, 3, 4, 0, 0}));

    // No memory for the bitmap.
    winport::FailNextGlobalAlloc();
    EXPECT_TRUE(Read(RasterFile(8, 1, {0x0F})).empty());
    EXPECT_FALSE(Read(RasterFile(8, 1, {0x0F})).empty());
}

} // namespace
