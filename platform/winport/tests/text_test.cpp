#include "qdtesttmp.h"
#include "winport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
const char kChinese[] = "\xD6\xD0\xCE\xC4"; // "中文" in code page 936

struct Page {
    CDC dc;
    CBitmap bm;
    CFont font;
    CBitmap* oldBm = nullptr;
    CFont* oldFont = nullptr;
    Page(int w, int h, int height, const char* face = "DejaVu Sans") {
        dc.CreateCompatibleDC(nullptr);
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
        CRect r(w, h, 0, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (dc.GetPixel(x, y) == kBlack)
                    r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y),
                    r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        return r;
    }
};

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
    EXPECT_EQ(three.cx, 3 * one.cx);
    EXPECT_EQ(three.cy, a.tmHeight);
    const CSize han = em.dc.GetTextExtent(kChinese); // drawn by the Chinese font linked in
    EXPECT_GE(han.cx, 2 * 16);
}

// The Chinese font is linked in whatever fontconfig's caches hold and even where fontconfig answers the
// font's family name with another font: a program started under a configuration of its own (the system's
// font folders, a cache folder of its own) measures Chinese text as wide with an empty cache, with the
// cache it wrote, and with a rule that gives the Chinese family's name to a Latin font.
TEST(Text, TheLinkedChineseFontDoesNotDependOnFontconfigsState) {
    std::string tmpl = qdtest::TempPath("winport-fonts-XXXXXX");
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string folder = tmpl;
    auto configure = [&](const char* rule) {
        std::ofstream(folder + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                              << "  <dir>/usr/share/fonts</dir>\n"
                                              << "  <cachedir>" << folder << "/cache</cachedir>\n"
                                              << rule << "</fontconfig>\n";
    };
    auto width = [&] {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            if (strncmp(*e, "FONTCONFIG_", 11) != 0)
                environment.push_back(*e);
        environment.push_back("FONTCONFIG_FILE=" + folder + "/fonts.conf");
        PROCESS_INFORMATION pi{};
        DWORD code = 999;
        if (winport::StartProcess(winport::GetNativeProgramFolder() + "winport_peer",
                                  {"winport_peer", "chinese-width", "-20"}, nullptr, &pi, &environment)) {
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

    p.dc.FillSolidRect(0, 0, 120, 60, kWhite);
    p.dc.SetBkMode(TRANSPARENT);
    CRect box(0, 0, 120, 60);
    const int h = p.dc.DrawText("HH", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_GT(h, 0);
    ink = p.Ink(120, 60);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, tm.tmHeight / 4.0);

    CRect calc(0, 0, 0, 0);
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
                std::memcpy(&p, buf.data() + r + 4 + 8 * i, sizeof(p));
                c.pts.push_back(p);
            }
            r += 4 + 8u * n;
        }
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
    struct Case {
        UINT ch;
        size_t contours; // 0: any
        int curves;      // -1: either
    } cases[] = {
        {'L', 1, 0}, {'O', 2, 1}, {'B', 3, 1}, {0xD6D0, 0, -1} /* 中, from the linked Chinese font */};
    for (const auto& c : cases) {
        GLYPHMETRICS gm{};
        const DWORD size = p.dc.GetGlyphOutline(c.ch, GGO_NATIVE, &gm, 0, nullptr, &identity);
        ASSERT_NE(size, GDI_ERROR) << c.ch;
        ASSERT_GT(size, 0u);
        std::vector<BYTE> buf(size);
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
    EXPECT_EQ(p.dc.GetGlyphOutline(' ', GGO_NATIVE, &gm, 0, nullptr, &identity), 0u); // no outline
    EXPECT_GT(gm.gmCellIncX, 0);
    EXPECT_EQ(p.dc.GetGlyphOutline('L', GGO_METRICS, &gm, 0, nullptr, &identity), 0u);
    const DWORD size = p.dc.GetGlyphOutline('L', GGO_BITMAP, &gm, 0, nullptr, &identity);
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

} // namespace
