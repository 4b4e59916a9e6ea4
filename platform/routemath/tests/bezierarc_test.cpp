// Bezier curves and line runs as arcs: the result stays within the tolerance of the original, measured
// both ways by dense sampling with the test's own distance functions.
#include "routemath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct P {
    double x, y;
};

double Dist(P a, P b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Weights the four control points with the cubic Bernstein polynomials. They sum to 1, so t = 0
// gives c[0] and t = 1 gives c[3].
P BezierAt(const P* c, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
            a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

// Projects p onto the line through a and b and clamps the foot to the segment, so beyond an end
// the distance is to that end point. A segment of zero length takes t = 0 and measures to a, which
// avoids a division by zero.
double DistToSegment(P p, P a, P b) {
    const double dx = b.x - a.x, dy = b.y - a.y, dd = dx * dx + dy * dy;
    double t = dd > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / dd : 0;
    t = std::fmax(0, std::fmin(1, t));
    return Dist(p, {a.x + t * dx, a.y + t * dy});
}

// Points along one output figure (line or circular arc), dense.
std::vector<P> SampleFigure(const tagFIGURE& f, int n) {
    // An arc keeps its start in pt[0], its centre in pt[1] and its end in pt[3]. A nonzero flag
    // means counter-clockwise.
    const CDPoint s = f.pt[0], c = f.pt[1], e = f.pt[3];
    std::vector<P> out;
    if (f.type == FIG_LINE) {
        for (int k = 0; k <= n; ++k)
            out.push_back({s.x + (e.x - s.x) * k / n, s.y + (e.y - s.y) * k / n});
        return out;
    }
    const double r = std::hypot(s.x - c.x, s.y - c.y);
    const double a0 = std::atan2(s.y - c.y, s.x - c.x), a1 = std::atan2(e.y - c.y, e.x - c.x);
    // The sweep is measured in the direction of travel and then brought to zero or more.
    // Counter-clockwise from 170 to -170 degrees gives -340, and one added turn makes it 20. Equal
    // start and end angles give a sweep of 0, not a full circle.
    double sweep = f.flag ? a1 - a0 : a0 - a1;
    while (sweep < 0)
        sweep += 2 * M_PI;
    for (int k = 0; k <= n; ++k) {
        const double a = a0 + (f.flag ? 1 : -1) * sweep * k / n;
        out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return out;
}

// The largest distance between the two polylines, both ways (a Hausdorff distance of dense samples).
double Deviation(const std::vector<P>& a, const std::vector<P>& b) {
    // Measures from points to segments, so the sample spacing of the target hardly adds to the
    // result. A target with fewer than two points has no segment and yields 1e300, which fails any
    // tolerance check.
    auto oneWay = [](const std::vector<P>& from, const std::vector<P>& to) {
        double worst = 0;
        for (P p : from) {
            double best = 1e300;
            for (size_t k = 1; k < to.size(); ++k)
                best = std::fmin(best, DistToSegment(p, to[k - 1], to[k]));
            worst = std::fmax(worst, best);
        }
        return worst;
    };
    // Both directions are needed: one way alone would miss a detour that exists in just one of the
    // two polylines.
    return std::fmax(oneWay(a, b), oneWay(b, a));
}

tagFIGURE Bezier(P a, P b, P c, P d) {
    tagFIGURE f;
    f.type = FIG_BEZIER;
    f.pt[0] = CDPoint(a.x, a.y);
    f.pt[1] = CDPoint(b.x, b.y);
    f.pt[2] = CDPoint(c.x, c.y);
    f.pt[3] = CDPoint(d.x, d.y);
    return f;
}

// The inner points repeat the ends. A nonzero flag marks a line that the conversion has to leave
// alone, even where it could join an arc.
tagFIGURE Line(P a, P b, int flag = 0) {
    tagFIGURE f;
    f.type = FIG_LINE;
    f.pt[0] = CDPoint(a.x, a.y);
    f.pt[1] = f.pt[0];
    f.pt[3] = CDPoint(b.x, b.y);
    f.pt[2] = f.pt[3];
    f.flag = flag;
    return f;
}

// The output is a chain of lines and arcs of at most a half turn from `from` to `to`.
void ExpectChain(CFigureArray& out, P from, P to) {
    // A failed ASSERT leaves this helper but not the calling test, so the deviation checks after
    // it still run.
    ASSERT_GT(out.GetSizes(), 0);
    // Holds the point where the next figure has to start. It begins at the start of the original
    // and moves to the end of each figure checked.
    CDPoint at(from.x, from.y);
    for (int i = 0; i < out.GetSizes(); ++i) {
        const tagFIGURE f = out.GetAt(i);
        ASSERT_TRUE(f.type == FIG_LINE || f.type == FIG_EARC) << "figure " << i;
        EXPECT_TRUE(CDPoint(f.pt[0]) == at) << "gap before figure " << i;
        if (f.type == FIG_EARC) {
            const CDPoint s = f.pt[0], c = f.pt[1], e = f.pt[3];
            EXPECT_TRUE(CDPoint(f.pt[2]) == c);
            EXPECT_NEAR(std::hypot(s.x - c.x, s.y - c.y), std::hypot(e.x - c.x, e.y - c.y), 1e-7);
            const std::vector<P> pts = SampleFigure(f, 8);
            // A half turn at most: the middle sample bulges away from the centre, to the right of the chord
            // for a counter-clockwise arc.
            const P m = pts[4];
            const double cross = (e.x - s.x) * (m.y - s.y) - (e.y - s.y) * (m.x - s.x);
            EXPECT_TRUE(f.flag ? cross <= 1e-9 : cross >= -1e-9) << "figure " << i;
        }
        at = f.pt[3];
    }
    EXPECT_TRUE(at == CDPoint(to.x, to.y));
}

// Neighbouring figures both contribute their shared joint, so the polyline contains segments of
// zero length. DistToSegment copes with these.
std::vector<P> SampleOutput(CFigureArray& out) {
    std::vector<P> pts;
    for (int i = 0; i < out.GetSizes(); ++i) {
        const std::vector<P> s = SampleFigure(out.GetAt(i), 64);
        pts.insert(pts.end(), s.begin(), s.end());
    }
    return pts;
}

TEST(BezierToArc, CurvesStayWithinTolerance) {
    const double k = 0.5522847498;
    // The shapes include places where the first derivative gives no direction: the cusp has a zero
    // derivative at t = 0.5, and the collapsed handles have one at both ends.
    struct Case {
        const char* name;
        P c[4];
    } cases[] = {
        {"quarter circle", {{10, 0}, {10, 10 * k}, {10 * k, 10}, {0, 10}}},
        {"S-curve", {{0, 0}, {30, 0}, {-10, 20}, {20, 20}}},
        {"loop", {{0, 0}, {40, 30}, {-40, 30}, {0, 0.5}}},
        {"cusp", {{0, 0}, {20, 20}, {0, 20}, {20, 0}}},
        {"nearly straight", {{0, 0}, {10, 0.001}, {20, -0.001}, {30, 0}}},
        {"collapsed handles", {{0, 0}, {0, 0}, {5, 5}, {5, 5}}},
        {"long flat curve", {{0, 0}, {300, 40}, {700, 40}, {1000, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<P> curve;
        for (int s = 0; s <= 2000; ++s)
            curve.push_back(BezierAt(c.c, s / 2000.0));
        for (double tol : {0.5, 0.05, 0.002}) {
            SCOPED_TRACE(std::string(c.name) + " tolerance " + std::to_string(tol));
            CFigureArray in, out;
            in.Add(Bezier(c.c[0], c.c[1], c.c[2], c.c[3]));
            ChangeBezierToArc(out, in, tol);
            ExpectChain(out, c.c[0], c.c[3]);
            // The small allowance covers rounding and the error of comparing sampled polylines in
            // place of the true curves. For a tolerance of 0.002 the limit becomes 0.002003.
            EXPECT_LE(Deviation(curve, SampleOutput(out)), tol * 1.001 + 1e-6);
        }
    }
}

TEST(BezierToArc, QuarterCircleNeedsFewArcs) {
    // With handles of this length the cubic leaves the true quarter circle by about 0.027 percent
    // of the radius, which is 0.0027 for radius 10. That is well inside 0.01, so two arcs are
    // plenty.
    const double k = 0.5522847498;
    CFigureArray in, out;
    in.Add(Bezier({10, 0}, {10, 10 * k}, {10 * k, 10}, {0, 10}));
    ChangeBezierToArc(out, in, 0.01);
    EXPECT_LE(out.GetSizes(), 2);
}

TEST(BezierToArc, LineRunsOnACircleBecomeArcs) {
    // 36 chords of a circle of radius 20 (sagitta 0.076), then a plain corner, then two flagged chords.
    CFigureArray in, out;
    std::vector<P> poly;
    // Half a turn in 36 steps makes 5 degrees per chord, and each chord bows 20 * (1 - cos 2.5°),
    // about 0.019, from the circle.
    for (int s = 0; s <= 36; ++s)
        poly.push_back({20 * std::cos(s * M_PI / 36), 20 * std::sin(s * M_PI / 36)});
    for (size_t s = 1; s < poly.size(); ++s)
        in.Add(Line(poly[s - 1], poly[s]));
    // This line leaves the half circle along its tangent, so direction alone would not separate
    // the two. Its far end lies 22.4 from the centre, far outside the tolerance around radius 20.
    in.Add(Line({-20, 0}, {-20, -10}));
    in.Add(Line({-20, -10}, {-19, -11}, 1));
    in.Add(Line({-19, -11}, {-17.5, -11.5}, 1));

    ChangeBezierToArc(out, in, 0.1);
    ExpectChain(out, {20, 0}, {-17.5, -11.5});
    // One arc for all 36 chords, the plain line and the two flagged lines.
    ASSERT_EQ(out.GetSizes(), 4);
    const tagFIGURE arc = out.GetAt(0);
    EXPECT_EQ(arc.type, FIG_EARC);
    EXPECT_EQ(arc.flag, 1);
    EXPECT_NEAR(CDPoint(arc.pt[1]).x, 0, 1e-9);
    EXPECT_EQ(out.GetAt(2).flag, 1); // flagged lines are kept as they are
    EXPECT_LE(Deviation(poly, SampleFigure(arc, 200)), 0.1);

    // A tolerance below the sagitta (0.019) keeps the chords.
    ChangeBezierToArc(out, in, 0.01);
    // All 39 lines come back. out still held the four figures of the first call, so the count also
    // shows that old content is replaced.
    EXPECT_EQ(out.GetSizes(), in.GetSizes());
}

TEST(BezierToArc, NoisyLineRunsStayWithinToleranceAlongEveryChord) {
    // Corners up to 0.004 off a circle of radius 20 and chords bowing 0.0055 inwards: a corner inside the
    // circle plus the bow of its chord exceeds the tolerance unless whole chords are checked.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-0.004, 0.004);
    std::vector<P> poly;
    for (int s = 0; s <= 120; ++s) {
        // 120 chords over 0.9 of a turn take 2.7 degrees each and leave the run open. The two end
        // points get no noise.
        const double a = s * 0.9 * 2 * M_PI / 120, r = 20 + (s == 0 || s == 120 ? 0 : noise(rng));
        poly.push_back({r * std::cos(a), r * std::sin(a)});
    }
    CFigureArray in, out;
    for (size_t s = 1; s < poly.size(); ++s)
        in.Add(Line(poly[s - 1], poly[s]));
    ChangeBezierToArc(out, in, 0.01);
    ExpectChain(out, poly.front(), poly.back());
    // Without this check an output that simply copied the chords would pass the deviation check
    // below.
    EXPECT_LT(out.GetSizes(), in.GetSizes());
    // poly holds just the corners. The inside of a chord is covered by the other direction, from
    // 65 samples per output figure back to the chords.
    EXPECT_LE(Deviation(poly, SampleOutput(out)), 0.01 * 1.001);
}

TEST(BezierToArc, OtherFiguresPassAndArraysMayAlias) {
    CFigureArray figs;
    tagFIGURE point;
    point.type = FIG_POINT;
    point.pt[0] = point.pt[3] = CDPoint(3, 4);
    tagFIGURE ellipse;
    ellipse.type = FIG_ELLIPSE;
    ellipse.pt[0] = ellipse.pt[3] = CDPoint(5, 0);
    ellipse.pt[1] = ellipse.pt[2] = CDPoint(0, 0);
    ellipse.flag = 1;
    figs.Add(point);
    figs.Add(Bezier({0, 0}, {5, 5}, {10, 5}, {15, 0}));
    figs.Add(ellipse);

    // Source and target are the same array, so the conversion must not overwrite figures it has
    // yet to read.
    ChangeBezierToArc(figs, figs, 0.01);
    ASSERT_GE(figs.GetSizes(), 3);
    EXPECT_EQ(figs.GetAt(0).type, FIG_POINT);
    // The curve may become one figure or several, so the ellipse is found from the end of the
    // array and not at a fixed index.
    EXPECT_EQ(figs.GetAt(figs.GetSizes() - 1).type, FIG_ELLIPSE);
    EXPECT_TRUE(CDPoint(figs.GetAt(1).pt[0]) == CDPoint(0, 0));

    CFigureArray broken;
    // A curve with a NaN coordinate cannot be measured against a tolerance. It is expected back as
    // the Bezier it was, neither dropped nor split.
    broken.Add(Bezier({0, 0}, {std::nan(""), 1}, {2, 2}, {3, 0}));
    ChangeBezierToArc(broken, broken, 0.01);
    ASSERT_EQ(broken.GetSizes(), 1);
    EXPECT_EQ(broken.GetAt(0).type, FIG_BEZIER);

    CFigureArray empty, out;
    // out starts with a figure in it, so the zero count shows that empty input clears the target.
    out.Add(point);
    ChangeBezierToArc(out, empty, 0.01);
    EXPECT_EQ(out.GetSizes(), 0);
}

TEST(BezierToArc, UnusableToleranceIsRaisedToTheFloor) {
    const P c[4] = {{0, 0}, {30, 0}, {-10, 20}, {20, 20}};
    CFigureArray in, out;
    in.Add(Bezier(c[0], c[1], c[2], c[3]));
    ChangeBezierToArc(out, in, 0.0);
    ExpectChain(out, {0, 0}, {20, 20});
    std::vector<P> curve;
    for (int s = 0; s <= 2000; ++s)
        curve.push_back(BezierAt(c, s / 2000.0));
    EXPECT_LE(Deviation(curve, SampleOutput(out)), ARC_MIN_TOLERANCE * 1.001 + 1e-6);
    const int figures = out.GetSizes();
    // Both values must give as many figures as tolerance 0. NaN compares false with everything, so
    // a plain "less than the floor" test would not catch it.
    for (double tol : {-1.0, std::nan("")}) {
        ChangeBezierToArc(out, in, tol);
        EXPECT_EQ(out.GetSizes(), figures);
    }
}

} // namespace
