// Intersections that involve splines or two elliptic arcs.
//
// Segment with spline: the spline's points are put into the segment's line equation A x + B y = C, a cubic
// in t whose roots in 0 .. 1 are the common points. Ellipse with spline: the spline is taken into the
// ellipse's own frame and put into x^2 / a^2 + y^2 / b^2 = 1, a polynomial of degree 6. Both go to the
// geometry library's solvers (see splinecore.h for the scaling).
//
// Spline with spline: both curves are halved, the longer first, as long as the bounding boxes of their
// control points overlap, until both parts are flat within FLAT_TOL; the chords of two flat parts are then
// intersected and the point polished by Newton steps on P(t) - Q(u) = 0. A budget of part pairs bounds the
// work where the curves overlap along a stretch. Repeats from neighbouring parts are merged.
//
// Touching: where the two tangents are parallel within TOUCH_SIN (the sine of their angle) the point is a
// touching point; two roots closer than GEOM_EPS are one touching point.
#include "splineintersect.h"

#include "bezier.h"
#include "ellipsectrl.h"
#include "rectclip.h"
#include "splinecore.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace curvework;

namespace {

constexpr double TOUCH_SIN = 1e-4;
// Flatness at which two spline parts are intersected as chords, and the gap that polished points may keep.
constexpr double FLAT_TOL = 1e-6;
constexpr double MEET_TOL = 1e-7;
// Most pairs of parts examined for two splines.
constexpr int PAIR_BUDGET = 20000;

bool Parallel(CDPoint u, CDPoint v) {
    double lu = Len(u), lv = Len(v);
    if (lu < 1e-12 || lv < 1e-12)
        return false;
    return std::fabs(Cross(u, v)) / (lu * lv) < TOUCH_SIN;
}

struct Found {
    double t; // on the spline, or on the first spline
    double u; // on the second spline (spline with spline only)
    CDPoint pt;
    int flag;
    bool ends = false; // two curve ends that meet
};

// Sorts by t and merges points closer than GEOM_EPS, the merged point touching.
void Emit(std::vector<Found>& found, CIntersectPointArray& out) {
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.t < b.t; });
    std::vector<Found> kept;
    for (const Found& f : found) {
        bool merged = false;
        for (Found& k : kept)
            if (Len(k.pt - f.pt) < GEOM_EPS) {
                // The same root found twice is one point; two roots at one point are a touching point.
                if (std::fabs(k.t - f.t) > PARAM_EPS)
                    k.flag |= INTERSECT_TOUCH;
                k.flag |= f.flag & (INTERSECT_ON_FIRST | INTERSECT_ON_SECOND);
                merged = true;
                break;
            }
        if (!merged)
            kept.push_back(f);
    }
    for (const Found& k : kept) {
        tagINTERSECTPOINT r;
        r.point = k.pt;
        r.flag = k.flag;
        r.piece = 0;
        r.param = k.t;
        out.Add(r);
    }
}

// Spline coefficients in the frame of the ellipse, scaled by its semi-axes: points of the ellipse have
// x^2 + y^2 = 1.
void EllipseFramePoly(CDPoint centre, double a, double b, double angle, const CDPoint* spline, double* poly) {
    CDPoint q[4];
    for (int i = 0; i < 4; i++) {
        q[i] = (spline[i] - centre).GetRotate(-angle);
        q[i].x /= a, q[i].y /= b;
    }
    double cx[4], cy[4];
    CubicCoefs(q[0].x, q[1].x, q[2].x, q[3].x, cx);
    CubicCoefs(q[0].y, q[1].y, q[2].y, q[3].y, cy);
    for (int i = 0; i < 7; i++)
        poly[i] = 0;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            poly[i + j] += cx[i] * cx[j] + cy[i] * cy[j];
    poly[6] -= 1;
}

int EllipseSpline(CIntersectPointArray& out, CDPoint centre, double a, double b, double angle,
                  const CDPoint* start, const CDPoint* end, const CDPoint* spline) {
    out.RemoveAll();
    if (a < GEOM_EPS || b < GEOM_EPS)
        return 0;
    double poly[7], roots[6];
    EllipseFramePoly(centre, a, b, angle, spline, poly);
    int n = SexticRoots(poly, 0, 1, roots);
    std::vector<Found> found;
    for (int i = 0; i < n; i++) {
        Found f{roots[i], 0, Eval(spline, roots[i]), INTERSECT_ON_SECOND};
        if (!start || IsRealInterPointOfEllipseLine(f.pt, centre, a, b, angle, *start, *end, 1))
            f.flag |= INTERSECT_ON_FIRST;
        if (Parallel(GetEllipseRate(f.pt, centre, a, b, angle), Deriv(spline, f.t)))
            f.flag |= INTERSECT_TOUCH;
        found.push_back(f);
    }
    Emit(found, out);
    return int(out.GetSize());
}

struct Part {
    CDPoint p[4];
    double t0, t1;
};

// Distance from p to the segment a b (to a when the segment has no length).
double SegmentDist(CDPoint p, CDPoint a, CDPoint b) {
    CDPoint d = b - a;
    double l2 = Dot(d, d), t = l2 > 0 ? std::clamp(Dot(p - a, d) / l2, 0.0, 1.0) : 0;
    return Len(p - (a + d * t));
}

bool Flat(const Part& s) {
    return SegmentDist(s.p[1], s.p[0], s.p[3]) <= FLAT_TOL && SegmentDist(s.p[2], s.p[0], s.p[3]) <= FLAT_TOL;
}

void Box(const Part& s, double* box) {
    box[0] = box[1] = s.p[0].x, box[2] = box[3] = s.p[0].y;
    for (int i = 1; i < 4; i++) {
        box[0] = std::min(box[0], s.p[i].x), box[1] = std::max(box[1], s.p[i].x);
        box[2] = std::min(box[2], s.p[i].y), box[3] = std::max(box[3], s.p[i].y);
    }
}

void Halve(const Part& s, Part& l, Part& r) {
    double m = (s.t0 + s.t1) / 2;
    SubCurve(s.p, 0, 0.5, l.p);
    SubCurve(s.p, 0.5, 1, r.p);
    l.t0 = s.t0, l.t1 = m, r.t0 = m, r.t1 = s.t1;
}

struct SplinePair {
    const CDPoint* P;
    const CDPoint* Q;
    std::vector<Found> found;
    int budget = PAIR_BUDGET;

    // Newton steps from (t, u); the nearest pair of points met is kept. A gap within MEET_TOL is a common
    // point; at a touching point the steps converge slowly, so there a gap within GEOM_EPS also counts.
    void Polish(double t, double u) {
        double bt = t, bu = u, best = Len(Eval(P, t) - Eval(Q, u));
        for (int k = 0; k < 16 && best > 1e-13; k++) {
            CDPoint d = Eval(P, t) - Eval(Q, u);
            CDPoint dp = Deriv(P, t), dq = Deriv(Q, u);
            double det = -Cross(dp, dq);
            if (std::fabs(det) < 1e-300)
                break;
            // dp dt - dq du = -d
            double dt = Cross(d, dq) / det;
            double du = Cross(dp, d) / -det;
            t = std::clamp(t + dt, 0.0, 1.0), u = std::clamp(u + du, 0.0, 1.0);
            double gap = Len(Eval(P, t) - Eval(Q, u));
            if (gap < best)
                best = gap, bt = t, bu = u;
        }
        bool touch = Parallel(Deriv(P, bt), Deriv(Q, bu));
        if (best > MEET_TOL && !(touch && best < GEOM_EPS))
            return;
        for (const Found& e : found)
            if (e.ends && Len(e.pt - Eval(P, bt)) < GEOM_EPS)
                return; // the exact meeting of two ends stands for it
        int flag = INTERSECT_ON_FIRST | INTERSECT_ON_SECOND;
        if (touch)
            flag |= INTERSECT_TOUCH;
        found.push_back(Found{bt, bu, Eval(P, bt), flag, false});
    }

    void Chords(const Part& a, const Part& b) {
        CDPoint r = a.p[3] - a.p[0], s = b.p[3] - b.p[0], w = b.p[0] - a.p[0];
        double den = Cross(r, s);
        auto at = [&](double x, double y) { Polish(a.t0 + (a.t1 - a.t0) * x, b.t0 + (b.t1 - b.t0) * y); };
        if (std::fabs(den) > 1e-9 * (Len(r) * Len(s))) {
            double x = Cross(w, s) / den, y = Cross(w, r) / den;
            if (x < -0.5 || x > 1.5 || y < -0.5 || y > 1.5)
                return;
            at(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
            return;
        }
        // Parallel chords: the parts touch, meet end to end, or overlap.
        for (double x : {0.0, 0.5, 1.0})
            for (double y : {0.0, 0.5, 1.0})
                at(x, y);
    }

    void Recurse(const Part& a, const Part& b) {
        if (--budget < 0)
            return;
        double ba[4], bb[4];
        Box(a, ba);
        Box(b, bb);
        if (ba[0] > bb[1] + MEET_TOL || bb[0] > ba[1] + MEET_TOL || ba[2] > bb[3] + MEET_TOL ||
            bb[2] > ba[3] + MEET_TOL)
            return;
        bool fa = Flat(a), fb = Flat(b);
        bool tiny = a.t1 - a.t0 < 1e-12 && b.t1 - b.t0 < 1e-12;
        if ((fa && fb) || tiny) {
            Chords(a, b);
            return;
        }
        double sa = (ba[1] - ba[0]) + (ba[3] - ba[2]), sb = (bb[1] - bb[0]) + (bb[3] - bb[2]);
        Part l, r;
        if (!fa && (fb || sa >= sb)) {
            Halve(a, l, r);
            Recurse(l, b);
            Recurse(r, b);
        } else {
            Halve(b, l, r);
            Recurse(a, l);
            Recurse(a, r);
        }
    }
};

} // namespace

int GetPointsofLineSplineIntersect(CIntersectPointArray& out, const CDPoint& p1, const CDPoint& p2,
                                   const CDPoint* spline) {
    out.RemoveAll();
    if (p1 == p2)
        return 0;
    double A, B, C;
    GetLineEquation(p1, p2, A, B, C);
    double cx[4], cy[4], f[4];
    CubicCoefs(spline[0].x, spline[1].x, spline[2].x, spline[3].x, cx);
    CubicCoefs(spline[0].y, spline[1].y, spline[2].y, spline[3].y, cy);
    for (int i = 0; i < 4; i++)
        f[i] = A * cx[i] + B * cy[i];
    f[3] -= C;
    std::vector<double> ts;
    if (std::max({std::fabs(f[0]), std::fabs(f[1]), std::fabs(f[2]), std::fabs(f[3])}) < GEOM_EPS) {
        // The spline lies on the line: its ends, and the segment's ends that lie on it, are reported.
        ts = {0, 1};
        for (const CDPoint* e : {&p1, &p2}) {
            CDPoint nearest;
            if (GetDistPtToSpline(*e, spline, nearest) < GEOM_EPS)
                ts.push_back(GetSplinePara(spline, *e));
        }
    } else {
        double roots[3];
        int n = CubicRoots(f, 0, 1, roots);
        ts.assign(roots, roots + n);
    }
    std::vector<Found> found;
    CDPoint dir = p2 - p1;
    for (double t : ts) {
        Found r{t, 0, Eval(spline, t), INTERSECT_ON_SECOND};
        if (IsPtOnLine(r.pt, p1, p2))
            r.flag |= INTERSECT_ON_FIRST;
        if (Parallel(dir, Deriv(spline, t)))
            r.flag |= INTERSECT_TOUCH;
        found.push_back(r);
    }
    Emit(found, out);
    return int(out.GetSize());
}

int GetPointsofEllipseSplineIntersect(CIntersectPointArray& out, CDPoint centre, double a, double b,
                                      double angle, const CDPoint* spline) {
    return EllipseSpline(out, centre, a, b, angle, nullptr, nullptr, spline);
}

int GetPointsofEArcSplineIntersect(CIntersectPointArray& out, CDPoint centre, double a, double b,
                                   double angle, CDPoint start, CDPoint end, const CDPoint* spline) {
    return EllipseSpline(out, centre, a, b, angle, &start, &end, spline);
}

int GetPointsofSplineSplineIntersect(CIntersectPointArray& out, const CDPoint* spline1,
                                     const CDPoint* spline2) {
    out.RemoveAll();
    SplinePair pair;
    pair.P = spline1, pair.Q = spline2;
    Part a, b;
    for (int i = 0; i < 4; i++)
        a.p[i] = spline1[i], b.p[i] = spline2[i];
    a.t0 = b.t0 = 0, a.t1 = b.t1 = 1;
    for (double t : {0.0, 1.0})
        for (double u : {0.0, 1.0}) {
            CDPoint pt = Eval(spline1, t);
            if (Len(pt - Eval(spline2, u)) > MEET_TOL)
                continue;
            int flag = INTERSECT_ON_FIRST | INTERSECT_ON_SECOND;
            if (Parallel(Deriv(spline1, t), Deriv(spline2, u)))
                flag |= INTERSECT_TOUCH;
            pair.found.push_back(Found{t, u, pt, flag, true});
        }
    pair.Recurse(a, b);
    Emit(pair.found, out);
    return int(out.GetSize());
}

int GetPointsofEArcEArcIntersect(CIntersectPointArray& out, CDPoint c1, double a1, double b1, double angle1,
                                 CDPoint start1, CDPoint end1, CDPoint c2, double a2, double b2,
                                 double angle2, CDPoint start2, CDPoint end2) {
    out.RemoveAll();
    int n = GetPointsofEllipseEllipseIntersect(out, c1, a1, b1, angle1, c2, a2, b2, angle2);
    if (n == 4 && out.GetSize() == 0) {
        // One circle twice: the arcs' ends stand for their overlaps.
        for (CDPoint p : {start1, end1, start2, end2}) {
            tagINTERSECTPOINT r;
            r.point = p;
            r.flag = 0;
            r.piece = 0;
            r.param = 0;
            out.Add(r);
        }
    }
    std::vector<Found> found;
    for (INT_PTR i = 0; i < out.GetSize(); i++) {
        CDPoint p = out[i].point;
        int flag = out[i].flag & INTERSECT_TOUCH;
        if (IsRealInterPointOfEllipseLine(p, c1, a1, b1, angle1, start1, end1, 1))
            flag |= INTERSECT_ON_FIRST;
        if (IsRealInterPointOfEllipseLine(p, c2, a2, b2, angle2, start2, end2, 1))
            flag |= INTERSECT_ON_SECOND;
        double t = GetEllPointAngle(p, c1, a1, b1, angle1);
        found.push_back(Found{t < 0 ? t + 2 * M_PI : t, 0, p, flag});
    }
    out.RemoveAll();
    Emit(found, out);
    return int(out.GetSize());
}
