// The client bitmaps of windows and the DCs that draw into them. The layer keeps one record per window
// handle: the bitmap and the shared call record. Records of windows that no longer exist are dropped
// whenever a window DC is made.
#include "gdi_internal.h"

#include "winport/windc.h"

#include <algorithm>
#include <map>

using namespace winport_gdi;

namespace {

// The bitmap stays null for a window that was only asked about its calls, because LogOf makes the
// entry without going through Ensure. The log is a shared pointer handed on to the DCs, so a
// switch set through the entry changes the same DcLog object they were given.
struct WindowSurface {
    HBITMAP bitmap = nullptr;
    std::shared_ptr<DcLog> log = std::make_shared<DcLog>();
};

// Allocated once and not deleted, as are the maps below, so window DCs can still be released while
// static objects are being destroyed. The mutex is not recursive: code that holds it must not call
// GetDC, ReleaseDC or LogOf.
std::mutex& Mu() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::map<HWND, WindowSurface>& Surfaces() {
    static auto* m = new std::map<HWND, WindowSurface>;
    return *m;
}

// The window each window DC was made for, until it is released.
std::map<HDC, HWND>& DcWindows() {
    static auto* m = new std::map<HDC, HWND>;
    return *m;
}

// Walks with the iterator that erase returns, because erasing invalidates the current one. Only
// Surfaces is cleaned here; DcWindows keeps its entries until ReleaseDC.
void DropDead() {
    auto& m = Surfaces();
    for (auto it = m.begin(); it != m.end();) {
        if (!IsWindow(it->first)) {
            DeleteObject(it->second.bitmap);
            it = m.erase(it);
        } else
            ++it;
    }
}

// The window's record with a bitmap of its current client size; call with Mu() held.
WindowSurface* Ensure(HWND wnd) {
    if (!IsWindow(wnd))
        return nullptr;
    DropDead();
    RECT rc{0, 0, 0, 0};
    GetClientRect(wnd, &rc);
    // An empty client area still gets a bitmap of 1 by 1.
    const int w = std::max(1L, (long)(rc.right - rc.left)), h = std::max(1L, (long)(rc.bottom - rc.top));
    WindowSurface& ws = Surfaces()[wnd];
    auto old = ws.bitmap ? LookupAs<BitmapObj>(ws.bitmap, OBJ_BITMAP) : nullptr;
    if (old && old->surf->width == w && old->surf->height == h)
        return &ws;
    auto surf = NewSurface(w, h, 32);
    if (!surf)
        return nullptr;
    // The new surface is filled with the window colour first, then the overlapping part of the old
    // picture is copied over it. Going from 100x50 to 80x60 copies 50 rows of 80 pixels and leaves
    // the last 10 rows in the window colour.
    std::fill(surf->px.begin(), surf->px.end(), ToPixel(GetSysColor(COLOR_WINDOW)));
    if (old)
        for (int y = 0; y < std::min(h, old->surf->height); ++y)
            std::copy_n(&old->surf->px[(size_t)y * old->surf->width], std::min(w, old->surf->width),
                        &surf->px[(size_t)y * w]);
    auto bm = std::make_shared<BitmapObj>();
    bm->surf = surf;
    if (ws.bitmap)
        DeleteObject(ws.bitmap);
    ws.bitmap = (HBITMAP)Register(bm, OBJ_BITMAP);
    return &ws;
}

} // namespace

// A null window gives a display DC, which is not entered in DcWindows, so WindowFromDC finds no
// window for it.
HDC GetDC(HWND wnd) {
    if (!wnd)
        return CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(Mu());
    WindowSurface* ws = Ensure(wnd);
    if (!ws)
        return nullptr;
    HDC dc = NewSurfaceDc(LookupAs<BitmapObj>(ws->bitmap, OBJ_BITMAP)->surf, ws->log);
    if (dc)
        DcWindows()[dc] = wnd;
    return dc;
}

// There is no separate frame surface: a window DC draws on the client bitmap, with the same origin
// as GetDC.
HDC GetWindowDC(HWND wnd) {
    return GetDC(wnd);
}

int ReleaseDC(HWND, HDC dc) {
    {
        // The entry goes before the DC is deleted; the other way round, a handle given out again
        // in between would lose its new entry.
        std::lock_guard<std::mutex> lock(Mu());
        DcWindows().erase(dc);
    }
    return DeleteDC(dc) ? 1 : 0;
}

HWND WindowFromDC(HDC dc) {
    std::lock_guard<std::mutex> lock(Mu());
    auto it = DcWindows().find(dc);
    // The entry can outlast its window, so both the window and the DC are checked again.
    if (it == DcWindows().end() || !IsWindow(it->second) || !LookupDc(dc))
        return nullptr;
    return it->second;
}

// The handle stays owned by the window's entry: a later Ensure deletes it once the client size has
// changed, so fetch it anew after a resize.
HBITMAP GetWindowClientBitmap(HWND wnd) {
    std::lock_guard<std::mutex> lock(Mu());
    WindowSurface* ws = Ensure(wnd);
    return ws ? ws->bitmap : nullptr;
}

namespace {
std::shared_ptr<DcLog> LogOf(HWND wnd) {
    std::lock_guard<std::mutex> lock(Mu());
    if (!IsWindow(wnd))
        return nullptr;
    return Surfaces()[wnd].log;
}
} // namespace

void WindowStartRecording(HWND wnd, BOOL drawPixels) {
    if (auto log = LogOf(wnd)) {
        log->recording = true;
        log->drawPixels = drawPixels != FALSE;
    }
}

void WindowStopRecording(HWND wnd) {
    if (auto log = LogOf(wnd))
        log->recording = false;
}

const std::vector<DcCall>& WindowRecordedCalls(HWND wnd) {
    static const std::vector<DcCall> none;
    auto log = LogOf(wnd);
    return log ? log->calls : none; // the record lives in the window's entry, which outlives this call
}

void WindowClearRecordedCalls(HWND wnd) {
    if (auto log = LogOf(wnd))
        log->calls.clear();
}

void WindowFailCall(HWND wnd, LPCSTR name, int times) {
    auto log = LogOf(wnd);
    if (!log || !name)
        return;
    // Each name has one entry, so a repeated call replaces the count instead of adding to it.
    for (auto& f : log->failing)
        if (f.first == name) {
            f.second = times;
            return;
        }
    log->failing.push_back({name, times});
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    HDC h = Detach();
    if (h)
        ::ReleaseDC(m_hWnd, h);
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC() {
    HDC h = Detach();
    if (h)
        ::ReleaseDC(m_hWnd, h);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->GetSafeHwnd() : nullptr) {
    HDC h = ::BeginPaint(m_hWnd, &m_ps);
    if (!h && IsWindow(m_hWnd)) {
        h = ::GetDC(m_hWnd);
        m_ps.hdc = h;
        m_ownDc = true;
    }
    Attach(h);
}

CPaintDC::~CPaintDC() {
    HDC h = Detach();
    ::EndPaint(m_hWnd, &m_ps);
    if (h && m_ownDc)
        ::ReleaseDC(m_hWnd, h);
}
