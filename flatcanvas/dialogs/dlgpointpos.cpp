// The point and polyline dialogs (dlgpointpos.h).
#include "dlgpointpos.h"

using namespace flatcanvas;

// ---- point

IMPLEMENT_DYNAMIC(CDlgPointPos, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgPointPos, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgPointPos::CDlgPointPos(CWnd* pParent) : CDlgUnit(IDD_DLGPOINTPOS, pParent) {
    LoadDlgPara();
}

// Loads no record, so a derived dialog can read its own and, if that fails, starts from 0, 0
// rather than from the point dialog's last values.
CDlgPointPos::CDlgPointPos(UINT nIDTemplate, CWnd* pParent) : CDlgUnit(nIDTemplate, pParent) {}

BOOL CDlgPointPos::LoadDlgPara() {
    tagDLGPOINTPOSPARA para;
    // A failed read leaves the members untouched.
    if (!ReadDlgParaRecord(IDD_DLGPOINTPOS, &para, GetDlgParaSize()))
        return FALSE;
    m_fX = para.fX;
    m_fY = para.fY;
    return TRUE;
}

void CDlgPointPos::SaveDlgPara() {
    const tagDLGPOINTPOSPARA para{m_fX, m_fY};
    WriteDlgParaRecord(IDD_DLGPOINTPOS, &para, GetDlgParaSize());
}

void CDlgPointPos::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_POINT_X, m_editX);
    DDX_Control(pDX, IDC_POINT_Y, m_editY);
    DDX_TextMetric(pDX, IDC_POINT_X, m_fX);
    DDX_TextMetric(pDX, IDC_POINT_Y, m_fY);
}

BOOL CDlgPointPos::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_editX.CreateSpin();
    m_editY.CreateSpin();
    return TRUE;
}

void CDlgPointPos::OnOK() {
    // SaveDlgPara is not virtual and is named with its class: even when the polyline dialog calls
    // this handler, the 8-byte point record is written.
    if (EndOkExchange(*this))
        CDlgPointPos::SaveDlgPara();
}

// ---- polyline

IMPLEMENT_DYNAMIC(CDlgPolylinePara, CDlgPointPos)

CDlgPolylinePara::CDlgPolylinePara(CWnd* pParent) : CDlgPointPos(IDD_DLGPOLYLINEPARA, pParent) {
    LoadDlgPara();
}

BOOL CDlgPolylinePara::LoadDlgPara() {
    tagDLGPOLYLINEPARA para;
    if (!ReadDlgParaRecord(IDD_DLGPOLYLINEPARA, &para, GetDlgParaSize()))
        return FALSE;
    m_fX = para.point.fX;
    m_fY = para.point.fY;
    m_bFlag = para.bFlag;
    return TRUE;
}

void CDlgPolylinePara::SaveDlgPara() {
    // The inner braces fill the nested point, the last value the flag.
    const tagDLGPOLYLINEPARA para{{m_fX, m_fY}, m_bFlag};
    WriteDlgParaRecord(IDD_DLGPOLYLINEPARA, &para, GetDlgParaSize());
}

void CDlgPolylinePara::DoDataExchange(CDataExchange* pDX) {
    // The base exchange handles X and Y under the point dialog's control ids, so the polyline
    // template must carry them too.
    CDlgPointPos::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_POLYLINE_FLAG, m_bFlag);
}

void CDlgPolylinePara::OnOK() {
    CDlgPointPos::OnOK();
    // The base handler returns nothing, so whether the dialog really ended with OK is asked here;
    // otherwise the polyline record stays as it was.
    if (EndedWithOk(*this))
        SaveDlgPara();
}
