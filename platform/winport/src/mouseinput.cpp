#include "winport/mouseinput.h"

#include "winport/clock.h"
#include "winport/msgqueue.h"

namespace {

// Where a mouse message at pt of target ends: the capture window, else target or its nearest enabled and
// visible ancestor. pt is turned into the receiver's client coordinates.
HWND MouseReceiver(HWND target, POINT& pt) {
    HWND to = ::GetCapture();
    if (!to) {
        to = target;
        while (to && (!::IsWindowEnabled(to) || !::IsWindowVisible(to))) {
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

} // namespace winport::user
