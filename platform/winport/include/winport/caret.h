// The caret: one per process here, as one per message queue on Windows (the layer's windows all live on
// the user interface thread). CreateCaret gives it a new owner and size and leaves it hidden; ShowCaret
// and HideCaret nest (it shows while every HideCaret has been answered by a ShowCaret); DestroyCaret
// frees it. Calls naming a window that does not own the caret fail, as on Windows; a null window means
// the caret's owner. A caret is not drawn: tests read its state with winport::GetCaretState.
#pragma once

#include "winport/wnd.h"

// bitmap null (or 1 for the grey caret) gives a solid caret of width x height pixels; a width or height
// of 0 takes the system's border width (SM_CXBORDER, SM_CYBORDER).
WINPORT_API BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
WINPORT_API BOOL DestroyCaret();
WINPORT_API BOOL ShowCaret(HWND hWnd);
WINPORT_API BOOL HideCaret(HWND hWnd);
// Client coordinates of the owner.
WINPORT_API BOOL SetCaretPos(int x, int y);
WINPORT_API BOOL GetCaretPos(LPPOINT lpPoint);

namespace winport {

struct CaretState {
    HWND owner = nullptr; // null: no caret
    int width = 0, height = 0;
    POINT pos{0, 0};
    int hideCount = 0; // 0: shown
    bool Visible() const { return owner && hideCount == 0; }
};
WINPORT_API CaretState GetCaretState();

} // namespace winport
