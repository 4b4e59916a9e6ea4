// Ellipses and elliptic arcs as Bezier curves, and their bounds.
//
// An elliptic arc is the affine image of a circular arc, and so is the Bezier curve of its parameter span:
// a span h of the parameter becomes one curve with handles k = 4/3 tan(h / 4) times the derivative at each
// end, which meets the ellipse at both ends and in the middle. Spans of at most a quarter of a half turn keep
// the curve within 4.3e-6 a of the ellipse (a quarter turn would give 2.7e-4 a, too much for a cut).
//
// Positions on an ellipse are compared by their parameter atan2(q.y a, q.x b), q being the point taken into
// the ellipse's own frame; for points on the ellipse it orders them as the angle around the centre does.
#include "ellipsectrl.h"

#include "rectclip.h"
#include "splinecore.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>

using namespace curvework;

namespace {

constexpr double kTwoPi = 2 * M_PI;
// Largest parameter span of one Bezier curve of an ellipse.
constexpr double MAX_SPAN = M_PI / 4;

CDPoint OwnPoint(double a, double b, double t) {
    return CDPoint(a * std::cos(t), b * std::sin(t));
}

CDPoint World(CDPoint centre, double angle, CDPoint v) {
    return centre + v.GetRotate(angle);
}

// Counter-clockwise sweep from start to end in (0, 2 pi]; the whole turn for equal ends.
double Sweep(double ts, double te, bool whole) {
    if (whole)
        return kTwoPi;
    double s = std::fmod(te - ts, kTwoPi);
    if (s <= 0)
        s += kTwoPi;
    return s;
}

// Offset of t after ts, counter-clockwise, in [0, 2 pi).
double After(double ts, double t) {
    double s = std::fmod(t - ts, kTwoPi);
    if (s < 0)
        s += kTwoPi;
    return s;
}

int AppendArc(CDPointArray& out, CDPoint centre, double a, double b, double angle, double ts, double sweep,
              CDPoint first, CDPoint last) {
    int n = WholeWithin<int>(sweep / MAX_SPAN - 1e-9, WHOLE_CEIL, 1, INT_MAX, 1); // a sweep of 2 pi at most
    double h = sweep / n, k = 4.0 / 3.0 * std::tan(h / 4);
    for (int i = 0; i < n; i++) {
        double t0 = ts + h * i, t1 = ts + h * (i + 1);
        CDPoint e0 = OwnPoint(a, b, t0), e1 = OwnPoint(a, b, t1);
        CDPoint d0(-a * std::sin(t0), b * std::cos(t0)), d1(-a * std::sin(t1), b * std::cos(t1));
        out.Add(i == 0 ? first : World(centre, angle, e0));
        out.Add(World(centre, angle, e0 + d0 * k));
        out.Add(World(centre, angle, e1 - d1 * k));
        out.Add(i == n - 1 ? last : World(centre, angle, e1));
    }
    return n;
}

void Grow(CDRect& r, CDPoint p) {
    r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y), r.bottom = std::max(r.bottom, p.y);
}

int OnArc(CDPoint p, CDPoint centre, double a, double b, double angle, CDPoint start, CDPoint end, int dir) {
    if (!dir)
        std::swap(start, end);
    if (Len(p - start) <= GEOM_EPS || Len(p - end) <= GEOM_EPS || start == end)
        return 1;
    double ts = GetEllPointAngle(start, centre, a, b, angle);
    double te = GetEllPointAngle(end, centre, a, b, angle);
    double tp = GetEllPointAngle(p, centre, a, b, angle);
    return After(ts, tp) <= Sweep(ts, te, false) ? 1 : 0;
}

} // namespace

void GetEllipseCtrl(CDPointArray& out, CDPoint centre, double a, double b, double angle) {
    out.RemoveAll();
    CDPoint first = World(centre, angle, OwnPoint(a, b, 0));
    AppendArc(out, centre, a, b, angle, 0, kTwoPi, first, first);
}

int GetEArcCtrl(CDPointArray& out, CDPoint centre, double a, double b, double angle, CDPoint start,
                CDPoint end) {
    out.RemoveAll();
    double ts = GetEllPointAngle(start, centre, a, b, angle);
    double te = GetEllPointAngle(end, centre, a, b, angle);
    bool whole = start == end;
    return AppendArc(out, centre, a, b, angle, ts, Sweep(ts, te, whole), start, whole ? start : end);
}

CDRect GetEllipseExtent(CDPoint centre, double a, double b, double angle) {
    CDPoint u = CDPoint(1, 0).GetRotate(angle);
    double hx = std::sqrt(a * a * u.x * u.x + b * b * u.y * u.y);
    double hy = std::sqrt(a * a * u.y * u.y + b * b * u.x * u.x);
    return CDRect(centre.x - hx, centre.y - hy, centre.x + hx, centre.y + hy);
}

CDRect GetArcExtent(CDPoint centre, double a, double b, double angle, CDPoint start, CDPoint end, int) {
    if (start == end)
        return GetEllipseExtent(centre, a, b, angle);
    CDRect r(start, end);
    CDPoint u = CDPoint(1, 0).GetRotate(angle);
    double ts = GetEllPointAngle(start, centre, a, b, angle);
    double sweep = Sweep(ts, GetEllPointAngle(end, centre, a, b, angle), false);
    double tx = std::atan2(-b * u.y, a * u.x), ty = std::atan2(b * u.x, a * u.y);
    for (double t : {tx, tx + M_PI, ty, ty + M_PI})
        if (After(ts, t) <= sweep)
            Grow(r, World(centre, angle, OwnPoint(a, b, t)));
    return r;
}

CDPoint GetFocusPoint(CDPoint centre, double a, double b, double angle) {
    if (a - b > GEOM_EPS)
        return World(centre, angle, CDPoint(std::sqrt(a * a - b * b), 0));
    return centre;
}

int IsRealInterPointOfCircleLine(CDPoint p, CDPoint centre, double r, CDPoint start, CDPoint end, int dir) {
    return OnArc(p, centre, r, r, 0, start, end, dir);
}

int IsRealInterPointOfEllipseLine(CDPoint p, CDPoint centre, double a, double b, double angle, CDPoint start,
                                  CDPoint end, int dir) {
    return OnArc(p, centre, a, b, angle, start, end, dir);
}
