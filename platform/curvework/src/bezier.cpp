// Measures, parts and flattening of one cubic Bezier curve.
//
// Lengths integrate the speed |B'(t)| by five-point Gauss-Legendre rules on halves, quarters, ... until a
// piece and its two halves agree; the speed is a polynomial's square root, smooth except at cusps, where the
// halving goes deeper. A length inverts to a parameter by Newton steps kept inside a shrinking bracket.
//
// Flattening subdivides at t = 1/2 until the two handles of a part lie within the step of the chord from
// its start to its end: the part lies in the convex hull of its control points, and no hull point is
// farther from that chord than the farthest handle, so the chord is then a valid polyline piece. The
// distance of a handle is the one GetDistPtToDefineLine measures (to the chord as a segment, or to the
// start when the chord is shorter than the square root of GEOM_EPS). It is compared squared, without a
// square root: the cross product with the chord against step x chord length, or the squared distance to an
// end against step squared. Both that measure and GetDistPtToDefineLine's own carry rounding errors below
// a bound that grows with the coordinates' size and falls with the chord's length; only a comparison that
// falls within that bound of the step is made by GetDistPtToDefineLine itself, so every decision is the
// one it gives. A part is halved by de Casteljau's construction, whose midpoints are exactly the points of
// the polar form at 0, 1/2 and 1; the parts wait on a stack of their own, not in nested calls. A curve whose
// coordinates are not all finite numbers, or a step or size beyond the ranges where the bound holds, or a
// coordinate so close to 0 that a midpoint could round differently, is flattened by the polar form and
// GetDistPtToDefineLine alone.
//
// The nearest point solves (B(t) - p) . B'(t) = 0, a quintic, and compares its roots in 0 .. 1 with the
// two ends; a sampled minimum refined by a golden-section search guards against a root the solver missed
// (roots cluster where the point lies beside a cusp).
#include "bezier.h"

#include "pointdist.h"
#include "realequal.h"
#include "splinecore.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

using namespace curvework;

namespace {

// Relative accuracy of lengths, and the deepest halving of one curve.
constexpr double LENGTH_REL_TOL = 1e-11;
constexpr int LENGTH_MAX_DEPTH = 24;
// Deepest subdivision of flattening: at most 2^18 chords per curve.
constexpr int FLATTEN_MAX_DEPTH = 18;
// Samples of the safety net of the nearest point.
constexpr int NEAREST_SAMPLES = 16;

const double kGaussX[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                           0.9061798459386640};
const double kGaussW[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                           0.2369268850561891};

double Gauss(const CDPoint* p, double a, double b) {
    double h = (b - a) / 2, m = (a + b) / 2, s = 0;
    for (int i = 0; i < 5; i++)
        s += kGaussW[i] * Len(Deriv(p, m + h * kGaussX[i]));
    return s * h;
}

double AdaptiveLength(const CDPoint* p, double a, double b, double whole, double tol, int depth) {
    double m = (a + b) / 2;
    double left = Gauss(p, a, m), right = Gauss(p, m, b);
    if (depth >= LENGTH_MAX_DEPTH || std::fabs(left + right - whole) <= tol)
        return left + right;
    return AdaptiveLength(p, a, m, left, tol / 2, depth + 1) +
           AdaptiveLength(p, m, b, right, tol / 2, depth + 1);
}

double PolygonLength(const CDPoint* p) {
    return Len(p[1] - p[0]) + Len(p[2] - p[1]) + Len(p[3] - p[2]);
}

double LengthTo(const CDPoint* p, double t) {
    if (t <= 0)
        return 0;
    double tol = LENGTH_REL_TOL * (PolygonLength(p) + 1e-12);
    return AdaptiveLength(p, 0, t, Gauss(p, 0, t), tol, 0);
}

// The points of a flattening, written straight into the output array: first over the elements it already
// holds, then into room it grows in small steps (by doubling once it is large), so that little beyond the
// points is zero-filled; Finish cuts the array to the points written.
class PointSink {
public:
    explicit PointSink(CDPointArray& out) : m_out(out), m_data(out.GetData()), m_room(out.GetSize()) {}
    void Add(const CDPoint& p) {
        if (m_count == m_room)
            Grow();
        m_data[m_count++] = p;
    }
    void SetLast(const CDPoint& p) { m_data[m_count - 1] = p; }
    int Finish() {
        m_out.SetSize(m_count);
        return (int)m_count;
    }

private:
    [[gnu::noinline]] void Grow() {
        m_room = m_room < GROW_DOUBLING ? m_room + GROW_STEP : 2 * m_room;
        m_out.SetSize(m_room);
        m_data = m_out.GetData();
    }

    static constexpr INT_PTR GROW_STEP = 16, GROW_DOUBLING = 1024;
    CDPointArray& m_out;
    CDPoint* m_data;
    INT_PTR m_room;
    INT_PTR m_count = 0;
};

// The flattening of curves outside the ranges of the fast test: every distance from GetDistPtToDefineLine,
// every half from the polar form.
void FlattenPlain(const CDPoint* p, double step, int depth, PointSink& out) {
    CDPoint foot;
    double d1 = GetDistPtToDefineLine(p[1], p[0], p[3], foot);
    double d2 = GetDistPtToDefineLine(p[2], p[0], p[3], foot);
    if ((d1 <= step && d2 <= step) || depth >= FLATTEN_MAX_DEPTH) {
        out.Add(p[3]);
        return;
    }
    CDPoint left[4], right[4];
    SubCurve(p, 0, 0.5, left);
    SubCurve(p, 0.5, 1, right);
    right[0] = left[3];
    FlattenPlain(left, step, depth + 1, out);
    FlattenPlain(right, step, depth + 1, out);
}

// Relative size of the rounding bound of the flatness measures (in units of DBL_EPSILON), and the ranges of
// step and coordinates within which it holds.
constexpr double FLAT_GUARD = 64;
constexpr double FLAT_RANGE_LO = 1e-100, FLAT_RANGE_HI = 1e100;
// Every number of magnitude at least FLAT_GRID_MIN is a multiple of FLAT_GRID (its last bit is worth at
// least that), and so is 0; FLAT_GRID halved three times per depth stays above 2^-1073.
constexpr double FLAT_GRID = 0x1p-1000, FLAT_GRID_MIN = 0x1p-948;
static_assert(FLAT_GRID_MIN / FLAT_GRID == 0x1p52 &&
              FLAT_GRID / 0x1p-1073 >= double(1ull << (3 * FLATTEN_MAX_DEPTH)));
// The chord length below which GetDistPtToDefineLine measures from the start: sqrt(GEOM_EPS) and more.
constexpr double SHORT_CHORD_MIN = 0.0031;
constexpr double PER_SHORT_CHORD = 1 / SHORT_CHORD_MIN * (1 + 1e-12);
// Share of step squared within which the start distance of a short chord is left to the square root.
constexpr double SHORT_CHORD_BAND = 1e-12;

// A point of a part being halved: plain coordinates, also by index.
struct PartPoint {
    double x, y;
    double operator[](int i) const { return i ? y : x; }
};

inline CDPoint ToPoint(PartPoint v) {
    return CDPoint(v.x, v.y);
}

// The flatness decision of one curve's parts, as GetDistPtToDefineLine (handle, start, end) <= step gives it.
class FlatTest {
public:
    // m: at least the largest coordinate (in magnitude) of the whole curve; every part lies within its hull.
    //
    // A handle at distance D from a chord of length L is compared by q = (cross product)^2 against
    // step^2 L^2. Both this q and GetDistPtToDefineLine's D are off by less than e1 + e2 / L in distance,
    // with e1 and e2 below; so q decides alone where it lies farther than (2 step + e1) e1 L^2 +
    // 2 (step + e1) e2 L + e2^2 from step^2 L^2. As L >= sqrt(GEOM_EPS) there, L <= L^2 / sqrt(GEOM_EPS),
    // and the band is at most bandLen L^2 + bandConst; twice that, and the rounding of q and of the
    // comparison itself, is the band.
    //
    // q decides against bounds of its own, a whole band farther out: (step^2 + 2 bandLen) L^2 + 2 bandConst
    // above, (step^2 - 2 bandLen) L^2 - 2 bandConst below, the constant taken into the factor of L^2 as
    // 2 bandConst / GEOM_EPS (L^2 >= GEOM_EPS there), so each bound is one product. Their rounding, and that
    // of step^2 L^2, is a few DBL_EPSILON of step^2 L^2, far less than the extra band (bandLen alone holds
    // 8 DBL_EPSILON step^2), so a q beyond them lies beyond the band. A bound that overflows decides
    // nothing above; below, it leaves only a q that is itself finite, and so below step^2 L^2. Wherever the
    // lower bound is of use (bandLen below step^2 / 2), the constant's share is below an eighth of bandLen.
    //
    // Between those bounds the band is taken again with the chord's own length L = sqrt(L^2) (Near), not
    // its bound L^2 / sqrt(GEOM_EPS); what falls within that narrower band goes to Exact.
    FlatTest(double step, double m) : m_step(step), m_step2(step * step) {
        const double e1 = FLAT_GUARD * DBL_EPSILON * (m + step), e2 = FLAT_GUARD * DBL_EPSILON * m * m;
        m_e1 = e1, m_e2 = e2;
        const double bandLen =
            2 * ((2 * step + e1) * e1 + 2 * (step + e1) * e2 * PER_SHORT_CHORD) + 8 * DBL_EPSILON * m_step2;
        const double bandConst = 2 * e2 * e2;
        m_aboveLen = m_step2 + 2 * bandLen + 2 * bandConst / GEOM_EPS;
        m_belowLen = m_step2 - 2 * bandLen - 2 * bandConst / GEOM_EPS;
        // At the ends the chord is at least SHORT_CHORD_MIN long, which bounds e2 / L.
        const double e = e1 + e2 * PER_SHORT_CHORD;
        m_endBelow = step > e ? (step - e) * (step - e) : -1;
        m_endAbove = (step + e) * (step + e);
        m_shortBelow = m_step2 * (1 - SHORT_CHORD_BAND);
        m_shortAbove = m_step2 * (1 + SHORT_CHORD_BAND);
    }

    bool Flat(const PartPoint& a, const PartPoint& h1, const PartPoint& h2, const PartPoint& b) const {
        return Within(h1, a, b) && Within(h2, a, b);
    }

private:
    // Whether handle h lies within the step of the chord a-b.
    [[gnu::always_inline]] bool Within(const PartPoint& h, const PartPoint& a, const PartPoint& b) const {
        // The chord's squared length as GetDistPtToDefineLine computes it (b - a is exactly -(a - b)).
        const double vx = b.x - a.x, vy = b.y - a.y, n = vx * vx + vy * vy;
        const double ux = h.x - a.x, uy = h.y - a.y;
        if (n < GEOM_EPS) {
            // A short chord is measured from its start.
            const double s = ux * ux + uy * uy;
            if (s <= m_shortBelow)
                return true;
            if (s > m_shortAbove)
                return false;
            return std::sqrt(s) <= m_step;
        }
        const double dot = ux * vx + uy * vy;
        if (dot >= 0 && dot <= n) {
            const double c = ux * vy - uy * vx, q = c * c;
            if (q > m_aboveLen * n)
                return false;
            if (q < m_belowLen * n)
                return true;
            return Near(h, a, b, q, n);
        } else {
            const double wx = h.x - b.x, wy = h.y - b.y;
            const double q = std::min(ux * ux + uy * uy, wx * wx + wy * wy);
            if (q <= m_endBelow)
                return true;
            if (q > m_endAbove)
                return false;
        }
        return Exact(h, a, b);
    }

    // A handle across the chord with q = (cross product)^2 near step^2 n, n the chord's squared length: the
    // band with the chord's own length (rounded up), then Exact.
    [[gnu::noinline]] bool Near(PartPoint h, PartPoint a, PartPoint b, double q, double n) const {
        const double len = std::sqrt(n) * (1 + 4 * DBL_EPSILON), e1 = m_e1, e2 = m_e2;
        const double band = 2 * ((2 * m_step + e1) * e1 * n + 2 * (m_step + e1) * e2 * len + e2 * e2) +
                            8 * DBL_EPSILON * m_step2 * n;
        const double d = q - m_step2 * n;
        if (d > band)
            return false;
        if (d < -band)
            return true;
        return Exact(h, a, b);
    }

    // The decisions within the rounding band, by GetDistPtToDefineLine itself.
    [[gnu::cold]] [[gnu::noinline]] bool Exact(PartPoint h, PartPoint a, PartPoint b) const {
        CDPoint foot;
        return GetDistPtToDefineLine(ToPoint(h), ToPoint(a), ToPoint(b), foot) <= m_step;
    }

    double m_step, m_step2;
    double m_e1, m_e2;
    double m_aboveLen, m_belowLen;
    double m_endBelow, m_endAbove;
    double m_shortBelow, m_shortAbove;
};

// The midpoint. The polar form at 1/2 halves each coordinate, then adds; added first, then halved, it is the
// same number when both coordinates are multiples of a power of two no finer than 2^-1073 and their sum
// cannot overflow: then halving is exact, and the one rounding, of the sum or of the sum of the halves,
// falls on the same point of the grid scaled by two. A result is a multiple of half that power, so a curve
// whose coordinates are multiples of FLAT_GRID keeps this through every halving (three per depth).
inline PartPoint Half(const PartPoint& a, const PartPoint& b) {
    return PartPoint{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// Appends the end of every flat part (or of every part as deep as halving goes), left to right. The part at
// hand is halved and its left half taken on, while the right halves wait on a stack; a waiting part starts
// where the last appended point lies, so only its other three points are kept.
void Halve(const FlatTest& test, const PartPoint* curve, PointSink& out) {
    struct Waiting {
        PartPoint h1, h2, end;
        int depth;
    } waiting[FLATTEN_MAX_DEPTH];
    int top = 0, depth = 0;
    PartPoint a = curve[0], h1 = curve[1], h2 = curve[2], b = curve[3];
    for (;;) {
        if (depth >= FLATTEN_MAX_DEPTH || test.Flat(a, h1, h2, b)) {
            out.Add(ToPoint(b));
            if (top == 0)
                return;
            const Waiting& w = waiting[--top];
            a = b, h1 = w.h1, h2 = w.h2, b = w.end, depth = w.depth;
            continue;
        }
        const PartPoint m01 = Half(a, h1), m12 = Half(h1, h2), m23 = Half(h2, b);
        const PartPoint m012 = Half(m01, m12), m123 = Half(m12, m23), mid = Half(m012, m123);
        waiting[top++] = {m123, m23, b, ++depth};
        h1 = m01, h2 = m012, b = mid;
    }
}

// Appends the ends of the flattened parts after the curve's start.
void Flatten(const CDPoint* curve, double step, PointSink& out) {
    // The sum of the coordinates' magnitudes bounds each of them, and is no number, or infinite, when one
    // of them is.
    double m = 0;
    bool onGrid = true;
    for (int i = 0; i < 4; i++) {
        const double x = std::fabs(curve[i].x), y = std::fabs(curve[i].y);
        m += x + y;
        onGrid &= (IsExactZero(x) || x >= FLAT_GRID_MIN) && (IsExactZero(y) || y >= FLAT_GRID_MIN);
    }
    if (!(m <= FLAT_RANGE_HI) || !onGrid || !(step >= FLAT_RANGE_LO && step <= FLAT_RANGE_HI)) {
        FlattenPlain(curve, step, 0, out);
        return;
    }
    const FlatTest test(step, m);
    const PartPoint p[4] = {{curve[0].x, curve[0].y},
                            {curve[1].x, curve[1].y},
                            {curve[2].x, curve[2].y},
                            {curve[3].x, curve[3].y}};
    Halve(test, p, out);
}

double DistSq(const CDPoint* p, double t, const CDPoint& q) {
    CDPoint d = Eval(p, t) - q;
    return Dot(d, d);
}

// Newton steps on g(t) = (B(t) - q) . B'(t), kept within 0 .. 1 and only while they bring B nearer to q.
double RefineNearest(const CDPoint* p, const CDPoint& q, double t) {
    double best = DistSq(p, t, q);
    for (int k = 0; k < 8; k++) {
        CDPoint d = Eval(p, t) - q, v = Deriv(p, t), w = Deriv2(p, t);
        double g = Dot(d, v), dg = Dot(v, v) + Dot(d, w);
        if (dg <= 0)
            break;
        double n = std::clamp(t - g / dg, 0.0, 1.0);
        double dn = DistSq(p, n, q);
        if (!(dn < best))
            break;
        t = n, best = dn;
    }
    return t;
}

// Golden-section search for the nearest point within lo .. hi (clamped to 0 .. 1); it needs no derivative,
// so it also converges beside a cusp, where B' vanishes and Newton steps stall.
double Golden(const CDPoint* p, const CDPoint& q, double lo, double hi) {
    const double r = (std::sqrt(5.0) - 1) / 2;
    lo = std::max(lo, 0.0), hi = std::min(hi, 1.0);
    double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo);
    double f1 = DistSq(p, x1, q), f2 = DistSq(p, x2, q);
    for (int k = 0; k < 100 && hi - lo > 1e-15; k++) {
        if (f1 < f2)
            hi = x2, x2 = x1, f2 = f1, x1 = hi - r * (hi - lo), f1 = DistSq(p, x1, q);
        else
            lo = x1, x1 = x2, f1 = f2, x2 = lo + r * (hi - lo), f2 = DistSq(p, x2, q);
    }
    return (lo + hi) / 2;
}

double NearestParam(const CDPoint* p, const CDPoint& q) {
    double A[2], B[2], C[2], D[2];
    double cx[4], cy[4];
    CubicCoefs(p[0].x, p[1].x, p[2].x, p[3].x, cx);
    CubicCoefs(p[0].y, p[1].y, p[2].y, p[3].y, cy);
    A[0] = cx[0], B[0] = cx[1], C[0] = cx[2], D[0] = cx[3] - q.x;
    A[1] = cy[0], B[1] = cy[1], C[1] = cy[2], D[1] = cy[3] - q.y;
    auto dot = [](const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1]; };
    double c[6] = {3 * dot(A, A),
                   5 * dot(A, B),
                   4 * dot(A, C) + 2 * dot(B, B),
                   3 * dot(B, C) + 3 * dot(A, D),
                   dot(C, C) + 2 * dot(B, D),
                   dot(D, C)};
    double candidates[7];
    int n = 0;
    candidates[n++] = 0;
    candidates[n++] = 1;
    double roots[5];
    int k = QuinticRoots(c, 0, 1, roots);
    for (int i = 0; i < k; i++)
        candidates[n++] = RefineNearest(p, q, roots[i]);
    double sampled = 0, sampledD = DistSq(p, 0, q);
    for (int i = 1; i <= NEAREST_SAMPLES; i++) {
        double t = double(i) / NEAREST_SAMPLES, d = DistSq(p, t, q);
        if (d < sampledD)
            sampled = t, sampledD = d;
    }
    double best =
        RefineNearest(p, q, Golden(p, q, sampled - 1.0 / NEAREST_SAMPLES, sampled + 1.0 / NEAREST_SAMPLES));
    double bestD = DistSq(p, best, q);
    for (int i = 0; i < n; i++) {
        double d = DistSq(p, candidates[i], q);
        if (d < bestD)
            best = candidates[i], bestD = d;
    }
    return best;
}

} // namespace

double GetLengthSpline(const CDPoint* curve) {
    return LengthTo(curve, 1);
}

double SplitByLength(CDPoint* out, const CDPoint* curve, double d) {
    double total = LengthTo(curve, 1);
    double t;
    if (d <= 0 || total <= 0)
        t = 0;
    else if (d >= total)
        t = 1;
    else {
        double lo = 0, hi = 1;
        t = d / total;
        for (int k = 0; k < 60; k++) {
            double f = LengthTo(curve, t) - d;
            if (std::fabs(f) <= LENGTH_REL_TOL * total * 10)
                break;
            (f > 0 ? hi : lo) = t;
            double speed = Len(Deriv(curve, t));
            double n = speed > 0 ? t - f / speed : (lo + hi) / 2;
            t = (n > lo && n < hi) ? n : (lo + hi) / 2;
            if (hi - lo < 1e-15)
                break;
        }
    }
    GetSplitSpline(out, curve, 0, t);
    return t;
}

void GetSplitSpline(CDPoint* out, const CDPoint* curve, double t1, double t2) {
    SubCurve(curve, t1, t2, out);
}

void GetFirstPartSpline(const CDPoint* curve, double t, CDPoint* out) {
    SubCurve(curve, 0, t, out);
}

void GetSecondPartSpline(const CDPoint* curve, double t, CDPoint* out) {
    SubCurve(curve, t, 1, out);
}

void GetSplinePara(CDPoint* out, const CDPoint* curve) {
    double cx[4], cy[4];
    CubicCoefs(curve[0].x, curve[1].x, curve[2].x, curve[3].x, cx);
    CubicCoefs(curve[0].y, curve[1].y, curve[2].y, curve[3].y, cy);
    for (int i = 0; i < 4; i++)
        out[i] = CDPoint(cx[i], cy[i]);
}

void GetSplineCtrlPoints(CDPoint* converted, const CDPoint* curve) {
    GetSplinePara(converted, curve);
}

CDPoint GetSplinePoint(const CDPoint* c, double t) {
    return ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
}

CDPoint GetSplineRate(const CDPoint* c, double t) {
    return (c[0] * (3 * t) + c[1] * 2) * t + c[2];
}

int GetSplinePoint(const CDPoint* curve, CDPointArray& out, double step) {
    if (!(step > 0) || !std::isfinite(step)) {
        out.RemoveAll();
        return 0;
    }
    // The curve may lie in the output array, which the points overwrite.
    const CDPoint own[4] = {curve[0], curve[1], curve[2], curve[3]};
    PointSink points(out);
    points.Add(own[0]);
    Flatten(own, step, points);
    points.SetLast(own[3]);
    return points.Finish();
}

int GetSplinePoint(const CDPointArray& curves, CDPointArray& out, double step) {
    // The output is emptied first, so a chain flattened into itself gives nothing.
    INT_PTR n = &curves == &out ? 0 : curves.GetSize();
    if (!(step > 0) || !std::isfinite(step) || n < 4) {
        out.RemoveAll();
        return 0;
    }
    PointSink points(out);
    points.Add(curves[0]);
    for (INT_PTR k = 0; k + 3 < n; k += 3) {
        Flatten(curves.GetData() + k, step, points);
        points.SetLast(curves[k + 3]);
    }
    return points.Finish();
}

double GetSplinePara(const CDPoint* curve, CDPoint p) {
    return NearestParam(curve, p);
}

namespace {

// Whether the curve runs one way along an axis from end to end, by a margin no rounding reaches: the steps
// between its control points (p1 - p0, p2 - p1, p3 - p2) keep one sign, the middle one clearly (2e-7 of
// the largest coordinate; the outer ones may be 0, where the curve starts or ends level, as a
// letter's curves do at their extremes). The speed along the axis is 3 ((1 - t)^2 a + 2 t (1 - t) b + t^2 c)
// for those steps a, b, c, so it keeps that sign inside the curve, and at least 6 b t (1 - t) of it, far
// above what rounding in the root finder's polynomial reaches within GEOM_EPS .. 1 - GEOM_EPS: its roots
// there are none, and the roots of the quadratic lie outside, or at an end (clamped to GEOM_EPS or
// 1 - GEOM_EPS and so not inside). The root finder is not asked.
bool RunsOneWay(double p0, double p1, double p2, double p3) {
    const double a = p1 - p0, b = p2 - p1, c = p3 - p2;
    if (!((a >= 0 && b > 0 && c >= 0) || (a <= 0 && b < 0 && c <= 0)))
        return false;
    // The steps are at most twice the largest coordinate, which the margin is taken of then.
    const double size =
        std::fmax(std::fmax(std::fabs(p0), std::fabs(p1)), std::fmax(std::fabs(p2), std::fabs(p3)));
    return std::isfinite(size) && std::isfinite(b) && std::fabs(b) > 2e-7 * size;
}

} // namespace

int GetSplineSpecPoint(double* out, const CDPoint* curve) {
    double found[4];
    int n = 0;
    for (int axis = 0; axis < 2; axis++) {
        if (axis == 0 ? RunsOneWay(curve[0].x, curve[1].x, curve[2].x, curve[3].x)
                      : RunsOneWay(curve[0].y, curve[1].y, curve[2].y, curve[3].y))
            continue;
        double c[4];
        if (axis == 0)
            CubicCoefs(curve[0].x, curve[1].x, curve[2].x, curve[3].x, c);
        else
            CubicCoefs(curve[0].y, curve[1].y, curve[2].y, curve[3].y, c);
        double d[4] = {0, 3 * c[0], 2 * c[1], c[2]};
        double roots[3];
        int k = CubicRoots(d, GEOM_EPS, 1 - GEOM_EPS, roots);
        for (int i = 0; i < k && n < 4; i++)
            if (roots[i] > GEOM_EPS && roots[i] < 1 - GEOM_EPS)
                found[n++] = roots[i];
    }
    // At most four values: an insertion sort (std::sort over this fixed array trips a false bounds warning
    // of the optimiser).
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && found[j] < found[j - 1]; j--)
            std::swap(found[j], found[j - 1]);
    int kept = 0;
    for (int i = 0; i < n; i++)
        if (kept == 0 || found[i] - out[kept - 1] >= GEOM_EPS)
            out[kept++] = found[i];
    return kept;
}

int SortAndAddEnds(double* list, int n) {
    n = std::max(n, 0);
    // A curve's few values are sorted here (an insertion sort: see GetSplineSpecPoint), more on the heap.
    constexpr int kHere = 16;
    double here[kHere];
    std::vector<double> more;
    const double* v = here;
    if (n <= kHere) {
        for (int i = 0; i < n; i++) {
            int j = i;
            for (; j > 0 && list[i] < here[j - 1]; j--)
                here[j] = here[j - 1];
            here[j] = list[i];
        }
    } else {
        more.assign(list, list + n);
        std::sort(more.begin(), more.end());
        v = more.data();
    }
    int count = 0;
    list[count++] = 0;
    for (int i = 0; i < n; i++) {
        const double t = v[i];
        if (t > GEOM_EPS && t < 1 - GEOM_EPS && t - list[count - 1] >= GEOM_EPS)
            list[count++] = t;
    }
    list[count++] = 1;
    return count;
}

int SplineIsLine(const CDPoint* curve) {
    int ia = 0, ib = 0;
    double longest = -1;
    for (int i = 0; i < 4; i++)
        for (int j = i + 1; j < 4; j++) {
            double l = Len(curve[j] - curve[i]);
            if (l > longest)
                longest = l, ia = i, ib = j;
        }
    if (longest < GEOM_EPS)
        return 1;
    CDPoint dir = (curve[ib] - curve[ia]) * (1 / longest);
    for (int i = 0; i < 4; i++)
        if (std::fabs(Cross(dir, curve[i] - curve[ia])) >= GEOM_EPS)
            return 0;
    return 1;
}

double GetDistPtToSpline(CDPoint p, const CDPoint* curve, CDPoint& nearest) {
    nearest = Eval(curve, NearestParam(curve, p));
    return Len(nearest - p);
}

double GetDistPtToSpline(CDPoint p, const CDPoint* curve) {
    CDPoint nearest;
    return GetDistPtToSpline(p, curve, nearest);
}

int GetBezierCtrlPoints(CDPointArray& out, const CDPointArray& pass) {
    out.RemoveAll();
    INT_PTR count = pass.GetSize();
    if (count < 2)
        return 0;
    if (count == 2) {
        out.Add(pass[0]);
        out.Add(pass[1]);
        return 2;
    }
    // A C2 chain with free (natural) ends: the first handles h[i] of the n curves solve a tridiagonal
    // system, and each second handle follows from the continuity of the second derivative.
    int n = int(count - 1);
    std::vector<CDPoint> rhs(n), h(n);
    std::vector<double> a(n), b(n), c(n);
    for (int i = 0; i < n; i++) {
        if (i == 0)
            a[i] = 0, b[i] = 2, c[i] = 1, rhs[i] = pass[0] + pass[1] * 2;
        else if (i == n - 1)
            a[i] = 2, b[i] = 7, c[i] = 0, rhs[i] = pass[n - 1] * 8 + pass[n];
        else
            a[i] = 1, b[i] = 4, c[i] = 1, rhs[i] = pass[i] * 4 + pass[i + 1] * 2;
    }
    for (int i = 1; i < n; i++) {
        double m = a[i] / b[i - 1];
        b[i] -= m * c[i - 1];
        rhs[i] -= rhs[i - 1] * m;
    }
    h[n - 1] = rhs[n - 1] * (1 / b[n - 1]);
    for (int i = n - 2; i >= 0; i--)
        h[i] = (rhs[i] - h[i + 1] * c[i]) * (1 / b[i]);
    out.Add(pass[0]);
    for (int i = 0; i < n; i++) {
        CDPoint second = i < n - 1 ? pass[i + 1] * 2 - h[i + 1] : (pass[n] + h[n - 1]) * 0.5;
        out.Add(h[i]);
        out.Add(second);
        out.Add(pass[i + 1]);
    }
    return int(out.GetSize());
}
