// Where scan lines y = constant cross one y-monotone part of a Bezier: the x that
// GetIntPointofRealLineSpline gives first, to the bit, with what does not depend on the line (the turn of
// the part upwards, its power form, the solver's scaling where the line does not change it) worked out
// once for the part. The solver's steps that depend on the line are done as GetRealAnswerOfTwoTimeEquation
// and GetRealAnswerOfThreeTimeEquation do them, on the same operands in the same order, so every rounding
// is the same; only the first root that passes the tests is worked out when it passes (the rest are not
// read). CrossTwo does two lines at once with the same operations on two lanes (SSE2: each lane rounds as
// the scalar operation does) where both take the common way.
#pragma once

#include "dpoint.h"
#include "eqsolve.h"
#include "geomconst.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <emmintrin.h>

class BezierLineCrossing {
public:
    // part: the four control points of the part; it is turned to run upwards as the crossing turns it.
    void Set(CDPoint* p) {
        m_bFlat = std::fabs(p[3].y - p[0].y) < GEOM_EPS;
        m_bTwo = false;
        if (m_bFlat)
            return;
        if (p[0].y > p[3].y) {
            std::swap(p[0], p[3]);
            std::swap(p[1], p[2]);
        }
        m_x0 = p[0].x, m_y0 = p[0].y, m_y3 = p[3].y;
        // y(t) = A t^3 + B t^2 + C t + D in power form.
        m_A = -p[0].y + 3 * p[1].y - 3 * p[2].y + p[3].y;
        m_B = 3 * p[0].y - 6 * p[1].y + 3 * p[2].y;
        m_C = -3 * p[0].y + 3 * p[1].y;
        m_Ax = -p[0].x + 3 * p[1].x - 3 * p[2].x + p[3].x;
        m_Bx = 3 * p[0].x - 6 * p[1].x + 3 * p[2].x;
        m_Cx = -3 * p[0].x + 3 * p[1].x;
        m_A3 = 3 * m_A, m_B2 = 2 * m_B;
        m_bCubic = std::fabs(m_A) > GEOM_EPS;
        if (m_bCubic) {
            m_BA = m_B / m_A, m_CA = m_C / m_A;
            return;
        }
        // The quadratic B t^2 + C t + D; its scale max(|B|, |C|, |D|) is that of B and C wherever
        // |D| is not larger.
        m_bNone = !std::isfinite(m_B) || !std::isfinite(m_C) || (std::fabs(m_B) < GEOM_EPS && std::fabs(m_C) < GEOM_EPS);
        m_mBC = std::max(std::fabs(m_B), std::fabs(m_C));
        m_bScaled = m_mBC > GEOM_EPS && std::fabs(m_B / m_mBC) > GEOM_EPS;
        Quadratic(m_bScaled ? m_B / m_mBC : m_B, m_bScaled ? m_C / m_mBC : m_C, m_q);
        m_bTwo = !m_bNone;
        m_bLinear = std::fabs(m_q.a) < GEOM_EPS;
    }

    // The crossing of the line y; false where GetIntPointofRealLineSpline finds none.
    bool Cross(double y, double& x) const {
        if (m_bFlat)
            return false;
        if (std::fabs(m_y0 - y) < GEOM_EPS) {
            x = m_x0;
            return true;
        }
        if (y < m_y0 - GEOM_EPS || y > m_y3 - GEOM_EPS)
            return false;
        const double d = m_y0 - y;
        if (m_bCubic) {
            double roots[3];
            const int n = GetRealAnswerOfThreeTimeEquation(m_BA, m_CA, d / m_A, roots);
            for (int i = 0; i < n; i++)
                if (Take(roots[i], x))
                    return true;
            return false;
        }
        if (m_bNone || !std::isfinite(d))
            return false;
        const double ad = std::fabs(d);
        if (ad <= m_mBC) {
            const double c = m_bScaled ? d / m_mBC : d;
            return QuadraticRoot(m_q, c, x);
        }
        // The line's own term sets the scale.
        double a = m_B, b = m_C, c = d;
        if (ad > GEOM_EPS && std::fabs(m_B / ad) > GEOM_EPS)
            a /= ad, b /= ad, c /= ad;
        Coefs q;
        Quadratic(a, b, q);
        return QuadraticRoot(q, c, x);
    }

    // The crossings of the lines ya and yb, true where both go the common way: the line inside the part,
    // not within GEOM_EPS of its low end, both lines with the scale of B and C or both with their own (and
    // scaled), and (for a quadratic) the first root of two that lie apart kept. They are then what Cross
    // gives; false (xa, xb not set) otherwise.
    bool CrossTwo(double ya, double yb, double& xa, double& xb) const {
        if (!m_bTwo)
            return false;
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d eps = _mm_set1_pd(GEOM_EPS);
        const __m128d y = _mm_set_pd(yb, ya);
        const __m128d d = _mm_sub_pd(_mm_set1_pd(m_y0), y);
        const __m128d ad = _mm_andnot_pd(sign, d);
        // Lines through the low end or outside the part.
        __m128d off = _mm_cmplt_pd(ad, eps);
        off = _mm_or_pd(off, _mm_cmplt_pd(y, _mm_set1_pd(m_y0 - GEOM_EPS)));
        off = _mm_or_pd(off, _mm_cmpgt_pd(y, _mm_set1_pd(m_y3 - GEOM_EPS)));
        if (_mm_movemask_pd(off))
            return false;
        const __m128d mBC = _mm_set1_pd(m_mBC);
        __m128d t;
        if (_mm_movemask_pd(_mm_cmple_pd(ad, mBC)) == 3) {
            // The scale of B and C: the quadratic is the part's own.
            const __m128d c = m_bScaled ? _mm_div_pd(d, mBC) : d;
            if (m_bLinear) {
                t = _mm_div_pd(_mm_xor_pd(c, sign), _mm_set1_pd(m_q.b));
            } else if (!QuadraticTwo(_mm_set1_pd(m_q.b), _mm_set1_pd(m_q.bb), _mm_set1_pd(m_q.a4),
                                     _mm_set1_pd(m_q.a2), c, t)) {
                return false;
            }
        } else {
            // Both lines' own terms set the scale (finite, larger than B and C), and both are scaled:
            // a = B / |d|, b = C / |d|, c = d / |d|.
            const __m128d big = _mm_and_pd(_mm_cmpgt_pd(ad, mBC), _mm_cmple_pd(ad, _mm_set1_pd(DBL_MAX)));
            if (_mm_movemask_pd(big) != 3)
                return false;
            const __m128d a = _mm_div_pd(_mm_set1_pd(m_B), ad);
            if (_mm_movemask_pd(_mm_and_pd(_mm_cmpgt_pd(ad, eps), _mm_cmpgt_pd(_mm_andnot_pd(sign, a), eps))) != 3)
                return false;
            const __m128d b = _mm_div_pd(_mm_set1_pd(m_C), ad), c = _mm_div_pd(d, ad);
            // |a| is above GEOM_EPS: a quadratic.
            if (!QuadraticTwo(b, _mm_mul_pd(b, b), _mm_mul_pd(_mm_set1_pd(4.0), a), _mm_mul_pd(_mm_set1_pd(2.0), a),
                              c, t))
                return false;
        }
        // Take: on the part within GEOM_EPS, and not where it runs level inside.
        const __m128d one = _mm_set1_pd(1.0);
        __m128d skip = _mm_or_pd(_mm_cmplt_pd(t, _mm_set1_pd(-GEOM_EPS)), _mm_cmpgt_pd(t, _mm_set1_pd(1 + GEOM_EPS)));
        const __m128d slope = _mm_add_pd(
            _mm_mul_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(m_A3), t), _mm_set1_pd(m_B2)), t), _mm_set1_pd(m_C));
        const __m128d atEnd = _mm_or_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, t), eps),
                                        _mm_cmplt_pd(_mm_andnot_pd(sign, _mm_sub_pd(t, one)), eps));
        skip = _mm_or_pd(skip, _mm_andnot_pd(atEnd, _mm_cmplt_pd(_mm_andnot_pd(sign, slope), eps)));
        if (_mm_movemask_pd(skip))
            return false;
        __m128d x = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(m_Ax), t), _mm_set1_pd(m_Bx));
        x = _mm_add_pd(_mm_mul_pd(x, t), _mm_set1_pd(m_Cx));
        x = _mm_add_pd(_mm_mul_pd(x, t), _mm_set1_pd(m_x0));
        xa = _mm_cvtsd_f64(x);
        xb = _mm_cvtsd_f64(_mm_unpackhi_pd(x, x));
        return true;
    }

private:
    // QuadraticRoot's first root on two lanes (a quadratic of two roots that lie apart, b of one sign on
    // both lanes); false where a lane goes another way.
    static bool QuadraticTwo(__m128d b, __m128d bb, __m128d a4, __m128d a2, __m128d c, __m128d& t) {
        const __m128d sign = _mm_set1_pd(-0.0);
        const __m128d disc = _mm_sub_pd(bb, _mm_mul_pd(a4, c));
        const __m128d r = _mm_sqrt_pd(_mm_andnot_pd(sign, disc));
        // A negative discriminant or a double root goes the scalar way.
        if (_mm_movemask_pd(_mm_or_pd(_mm_cmplt_pd(disc, _mm_set1_pd(-1.0000000000000002e-10)),
                                      _mm_cmpnlt_pd(_mm_set1_pd(GEOM_EPS), r))) != 0)
            return false;
        const int positive = _mm_movemask_pd(_mm_cmpgt_pd(b, _mm_setzero_pd()));
        const int negative = _mm_movemask_pd(_mm_cmplt_pd(b, _mm_setzero_pd()));
        if (positive == 3)
            t = _mm_div_pd(_mm_mul_pd(_mm_set1_pd(-2.0), c), _mm_add_pd(b, r));
        else if (negative == 3)
            t = _mm_div_pd(_mm_sub_pd(r, b), a2);
        else if (positive == 0 && negative == 0)
            t = _mm_div_pd(r, a2);
        else
            return false;
        return true;
    }

    // A quadratic a t^2 + b t + c after scaling, with what does not depend on c.
    struct Coefs {
        double a, b, bb, a4, a2;
    };
    static void Quadratic(double a, double b, Coefs& q) {
        q.a = a, q.b = b, q.bb = b * b, q.a4 = 4 * a, q.a2 = 2 * a;
    }

    // The first root of a t^2 + b t + c, in GetRealAnswerOfTwoTimeEquation's order, that passes Take.
    bool QuadraticRoot(const Coefs& q, double c, double& x) const {
        if (std::fabs(q.a) < GEOM_EPS)
            return Take(-c / q.b, x);
        const double disc = q.bb - q.a4 * c;
        if (disc < -1.0000000000000002e-10)
            return false;
        const double r = std::sqrt(std::fabs(disc));
        if (r > GEOM_EPS) {
            if (q.b > 0)
                return Take(-2 * c / (q.b + r), x) || Take((-q.b - r) / q.a2, x);
            if (q.b < 0)
                return Take((r - q.b) / q.a2, x) || Take(2 * c / (r - q.b), x);
            return Take(r / q.a2, x) || Take(-r / q.a2, x);
        }
        return Take(-q.b / q.a2, x);
    }

    // The root t kept as GetIntPointofRealLineSpline keeps it (on the part, within GEOM_EPS, and not where
    // the part runs level inside), and its x.
    bool Take(double t, double& x) const {
        if (t < -GEOM_EPS || t > 1 + GEOM_EPS)
            return false;
        const double slope = (m_A3 * t + m_B2) * t + m_C;
        const bool atEnd = std::fabs(t) < GEOM_EPS || std::fabs(t - 1) < GEOM_EPS;
        if (!atEnd && std::fabs(slope) < GEOM_EPS)
            return false;
        x = ((m_Ax * t + m_Bx) * t + m_Cx) * t + m_x0;
        return true;
    }

    bool m_bFlat = true, m_bCubic = false, m_bNone = false, m_bScaled = false, m_bTwo = false, m_bLinear = false;
    double m_x0 = 0, m_y0 = 0, m_y3 = 0;
    double m_A = 0, m_B = 0, m_C = 0, m_Ax = 0, m_Bx = 0, m_Cx = 0, m_A3 = 0, m_B2 = 0;
    double m_BA = 0, m_CA = 0, m_mBC = 0;
    Coefs m_q{};
};
