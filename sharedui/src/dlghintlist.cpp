// The error hint bar (dlghintlist.h).
#include "dlghintlist.h"

#include "ownstrings.h"
#include "shareduibase.h"

#include <mutex>

namespace sharedui {

// The bar's own template and line formats, for hosts that bring none.
void RegisterHintListResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A template the host has already registered wins. The test is made once, so the host's
        // resources must be in place before the first call.
        if (!winport::FindDialogTemplate(IDD_HINT_LIST)) {
            winport::DialogTemplate t;
            t.id = IDD_HINT_LIST;
            t.style = WS_CHILD;
            t.cx = 300;
            t.cy = 60;
            // The three buttons start at 0, 23 and 46 and are 14 high, so the last one ends at the
            // bar's height of 60. OnSize later replaces these positions.
            t.items = {
                {IDC_HINT_LIST, "ListBox", "", (DWORD)(LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP), 0, 0, 240, 60},
                {IDC_HINT_PREV, "Button", "", (DWORD)(BS_PUSHBUTTON | WS_TABSTOP), 245, 0, 50, 14},
                {IDC_HINT_NEXT, "Button", "", (DWORD)(BS_PUSHBUTTON | WS_TABSTOP), 245, 23, 50, 14},
                {IDC_HINT_CLOSE, "Button", "", (DWORD)(BS_PUSHBUTTON | WS_TABSTOP), 245, 46, 50, 14},
            };
            winport::RegisterDialogTemplate(t);
        }
        const winport::StringTableEntry formats[] = {
            {IDS_HINT_KIND_FIRST + 0, "%d: open outline at (%.3f, %.3f)"},
            {IDS_HINT_KIND_FIRST + 1, "%d: self-intersecting outline at (%.3f, %.3f)"},
            {IDS_HINT_KIND_FIRST + 2, "%d: crossing outlines at (%.3f, %.3f)"},
            {IDS_HINT_KIND_FIRST + 3, "%d: overlapping outlines at (%.3f, %.3f)"},
        };
        CString text;
        // Each string is tested by itself, so a host may supply some and take the rest from here.
        // A replacement must accept the same arguments that AddHintList passes: an integer and two
        // floating-point numbers.
        for (const winport::StringTableEntry& entry : formats)
            if (!winport::FindString(entry.id, text))
                winport::RegisterStringTable(nullptr, {entry});
    });
}

} // namespace sharedui

IMPLEMENT_DYNAMIC(CDlgHintList, CDialogBar)

BEGIN_MESSAGE_MAP(CDlgHintList, CDialogBar)
ON_LBN_DBLCLK(IDC_HINT_LIST, &CDlgHintList::OnDblclkList)
ON_BN_CLICKED(IDC_HINT_PREV, &CDlgHintList::OnPrev)
ON_BN_CLICKED(IDC_HINT_NEXT, &CDlgHintList::OnNext)
ON_BN_CLICKED(IDC_HINT_CLOSE, &CDlgHintList::OnClose)
ON_UPDATE_COMMAND_UI(IDC_HINT_PREV, &CDlgHintList::OnUpdatePrev)
ON_UPDATE_COMMAND_UI(IDC_HINT_NEXT, &CDlgHintList::OnUpdateNext)
ON_UPDATE_COMMAND_UI(IDC_HINT_CLOSE, &CDlgHintList::OnUpdateClose)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CDlgHintList::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    // Must come before the base Create, which looks the template up.
    sharedui::RegisterHintListResources();
    if (!CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID))
        return FALSE;
    if (!m_list.m_hWnd)
        m_list.SubclassDlgItem(IDC_HINT_LIST, this);
    return TRUE;
}

BOOL CDlgHintList::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
    // Named templates are refused; an integer id is passed on to the overload that attaches the
    // list.
    if (!IS_INTRESOURCE(lpszTemplateName))
        return FALSE;
    return Create(pParentWnd, (UINT)(UINT_PTR)lpszTemplateName, nStyle, nID);
}

void CDlgHintList::ResetHintList() {
    if (m_list.m_hWnd)
        m_list.ResetContent();
}

// Adds one line and returns its list position, or a negative value when there is no list window or
// the list refuses it. Registers the resources itself, so the formats are available even if the
// bar has not been created.
int CDlgHintList::AddHintList(int index, const tagERRORSTATUS& error) {
    sharedui::RegisterHintListResources();
    CString format;
    // The formats follow the order of the kinds, so the second kind takes the second format. A
    // kind outside the range leaves the format empty, and the error is then still listed, with an
    // empty line.
    if (error.nKind >= ERROR_KIND_FIRST && error.nKind <= ERROR_KIND_LAST)
        format.LoadString(IDS_HINT_KIND_FIRST + error.nKind - ERROR_KIND_FIRST);
    CString line;
    if (!format.IsEmpty())
        line.Format(format, index + 1, error.ptError.x, error.ptError.y);
    if (!m_list.m_hWnd)
        return LB_ERR;
    const int at = m_list.AddString(line);
    // The caller's zero-based index is kept as item data while the text counts from 1: index 4
    // reads "5:" but stores 4. ShowSelected sends the stored number, not the position in the list.
    if (at >= 0)
        m_list.SetItemData(at, (DWORD_PTR)(INT_PTR)index);
    return at;
}

// The common end of double click, Enter, previous and next: it sends the selected line's stored
// error index to the active view, and does nothing without a selection or a view.
void CDlgHintList::ShowSelected() {
    if (!m_list.m_hWnd)
        return;
    const int sel = m_list.GetCurSel();
    if (sel < 0)
        return;
    if (CView* view = MorGetActiveView())
        view->SendMessage(WM_SHOWERROR, (WPARAM)m_list.GetItemData(sel), 0);
}

BOOL CDlgHintList::PreTranslateMessage(MSG* pMsg) {
    // Enter is taken for the bar and all its children, so it shows the selected error even when a
    // button has the focus. Returning TRUE keeps the key from any further handling.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        ShowSelected();
        return TRUE;
    }
    return CDialogBar::PreTranslateMessage(pMsg);
}

void CDlgHintList::OnDblclkList() {
    ShowSelected();
}

void CDlgHintList::OnPrev() {
    const int sel = m_list.GetCurSel();
    // Covers both the first line (0) and no selection (-1).
    if (sel <= 0)
        return;
    // Selecting a line from code sends no notification, so the error has to be shown explicitly.
    m_list.SetCurSel(sel - 1);
    ShowSelected();
}

void CDlgHintList::OnNext() {
    const int sel = m_list.GetCurSel();
    if (sel < 0 || sel >= m_list.GetCount() - 1)
        return;
    m_list.SetCurSel(sel + 1);
    ShowSelected();
}

void CDlgHintList::OnClose() {
    // The bar does not hide itself but leaves that to the main window.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_HIDEHINTLIST, 0, 0);
}

void CDlgHintList::OnUpdatePrev(CCmdUI* pCmdUI) {
    // The same condition as in OnPrev, so the button is enabled just when a press would move the
    // selection.
    pCmdUI->Enable(m_list.m_hWnd && m_list.GetCurSel() > 0);
}

void CDlgHintList::OnUpdateNext(CCmdUI* pCmdUI) {
    const int sel = m_list.m_hWnd ? m_list.GetCurSel() : -1;
    pCmdUI->Enable(sel < 0 || sel < m_list.GetCount() - 1);
}

void CDlgHintList::OnUpdateClose(CCmdUI* pCmdUI) {
    // Handling the update here keeps it from passing on to the frame, where MFC may grey a button
    // for which it finds no command handler.
    pCmdUI->Enable(TRUE);
}

void CDlgHintList::OnSize(UINT nType, int cx, int cy) {
    CDialogBar::OnSize(nType, cx, cy);
    // Sizes can arrive while the bar is still being created, before the list is attached; these
    // are ignored, as are empty sizes.
    if (cx == 0 || cy == 0 || !m_list.m_hWnd)
        return;
    CWnd* close = GetDlgItem(IDC_HINT_CLOSE);
    CWnd* prev = GetDlgItem(IDC_HINT_PREV);
    CWnd* next = GetDlgItem(IDC_HINT_NEXT);
    if (!close || !prev || !next)
        return;
    // The buttons keep their own size and only move. For a bar of 400 by 100 with buttons of 60 by
    // 20 the list is 330 wide, the buttons stand at x 335 with 5 free on either side, and their
    // tops are at 0, 40 and 80, leaving equal gaps of 20.
    CRect button;
    close->GetWindowRect(&button);
    const int w = button.Width(), h = button.Height();
    m_list.MoveWindow(0, 0, cx - w - 10, cy);
    const int x = cx - w - 5;
    prev->MoveWindow(x, 0, w, h);
    next->MoveWindow(x, (cy - 3 * h) / 2 + h, w, h);
    close->MoveWindow(x, cy - h, w, h);
}

void CDlgHintList::OnDestroy() {
    CDialogBar::OnDestroy();
    // Detaches the list while its window still exists, which leaves m_list without a handle, so
    // the window checks in the other methods then hold.
    if (m_list.m_hWnd)
        m_list.UnsubclassWindow();
}
