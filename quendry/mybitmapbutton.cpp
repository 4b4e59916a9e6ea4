/*
 * Follows a press of the left button with one flag, held, which the press sets and each way of
 * ending the hold clears. A release clears it in OnLButtonUp; loss of the capture, the focus, the
 * enabled state or visibility ends in OnCaptureChanged, the one place that calls onHoldLost.
 * Whichever handler clears the flag first decides how the hold ended, so a hold is reported lost
 * at most once.
 */
#include "mybitmapbutton.h"

BEGIN_MESSAGE_MAP(CMyBitmapButton, CMFCButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_CAPTURECHANGED, &CMyBitmapButton::OnCaptureChanged)
ON_WM_KILLFOCUS()
ON_WM_ENABLE()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

void CMyBitmapButton::SizeToContent() {
    const UINT id = GetImageResourceId();
    CBitmap bitmap;
    if (id == 0 || !bitmap.LoadBitmap(id))
        return;
    BITMAP info{};
    if (!bitmap.GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMyBitmapButton::OnLButtonDown(UINT nFlags, CPoint point) {
    held = TRUE;
    SetFocus();
    SetCapture();
    SetState(TRUE);
    CMFCButton::OnLButtonDown(nFlags, point);
}

void CMyBitmapButton::OnLButtonUp(UINT nFlags, CPoint point) {
    // Kept for the click test below: a release that arrives after the hold was already lost must
    // not click.
    const BOOL wasHeld = held;
    held = FALSE; // a release ends the hold: letting the capture go below is no loss
    SetState(FALSE);
    if (GetCapture() == this)
        ReleaseCapture();
    CMFCButton::OnLButtonUp(nFlags, point);
    CRect client;
    GetClientRect(&client);
    if (wasHeld && client.PtInRect(point) && IsWindowEnabled())
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), (LPARAM)m_hWnd);
}

LRESULT CMyBitmapButton::OnCaptureChanged(WPARAM, LPARAM) {
    if (held) {
        // Cleared before the callback, so that an owner that disables or hides the button from
        // onHoldLost does not get a second call.
        held = FALSE;
        SetState(FALSE);
        if (onHoldLost)
            onHoldLost(*this);
    }
    return 0;
}

void CMyBitmapButton::OnKillFocus(CWnd* pNewWnd) {
    CMFCButton::OnKillFocus(pNewWnd);
    EndHold();
}

void CMyBitmapButton::OnEnable(BOOL bEnable) {
    CMFCButton::OnEnable(bEnable);
    if (!bEnable)
        EndHold();
}

void CMyBitmapButton::OnShowWindow(BOOL bShow, UINT nStatus) {
    CMFCButton::OnShowWindow(bShow, nStatus);
    if (!bShow)
        EndHold();
}

void CMyBitmapButton::EndHold() {
    if (!held)
        return;
    if (GetCapture() == this)
        ReleaseCapture(); // WM_CAPTURECHANGED ends the hold and tells the owner
    // Does the work when the capture was already elsewhere; after ReleaseCapture it finds held
    // cleared and returns.
    OnCaptureChanged(0, 0);
}
