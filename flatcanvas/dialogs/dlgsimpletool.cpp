// The tool dialogs without a preview (dlgsimpletool.h).
#include "dlgsimpletool.h"

using namespace flatcanvas;

// ---- edge number

IMPLEMENT_DYNAMIC(CDlgEdgeNumber, CDialog)

BEGIN_MESSAGE_MAP(CDlgEdgeNumber, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINEDGENUMBER, &CDlgEdgeNumber::OnDeltaposSpinedgenumber)
END_MESSAGE_MAP()

CDlgEdgeNumber::CDlgEdgeNumber(CWnd* pParent) : CDialog(IDD_DLGEDGENUMBER, pParent) {
    // Without a stored record the number keeps its default of 5.
    LoadDlgPara();
}

BOOL CDlgEdgeNumber::LoadDlgPara() {
    tagDLGEDGENUMBERPARA para;
    if (!ReadDlgParaRecord(IDD_DLGEDGENUMBER, &para, GetDlgParaSize()))
        return FALSE;
    m_nEdgeNumber = para.nEdgeNumber;
    return TRUE;
}

void CDlgEdgeNumber::SaveDlgPara() {
    // The braces fill the record in the order of its fields, so the members must be listed in that
    // order.
    const tagDLGEDGENUMBERPARA para{m_nEdgeNumber};
    WriteDlgParaRecord(IDD_DLGEDGENUMBER, &para, GetDlgParaSize());
}

void CDlgEdgeNumber::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDGENUMBER, m_nEdgeNumber);
    // A DDV call reports against the control of the last DDX call, so it has to stay directly
    // behind the DDX_Text of the same edit.
    DDV_PositiveInt(pDX, m_nEdgeNumber);
}

void CDlgEdgeNumber::OnOK() {
    // The record is written only after the exchange succeeds, so a refused entry leaves the stored
    // one as it was.
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgEdgeNumber::OnDeltaposSpinedgenumber(NMHDR* pNMHDR, LRESULT* pResult) {
    // The lower bound of 3 is for the spin; a typed number goes through DDV_PositiveInt in the
    // exchange instead.
    StepIntSpin(*this, pNMHDR, pResult, m_nEdgeNumber, &EDGE_NUMBER_MIN);
}

// ---- circular duplication

IMPLEMENT_DYNAMIC(CDlgDupliCircle, CDialog)

BEGIN_MESSAGE_MAP(CDlgDupliCircle, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINDUPLICOUNT, &CDlgDupliCircle::OnDeltaposSpincopies)
END_MESSAGE_MAP()

CDlgDupliCircle::CDlgDupliCircle(CWnd* pParent) : CDialog(IDD_DLGDUPLICIRCLE, pParent) {
    LoadDlgPara();
}

BOOL CDlgDupliCircle::LoadDlgPara() {
    tagDLGDUPLICIRCLEPARA para;
    if (!ReadDlgParaRecord(IDD_DLGDUPLICIRCLE, &para, GetDlgParaSize()))
        return FALSE;
    m_bRotate = para.bRotate;
    m_nCopies = para.nCopies;
    return TRUE;
}

void CDlgDupliCircle::SaveDlgPara() {
    // Both fields are 32-bit integers, so a swapped order here would compile and store the count
    // as the rotation flag.
    const tagDLGDUPLICIRCLEPARA para{m_bRotate, m_nCopies};
    WriteDlgParaRecord(IDD_DLGDUPLICIRCLE, &para, GetDlgParaSize());
}

void CDlgDupliCircle::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DUPLI_ROTATECHECK, m_bRotate);
    DDX_Text(pDX, IDC_DUPLI_COUNT, m_nCopies);
    DDV_PositiveInt(pDX, m_nCopies);
}

void CDlgDupliCircle::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgDupliCircle::OnDeltaposSpincopies(NMHDR* pNMHDR, LRESULT* pResult) {
    // No lower bound is passed here, unlike the edge number and table spins; the number of copies
    // is checked by DDV_PositiveInt during the exchange.
    StepIntSpin(*this, pNMHDR, pResult, m_nCopies, nullptr);
}

// ---- table

IMPLEMENT_DYNAMIC(CDlgTableDef, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgTableDef, CDlgUnit)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINTABLEROWS, &CDlgTableDef::OnDeltaposSpinrows)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINTABLECOLUMNS, &CDlgTableDef::OnDeltaposSpincolumns)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgTableDef::CDlgTableDef(CWnd* pParent) : CDlgUnit(IDD_DLGTABLEDEF, pParent) {
    LoadDlgPara();
}

BOOL CDlgTableDef::LoadDlgPara() {
    tagDLGTABLEDEFPARA para;
    if (!ReadDlgParaRecord(IDD_DLGTABLEDEF, &para, GetDlgParaSize()))
        return FALSE;
    m_fCellWidth = para.fCellWidth;
    m_fCellHeight = para.fCellHeight;
    m_fSpacing = para.fSpacing;
    m_nRows = para.nRows;
    m_nColumns = para.nColumns;
    return TRUE;
}

void CDlgTableDef::SaveDlgPara() {
    // Three sizes and then two counts, in the order of the record; LoadDlgPara copies them back by
    // field name.
    const tagDLGTABLEDEFPARA para{m_fCellWidth, m_fCellHeight, m_fSpacing, m_nRows, m_nColumns};
    WriteDlgParaRecord(IDD_DLGTABLEDEF, &para, GetDlgParaSize());
}

void CDlgTableDef::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    // The edits are attached to their members before the metric calls put text in them or read it
    // back.
    DDX_Control(pDX, IDC_TABLE_CELLWIDTH, m_editCellWidth);
    DDX_Control(pDX, IDC_TABLE_CELLHEIGHT, m_editCellHeight);
    DDX_Control(pDX, IDC_TABLE_SPACING, m_editSpacing);
    DDX_TextMetric(pDX, IDC_TABLE_CELLWIDTH, m_fCellWidth);
    DDX_TextMetric(pDX, IDC_TABLE_CELLHEIGHT, m_fCellHeight);
    DDX_TextMetric(pDX, IDC_TABLE_SPACING, m_fSpacing);
    DDX_Text(pDX, IDC_TABLE_ROWS, m_nRows);
    DDX_Text(pDX, IDC_TABLE_COLUMNS, m_nColumns);
}

BOOL CDlgTableDef::OnInitDialog() {
    // The base call has to come first: the dialog's first data exchange attaches the edits, and
    // CreateSpin needs them to have their windows.
    CDlgUnit::OnInitDialog();
    m_editCellWidth.CreateSpin();
    m_editCellHeight.CreateSpin();
    m_editSpacing.CreateSpin();
    return TRUE;
}

void CDlgTableDef::OnOK() {
    if (EndOkExchange(*this))
        SaveDlgPara();
}

void CDlgTableDef::OnDeltaposSpinrows(NMHDR* pNMHDR, LRESULT* pResult) {
    // Rows and columns share the lower bound of 1, so the spins do not step down to a table
    // without cells.
    StepIntSpin(*this, pNMHDR, pResult, m_nRows, &TABLE_COUNT_MIN);
}

void CDlgTableDef::OnDeltaposSpincolumns(NMHDR* pNMHDR, LRESULT* pResult) {
    StepIntSpin(*this, pNMHDR, pResult, m_nColumns, &TABLE_COUNT_MIN);
}
