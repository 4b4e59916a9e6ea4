// The variable duplication dialog (dlgduplivariable.h).
#include "dlgduplivariable.h"
#include "winport/savefile.h"

#include <algorithm>

using namespace flatcanvas;

namespace {

// GetDlgItem gives null for an id that has no control in the dialog, and such an id is passed
// over.
void Enable(CWnd& dlg, int id, BOOL on) {
    if (CWnd* item = dlg.GetDlgItem(id))
        item->EnableWindow(on);
}

// The grid spins: value - iDelta, never below 1.
void StepGridCount(CDialog& dlg, NMHDR* pNMHDR, LRESULT* pResult, UINT& count) {
    *pResult = 0;
    if (!dlg.UpdateData(TRUE))
        return;
    // The count is widened before the subtraction because UINT arithmetic would wrap: 0 with an
    // iDelta of 1 gives -1 here, not 4294967295, and the clamp turns it into 1. An iDelta of -1
    // takes 3 to 4.
    const long long stepped = (long long)count - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    count = (UINT)std::clamp<long long>(stepped, 1, 0xFFFFFFFFLL);
    dlg.UpdateData(FALSE);
}

} // namespace

BOOL WriteDupliTableFile(const CListCtrl& table, LPCTSTR path) {
    const int rows = table.GetItemCount();
    const int columns = table.GetHeaderCtrl()->GetItemCount();
    // A text file (each "\n" written as CR LF) that takes the file's place only when all of it was written.
    CString text;
    text.Format("%d\n", rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            text += table.GetItemText(r, c) + "\n";
    text.Replace("\n", "\r\n");
    CSaveFile file;
    try {
        if (!file.Open(path))
            return FALSE;
        // GetLength counts characters, which equal bytes here because the narrow literals above
        // compile only where TCHAR is char.
        file.Write((LPCTSTR)text, (UINT)text.GetLength());
        file.Close();
    } catch (CFileException* e) {
        // MFC throws its file exceptions as pointers, so the handler has to delete the object
        // itself.
        e->Delete();
        file.Abort();
        return FALSE;
    }
    return TRUE;
}

// The constructor loads the last stored values, OnInitDialog fills the table with a first row, and
// OnOK writes the table file before it stores the values. The handlers work on the members, so
// they take the controls' contents with UpdateData before using a value.
IMPLEMENT_DYNAMIC(CDlgDupliVariable, CDlgUnit)

BEGIN_MESSAGE_MAP(CDlgDupliVariable, CDlgUnit)
ON_BN_CLICKED(IDC_DUPLIVAR_ADDROW, &CDlgDupliVariable::OnAddRow)
ON_BN_CLICKED(IDC_DUPLIVAR_DELROWS, &CDlgDupliVariable::OnDeleteRows)
ON_BN_CLICKED(IDC_DUPLIVAR_FIXED, &CDlgDupliVariable::OnFixedClicked)
ON_BN_CLICKED(IDC_DUPLIVAR_FIXED1, &CDlgDupliVariable::OnFixedClicked)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINGRIDROWS, &CDlgDupliVariable::OnDeltaposRows)
ON_NOTIFY(UDN_DELTAPOS, IDC_SPINGRIDCOLUMNS, &CDlgDupliVariable::OnDeltaposColumns)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgDupliVariable::CDlgDupliVariable(CWnd* pParent) : CDlgUnit(IDD_DLGDUPLIVARIABLE, pParent) {
    LoadDlgPara();
}

BOOL CDlgDupliVariable::LoadDlgPara() {
    tagDLGDUPLIVARIABLE para;
    if (!ReadDlgParaRecord(IDD_DLGDUPLIVARIABLE, &para, GetDlgParaSize()))
        return FALSE;
    // The casts here and in SaveDlgPara undo each other, so a count above the int32_t range comes
    // back unchanged.
    m_nRows = (UINT)para.nRows;
    m_nColumns = (UINT)para.nColumns;
    m_nFixed = para.nFixed;
    m_fGapX = para.fGapX;
    m_fGapY = para.fGapY;
    m_nOrder = para.nOrder;
    return TRUE;
}

void CDlgDupliVariable::SaveDlgPara() {
    // The initialisers go by position, in the order of the record's fields; two swapped ones of
    // the same type would still compile.
    const tagDLGDUPLIVARIABLE para{(int32_t)m_nRows, (int32_t)m_nColumns, m_nFixed, m_fGapX, m_fGapY, m_nOrder};
    WriteDlgParaRecord(IDD_DLGDUPLIVARIABLE, &para, GetDlgParaSize());
}

void CDlgDupliVariable::DoDataExchange(CDataExchange* pDX) {
    CDlgUnit::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DUPLIVAR_TABLE, m_listTable);
    DDX_Control(pDX, IDC_DUPLIVAR_GAPX, m_editGapX);
    DDX_Control(pDX, IDC_DUPLIVAR_GAPY, m_editGapY);
    DDX_TextMetric(pDX, IDC_DUPLIVAR_GAPX, m_fGapX);
    DDX_TextMetric(pDX, IDC_DUPLIVAR_GAPY, m_fGapY);
    DDX_Text(pDX, IDC_GRID_COLUMNS, m_nColumns);
    DDX_Text(pDX, IDC_GRID_ROWS, m_nRows);
    DDX_Radio(pDX, IDC_DUPLIVAR_FIXED, m_nFixed);
    DDX_Radio(pDX, IDC_DUPLIVAR_ORDER, m_nOrder);
}

BOOL CDlgDupliVariable::OnInitDialog() {
    CDlgUnit::OnInitDialog();
    m_listTable.SetExtStyle();
    m_listTable.SetColumns();
    m_editGapX.CreateSpin();
    m_editGapY.CreateSpin();
    // The table is still empty here, so this inserts the column titles as the first row;
    // m_arrCaption must be filled by then.
    OnAddRow();
    ApplyEnabling();
    return TRUE;
}

// Works from m_nFixed, not from the radio buttons, so the member must be up to date. With 0 the
// row count can be edited, with 1 the column count.
void CDlgDupliVariable::ApplyEnabling() {
    Enable(*this, IDC_GRID_ROWS, m_nFixed == 0);
    Enable(*this, IDC_SPINGRIDROWS, m_nFixed == 0);
    Enable(*this, IDC_GRID_COLUMNS, m_nFixed == 1);
    Enable(*this, IDC_SPINGRIDCOLUMNS, m_nFixed == 1);
}

void CDlgDupliVariable::OnFixedClicked() {
    if (!UpdateData(TRUE))
        return;
    ApplyEnabling();
}

// A copy of the first selected row (the last row when none is) right below it; a row of the column
// titles when the table is empty.
void CDlgDupliVariable::OnAddRow() {
    const int count = m_listTable.GetItemCount();
    const int columns = m_listTable.GetHeaderCtrl()->GetItemCount();
    CStringArray texts;
    if (count == 0) {
        texts.Copy(m_listTable.m_arrCaption);
        m_listTable.FormatInsert(0, texts);
        return;
    }
    // Gives -1 when no row is selected; with 4 rows the source is then row 3 and the copy becomes
    // row 4.
    int source = m_listTable.GetNextItem(-1, LVNI_SELECTED);
    if (source < 0)
        source = count - 1;
    for (int i = 0; i < columns; ++i)
        texts.Add(m_listTable.GetItemText(source, i));
    m_listTable.FormatInsert(source + 1, texts);
}

void CDlgDupliVariable::OnDeleteRows() {
    // Runs from the last row up because a deletion moves the later rows one up. With rows 1 and 2
    // selected, a forward loop would delete row 1 and then step over the old row 2.
    for (int row = m_listTable.GetItemCount() - 1; row >= 0; --row)
        if (m_listTable.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)
            m_listTable.DeleteItem(row);
}

void CDlgDupliVariable::OnDeltaposRows(NMHDR* pNMHDR, LRESULT* pResult) {
    StepGridCount(*this, pNMHDR, pResult, m_nRows);
}

void CDlgDupliVariable::OnDeltaposColumns(NMHDR* pNMHDR, LRESULT* pResult) {
    StepGridCount(*this, pNMHDR, pResult, m_nColumns);
}

BOOL CDlgDupliVariable::WriteTableFile() {
    char folder[MAX_PATH + 1] = {};
    char name[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPath(sizeof folder, folder);
    // GetTempPath gives 0 on failure and the needed size when the buffer is too small, hence both
    // length tests. GetTempFileName with 0 creates the file as well as its name, which is why a
    // failed write has to delete it.
    if (length > 0 && length < sizeof folder && ::GetTempFileName(folder, "dat", 0, name) != 0) {
        if (WriteDupliTableFile(m_listTable, name)) {
            m_strFilePath = name;
            return TRUE;
        }
        ::DeleteFile(name);
    }
    CString message;
    message.Format("The table could not be written to a temporary file in \"%s\".", folder);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// The values are taken first, so that a refused OK leaves no file behind.
void CDlgDupliVariable::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // A failed write keeps the dialog open with its table, and the stored values stay as they
    // were.
    if (!WriteTableFile())
        return;
    // EndDialog ends the modal loop but leaves the object and its members in place, so they can
    // still be saved afterwards.
    EndDialog(IDOK);
    SaveDlgPara();
}
