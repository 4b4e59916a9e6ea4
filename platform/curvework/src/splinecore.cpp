#include "splinecore.h"
#include "realequal.h"

#include "eqsolve.h"

#include <algorithm>
#include <cmath>

namespace curvework {

namespace {

// Samples of the scan for sign changes that the solvers' roots do not explain.
constexpr int SCAN_SAMPLES = 128;

double Horner(const double* c, int degree, double t) {
    double v = c[0];
    for (int i = 1; i <= degree; i++)
        v = v * t + c[i];
    return v;
}

double HornerDeriv(const double* c, int degree, double t) {
    double v = 0;
    for (int i = 0; i < degree; i++)
        v = v * t + c[i] * (degree - i);
    return v;
}

// Newton steps that are kept only while they lower the polynomial's value.
double Polish(const double* c, int degree, double t) {
    double f = std::fabs(Horner(c, degree, t));
    for (int k = 0; k < 4 && f > 0; k++) {
        double d = HornerDeriv(c, degree, t);
        if (IsExactZero(d))
            break;
        double n = t - Horner(c, degree, t) / d;
        double fn = std::fabs(Horner(c, degree, n));
        if (!(fn < f))
            break;
        t = n, f = fn;
    }
    return t;
}

double Bisect(const double* c, int degree, double a, double b) {
    double fa = Horner(c, degree, a);
    for (int k = 0; k < 80 && b - a > 1e-16; k++) {
        double m = (a + b) / 2, fm = Horner(c, degree, m);
        if ((fm < 0) == (fa < 0))
            a = m, fa = fm;
        else
            b = m;
    }
    return (a + b) / 2;
}

// True when the polynomial, of degree two at most (its leading coefficients zero), keeps one sign on lo .. hi
// with a margin far above what rounding in Horner's rule can reach (about 1e-15 of the sum of its terms'
// sizes). Then every sample of the scan in Finish evaluates to that sign, so the scan could find no sign
// change and is not run. A quadratic's extremes on the interval lie at its ends and at its vertex.
bool KeepsSignWithMargin(const double* c, int degree, double lo, double hi) {
    if (degree < 2 || !(lo <= hi))
        return false;
    for (int i = 0; i < degree - 2; i++)
        if (!IsExactZero(c[i]))
            return false;
    const double qa = c[degree - 2], qb = c[degree - 1], qc = c[degree];
    const double reach = std::max({1.0, std::fabs(lo), std::fabs(hi)});
    const double size = (std::fabs(qa) * reach + std::fabs(qb)) * reach + std::fabs(qc);
    if (!std::isfinite(size) || IsExactZero(size))
        return false;
    const double margin = 1e-12 * size;
    const double sign = Horner(c, degree, lo) < 0 ? -1.0 : 1.0;
    auto clear = [&](double t) { return sign * Horner(c, degree, t) > margin; };
    if (!clear(lo) || !clear(hi))
        return false;
    if (!IsExactZero(qa)) {
        const double vertex = -qb / (2 * qa);
        if (vertex > lo && vertex < hi && !clear(vertex))
            return false;
    }
    return true;
}

// True when the polynomial (of degree two at most, as above) keeps one sign with that margin on each side of
// the root r found on lo .. hi, from PARAM_EPS / 2 away from it. Then every sample of the scan in Finish
// within a side has that side's sign, and a pair of samples whose signs differ either lies on both sides
// of r or has a sample within PARAM_EPS / 2 of r: r holds the change either way, so the scan could find
// nothing new and is not run. A side that is empty (r that near an end) needs no test: the samples on that
// side of r all lie within PARAM_EPS / 2 of it.
bool OneSignBesideRoot(const double* c, int degree, double lo, double hi, double r) {
    const double away = PARAM_EPS / 2;
    if (!(lo <= r && r <= hi))
        return false;
    if (r - away > lo && !KeepsSignWithMargin(c, degree, lo, r - away))
        return false;
    if (r + away < hi && !KeepsSignWithMargin(c, degree, r + away, hi))
        return false;
    return true;
}

int Finish(const double* c, int degree, double* found, int n, double lo, double hi, double* roots) {
    int count = 0;
    for (int i = 0; i < n; i++) {
        if (!std::isfinite(found[i]))
            continue;
        double t = Polish(c, degree, found[i]);
        if (t < lo - PARAM_EPS || t > hi + PARAM_EPS)
            continue;
        roots[count++] = std::clamp(t, lo, hi);
    }
    // A sign change between samples that holds no root found is a root the solver missed (its quartic can
    // lose the real roots of a quartic symmetric about a point); it is found by bisection. A polynomial
    // whose leading coefficients are zero has no more roots than its true degree: once they are all found
    // the scan ends.
    int rootsAtMost = degree;
    for (int i = 0; i < degree && IsExactZero(c[i]); i++)
        rootsAtMost--;
    if (count == 0 && KeepsSignWithMargin(c, degree, lo, hi))
        rootsAtMost = 0;
    if (count == 1 && rootsAtMost > 1 && OneSignBesideRoot(c, degree, lo, hi, roots[0]))
        rootsAtMost = 1;
    double a = lo, fa = Horner(c, degree, lo);
    for (int i = 1; i <= SCAN_SAMPLES && count < rootsAtMost; i++) {
        double b = lo + (hi - lo) * i / SCAN_SAMPLES, fb = Horner(c, degree, b);
        if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
            bool held = false;
            for (int k = 0; k < count; k++)
                held = held || (roots[k] >= a - PARAM_EPS && roots[k] <= b + PARAM_EPS);
            if (!held)
                roots[count++] = Bisect(c, degree, a, b);
        }
        a = b, fa = fb;
    }
    std::sort(roots, roots + count);
    int kept = 0;
    for (int i = 0; i < count; i++)
        if (kept == 0 || roots[i] - roots[kept - 1] > PARAM_EPS)
            roots[kept++] = roots[i];
    return kept;
}

} // namespace

void CubicCoefs(double p0, double p1, double p2, double p3, double* c) {
    c[0] = -p0 + 3 * p1 - 3 * p2 + p3;
    c[1] = 3 * p0 - 6 * p1 + 3 * p2;
    c[2] = -3 * p0 + 3 * p1;
    c[3] = p0;
}

int CubicRoots(const double* c, double lo, double hi, double* roots) {
    double m = std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2]), std::fabs(c[3])});
    if (IsExactZero(m) || !std::isfinite(m))
        return 0;
    double s[4] = {c[0] / m, c[1] / m, c[2] / m, c[3] / m};
    if (std::fabs(s[0]) < 1e-12 && std::fabs(s[1]) < 1e-12 && std::fabs(s[2]) < 1e-12)
        return 0; // a non-zero constant
    double found[3];
    int n = GetRealAnswerOfThreeTimeEquation(s[0], s[1], s[2], s[3], found);
    return Finish(c, 3, found, n, lo, hi, roots);
}

int QuinticRoots(const double* c, double lo, double hi, double* roots) {
    double m = 0;
    for (int i = 0; i <= 5; i++)
        m = std::max(m, std::fabs(c[i]));
    if (IsExactZero(m) || !std::isfinite(m))
        return 0;
    double s[6];
    for (int i = 0; i <= 5; i++)
        s[i] = c[i] / m;
    double found[5];
    int n = GetAnswerofFiveEquation(s, found, lo - 1e-6, hi + 1e-6);
    return Finish(c, 5, found, std::min(n, 5), lo, hi, roots);
}

int SexticRoots(const double* c, double lo, double hi, double* roots) {
    double m = 0;
    for (int i = 0; i <= 6; i++)
        m = std::max(m, std::fabs(c[i]));
    if (IsExactZero(m) || !std::isfinite(m))
        return 0;
    double s[7];
    for (int i = 0; i <= 6; i++)
        s[i] = c[i] / m;
    // The solver searches within the interval; widen it a little so that roots at its ends are found.
    double found[6];
    int n = GetAnswerofSixEquation(s, found, lo - 1e-6, hi + 1e-6);
    return Finish(c, 6, found, std::min(n, 6), lo, hi, roots);
}

void SubCurve(const CDPoint* p, double u, double v, CDPoint* out) {
    // Polar form f(a, b, c): de Casteljau with a different parameter on each level. The part from u to v
    // has the control points f(u, u, u), f(u, u, v), f(u, v, v), f(v, v, v).
    // The levels that the points share are worked out once (the same operations on the same values).
    auto level1 = [p](double a, CDPoint* l1) {
        for (int i = 0; i < 3; i++)
            l1[i] = p[i] * (1 - a) + p[i + 1] * a;
    };
    auto level2 = [](const CDPoint* l1, double b, CDPoint* l2) {
        for (int i = 0; i < 2; i++)
            l2[i] = l1[i] * (1 - b) + l1[i + 1] * b;
    };
    auto last = [](const CDPoint* l2, double c) { return l2[0] * (1 - c) + l2[1] * c; };
    CDPoint lu[3], lv[3], luu[2], luv[2], lvv[2];
    level1(u, lu);
    level1(v, lv);
    level2(lu, u, luu);
    level2(lu, v, luv);
    level2(lv, v, lvv);
    CDPoint r[4] = {last(luu, u), last(luu, v), last(luv, v), last(lvv, v)};
    for (int i = 0; i < 4; i++)
        out[i] = r[i];
}

} // namespace curvework
