/*
 * Keeps a list of tool areas, each identified by its window and id, and works out from relayed
 * mouse messages which one the pointer is over. The answer is held in m_shown as an index into
 * m_tools, with -1 for none, so a change that shifts the list must reset it.
 */
#include "winport/tooltip.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
    return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | dwStyle, CRect(0, 0, 0, 0), pParentWnd, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return FALSE;
    // A null rectangle is stored as an empty one, which RelayEvent reads as the window's whole
    // client area.
    Tool tool{pWnd->GetSafeHwnd(), nIDTool, lpRectTool ? CRect(*lpRectTool) : CRect(0, 0, 0, 0), CString(),
              lpszText == LPSTR_TEXTCALLBACK};
    // The callback value is a marker, not a readable string, so it must not be copied as text.
    if (!tool.callback && lpszText != nullptr)
        tool.text = lpszText;
    auto same = std::find_if(m_tools.begin(), m_tools.end(),
                             [&](const Tool& t) { return t.window == tool.window && t.id == tool.id; });
    // Replacing in place keeps the other tools' indexes, and so m_shown, valid.
    if (same != m_tools.end())
        *same = tool;
    else
        m_tools.push_back(tool);
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
    CString text;
    text.LoadString(nIDText);
    return AddTool(pWnd, (LPCTSTR)text, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
    const HWND window = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(),
                                 [&](const Tool& t) { return t.window == window && t.id == nIDTool; }),
                  m_tools.end());
    m_shown = -1;
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
    const HWND window = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    for (Tool& t : m_tools)
        if (t.window == window && t.id == nIDTool) {
            t.callback = lpszText == LPSTR_TEXTCALLBACK;
            t.text = t.callback || lpszText == nullptr ? CString() : CString(lpszText);
        }
}

void CToolTipCtrl::Activate(BOOL bActivate) {
    m_bActive = bActivate;
    if (!bActivate)
        m_shown = -1;
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg) {
    if (lpMsg == nullptr || lpMsg->message < WM_MOUSEMOVE || lpMsg->message > WM_MOUSEWHEEL)
        return;
    ++m_nRelayed;
    if (!m_bActive)
        return;
    m_shown = -1;
    // Signed casts keep positions left of or above the client area negative: a low word of 0xFFFF
    // gives -1, not 65535.
    const CPoint at((int)(short)LOWORD(lpMsg->lParam), (int)(short)HIWORD(lpMsg->lParam));
    for (size_t i = 0; i < m_tools.size(); ++i) {
        const Tool& t = m_tools[i];
        if (t.window != lpMsg->hwnd)
            continue;
        CRect area = t.rect;
        if (area.IsRectEmpty())
            ::GetClientRect(t.window, &area);
        if (area.PtInRect(at)) {
            // Where areas overlap, the tool earlier in the list wins.
            m_shown = (int)i;
            return;
        }
    }
}
