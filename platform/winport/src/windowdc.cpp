// Paint DCs of windows: BeginPaint validates the window and hands out the window's DC.
#include "winport/wnd.h"

#include <cstring>

BOOL ValidateRect(HWND hWnd, LPCRECT lpRect);

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    memset(lpPaint, 0, sizeof *lpPaint);
    if (!IsWindow(hWnd))
        return nullptr;
    GetClientRect(hWnd, &lpPaint->rcPaint);
    ValidateRect(hWnd, nullptr);
    return lpPaint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }
