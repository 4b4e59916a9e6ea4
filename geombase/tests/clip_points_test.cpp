#include "geombase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

CDPoint OnEllipse(CDPoint c, double a, double b, double angle, double t) {
    double x = a * std::cos(t), y = b * std::sin(t);
    return CDPoint(c.x + x * std::cos(angle) - y * std::sin(angle), c.y + x * std::sin(angle) + y * std::cos(angle));
}

// Parameter of a point of the ellipse, for checking chords against the curve.
double ParamOf(CDPoint p, CDPoint c, double a, double b, double angle) {
    CDPoint d = p - c;
    double x = d.x * std::cos(angle) + d.y * std::sin(angle), y = -d.x * std::sin(angle) + d.y * std::cos(angle);
    return std::atan2(y * a, x * b);
}

int CountRepeats(const CDPointArray& pts) {
    int n = 0;
    for (INT_PTR i = 1; i < pts.GetSize(); i++)
        n += pts[i] == pts[i - 1];
    return n;
}

} // namespace

TEST(Distance, ArcsEllipsesAndEllipticArcs) {
    CDPoint c(0, 0), s(5, 0), e(0, 5), foot;
    struct Case {
        CDPoint p;
        double dist;
        CDPoint foot;
    } arcs[] = {
        {{6, 6}, 6 * std::sqrt(2.0) - 5, {std::sqrt(12.5), std::sqrt(12.5)}}, // radial line crosses the arc
        {{-6, -1}, std::sqrt(72.0), {0, 5}},                                  // crosses the circle off the arc
        {{0, 0}, 5, {5, 0}},                                                  // the centre: r, foot = start
        {{7, 0}, 2, {5, 0}},
    };
    for (const auto& a : arcs) {
        EXPECT_NEAR(GetDistPtToArc(a.p, c, 5, s, e, foot), a.dist, 1e-9) << a.p.x << "," << a.p.y;
        EXPECT_TRUE(foot == a.foot) << foot.x << "," << foot.y;
    }

    EXPECT_NEAR(GetDistPtToEllipse(CDPoint(0, 5), c, 4, 2, 0, foot), 3, 1e-9);
    EXPECT_TRUE(foot == CDPoint(0, 2));
    EXPECT_NEAR(GetDistPtToEllipse(CDPoint(7, 0), c, 4, 2, 0, foot), 3, 1e-9);
    EXPECT_TRUE(foot == CDPoint(4, 0));

    // Regression: the nearest foot (0, 2) lies off the lower arc, but another foot, (0, -2), lies on it
    // and is nearer than either end.
    CDPoint as = OnEllipse(c, 4, 2, 0, 200 * M_PI / 180), ae = OnEllipse(c, 4, 2, 0, 340 * M_PI / 180);
    EXPECT_NEAR(GetDistPtToEllipseArc(CDPoint(0, 3), c, 4, 2, 0, as, ae, foot), 5, 1e-9);
    EXPECT_TRUE(foot == CDPoint(0, -2));
    // The nearest foot on the arc wins; off the arc with no foot on it, the nearer end.
    EXPECT_NEAR(GetDistPtToEllipseArc(CDPoint(0, -3), c, 4, 2, 0, as, ae, foot), 1, 1e-9);
    CDPoint us = OnEllipse(c, 4, 2, 0, 0.2), ue = OnEllipse(c, 4, 2, 0, 0.5);
    EXPECT_NEAR(GetDistPtToEllipseArc(CDPoint(-8, 0), c, 4, 2, 0, us, ue, foot), GetDistPtToPt(CDPoint(-8, 0), ue),
                1e-9);
    EXPECT_TRUE(foot == ue);
}

TEST(Distance, ManyPointsToASegment) {
    CDPointArray pts;
    for (CDPoint p : {CDPoint(1, 1), CDPoint(2, -3), CDPoint(5, 3), CDPoint(12, 0), CDPoint(-1, 0)})
        pts.Add(p);
    double d[5];
    GetDistMultiPtToDefineLine(d, pts, CDPoint(0, 0), CDPoint(10, 0));
    const double want[5] = {1, 3, 3, 2, 1};
    for (int i = 0; i < 5; i++)
        EXPECT_DOUBLE_EQ(d[i], want[i]) << i;
    double dmax = -7;
    EXPECT_EQ(GetMaxDistMultiPtToDefineLine(dmax, pts, CDPoint(0, 0), CDPoint(10, 0), 0, 5), 1); // first of 3, 3
    EXPECT_EQ(dmax, 3);
    EXPECT_EQ(GetMaxDistMultiPtToDefineLine(dmax, pts, CDPoint(0, 0), CDPoint(10, 0), 3, 5), 3);
    EXPECT_EQ(dmax, 2);
    dmax = -7;
    EXPECT_EQ(GetMaxDistMultiPtToDefineLine(dmax, pts, CDPoint(0, 0), CDPoint(10, 0), 2, 2), -1); // empty range
    EXPECT_EQ(dmax, -7);
    GetDistMultiPtToDefineLine(d, pts, CDPoint(1, 1), CDPoint(1, 1)); // a point-like segment
    EXPECT_DOUBLE_EQ(d[2], std::sqrt(20.0));
}

TEST(Clip, Segments) {
    CDRect r(0, 0, 10, 10);
    struct Case {
        const char* name;
        CDPoint p1, p2;
        int result;
        CDPoint q1, q2;
    } cases[] = {
        {"inside", {1, 1}, {9, 8}, 1, {1, 1}, {9, 8}},
        {"left of it", {-5, 1}, {-1, 9}, 0, {}, {}},
        {"along the top edge", {-5, 0}, {5, 0}, 1, {0, 0}, {5, 0}},
        {"through the middle", {-5, 5}, {15, 5}, 1, {0, 5}, {10, 5}},
        {"diagonal through corners", {-2, -2}, {12, 12}, 1, {0, 0}, {10, 10}},
        {"vertical crossing", {3, -4}, {3, 4}, 1, {3, 0}, {3, 4}},
        {"missing near a corner", {-2, 1}, {1, -2}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        CDPoint p1 = c.p1, p2 = c.p2;
        EXPECT_EQ(GetLineClip(r, p1, p2), c.result) << c.name;
        if (c.result) {
            EXPECT_TRUE(p1 == c.q1) << c.name << ": " << p1.x << "," << p1.y;
            EXPECT_TRUE(p2 == c.q2) << c.name << ": " << p2.x << "," << p2.y;
        }
    }
}

TEST(Clip, EllipsesAndEllipticArcs) {
    CDRect r(-10, -10, 10, 10);
    CDPointArray out;
    EXPECT_EQ(GetClipEllipse(out, r, CDPoint(0, 0), 5, 5, 0), 0);
    EXPECT_EQ(out.GetSize(), 0);
    EXPECT_EQ(GetClipEllipse(out, r, CDPoint(1000, 0), 5, 5, 0), -1);

    // Larger than the rectangle, crossing each edge twice: four inside arcs.
    int n = GetClipEllipse(out, r, CDPoint(0, 0), 14, 12, 0);
    ASSERT_EQ(n, 8);
    for (int i = 0; i < n; i += 2) {
        CDPoint mid = GetHalfPointOfEllipse(CDPoint(0, 0), 14, 12, 0, out[i], out[i + 1], 1);
        EXPECT_TRUE(r.PtInRect(mid));
        EXPECT_TRUE(r.PtInRect(out[i]) && r.PtInRect(out[i + 1]));
    }

    // An elliptic arc starting inside and leaving through the left edge: one pair, start to crossing.
    CDPoint s = OnEllipse(CDPoint(0, 0), 15, 5, 0, 80 * M_PI / 180), e(-15, 0);
    n = GetClipEllipseArc(out, r, CDPoint(0, 0), 15, 5, 0, s, e);
    ASSERT_EQ(n, 2);
    EXPECT_TRUE(out[0] == s);
    EXPECT_NEAR(out[1].x, -10, 1e-9);
    EXPECT_NEAR(out[1].y, 5 * std::sqrt(1 - 100.0 / 225), 1e-9);
    // Wholly inside and wholly outside arcs.
    EXPECT_EQ(GetClipEllipseArc(out, r, CDPoint(0, 0), 4, 2, 0, CDPoint(4, 0), CDPoint(0, 2)), 0);
    EXPECT_EQ(GetClipEllipseArc(out, r, CDPoint(0, 0), 30, 20, 0, CDPoint(30, 0), CDPoint(0, 20)), -1);
    // An arc across the parameter's wrap, leaving and re-entering through the left edge.
    CDPoint ws = OnEllipse(CDPoint(0, 0), 15, 5, 0, 2.0), we = OnEllipse(CDPoint(0, 0), 15, 5, 0, 4.3);
    n = GetClipEllipseArc(out, r, CDPoint(0, 0), 15, 5, 0, ws, we);
    ASSERT_EQ(n, 4);
    EXPECT_TRUE(out[0] == ws);
    EXPECT_TRUE(out[3] == we);
    EXPECT_NEAR(out[1].x, -10, 1e-9);
    EXPECT_NEAR(out[2].x, -10, 1e-9);
}

TEST(Clip, EllipseHelpers) {
    CDPoint m = GetHalfPointOfEllipse(CDPoint(0, 0), 1, 1, 0, CDPoint(1, 0), CDPoint(0, 1), 1);
    EXPECT_TRUE(m == CDPoint(std::sqrt(0.5), std::sqrt(0.5)));
    m = GetHalfPointOfEllipse(CDPoint(0, 0), 1, 1, 0, CDPoint(1, 0), CDPoint(0, 1), 0);
    EXPECT_TRUE(m == CDPoint(-std::sqrt(0.5), -std::sqrt(0.5)));
    m = GetHalfPointOfEllipse(CDPoint(0, 0), 1, 1, 0, CDPoint(0, 1), CDPoint(0, 1), 1);
    EXPECT_TRUE(m == CDPoint(0, 1));

    CDPoint on;
    GetEArcRealPoint(on, CDPoint(1, 1), 4, 2, 0.3, CDPoint(1, 1) + CDPoint(8, 8)); // far along the same parameter
    EXPECT_TRUE(on == OnEllipse(CDPoint(1, 1), 4, 2, 0.3, GetEllPointAngle(CDPoint(9, 9), CDPoint(1, 1), 4, 2, 0.3)));

    CIntersectPointArray pts;
    for (double t : {2.0, -1.0, 0.5}) {
        tagINTERSECTPOINT it{};
        it.point = OnEllipse(CDPoint(0, 0), 4, 2, 0, t);
        pts.Add(it);
    }
    SortEllIntersect(pts, CDPoint(0, 0), 4, 2, 0);
    EXPECT_NEAR(pts[0].param, -1.0, 1e-12);
    EXPECT_NEAR(pts[1].param, 0.5, 1e-12);
    EXPECT_NEAR(pts[2].param, 2.0, 1e-12);

    CIntersectPointArray spline;
    auto item = [](int piece, double param) {
        tagINTERSECTPOINT it{};
        it.piece = piece, it.param = param;
        return it;
    };
    for (auto it : {item(1, 0.5), item(0, 0.7), item(1, 0.2), item(0, 0.1), item(1, 0.500001), item(2, 0.0)})
        InsertSplineInterPoints(spline, it);
    ASSERT_EQ(spline.GetSize(), 5); // the near-duplicate was dropped
    const int pieces[5] = {0, 0, 1, 1, 2};
    const double params[5] = {0.1, 0.7, 0.2, 0.5, 0.0};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(spline[i].piece, pieces[i]);
        EXPECT_EQ(spline[i].param, params[i]);
    }
}

TEST(Discretise, CircleAndArcs) {
    CDPointArray out;
    GetCirclePoints(out, CDPoint(2, 3), 10, 0.01);
    ASSERT_GT(out.GetSize(), 16);
    EXPECT_TRUE(out[0] == CDPoint(12, 3));
    EXPECT_TRUE(out[out.GetSize() - 1] == out[0]);
    EXPECT_EQ(CountRepeats(out), 7); // the seven inner octant boundaries
    for (INT_PTR i = 1; i < out.GetSize(); i++) {
        CDPoint mid = (out[i] + out[i - 1]) * 0.5;
        EXPECT_LT(10 - GetDistPtToPt(mid, CDPoint(2, 3)), 0.01);
        EXPECT_NEAR(GetDistPtToPt(out[i], CDPoint(2, 3)), 10, 1e-9);
    }

    GetArcPoints(out, CDPoint(0, 0), 10, CDPoint(10, 0), CDPoint(0, 10), 0.01);
    EXPECT_TRUE(out[0] == CDPoint(10, 0));
    EXPECT_TRUE(out[out.GetSize() - 1] == CDPoint(0, 10));
    EXPECT_EQ(CountRepeats(out), 1);
    for (INT_PTR i = 0; i < out.GetSize(); i++)
        EXPECT_TRUE(out[i].x >= -1e-9 && out[i].y >= -1e-9);

    // The other way round: starts on the positive y axis in octant 2, ends on the x axis from octant 7.
    GetArcPoints(out, CDPoint(0, 0), 10, CDPoint(0, 10), CDPoint(10, 0), 0.01);
    EXPECT_TRUE(out[0] == CDPoint(0, 10));
    EXPECT_TRUE(out[out.GetSize() - 1] == CDPoint(10, 0));
    EXPECT_EQ(CountRepeats(out), 5); // boundaries at 135, 180, 225, 270 and 315 degrees
    EXPECT_TRUE(out[1].x < 0);

    // Within one octant: one piece.
    GetArcPoints(out, CDPoint(0, 0), 10, CDPoint(10, 1), CDPoint(9, 4), 0.01);
    EXPECT_EQ(CountRepeats(out), 0);
    EXPECT_LT(out[out.GetSize() - 1].GetAngle() - out[0].GetAngle(), 0.5);

    out.RemoveAll();
    GetArcPoints(out, CDPoint(0, 0), 10, CDPoint(10, 0), CDPoint(10, 0), 0.01);
    EXPECT_EQ(out.GetSize(), 0);

    // A very fine step makes many points; the array grows with its size (growing 15 points at a time
    // made this quadratic: seconds for a whole circle). Every chord still keeps to the step.
    GetCirclePoints(out, CDPoint(0, 0), 10, 1e-8);
    ASSERT_EQ(out.GetSize(), 131080);
    for (INT_PTR i = 1; i < out.GetSize(); i += 997) {
        CDPoint mid = (out[i] + out[i - 1]) * 0.5;
        EXPECT_LT(10 - GetDistPtToPt(mid, CDPoint(0, 0)), 1e-8);
    }
    // A step so fine for the radius that a turn would take millions of points is refused: nothing added.
    out.RemoveAll();
    GetCirclePoints(out, CDPoint(0, 0), 10, 1e-13);
    GetArcPoints(out, CDPoint(0, 0), 10, CDPoint(10, 0), CDPoint(0, 10), 1e-13);
    GetArcofLessThanOneEighth(out, CDPoint(0, 0), 10, 1e-13, CDPoint(10, 0), CDPoint(7, 7));
    GetEllipsePoints(out, CDPoint(0, 0), 10, 5, 0, 1e-13);
    GetEllipseArcPoints(out, CDPoint(0, 0), 10, 5, 0, CDPoint(10, 0), CDPoint(0, 5), 1e-13);
    EXPECT_EQ(out.GetSize(), 0);
    EXPECT_EQ(GetArcOrgStartPoint(CDPoint(0, 10), 1), 2);
    EXPECT_EQ(GetArcOrgEndPoint(CDPoint(0, 10), 2), 1);
    CDPoint p(-3, 4);
    EXPECT_EQ(GetArcOrgPoint(p), 2);
    EXPECT_TRUE(p == CDPoint(4, 3));
    CDPoint q(-3, -4);
    EXPECT_EQ(GetEArcOrgPoint(q), 2);
    EXPECT_TRUE(q == CDPoint(3, 4));
    EXPECT_EQ(IsOnlyOneRegion(1, 2, 0), 1);
    EXPECT_EQ(IsOnlyOneRegion(1, 2, 1), 0);
}

TEST(Discretise, EllipsesAndEllipticArcs) {
    const CDPoint c(1, -2);
    const double a = 6, b = 2, rot = 0.4, step = 0.005;
    CDPointArray out;
    GetEllipsePoints(out, c, a, b, rot, step);
    ASSERT_GT(out.GetSize(), 8);
    EXPECT_TRUE(out[0] == c + CDPoint(a * std::cos(rot), a * std::sin(rot)));
    EXPECT_TRUE(out[out.GetSize() - 1] == out[0]);
    EXPECT_EQ(CountRepeats(out), 3);
    // Each chord's sub-arc middle lies within the step of the chord.
    for (INT_PTR i = 1; i < out.GetSize(); i++) {
        double t0 = ParamOf(out[i - 1], c, a, b, rot), t1 = ParamOf(out[i], c, a, b, rot);
        if (t1 < t0)
            t1 += 2 * M_PI;
        CDPoint foot;
        double dev = GetDistPtToInfineLine(OnEllipse(c, a, b, rot, (t0 + t1) / 2), out[i - 1], out[i], foot);
        if (GetDistPtToPt(out[i - 1], out[i]) > 1e-5) {
            EXPECT_LT(dev, step) << i;
        }
    }
    // A rotation beyond a full turn is taken modulo the turn.
    CDPointArray turned;
    GetEllipsePoints(turned, c, a, b, rot + 2 * 6.2831853, step);
    ASSERT_EQ(turned.GetSize(), out.GetSize());
    EXPECT_TRUE(turned[5] == out[5]);

    // b > a and unusable steps: nothing, the array untouched.
    CDPointArray kept;
    kept.Add(CDPoint(7, 7));
    GetEllipsePoints(kept, c, 2, 3, 0, step);
    GetEllipsePoints(kept, c, a, b, rot, 0);
    GetEllipsePoints(kept, c, a, b, rot, std::nan(""));
    GetCirclePoints(kept, c, 3, -1);
    GetArcPoints(kept, c, 3, c + CDPoint(3, 0), c + CDPoint(0, 3), std::numeric_limits<double>::infinity());
    GetEllipseArcPoints(kept, c, a, b, rot, OnEllipse(c, a, b, rot, 0.1), OnEllipse(c, a, b, rot, 0.5), 0);
    EXPECT_EQ(kept.GetSize(), 1);

    // An elliptic arc across quadrants starts and ends at its (projected) ends.
    CDPoint s = OnEllipse(c, a, b, rot, 0.5), e = OnEllipse(c, a, b, rot, 3.9);
    GetEllipseArcPoints(out, c, a, b, rot, s, e, step);
    EXPECT_TRUE(out[0] == s);
    EXPECT_TRUE(out[out.GetSize() - 1] == e);
    EXPECT_EQ(CountRepeats(out), 2);

    // Regression: equal ends give the whole ellipse in every quadrant and on the axis ends.
    struct Whole {
        double t;
        int boundaries; // axis ends passed inside the output
    } wholes[] = {{0.5, 4}, {2.0, 4}, {3.6, 4}, {5.5, 4}, {0.0, 3}, {1.5707963267948966, 3}};
    for (const auto& w : wholes) {
        double t = w.t;
        CDPoint p = OnEllipse(c, a, b, rot, t);
        GetEllipseArcPoints(out, c, a, b, rot, p, p, step);
        EXPECT_EQ(CountRepeats(out), w.boundaries) << t;
        EXPECT_TRUE(out[0] == p && out[out.GetSize() - 1] == p) << t;
        double length = 0;
        for (INT_PTR i = 1; i < out.GetSize(); i++)
            length += GetDistPtToPt(out[i - 1], out[i]);
        EXPECT_NEAR(length, GetLengthEllipse(c, a, b), 0.05) << t;
    }
}
