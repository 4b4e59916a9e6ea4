// Fonts and text through fontconfig and FreeType.
//
// A logical font is realised per DC call: its face name (code page 936, turned into UTF-8) with weight,
// slant and, for the Chinese character set, the Chinese language goes to fontconfig, which names an
// installed font file; a Chinese font is kept as a second face for characters the first one lacks, as
// Windows links fonts. The size follows the Windows rule: a negative height is the em size, a positive
// one the cell height (ascent + descent from the font's OS/2 table), both in logical units turned into
// device pixels by the mapping mode. Glyphs are hinted at that pixel size; text is drawn from 1-bit
// glyph images in the text colour, so the result does not depend on anti-aliasing settings.
//
// Glyph outlines are handed out in the Windows native layout: per contour a polygon header with the
// start point (an on-curve point), then records of consecutive straight lines (TT_PRIM_LINE) and of
// quadratic B-splines (TT_PRIM_QSPLINE: off-curve points whose midpoints are implied on-curve points,
// ending with an explicit on-curve point); a font with cubic (PostScript) outlines gives cubic Bezier
// records instead (TT_PRIM_CSPLINE: two control points and an end point per curve), as Windows hands
// out such outlines natively. A contour that ends with a straight line back to its start leaves that
// line implicit.
#include "gdi_internal.h"
#include "wholenumber.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <tuple>

using namespace winport_gdi;

namespace {

// Height of a font whose logical height is 0: the cell height of the Windows system font.
constexpr int kDefaultCellHeight = 16;

// One lock covers the library, its caches and the faces. A face carries its pixel size and its
// last loaded glyph as state shared between DCs, so a caller has to hold the lock from Realise
// until it has read the glyph. The mutex is allocated and not deleted, so it still works while
// static objects are destroyed at exit.
std::recursive_mutex& Mu() {
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

// Converts a whole string or nothing: a code page iconv does not know, or bytes it rejects, give
// an empty string. It touches no shared state, so it needs no lock.
std::string Convert(const char* from, const char* to, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return std::string();
    // Four output bytes for each input byte cover the widest case used here, one ASCII byte
    // becoming one UTF-32 unit; the 8 extra keep the buffer non-empty for empty input.
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size(), dstLeft = out.size();
    char* dst = out.data();
    // iconv advances the pointers and counts down the room left, which is how the written length
    // is found below. A result other than -1 counts inexact conversions and is a success.
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == (size_t)-1)
        return std::string();
    out.resize(out.size() - dstLeft);
    return out;
}

// Turns the n bytes (1 or 2) of one code page 936 character into a code point. ASCII skips iconv;
// whatever does not convert to exactly one code point becomes '?'.
uint32_t DecodeOne(const unsigned char* p, int n) {
    if (n == 1 && p[0] < 0x80)
        return p[0];
    // The byte order is named so that iconv writes no byte order mark, which would make the result
    // 8 bytes long and turn each character into '?'.
    const std::string u = Convert("CP936", "UTF-32LE", std::string((const char*)p, (size_t)n));
    if (u.size() != 4)
        return '?';
    // Put together byte by byte, so the order of the host does not matter: D6 D0 converts to 2D 4E
    // 00 00, which gives 0x4E2D.
    return (uint32_t)(unsigned char)u[0] | (uint32_t)(unsigned char)u[1] << 8 |
           (uint32_t)(unsigned char)u[2] << 16 | (uint32_t)(unsigned char)u[3] << 24;
}

// Process-wide state behind Lib(), used under Mu(). Faces stay open once they are in the map, so
// an FT_Face pointer can serve as a key in sizes and in GlyphKey.
struct Library {
    FT_Library ft = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces; // (file, index)
    // Holds fontconfig's answers, since matching a name is far dearer than a map lookup and
    // Realise runs for each text call.
    std::map<std::tuple<std::string, int, int, int>, std::pair<std::string, int>>
        matches; // (name, weight, italic, cjk)
    // Has to follow every size change of a face, so sizes are set through SizeFace and not by
    // calling FreeType directly.
    std::map<FT_Face, std::pair<FT_UInt, FT_UInt>> sizes; // the pixel size each face was last set to
    std::pair<std::string, int> chinese; // the linked Chinese font, once found
    bool chineseSearched = false;
    Library() {
        // A failed start leaves ft null; OpenFace then refuses each file, and with it every font
        // fails to realise.
        if (FT_Init_FreeType(&ft))
            ft = nullptr;
        FcInit();
        std::atexit([] { FcFini(); }); // fontconfig's caches are not a leak of ours
    }
};

// Created on first use and not deleted, so the faces remain usable until the process ends.
Library& Lib() {
    static Library* l = new Library;
    return *l;
}

// Returns the one shared face for a file and index. The cache owns it: callers must not close it,
// and must expect its size and glyph slot to be changed by other fonts that use the same file.
FT_Face OpenFace(const std::string& file, int index) {
    Library& L = Lib();
    auto key = std::make_pair(file, index);
    auto it = L.faces.find(key);
    if (it != L.faces.end())
        return it->second;
    FT_Face face = nullptr;
    if (!L.ft || FT_New_Face(L.ft, file.c_str(), index, &face))
        return nullptr; // not remembered: a file that could not be opened now may open on the next call
    L.faces[key] = face;
    return face;
}

// fontconfig's choice for a face name; the name is UTF-8.
std::pair<std::string, int> Match(const std::string& name, int weight, bool italic, bool cjk) {
    Library& L = Lib();
    // Weight is folded into two classes because the pattern below asks for bold or regular and
    // nothing between: 600 and 700 share an entry, as do 0 and 400.
    auto key = std::make_tuple(name, weight >= FW_SEMIBOLD ? 1 : 0, italic ? 1 : 0, cjk ? 1 : 0);
    auto it = L.matches.find(key);
    if (it != L.matches.end())
        return it->second;
    std::pair<std::string, int> result{"", 0};
    FcPattern* pat = FcPatternCreate();
    if (!name.empty())
        FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)name.c_str());
    // Added after the wanted name, so it ranks second and is what an empty or unknown name falls
    // back to.
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)"sans-serif");
    FcPatternAddInteger(pat, FC_WEIGHT, weight >= FW_SEMIBOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    if (cjk)
        FcPatternAddString(pat, FC_LANG, (const FcChar8*)"zh-cn");
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    if (m) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(m, FC_INDEX, 0, &index);
            // The file string belongs to the match pattern, so it is copied before the pattern is
            // destroyed.
            result = {(const char*)file, index};
        }
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    L.matches[key] = result;
    return result;
}

// The font linked in for the Chinese characters that a face lacks, as Windows links one: the first of
// fontconfig's fonts for Chinese text, best first, whose file really holds Chinese glyphs. A plain match
// by family name is not enough: a fontconfig that does not know the font (its font list not yet brought up
// to date) answers with some other font. When none is found, the search runs again once fontconfig's
// configuration or font folders have changed, so a font installed or listed later is still found.
std::pair<std::string, int> ChineseFont() {
    constexpr FcChar32 kHanProbe = 0x4E2D; // a common Chinese character
    Library& L = Lib();
    // Once a font is found it is kept for the rest of the process; the search below repeats just
    // while none has been found.
    if (!L.chinese.first.empty())
        return L.chinese;
    // After a search without result, the quick up-to-date check spares a new sort on each text
    // call. A change makes fontconfig load its configuration and font lists anew before searching
    // again.
    if (L.chineseSearched) {
        if (FcConfigUptoDate(nullptr))
            return L.chinese;
        FcInitReinitialize();
    }
    L.chineseSearched = true;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, (const FcChar8*)"WenQuanYi Zen Hei");
    FcPatternAddString(pat, FC_LANG, (const FcChar8*)"zh-cn");
    // Asking for the probe character itself moves fonts that cover it up the sorted list; the
    // language alone is a weaker hint.
    FcCharSet* han = FcCharSetCreate();
    FcCharSetAddChar(han, kHanProbe);
    FcPatternAddCharSet(pat, FC_CHARSET, han);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    // FcFalse leaves the list untrimmed, so fonts that add no new characters to those before them
    // are still offered as candidates.
    FcFontSet* fonts = FcFontSort(nullptr, pat, FcFalse, nullptr, &res);
    for (int i = 0; fonts && i < fonts->nfont && L.chinese.first.empty(); ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        FT_Face face = OpenFace((const char*)file, index);
        // The opened file decides, not fontconfig's record of it: glyph index 0 means the face has
        // no such character, and the loop goes on to the next font.
        if (face && FT_Get_Char_Index(face, kHanProbe) != 0)
            L.chinese = {(const char*)file, index};
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcCharSetDestroy(han);
    FcPatternDestroy(pat);
    return L.chinese;
}

// Decides whether the zh-cn language is added to a match. A UTF-8 byte of 0x80 or more means a
// non-ASCII name, taken as Chinese; otherwise the lower-cased name is searched for known parts, so
// "SimSun-ExtB" counts through "simsun".
bool IsCjkName(const std::string& utf8) {
    for (unsigned char c : utf8)
        if (c >= 0x80)
            return true;
    static const char* names[] = {"simsun",   "simhei",          "nsimsun",  "kaiti",
                                  "fangsong", "microsoft yahei", "wenquanyi"};
    std::string low(utf8);
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return (char)std::tolower(c); });
    for (const char* n : names)
        if (low.find(n) != std::string::npos)
            return true;
    return false;
}

// A logical font made concrete for one DC: faces sized in device pixels, and its metrics.
struct Font {
    // Both faces are borrowed from the cache. Their size is right until the next Realise that
    // shares one of them, so a Font must not be kept beyond the lock.
    FT_Face face = nullptr;
    FT_Face fallback = nullptr;
    // Pixels per em, vertical here and horizontal in xppem; the two differ when the logical font
    // asks for a width of its own.
    int ppem = 0;
    int xppem = 0;
    bool emboldenPrimary = false, obliquePrimary = false;
    // All in device pixels; TextMetrics and TextExtent divide by sx and sy to get back to logical
    // units.
    int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0, aveWidth = 0, maxWidth = 0;
    LOGFONT lf{};
    double sx = 1, sy = 1; // device units per logical unit
};

// A face is sized again only when the size changes: sizing a hinted face makes its next glyph load run
// the font's size program again, which costs more than loading the glyph (the outlines are the same
// either way).
void SizeFace(FT_Face f, int xppem, int ppem) {
    if (!f)
        return;
    const FT_UInt x = (FT_UInt)std::max(1, xppem), y = (FT_UInt)std::max(1, ppem);
    // A face seen for the first time gets the entry {0, 0}, which no size of at least 1 by 1
    // equals, so its first call does set the size.
    std::pair<FT_UInt, FT_UInt>& current = Lib().sizes[f];
    if (current == std::make_pair(x, y))
        return;
    // On failure the entry goes back to {0, 0}, so the next call tries again and does not trust a
    // size the face may not have.
    if (FT_Set_Pixel_Sizes(f, x, y) == 0)
        current = {x, y};
    else
        current = {0, 0};
}

// Turns the DC's selected font into sized faces and pixel metrics: name to file through Match,
// file to face through OpenFace, height and width to pixel sizes, then SizeFace. False means no
// font is selected or no face could be opened. The caller holds Mu().
bool Realise(DcObj& dc, Font& out) {
    if (!dc.st.font)
        return false;
    out.lf = dc.st.font->lf;
    out.sx = std::fabs(ScaleX(dc.st));
    out.sy = std::fabs(ScaleY(dc.st));
    std::string name =
        Convert("CP936", "UTF-8", std::string(out.lf.lfFaceName, strnlen(out.lf.lfFaceName, LF_FACESIZE)));
    // These Windows bitmap fonts have no file to match, so they are mapped to generic families:
    // System to a proportional one, the other two to a fixed-width one.
    if (name == "System" || name == "Fixedsys" || name == "Terminal")
        name = name == "System" ? "sans-serif" : "monospace";
    const bool cjk = out.lf.lfCharSet == GB2312_CHARSET || IsCjkName(name);
    const auto file = Match(name, out.lf.lfWeight, out.lf.lfItalic != 0, cjk);
    out.face = file.first.empty() ? nullptr : OpenFace(file.first, file.second);
    if (!out.face)
        return false;
    // Skipped when the main font is the Chinese font itself, as a second look in the same face
    // would find nothing more. A null fallback is allowed throughout.
    const auto cjkFile = ChineseFont();
    if (!cjkFile.first.empty() && cjkFile != file)
        out.fallback = OpenFace(cjkFile.first, cjkFile.second);
    // Bold and slant are made artificially just when they were asked for and the matched file
    // lacks them; a truly bold file must not be thickened a second time.
    out.emboldenPrimary = out.lf.lfWeight >= FW_SEMIBOLD && !(out.face->style_flags & FT_STYLE_FLAG_BOLD);
    out.obliquePrimary = out.lf.lfItalic && !(out.face->style_flags & FT_STYLE_FLAG_ITALIC);

    // A font without an OS/2 table uses its general ascender and descender instead. The descender
    // is negative there while usWinDescent is positive, hence the minus sign.
    const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(out.face, FT_SFNT_OS2);
    // The em size is 0 for a face that is not scalable; 2048 then stands in so that the divisions
    // below stay defined.
    const double upem = out.face->units_per_EM ? out.face->units_per_EM : 2048;
    const double winAscent = os2 ? os2->usWinAscent : out.face->ascender;
    const double winDescent = os2 ? os2->usWinDescent : -out.face->descender;
    double cell = std::fabs(out.lf.lfHeight * out.sy);
    double em;
    if (out.lf.lfHeight < 0)
        em = cell;
    else {
        // The default height is already in device pixels, so it replaces the scaled value and is
        // not multiplied by sy.
        if (out.lf.lfHeight == 0)
            cell = kDefaultCellHeight;
        // With height 16, sy 1, 1000 units per em, ascent 950 and descent 250: em = 16 * 1000 /
        // 1200 = 13.3, so ppem becomes 13. A height of -13 gives the same ppem directly.
        em = cell * upem / (winAscent + winDescent);
    }
    // Sizes in pixels from the font's tables and the asked height: a size past an int is the largest, one
    // not a number 0 (at least one pixel where a size must be).
    auto pixels = [](double v) { return WholeWithin<int>(v, WHOLE_ROUND, 0); };
    out.ppem = std::max(1, pixels(em));
    const double scale = out.ppem / upem;
    out.xppem = out.ppem;
    // A given width stretches the font sideways until its average character is that wide. With
    // ppem 16 and an average of 1024 in 2048 units, the natural average is 8 pixels; asking for 12
    // gives xppem 16 * 12 / 8 = 24.
    if (out.lf.lfWidth != 0 && os2 && os2->xAvgCharWidth > 0) {
        const double wantAve = std::fabs(out.lf.lfWidth * out.sx);
        out.xppem = std::max(1, pixels(out.ppem * wantAve / (os2->xAvgCharWidth * scale)));
    }
    // Done on each call, because another font may have resized the same shared faces since. Both
    // get the same size so that linked Chinese characters match the text around them.
    SizeFace(out.face, out.xppem, out.ppem);
    SizeFace(out.fallback, out.xppem, out.ppem);
    out.ascent = pixels(winAscent * scale);
    out.descent = pixels(winDescent * scale);
    // The part of the cell beyond the em: at ppem 13 with 1000 units, ascent 950 gives 12 and
    // descent 250 gives 3, so the leading is 12 + 3 - 13 = 2. It is worked out from the rounded
    // values so that the three agree.
    out.internalLeading = std::max(0, out.ascent + out.descent - out.ppem);
    const double hheaHeight = out.face->ascender - out.face->descender + 0.0;
    // FreeType's height is the line distance, so taking off ascender and descender leaves the gap.
    // For 900, -200 and 1190 the gap is 90; with Windows ascent and descent adding up to 1100, 90
    // units remain as external leading.
    const double lineGap = out.face->height - hheaHeight;
    out.externalLeading = std::max(0, pixels((hheaHeight + lineGap - (winAscent + winDescent)) * scale));
    const double xscale = out.xppem / upem;
    out.aveWidth = pixels((os2 && os2->xAvgCharWidth ? os2->xAvgCharWidth : upem / 2) * xscale);
    out.maxWidth = pixels((out.face->bbox.xMax - out.face->bbox.xMin) * xscale);
    return true;
}

// The face that draws a code point, and its glyph index there.
FT_Face FaceFor(const Font& f, uint32_t cp, FT_UInt& glyph) {
    // Index 0 is the missing-character glyph. When neither face has the character, the main face
    // is returned with index 0, so callers still get something to measure and draw.
    glyph = FT_Get_Char_Index(f.face, cp);
    if (glyph || !f.fallback)
        return f.face;
    FT_UInt g2 = FT_Get_Char_Index(f.fallback, cp);
    if (!g2)
        return f.face;
    glyph = g2;
    return f.fallback;
}

// Loads a glyph into the face's single slot, replacing the one before, so a caller must finish
// with one glyph before loading the next.
bool LoadGlyph(const Font& f, FT_Face face, FT_UInt glyph, FT_Int32 flags) {
    if (FT_Load_Glyph(face, glyph, flags))
        return false;
    // The artificial bold and slant were chosen by looking at the main face, so glyphs from the
    // fallback stay as their file has them. Both effects work on outlines, which is why other
    // formats are passed over.
    if (face == f.face && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (f.emboldenPrimary)
            FT_GlyphSlot_Embolden(face->glyph);
        if (f.obliquePrimary)
            FT_GlyphSlot_Oblique(face->glyph);
    }
    return true;
}

// Advance of one character in device pixels.
int Advance(const Font& f, uint32_t cp) {
    FT_UInt g;
    FT_Face face = FaceFor(f, cp, g);
    if (!LoadGlyph(f, face, g, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO))
        return 0;
    // Advances come in 1/64 pixel; adding 32 before the shift rounds to the nearest pixel: 470
    // becomes 502 >> 6 = 7.
    return (int)((face->glyph->advance.x + 32) >> 6);
}

// The byte count is kept because ExtTextOut's dx array has an entry per byte, not per character.
struct Char {
    uint32_t cp;
    int bytes;
};

// Cuts code page 936 bytes into characters. A lead byte (0x81 to 0xFE) takes the next byte with it
// if that is a valid second byte inside the count; otherwise it stands alone, so the loop advances
// each time and does not read past the end.
std::vector<Char> Split(const char* text, int count) {
    std::vector<Char> out;
    const unsigned char* p = (const unsigned char*)text;
    for (int i = 0; i < count;) {
        const int n = (p[i] >= 0x81 && p[i] <= 0xFE && i + 1 < count && p[i + 1] >= 0x40 &&
                       p[i + 1] != 0x7F && p[i + 1] != 0xFF)
                          ? 2
                          : 1;
        out.push_back(Char{DecodeOne(p + i, n), n});
        i += n;
    }
    return out;
}

// A negative count means the text ends at its NUL, and gives 0 for null text. Zero and positive
// counts are passed on even when the text is null, so callers check for that.
int Count(const char* text, int count) {
    return count < 0 ? (text ? (int)std::strlen(text) : 0) : count;
}

// Device-pixel width of the text, with character spacing and explicit advances when given.
int Width(const Font& f, const std::vector<Char>& chars, int extra) {
    int w = 0;
    for (const Char& c : chars)
        w += Advance(f, c.cp) + extra;
    return w;
}

// Draws the glyph images and then any underline and strikeout. Coordinates and advances are device
// pixels, advances needs an entry for each character, and clip is null when the Canvas limits
// alone apply.
void DrawGlyphs(DcObj& dc, Canvas& c, const Font& f, int x, int baseline, const std::vector<Char>& chars,
                const std::vector<int>& advances, const RECT* clip) {
    const uint32_t color = ToPixel(PlainColor(dc.st.textColor));
    int pen = x;
    for (size_t i = 0; i < chars.size(); ++i) {
        FT_UInt g;
        FT_Face face = FaceFor(f, chars[i].cp, g);
        // Control characters draw nothing, and neither does a glyph that fails to load or render,
        // but the pen still moves on below, so the rest of the line keeps its place.
        if (chars[i].cp >= 0x20 && LoadGlyph(f, face, g, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            // bitmap_top counts upwards from the baseline while device rows count downwards, hence
            // the subtraction: baseline 20 and top 9 put the first row at 11.
            const int left = pen + face->glyph->bitmap_left, top = baseline - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const unsigned char* src = bm.buffer + (long)row * bm.pitch;
                const int y = top + (int)row;
                for (unsigned col = 0; col < bm.width; ++col) {
                    // One bit per pixel, leftmost pixel in the highest bit: column 10 is bit 0x20
                    // of byte 1.
                    if (!(src[col >> 3] & (0x80 >> (col & 7))))
                        continue;
                    const int px = left + (int)col;
                    if (clip && (px < clip->left || px >= clip->right || y < clip->top || y >= clip->bottom))
                        continue;
                    if (c.Visible(px, y))
                        c.s->px[(size_t)y * c.s->width + px] = c.s->Quantize(color);
                }
            }
        }
        pen += advances[i];
    }
    // The lines run over the sum of the advances, so they also cover spaces and extra character
    // spacing.
    const int total = pen - x;
    auto line = [&](int y, int thick) {
        for (int t = 0; t < thick; ++t)
            c.Spans(y + t, x, x + total, [&](int a, int b) {
                for (int px = a; px < b; ++px)
                    if (!clip ||
                        (px >= clip->left && px < clip->right && y + t >= clip->top && y + t < clip->bottom))
                        c.s->px[(size_t)(y + t) * c.s->width + px] = c.s->Quantize(color);
            });
    };
    // One pixel thick up to ppem 27, two from 28 on.
    const int thick = std::max(1, f.ppem / 14);
    if (f.lf.lfUnderline)
        line(baseline + std::max(1, f.descent / 2), thick);
    if (f.lf.lfStrikeOut)
        line(baseline - f.ascent / 3, thick);
}

// Rounds to the nearest whole number with halves going up: 2.5 gives 3 and -2.5 gives -2.
long Round(double v) {
    return WholeWithin<long>(v + 0.5, WHOLE_FLOOR, 0); // a pixel far off the surface at the end
}

} // namespace

namespace winport_gdi {

// Code points of a code page 936 text. No lock is taken, as splitting and converting use neither
// the faces nor the caches.
std::vector<uint32_t> DecodeText(const char* text, int count) {
    std::vector<uint32_t> out;
    for (const Char& c : Split(text, Count(text, count)))
        out.push_back(c.cp);
    return out;
}

// Adds up the advances in device pixels and converts the total once, so the result does not
// collect a rounding error for each character as a sum of logical widths would.
bool TextExtent(DcObj& dc, const char* text, int count, SIZE& out) {
    std::lock_guard<std::recursive_mutex> lock(Mu());
    Font f;
    count = Count(text, count);
    // Count has already run, so a null text fails for a positive count, while a null text with a
    // negative count has become empty and is measured as width 0 with the font's height.
    if (!Realise(dc, f) || (count > 0 && !text))
        return false;
    const int w = Width(f, Split(text, count), (int)Round(dc.st.charExtra * f.sx));
    out.cx = (LONG)Round(w / f.sx);
    out.cy = (LONG)Round((f.ascent + f.descent) / f.sy);
    return true;
}

// Reports the realised font in logical units: vertical values divided by sy, horizontal ones by
// sx.
bool TextMetrics(DcObj& dc, TEXTMETRIC& tm) {
    std::lock_guard<std::recursive_mutex> lock(Mu());
    Font f;
    if (!Realise(dc, f))
        return false;
    auto ly = [&](int v) { return (LONG)Round(v / f.sy); };
    auto lx = [&](int v) { return (LONG)Round(v / f.sx); };
    tm = TEXTMETRIC{};
    tm.tmAscent = ly(f.ascent);
    tm.tmDescent = ly(f.descent);
    // Added from the two rounded parts, so height equals ascent plus descent exactly, whatever the
    // mapping mode does to the rounding.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = ly(f.internalLeading);
    tm.tmExternalLeading = ly(f.externalLeading);
    tm.tmAveCharWidth = lx(f.aveWidth);
    tm.tmMaxCharWidth = lx(f.maxWidth);
    tm.tmWeight = f.lf.lfWeight ? f.lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = f.lf.lfItalic;
    tm.tmUnderlined = f.lf.lfUnderline;
    tm.tmStruckOut = f.lf.lfStrikeOut;
    // TMPF_FIXED_PITCH set means a variable pitch, as on Windows.
    tm.tmPitchAndFamily =
        (BYTE)(TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(f.face) ? 0 : TMPF_FIXED_PITCH) |
               (f.lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = f.lf.lfCharSet;
    return true;
}

// Gives back the name the font was created with, not the one fontconfig matched. Without a buffer
// the result is the size needed including the NUL; with one it is the number of characters copied,
// without the NUL.
int TextFace(DcObj& dc, int size, char* face) {
    if (!dc.st.font)
        return 0;
    const char* name = dc.st.font->lf.lfFaceName;
    const int len = (int)strnlen(name, LF_FACESIZE - 1);
    if (!face)
        return len + 1;
    if (size <= 0)
        return 0;
    // One place is kept for the NUL: "Arial" with size 4 copies "Ari" and returns 3.
    const int n = std::min(len, size - 1);
    std::memcpy(face, name, (size_t)n);
    face[n] = '\0';
    return n;
}

// Widths of one character: space before the ink, ink, and space after it. Loads with the same
// flags as Advance, so the numbers agree with the drawn text.
bool CharAbc(DcObj& dc, UINT ch, ABC& abc) {
    std::lock_guard<std::recursive_mutex> lock(Mu());
    Font f;
    if (!Realise(dc, f))
        return false;
    // A value above 0xFF is a double-byte character with its lead byte high: 0xD6D0 becomes the
    // bytes D6 D0. Smaller values use the second byte alone.
    unsigned char b[2] = {(unsigned char)(ch >> 8), (unsigned char)ch};
    const uint32_t cp = ch > 0xFF ? DecodeOne(b, 2) : DecodeOne(b + 1, 1);
    FT_UInt g;
    FT_Face face = FaceFor(f, cp, g);
    if (!LoadGlyph(f, face, g, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO))
        return false;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    abc.abcA = (int)(m.horiBearingX >> 6);
    abc.abcB = (UINT)((m.width + 63) >> 6);
    // C is what remains of the advance, so the three add up to it in device pixels: bearing 1, ink
    // 5 and advance 7 give C = 1. It can be negative when the ink reaches past the advance. Each
    // part is then converted on its own.
    abc.abcC = (int)((face->glyph->advance.x + 32) >> 6) - abc.abcA - (int)abc.abcB;
    abc.abcA = (int)Round(abc.abcA / f.sx);
    abc.abcB = (UINT)Round(abc.abcB / f.sx);
    abc.abcC = (int)Round(abc.abcC / f.sx);
    return true;
}

// Common end of TextOut, ExtTextOut and DrawText: fills the rectangle, works out advances and
// alignment, fills the text cell, draws, and moves the current position if asked. x, y, r and dx
// are in logical units.
bool DrawTextLine(DcObj& dc, int x, int y, UINT options, const RECT* r, const char* text, int count,
                  const INT* dx) {
    std::lock_guard<std::recursive_mutex> lock(Mu());
    Canvas c = MakeCanvas(dc);
    if (!c.s)
        return false;
    RECT dr{};
    if (r) {
        POINT a = ToDevice(dc.st, POINT{r->left, r->top}), b = ToDevice(dc.st, POINT{r->right, r->bottom});
        // The corners are sorted because a mapping mode can flip an axis, which would leave the
        // top below the bottom and make the fill and the clip test empty.
        dr = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        // Comes before the check for empty text, so a call with ETO_OPAQUE, a rectangle and no
        // text still fills the rectangle, a common way to paint a solid area.
        if (options & ETO_OPAQUE) {
            const uint32_t bk = c.s->Quantize(ToPixel(PlainColor(dc.st.bkColor)));
            for (int yy = std::max(dr.top, c.box.top); yy < std::min(dr.bottom, c.box.bottom); ++yy)
                c.Spans(yy, dr.left, dr.right, [&](int a0, int b0) {
                    std::fill_n(c.s->px.data() + (size_t)yy * c.s->width + a0, b0 - a0, bk);
                });
        }
    }
    count = Count(text, count);
    if (count <= 0 || !text)
        return true;
    Font f;
    if (!Realise(dc, f))
        return false;
    const std::vector<Char> chars = Split(text, count);
    std::vector<int> adv;
    const int extra = (int)Round(dc.st.charExtra * f.sx);
    size_t byte = 0;
    for (const Char& ch : chars) {
        if (dx) {
            // A double-byte character takes two dx entries, and its advance is their sum. Given
            // advances replace the font's own and the extra spacing alike.
            int v = dx[byte] + (ch.bytes == 2 ? dx[byte + 1] : 0);
            adv.push_back((int)Round(v * f.sx));
        } else
            adv.push_back(Advance(f, ch.cp) + extra);
        byte += (size_t)ch.bytes;
    }
    int width = 0;
    for (int a : adv)
        width += a;
    const UINT align = dc.st.textAlign;
    POINT ref = (align & TA_UPDATECP) ? dc.st.current : POINT{x, y};
    POINT d = ToDevice(dc.st, ref);
    int left = d.x;
    // TA_CENTER contains the bit of TA_RIGHT, so it is compared in full and tested first; the
    // other order would treat centred text as right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    // By default y is the top of the cell, so the baseline lies one ascent below it. TA_BASELINE
    // contains the bit of TA_BOTTOM, so the same order of tests is needed as for the horizontal
    // alignment.
    int baseline = d.y + f.ascent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = d.y;
    else if (align & TA_BOTTOM)
        baseline = d.y - f.descent;
    // Opaque mode paints the text's own cell, the summed advances wide and ascent plus descent
    // high. It is passed over with ETO_OPAQUE, and comes before the glyphs, which it would
    // otherwise cover.
    if (dc.st.bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
        const uint32_t bk = ToPixel(PlainColor(dc.st.bkColor));
        const int top = baseline - f.ascent;
        for (int yy = std::max(top, (int)c.box.top);
             yy < std::min(top + f.ascent + f.descent, (int)c.box.bottom); ++yy)
            c.Spans(yy, left, left + width, [&](int a0, int b0) {
                for (int xx = a0; xx < b0; ++xx)
                    if (!(options & ETO_CLIPPED) || !r ||
                        (xx >= dr.left && xx < dr.right && yy >= dr.top && yy < dr.bottom))
                        c.s->px[(size_t)yy * c.s->width + xx] = c.s->Quantize(bk);
            });
    }
    DrawGlyphs(dc, c, f, left, baseline, chars, adv, (options & ETO_CLIPPED) && r ? &dr : nullptr);
    if (align & TA_UPDATECP) {
        // Left-aligned text moves the position to its right end, right-aligned text to its left
        // end, and centred text leaves it where it was. The line advances horizontally, so just x
        // is stored.
        POINT end = ToLogical(dc.st, POINT{(align & TA_CENTER) == TA_CENTER ? d.x
                                           : (align & TA_RIGHT)             ? left
                                                                            : left + width,
                                           d.y});
        dc.st.current.x = end.x;
    }
    return true;
}

namespace {

// What a glyph outline request's result depends on besides the kind of result.
struct GlyphKey {
    // The pointer identifies the font file, since cached faces stay open and their addresses are
    // not used again for another file.
    FT_Face face;
    FT_UInt glyph;
    FT_Int32 flags;
    int xppem, ppem;
    bool embolden, oblique;
    // The four FIXED values of the matrix as fraction and whole part each, so that the defaulted
    // comparison covers them.
    WORD matrix[8];
    bool operator==(const GlyphKey&) const = default;
};

// The last result worked out: its metrics and the data of its kind (none for GGO_METRICS).
struct LastGlyph {
    // False until a result is complete, so a request that fails half way cannot be answered from
    // stale or partial data later.
    bool valid = false;
    GlyphKey key{};
    UINT kind = 0;
    GLYPHMETRICS metrics{};
    std::vector<BYTE> data;
};

// Hands out a finished result by the Windows convention: metrics are filled in each case, a null
// or zero-sized buffer asks for the byte count, and a buffer that is too small gets GDI_ERROR and
// no data.
DWORD Deliver(const LastGlyph& r, UINT kind, GLYPHMETRICS* gm, DWORD size, void* buffer) {
    if (gm)
        *gm = r.metrics;
    if (kind == GGO_METRICS)
        return 0;
    if (!buffer || size == 0)
        return (DWORD)r.data.size();
    if (size < r.data.size())
        return GDI_ERROR;
    if (!r.data.empty())
        std::memcpy(buffer, r.data.data(), r.data.size());
    return (DWORD)r.data.size();
}

} // namespace

// Loads and transforms the outline, rasterises it to find the inked box, then builds the data of
// the asked kind and stores it all in last for Deliver. The order matters, because each step
// changes the outline in the face's glyph slot in place.
DWORD GlyphOutline(DcObj& dc, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD size, void* buffer,
                   const MAT2* mat) {
    std::lock_guard<std::recursive_mutex> lock(Mu());
    Font f;
    if (!mat || !Realise(dc, f))
        return GDI_ERROR;
    // The two modifier bits change how the glyph is found or loaded, not what is returned, so they
    // are taken off before the kind is compared.
    const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
    if (kind != GGO_METRICS && kind != GGO_BITMAP && kind != GGO_NATIVE)
        return GDI_ERROR;
    FT_Face face = f.face;
    FT_UInt glyph;
    // An index has a meaning within one face, so it is looked up in the main face and the fallback
    // is not tried. GetGlyphIndices reads its indices from the same face.
    if (format & GGO_GLYPH_INDEX) {
        glyph = ch;
        if ((FT_Long)glyph >= face->num_glyphs)
            return GDI_ERROR;
    } else {
        unsigned char b[2] = {(unsigned char)(ch >> 8), (unsigned char)ch};
        const uint32_t cp = ch > 0xFF ? DecodeOne(b, 2) : DecodeOne(b + 1, 1);
        face = FaceFor(f, cp, glyph);
    }
    // Embedded bitmaps are turned off because the steps below need an outline to transform.
    const FT_Int32 flags =
        FT_LOAD_NO_BITMAP | ((format & GGO_UNHINTED) ? FT_LOAD_NO_HINTING : FT_LOAD_DEFAULT);
    // A size query and the fetch that follows it get the one result worked out for the first.
    const GlyphKey key{face,
                       glyph,
                       flags,
                       f.xppem,
                       f.ppem,
                       face == f.face && f.emboldenPrimary,
                       face == f.face && f.obliquePrimary,
                       {mat->eM11.fract, (WORD)mat->eM11.value, mat->eM12.fract, (WORD)mat->eM12.value,
                        mat->eM21.fract, (WORD)mat->eM21.value, mat->eM22.fract, (WORD)mat->eM22.value}};
    // One entry for the whole process, guarded by the lock taken at the top.
    static LastGlyph last;
    // Metrics are stored with each kind, so a metrics request matches any entry with the same key.
    // A bitmap or native request needs an entry of its own kind, as the data differ.
    if (last.valid && last.key == key && (kind == GGO_METRICS || kind == last.kind))
        return Deliver(last, kind, gm, size, buffer);
    // Cleared before the work starts and set again at the very end, so an early return leaves no
    // half-filled entry behind.
    last.valid = false;
    if (!LoadGlyph(f, face, glyph, flags) || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return GDI_ERROR;
    FT_Outline& outline = face->glyph->outline;
    // Joins whole part and fraction into 16.16: value 1 with fract 0x8000 gives 98304, which is
    // 1.5.
    auto fixed = [](const FIXED& v) { return (FT_Fixed)((int32_t)v.value * 65536 + v.fract); };
    // FT_Matrix lists xx, xy, yx, yy, where xy is the share of y in the new x. In MAT2 that share
    // is eM21, so the two middle entries change places.
    FT_Matrix m{fixed(mat->eM11), fixed(mat->eM21), fixed(mat->eM12), fixed(mat->eM22)};
    FT_Outline_Transform(&outline, &m);
    FT_Vector advance = face->glyph->advance;
    FT_Vector_Transform(&advance, &m);

    // The black box is the inked part of the glyph's 1-bit image, as Windows reports it. (The outline's
    // own bounds would spare the image but do not give the same box: a corner or the tip of a curve that
    // reaches past the last pixel centre it covers inks no pixel there.)
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // Whole pixels of 26.6 coordinates: within a long.
    const long cx0 = WholeWithin<long>(box.xMin / 64.0, WHOLE_FLOOR, 0),
               cx1 = WholeWithin<long>(box.xMax / 64.0, WHOLE_CEIL, 0);
    const long cy0 = WholeWithin<long>(box.yMin / 64.0, WHOLE_FLOOR, 0),
               cy1 = WholeWithin<long>(box.yMax / 64.0, WHOLE_CEIL, 0);
    std::vector<BYTE> raw; // rows from the top
    size_t pitch = 0;
    long minCol = LONG_MAX, maxCol = -1, minRow = LONG_MAX, maxRow = -1;
    // An outline without points or area, such as a space, is not rasterised, and the product keeps
    // the image to at most 2^24 pixels.
    if (outline.n_points > 0 && cx1 > cx0 && cy1 > cy0 && (cx1 - cx0) * (cy1 - cy0) <= (1L << 24)) {
        const long width = cx1 - cx0;
        // Rows are padded to whole 32-bit units: 33 pixels need 2 units, so 8 bytes. The positive
        // pitch makes FreeType store the top row first.
        pitch = (size_t)((width + 31) / 32) * 4;
        raw.assign(pitch * (size_t)(cy1 - cy0), 0);
        FT_Bitmap bm;
        FT_Bitmap_Init(&bm);
        bm.rows = (unsigned)(cy1 - cy0);
        bm.width = (unsigned)width;
        bm.pitch = (int)pitch;
        bm.buffer = raw.data();
        bm.pixel_mode = FT_PIXEL_MODE_MONO;
        bm.num_grays = 2;
        // The raster's origin is the lower left corner of the bitmap, so the box is moved there,
        // in whole pixels of 64 units so that the shape still meets the pixel grid in the same
        // way.
        FT_Outline_Translate(&outline, -cx0 * 64, -cy0 * 64);
        FT_Outline_Get_Bitmap(Lib().ft, &outline, &bm);
        // Moved back because the native form below reads its points from this same outline.
        FT_Outline_Translate(&outline, cx0 * 64, cy0 * 64);
        // The inked extent, a byte at a time; bits past the width do not count.
        const size_t usedBytes = (size_t)((width + 7) / 8);
        // Keeps the bits inside the width in the last byte: width 10 uses 2 bytes and the mask is
        // 0xFF << 6 = 0xC0, two pixels. A multiple of 8 gives 0xFF.
        const BYTE lastMask = (BYTE)(0xFF << ((8 - width % 8) % 8));
        for (long y = 0; y < cy1 - cy0; ++y) {
            const BYTE* row = raw.data() + (size_t)y * pitch;
            auto at = [&](size_t i) { return i + 1 == usedBytes ? (BYTE)(row[i] & lastMask) : row[i]; };
            size_t first = 0;
            while (first < usedBytes && !at(first))
                ++first;
            if (first == usedBytes)
                continue;
            size_t last = usedBytes - 1;
            while (!at(last))
                --last;
            // Both bytes hold at least one set bit, so the two loops below end. 0x18 has three
            // clear bits before its ink and three after it.
            const BYTE f = at(first), l = at(last);
            int lead = 0, trail = 0;
            while (!(f & (0x80 >> lead)))
                ++lead;
            while (!(l & (1 << trail)))
                ++trail;
            // Column of the first inked pixel: byte 1 with lead 3 is column 11. The last one
            // counts back from the end of its byte, so byte 1 with trail 3 ends at 8 + 7 - 3 = 12.
            minCol = std::min(minCol, (long)(first * 8) + lead);
            maxCol = std::max(maxCol, (long)(last * 8) + 7 - trail);
            minRow = std::min(minRow, y);
            maxRow = y;
        }
    }
    // No ink was found. The box is then reported as 1 by 1 at the origin, while the advance keeps
    // its real value.
    const bool empty = maxCol < 0;
    GLYPHMETRICS metrics{};
    metrics.gmBlackBoxX = empty ? 1 : (UINT)(maxCol - minCol + 1);
    metrics.gmBlackBoxY = empty ? 1 : (UINT)(maxRow - minRow + 1);
    // Columns count right from cx0, but rows count down from the top edge cy1: with cy1 = 12 and
    // two blank rows the ink starts at height 10.
    metrics.gmptGlyphOrigin = empty ? POINT{0, 0} : POINT{(LONG)(cx0 + minCol), (LONG)(cy1 - minRow)};
    metrics.gmCellIncX = (SHORT)((advance.x + 32) >> 6);
    metrics.gmCellIncY = (SHORT)((advance.y + 32) >> 6);
    last.key = key;
    last.metrics = metrics;
    last.kind = kind;
    std::vector<BYTE>& data = last.data;
    data.clear();
    if (kind == GGO_BITMAP) {
        if (!empty) {
            // The bitmap handed out holds just the inked box, so it has a row size of its own. An
            // empty glyph leaves the data empty and its size 0.
            const size_t outPitch = ((metrics.gmBlackBoxX + 31) / 32) * 4;
            data.assign(outPitch * metrics.gmBlackBoxY, 0);
            for (UINT y = 0; y < metrics.gmBlackBoxY; ++y) {
                const BYTE* row = raw.data() + (size_t)(minRow + y) * pitch;
                for (UINT x = 0; x < metrics.gmBlackBoxX; ++x) {
                    // Each pixel is copied singly, because the inked box seldom starts at a byte
                    // boundary of the raw image: with minCol 3, output bit 0 comes from raw column
                    // 3.
                    const size_t col = (size_t)minCol + x;
                    if (row[col >> 3] & (0x80 >> (col & 7)))
                        data[y * outPitch + (x >> 3)] |= (BYTE)(0x80 >> (x & 7));
                }
            }
        }
    } else if (kind == GGO_NATIVE) {
        // Appends raw bytes, which may move the buffer; that is why the header is later found
        // again by its offset and not by a pointer.
        auto put = [&](const void* p, size_t n) {
            const BYTE* b = (const BYTE*)p;
            data.insert(data.end(), b, b + n);
        };
        auto fx = [](FT_Pos v) { // 26.6 to 16.16
            // 64ths times 1024 are 65536ths: 96 (1.5) becomes 0x18000, value 1 and fract 0x8000.
            // For -32 (-0.5) the value is -1 and the fraction again 0x8000, since the fraction
            // always counts upwards.
            const int32_t raw = (int32_t)(v * 1024);
            FIXED r;
            r.fract = (WORD)(raw & 0xFFFF);
            r.value = (SHORT)(raw >> 16);
            return r;
        };
        auto pfx = [&](FT_Vector v) { return POINTFX{fx(v.x), fx(v.y)}; };
        int first = 0;
        for (int k = 0; k < outline.n_contours; ++k) {
            // FreeType stores the index of each contour's last point, so the next contour begins
            // one after it; first has to be moved on in each branch, the skipped one included.
            const int lastPoint = outline.contours[k];
            const int n = lastPoint - first + 1;
            // A contour of one point (a hinting anchor) outlines nothing; the native buffer has none.
            if (n < 2) {
                first = lastPoint + 1;
                continue;
            }
            // The contour from an on-curve start, with the tags 1 on, 0 conic, 2 cubic.
            std::vector<FT_Vector> pts;
            std::vector<int> tags;
            int s = -1;
            for (int i = 0; i < n; ++i)
                if (FT_CURVE_TAG(outline.tags[first + i]) == FT_CURVE_TAG_ON) {
                    s = i;
                    break;
                }
            if (s < 0) { // only off-curve points: start at the midpoint of the first two
                const FT_Vector a = outline.points[first], b = outline.points[first + (1 % n)];
                pts.push_back(FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2});
                tags.push_back(FT_CURVE_TAG_ON);
                // Goes from point 1 round to point 0. The midpoint lies between those two, so
                // point 0 comes last and the closing step leads from it back to the start.
                for (int i = 1; i <= n; ++i) {
                    pts.push_back(outline.points[first + i % n]);
                    tags.push_back(FT_CURVE_TAG(outline.tags[first + i % n]));
                }
                s = 0;
            } else {
                // The same points in the same order, rotated so that the first on-curve point is
                // in front; a polygon header can hold no other kind of start.
                for (int i = 0; i < n; ++i) {
                    pts.push_back(outline.points[first + (s + i) % n]);
                    tags.push_back(FT_CURVE_TAG(outline.tags[first + (s + i) % n]));
                }
            }
            // The contour's byte count is not known yet, so the header goes out with 0 and is
            // completed after the records.
            const size_t headerAt = data.size();
            TTPOLYGONHEADER hdr{0, TT_POLYGON_TYPE, pfx(pts[0])};
            put(&hdr, sizeof(hdr));
            // Records as (type, points); the closing segment back to the start is added as needed.
            std::vector<std::pair<WORD, std::vector<FT_Vector>>> recs;
            const size_t m2 = pts.size();
            // Takes one step more than there are points, and the extra one returns to the start.
            // On A, off B, on C, on D gives a spline record [B, C] and a line record [D]; the line
            // from D to A is left out.
            for (size_t i = 1; i <= m2; ++i) {
                const bool closing = i == m2;
                const FT_Vector p = closing ? pts[0] : pts[i];
                const int tag = closing ? FT_CURVE_TAG_ON : tags[i];
                WORD type = tag == FT_CURVE_TAG_ON      ? TT_PRIM_LINE
                            : tag == FT_CURVE_TAG_CUBIC ? TT_PRIM_CSPLINE
                                                        : TT_PRIM_QSPLINE;
                if (type == TT_PRIM_LINE) {
                    // An on-curve point ends a pending spline, or continues the straight lines.
                    if (!recs.empty() && recs.back().first != TT_PRIM_LINE && !recs.back().second.empty() &&
                        (tags[i - 1] != FT_CURVE_TAG_ON)) {
                        // The spline's end point belongs to the spline's record. This also covers
                        // the closing step, so a contour ending in an off-curve point gets its
                        // start written out as the end.
                        recs.back().second.push_back(p);
                        continue;
                    }
                    if (closing)
                        break; // an implicit closing line
                    if (recs.empty() || recs.back().first != TT_PRIM_LINE)
                        recs.push_back({TT_PRIM_LINE, {}});
                    recs.back().second.push_back(p);
                } else {
                    // Off-curve points in a row share one record: two in a row for a cubic curve,
                    // any number for a quadratic one. After an on-curve point a new record begins.
                    const bool continueSpline =
                        !recs.empty() && recs.back().first == type && tags[i - 1] != FT_CURVE_TAG_ON;
                    if (!continueSpline)
                        recs.push_back({type, {}});
                    recs.back().second.push_back(p);
                }
            }
            for (const auto& rec : recs) {
                const WORD cpfx = (WORD)rec.second.size();
                // Type and count are written as two bytes each, directly followed by the points,
                // which is the packed layout Windows programs step through.
                put(&rec.first, 2);
                put(&cpfx, 2);
                for (const FT_Vector& v : rec.second) {
                    const POINTFX q = pfx(v);
                    put(&q, sizeof(q));
                }
            }
            // The count includes the header and all records, so a reader adds it to the header's
            // address to reach the next contour. It is the header's first field, hence the copy to
            // its very start.
            const DWORD cb = (DWORD)(data.size() - headerAt);
            std::memcpy(data.data() + headerAt, &cb, sizeof(cb));
            first = lastPoint + 1;
        }
    }
    last.valid = true;
    return Deliver(last, kind, gm, size, buffer);
}

} // namespace winport_gdi

// ---- the handle form of text

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf)
        return nullptr;
    // Keeps its own copy of the description, so the caller's LOGFONT may go out of scope. No font
    // file is looked for here; that happens when text is measured or drawn.
    auto f = std::make_shared<FontObj>();
    f->lf = *lf;
    // Ends the name even if the caller filled the whole array, so code that reads it as a C string
    // stops inside it.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return (HFONT)Register(f, OBJ_FONT);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCTSTR face) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strikeOut;
    lf.lfCharSet = (BYTE)charSet;
    lf.lfOutPrecision = (BYTE)outPrecision;
    lf.lfClipPrecision = (BYTE)clipPrecision;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Answers from the same Match cache that drawing uses, so the path is the file that text in this
// face would be drawn from.
BOOL GetFontFileForFace(LPCTSTR face, BOOL bold, BOOL italic, char* path, int pathSize) {
    if (!face || !path || pathSize <= 0)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(Mu());
    const std::string name = Convert("CP936", "UTF-8", face);
    const auto m = Match(name, bold ? FW_BOLD : FW_NORMAL, italic != 0, IsCjkName(name));
    // Equality is refused too, as the NUL needs a byte: a 20-character path needs pathSize 21. A
    // path that does not fit fails and is not cut.
    if (m.first.empty() || (int)m.first.size() >= pathSize)
        return FALSE;
    std::memcpy(path, m.first.c_str(), m.first.size() + 1);
    return TRUE;
}

// The height is passed on in tenths of a point, the unit CreatePointFontIndirect expects, so 120
// means 12 points.
BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face, CDC* dc) {
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* dc) {
    if (!lf)
        return FALSE;
    LOGFONT copy = *lf;
    HDC h = dc ? dc->m_hDC : nullptr;
    // Declared outside the branch so that its DC outlives the branch, as h is used for the
    // conversions below.
    CDC screen;
    if (!h) {
        screen.CreateCompatibleDC(nullptr);
        h = screen.m_hDC;
    }
    // Tenths of a point to device pixels, then to the DC's logical units.
    POINT pt{0, WholeWithin<LONG>((double)GetDeviceCaps(h, LOGPIXELSY) * lf->lfHeight / 720, WHOLE_ROUND, 0)};
    POINT org{0, 0};
    ::DPtoLP(h, &pt, 1);
    ::DPtoLP(h, &org, 1);
    // The converted origin is taken off so that a shifted window or viewport does not count as
    // height. The minus sign makes it an em size, which is what a point size means.
    copy.lfHeight = -std::abs(pt.y - org.y);
    return CreateFontIndirect(&copy);
}

// Declares dc and g in the calling function and expects its handle to be named h. It is not
// wrapped in a block, since g has to live until the function returns; the semicolon after its use
// completes the last return.
#define WINPORT_TEXT_DC(...)                                                                                 \
    DcObj* dc = LookupDc(h);                                                                                 \
    if (!dc)                                                                                                 \
        return FALSE;                                                                                        \
    CallGuard g(dc, __VA_ARGS__);                                                                            \
    if (g.failed)                                                                                            \
    return FALSE

BOOL TextOut(HDC h, int x, int y, LPCTSTR text, int count) {
    WINPORT_TEXT_DC("TextOut", {x, y, count});
    // Settled before the text is stored, because a negative count must not reach the string's
    // assign.
    count = Count(text, count);
    if (g.rec && text)
        g.rec->text.assign(text, (size_t)count);
    // When nothing is to be drawn the call still counts as successful.
    return !g.draw || DrawTextLine(*dc, x, y, 0, nullptr, text, count, nullptr);
}

BOOL ExtTextOut(HDC h, int x, int y, UINT options, LPCRECT r, LPCTSTR text, UINT count, const INT* dx) {
    WINPORT_TEXT_DC("ExtTextOut", {x, y, (long)options, r ? r->left : 0, r ? r->top : 0, r ? r->right : 0,
                                   r ? r->bottom : 0});
    if (g.rec && text)
        g.rec->text.assign(text, count);
    return !g.draw || DrawTextLine(*dc, x, y, options, r, text, (int)count, dx);
}

// Refuses a negative count, which TextExtent by itself would read as NUL-terminated text.
BOOL GetTextExtentPoint32(HDC h, LPCTSTR text, int count, LPSIZE size) {
    DcObj* dc = LookupDc(h);
    if (!dc || !size || count < 0)
        return FALSE;
    return TextExtent(*dc, text, count, *size);
}

BOOL GetTextExtentPoint(HDC h, LPCTSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32(h, text, count, size);
}

BOOL GetTextMetrics(HDC h, LPTEXTMETRIC tm) {
    DcObj* dc = LookupDc(h);
    return dc && tm && TextMetrics(*dc, *tm);
}

int GetTextFace(HDC h, int size, LPTSTR face) {
    DcObj* dc = LookupDc(h);
    return dc ? TextFace(*dc, size, face) : 0;
}

BOOL GetCharABCWidths(HDC h, UINT first, UINT last, LPABC abc) {
    DcObj* dc = LookupDc(h);
    if (!dc || !abc || last < first)
        return FALSE;
    // Stops at the first character that fails; the entries before it have been written by then.
    // The array needs last - first + 1 entries, with abc[0] belonging to first.
    for (UINT c = first; c <= last; ++c)
        if (!CharAbc(*dc, c, abc[c - first]))
            return FALSE;
    return TRUE;
}

BOOL GetCharWidth32(HDC h, UINT first, UINT last, LPINT widths) {
    DcObj* dc = LookupDc(h);
    if (!dc || !widths || last < first)
        return FALSE;
    for (UINT c = first; c <= last; ++c) {
        ABC abc;
        if (!CharAbc(*dc, c, abc))
            return FALSE;
        // The three widths add up to the advance, the C part taking whatever bearing and ink leave
        // over.
        widths[c - first] = abc.abcA + (int)abc.abcB + abc.abcC;
    }
    return TRUE;
}

BOOL GetCharWidth(HDC h, UINT first, UINT last, LPINT widths) {
    return GetCharWidth32(h, first, last, widths);
}

FIXED FixedFromDouble(double v) {
    // Half a unit is added away from zero and the rest cut off: 0.5 becomes 32768, so value 0 and
    // fract 0x8000; -0.5 becomes -32768, so value -1 and the same fraction.
    const LONG raw = WholeWithin<LONG>(v * 65536.0 + (v < 0 ? -0.5 : 0.5), WHOLE_TRUNCATE, 0);
    FIXED f;
    f.fract = (WORD)(raw & 0xFFFF);
    f.value = (SHORT)(raw >> 16);
    return f;
}

DWORD GetGlyphOutline(HDC h, UINT ch, UINT format, LPGLYPHMETRICS gm, DWORD size, LPVOID buffer,
                      const MAT2* mat) {
    DcObj* dc = LookupDc(h);
    if (!dc)
        return GDI_ERROR;
    CallGuard g(dc, "GetGlyphOutline", {(long)ch, (long)format, (long)size});
    if (g.failed)
        return GDI_ERROR;
    return GlyphOutline(*dc, ch, format, gm, size, buffer, mat);
}

// ---- DrawText: lines, word breaks, prefixes, alignment within a rectangle

namespace {

struct Line {
    std::string text;
    int underline = -1; // byte index of the character after a single '&'
};

// Measures through the DC's own font and spacing, in logical units. sz starts at zero, so a failed
// measurement counts as no width.
int LineWidth(HDC h, const std::string& s) {
    SIZE sz{0, 0};
    GetTextExtentPoint32(h, s.data(), (int)s.size(), &sz);
    return sz.cx;
}

// Byte length of the character at i.
int CharLen(const std::string& s, size_t i) {
    const unsigned char c = (unsigned char)s[i];
    return c >= 0x81 && c <= 0xFE && i + 1 < s.size() ? 2 : 1;
}

// Takes out the prefix marks: "&File" gives "File" with underline 0, and "A&&B" gives "A&B"
// without one. When several are marked the last one counts, and a lone '&' at the very end is
// dropped.
Line StripPrefix(const std::string& s, UINT format) {
    Line out;
    if (format & DT_NOPREFIX) {
        out.text = s;
        return out;
    }
    // Steps by whole characters so that the two bytes of a double-byte character stay together.
    for (size_t i = 0; i < s.size(); i += (size_t)CharLen(s, i)) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&')
                out.underline = (int)out.text.size();
        } else if (s[i] == '&')
            continue;
        out.text.append(s, i, (size_t)CharLen(s, i));
    }
    return out;
}

std::string ExpandTabs(const std::string& s) {
    std::string out;
    for (char c : s) {
        // At least one space is added, then more up to a multiple of 8: "ab" gets 6, and 8
        // characters get another 8.
        if (c == '\t')
            do
                out += ' ';
            while (out.size() % 8);
        else
            out += c;
    }
    return out;
}

// Splits one paragraph at spaces, or between any two double-byte characters, to fit width.
void Wrap(HDC h, const std::string& para, int width, std::vector<std::string>& out) {
    std::string rest = para;
    while (!rest.empty()) {
        if (LineWidth(h, rest) <= width) {
            out.push_back(rest);
            return;
        }
        // Both are byte offsets into rest: fit is the end of what still fits, lastBreak the last
        // place in it where the line may be cut.
        size_t fit = 0, lastBreak = 0;
        for (size_t i = 0; i < rest.size();) {
            const size_t n = (size_t)CharLen(rest, i);
            // The whole beginning is measured anew each time, so the sum of advances is rounded
            // once, just as when the line is drawn.
            if (LineWidth(h, rest.substr(0, i + n)) > width)
                break;
            i += n;
            fit = i;
            // A break may follow a space, follow a double-byte character, or come before one. With
            // 10 units per character and width 35, "ab cd" fits up to 3, breaks there, and gives
            // "ab" and then "cd".
            if (rest[i - 1] == ' ')
                lastBreak = i;
            else if (n == 2 || (i < rest.size() && (unsigned char)rest[i] >= 0x81))
                lastBreak = i;
        }
        size_t cut = lastBreak ? lastBreak : (fit ? fit : (size_t)CharLen(rest, 0));
        if (!lastBreak) {
            // A word longer than the line stays whole, as Windows does, up to the next space.
            const size_t sp = rest.find(' ');
            cut = sp == std::string::npos ? rest.size() : sp + 1;
        }
        std::string line = rest.substr(0, cut);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out.push_back(line);
        // Each cut takes at least one byte, so rest gets shorter and the loop ends. Spaces at the
        // break are dropped on both sides, so the next line starts with a word.
        rest = rest.substr(cut);
        while (!rest.empty() && rest[0] == ' ')
            rest.erase(0, 1);
    }
}

} // namespace

// Splits the text into lines, strips prefixes, wraps and shortens them, then either reports the
// size (DT_CALCRECT) or draws line by line through DrawTextLine. Returns a height in logical
// units, or 0 on failure.
int DrawText(HDC h, LPCTSTR text, int count, LPRECT r, UINT format) {
    DcObj* dc = LookupDc(h);
    if (!dc || !r || !text)
        return 0;
    count = Count(text, count);
    CallGuard g(dc, "DrawText", {r->left, r->top, r->right, r->bottom, (long)format});
    if (g.rec)
        g.rec->text.assign(text, (size_t)count);
    if (g.failed)
        return 0;
    std::string all(text, (size_t)count);
    if (format & DT_EXPANDTABS)
        all = ExpandTabs(all);
    TEXTMETRIC tm{};
    GetTextMetrics(h, &tm);
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const int width = r->right - r->left;

    std::vector<std::string> raw;
    if (format & DT_SINGLELINE) {
        std::string one;
        // Looking at single bytes is enough, because the second byte of a code page 936 character
        // is 0x40 or higher and cannot be a line end.
        for (char c : all)
            if (c != '\r' && c != '\n')
                one += c;
        raw.push_back(one);
    } else {
        std::string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\r' || all[i] == '\n') {
                // CR LF is one line end, not two; a lone CR or LF also ends a line.
                if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
                    ++i;
                raw.push_back(cur), cur.clear();
            } else
                cur += all[i];
        }
        raw.push_back(cur);
    }
    std::vector<Line> lines;
    for (const std::string& para : raw) {
        Line stripped = StripPrefix(para, format);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            std::vector<std::string> wrapped;
            Wrap(h, stripped.text, width, wrapped);
            // Wrap gives nothing for an empty paragraph, but a blank line must still take up its
            // height.
            if (wrapped.empty())
                wrapped.push_back("");
            // The underline index counts from the start of the paragraph, so it is given to the
            // first wrapped line alone.
            for (size_t i = 0; i < wrapped.size(); ++i)
                lines.push_back(Line{wrapped[i], i == 0 ? stripped.underline : -1});
        } else
            lines.push_back(stripped);
    }
    // Left out when measuring, so DT_CALCRECT reports the width of the full text and not that of a
    // shortened one.
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && !(format & DT_CALCRECT)) {
        for (Line& l : lines) {
            if (LineWidth(h, l.text) <= width)
                continue;
            std::string s = l.text;
            while (!s.empty() && LineWidth(h, s + "...") > width)
                s.erase(s.size() - (s.size() >= 2 && (unsigned char)s[s.size() - 2] >= 0x81 ? 2 : 1));
            l.text = s + "...";
        }
    }
    int maxWidth = 0;
    for (const Line& l : lines)
        maxWidth = std::max(maxWidth, LineWidth(h, l.text));
    const int total = lineHeight * (int)lines.size();
    // Just the right and bottom edges are changed, and nothing is drawn.
    if (format & DT_CALCRECT) {
        r->right = r->left + maxWidth;
        r->bottom = r->top + total;
        return total;
    }
    int top = r->top;
    // Vertical placement applies to single lines: in a rectangle 100 high with line height 16,
    // DT_VCENTER starts at (100 - 16) / 2 = 42.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = r->top + (r->bottom - r->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = r->bottom - lineHeight;
    }
    if (g.draw) {
        // x and y below are the top left of each line, so the DC's own alignment is set aside.
        // This also drops TA_UPDATECP, so the current position is neither used nor moved.
        const UINT savedAlign = dc->st.textAlign;
        dc->st.textAlign = TA_LEFT | TA_TOP;
        int y = top;
        for (const Line& l : lines) {
            const int w = LineWidth(h, l.text);
            int x = r->left;
            if (format & DT_CENTER)
                x = r->left + (width - w) / 2;
            else if (format & DT_RIGHT)
                x = r->right - w;
            // Called directly and not through ExtTextOut, so the lines do not pass through a
            // CallGuard of their own. Unless DT_NOCLIP is given, r cuts off what sticks out.
            DrawTextLine(*dc, x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, r, l.text.data(),
                         (int)l.text.size(), nullptr);
            // The index may lie beyond the line after wrapping or shortening; nothing is
            // underlined then.
            if (l.underline >= 0 && l.underline < (int)l.text.size()) {
                const int ux = x + LineWidth(h, l.text.substr(0, (size_t)l.underline));
                const int uw = LineWidth(
                    h, l.text.substr((size_t)l.underline, (size_t)CharLen(l.text, (size_t)l.underline)));
                RECT u{ux, y + tm.tmAscent + 1, ux + uw, y + tm.tmAscent + 2};
                HBRUSH b = CreateSolidBrush(dc->st.textColor);
                // The log's recording flag is off around FillRect, as the underline is part of
                // this DrawText call. The former value is put back, not simply true, because it
                // may have been off already.
                const bool rec = dc->log->recording;
                dc->log->recording = false;
                FillRect(h, &u, b);
                dc->log->recording = rec;
                DeleteObject(b);
            }
            y += lineHeight;
        }
        dc->st.textAlign = savedAlign;
    }
    // For a single line placed in the middle this is the distance from the rectangle's top to the
    // text's bottom: 42 + 16 = 58 in the example above.
    if (format & (DT_VCENTER | DT_BOTTOM))
        return top - r->top + total;
    return total;
}

// Gives one index per character, not per byte, so a double-byte character fills one entry and the
// result can be smaller than count. Without an indices array just the number of characters is
// returned.
DWORD GetGlyphIndices(HDC h, LPCTSTR text, int count, LPWORD indices, DWORD flags) {
    DcObj* dc = LookupDc(h);
    if (!dc || !text || count < 0)
        return GDI_ERROR;
    std::lock_guard<std::recursive_mutex> lock(Mu());
    Font f;
    if (!Realise(*dc, f))
        return GDI_ERROR;
    const std::vector<Char> chars = Split(text, count);
    if (indices)
        for (size_t i = 0; i < chars.size(); ++i) {
            // Looked up in the main face without the fallback, because a bare index could not tell
            // which of two faces it belongs to.
            const FT_UInt g = FT_Get_Char_Index(f.face, chars[i].cp);
            // A missing character is index 0, or 0xFFFF when the caller asked for missing ones to
            // be marked.
            indices[i] = (WORD)(g || !(flags & GGI_MARK_NONEXISTING_GLYPHS) ? g : 0xFFFF);
        }
    return (DWORD)chars.size();
}
