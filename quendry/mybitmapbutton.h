// The station's picture button: the feature pack's button showing one bitmap.
//
// While the left mouse button holds it down it keeps the mouse as a Windows push button does: the press
// takes the focus and the mouse capture, the release lets the capture go (and clicks the button when the
// pointer is still over it). A hold can also end without a release on the button: the capture goes to
// another window, the button loses the focus, or it is disabled or hidden. Its owner is told of such an
// end through onHoldLost, so that a page that moves a machine while a button is held can stop it.
#pragma once

#include "winport.h"

#include <functional>

class CMyBitmapButton : public CMFCButton {
public:
    // Called with the button when a hold ended other than by the button's own release.
    std::function<void(CMyBitmapButton&)> onHoldLost;

    BOOL IsHeld() const { return held; }
    // Gives the button the size of its bitmap when that bitmap is among the program's resources; a button
    // whose bitmap is not there keeps its size.
    void SizeToContent();

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

private:
    // Ends a hold that did not end by a release: lets the capture go and tells the owner.
    void EndHold();

    BOOL held = FALSE;
};
