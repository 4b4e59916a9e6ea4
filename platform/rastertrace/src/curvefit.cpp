// Curve fitting to a chain of figures.
//
// Points. The input is flattened into points (curves within a quarter of the tolerance), and long steps
// are cut so that no two neighbouring points lie farther apart than the tolerance. The input's first and
// last points are kept exactly; a closed input ends exactly on its first point.
//
// Corners. A point is a corner when the chain turns there by more than 45 degrees between its neighbouring
// steps and by more than 60 degrees between the chords to the points one reach (twice the tolerance) back
// and forth, so that wobbles smaller than the tolerance do not count. The points between two corners (or
// an end) form a run; each run is fitted on its own, so corners stay sharp. A closed input always breaks
// at its first point; when that is no corner both runs meeting there share the tangent across the seam.
//
// Fitting a run (the recursive least-squares scheme). A run that stays within the tolerance of its chord
// becomes a line. Otherwise its points get parameters by chord length, its end tangents are fixed (towards
// the first point one tolerance away inside the run, or the shared tangent), and the two handle lengths of
// the cubic Bezier that fits the points best in the least-squares sense are solved for. The cubic is
// accepted when every point lies within the tolerance of the curve point of its parameter and the curve
// point half-way between two neighbouring parameters lies within the tolerance of the step between the
// two points. When it is close, the parameters are improved by a few Newton steps and the cubic solved
// again; when that does not help, the run is split at its worst point, with one tangent there for both
// halves, and each half is fitted the same way. Every split shortens the runs, so the fit ends, at worst
// in lines from point to point.
//
// Invariant: neighbouring figures share their end points exactly, and since the checks are made at points
// no farther apart than the tolerance, the result stays within about the tolerance of the input.
#include "curvefit.h"

#include "figureparts.h"
#include "geomconst.h"
#include "realequal.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double FLATTEN_PART = 0.25;          // curve flattening step, in tolerances
constexpr double REACH_PART = 2.0;             // chord reach of the corner test, in tolerances
constexpr double CORNER_STEP_COS = 0.70710678; // 45 degrees between neighbouring steps
constexpr double CORNER_CHORD_COS = 0.5;       // 60 degrees between the reaching chords
constexpr double NEWTON_RANGE = 4.0;           // errors below this many tolerances are worth Newton steps
constexpr int NEWTON_ROUNDS = 4;
// The most points a chain is cut into; beyond it the points lie farther apart than the tolerance.
constexpr double MAX_POINTS = 200000;

double Dot(const CDPoint& a, const CDPoint& b) {
    return a.x * b.x + a.y * b.y;
}
double Len(const CDPoint& a) {
    return std::hypot(a.x, a.y);
}
CDPoint Unit(const CDPoint& a) {
    const double l = Len(a);
    return l < GEOM_EPS ? CDPoint(0, 0) : a * (1 / l);
}
double DistToSegment(const CDPoint& p, const CDPoint& a, const CDPoint& b) {
    const CDPoint d = b - a;
    const double l2 = Dot(d, d);
    if (l2 < GEOM_EPS * GEOM_EPS)
        return Len(p - a);
    const double t = std::clamp(Dot(p - a, d) / l2, 0.0, 1.0);
    return Len(p - (a + d * t));
}

struct Cubic {
    CDPoint c[4];
    CDPoint At(double u) const {
        const double v = 1 - u;
        return c[0] * (v * v * v) + c[1] * (3 * v * v * u) + c[2] * (3 * v * u * u) + c[3] * (u * u * u);
    }
    CDPoint D1(double u) const {
        const double v = 1 - u;
        return (c[1] - c[0]) * (3 * v * v) + (c[2] - c[1]) * (6 * v * u) + (c[3] - c[2]) * (3 * u * u);
    }
    CDPoint D2(double u) const {
        return (c[2] - c[1] * 2 + c[0]) * (6 * (1 - u)) + (c[3] - c[2] * 2 + c[1]) * (6 * u);
    }
};

class Fitter {
public:
    Fitter(const std::vector<CDPoint>& points, double tolerance, CFigureArray& out)
        : m_p(points), m_tol(tolerance), m_out(out) {}

    // Fits points a .. b; t1 leaves a into the run, t2 leaves b back into it.
    // Fits points a .. b; t1 leaves a into the run, t2 leaves b back into it. The runs still to fit wait
    // on a stack (right half below left half), so that a long run split point by point needs no deep
    // recursion.
    void Fit(int a, int b, CDPoint t1, CDPoint t2) {
        std::vector<Run> todo{{a, b, t1, t2}};
        while (!todo.empty()) {
            const Run run = todo.back();
            todo.pop_back();
            const int s = FitOrSplit(run);
            if (s < 0)
                continue;
            CDPoint centre = Unit(m_p[s - 1] - m_p[s + 1]);
            if (IsExactZero(Len(centre)))
                centre = Unit(m_p[s - 1] - m_p[s]);
            todo.push_back({s, run.b, -centre, run.t2});
            todo.push_back({run.a, s, run.t1, centre});
        }
    }

    // The direction from point i towards the first point one tolerance away, walking by step (+1 or -1)
    // no farther than point stop; the direction to stop when none is that far.
    CDPoint Tangent(int i, int step, int stop) const {
        int k = i + step;
        while (k != stop && Len(m_p[k] - m_p[i]) < m_tol)
            k += step;
        return Unit(m_p[k] - m_p[i]);
    }

private:
    struct Run {
        int a, b;
        CDPoint t1, t2;
    };

    // Adds the run's line or cubic and gives -1, or gives the point where the run must be split.
    int FitOrSplit(const Run& run) {
        const int a = run.a, b = run.b;
        if (b - a < 2 || Straight(a, b)) {
            AddLine(a, b);
            return -1;
        }
        if (Len(m_p[b] - m_p[a]) < GEOM_EPS) { // a loop: split where it is farthest from its ends
            int far = a + 1;
            for (int i = a + 1; i < b; ++i)
                if (Len(m_p[i] - m_p[a]) > Len(m_p[far] - m_p[a]))
                    far = i;
            return far;
        }
        std::vector<double> u = ChordParameters(a, b);
        Cubic cubic = Solve(a, b, u, run.t1, run.t2);
        int worst = (a + b) / 2;
        double error = Error(a, b, u, cubic, worst);
        for (int round = 0; error > m_tol && error < NEWTON_RANGE * m_tol && round < NEWTON_ROUNDS; ++round) {
            Reparameterise(a, b, u, cubic);
            cubic = Solve(a, b, u, run.t1, run.t2);
            error = Error(a, b, u, cubic, worst);
        }
        if (error <= m_tol) {
            AddCubic(cubic);
            return -1;
        }
        return worst;
    }
    bool Straight(int a, int b) const {
        for (int i = a + 1; i < b; ++i)
            if (DistToSegment(m_p[i], m_p[a], m_p[b]) > m_tol)
                return false;
        return true;
    }
    std::vector<double> ChordParameters(int a, int b) const {
        std::vector<double> u(b - a + 1, 0.0);
        for (int i = a + 1; i <= b; ++i)
            u[i - a] = u[i - a - 1] + Len(m_p[i] - m_p[i - 1]);
        const double total = u.back();
        for (double& x : u)
            x = total > 0 ? x / total : 0;
        u.back() = 1;
        return u;
    }
    // The handle lengths that fit best in the least-squares sense; a third of the chord each when the
    // solution is degenerate or would throw the handles far beyond the run.
    Cubic Solve(int a, int b, const std::vector<double>& u, CDPoint t1, CDPoint t2) const {
        const CDPoint p0 = m_p[a], p3 = m_p[b];
        double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
        for (int i = a; i <= b; ++i) {
            const double t = u[i - a], v = 1 - t;
            const double b0 = v * v * v, b1 = 3 * v * v * t, b2 = 3 * v * t * t, b3 = t * t * t;
            const CDPoint a0 = t1 * b1, a1 = t2 * b2;
            c00 += Dot(a0, a0);
            c01 += Dot(a0, a1);
            c11 += Dot(a1, a1);
            const CDPoint rest = m_p[i] - (p0 * (b0 + b1) + p3 * (b2 + b3));
            x0 += Dot(a0, rest);
            x1 += Dot(a1, rest);
        }
        const double det = c00 * c11 - c01 * c01;
        const double chord = Len(p3 - p0);
        double length = 0;
        for (int i = a + 1; i <= b; ++i)
            length += Len(m_p[i] - m_p[i - 1]);
        double al = 0, ar = 0;
        if (std::fabs(det) > 1e-12) {
            al = (x0 * c11 - x1 * c01) / det;
            ar = (c00 * x1 - c01 * x0) / det;
        }
        if (!(al > 1e-6 * chord) || !(ar > 1e-6 * chord) || al > length || ar > length)
            al = ar = chord / 3;
        return Cubic{{p0, p0 + t1 * al, p3 + t2 * ar, p3}};
    }
    double Error(int a, int b, const std::vector<double>& u, const Cubic& cubic, int& worst) const {
        double error = 0;
        worst = (a + b) / 2;
        for (int i = a; i <= b; ++i) {
            const double d = Len(cubic.At(u[i - a]) - m_p[i]);
            if (d > error)
                error = d, worst = i;
            if (i == b)
                break;
            const double h = DistToSegment(cubic.At((u[i - a] + u[i - a + 1]) / 2), m_p[i], m_p[i + 1]);
            if (h > error)
                error = h, worst = i;
        }
        worst = std::clamp(worst, a + 1, b - 1);
        return error;
    }
    void Reparameterise(int a, int b, std::vector<double>& u, const Cubic& cubic) const {
        for (int i = a + 1; i < b; ++i) {
            double& t = u[i - a];
            const CDPoint d = cubic.At(t) - m_p[i], d1 = cubic.D1(t), d2 = cubic.D2(t);
            const double den = Dot(d1, d1) + Dot(d, d2);
            if (std::fabs(den) > 1e-12)
                t = std::clamp(t - Dot(d, d1) / den, u[i - a - 1], 1.0);
        }
    }
    void AddLine(int a, int b) { m_out.Add(LineFigure(m_p[a], m_p[b])); }
    void AddCubic(const Cubic& cubic) {
        tagFIGURE f;
        f.type = FIG_BEZIER;
        for (int k = 0; k < 4; ++k)
            f.pt[k] = cubic.c[k];
        m_out.Add(f);
    }

    const std::vector<CDPoint>& m_p;
    double m_tol;
    CFigureArray& m_out;
};

int CopyChain(CFigureArray& out, CFigureArray& in) {
    for (int i = 0; i < in.GetSizes(); ++i)
        out.Add(in.GetAt(i));
    return in.GetSizes();
}

// The corner test at point i of the flattened points; a closed chain (last point its first) wraps.
bool IsCorner(const std::vector<CDPoint>& p, int i, bool closed, double reach) {
    const int m = (int)p.size() - 1; // distinct points of a closed chain
    auto at = [&](int k) { return p[((k % m) + m) % m]; };
    if (!closed && (i == 0 || i == m))
        return false;
    const CDPoint here = p[i];
    const CDPoint in = Unit(here - at(i - 1)), out = Unit(at(i + 1) - here);
    if (Dot(in, out) >= CORNER_STEP_COS)
        return false;
    auto reachPoint = [&](int step) {
        int k = i + step;
        for (int walked = 1; walked < m; ++walked, k += step) {
            if (!closed && (k <= 0 || k >= m))
                return p[std::clamp(k, 0, m)];
            if (Len(at(k) - here) >= reach)
                break;
        }
        return closed ? at(k) : p[std::clamp(k, 0, m)];
    };
    const CDPoint back = Unit(here - reachPoint(-1)), forth = Unit(reachPoint(1) - here);
    return Dot(back, forth) < CORNER_CHORD_COS;
}

} // namespace

int Get3DCurveFromLine(CWnd*, CFigureArray& out, CFigureArray& in, int closed, double tolerance) {
    const int n = in.GetSizes();
    if (n == 0)
        return 0;
    if (!(tolerance > 0) || !std::isfinite(tolerance))
        return CopyChain(out, in);
    const CDPoint first = in.GetAt(0).pt[0], last = closed ? first : CDPoint(in.GetAt(n - 1).pt[3]);
    CDPointArray flat;
    GetLinePointArray(flat, in, tolerance * FLATTEN_PART, 0);
    std::vector<CDPoint> v;
    for (INT_PTR i = 0; i < flat.GetSize(); ++i)
        v.push_back(flat[i]);
    if (v.size() < 2 || (v.size() == 2 && Len(v[1] - v[0]) < GEOM_EPS))
        return CopyChain(out, in);
    v.front() = first;
    if (closed && !(v.back() == first))
        v.push_back(first);
    v.back() = last;

    // Corners on the flattened points, then the steps cut to the tolerance.
    const bool isClosed = closed != 0;
    double length = 0;
    for (size_t i = 1; i < v.size(); ++i)
        length += Len(v[i] - v[i - 1]);
    const double spacing = std::max(tolerance, length / MAX_POINTS);
    std::vector<CDPoint> p;
    std::vector<int> breaks;
    for (int i = 0; i < (int)v.size(); ++i) {
        if (i > 0) {
            // At most MAX_POINTS (the spacing is at least the length over it); none for a spacing of 0.
            const int pieces = WholeWithin<int>(Len(v[i] - v[i - 1]) / spacing, WHOLE_CEIL, 0, INT_MAX, 0);
            for (int k = 1; k < pieces; ++k)
                p.push_back(v[i - 1] + (v[i] - v[i - 1]) * ((double)k / pieces));
        }
        const bool end = i == 0 || i == (int)v.size() - 1;
        if (end || (v.size() > 2 && IsCorner(v, i, isClosed, tolerance * REACH_PART)))
            breaks.push_back((int)p.size());
        p.push_back(v[i]);
    }
    const int lastIndex = (int)p.size() - 1;
    Fitter fitter(p, tolerance, out);
    // The shared tangent at the seam of a closed chain whose start is no corner.
    CDPoint seam(0, 0);
    const bool smoothSeam = isClosed && lastIndex > 2 && !IsCorner(v, 0, true, tolerance * REACH_PART);
    if (smoothSeam) {
        const CDPoint ahead = fitter.Tangent(0, 1, lastIndex), behind = fitter.Tangent(lastIndex, -1, 0);
        seam = Unit(ahead - behind);
    }
    const int before = out.GetSizes();
    for (size_t r = 0; r + 1 < breaks.size(); ++r) {
        const int a = breaks[r], b = breaks[r + 1];
        CDPoint t1 = fitter.Tangent(a, 1, b), t2 = fitter.Tangent(b, -1, a);
        if (smoothSeam && a == 0)
            t1 = seam;
        if (smoothSeam && b == lastIndex)
            t2 = -seam;
        fitter.Fit(a, b, t1, t2);
    }
    return out.GetSizes() - before;
}
