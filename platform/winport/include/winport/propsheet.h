// Property sheets and pages. A sheet is a dialog holding a tab control (one tab per page), the OK, Cancel
// and Apply buttons (Back, Next and Finish in wizard mode) and the active page. A page's window is made the
// first time it becomes active. Changing pages asks the active page OnKillActive (FALSE keeps it) and the
// new one OnSetActive; OK and Apply run OnApply on every page that has a window (FALSE keeps the sheet
// open); Cancel asks OnQueryCancel and then OnReset of the pages.
#pragma once

#include "winport/commctrls.h"
#include "winport/dialog.h"

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_HASHELP 0x00000200
#define PSP_DEFAULT 0x00000000
#define PSP_USETITLE 0x00000008
#define PSP_HASHELP 0x00000020
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#define AFX_IDC_TAB_CONTROL 0x3020
// lParam: the PSWIZB_* buttons a wizard page asks its sheet for (a page posts it while it is activated).
#define PSM_SETWIZBUTTONS (WM_USER + 112)

struct PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCTSTR pszTemplate;
    LPCTSTR pszTitle;
    LPARAM lParam;
};

struct PROPSHEETHEADER {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    LPCTSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
};

class CPropertySheet;

class WINPORT_API CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnQueryCancel();
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();
    void SetModified(BOOL bChanged = TRUE);
    BOOL IsModified() const { return m_bModified; }
    void CancelToClose();
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
    CPropertySheet* GetSheet() const { return m_pSheet; }
    // The tab text: the caption string, else the template's caption.
    CString GetTitle() const;

    PROPSHEETPAGE m_psp{};
    CString m_strCaption;

protected:
    DWORD DefaultTemplateStyle() const override { return WS_CHILD | DS_CONTROL | WS_CAPTION; }
    afx_msg void OnPageOK() { OnOK(); }
    afx_msg void OnPageCancel() { OnCancel(); }
    BOOL m_bFirstSetActive = TRUE;
    BOOL m_bModified = FALSE;
    CPropertySheet* m_pSheet = nullptr;
    friend class CPropertySheet;
    DECLARE_MESSAGE_MAP()
};

class WINPORT_API CMFCPropertyPage : public CPropertyPage {
    DECLARE_DYNAMIC(CMFCPropertyPage)
public:
    CMFCPropertyPage() = default;
    explicit CMFCPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0) : CPropertyPage(nIDTemplate, nIDCaption) {}
    explicit CMFCPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0)
        : CPropertyPage(lpszTemplateName, nIDCaption) {}
};

// A sheet is a dialog here (it is made and run like one), so drivers and message maps treat it as one.
class WINPORT_API CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return (int)m_pages.size(); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    void SetWizardMode();
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(DWORD dwFlags);
    DWORD GetWizardButtons() const { return m_dwWizButtons; }
    void SetFinishText(LPCTSTR lpszText);
    BOOL PressButton(int nButton);
    CTabCtrl* GetTabControl() const;
    INT_PTR DoModal() override;
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    BOOL OnInitDialog() override;
    void EnableStackedTabs(BOOL) {}

    PROPSHEETHEADER m_psh{};
    CString m_strCaption;

protected:
    // Makes the active page's window if needed, places and shows it.
    BOOL ActivatePage(int nPage, bool askOldPage);
    BOOL ApplyAll();
    afx_msg void OnSheetOK();
    afx_msg void OnSheetCancel();
    afx_msg void OnApplyNow();
    afx_msg void OnWizBack();
    afx_msg void OnWizNext();
    afx_msg void OnWizFinish();
    afx_msg void OnTabSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTabSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnSetWizButtons(WPARAM wParam, LPARAM lParam);
    void PageModified(CPropertyPage* page, BOOL changed);
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    UINT m_nStartPage = 0;
    DWORD m_dwWizButtons = PSWIZB_NEXT;
    friend class CPropertyPage;
    DECLARE_MESSAGE_MAP()
};
