// Owner-drawn list and combo boxes and the check list box (ownerdrawlist.h).
#include "winport/ownerdrawlist.h"
#include "winport/dc.h"
#include "winport/gdiobj.h"

#include <strings.h>

namespace {

// Decides between the CB_ and LB_ messages in DrawListItems; a class name other than ComboBox, in
// whatever letter case, is treated as a list box.
bool IsComboBox(HWND control) {
    char name[64] = {};
    ::GetClassName(control, name, (int)sizeof(name));
    return strcasecmp(name, "ComboBox") == 0;
}

// The reflected WM_MEASUREITEM or WM_DRAWITEM of an owner-drawn control, handed to its virtuals.
template <class Control> BOOL ReflectOwnerDraw(Control* self, UINT message, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_DRAWITEM) {
        self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (message == WM_MEASUREITEM) {
        self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        // FALSE tells OnChildNotify that the message was not one of the two, so it goes on to
        // CWnd.
        return FALSE;
    }
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

} // namespace

// The message still counts as handled when this default runs, so an item whose class does not
// override it is simply left undrawn.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
// Leaves itemHeight as the sender set it. DrawListItems sends 0 and then falls back to
// LIST_ITEM_HEIGHT.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectOwnerDraw(this, message, lParam, pResult) ||
           CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectOwnerDraw(this, message, lParam, pResult) ||
           CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

BEGIN_MESSAGE_MAP(CCheckListBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CCheckListBox::ToggleCheck(int nIndex) {
    // Also catches the -1 that GetCurSel gives when nothing is selected, so the space key does
    // nothing then.
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // Only state 1 toggles to 0; every other value, such as 2, becomes 1.
    SetCheck(nIndex, GetCheck(nIndex) == 1 ? 0 : 1);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
}

void CCheckListBox::OnLButtonDown(UINT, CPoint point) {
    // The default handling runs first, so the list has processed the click before the parent hears
    // of a changed check.
    Default();
    BOOL outside = TRUE;
    const int index = (int)ItemFromPoint(point, outside);
    if (!outside && point.x >= 0 && point.x < CHECK_BOX_WIDTH)
        ToggleCheck(index);
}

// The space key is consumed here and does not reach the default handling.
void CCheckListBox::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_SPACE)
        ToggleCheck(GetCurSel());
    else
        Default();
}

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CListBox::Create(dwStyle | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, rect, pParentWnd, nID);
}

int CCheckListBox::GetCheck(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount())
        return LB_ERR;
    // m_checks grows only in SetCheck and may be shorter than the list; an item past its end
    // counts as unchecked.
    return nIndex < (int)m_checks.size() ? m_checks[(size_t)nIndex] : 0;
}

void CCheckListBox::SetCheck(int nIndex, int nCheck) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    // Setting item 4 while m_checks is empty makes five entries, the first four 0.
    if ((size_t)nIndex >= m_checks.size())
        m_checks.resize((size_t)nIndex + 1, 0);
    m_checks[(size_t)nIndex] = nCheck;
    Invalidate();
}

BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message != WM_DRAWITEM)
        return CListBox::OnChildNotify(message, wParam, lParam, pResult);
    // Works on a copy, because the rectangle is shifted below and the sender's structure must keep
    // its own.
    DRAWITEMSTRUCT item = *reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    // An empty list is announced with itemID (UINT)-1, which turns negative here: no box is drawn,
    // but DrawItem is still called.
    if ((int)item.itemID >= 0 && item.hDC) {
        CDC* dc = CDC::FromHandle(item.hDC);
        const int size = CHECK_BOX_WIDTH - 2;
        // Centres the box in the row: a 12-pixel box in a row from 10 to 30 gets top 10 + (20 -
        // 12) / 2 = 14.
        const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - size) / 2;
        CRect box(item.rcItem.left + 1, top, item.rcItem.left + 1 + size, top + size);
        dc->FillSolidRect(box, RGB(255, 255, 255));
        dc->Draw3dRect(box, RGB(0, 0, 0), RGB(0, 0, 0));
        if (GetCheck((int)item.itemID) == 1) {
            CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
            CPen* old = dc->SelectObject(&pen);
            dc->MoveTo(box.left + 2, box.top + size / 2);
            dc->LineTo(box.left + size / 2, box.bottom - 3);
            dc->LineTo(box.right - 2, box.top + 2);
            // The pen is destroyed at the end of this block, so it must be out of the device
            // context first.
            dc->SelectObject(old);
        }
    }
    // DrawItem sees only the space right of the check box and cannot tell that the row starts
    // further left.
    item.rcItem.left += CHECK_BOX_WIDTH;
    DrawItem(&item);
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

// Measures and then draws each item through the parent, top to bottom, and returns how many items
// were drawn; 0 also stands for an empty list or a control without a parent.
int winport::DrawListItems(HWND control, HDC dc) {
    HWND parent = ::IsWindow(control) ? ::GetParent(control) : nullptr;
    if (!parent)
        return 0;
    const bool combo = IsComboBox(control);
    const UINT type = combo ? ODT_COMBOBOX : ODT_LISTBOX;
    const UINT id = (UINT)::GetDlgCtrlID(control);
    const int count = (int)::SendMessage(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    const int current = (int)::SendMessage(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    RECT client{};
    ::GetClientRect(control, &client);
    // An empty control still gets one request, with item -1 and a rectangle of no height, so that
    // the owner's handler runs.
    if (count <= 0) {
        DRAWITEMSTRUCT item{type, id, (UINT)-1, ODA_DRAWENTIRE, 0, control, dc, {0, 0, client.right, 0}, 0};
        ::SendMessage(parent, WM_DRAWITEM, (WPARAM)id, reinterpret_cast<LPARAM>(&item));
        return 0;
    }
    int y = 0;
    for (int i = 0; i < count; ++i) {
        const ULONG_PTR data =
            (ULONG_PTR)::SendMessage(control, combo ? CB_GETITEMDATA : LB_GETITEMDATA, (WPARAM)i, 0);
        MEASUREITEMSTRUCT measure{type, id, (UINT)i, (UINT)client.right, 0, data};
        ::SendMessage(parent, WM_MEASUREITEM, (WPARAM)id, reinterpret_cast<LPARAM>(&measure));
        const int height = measure.itemHeight ? (int)measure.itemHeight : LIST_ITEM_HEIGHT;
        // A list box may have several selected items, so each is asked for; the comparison with 0
        // also turns an error of -1 into not selected.
        const bool selected = combo ? i == current : ::SendMessage(control, LB_GETSEL, (WPARAM)i, 0) > 0;
        DRAWITEMSTRUCT item{type,
                            id,
                            (UINT)i,
                            ODA_DRAWENTIRE,
                            selected ? (UINT)ODS_SELECTED : 0u,
                            control,
                            dc,
                            {0, y, client.right, y + height},
                            data};
        ::SendMessage(parent, WM_DRAWITEM, (WPARAM)id, reinterpret_cast<LPARAM>(&item));
        // Rows may differ in height: heights 16, 20 and 16 start at 0, 16 and 36.
        y += height;
    }
    return count;
}
