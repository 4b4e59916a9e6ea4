// Distances from a point to arcs, ellipses and elliptic arcs.
//
// The nearest point of a circle lies on the ray from the centre through the point, so the arc distance
// intersects the segment from the point to the centre with the arc and compares with the arc's ends. On
// an ellipse the nearest point is a foot of a normal through the point (up to four of them); on an
// elliptic arc it is the nearest foot that lies on the arc, or else one of the ends.
#include "intersect.h"
#include "pointdist.h"

double GetDistPtToArc(CDPoint p, CDPoint centre, double r, CDPoint start, CDPoint end, CDPoint& foot) {
    if (GetDistPtToPt(p, centre) < GEOM_EPS) {
        foot = start;
        return r;
    }
    double best = GetDistPtToPt(p, start);
    foot = start;
    double d = GetDistPtToPt(p, end);
    if (d < best)
        best = d, foot = end;
    CIntersectPointArray points;
    GetPointsofLineArcIntersect(points, p, centre, centre, r, start, end);
    for (INT_PTR i = 0; i < points.GetSize(); i++) {
        const int32_t both = INTERSECT_ON_FIRST | INTERSECT_ON_SECOND;
        if ((points[i].flag & both) != both)
            continue;
        d = GetDistPtToPt(p, points[i].point);
        if (d < best)
            best = d, foot = points[i].point;
    }
    return best;
}

double GetDistPtToEllipse(CDPoint p, CDPoint centre, double a, double b, double angle, CDPoint& foot) {
    CDPointArray feet;
    GetPointofNormalEllipse(feet, p, centre, a, b, angle);
    double best = GEOM_NO_DISTANCE;
    for (INT_PTR i = 0; i < feet.GetSize(); i++) {
        double d = GetDistPtToPt(p, feet[i]);
        if (d < best)
            best = d, foot = feet[i];
    }
    return best;
}

double GetDistPtToEllipseArc(CDPoint p, CDPoint centre, double a, double b, double angle, CDPoint start,
                             CDPoint end, CDPoint& foot) {
    CDPointArray feet;
    GetPointofNormalEllipse(feet, p, centre, a, b, angle);
    double best = GEOM_NO_DISTANCE;
    for (INT_PTR i = 0; i < feet.GetSize(); i++) {
        if (!IsPtOnEArc(feet[i], centre, a, b, angle, start, end))
            continue;
        double d = GetDistPtToPt(p, feet[i]);
        if (d < best)
            best = d, foot = feet[i];
    }
    // The ends compete with the feet on the arc; a foot wins a tie.
    double d = GetDistPtToPt(p, start);
    if (d < best)
        best = d, foot = start;
    d = GetDistPtToPt(p, end);
    if (d < best)
        best = d, foot = end;
    return best;
}
