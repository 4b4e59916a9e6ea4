// Clipping of splines by an axis-parallel rectangle.
//
// The curve crosses the rectangle's border only where x(t) or y(t) equals one of the four border values, so
// the real roots of those four cubics cut 0 .. 1 into spans that lie wholly inside or wholly outside; the
// middle of each span tells which. Neighbouring inside spans (the curve touching the border from inside) join
// into one part, and each part is cut from the curve as its own four control points.
#include "splineintersect.h"

#include "realequal.h"
#include "splinecore.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace curvework;

namespace {

// The inside spans of one curve as (t0, t1) pairs; all of it when it lies inside as a whole.
std::vector<std::pair<double, double>> InsideSpans(const CDRect& r, const CDPoint* p, bool& whole) {
    std::vector<std::pair<double, double>> spans;
    double lo[2], hi[2];
    lo[0] = std::min(r.left, r.right), hi[0] = std::max(r.left, r.right);
    lo[1] = std::min(r.top, r.bottom), hi[1] = std::max(r.top, r.bottom);
    auto inside = [&](CDPoint q) {
        return q.x >= lo[0] - GEOM_EPS && q.x <= hi[0] + GEOM_EPS && q.y >= lo[1] - GEOM_EPS &&
               q.y <= hi[1] + GEOM_EPS;
    };
    whole = inside(p[0]) && inside(p[1]) && inside(p[2]) && inside(p[3]);
    if (whole) {
        spans.emplace_back(0.0, 1.0);
        return spans;
    }
    std::vector<double> cuts = {0, 1};
    for (int axis = 0; axis < 2; axis++) {
        double c[4];
        if (axis == 0)
            CubicCoefs(p[0].x, p[1].x, p[2].x, p[3].x, c);
        else
            CubicCoefs(p[0].y, p[1].y, p[2].y, p[3].y, c);
        for (double border : {lo[axis], hi[axis]}) {
            double f[4] = {c[0], c[1], c[2], c[3] - border}, roots[3];
            int n = CubicRoots(f, 0, 1, roots);
            cuts.insert(cuts.end(), roots, roots + n);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); i++) {
        double t0 = cuts[i], t1 = cuts[i + 1];
        if (t1 - t0 <= PARAM_EPS || !inside(Eval(p, (t0 + t1) / 2)))
            continue;
        if (!spans.empty() && t0 - spans.back().second <= PARAM_EPS)
            spans.back().second = t1;
        else
            spans.emplace_back(t0, t1);
    }
    whole = spans.size() == 1 && IsExactZero(spans[0].first) && ExactlyEqual(spans[0].second, 1);
    return spans;
}

// Appends the inside parts of one curve; returns the next part number.
int AppendParts(const std::vector<std::pair<double, double>>& spans, const CDPoint* p, int id,
                CDPointArray& out, CWordArray& piece) {
    for (const auto& span : spans) {
        CDPoint part[4];
        SubCurve(p, span.first, span.second, part);
        if (IsExactZero(span.first))
            part[0] = p[0];
        if (ExactlyEqual(span.second, 1))
            part[3] = p[3];
        for (const CDPoint& q : part) {
            out.Add(q);
            piece.Add(WORD(id));
        }
        id++;
    }
    return id;
}

} // namespace

int GetClipSplineCut(const CDRect& rect, const CDPoint* spline, CDPointArray& out, CWordArray& piece) {
    out.RemoveAll();
    piece.RemoveAll();
    bool whole;
    auto spans = InsideSpans(rect, spline, whole);
    if (whole)
        return 0;
    if (spans.empty())
        return -1;
    return AppendParts(spans, spline, 0, out, piece);
}

int GetClipSplineCut(const CDRect& rect, const CDPointArray& splines, CDPointArray& out, CWordArray& piece) {
    out.RemoveAll();
    piece.RemoveAll();
    bool allWhole = true;
    std::vector<std::vector<std::pair<double, double>>> perCurve;
    for (INT_PTR k = 0; k + 3 < splines.GetSize(); k += 3) {
        bool whole;
        perCurve.push_back(InsideSpans(rect, splines.GetData() + k, whole));
        allWhole = allWhole && whole;
    }
    if (perCurve.empty())
        return -1;
    if (allWhole)
        return 0;
    int id = 0;
    for (size_t i = 0; i < perCurve.size(); i++)
        id = AppendParts(perCurve[i], splines.GetData() + 3 * i, id, out, piece);
    if (id == 0) {
        out.RemoveAll();
        piece.RemoveAll();
        return -1;
    }
    return id;
}
