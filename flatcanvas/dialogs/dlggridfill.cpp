// The grid fill dialog (dlggridfill.h).
#include "dlggridfill.h"

#include "colormanage.h"
#include "syspara.h"

#include <cstring>

using namespace flatcanvas;

// Runs the grid fill tool's settings through a modal dialog and keeps them between uses.
// Construction gathers the colours and then the stored record, so the members are ready before a
// window exists. The data exchange moves them to and from the controls, and OK writes them back as
// one record. The colour travels as a palette index, so it has a meaning only together with the
// palette loaded at construction.
IMPLEMENT_DYNAMIC(CDlgGridFill, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgGridFill, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINGRIDFILLANGLE, &CDlgGridFill::OnDeltaposSpinfillangle)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgGridFill::CDlgGridFill(CWnd* pParent) : CDlgUnit(IDD_DLGGRIDFILL, pParent) {
    CString file;
    GetSystemParaFileName(file);
    ReadSystemPara(file, SYSPARA_PALETTE_BLOCK, &m_colors.palette); // unread: all black
    tagCOLORSET colorSet;
    if (!ReadSystemPara(file, SYSPARA_COLORSET_BLOCK, &colorSet))
        CColorManage::GetDefaultColorSet(colorSet);
    static_assert(sizeof colorSet == sizeof m_colors.crColorSet);
    memcpy(m_colors.crColorSet, &colorSet, sizeof colorSet);
    // Needs both the palette and the copied colour set: GetPreselectedColor reads entry 28 / 4 = 7
    // of crColorSet, and the search runs through the palette.
    m_colors.nPreIndex = GetColorIndex(GetPreselectedColor());
    LoadDlgPara();
}

int CDlgGridFill::GetColorIndex(COLORREF color) const {
    // When two entries hold the same colour, the lower index wins.
    for (int i = 0; i < OPTION_PALETTE_SIZE; ++i)
        if (m_colors.palette.crColor[i] == color)
            return i;
    return 0;
}

BOOL CDlgGridFill::LoadDlgPara() {
    tagDLGGRIDFILLPARA para;
    // Without a readable record the members keep their defaults, such as 3 mm spacing.
    if (!ReadDlgParaRecord(IDD_DLGGRIDFILL, &para, GetDlgParaSize()))
        return FALSE;
    m_nAngle = para.nAngle;
    m_fSpacing = para.fSpacing;
    m_nKind = para.nKind;
    m_nColor = para.nColor;
    m_nRegion = para.nRegion;
    m_fLineWidth = para.fLineWidth;
    return TRUE;
}

void CDlgGridFill::SaveDlgPara() {
    // The values must follow the field order of the record; nKind, nColor and nRegion share a
    // type, so a swap would still compile.
    const tagDLGGRIDFILLPARA para{m_nAngle, m_fSpacing, m_nKind, m_nColor, m_nRegion, m_fLineWidth};
    WriteDlgParaRecord(IDD_DLGGRIDFILL, &para, GetDlgParaSize());
}

void CDlgGridFill::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRIDFILL_COLOR, m_cmbColor);
    DDX_Control(pDX, IDC_GRIDFILL_SPACING, m_editSpacing);
    DDX_Control(pDX, IDC_GRIDFILL_LINEWIDTH, m_editLineWidth);
    DDX_Text(pDX, IDC_GRIDFILL_ANGLE, m_nAngle);
    DDX_TextMetric(pDX, IDC_GRIDFILL_SPACING, m_fSpacing);
    DDX_Radio(pDX, IDC_GRIDFILL_KIND, m_nKind);
    DDX_CBIndex(pDX, IDC_GRIDFILL_COLOR, m_nColor);
    DDX_Radio(pDX, IDC_GRIDFILL_REGION, m_nRegion);
    DDX_TextMetric(pDX, IDC_GRIDFILL_LINEWIDTH, m_fLineWidth);
}

BOOL CDlgGridFill::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_cmbColor.SetBackColor(GetPreselectedColor());
    // The entries go in before the selection is set, because the range check below relies on
    // GetCount.
    m_cmbColor.SetInitData(OPTION_PALETTE_SIZE, reinterpret_cast<const COLORREF*>(m_colors.palette.crColor));
    // The stored colour stays chosen; an index the table does not hold shows the first colour.
    m_cmbColor.SetCurSel(m_nColor >= 0 && m_nColor < m_cmbColor.GetCount() ? m_nColor : 0);
    m_editSpacing.CreateSpin();
    m_editLineWidth.CreateSpin();
    return TRUE;
}

void CDlgGridFill::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgGridFill::OnDeltaposSpinfillangle(NMHDR* pNMHDR, LRESULT* pResult) {
    StepIntSpin(*this, pNMHDR, pResult, m_nAngle, nullptr);
}
