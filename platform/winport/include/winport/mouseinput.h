// Mouse presses of the scriptable user, delivered the way Windows delivers real ones: to the window that
// holds the mouse capture when one does, else to the window under the pointer; a disabled or hidden child
// gets no mouse input, so the press goes to its nearest enabled and visible parent. Each message goes
// through the pre-translation path (AfxPreTranslateMessage) and then to the window, and the posted
// messages it causes are pumped before the call returns.
#pragma once

#include "winport/wnd.h"

namespace winport::user {

// Left button down or up at a client point of target. Returns the window that received the message
// (null when none could).
WINPORT_API HWND MouseDown(HWND target, POINT pt);
WINPORT_API HWND MouseUp(HWND target, POINT pt);
// A drag with one button (MK_LBUTTON, MK_RBUTTON or MK_MBUTTON) from one client point of target to another
// while the keys (MK_SHIFT, MK_CONTROL) are held down: the button goes down at `from`, the mouse moves to
// `to` when that differs, the button comes up there; a right button is followed by WM_CONTEXTMENU. The
// cursor position follows the mouse. A drag that does not move is a click.
WINPORT_API void DragAt(HWND target, POINT from, POINT to, UINT button = MK_LBUTTON, UINT keys = 0);
// Turns the wheel by delta (120 a notch, positive away from the user) with the mouse at a client point of
// target, which receives it (the focus window, as on Windows); the message carries the screen point.
// Returns the window's answer.
WINPORT_API LRESULT WheelAt(HWND target, POINT pt, short delta, UINT keys = 0);

} // namespace winport::user
