// The hold of a continuous move of the move-control pages: a mouse press on a move button (the page
// holds the mouse capture) or a move key held down. Whatever ends the hold (the release wherever it
// lands, the capture lost, the focus or the activation gone, the page hidden or destroyed) ends the move,
// and so does anything else that arrives while it is held (another key or mouse button, a command of the
// page, a modal window over it): the stop goes out before that event is acted on, and the event starts no
// move of its own.
#pragma once

#include "winport.h"

namespace hostlink {

// TRUE when the window is the page or lies inside it.
inline BOOL IsInside(CWnd* page, HWND window) {
    return window != nullptr && (window == page->GetSafeHwnd() || ::IsChild(page->GetSafeHwnd(), window));
}

// The hold of a continuous move: a mouse press (the page holds the capture; the flag is shared by all
// pages of a kind) or a key. End() ends either and says whether the caller must send the stop.
class ContinuousHold {
public:
    explicit ContinuousHold(int& sharedMouseFlag) : m_mouse(sharedMouseFlag) {}

    void StartMouse(CWnd* page) {
        m_mouse = 1;
        m_ownMouse = true;
        page->SetCapture();
    }
    void StartKey(UINT key) { m_key = key; }
    UINT Key() const { return m_key; }
    bool MouseHeld(CWnd* page) const { return m_mouse && CWnd::GetCapture() == page; }
    // A mouse hold of this page whose capture went without the page hearing of it (the release then
    // never comes here): it must still end with the stop.
    bool MouseOrphaned(CWnd* page) const { return m_ownMouse && CWnd::GetCapture() != page; }
    bool Held(CWnd* page) const { return MouseHeld(page) || m_ownMouse || m_key != 0; }
    // Ends the hold; true when there was one.
    bool End(CWnd* page) {
        const bool mouse = m_ownMouse || MouseHeld(page);
        if (!mouse && m_key == 0)
            return false;
        m_key = 0;
        if (mouse) {
            const bool captured = CWnd::GetCapture() == page;
            m_mouse = 0; // first, so that the WM_CAPTURECHANGED of the release finds no hold
            m_ownMouse = false;
            if (captured)
                ReleaseCapture();
        }
        return true;
    }
    // WM_CAPTURECHANGED of the page: true when a mouse hold ended with the capture.
    bool CaptureLost(CWnd* page, HWND newCapture) {
        if (!m_ownMouse || newCapture == page->GetSafeHwnd())
            return false;
        m_mouse = 0;
        m_ownMouse = false;
        return true;
    }
    // True when the page is hidden, another window is active, the page's window is disabled (a modal
    // dialog or message box over it), a mouse hold lost its capture unnoticed, or a key hold lost the
    // keyboard focus.
    bool Lost(CWnd* page) const {
        if (!page->IsWindowVisible() || MouseOrphaned(page))
            return true;
        CWnd* top = page->GetTopLevelParent();
        const HWND active = ::GetActiveWindow();
        if (active != nullptr && top != nullptr && active != top->GetSafeHwnd())
            return true;
        if (top != nullptr && !top->IsWindowEnabled())
            return true;
        return m_key != 0 && !IsInside(page, ::GetFocus());
    }
    // True when an input message arriving while a move is held must end the hold before it does anything:
    // a key pressed (other than the held key's own repeat) or a mouse button pressed.
    bool InterruptedBy(CWnd* page, UINT message, WPARAM wParam) const {
        if (!Held(page))
            return false;
        switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return m_key == 0 || (UINT)wParam != m_key;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case 0x0209: // middle double click
            return true;
        default:
            return false;
        }
    }

private:
    int& m_mouse;
    bool m_ownMouse = false; // this hold's mouse press (the shared flag may be another page's)
    UINT m_key = 0;
};

} // namespace hostlink
