// Device-independent bitmaps: decoding rows of 1, 4, 8, 16, 24 and 32 bits per pixel through their
// colour table or bit masks, encoding bitmaps back into DIBs, .bmp files, and drawing DIBs into DCs.
//
// Rows are padded to 32 bits and stored bottom-up unless the height is negative. Blocks that come
// from files are checked whole (ParsePackedDIB) before any pixel is read; the Win32 calls that take a
// header and bits apart trust their caller for the length of the bits, as Windows does.
//
// The masks of BI_BITFIELDS lie in the header when it is long enough to hold them (52 bytes or more),
// else right behind it. Bitmap files in the OS/2 form (12-byte header, 3-byte colour entries) and with
// run-length rows are turned into plain packed DIBs as they are read, so the rest of the layer only ever
// sees uncompressed rows. Run-length rows: pairs (count, index) repeat an index, for 4 bits the two
// nibbles in turn; count 0 is an escape: 0 ends the row, 1 the picture, 2 moves right and up by the next
// two bytes, 3 or more copies that many indexes (padded to 16 bits). Pixels no run reaches stay index 0.
//
// How large a picture may be is decided here once (diblimits.h) and every header is held to it, so that a
// picture the picture code makes is one this parser takes, and one it would not take is never made: at
// most GetDibLimits().pixels pixels and .bytes bytes of header, table and rows, sizes counted in 64 bits.
#include "gdi_internal.h"

#include "winport/dib.h"
#include "winport/diblimits.h"
#include "winport/globalmem.h"
#include "winport/openfile.h"
#include "winport/paths.h"
#include "winport/savefile.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <limits>
#include <unistd.h>

using namespace winport_gdi;

namespace {

// The 12-byte header of OS/2 bitmap files; its colour table holds RGBTRIPLE entries, one for each of the
// 1 << bcBitCount colours of a picture of 8 bits or fewer.
#pragma pack(push, 1)
struct BITMAPCOREHEADER {
    DWORD bcSize;    // 12, offset 0
    WORD bcWidth;    // pixels, offset 4
    WORD bcHeight;   // pixels, rows bottom-up, offset 6
    WORD bcPlanes;   // 1, offset 8
    WORD bcBitCount; // 1, 4, 8 or 24, offset 10
};
struct RGBTRIPLE {
    BYTE rgbtBlue;  // offset 0
    BYTE rgbtGreen; // offset 1
    BYTE rgbtRed;   // offset 2
};
#pragma pack(pop)
static_assert(sizeof(BITMAPCOREHEADER) == 12 && offsetof(BITMAPCOREHEADER, bcBitCount) == 10);
static_assert(sizeof(RGBTRIPLE) == 3);

// Headers of 52 bytes or more (the 108-byte and 124-byte forms among them) hold the red, green and blue
// masks of BI_BITFIELDS at this offset; behind a 40-byte header the three masks follow it.
constexpr DWORD kHeaderMasksOffset = 40;
constexpr DWORD kHeaderWithMasks = 52;

// The largest picture's bytes: what a stored picture's 32-bit size field states.
constexpr unsigned long long kMaxDibBytes = 0x7FFFFFFFull;
// The largest side: LONG.
constexpr long long kMaxDibSide = 0x7FFFFFFFll;
// Limits taken when the machine does not tell its memory.
constexpr DibLimits kFallbackDibLimits{1ull << 28, 1ull << 30};

std::atomic<unsigned long long> g_dibPixels{0}, g_dibBytes{0}; // 0: the machine's

// A .bmp file is read whole; run-length rows take at most twice the bytes of the plain rows they decode to
// (a run of one index is two bytes), so a file of the largest picture fits in this.
unsigned long long MaxBmpFileBytes() {
    return 2 * GetDibLimits().bytes + sizeof(BITMAPFILEHEADER);
}

// A value to 0..255 over 0..max (0 for a max of 0); 64 bits, so that masks of up to 32 bits never wrap.
uint32_t Scale(DWORD v, DWORD max) {
    return max ? (uint32_t)(((unsigned long long)v * 255 + max / 2) / max) : 0;
}

// One channel of a BI_BITFIELDS mask: its bits moved down to bit 0 and scaled to 0..255.
struct MaskChannel {
    DWORD mask = 0, max = 0;
    int shift = 0;
    MaskChannel() = default;
    explicit MaskChannel(DWORD m) : mask(m) {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        max = m >> shift;
    }
    uint32_t Of(DWORD v) const { return mask ? Scale((v & mask) >> shift, max) : 0; }
};

// The masks of a 16-bit picture without BI_BITFIELDS: 5 bits each, red highest.
constexpr DWORD kMasks555[3] = {0x7C00, 0x03E0, 0x001F};

struct DibView {
    const BITMAPINFOHEADER* h = nullptr;
    const RGBQUAD* colors = nullptr;
    DWORD colorCount = 0;
    const BYTE* bits = nullptr;
    DWORD rowBytes = 0;
    LONG width = 0, height = 0;
    bool topDown = false;
    DWORD masks[3] = {0, 0, 0};
    const WORD* palIndices = nullptr; // DIB_PAL_COLORS
    std::vector<PALETTEENTRY> pal;

    // Colour of pixel (x, y), y counted from the top of the picture.
    uint32_t Pixel(int x, int y) const {
        const int row = topDown ? y : height - 1 - y;
        const BYTE* p = bits + (size_t)row * rowBytes;
        DWORD index = 0;
        switch (h->biBitCount) {
        case 1:
            index = (p[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case 4:
            index = (x & 1) ? p[x >> 1] & 15 : p[x >> 1] >> 4;
            break;
        case 8:
            index = p[x];
            break;
        case 16: {
            const DWORD v = p[2 * x] | (p[2 * x + 1] << 8);
            if (h->biCompression == BI_BITFIELDS)
                return Masked(v);
            return Channel(v, kMasks555[0]) << 16 | Channel(v, kMasks555[1]) << 8 | Channel(v, kMasks555[2]);
        }
        case 24:
            return (uint32_t)p[3 * x + 2] << 16 | (uint32_t)p[3 * x + 1] << 8 | p[3 * x];
        case 32: {
            const DWORD v =
                p[4 * x] | (p[4 * x + 1] << 8) | (p[4 * x + 2] << 16) | ((DWORD)p[4 * x + 3] << 24);
            return h->biCompression == BI_BITFIELDS ? Masked(v) : (v & 0xFFFFFF);
        }
        }
        if (palIndices) {
            if (pal.empty())
                return 0;
            const PALETTEENTRY& e = pal[palIndices[index] % pal.size()];
            return (uint32_t)e.peRed << 16 | (uint32_t)e.peGreen << 8 | e.peBlue;
        }
        if (index >= colorCount)
            return 0;
        const RGBQUAD& q = colors[index];
        return (uint32_t)q.rgbRed << 16 | (uint32_t)q.rgbGreen << 8 | q.rgbBlue;
    }

    static uint32_t Channel(DWORD v, DWORD mask) { return MaskChannel(mask).Of(v); }
    uint32_t Masked(DWORD v) const {
        return Channel(v, masks[0]) << 16 | Channel(v, masks[1]) << 8 | Channel(v, masks[2]);
    }
};

size_t TableBytes(const BITMAPINFOHEADER& h);

// A header of a form the layer reads, whatever its size.
bool ValidForm(const BITMAPINFOHEADER& h) {
    const WORD bc = h.biBitCount;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return false;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
        return false;
    return h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && (bc == 16 || bc == 32));
}

bool ValidHeader(const BITMAPINFOHEADER& h) {
    return ValidForm(h) &&
           DibWithinLimits(h.biWidth, h.biHeight, h.biBitCount, (unsigned long long)h.biSize + TableBytes(h));
}

DWORD ColorCount(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8)
        return 0;
    const DWORD all = 1u << h.biBitCount;
    return h.biClrUsed && h.biClrUsed < all ? h.biClrUsed : all;
}

bool MasksInHeader(const BITMAPINFOHEADER& h) {
    return h.biSize >= kHeaderWithMasks;
}

// Bytes between the header and the bits: the colour table, or the masks behind a short header.
size_t TableBytes(const BITMAPINFOHEADER& h) {
    if (h.biCompression == BI_BITFIELDS)
        return MasksInHeader(h) ? 0 : 3 * sizeof(DWORD);
    return (size_t)ColorCount(h) * sizeof(RGBQUAD);
}

// A view of a header and bits given apart (no length known for the bits).
bool MakeView(const BITMAPINFO* info, const void* bits, UINT usage, DcObj* dc, DibView& v) {
    if (!info || !bits || !ValidHeader(info->bmiHeader))
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    v.h = &h;
    v.width = h.biWidth;
    v.height = std::abs(h.biHeight);
    v.topDown = h.biHeight < 0;
    v.rowBytes = (DWORD)DibRowSize(h.biWidth, h.biBitCount);
    v.bits = static_cast<const BYTE*>(bits);
    const BYTE* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS)
        std::memcpy(v.masks, MasksInHeader(h) ? reinterpret_cast<const BYTE*>(info) + kHeaderMasksOffset : table,
                    sizeof(v.masks));
    v.colorCount = ColorCount(h);
    if (usage == DIB_PAL_COLORS && v.colorCount) {
        v.palIndices = reinterpret_cast<const WORD*>(table);
        PALETTEENTRY e[256];
        const UINT n = dc ? GetPaletteEntries((HPALETTE)dc->st.paletteH, 0, 256, e) : 0;
        v.pal.assign(e, e + n);
    } else
        v.colors = reinterpret_cast<const RGBQUAD*>(table);
    return true;
}

std::shared_ptr<Surface> ToSurface(const DibView& v) {
    auto s = NewSurface(v.width, v.height, 32);
    if (!s)
        return nullptr;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            s->px[(size_t)y * v.width + x] = v.Pixel(x, y);
    return s;
}

int Luma(uint32_t p) {
    return (int)((((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11 + 50) / 100);
}

// Writes surface rows into DIB rows of the header's format; colour tables are greys for 8 bits and
// black and white for 1 bit.
void EncodeRow(const Surface& s, int y, WORD bitCount, BYTE* out) {
    const uint32_t* row = &s.px[(size_t)y * s.width];
    for (int x = 0; x < s.width; ++x) {
        const uint32_t p = row[x];
        switch (bitCount) {
        case 1:
            if (Luma(p) >= 128)
                out[x >> 3] |= (BYTE)(0x80 >> (x & 7));
            break;
        case 8:
            out[x] = (BYTE)Luma(p);
            break;
        case 24:
            out[3 * x] = (BYTE)p, out[3 * x + 1] = (BYTE)(p >> 8), out[3 * x + 2] = (BYTE)(p >> 16);
            break;
        case 32:
            out[4 * x] = (BYTE)p, out[4 * x + 1] = (BYTE)(p >> 8), out[4 * x + 2] = (BYTE)(p >> 16),
                    out[4 * x + 3] = 0;
            break;
        }
    }
}

void WriteTable(WORD bitCount, RGBQUAD* table) {
    if (bitCount == 1) {
        table[0] = RGBQUAD{0, 0, 0, 0};
        table[1] = RGBQUAD{255, 255, 255, 0};
    } else if (bitCount == 8) {
        for (int i = 0; i < 256; ++i)
            table[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    }
}

} // namespace

DibLimits MachineDibLimits() {
    static const DibLimits machine = [] {
        const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || page <= 0)
            return kFallbackDibLimits;
        const unsigned long long budget = (unsigned long long)pages * (unsigned long long)page / 4;
        return DibLimits{std::clamp<unsigned long long>(budget / DIB_WORK_BYTES_PER_PIXEL, 1, kMaxDibSide),
                         std::clamp<unsigned long long>(budget, 1, kMaxDibBytes)};
    }();
    return machine;
}

DibLimits GetDibLimits() {
    const DibLimits machine = MachineDibLimits();
    const unsigned long long pixels = g_dibPixels.load(), bytes = g_dibBytes.load();
    return DibLimits{pixels ? pixels : machine.pixels, bytes ? bytes : machine.bytes};
}

void SetDibLimits(const DibLimits& limits) {
    const DibLimits machine = MachineDibLimits();
    g_dibPixels = std::clamp<unsigned long long>(limits.pixels, 1, machine.pixels);
    g_dibBytes = std::clamp<unsigned long long>(limits.bytes, 1, machine.bytes);
}

unsigned long long PackedDibBytes(long long width, long long height, int bitCount,
                                  unsigned long long headBytes) {
    height = height < 0 ? -height : height;
    if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide || bitCount < 1 ||
        bitCount > 32)
        return 0;
    const unsigned long long rowBytes = ((unsigned long long)width * (unsigned)bitCount + 31) / 32 * 4;
    const unsigned long long most = std::numeric_limits<unsigned long long>::max();
    if (rowBytes > (most - headBytes) / (unsigned long long)height)
        return most;
    return headBytes + rowBytes * (unsigned long long)height;
}

bool DibWithinLimits(long long width, long long height, int bitCount, unsigned long long headBytes) {
    const unsigned long long bytes = PackedDibBytes(width, height, bitCount, headBytes);
    const DibLimits limits = GetDibLimits();
    return bytes && bytes <= limits.bytes &&
           (unsigned long long)width * (unsigned long long)std::abs(height) <= limits.pixels;
}

bool ParsePackedDIB(const void* dib, size_t bytes, PackedDibLayout& out) {
    if (!dib || bytes < sizeof(BITMAPINFOHEADER))
        return false;
    const BYTE* p = static_cast<const BYTE*>(dib);
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(p);
    if (!ValidHeader(*h) || h->biSize > bytes)
        return false;
    const DWORD colors = ColorCount(*h);
    const size_t tableBytes = TableBytes(*h);
    const DWORD rowBytes = (DWORD)DibRowSize(h->biWidth, h->biBitCount);
    const unsigned long long need = (unsigned long long)h->biSize + tableBytes +
                                    (unsigned long long)rowBytes * std::abs((long long)h->biHeight);
    if (need > bytes)
        return false;
    out.header = h;
    out.colors = reinterpret_cast<const RGBQUAD*>(p + h->biSize);
    out.colorCount = colors;
    out.bits = p + h->biSize + tableBytes;
    out.rowBytes = rowBytes;
    out.width = h->biWidth;
    out.height = std::abs(h->biHeight);
    out.topDown = h->biHeight < 0;
    return true;
}

StoredDib ClassifyStoredDib(const void* dib, size_t bytes, StoredDibSize* size) {
    if (size)
        *size = StoredDibSize{};
    if (!dib || bytes < sizeof(BITMAPINFOHEADER))
        return StoredDib::Damaged;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    if (!ValidForm(h) || h.biSize > bytes)
        return StoredDib::Damaged;
    const unsigned long long head = (unsigned long long)h.biSize + TableBytes(h);
    const unsigned long long need = PackedDibBytes(h.biWidth, h.biHeight, h.biBitCount, head);
    if (need == 0 || need > bytes)
        return StoredDib::Damaged;
    if (size)
        *size = StoredDibSize{h.biWidth, std::abs((long long)h.biHeight), h.biBitCount, need};
    return DibWithinLimits(h.biWidth, h.biHeight, h.biBitCount, head) ? StoredDib::Readable
                                                                       : StoredDib::PastLimits;
}

CString StoredDibPastLimitsText(const StoredDibSize& size) {
    const DibLimits limits = GetDibLimits();
    CString text;
    text.Format("%I64d x %I64d pixels (%I64u pixels, %I64u bytes) is past this machine's limit of %I64u pixels "
                "and %I64u MB",
                size.width, size.height, (unsigned long long)size.width * (unsigned long long)size.height,
                size.bytes, limits.pixels, limits.bytes >> 20);
    return text;
}

DibRowReader::DibRowReader(const PackedDibLayout& layout) : m_l(layout) {
    const BITMAPINFOHEADER& h = *m_l.header;
    const WORD bits = h.biBitCount;
    if (bits <= 8) {
        for (DWORD i = 0; i < 256; ++i) {
            const RGBQUAD q = i < m_l.colorCount ? m_l.colors[i] : RGBQUAD{0, 0, 0, 0};
            m_table[i] = (DWORD)q.rgbRed << 16 | (DWORD)q.rgbGreen << 8 | q.rgbBlue;
        }
        return;
    }
    if (h.biCompression == BI_BITFIELDS) {
        const BYTE* at =
            reinterpret_cast<const BYTE*>(&h) + (MasksInHeader(h) ? kHeaderMasksOffset : h.biSize);
        std::memcpy(m_masks, at, sizeof(m_masks));
    } else if (bits == 16) {
        std::copy(std::begin(kMasks555), std::end(kMasks555), m_masks);
    }
    if (bits == 16) {
        // Every value's colour once: a pixel is then one look-up.
        const MaskChannel r(m_masks[0]), g(m_masks[1]), b(m_masks[2]);
        m_wide.resize(65536);
        for (DWORD v = 0; v < 65536; ++v)
            m_wide[v] = r.Of(v) << 16 | g.Of(v) << 8 | b.Of(v);
    }
}

void DibRowReader::Row(int y, DWORD* out) const {
    const BYTE* p = m_l.bits + (size_t)(m_l.topDown ? y : m_l.height - 1 - y) * m_l.rowBytes;
    const int width = m_l.width;
    switch (m_l.header->biBitCount) {
    case 1:
        for (int x = 0; x < width; ++x)
            out[x] = m_table[(p[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            out[x] = m_table[(x & 1) ? p[x >> 1] & 15 : p[x >> 1] >> 4];
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            out[x] = m_table[p[x]];
        break;
    case 16:
        for (int x = 0; x < width; ++x, p += 2)
            out[x] = m_wide[(size_t)(p[0] | p[1] << 8)];
        break;
    case 24:
        for (int x = 0; x < width; ++x, p += 3)
            out[x] = (DWORD)p[2] << 16 | (DWORD)p[1] << 8 | p[0];
        break;
    default: // 32
        if (m_l.header->biCompression != BI_BITFIELDS) {
            for (int x = 0; x < width; ++x, p += 4)
                out[x] = (DWORD)p[2] << 16 | (DWORD)p[1] << 8 | p[0];
            break;
        }
        const MaskChannel r(m_masks[0]), g(m_masks[1]), b(m_masks[2]);
        for (int x = 0; x < width; ++x, p += 4) {
            const DWORD v = p[0] | p[1] << 8 | p[2] << 16 | (DWORD)p[3] << 24;
            out[x] = r.Of(v) << 16 | g.Of(v) << 8 | b.Of(v);
        }
        break;
    }
}

HBITMAP CreateBitmapFromPackedDIB(const void* dib, size_t bytes) {
    PackedDibLayout l;
    if (!ParsePackedDIB(dib, bytes, l))
        return nullptr;
    DibView v;
    MakeView(reinterpret_cast<const BITMAPINFO*>(l.header), l.bits, DIB_RGB_COLORS, nullptr, v);
    auto s = ToSurface(v);
    if (!s)
        return nullptr;
    auto bm = std::make_shared<BitmapObj>();
    bm->surf = s;
    return (HBITMAP)Register(bm, OBJ_BITMAP);
}

bool PackedDIBFromBitmap(HBITMAP h, WORD bitCount, std::vector<BYTE>& out) {
    auto bm = LookupAs<BitmapObj>(h, OBJ_BITMAP);
    if (!bm || (bitCount != 1 && bitCount != 8 && bitCount != 24 && bitCount != 32))
        return false;
    const Surface& s = *bm->surf;
    const DWORD colors = bitCount <= 8 ? 1u << bitCount : 0;
    if (!DibWithinLimits(s.width, s.height, bitCount, sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD)))
        return false;
    const DWORD rowBytes = (DWORD)DibRowSize(s.width, bitCount);
    out.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD) + (size_t)rowBytes * s.height, 0);
    BITMAPINFOHEADER hdr{sizeof(BITMAPINFOHEADER),   s.width, s.height, 1,      bitCount, BI_RGB,
                         rowBytes * (DWORD)s.height, 3780,    3780,     colors, 0};
    std::memcpy(out.data(), &hdr, sizeof(hdr));
    WriteTable(bitCount, reinterpret_cast<RGBQUAD*>(out.data() + sizeof(hdr)));
    BYTE* bits = out.data() + sizeof(hdr) + colors * sizeof(RGBQUAD);
    for (int y = 0; y < s.height; ++y)
        EncodeRow(s, y, bitCount, bits + (size_t)(s.height - 1 - y) * rowBytes);
    return true;
}

namespace {

// Decodes run-length rows (BI_RLE8 or BI_RLE4, bits 8 or 4) into zeroed plain bottom-up rows; false
// for a run or move that leaves the picture and for data that ends before the end-of-picture escape
// with rows still to come.
bool DecodeRle(const BYTE* src, size_t n, WORD bits, LONG width, LONG height, DWORD rowBytes, BYTE* out) {
    long long x = 0, y = 0; // y counted from the bottom row
    auto put = [&](BYTE index) {
        BYTE* row = out + (size_t)y * rowBytes;
        if (bits == 8)
            row[x] = index;
        else
            row[x >> 1] |= (x & 1) ? index : (BYTE)(index << 4);
        ++x;
    };
    // The k-th index of a run: a byte, or for 4 bits the high nibble first.
    auto nibble = [](BYTE b, long long k) { return (BYTE)(k & 1 ? b & 15 : b >> 4); };
    size_t i = 0;
    while (i + 2 <= n) {
        const BYTE count = src[i], value = src[i + 1];
        i += 2;
        if (count) {
            if (y >= height || x + count > width)
                return false;
            for (int k = 0; k < count; ++k)
                put(bits == 8 ? value : nibble(value, k));
            continue;
        }
        switch (value) {
        case 0: // end of row
            x = 0, ++y;
            break;
        case 1: // end of picture
            return true;
        case 2: // move right and up
            if (i + 2 > n)
                return false;
            x += src[i], y += src[i + 1];
            i += 2;
            if (x > width || y > height)
                return false;
            break;
        default: { // indexes as they stand, padded to a whole number of 16-bit words
            const size_t stored = bits == 8 ? value : (value + 1u) / 2;
            if (y >= height || x + value > width || i + stored > n)
                return false;
            for (int k = 0; k < value; ++k)
                put(bits == 8 ? src[i + k] : nibble(src[i + k / 2], k));
            i += (stored + 1) & ~(size_t)1;
            break;
        }
        }
    }
    // Data ending without the end-of-picture escape is whole only when every row was ended.
    return y >= height;
}

// The packed DIB of a file with a 12-byte OS/2 header: a 40-byte header and an RGBQUAD table.
bool PackedDIBFromCoreBmp(const BYTE* p, size_t bytes, const BITMAPFILEHEADER& fh, std::vector<BYTE>& dib) {
    BITMAPCOREHEADER core;
    if (bytes < sizeof(fh) + sizeof(core))
        return false;
    std::memcpy(&core, p + sizeof(fh), sizeof(core));
    const WORD bc = core.bcBitCount;
    if (core.bcPlanes != 1 || (bc != 1 && bc != 4 && bc != 8 && bc != 24))
        return false;
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), core.bcWidth, core.bcHeight, 1, bc, BI_RGB, 0, 0, 0, 0, 0};
    if (!ValidHeader(h))
        return false;
    const DWORD colors = ColorCount(h);
    const size_t tableAt = sizeof(fh) + sizeof(core), tableEnd = tableAt + (size_t)colors * sizeof(RGBTRIPLE);
    const size_t bitsBytes = DibRowSize(h.biWidth, bc) * (size_t)h.biHeight;
    const size_t bitsAt = fh.bfOffBits ? fh.bfOffBits : tableEnd;
    if (tableEnd > bytes || bitsAt < tableAt || bitsAt > bytes || bytes - bitsAt < bitsBytes)
        return false;
    h.biSizeImage = (DWORD)bitsBytes;
    h.biClrUsed = colors;
    dib.assign(sizeof(h) + colors * sizeof(RGBQUAD) + bitsBytes, 0);
    std::memcpy(dib.data(), &h, sizeof(h));
    for (DWORD k = 0; k < colors; ++k) {
        const BYTE* t = p + tableAt + k * sizeof(RGBTRIPLE);
        const RGBQUAD q{t[0], t[1], t[2], 0};
        std::memcpy(dib.data() + sizeof(h) + k * sizeof(RGBQUAD), &q, sizeof(q));
    }
    std::memcpy(dib.data() + sizeof(h) + colors * sizeof(RGBQUAD), p + bitsAt, bitsBytes);
    return true;
}

} // namespace

bool PackedDIBFromBmpFile(const void* file, size_t bytes, std::vector<BYTE>& dib) {
    if (!file || bytes < sizeof(BITMAPFILEHEADER) + sizeof(DWORD))
        return false;
    const BYTE* p = static_cast<const BYTE*>(file);
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, p, sizeof(fh));
    if (fh.bfType != 0x4D42)
        return false;
    DWORD headSize;
    std::memcpy(&headSize, p + sizeof(fh), sizeof(headSize));
    if (headSize == sizeof(BITMAPCOREHEADER))
        return PackedDIBFromCoreBmp(p, bytes, fh, dib);
    if (bytes < sizeof(fh) + sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, p + sizeof(fh), sizeof(h));
    // Run-length rows are checked and decoded as the plain rows of the same bit count.
    const bool rle = (h.biCompression == BI_RLE8 && h.biBitCount == 8) ||
                     (h.biCompression == BI_RLE4 && h.biBitCount == 4);
    BITMAPINFOHEADER plain = h;
    if (rle) {
        if (h.biHeight < 0)
            return false;
        plain.biCompression = BI_RGB;
    }
    if (!ValidHeader(plain) || sizeof(fh) + (size_t)h.biSize > bytes)
        return false;
    const size_t headBytes = h.biSize + TableBytes(plain);
    const DWORD rowBytes = (DWORD)DibRowSize(h.biWidth, h.biBitCount);
    const size_t bitsBytes = (size_t)rowBytes * (size_t)std::abs((long long)h.biHeight);
    const size_t bitsAt = fh.bfOffBits ? fh.bfOffBits : sizeof(fh) + headBytes;
    if (sizeof(fh) + headBytes > bytes || bitsAt < sizeof(fh) + h.biSize || bitsAt > bytes ||
        (!rle && bytes - bitsAt < bitsBytes))
        return false;
    dib.assign(p + sizeof(fh), p + sizeof(fh) + headBytes);
    if (!rle) {
        dib.insert(dib.end(), p + bitsAt, p + bitsAt + bitsBytes);
        return true;
    }
    size_t runBytes = bytes - bitsAt;
    if (h.biSizeImage && h.biSizeImage < runBytes)
        runBytes = h.biSizeImage;
    dib.resize(headBytes + bitsBytes, 0);
    if (!DecodeRle(p + bitsAt, runBytes, h.biBitCount, h.biWidth, h.biHeight, rowBytes, dib.data() + headBytes))
        return false;
    plain.biSizeImage = (DWORD)bitsBytes;
    std::memcpy(dib.data(), &plain, sizeof(plain));
    return true;
}

bool BmpFileFromPackedDIB(const void* dib, size_t bytes, std::vector<BYTE>& file) {
    PackedDibLayout l;
    if (!ParsePackedDIB(dib, bytes, l))
        return false;
    const size_t used = (size_t)(l.bits - static_cast<const BYTE*>(dib)) + (size_t)l.rowBytes * l.height;
    BITMAPFILEHEADER fh{0x4D42, (DWORD)(sizeof(BITMAPFILEHEADER) + used), 0, 0,
                        (DWORD)(sizeof(BITMAPFILEHEADER) + (l.bits - static_cast<const BYTE*>(dib)))};
    file.resize(sizeof(fh));
    std::memcpy(file.data(), &fh, sizeof(fh));
    const BYTE* p = static_cast<const BYTE*>(dib);
    file.insert(file.end(), p, p + used);
    return true;
}

bool ReadBmpFile(LPCTSTR path, std::vector<BYTE>& dib) {
    if (!path)
        return false;
    // Through the layer's open: only a regular file is read, and one a save left half-written is put right
    // first or not read at all.
    std::string file;
    if (winport::ReadWholeFile(path, file, MaxBmpFileBytes()) != winport::WholeFile::Read || file.empty())
        return false;
    return PackedDIBFromBmpFile(reinterpret_cast<const BYTE*>(file.data()), file.size(), dib);
}

bool WriteBmpFile(LPCTSTR path, const void* dib, size_t bytes) {
    std::vector<BYTE> file;
    if (!path || !BmpFileFromPackedDIB(dib, bytes, file))
        return false;
    try {
        CSaveFile out; // a picture that was there stays whole when this one cannot be written
        if (!out.Open(path))
            return false;
        out.Write(file.data(), (UINT)file.size());
        out.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD w, DWORD hh, int sx, int sy, UINT startScan, UINT scans,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return 0;
    CallGuard g(dc, "SetDIBitsToDevice", {x, y, (long)w, (long)hh, sx, sy, (long)startScan, (long)scans});
    DibView v;
    if (g.failed || !MakeView(info, bits, usage, dc, v))
        return 0;
    if (!g.draw)
        return (int)scans;
    // The bits hold scans startScan .. startScan + scans - 1, counted from the bottom of the picture
    // (from the top for a top-down DIB); (sx, sy) is the lower left corner of the source rectangle.
    const POINT d = ToDevice(dc->st, POINT{x, y});
    Transfer(*dc, d.x, d.y, (int)w, (int)hh, 0, 0, (double)w, (double)hh, SRCCOPY,
             [&](int px, int py, uint32_t& out) {
                 const int col = sx + px;
                 const int fromBottom = v.topDown ? -1 : sy + ((int)hh - 1 - py);
                 const int fromTop = v.topDown ? sy + py : -1;
                 if (col < 0 || col >= v.width)
                     return false;
                 const int scan = v.topDown ? fromTop : fromBottom;
                 if (scan < (int)startScan || scan >= (int)(startScan + scans) || scan >= v.height)
                     return false;
                 DibView band = v;
                 band.height = (int)scans;
                 band.bits = v.bits;
                 const int local = scan - (int)startScan;
                 out = band.Pixel(col, v.topDown ? local : (int)scans - 1 - local);
                 return true;
             });
    return (int)scans;
}

int StretchDIBits(HDC h, int x, int y, int w, int hh, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return 0;
    CallGuard g(dc, "StretchDIBits", {x, y, w, hh, sx, sy, sw, sh, (long)rop});
    DibView v;
    if (g.failed || !MakeView(info, bits, usage, dc, v))
        return 0;
    if (!g.draw)
        return v.height;
    const POINT d0 = ToDevice(dc->st, POINT{x, y}), d1 = ToDevice(dc->st, POINT{x + w, y + hh});
    // A bottom-up DIB's source rectangle is measured from its lower left corner.
    const int top = v.topDown ? sy : v.height - sy - sh;
    Transfer(*dc, d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, sx, top, sw, sh, rop,
             [&](int px, int py, uint32_t& out) {
                 if (px < 0 || py < 0 || px >= v.width || py >= v.height)
                     return false;
                 out = v.Pixel(px, py);
                 return true;
             });
    return v.height;
}

int GetDIBits(HDC h, HBITMAP hbm, UINT startScan, UINT scans, LPVOID bits, LPBITMAPINFO info, UINT) {
    auto bm = LookupAs<BitmapObj>(hbm, OBJ_BITMAP);
    if (!LookupDc(h) || !bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    const Surface& s = *bm->surf;
    BITMAPINFOHEADER& hdr = info->bmiHeader;
    if (!bits) {
        hdr.biWidth = s.width;
        hdr.biHeight = s.height;
        hdr.biPlanes = 1;
        if (hdr.biBitCount == 0)
            hdr.biBitCount = (WORD)(s.bitsPixel == 1 ? 1 : 32);
        hdr.biCompression = BI_RGB;
        hdr.biSizeImage = (DWORD)DibRowSize(s.width, hdr.biBitCount) * (DWORD)s.height;
        return s.height;
    }
    const WORD bc = hdr.biBitCount;
    if ((bc != 1 && bc != 8 && bc != 24 && bc != 32) || hdr.biWidth != s.width)
        return 0;
    const bool topDown = hdr.biHeight < 0;
    const DWORD rowBytes = (DWORD)DibRowSize(s.width, bc);
    WriteTable(bc, info->bmiColors);
    BYTE* out = static_cast<BYTE*>(bits);
    int done = 0;
    for (UINT k = 0; k < scans && startScan + k < (UINT)s.height; ++k, ++done) {
        const UINT scan = startScan + k; // counted from the bottom, or from the top for top-down
        const int y = topDown ? (int)scan : s.height - 1 - (int)scan;
        BYTE* row = out + (size_t)k * rowBytes;
        std::memset(row, 0, rowBytes);
        EncodeRow(s, y, bc, row);
    }
    return done;
}

int SetDIBits(HDC h, HBITMAP hbm, UINT startScan, UINT scans, const void* bits, const BITMAPINFO* info,
              UINT usage) {
    auto bm = LookupAs<BitmapObj>(hbm, OBJ_BITMAP);
    DibView v;
    if (!bm || !MakeView(info, bits, usage, LookupDc(h), v))
        return 0;
    Surface& s = *bm->surf;
    int done = 0;
    DibView band = v;
    band.height = (int)scans;
    for (UINT k = 0; k < scans && startScan + k < (UINT)v.height; ++k, ++done) {
        const UINT scan = startScan + k;
        const int y = v.topDown ? (int)scan : v.height - 1 - (int)scan;
        if (y < 0 || y >= s.height)
            continue;
        const int local = v.topDown ? (int)k : (int)scans - 1 - (int)k;
        for (int x = 0; x < std::min(s.width, (int)v.width); ++x)
            s.px[(size_t)y * s.width + x] = s.Quantize(band.Pixel(x, local));
    }
    return done;
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header || !ValidHeader(*header))
        return nullptr;
    HBITMAP bm = nullptr;
    if (h)
        bm = CreateCompatibleBitmap(h, header->biWidth, std::abs(header->biHeight));
    else
        bm = CreateBitmap(header->biWidth, std::abs(header->biHeight), 1, 1, nullptr);
    if (bm && (init & CBM_INIT) && bits && info)
        SetDIBits(h, bm, 0, (UINT)std::abs(info->bmiHeader.biHeight), bits, info, usage);
    return bm;
}

// ---- packed DIBs in global memory

namespace {
HGLOBAL ToGlobal(const std::vector<BYTE>& dib) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    std::memcpy(p, dib.data(), dib.size());
    GlobalUnlock(h);
    return h;
}
} // namespace

HGLOBAL GlobalDIBFromBitmap(HBITMAP bm, WORD bitCount) {
    std::vector<BYTE> dib;
    return PackedDIBFromBitmap(bm, bitCount, dib) ? ToGlobal(dib) : nullptr;
}

HBITMAP BitmapFromGlobalDIB(HGLOBAL dib) {
    const SIZE_T size = dib ? GlobalSize(dib) : 0;
    const void* p = size ? GlobalLock(dib) : nullptr;
    if (!p)
        return nullptr;
    HBITMAP bm = CreateBitmapFromPackedDIB(p, size);
    GlobalUnlock(dib);
    return bm;
}

HGLOBAL ReadBmpFileToGlobal(LPCTSTR path) {
    std::vector<BYTE> dib;
    return ReadBmpFile(path, dib) ? ToGlobal(dib) : nullptr;
}

BOOL WriteBmpFileFromGlobal(LPCTSTR path, HGLOBAL dib) {
    const SIZE_T size = dib ? GlobalSize(dib) : 0;
    const void* p = size ? GlobalLock(dib) : nullptr;
    if (!p)
        return FALSE;
    const bool ok = WriteBmpFile(path, p, size);
    GlobalUnlock(dib);
    return ok;
}
