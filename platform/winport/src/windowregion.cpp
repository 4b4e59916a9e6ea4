// The region of each shaped window, kept apart from the window records by handle. A window destroyed
// without removing its shape leaves its entry until the handle is shaped again or the process ends;
// handles are not reused while the process runs, so a stale entry is never read for another window.
#include "winport/windowregion.h"
#include "winport/wnd.h"

#include <map>
#include <mutex>

namespace {

std::mutex& RegionLock() {
    static std::mutex m;
    return m;
}

std::map<HWND, HRGN>& Regions() {
    static std::map<HWND, HRGN> regions;
    return regions;
}

} // namespace

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    if (!::IsWindow(hWnd))
        return FALSE;
    HRGN old = nullptr;
    {
        std::lock_guard<std::mutex> g(RegionLock());
        auto it = Regions().find(hWnd);
        if (it != Regions().end()) {
            old = it->second;
            Regions().erase(it);
        }
        if (hRgn)
            Regions()[hWnd] = hRgn;
    }
    if (old)
        ::DeleteObject(old);
    if (bRedraw)
        ::InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn) {
    std::lock_guard<std::mutex> g(RegionLock());
    auto it = Regions().find(hWnd);
    if (it == Regions().end() || !hRgn || !::IsWindow(hWnd))
        return ERROR;
    return ::CombineRgn(hRgn, it->second, nullptr, RGN_COPY);
}
