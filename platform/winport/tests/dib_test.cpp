#include "winport.h"

#include <gtest/gtest.h>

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
        {"truncated bits", [](std::vector<BYTE>& f) { f.resize(f.size() - 1); }},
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
