// Curve measures.
//
// Circular arcs are measured by the angles of their ends (GetAngle of end - centre). Elliptic arcs are
// measured by the parameter t of a point: its vector from the centre turned into the ellipse's own frame
// (quarter turns exact), where it reads (a cos t, b sin t). The length of an elliptic arc is
// a * integral of sqrt(|1 - k^2 cos^2 t|) dt with k = sqrt(|a^2 - b^2|) / a, integrated by Romberg's
// method piecewise per quadrant: the partial quadrants at both ends are integrated, the whole quadrants
// between them count a quarter of the full length each. Points at a distance on an elliptic arc are
// found by bisecting the parameter until the measured length meets the target.
#include "curvemeasure.h"

#include "wholenumber.h"

#include <cmath>

namespace {

double EllipseIntegrand(double t, int, double* p) {
    double kc = *p * std::cos(t);
    return std::sqrt(std::fabs(1 - kc * kc));
}

double Eccentricity(double a, double b) { return std::sqrt(std::fabs(a * a - b * b)) / a; }

double FullEllipseLength(double a, double b) {
    double k = Eccentricity(a, b);
    return 4 * a * Intergrate(0, GEOM_HALF_PI, 1, &k, EllipseIntegrand);
}

// The quadrant of a parameter, 0 to 3: below the first it is the first, beyond the last the last. A NaN
// parameter (a point or a centre not a number) is taken in the first quadrant; its length comes out NaN.
int QuadrantOf(double t) {
    return WholeWithin<int>(2 * t / GEOM_PI, WHOLE_TRUNCATE, 0, 3, 0);
}

// Parameter of a point already in the ellipse's own frame.
double FrameParameter(const CDPoint& q, double a, double b) { return CDPoint(q.x * b, q.y * a).GetAngle(); }

// The elliptic arc length with the whole ellipse's length supplied, so that searches measure many arcs
// of one ellipse without integrating the whole ellipse every time.
double EllipseArcLength(double full, const CDPoint& centre, double a, double b, const CDPoint& start,
                        const CDPoint& end, double angle) {
    CDPoint s = (start - centre).GetRotate(-angle);
    CDPoint e = (end - centre).GetRotate(-angle);
    double t1 = FrameParameter(s, a, b), t2 = FrameParameter(e, a, b);
    int q1 = QuadrantOf(t1), q2 = QuadrantOf(t2);
    if (q1 == q2) {
        if (t1 < t2)
            return GetLengthEllipseArc(a, b, s, e, q1);
        return full - GetLengthEllipseArc(a, b, e, s, q1);
    }
    double u1 = q1 * GEOM_PI / 2 + GEOM_HALF_PI, u2 = q2 * GEOM_PI / 2;
    CDPoint p1(a * std::cos(u1), b * std::sin(u1)), p2(a * std::cos(u2), b * std::sin(u2));
    int whole = q1 < q2 ? q2 - q1 - 1 : q2 - q1 + 3;
    return GetLengthEllipseArc(a, b, s, p1, q1) + whole * full / 4 + GetLengthEllipseArc(a, b, p2, e, q2);
}

} // namespace

double ChangeFloatLmtPoint(double x, int n) {
    if (!std::isfinite(x))
        return x;
    double s = x < 0 ? -1 : 1, v = std::fabs(x);
    if (n > 9)
        n = 9;
    int32_t m = 1;
    for (int i = 0; i < n; i++)
        m *= 10, v *= 10;
    // floor(v + 0.5) is the integer part of v + 0.5 for every v >= 0, also beyond the 32-bit range.
    return s * std::floor(v + 0.5) / m;
}

double GetAreaLine(CDPoint p1, CDPoint p2) { return (p1.y + p2.y) * (p2.x - p1.x) / 2; }

double GetAreaCircle(CDPoint, double r) { return r * r * GEOM_PI; }

double GetAreaEllipse(CDPoint, double a, double b) { return a * b * GEOM_PI; }

double GetAreaArc(CDPoint centre, double r, CDPoint start, CDPoint end) {
    double a1 = (start - centre).GetAngle(), a2 = (end - centre).GetAngle();
    return (std::cos(a2) - std::cos(a1)) * centre.y * r + (std::sin(2 * a2) - std::sin(2 * a1)) * r * r / 4 -
           (a2 - a1) * r * r / 2;
}

double GetAreaEllipseArc(CDPoint centre, double a, double b, CDPoint start, CDPoint end, double angle) {
    double t1 = FrameParameter((start - centre).GetRotate(-angle), a, b);
    double t2 = FrameParameter((end - centre).GetRotate(-angle), a, b);
    double c = std::cos(angle), s = std::sin(angle), y0 = centre.y;
    double dsin2 = std::sin(2 * t2) - std::sin(2 * t1), dt = t2 - t1;
    return a * y0 * c * (std::cos(t2) - std::cos(t1)) - b * y0 * s * (std::sin(t2) - std::sin(t1)) +
           (a * a + b * b) * c * s * (std::cos(2 * t2) - std::cos(2 * t1)) / 4 +
           a * b * c * c * (dsin2 / 4 - dt / 2) - a * b * s * s * (dsin2 / 4 + dt / 2);
}

double GetLengthLine(CDPoint p1, CDPoint p2) {
    double dx = p1.x - p2.x, dy = p1.y - p2.y;
    return std::sqrt(dx * dx + dy * dy);
}

double GetLengthCircle(CDPoint, double r) { return r * GEOM_TWO_PI; }

double GetLengthEllipse(const CDPoint&, double a, double b) { return FullEllipseLength(a, b); }

double GetLengthArc(const CDPoint& centre, double r, const CDPoint& start, const CDPoint& end) {
    double a1 = (start - centre).GetAngle(), a2 = (end - centre).GetAngle();
    if (std::fabs(a1 - a2) < GEOM_EPS)
        return 0;
    if (a2 <= a1)
        a2 += GEOM_TWO_PI;
    return r * (a2 - a1);
}

double GetLengthEllipseArc(const CDPoint& centre, double a, double b, const CDPoint& start, const CDPoint& end,
                           double angle) {
    return EllipseArcLength(FullEllipseLength(a, b), centre, a, b, start, end, angle);
}

double GetLengthEllipseArc(double a, double b, const CDPoint& ip1, const CDPoint& ip2, int quadrant) {
    CDPoint p1 = ip1, p2 = ip2;
    switch (quadrant) {
    case 1:
        p1 = CDPoint(-ip2.x, ip2.y), p2 = CDPoint(-ip1.x, ip1.y);
        break;
    case 2:
        p1 = -ip1, p2 = -ip2;
        break;
    case 3:
        p1 = CDPoint(ip2.x, -ip2.y), p2 = CDPoint(ip1.x, -ip1.y);
        break;
    default:
        break;
    }
    return GetLengthEllipseArc(a, b, p1, p2);
}

double GetLengthEllipseArc(double a, double b, const CDPoint& p1, const CDPoint& p2) {
    if (std::fabs(p1.x - p2.x) < GEOM_EPS)
        return 0;
    double k = Eccentricity(a, b);
    double t1 = std::atan2(a * p1.y, b * p1.x), t2 = std::atan2(a * p2.y, b * p2.x);
    return a * Intergrate(t1, t2, 1, &k, EllipseIntegrand);
}

double GetLinePointByDistance(CDPoint& out, const CDPoint& start, const CDPoint& end, double d) {
    double len = GetLengthLine(start, end);
    if (len < GEOM_EPS) {
        out = start;
        return 0;
    }
    double t = d / len;
    out = CDPoint(start.x * (1 - t) + end.x * t, start.y * (1 - t) + end.y * t);
    return len - d;
}

double GetArcPointByDistance(CDPoint& out, const CDPoint& centre, double r, const CDPoint& start,
                             const CDPoint& end, double d) {
    double len = GetLengthArc(centre, r, start, end);
    if (d <= GEOM_EPS) {
        out = start;
    } else if (d >= len) {
        out = end;
    } else {
        double a1 = (start - centre).GetAngle(), a2 = (end - centre).GetAngle(), t = d / len;
        double u = a1 >= a2 ? a1 * (1 - t) + (a2 + GEOM_TWO_PI) * t : a1 * (1 - t) + a2 * t;
        out = CDPoint(centre.x + r * std::cos(u), centre.y + r * std::sin(u));
    }
    return len - d;
}

double GetEArcPointByDistance(CDPoint& out, const CDPoint& centre, double a, double b, const CDPoint& start,
                              const CDPoint& end, double angle, double d) {
    double full = FullEllipseLength(a, b);
    double len, target;
    CDPoint lo, hi;
    if (d >= 0) {
        len = EllipseArcLength(full, centre, a, b, start, end, angle);
        lo = start, hi = end, target = d;
        if (std::fabs(target) < GEOM_EPS) {
            out = start;
            return len - target;
        }
        if (target >= len) {
            out = end;
            return len - target;
        }
    } else {
        // Backwards from start: the same search on the rest of the ellipse, from end round to start.
        len = EllipseArcLength(full, centre, a, b, end, start, angle);
        lo = end, hi = start, target = len + d;
        if (target < GEOM_EPS) {
            // At or beyond the far end of the rest of the ellipse.
            out = end;
            return len - target;
        }
    }
    lo = (lo - centre).GetRotate(-angle);
    hi = (hi - centre).GetRotate(-angle);
    const CDPoint lo0 = lo, origin;
    CDPoint u = lo;
    // Each step halves the parameter interval; the cap only guards against a search that cannot
    // separate its ends in floating point.
    for (int step = 0; step < 200; step++) {
        double tLo = std::atan2(a * lo.y, b * lo.x), tHi = std::atan2(a * hi.y, b * hi.x);
        double m = (tLo + tHi) / 2;
        if (tHi <= tLo)
            m += GEOM_PI;
        u = CDPoint(a * std::cos(m), b * std::sin(m));
        double l = EllipseArcLength(full, origin, a, b, lo0, u, 0);
        if (std::fabs(l - target) < GEOM_EPS)
            break;
        if (target <= l)
            hi = u;
        else
            lo = u;
        if (GetLengthLine(lo, hi) < GEOM_EPS)
            break;
    }
    out = u.GetRotate(angle) + centre;
    return len - target;
}

double Intergrate(double lo, double hi, int n, double* p, GEOM_INTEGRAND f) {
    constexpr int kPasses = 9;
    constexpr double kStop = 1.0000000000000002e-8;
    double h = hi - lo;
    double row[kPasses + 1];
    row[0] = h * (f(lo, n, p) + f(hi, n, p)) / 2;
    double t = row[0];
    for (int k = 1; k <= kPasses; k++) {
        int m = 1 << (k - 1);
        double sum = 0;
        for (int i = 0; i < m; i++)
            sum += f(lo + (i + 0.5) * h, n, p);
        t = (row[0] + h * sum) / 2;
        double g = 1;
        for (int j = 1; j <= k; j++) {
            g *= 4;
            double next = (g * t - row[j - 1]) / (g - 1);
            row[j - 1] = t;
            t = next;
        }
        double e = std::fabs(t - row[k - 1]);
        row[k] = t;
        h /= 2;
        if (e < kStop)
            break;
    }
    return t;
}
