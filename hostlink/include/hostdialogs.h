// The small modal dialogs the pages of the move-control sheet open: three coordinates (the origin
// shift), the four Z-axis flags, the list of stored origins, and the start of a stored job.
#pragma once

#include "hostlink_api.h"
#include "unitedit.h"
#include "winport.h"

// Three lengths in mm, exchanged with 1045, 1046 and 1047 in the user's unit.
class HOSTLINK_API CDlgCoordinate : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgCoordinate)
public:
    explicit CDlgCoordinate(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

    CEditMetric m_editThird, m_editSecond, m_editFirst; // 1047, 1046, 1045
    float m_fFirst = 0, m_fSecond = 0, m_fThird = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Four flags exchanged with the check boxes 1046 to 1049.
class HOSTLINK_API CDlgZAxisFlag : public CDialog {
    DECLARE_DYNAMIC(CDlgZAxisFlag)
public:
    explicit CDlgZAxisFlag(CWnd* pParent = nullptr);
    int m_bFlag[4] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The strings in list box 1028; the selected index and the choice of radio group 1033 come back.
class HOSTLINK_API CDlgOrgList : public CDialog {
    DECLARE_DYNAMIC(CDlgOrgList)
public:
    explicit CDlgOrgList(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

    CListBox m_listOrg;
    int m_nSelIndex = 0;
    int m_nChoice = 0;
    CStringArray m_strItems;
    CString m_strTitle;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The start mode (radio group 1023) and the file text (edit 1027), which the caller fills.
class HOSTLINK_API CDlgStartWork : public CDialog {
    DECLARE_DYNAMIC(CDlgStartWork)
public:
    explicit CDlgStartWork(CWnd* pParent = nullptr);
    int m_nStartMode = 0;
    CString m_strFile;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
