/*
 * Plays a user's mouse actions on a window. Clicks and drags go through DeliverMouse, which moves
 * the cursor, picks the receiver, offers the message to the pre-translate chain, dispatches it and
 * then pumps until the thread is idle. Wheel turns follow the same steps but go straight to the
 * target. Points are passed in client coordinates of the target.
 */
#include "winport/mouseinput.h"

#include "winport/clock.h"
#include "winport/msgqueue.h"
#include "window_internal.h"

namespace {

// Where a mouse message at pt of target ends: the capture window, else target or its nearest enabled and
// visible ancestor. pt is turned into the receiver's client coordinates.
HWND MouseReceiver(HWND target, POINT& pt) {
    // A capture window is taken as it is, without the enabled and visible checks.
    HWND to = ::GetCapture();
    if (!to) {
        to = target;
        while (to && (!::IsWindowEnabled(to) || !::IsWindowVisible(to))) {
            // The search ends at the first window that is not a child. If that one is disabled or
            // hidden the message is dropped, not passed on to an owner.
            if (!(::GetWindowLong(to, GWL_STYLE) & WS_CHILD))
                return nullptr;
            to = ::GetParent(to);
        }
    }
    if (to && to != target) {
        ::ClientToScreen(target, &pt);
        ::ScreenToClient(to, &pt);
    }
    return to;
}

HWND DeliverMouse(HWND target, POINT pt, UINT message, WPARAM keys) {
    if (!::IsWindow(target))
        return nullptr;
    // The cursor moves before the receiver is chosen, so it moves even when the message is then
    // dropped.
    POINT screen = pt;
    ::ClientToScreen(target, &screen);
    ::SetCursorPos(screen.x, screen.y);
    HWND to = MouseReceiver(target, pt);
    if (!to)
        return nullptr;
    MSG msg{to, message, keys, MAKELPARAM(pt.x, pt.y), GetTickCount(), pt};
    if (!AfxPreTranslateMessage(&msg))
        DispatchMessage(&msg);
    winport::PumpUntilIdle();
    return to;
}

} // namespace

namespace winport::user {

HWND MouseDown(HWND target, POINT pt) {
    return DeliverMouse(target, pt, WM_LBUTTONDOWN, MK_LBUTTON);
}

HWND MouseUp(HWND target, POINT pt) {
    return DeliverMouse(target, pt, WM_LBUTTONUP, 0);
}

// The receiver is chosen anew for each message, so a window that takes the capture on the press
// also gets the move and the release.
void DragAt(HWND target, POINT from, POINT to, UINT button, UINT keys) {
    UINT down = WM_LBUTTONDOWN, up = WM_LBUTTONUP;
    if (button == MK_RBUTTON)
        down = WM_RBUTTONDOWN, up = WM_RBUTTONUP;
    else if (button == MK_MBUTTON)
        down = WM_MBUTTONDOWN, up = WM_MBUTTONUP;
    // The key state is set along with the message flags so that handlers asking for either see the
    // same keys. Both keys are up again at the end.
    winport::detail::SetKeyDown(VK_SHIFT, (keys & MK_SHIFT) != 0);
    winport::detail::SetKeyDown(VK_CONTROL, (keys & MK_CONTROL) != 0);
    DeliverMouse(target, from, down, button | keys);
    // Equal points send no move, which makes the drag a plain click.
    if (from.x != to.x || from.y != to.y)
        DeliverMouse(target, to, WM_MOUSEMOVE, button | keys);
    // The release carries the keys but not the button, which is up by then.
    HWND receiver = DeliverMouse(target, to, up, keys);
    // WM_CONTEXTMENU follows a right release that reached a window, and carries screen
    // coordinates.
    if (button == MK_RBUTTON && receiver) {
        POINT screen = to;
        ::ClientToScreen(target, &screen);
        ::SendMessage(receiver, WM_CONTEXTMENU, (WPARAM)receiver, MAKELPARAM(screen.x, screen.y));
    }
    winport::detail::SetKeyDown(VK_SHIFT, false);
    winport::detail::SetKeyDown(VK_CONTROL, false);
}

LRESULT WheelAt(HWND target, POINT pt, short delta, UINT keys) {
    if (!::IsWindow(target))
        return 0;
    POINT screen = pt;
    ::ClientToScreen(target, &screen);
    ::SetCursorPos(screen.x, screen.y);
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages. The turn is in the
    // high word: -120 is stored there as 0xFF88.
    MSG msg{target,         WM_MOUSEWHEEL, MAKEWPARAM(keys, (WORD)delta), MAKELPARAM(screen.x, screen.y),
            GetTickCount(), screen};
    if (AfxPreTranslateMessage(&msg))
        return 0;
    const LRESULT result = DispatchMessage(&msg);
    winport::PumpUntilIdle();
    return result;
}

} // namespace winport::user
