// The power curve table: edits a 16-point power curve point by point, draws it, keeps named curves in the
// record file "laserpower.cfg" and its last curve in its dialog-parameter record.
#pragma once

#include "laserbasepath.h"
#include "laserpageids.h"
#include "toolroute_api.h"
#include "winport.h"

inline constexpr const char* POWER_TABLE_FILE_NAME = "laserpower.cfg";
inline constexpr int POWER_X_MAX = 255;
inline constexpr float POWER_Y_MAX = 100.0f;

// The table's default curve: x = 15 + 16 i, y = 6.25 (i + 1).
TOOLROUTE_API void SetPowerTableDefault(tagLASERPOWERCURVE& curve);
// True when every point lies in 0..255 and (within 0.00001) 0..100.
TOOLROUTE_API bool PowerCurveInRange(const tagLASERPOWERCURVE& curve);
// One list row: "%d.(%d,%.2f%%)" with the row number from 1.
TOOLROUTE_API CString PowerRowText(int row, const tagLASERPOWERCURVE& curve);

class TOOLROUTE_API CDlgPowerTable : public CDialog {
public:
    explicit CDlgPowerTable(CWnd* pParent = nullptr);

    void SetCurve(const tagLASERPOWERCURVE& curve) { m_Curve = curve; }
    void GetCurve(tagLASERPOWERCURVE& curve) const { curve = m_Curve; }
    // The full path of the record file.
    static CString TableFileName();
    // Draws the axes and the curve into the area (left, top, right, bottom).
    void DrawCurve(CDC& dc, const CRect& area);

    tagLASERPOWERCURVE m_Curve{};
    int m_nRow = -1;
    int m_nX = 0;
    float m_fY = 0;
    int m_nRecord = -1;
    CListBox m_list;
    CComboBox m_comboRecord;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ShowCurve();
    void RefreshRow();
    CRect CurveArea();
    afx_msg void OnPaint();
    afx_msg void OnSelchangeList();
    afx_msg void OnSelchangeRecord();
    afx_msg void OnBttnSave();
    afx_msg void OnBttnSaveNew();
    afx_msg void OnDeltaposX(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposY(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
