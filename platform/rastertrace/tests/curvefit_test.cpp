/*
 * Tests Get3DCurveFromLine, which turns a chain of short line figures into fewer line and Bezier
 * figures. Each test builds points, joins them into line figures and passes these with a closed
 * flag and a tolerance. The random test then flattens the result back into points, so that both
 * shapes can be compared as polylines. The other two tests check exact figure counts, on a square
 * and on input that cannot be fitted.
 */
#include "curvefit.h"

#include "figureparts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Neighbouring figures share a point, so n points give n - 1 lines, and fewer than two points give
// none.
void Polyline(CFigureArray& figs, const std::vector<CDPoint>& pts) {
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        figs.Add(LineFigure(pts[i], pts[i + 1]));
}

std::vector<CDPoint> Flat(CFigureArray& figs, double step) {
    CDPointArray a;
    GetLinePointArray(a, figs, step, 0);
    return std::vector<CDPoint>(a.GetData(), a.GetData() + a.GetSize());
}

// Takes the nearest point of each segment, with t clamped to 0..1 so that it cannot lie beyond the
// ends. With fewer than two points the result stays 1e300, which fails a tolerance check.
double DistToPolyline(const CDPoint& p, const std::vector<CDPoint>& line) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const CDPoint a = line[i], d = line[i + 1] - a;
        const double l2 = d.x * d.x + d.y * d.y;
        // A segment of zero length has no direction; t = 0 measures to its start instead of
        // dividing by zero.
        double t = l2 > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(p.x - a.x - d.x * t, p.y - a.y - d.y * t));
    }
    return best;
}

// Smooth loops and waves, and random polygons with sharp corners, sampled densely.
std::vector<CDPoint> Shape(std::mt19937& rng, int kind, bool closed) {
    std::uniform_real_distribution<double> U(0, 1);
    std::vector<CDPoint> pts;
    if (kind == 0) { // a wobbly loop or arc
        // k is a whole number from 2 to 5, so the wobble has the same radius at 0 and at a full
        // turn and a closed loop meets itself.
        const double R = 10 + 20 * U(rng), a = 0.2 * R * U(rng), k = 2 + (int)(4 * U(rng)), ph = 6 * U(rng);
        const double sweep = closed ? 2 * M_PI : 4.5;
        const int n = 300;
        for (int i = 0; i <= n; ++i) {
            const double t = sweep * i / n, r = R + a * std::sin(k * t + ph);
            pts.push_back(CDPoint(r * std::cos(t), r * std::sin(t)));
        }
    } else { // a polygon of random corners, each side cut into steps of about 0.3 mm
        const int corners = 3 + (int)(5 * U(rng));
        std::vector<CDPoint> v;
        for (int i = 0; i < corners; ++i) {
            // The shift is at most 0.3 of a corner's share of the turn, which keeps the corners in
            // angular order: with 4 corners, up to 27 of 90 degrees.
            const double t = 2 * M_PI * (i + 0.3 * U(rng)) / corners, r = 10 + 15 * U(rng);
            v.push_back(CDPoint(r * std::cos(t), r * std::sin(t)));
        }
        if (closed)
            v.push_back(v[0]);
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            const CDPoint d = v[i + 1] - v[i];
            const int steps = std::max(1, (int)(std::hypot(d.x, d.y) / 0.3));
            // A side leaves out its end point because the next side starts there; the last corner
            // is added after the loop.
            for (int s = 0; s < steps; ++s)
                pts.push_back(v[i] + d * ((double)s / steps));
        }
        pts.push_back(v.back());
    }
    // At a full turn sin and cos are slightly off through rounding, so the first point is copied
    // to close the chain exactly.
    if (closed)
        pts.back() = pts.front();
    return pts;
}

TEST(CurveFit, RandomChainsStayWithinTheToleranceAndKeepTheirEnds) {
    std::mt19937 rng(20261213);
    for (int round = 0; round < 24; ++round) {
        // Kind and closed run through their four pairs every 4 rounds and the tolerance repeats
        // every 3, so 12 rounds meet every combination and 24 meet each twice.
        const int kind = round % 2;
        const bool closed = (round / 2) % 2;
        const double tol = round % 3 == 0 ? 0.2 : 1.0;
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<CDPoint> pts = Shape(rng, kind, closed);
        CFigureArray in, out;
        Polyline(in, pts);
        const int n = Get3DCurveFromLine(nullptr, out, in, closed ? 1 : 0, tol);
        ASSERT_EQ(n, out.GetSizes());
        ASSERT_GT(n, 0);
        EXPECT_LT(n, in.GetSizes() / 4) << "a dense chain is reduced";
        EXPECT_EQ(CDPoint(out.GetAt(0).pt[0]).x, pts.front().x);
        EXPECT_EQ(CDPoint(out.GetAt(0).pt[0]).y, pts.front().y);
        EXPECT_EQ(CDPoint(out.GetAt(n - 1).pt[3]).x, pts.back().x);
        EXPECT_EQ(CDPoint(out.GetAt(n - 1).pt[3]).y, pts.back().y);
        for (int i = 0; i + 1 < n; ++i) {
            const CDPoint e = out.GetAt(i).pt[3], s = out.GetAt(i + 1).pt[0];
            EXPECT_TRUE(e.x == s.x && e.y == s.y) << "gap after figure " << i;
        }
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(out.GetAt(i).type == FIG_LINE || out.GetAt(i).type == FIG_BEZIER);
        // Both ways within the tolerance (and a little for the sampling).
        const std::vector<CDPoint> fitted = Flat(out, tol / 50);
        // Measured in both directions: fitted points against the chain alone would miss a part of
        // the chain that the curve skips.
        double worst = 0;
        for (const CDPoint& p : fitted)
            worst = std::max(worst, DistToPolyline(p, pts));
        for (const CDPoint& p : Flat(in, tol / 4))
            worst = std::max(worst, DistToPolyline(p, fitted));
        EXPECT_LE(worst, tol * 1.05);
    }
}

TEST(CurveFit, CornersStaySharpAndStraightPartsBecomeLines) {
    std::vector<CDPoint> pts;
    const CDPoint v[5] = {CDPoint(0, 0), CDPoint(20, 0), CDPoint(20, 20), CDPoint(0, 20), CDPoint(0, 0)};
    for (int i = 0; i < 4; ++i)
        for (int s = 0; s < 40; ++s)
            pts.push_back(v[i] + (v[i + 1] - v[i]) * (s / 40.0));
    pts.push_back(v[4]);
    CFigureArray in, out;
    Polyline(in, pts);
    ASSERT_EQ(Get3DCurveFromLine(nullptr, out, in, 1, 1.0), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out.GetAt(i).type, FIG_LINE);
        EXPECT_TRUE(CDPoint(out.GetAt(i).pt[0]) == v[i]) << i;
    }
}

TEST(CurveFit, UnusableInputIsCopied) {
    CFigureArray in, out;
    Polyline(in, {CDPoint(0, 0), CDPoint(5, 0), CDPoint(5, 5)});
    // NAN fails every ordered comparison, so it can pass a plain tol <= 0 test. The three points
    // make two lines, hence the expected 2.
    for (double tol : {0.0, -1.0, (double)NAN}) {
        out.RemoveAll();
        EXPECT_EQ(Get3DCurveFromLine(nullptr, out, in, 0, tol), 2);
    }
    CFigureArray empty;
    out.RemoveAll();
    EXPECT_EQ(Get3DCurveFromLine(nullptr, out, empty, 0, 1.0), 0);
}

} // namespace
