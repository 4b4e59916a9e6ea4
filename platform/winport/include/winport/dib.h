// Device-independent bitmaps: the .bmp records, packed DIBs (header, colour table and bits in one
// block), conversion between DIBs and bitmaps, and drawing a DIB into a DC. Every reader checks the
// header and sizes against the bytes it was given before it touches a pixel.
#pragma once

#include "winport/gdiobj.h"

#include <vector>

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
    WORD bfType;      // "BM" = 0x4D42, offset 0
    DWORD bfSize;     // file size in bytes, offset 2
    WORD bfReserved1; // offset 6
    WORD bfReserved2; // offset 8
    DWORD bfOffBits;  // offset of the pixel bits from the start of the file, offset 10
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14 && offsetof(BITMAPFILEHEADER, bfOffBits) == 10);

struct BITMAPINFOHEADER {
    DWORD biSize;         // 40, offset 0
    LONG biWidth;         // pixels, offset 4
    LONG biHeight;        // pixels; negative for top-down rows, offset 8
    WORD biPlanes;        // 1, offset 12
    WORD biBitCount;      // 1, 4, 8, 16, 24 or 32, offset 14
    DWORD biCompression;  // BI_RGB or BI_BITFIELDS, offset 16
    DWORD biSizeImage;    // bytes of the bits, may be 0 for BI_RGB, offset 20
    LONG biXPelsPerMeter; // offset 24
    LONG biYPelsPerMeter; // offset 28
    DWORD biClrUsed;      // colour table entries, 0 = all for the bit count, offset 32
    DWORD biClrImportant; // offset 36
};
static_assert(sizeof(BITMAPINFOHEADER) == 40 && offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct RGBQUAD {
    BYTE rgbBlue;     // offset 0
    BYTE rgbGreen;    // offset 1
    BYTE rgbRed;      // offset 2
    BYTE rgbReserved; // offset 3
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader; // offset 0
    RGBQUAD bmiColors[1];       // colour table (or three masks for BI_BITFIELDS), offset 40
};
static_assert(sizeof(BITMAPINFO) == 44 && offsetof(BITMAPINFO, bmiColors) == 40);
typedef BITMAPINFO* LPBITMAPINFO;

// Bytes of one row of a DIB: rows are padded to 32 bits. Counted in 64 bits: a row of 2^32 bits or more
// (a 32-bit row of 2^27 pixels) may lie within the picture limits.
inline size_t DibRowBytes(LONG width, WORD bitCount) {
    return (size_t)(((unsigned long long)(DWORD)width * bitCount + 31) / 32 * 4);
}

// Where the parts of a packed DIB lie, after checking them against its size; false for a block that is
// not a readable DIB (unknown header, bit count or compression, sizes beyond the block).
struct PackedDibLayout {
    const BITMAPINFOHEADER* header;
    const RGBQUAD* colors;
    DWORD colorCount;
    const BYTE* bits;
    DWORD rowBytes;
    LONG width;
    LONG height; // positive
    bool topDown;
};
WINPORT_API bool ParsePackedDIB(const void* dib, size_t bytes, PackedDibLayout& out);

// The pixels of a parsed packed DIB as colours, a row at a time, for every form the parser takes: 1, 4 and
// 8 bits through the colour table (an index beyond it reads black), 16 bits (5-5-5, or the three masks of
// BI_BITFIELDS), 24 bits, 32 bits (the low three bytes, or the masks). Only the picture's own bytes are
// read and no drawing surface is made, so that every picture within the limits (diblimits.h) is read at
// the cost of one row. The colours are 0x00RRGGBB (red in bits 16 to 23, as the layer's surfaces hold
// them); a channel of a mask is scaled to 0..255 from its own width. The layout's block must stay readable
// while the reader is used.
class WINPORT_API DibRowReader {
public:
    explicit DibRowReader(const PackedDibLayout& layout);
    int Width() const { return m_l.width; }
    int Height() const { return m_l.height; }
    // Row y counted from the top row: Width() colours into out.
    void Row(int y, DWORD* out) const;

private:
    PackedDibLayout m_l;
    DWORD m_table[256] = {};      // 1 to 8 bits: the colour of each index
    DWORD m_masks[3] = {0, 0, 0}; // 16 and 32 bits: red, green, blue
    std::vector<DWORD> m_wide;    // 16 bits: the colour of each value
};

WINPORT_API int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan,
                                  UINT scans, const void* bits, const BITMAPINFO* info, UINT usage);
WINPORT_API int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                              const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Reads rows of a bitmap as a DIB of info's format (bits null: fills in the header only).
WINPORT_API int GetDIBits(HDC dc, HBITMAP bm, UINT startScan, UINT scans, LPVOID bits, LPBITMAPINFO info,
                          UINT usage);
WINPORT_API int SetDIBits(HDC dc, HBITMAP bm, UINT startScan, UINT scans, const void* bits,
                          const BITMAPINFO* info, UINT usage);
WINPORT_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                   const BITMAPINFO* info, UINT usage);

// Packed DIBs as byte blocks.
WINPORT_API HBITMAP CreateBitmapFromPackedDIB(const void* dib, size_t bytes);
// The bitmap as a packed DIB of 1, 8, 24 or 32 bits per pixel (8: grey levels), bottom-up.
WINPORT_API bool PackedDIBFromBitmap(HBITMAP bm, WORD bitCount, std::vector<BYTE>& out);
// A .bmp file's bytes to a packed DIB and back.
WINPORT_API bool PackedDIBFromBmpFile(const void* file, size_t bytes, std::vector<BYTE>& dib);
WINPORT_API bool BmpFileFromPackedDIB(const void* dib, size_t bytes, std::vector<BYTE>& file);
// Paths are Windows paths (or native ones).
WINPORT_API bool ReadBmpFile(LPCTSTR path, std::vector<BYTE>& dib);
WINPORT_API bool WriteBmpFile(LPCTSTR path, const void* dib, size_t bytes);

// Packed DIBs in moveable global memory, as the picture code passes them around: the caller owns the
// block and frees it with GlobalFree. Null on failure (a bad bitmap or file, or no memory).
WINPORT_API HGLOBAL GlobalDIBFromBitmap(HBITMAP bm, WORD bitCount);
WINPORT_API HBITMAP BitmapFromGlobalDIB(HGLOBAL dib);
WINPORT_API HGLOBAL ReadBmpFileToGlobal(LPCTSTR path);
WINPORT_API BOOL WriteBmpFileFromGlobal(LPCTSTR path, HGLOBAL dib);
