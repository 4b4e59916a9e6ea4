// Clipping by rectangles.
//
// Segments are cut edge by edge (left, top, right, bottom), each end beyond an edge moved to the crossing.
// An ellipse is cut at its crossings with the four edges: ordered by parameter, each arc between
// neighbouring crossings lies wholly inside or wholly outside, which its middle point tells. An elliptic
// arc is cut the same way with the crossings that lie on it, walked from its start to its end.
#include "rectclip.h"

#include <cmath>

namespace {

constexpr int32_t kBoth = INTERSECT_ON_FIRST | INTERSECT_ON_SECOND;

// Turned by an angle with plain cos and sin.
CDPoint Turn(const CDPoint& p, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return CDPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

// One edge of GetLineClip: ends on the outer side (sign -1: below the edge, +1: above it) move onto it.
bool ClipEdge(bool vertical, double edge, int outerSign, CDPoint& p1, CDPoint& p2) {
    double d1 = (vertical ? p1.x : p1.y) - edge, d2 = (vertical ? p2.x : p2.y) - edge;
    auto beyond = [&](double d) { return outerSign < 0 ? d < -GEOM_EPS : d > GEOM_EPS; };
    if (beyond(d1) && beyond(d2))
        return false;
    double across1 = vertical ? p1.x : p1.y, across2 = vertical ? p2.x : p2.y;
    if (d1 * d2 < GEOM_EPS && std::fabs(across1 - across2) > GEOM_EPS) {
        CDPoint cross = vertical ? CDPoint(edge, (p2.y - p1.y) * (edge - p1.x) / (p2.x - p1.x) + p1.y)
                                 : CDPoint((edge - p1.y) * (p2.x - p1.x) / (p2.y - p1.y) + p1.x, edge);
        if (beyond(d1))
            p1 = cross;
        if (beyond(d2))
            p2 = cross;
    }
    return true;
}

// The crossings of the rectangle's edges, in edge order, that lie on both the edge and the curve.
template <typename Intersect> void EdgeCrossings(const CDRect& r, CIntersectPointArray& list, Intersect intersect) {
    const CDPoint corners[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                                {r.left, r.top}};
    list.SetSize(0, 4);
    for (int i = 0; i < 4; i++) {
        CIntersectPointArray found;
        intersect(found, corners[i], corners[i + 1]);
        for (INT_PTR k = 0; k < found.GetSize(); k++)
            if ((found[k].flag & kBoth) == kBoth)
                list.Add(found[k]);
    }
}

} // namespace

int GetLineClip(CDRect rect, CDPoint& p1, CDPoint& p2) {
    return ClipEdge(true, rect.left, -1, p1, p2) && ClipEdge(false, rect.top, -1, p1, p2) &&
                   ClipEdge(true, rect.right, 1, p1, p2) && ClipEdge(false, rect.bottom, 1, p1, p2)
               ? 1
               : 0;
}

int GetClipEllipse(CDPointArray& out, CDRect& rect, CDPoint centre, double a, double b, double angle) {
    CIntersectPointArray list;
    EdgeCrossings(rect, list, [&](CIntersectPointArray& found, const CDPoint& e1, const CDPoint& e2) {
        GetPointsofLineEllipseIntersect(found, e1, e2, centre, a, b, angle);
    });
    if (list.GetSize() < 2) {
        CDPoint axisEnd(centre.x + a * std::cos(angle), centre.y + a * std::sin(angle));
        return rect.PtInRect(axisEnd) ? 0 : -1;
    }
    SortEllIntersect(list, centre, a, b, angle);
    list.Add(list[0]);
    out.SetSize(0, 4);
    for (INT_PTR i = 0; i + 1 < list.GetSize(); i++) {
        const CDPoint &p = list[i].point, &q = list[i + 1].point;
        // A crossing through a corner is listed by both edges: the empty arc between the two copies
        // would read as the whole ellipse.
        if (p == q)
            continue;
        if (rect.PtInRect(GetHalfPointOfEllipse(centre, a, b, angle, p, q, 1))) {
            out.Add(p);
            out.Add(q);
        }
    }
    return (int)out.GetSize();
}

int GetClipEllipseArc(CDPointArray& out, CDRect& rect, CDPoint centre, double a, double b, double angle,
                      CDPoint start, CDPoint end) {
    CIntersectPointArray list;
    EdgeCrossings(rect, list, [&](CIntersectPointArray& found, const CDPoint& e1, const CDPoint& e2) {
        GetPointsofLineEArcIntersect(found, e1, e2, centre, a, b, angle, start, end);
    });
    if (list.GetSize() == 0)
        return rect.PtInRect(GetHalfPointOfEllipse(centre, a, b, angle, start, end, 1)) ? 0 : -1;
    SortEllIntersect(list, centre, a, b, angle);
    // From the start along the arc: the crossings at or after the start's parameter, then those before it
    // (beyond the parameter's wrap), then the end.
    tagINTERSECTPOINT first{}, last{};
    first.point = start, first.param = GetEllPointAngle(start, centre, a, b, angle);
    last.point = end, last.param = GetEllPointAngle(end, centre, a, b, angle);
    CIntersectPointArray walk;
    walk.SetSize(0, 4);
    walk.Add(first);
    INT_PTR n = list.GetSize(), from = 0;
    while (from < n && list[from].param < first.param - GEOM_EPS)
        from++;
    for (INT_PTR i = 0; i < n; i++)
        walk.Add(list[(from + i) % n]);
    walk.Add(last);
    out.SetSize(0, 4);
    for (INT_PTR i = 0; i + 1 < walk.GetSize(); i++) {
        const tagINTERSECTPOINT &p = walk[i], &q = walk[i + 1];
        if (std::fabs(p.param - q.param) < GEOM_EPS || p.point == q.point)
            continue;
        if (rect.PtInRect(GetHalfPointOfEllipse(centre, a, b, angle, p.point, q.point, 1))) {
            out.Add(p.point);
            out.Add(q.point);
        }
    }
    return (int)out.GetSize();
}

void SortEllIntersect(CIntersectPointArray& points, CDPoint centre, double a, double b, double angle) {
    INT_PTR n = points.GetSize();
    for (INT_PTR i = 0; i < n; i++)
        points[i].param = GetEllPointAngle(points[i].point, centre, a, b, angle);
    for (INT_PTR i = 0; i < n; i++)
        for (INT_PTR j = i + 1; j < n; j++)
            if (points[j].param < points[i].param) {
                tagINTERSECTPOINT t = points[i];
                points[i] = points[j];
                points[j] = t;
            }
}

double GetEllPointAngle(CDPoint p, CDPoint centre, double a, double b, double angle) {
    CDPoint q = Turn(p - centre, -angle);
    return std::atan2(q.y * a, q.x * b);
}

CDPoint GetHalfPointOfEllipse(CDPoint centre, double a, double b, double angle, CDPoint p1, CDPoint p2,
                              int direction) {
    const CDPoint& s = direction ? p1 : p2;
    const CDPoint& e = direction ? p2 : p1;
    auto param = [&](const CDPoint& p) {
        CDPoint q = (p - centre).GetRotate(-angle);
        double t = std::atan2(q.y * a, q.x * b);
        return t < 0 ? t + GEOM_TWO_PI : t;
    };
    double ts = param(s), te = param(e);
    if (ts > te)
        ts -= GEOM_TWO_PI;
    double tm = (ts + te) / 2;
    return CDPoint(a * std::cos(tm), b * std::sin(tm)).GetRotate(angle) + centre;
}

void GetEArcRealPoint(CDPoint& out, CDPoint centre, double a, double b, double angle, CDPoint p) {
    double t = GetEllPointAngle(p, centre, a, b, angle);
    out = Turn(CDPoint(a * std::cos(t), b * std::sin(t)), angle) + centre;
}

void InsertSplineInterPoints(CIntersectPointArray& points, tagINTERSECTPOINT item) {
    INT_PTR i = 0;
    for (; i < points.GetSize(); i++) {
        const tagINTERSECTPOINT& p = points[i];
        if (p.piece > item.piece)
            break;
        if (p.piece == item.piece) {
            if (std::fabs(p.param - item.param) < GEOM_EPS)
                return;
            if (p.param > item.param)
                break;
        }
    }
    points.InsertAt(i, item);
}
