// Self-crossings of one chain of figures. The figures' bounding rectangles are swept from left to right,
// so that a chain of many figures costs about the number of pairs whose rectangles meet, not every pair.
#include "figuregeom.h"
#include "ringintersect.h"
#include "shapemerge.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// A join of two neighbouring figures: the shared end, which is no crossing.
bool IsJoin(const CDPoint& p, const tagFIGURE& earlier, const tagFIGURE& later) {
    const CDPoint end = earlier.pt[3], start = later.pt[0];
    return p == end && p == start;
}

} // namespace

int GetFigIntersectRingArray(CIntersectPointArray& records, CFigureArray& figures) {
    const int n = figures.GetSizes();
    if (n < 2)
        return 0;
    std::vector<tagFIGURE> figs((size_t)n);
    std::vector<CDRect> rects((size_t)n);
    for (int i = 0; i < n; ++i) {
        figs[(size_t)i] = figures.GetAt(i);
        rects[(size_t)i] = GetOutRect(figs[(size_t)i]);
        rects[(size_t)i].NormalizeRect();
    }
    const CDPoint chainStart = figs.front().pt[0], chainEnd = figs.back().pt[3];
    const bool closed = chainStart == chainEnd;
    std::vector<int> order((size_t)n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return rects[(size_t)a].left < rects[(size_t)b].left; });

    // Pairs in chain order (lower index first), so that the records come out the same on every run.
    std::vector<std::pair<int, int>> pairs;
    for (size_t k = 0; k < order.size(); ++k) {
        const CDRect& a = rects[(size_t)order[k]];
        for (size_t m = k + 1; m < order.size() && rects[(size_t)order[m]].left <= a.right + GEOM_EPS; ++m) {
            const CDRect& b = rects[(size_t)order[m]];
            if (b.top > a.bottom + GEOM_EPS || a.top > b.bottom + GEOM_EPS)
                continue;
            pairs.emplace_back(std::min(order[k], order[m]), std::max(order[k], order[m]));
        }
    }
    std::sort(pairs.begin(), pairs.end());

    const INT_PTR before = records.GetSize();
    CIntersectPointArray found;
    for (const auto& [i, j] : pairs) {
        const tagFIGURE& f1 = figs[(size_t)i];
        const tagFIGURE& f2 = figs[(size_t)j];
        if (f1.type == FIG_POINT || f2.type == FIG_POINT)
            continue;
        found.SetSize(0, 4);
        GetFigureInsectPoints(f1, f2, found);
        for (INT_PTR k = 0; k < found.GetSize(); ++k) {
            tagINTERSECTPOINT rec = found[k];
            if ((rec.flag & (INTERSECT_ON_FIRST | INTERSECT_ON_SECOND)) != (INTERSECT_ON_FIRST | INTERSECT_ON_SECOND))
                continue;
            if (j == i + 1 && IsJoin(rec.point, f1, f2))
                continue;
            if (closed && i == 0 && j == n - 1 && IsJoin(rec.point, f2, f1))
                continue;
            bool seen = false;
            for (INT_PTR r = before; r < records.GetSize() && !seen; ++r)
                seen = records[r].point == rec.point;
            if (!seen)
                records.Add(rec);
        }
    }
    return (int)(records.GetSize() - before);
}
