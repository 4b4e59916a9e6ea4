// Per-point arc attributes of move polylines.
//
// The arcs come from the recognition of arcfit.cpp with ARC_FIT_TOLERANCE. The attributes then follow
// what the planners do with them: a point inside an arc takes the arc speed instead of a corner speed,
// so it carries LINECURVE_ONARC alone; every other point carries LINECURVE_CORNER, so that the planner's
// corner rule gives it its speed (the straight-through speed on straight runs, a lower one at corners).
// The two end points of an arc keep LINECURVE_CORNER alone: the segment beyond them is no chord of the
// arc, and a segment whose two ends are marked on-arc is planned as an arc chord (no cruise above its end
// speeds), which would hold a straight line between two arcs at the arc speed. Where two arcs meet, both
// segments are chords, so the point carries both bits and the smaller of the two radii.
#include "routemath.h"

#include "arcfit.h"

#include <vector>

using namespace routemath;

namespace {

void FillAttributes(CPtLineCurveAttrArray& attrs, const std::vector<Vec3>& points,
                    const std::vector<uint8_t>& joinable) {
    const int n = static_cast<int>(points.size());
    attrs.RemoveAll();
    attrs.SetSize(n);
    tagPTLINECURVEATTR plain{};
    plain.nAttr = LINECURVE_CORNER;
    for (int i = 0; i < n; ++i)
        attrs[i] = plain;

    ArcFitOptions options;
    options.tolerance = ARC_FIT_TOLERANCE;
    const std::vector<ArcRun> runs = FindArcRuns(points, joinable, options);
    auto mark = [&attrs](int i, const ArcRun& run, uint8_t bits) {
        tagPTLINECURVEATTR& a = attrs[i];
        a.nAttr = bits;
        a.dCenterX = run.centre.x;
        a.dCenterY = run.centre.y;
        a.dCenterZ = run.centre.z;
        a.dRadius = run.radius;
    };
    for (size_t k = 0; k < runs.size(); ++k) {
        const ArcRun& run = runs[k];
        for (int i = run.first + 1; i < run.last; ++i)
            mark(i, run, LINECURVE_ONARC);
        if (k > 0 && runs[k - 1].last == run.first && run.radius < runs[k - 1].radius)
            mark(run.first, run, LINECURVE_CORNER | LINECURVE_ONARC);
        if (k + 1 < runs.size() && runs[k + 1].first == run.last && run.radius <= runs[k + 1].radius)
            mark(run.last, run, LINECURVE_CORNER | LINECURVE_ONARC);
    }
}

} // namespace

void SetLineCurveAttr(CPtLineCurveAttrArray& attrs, CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& flags,
                      int splitAtFlags) {
    const int n = static_cast<int>(points.GetSize());
    std::vector<Vec3> pts(n);
    for (int i = 0; i < n; ++i)
        pts[i] = Vec3{points[i].x, points[i].y, 0.0};
    std::vector<uint8_t> joinable;
    if (splitAtFlags && n > 1) {
        // A flag array shorter than the segments joins the segments it does not cover.
        const INT_PTR known = flags.GetSize();
        joinable.assign(n - 1, 1);
        for (int i = 1; i < n - 1 && i < known; ++i)
            joinable[i] = flags[i] == flags[i - 1];
    }
    FillAttributes(attrs, pts, joinable);
}

void Set3DLineCurveAttr(CPtLineCurveAttrArray& attrs, CArray<CV3DDPoint, CV3DDPoint&>& points) {
    const int n = static_cast<int>(points.GetSize());
    std::vector<Vec3> pts(n);
    for (int i = 0; i < n; ++i)
        pts[i] = Vec3{points[i].x, points[i].y, points[i].z};
    FillAttributes(attrs, pts, {});
}
