// Helpers shared by the spline sources: evaluation of four control points, and real roots of cubics and
// sextics scaled before they go to the geometry library's solvers.
//
// The solvers decide the degree of a polynomial by absolute tolerances on its leading coefficients;
// coefficients made of millimetre coordinates can be far larger or smaller than 1, so each polynomial is
// first divided by its largest coefficient, and every root found is polished by Newton steps on the
// unscaled polynomial.
#pragma once

#include "dpoint.h"

#include <cmath>

namespace curvework {

// Parameters closer than this count as one point on a curve (roots of the polynomials, piece borders).
constexpr double PARAM_EPS = 1e-9;

inline CDPoint Eval(const CDPoint* p, double t) {
    double s = 1 - t;
    double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
    return CDPoint(b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x,
                   b0 * p[0].y + b1 * p[1].y + b2 * p[2].y + b3 * p[3].y);
}

inline CDPoint Deriv(const CDPoint* p, double t) {
    double s = 1 - t;
    double d0 = 3 * s * s, d1 = 6 * s * t, d2 = 3 * t * t;
    return CDPoint(d0 * (p[1].x - p[0].x) + d1 * (p[2].x - p[1].x) + d2 * (p[3].x - p[2].x),
                   d0 * (p[1].y - p[0].y) + d1 * (p[2].y - p[1].y) + d2 * (p[3].y - p[2].y));
}

inline CDPoint Deriv2(const CDPoint* p, double t) {
    CDPoint a = p[2] - p[1] * 2 + p[0], b = p[3] - p[2] * 2 + p[1];
    return (a * (1 - t) + b * t) * 6;
}

inline double Dot(const CDPoint& a, const CDPoint& b) {
    return a.x * b.x + a.y * b.y;
}
inline double Cross(const CDPoint& a, const CDPoint& b) {
    return a.x * b.y - a.y * b.x;
}
inline double Len(const CDPoint& a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}

// Power-basis coefficients of one coordinate: c[0] t^3 + c[1] t^2 + c[2] t + c[3].
void CubicCoefs(double p0, double p1, double p2, double p3, double* c);

// Real roots of c[0] t^3 + ... + c[3] within lo .. hi, ascending, repeats within PARAM_EPS merged.
int CubicRoots(const double* c, double lo, double hi, double* roots);
// The same for c[0] t^5 + ... + c[5] (at most 5 roots) and for c[0] t^6 + ... + c[6] (at most 6 roots).
int QuinticRoots(const double* c, double lo, double hi, double* roots);
int SexticRoots(const double* c, double lo, double hi, double* roots);

// Control points of the part from u to v, by the curve's polar form (reversed when u > v).
void SubCurve(const CDPoint* p, double u, double v, CDPoint* out);

} // namespace curvework
