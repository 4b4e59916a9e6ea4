// Enumeration of the installed font families over fontconfig (declared in fontenum.h). The font list is
// taken anew at every call: fonts installed meanwhile show up. Families are reported sorted by face
// name; their styles are merged, a character set counting as covered when any style covers it. Metrics
// come from the family's first font file through FreeType, scaled to an em of kEnumEm pixels.
#include "winport.h"
#include "wholenumber.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kEnumEm = 16;

// A Windows character set and the characters a font must hold to be offered in it, in the order the
// sets are reported.
struct CharSetProbe {
    int charSet;
    const char* script;
    // Both characters must be present; a set that needs one character repeats it.
    FcChar32 probes[2];
};
// The position in this table is also the bit number in Family::covered, so the table must not
// outgrow the 32 bits of an unsigned.
constexpr CharSetProbe kProbes[] = {
    {GB2312_CHARSET, "CHINESE_GB2312", {0x4E2D, 0x6C49}},
    {CHINESEBIG5_CHARSET, "CHINESE_BIG5", {0x7E41, 0x9AD4}},
    {SHIFTJIS_CHARSET, "Japanese", {0x3042, 0x65E5}},
    {HANGUL_CHARSET, "Hangul", {0xAC00, 0xAC00}},
    {ANSI_CHARSET, "Western", {'A', 0x00E9}},
    {EASTEUROPE_CHARSET, "Central European", {0x0151, 0x0151}},
    {RUSSIAN_CHARSET, "Cyrillic", {0x0436, 0x0436}},
    {GREEK_CHARSET, "Greek", {0x03B1, 0x03B1}},
    {TURKISH_CHARSET, "Turkish", {0x011F, 0x011F}},
    {BALTIC_CHARSET, "Baltic", {0x0117, 0x0117}},
    {VIETNAMESE_CHARSET, "Vietnamese", {0x01B0, 0x01B0}},
    {HEBREW_CHARSET, "Hebrew", {0x05D0, 0x05D0}},
    {ARABIC_CHARSET, "Arabic", {0x0627, 0x0627}},
    {THAI_CHARSET, "Thai", {0x0E01, 0x0E01}},
};
constexpr int kProbeCount = (int)(sizeof kProbes / sizeof kProbes[0]);

// One family merged from its styles. The face, names, file and index come from the first style
// met; later styles add to covered and scalable.
struct Family {
    std::string face;               // code page 936
    std::vector<std::string> names; // every name, code page 936
    unsigned covered = 0;           // bit i: kProbes[i]
    std::string file;
    int index = 0;
    bool scalable = false;
};

// Shortens a name to at most LF_FACESIZE - 1 bytes, leaving room for the terminator. With the
// Windows value of 32, twenty double-byte characters (40 bytes) are cut to 30, since a sixteenth
// would end at 32, past the limit of 31.
std::string CutFace(std::string acp) {
    if (acp.size() < LF_FACESIZE)
        return acp;
    // Cut before a double-byte character that would not fit whole.
    size_t end = 0;
    while (end < acp.size()) {
        const size_t step = IsDBCSLeadByte((BYTE)acp[end]) ? 2 : 1;
        if (end + step > LF_FACESIZE - 1)
            break;
        end += step;
    }
    return acp.substr(0, end);
}

// Adds one fontconfig pattern, that is one style, to the family it belongs to, making the family
// when it is new.
void AddPattern(std::map<std::string, Family>& families, FcPattern* p) {
    FcChar8* name = nullptr;
    std::vector<std::string> names;
    std::string chosen, zhAny;
    // Names and their language tags are parallel lists, read with the same index until the names
    // run out.
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        names.push_back(CutFace(winport::Utf8ToAcpString((const char*)name)));
        FcChar8* lang = nullptr;
        const std::string l =
            FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch ? (const char*)lang : "";
        // The first "zh-cn" name is the face. Failing that it is the first name with any Chinese
        // tag, then the first name of all: tags "en", "zh-tw" pick the second name.
        if (chosen.empty() && l == "zh-cn")
            chosen = names.back();
        if (zhAny.empty() && l.rfind("zh", 0) == 0)
            zhAny = names.back();
    }
    if (names.empty())
        return;
    if (chosen.empty())
        chosen = !zhAny.empty() ? zhAny : names.front();
    Family& f = families[chosen];
    // An empty face marks an entry that the map lookup has just made.
    if (f.face.empty()) {
        f.face = chosen;
        f.names = names;
        FcChar8* file = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) == FcResultMatch)
            f.file = (const char*)file;
        FcPatternGetInteger(p, FC_INDEX, 0, &f.index);
    }
    FcBool scalable = FcFalse;
    FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
    f.scalable = f.scalable || scalable;
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch)
        return;
    for (int i = 0; i < kProbeCount; ++i)
        if (FcCharSetHasChar(cs, kProbes[i].probes[0]) && FcCharSetHasChar(cs, kProbes[i].probes[1]))
            f.covered |= 1u << i;
}

void FillMetrics(const Family& f, NEWTEXTMETRICEX& tm) {
    static std::mutex mu;
    static FT_Library lib = nullptr;
    // Guards the one FreeType library that the calls share. It stays null when starting it fails,
    // and the next call tries again.
    std::lock_guard<std::mutex> g(mu);
    if (!lib && FT_Init_FreeType(&lib))
        lib = nullptr;
    NEWTEXTMETRIC& m = tm.ntmTm;
    m.tmHeight = kEnumEm, m.tmAscent = kEnumEm * 4 / 5, m.tmDescent = kEnumEm / 5,
    m.tmAveCharWidth = kEnumEm / 2;
    FT_Face face = nullptr;
    if (lib && !f.file.empty() && !FT_New_Face(lib, f.file.c_str(), f.index, &face)) {
        const double em = face->units_per_EM > 0 ? face->units_per_EM : 2048;
        // From font units to pixels: with an em of 2048, an ascender of 1900 gives 14.84, rounded
        // to 15.
        const auto scale = [em](double v) { return WholeWithin<LONG>(v * kEnumEm / em, WHOLE_ROUND, 0); };
        m.tmAscent = scale(face->ascender);
        // FreeType counts the descender negative below the baseline, while Windows wants the depth
        // as a positive number.
        m.tmDescent = scale(-face->descender);
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.ntmSizeEM = WholeWithin<UINT>(em, WHOLE_TRUNCATE, 0); // 16 bits or 2048
        m.ntmCellHeight = (UINT)(face->ascender - face->descender);
        // The OS/2 table may be absent; the average width then stays at half an em.
        if (const auto* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
            os2 && os2->xAvgCharWidth > 0) {
            m.tmAveCharWidth = scale(os2->xAvgCharWidth);
            m.ntmAvgWidth = (UINT)os2->xAvgCharWidth;
        }
        m.tmMaxCharWidth = scale((double)face->max_advance_width);
        FT_Done_Face(face);
    }
    m.tmWeight = FW_NORMAL;
    m.tmPitchAndFamily = (BYTE)(TMPF_VECTOR | (f.scalable ? TMPF_TRUETYPE : 0) | VARIABLE_PITCH);
}

} // namespace

// Calls proc once for each matching family and character set. Returns 0 as soon as proc does, else
// its last result, or 1 when nothing matched.
int EnumFontFamiliesEx(HDC, LPLOGFONT lf, FONTENUMPROC proc, LPARAM lParam, DWORD) {
    if (!lf || !proc)
        return 0;
    static std::once_flag fcStarted;
    std::call_once(fcStarted, [] {
        FcInit();
        std::atexit([] { FcFini(); }); // fontconfig's caches are not a leak of ours
    });
    // An empty pattern matches every font; the object set names the properties that AddPattern
    // reads.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_CHARSET, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::map<std::string, Family> families;
    for (int i = 0; set && i < set->nfont; ++i)
        AddPattern(families, set->fonts[i]);
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    // The name may fill its array without a terminator, so the length is bounded.
    const std::string wanted(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
    int result = 1;
    for (const auto& [key, f] : families) {
        // A family is found under any of its names, ignoring case, but is reported under its face.
        if (!wanted.empty() && std::none_of(f.names.begin(), f.names.end(), [&](const std::string& n) {
                return strcasecmp(n.c_str(), wanted.c_str()) == 0;
            }))
            continue;
        NEWTEXTMETRICEX tm{};
        FillMetrics(f, tm);
        for (int i = 0; i < kProbeCount; ++i) {
            // DEFAULT_CHARSET asks for each covered set: a family with Western and Greek is
            // reported twice, but once when GREEK_CHARSET is asked for.
            if (!(f.covered & (1u << i)) ||
                (lf->lfCharSet != DEFAULT_CHARSET && lf->lfCharSet != kProbes[i].charSet))
                continue;
            ENUMLOGFONTEX elf{};
            elf.elfLogFont.lfHeight = tm.ntmTm.tmHeight;
            elf.elfLogFont.lfWidth = tm.ntmTm.tmAveCharWidth;
            elf.elfLogFont.lfWeight = FW_NORMAL;
            elf.elfLogFont.lfCharSet = (BYTE)kProbes[i].charSet;
            elf.elfLogFont.lfOutPrecision = OUT_STROKE_PRECIS;
            elf.elfLogFont.lfQuality = DRAFT_QUALITY;
            elf.elfLogFont.lfPitchAndFamily = VARIABLE_PITCH;
            // CutFace keeps the face shorter than the array, and the zeroed structure supplies the
            // terminator.
            memcpy(elf.elfLogFont.lfFaceName, f.face.c_str(), f.face.size());
            memcpy(elf.elfFullName, f.face.c_str(), f.face.size());
            strncpy((char*)elf.elfScript, kProbes[i].script, sizeof elf.elfScript - 1);
            strcpy((char*)elf.elfStyle, "Regular");
            tm.ntmTm.tmCharSet = (BYTE)kProbes[i].charSet;
            result =
                proc(&elf.elfLogFont, &tm.ntmTm, f.scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, lParam);
            if (result == 0)
                return 0;
        }
    }
    return result;
}
