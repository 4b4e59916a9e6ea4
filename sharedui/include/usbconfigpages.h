// The configuration pages of a USB controller's device and speed records, the sheet whose buttons offer
// "change" and "add", and the machine configuration sheet with its extra page.
//
// The speed page stores only speed records that keep the rules of the record: a level is in use only when
// the level before it is; every acceleration in use is at least SPEED_CHECK_TOLERANCE; the stop speeds of
// the levels in use do not decrease; the stop speed of the last level in use (0 when none is) is at least
// the up speed less SPEED_CHECK_TOLERANCE. Its graph shows the levels (curve type 0) or the pulse ramp the
// record gives at the controller's 16 MHz clock (types 1 and 2); a record that gives no ramp draws the
// frame and the axes only.
#pragma once

#include "devicepara.h"
#include "machine2dpara.h"
#include "sharedui_api.h"
#include "unitedit.h"

#define IDD_USB_DEV_ATTR 1225
#define IDD_USB_DEV_SPEED_PARA 1226
#define IDD_USB_DEV_MORE_SET 1237
#define IDD_USB_DEV_INOUT_PORT_SET 1241

#define IDC_USB_LIMIT_BUTTON 1351
#define IDC_USB_SPEED_GRAPH 1011
#define IDC_USB_SPEED_CHECK 1012
#define IDC_USB_ARC_BUTTON 1358
#define IDC_USB_CURVE_TYPE 1017
#define IDC_USB_FREQ_LIST 1340
#define IDC_USB_FREQ_LIST2 1347
// The first button of the output mode group of the further-settings page.
#define IDC_USB_OUTPUT_MODE 1341

#define IDC_SHEET_CHANGE 12322
#define IDC_SHEET_ADD 12323

#define IDS_SPEED_ACC_INVALID 40084
#define IDS_SPEED_LAST_STOP_LOW 40085
#define IDS_SPEED_STOP_DECREASES 40087

inline constexpr double SPEED_CHECK_TOLERANCE = 0.00001;
inline constexpr int USB_FREQ_CHOICES = 1024;
// Buttons of the output mode group; a stored choice beyond them checks none and is kept as it is.
inline constexpr int USB_OUTPUT_MODES = 2;
inline constexpr int USB_GRAPH_CLOCK = 16000000;
// The start frequency is a signed 16-bit field.
inline constexpr int USB_START_FREQ_MAX = 32767;

// The controls of acceleration level i of the speed page.
struct SpeedLevelIds {
    int check, accEdit, accSpin, stopEdit, stopSpin;
};
inline constexpr SpeedLevelIds SPEED_LEVEL_IDS[SPEED_ACC_LEVELS] = {{1033, 1039, 1040, 1036, 1037},
                                                                    {1034, 1043, 1045, 1041, 1042},
                                                                    {1035, 1050, 1052, 1046, 1048},
                                                                    {1062, 1060, 1061, 1055, 1058},
                                                                    {1067, 1065, 1066, 1063, 1064}};

// The radio group of bit b of the first and the second port level word.
constexpr int PortLevelGroup1(int bit) {
    return 1396 + 2 * bit;
}
constexpr int PortLevelGroup2(int bit) {
    return 1364 + 2 * bit;
}

// Entry i of the pulse frequency lists: 125 / (i + 1) kHz as "%.4fk".
SHAREDUI_API CString UsbPulseFreqText(int i);

class SHAREDUI_API CPageUSBDevAttr : public CPropertyPage {
    DECLARE_DYNCREATE(CPageUSBDevAttr)
public:
    CPageUSBDevAttr();
    void SetInitData(tagDEVICEPARA& device);
    void GetData(tagDEVICEPARA& device);
    static int GetLmtStatus(int useWord, int levelWord, int bit);
    static void SetLmtStatus(short& useWord, short& levelWord, int bit, int status);

    CString m_strManufacturer, m_strDevice;
    int m_nSteps[3] = {200, 200, 200};
    double m_dTravelX = 5;
    float m_fTravelY = 5, m_fTravelZ = 5;
    int m_nSubdivide[3] = {1, 1, 1};
    float m_fRange[3] = {};
    short m_nInputLevels = 0, m_nInputsInUse = 0;
    int m_nLmtValue1 = 100, m_nLmtValue2 = 0, m_nLmtChoice = 0;
    // The record given to SetInitData: values the user leaves as loaded are written back from it.
    tagDEVICEPARA m_device{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnLimits();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPageUSBDevInOutPortSet : public CPropertyPage {
    DECLARE_DYNCREATE(CPageUSBDevInOutPortSet)
public:
    CPageUSBDevInOutPortSet();
    void SetInitData(tagDEVICEPARA& device);
    void GetData(tagDEVICEPARA& device);

    int m_nPort1[16] = {};
    int m_nPort2[16] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class SHAREDUI_API CPageUSBDevMoreSet : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageUSBDevMoreSet)
public:
    CPageUSBDevMoreSet();
    void SetInitData(tagDEVICEPARA& device);
    void GetData(tagDEVICEPARA& device);

    CEditMetric m_editLength1, m_editLength2;
    int m_nFreq = 0, m_nFreq2 = 0, m_nOutputMode = 0;
    int m_nPulseWidth = 80, m_nDelay = 0;
    float m_fLength1 = 0, m_fLength2 = 0; // mm
    int m_nBaseCount = 1;
    // The record given to SetInitData (lengths left as loaded keep their stored hundredths).
    tagDEVICEPARA m_device{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDeltaposSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPageUSBDevSpeedPara : public CPropertyPage {
    DECLARE_DYNCREATE(CPageUSBDevSpeedPara)
public:
    CPageUSBDevSpeedPara();
    explicit CPageUSBDevSpeedPara(UINT nIDCaption);
    void SetInitData(tagDEVICEPARA& device, tagSPEEDPARA& speed);
    // 1 when stored; 0, record unchanged, when a check fails (its message shown).
    int GetData(tagSPEEDPARA& speed);
    void SetTitle(CString& title);
    void SetSpeedType(int type);
    // The message id of the first failed check, 0 when all pass; sets the down speed to the up speed.
    UINT CheckValues();
    // The page's values written over a copy of the kept speed record (without the checks).
    tagSPEEDPARA StoredRecord() const;
    void DrawGraph(CDC& dc, CRect rect);

    tagDEVICEPARA m_device{};
    tagSPEEDPARA m_speed{};
    CString m_strTitle;
    int m_nSpeedType = 0;
    int m_nCurveType = 0;
    CString m_strName;
    BOOL m_bLevel[SPEED_ACC_LEVELS] = {};
    double m_dAcc[SPEED_ACC_LEVELS] = {10, 20, 30, 40, 0};
    double m_dStop[SPEED_ACC_LEVELS] = {0, 10, 20, 30, 0};
    double m_dUpSpeed = 0, m_dDownSpeed = 0;
    int m_nWorkSpeed = 10, m_nWorkAcc = 100, m_nStartFreq = 100, m_nAccLength = 100;
    int m_nFlexible = 1, m_nStable = 1;
    double m_dInToolSpeed = 10;
    // A record with level 1 unused is not shown (the page keeps its values); GetData gives it back
    // unchanged as long as the page's values are still those it showed then.
    BOOL m_bDeclined = FALSE;
    tagSPEEDPARA m_declined{};
    tagSPEEDPARA m_shownAtDecline{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ApplyLevelRule();
    void DrawLevels(CDC& dc, CRect r);
    afx_msg void OnLevelCheck(UINT nID);
    afx_msg void OnCheckButton();
    afx_msg void OnArcTable();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnDeltaposSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CSheetAddChange : public CPropertySheet {
    DECLARE_DYNAMIC(CSheetAddChange)
public:
    CSheetAddChange(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    CSheetAddChange(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    BOOL OnInitDialog() override;

    CButton m_btnChange;
    int m_nChoice = 0; // 0 none, 1 change, 2 add

protected:
    void Finish(int choice);
    afx_msg void OnChange();
    afx_msg void OnAdd();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CSheetCfgMachine : public CPropertySheet {
public:
    explicit CSheetCfgMachine(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr);
    // Shows the extra page right after the active page.
    void ShowExtraPage(CPropertyPage* page);
    void HideExtraPage();
    // Copies one machine's two data blocks by its kind (1: machine and communication records; 4 and 8:
    // device and speed records); FALSE for another kind.
    BOOL LoadMachine(int kind, const void* block1, const void* block2);
    // The same from the device list file; FALSE when the machine cannot be read.
    BOOL LoadMachine(const CString& file, int id);

    CPropertyPage* m_pExtraPage = nullptr;
    BOOL m_bExtraShown = FALSE;
    int m_nKind = 0;
    tagMACHINE2DPARA m_machine{};
    tagCOMMPARA m_comm{};
    tagDEVICEPARA m_device{};
    tagSPEEDPARA m_speed{};
    // The machine pages' wizard state: the allowed type mask, the chosen type's bit value, the port flags.
    int m_nTypeMask = 0;
    int m_nTypeValue = 0;
    int m_nPortFlags = 0;

protected:
    // WM_USER + 112 from a machine page: lParam is the wizard buttons to offer.
    afx_msg LRESULT OnWizardButtons(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
