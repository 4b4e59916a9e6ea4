// System parameters over fontconfig (declared in sysparams.h).
#include "winport.h"

#include <cstdlib>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <mutex>

namespace {

// The family fontconfig matches for a family name (generic or not), in the system code page; empty when
// none.
CString MatchedFamily(const char* wanted) {
    static std::once_flag fcStarted;
    std::call_once(fcStarted, [] {
        FcInit();
        std::atexit([] { FcFini(); }); // fontconfig's caches are not a leak of ours
    });
    CString family;
    FcPattern* pat = FcNameParse((const FcChar8*)winport::AcpToUtf8(wanted).c_str());
    if (!pat)
        return family;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = winport::Utf8ToAcpString((const char*)name).c_str();
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return family;
}

} // namespace

BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, PVOID pvParam, UINT) {
    if (uiAction != SPI_GETICONTITLELOGFONT || !pvParam || (uiParam != 0 && uiParam < sizeof(LOGFONT)))
        return FALSE;
    const CString family = MatchedFamily("sans-serif");
    if (family.IsEmpty() || family.GetLength() >= LF_FACESIZE)
        return FALSE;
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH;
    std::memcpy(lf.lfFaceName, (LPCTSTR)family, family.GetLength() + 1);
    std::memcpy(pvParam, &lf, sizeof lf);
    return TRUE;
}

CString winport::InstalledFaceFor(LPCTSTR face) {
    return face && *face ? MatchedFamily(face) : CString();
}
