// A window that records the progress reports sent to it, for the tests of the hatch outputs.
#pragma once

#include "winport.h"

#include <utility>
#include <vector>

namespace hatchtest {

// Counts the progress reports it receives.
class ProgressWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> reports;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GETPROGRESS) {
            reports.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace hatchtest
