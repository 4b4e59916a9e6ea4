#include "testcurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace cwtest;

namespace {

// A quarter of the unit circle and an S curve.
const CDPoint kQuarter[4] = {{1, 0}, {1, 0.5522847498}, {0.5522847498, 1}, {0, 1}};
const CDPoint kS[4] = {{0, 0}, {10, 10}, {0, 10}, {10, 0}};

TEST(BezierMeasure, LengthMatchesClosedFormsAndSampling) {
    const CDPoint straight[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    const CDPoint point[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    const CDPoint cusp[4] = {{0, 0}, {10, 10}, {0, 10}, {10, 0}};
    EXPECT_NEAR(GetLengthSpline(straight), 3 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(GetLengthSpline(point), 0, 1e-12);
    EXPECT_NEAR(GetLengthSpline(kQuarter), M_PI / 2, 1e-3); // the curve is near the arc, not on it
    EXPECT_NEAR(GetLengthSpline(cusp), SampledLength(cusp), 1e-6);
    RandomCurves rnd(11);
    for (int i = 0; i < 20; i++) {
        CDPoint p[4];
        rnd.Next(p);
        EXPECT_NEAR(GetLengthSpline(p), SampledLength(p), 1e-5) << i;
    }
}

TEST(BezierMeasure, SplitByLengthGivesThePartOfThatLength) {
    RandomCurves rnd(12);
    for (int i = 0; i < 20; i++) {
        CDPoint p[4], part[4];
        rnd.Next(p);
        double total = GetLengthSpline(p), d = total * rnd.Uniform(0.05, 0.95);
        double t = SplitByLength(part, p, d);
        EXPECT_NEAR(GetLengthSpline(part), d, 1e-7) << i;
        EXPECT_LT(Dist(part[3], At(p, t)), 1e-9);
        EXPECT_LT(Dist(part[0], p[0]), 1e-12);
    }
    CDPoint part[4];
    EXPECT_EQ(SplitByLength(part, kS, -1), 0);
    EXPECT_EQ(SplitByLength(part, kS, 1e6), 1);
    EXPECT_LT(Dist(part[3], kS[3]), 1e-12);
}

TEST(BezierParts, SubCurvesFollowTheCurve) {
    struct Case {
        double t1, t2;
    } cases[] = {{0, 1}, {0.2, 0.7}, {0.7, 0.2}, {0, 0.3}, {0.6, 1}, {0.5, 0.5}};
    for (const Case& c : cases) {
        CDPoint part[4];
        GetSplitSpline(part, kS, c.t1, c.t2);
        for (double u = 0; u <= 1; u += 0.125)
            EXPECT_LT(Dist(At(part, u), At(kS, c.t1 + (c.t2 - c.t1) * u)), 1e-12) << c.t1 << " " << c.t2;
    }
    CDPoint first[4], second[4], inPlace[4] = {kS[0], kS[1], kS[2], kS[3]};
    GetFirstPartSpline(kS, 0.3, first);
    GetSecondPartSpline(kS, 0.3, second);
    GetSplitSpline(inPlace, inPlace, 0.3, 1);
    EXPECT_LT(Dist(first[3], second[0]), 1e-12);
    EXPECT_LT(Dist(At(first, 0.5), At(kS, 0.15)), 1e-12);
    EXPECT_LT(Dist(At(second, 0.5), At(kS, 0.65)), 1e-12);
    for (int i = 0; i < 4; i++)
        EXPECT_LT(Dist(inPlace[i], second[i]), 1e-12);
}

TEST(BezierForm, ConvertedPointRateAndCoefficients) {
    CDPoint conv[4], coef[4];
    GetSplineCtrlPoints(conv, kS);
    GetSplinePara(coef, kS);
    // x(t) = 10 (3t - 6t^2 + 4t^3) - ..., checked against the closed form of the power basis.
    EXPECT_LT(Dist(coef[0], CDPoint(40, 0)), 1e-12);
    EXPECT_LT(Dist(coef[1], CDPoint(-60, -30)), 1e-12);
    EXPECT_LT(Dist(coef[2], CDPoint(30, 30)), 1e-12);
    EXPECT_LT(Dist(coef[3], CDPoint(0, 0)), 1e-12);
    for (double t = 0; t <= 1; t += 0.1) {
        EXPECT_LT(Dist(GetSplinePoint(conv, t), At(kS, t)), 1e-12);
        CDPoint fd = (At(kS, t + 1e-6) - At(kS, t - 1e-6)) * (1 / 2e-6);
        EXPECT_LT(Dist(GetSplineRate(conv, t), fd), 1e-5);
    }
}

TEST(BezierFlatten, PolylineStaysWithinTheStepWithExactEnds) {
    CDPointArray out;
    out.Add(CDPoint(99, 99)); // emptied first
    for (double step : {1.0, 0.1, 0.001}) {
        int n = GetSplinePoint(kS, out, step);
        ASSERT_EQ(n, out.GetSize());
        ASSERT_GE(n, 2);
        EXPECT_EQ(out[0].x, kS[0].x);
        EXPECT_EQ(out[n - 1].x, kS[3].x);
        EXPECT_EQ(out[n - 1].y, kS[3].y);
        for (int i = 0; i <= 2000; i++) {
            CDPoint q = At(kS, i / 2000.0), foot;
            double best = 1e9;
            for (int k = 0; k + 1 < n; k++)
                best = std::min(best, GetDistPtToDefineLine(q, out[k], out[k + 1], foot));
            EXPECT_LE(best, step * 1.000001) << step << " " << i;
        }
    }
    EXPECT_EQ(GetSplinePoint(kS, out, 0), 0);
    EXPECT_EQ(out.GetSize(), 0);
    EXPECT_EQ(GetSplinePoint(kS, out, -1), 0);
    EXPECT_EQ(GetSplinePoint(kS, out, NAN), 0);
}

TEST(BezierFlatten, ChainOfCurvesIsOnePolyline) {
    CDPointArray chain, out;
    for (int i = 0; i < 4; i++)
        chain.Add(kS[i]);
    for (int i = 1; i < 4; i++)
        chain.Add(kS[i] + CDPoint(10, 0));
    int n = GetSplinePoint(chain, out, 0.01);
    EXPECT_EQ(n, out.GetSize());
    EXPECT_LT(Dist(out[0], kS[0]), 1e-12);
    EXPECT_LT(Dist(out[n - 1], CDPoint(20, 0)), 1e-12);
    int joints = 0;
    for (int i = 0; i < n; i++)
        joints += Dist(out[i], CDPoint(10, 0)) < 1e-12;
    EXPECT_EQ(joints, 1);
}

TEST(BezierNearest, MatchesDenseSampling) {
    RandomCurves rnd(13);
    for (int i = 0; i < 200; i++) {
        CDPoint p[4];
        rnd.Next(p);
        CDPoint q(rnd.Uniform(-150, 150), rnd.Uniform(-150, 150)), nearest;
        double d = GetDistPtToSpline(q, p, nearest);
        double sampled = 1e9;
        for (int k = 0; k <= 20000; k++)
            sampled = std::min(sampled, Dist(q, At(p, k / 20000.0)));
        EXPECT_LE(d, sampled + 1e-9) << i;
        EXPECT_GT(d, sampled - 1e-3) << i;
        EXPECT_NEAR(Dist(q, nearest), d, 1e-9);
        double t = GetSplinePara(p, q);
        EXPECT_NEAR(Dist(At(p, t), q), d, 1e-9) << i;
        EXPECT_EQ(GetDistPtToSpline(q, p), d);
    }
}

TEST(BezierNearest, PointOnTheCurveGivesItsParameter) {
    for (double t : {0.0, 0.1, 0.5, 0.77, 1.0}) {
        CDPoint rel[4];
        CDPoint q = At(kQuarter, t);
        for (int i = 0; i < 4; i++)
            rel[i] = kQuarter[i] - q; // the way figures ask: the curve taken relative to the point
        EXPECT_NEAR(GetSplinePara(rel, CDPoint(0, 0)), t, 1e-7);
    }
}

// A curve whose control points step one way along an axis has no extreme there, whatever its size, its
// place, level ends (a letter's curves start and end level at their extremes) or steps of a few ulps at
// its ends; an extreme on the other axis is still found where sampling finds it.
TEST(BezierSpecial, ACurveRunningOneWayHasNoExtremeOnThatAxis) {
    std::mt19937_64 random(181);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 20000; i++) {
        const double scale = std::pow(10.0, (int)(random() % 7) - 3),
                     at = std::pow(10.0, (int)(random() % 6) - 1);
        double xs[4], ys[4];
        for (int k = 0; k < 4; k++)
            xs[k] = at + scale * u(random), ys[k] = scale * u(random);
        std::sort(xs, xs + 4);
        if (random() % 2)
            std::reverse(xs, xs + 4);
        switch (random() % 4) {
        case 0:
            xs[1] = xs[0];
            break; // level start
        case 1:
            xs[2] = xs[3];
            break; // level end
        case 2:
            xs[1] = std::nextafter(xs[0], xs[1]);
            break; // a step of one ulp
        default:
            break;
        }
        // y arched: up and back down, an extreme inside.
        const bool arched = random() % 2 == 0;
        if (arched)
            ys[1] = ys[2] = ys[0] + scale, ys[3] = ys[0];
        CDPoint p[4];
        for (int k = 0; k < 4; k++)
            p[k] = CDPoint(xs[k], ys[k]);
        double out[12];
        const int n = GetSplineSpecPoint(out, p);
        if (!arched) {
            // y may or may not run one way: whatever is found is a y extreme, never an x one.
            for (int k = 0; k < n; k++) {
                const double t = out[k], s = 1 - t;
                const double dy =
                    s * s * (ys[1] - ys[0]) + 2 * t * s * (ys[2] - ys[1]) + t * t * (ys[3] - ys[2]);
                EXPECT_NEAR(dy, 0, 1e-6 * scale) << i;
            }
            continue;
        }
        ASSERT_EQ(n, 1) << i;
        EXPECT_NEAR(out[0], 0.5, 1e-9) << i;
    }
}

TEST(BezierSpecial, ExtremeParametersMatchSampling) {
    double out[12];
    EXPECT_EQ(GetSplineSpecPoint(out, kQuarter), 0); // monotone in x and y
    const CDPoint arch[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    ASSERT_EQ(GetSplineSpecPoint(out, arch), 1);
    EXPECT_NEAR(out[0], 0.5, 1e-12);
    RandomCurves rnd(14);
    for (int i = 0; i < 50; i++) {
        CDPoint p[4];
        rnd.Next(p);
        int n = GetSplineSpecPoint(out, p);
        ASSERT_LE(n, 4);
        CDRect fromSpecial(p[0], p[3]), sampled(p[0], p[3]);
        for (int k = 0; k < n; k++) {
            EXPECT_GT(out[k], 0);
            EXPECT_LT(out[k], 1);
            if (k) {
                EXPECT_GT(out[k], out[k - 1]);
            }
            CDPoint q = At(p, out[k]);
            fromSpecial.left = std::min(fromSpecial.left, q.x),
            fromSpecial.right = std::max(fromSpecial.right, q.x);
            fromSpecial.top = std::min(fromSpecial.top, q.y),
            fromSpecial.bottom = std::max(fromSpecial.bottom, q.y);
        }
        for (int k = 0; k <= 20000; k++) {
            CDPoint q = At(p, k / 20000.0);
            sampled.left = std::min(sampled.left, q.x), sampled.right = std::max(sampled.right, q.x);
            sampled.top = std::min(sampled.top, q.y), sampled.bottom = std::max(sampled.bottom, q.y);
        }
        EXPECT_NEAR(fromSpecial.left, sampled.left, 1e-6) << i;
        EXPECT_NEAR(fromSpecial.right, sampled.right, 1e-6) << i;
        EXPECT_NEAR(fromSpecial.top, sampled.top, 1e-6) << i;
        EXPECT_NEAR(fromSpecial.bottom, sampled.bottom, 1e-6) << i;
    }
}

// Curves whose slope in x, q(t) = (t - v)^2 + e, barely stays away from zero or crosses it twice close
// together: the extremes are the roots of q within the curve. Where q comes within rounding of zero
// (touch), a stationary point at v may be reported or not, but nothing else.
TEST(BezierSpecial, ExtremesWhereTheSlopeNearlyVanishes) {
    struct Case {
        double v, e;
        std::vector<double> roots;
        bool touch = false;
    };
    const Case cases[] = {
        {0.3, 1, {}},           {0.3, 1e-9, {}},          {0.3, 1e-13, {}, true},  {0.3, 1e-15, {}, true},
        {0.3, -1e-4, {0.29, 0.31}}, {0.3, -1e-2, {0.2, 0.4}}, {-0.2, -1e-2, {}},   {1.05, -1e-2, {0.95}},
        {0.999, 1e-12, {}, true},     {0.5, -0.25, {}},         {0.5, -0.2025, {0.05, 0.95}},
    };
    for (const Case& c : cases) {
        // x(t) with x' = q, in Bezier points (y = t keeps y monotone).
        const double A = 1, B = -2 * c.v, C = c.v * c.v + c.e;
        const double a = A / 3, b = B / 2;
        const CDPoint p[4] = {{0, 0}, {C / 3, 1.0 / 3}, {2 * C / 3 + b / 3, 2.0 / 3}, {C + b + a, 1}};
        double out[12];
        const int n = GetSplineSpecPoint(out, p);
        if (c.touch && n == 1) {
            EXPECT_NEAR(out[0], c.v, 1e-5) << "v " << c.v << " e " << c.e;
            continue;
        }
        ASSERT_EQ(n, (int)c.roots.size()) << "v " << c.v << " e " << c.e;
        for (int k = 0; k < n; k++)
            EXPECT_NEAR(out[k], c.roots[(size_t)k], 1e-9) << "v " << c.v << " e " << c.e;
    }
}

// x' = (t - v)^2 - d^2 with d a few millionths: the quadratic formula gives the one root v (its two roots
// lie closer than its tolerance), and the scan for sign changes finds the root left of it, v - d, where a
// sample falls between the two roots and v lies farther than PARAM_EPS from that sample: that root comes
// first and v, within GEOM_EPS of it, is dropped. Where both sides of the root found keep one sign, nothing
// is left to find (a plain extreme).
TEST(BezierSpecial, ARootBesideTheOneTheSolverGivesIsStillFound) {
    struct Case {
        double v, d, want;
    } cases[] = {
        {0.5 + 1e-6, 4e-6, 0.5 + 1e-6 - 4e-6},
        {0.3, 0, 0.3},
        {0.7, 1e-3, 0.7 - 1e-3},
    };
    for (const Case& c : cases) {
        const double A = 1, B = -2 * c.v, C = c.v * c.v - c.d * c.d;
        const double a = A / 3, b = B / 2;
        const CDPoint p[4] = {{0, 0}, {C / 3, 1.0 / 3}, {2 * C / 3 + b / 3, 2.0 / 3}, {C + b + a, 1}};
        double out[12];
        const int n = GetSplineSpecPoint(out, p);
        ASSERT_GE(n, 1) << "v " << c.v << " d " << c.d;
        EXPECT_NEAR(out[0], c.want, 1e-9) << "v " << c.v << " d " << c.d;
    }
}

TEST(BezierSpecial, SortAndAddEnds) {
    struct Case {
        std::vector<double> in, out;
    } cases[] = {
        {{}, {0, 1}},
        {{0.5}, {0, 0.5, 1}},
        {{0.7, 0.2, 0.4}, {0, 0.2, 0.4, 0.7, 1}},
        {{0.3, 0.3, 0.000001, 0.999999}, {0, 0.3, 1}},
    };
    for (const Case& c : cases) {
        double list[12];
        std::copy(c.in.begin(), c.in.end(), list);
        int n = SortAndAddEnds(list, int(c.in.size()));
        EXPECT_EQ(std::vector<double>(list, list + n), c.out);
    }
}

TEST(BezierSpecial, SplineIsLine) {
    struct Case {
        CDPoint p[4];
        int line;
    } cases[] = {
        {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1},
        {{{0, 0}, {5, 5}, {-1, -1}, {3, 3}}, 1}, // handles beyond the ends
        {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 1},
        {{{0, 0}, {4, 0}, {4, 0}, {0, 0}}, 1}, // closed back on itself along a line
        {{{0, 0}, {1, 0.001}, {2, 0}, {3, 0}}, 0},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplineIsLine(c.p) != 0, c.line != 0) << c.p[1].x << " " << c.p[1].y;
}

TEST(BezierInterpolate, ChainPassesThroughThePointsSmoothly) {
    CDPointArray pass, out;
    EXPECT_EQ(GetBezierCtrlPoints(out, pass), 0);
    pass.Add(CDPoint(0, 0));
    pass.Add(CDPoint(10, 0));
    EXPECT_EQ(GetBezierCtrlPoints(out, pass), 2);
    pass.Add(CDPoint(10, 10));
    pass.Add(CDPoint(0, 20));
    ASSERT_EQ(GetBezierCtrlPoints(out, pass), 10);
    for (int i = 0; i < 4; i++)
        EXPECT_LT(Dist(out[3 * i], pass[i]), 1e-12);
    for (int i = 1; i < 3; i++) {
        CDPoint in = out[3 * i] - out[3 * i - 1], outDir = out[3 * i + 1] - out[3 * i];
        EXPECT_LT(Dist(in, outDir), 1e-9); // equal first derivatives at each joint
    }
}

} // namespace
