// Paint DCs of windows: BeginPaint validates the window and hands out a DC on the window's client bitmap.
#include "winport/windc.h"

#include <cstring>

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    memset(lpPaint, 0, sizeof *lpPaint);
    if (!IsWindow(hWnd))
        return nullptr;
    GetClientRect(hWnd, &lpPaint->rcPaint);
    ValidateRect(hWnd, nullptr);
    lpPaint->hdc = GetDC(hWnd);
    return lpPaint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (lpPaint && lpPaint->hdc)
        ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}
