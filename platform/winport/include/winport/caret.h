// The caret: one per program, owned by the window that created it. A new caret starts hidden; each
// HideCaret adds one to its hide count and each ShowCaret takes one off, and it shows while the count is
// 0. Calls naming a window that does not own the caret fail (FALSE); a null window means the owner.
#pragma once

#include "winport/wintypes.h"

// Replaces any caret by a solid one (bitmap null or 1: grey) of the size, owned by hWnd.
WINPORT_API BOOL CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
WINPORT_API BOOL DestroyCaret();
WINPORT_API BOOL ShowCaret(HWND hWnd);
WINPORT_API BOOL HideCaret(HWND hWnd);
// The caret's place in its owner's client coordinates; FALSE without a caret.
WINPORT_API BOOL SetCaretPos(int x, int y);
WINPORT_API BOOL GetCaretPos(LPPOINT lpPoint);

namespace winport {

// The caret as the program sees it, for tests: its owner (null without a caret), size and whether it
// shows.
struct CaretState {
    HWND owner = nullptr;
    int width = 0, height = 0;
    int hideCount = 0;
    POINT pos{0, 0};
    bool Shown() const { return owner && hideCount == 0; }
};
WINPORT_API CaretState GetCaretState();

} // namespace winport
