#include "winport.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

std::filesystem::path TempDir() {
    auto d = std::filesystem::temp_directory_path() / ("winport_dib_" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
}

// A 5 x 3 picture with distinct colours, drawn through a DC.
HBITMAP Picture() {
    HBITMAP bm = CreateBitmap(5, 3, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixel(dc, x, y, RGB(x * 50, y * 100, 255 - x * 20));
    SelectObject(dc, old);
    DeleteDC(dc);
    return bm;
}

std::vector<COLORREF> Read(HBITMAP bm, int w, int h) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    std::vector<COLORREF> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return v;
}

// Rows are padded to 32 bits, and counted beyond 32 bits: a 32-bit row of 2^27 pixels (within the picture
// limits) holds 2^32 bits, which a 32-bit count wrapped to none.
TEST(Dib, RowBytesArePaddedAndNeverWrap) {
    const struct {
        LONG width;
        WORD bits;
        unsigned long long bytes;
    } rows[] = {{1, 1, 4},
                {32, 1, 4},
                {33, 1, 8},
                {5, 24, 16},
                {3, 8, 4},
                {7, 4, 4},
                {9, 4, 8},
                {1 << 27, 32, 1ULL << 29},
                {(1 << 27) + 1, 32, (1ULL << 29) + 4},
                {0x7FFFFFFF, 32, 0x1FFFFFFFCULL}};
    for (const auto& r : rows)
        EXPECT_EQ(DibRowBytes(r.width, r.bits), r.bytes) << r.width << " x " << r.bits;
}

TEST(Dib, PackedDibAndBmpFileRoundTrip) {
    HBITMAP bm = Picture();
    const auto original = Read(bm, 5, 3);
    for (WORD bits : {24, 32}) {
        std::vector<BYTE> dib;
        ASSERT_TRUE(PackedDIBFromBitmap(bm, bits, dib));
        BITMAPINFOHEADER h;
        std::memcpy(&h, dib.data(), sizeof(h));
        EXPECT_EQ(h.biWidth, 5);
        EXPECT_EQ(h.biHeight, 3); // bottom-up
        EXPECT_EQ(dib.size(), sizeof(h) + DibRowBytes(5, bits) * 3);
        const auto path = (TempDir() / ("pic" + std::to_string(bits) + ".bmp")).string();
        ASSERT_TRUE(WriteBmpFile(path.c_str(), dib.data(), dib.size()));
        std::vector<BYTE> back;
        ASSERT_TRUE(ReadBmpFile(path.c_str(), back));
        EXPECT_EQ(back, dib);
        HBITMAP again = CreateBitmapFromPackedDIB(back.data(), back.size());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Read(again, 5, 3), original);
        DeleteObject(again);
    }
    DeleteObject(bm);
}

TEST(Dib, HostileBmpFilesAreRejected) {
    HBITMAP bm = Picture();
    std::vector<BYTE> dib, file;
    ASSERT_TRUE(PackedDIBFromBitmap(bm, 24, dib));
    ASSERT_TRUE(BmpFileFromPackedDIB(dib.data(), dib.size(), file));
    DeleteObject(bm);
    struct Case {
        const char* name;
        std::function<void(std::vector<BYTE>&)> spoil;
    } cases[] = {
        {"truncated bits", [](std::vector<BYTE>& f) { f.pop_back(); }},
        {"truncated header", [](std::vector<BYTE>& f) { f.resize(30); }},
        {"bad magic", [](std::vector<BYTE>& f) { f[0] = 'X'; }},
        {"bits offset past end", [](std::vector<BYTE>& f) { f[10] = 0xFF, f[11] = 0xFF; }},
        {"huge width", [](std::vector<BYTE>& f) { f[18 + 3] = 0x7F; }},
        {"bit count 7", [](std::vector<BYTE>& f) { f[14 + 14] = 7; }},
        {"colours beyond the table", [](std::vector<BYTE>& f) { f[14 + 14] = 8; }},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> bad = file, out;
        c.spoil(bad);
        EXPECT_FALSE(PackedDIBFromBmpFile(bad.data(), bad.size(), out)) << c.name;
    }
}

// The one rule of how large a picture may be, in pixels and in bytes: the parser takes a picture at the
// limit and refuses one pixel or one byte past it; a picture whose row size overflows 32 bits (the
// header of a 2^27-pixel row of 32 bits claims rows of 0 bytes when counted in 32 bits) is refused too.
TEST(Dib, PicturesAreTakenUpToTheLimitsAndRefusedPastThem) {
    auto header = [](LONG w, LONG h, WORD bits) {
        std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + (bits <= 8 ? (4u << bits) : 0) +
                                  (size_t)DibRowBytes(w, bits) * (size_t)std::abs(h),
                              0);
        BITMAPINFOHEADER hdr{sizeof hdr, w, h, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
        std::memcpy(dib.data(), &hdr, sizeof hdr);
        return dib;
    };
    PackedDibLayout l{};
    for (const WORD bits : {(WORD)1, (WORD)8}) {
        SCOPED_TRACE(bits);
        {
            const ScopedDibLimits limits(DibLimits{100, 1 << 20});
            for (const LONG h : {10, -10}) {
                const std::vector<BYTE> at = header(10, h, bits);
                EXPECT_TRUE(ParsePackedDIB(at.data(), at.size(), l));
            }
            const std::vector<BYTE> past = header(101, 1, bits);
            EXPECT_FALSE(ParsePackedDIB(past.data(), past.size(), l));
            EXPECT_EQ(CreateBitmapFromPackedDIB(past.data(), past.size()), nullptr);
            std::vector<BYTE> file;
            EXPECT_FALSE(BmpFileFromPackedDIB(past.data(), past.size(), file));
        }
        const std::vector<BYTE> exact = header(30, 7, bits);
        EXPECT_EQ(PackedDibBytes(30, 7, bits, sizeof(BITMAPINFOHEADER) + (4u << bits)), exact.size());
        {
            const ScopedDibLimits limits(DibLimits{1 << 20, exact.size()});
            EXPECT_TRUE(ParsePackedDIB(exact.data(), exact.size(), l));
        }
        const ScopedDibLimits limits(DibLimits{1 << 20, exact.size() - 1});
        EXPECT_FALSE(ParsePackedDIB(exact.data(), exact.size(), l));
    }
    // A bitmap beyond the limits gives no packed picture.
    HBITMAP bm = CreateBitmap(20, 20, 1, 32, nullptr);
    std::vector<BYTE> out;
    {
        const ScopedDibLimits limits(DibLimits{399, 1 << 20});
        EXPECT_FALSE(PackedDIBFromBitmap(bm, 8, out));
    }
    EXPECT_TRUE(PackedDIBFromBitmap(bm, 8, out));
    DeleteObject(bm);

    std::vector<BYTE> wide(sizeof(BITMAPINFOHEADER) + 64, 0);
    BITMAPINFOHEADER hdr{sizeof hdr, 1 << 27, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(wide.data(), &hdr, sizeof hdr);
    EXPECT_FALSE(ParsePackedDIB(wide.data(), wide.size(), l));
    EXPECT_EQ(PackedDibBytes(1 << 27, 1, 32, 40), 40ull + (1ull << 29));
}

TEST(Dib, PalettedDibsDrawThroughStretchDIBits) {
    // A 4 x 2 DIB of 1 bit per pixel, bottom-up: bottom row 1010, top row 0101, colours red and blue.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } info{{sizeof(BITMAPINFOHEADER), 4, 2, 1, 1, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 255, 0}, {255, 0, 0, 0}}};
    const BYTE bits[8] = {0xA0, 0, 0, 0, 0x50, 0, 0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(8, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 8, 4, 0, 0, 4, 2, bits, (BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY),
              2);
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    EXPECT_EQ(GetPixel(dc, 0, 0), red); // top row starts with 0
    EXPECT_EQ(GetPixel(dc, 2, 1), blue);
    EXPECT_EQ(GetPixel(dc, 0, 3), blue); // bottom row starts with 1
    EXPECT_EQ(GetPixel(dc, 7, 3), red);
    ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 2, 0, 0, 0, 2, bits, (BITMAPINFO*)&info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(dc, 1, 0), blue);
    EXPECT_EQ(GetPixel(dc, 1, 1), red);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST(Dib, PngRoundTripAndFile) {
    HBITMAP bm = Picture();
    std::vector<BYTE> png;
    ASSERT_TRUE(EncodeBitmapPng(bm, png));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
    HBITMAP back = DecodeBitmapPng(png.data(), png.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Read(back, 5, 3), Read(bm, 5, 3));
    const auto path = (TempDir() / "pic.png").string();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    ASSERT_TRUE(SaveDCPng(dc, path.c_str()));
    SelectObject(dc, old);
    DeleteDC(dc);
    HBITMAP loaded = LoadBitmapPng(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Read(loaded, 5, 3), Read(bm, 5, 3));
    png.resize(png.size() / 2);
    EXPECT_EQ(DecodeBitmapPng(png.data(), png.size()), nullptr);
    for (HBITMAP h : {bm, back, loaded})
        DeleteObject(h);
    std::filesystem::remove_all(TempDir());
}

TEST(Dib, BitmapResourcesLoadByIdAndName) {
    HBITMAP bm = Picture();
    std::vector<BYTE> dib;
    ASSERT_TRUE(PackedDIBFromBitmap(bm, 24, dib));
    ASSERT_TRUE(RegisterBitmapResource(MAKEINTRESOURCE(130), dib.data(), dib.size()));
    ASSERT_TRUE(RegisterBitmapResource("Handles", dib.data(), dib.size()));
    CBitmap byId, byName, missing;
    EXPECT_TRUE(byId.LoadBitmap(130));
    EXPECT_TRUE(byName.LoadBitmap("HANDLES"));
    EXPECT_FALSE(missing.LoadBitmap(131));
    EXPECT_EQ(Read(byId, 5, 3), Read(bm, 5, 3));
    DeleteObject(bm);
}

} // namespace

namespace {

TEST(Dib, PackedDibsInGlobalMemory) {
    HBITMAP bm = Picture();
    HGLOBAL dib = GlobalDIBFromBitmap(bm, 24);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(GlobalSize(dib), sizeof(BITMAPINFOHEADER) + DibRowBytes(5, 24) * 3);
    HBITMAP back = BitmapFromGlobalDIB(dib);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Read(back, 5, 3), Read(bm, 5, 3));
    const auto path = (TempDir() / "global.bmp").string();
    ASSERT_TRUE(WriteBmpFileFromGlobal(path.c_str(), dib));
    HGLOBAL read = ReadBmpFileToGlobal(path.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(GlobalSize(read), GlobalSize(dib));
    winport::FailNextGlobalAlloc(1);
    EXPECT_EQ(GlobalDIBFromBitmap(bm, 24), nullptr);
    EXPECT_EQ(GlobalFree(dib), nullptr);
    EXPECT_EQ(GlobalFree(read), nullptr);
    for (HBITMAP h : {bm, back})
        DeleteObject(h);
    std::filesystem::remove_all(TempDir());
}

} // namespace

namespace {

// A 7 x 5 picture of eight colours, as indexes by stored row (bottom row first): runs, a stretch of
// index 0 that run-length rows skip with a move, alternating indexes and a top row ended early.
constexpr int kFormW = 7, kFormH = 5;
const BYTE kFormIndex[kFormH][kFormW] = {
    {1, 1, 1, 1, 2, 3, 4}, {0, 0, 0, 0, 0, 5, 5}, {6, 7, 6, 7, 6, 7, 6}, {3, 3, 3, 3, 3, 3, 3}, {2, 0, 0, 0, 0, 0, 0},
};
// Black, red, green, blue, yellow, cyan, magenta, white: every form below stores them exactly.
const BYTE kFormRgb[8][3] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                             {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};

void Put32(std::vector<BYTE>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back((BYTE)(x >> (8 * i)));
}
void Put16(std::vector<BYTE>& v, uint16_t x) {
    v.push_back((BYTE)x), v.push_back((BYTE)(x >> 8));
}

// A .bmp file: the header (size, bit count, compression, masks for a header of 52 bytes or more), the
// table or the masks behind it, and the rows.
std::vector<BYTE> BmpFile(DWORD headerSize, WORD bits, DWORD compression, const std::vector<uint32_t>& masks,
                          const std::vector<BYTE>& table, const std::vector<BYTE>& rows) {
    std::vector<BYTE> head;
    Put32(head, headerSize), Put32(head, kFormW), Put32(head, kFormH), Put16(head, 1), Put16(head, bits);
    Put32(head, compression), Put32(head, (DWORD)rows.size()), Put32(head, 2835), Put32(head, 2835);
    Put32(head, bits <= 8 ? (DWORD)table.size() / 4 : 0), Put32(head, 0);
    if (headerSize >= 52)
        for (uint32_t m : masks)
            Put32(head, m);
    head.resize(headerSize, 0);
    std::vector<BYTE> file;
    const DWORD offBits = (DWORD)(14 + head.size() + table.size());
    Put16(file, 0x4D42), Put32(file, (DWORD)(offBits + rows.size())), Put32(file, 0), Put32(file, offBits);
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

// Uncompressed rows: each pixel's colour index or colour through pixel(), rows padded to 32 bits.
template <typename Pixel> std::vector<BYTE> PlainRows(WORD bits, Pixel pixel) {
    std::vector<BYTE> rows;
    for (int y = 0; y < kFormH; ++y) {
        std::vector<BYTE> row(DibRowBytes(kFormW, bits), 0);
        for (int x = 0; x < kFormW; ++x)
            pixel(row.data(), x, kFormIndex[y][x]);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    return rows;
}

std::vector<BYTE> QuadTable() {
    std::vector<BYTE> t;
    for (const auto& c : kFormRgb)
        t.insert(t.end(), {c[2], c[1], c[0], 0});
    return t;
}

// A colour packed under masks of 8 bits (32-bit pixels) or 5-6-5 (16-bit).
uint32_t Packed32(BYTE i, int rShift, int gShift, int bShift) {
    return (uint32_t)kFormRgb[i][0] << rShift | (uint32_t)kFormRgb[i][1] << gShift | (uint32_t)kFormRgb[i][2] << bShift;
}
uint16_t Packed565(BYTE i) {
    return (uint16_t)((kFormRgb[i][0] >> 3) << 11 | (kFormRgb[i][1] >> 2) << 5 | kFormRgb[i][2] >> 3);
}

// The picture's run-length rows, 8 and 4 bits: a run, three indexes as they stand and the row's end; a
// move over the index-0 stretch and a run; alternating indexes; one run; one index and the end.
const std::vector<BYTE> kRle8 = {4, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 5, 0, 2, 5, 0, 0, 0, 7, 6, 7, 6,
                                 7, 6, 7, 6, 0, 0, 0, 7, 3, 0, 0, 1, 2, 0, 1};
const std::vector<BYTE> kRle4 = {4, 0x11, 0, 3, 0x23, 0x40, 0, 0, 0, 2, 5, 0, 2, 0x55, 0, 0,
                                 7, 0x67, 0, 0, 7, 0x33, 0, 0, 1, 0x20, 0, 1};

std::vector<COLORREF> Expected() {
    std::vector<COLORREF> v;
    for (int y = kFormH - 1; y >= 0; --y)
        for (int x = 0; x < kFormW; ++x) {
            const BYTE* c = kFormRgb[kFormIndex[y][x]];
            v.push_back(RGB(c[0], c[1], c[2]));
        }
    return v;
}

std::vector<BYTE> PlainDib(const std::vector<BYTE>& file) {
    std::vector<BYTE> dib;
    EXPECT_TRUE(PackedDIBFromBmpFile(file.data(), file.size(), dib));
    return dib;
}

} // namespace

// Every header form and row coding that picture programs write decodes to the same pixels as the
// picture stored plainly, through the bitmap conversion and through StretchDIBits.
TEST(Dib, BmpHeaderFormsAndRunLengthRowsDecodeAlike) {
    const auto index8 = [](BYTE* row, int x, BYTE i) { row[x] = i; };
    const auto index4 = [](BYTE* row, int x, BYTE i) { row[x / 2] |= x % 2 ? i : (BYTE)(i << 4); };
    const auto rgb24 = [](BYTE* row, int x, BYTE i) {
        row[3 * x] = kFormRgb[i][2], row[3 * x + 1] = kFormRgb[i][1], row[3 * x + 2] = kFormRgb[i][0];
    };
    auto bits32 = [](int r, int g, int b) {
        return [=](BYTE* row, int x, BYTE i) {
            const uint32_t v = Packed32(i, r, g, b) | 0xFFu << (r == 24 ? 0 : 24); // alpha in the spare byte
            std::memcpy(row + 4 * x, &v, 4);
        };
    };
    const auto bits565 = [](BYTE* row, int x, BYTE i) {
        const uint16_t v = Packed565(i);
        std::memcpy(row + 2 * x, &v, 2);
    };
    std::vector<BYTE> masksBehind, masks565Behind;
    Put32(masksBehind, 0xFF0000), Put32(masksBehind, 0xFF00), Put32(masksBehind, 0xFF);
    Put32(masks565Behind, 0xF800), Put32(masks565Behind, 0x7E0), Put32(masks565Behind, 0x1F);
    // OS/2: 12-byte header and a table of 256 3-byte entries.
    std::vector<BYTE> core;
    Put16(core, 0x4D42), Put32(core, 0), Put32(core, 0), Put32(core, 14 + 12 + 256 * 3);
    Put32(core, 12), Put16(core, kFormW), Put16(core, kFormH), Put16(core, 1), Put16(core, 8);
    for (const auto& c : kFormRgb)
        core.insert(core.end(), {c[2], c[1], c[0]});
    core.resize(14 + 12 + 256 * 3, 0);
    const std::vector<BYTE> plain8 = BmpFile(40, 8, BI_RGB, {}, QuadTable(), PlainRows(8, index8));
    const std::vector<BYTE> plain4 = BmpFile(40, 4, BI_RGB, {}, QuadTable(), PlainRows(4, index4));
    {
        const std::vector<BYTE> rows = PlainRows(8, index8);
        core.insert(core.end(), rows.begin(), rows.end());
    }
    std::vector<BYTE> core24;
    Put16(core24, 0x4D42), Put32(core24, 0), Put32(core24, 0), Put32(core24, 14 + 12);
    Put32(core24, 12), Put16(core24, kFormW), Put16(core24, kFormH), Put16(core24, 1), Put16(core24, 24);
    {
        const std::vector<BYTE> rows = PlainRows(24, rgb24);
        core24.insert(core24.end(), rows.begin(), rows.end());
    }

    const struct Form {
        const char* name;
        std::vector<BYTE> file;
        const std::vector<BYTE>* twin; // the plain file whose packed DIB it must equal, or none
    } forms[] = {
        {"8 bits, 40-byte header", plain8, nullptr},
        {"4 bits, 40-byte header", plain4, nullptr},
        {"24 bits, 40-byte header", BmpFile(40, 24, BI_RGB, {}, {}, PlainRows(24, rgb24)), nullptr},
        {"32 bits, masks behind a 40-byte header", BmpFile(40, 32, BI_BITFIELDS, {}, masksBehind, PlainRows(32, bits32(16, 8, 0))), nullptr},
        {"16 bits 5-6-5, masks behind a 40-byte header", BmpFile(40, 16, BI_BITFIELDS, {}, masks565Behind, PlainRows(16, bits565)), nullptr},
        {"32 bits, 108-byte header with masks", BmpFile(108, 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, PlainRows(32, bits32(16, 8, 0))), nullptr},
        {"32 bits, 124-byte header, masks in another order", BmpFile(124, 32, BI_BITFIELDS, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {}, PlainRows(32, bits32(24, 16, 8))), nullptr},
        {"16 bits 5-6-5, 124-byte header", BmpFile(124, 16, BI_BITFIELDS, {0xF800, 0x7E0, 0x1F, 0}, {}, PlainRows(16, bits565)), nullptr},
        {"8 bits, run-length rows", BmpFile(40, 8, BI_RLE8, {}, QuadTable(), kRle8), &plain8},
        {"4 bits, run-length rows", BmpFile(40, 4, BI_RLE4, {}, QuadTable(), kRle4), &plain4},
        {"8 bits, OS/2 header", core, nullptr},
        {"24 bits, OS/2 header", core24, nullptr},
    };
    const std::vector<COLORREF> want = Expected();
    for (const Form& f : forms) {
        std::vector<BYTE> dib;
        ASSERT_TRUE(PackedDIBFromBmpFile(f.file.data(), f.file.size(), dib)) << f.name;
        if (f.twin) {
            EXPECT_EQ(dib, PlainDib(*f.twin)) << f.name;
        }
        HBITMAP bm = CreateBitmapFromPackedDIB(dib.data(), dib.size());
        ASSERT_NE(bm, nullptr) << f.name;
        EXPECT_EQ(Read(bm, kFormW, kFormH), want) << f.name;
        DeleteObject(bm);

        PackedDibLayout l;
        ASSERT_TRUE(ParsePackedDIB(dib.data(), dib.size(), l)) << f.name;
        // The row reader, with no surface, reads the same colours.
        const DibRowReader rows(l);
        std::vector<COLORREF> read;
        std::vector<DWORD> row((size_t)kFormW);
        for (int y = 0; y < kFormH; ++y) {
            rows.Row(y, row.data());
            for (DWORD c : row)
                read.push_back(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
        EXPECT_EQ(read, want) << f.name << " read by rows";
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP canvas = CreateBitmap(kFormW, kFormH, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, canvas);
        EXPECT_EQ(StretchDIBits(dc, 0, 0, kFormW, kFormH, 0, 0, kFormW, kFormH, l.bits,
                                reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY),
                  kFormH)
            << f.name;
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_EQ(Read(canvas, kFormW, kFormH), want) << f.name << " drawn";
        DeleteObject(canvas);
    }
}

// Run-length rows that would write past a row or above the picture, or that end early, make the file
// unreadable; nothing is written outside the picture (the sanitizers watch the decoder).
TEST(Dib, HostileRunLengthRowsAreRefused) {
    const struct Case {
        const char* name;
        DWORD compression;
        WORD bits;
        std::vector<BYTE> rows;
    } cases[] = {
        {"run past the row", BI_RLE8, 8, {8, 1, 0, 1}},
        {"run after a move to the row's end", BI_RLE8, 8, {0, 2, 7, 0, 1, 1, 0, 1}},
        {"indexes past the row", BI_RLE8, 8, {4, 1, 0, 4, 1, 2, 3, 4, 0, 1}},
        {"indexes beyond the data", BI_RLE8, 8, {0, 6, 1, 2}},
        {"move right beyond the row", BI_RLE8, 8, {0, 2, 9, 0, 0, 1}},
        {"move above the picture", BI_RLE8, 8, {0, 2, 0, 6, 0, 1}},
        {"move cut short", BI_RLE8, 8, {0, 2, 1}},
        {"run above the picture", BI_RLE8, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1}},
        {"255 rows up and a run", BI_RLE8, 8, {0, 2, 0, 255, 1, 1, 0, 1}},
        {"data ends in the picture", BI_RLE8, 8, {7, 1, 0, 0, 7, 2}},
        {"4-bit run past the row", BI_RLE4, 4, {8, 0x11, 0, 1}},
        {"4-bit indexes past the row", BI_RLE4, 4, {0, 8, 0x12, 0x34, 0x56, 0x78, 0, 1}},
        {"4-bit indexes beyond the data", BI_RLE4, 4, {0, 5, 0x12}},
        {"run-length rows at 24 bits", BI_RLE8, 24, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> file = BmpFile(40, c.bits, c.compression, {}, c.bits <= 8 ? QuadTable() : std::vector<BYTE>{}, c.rows);
        std::vector<BYTE> dib;
        EXPECT_FALSE(PackedDIBFromBmpFile(file.data(), file.size(), dib)) << c.name;
    }
    // Every cut of a good file before its end-of-picture escape is refused too.
    const std::vector<BYTE> good = BmpFile(40, 8, BI_RLE8, {}, QuadTable(), kRle8);
    for (size_t cut = 1; cut <= kRle8.size() - 2; ++cut) {
        std::vector<BYTE> file(good.begin(), good.end() - (long)cut), dib;
        EXPECT_FALSE(PackedDIBFromBmpFile(file.data(), file.size(), dib)) << "cut " << cut;
    }
}

// The row reader reads every 16-bit value (5-5-5, and 5-6-5 masks) and 32-bit values under masks of other
// widths as the drawing layer's surface does, top-down rows as well as bottom-up ones; a channel of up to
// 32 bits is scaled to 0..255 without wrapping.
TEST(Dib, RowReaderReadsEveryValueAsTheSurfaceDoes) {
    constexpr int w = 256, h = 256;
    struct Case {
        const char* name;
        WORD bits;
        DWORD compression;
        DWORD masks[3];
        bool topDown;
    } cases[] = {
        {"16 bits 5-5-5", 16, BI_RGB, {}, false},
        {"16 bits 5-6-5 masks", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, true},
        {"16 bits 4-4-4 masks", 16, BI_BITFIELDS, {0x0F00, 0x00F0, 0x000F}, false},
        {"32 bits 10-10-10 masks", 32, BI_BITFIELDS, {0x3FF00000, 0x000FFC00, 0x000003FF}, false},
        {"32 bits one 32-bit channel", 32, BI_BITFIELDS, {0xFFFFFFFF, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const size_t rowBytes = DibRowBytes(w, c.bits);
        const size_t masks = c.compression == BI_BITFIELDS ? 12 : 0;
        std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + masks + rowBytes * h, 0);
        BITMAPINFOHEADER hdr{sizeof hdr, w, c.topDown ? -h : h, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
        std::memcpy(dib.data(), &hdr, sizeof hdr);
        std::memcpy(dib.data() + sizeof hdr, c.masks, masks);
        BYTE* bits = dib.data() + sizeof hdr + masks;
        uint32_t seed = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // 16 bits: every value once; 32 bits: spread values, the ends among them.
                seed = seed * 1103515245u + 12345u;
                const uint32_t v = c.bits == 16      ? (uint32_t)(y * w + x)
                                   : y == 0 && x < 2 ? (x ? ~0u : 0u)
                                                     : seed;
                std::memcpy(bits + (size_t)y * rowBytes + (size_t)x * (c.bits / 8), &v, c.bits / 8);
            }
        PackedDibLayout l;
        ASSERT_TRUE(ParsePackedDIB(dib.data(), dib.size(), l)) << c.name;
        HBITMAP bm = CreateBitmapFromPackedDIB(dib.data(), dib.size());
        ASSERT_NE(bm, nullptr) << c.name;
        const std::vector<COLORREF> surface = Read(bm, w, h);
        DeleteObject(bm);
        const DibRowReader rows(l);
        ASSERT_EQ(rows.Width(), w);
        ASSERT_EQ(rows.Height(), h);
        std::vector<DWORD> row((size_t)w);
        int differ = 0;
        for (int y = 0; y < h; ++y) {
            rows.Row(y, row.data());
            for (int x = 0; x < w; ++x) {
                const DWORD v = row[(size_t)x];
                differ += RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) != surface[(size_t)y * w + x];
            }
        }
        EXPECT_EQ(differ, 0) << c.name;
        if (c.masks[0] == 0xFFFFFFFF) {
            // The stored first row is the top one for a top-down picture: 0, then all ones.
            rows.Row(0, row.data());
            EXPECT_EQ(row[0], 0u);
            EXPECT_EQ(row[1], 0xFF0000u);
        }
        if (c.bits == 16 && c.compression == BI_RGB) {
            rows.Row(h - 1, row.data()); // the stored first row: values 0..255
            EXPECT_EQ(row[0x1F], 0x0000FFu);
            EXPECT_EQ(row[0x10], 0x000084u); // 16 of 31: (16 * 255 + 15) / 31
        }
    }
}
