#include "geombase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct Expect {
    CDPoint point;
    int32_t flag;
};

void ExpectPoints(const CIntersectPointArray& got, int result, const std::vector<Expect>& want, const char* what) {
    ASSERT_EQ(result, (int)want.size()) << what;
    ASSERT_EQ(got.GetSize(), (INT_PTR)want.size()) << what;
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_TRUE(got[i].point == want[i].point)
            << what << " point " << i << ": " << got[i].point.x << "," << got[i].point.y;
        EXPECT_EQ(got[i].flag, want[i].flag) << what << " point " << i;
    }
}

CDPoint OnEllipse(CDPoint c, double a, double b, double angle, double t) {
    double x = a * std::cos(t), y = b * std::sin(t);
    return CDPoint(c.x + x * std::cos(angle) - y * std::sin(angle), c.y + x * std::sin(angle) + y * std::cos(angle));
}

// |(q - c) in the ellipse's frame|^2 on the unit scale: 1 on the ellipse.
double EllipseResidual(CDPoint q, CDPoint c, double a, double b, double angle) {
    CDPoint d = q - c;
    double x = d.x * std::cos(angle) + d.y * std::sin(angle), y = -d.x * std::sin(angle) + d.y * std::cos(angle);
    return x * x / (a * a) + y * y / (b * b) - 1;
}

const double h = std::sqrt(12.5); // 5 / sqrt(2)

} // namespace

TEST(Intersect, SegmentWithSegment) {
    struct Case {
        const char* name;
        CDPoint a1, a2, b1, b2;
        std::vector<Expect> want;
    } cases[] = {
        {"crossing outside both", {0, 0}, {1, 0}, {5, -1}, {5, -2}, {{{5, 0}, 0}}},
        {"crossing inside both", {0, 0}, {4, 4}, {0, 4}, {4, 0}, {{{2, 2}, 3}}},
        {"T-junction", {0, 0}, {10, 0}, {4, 0}, {4, 5}, {{{4, 0}, 3}}},
        {"on a only", {0, 0}, {10, 0}, {4, 1}, {4, 5}, {{{4, 0}, 1}}},
        {"collinear overlap", {0, 0}, {10, 0}, {5, 0}, {20, 0}, {{{5, 0}, 3}, {{10, 0}, 3}}},
        {"collinear shared end", {0, 0}, {10, 0}, {10, 0}, {20, 0}, {{{10, 0}, 3}}},
        {"collinear inside", {0, 0}, {10, 0}, {2, 0}, {3, 0}, {{{2, 0}, 3}, {{3, 0}, 3}}},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, {}},
        {"distinct parallels", {0, 0}, {10, 0}, {0, 1}, {10, 1}, {}},
        {"degenerate", {1, 1}, {1, 1}, {0, 0}, {2, 2}, {}},
    };
    for (const auto& c : cases) {
        CIntersectPointArray out;
        out.Add(tagINTERSECTPOINT{}); // emptied first
        ExpectPoints(out, GetPointsofLineLineIntersect(out, c.a1, c.a2, c.b1, c.b2), c.want, c.name);
    }
}

TEST(Intersect, SegmentWithCircleAndArc) {
    struct Case {
        const char* name;
        CDPoint p1, p2;
        std::vector<Expect> want;
    } cases[] = {
        {"tangent from above, reaching", {-1, 5}, {1, 5}, {{{0, 5}, 19}}},
        {"tangent from above, short", {2, 5}, {3, 5}, {{{0, 5}, 18}}},
        {"horizontal chord", {-10, 3}, {10, 3}, {{{-4, 3}, 3}, {{4, 3}, 3}}},
        {"vertical chord, half reaching", {3, 0}, {3, 10}, {{{3, -4}, 2}, {{3, 4}, 3}}},
        {"diagonal", {-10, -10}, {10, 10}, {{{h, h}, 3}, {{-h, -h}, 3}}},
        {"miss", {6, -10}, {6, 10}, {}},
        {"degenerate", {1, 1}, {1, 1}, {}},
    };
    for (const auto& c : cases) {
        CIntersectPointArray out;
        ExpectPoints(out, GetPointsofLineCircleIntersect(out, c.p1, c.p2, CDPoint(0, 0), 5), c.want, c.name);
    }
    // A tangent that is parallel to neither axis: one touching point.
    CIntersectPointArray out;
    CDPoint t(3, 4), dir(-4, 3);
    ExpectPoints(out, GetPointsofLineCircleIntersect(out, t - dir, t + dir, CDPoint(0, 0), 5), {{t, 19}}, "slanted");

    // The arc from (5, 0) to (0, 5): its circle meets the chord also outside the sweep.
    CIntersectPointArray arc;
    int n = GetPointsofLineArcIntersect(arc, CDPoint(-10, 3), CDPoint(10, 3), CDPoint(0, 0), 5, CDPoint(5, 0),
                                        CDPoint(0, 5));
    ExpectPoints(arc, n, {{{-4, 3}, 1}, {{4, 3}, 3}}, "arc");
}

TEST(Intersect, SegmentWithEllipse) {
    CIntersectPointArray out;
    // Parallel to the major axis, touching the minor vertex: two equal points, no touching bit.
    int n = GetPointsofLineEllipseIntersect(out, CDPoint(-1, 2), CDPoint(1, 2), CDPoint(0, 0), 4, 2, 0);
    ExpectPoints(out, n, {{{0, 2}, 3}, {{0, 2}, 3}}, "minor vertex");
    // A tangent parallel to neither axis: one point with the touching bit.
    double t = 0.8;
    CDPoint p = OnEllipse(CDPoint(1, 2), 4, 2, 0.3, t);
    CDPoint d = OnEllipse(CDPoint(0, 0), 4, 2, 0.3, t + 1e-3) - OnEllipse(CDPoint(0, 0), 4, 2, 0.3, t - 1e-3);
    d = d * (1 / d.GetLength());
    n = GetPointsofLineEllipseIntersect(out, p - d, p + d, CDPoint(1, 2), 4, 2, 0.3);
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(out[0].point == p);
    EXPECT_EQ(out[0].flag, 19);
    // A crossing of a rotated ellipse: both points on the ellipse, flagged by the segment's reach.
    n = GetPointsofLineEllipseIntersect(out, CDPoint(1, 2), CDPoint(20, 9), CDPoint(1, 2), 4, 2, 0.3);
    ASSERT_EQ(n, 2);
    int inside = 0;
    for (int i = 0; i < 2; i++) {
        EXPECT_NEAR(EllipseResidual(out[i].point, CDPoint(1, 2), 4, 2, 0.3), 0, 1e-9);
        inside += out[i].flag == 3;
        EXPECT_TRUE(out[i].flag == 2 || out[i].flag == 3);
    }
    EXPECT_EQ(inside, 1);
    // Lines near an own axis of an ellipse turned near a quarter turn or none: two crossings on the
    // ellipse, not one merged touching point between them.
    struct NearAxis {
        const char* name;
        CDPoint p1, p2, c;
        double a, b, angle, x; // the crossings lie at about +-x (in the line's direction)
    } nearAxis[] = {
        {"a quarter turn and a bit", {-300, 150}, {300, 150}, {0, 0}, 200, 100, 1.5707963267948966 + 0.0001, 66.1438},
        {"a quarter turn less a bit", {-300, 150}, {300, 150}, {0, 0}, 200, 100, 1.5707963267948966 - 0.0001, 66.1438},
        {"a quarter turn and a hair", {-300, 150}, {300, 150}, {0, 0}, 200, 100, 1.5707963267948966 + 2e-5, 66.1438},
        {"no turn, vertical line", {150, -300}, {150, 300}, {0, 0}, 200, 100, 0.0001, 66.1438},
    };
    for (const auto& c : nearAxis) {
        n = GetPointsofLineEllipseIntersect(out, c.p1, c.p2, c.c, c.a, c.b, c.angle);
        ASSERT_EQ(n, 2) << c.name;
        bool horizontal = c.p1.y == c.p2.y;
        double along[2];
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(out[i].flag, 3) << c.name;
            EXPECT_NEAR(EllipseResidual(out[i].point, c.c, c.a, c.b, c.angle), 0, 1e-9) << c.name;
            EXPECT_NEAR(horizontal ? out[i].point.y : out[i].point.x, horizontal ? c.p1.y : c.p1.x, 1e-9) << c.name;
            along[i] = horizontal ? out[i].point.x : out[i].point.y;
        }
        EXPECT_NEAR(std::fabs(along[0]), c.x, 0.05) << c.name;
        EXPECT_NEAR(along[0], -along[1], 0.1) << c.name;
    }
    // A circle given as an ellipse takes the circle's road (which appends).
    out.RemoveAll();
    out.Add(tagINTERSECTPOINT{});
    EXPECT_EQ(GetPointsofLineEllipseIntersect(out, CDPoint(-10, 3), CDPoint(10, 3), CDPoint(0, 0), 5, 5, 1), 2);
    EXPECT_EQ(out.GetSize(), 3);
    // An elliptic arc: only the crossing within the sweep gets bit 1.
    n = GetPointsofLineEArcIntersect(out, CDPoint(-10, 1), CDPoint(10, 1), CDPoint(0, 0), 4, 2, 0,
                                     OnEllipse(CDPoint(0, 0), 4, 2, 0, -0.5), OnEllipse(CDPoint(0, 0), 4, 2, 0, 1.2));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].flag + out[1].flag, 1 + 3);
    EXPECT_GT(out[out[0].flag == 3 ? 0 : 1].point.x, 0);
}

// Ellipses turned within a hair of every quarter turn from -2 pi to 2 pi (where the turn into the ellipse's
// frame and the turn back out may be snapped or not): the crossings of a segment lie on the segment's line
// to 1e-9 of their distance from the centre, and on the ellipse as turned by GetRotate.
TEST(Intersect, SegmentWithEllipseTurnedNearQuarterTurns) {
    std::mt19937 rng(143);
    std::uniform_real_distribution<double> unit(0, 1);
    const CDPoint centre(3, -2);
    for (int k = -4; k <= 4; k++)
        for (double d : {1e-7, 1e-6, 5e-6, 9.9e-6, 1e-5, 2e-5})
            for (double sign : {-1.0, 1.0})
                for (int trial = 0; trial < 4; trial++) {
                    const double angle = k * 1.5707963267948966 + sign * d;
                    // A segment through the ellipse at a random height and slope.
                    const double y = -60 + 120 * unit(rng), slope = -0.5 + unit(rng);
                    const CDPoint p1 = centre + CDPoint(-300, y - 300 * slope), p2 = centre + CDPoint(300, y + 300 * slope);
                    CIntersectPointArray out;
                    const int n = GetPointsofLineEllipseIntersect(out, p1, p2, centre, 200, 100, angle);
                    const std::string what = "k " + std::to_string(k) + " d " + std::to_string(sign * d) +
                                             " trial " + std::to_string(trial);
                    ASSERT_EQ(n, 2) << what;
                    const CDPoint ex = CDPoint(1, 0).GetRotate(angle), ey = CDPoint(0, 1).GetRotate(angle);
                    for (int i = 0; i < 2; i++) {
                        const CDPoint q = out[i].point;
                        const CDPoint u = p2 - p1, w = q - p1;
                        const double off = std::fabs(u.x * w.y - u.y * w.x) / u.GetLength();
                        const double far = (q - centre).GetLength();
                        EXPECT_LE(off, 1e-9 * far) << what << " point " << i;
                        const CDPoint r = q - centre;
                        const double x = r.x * ex.x + r.y * ex.y, yy = r.x * ey.x + r.y * ey.y;
                        EXPECT_NEAR(x * x / (200.0 * 200) + yy * yy / (100.0 * 100), 1, 1e-9) << what << " point " << i;
                    }
                }
    // The case as reported: turned a hair past a half turn, crossed by the level line y = 50.
    CIntersectPointArray out;
    ASSERT_EQ(GetPointsofLineEllipseIntersect(out, CDPoint(-300, 50), CDPoint(300, 50), CDPoint(0, 0), 200, 100,
                                              3.141597653589793),
              2);
    for (int i = 0; i < 2; i++) {
        EXPECT_NEAR(out[i].point.y, 50, 1e-9);
        EXPECT_NEAR(std::fabs(out[i].point.x), 173.2051, 2e-3);
    }
}

TEST(Intersect, CircleWithCircle) {
    struct Case {
        const char* name;
        CDPoint c1;
        double r1;
        CDPoint c2;
        double r2;
        int result;
        std::vector<Expect> want;
    } cases[] = {
        {"equal, 2r apart", {0, 0}, 2, {4, 0}, 2, 1, {{{2, 0}, 19}}},
        {"concentric equal", {1, 1}, 2, {1, 1}, 2, 4, {}},
        {"crossing, dy = 0", {0, 0}, 5, {6, 0}, 5, 2, {{{3, 4}, 3}, {{3, -4}, 3}}},
        {"crossing, dx = 0", {0, 0}, 5, {0, 6}, 5, 2, {{{4, 3}, 3}, {{-4, 3}, 3}}},
        {"inside touching", {0, 0}, 5, {2, 0}, 3, 1, {{{5, 0}, 19}}},
        {"inside apart", {0, 0}, 5, {1, 0}, 1, 0, {}},
        {"apart", {0, 0}, 1, {5, 0}, 1, 0, {}},
    };
    for (const auto& c : cases) {
        CIntersectPointArray out;
        int n = GetPointsofCircleCircleIntersect(out, c.c1, c.r1, c.c2, c.r2);
        EXPECT_EQ(n, c.result) << c.name;
        ExpectPoints(out, (int)out.GetSize(), c.want, c.name);
    }
    // General position: both points on both circles, piece 0.
    CIntersectPointArray out;
    ASSERT_EQ(GetPointsofCircleCircleIntersect(out, CDPoint(1, 2), 3, CDPoint(3, 5), 2.5), 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_NEAR(GetDistPtToPt(out[i].point, CDPoint(1, 2)), 3, 1e-9);
        EXPECT_NEAR(GetDistPtToPt(out[i].point, CDPoint(3, 5)), 2.5, 1e-9);
        EXPECT_EQ(out[i].piece, 0);
    }
}

TEST(Intersect, EllipseWithEllipse) {
    CIntersectPointArray out;
    // Regression: a cross of two equal ellipses, four points at (+-x, +-x) with x = 4 / sqrt(5); the
    // points sharing cos f make double roots of the quartic, and each point is still reported once.
    int n = GetPointsofEllipseEllipseIntersect(out, CDPoint(0, 0), 4, 2, 0, CDPoint(0, 0), 4, 2, 1.5707963267948966);
    ASSERT_EQ(n, 4);
    double x = 4 / std::sqrt(5.0);
    int quadrants = 0;
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(std::fabs(out[i].point.x), x, 1e-6);
        EXPECT_NEAR(std::fabs(out[i].point.y), x, 1e-6);
        EXPECT_EQ(out[i].flag, 3);
        quadrants |= 1 << ((out[i].point.x > 0) + 2 * (out[i].point.y > 0));
    }
    EXPECT_EQ(quadrants, 15);

    // Shifted and rotated: every point lies on both.
    n = GetPointsofEllipseEllipseIntersect(out, CDPoint(1, 1), 5, 2, 0.4, CDPoint(2, 0), 3, 1.5, -0.7);
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(EllipseResidual(out[i].point, CDPoint(1, 1), 5, 2, 0.4), 0, 1e-6);
        EXPECT_NEAR(EllipseResidual(out[i].point, CDPoint(2, 0), 3, 1.5, -0.7), 0, 1e-6);
    }

    // Regression: touching at a shared vertex (cos f = 1) is reported once, not once per sign of the sine
    // and per copy of the double root.
    n = GetPointsofEllipseEllipseIntersect(out, CDPoint(0, 0), 4, 2, 0, CDPoint(8, 0), 4, 1, 0);
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(out[0].point == CDPoint(4, 0));
    EXPECT_EQ(out[0].flag, 19);
    // Concentric, crossing four times.
    n = GetPointsofEllipseEllipseIntersect(out, CDPoint(0, 0), 4, 2, 0, CDPoint(0, 0), 5, 1, 0.3);
    EXPECT_EQ(n, 4);

    // Circles take the circle road; a circle with an ellipse is the first ellipse of the pair.
    EXPECT_EQ(GetPointsofEllipseEllipseIntersect(out, CDPoint(1, 1), 2, 2, 0, CDPoint(1, 1), 2, 2, 3), 4);
    n = GetPointsofCircleEllipseIntersect(out, CDPoint(0, 0), 3, CDPoint(0, 0), 4, 2, 0);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_NEAR(GetDistPtToPt(out[i].point, CDPoint(0, 0)), 3, 1e-6);
}

TEST(Intersect, ArcPairsFlagTheirSweeps) {
    CIntersectPointArray out;
    // Coinciding circles: the four ends, flagged by the arcs they lie on.
    int n = GetPointsofArcArcIntersect(out, CDPoint(0, 0), 5, CDPoint(5, 0), CDPoint(0, 5), CDPoint(0, 0), 5,
                                       CDPoint(3, 4), CDPoint(-5, 0));
    ExpectPoints(out, n, {{{5, 0}, 1}, {{0, 5}, 3}, {{3, 4}, 3}, {{-5, 0}, 2}}, "coinciding arcs");

    // Circles crossing at (3, 4) and (3, -4); the first arc covers the upper point only.
    out.RemoveAll();
    n = GetPointsofArcArcIntersect(out, CDPoint(0, 0), 5, CDPoint(5, 0), CDPoint(-5, 0), CDPoint(6, 0), 5,
                                   CDPoint(1, 0), CDPoint(11, 0));
    ExpectPoints(out, n, {{{3, 4}, 1}, {{3, -4}, 2}}, "crossing arcs");

    out.RemoveAll();
    n = GetPointsofCircleArcIntersect(out, CDPoint(0, 0), 5, CDPoint(6, 0), 5, CDPoint(11, 0), CDPoint(1, 0));
    ExpectPoints(out, n, {{{3, 4}, 3}, {{3, -4}, 1}}, "circle with arc");

    out.RemoveAll();
    n = GetPointsofCircleArcIntersect(out, CDPoint(0, 0), 5, CDPoint(0, 0), 5, CDPoint(5, 0), CDPoint(0, 5));
    ExpectPoints(out, n, {{{5, 0}, 3}, {{0, 5}, 3}}, "circle with arc on it");

    // A circle (or a circular arc) crossing an elliptic arc's ellipse four times: not the coinciding
    // circles' count, so no arc ends are added; only the first-quadrant crossing lies on both arcs.
    const CDPoint q1(std::sqrt(84.375), std::sqrt(15.625));
    for (bool arcFirst : {false, true}) {
        out.RemoveAll();
        n = arcFirst ? GetPointsofArcEArcIntersect(out, CDPoint(0, 0), 10, CDPoint(10, 0), CDPoint(0, 10), CDPoint(0, 0),
                                                   15, 5, 0, CDPoint(15, 0), CDPoint(0, 5))
                     : GetPointsofCircleEArcIntersect(out, CDPoint(0, 0), 10, CDPoint(0, 0), 15, 5, 0, CDPoint(15, 0),
                                                      CDPoint(0, 5));
        ASSERT_EQ(n, 4) << arcFirst;
        ASSERT_EQ(out.GetSize(), 4) << arcFirst;
        int found = 0;
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(std::fabs(out[i].point.x), q1.x, 1e-6);
            EXPECT_NEAR(std::fabs(out[i].point.y), q1.y, 1e-6);
            const bool first = out[i].point.x > 0 && out[i].point.y > 0;
            found += first;
            EXPECT_EQ(out[i].flag, first ? 3 : (arcFirst ? 0 : 1)) << arcFirst << " point " << i;
        }
        EXPECT_EQ(found, 1);
    }

    // An ellipse and an arc of a circle crossing it at four points, two within the sweep.
    n = GetPointsofEllipseArcIntersect(out, CDPoint(0, 0), 4, 2, 0, CDPoint(0, 0), 3, CDPoint(3, 0), CDPoint(-3, 0));
    ASSERT_EQ(n, 4);
    int onArc = 0;
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out[i].flag & 1, 1);
        onArc += (out[i].flag & 2) != 0;
        EXPECT_EQ((out[i].flag & 2) != 0, out[i].point.y > 0);
    }
    EXPECT_EQ(onArc, 2);
}

TEST(Intersect, PointHelpers) {
    EXPECT_EQ(GetRelationOfPtLine(CDPoint(3, 3), CDPoint(1, 1), CDPoint(1, 1)), 0);
    EXPECT_EQ(GetRelationOfPtLine(CDPoint(0, 1), CDPoint(0, 0), CDPoint(1, 0)), 1);
    EXPECT_EQ(GetRelationOfPtLine(CDPoint(0, -1), CDPoint(0, 0), CDPoint(1, 0)), -1);
    EXPECT_EQ(GetRelationOfPtLine(CDPoint(5, 0.000009), CDPoint(0, 0), CDPoint(1, 0)), 0);
    EXPECT_EQ(IsPtOnArc(CDPoint(-5, 0), CDPoint(0, 0), 5, CDPoint(5, 0), CDPoint(5, 0)), 1);
    EXPECT_EQ(IsPtOnArc(CDPoint(0, -5), CDPoint(0, 0), 5, CDPoint(5, 0), CDPoint(0, 5)), 0);
    EXPECT_EQ(IsPtOnArc(CDPoint(0, 5.000001), CDPoint(0, 0), 5, CDPoint(5, 0), CDPoint(0, 5)), 1);
    EXPECT_EQ(IsPtOnLine(CDPoint(5, 3), CDPoint(0, 0), CDPoint(10, 0)), 1); // beside, within the range
    EXPECT_EQ(IsPtOnLine(CDPoint(11, 0), CDPoint(0, 0), CDPoint(10, 0)), 0);

    double A, B, C;
    GetLineEquation(CDPoint(0, 2), CDPoint(4, 2), A, B, C);
    EXPECT_DOUBLE_EQ(A, 0);
    EXPECT_DOUBLE_EQ(B, -1);
    EXPECT_DOUBLE_EQ(C, -2);

    EXPECT_TRUE(GetCircleRate(CDPoint(5, 0), CDPoint(0, 0), 5) == CDPoint(0, -5)); // clockwise
    CDPoint t = GetEllipseRate(CDPoint(4, 0), CDPoint(0, 0), 4, 2, 0);
    EXPECT_TRUE(t.x == 0 && t.y < 0);

    // Feet of the normals: each lies on the ellipse and its normal passes through p.
    CDPoint c(1, -1), p(1.5, -0.6);
    CDPointArray feet;
    int n = GetPointofNormalEllipse(feet, p, c, 4, 2, 0.5);
    EXPECT_EQ(n, 4); // a point near the centre sees four normals
    for (int i = 0; i < n; i++) {
        EXPECT_NEAR(EllipseResidual(feet[i], c, 4, 2, 0.5), 0, 1e-6);
        CDPoint tan = GetEllipseRate(feet[i], c, 4, 2, 0.5), v = p - feet[i];
        EXPECT_NEAR((tan.x * v.x + tan.y * v.y) / tan.GetLength(), 0, 1e-5);
    }
    // Outside the evolute on the minor axis: the two vertices, each found for both signs of x = 0.
    feet.RemoveAll();
    ASSERT_EQ(GetPointofNormalEllipse(feet, CDPoint(0, 10), CDPoint(0, 0), 4, 2, 0), 4);
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(feet[i] == CDPoint(0, i < 2 ? 2 : -2));
}

namespace {

// The crossings of the segment's line with the ellipse, in long double in the ellipse's own frame
// (plain cos and sin): the reference for the table below. Returns their count (0 or 2).
int ReferenceCrossings(CDPoint p1, CDPoint p2, CDPoint c, double a, double b, double angle, CDPoint* out) {
    const long double ca = cosl(angle), sa = sinl(angle), a2 = (long double)a * a, b2 = (long double)b * b;
    auto own = [&](CDPoint p, long double& u, long double& v) {
        const long double x = (long double)p.x - c.x, y = (long double)p.y - c.y;
        u = x * ca + y * sa, v = -x * sa + y * ca;
    };
    long double u1, v1, u2, v2;
    own(p1, u1, v1), own(p2, u2, v2);
    const long double du = u2 - u1, dv = v2 - v1;
    const long double k2 = du * du / a2 + dv * dv / b2, k1 = 2 * (u1 * du / a2 + v1 * dv / b2),
                      k0 = u1 * u1 / a2 + v1 * v1 / b2 - 1, disc = k1 * k1 - 4 * k2 * k0;
    if (disc < 0)
        return 0;
    for (int i = 0; i < 2; i++) {
        const long double s = (-k1 + (i ? 1 : -1) * sqrtl(disc)) / (2 * k2);
        out[i] = CDPoint((double)(p1.x + s * ((long double)p2.x - p1.x)), (double)(p1.y + s * ((long double)p2.y - p1.y)));
    }
    return 2;
}

} // namespace

// Segments across ellipses turned a little off a quarter turn, parallel to the world's axes or tilted by
// as much as the ellipse is turned (so that they run a hair off one of its own axes): each one that
// crosses gets both crossings, on the segment's line and the ellipse, inside both.
TEST(Intersect, SegmentsAcrossEllipsesNearAQuarterTurn) {
    CIntersectPointArray out;
    // The reported ellipse: the segment lies 20 beyond the ellipse's minor semi-axis across it, so it
    // misses; with the axes the other way round it crosses twice.
    for (double angle : {1.57081132679, 1.57076632679}) {
        EXPECT_EQ(GetPointsofLineEllipseIntersect(out, CDPoint(-107.5, -407.25), CDPoint(-107.5, 392.75),
                                                  CDPoint(12.5, -7.25), 200, 100, angle),
                  0);
        ASSERT_EQ(GetPointsofLineEllipseIntersect(out, CDPoint(-107.5, -407.25), CDPoint(-107.5, 392.75),
                                                  CDPoint(12.5, -7.25), 100, 200, angle),
                  2);
        for (int i = 0; i < 2; i++) {
            EXPECT_EQ(out[i].flag, 3);
            EXPECT_NEAR(out[i].point.x, -107.5, 1e-9);
            EXPECT_NEAR(EllipseResidual(out[i].point, CDPoint(12.5, -7.25), 100, 200, angle), 0, 1e-9);
        }
        EXPECT_NEAR(std::max(out[0].point.y, out[1].point.y), 72.75, 0.01);
        EXPECT_NEAR(std::min(out[0].point.y, out[1].point.y), -87.25, 0.01);
    }

    std::mt19937 rng(133);
    std::uniform_real_distribution<double> unit(0, 1);
    const double turns[] = {GEOM_HALF_PI, -GEOM_HALF_PI, GEOM_THREE_HALF_PI};
    int crossed = 0;
    for (int t = 0; t < 600; t++) {
        // 1.5e-5 to 0.01 off, evenly on a log scale, either way.
        double off = std::exp(std::log(1.5e-5) + unit(rng) * std::log(0.01 / 1.5e-5));
        if (t % 2)
            off = -off;
        const double angle = turns[t % 3] + off;
        const CDPoint c(std::round(unit(rng) * 200 - 100) / 4, std::round(unit(rng) * 200 - 100) / 4);
        const double a = t % 5 ? 200 : 100, b = t % 5 ? 100 : 200;
        const bool vertical = t % 4 < 2;
        const double tilt = t % 4 == 1 || t % 4 == 3 ? off * (0.5 + unit(rng)) : 0;
        for (double across = -220; across <= 220; across += 27.5) {
            const double half = 400;
            const CDPoint p1 = vertical ? CDPoint(c.x + across - tilt * half, c.y - half)
                                        : CDPoint(c.x - half, c.y + across - tilt * half);
            const CDPoint p2 = vertical ? CDPoint(c.x + across + tilt * half, c.y + half)
                                        : CDPoint(c.x + half, c.y + across + tilt * half);
            CDPoint want[2];
            const int n = ReferenceCrossings(p1, p2, c, a, b, angle, want);
            const std::string what = "case " + std::to_string(t) + " across " + std::to_string(across);
            ASSERT_EQ(GetPointsofLineEllipseIntersect(out, p1, p2, c, a, b, angle), n) << what;
            crossed += n > 0;
            for (int i = 0; i < n; i++) {
                EXPECT_EQ(out[i].flag, 3) << what;
                const double d = std::min(GetDistPtToPt(out[i].point, want[0]), GetDistPtToPt(out[i].point, want[1]));
                EXPECT_LT(d, 1e-9) << what << " point " << i;
            }
            if (n == 2) {
                EXPECT_GT(GetDistPtToPt(out[0].point, out[1].point), 1) << what;
            }
        }
    }
    EXPECT_GT(crossed, 3000);
}
