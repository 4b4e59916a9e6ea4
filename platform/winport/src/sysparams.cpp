// System parameters over fontconfig, and the label editing of tree views (declared in sysparams.h).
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

LRESULT NotifyTreeParent(HWND tree, NMTVDISPINFO& info, UINT code) {
    info.hdr.hwndFrom = tree;
    info.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(tree);
    info.hdr.code = code;
    HWND parent = ::GetParent(tree);
    return parent ? ::SendMessage(parent, WM_NOTIFY, info.hdr.idFrom, (LPARAM)&info) : 0;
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

LRESULT winport::user::EditTreeLabel(HWND tree, HTREEITEM item, LPCTSTR text) {
    if (!::IsWindowEnabled(tree))
        return 0;
    CTreeCtrl* ctrl = static_cast<CTreeCtrl*>(CWnd::FromHandle(tree));
    CString old = ctrl->GetItemText(item);
    NMTVDISPINFO begin{};
    begin.item.mask = TVIF_TEXT | TVIF_HANDLE;
    begin.item.hItem = item;
    begin.item.pszText = old.GetBuffer();
    const LRESULT refused = NotifyTreeParent(tree, begin, TVN_BEGINLABELEDIT);
    old.ReleaseBuffer();
    if (refused)
        return 0;
    CString typed = text ? text : "";
    NMTVDISPINFO end{};
    end.item.mask = TVIF_TEXT | TVIF_HANDLE;
    end.item.hItem = item;
    end.item.pszText = text ? typed.GetBuffer() : nullptr;
    end.item.cchTextMax = typed.GetLength() + 1;
    const LRESULT answer = NotifyTreeParent(tree, end, TVN_ENDLABELEDIT);
    if (text)
        typed.ReleaseBuffer();
    return answer;
}
