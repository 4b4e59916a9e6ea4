// Helpers that the hatch line output and the linking share.
#pragma once

#include "graveringarray.h"
#include "winport.h"

namespace hatch {

// Reports one progress bar to the window the caller passed, only when the percent grows.
class Progress {
public:
    Progress(CWnd* window, int bar) : m_pWnd(window), m_nBar(bar) {}
    void Report(long long done, long long total) {
        if (!m_pWnd || total <= 0)
            return;
        const int percent = (int)(done * 100 / total);
        if (percent > m_nLast) {
            m_nLast = percent;
            m_pWnd->SendMessage(WM_GETPROGRESS, (WPARAM)m_nBar, (LPARAM)percent);
        }
    }

private:
    CWnd* m_pWnd;
    int m_nBar;
    int m_nLast = 0;
};

// Closes the polyline that starts at index start of out: counts receive GRAVE_MAX_POLYLINE for each full
// part, the next part beginning with a copy of the last point of the part before it, so the path stays
// continuous; then the rest. Nothing for an empty polyline.
inline void ClosePolyline(CDPointArray& out, CWordArray& counts, INT_PTR start) {
    while (out.GetSize() - start > GRAVE_MAX_POLYLINE) {
        counts.Add((WORD)GRAVE_MAX_POLYLINE);
        start += GRAVE_MAX_POLYLINE;
        const CDPoint joint = out[start - 1];
        out.InsertAt(start, joint);
    }
    if (out.GetSize() > start)
        counts.Add((WORD)(out.GetSize() - start));
}

// Segment s of a crossing list: crossings 2s (left end) and 2s + 1 (right end).
inline int SegmentCount(const CDPointArray& crossings) { return (int)(crossings.GetSize() / 2); }
// First and one past the last segment of scan line k.
inline int LineFirst(const CDWordArray& lineStarts, int k) { return (int)(lineStarts[k] / 2); }
inline int LineEnd(const CDWordArray& lineStarts, int k) { return (int)(lineStarts[k + 1] / 2); }
inline int LineCount(const CDWordArray& lineStarts) { return (int)lineStarts.GetSize() - 1; }

// The first segment of line k whose right end is not left of x - GEOM_EPS (segments of a line are
// ordered and disjoint, so the ones overlapping an x range follow it).
inline int FirstReaching(const CDPointArray& c, const CDWordArray& lineStarts, int k, double x) {
    int lo = LineFirst(lineStarts, k), hi = LineEnd(lineStarts, k);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (c[2 * mid + 1].x < x - GEOM_EPS)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace hatch
