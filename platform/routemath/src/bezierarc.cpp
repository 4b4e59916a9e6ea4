// Bezier curves and runs of short lines as circular arcs.
//
// Bezier curves: biarc fitting with subdivision.
// 1. A curve whose two handles lie within the tolerance of the chord from its start to its end is that
//    chord: the curve lies in the convex hull of its control points, which then lies within the tolerance
//    of the chord, and the chord within the tolerance of the curve.
// 2. Otherwise the curve's end points and end tangents define a biarc: two arcs meeting tangentially at
//    a junction J, the first leaving the start along the start tangent, the second reaching the end along
//    the end tangent. The junction is the one of the "equal distances" rule: with unit tangents T0, T1 and
//    v = P3 - P0, d solves 2 (1 - T0.T1) d^2 + 2 (v.(T0 + T1)) d - v.v = 0 (its positive root), and J is
//    the middle of P0 + d T0 and P3 - d T1. An arc whose radius is beyond ARC_MAX_RADIUS is a line.
// 3. The biarc is kept when it is within the tolerance of the curve, measured both ways by sampling:
//    BIARC_SAMPLES + 1 curve points against the biarc, and the middle of each arc against the curve (the
//    exact nearest point). Each arc must also sweep at most a half turn, so that start and end never
//    coincide.
// 4. Otherwise the curve is halved at t = 1/2 and each half is fitted the same way; a part still too far
//    off at BIARC_MAX_DEPTH (a cusp) becomes the flattening of the spline library within the tolerance.
//
// A Bezier with a control point that is not a finite number is copied as it is.
//
// Runs of lines: connected lines of flag 0 (lines with another flag carry information of their own and
// are kept) are combined into arcs by the recognition of arcfit.cpp, with the caller's tolerance, the
// chords within the tolerance of the arc, and at most a half turn per arc. The arc passes exactly
// through the run's first and last point.
#include "routemath.h"

#include "arcfit.h"
#include "bezier.h"

#include <cmath>
#include <vector>

using namespace routemath;

namespace {

// Radius beyond which a fitted arc is drawn as a line (mm).
constexpr double ARC_MAX_RADIUS = 1.0e6;
// Curve samples of the biarc test, and the deepest halving of one curve.
constexpr int BIARC_SAMPLES = 24;
constexpr int BIARC_MAX_DEPTH = 16;

tagFIGURE MakeLine(const CDPoint& a, const CDPoint& b) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = a;
    f.pt[1] = a;
    f.pt[2] = b;
    f.pt[3] = b;
    f.flag = 0;
    return f;
}

tagFIGURE MakeArc(const CDPoint& start, const CDPoint& centre, const CDPoint& end, bool ccw) {
    tagFIGURE f;
    f.type = FIG_EARC;
    f.pt[0] = start;
    f.pt[1] = centre;
    f.pt[2] = centre;
    f.pt[3] = end;
    f.flag = ccw ? 1 : 0;
    return f;
}

double Dot(const CDPoint& a, const CDPoint& b) {
    return a.x * b.x + a.y * b.y;
}
double Norm(const CDPoint& a) {
    return std::sqrt(Dot(a, a));
}

// A circular arc from start to end, or a straight part when isLine.
struct FitArc {
    CDPoint start, end, centre;
    double radius = 0;
    bool ccw = true;
    bool isLine = true;

    double Sweep() const {
        if (isLine)
            return 0;
        const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
        const double a1 = std::atan2(end.y - centre.y, end.x - centre.x);
        return Wrap(ccw ? a1 - a0 : a0 - a1);
    }
    // Angle from the start to p in the arc's direction, in 0 .. 2 pi.
    double AngleTo(const CDPoint& p) const {
        const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
        const double a = std::atan2(p.y - centre.y, p.x - centre.x);
        return Wrap(ccw ? a - a0 : a0 - a);
    }
    static double Wrap(double a) {
        const double full = 2.0 * M_PI;
        a = std::fmod(a, full);
        return a < 0 ? a + full : a;
    }
    double Distance(const CDPoint& p) const {
        if (isLine) {
            const CDPoint d = end - start;
            const double dd = Dot(d, d);
            double t = dd > 0 ? Dot(p - start, d) / dd : 0;
            t = std::min(1.0, std::max(0.0, t));
            return Norm(p - (start + d * t));
        }
        if (AngleTo(p) <= Sweep())
            return std::fabs(Norm(p - centre) - radius);
        return std::min(Norm(p - start), Norm(p - end));
    }
    CDPoint Middle() const {
        if (isLine)
            return (start + end) * 0.5;
        const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
        const double a = a0 + (ccw ? 0.5 : -0.5) * Sweep();
        return CDPoint(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    tagFIGURE Figure() const { return isLine ? MakeLine(start, end) : MakeArc(start, centre, end, ccw); }
};

// The arc that leaves a along the unit tangent t and reaches b.
FitArc ArcFromTangent(const CDPoint& a, const CDPoint& t, const CDPoint& b) {
    FitArc part;
    part.start = a;
    part.end = b;
    const CDPoint w = b - a;
    const CDPoint n(-t.y, t.x);
    const double wn = Dot(w, n);
    const double ww = Dot(w, w);
    if (std::fabs(wn) * ARC_MAX_RADIUS * 2.0 <= ww)
        return part;
    const double s = ww / (2.0 * wn);
    part.centre = a + n * s;
    part.radius = std::fabs(s);
    part.ccw = s > 0;
    part.isLine = false;
    return part;
}

// The unit tangent at the start of the curve (from the first control point that differs), or false.
bool StartTangent(const CDPoint* c, CDPoint& t) {
    for (int k = 1; k < 4; ++k) {
        const CDPoint d = c[k] - c[0];
        const double len = Norm(d);
        if (len > GEOM_EPS) {
            t = d * (1.0 / len);
            return true;
        }
    }
    return false;
}

bool EndTangent(const CDPoint* c, CDPoint& t) {
    for (int k = 2; k >= 0; --k) {
        const CDPoint d = c[3] - c[k];
        const double len = Norm(d);
        if (len > GEOM_EPS) {
            t = d * (1.0 / len);
            return true;
        }
    }
    return false;
}

double DistanceToSegment(const CDPoint& p, const CDPoint& a, const CDPoint& b) {
    FitArc line;
    line.start = a;
    line.end = b;
    return line.Distance(p);
}

// The biarc of the curve, when it exists and stays within the tolerance.
bool FitBiarc(const CDPoint* c, double tol, FitArc& first, FitArc& second) {
    CDPoint t0, t1;
    if (!StartTangent(c, t0) || !EndTangent(c, t1))
        return false;
    const CDPoint v = c[3] - c[0];
    const double vv = Dot(v, v);
    if (vv <= GEOM_EPS * GEOM_EPS)
        return false;
    const double vt = Dot(v, t0 + t1);
    const double denom = 2.0 * (1.0 - Dot(t0, t1));
    double d;
    if (denom < 1e-12) {
        const double vt1 = Dot(v, t1);
        if (vt1 <= GEOM_EPS)
            return false;
        d = vv / (4.0 * vt1);
    } else {
        d = (-vt + std::sqrt(vt * vt + denom * vv)) / denom;
    }
    if (!(d > GEOM_EPS) || !std::isfinite(d))
        return false;
    const CDPoint junction = ((c[0] + t0 * d) + (c[3] - t1 * d)) * 0.5;
    first = ArcFromTangent(c[0], t0, junction);
    FitArc back = ArcFromTangent(c[3], -t1, junction);
    second = back;
    second.start = junction;
    second.end = c[3];
    second.ccw = !back.ccw;
    if (first.Sweep() > M_PI || second.Sweep() > M_PI)
        return false;

    CDPoint converted[4];
    GetSplineCtrlPoints(converted, c);
    for (int k = 0; k <= BIARC_SAMPLES; ++k) {
        const CDPoint p = GetSplinePoint(converted, static_cast<double>(k) / BIARC_SAMPLES);
        if (std::min(first.Distance(p), second.Distance(p)) > tol)
            return false;
    }
    return GetDistPtToSpline(first.Middle(), c) <= tol && GetDistPtToSpline(second.Middle(), c) <= tol;
}

void AddFitArc(CFigureArray& out, const FitArc& part) {
    if (Norm(part.end - part.start) > GEOM_EPS)
        out.Add(part.Figure());
}

void AddBezier(CFigureArray& out, const CDPoint* c, double tol, int depth) {
    if (DistanceToSegment(c[1], c[0], c[3]) <= tol && DistanceToSegment(c[2], c[0], c[3]) <= tol) {
        if (Norm(c[3] - c[0]) > GEOM_EPS)
            out.Add(MakeLine(c[0], c[3]));
        return;
    }
    FitArc first, second;
    if (FitBiarc(c, tol, first, second)) {
        AddFitArc(out, first);
        AddFitArc(out, second);
        return;
    }
    if (depth >= BIARC_MAX_DEPTH) {
        CDPointArray pts;
        GetSplinePoint(c, pts, tol);
        for (INT_PTR k = 1; k < pts.GetSize(); ++k)
            if (Norm(pts[k] - pts[k - 1]) > GEOM_EPS)
                out.Add(MakeLine(pts[k - 1], pts[k]));
        return;
    }
    CDPoint half[4];
    GetFirstPartSpline(c, 0.5, half);
    AddBezier(out, half, tol, depth + 1);
    GetSecondPartSpline(c, 0.5, half);
    AddBezier(out, half, tol, depth + 1);
}

// Lines first .. last of src (connected, flag 0) into out, runs on one circle combined into arcs.
void AddLines(CFigureArray& out, const std::vector<tagFIGURE>& src, size_t first, size_t last, double tol) {
    std::vector<Vec3> pts;
    pts.reserve(last - first + 2);
    CDPoint p0 = src[first].pt[0];
    pts.push_back(Vec3{p0.x, p0.y, 0});
    for (size_t k = first; k <= last; ++k) {
        const CDPoint p = src[k].pt[3];
        pts.push_back(Vec3{p.x, p.y, 0});
    }
    ArcFitOptions options;
    options.tolerance = tol;
    options.maxSweep = M_PI;
    options.chordsWithin = true;
    options.exactEnds = true;
    const std::vector<ArcRun> runs = FindArcRuns(pts, {}, options);
    size_t next = 0; // next point index not yet covered
    for (const ArcRun& run : runs) {
        for (size_t k = next; k < static_cast<size_t>(run.first); ++k)
            out.Add(src[first + k]);
        const CDPoint start(pts[run.first].x, pts[run.first].y);
        const CDPoint end(pts[run.last].x, pts[run.last].y);
        out.Add(MakeArc(start, CDPoint(run.centre.x, run.centre.y), end, run.normal.z > 0));
        next = run.last;
    }
    for (size_t k = next; k + first <= last; ++k)
        out.Add(src[first + k]);
}

bool IsPlainLine(const tagFIGURE& f) {
    return f.type == FIG_LINE && f.flag == 0;
}

bool HasFinitePoints(const tagFIGURE& f) {
    for (int k = 0; k < 4; ++k) {
        const CDPoint p = f.pt[k];
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return true;
}

} // namespace

void ChangeBezierToArc(CFigureArray& out, CFigureArray& in, double tolerance) {
    const double tol = tolerance >= ARC_MIN_TOLERANCE ? tolerance : ARC_MIN_TOLERANCE;
    std::vector<tagFIGURE> src(static_cast<size_t>(std::max(0, in.GetSizes())));
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = in.GetAt(static_cast<int>(i));
    out.RemoveAll();
    size_t i = 0;
    while (i < src.size()) {
        const tagFIGURE& f = src[i];
        if (f.type == FIG_BEZIER && HasFinitePoints(f)) {
            CDPoint c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = f.pt[k];
            AddBezier(out, c, tol, 0);
            ++i;
        } else if (IsPlainLine(f)) {
            size_t last = i;
            while (last + 1 < src.size() && IsPlainLine(src[last + 1]) &&
                   CDPoint(src[last + 1].pt[0]) == CDPoint(src[last].pt[3]))
                ++last;
            AddLines(out, src, i, last, tol);
            i = last + 1;
        } else {
            out.Add(f);
            ++i;
        }
    }
}
