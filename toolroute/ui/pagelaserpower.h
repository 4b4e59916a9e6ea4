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
class TOOLROUTE_API CPagePowerBase : public CPagePathBase {
    DECLARE_DYNAMIC(CPagePowerBase)
public:
    explicit CPagePowerBase(UINT nIDTemplate);

    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_arModes;
    int m_nCurMode = 0;
    tagLASERPOWERCURVE m_PowerCurve{};
    CComboBox m_comboMode;

    BOOL OnInitDialog() override;
    // Takes the values of mode index into the page.
    virtual void TakeMode(const tagLASERMODEINFO& mode) = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void FillModes();
    // Selects the chosen mode (or the first) and takes its values.
    void ShowCurMode();
    afx_msg void OnSelchangeMode();
    afx_msg void OnBttnCurve();
    afx_msg void OnBttnModeTable();
    DECLARE_MESSAGE_MAP()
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
