// The print parameter dialog (dlgprintpara.h).
#include "dlgprintpara.h"

#include "dlgarcpara.h"

#include "decimalword.h"
#include "wholenumber.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace flatcanvas;

namespace flatcanvas {

float PrintScaleOf(float percent) {
    tagDECIMAL d;
    if (!(percent > 0) || !DecimalOf(percent, d))
        return percent * 0.01f;
    float scale = percent * 0.01f;
    NearestOfDecimal(d.nDigits, d.nExponent - 2, scale);
    return scale;
}

int PrintSheets(tagHELD length, float scale, tagHELD sheet) {
    // Only tells whether there is a count to work out; the count itself is read on the three decimals.
    const double estimate = length.dValue * DecimalValue(scale) / sheet.dValue;
    if (!(sheet.dValue > 0) || !std::isfinite(estimate) || !(estimate > 0))
        return 0;
    // ceil(length x scale / sheet) = -floor(-length x scale / sheet), on the three decimals.
    const double sheets = -DecimalRatio(-length, scale, sheet, DECIMAL_FLOOR);
    return WholeWithin<int>(sheets, WHOLE_TRUNCATE, 0); // more than an int counts: as many as it holds
}

int PrintSheets(tagHELD printed, tagHELD page) {
    return PrintSheets(printed, 1.0f, page);
}

} // namespace flatcanvas

namespace {

// The scale field shows its float to FLT_DIG significant digits, and what it shows is what is read back.
constexpr int kShownDigits = FLT_DIG;
// Steps of the last shown digit the fitted percentage is tried at, down from just above the ratio.
constexpr int kFitSteps = 8;

// The largest percentage of kShownDigits significant digits at most a few steps below `ratio` that
// `fits`: the page fitted to the paper shows a percentage that prints on one sheet, where the ratio
// rounded to the shown digits can lie above it. The ratio itself (in floats) if none does.
float FitPercent(double ratio, const std::function<bool(float)>& fits) {
    const int exponent = WholeWithin<int>(std::log10(ratio), WHOLE_FLOOR, 0) - (kShownDigits - 1);
    const double unit = std::pow(10.0, exponent);
    for (long long digits = WholeWithin<long long>(ratio / unit, WHOLE_CEIL, 0LL) + 1, step = 0;
         step < kFitSteps && digits > 0; digits--, step++) {
        float percent = 0;
        if (!NearestOfDecimal(digits, exponent, percent) || !(percent > 0))
            continue;
        char shown[48];
        std::snprintf(shown, sizeof shown, "%.*g", kShownDigits, (double)percent);
        if (std::strtof(shown, nullptr) == percent && fits(percent))
            return percent;
    }
    return (float)ratio;
}

} // namespace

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
    if (m_bUseColor)
        TakeColor(); // a stored index the palette no longer has: the colour OK would take is shown chosen
    return TRUE;
}

void CDlgPrintPara::CountSheets() {
    // On the page and paper as given (the shown sizes are their floats in the user's unit) and on the
    // scale printing takes for the percentage: the view lays the sheets out on the same three.
    const float scale = PrintScaleOf(m_fScale);
    m_nSheets = PrintSheets(m_rcDraw.Height(), scale, m_rcPage.Height()) *
                PrintSheets(m_rcDraw.Width(), scale, m_rcPage.Width());
}

void CDlgPrintPara::Recompute() {
    if (!UpdateData(TRUE))
        return;
    m_fOutHeight = m_fDrawHeight * m_fScale * 0.01f;
    m_fOutWidth = m_fDrawWidth * m_fScale * 0.01f;
    CountSheets();
    UpdateData(FALSE);
}

void CDlgPrintPara::TakeColor() {
    const int selected = m_cmbColor.GetCurSel();
    m_nColor = selected >= 0 ? selected : 0;
    // With nothing chosen the first colour is taken: the list shows it chosen, so that what prints is
    // what the user sees.
    if (selected < 0 && m_cmbColor.GetCount() > 0)
        m_cmbColor.SetCurSel(0);
}

void CDlgPrintPara::OnOK() {
    if (!EndOkExchange(*this))
        return;
    CountSheets(); // for the scale as it was typed last, not as it stood at the last recount
    if (m_bUseColor)
        TakeColor();
    SaveDlgPara();
}

void CDlgPrintPara::OnFitClicked() {
    if (!UpdateData(TRUE) || !m_bFit)
        return;
    // A drawing or page of no size gives no scale: the scale stays.
    const double dw = m_rcDraw.Width(), dh = m_rcDraw.Height(), pw = m_rcPage.Width(), ph = m_rcPage.Height();
    const double ratio = 100 * std::min(pw / dw, ph / dh);
    if (dw > 0 && dh > 0 && pw > 0 && ph > 0 && std::isfinite(ratio) && ratio > 0) {
        m_fScale = FitPercent(ratio, [&](float percent) {
            const float s = PrintScaleOf(percent);
            return PrintSheets(dw, s, pw) <= 1 && PrintSheets(dh, s, ph) <= 1;
        });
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
