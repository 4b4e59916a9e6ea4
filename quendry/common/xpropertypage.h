// The base of every station page: a property page made as a child dialog of a CXPropertySheet rather than
// of the platform's own sheet. Its tab text is the string resource with the page's template id (or what a
// derived page loads into `caption` before it is added). The page keeps itself on the sheet's display
// area when it is sized, swallows Return and Escape so that neither ends it, and deletes itself when its
// window is destroyed.
#pragma once

#include "winport.h"

class CXPropertyPage : public CMFCPropertyPage {
public:
    explicit CXPropertyPage(UINT nIDTemplate, CWnd* pParent = nullptr);

    // Makes the page window as a child of the sheet and puts it on the sheet's display area; FALSE when
    // the window cannot be made.
    virtual BOOL AttachToSheet(CWnd* pSheet);
    void SetFitChild(BOOL fit) { fitChild = fit; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CString caption; // the tab text
    UINT templateId; // dialog template and caption string
    BOOL attached = FALSE;
    BOOL fitChild = FALSE; // stretch the first child over the whole page

protected:
    void PostNcDestroy() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
