// Output dialogs of the fold and slot machines: the rings of the letters go out in an order the user
// chooses. The fold output also keeps a fold-set file, a table that maps a bend value to the rebound
// (spring-back) value the machine must add, which the rebound test edits and tries on the controller.
#pragma once

#include "jobupload.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

// Head of a fold-set file (".fst"), followed by n rows of two doubles: bend value, rebound value.
#pragma pack(push, 1)
struct tagFOLDSETHEAD {
    int32_t nVersion;  // written as 100, offset 0
    int32_t nRows;     // offset 4
    BYTE reserved[96]; // zero, offset 8
};
#pragma pack(pop)
static_assert(sizeof(tagFOLDSETHEAD) == 104);
static_assert(offsetof(tagFOLDSETHEAD, nRows) == 4);

// A file that cannot be opened or is shorter than its head leaves the tables as they were (FALSE).
TOOLROUTE_API BOOL LoadFoldParameters(const char* path, CArray<double, double>& bends,
                                      CArray<double, double>& rebounds);
// Replaces the file whole; FALSE (the file as it was) when the table could not be written.
TOOLROUTE_API BOOL SaveFoldParameters(const char* path, const CArray<double, double>& bends,
                                      const CArray<double, double>& rebounds);
// Saves what a dialog changed in its copy of a fold-set file that another program (a second copy of the
// designer) may change while the dialog is open. Under the lock of the file's folder (winport::FolderLock,
// the one every changer of a file there takes) the file is read (a file not there reads as no rows): when
// it still holds `seen` (the rows as the dialog last read or wrote them), or `replace` is set (the user chose
// to replace the file whole), the dialog's rows are written whole; otherwise the dialog's changes are made to
// the file's rows, by bend (two bends within 0.00001 are one row, as the dialog adds them): a row the
// dialog added, changed or deleted is added, changed or deleted there where the file still holds the row as
// the dialog read it, or already holds the dialog's value. A row another program changed, added or deleted
// meanwhile that the dialog changed otherwise is kept as the file holds it, and its bend goes to `told`.
// The file is written through SaveFoldParameters (the replacement that keeps its rights and the link it is
// reached through). The dialog's rows and `seen` become the rows written. FALSE, the file and the lists as
// they were, when the folder cannot be locked, a file that is there cannot be read, or the save fails.
TOOLROUTE_API BOOL SaveFoldChange(const char* path, CArray<double, double>& seenBends,
                                  CArray<double, double>& seenRebounds, CArray<double, double>& bends,
                                  CArray<double, double>& rebounds, bool replace,
                                  CArray<double, double>& told);

// Record 20080 of the dialog-parameter file.
#pragma pack(push, 1)
struct tagFOLDOUTRECORD {
    float fSpeed;        // offset 0
    int32_t nSend;       // offset 4
    float fFold1;        // offset 8
    float fFold2;        // offset 12
    char szFoldSet[256]; // offset 16
};
// Record 20079.
struct tagSLOTOUTRECORD {
    float fSpeed;  // offset 0
    int32_t nSend; // offset 4
    float fSpeed2; // offset 8
    float fLength; // offset 12
    float fMark;   // offset 16
};
#pragma pack(pop)
static_assert(sizeof(tagFOLDOUTRECORD) == 272 && offsetof(tagFOLDOUTRECORD, szFoldSet) == 16);
static_assert(sizeof(tagSLOTOUTRECORD) == 20 && offsetof(tagSLOTOUTRECORD, fMark) == 16);

// What the fold and slot dialogs share: the ring list, the output order and its totals.
class TOOLROUTE_API CDlgRingOutBase : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgRingOutBase)
public:
    void SetInitRingLengthArray(const CArray<double, double>& lengths);

    CArray<double, double> m_arrRingLength;
    CArray<WORD, WORD> m_arrOutOrder;
    float m_fSpeed = 100.0f;
    int m_nSend = 0;
    CString m_strFileName;
    float m_fTotalChosen = 0.0f;
    float m_fTotalAll = 0.0f;

protected:
    CDlgRingOutBase(UINT nIDTemplate, CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RefreshOutList();
    void SortOrder(bool decreasing);
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnIncrease();
    afx_msg void OnDecrease();
    DECLARE_MESSAGE_MAP()

    CListBox m_listRings;
    CListBox m_listOrder;
    CEditSpeed m_editSpeed;
    CEditMetric m_editTotalAll;
    CEditMetric m_editTotalChosen;
};

class TOOLROUTE_API CDlgFoldOut : public CDlgRingOutBase {
    DECLARE_DYNAMIC(CDlgFoldOut)
public:
    explicit CDlgFoldOut(CWnd* pParent = nullptr);

    double m_dFold1 = 1.0;
    float m_fFold2 = 0.0254f;
    CString m_strFoldSet;
    CUSBDevCnnt* m_pCnnt = nullptr;

    BOOL LoadDlgPara();
    void SaveDlgPara();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnBrowse();
    afx_msg void OnRebound();
    DECLARE_MESSAGE_MAP()

    CEditMetric m_editFold2;
};

class TOOLROUTE_API CDlgReboundTest : public CDialog {
    DECLARE_DYNAMIC(CDlgReboundTest)
public:
    explicit CDlgReboundTest(CWnd* pParent = nullptr);

    CString m_strPath;
    double m_dBend = 0.0;
    double m_dRebound = 0.0;
    int m_nMode = 0;
    double m_dArc = 0.0;
    int m_nCount = 100;
    CArray<double, double> m_arrBend;
    CArray<double, double> m_arrRebound;
    CUSBDevCnnt* m_pCnnt = nullptr;
    // The file's rows as the dialog last read or wrote them, and the file they are of (SaveFoldChange).
    CArray<double, double> m_arrSeenBend;
    CArray<double, double> m_arrSeenRebound;
    CString m_strSeenPath;

    // The test move for the current values (what the test button sends).
    tagCMDPARA MakeTestCommand() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RefreshList();
    void EnableModeEdits();
    // Reads the table of m_strPath into the dialog's rows (kept as they are where the file cannot be
    // read) and notes the file's rows as seen.
    void ReadTable();
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnBrowse();
    afx_msg void OnSave();
    afx_msg void OnTest();
    afx_msg void OnMode();
    afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    CListCtrl m_list;
};

class TOOLROUTE_API CDlgSlotOut : public CDlgRingOutBase {
    DECLARE_DYNAMIC(CDlgSlotOut)
public:
    explicit CDlgSlotOut(CWnd* pParent = nullptr);

    float m_fSpeed2 = 50.0f;
    float m_fLength = 50.0f;
    float m_fMark = 0.0f;

    BOOL LoadDlgPara();
    void SaveDlgPara();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    DECLARE_MESSAGE_MAP()

    CEditSpeed m_editSpeed2;
    CEditMetric m_editLength;
    CEditMetric m_editMark;
};
