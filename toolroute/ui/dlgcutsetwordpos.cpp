// The letter cut position dialog (dlgcutsetwordpos.h).
#include "dlgcutsetwordpos.h"

#include "dlgpararecord.h"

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
    DDX_TextMetric(pDX, IDC_WORDPOS_LOWER, m_Para.fLowerLength);
    DDX_TextMetric(pDX, IDC_WORDPOS_UPPER, m_Para.fUpperLength);
    DDX_Text(pDX, IDC_WORDPOS_ANGLE, m_Para.fLineAngle);
    DDX_TextMetric(pDX, IDC_WORDPOS_TOLERANCE, m_Para.fStartTol);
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
