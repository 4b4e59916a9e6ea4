// Distances from a point to points, lines, segments and circles.
//
// The foot on an infinite line solves two linear equations: F - p is perpendicular to the line and F
// lies on it. The segment distance keeps that foot when it falls between the ends along the segment's
// longer axis, and otherwise takes the nearer end.
#include "pointdist.h"

#include <cmath>

double GetDistPtToPt(CDPoint p1, CDPoint p2) {
    double dx = p1.x - p2.x, dy = p1.y - p2.y;
    return std::sqrt(dx * dx + dy * dy);
}

double GetDistPtToInfineLine(CDPoint p, CDPoint a, CDPoint b, CDPoint& foot) {
    CDPoint d = a - b;
    double n = d.x * d.x + d.y * d.y;
    if (n < GEOM_EPS) {
        foot = a;
        return GetDistPtToPt(p, a);
    }
    double k = p.x * d.x + p.y * d.y, m = a.y * b.x - b.y * a.x;
    foot = CDPoint((d.x * k + d.y * m) / n, (d.y * k - d.x * m) / n);
    return GetDistPtToPt(p, foot);
}

double GetDistPtToDefineLine(CDPoint p, CDPoint a, CDPoint b, CDPoint& foot) {
    double r = GetDistPtToInfineLine(p, a, b, foot);
    bool alongX = std::fabs(a.x - b.x) >= std::fabs(a.y - b.y);
    double f = alongX ? foot.x : foot.y, ea = alongX ? a.x : a.y, eb = alongX ? b.x : b.y;
    if (f >= std::fmin(ea, eb) && f <= std::fmax(ea, eb))
        return r;
    double d1 = GetDistPtToPt(p, a), d2 = GetDistPtToPt(p, b);
    if (d1 >= d2) {
        foot = b;
        return d2;
    }
    foot = a;
    return d1;
}

double GetDistPtToCircle(CDPoint p, CDPoint centre, double r) { return std::fabs(GetDistPtToPt(p, centre) - r); }

namespace {

// The distance of q from the segment a-b, by its coordinates along and across the segment, with the
// ends widened by the tolerance; v = b - a and len its length.
double SegmentDistance(const CDPoint& q, const CDPoint& a, const CDPoint& v, double len) {
    if (len < GEOM_EPS)
        return GetDistPtToPt(q, a);
    double wx = q.x - a.x, wy = q.y - a.y;
    double along = (v.x * wx + v.y * wy) / len, across = (v.x * wy - v.y * wx) / len;
    if (along > -GEOM_EPS && along < len + GEOM_EPS)
        return std::fabs(across);
    double off = along >= len + GEOM_EPS ? along - len : along;
    return std::sqrt(off * off + across * across);
}

} // namespace

int GetMaxDistMultiPtToDefineLine(double& dmax, CArray<CDPoint, CDPoint>& points, CDPoint a, CDPoint b, int from,
                                  int to) {
    CDPoint v = b - a;
    double len = v.GetLength();
    int index = -1;
    for (int i = from; i < to; i++) {
        double d = SegmentDistance(points[i], a, v, len);
        if (index < 0 || d > dmax)
            index = i, dmax = d;
    }
    return index;
}

void GetDistMultiPtToDefineLine(double* out, CArray<CDPoint, CDPoint>& points, CDPoint a, CDPoint b) {
    CDPoint v = b - a;
    double len = v.GetLength();
    for (INT_PTR i = 0; i < points.GetSize(); i++)
        out[i] = SegmentDistance(points[i], a, v, len);
}
