// The program's one caret.
#include "winport/caret.h"

namespace {

winport::CaretState g_caret;

bool Owns(HWND hWnd) { return g_caret.owner && (!hWnd || hWnd == g_caret.owner); }

} // namespace

BOOL CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight) {
    if (!hWnd)
        return FALSE;
    g_caret = winport::CaretState{};
    g_caret.owner = hWnd;
    g_caret.width = nWidth;
    g_caret.height = nHeight;
    g_caret.hideCount = 1;
    return TRUE;
}

BOOL DestroyCaret() {
    if (!g_caret.owner)
        return FALSE;
    g_caret = winport::CaretState{};
    return TRUE;
}

BOOL ShowCaret(HWND hWnd) {
    if (!Owns(hWnd))
        return FALSE;
    if (g_caret.hideCount > 0)
        --g_caret.hideCount;
    return TRUE;
}

BOOL HideCaret(HWND hWnd) {
    if (!Owns(hWnd))
        return FALSE;
    ++g_caret.hideCount;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    if (!g_caret.owner)
        return FALSE;
    g_caret.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(LPPOINT lpPoint) {
    if (!g_caret.owner || !lpPoint)
        return FALSE;
    *lpPoint = g_caret.pos;
    return TRUE;
}

namespace winport {

CaretState GetCaretState() { return g_caret; }

} // namespace winport
