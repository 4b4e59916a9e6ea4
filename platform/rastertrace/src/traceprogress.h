// What the tracing functions share: the checked lock of a cell buffer and the progress reports.
#pragma once

#include "winport.h"
#include "winport/diblimits.h"

#include <cstddef>

#ifndef WM_GETPROGRESS
#define WM_GETPROGRESS (WM_USER + 400)
#endif

namespace rastertrace {

// The buffer locked for reading; bytes stays null for a missing block, a size below 3 x 3, a picture
// (the cells less their border) beyond the layer's limits of how large a picture may be (DibWithinLimits,
// one byte a cell), or a block smaller than width x height cells of cellBytes each.
struct LockedCells {
    HGLOBAL handle = nullptr;
    const BYTE* bytes = nullptr;
    LockedCells(HGLOBAL cells, int width, int height, size_t cellBytes) {
        if (!cells || width < 3 || height < 3 || !DibWithinLimits(width - 2, height - 2, 8))
            return;
        const size_t need = (size_t)width * (size_t)height * cellBytes;
        if (::GlobalSize(cells) < need)
            return;
        bytes = static_cast<const BYTE*>(::GlobalLock(cells));
        if (bytes)
            handle = cells;
    }
    void Unlock() {
        if (handle)
            ::GlobalUnlock(handle);
        handle = nullptr;
        bytes = nullptr;
    }
    ~LockedCells() { Unlock(); }
    LockedCells(const LockedCells&) = delete;
    LockedCells& operator=(const LockedCells&) = delete;
};

// Sends WM_GETPROGRESS (wParam 0, lParam percent) to the window when the percentage changes.
class ProgressReporter {
public:
    explicit ProgressReporter(CWnd* window) : m_window(window) {}
    void Report(int percent) {
        if (percent < 0)
            percent = 0;
        if (percent > 100)
            percent = 100;
        if (!m_window || percent == m_last || !m_window->GetSafeHwnd())
            return;
        m_last = percent;
        m_window->SendMessage(WM_GETPROGRESS, 0, (LPARAM)percent);
    }

private:
    CWnd* m_window;
    int m_last = -1;
};

} // namespace rastertrace
