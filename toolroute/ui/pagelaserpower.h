// The power pages of the laser path dialogs: a laser path's power from a laser mode or by hand, with its
// 16-point power curve. The owner sets the values before the page is shown and reads them after OK.
#pragma once

#include "laserbasepath.h"
#include "laserpageids.h"
#include "lasermodeinfo.h"
#include "pagepathbase.h"
#include "toolroute_api.h"
#include "winport.h"

// Points 1 to 15 of a curve with at least this many y values at 0 make an unusable curve.
inline constexpr int POWER_CURVE_EMPTY_LIMIT = 8;

// The ramp a page puts in place of an unusable curve: x = 16 i, y = 100 i / 16.
TOOLROUTE_API void SetPowerRamp(tagLASERPOWERCURVE& curve);
// Replaces the curve by the ramp when 8 or more of the y values of points 1 to 15 are (about) 0.
TOOLROUTE_API bool MendPowerCurve(tagLASERPOWERCURVE& curve);

// What the two power pages share: the mode list, its combo and the mode table.
//
// The page takes a mode's values only when a mode is chosen for it: by the owner (m_nCurMode set before the
// page opens), by a pick in the list or in the mode table. Otherwise it shows the values it was given: a
// path's own (SetPathPara selects the entry holding the path's mode record, none when the list holds none)
// or a dialog's (no mode chosen, none selected). No mode of the list replaces them unasked.
class TOOLROUTE_API CPagePowerBase : public CPagePathBase {
    DECLARE_DYNAMIC(CPagePowerBase)
public:
    explicit CPagePowerBase(UINT nIDTemplate);

    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_arModes;
    int m_nCurMode = -1; // list index of the chosen mode, -1 none
    tagLASERPOWERCURVE m_PowerCurve{};
    CComboBox m_comboMode;

    BOOL OnInitDialog() override;
    // Takes the values of mode index into the page.
    virtual void TakeMode(const tagLASERMODEINFO& mode) = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void FillModes();
    // Makes index the chosen mode: its entry selected and its values taken and shown. An index outside the
    // list chooses none and leaves the values.
    void ChooseMode(int index);
    // Selects the entry of the chosen mode (none for -1) without taking its values.
    void SelectCurMode();
    // SetPathPara: the path's own mode record, found in the list once it is loaded.
    void NotePathMode(const CLaserBasePath& laser);
    // The chosen mode into the path (group and record) when it is another than the path's; a page without
    // one leaves the path's mode.
    void PutMode(CLaserBasePath& laser) const;
    afx_msg void OnSelchangeMode();
    afx_msg void OnBttnCurve();
    afx_msg void OnBttnModeTable();
    DECLARE_MESSAGE_MAP()

private:
    bool m_bPathMode = false; // a path's own mode waits for the list (m_PathMode)
    tagLASERMODEINFO m_PathMode{};
};

class TOOLROUTE_API CPageLaserPower : public CPagePowerBase {
    DECLARE_DYNCREATE(CPageLaserPower)
public:
    CPageLaserPower();
    int m_nPower = 0;
    float m_fMinPower = 0;
    int m_bConstant = 1;

    BOOL OnInitDialog() override;
    void TakeMode(const tagLASERMODEINFO& mode) override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;
    void EnableConstant();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnCheckConstant();
    afx_msg void OnDeltaposPower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposMin(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CPageSweepLaserPower : public CPagePowerBase {
    DECLARE_DYNCREATE(CPageSweepLaserPower)
public:
    CPageSweepLaserPower();
    int m_bDepthOn = 0;
    float m_fDepth = 0.5f;
    float m_fFirstPower = 95.0f;
    float m_fMinPower = 40.0f;
    float m_fMaxPower = 80.0f;

    void TakeMode(const tagLASERMODEINFO& mode) override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposFirst(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposMin(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposMax(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
