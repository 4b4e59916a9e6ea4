// A report list whose cells are edited in place, and the guide-line list that takes numbers only.
//
// CReportCtrl keeps a hidden edit (CGridEditCtrl) that it lays over one cell at a time. The first click on
// a row makes it the current row; a second click on the current row opens the editor on the clicked cell
// (or on the next editable cell to its right when that one is read-only). In the editor the up and down
// arrows, and the left and right arrows when the caret stands at the text's edge, move the editor to the
// neighbouring cell; moving down past the last row appends a copy of the last row, unless the rows are
// fixed. Every move, and the editor losing the focus, writes the editor's text into its cell.
#pragma once

#include "flatcanvas_api.h"
#include "winport.h"

#define WM_GRIDMOVE (WM_USER + 1000)      // wParam: the arrow key
#define WM_GRIDLOSEFOCUS (WM_USER + 1001) // the in-place editor lost the input focus
static_assert(WM_GRIDMOVE == 0x7E8 && WM_GRIDLOSEFOCUS == 0x7E9);

// The in-place editor; it reports arrow moves and the loss of the focus to its parent list.
class FLATCANVAS_API CGridEditCtrl : public CEdit {
    DECLARE_DYNAMIC(CGridEditCtrl)
protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKillfocus();
    DECLARE_MESSAGE_MAP()
};

class FLATCANVAS_API CReportCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CReportCtrl)
public:
    CReportCtrl() = default;
    using CListCtrl::Create;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, void* pContext = nullptr) override;

    // Full-row selection and grid lines; creates the hidden editor (child id 1) in the list's font.
    void SetExtStyle();
    // One left-aligned column per caption, as wide as the caption's text plus 12 pixels.
    void SetColumns();
    // A row at `row` with texts[0] and state image 1, texts[1] onward in its sub-items; its index.
    int FormatInsert(int row, CStringArray& texts);

    CStringArray m_arrCaption; // one caption per column, filled by the owner before SetColumns
    CWordArray m_arrReadOnly;  // per column: non-zero when its cells are not edited in place
    CGridEditCtrl m_editGrid;  // child id 1, hidden when not editing
    int m_nCurCol = 0;
    int m_nFixedRows = 0; // 1: moving down past the last row appends nothing
    int m_nCurRow = 0;

protected:
    BOOL IsReadOnly(int column) const;
    // Lays the editor over cell (row, column) with the cell's text, gives it the focus and shows it.
    void PlaceEditor(int row, int column);
    // Scrolls the list so that the editor is in view and moves it along.
    void KeepEditorVisible();

    afx_msg void OnClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnReturn(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnHeaderItemClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnWMGridMove(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMLoseInputFocus(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The guide-line list: a label edited in place is kept only when it reads as one number.
class FLATCANVAS_API CListCtrlHint : public CListCtrl {
    DECLARE_DYNAMIC(CListCtrlHint)
protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnEndlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginlabeledit(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnReturn(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// Whether a guide-line label reads as one number: an optional sign, then digits with at most one point
// among them, at least one digit.
FLATCANVAS_API BOOL IsHintLabelNumber(LPCTSTR text);
