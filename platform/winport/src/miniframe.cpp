/*
 * Creates mini frames as tool windows, with a default window class when the caller names none.
 */
#include "winport.h"
#include "winport/miniframe.h"

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

CMiniFrameWnd::CMiniFrameWnd() = default;
CMiniFrameWnd::~CMiniFrameWnd() = default;

// CreateEx wants a size, so the rectangle's edges are subtracted: left 10 and right 210 give a
// width of 200.
BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID) {
    // A pop-up frame has no id; nID only names a child frame.
    return CWnd::CreateEx(WS_EX_TOOLWINDOW, lpClassName ? lpClassName : "AfxFrameOrView",
                          lpWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr,
                          (dwStyle & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)) : nullptr);
}

// The rectangle stays as passed in; nothing is added for a caption or border.
void CMiniFrameWnd::CalcWindowRect(LPRECT, UINT) {}
