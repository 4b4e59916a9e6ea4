// Paint DCs of windows: BeginPaint validates the window and hands out a DC on the window's client bitmap.
#include "winport/font.h"
#include "winport/windc.h"
#include "window_internal.h"

#include <cstring>

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    memset(lpPaint, 0, sizeof *lpPaint);
    if (!IsWindow(hWnd))
        return nullptr;
    GetClientRect(hWnd, &lpPaint->rcPaint);
    bool erase;
    {
        std::lock_guard<std::recursive_mutex> g(winport::detail::Lock());
        winport::detail::WindowRecord* r = winport::detail::Find(hWnd);
        erase = r && r->erase;
    }
    ValidateRect(hWnd, nullptr);
    lpPaint->hdc = GetDC(hWnd);
    // A pending erase clears the background before the window paints over it.
    if (erase && lpPaint->hdc)
        lpPaint->fErase = SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) ? FALSE : TRUE;
    return lpPaint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (lpPaint && lpPaint->hdc)
        ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
    HFONT f = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    return f ? CFont::FromHandle(f) : nullptr;
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
int CWnd::GetWindowRgn(HRGN) const { return 0; }
