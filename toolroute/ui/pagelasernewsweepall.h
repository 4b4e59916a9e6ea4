// The all-in-one laser sweep page: the sweep laser mode (picked from and saved by name into the laser mode
// file), power, speed, line spacing and layer, the sweep settings of one laser sweep path, and the editor
// of the sweep preparation table, which it keeps sorted by speed and writes whole after every change.
#pragma once

#include "lasernewpagebase.h"
#include "lasernewpageids.h"
#include "pagelaserengravepara.h"

class CBasePath;

class TOOLROUTE_API CPageLaserNewSweepAll : public CPageLaserNewBase {
    DECLARE_DYNCREATE(CPageLaserNewSweepAll)
public:
    CPageLaserNewSweepAll();

    void SetLaserSweepData(CBasePath* path);
    bool GetLaserSweepData(CBasePath* path);
    // A sweep the page's values would make sweeps nothing (no speed, or no line spacing: 0 or below, or
    // not a number): told, naming the field to set, and true. The sheet asks before it takes the page.
    bool TellsUnusableSweep() const;
    void SetModeInfo(int index) override;
    void GetModePara(tagLASERMODEINFO& mode) override;
    // The sweep kind (mode kind less 2) the page's mode fields make: the shown one, or 0 when none is.
    int MadeSweepKind() const;
    std::vector<int> ModeFieldIds() const override;

    int m_nSweepKind = -1; // mode kind less 2
    int m_nPower = 0;
    int m_nMinPower = 0;
    float m_fSpeed = 0;
    float m_fLineSpace = 0;
    int m_bOption = 1;
    float m_fDepth = 0;
    int m_nDirection = -1;
    int m_bSweepFlag = 0;
    float m_fExtraLength = 0;
    int m_nLayer = 0;
    tagLASERSWEEPPARASET m_row{}; // the five row fields
    CLaserSweepParaArray m_table;
    CLaserSweepParaArray m_tableSeen; // the table as the page last read or wrote the file

    CListCtrl m_list;
    CEditSpeed m_editRowSpeed;
    CEditSpeed m_editRowYSpeed;
    CEditMetric m_editRowBacklash;
    CEditMetric m_editLineSpace;
    CEditMetric m_editDepth;
    CEditMetric m_editExtra;

    BOOL OnInitDialog() override;
    // The table file in the dialog-parameter folder.
    static CString SweepTableFileName();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void LoadDefaultPathParas();
    void EnableModeButtons();
    void SaveToFile();
    void FormatInsert(int index, const tagLASERSWEEPPARASET& row);
    void FillList();
    void SetColumns();
    tagLASERSWEEPPARASET GetCurrData() const { return m_row; }
    int SelectedRow();

    afx_msg void OnBttnadd();
    afx_msg void OnBttnchange();
    afx_msg void OnBttndel();
    afx_msg void OnBttndelmode();
    afx_msg void OnBttnsavenew();
    afx_msg void OnRadiosweep();
    afx_msg void OnClickListlaserengravepara(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDblclkListlaserengravepara(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinlayer(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinminpower(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpinpower(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
