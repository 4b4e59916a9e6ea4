// The print parameter dialog (dlgprintpara.h).
#include "dlgprintpara.h"

#include "dlgarcpara.h"

#include <algorithm>
#include <cmath>

using namespace flatcanvas;

namespace flatcanvas {

int PrintSheets(double printed, double page) {
    if (!(page > 0) || !std::isfinite(printed / page))
        return 0;
    const int n = (int)(printed / page);
    return n * page > printed - 0.00001 ? n : n + 1;
}

} // namespace flatcanvas

IMPLEMENT_DYNAMIC(CDlgPrintPara, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgPrintPara, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINPRINTSCALE, &CDlgPrintPara::OnDeltaposScale)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINPRINTNUMBER, &CDlgPrintPara::OnDeltaposNumber)
ON_BN_CLICKED(IDC_PRINT_FIT, &CDlgPrintPara::OnFitClicked)
ON_BN_CLICKED(IDC_PRINT_USECOLOR, &CDlgPrintPara::OnUseColorClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgPrintPara::CDlgPrintPara(CWnd* pParent) : CDlgUnit(IDD_DLGPRINTPARA, pParent) {
    LoadDlgPara();
}

BOOL CDlgPrintPara::LoadDlgPara() {
    tagDLGPRINTPARA para;
    if (!ReadDlgParaRecord(IDD_DLGPRINTPARA, &para, GetDlgParaSize()))
        return FALSE;
    m_bFlag1 = para.bFlag1;
    m_bFit = para.bFit;
    m_bFlag2 = para.bFlag2;
    m_bUseColor = para.bUseColor;
    m_nColor = para.nColor;
    m_nNumber = para.nNumber;
    m_fScale = para.fScale;
    m_nChoice = para.nChoice;
    return TRUE;
}

void CDlgPrintPara::SaveDlgPara() {
    const tagDLGPRINTPARA para{m_bFlag1, m_bFit, m_bFlag2, m_bUseColor, m_nColor, m_nNumber, m_fScale, m_nChoice};
    WriteDlgParaRecord(IDD_DLGPRINTPARA, &para, GetDlgParaSize());
}

void CDlgPrintPara::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PRINT_COLOR, m_cmbColor);
    DDX_Control(pDX, IDC_PRINT_OUTWIDTH, m_editOutWidth);
    DDX_Control(pDX, IDC_PRINT_OUTHEIGHT, m_editOutHeight);
    DDX_Control(pDX, IDC_PRINT_PAGEWIDTH, m_editPageWidth);
    DDX_Control(pDX, IDC_PRINT_PAGEHEIGHT, m_editPageHeight);
    DDX_Control(pDX, IDC_PRINT_DRAWWIDTH, m_editDrawWidth);
    DDX_Control(pDX, IDC_PRINT_DRAWHEIGHT, m_editDrawHeight);
    DDX_Check(pDX, IDC_PRINT_FLAG1, m_bFlag1);
    DDX_Check(pDX, IDC_PRINT_FIT, m_bFit);
    DDX_Check(pDX, IDC_PRINT_FLAG2, m_bFlag2);
    DDX_Check(pDX, IDC_PRINT_USECOLOR, m_bUseColor);
    DDX_Text(pDX, IDC_PRINT_NUMBER, m_nNumber);
    DDX_TextMetric(pDX, IDC_PRINT_DRAWHEIGHT, m_fDrawHeight);
    DDX_TextMetric(pDX, IDC_PRINT_DRAWWIDTH, m_fDrawWidth);
    DDX_TextMetric(pDX, IDC_PRINT_PAGEHEIGHT, m_fPageHeight);
    DDX_Text(pDX, IDC_PRINT_SCALE, m_fScale);
    DDX_TextMetric(pDX, IDC_PRINT_PAGEWIDTH, m_fPageWidth);
    DDX_Text(pDX, IDC_PRINT_SHEETS, m_nSheets);
    DDX_TextMetric(pDX, IDC_PRINT_OUTHEIGHT, m_fOutHeight);
    DDX_TextMetric(pDX, IDC_PRINT_OUTWIDTH, m_fOutWidth);
    DDX_Radio(pDX, IDC_PRINT_CHOICE, m_nChoice);
}

BOOL CDlgPrintPara::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    for (CEditMetric* edit : {&m_editOutWidth, &m_editOutHeight, &m_editPageWidth, &m_editPageHeight,
                              &m_editDrawWidth, &m_editDrawHeight}) {
        edit->CreateSpin();
        edit->SetReadOnly(TRUE);
    }
    CenterWindow();
    m_fPageHeight = (float)m_rcPage.Height();
    m_fPageWidth = (float)m_rcPage.Width();
    m_fDrawHeight = (float)m_rcDraw.Height();
    m_fDrawWidth = (float)m_rcDraw.Width();
    UpdateData(FALSE);
    Recompute();
    m_cmbColor.SetBackColor(RGB(255, 255, 255));
    m_cmbColor.EnableWindow(m_bUseColor);
    m_cmbColor.SetInitData(std::max(m_nPaletteCount, 0), m_pPalette);
    if (m_nColor >= 0)
        m_cmbColor.SetCurSel(m_nColor);
    return TRUE;
}

void CDlgPrintPara::Recompute() {
    if (!UpdateData(TRUE))
        return;
    m_fOutHeight = m_fDrawHeight * m_fScale * 0.01f;
    m_fOutWidth = m_fDrawWidth * m_fScale * 0.01f;
    m_nSheets = PrintSheets(m_fOutHeight, m_fPageHeight) * PrintSheets(m_fOutWidth, m_fPageWidth);
    UpdateData(FALSE);
}

void CDlgPrintPara::TakeColor() {
    const int selected = m_cmbColor.GetCurSel();
    m_nColor = selected >= 0 ? selected : 0;
}

void CDlgPrintPara::OnOK() {
    if (!EndOkExchange(*this))
        return;
    if (m_bUseColor)
        TakeColor();
    SaveDlgPara();
}

void CDlgPrintPara::OnFitClicked() {
    if (!UpdateData(TRUE) || !m_bFit)
        return;
    // A drawing or page of no size gives no scale: the scale stays.
    if (m_fDrawWidth > 0 && m_fDrawHeight > 0 && m_fPageWidth > 0 && m_fPageHeight > 0) {
        m_fScale = 100 * std::min(m_fPageWidth / m_fDrawWidth, m_fPageHeight / m_fDrawHeight);
        UpdateData(FALSE);
    }
    Recompute();
}

void CDlgPrintPara::OnUseColorClicked() {
    if (!UpdateData(TRUE))
        return;
    m_cmbColor.EnableWindow(m_bUseColor);
    if (m_bUseColor)
        TakeColor();
    UpdateData(FALSE);
}

void CDlgPrintPara::OnDeltaposScale(NMHDR* pNMHDR, LRESULT* pResult) {
    if (StepFloatSpin(*this, pNMHDR, pResult, m_fScale, [](float& scale) {
            if (!(scale > 0))
                scale = 1;
        }))
        Recompute();
}

void CDlgPrintPara::OnDeltaposNumber(NMHDR* pNMHDR, LRESULT* pResult) {
    const int zero = 0;
    StepIntSpin(*this, pNMHDR, pResult, m_nNumber, &zero);
}
