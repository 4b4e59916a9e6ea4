// Owner-drawn statics and buttons: the parent draws them on WM_DRAWITEM.
#include "winport/ownerdraw.h"
#include "winport/controls.h"
#include "winport/windc.h"

#include <strings.h>

namespace {

enum class Kind { none, staticControl, button };

Kind KindOf(HWND control) {
    char cls[16] = {};
    if (!::IsWindow(control) || !::GetClassName(control, cls, sizeof cls))
        return Kind::none;
    const DWORD style = (DWORD)::GetWindowLong(control, GWL_STYLE);
    if (strcasecmp(cls, "Static") == 0 && (style & SS_TYPEMASK) == SS_OWNERDRAW)
        return Kind::staticControl;
    if (strcasecmp(cls, "Button") == 0 && (style & BS_TYPEMASK) == BS_OWNERDRAW)
        return Kind::button;
    return Kind::none;
}

UINT StateOf(HWND control, Kind kind) {
    UINT state = 0;
    if (!::IsWindowEnabled(control))
        state |= ODS_DISABLED; // ODS_GRAYED belongs to menu items
    if (::GetFocus() == control)
        state |= ODS_FOCUS;
    if (kind == Kind::button && (::SendMessage(control, BM_GETSTATE, 0, 0) & BST_PUSHED))
        state |= ODS_SELECTED;
    return state;
}

} // namespace

BOOL winport::IsOwnerDrawn(HWND control) {
    return KindOf(control) != Kind::none;
}

LRESULT winport::DrawOwnerDrawnItem(HWND control, HDC dc, UINT action) {
    const Kind kind = KindOf(control);
    HWND parent = ::GetParent(control);
    if (kind == Kind::none || !parent)
        return 0;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = kind == Kind::button ? ODT_BUTTON : ODT_STATIC;
    dis.CtlID = (UINT)::GetDlgCtrlID(control);
    dis.itemAction = action;
    dis.itemState = StateOf(control, kind);
    dis.hwndItem = control;
    dis.hDC = dc;
    ::GetClientRect(control, &dis.rcItem);
    return ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void winport::PaintOwnerDrawn(HWND control) {
    PAINTSTRUCT ps;
    if (!::BeginPaint(control, &ps))
        return;
    DrawOwnerDrawnItem(control, ps.hdc);
    ::EndPaint(control, &ps);
}
