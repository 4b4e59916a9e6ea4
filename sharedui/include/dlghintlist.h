// The error hint bar: a dockable bar listing the outline errors the host found, with previous, next and
// close buttons. Choosing a line asks the active view to show that error (WM_SHOWERROR, wParam = the
// error's index in the document's list); the close button asks the main window to hide the bar
// (WM_HIDEHINTLIST). Every line carries its error's index as item data.
#pragma once

#include "errorstatus.h"
#include "sharedui_api.h"
#include "winport.h"

#define IDD_HINT_LIST 1326
#define IDC_HINT_LIST 1325
#define IDC_HINT_PREV 1327
#define IDC_HINT_NEXT 1328
#define IDC_HINT_CLOSE 1329
// Line formats by error kind 1 to 4: a "%d" for the line number (index + 1), then the position x and y.
#define IDS_HINT_KIND_FIRST 40096

#ifndef WM_SHOWERROR
#define WM_SHOWERROR (WM_USER + 150)
#endif
#ifndef WM_HIDEHINTLIST
#define WM_HIDEHINTLIST (WM_USER + 148)
#endif

class SHAREDUI_API CDlgHintList : public CDialogBar {
    DECLARE_DYNAMIC(CDlgHintList)
public:
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID);
    void ResetHintList();
    // Appends the error's line with index as its item data; the new line's position.
    int AddHintList(int index, const tagERRORSTATUS& error);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CListBox m_list; // IDC_HINT_LIST

protected:
    // WM_SHOWERROR for the selected line, when there is one and an active view.
    void ShowSelected();
    afx_msg void OnDblclkList();
    afx_msg void OnPrev();
    afx_msg void OnNext();
    afx_msg void OnClose();
    afx_msg void OnUpdatePrev(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNext(CCmdUI* pCmdUI);
    afx_msg void OnUpdateClose(CCmdUI* pCmdUI);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
