#include "curvemeasure.h"
#include "pointdist.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
// Reference perimeter by composite Simpson with many intervals (the integrand is smooth).
double ReferencePerimeter(double a, double b) {
    const int n = 200000;
    double k2 = (a * a - b * b) / (a * a), h = (M_PI / 2) / n, sum = 0;
    for (int i = 0; i <= n; i++) {
        double c = std::cos(i * h), f = std::sqrt(1 - k2 * c * c);
        sum += f * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
    }
    return 4 * a * sum * h / 3;
}

CDPoint OnEllipse(CDPoint c, double a, double b, double angle, double t) {
    double x = a * std::cos(t), y = b * std::sin(t);
    return CDPoint(c.x + x * std::cos(angle) - y * std::sin(angle), c.y + x * std::sin(angle) + y * std::cos(angle));
}
} // namespace

TEST(Measure, RoundingToDecimals) {
    struct Case {
        double x;
        int n;
        double want;
    } cases[] = {
        {2.25, 1, 2.3}, {-2.25, 1, -2.3}, {2.24, 1, 2.2}, {0.125, 2, 0.13}, {7.5, 0, 8}, {7.5, -3, 8},
        {123456.789, 5, 123456.789}, // scaled value beyond the 32-bit range
        {1.23456789012, 12, 1.234567890},  // at most 9 decimals
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ChangeFloatLmtPoint(c.x, c.n), c.want) << c.x << " " << c.n;
}

TEST(Measure, AreasAndLengthsOfLinesCirclesAndArcs) {
    EXPECT_EQ(GetAreaLine(CDPoint(0, 1), CDPoint(2, 3)), 4);
    EXPECT_EQ(GetAreaLine(CDPoint(2, 3), CDPoint(0, 1)), -4);
    EXPECT_DOUBLE_EQ(GetAreaCircle(CDPoint(5, 5), 2), 4 * 3.14159265);
    EXPECT_DOUBLE_EQ(GetAreaEllipse(CDPoint(5, 5), 3, 2), 6 * 3.14159265);
    EXPECT_DOUBLE_EQ(GetLengthCircle(CDPoint(), 2), 2 * 6.2831853);

    CDPoint c(1, 1);
    EXPECT_EQ(GetLengthArc(c, 2, CDPoint(3, 1), CDPoint(3, 1)), 0);
    EXPECT_DOUBLE_EQ(GetLengthArc(c, 2, CDPoint(3, 1), CDPoint(1, 3)), 3.141592653589793);
    EXPECT_DOUBLE_EQ(GetLengthArc(c, 2, CDPoint(1, 3), CDPoint(3, 1)), 9.424777946410207);

    // The area of a closed counter-clockwise half circle and its chord, by the integral of y dx.
    double upper = GetAreaArc(CDPoint(0, 0), 1, CDPoint(1, 0), CDPoint(-1, 0));
    EXPECT_NEAR(upper + GetAreaLine(CDPoint(-1, 0), CDPoint(1, 0)), -M_PI / 2, 1e-7);
    // With a = b the elliptic area equals the circular one, for any rotation.
    for (double rot : {0.0, -0.3, -1.2}) { // rotations that keep the parameters from wrapping
        CDPoint s(3, 1), e(1, 3);
        EXPECT_NEAR(GetAreaEllipseArc(c, 2, 2, s, e, rot), GetAreaArc(c, 2, s, e), 1e-9) << rot;
    }
}

TEST(Measure, EllipseLengths) {
    // Nine Romberg passes bound the accuracy: close to 1e-8 for round ellipses, about 1e-5 for a 10:1 one.
    struct Case {
        double a, b, relTol;
    } cases[] = {{1, 1, 1e-8}, {3, 2, 1e-7}, {10, 1, 1e-5}, {5, 4.99, 1e-8}};
    for (const auto& c : cases) {
        double full = GetLengthEllipse(CDPoint(7, -3), c.a, c.b);
        EXPECT_NEAR(full / ReferencePerimeter(c.a, c.b), 1, c.relTol) << c.a << "x" << c.b;
        // An elliptic arc whose ends coincide is the whole ellipse.
        CDPoint p = OnEllipse(CDPoint(7, -3), c.a, c.b, 0.3, 1.0);
        EXPECT_NEAR(GetLengthEllipseArc(CDPoint(7, -3), c.a, c.b, p, p, 0.3), full, 1e-9);
    }
    // The arc from parameter 0.2 to 0.1 is the whole minus the short piece from 0.1 to 0.2.
    CDPoint c(0, 0);
    double full = GetLengthEllipse(c, 3, 2);
    CDPoint p1 = OnEllipse(c, 3, 2, 0, 0.1), p2 = OnEllipse(c, 3, 2, 0, 0.2);
    double shortPiece = GetLengthEllipseArc(c, 3, 2, p1, p2, 0);
    EXPECT_NEAR(GetLengthEllipseArc(c, 3, 2, p2, p1, 0), full - shortPiece, 1e-9);
    // Across quadrants: the sum of pieces equals the whole.
    double sum = 0;
    double ts[] = {0.3, 2.0, 3.5, 5.9, 0.3};
    for (int i = 0; i < 4; i++)
        sum += GetLengthEllipseArc(c, 3, 2, OnEllipse(c, 3, 2, 1.1, ts[i]), OnEllipse(c, 3, 2, 1.1, ts[i + 1]), 1.1);
    EXPECT_NEAR(sum, full, 1e-6);
    // With a = b it agrees with the circular arc.
    CDPoint s = OnEllipse(c, 4, 4, 0, 0.5), e = OnEllipse(c, 4, 4, 0, 4.0);
    EXPECT_NEAR(GetLengthEllipseArc(c, 4, 4, s, e, 0) / GetLengthArc(c, 4, s, e), 1, 1e-8);
}

namespace {

// The cases of EllipseArcNotANumber, each true when the measure came out as stated: 7 of 7.
int NotANumberCasesRight() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CDPoint c(1, 2), good = OnEllipse(c, 3, 2, 0.4, 1.0), bad(nan, 5);
    int right = 0;
    right += std::isnan(GetLengthEllipseArc(c, 3, 2, bad, good, 0.4));
    right += std::isnan(GetLengthEllipseArc(c, 3, 2, good, bad, 0.4));
    right += std::isnan(GetLengthEllipseArc(CDPoint(nan, nan), 3, 2, good, good, 0.4));
    right += std::isnan(GetLengthEllipseArc(c, 3, 2, good, OnEllipse(c, 3, 2, 0.4, 2.5), nan));
    CDPoint out;
    right += std::isnan(GetEArcPointByDistance(out, c, 3, 2, bad, good, 0.4, 1.0));
    right += std::isnan(GetEArcPointByDistance(out, c, 3, 2, good, bad, 0.4, -1.0));
    // A finite arc beside them keeps its length.
    right += std::fabs(GetLengthEllipseArc(c, 3, 2, good, good, 0.4) - GetLengthEllipse(c, 3, 2)) < 1e-9;
    return right;
}

} // namespace

// An elliptic arc with an end, a centre or a turn that is not a number (a damaged drawing): each end's
// parameter is NaN, taken in the first quadrant, and the length comes out NaN; a point at a distance on it
// is searched to its end. The NaN parameter was once made a quadrant by a bare cast, which the checking
// build stops at: run in a child process, with a time limit.
TEST(Measure, EllipseArcNotANumber) {
    EXPECT_EXIT(
        {
            alarm(20);
            std::exit(NotANumberCasesRight() == 7 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Measure, Romberg) {
    auto constant = [](double, int, double* p) { return *p; };
    auto cosine = [](double t, int, double*) { return std::cos(t); };
    double k = 2.5;
    EXPECT_EQ(Intergrate(0, 1, 1, &k, constant), 2.5);
    EXPECT_NEAR(Intergrate(0, 1.570796325, 1, nullptr, cosine), 1, 1e-8);
    EXPECT_NEAR(Intergrate(1.570796325, 0, 1, nullptr, cosine), -1, 1e-8);
}

TEST(Measure, PointsAtADistance) {
    CDPoint out;
    EXPECT_EQ(GetLinePointByDistance(out, CDPoint(0, 0), CDPoint(10, 0), 12), -2);
    EXPECT_TRUE(out == CDPoint(12, 0));
    EXPECT_EQ(GetLinePointByDistance(out, CDPoint(1, 1), CDPoint(1.000001, 1), 5), 0);
    EXPECT_TRUE(out == CDPoint(1, 1));

    CDPoint c(0, 0), s(2, 0), e(0, 2);
    double len = GetLengthArc(c, 2, s, e);
    struct ArcCase {
        double d;
        CDPoint want;
    } arcs[] = {
        {0.000005, s}, {-3, s}, {len + 1, e}, {len / 2, CDPoint(std::sqrt(2.0), std::sqrt(2.0))},
    };
    for (const auto& a : arcs) {
        EXPECT_DOUBLE_EQ(GetArcPointByDistance(out, c, 2, s, e, a.d), len - a.d);
        EXPECT_TRUE(out == a.want) << a.d;
    }
    // Through the wrap of the angle: from 300 to 60 degrees.
    CDPoint s2(std::cos(-M_PI / 3) * 2, std::sin(-M_PI / 3) * 2), e2(std::cos(M_PI / 3) * 2, std::sin(M_PI / 3) * 2);
    GetArcPointByDistance(out, c, 2, s2, e2, GetLengthArc(c, 2, s2, e2) / 2);
    EXPECT_TRUE(out == CDPoint(2, 0));

    // Elliptic arcs: walk out and measure back.
    CDPoint ec(5, 5);
    double a = 4, b = 1.5, rot = 0.7;
    CDPoint es = OnEllipse(ec, a, b, rot, 5.5), ee = OnEllipse(ec, a, b, rot, 2.0);
    double elen = GetLengthEllipseArc(ec, a, b, es, ee, rot);
    for (double d : {0.5, 3.0, elen / 2, elen - 0.01}) {
        EXPECT_NEAR(GetEArcPointByDistance(out, ec, a, b, es, ee, rot, d), elen - d, 1e-12);
        EXPECT_NEAR(GetLengthEllipseArc(ec, a, b, es, out, rot), d, 2e-5) << d;
    }
    EXPECT_NEAR(GetEArcPointByDistance(out, ec, a, b, es, ee, rot, elen + 1), -1, 1e-12);
    EXPECT_TRUE(out == ee);
    // Backwards: d = -1 gives the point 1 before start, going clockwise, and returns 1.
    EXPECT_NEAR(GetEArcPointByDistance(out, ec, a, b, es, ee, rot, -1), 1, 1e-9);
    EXPECT_NEAR(GetLengthEllipseArc(ec, a, b, out, es, rot), 1, 2e-5);
}

TEST(Distance, PointsLinesSegmentsCircles) {
    struct Case {
        CDPoint p, a, b;
        double dist;
        CDPoint foot;
    } cases[] = {
        {{5, 1}, {0, 0}, {4, 0}, std::sqrt(2.0), {4, 0}},
        {{2, 3}, {0, 0}, {4, 0}, 3, {2, 0}},
        {{2, 0}, {0, 0}, {0.001, 0.001}, 2, {0, 0}}, // shorter than the degenerate limit
        {{-1, -1}, {0, 0}, {4, 0}, std::sqrt(2.0), {0, 0}},
        {{3, 0}, {0, -2}, {0, 2}, 3, {0, 0}}, // along y
        {{1, 5}, {0, -2}, {0, 2}, std::sqrt(10.0), {0, 2}},
    };
    for (const auto& c : cases) {
        CDPoint foot;
        EXPECT_NEAR(GetDistPtToDefineLine(c.p, c.a, c.b, foot), c.dist, 1e-12);
        EXPECT_TRUE(foot == c.foot) << foot.x << "," << foot.y;
    }
    CDPoint foot;
    EXPECT_NEAR(GetDistPtToInfineLine(CDPoint(5, 1), CDPoint(0, 0), CDPoint(4, 0), foot), 1, 1e-12);
    EXPECT_TRUE(foot == CDPoint(5, 0));
    EXPECT_NEAR(GetDistPtToInfineLine(CDPoint(0, 2), CDPoint(0, 0), CDPoint(2, 2), foot), std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(foot == CDPoint(1, 1));
    EXPECT_EQ(GetDistPtToCircle(CDPoint(1, 1), CDPoint(1, 1), 3), 3);
    EXPECT_EQ(GetDistPtToCircle(CDPoint(6, 1), CDPoint(1, 1), 3), 2);
    EXPECT_EQ(GetDistPtToPt(CDPoint(0, 0), CDPoint(3, 4)), 5);
}
