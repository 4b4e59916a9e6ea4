// The letter cut position dialog: the four values with which the letter cut-position path places its cut
// and notch positions along letter outlines. They are kept as the dialog's record in the
// dialog-parameter file, so the next dialog opens with the values of the last OK.
#pragma once

#include "pathdlgids.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "winport.h"

#include <cstddef>

#pragma pack(push, 1)
struct tagCUTSETWORDPOSPARA {
    float fLowerLength; // offset 0: mm
    float fUpperLength; // offset 4: mm
    float fLineAngle;   // offset 8: degrees
    float fStartTol;    // offset 12: mm
};
#pragma pack(pop)
static_assert(sizeof(tagCUTSETWORDPOSPARA) == 16);
static_assert(offsetof(tagCUTSETWORDPOSPARA, fLineAngle) == 8 && offsetof(tagCUTSETWORDPOSPARA, fStartTol) == 12);

class TOOLROUTE_API CDlgCutSetWordPos : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgCutSetWordPos)
public:
    explicit CDlgCutSetWordPos(CWnd* pParent = nullptr);

    tagCUTSETWORDPOSPARA m_Para{1.0f, 4.0f, 15.0f, 0.0f};
    CEditMetric m_editLower;
    CEditMetric m_editUpper;
    CEditMetric m_editTolerance;

    // The record when it was stored; 1 then.
    int LoadDlgPara();
    // Reads the dialog (while it has a window) and stores the record.
    void SaveDlgPara();
    WORD GetDlgParaSize() { return sizeof(tagCUTSETWORDPOSPARA); }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
