// The process's caret (see caret.h).
#include "winport/caret.h"

#include <mutex>

namespace {

// Both statics are built on first use, so a call made while other files' static objects are still
// being set up finds the lock and the state ready.
std::mutex& CaretLock() {
    static std::mutex m;
    return m;
}
winport::CaretState& Caret() {
    static winport::CaretState c;
    return c;
}
// The window a call names is the caret's owner (null names the owner).
bool Owns(HWND hWnd) {
    // Reads the shared state without locking. Callers must already hold CaretLock, which is not
    // recursive, so taking it here would deadlock.
    const winport::CaretState& c = Caret();
    return c.owner && (!hWnd || hWnd == c.owner);
}

} // namespace

BOOL CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight) {
    if (!hWnd || !IsWindow(hWnd))
        return FALSE;
    const int w = nWidth > 0 ? nWidth : GetSystemMetrics(SM_CXBORDER);
    const int h = nHeight > 0 ? nHeight : GetSystemMetrics(SM_CYBORDER);
    std::lock_guard<std::mutex> g(CaretLock());
    winport::CaretState& c = Caret();
    // The process has one caret, so this replaces whatever caret another window had.
    c.owner = hWnd;
    c.width = w;
    c.height = h;
    c.pos = POINT{0, 0};
    // A new caret starts hidden and one ShowCaret reveals it. After two further HideCaret calls
    // the count is 3 and it takes three.
    c.hideCount = 1;
    return TRUE;
}

BOOL DestroyCaret() {
    std::lock_guard<std::mutex> g(CaretLock());
    if (!Caret().owner)
        return FALSE;
    Caret() = winport::CaretState{};
    return TRUE;
}

BOOL ShowCaret(HWND hWnd) {
    std::lock_guard<std::mutex> g(CaretLock());
    if (!Owns(hWnd))
        return FALSE;
    winport::CaretState& c = Caret();
    // The count stops at 0, so surplus ShowCaret calls are not saved up against a later HideCaret.
    if (c.hideCount > 0)
        --c.hideCount;
    return TRUE;
}

BOOL HideCaret(HWND hWnd) {
    std::lock_guard<std::mutex> g(CaretLock());
    if (!Owns(hWnd))
        return FALSE;
    ++Caret().hideCount;
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    std::lock_guard<std::mutex> g(CaretLock());
    if (!Caret().owner)
        return FALSE;
    Caret().pos = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(LPPOINT lpPoint) {
    if (!lpPoint)
        return FALSE;
    std::lock_guard<std::mutex> g(CaretLock());
    if (!Caret().owner)
        return FALSE;
    *lpPoint = Caret().pos;
    return TRUE;
}

namespace winport {

CaretState GetCaretState() {
    std::lock_guard<std::mutex> g(CaretLock());
    // Only the copy is cleared below. The stored owner stays until DestroyCaret or CreateCaret
    // changes it.
    CaretState c = Caret();
    // A caret whose window has gone is no caret.
    if (c.owner && !IsWindow(c.owner))
        c = CaretState{};
    return c;
}

} // namespace winport
