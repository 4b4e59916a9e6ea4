// Small dialogs around the path design: export of chosen laser modes into a file, import of chosen modes of
// such a file into the laser mode file, the modeless path sequence dialog and the path kind dialog.
#pragma once

#include "lasermodeinfo.h"
#include "modepageids.h"
#include "toolroute_api.h"
#include "winport.h"

// Filter of the mode set files of the import and export dialogs.
inline constexpr const char* MODE_SET_FILTER = "mode set Files(*.cfg) | *.cfg |All Files(*.*)|*.*||";

class TOOLROUTE_API CDlgModeExport : public CDialog {
    DECLARE_DYNAMIC(CDlgModeExport)
public:
    explicit CDlgModeExport(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CCheckListBox m_listMode; // item data: the mode's position in m_arModes
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_arModes;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class TOOLROUTE_API CDlgModeImport : public CDialog {
    DECLARE_DYNAMIC(CDlgModeImport)
public:
    explicit CDlgModeImport(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CCheckListBox m_listMode;
    int m_bReplace = 0;
    CString m_strSource; // the file the modes come from, set by the caller
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_arModes;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Asks for the source file of an import (open-file dialog) and runs the import dialog on it. Returns the
// import dialog's result, IDCANCEL when no file was chosen.
TOOLROUTE_API INT_PTR RunModeImport(CWnd* pParent);

class TOOLROUTE_API CDlgPathSequenceSet : public CDialog {
    DECLARE_DYNAMIC(CDlgPathSequenceSet)
public:
    explicit CDlgPathSequenceSet(CWnd* pParent = nullptr);
    BOOL Create(CWnd* pParent = nullptr);

    int m_nCurrent = 1; // positions in the output order, from 1
    int m_nNew = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The active view's answer to WM_PATHCHANGESEQ (from, to); 0 without a view.
    static LRESULT AskView(int from, int to);
    void SpinPosition(NMHDR* pNMHDR, LRESULT* pResult, int& value);
    afx_msg void OnDeltaposCurrent(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposNew(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMovePrev();
    afx_msg void OnMoveNext();
    afx_msg void OnChange();
    afx_msg void OnBttnClose();
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CDlgPathSlct : public CDialog {
    DECLARE_DYNAMIC(CDlgPathSlct)
public:
    explicit CDlgPathSlct(CWnd* pParent = nullptr);
    void OnOK() override;

    enum { KIND_LASER_SWEEP = 0, KIND_LASER_CUT = 1 };
    int m_nKind = KIND_LASER_SWEEP;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
