// Owner-drawn list boxes and combo boxes (LBS_OWNERDRAWFIXED, CBS_OWNERDRAWFIXED) and the check list box.
//
// The control's parent gets WM_MEASUREITEM and WM_DRAWITEM for each item, as on Windows; the parent hands
// them back to the control object (reflection), which answers through its virtual MeasureItem and
// DrawItem. A test asks for the drawing of every item into a DC of its own with DrawListItems.
#pragma once

#include "winport/controls.h"
#include "winport/ownerdraw.h"

#include <vector>

// A list box with a check box before each item. The box is drawn by the list itself; the item's own
// drawing (DrawItem) gets the rectangle to the right of it.
class WINPORT_API CCheckListBox : public CListBox {
    DECLARE_DYNAMIC(CCheckListBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // 0 unchecked, 1 checked; an index outside the list gives -1 (LB_ERR).
    int GetCheck(int nIndex) const;
    void SetCheck(int nIndex, int nCheck);
    // Width of the check box area in front of every item, in pixels.
    static constexpr int CHECK_BOX_WIDTH = 13;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    // A click on an item's box (or the space bar on the selected item) toggles its check and tells the
    // parent with CLBN_CHKCHANGE.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void ToggleCheck(int nIndex);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<int> m_checks;
};

// Notification code of a check list box whose check changed by the user (WM_COMMAND to the parent).
#ifndef CLBN_CHKCHANGE
#define CLBN_CHKCHANGE 40
#endif

namespace winport {

// Draws every item of an owner-drawn list box or combo box into dc, the way the control paints itself:
// for each item WM_MEASUREITEM to the parent (an answer of height 0 keeps LIST_ITEM_HEIGHT), then
// WM_DRAWITEM with ODA_DRAWENTIRE, the item's rectangle (the control's client width, items stacked from
// y 0), ODS_SELECTED for a selected item, and the item's data. An empty control gets one WM_DRAWITEM with
// item id -1 and an empty rectangle, as Windows sends to draw the focus. Returns the items drawn.
WINPORT_API int DrawListItems(HWND control, HDC dc);

} // namespace winport
