// The platform design panel and its colour parameter dialogs.
//
// Every drawing colour of a platform job has its own tagPlatPara; named sets of them, the design tables,
// are kept in the platform table file (platparafile.h). CDlgPlatDesign is the modeless panel the platform
// view shows beside the drawing: the table combo, one list line per colour, add, change and edit.
// CDlgPlatColorSet edits one colour's entry; its style button opens a sheet with the entry and exit style
// pages.
#pragma once

#include "colorlistbox.h"
#include "platpara.h"
#include "sharedui_api.h"
#include "unitedit.h"
#include "winport.h"

#define IDD_PLAT_DESIGN 1228
#define IDD_PLAT_COLOR_SET 1229
#define IDD_PLAT_ENTRY_STYLE 20020
#define IDD_PLAT_EXIT_STYLE 20021

#define IDC_PLAT_TABLE 1303
#define IDC_PLAT_COLOR_LIST 1304
#define IDC_PLAT_ADD 1228
#define IDC_PLAT_CHANGE 1229
#define IDC_PLAT_EDIT 1311

#define IDC_PLAT_MODE 1305 // radio 1305, 1306, 1307
#define IDC_PLAT_COUNT 1308
#define IDC_PLAT_COUNT_SPIN 1309
#define IDC_PLAT_HALVING 1310
#define IDC_PLAT_LENGTH1 1288
#define IDC_PLAT_LENGTH2 1289
#define IDC_PLAT_VALUE 1335
#define IDC_PLAT_CHOICE 1371
#define IDC_PLAT_STYLE 1374

#define IDC_PLAT_ENTRY_RADIO 20027
#define IDC_PLAT_ENTRY_ANGLE 20030
#define IDC_PLAT_ENTRY_LENGTH 20031
#define IDC_PLAT_ENTRY_SPIN 20032
#define IDC_PLAT_EXIT_RADIO 20033
#define IDC_PLAT_EXIT_ANGLE 20036
#define IDC_PLAT_EXIT_SPIN 20037
#define IDC_PLAT_EXIT_LENGTH 20038

inline constexpr UINT PLAT_COUNT_MIN = 1;
inline constexpr UINT PLAT_COUNT_MAX = 250;
inline constexpr double PLAT_LENGTH_MIN = 0.00001; // mm; a shorter length is shown and kept as 1
inline constexpr int PLAT_PANEL_RIGHT_INSET = 24;  // where the view places the panel in its frame
inline constexpr int PLAT_PANEL_TOP_INSET = 48;

class SHAREDUI_API CPagePlatEntryStyle : public CPageUnitSet {
    DECLARE_DYNCREATE(CPagePlatEntryStyle)
public:
    CPagePlatEntryStyle();
    BOOL OnInitDialog() override;
    CEditMetric m_editLength; // IDC_PLAT_ENTRY_LENGTH
    int m_nStartAngle = 0;
    float m_fLength = 0;
    int m_nStyle = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPagePlatExitStyle : public CPageUnitSet {
    DECLARE_DYNCREATE(CPagePlatExitStyle)
public:
    CPagePlatExitStyle();
    BOOL OnInitDialog() override;
    CEditMetric m_editLength; // IDC_PLAT_EXIT_LENGTH
    int m_nStyle = 0;
    int m_nCloseAngle = 0;
    float m_fLength = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CDlgPlatColorSet : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgPlatColorSet)
public:
    explicit CDlgPlatColorSet(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    // Loads the dialog from an entry and stores it back (the bytes at offset 20 are left alone).
    void SetData(const tagPlatPara& entry);
    void GetData(tagPlatPara& entry) const;

    CEditMetric m_editValue;   // IDC_PLAT_VALUE
    CEditMetric m_editLength1; // IDC_PLAT_LENGTH1
    CEditMetric m_editLength2; // IDC_PLAT_LENGTH2
    int m_bHalving = 0;
    UINT m_nCount = 0;
    int m_nMode = 0;
    float m_fLength1 = 0;
    float m_fLength2 = 0;
    float m_fValue = 40;
    int m_nChoice = 0;
    int m_nEntryStyle = 0;
    float m_fEntryLength = 0;
    int m_nEntryAngle = 0;
    int m_nExitStyle = 0;
    float m_fExitLength = 0;
    int m_nExitAngle = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ApplyEnabling();
    afx_msg void OnMode();
    afx_msg void OnHalving();
    afx_msg void OnDeltaposCount(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnStyle();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CDlgPlatDesign : public CDialog {
    DECLARE_DYNAMIC(CDlgPlatDesign)
public:
    explicit CDlgPlatDesign(CWnd* pParent = nullptr);
    ~CDlgPlatDesign() override;
    BOOL OnInitDialog() override;

    CComboBox m_comboTable;            // IDC_PLAT_TABLE
    CColorHintListBox m_list;          // IDC_PLAT_COLOR_LIST
    CWnd* m_pView = nullptr;           // the platform view that owns the entries
    int m_nCurTable = -1;              // the table the entries came from, -1 for none
    int m_nColorNum = 0;               // colours of the drawing
    int* m_pColors = nullptr;          // their RGB values; new[] by the view, freed by the panel
    tagPlatPara* m_pEntries = nullptr; // one per colour, the view's

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void FillList();
    void LoadTable(int index);
    void FreeColors();
    afx_msg void OnSelchangeTable();
    afx_msg void OnAdd();
    afx_msg void OnChange();
    afx_msg void OnEdit();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
