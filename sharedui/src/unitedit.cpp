// The unit edits, their exchange routines and the spin routing of the unit bases (unitedit.h).
#include "unitedit.h"

#include "syspara.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

CString FixedFormat(int decimals) {
    CString format;
    format.Format("%%.%df", decimals);
    return format;
}

double EditNumber(const CEdit& edit) {
    CString text;
    edit.GetWindowText(text);
    return atof(text);
}

void StepEdit(CEdit& edit, const tagLENGTHUNIT& unit, int delta) {
    double x = EditNumber(edit) - delta * unit.dSpinStep;
    if (std::fabs(x) < UNIT_ZERO_TOLERANCE)
        x = 0.0;
    CString text;
    text.Format(FixedFormat(unit.nDecimals), x);
    edit.SetWindowText(text);
}

void ShowValue(CEdit& edit, int block, float value) {
    const tagLENGTHUNIT unit = ReadUnitRecord(block);
    CString text;
    text.Format(FixedFormat(unit.nDecimals), UnitShownValue(value, unit));
    edit.SetWindowText(text);
}

float ReadValue(const CEdit& edit, int block) {
    return (float)(EditNumber(edit) * ReadUnitRecord(block).dFactor);
}

void MakeSpin(CEdit& edit, CSpinButtonCtrl& spin, CStatic& label, const tagLENGTHUNIT& unit, int labelWidth) {
    CWnd* parent = edit.GetParent();
    if (!parent || spin.m_hWnd)
        return;
    spin.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | UDS_ARROWKEYS | UDS_ALIGNRIGHT, CRect(0, 0, 0, 0),
                parent, IDC_UNIT_SPIN);
    label.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_CENTERIMAGE, CRect(0, 0, 0, 0), parent,
                 IDC_UNIT_LABEL);
    CRect rect;
    edit.GetWindowRect(rect);
    parent->ScreenToClient(rect);
    const CRect strip(rect.right - labelWidth, rect.top, rect.right, rect.bottom);
    rect.right -= labelWidth;
    edit.MoveWindow(rect);
    label.SetFont(edit.GetFont());
    spin.SetBuddy(&edit);
    label.MoveWindow(strip);
    label.SetWindowText(CString(unit.szLabel, (int)strnlen(unit.szLabel, sizeof unit.szLabel)));
}

void ExchangeUnit(CDataExchange* pDX, int nIDC, float& value, int block) {
    const tagLENGTHUNIT unit = ReadUnitRecord(block);
    if (pDX->m_bSaveAndValidate) {
        float shown = 0.0f;
        DDX_Text(pDX, nIDC, shown);
        value = (float)(shown * unit.dFactor);
    } else {
        float shown = (float)UnitShownValue(value, unit);
        DDX_Text(pDX, nIDC, shown);
    }
}

} // namespace

tagLENGTHUNIT ReadUnitRecord(int block) {
    CString file;
    GetSystemParaFileName(file);
    tagLENGTHUNIT unit{};
    const bool read = GetSystemParaSize(block) == (int)sizeof unit && ReadSystemPara(file, block, &unit);
    MendLengthUnit(unit, read, block);
    return unit;
}

double UnitShownValue(double value, const tagLENGTHUNIT& unit) {
    double v = value / unit.dFactor;
    for (int i = 0; i < unit.nDecimals; ++i)
        v *= 10.0;
    double n = std::round(v); // half away from zero
    for (int i = 0; i < unit.nDecimals; ++i)
        n *= 0.1;
    return n;
}

// ---- the edits

IMPLEMENT_DYNAMIC(CUnitEdit, CEdit)

BEGIN_MESSAGE_MAP(CUnitEdit, CEdit)
ON_WM_CREATE()
END_MESSAGE_MAP()

CUnitEdit::CUnitEdit(int block, int labelWidth)
    : m_unit(ReadUnitRecord(block)), m_block(block), m_labelWidth(labelWidth) {}

int CUnitEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CEdit::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}
void CUnitEdit::CreateSpin() {
    MakeSpin(*this, m_spin, m_label, m_unit, m_labelWidth);
}
void CUnitEdit::UpdateSpin(int delta) {
    StepEdit(*this, m_unit, delta);
}
void CUnitEdit::SetInitValue(float value) {
    ShowValue(*this, m_block, value);
}
float CUnitEdit::GetLastValue() {
    return ReadValue(*this, m_block);
}

BOOL CUnitEdit::SetReadOnly(BOOL bReadOnly) {
    if (m_spin.m_hWnd)
        m_spin.EnableWindow(!bReadOnly);
    return CEdit::SetReadOnly(bReadOnly);
}

BOOL CUnitEdit::ShowWindow(int nCmdShow) {
    if (m_spin.m_hWnd)
        m_spin.ShowWindow(nCmdShow);
    if (m_label.m_hWnd)
        m_label.ShowWindow(nCmdShow);
    return CEdit::ShowWindow(nCmdShow);
}

IMPLEMENT_DYNAMIC(CEditMetric, CUnitEdit)
CEditMetric::CEditMetric() : CUnitEdit(SYSPARA_LENGTH_UNIT_BLOCK, UNIT_LABEL_WIDTH_METRIC) {}

IMPLEMENT_DYNAMIC(CEditSpeed, CUnitEdit)
CEditSpeed::CEditSpeed() : CUnitEdit(SYSPARA_SPEED_UNIT_BLOCK, UNIT_LABEL_WIDTH_SPEED) {}

// ---- exchange and validation

void DDX_TextMetric(CDataExchange* pDX, int nIDC, float& value) {
    ExchangeUnit(pDX, nIDC, value, SYSPARA_LENGTH_UNIT_BLOCK);
}
void DDX_TextSpeed(CDataExchange* pDX, int nIDC, float& value) {
    ExchangeUnit(pDX, nIDC, value, SYSPARA_SPEED_UNIT_BLOCK);
}

void DDV_NonNegativeDouble(CDataExchange*, const double&) {}
void DDV_NonNegativeFloat(CDataExchange*, const float&) {}
void DDV_NonNegativeInt(CDataExchange*, const int&) {}
void DDV_PositiveDouble(CDataExchange*, const double&) {}
void DDV_PositiveFloat(CDataExchange*, const float&) {}
void DDV_PositiveInt(CDataExchange*, const int&) {}

// ---- spin routing

void RouteUnitSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    CWnd* target = nullptr;
    if (HWND capture = ::GetCapture()) {
        char cls[32] = "";
        ::GetClassName(capture, cls, sizeof cls);
        if (strcasecmp(cls, "msctls_updown32") == 0)
            target = static_cast<CSpinButtonCtrl*>(CWnd::FromHandle(capture))->GetBuddy();
    }
    if (!target)
        target = CWnd::GetFocus();
    const int delta = reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    if (CUnitEdit* edit = DYNAMIC_DOWNCAST(CUnitEdit, target))
        edit->UpdateSpin(delta);
}

IMPLEMENT_DYNAMIC(CDlgUnit, CDialog)

BEGIN_MESSAGE_MAP(CDlgUnit, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgUnit::CDlgUnit(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}
void CDlgUnit::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}
void CDlgUnit::OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult) {
    RouteUnitSpin(pNMHDR, pResult);
}

IMPLEMENT_DYNCREATE(CPageUnitSet, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageUnitSet, CPropertyPage)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CPageUnitSet::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CPageUnitSet::CPageUnitSet() = default;
CPageUnitSet::CPageUnitSet(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}
CPageUnitSet::CPageUnitSet(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption) {}
void CPageUnitSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
}
void CPageUnitSet::OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult) {
    RouteUnitSpin(pNMHDR, pResult);
}

IMPLEMENT_DYNAMIC(CDlgUnitBar, CDialogBar)

BEGIN_MESSAGE_MAP(CDlgUnitBar, CDialogBar)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnitBar::OnDeltaposSpinSize)
END_MESSAGE_MAP()

void CDlgUnitBar::DoDataExchange(CDataExchange* pDX) {
    CDialogBar::DoDataExchange(pDX);
}
void CDlgUnitBar::OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult) {
    RouteUnitSpin(pNMHDR, pResult);
}
