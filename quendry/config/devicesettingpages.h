// The device settings pages: six property pages, each editing one group of the settings record held by
// g_ConfigDeviceSet (origin return, input levels, axis mechanics, motor signals, the first speed profile
// with a preview of its acceleration ramp, the laser scan table).
//
// A page loads its fields from the store on the command "Reload" (1202) and writes them back through one
// setter of the store when it is confirmed (OnOK); the setter saves the settings file at once. Before
// anything is stored, every typed value is checked against the field it goes to: a text that is not wholly
// a number ("4,000", "12abc", words, "nan"), or a value that does not fit (a 16-bit word, the 32-bit lead,
// a lead or pulse count below 1, a minimum speed above the maximum) is refused with a message naming the
// field and its range, the focus goes to its edit and nothing is stored. A number typed as the inertia is
// held to 0..100 and the names to 15 characters, as the controllers expect.
//
// The ramp preview builds the pulse periods of an acceleration from the profile in three phases: the
// acceleration grows (jerk k = a * a * 100 / (Vmax * I)) until the speed reaches Vmax * I / 200, stays at
// a until Vmax * (200 - I) / 200, then falls from the curve acceleration until Vmax or until it would turn
// negative. Each pulse lasts the pulse distance over the speed; equal periods are gathered into runs.
// Profiles that cannot make a ramp (no positive speeds, acceleration, inertia 1..100 or pulse distance)
// give none, and a ramp stops after kMaxRampSteps pulses.
#pragma once

#include "common/resizablelayout.h"
#include "common/xpropertypage.h"
#include "config/configdeviceset.h"
#include "config/settingseditorres.h"
#include "winport.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr long kMaxRampSteps = 1L << 21;

// Periods (microseconds) and repeat counts of the runs of equal pulse periods of the profile's ramp, for
// pulses of p mm. FALSE, with both arrays empty, when the profile or p cannot make a ramp or the ramp
// would take more than kMaxRampSteps pulses. A run longer than 65535 pulses is split into several.
BOOL BuildSpeedRamp(const tagNETSPEEDPARA& profile, double p, std::vector<uint32_t>& periods,
                    std::vector<uint16_t>& counts);

// The common part of the pages: caption, reload command, layout, the checked store on confirm.
class CDeviceSettingPage : public CXPropertyPage, public CRSLayout {
public:
    CDeviceSettingPage(UINT templateId, const char* captionUtf8);

    // Takes the controls into the members and checks every value; FALSE (the message shown) when one
    // does not fit its field.
    BOOL CheckPage();
    // CheckPage, then the page's setter of the store; FALSE when refused.
    BOOL StorePage();
    void OnOK() override { StorePage(); }
    void OnCancel() override {}
    // TRUE when a control shows something else than the last reload (or store) left in it: edits that
    // are not in the store yet.
    BOOL HasEdits();

protected:
    // Controls whose state is no setting (the speed page's curve type); changing them is no edit.
    virtual bool IsViewControl(int) const { return false; }
    // Builds the block from the members; with commit set hands it to the store. FALSE when a value was
    // refused.
    virtual BOOL GetLastData(BOOL commit) = 0;
    // Copies the page's blocks from the store and fills the members.
    virtual void SetInitData() = 0;
    virtual void AfterReload() {}

    CWnd* GetLayoutWnd() override { return this; }
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnReload();
    DECLARE_MESSAGE_MAP()

private:
    // The texts, checks and selections of the page's controls.
    std::string ControlState();
    std::string m_strShown;
    bool m_bShown = false;
};

// Origin corner, power-on mode, origin speed and the limit back-off distances.
class CConfigHomePage : public CDeviceSettingPage {
public:
    CConfigHomePage();
    int m_nOriginPos = 0;
    int m_nGotoOrigin = 0;
    CString m_strOriginSpeed = "0";
    CString m_strLimitBack[3] = {"0", "0", "0"}; // X, Y, Z

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL GetLastData(BOOL commit) override;
    void SetInitData() override;
    tagNETDEVICEPARA m_para{};
};

// Ten inputs, each "High" 0, "Low" 1 or "Ignore" 2.
class CConfigLimitPage : public CDeviceSettingPage {
public:
    CConfigLimitPage();
    // Rows in screen order: X-, X+, Y-, Y+, Z-, Z+, move to origin, R, protection, footplate.
    static constexpr int kRows = 10;
    static const int kFirstRadio[kRows];
    static const int kInputBit[kRows];
    int m_nRow[kRows] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL GetLastData(BOOL commit) override;
    void SetInitData() override;
};

// Machine name, manufacturer and the axis mechanics.
class CConfigMotionPage : public CDeviceSettingPage {
public:
    CConfigMotionPage();
    CString m_strMachineName;
    CString m_strManufacturer;
    CString m_strLead[3] = {"5.0", "5.0", "5.0"};
    CString m_strPulse[3] = {"3200", "3200", "3200"};
    CString m_strTravel[3] = {"600.0", "700.0", "80.0"};
    CString m_strRPulse = "3200";
    CString m_strGearRatio = "80";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL GetLastData(BOOL commit) override;
    void SetInitData() override;
    tagNETDEVICEPARA m_para{}; // taken at reload; storing starts from it
    CString m_strLeadShown[3]; // the lead texts shown at reload
};

// Pulse edge and the clockwise direction level of each axis, each 0 or 1.
class CConfigMotorPage : public CDeviceSettingPage {
public:
    CConfigMotorPage();
    static constexpr int kGroups = 5; // pulse edge, X, Y, Z, R
    static const int kFirstRadio[kGroups];
    int m_nBit[kGroups] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL GetLastData(BOOL commit) override;
    void SetInitData() override;
};

// The first speed profile and its ramp preview.
class CConfigSpeedPage : public CDeviceSettingPage {
public:
    CConfigSpeedPage();
    static constexpr int kFields = 11;
    CString m_strField[kFields]; // in the order of kSpeedFields (devicesettingpages.cpp)
    int m_nCurveType = 0;        // 0 time-speed, 1 time-acceleration, 2 pulse count
    BOOL m_bPreview = FALSE;     // set by the first reload

    // Draws the preview into rect (the owner-drawn button's rectangle) when the preview flag is set.
    void DrawPreview(CDC* pDC, CRect rect);

protected:
    bool IsViewControl(int id) const override { return id == IDC_CURVE_TYPE || id == IDC_PREVIEW; }
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL GetLastData(BOOL commit) override;
    void SetInitData() override;
    void AfterReload() override;
    // The profile of the current texts; FALSE when a value does not fit (reported when report is set).
    BOOL BuildProfile(tagNETSPEEDPARA& out, BOOL report);

    afx_msg void OnPreview();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

    tagNETDEVICEPARA m_para{};
    tagNETSPEEDPARA m_speed{};
};

// The laser scan table: up to five levels, each scan speed with its five values.
class CConfigLaserScanPage : public CDeviceSettingPage {
public:
    CConfigLaserScanPage();
    static constexpr int kValues = 6; // scan speed, distance, backlash, Y speed, laser on, laser off
    CString m_strValue[kValues] = {"0.0", "0.0", "0.0", "0.0", "0.0", "0.0"};
    CString m_strPwm = "0";
    tagNETSWEEPACCPARA m_table{}; // all levels unused until the first reload
    CListCtrl m_list;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL GetLastData(BOOL commit) override;
    void SetInitData() override;
    void AfterReload() override { RebuildList(); }

    afx_msg void OnClickList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnModify();
    afx_msg void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    int SelectedLevel() const; // level of the selected row, -1 none
    void RemoveLevel(int level);
    void RebuildList();
};
