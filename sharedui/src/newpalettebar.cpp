/*
 * Handles a toolbar's own customization and tool-tip notifications inside the control.
 * Customization notices sent to the parent come back through OnChildNotify, which picks a handler
 * by code; the handlers answer through pResult. Buttons on offer come from the m_pButtons array,
 * and the layout is saved in the registry when adjusting begins so that a reset can bring it back.
 * Tool-tip requests arrive through OnNotify instead and end in NeedText, which loads the string
 * whose id equals the tool's command id.
 */
#include "newpalettebar.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CNewPaletteBar, CToolBarCtrl)
BEGIN_MESSAGE_MAP(CNewPaletteBar, CToolBarCtrl)
END_MESSAGE_MAP()

CNewPaletteBar::~CNewPaletteBar() {
    // The bar owns the button array, which must come from new[]; a null pointer is fine here.
    delete[] m_pButtons;
}

CString CNewPaletteBar::GetButtonTextInfo(int) {
    return CString();
}

BOOL CNewPaletteBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    const BOOL made = CToolBarCtrl::Create(dwStyle, rect, pParentWnd, nID);
    InitPaletteBar();
    return made;
}

// A TRUE return ends the handling here, while FALSE lets the parent window handle the notification
// too. The local result stands in when the caller passes no pResult, so the handlers can write to
// it without a test.
BOOL CNewPaletteBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_NOTIFY || !lParam)
        return CToolBarCtrl::OnChildNotify(message, wParam, lParam, pResult);
    LRESULT local = 0;
    LRESULT* result = pResult ? pResult : &local;
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    switch (hdr->code) {
    case TBN_GETBUTTONINFO:
        return GetButtonInfo(hdr, result);
    case TBN_BEGINDRAG:
        return BeginDrag(hdr, result);
    case TBN_ENDDRAG:
        return EndDrag(hdr, result);
    case TBN_BEGINADJUST:
        return BeginAdjust(hdr, result);
    case TBN_ENDADJUST:
        return EndAdjust(hdr, result);
    case TBN_TOOLBARCHANGE:
        return ToolBarChange(hdr, result);
    case TBN_QUERYINSERT:
        return QueryInsert(hdr, result);
    case TBN_QUERYDELETE:
        return QueryDelete(hdr, result);
    case TBN_RESET:
        return Reset(hdr, result);
    case TBN_CUSTHELP:
        return CustomizeHelp(hdr, result);
    default:
        return CToolBarCtrl::OnChildNotify(message, wParam, lParam, pResult);
    }
}

BOOL CNewPaletteBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Tool-tip requests of the bar's own tools go through the bar's command routing.
    if (hdr && (hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW)) {
        LRESULT local = 0;
        return NeedText((UINT)hdr->idFrom, hdr, pResult ? pResult : &local);
    }
    return CToolBarCtrl::OnNotify(wParam, lParam, pResult);
}

BOOL CNewPaletteBar::GetButtonInfo(NMHDR* pNMHDR, LRESULT* pResult) {
    NMTOOLBAR* request = reinterpret_cast<NMTOOLBAR*>(pNMHDR);
    // The toolbar asks for index 0, 1, 2 and so on until the result is 0. With five buttons, the
    // request for index 5 ends the list.
    if (request->iItem < 0 || request->iItem >= m_nButtons || !m_pButtons) {
        *pResult = 0; // no more buttons
        return TRUE;
    }
    const CString text = GetButtonTextInfo(request->iItem);
    if (request->pszText && request->cchText > 0) {
        // One place is kept for the final zero: a buffer of 10 takes at most 9 characters of text.
        const int n = std::min(text.GetLength(), request->cchText - 1);
        memcpy(request->pszText, (LPCTSTR)text, (size_t)n);
        request->pszText[n] = 0;
    }
    request->tbButton = m_pButtons[request->iItem];
    *pResult = 1;
    return TRUE;
}

BOOL CNewPaletteBar::BeginDrag(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    // Unlike the other handlers this one returns FALSE, so the notification goes on to the parent.
    return FALSE;
}

BOOL CNewPaletteBar::EndDrag(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    return TRUE;
}

BOOL CNewPaletteBar::BeginAdjust(NMHDR*, LRESULT* pResult) {
    // Saved before the user changes anything; Reset restores exactly this state, so both must use
    // the same key and value name.
    SaveState(HKEY_CURRENT_USER, PALETTE_STATE_KEY, PALETTE_STATE_VALUE);
    *pResult = 0;
    return TRUE;
}

BOOL CNewPaletteBar::EndAdjust(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    return TRUE;
}

BOOL CNewPaletteBar::ToolBarChange(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    return TRUE;
}

// A result of 1 permits the insertion; QueryDelete answers in the same way, so no button is locked
// in place.
BOOL CNewPaletteBar::QueryInsert(NMHDR*, LRESULT* pResult) {
    *pResult = 1;
    return TRUE;
}

BOOL CNewPaletteBar::QueryDelete(NMHDR*, LRESULT* pResult) {
    *pResult = 1;
    return TRUE;
}

BOOL CNewPaletteBar::Reset(NMHDR*, LRESULT* pResult) {
    RestoreState(HKEY_CURRENT_USER, PALETTE_STATE_KEY, PALETTE_STATE_VALUE);
    *pResult = 1;
    return TRUE;
}

BOOL CNewPaletteBar::CustomizeHelp(NMHDR*, LRESULT* pResult) {
    AfxMessageBox("Help not implemented!");
    *pResult = 0;
    return TRUE;
}

BOOL CNewPaletteBar::OnNeedTextA(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    return NeedText(nID, pNMHDR, pResult);
}
BOOL CNewPaletteBar::OnNeedTextW(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
    return NeedText(nID, pNMHDR, pResult);
}

BOOL CNewPaletteBar::NeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    if (!pNMHDR || (pNMHDR->code != TTN_NEEDTEXTA && pNMHDR->code != TTN_NEEDTEXTW))
        return FALSE;
    const bool wide = pNMHDR->code == TTN_NEEDTEXTW;
    const UINT flags = wide ? reinterpret_cast<TOOLTIPTEXTW*>(pNMHDR)->uFlags
                            : reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR)->uFlags;
    UINT id = (UINT)pNMHDR->idFrom;
    // With this flag idFrom holds a window handle instead of an id, so the control's id is looked
    // up from the handle.
    if (flags & TTF_IDISHWND)
        id = (UINT)::GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom));
    CString text;
    if (id != 0)
        text.LoadString(id);
    // At most TOOLTIP_TEXT_MAX bytes, never half of a double-byte character.
    int keep = 0;
    while (keep < text.GetLength()) {
        // A byte with its high bit set is counted together with the next one. If a single byte of
        // room is left and such a pair follows, the loop stops one byte short instead of splitting
        // it.
        const int step = ((BYTE)text[keep] & 0x80) && keep + 1 < text.GetLength() ? 2 : 1;
        if (keep + step > TOOLTIP_TEXT_MAX)
            break;
        keep += step;
    }
    text = text.Left(keep);
    if (wide) {
        TOOLTIPTEXTW* request = reinterpret_cast<TOOLTIPTEXTW*>(pNMHDR);
        std::vector<WCHAR> converted((size_t)text.GetLength() + 1, 0);
        // The buffer has one element more than the text has bytes, and that one is not offered to
        // the conversion. A failed or empty conversion gives 0 and so an empty tip.
        const int n = MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), converted.data(),
                                          (int)converted.size() - 1);
        const int count = std::min(std::max(n, 0), TOOLTIP_TEXT_MAX);
        for (int i = 0; i < count; ++i)
            request->szText[i] = (std::remove_reference_t<decltype(request->szText[0])>)converted[(size_t)i];
        request->szText[count] = 0;
    } else {
        TOOLTIPTEXTA* request = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
        memcpy(request->szText, (LPCTSTR)text, (size_t)text.GetLength());
        request->szText[text.GetLength()] = 0;
    }
    if (pResult)
        *pResult = 0;
    return TRUE;
}
