// Window DCs. Every window has a 32-bit client bitmap of its client size, made when first drawn on and
// resized with the window (the part that still fits is kept); a window DC draws into it. A test reads
// what a window shows from that bitmap, or from the calls its DCs recorded: recording and failing calls
// are set per window and hold for every DC the window hands out, including those of its paint handler.
#pragma once

#include "winport/dc.h"
#include "winport/wnd.h"

WINPORT_API HDC GetDC(HWND wnd);       // null: a screen DC
WINPORT_API HDC GetWindowDC(HWND wnd); // the client bitmap too: windows have no drawn frame here
WINPORT_API int ReleaseDC(HWND wnd, HDC dc);
// The window a DC from GetDC or GetWindowDC draws for, null for other DCs and released ones.
WINPORT_API HWND WindowFromDC(HDC dc);
// The window's client bitmap (owned by the layer; valid while the window lives).
WINPORT_API HBITMAP GetWindowClientBitmap(HWND wnd);
WINPORT_API void WindowStartRecording(HWND wnd, BOOL drawPixels);
WINPORT_API void WindowStopRecording(HWND wnd);
WINPORT_API const std::vector<DcCall>& WindowRecordedCalls(HWND wnd);
WINPORT_API void WindowClearRecordedCalls(HWND wnd);
WINPORT_API void WindowFailCall(HWND wnd, LPCSTR name, int times);

class WINPORT_API CClientDC : public CDC {
public:
    HWND m_hWnd = nullptr;
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
};

class WINPORT_API CWindowDC : public CDC {
public:
    HWND m_hWnd = nullptr;
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;
};

class WINPORT_API CPaintDC : public CDC {
public:
    HWND m_hWnd = nullptr;
    PAINTSTRUCT m_ps{};
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

private:
    bool m_ownDc = false; // the DC came from GetDC, not from BeginPaint
};
