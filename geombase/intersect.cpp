// Intersections of segments, circles, ellipses and arcs.
//
// Every pair is reduced to closed forms: two lines by their equations A x + B y = C; a line and a circle
// or an ellipse by putting the line into the curve's equation in the curve's own frame (a quadratic);
// two circles by the radical line (a quadratic in y); two ellipses by the first ellipse's parameter
// (cos f, sin f) put into the second's equation, squared into a quartic in cos f whose false roots the
// squaring brings in are removed by checking each point against the second ellipse. Arcs are their full
// curves followed by the chord test IsPtOnArc, which sets or clears the arc's flag bit; points outside a
// bounded curve are still reported with the bit clear.
//
// A line meets an ellipse in a quadratic along the axis (of the ellipse's frame) that the line runs along
// more, so that the two crossings stay apart for lines near the ellipse's axes at any turn. The count 4 of
// a pair with an elliptic arc means coinciding circles only while no point was found: a circle and an
// ellipse can cross four times.
//
// Flags: bit 0 the first curve, bit 1 the second, bit 4 a touching point. Points are moved into and out
// of an ellipse's own frame with the exact quarter-turn rotation of CDPoint::GetRotate and its exact inverse.
#include "intersect.h"
#include "eqsolve.h"
#include "pointdist.h"
#include "realequal.h"

#include <cmath>

namespace {

// Relative rounding of a solver's root beyond an ellipse's semi-axis that still counts as the vertex.
constexpr double kVertexRoundRel = 1e-12;

tagINTERSECTPOINT Item(const CDPoint& p, int32_t flag) {
    tagINTERSECTPOINT it{};
    it.point = p;
    it.flag = flag;
    return it;
}

int32_t OnSegment(const CDPoint& p, const CDPoint& a, const CDPoint& b) { return IsPtOnLine(p, a, b) ? 1 : 0; }

// Turned by an angle with plain cos and sin.
CDPoint Turn(const CDPoint& p, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return CDPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

// Turned back by an angle: the exact inverse of CDPoint::GetRotate (angle), whose matrix it transposes, so
// that a point taken into an ellipse's own frame and out again is turned by one and the same turn both
// ways, snapped to a quarter turn or not (GetRotate (-angle) snaps only near some of the quarter turns
// that GetRotate (angle) snaps near).
CDPoint TurnBack(const CDPoint& p, double angle) {
    const CDPoint ex = CDPoint(1, 0).GetRotate(angle), ey = CDPoint(0, 1).GetRotate(angle);
    return CDPoint(p.x * ex.x + p.y * ex.y, p.x * ey.x + p.y * ey.y);
}

void AddEnds(CIntersectPointArray& out, std::initializer_list<CDPoint> ends) {
    for (const CDPoint& p : ends)
        out.Add(Item(p, INTERSECT_ON_FIRST | INTERSECT_ON_SECOND));
}

} // namespace

void GetLineEquation(CDPoint p1, CDPoint p2, double& A, double& B, double& C) {
    A = p2.y - p1.y;
    B = p1.x - p2.x;
    C = p1.x * p2.y - p2.x * p1.y;
    double n = std::sqrt(A * A + B * B);
    if (n > GEOM_EPS)
        A /= n, B /= n, C /= n;
}

int GetRelationOfPtLine(CDPoint p, CDPoint a, CDPoint b) {
    double len = GetDistPtToPt(a, b);
    if (len < GEOM_EPS)
        return 0;
    double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (std::fabs(cross) / len < GEOM_EPS)
        return 0;
    return cross > 0 ? 1 : -1;
}

int IsPtOnLine(CDPoint p, CDPoint a, CDPoint b) {
    if (p == a || p == b)
        return 1;
    bool alongX = std::fabs(a.y - b.y) < std::fabs(a.x - b.x);
    double v = alongX ? p.x : p.y, va = alongX ? a.x : a.y, vb = alongX ? b.x : b.y;
    return v >= std::fmin(va, vb) && v <= std::fmax(va, vb);
}

int IsPtOnArc(CDPoint p, CDPoint, double, CDPoint start, CDPoint end) {
    if (GetDistPtToPt(p, start) < GEOM_EPS || GetDistPtToPt(p, end) < GEOM_EPS)
        return 1;
    return GetRelationOfPtLine(p, start, end) != 1;
}

int IsPtOnEArc(CDPoint p, CDPoint centre, double a, double, double, CDPoint start, CDPoint end) {
    return IsPtOnArc(p, centre, a, start, end);
}

CDPoint GetCircleRate(const CDPoint& p, const CDPoint& centre, double) {
    return CDPoint(p.y - centre.y, centre.x - p.x);
}

CDPoint GetEllipseRate(const CDPoint& p, const CDPoint& centre, double a, double b, double angle) {
    CDPoint q = TurnBack(p - centre, angle);
    return CDPoint(q.y * a / b, -(q.x * b / a)).GetRotate(angle);
}

// The foot (x, y) in the ellipse's frame satisfies x (Y b^2 + D y) = X a^2 y with D = a^2 - b^2 and the
// ellipse equation; eliminating x leaves a quartic in y. Each root gives two candidate x, kept when they
// satisfy the first equation.
int GetPointofNormalEllipse(CDPointArray& out, CDPoint p, CDPoint centre, double a, double b, double angle) {
    CDPoint q = TurnBack(p - centre, angle);
    double X = q.x, Y = q.y, D = a * a - b * b;
    double b2 = b * b, b4 = b2 * b2, a2 = a * a;
    double k4 = D * D, k3 = 2 * D * Y * b2, k2 = (X * X * a2 + Y * Y * b2 - D * D) * b2, k1 = -2 * D * Y * b4,
           k0 = -Y * Y * b4 * b2;
    double roots[4];
    int n = std::fabs(k4) <= GEOM_EPS ? GetRealAnswerOfThreeTimeEquation(k3, k2, k1, k0, roots)
                                      : GetRealAnswerOfFourTimeEquation(k3 / k4, k2 / k4, k1 / k4, k0 / k4, roots);
    for (int i = 0; i < n; i++) {
        // A foot at a vertex of the minor axis may come out a rounding beyond it.
        double y = roots[i];
        if (std::fabs(y) > b && std::fabs(y) <= b * (1 + kVertexRoundRel))
            y = std::copysign(b, y);
        if (!(std::fabs(y) <= b))
            continue;
        double x = std::sqrt(std::fabs((1 - y * y / b2) * a2));
        for (double xs : {x, -x})
            if (std::fabs(((Y * b2 + D * y) * xs - X * a2 * y) / (a2 * b2)) < GEOM_EPS)
                out.Add(CDPoint(xs, y));
    }
    for (INT_PTR i = 0; i < out.GetSize(); i++)
        out[i] = out[i].GetRotate(angle) + centre;
    return (int)out.GetSize();
}

int GetPointsofLineLineIntersect(CIntersectPointArray& out, const CDPoint& a1, const CDPoint& a2,
                                 const CDPoint& b1, const CDPoint& b2) {
    out.SetSize(0, 2);
    if (a1 == a2 || b1 == b2)
        return 0;
    double A1, B1, C1, A2, B2, C2;
    GetLineEquation(a1, a2, A1, B1, C1);
    GetLineEquation(b1, b2, A2, B2, C2);
    double det = A1 * B2 - A2 * B1;
    if (std::fabs(det) >= GEOM_EPS) {
        CDPoint p((C1 * B2 - B1 * C2) / det, (A1 * C2 - A2 * C1) / det);
        out.Add(Item(p, OnSegment(p, a1, a2) | (OnSegment(p, b1, b2) << 1)));
        return 1;
    }
    double e1 = C2 * A1 - A2 * C1, e2 = C2 * B1 - B2 * C1;
    if (std::fabs(e1) >= GEOM_EPS || std::fabs(e2) >= GEOM_EPS)
        return 0;
    // Collinear: the ends of each segment that lie on the other one.
    auto tryEnd = [&](const CDPoint& p, const CDPoint& s1, const CDPoint& s2) {
        CDPoint foot;
        if (IsPtOnLine(p, s1, s2) && GetDistPtToDefineLine(p, s1, s2, foot) < GEOM_EPS)
            out.Add(Item(p, INTERSECT_ON_FIRST | INTERSECT_ON_SECOND));
    };
    tryEnd(b1, a1, a2);
    tryEnd(b2, a1, a2);
    if (!(a1 == b1) && !(a1 == b2))
        tryEnd(a1, b1, b2);
    if (!(a2 == b1) && !(a2 == b2))
        tryEnd(a2, b1, b2);
    return (int)out.GetSize();
}

int GetPointsofLineCircleIntersect(CIntersectPointArray& out, const CDPoint& p1, const CDPoint& p2,
                                   const CDPoint& centre, double r) {
    if (p1 == p2)
        return 0;
    double A, B, C;
    GetLineEquation(p1 - centre, p2 - centre, A, B, C);
    double n = std::sqrt(A * A + B * B);
    if (n > 0)
        A /= n, B /= n, C /= n;
    auto add = [&](const CDPoint& p, bool touch) {
        out.Add(Item(p, INTERSECT_ON_SECOND | OnSegment(p, p1, p2) | (touch ? INTERSECT_TOUCH : 0)));
    };
    if (std::fabs(std::fabs(C) - r) < GEOM_EPS) {
        add(CDPoint(A * C, B * C) + centre, true);
        return 1;
    }
    if (std::fabs(A) < GEOM_EPS || std::fabs(B) < GEOM_EPS) {
        // Horizontal (A = 0) or vertical (B = 0): the crossing is read off directly.
        bool horizontal = std::fabs(A) < GEOM_EPS;
        double d = horizontal ? std::fabs(p1.y - centre.y) : std::fabs(p1.x - centre.x);
        if (d < r - GEOM_EPS) {
            double s = std::sqrt(std::fabs(r * r - d * d));
            if (horizontal) {
                add(CDPoint(centre.x - s, p1.y), false);
                add(CDPoint(centre.x + s, p1.y), false);
            } else {
                add(CDPoint(p1.x, centre.y - s), false);
                add(CDPoint(p1.x, centre.y + s), false);
            }
            return 2;
        }
        if (std::fabs(d - r) >= GEOM_EPS)
            return 0;
        add(horizontal ? CDPoint(centre.x, p1.y) : CDPoint(p1.x, centre.y), true);
        return 1;
    }
    if (std::fabs(A) + std::fabs(B) <= GEOM_EPS)
        return 0;
    double roots[2];
    int count = GetRealAnswerOfTwoTimeEquation(A * A + B * B, -2 * A * C, C * C - B * B * r * r, roots);
    for (int i = 0; i < count; i++) {
        double x = roots[i], y = (C - A * x) / B;
        if (count == 1)
            y = (y >= 0 ? 1 : -1) * std::sqrt(std::fabs(r * r - x * x));
        add(CDPoint(centre.x + x, centre.y + y), count == 1);
    }
    return count;
}

int GetPointsofLineEllipseIntersect(CIntersectPointArray& out, const CDPoint& p1, const CDPoint& p2,
                                    const CDPoint& centre, double a, double b, double angle) {
    if (std::fabs(a - b) < GEOM_EPS)
        return GetPointsofLineCircleIntersect(out, p1, p2, centre, a);
    CDPoint q1 = TurnBack(p1 - centre, angle), q2 = TurnBack(p2 - centre, angle);
    double A, B, C;
    GetLineEquation(q1, q2, A, B, C);
    out.SetSize(0, 4);
    if (std::fabs(A) < GEOM_EPS && std::fabs(B) < GEOM_EPS)
        return 0;
    CDPoint found[2];
    int count = 0;
    // Along the coordinate u the line runs more, the other one v = (C - P u) / Q put into
    // u^2 / pu^2 + v^2 / pv^2 = 1: y = (C - A x) / B, or, for a line nearer the own y axis, where dividing
    // by the small B would squeeze both crossings into nearly one x, x = (C - B y) / A.
    const bool alongX = std::fabs(B) >= std::fabs(A);
    const double P = alongX ? A : B, Q = alongX ? B : A, pu = alongX ? a : b, pv = alongX ? b : a;
    auto put = [&](double u) {
        const double v = (C - P * u) / Q;
        found[count++] = alongX ? CDPoint(u, v) : CDPoint(v, u);
    };
    const bool nearAxis = std::fabs(P) < GEOM_EPS;
    if (!IsExactZero(P)) {
        double k2 = Q * Q * pv * pv + P * P * pu * pu, k1 = -2 * P * C * pu * pu,
               k0 = C * C * pu * pu - Q * Q * pu * pu * pv * pv;
        if (std::fabs(k2) > GEOM_EPS)
            k1 /= k2, k0 /= k2, k2 = 1;
        double roots[2];
        const int n = GetRealAnswerOfTwoTimeEquation(k2, k1, k0, roots);
        // A line only a hair off an own axis keeps the axis rule below for touching and missing, so that
        // a tangent stays two coinciding points; its crossings come from the quadratic, on the line.
        if (!nearAxis || n == 2)
            for (int i = 0; i < n; i++)
                put(roots[i]);
    }
    if (nearAxis && count == 0) {
        // Parallel to an own axis: both symmetric points, also when they coincide.
        const double v = C / Q;
        double d = pv * pv - v * v;
        if (d < -GEOM_EPS)
            return 0;
        if (d < GEOM_EPS)
            d = 0;
        const double w = std::sqrt(std::fabs(d)) * pu / pv;
        // In the order (w, v), (-w, v) along x and (v, -w), (v, w) along y.
        put(alongX ? w : -w);
        put(alongX ? -w : w);
    }
    for (int i = 0; i < count; i++) {
        CDPoint p = found[i].GetRotate(angle) + centre;
        out.Add(Item(p, INTERSECT_ON_SECOND | OnSegment(p, p1, p2)));
    }
    if (out.GetSize() == 1)
        out[0].flag |= INTERSECT_TOUCH;
    return (int)out.GetSize();
}

int GetPointsofLineArcIntersect(CIntersectPointArray& out, CDPoint p1, CDPoint p2, CDPoint centre, double r,
                                CDPoint start, CDPoint end) {
    int n = GetPointsofLineCircleIntersect(out, p1, p2, centre, r);
    for (int i = 0; i < n; i++) {
        out[i].flag &= ~INTERSECT_ON_SECOND;
        if (IsPtOnArc(out[i].point, centre, r, start, end))
            out[i].flag |= INTERSECT_ON_SECOND;
    }
    return n;
}

int GetPointsofLineEArcIntersect(CIntersectPointArray& out, const CDPoint& p1, const CDPoint& p2,
                                 const CDPoint& centre, double a, double b, double angle, const CDPoint& start,
                                 const CDPoint& end) {
    int n = GetPointsofLineEllipseIntersect(out, p1, p2, centre, a, b, angle);
    for (int i = 0; i < n; i++) {
        out[i].flag &= ~INTERSECT_ON_SECOND;
        if (IsPtOnEArc(out[i].point, centre, a, b, angle, start, end))
            out[i].flag |= INTERSECT_ON_SECOND;
    }
    return n;
}

int GetPointsofCircleCircleIntersect(CIntersectPointArray& out, CDPoint c1, double r1, CDPoint c2, double r2) {
    const int32_t both = INTERSECT_ON_FIRST | INTERSECT_ON_SECOND;
    double d = GetDistPtToPt(c1, c2);
    if (r1 + r2 + GEOM_EPS < d || d < std::fabs(r1 - r2) - GEOM_EPS)
        return 0;
    if (d < GEOM_EPS)
        return 4;
    if (std::fabs(d - (r1 + r2)) < GEOM_EPS) {
        out.Add(Item(c1 + (c2 - c1) * (r1 / (r1 + r2)), both | INTERSECT_TOUCH));
        return 1;
    }
    if (std::fabs(d - std::fabs(r1 - r2)) < GEOM_EPS) {
        out.Add(Item(c1 + (c2 - c1) * (r1 / (r1 - r2)), both | INTERSECT_TOUCH));
        return 1;
    }
    double dx = c2.x - c1.x, dy = c2.y - c1.y;
    double k = r1 * r1 + dx * dx + dy * dy - r2 * r2;
    double roots[2];
    int n = GetRealAnswerOfTwoTimeEquation(4 * (dx * dx + dy * dy), -4 * k * dy, k * k - 4 * dx * dx * r1 * r1, roots);
    if (std::fabs(dx) < GEOM_EPS) {
        if (n == 0)
            return 0;
        double t = roots[0], s = std::sqrt(std::fabs(r1 * r1 - t * t));
        out.Add(Item(CDPoint(c1.x + s, c1.y + t), both));
        out.Add(Item(CDPoint(c1.x - s, c1.y + t), both));
        return 2;
    }
    if (std::fabs(dy) < GEOM_EPS) {
        double xr = (r1 * r1 - r2 * r2 + dx * dx) / (2 * dx), s = std::sqrt(std::fabs(r1 * r1 - xr * xr));
        out.Add(Item(CDPoint(c1.x + xr, c1.y + s), both));
        out.Add(Item(CDPoint(c1.x + xr, c1.y - s), both));
        return 2;
    }
    for (int i = 0; i < n; i++)
        out.Add(Item(CDPoint(c1.x + (k - 2 * dy * roots[i]) / (2 * dx), c1.y + roots[i]), both));
    return n;
}

int GetPointsofCircleEllipseIntersect(CIntersectPointArray& out, CDPoint c1, double r, CDPoint c2, double a,
                                      double b, double angle) {
    return GetPointsofEllipseEllipseIntersect(out, c1, r, r, 0, c2, a, b, angle);
}

namespace {

// Flags of the first n points for a pair whose first curve is closed (bit 0 always) or an arc.
template <typename OnFirst, typename OnSecond>
void MarkBounds(CIntersectPointArray& out, int n, OnFirst onFirst, OnSecond onSecond) {
    for (int i = 0; i < n; i++) {
        const CDPoint& p = out[i].point;
        out[i].flag = (out[i].flag & INTERSECT_TOUCH) | (onFirst(p) ? INTERSECT_ON_FIRST : 0) |
                      (onSecond(p) ? INTERSECT_ON_SECOND : 0);
    }
}

} // namespace

int GetPointsofCircleArcIntersect(CIntersectPointArray& out, CDPoint c1, double r1, CDPoint c2, double r2,
                                  CDPoint start, CDPoint end) {
    int n = GetPointsofCircleCircleIntersect(out, c1, r1, c2, r2);
    if (n == 4) {
        AddEnds(out, {start, end});
        n = 2;
    }
    MarkBounds(
        out, n, [](const CDPoint&) { return true; },
        [&](const CDPoint& p) { return IsPtOnArc(p, c2, r2, start, end); });
    return n;
}

int GetPointsofCircleEArcIntersect(CIntersectPointArray& out, CDPoint c1, double r, CDPoint c2, double a, double b,
                                   double angle, CDPoint start, CDPoint end) {
    int n = GetPointsofCircleEllipseIntersect(out, c1, r, c2, a, b, angle);
    if (n == 4 && out.GetSize() == 0) {
        AddEnds(out, {start, end});
        n = 2;
    }
    MarkBounds(
        out, n, [](const CDPoint&) { return true; },
        [&](const CDPoint& p) { return IsPtOnEArc(p, c2, a, b, angle, start, end); });
    return n;
}

int GetPointsofEllipseEllipseIntersect(CIntersectPointArray& out, CDPoint c1, double a1, double b1, double angle1,
                                       CDPoint c2, double a2, double b2, double angle2) {
    if (std::fabs(a1 - b1) < GEOM_EPS && std::fabs(a2 - b2) < GEOM_EPS)
        return GetPointsofCircleCircleIntersect(out, c1, a1, c2, a2);
    out.SetSize(0, 4);
    CDPoint hk = Turn(c1 - c2, -angle1);
    double h = hk.x, k = hk.y, th = angle2 - angle1;
    double ct = std::cos(th), st = std::sin(th);
    double a2s = a2 * a2, b2s = b2 * b2;
    double U = b2s * ct * ct + a2s * st * st, V = b2s * st * st + a2s * ct * ct, Z = 2 * ct * st * (b2s - a2s);
    double P = a1 * a1 * U, Q = b1 * b1 * V, R = a1 * b1 * Z;
    double S = a1 * (2 * h * U + k * Z), T = b1 * (2 * k * V + h * Z);
    double E = h * h * U + k * k * V + h * k * Z - a2s * b2s, W = Q + E;
    double K4 = (P - Q) * (P - Q) + R * R, K3 = 2 * ((P - Q) * S + R * T);
    double K2 = S * S + 2 * (P - Q) * W + T * T - R * R, K1 = 2 * (S * W - R * T), K0 = W * W - T * T;
    double roots[4];
    int n = std::fabs(K4) <= GEOM_EPS ? GetRealAnswerOfThreeTimeEquation(K3, K2, K1, K0, roots)
                                      : GetRealAnswerOfFourTimeEquation(K3 / K4, K2 / K4, K1 / K4, K0 / K4, roots);
    for (int i = 0; i < n; i++) {
        double c = roots[i];
        if (c < -1.00001 || c > 1.00001)
            continue;
        double sAbs = std::sqrt(std::fabs(1 - c * c));
        // At c = +/-1 both signs of the sine give one point: it is reported once.
        const bool single = CDPoint(a1 * c, b1 * sAbs) == CDPoint(a1 * c, -b1 * sAbs);
        for (double s : {sAbs, -sAbs}) {
            if (s < 0 && single)
                break;
            double x = a1 * c + h, y = b1 * s + k;
            double X = ct * x + st * y, Y = ct * y - st * x;
            if (!(std::fabs((b2s * X * X + a2s * Y * Y) / (a2s * b2s) - 1) < GEOM_EPS))
                continue;
            CDPoint p = Turn(CDPoint(a1 * c, b1 * s), angle1) + c1;
            // A point already found (from a repeated root of the quartic) is not reported again.
            bool known = false;
            for (INT_PTR j = 0; j < out.GetSize() && !known; j++)
                known = out[j].point == p;
            if (known)
                continue;
            CDPoint t1 = GetEllipseRate(p, c1, a1, b1, angle1), t2 = GetEllipseRate(p, c2, a2, b2, angle2);
            int32_t touch = t1.IsSameDirection(t2) ? INTERSECT_TOUCH : 0;
            out.Add(Item(p, INTERSECT_ON_FIRST | INTERSECT_ON_SECOND | touch));
        }
    }
    return (int)out.GetSize();
}

int GetPointsofEllipseArcIntersect(CIntersectPointArray& out, CDPoint c1, double a, double b, double angle,
                                   CDPoint c2, double r, CDPoint start, CDPoint end) {
    int n = GetPointsofEllipseEllipseIntersect(out, c1, a, b, angle, c2, r, r, 0);
    if (n == 4 && out.GetSize() == 0) {
        AddEnds(out, {start, end});
        n = 2;
    }
    MarkBounds(
        out, n, [](const CDPoint&) { return true; },
        [&](const CDPoint& p) { return IsPtOnArc(p, c2, r, start, end); });
    return n;
}

int GetPointsofEllipseEArcIntersect(CIntersectPointArray& out, CDPoint c1, double a1, double b1, double angle1,
                                    CDPoint c2, double a2, double b2, double angle2, CDPoint start, CDPoint end) {
    int n = GetPointsofEllipseEllipseIntersect(out, c1, a1, b1, angle1, c2, a2, b2, angle2);
    if (n == 4 && out.GetSize() == 0) {
        AddEnds(out, {start, end});
        n = 2;
    }
    MarkBounds(
        out, n, [](const CDPoint&) { return true; },
        [&](const CDPoint& p) { return IsPtOnEArc(p, c2, a2, b2, angle2, start, end); });
    return n;
}

int GetPointsofArcArcIntersect(CIntersectPointArray& out, CDPoint c1, double r1, CDPoint start1, CDPoint end1,
                               CDPoint c2, double r2, CDPoint start2, CDPoint end2) {
    int n = GetPointsofCircleCircleIntersect(out, c1, r1, c2, r2);
    if (n == 4) {
        AddEnds(out, {start1, end1, start2, end2});
        n = 4;
    }
    MarkBounds(
        out, n, [&](const CDPoint& p) { return IsPtOnArc(p, c1, r1, start1, end1); },
        [&](const CDPoint& p) { return IsPtOnArc(p, c2, r2, start2, end2); });
    return n;
}

int GetPointsofArcEArcIntersect(CIntersectPointArray& out, CDPoint c1, double r, CDPoint start1, CDPoint end1,
                                CDPoint c2, double a, double b, double angle, CDPoint start2, CDPoint end2) {
    int n = GetPointsofCircleEllipseIntersect(out, c1, r, c2, a, b, angle);
    if (n == 4 && out.GetSize() == 0) {
        AddEnds(out, {start1, end1, start2, end2});
        n = 4;
    }
    MarkBounds(
        out, n, [&](const CDPoint& p) { return IsPtOnArc(p, c1, r, start1, end1); },
        [&](const CDPoint& p) { return IsPtOnEArc(p, c2, a, b, angle, start2, end2); });
    return n;
}
