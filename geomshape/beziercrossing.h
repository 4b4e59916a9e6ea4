// Where scan lines y = constant cross one y-monotone part of a Bezier: the x that
// GetIntPointofRealLineSpline gives first, to the bit, with what does not depend on the line (the turn of
// the part upwards, its power form, the solver's scaling where the line does not change it) worked out
// once for the part. The solver's steps that depend on the line are done as GetRealAnswerOfTwoTimeEquation
// and GetRealAnswerOfThreeTimeEquation do them, on the same operands in the same order, so every rounding
// is the same; only the first root that passes the tests is worked out when it passes (the rest are not
// read).
#pragma once

#include "dpoint.h"
#include "eqsolve.h"
#include "geomconst.h"

#include <algorithm>
#include <cmath>
#include <utility>

class BezierLineCrossing {
public:
    // part: the four control points of the part; it is turned to run upwards as the crossing turns it.
    void Set(CDPoint* p) {
        m_bFlat = std::fabs(p[3].y - p[0].y) < GEOM_EPS;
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

private:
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

    bool m_bFlat = true, m_bCubic = false, m_bNone = false, m_bScaled = false;
    double m_x0 = 0, m_y0 = 0, m_y3 = 0;
    double m_A = 0, m_B = 0, m_C = 0, m_Ax = 0, m_Bx = 0, m_Cx = 0, m_A3 = 0, m_B2 = 0;
    double m_BA = 0, m_CA = 0, m_mBC = 0;
    Coefs m_q{};
};
