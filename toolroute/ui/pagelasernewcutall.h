// The all-in-one laser cut page: the laser mode (picked from and saved by name into the laser mode file),
// power and speed, lead-in and lead-out, cut side and offset, closing overlap, precision, smoothing,
// layer and the further cut settings of one laser cut path, shown from a path and written into one.
#pragma once

#include "lasernewpagebase.h"
#include "lasernewpageids.h"

class CLaserBasePath;

class TOOLROUTE_API CPageLaserNewCutAll : public CPageLaserNewBase {
    DECLARE_DYNCREATE(CPageLaserNewCutAll)
public:
    CPageLaserNewCutAll();

    void SetLaserPathData(CLaserBasePath* path);
    bool GetLaserPathData(CLaserBasePath* path);
    void SetModeInfo(int index) override;
    void GetModePara(tagLASERMODEINFO& mode) override;
    std::vector<int> ModeFieldIds() const override;
    // The kind the page's mode fields make: the shown kind, or kind 0 when none of the page's is shown.
    int MadeKind() const;

    // Mode values.
    int m_nModeKind = -1;
    int m_nPower = 0;
    int m_nMinPower = 0;
    int m_nStartPower = 0;
    int m_nStartTime = 0;
    int m_nPulseFreq = 0;
    float m_fSpeed = 0;
    int m_nOption = 0; // entry 0 to 2; entry 1 stores the number
    int m_nOptionNumber = 0;
    int m_bFlag = 0;
    int m_nEntryStyle = -1;
    float m_fEntryLength = 0;
    int m_nEntryAngle = 0;
    int m_nExitStyle = -1;
    float m_fExitLength = 0;
    int m_nExitAngle = 0;
    // Path values.
    int m_nCutSide = 0;
    int m_bOffset = 0;
    float m_fOffsetDist = 0;
    int m_bCloseComp = 0;
    float m_fCloseComp = 0;
    int m_nSmoothMode = -1;
    float m_fSmoothValue = 0;
    float m_fPrecision = 0;
    int m_nLayer = 0;
    int m_bLeadOption = 0;
    int m_bDirection = 0;
    int m_bStamp = 0;
    float m_fExtraLength = 0;
    float m_fStampFirst = 0;
    float m_fStampSecond = 0;
    int m_nVirtualPower = 0;

    CComboBox m_comboEntry;
    CComboBox m_comboExit;
    CComboBox m_comboSmooth;
    CComboBox m_comboOption;
    CEditSpeed m_editSpeed;
    CEditMetric m_editEntryLength;
    CEditMetric m_editExitLength;
    CEditMetric m_editOffset;
    CEditMetric m_editCloseDist;
    CEditMetric m_editSmooth;
    CEditMetric m_editPrecision;
    CEditMetric m_editExtra;
    CEditMetric m_editStampFirst;
    CEditMetric m_editStampSecond;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadDefaultPathParas();
    void EnableEntryBttns(int style);
    void EnableExitBttns(int style);
    void EnableModeButtons();

    afx_msg void OnSelchangeCmbentrystyle();
    afx_msg void OnSelchangeCmbexitstyle();
    afx_msg void OnSelchangeCmbpathsmooth();
    afx_msg void OnRadioModeChange();
    afx_msg void OnRadioCutPosChange();
    afx_msg void OnCheckcommpensive();
    afx_msg void OnCheckclosecommpensive();
    afx_msg void OnBttnsavenew();
    afx_msg void OnBttndel();
    afx_msg void OnDeltaposSpinpower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinminpower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinstartpower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinstarttime(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinpulsefreq(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinlayer(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinvirtualpower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinstartangle(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinexitangle(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
