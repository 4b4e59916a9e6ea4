// The file manager page: a folder tree beside the list of the chosen folder's contents, and a folder
// selector that fills an edit box. It keeps the link state from the station's parameter updates.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpropertypage.h"
#include "folderbrowserctrls.h"

class CMyShellListCtrl : public CFolderListCtrl {};

class CFileManagerDlg : public CXPropertyPage, public CRSLayout {
public:
    CFileManagerDlg();

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    CWnd* GetLayoutWnd() override { return this; }

    CFolderTreeCtrl m_wndShellTree;  // control 1103
    CMyShellListCtrl m_wndShellList; // control 1044
    LONG m_lastParam = 0;
    BOOL m_bConnected = FALSE;
    BOOL m_bBusy = FALSE;
    CString m_strFolder; // edit box 1107

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSelectFolder();
    afx_msg LRESULT OnUpdateParam(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
