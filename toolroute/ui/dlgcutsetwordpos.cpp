// The letter cut position dialog (dlgcutsetwordpos.h).
#include "dlgcutsetwordpos.h"

#include "dlgpararecord.h"
#include "pagepathbase.h"
#include "routerranges.h"

#include <cfloat>

IMPLEMENT_DYNAMIC(CDlgCutSetWordPos, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgCutSetWordPos, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_WORDPOS_ANGLESPIN, &CDlgCutSetWordPos::OnDeltaposAngle)
END_MESSAGE_MAP()

CDlgCutSetWordPos::CDlgCutSetWordPos(CWnd* pParent) : CDlgUnit(IDD_DLG_CUTSETWORDPOS, pParent) {
    LoadDlgPara();
}

int CDlgCutSetWordPos::LoadDlgPara() {
    return sharedui::ReadDlgParaRecord(IDD_DLG_CUTSETWORDPOS, &m_Para, GetDlgParaSize()) ? 1 : 0;
}

void CDlgCutSetWordPos::SaveDlgPara() {
    if (GetSafeHwnd() && !UpdateData(TRUE))
        return;
    sharedui::WriteDlgParaRecord(IDD_DLG_CUTSETWORDPOS, &m_Para, GetDlgParaSize());
}

void CDlgCutSetWordPos::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WORDPOS_LOWER, m_editLower);
    DDX_Control(pDX, IDC_WORDPOS_UPPER, m_editUpper);
    DDX_Control(pDX, IDC_WORDPOS_TOLERANCE, m_editTolerance);
    // The radii and the merge distance from 0 up to the longest length a router path takes
    // (routerranges.h); the corner angle is any finite number of degrees (its spin has no bounds, and the
    // calculation takes it through its cosine).
    DDX_TextMetric(pDX, IDC_WORDPOS_LOWER, m_Para.fLowerLength);
    DDV_PathValue(pDX, m_Para.fLowerLength, (float)ROUTER_LENGTH_MOST);
    DDX_TextMetric(pDX, IDC_WORDPOS_UPPER, m_Para.fUpperLength);
    DDV_PathValue(pDX, m_Para.fUpperLength, (float)ROUTER_LENGTH_MOST);
    DDX_Text(pDX, IDC_WORDPOS_ANGLE, m_Para.fLineAngle);
    DDV_MinMaxFloat(pDX, m_Para.fLineAngle, -FLT_MAX, FLT_MAX);
    DDX_TextMetric(pDX, IDC_WORDPOS_TOLERANCE, m_Para.fStartTol);
    DDV_PathValue(pDX, m_Para.fStartTol, (float)ROUTER_LENGTH_MOST);
}

BOOL CDlgCutSetWordPos::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editLower.CreateSpin();
    m_editUpper.CreateSpin();
    m_editTolerance.CreateSpin();
    return TRUE;
}

void CDlgCutSetWordPos::OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    if (!UpdateData(TRUE))
        return;
    m_Para.fLineAngle -= (float)reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    UpdateData(FALSE);
}

void CDlgCutSetWordPos::OnOK() {
    if (!UpdateData(TRUE))
        return;
    SaveDlgPara();
    EndDialog(IDOK);
}
