// Bitmap buttons: an owner-drawn push button that shows one of four bitmaps (up, down, focused,
// disabled). AutoLoad binds a dialog item and loads the bitmaps named by the item's caption followed by
// "U", "D", "F" and "X". The button takes the mouse as a push button does: a press captures it and shows
// the button pushed, the release ends the capture and clicks (BN_CLICKED) when it lands on the button.
#pragma once

#include "winport/controls.h"
#include "winport/gdiobj.h"

class WINPORT_API CBitmapButton : public CButton {
    DECLARE_DYNAMIC(CBitmapButton)
public:
    CBitmapButton() = default;

    // The up image is needed; the others are optional. FALSE when the up image cannot be loaded.
    BOOL LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel = nullptr,
                     LPCTSTR lpszBitmapResourceFocus = nullptr, LPCTSTR lpszBitmapResourceDisabled = nullptr);
    BOOL LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel = 0, UINT nIDBitmapResourceFocus = 0,
                     UINT nIDBitmapResourceDisabled = 0);
    // Binds the dialog item nID of pParent and loads the bitmaps its caption names. FALSE when the item
    // cannot be bound or its up image is missing; the item stays bound (a plain button) in the second case.
    BOOL AutoLoad(UINT nID, CWnd* pParent);
    // Sizes the button to its up image.
    void SizeToContent();
    // Draws the image of the item's state: disabled, pushed (also while BM_SETSTATE holds it pressed),
    // focused, else up; a missing optional image falls back to the up image.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;
    // The names AutoLoad asked for, in the order up, down, focused, disabled.
    CString m_strLoadedNames[4];

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bHeld = FALSE;
};
