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

} // namespace winport::user
