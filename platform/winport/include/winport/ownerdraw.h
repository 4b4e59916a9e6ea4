// Owner-drawn controls: a button of style BS_OWNERDRAW draws nothing itself; whenever it is painted it
// asks its parent to draw it with WM_DRAWITEM (wParam its id, lParam a DRAWITEMSTRUCT with the paint DC,
// its client rectangle and its state), as on Windows. A test asks for that drawing into a DC of its own
// with SendDrawItem and reads the result from that DC.
#pragma once

#include "winport/wnd.h"

// DRAWITEMSTRUCT::CtlType
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
// DRAWITEMSTRUCT::itemAction
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
// DRAWITEMSTRUCT::itemState
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

namespace winport {

// Sends the control's parent WM_DRAWITEM for the whole control, drawn into dc; returns the parent's
// answer (0 when the control has no parent or is no window).
WINPORT_API LRESULT SendDrawItem(HWND control, HDC dc, UINT action = ODA_DRAWENTIRE);

} // namespace winport
