/*
 * Keeps window messages within the calling thread, both when sending and when pumping.
 */
#include "threadwindow.h"

namespace motionplan_detail {

void SendToOwnMainWindow(UINT message, WPARAM wParam) {
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd || ::GetWindowThreadProcessId(main->m_hWnd, nullptr) != ::GetCurrentThreadId())
        return;
    ::SendMessage(main->m_hWnd, message, wParam, 0);
}

void DispatchOneMessage() {
    MSG msg;
    // PeekMessage, unlike GetMessage, returns at once when no message waits.
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

} // namespace motionplan_detail
