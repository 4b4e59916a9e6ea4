// The in-place editing report list and the guide-line list (reportctrl.h).
#include "reportctrl.h"

#include <algorithm>
#include <cctype>

// ---- the in-place editor

IMPLEMENT_DYNAMIC(CGridEditCtrl, CEdit)

BEGIN_MESSAGE_MAP(CGridEditCtrl, CEdit)
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_KILLFOCUS()
ON_CONTROL_REFLECT(EN_KILLFOCUS, &CGridEditCtrl::OnKillfocus)
END_MESSAGE_MAP()

// Up and down always move the editor; left and right only when the caret could not move, that is when it
// stands at the text's edge.
void CGridEditCtrl::OnKeyDown(UINT nChar, UINT, UINT) {
    const bool arrow = nChar == VK_LEFT || nChar == VK_RIGHT || nChar == VK_UP || nChar == VK_DOWN;
    // Default must run between the two GetSel reads: equal values mean the key left the caret in
    // place. A left arrow at caret 0 reads 0 both times and so becomes a grid move.
    const DWORD before = GetSel();
    Default();
    // Default can lead to the window's destruction, so the handle is tested before GetSel and
    // GetParent are used again.
    if (!arrow || !m_hWnd)
        return;
    if ((nChar == VK_UP || nChar == VK_DOWN) || GetSel() == before)
        GetParent()->SendMessage(WM_GRIDMOVE, nChar, 0);
}

// The key-up ends here; it is not passed on to the edit's default handling.
void CGridEditCtrl::OnKeyUp(UINT, UINT, UINT) {}

// Default lets the edit raise EN_KILLFOCUS, which the list reflects back to OnKillfocus below;
// without it the text would not be written back when the focus goes.
void CGridEditCtrl::OnKillFocus(CWnd*) {
    Default();
}

void CGridEditCtrl::OnKillfocus() {
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_GRIDLOSEFOCUS, 0, 0);
}

// ---- the report list

IMPLEMENT_DYNAMIC(CReportCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CReportCtrl, CListCtrl)
ON_NOTIFY_REFLECT(NM_CLICK, &CReportCtrl::OnClick)
ON_NOTIFY_REFLECT(NM_RETURN, &CReportCtrl::OnReturn)
ON_NOTIFY_REFLECT(HDN_ITEMCLICK, &CReportCtrl::OnHeaderItemClick)
ON_MESSAGE(WM_GRIDMOVE, &CReportCtrl::OnWMGridMove)
ON_MESSAGE(WM_GRIDLOSEFOCUS, &CReportCtrl::OnWMLoseInputFocus)
END_MESSAGE_MAP()

BOOL CReportCtrl::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, void* pContext) {
    return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

void CReportCtrl::SetExtStyle() {
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The editor is created once, so later calls only set the styles again. The list window must
    // already exist, as it is the editor's parent.
    if (m_editGrid.m_hWnd)
        return;
    // The starting rectangle is empty; PlaceEditor gives the editor its real size.
    m_editGrid.Create(WS_CHILD | WS_BORDER | ES_WANTRETURN | ES_AUTOHSCROLL, CRect(0, 10, 0, 10), this, 1);
    m_editGrid.ShowWindow(SW_HIDE);
    m_editGrid.SetFont(GetFont());
}

void CReportCtrl::SetColumns() {
    // Columns already in the list are not removed, so a second call would insert a second set in
    // front of the first.
    for (int i = 0; i < (int)m_arrCaption.GetSize(); ++i)
        InsertColumn(i, m_arrCaption[i], LVCFMT_LEFT, GetStringWidth(m_arrCaption[i]) + 12);
}

int CReportCtrl::FormatInsert(int row, CStringArray& texts) {
    const CString first = texts.GetSize() > 0 ? texts[0] : CString();
    const int at = InsertItem(LVIF_TEXT | LVIF_STATE, row, first, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK, 0, 0);
    // On failure the negative index goes back to the caller and no sub-item text is set.
    if (at < 0)
        return at;
    // The sub-items use the index InsertItem returned, not the requested row, because the list may
    // place the item elsewhere.
    for (int i = 1; i < (int)texts.GetSize(); ++i)
        SetItemText(at, i, texts[i]);
    return at;
}

// A column without an entry in m_arrReadOnly is editable, so an empty array leaves the whole list
// editable.
BOOL CReportCtrl::IsReadOnly(int column) const {
    return column >= 0 && column < (int)m_arrReadOnly.GetSize() && m_arrReadOnly[column] != 0;
}

void CReportCtrl::PlaceEditor(int row, int column) {
    CPoint position;
    CRect label;
    // A row that does not exist leaves the editor and m_nCurCol as they were.
    if (!GetItemPosition(row, &position) || !GetItemRect(row, label, LVIR_LABEL))
        return;
    // The cell's left edge is the row's position plus the widths before it: with widths of 80 and
    // 60, column 2 starts 140 pixels along.
    int left = position.x;
    for (int i = 0; i < column; ++i)
        left += GetColumnWidth(i);
    m_editGrid.MoveWindow(left, position.y, GetColumnWidth(column), label.Height());
    m_editGrid.SetWindowText(GetItemText(row, column));
    m_editGrid.SetFocus();
    m_editGrid.ShowWindow(SW_SHOW);
    // Only the column is recorded here; the caller must have set m_nCurRow, since the write-back
    // uses both.
    m_nCurCol = column;
}

void CReportCtrl::OnClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    // The click position comes from the cursor, not from the notification.
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    const int row = HitTest(point);
    if (row < 0)
        return;
    // m_nCurRow starts at 0, so row 0 counts as current from the outset.
    if (row != m_nCurRow) {
        m_nCurRow = row;
        return;
    }
    CPoint position;
    GetItemPosition(row, &position);
    // The clicked column is the first after which the rest of the click's x is no longer positive; a
    // read-only one hands the click on to the next editable column to its right.
    int rest = point.x - position.x;
    const int columns = GetHeaderCtrl()->GetItemCount();
    for (int i = 0; i < columns; ++i) {
        // With widths of 80, 60 and 100, a click at 90 leaves 10, then -50, and opens column 1; if
        // that is read-only, rest falls to -150 and column 2 opens. A click past the last column
        // opens nothing.
        rest -= GetColumnWidth(i);
        if (rest <= 0 && !IsReadOnly(i)) {
            PlaceEditor(row, i);
            return;
        }
    }
}

void CReportCtrl::OnReturn(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
}

void CReportCtrl::OnHeaderItemClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
}

LRESULT CReportCtrl::OnWMGridMove(WPARAM wParam, LPARAM) {
    const int columns = GetHeaderCtrl()->GetItemCount();
    if (columns <= 0)
        return 0;
    int row = m_nCurRow, column = m_nCurCol;
    switch (wParam) {
    case VK_LEFT:
        column = std::max(column - 1, 0);
        break;
    case VK_UP:
        row = std::max(row - 1, 0);
        break;
    case VK_RIGHT:
        column = std::min(column + 1, columns - 1);
        break;
    case VK_DOWN:
        // Not clamped: a row equal to the item count is the sign to append below.
        ++row;
        break;
    default:
        return 0;
    }
    CString text;
    m_editGrid.GetWindowText(text);
    // The text is stored before anything moves, so a row appended below copies what was just
    // typed. At the list's edge this is all that happens and the editor stays open.
    SetItemText(m_nCurRow, m_nCurCol, text);
    if (row == m_nCurRow && column == m_nCurCol)
        return 0;
    // The editor is hidden while m_nCurRow and m_nCurCol still name the old cell, because a loss
    // of focus writes the text to the cell they name.
    m_editGrid.ShowWindow(SW_HIDE);
    m_nCurRow = row;
    m_nCurCol = column;
    const int count = GetItemCount();
    if (row >= count) {
        if (m_nFixedRows == 1)
            return 0;
        // A copy of the last row, or the captions for an empty list; the editor goes into the new row.
        CStringArray texts;
        if (count > 0)
            for (int i = 0; i < columns; ++i)
                texts.Add(GetItemText(count - 1, i));
        else
            texts.Copy(m_arrCaption);
        m_nCurRow = FormatInsert(count, texts);
    }
    // A move into a read-only column changes the current cell but leaves the editor hidden.
    if (IsReadOnly(column))
        return 0;
    PlaceEditor(m_nCurRow, column);
    KeepEditorVisible();
    return 0;
}

void CReportCtrl::KeepEditorVisible() {
    CRect editor, client;
    m_editGrid.GetWindowRect(&editor);
    ScreenToClient(&editor);
    GetClientRect(&client);
    constexpr int kHeaderArea = 11;
    // Each scroll step is the editor's own size: an editor 60 wide whose left edge is at -20 gives
    // dx = -60. Vertically 2 more pixels are added, so one from 5 to 25 gives dy = -22.
    const int dx = editor.left < 0              ? editor.left - editor.right
                   : editor.right > client.right ? editor.right - editor.left
                                                 : 0;
    const int dy = editor.top <= kHeaderArea           ? editor.top - editor.bottom - 2
                   : editor.bottom - client.bottom > 2 ? editor.bottom - editor.top + 2
                                                       : 0;
    if (dx == 0 && dy == 0)
        return;
    Scroll(CSize(dx, dy));
    // The row's place is read again after the scroll, not shifted by dx and dy, since the list may
    // scroll by a different amount.
    CRect label;
    if (!GetItemRect(m_nCurRow, label, LVIR_LABEL))
        return;
    int left = label.left;
    for (int i = 0; i < m_nCurCol; ++i)
        left += GetColumnWidth(i);
    m_editGrid.MoveWindow(left, label.top, editor.Width(), editor.Height());
    m_editGrid.ShowWindow(SW_SHOW);
}

// m_nCurRow and m_nCurCol must still name the cell under the editor when this message arrives, or
// the text lands in another cell.
LRESULT CReportCtrl::OnWMLoseInputFocus(WPARAM, LPARAM) {
    CString text;
    m_editGrid.GetWindowText(text);
    SetItemText(m_nCurRow, m_nCurCol, text);
    m_editGrid.ShowWindow(SW_HIDE);
    return 0;
}

// ---- the guide-line list

IMPLEMENT_DYNAMIC(CListCtrlHint, CListCtrl)

BEGIN_MESSAGE_MAP(CListCtrlHint, CListCtrl)
ON_WM_CREATE()
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, &CListCtrlHint::OnEndlabeledit)
ON_NOTIFY_REFLECT(LVN_BEGINLABELEDIT, &CListCtrlHint::OnBeginlabeledit)
ON_NOTIFY_REFLECT(NM_RETURN, &CListCtrlHint::OnReturn)
END_MESSAGE_MAP()

BOOL IsHintLabelNumber(LPCTSTR text) {
    if (!text)
        return FALSE;
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0, points = 0;
    for (; *p; ++p) {
        // The cast is needed because isdigit is undefined for negative char values.
        if (std::isdigit((unsigned char)*p))
            ++digits;
        else if (*p == '.' && points == 0)
            ++points;
        else
            return FALSE;
    }
    // "-.5" and "5." pass; "+", ".", "1.2.3" and " 5" do not.
    return digits > 0;
}

int CListCtrlHint::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}

void CListCtrlHint::OnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    LV_DISPINFO* info = reinterpret_cast<LV_DISPINFO*>(pNMHDR);
    // The text is null when the edit was cancelled. The result stays 0, so the list does not take
    // the label by itself and only SetItem below stores it.
    if (info->item.pszText == nullptr || !IsHintLabelNumber(info->item.pszText))
        return;
    SetItem(&info->item);
}

void CListCtrlHint::OnBeginlabeledit(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
}

void CListCtrlHint::OnReturn(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
}
