/*
 * Checks the points where lines, ellipses, elliptic arcs and cubic splines meet, using closed
 * forms for chosen shapes and sign changes or polyline crossings for random ones. Results arrive
 * in one array sorted by parameter, with flag bits telling which of the two shapes really holds
 * the point. A line or arc is met as the whole line or ellipse: a point outside the given piece is
 * still reported, only without that shape's bit. Tests therefore check the count and the flags
 * separately.
 */
#include "testcurves.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cwtest;

namespace {

const CDPoint kS[4] = {{0, 0}, {10, 10}, {0, 10}, {10, 0}}; // y(t) = 30 t - 30 t^2, top 7.5 at t = 0.5

// Reported points come in parameter order, lie on the spline at their parameter and carry the spline's bit.
void ExpectOnSpline(const CIntersectPointArray& out, const CDPoint* spline, int splineBit) {
    for (INT_PTR i = 0; i < out.GetSize(); i++) {
        EXPECT_LT(Dist(At(spline, out[i].param), out[i].point), 1e-9) << i;
        EXPECT_NE(out[i].flag & splineBit, 0);
        EXPECT_EQ(out[i].piece, 0);
        if (i) {
            // Strictly rising, so the same crossing reported twice fails.
            EXPECT_GT(out[i].param, out[i - 1].param);
        }
    }
}

TEST(SplineIntersect, LineClosedForms) {
    // At y = 5, 30 t - 30 t^2 = 5 gives t = 0.211 and 0.789, where x is about 4.04 and 5.96. The
    // second line stops at x = 5, so its second point keeps only the spline's bit, flag 2 instead
    // of 3. The line at 8 passes above the top of 7.5, and the one at 0 meets just the two ends.
    struct Case {
        CDPoint p1, p2;
        std::vector<double> t;
        std::vector<int> flags;
    } cases[] = {
        {{-1, 5}, {11, 5}, {(1 - std::sqrt(1 / 3.0)) / 2, (1 + std::sqrt(1 / 3.0)) / 2}, {3, 3}},
        {{-1, 5}, {5, 5}, {(1 - std::sqrt(1 / 3.0)) / 2, (1 + std::sqrt(1 / 3.0)) / 2}, {3, 2}},
        {{-1, 8}, {11, 8}, {}, {}},
        {{-1, 0}, {11, 0}, {0, 1}, {3, 3}},
    };
    for (const Case& c : cases) {
        CIntersectPointArray out;
        int n = GetPointsofLineSplineIntersect(out, c.p1, c.p2, kS);
        ASSERT_EQ(n, int(c.t.size())) << c.p1.y;
        ASSERT_EQ(out.GetSize(), n);
        ExpectOnSpline(out, kS, INTERSECT_ON_SECOND);
        for (int i = 0; i < n; i++) {
            EXPECT_NEAR(out[i].param, c.t[i], 1e-9);
            EXPECT_EQ(out[i].flag, c.flags[i]) << c.p1.y << " " << i;
        }
    }
    // A line touching an arch at its top.
    const CDPoint arch[4] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    CIntersectPointArray touch;
    ASSERT_EQ(GetPointsofLineSplineIntersect(touch, CDPoint(-1, 3), CDPoint(5, 3), arch), 1);
    // 19 is 3, for both shapes, plus 16, which marks a touch.
    EXPECT_EQ(touch[0].flag, 19);
    // Looser than for a crossing: the height is 12 t (1 - t), so moving t by 1e-6 from the top
    // lowers the point by only 1.2e-11.
    EXPECT_NEAR(touch[0].param, 0.5, 1e-6);
    // A spline lying along the line gives its ends.
    const CDPoint straight[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    CIntersectPointArray out;
    EXPECT_EQ(GetPointsofLineSplineIntersect(out, CDPoint(-5, 0), CDPoint(5, 0), straight), 2);
    // Equal ends give the line no direction, so there is nothing to meet.
    EXPECT_EQ(GetPointsofLineSplineIntersect(out, CDPoint(1, 1), CDPoint(1, 1), kS), 0);
}

// Sign changes of f along dense samples of 0 .. 1: a lower bound of the crossings.
template <class F> int SignChanges(F f) {
    int n = 0;
    double last = f(0.0);
    for (int i = 1; i <= 20000; i++) {
        double v = f(i / 20000.0);
        // Zero counts as not positive, so a crossing that falls exactly on a sample is counted
        // once, not on both sides of it.
        if ((v > 0) != (last > 0))
            n++;
        last = v;
    }
    return n;
}

TEST(SplineIntersect, RandomLinesAndEllipsesAgainstSampling) {
    RandomCurves rnd(21);
    for (int i = 0; i < 100; i++) {
        CDPoint p[4];
        rnd.Next(p);
        CDPoint p1(rnd.Uniform(-100, 100), rnd.Uniform(-100, 100)),
            p2(rnd.Uniform(-100, 100), rnd.Uniform(-100, 100));
        CIntersectPointArray out;
        int n = GetPointsofLineSplineIntersect(out, p1, p2, p);
        ExpectOnSpline(out, p, INTERSECT_ON_SECOND);
        CDPoint d = p2 - p1;
        // Signed side of the endless line through p1 and p2. Its sign changes count crossings
        // beyond the segment's ends as well, as n does.
        auto side = [&](double t) { return Cross(d, At(p, t) - p1); };
        EXPECT_EQ(n, SignChanges(side)) << i;
        for (int k = 0; k < n; k++) {
            EXPECT_LT(std::fabs(side(out[k].param)) / Len(d), 1e-7);
            // Place along the segment, 0 at p1 and 1 at p2. The line's bit must be set just when
            // this lies in 0 to 1, with 1e-9 to spare for rounding.
            double along = Dot(out[k].point - p1, d) / Dot(d, d);
            EXPECT_EQ((out[k].flag & INTERSECT_ON_FIRST) != 0, along >= -1e-9 && along <= 1 + 1e-9) << i;
        }

        CDPoint c(rnd.Uniform(-50, 50), rnd.Uniform(-50, 50));
        double a = rnd.Uniform(10, 80), b = a * rnd.Uniform(0.2, 1), angle = rnd.Uniform(0, 6);
        n = GetPointsofEllipseSplineIntersect(out, c, a, b, angle, p);
        ExpectOnSpline(out, p, INTERSECT_ON_SECOND);
        auto level = [&](double t) { return EllipseLevel(At(p, t), c, a, b, angle); };
        EXPECT_EQ(n, SignChanges(level)) << i;
        for (int k = 0; k < n; k++) {
            EXPECT_LT(EllipseOff(out[k].point, c, a, b, angle), 1e-8);
            // No arc limits the ellipse here, so each point is on both shapes.
            EXPECT_EQ(out[k].flag & 3, 3);
        }
    }
}

TEST(SplineIntersect, EllipticArcBitFollowsTheArc) {
    // The unit-radius circle about (5, 0) crossed by kS; the arc keeps only its upper half.
    CDPoint c(5, 2);
    CIntersectPointArray whole, arc;
    int n = GetPointsofEllipseSplineIntersect(whole, c, 4, 4, 0, kS);
    // Counter-clockwise from (9, 2) to (1, 2) is the half with y of at least 2. Points on the
    // other half still come back, so both calls give the same count.
    int m = GetPointsofEArcSplineIntersect(arc, c, 4, 4, 0, CDPoint(9, 2), CDPoint(1, 2), kS);
    ASSERT_EQ(n, m);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; i++) {
        EXPECT_LT(Dist(whole[i].point, arc[i].point), 1e-12);
        EXPECT_EQ((arc[i].flag & INTERSECT_ON_FIRST) != 0, arc[i].point.y >= 2 - 1e-9) << i;
    }
    // A spline that touches the circle from outside at its top.
    const CDPoint touch[4] = {{0, 6}, {3, 6}, {7, 6}, {10, 6}};
    // The spline is the straight line y = 6 and the circle's top is at 2 + 4 = 6, so they meet
    // only at (5, 6).
    EXPECT_EQ(GetPointsofEllipseSplineIntersect(whole, c, 4, 4, 0, touch), 1);
    EXPECT_EQ(whole[0].flag, 19);
    EXPECT_LT(Dist(whole[0].point, CDPoint(5, 6)), 1e-6);
}

// Crossings of two dense polylines, as a check count.
int PolylineCrossings(const CDPoint* p, const CDPoint* q) {
    const int n = 600;
    std::vector<CDPoint> a(n + 1), b(n + 1);
    for (int i = 0; i <= n; i++)
        a[i] = At(p, double(i) / n), b[i] = At(q, double(i) / n);
    int count = 0;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            CDPoint r = a[i + 1] - a[i], s = b[j + 1] - b[j], w = b[j] - a[i];
            // Solves a[i] + x * r = b[j] + y * s. Crossing both sides with s removes y, and with r
            // removes x. A den of 0 means parallel chords, which have no single crossing.
            double den = Cross(r, s);
            if (den == 0)
                continue;
            double x = Cross(w, s) / den, y = Cross(w, r) / den;
            // The upper ends are left out so that a crossing at a joint between two chords counts
            // for one of them only.
            count += x >= 0 && x < 1 && y >= 0 && y < 1;
        }
    return count;
}

TEST(SplineIntersect, RandomSplinePairsAgainstBothCurves) {
    RandomCurves rnd(22);
    for (int i = 0; i < 40; i++) {
        CDPoint p[4], q[4];
        rnd.Next(p);
        rnd.Next(q);
        CIntersectPointArray out;
        int n = GetPointsofSplineSplineIntersect(out, p, q);
        ExpectOnSpline(out, p, INTERSECT_ON_FIRST);
        for (int k = 0; k < n; k++) {
            // The parameter belongs to the first spline, so the second is checked by distance.
            EXPECT_LT(GetDistPtToSpline(out[k].point, q), 1e-6) << i;
            EXPECT_EQ(out[k].flag & 3, 3);
        }
        EXPECT_EQ(n, PolylineCrossings(p, q)) << i;
    }
}

TEST(SplineIntersect, SplinePairsSpecialCases) {
    CIntersectPointArray out;
    // Shared end point.
    const CDPoint a[4] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}}, b[4] = {{4, 0}, {5, -2}, {7, -2}, {8, 0}};
    ASSERT_EQ(GetPointsofSplineSplineIntersect(out, a, b), 1);
    EXPECT_LT(Dist(out[0].point, CDPoint(4, 0)), 1e-9);
    EXPECT_NEAR(out[0].param, 1, 1e-9);
    // Two arches touching at their tops.
    const CDPoint up[4] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, down[4] = {{0, 6}, {0, 2}, {4, 2}, {4, 6}};
    ASSERT_EQ(GetPointsofSplineSplineIntersect(out, up, down), 1);
    // Near the touch the arches part very slowly: with t off by d from 0.5 the gap is 24 d^2, just
    // 2.4e-9 for d = 1e-5. The place is therefore known less exactly than that of a crossing.
    EXPECT_LT(Dist(out[0].point, CDPoint(2, 3)), 1e-4);
    EXPECT_NE(out[0].flag & INTERSECT_TOUCH, 0);
    // Apart, and one curve against itself: the call ends.
    const CDPoint far[4] = {{100, 100}, {101, 101}, {102, 100}, {103, 101}};
    EXPECT_EQ(GetPointsofSplineSplineIntersect(out, a, far), 0);
    // A curve shares all its points with itself, so no count is expected; the check is that the
    // call returns.
    GetPointsofSplineSplineIntersect(out, kS, kS);
}

TEST(SplineIntersect, EllipticArcPairs) {
    // Circles of radius 5 about (0, 0) and (6, 0) cross at (3, 4) and (3, -4).
    struct Case {
        CDPoint s1, e1, s2, e2;
        int flagUpper, flagLower;
    } cases[] = {
        {{5, 0}, {-5, 0}, {1, 0}, {11, 0}, 1, 2}, // upper half of the first, lower of the second
        {{-5, 0}, {5, 0}, {11, 0}, {1, 0}, 2, 1}, // the other halves
        {{5, 0}, {5, 0}, {11, 0}, {11, 0}, 3, 3}, // whole circles
        {{0, 5}, {-5, 0}, {6, 5}, {1, 0}, 2, 0},  // neither arc holds a point
    };
    for (const Case& c : cases) {
        CIntersectPointArray out;
        // Both points are reported for every row, and only the flags change. In the last row the
        // second arc is the quarter from (6, 5) to (1, 0), which holds (3, 4), hence 2 for the
        // upper point. The lower one is on neither arc and has flag 0.
        int n = GetPointsofEArcEArcIntersect(out, CDPoint(0, 0), 5, 5, 0, c.s1, c.e1, CDPoint(6, 0), 5, 5, 0,
                                             c.s2, c.e2);
        ASSERT_EQ(n, 2);
        for (int i = 0; i < 2; i++) {
            bool upper = out[i].point.y > 0;
            EXPECT_LT(Dist(out[i].point, CDPoint(3, upper ? 4 : -4)), 1e-9);
            EXPECT_EQ(out[i].flag, upper ? c.flagUpper : c.flagLower) << c.s1.x << " " << i;
        }
        EXPECT_LT(out[0].param, out[1].param);
    }
    // Two turned ellipses: every point lies on both.
    CIntersectPointArray out;
    // Equal ends stand for the whole ellipse even when the point is not on it: (0, 0) lies inside
    // the second one.
    int n = GetPointsofEArcEArcIntersect(out, CDPoint(0, 0), 10, 4, 0.3, CDPoint(10, 3), CDPoint(10, 3),
                                         CDPoint(2, 1), 8, 3, 1.4, CDPoint(0, 0), CDPoint(0, 0));
    EXPECT_GT(n, 0);
    for (int i = 0; i < n; i++) {
        EXPECT_LT(EllipseOff(out[i].point, CDPoint(0, 0), 10, 4, 0.3), 1e-7);
        EXPECT_LT(EllipseOff(out[i].point, CDPoint(2, 1), 8, 3, 1.4), 1e-7);
    }
}

} // namespace
