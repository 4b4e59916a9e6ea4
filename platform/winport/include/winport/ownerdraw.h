// Owner-drawn static controls (SS_OWNERDRAW) and buttons (BS_OWNERDRAW): when such a control paints, its
// parent draws it on WM_DRAWITEM, with the control's DC, its client rectangle and its state. Tests (and
// code that prints a control) ask for that drawing into a DC of their own with DrawOwnerDrawnItem.
#pragma once

#include "winport/winmsg.h"

#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

namespace winport {

// TRUE for a static control of type SS_OWNERDRAW or a button of type BS_OWNERDRAW.
WINPORT_API BOOL IsOwnerDrawn(HWND control);
// Sends the control's parent WM_DRAWITEM (the action, the control's client rectangle, its state) to draw
// it into dc; returns the parent's answer, 0 for a control that is not owner-drawn or has no parent.
WINPORT_API LRESULT DrawOwnerDrawnItem(HWND control, HDC dc, UINT action = ODA_DRAWENTIRE);
// The paint handling of an owner-drawn control: its parent draws it into its paint DC.
WINPORT_API void PaintOwnerDrawn(HWND control);

} // namespace winport
