// The guide-line editor (dlghintedit.h).
#include "dlghintedit.h"
#include "decimalword.h"

#include "hintlineset.h"
#include "unitedit.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Edits guide-line positions and lock flags through a list whose row i stands for element i of
// both arrays. Opening the dialog fills the rows from the arrays; add, delete and lock then change
// list and arrays together, so the indexes keep matching. Retyped text stays in the list alone
// until GetLastData rebuilds the arrays, which sorting and OK both do first.
IMPLEMENT_DYNAMIC(CDlgHintEdit, CDialog)

BEGIN_MESSAGE_MAP(CDlgHintEdit, CDialog)
ON_BN_CLICKED(IDC_HINT_ADD, &CDlgHintEdit::OnBttnadd)
ON_BN_CLICKED(IDC_HINT_SORT, &CDlgHintEdit::OnBttnsort)
ON_BN_CLICKED(IDC_HINT_DELETE, &CDlgHintEdit::OnBttndelete)
ON_BN_CLICKED(IDC_HINT_LOCK, &CDlgHintEdit::OnBttnlock)
END_MESSAGE_MAP()

CDlgHintEdit::CDlgHintEdit(CWnd* pParent) : CDialog(IDD_DLGHINTEDIT, pParent) {
    m_arrPos.SetSize(0, 128);
    m_arrFlag.SetSize(0, 128);
}

void CDlgHintEdit::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HINT_LIST, m_listHint);
    DDX_Radio(pDX, IDC_HINT_DIRECTION, m_nDirection);
    DDX_Text(pDX, IDC_HINT_UNIT, m_strUnit);
}

CString CDlgHintEdit::PositionText(double position) const {
    // The unit's decimals are held to 0 .. LENGTHUNIT_MAX_DECIMALS when the unit is read; the label is
    // never part of the format.
    const std::string format = "%." + std::to_string(m_unit.nDecimals) + "f";
    CString text;
    // Dividing by the factor turns millimetres into the user's unit: 50 mm with factor 10 and two
    // decimals shows as "5.00".
    text.Format(format.c_str(), position / m_unit.dFactor);
    return text;
}

void CDlgHintEdit::FillList() {
    m_listHint.DeleteAllItems();
    for (int i = 0; i < (int)m_arrPos.GetSize(); ++i) {
        const int row = m_listHint.InsertItem(i, PositionText(m_arrPos[i]));
        m_listHint.SetCheck(row, i < (int)m_arrFlag.GetSize() && m_arrFlag[i] != 0);
    }
}

BOOL CDlgHintEdit::OnInitDialog() {
    CDialog::OnInitDialog();
    // The unit must be known before FillList, since PositionText uses its factor and decimals.
    m_unit = ReadUnitRecord(SYSPARA_LENGTH_UNIT_BLOCK);
    // strnlen stops at the array's end, so a label that fills szLabel without a terminator is
    // still read within bounds.
    m_strUnit = CString(m_unit.szLabel, (int)strnlen(m_unit.szLabel, sizeof m_unit.szLabel));
    // The check box style has to be on before FillList sets the checks.
    m_listHint.SetExtendedStyle(m_listHint.GetExtendedStyle() | LVS_EX_CHECKBOXES);
    // Flags missing at the end count as unlocked, so that rows and both arrays stay in step.
    m_arrFlag.SetSize(m_arrPos.GetSize(), 128);
    FillList();
    // The base class call ran before the unit was read, so a second exchange is needed to show the
    // label.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgHintEdit::GetLastData() {
    if (!m_listHint.m_hWnd)
        return; // no list to read: the values stay as they are
    CArray<double, double> positions;
    CWordArray flags;
    positions.SetSize(0, 128);
    flags.SetSize(0, 128);
    for (int i = 0; i < m_listHint.GetItemCount(); ++i) {
        const CString text = m_listHint.GetItemText(i, 0);
        double position;
        // Comparing texts keeps digits the list does not show: with factor 1 and two decimals,
        // 12.3456 shows as "12.35" and stays 12.3456 unless the text changes.
        if (i < (int)m_arrPos.GetSize() && text == PositionText(m_arrPos[i]))
            position = m_arrPos[i]; // not edited: the exact position stays
        else
            position = DecimalValue((float)(atof(text) * m_unit.dFactor)); // held to a float's digits
        positions.Add(position);
        flags.Add(m_listHint.GetCheck(i) ? 1 : 0);
    }
    m_arrPos.Copy(positions);
    m_arrFlag.Copy(flags);
}

void CDlgHintEdit::OnBttnadd() {
    for (int i = 0; i < m_listHint.GetItemCount(); ++i) {
        if (m_listHint.GetCheck(i))
            m_arrFlag[i] = 1;
        if (!(m_listHint.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        const CString text = m_listHint.GetItemText(i, 0);
        const BOOL checked = m_listHint.GetCheck(i);
        // The copy goes in at i and pushes the original to i + 1, so the label opened for editing
        // is the copy's.
        const int row = m_listHint.InsertItem(i, text);
        m_listHint.SetCheck(row, checked);
        // The copy takes the exact position too, so leaving its text unedited loses no digits.
        m_arrPos.InsertAt(i, m_arrPos[i]);
        m_arrFlag.InsertAt(i, m_arrFlag[i]);
        // A list view must have the focus before a label edit can start.
        m_listHint.SetFocus();
        m_listHint.EditLabel(row);
        return;
    }
}

void CDlgHintEdit::OnBttndelete() {
    // Runs from the end because a removal shifts later rows down: going forward with rows 1 and 2
    // selected, deleting 1 would move 2 into its place and skip it.
    for (int i = m_listHint.GetItemCount() - 1; i >= 0; --i) {
        if (!(m_listHint.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        m_listHint.DeleteItem(i);
        m_arrPos.RemoveAt(i);
        m_arrFlag.RemoveAt(i);
    }
}

void CDlgHintEdit::OnBttnlock() {
    for (int i = 0; i < m_listHint.GetItemCount(); ++i) {
        m_arrFlag[i] = m_listHint.GetCheck(i) ? 1 : 0;
        if (m_listHint.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) {
            // The flag was just taken from the check box, so a selected row that was checked ends
            // unlocked and unchecked, and the reverse.
            m_arrFlag[i] = m_arrFlag[i] ? 0 : 1;
            m_listHint.SetCheck(i, m_arrFlag[i]);
        }
    }
}

void CDlgHintEdit::OnBttnsort() {
    // Edits and checks are read back first, because FillList empties the list.
    GetLastData();
    CHintLineSet::Sort(m_arrPos, m_arrFlag);
    FillList();
}

void CDlgHintEdit::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Has to happen while the list window exists; once it is gone, GetLastData returns without
    // reading anything.
    GetLastData();
    CDialog::OnOK();
}
