/*
 * Checks the cubic curves made for ellipses and elliptic arcs, and the bounds, focus and on-arc
 * answers that go with them, against points computed from the ellipse itself, dense sampling and
 * closed forms. One table of ellipses feeds the curve and extent tests, so a new row there runs
 * through each loop over it. Arcs are asked for by two end points, which the tests make from
 * parameters with EllipseAt. Where no direction is passed, an arc runs counter-clockwise from the
 * first end to the second, and two equal ends mean the whole ellipse.
 */
#include "testcurves.h"

#include <gtest/gtest.h>

using namespace cwtest;

namespace {

// Centre, half axes and turn in radians. In each row a is at least b, which lets the tests scale
// their tolerances by a alone.
struct EllipseCase {
    CDPoint c;
    double a, b, angle;
};
const EllipseCase kEllipses[] = {
    {{0, 0}, 10, 5, 0},
    {{3, -2}, 50, 20, 0.7},
    {{100, 40}, 7, 7, 0},            // a circle
    {{-5, 5}, 30, 10, GEOM_HALF_PI}, // exact quarter turn
    {{1, 1}, 1000, 1, 2.5},          // long and thin
};

double Cross(CDPoint u, CDPoint v) {
    return u.x * v.y - u.y * v.x;
}

// Every curve's samples lie on the ellipse, consecutive curves join, and the ends are as asked.
void ExpectOnEllipse(const CDPointArray& ctrl, const EllipseCase& e) {
    // Four control points belong to each curve and no point is shared, so ctrl[k] starts a curve
    // and ctrl[k - 1] ends the one before it.
    ASSERT_EQ(ctrl.GetSize() % 4, 0);
    for (INT_PTR k = 0; k < ctrl.GetSize(); k += 4) {
        if (k) {
            EXPECT_LT(Dist(ctrl[k], ctrl[k - 1]), 1e-9);
        }
        for (int i = 0; i <= 32; i++) {
            // A cubic can only approximate an ellipse, so points between the ends get a much wider
            // tolerance than the joins.
            CDPoint q = At(ctrl.GetData() + k, i / 32.0);
            EXPECT_LT(EllipseOff(q, e.c, e.a, e.b, e.angle), 5e-6) << e.a << " " << e.angle << " " << k;
        }
    }
}

TEST(EllipseCtrl, WholeEllipseStartsAtTheMajorAxisEnd) {
    for (const EllipseCase& e : kEllipses) {
        CDPointArray ctrl;
        ctrl.Add(CDPoint(1, 2)); // emptied first
        GetEllipseCtrl(ctrl, e.c, e.a, e.b, e.angle);
        ExpectOnEllipse(ctrl, e);
        CDPoint start = EllipseAt(e.c, e.a, e.b, e.angle, 0);
        EXPECT_LT(Dist(ctrl[0], start), 1e-9);
        EXPECT_LT(Dist(ctrl[ctrl.GetSize() - 1], start), 1e-9);
        // Counter-clockwise: the first curve's middle is at a small positive parameter.
        CDPoint mid = At(ctrl.GetData(), 0.5), quarterLater = EllipseAt(e.c, e.a, e.b, e.angle, 0.3);
        // Both cross products start from the same radius, so their product is positive only if the
        // middle lies on the same side of it as parameter 0.3. A clockwise outline would make it
        // negative.
        EXPECT_GT(Cross(start - e.c, mid - e.c) * Cross(start - e.c, quarterLater - e.c), 0);
    }
}

TEST(EllipseCtrl, ArcsRunCounterClockwiseBetweenExactEnds) {
    struct ArcCase {
        // The second arc passes parameter 0, the third stops 0.01 short of a full turn and the
        // last sweeps only 0.0001, so it must not be taken for equal ends.
        double ts, te;
    } arcs[] = {{0.3, 1.2}, {5.5, 0.4}, {1, 1 + 2 * M_PI - 0.01}, {2, 2.0001}};
    for (const EllipseCase& e : kEllipses)
        for (const ArcCase& arc : arcs) {
            CDPoint s = EllipseAt(e.c, e.a, e.b, e.angle, arc.ts),
                    t = EllipseAt(e.c, e.a, e.b, e.angle, arc.te);
            CDPointArray ctrl;
            int n = GetEArcCtrl(ctrl, e.c, e.a, e.b, e.angle, s, t);
            ASSERT_EQ(n * 4, ctrl.GetSize());
            ExpectOnEllipse(ctrl, e);
            // Compared exactly: an end recomputed from its angle could differ in the last bit and
            // leave a gap to whatever the arc joins.
            EXPECT_EQ(ctrl[0].x, s.x);
            EXPECT_EQ(ctrl[ctrl.GetSize() - 1].y, t.y);
            // The middle of the sweep lies on the curves.
            double sweep = std::fmod(arc.te - arc.ts + 4 * M_PI, 2 * M_PI);
            // The added 4 pi keeps the sweep positive. From 5.5 to 0.4 it is 7.466, which leaves
            // 1.183 after a full turn is taken off, so the middle is at parameter 6.09. An arc run
            // the wrong way round would miss this point.
            CDPoint mid = EllipseAt(e.c, e.a, e.b, e.angle, arc.ts + sweep / 2);
            // Larger than any distance here, so an arc without curves fails the check below.
            double best = 1e9;
            for (int k = 0; k < n; k++)
                best = std::min(best, GetDistPtToSpline(mid, ctrl.GetData() + 4 * k));
            EXPECT_LT(best, 1e-5 * e.a) << arc.ts << " " << arc.te;
        }
}

TEST(EllipseCtrl, EqualEndsGiveTheWholeEllipse) {
    const EllipseCase& e = kEllipses[1];
    CDPoint s = EllipseAt(e.c, e.a, e.b, e.angle, 1.0);
    CDPointArray ctrl;
    int n = GetEArcCtrl(ctrl, e.c, e.a, e.b, e.angle, s, s);
    EXPECT_EQ(n, 8);
    ExpectOnEllipse(ctrl, e);
    EXPECT_EQ(ctrl[0].x, s.x);
    EXPECT_EQ(ctrl[ctrl.GetSize() - 1].x, s.x);
    double length = 0;
    for (int k = 0; k < n; k++)
        length += GetLengthSpline(ctrl.GetData() + 4 * k);
    // Lying on the ellipse does not show that it is covered just once. A curve left out or run
    // twice changes the total length.
    EXPECT_NEAR(length, GetLengthEllipse(e.c, e.a, e.b), 1e-3);
}

// Brute-force bounds of the arc from parameter ts over sweep. Samples can fall short of an extreme
// by about 5e-10 of the half axis for a full turn, far below the tolerance of 1e-6 * a. The
// smaller y goes to top.
CDRect SampledExtent(const EllipseCase& e, double ts, double sweep) {
    CDPoint p = EllipseAt(e.c, e.a, e.b, e.angle, ts);
    CDRect r(p, p);
    for (int i = 1; i <= 100000; i++) {
        CDPoint q = EllipseAt(e.c, e.a, e.b, e.angle, ts + sweep * i / 100000);
        r.left = std::min(r.left, q.x), r.right = std::max(r.right, q.x);
        r.top = std::min(r.top, q.y), r.bottom = std::max(r.bottom, q.y);
    }
    return r;
}

void ExpectRectNear(const CDRect& a, const CDRect& b, double tol) {
    EXPECT_NEAR(a.left, b.left, tol);
    EXPECT_NEAR(a.right, b.right, tol);
    EXPECT_NEAR(a.top, b.top, tol);
    EXPECT_NEAR(a.bottom, b.bottom, tol);
}

TEST(EllipseExtent, WholeAndArcBoundsMatchSampling) {
    for (const EllipseCase& e : kEllipses) {
        double tol = 1e-6 * e.a;
        ExpectRectNear(GetEllipseExtent(e.c, e.a, e.b, e.angle), SampledExtent(e, 0, 2 * M_PI), tol);
        // Starting at 4.0 with a sweep of 4.5 ends at 8.5, beyond 2 pi, so arcs that pass
        // parameter 0 are covered too.
        for (double ts : {0.2, 2.0, 4.0})
            for (double sweep : {0.5, 2.0, 4.5}) {
                CDPoint s = EllipseAt(e.c, e.a, e.b, e.angle, ts),
                        t = EllipseAt(e.c, e.a, e.b, e.angle, ts + sweep);
                ExpectRectNear(GetArcExtent(e.c, e.a, e.b, e.angle, s, t, 7), SampledExtent(e, ts, sweep),
                               tol);
            }
        CDPoint s = EllipseAt(e.c, e.a, e.b, e.angle, 1);
        ExpectRectNear(GetArcExtent(e.c, e.a, e.b, e.angle, s, s, 7), SampledExtent(e, 0, 2 * M_PI), tol);
    }
    // Axis-parallel closed form.
    CDRect r = GetEllipseExtent(CDPoint(1, 2), 4, 3, GEOM_HALF_PI);
    // The quarter turn stands the longer axis upright: x runs over 1 - 3 to 1 + 3 and y over 2 - 4
    // to 2 + 4. The exact comparison leaves no room for the rounding of a cosine that is not quite
    // 0.
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.bottom, 6);
}

TEST(EllipseFocus, StoredFocus) {
    // The focus lies sqrt(a * a - b * b) from the centre along the angle: sqrt(25 - 9) = 4, so a
    // quarter turn about (1, 1) gives (1, 5). In the last row the formula would give about 0.007,
    // yet the centre is expected: a near circle counts as a circle.
    struct Case {
        CDPoint c;
        double a, b, angle;
        CDPoint focus;
    } cases[] = {
        {{0, 0}, 5, 3, 0, {4, 0}},   {{1, 1}, 5, 3, GEOM_HALF_PI, {1, 5}}, {{1, 1}, 5, 3, GEOM_PI, {-3, 1}},
        {{2, 2}, 5, 5, 1.0, {2, 2}}, {{2, 2}, 5.000005, 5, 1.0, {2, 2}},
    };
    for (const Case& c : cases) {
        CDPoint f = GetFocusPoint(c.c, c.a, c.b, c.angle);
        EXPECT_LT(Dist(f, c.focus), 1e-12) << c.angle;
    }
}

TEST(EllipseOnArc, PointOnArcByDirection) {
    // The unit circle about (1, 1) from (2, 1) to (1, 2): counter-clockwise a quarter, clockwise three.
    struct Case {
        // Angle of the point about the centre. A dir of 1 is counter-clockwise and 0 clockwise,
        // and the rows at 0 and pi / 2 show that the arc's ends belong to it.
        double at;
        int dir, on;
    } cases[] = {
        {0.7, 1, 1}, {3.0, 1, 0},      {0.7, 0, 0},  {3.0, 0, 1},
        {0, 1, 1},   {M_PI / 2, 0, 1}, {-0.2, 1, 0}, {-0.2, 0, 1},
    };
    CDPoint c(1, 1), s(2, 1), e(1, 2);
    for (const Case& k : cases) {
        CDPoint p = c + CDPoint(std::cos(k.at), std::sin(k.at));
        EXPECT_EQ(IsRealInterPointOfCircleLine(p, c, 1, s, e, k.dir) != 0, k.on != 0) << k.at << " " << k.dir;
        // The same circle given as an ellipse with equal half axes must get the same answer.
        EXPECT_EQ(IsRealInterPointOfEllipseLine(p, c, 1, 1, 0, s, e, k.dir) != 0, k.on != 0);
    }
    EXPECT_NE(IsRealInterPointOfCircleLine(CDPoint(0, 1), c, 1, s, s, 1), 0); // equal ends: whole circle
    // A turned ellipse: the arc from parameter 0.5 to 1.5 holds parameter 1 but not 2.
    const EllipseCase& e2 = kEllipses[1];
    CDPoint as = EllipseAt(e2.c, e2.a, e2.b, e2.angle, 0.5), ae = EllipseAt(e2.c, e2.a, e2.b, e2.angle, 1.5);
    EXPECT_NE(IsRealInterPointOfEllipseLine(EllipseAt(e2.c, e2.a, e2.b, e2.angle, 1), e2.c, e2.a, e2.b,
                                            e2.angle, as, ae, 1),
              0);
    EXPECT_EQ(IsRealInterPointOfEllipseLine(EllipseAt(e2.c, e2.a, e2.b, e2.angle, 2), e2.c, e2.a, e2.b,
                                            e2.angle, as, ae, 1),
              0);
}

TEST(EllipseOnArc, ArcThroughThreePointsDirection) {
    // The drawing tools' use: the middle of three points decides the direction of the arc.
    CDPoint c(0, 0);
    // Counter-clockwise from (-5, 0) to (5, 0) passes through the lowest y, so (0, -5) is on the
    // arc and (0, 5) is not.
    EXPECT_NE(IsRealInterPointOfCircleLine(CDPoint(0, -5), c, 5, CDPoint(-5, 0), CDPoint(5, 0), 1), 0);
    EXPECT_EQ(IsRealInterPointOfCircleLine(CDPoint(0, 5), c, 5, CDPoint(-5, 0), CDPoint(5, 0), 1), 0);
}

} // namespace
