// Smoothing of one ring: flatten, thin by the largest deviation (a point is kept when the chord between
// the points kept around it would pass farther than the tolerance from it, recursively), then lay a
// Catmull-Rom spline through the kept points, written as cubic Beziers. The spline is continuous in its
// tangent at every kept point, also across the start of a closed ring.
#include "shapemerge.h"

#include "figureparts.h"
#include "geomconst.h"
#include "pointdist.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

int CopyFigures(CFigureArray& out, CFigureArray& in) {
    for (int i = 0; i < in.GetSizes(); ++i)
        out.Add(in.GetAt(i));
    return in.GetSizes();
}

// Marks in keep the points between a and b that lie farther than tolerance from the chord, recursively.
void Thin(const std::vector<CDPoint>& p, std::vector<bool>& keep, double tolerance) {
    std::vector<std::pair<int, int>> spans{{0, (int)p.size() - 1}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        int far = -1;
        double worst = tolerance;
        CDPoint foot;
        for (int i = a + 1; i < b; ++i) {
            const double d =
                p[a] == p[b] ? GetDistPtToPt(p[i], p[a]) : GetDistPtToDefineLine(p[i], p[a], p[b], foot);
            if (d > worst)
                worst = d, far = i;
        }
        if (far < 0)
            continue;
        keep[far] = true;
        spans.push_back({a, far});
        spans.push_back({far, b});
    }
}

} // namespace

int AutoSmoothFigArray(CFigureArray& out, CFigureArray& in, double tolerance, double tension) {
    const int n = in.GetSizes();
    if (n == 0)
        return 0;
    if (!(tolerance >= 0) || !(tension >= 0) || !std::isfinite(tolerance) || !std::isfinite(tension))
        return CopyFigures(out, in);
    const CDPoint first = in.GetAt(0).pt[0], last = in.GetAt(n - 1).pt[3];
    const bool closed = first == last;
    CDPointArray flat;
    GetLinePointArray(flat, in, SHAPEMERGE_FLAT_STEP, 0);
    std::vector<CDPoint> p(flat.GetData(), flat.GetData() + flat.GetSize());
    if (p.size() < 2 || (closed && p.size() < 4))
        return CopyFigures(out, in);
    p.front() = first;
    p.back() = closed ? first : last;
    std::vector<bool> keep(p.size(), false);
    keep.front() = keep.back() = true;
    Thin(p, keep, tolerance);
    std::vector<CDPoint> k;
    for (size_t i = 0; i < p.size(); ++i)
        if (keep[i])
            k.push_back(p[i]);
    const int m = (int)k.size() - 1; // figures to make
    if (closed && m < 2)
        return CopyFigures(out, in);
    if (m == 1) {
        out.Add(LineFigure(k[0], k[1]));
        return 1;
    }
    // The neighbour of point i, wrapping over the start of a closed ring (point m is point 0 there) and
    // standing still at the ends of an open one.
    auto at = [&](int i) {
        if (closed)
            return k[((i % m) + m) % m];
        return k[std::max(0, std::min(m, i))];
    };
    const double h = tension / 6;
    for (int i = 0; i < m; ++i) {
        tagFIGURE f;
        f.type = FIG_BEZIER;
        f.pt[0] = k[i];
        f.pt[1] = k[i] + (at(i + 1) - at(i - 1)) * h;
        f.pt[2] = k[i + 1] - (at(i + 2) - at(i)) * h;
        f.pt[3] = k[i + 1];
        out.Add(f);
    }
    return m;
}
