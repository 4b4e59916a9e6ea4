// Owner-drawn controls (ownerdraw.h).
#include "winport/ownerdraw.h"
#include "winport/controls.h"

// Sends the parent a draw request built from the button's current state. The call is synchronous,
// so the structure on the stack outlives the handler. Without a live control or a parent the
// result is 0.
LRESULT winport::SendDrawItem(HWND control, HDC dc, UINT action) {
    HWND parent = ::IsWindow(control) ? ::GetParent(control) : nullptr;
    if (!parent)
        return 0;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = (UINT)::GetDlgCtrlID(control);
    item.itemAction = action;
    const LRESULT state = ::SendMessage(control, BM_GETSTATE, 0, 0);
    item.itemState = ((state & BST_PUSHED) ? ODS_SELECTED : 0) | ((state & BST_FOCUS) ? ODS_FOCUS : 0) |
                     (::IsWindowEnabled(control) ? 0 : ODS_DISABLED);
    item.hwndItem = control;
    item.hDC = dc;
    ::GetClientRect(control, &item.rcItem);
    return ::SendMessage(parent, WM_DRAWITEM, (WPARAM)item.CtlID, reinterpret_cast<LPARAM>(&item));
}
