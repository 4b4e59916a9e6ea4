// Polynomial and linear equation solvers.
//
// Degree 2 to 4 are closed forms: the quadratic formula (each root taken from the form that does not
// cancel), Cardano's formula and its trigonometric form for three real roots, and Ferrari's method,
// which splits the quartic into two quadratics through one root of its resolvent cubic.
//
// Degree 5 and 6 are solved on an interval [lo, hi]: the roots of the derivative cut the interval into
// pieces on which the polynomial is monotone; each piece whose ends have opposite signs holds exactly one
// root, found by Newton steps kept inside the sign change. A derivative root where the polynomial
// nearly vanishes is a double root (the curve touches zero without changing sign) and is reported as such.
//
// The quartic's closed form loses digits through the resolvent, and for clustered roots it can lose real
// roots or report false ones. Its roots are therefore isolated between the roots of its derivative (a
// cubic) inside a bound on all roots, each sign change refined by bracketed Newton steps to full
// precision, and a derivative root where the quartic vanishes within rounding taken as a double root.
// When the closed form finds as many roots, the refined values are reported in its order.
//
// The cubic's discriminant D is taken as zero (a double root) only within its rounding error, which comes
// from the depressed coefficients p and q and from forming D itself. Cardano's sum u + v - a/3 cancels
// when the real root is small against a/3, so every cubic root is polished by Newton steps on the cubic.
//
// Non-finite coefficients or bounds have no roots.
//
// The 3 and 4 variable linear systems use Gauss-Jordan elimination with the pivot chosen by column.
#include "eqsolve.h"
#include "geomconst.h"
#include "realequal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kDoubleEps = std::numeric_limits<double>::epsilon();
// Multiple of the estimated rounding error of the cubic discriminant below which it is taken as zero: a
// double root then gives a discriminant that rounding alone keeps from being exactly zero.
constexpr double kCubicDoubleRootErr = 64;
// Relative size of a quartic factor's discriminant, against its terms, below which it is taken as zero.
constexpr double kQuarticDoubleRootRel = 1e-12;
// Relative size of a resolvent expression (a^2/4 - b + y, or 4y^2 - 16d), against its terms, below which
// a negative value is rounding and is taken as zero.
constexpr double kResolventZeroRel = 1e-10;
// Relative size of a polynomial's value, against the sum of its terms' magnitudes, below which a root of
// the derivative counts as a double root.
constexpr double kTouchRel = 1e-14;
// Newton steps at most that polish a closed-form cubic root.
constexpr int kPolishSteps = 8;

double PolyValue(const double* c, int degree, double x) {
    double powers[7];
    powers[0] = 1;
    for (int i = 1; i <= degree; i++)
        powers[i] = powers[i - 1] * x;
    double sum = 0;
    for (int k = 0; k <= degree; k++)
        sum += c[k] * powers[degree - k];
    return sum;
}

double PolyMagnitude(const double* c, int degree, double x) {
    double ax = std::fabs(x), p = 1, sum = 0;
    for (int k = degree; k >= 0; k--, p *= ax)
        sum += std::fabs(c[k]) * p;
    return sum;
}

// Bisection as GetAnswerbyTwoDivide does it; each value is computed once.
double Bisect(const double* c, int degree, double lo, double hi) {
    double m = (lo + hi) / 2;
    if (degree != 5 && degree != 6)
        return m;
    double fm = PolyValue(c, degree, m), flo = PolyValue(c, degree, lo);
    while (std::fabs(fm) >= GEOM_POLY_EPS) {
        if (fm * flo > 0)
            lo = m, flo = fm;
        else
            hi = m;
        if (std::fabs(lo - hi) < GEOM_POLY_EPS)
            break;
        double next = (lo + hi) / 2;
        // Far from zero neighbouring doubles lie further apart than the interval tolerance: stop when the
        // interval cannot be halved any more.
        if (ExactlyEqual(next, lo) || ExactlyEqual(next, hi))
            break;
        m = next;
        fm = PolyValue(c, degree, m);
    }
    return m;
}

// f and f' by Horner's rule.
void ValueAndSlope(const double* c, int degree, double x, double& f, double& df) {
    f = c[0], df = 0;
    for (int k = 1; k <= degree; k++)
        df = df * x + f, f = f * x + c[k];
}

// The root inside a sign change, reached by Newton steps kept inside the bracket; a step that leaves the
// bracket or shrinks it too slowly is replaced by a bisection. Without exact, GetAnswerbyTwoDivide's stop
// rules hold (|f| below GEOM_POLY_EPS, or the bracket narrower than that); with exact, the steps go on
// until the value is zero, the bracket is a few units of the last place wide or a step stands still.
double BracketedRoot(const double* c, int degree, double lo, double hi, double flo, bool exact = false,
                     double start = std::numeric_limits<double>::quiet_NaN()) {
    double x = (start - lo) * (start - hi) < 0 ? start : (lo + hi) / 2, stepOld = std::fabs(hi - lo), step = stepOld;
    for (int iter = 0; iter < 200; iter++) {
        double f, df;
        ValueAndSlope(c, degree, x, f, df);
        // With exact, a Newton correction down to rounding means the root is reached: its value is
        // rounding too, and its sign would only send the next steps bisecting the whole bracket.
        if (IsExactZero(f) || (!exact && std::fabs(f) < GEOM_POLY_EPS) ||
            (exact && std::fabs(f) <= 4 * kDoubleEps * std::fabs(x * df))) {
            // Near a close pair of roots the slope is small and a value below the tolerance still leaves
            // the root far off: one more Newton step, when it stays in the bracket, costs nothing.
            double last = !IsExactZero(df) ? x - f / df : x;
            return (last - lo) * (last - hi) <= 0 ? last : x;
        }
        if ((f > 0) == (flo > 0))
            lo = x, flo = f;
        else
            hi = x;
        double width = std::fabs(hi - lo);
        if (exact ? width <= 4 * kDoubleEps * std::max(std::fabs(lo), std::fabs(hi)) : width < GEOM_POLY_EPS)
            return x;
        double next = !IsExactZero(df) ? x - f / df : lo;
        bool inside = (next - lo) * (next - hi) < 0;
        if (!inside || std::fabs(2 * f) > std::fabs(stepOld * df)) {
            next = (lo + hi) / 2;
            stepOld = step, step = std::fabs(hi - lo) / 2;
        } else {
            stepOld = step, step = std::fabs(next - x);
        }
        if (ExactlyEqual(next, x))
            return x;
        x = next;
    }
    return x;
}

// A closed-form root polished by Newton steps: cancellation in the closed form can leave only half the
// digits. A step is taken only while it shrinks the value and stays within reach (half the distance to
// the nearest other root), so a root never moves onto its neighbour or away along a flat stretch.
double PolishedRoot(const double* c, int degree, double x, double reach) {
    double f, df;
    ValueAndSlope(c, degree, x, f, df);
    for (int iter = 0; iter < kPolishSteps && !IsExactZero(f) && !IsExactZero(df); iter++) {
        const double step = f / df;
        if (!(std::fabs(step) <= reach))
            break;
        double fNext, dfNext;
        ValueAndSlope(c, degree, x - step, fNext, dfNext);
        if (!(std::fabs(fNext) < std::fabs(f)))
            break;
        x -= step, f = fNext, df = dfNext;
    }
    return x;
}

bool AllFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Insertion sort of at most four derivative roots.
void SortAscending(double* v, int n) {
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && v[j] < v[j - 1]; j--)
            std::swap(v[j], v[j - 1]);
}

// Walks the points lo, interior derivative roots, hi, and writes every root of the polynomial found on
// the way, ascending.
int WalkRoots(const double* c, int degree, const double* points, int count, double* roots) {
    double values[8];
    bool zero[8];
    for (int i = 0; i < count; i++) {
        values[i] = PolyValue(c, degree, points[i]);
        double v = std::fabs(values[i]);
        bool interior = i > 0 && i < count - 1;
        zero[i] = v < GEOM_POLY_EPS || (interior && v <= kTouchRel * PolyMagnitude(c, degree, points[i]));
    }
    int n = 0, k = 0;
    while (k < count) {
        if (zero[k]) {
            roots[n++] = points[k];
            k++;
            continue;
        }
        if (k == count - 1)
            break;
        if (zero[k + 1]) {
            roots[n++] = points[k + 1];
            k += 2;
            continue;
        }
        double f0 = values[k], f1 = values[k + 1];
        if ((f0 < 0 && f1 > 0) || (f0 > 0 && f1 < 0))
            roots[n++] = BracketedRoot(c, degree, points[k], points[k + 1], f0);
        k++;
    }
    return n;
}

} // namespace

int GetRealAnswerOfTwoTimeEquation(double a, double b, double c, double* roots) {
    if (!AllFinite({a, b, c}))
        return 0;
    if (std::fabs(a) < GEOM_EPS && std::fabs(b) < GEOM_EPS)
        return 0;
    double m = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (m > GEOM_EPS && std::fabs(a / m) > GEOM_EPS)
        a /= m, b /= m, c /= m;
    if (std::fabs(a) < GEOM_EPS) {
        roots[0] = -c / b;
        return 1;
    }
    double disc = b * b - 4 * a * c;
    if (disc < -1.0000000000000002e-10)
        return 0;
    double r = std::sqrt(std::fabs(disc));
    if (r > GEOM_EPS) {
        // (r - b) / 2a and (-b - r) / 2a, the one that would cancel taken as 2c / (the other numerator).
        if (b > 0) {
            roots[0] = -2 * c / (b + r);
            roots[1] = (-b - r) / (2 * a);
        } else if (b < 0) {
            roots[0] = (r - b) / (2 * a);
            roots[1] = 2 * c / (r - b);
        } else {
            roots[0] = r / (2 * a);
            roots[1] = -r / (2 * a);
        }
        return 2;
    }
    roots[0] = -b / (2 * a);
    return 1;
}

int GetRealAnswerOfThreeTimeEquation(double a, double b, double c, double d, double* roots) {
    if (std::fabs(a) > GEOM_EPS)
        return GetRealAnswerOfThreeTimeEquation(b / a, c / a, d / a, roots);
    return GetRealAnswerOfTwoTimeEquation(b, c, d, roots);
}

namespace {

// The monic cubic's closed form, without polishing.
int CubicRoots(double a, double b, double c, double* roots) {
    double p = (3 * b - a * a) / 3;
    double q = (2 * a * a * a - 9 * a * b + 27 * c) / 27;
    double disc = p * p * p / 27 + q * q / 4;
    double s0 = a / 3;
    // Rounding error of D: p and q carry the error of the terms they are formed from, which D weighs by
    // its slopes p^2 / 9 and |q| / 2, and forming D adds the error of its own two terms.
    double pErr = kDoubleEps * (std::fabs(3 * b) + a * a) / 3;
    double qErr = kDoubleEps * (2 * std::fabs(a * a * a) + 9 * std::fabs(a * b) + 27 * std::fabs(c)) / 27;
    double discErr = p * p / 9 * pErr + std::fabs(q) / 2 * qErr +
                     kDoubleEps * (std::fabs(p * p * p) / 27 + q * q / 4);
    int n;
    if (disc >= 0 && disc <= kCubicDoubleRootErr * discErr && (!IsExactZero(p) || !IsExactZero(q))) {
        // A double root (u = v, the roots 2u and -u less s0). D is only zero within rounding, and near a
        // cluster of three roots a D that is small against the terms can still leave u and v apart: the
        // single root is taken from both, as when D is clearly positive, and the double root as the mean
        // of the other two, which the sum of the roots gives.
        double h = std::sqrt(disc);
        double sum = pow_1_3(h - q / 2) + pow_1_3(-q / 2 - h);
        roots[0] = sum - s0;
        roots[1] = -sum / 2 - s0;
        n = 2;
    } else if (disc >= 0) {
        double h = std::sqrt(disc);
        double u = pow_1_3(h - q / 2), v = pow_1_3(-q / 2 - h);
        roots[0] = u + v - s0;
        n = 1;
    } else {
        double r = std::sqrt(-p / 3);
        double t = std::atan2(std::sqrt(-disc), -q / 2) / 3;
        roots[0] = 2 * r * std::cos(t) - s0;
        roots[1] = 2 * r * std::cos(t + 2.0943951023933334) - s0;
        roots[2] = 2 * r * std::cos(t + 4.188790204786667) - s0;
        n = 3;
    }
    return n;
}

} // namespace

int GetRealAnswerOfThreeTimeEquation(double a, double b, double c, double* roots) {
    if (!AllFinite({a, b, c}))
        return 0;
    const int n = CubicRoots(a, b, c, roots);
    const double cubic[4] = {1, a, b, c};
    for (int i = 0; i < n; i++) {
        double gap = HUGE_VAL;
        for (int j = 0; j < n; j++)
            if (j != i)
                gap = std::min(gap, std::fabs(roots[i] - roots[j]));
        roots[i] = PolishedRoot(cubic, 3, roots[i], gap / 2);
    }
    return n;
}

namespace {

// The quartic's closed form (Ferrari), in the order it finds the roots.
int FerrariRoots(double a, double b, double c, double d, double* roots) {
    int n = 0;
    double ys[3];
    int ny = CubicRoots(-b, a * c - 4 * d, 4 * b * d - a * a * d - c * c, ys);
    // o and t of a resolvent root are zero exactly when the quartic is symmetric about a point (or has
    // a double pair); rounding then leaves them a hair below zero, which counts as zero. Such a quartic
    // with one real pair has a single real resolvent root, and losing it lost every root.
    int pick = -1;
    for (int i = 0; i < ny && pick < 0; i++) {
        double y = ys[i];
        double o = a * a / 4 - b + y, t = 4 * y * y - 16 * d;
        double oTol = kResolventZeroRel * (a * a / 4 + std::fabs(b) + std::fabs(y));
        double tTol = kResolventZeroRel * (4 * y * y + 16 * std::fabs(d));
        if (o >= -oTol && t >= -tTol)
            pick = i;
    }
    if (pick < 0)
        return 0;
    double y = ys[pick];
    double r = std::sqrt(std::max(0.0, a * a / 4 - b + y)), p = a * r;
    double v = std::sqrt(std::max(0.0, 4 * y * y - 16 * d));
    double w = a * a / 2 - b - y, h = a / 2;
    // A discriminant that rounding alone pushed below zero belongs to a double root.
    const double eZero = -kQuarticDoubleRootRel * (std::fabs(w) + std::fabs(p) + std::fabs(v));
    auto pair = [&](double e, double base) {
        if (e < 0 && e >= eZero)
            e = 0;
        if (e >= 0) {
            double s = std::sqrt(e);
            roots[n++] = (base + s) / 2;
            roots[n++] = (base - s) / 2;
        }
    };
    if (a * y > 2 * c) {
        pair(w + p - v, -(h + r));
        pair(w - p + v, r - h);
    } else {
        pair(w - p - v, r - h);
        pair(w + p + v, -(h + r));
    }
    return n;
}

// The real roots of x^4 + a x^3 + b x^2 + c x + d, ascending, a double root twice: isolated between the
// roots of the derivative and refined to full precision, each from the guess (of the closed form) that
// lies in its interval, when there is one.
int IsolatedQuarticRoots(double a, double b, double c, double d, const double* guesses, int ng, double* roots) {
    const double quartic[5] = {1, a, b, c, d};
    // Every root lies within twice the largest of |a|, |b|^(1/2), |c|^(1/3) and |d / 2|^(1/4); beyond
    // that the quartic is positive.
    double bound = 2 * std::max({std::fabs(a), std::sqrt(std::fabs(b)), std::cbrt(std::fabs(c)),
                                 std::sqrt(std::sqrt(std::fabs(d) / 2))});
    bound = bound > 0 ? bound * 1.0625 : 1;
    double critical[3];
    int nc = CubicRoots(0.75 * a, 0.5 * b, 0.25 * c, critical);
    SortAscending(critical, nc);
    double points[5], values[5];
    bool zero[5];
    int count = 0;
    points[count++] = -bound;
    for (int i = 0; i < nc; i++)
        if (critical[i] > -bound && critical[i] < bound && critical[i] > points[count - 1])
            points[count++] = critical[i];
    points[count++] = bound;
    for (int i = 0; i < count; i++) {
        values[i] = PolyValue(quartic, 4, points[i]);
        bool interior = i > 0 && i < count - 1;
        zero[i] = interior && std::fabs(values[i]) <= kTouchRel * PolyMagnitude(quartic, 4, points[i]);
    }
    int n = 0;
    for (int i = 0; i < count && n < 4; i++) {
        if (zero[i]) {
            // A run of derivative roots where the quartic vanishes is one root: twice when the quartic
            // keeps its sign across it (a double root), once when it changes sign.
            int last = i;
            while (last + 1 < count && zero[last + 1])
                last++;
            roots[n++] = points[i];
            if (n < 4 && (values[i - 1] > 0) == (values[last + 1] > 0))
                roots[n++] = points[i];
            i = last;
            continue;
        }
        if (i + 1 < count && !zero[i + 1] && (values[i] > 0) != (values[i + 1] > 0) &&
            !IsExactZero(values[i]) && !IsExactZero(values[i + 1])) {
            double start = std::numeric_limits<double>::quiet_NaN(); // no guess inside the bracket
            for (int g = 0; g < ng; g++)
                if (guesses[g] > points[i] && guesses[g] < points[i + 1])
                    start = guesses[g];
            roots[n++] = BracketedRoot(quartic, 4, points[i], points[i + 1], values[i], true, start);
        }
    }
    return n;
}

} // namespace

int GetRealAnswerOfFourTimeEquation(double a, double b, double c, double d, double* roots) {
    if (!AllFinite({a, b, c, d}))
        return 0;
    int n = 0;
    if (std::fabs(a) < GEOM_EPS && std::fabs(c) < GEOM_EPS) {
        double g = b * b - 4 * d;
        if (g < -GEOM_EPS)
            return 0;
        double h = std::sqrt(std::fabs(g));
        for (double s : {h - b, -h - b}) {
            if (std::fabs(s) < GEOM_EPS) {
                roots[n++] = 0;
            } else if (s > 0) {
                roots[n++] = -std::sqrt(std::fabs(s) / 2);
                roots[n++] = std::sqrt(std::fabs(s) / 2);
            }
        }
        return n;
    }
    double isolated[4], closed[4];
    const int nClosed = FerrariRoots(a, b, c, d, closed);
    n = IsolatedQuarticRoots(a, b, c, d, closed, nClosed, isolated);
    if (nClosed != n) {
        std::copy(isolated, isolated + n, roots);
        return n;
    }
    // The closed form found as many roots: its order, the refined values.
    int order[4] = {0, 1, 2, 3};
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && closed[order[j]] < closed[order[j - 1]]; j--)
            std::swap(order[j], order[j - 1]);
    for (int i = 0; i < n; i++)
        roots[order[i]] = isolated[i];
    return n;
}

double GetFiveEquationValue(double* c, double x) { return PolyValue(c, 5, x); }

double GetSixEquationValue(double* c, double x) { return PolyValue(c, 6, x); }

double GetAnswerbyTwoDivide(double* c, int degree, double lo, double hi) { return Bisect(c, degree, lo, hi); }

double pow_1_3(double x) { return x < 0 ? -std::pow(-x, 0.3333333333333333) : std::pow(x, 0.3333333333333333); }

void NormalCoefficient(double* c, int n) {
    if (std::fabs(c[0]) <= GEOM_POLY_EPS)
        return;
    double lead = c[0];
    for (int i = 0; i < n; i++)
        c[i] /= lead;
}

int GetAnswerofFiveEquation(double* c, double* roots, double lo, double hi) {
    if (!AllFinite({c[0], c[1], c[2], c[3], c[4], c[5], lo, hi}))
        return 0;
    if (std::fabs(c[0]) > GEOM_POLY_EPS) {
        double lead = 5 * c[0];
        double dr[4];
        int nd = GetRealAnswerOfFourTimeEquation(4 * c[1] / lead, 3 * c[2] / lead, 2 * c[3] / lead, c[4] / lead, dr);
        SortAscending(dr, nd);
        double points[6];
        int count = 0;
        points[count++] = lo;
        for (int i = 0; i < nd; i++)
            if (dr[i] > lo && dr[i] < hi)
                points[count++] = dr[i];
        points[count++] = hi;
        return WalkRoots(c, 5, points, count, roots);
    }
    if (std::fabs(c[1]) > GEOM_POLY_EPS)
        return GetRealAnswerOfFourTimeEquation(c[2] / c[1], c[3] / c[1], c[4] / c[1], c[5] / c[1], roots);
    if (std::fabs(c[2]) > GEOM_EPS)
        return GetRealAnswerOfThreeTimeEquation(c[3] / c[2], c[4] / c[2], c[5] / c[2], roots);
    return GetRealAnswerOfTwoTimeEquation(c[3], c[4], c[5], roots);
}

int GetAnswerofSixEquation(double* c, double* roots, double lo, double hi) {
    if (!AllFinite({c[0], c[1], c[2], c[3], c[4], c[5], c[6], lo, hi}))
        return 0;
    NormalCoefficient(c, 7);
    if (std::fabs(c[0]) <= GEOM_POLY_EPS)
        return GetAnswerofFiveEquation(c + 1, roots, lo, hi);
    double d[6] = {6 * c[0], 5 * c[1], 4 * c[2], 3 * c[3], 2 * c[4], c[5]};
    double dr[5];
    int nd = GetAnswerofFiveEquation(d, dr, lo, hi);
    double points[7];
    int count = 0;
    points[count++] = lo;
    for (int i = 0; i < nd; i++)
        if (dr[i] > lo && dr[i] < hi)
            points[count++] = dr[i];
    points[count++] = hi;
    return WalkRoots(c, 6, points, count, roots);
}

int GetAnswerofTwoElements(double m[2][2], double v[2]) {
    double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    if (std::fabs(det) < GEOM_EPS)
        return 0;
    double v0 = v[0], v1 = v[1];
    v[0] = (v0 * m[1][1] - m[0][1] * v1) / det;
    v[1] = (m[0][0] * v1 - m[1][0] * v0) / det;
    return 1;
}

namespace {

template <int N> int GaussJordan(double (*m)[N], double* v, bool lastColumnFirst) {
    bool chosen[N] = {};
    for (int step = 0; step < N; step++) {
        int col = lastColumnFirst ? N - 1 - step : step;
        int pivot = -1;
        double best = 0;
        for (int r = 0; r < N; r++)
            if (!chosen[r] && (pivot < 0 || std::fabs(m[r][col]) > best))
                pivot = r, best = std::fabs(m[r][col]);
        if (best < GEOM_EPS)
            return 0;
        chosen[pivot] = true;
        for (int i = 0; i < N; i++) {
            if (i == pivot)
                continue;
            double f = -m[i][col] / m[pivot][col];
            for (int k = 0; k < N; k++)
                m[i][k] += f * m[pivot][k];
            v[i] += f * v[pivot];
        }
    }
    double x[N];
    for (int r = 0; r < N; r++) {
        int col = 0;
        for (int k = 1; k < N; k++)
            if (std::fabs(m[r][k]) > std::fabs(m[r][col]))
                col = k;
        if (std::fabs(m[r][col]) < GEOM_EPS)
            return 0;
        x[col] = v[r] / m[r][col];
    }
    for (int k = 0; k < N; k++)
        v[k] = x[k];
    return 1;
}

} // namespace

int GetAnswerofThreeElements(double m[3][3], double v[3]) { return GaussJordan<3>(m, v, true); }

int GetAnswerofFourElements(double m[4][4], double v[4]) { return GaussJordan<4>(m, v, false); }
