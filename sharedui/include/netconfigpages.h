// The configuration pages of a network controller's settings: the device record (names, axis drive
// factors, and the homing, limit and motor dialogs on a kept copy), one speed profile with a preview of
// its acceleration ramp, and the laser sweep acceleration table.
//
// The speed preview builds the period table of the ramp (microseconds per pulse, with repeat counts) for
// the X step d = X lead / X pulses x 0.0001 mm. With the load factor L clamped to 1 to 100 and the span
// S = (Vmax - Vmin) x L x 0.005, each step takes t = d / v and records the period t x 1000000:
//   1. from v = Vmin while v < Vmin + S: step, then v += A t;
//   2. v += A t up to the cap Vmax - S (the cap ends the phase), stepping after each increase;
//   3. with a = C first: v += a t up to Vmax (the cap ends the phase after its step), step, then
//      a = A - (v - (Vmax - S)) x A / S, while a >= A / 64 (integer division).
// Equal consecutive periods are counted. A record that cannot give a ramp (no minimum speed, no line
// acceleration, no step, or a maximum not above the minimum) gives an empty table, and every phase stops
// after NET_PERIOD_TABLE_MAX_STEPS steps, so a preview always ends.
#pragma once

#include "netdevicepara.h"
#include "sharedui_api.h"
#include "unitedit.h"

#include <vector>

#define IDD_NET_DEV_BASE_ATTR 21023
#define IDD_NET_CUT_SPEED_PARA 21021
#define IDD_NET_LASER_MORE 21027

#define IDC_NET_GRAPH 1327
#define IDC_NET_PREVIEW 1088
#define IDC_NET_CURVE_TYPE 1017
#define IDC_NET_LOAD_SPIN 1083
#define IDC_NET_SWEEP_LIST 1116
#define IDC_NET_SWEEP_DELETE 1024
#define IDC_NET_SWEEP_CHANGE 1229
#define IDC_NET_PWM 1117

inline constexpr long NET_PERIOD_TABLE_MAX_STEPS = 4000000;

// X millimetres per pulse of a device record; 0 when the lead or the pulse count is 0.
SHAREDUI_API double NetStepLength(const tagNETDEVICEPARA& device);

// The period table of the preview (see above); clamps the record's load factor to 1 to 100.
SHAREDUI_API void NetCreatePeriodTable(tagNETSPEEDPARA& speed, double step, std::vector<uint32_t>& periods,
                                       std::vector<uint16_t>& counts);

class SHAREDUI_API CPageNetDevBaseAttr : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageNetDevBaseAttr)
public:
    CPageNetDevBaseAttr();
    void SetInitData(tagNETDEVICEPARA& device);
    void GetLastData(tagNETDEVICEPARA& device);

    CEditMetric m_edit[6]; // controls 1098, 1096, 1095, 1093, 1092, 1090
    float m_fGear = 80.0f;
    int m_nRPulses = 3200;
    float m_fXLead = 5.0f;
    int m_nXPulses = 3200;
    float m_fYLead = 5.0f;
    float m_fXTravel = 600, m_fYTravel = 700;
    int m_nYPulses = 3200;
    float m_fZLead = 5.0f, m_fZTravel = 80;
    int m_nZPulses = 3200;
    CString m_strManufacturer, m_strMachine;
    float m_fRotary = 0;
    int m_nSet1406 = 0, m_nSet1403 = 0, m_nSet1404 = 0, m_nSet1405 = 0;
    tagNETDEVICEPARA m_device{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnGoHome();
    afx_msg void OnLimits();
    afx_msg void OnMotors();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPageNetCutSpeedParaSet : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageNetCutSpeedParaSet)
public:
    CPageNetCutSpeedParaSet();
    explicit CPageNetCutSpeedParaSet(UINT nIDCaption);
    void SetInitData(tagNETDEVICEPARA& device, tagNETSPEEDPARA& speed);
    int GetLastData(tagNETSPEEDPARA& speed);
    // The page's values as a speed record (the kept copy with the eleven fields written over it).
    tagNETSPEEDPARA CurrentRecord() const;
    // Draws the graph of the current values into dc within rect (the owner drawing of control 1327).
    void DrawGraph(CDC& dc, CRect rect);

    CEditSpeed m_editZSpeed;     // 1084
    CEditSpeed m_editRefSpeed;   // 1086
    CEditMetric m_editRefRadius; // 1085
    CEditSpeed m_editMinSpeed;   // 1078
    CEditSpeed m_editMaxSpeed;   // 1079
    int m_nCurveType = 0;
    int m_nCurveAcc = 600, m_nLineAcc = 400, m_nLoad = 30;
    float m_fMaxSpeed = 100, m_fMinSpeed = 5, m_fRefRadius = 100, m_fRefSpeed = 80, m_fZSpeed = 50;
    int m_nZAcc = 400, m_nComplexAcc = 400, m_nStable = 256;
    tagNETDEVICEPARA m_device{};
    tagNETSPEEDPARA m_speed{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void WriteFields(tagNETSPEEDPARA& speed) const;
    afx_msg void OnPreview();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnDeltaposLoad(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPageNetLaserMore : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageNetLaserMore)
public:
    CPageNetLaserMore();
    void SetInitData(tagNETSWEEPACCPARA& table, short pwm);
    void GetLastData(tagNETSWEEPACCPARA& table, short& pwm);

    CEditSpeed m_editYSpeed;    // 1120
    CEditSpeed m_editScanSpeed; // 1118
    CEditMetric m_editBacklash; // 29023
    CEditMetric m_editDistance; // 29024
    CListCtrl m_list;           // 1116
    float m_fDistance = 0, m_fLaserOff = 0, m_fLaserOn = 0;
    int m_nPwm = 0;
    float m_fBacklash = 0, m_fScanSpeed = 0, m_fYSpeed = 0;
    tagNETSWEEPACCPARA m_table{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void FillList();
    int SelectedEntry();
    afx_msg void OnDelete();
    afx_msg void OnChange();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
