// Dialogs. A dialog window is made from its registered template when there is one (its controls then exist
// from the start, in tab order); otherwise each control comes into being the first time the code addresses
// its id, and its kind follows from that first use.
//
// DoModal creates the window, runs WM_INITDIALOG (OnInitDialog) and then hands the dialog to the
// scriptable user: a driver installed for the dialog's class or template id acts on it (types, clicks,
// pumps messages); when no driver ends it, the dialog ends as if the user had pressed its default button
// (and, if that does not end it, Cancel), so a modal dialog never waits for a person. With
// winport::user::SetRunModalLoops(true) an undriven DoModal pumps messages until EndDialog instead, which
// is how a program without a person at the screen (driven by posted messages and timers) runs its main
// dialog.
#pragma once

#include "winport/wnd.h"

class WINPORT_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnSetFont(CFont*) {}

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL IsModal() const { return m_bModal; }
    BOOL HasEnded() const { return m_bEnded; }
    UINT GetTemplateId() const { return m_nIDHelp; }
    void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;

protected:
    // Makes the dialog window (modal or modeless) from the template and runs WM_INITDIALOG.
    BOOL CreateDialogWindow(CWnd* pParentWnd, bool modal);
    // The style of a dialog whose template is not registered.
    virtual DWORD DefaultTemplateStyle() const { return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME; }
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
    afx_msg void OnClose();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL m_bModal = FALSE;
    BOOL m_bEnded = FALSE;
    DECLARE_MESSAGE_MAP()
};

class WINPORT_API CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)
public:
    CDialogEx() = default;
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
    explicit CDialogEx(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr) : CDialog(lpszTemplateName, pParentWnd) {}
    void SetBackgroundColor(COLORREF color, BOOL bRepaint = TRUE) {
        m_clrBackground = color;
        if (bRepaint && m_hWnd)
            Invalidate();
    }
    void SetBackgroundImage(HBITMAP hBitmap, int = 0, BOOL = TRUE, BOOL bRepaint = TRUE) {
        m_hBkgrBitmap = hBitmap;
        if (bRepaint && m_hWnd)
            Invalidate();
    }
    void EnableVisualManagerStyle(BOOL bEnable = TRUE, BOOL = FALSE) { m_bVisualManagerStyle = bEnable; }
    COLORREF m_clrBackground = (COLORREF)-1;
    HBITMAP m_hBkgrBitmap = nullptr;
    BOOL m_bVisualManagerStyle = FALSE;
};

WINPORT_API BOOL EndDialog(HWND hDlg, INT_PTR nResult);
WINPORT_API LONG GetDialogBaseUnits();
WINPORT_API BOOL MapDialogRect(HWND hDlg, LPRECT lpRect);
