/*
 * Checks text output and glyph queries: fixed-point conversion, font metrics, placement of ink,
 * outlines and bitmaps. Page supplies a white memory bitmap with a font selected, and a test
 * either draws on it and measures the black pixels or queries its device context directly. Outline
 * buffers go through ParseNative, which also checks that their record sizes add up. Expected
 * values are mostly relations between two results, with a pixel or two of tolerance where
 * rasterizing rounds, and not fixed positions taken from one font.
 */
#include "qdtesttmp.h"
#include "winport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
const char kChinese[] = "\xD6\xD0\xCE\xC4"; // "中文" in code page 936

// A drawing surface with its font. The old bitmap and font are selected back in the destructor
// body, before the members are destroyed, because a GDI object must not be deleted while a device
// context holds it.
struct Page {
    CDC dc;
    CBitmap bm;
    CFont font;
    CBitmap* oldBm = nullptr;
    CFont* oldFont = nullptr;
    // The height goes to CreateFont unchanged: negative asks for an em size, positive for a cell
    // height.
    Page(int w, int h, int height, const char* face = "DejaVu Sans") {
        dc.CreateCompatibleDC(nullptr);
        // At 32 bits a pixel the colours stay exact, which the comparison with kBlack in Ink
        // relies on.
        bm.CreateBitmap(w, h, 1, 32, nullptr);
        oldBm = dc.SelectObject(&bm);
        dc.FillSolidRect(0, 0, w, h, kWhite);
        font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        oldFont = dc.SelectObject(&font);
    }
    ~Page() {
        dc.SelectObject(oldFont);
        dc.SelectObject(oldBm);
    }
    CRect Ink(int w, int h) {
        // Starts inside out, so the first black pixel sets all four sides; with no ink, left stays
        // at w and right at 0. Right and bottom are exclusive: a single pixel at (3, 4) gives 3,
        // 4, 4, 5. Grey edge pixels of smoothed text do not count.
        CRect r(w, h, 0, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (dc.GetPixel(x, y) == kBlack)
                    r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y),
                    r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        return r;
    }
};

// 16.16 fixed point of a glyph transform: the nearest step, a half away from zero; past +-32768 the word's
// largest or smallest value, NaN 0.
TEST(Text, FixedPointOfADoubleHoldsItsWord) {
    // The fraction is never negative, so the whole part is rounded down: -1.5 is -2 plus
    // 0x8000/65536. 32767.99999 is about 2147483647.34 steps of 1/65536 and rounds to 2147483647,
    // the largest word, which splits into 32767 and 0xFFFF.
    struct Row {
        double v;
        int value, fract;
    } rows[] = {
        {1.0, 1, 0},
        {1.5, 1, 0x8000},
        {-1.5, -2, 0x8000},
        {0.25 / 65536, 0, 0},
        {0.5 / 65536, 0, 1},
        {-0.5 / 65536, -1, 0xFFFF},
        {32767.99999, 32767, 0xFFFF},
        {40000.0, 32767, 0xFFFF},
        {1e30, 32767, 0xFFFF},
        {-1e30, -32768, 0},
        {-INFINITY, -32768, 0},
        {std::nan(""), 0, 0},
    };
    for (const Row& r : rows) {
        const FIXED f = FixedFromDouble(r.v);
        EXPECT_EQ(f.value, r.value) << r.v;
        EXPECT_EQ(f.fract, r.fract) << r.v;
    }
}

TEST(Text, MetricsAndExtentsFollowTheWindowsHeightRules) {
    Page em(10, 10, -20), cell(10, 10, 24);
    TEXTMETRIC a{}, b{};
    ASSERT_TRUE(em.dc.GetTextMetrics(&a));
    ASSERT_TRUE(cell.dc.GetTextMetrics(&b));
    EXPECT_EQ(a.tmHeight, a.tmAscent + a.tmDescent);
    EXPECT_EQ(a.tmHeight - a.tmInternalLeading, 20); // a negative height is the em size
    EXPECT_NEAR(b.tmHeight, 24, 1);                  // a positive one the cell height
    EXPECT_TRUE(a.tmPitchAndFamily & TMPF_TRUETYPE);
    const CSize one = em.dc.GetTextExtent("W"), three = em.dc.GetTextExtent("WWW");
    EXPECT_GT(one.cx, 0);
    // Holds because advances are whole pixels and no spacing is added between the letters.
    EXPECT_EQ(three.cx, 3 * one.cx);
    EXPECT_EQ(three.cy, a.tmHeight);
    const CSize han = em.dc.GetTextExtent(kChinese); // drawn by the Chinese font linked in
    // Two characters of at least 16 pixels each, a bound below the em of 20 so that the font's
    // exact advance does not matter.
    EXPECT_GE(han.cx, 2 * 16);
}

// The Chinese font is linked in whatever fontconfig's caches hold and even where fontconfig answers the
// font's family name with another font: a program started under a configuration of its own (the system's
// font folders, a cache folder of its own) measures Chinese text as wide with an empty cache, with the
// cache it wrote, and with a rule that gives the Chinese family's name to a Latin font.
TEST(Text, TheLinkedChineseFontDoesNotDependOnFontconfigsState) {
    // mkdtemp replaces the X's in place, so the path is copied to folder only after the call.
    std::string tmpl = qdtest::TempPath("winport-fonts-XXXXXX");
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string folder = tmpl;
    // Each call overwrites fonts.conf but leaves the cache folder alone, so a later run meets what
    // an earlier one stored.
    auto configure = [&](const char* rule) {
        std::ofstream(folder + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                              << "  <dir>/usr/share/fonts</dir>\n"
                                              << "  <cachedir>" << folder << "/cache</cachedir>\n"
                                              << rule << "</fontconfig>\n";
    };
    // Measures in a child process, since fontconfig loads its configuration once and this process
    // may already have done so. Inherited FONTCONFIG_ variables are dropped so that none of them
    // competes with the file named here. The child hands the width back as its exit code.
    auto width = [&] {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            if (strncmp(*e, "FONTCONFIG_", 11) != 0)
                environment.push_back(*e);
        environment.push_back("FONTCONFIG_FILE=" + folder + "/fonts.conf");
        PROCESS_INFORMATION pi{};
        // Stays 999 if the child cannot be started or does not finish in time, which then fails
        // the comparison with the expected width.
        DWORD code = 999;
        if (winport::StartProcess(winport::GetNativeProgramFolder() + "winport_peer",
                                  {"winport_peer", "chinese-width", "-20"}, nullptr, &pi, &environment)) {
            // The limit is generous because with an empty cache fontconfig has to scan the font
            // folders.
            if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
                GetExitCodeProcess(pi.hProcess, &code);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        return code;
    };
    Page em(10, 10, -20);
    const DWORD here = (DWORD)em.dc.GetTextExtent(kChinese).cx;
    ASSERT_GE(here, 2u * 16);
    // The order of the runs matters: the first one finds no cache, and the second can use what the
    // first has written.
    configure("");
    EXPECT_EQ(width(), here) << "an empty cache";
    EXPECT_EQ(width(), here) << "the cache just written";
    configure(
        "  <match target=\"pattern\"><test name=\"family\"><string>WenQuanYi Zen Hei</string></test>\n"
        "    <edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>DejaVu Sans</string></edit>"
        "</match>\n");
    EXPECT_EQ(width(), here) << "the Chinese family's name given to a Latin font";
    std::filesystem::remove_all(folder);
}

TEST(Text, TextOutAndDrawTextPlaceTheInk) {
    Page p(120, 60, -20);
    p.dc.SetBkMode(TRANSPARENT);
    p.dc.TextOut(10, 5, "Hi");
    TEXTMETRIC tm{};
    p.dc.GetTextMetrics(&tm);
    CRect ink = p.Ink(120, 60);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + tm.tmAscent + 1); // no descenders in "Hi"
    EXPECT_LE(ink.right, 10 + p.dc.GetTextExtent("Hi").cx);

    // Wipes the first text, which Ink would otherwise include.
    p.dc.FillSolidRect(0, 0, 120, 60, kWhite);
    p.dc.SetBkMode(TRANSPARENT);
    CRect box(0, 0, 120, 60);
    const int h = p.dc.DrawText("HH", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_GT(h, 0);
    ink = p.Ink(120, 60);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 2);
    // Capitals leave the descent part of the cell empty, so their middle lies off the middle of
    // the line; a quarter of the height allows for that.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, tm.tmHeight / 4.0);

    CRect calc(0, 0, 0, 0);
    // DT_CALCRECT draws nothing and only sizes the rectangle. Without DT_SINGLELINE the newline
    // starts a second line.
    p.dc.DrawText("one\ntwo", -1, &calc, DT_CALCRECT);
    EXPECT_EQ(calc.Height(), 2 * tm.tmHeight);
    EXPECT_EQ(calc.Width(), std::max(p.dc.GetTextExtent("one").cx, p.dc.GetTextExtent("two").cx));
}

// The native outline buffer read back into contours of points with their on-curve flags.
struct Contour {
    std::vector<POINTFX> pts;
    std::vector<WORD> types; // record types in order
};

std::vector<Contour> ParseNative(const std::vector<BYTE>& buf) {
    std::vector<Contour> out;
    size_t at = 0;
    // A contour is a header followed by curve records, and cb counts the bytes of both, so adding
    // it leads to the next contour. The fields are copied out with memcpy because the byte buffer
    // promises no alignment.
    while (at + sizeof(TTPOLYGONHEADER) <= buf.size()) {
        TTPOLYGONHEADER h;
        std::memcpy(&h, buf.data() + at, sizeof(h));
        EXPECT_EQ(h.dwType, (DWORD)TT_POLYGON_TYPE);
        EXPECT_LE(at + h.cb, buf.size());
        Contour c;
        c.pts.push_back(h.pfxStart);
        size_t r = at + sizeof(h);
        while (r < at + h.cb) {
            WORD type, n;
            std::memcpy(&type, buf.data() + r, 2);
            std::memcpy(&n, buf.data() + r + 2, 2);
            c.types.push_back(type);
            for (WORD i = 0; i < n; ++i) {
                POINTFX p;
                // A record is a 2-byte type, a 2-byte count and n points of 8 bytes: three points
                // make 28 bytes.
                std::memcpy(&p, buf.data() + r + 4 + 8 * i, sizeof(p));
                c.pts.push_back(p);
            }
            r += 4 + 8u * n;
        }
        // The records have to end exactly where the header says the contour does.
        EXPECT_EQ(r, at + h.cb);
        out.push_back(c);
        at += h.cb;
    }
    EXPECT_EQ(at, buf.size());
    return out;
}

TEST(Text, GlyphOutlinesInTheNativeLayout) {
    Page p(10, 10, -200);
    MAT2 identity{};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    // An L is one straight outline, an O has an outer and an inner one, and a B has two holes.
    struct Case {
        UINT ch;
        size_t contours; // 0: any
        int curves;      // -1: either
    } cases[] = {
        {'L', 1, 0}, {'O', 2, 1}, {'B', 3, 1}, {0xD6D0, 0, -1} /* 中, from the linked Chinese font */};
    for (const auto& c : cases) {
        GLYPHMETRICS gm{};
        // Without a buffer the call returns the size needed.
        const DWORD size = p.dc.GetGlyphOutline(c.ch, GGO_NATIVE, &gm, 0, nullptr, &identity);
        ASSERT_NE(size, GDI_ERROR) << c.ch;
        ASSERT_GT(size, 0u);
        std::vector<BYTE> buf(size);
        // A buffer one byte short is refused, not partly filled.
        EXPECT_EQ(p.dc.GetGlyphOutline(c.ch, GGO_NATIVE, &gm, size - 1, buf.data(), &identity), GDI_ERROR);
        ASSERT_EQ(p.dc.GetGlyphOutline(c.ch, GGO_NATIVE, &gm, size, buf.data(), &identity), size);
        const auto contours = ParseNative(buf);
        if (c.contours) {
            EXPECT_EQ(contours.size(), c.contours) << c.ch;
        } else {
            EXPECT_GE(contours.size(), 1u);
        }
        bool anyCurve = false;
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const auto& k : contours) {
            for (WORD t : k.types) {
                EXPECT_TRUE(t == TT_PRIM_LINE || t == TT_PRIM_QSPLINE);
                anyCurve |= t == TT_PRIM_QSPLINE;
            }
            for (const POINTFX& q : k.pts) {
                const double x = FixedToDouble(q.x), y = FixedToDouble(q.y);
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                maxY = std::max(maxY, y);
            }
            if (c.curves == 0) // straight outlines: every step is horizontal or vertical
                for (size_t i = 0; i < k.pts.size(); ++i) {
                    // The modulo pairs the last point with the first, so the closing edge is
                    // checked too. Comparing 4 bytes covers the whole part and the fraction
                    // together, so the match is exact.
                    const POINTFX &a = k.pts[i], &b = k.pts[(i + 1) % k.pts.size()];
                    EXPECT_TRUE(std::memcmp(&a.x, &b.x, 4) == 0 || std::memcmp(&a.y, &b.y, 4) == 0) << c.ch;
                }
        }
        if (c.curves >= 0) {
            EXPECT_EQ(anyCurve, c.curves == 1) << c.ch;
        }
        // The black box (the inked pixels) and the outline's extent agree to a pixel on every side.
        EXPECT_NEAR(minX, gm.gmptGlyphOrigin.x, 1.0);
        EXPECT_NEAR(maxY, gm.gmptGlyphOrigin.y, 1.0);
        EXPECT_NEAR(maxX - minX, gm.gmBlackBoxX, 2.0);
        EXPECT_NEAR(maxY - minY, gm.gmBlackBoxY, 2.0);
    }
    // By glyph index: the same bytes.
    WORD index = 0;
    ASSERT_EQ(GetGlyphIndices(p.dc, "O", 1, &index, 0), 1u);
    GLYPHMETRICS gm{};
    const DWORD size = p.dc.GetGlyphOutline('O', GGO_NATIVE, &gm, 0, nullptr, &identity);
    std::vector<BYTE> byChar(size), byIndex(size);
    p.dc.GetGlyphOutline('O', GGO_NATIVE, &gm, size, byChar.data(), &identity);
    // Glyph indices belong to the font, so the index comes from the same device context that is
    // asked for the outline.
    EXPECT_EQ(p.dc.GetGlyphOutline(index, GGO_NATIVE | GGO_GLYPH_INDEX, &gm, size, byIndex.data(), &identity),
              size);
    EXPECT_EQ(byChar, byIndex);
}

TEST(Text, GlyphMetricsBitmapAndErrors) {
    Page p(10, 10, -40);
    MAT2 identity{};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    GLYPHMETRICS gm{};
    // A space returns 0, which is not GDI_ERROR, and its metrics are still filled in.
    EXPECT_EQ(p.dc.GetGlyphOutline(' ', GGO_NATIVE, &gm, 0, nullptr, &identity), 0u); // no outline
    EXPECT_GT(gm.gmCellIncX, 0);
    EXPECT_EQ(p.dc.GetGlyphOutline('L', GGO_METRICS, &gm, 0, nullptr, &identity), 0u);
    const DWORD size = p.dc.GetGlyphOutline('L', GGO_BITMAP, &gm, 0, nullptr, &identity);
    // Rows of the 1-bit image are padded to 4 bytes: a box 20 wide and 30 high takes 120 bytes,
    // and one 33 wide takes 8 bytes a row.
    EXPECT_EQ(size, ((gm.gmBlackBoxX + 31) / 32) * 4 * gm.gmBlackBoxY);
    std::vector<BYTE> bits(size);
    ASSERT_EQ(p.dc.GetGlyphOutline('L', GGO_BITMAP, &gm, size, bits.data(), &identity), size);
    // The stem of an L fills the first column from top to bottom.
    for (UINT y = 0; y < gm.gmBlackBoxY; ++y)
        EXPECT_TRUE(bits[y * ((gm.gmBlackBoxX + 31) / 32) * 4] & 0x80) << y;
    EXPECT_EQ(p.dc.GetGlyphOutline('L', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR); // no matrix
    EXPECT_EQ(p.dc.GetGlyphOutline(0xFFFF, GGO_NATIVE | GGO_GLYPH_INDEX, &gm, 0, nullptr, &identity),
              GDI_ERROR);
}

// The black box is the inked part of the glyph's 1-bit image: the image cut to it has ink in its first and
// last row and column, for every size and matrix; the metrics of every kind of request are the same, and a
// request's result does not depend on what other fonts, sizes or characters were asked for before it.
TEST(Text, TheBlackBoxIsTheInkedPartForEveryRequestInAnyOrder) {
    MAT2 identity{}, sheared{};
    identity.eM11.value = identity.eM22.value = 1;
    sheared = identity;
    // 0x4000 is a quarter of 65536, so a point 40 above the baseline moves 10 to the right.
    sheared.eM21.fract = 0x4000; // x + y / 4
    struct Result {
        // One set of metrics for each kind of request, so that they can be compared with each
        // other.
        GLYPHMETRICS metrics, native, bitmap;
        std::vector<BYTE> outline, bits;
        bool operator==(const Result& o) const {
            return std::memcmp(&metrics, &o.metrics, sizeof metrics) == 0 &&
                   std::memcmp(&native, &o.native, sizeof native) == 0 &&
                   std::memcmp(&bitmap, &o.bitmap, sizeof bitmap) == 0 && outline == o.outline &&
                   bits == o.bits;
        }
    };
    auto ask = [](CDC& dc, UINT ch, const MAT2& m) {
        // Zeroed first, so a field that a call leaves alone has the same value in both passes.
        Result r{};
        dc.GetGlyphOutline(ch, GGO_METRICS, &r.metrics, 0, nullptr, &m);
        r.outline.resize(dc.GetGlyphOutline(ch, GGO_NATIVE, &r.native, 0, nullptr, &m));
        if (!r.outline.empty())
            dc.GetGlyphOutline(ch, GGO_NATIVE, &r.native, (DWORD)r.outline.size(), r.outline.data(), &m);
        r.bits.resize(dc.GetGlyphOutline(ch, GGO_BITMAP, &r.bitmap, 0, nullptr, &m));
        if (!r.bits.empty())
            dc.GetGlyphOutline(ch, GGO_BITMAP, &r.bitmap, (DWORD)r.bits.size(), r.bits.data(), &m);
        return r;
    };
    const UINT chars[] = {'K', 'x', '7', 'O', '@', 'g', 'i', '.', 0xD6D0};
    // Held by pointer, so that a growing vector moves the pointers and not the pages with their
    // selected objects.
    std::vector<std::unique_ptr<Page>> pages;
    for (int height : {-8, -12, -37, -100, -1000})
        pages.push_back(std::make_unique<Page>(4, 4, height));
    // Results in the order page, character, matrix. The second pass runs through the same order,
    // so k finds the matching entry.
    std::vector<Result> alone;
    for (auto& page : pages)
        for (UINT ch : chars)
            for (const MAT2* m : {&identity, &sheared}) {
                SCOPED_TRACE(std::to_string(ch));
                const Result r = ask(page->dc, ch, *m);
                EXPECT_EQ(std::memcmp(&r.metrics, &r.native, sizeof r.metrics), 0);
                EXPECT_EQ(std::memcmp(&r.metrics, &r.bitmap, sizeof r.metrics), 0);
                const GLYPHMETRICS& gm = r.metrics;
                const size_t pitch = ((gm.gmBlackBoxX + 31) / 32) * 4;
                ASSERT_EQ(r.bits.size(), pitch * gm.gmBlackBoxY);
                auto inked = [&](UINT x, UINT y) {
                    // The leftmost pixel is the highest bit: x = 10 is in byte 1 under the mask
                    // 0x20.
                    return (r.bits[y * pitch + x / 8] & (0x80 >> (x % 8))) != 0;
                };
                bool top = false, bottom = false, left = false, right = false;
                for (UINT x = 0; x < gm.gmBlackBoxX; ++x)
                    top |= inked(x, 0), bottom |= inked(x, gm.gmBlackBoxY - 1);
                for (UINT y = 0; y < gm.gmBlackBoxY; ++y)
                    left |= inked(0, y), right |= inked(gm.gmBlackBoxX - 1, y);
                // An empty edge row or column would mean the box is larger than the ink.
                EXPECT_TRUE(top && bottom && left && right);
                alone.push_back(r);
            }
    // The same requests again, the sizes taking turns character by character.
    size_t k = 0;
    for (size_t pi = 0; pi < pages.size(); ++pi)
        for (size_t ci = 0; ci < std::size(chars); ++ci)
            for (int mi = 0; mi < 2; ++mi) {
                CDC& other = pages[(pi + 1) % pages.size()]->dc;
                // Asks for another size and another character in between, so state kept from this
                // request would show up in the next result. The last page takes the first as its
                // partner.
                ask(other, chars[(ci + 1) % std::size(chars)], identity);
                EXPECT_TRUE(ask(pages[pi]->dc, chars[ci], mi ? sheared : identity) == alone[k++])
                    << pi << " " << ci;
            }
}

} // namespace
